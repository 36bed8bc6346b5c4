/*
 * Holds the settings dialog for detecting chords in imported MIDI notes: key, tempo, Auto or Fixed
 * mode, meter and grouping, note value, precision, offset, ignoring extensions and including
 * drums. The rows are painted by hand at fixed y positions, and mouseMove and mouseUp hit-test the
 * same rectangles, so layout, hover and clicks come from shared constants. Each clickable area
 * also has a keyboard stop whose onPress or onStep does what the click does, and placeStops gives
 * each stop its area and whether it applies. A change that can alter the count goes through
 * updateChordCount, which recomputes chordCount, calls onChordCountChanged, re-places the stops
 * and repaints. The BPM and offset fields become children only in initSharedControls, and
 * captureRunSettings gathers the current state for a run.
 */
#include "ui/import/DetectChordsContent.h"

#include "ui/pattern/CreatePatternContent.h"
#include "ui/controls/ImportDialogControls.h"
#include "ui/controls/MeterMenus.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
namespace dialog = importDialog;

constexpr int kLabelWidth = 70;
constexpr int kControlX = 78;       // left edge of the chips and fields beside a label
constexpr int kRowHeight = 36;
constexpr int kCaptionHeight = 20;  // the labels above a row

// Top edges of the rows, from top to bottom; paint, the hover tests and the click tests all read
// these, so moving a row moves all three together.
constexpr int kKeyY = 0;
constexpr int kBpmY = 50, kBpmWidth = 110;
constexpr int kModeLabelY = 100;
constexpr int kModeY = 124, kModeHeight = 32, kModeMaxWidth = 220;
constexpr int kModeInset = 3, kModeSegmentHeight = 26;
constexpr int kMeterY = 170;
// Its x and y repeat kControlX and kMeterY, so those must change together.
const juce::Rectangle<int> kMeterChip { 78, 170, 80, 36 };
// Starts kChipGap pixels after the meter chip: 78 + 80 + 8 = 166.
const juce::Rectangle<int> kGroupingChip { 166, 170, 86, 36 };
constexpr int kNoteLabelY = 220;
constexpr int kCellsY = 244;
constexpr int kWholeAnchorOffset = 18, kAnchorOffset = 28; // symbol anchors below the cells' top
// kStatusLines is the most lines drawFittedText may use for the status in its band.
constexpr int kStatusY = 288, kStatusHeight = 18, kStatusLines = 2;
constexpr int kPrecisionLabelY = 318;
constexpr int kPrecisionY = 342;
constexpr int kOffsetY = 390;
constexpr int kSetBackWidth = 100;  // "Set back to 0", at the offset row's right end
constexpr int kTrimY = 428, kTrimHeight = 16;
constexpr int kCheckBandY = 452, kCheckBandHeight = 22;
// Puts the box 3 pixels into the 22-pixel band that starts at 452.
const juce::Point<float> kCheckBoxTopLeft { 0.0f, 455.0f };
constexpr int kCheckLabelX = 24;
// These rows exist only when the file has drum notes; the content then grows by kDrumsRowHeight.
constexpr int kDrumsNoteY = 482, kDrumsNoteHeight = 16;
constexpr int kDrumsBandY = 506;

constexpr float kTextHeight = 15.0f;
constexpr float kNoteFontHeight = 12.0f;  // the meter row's note of the file's meter changes
constexpr int kChipGap = 8;
constexpr float kModeFontHeight = 13.0f;
constexpr float kPrecisionFontHeight = 12.0f;
constexpr float kChipCorner = 6.0f, kModeCorner = 8.0f;
constexpr float kDimmedOpacity = 0.4f;  // the Precision row in Fixed mode

constexpr int kPrecisionCount = 3;
// Indexed by precision, 0 to 2.
const char* const kPrecisionNames[kPrecisionCount] { "Broad", "Balanced", "Detailed" };
// Indexed by mode segment: 0 is Auto, the left half; 1 is Fixed.
const char* const kModeNames[2] { "Auto", "Fixed" };

// Fill for a chip whose control has no effect; paintChip uses it in place of any hover fill.
constexpr ColourPair kDisabledChipFill { 0x802c2e39, 0x80f7f3eb };

// The mode switch is at most 220 pixels wide; narrower content gives it the full width.
int modeWidth (int width) noexcept { return juce::jmin (width, kModeMaxWidth); }
// With width w and cell gap g, each of the three cells is (w − 2g) / 3 wide, rounded down, so up
// to two pixels at the right fall in no cell.
int precisionWidth (int width) noexcept { return (width - 2 * dialog::kCellGap) / kPrecisionCount; }

// Returns the precision cell under x, using the same geometry paint uses, or −1 in a gap, left of
// 0 or past the last cell.
int precisionAt (int x, int width) noexcept
{
    const int p = precisionWidth (width);
    for (int j = 0; j < kPrecisionCount; ++j)
    {
        const int left = (p + dialog::kCellGap) * j;
        if (x >= left && x < left + p)
            return j;
    }
    return -1;
}

// Half-open: y == top + height is already outside.
bool inRows (int y, int top, int height) noexcept { return y >= top && y < top + height; }

void paintChip (juce::Graphics& g, juce::Rectangle<int> chip, const juce::String& text, bool enabled, bool hovered)
{
    // A disabled chip never shows hover.
    g.setColour (! enabled ? kDisabledChipFill.get() : hovered ? Theme::buttonHover.get() : Theme::buttonFill.get());
    g.fillRoundedRectangle (chip.toFloat(), kChipCorner);
    g.setColour (Theme::textSecondary);
    g.drawRoundedRectangle ((float) chip.getX() + 0.5f, (float) chip.getY() + 0.5f, (float) chip.getWidth() - 1.0f,
                            (float) chip.getHeight() - 1.0f, kChipCorner, 1.0f);
    g.setColour (enabled ? Theme::textPrimary : Theme::textMuted);
    g.setFont (Theme::sans (kTextHeight));
    g.drawText (text, chip, juce::Justification::centred, false);
}
} // namespace

// setUpStops runs first so the stops are children with their callbacks set before setSize can run
// resized and place them.
DetectChordsContent::DetectChordsContent()
{
    setUpStops();
    setSize (kWidth, kHeight);
}

// Each stop is the keyboard counterpart of a click area in mouseUp; they start hidden, and
// placeStops decides where each sits and whether it applies.
void DetectChordsContent::setUpStops()
{
    keyStop.onPress = [this] { showKeyPicker(); };
    modeStop.onPress = [this] { setAutoMode (! autoMode); };
    // Stepping left (negative) picks Auto, the left segment; stepping right picks Fixed.
    modeStop.onStep = [this] (int step) { setAutoMode (step < 0); };
    meterStop.onPress = [this] { showTimeSigPicker(); };
    groupingStop.onPress = [this] { showGroupingPicker(); };
    // Steps whichever value the current mode edits: the minimum note in Auto, the harmonic rhythm
    // in Fixed.
    noteStop.onStep = [this] (int step)
    {
        auto& value = autoMode ? minNoteBeats : harmonicRhythmBeats;
        value = dialog::steppedNoteValue (value, step);
        updateChordCount();
    };
    precisionStop.onStep = [this] (int step)
    {
        // Clamped to 0..2, so stepping past either end stays put.
        precision = juce::jlimit (0, kPrecisionCount - 1, precision + step);
        repaint();
    };
    setBackStop.onPress = [this]
    {
        // setText with false sends no change message, so the count is updated by hand.
        offsetEditor.setText (dialog::offsetText (0.0f), false);
        updateChordCount();
    };
    extensionsStop.onPress = [this]
    {
        ignoreExtensions = ! ignoreExtensions;
        repaint();
    };
    drumsStop.onPress = [this] { toggleDrums(); };
    for (auto* stop : { &keyStop, &modeStop, &meterStop, &groupingStop, &noteStop, &precisionStop, &setBackStop,
                        &extensionsStop, &drumsStop })
        addChildComponent (stop);
}

// The conditions match mouseUp: meter, grouping and precision act only in Auto, "Set back to 0"
// only while a proposal shows, drums only when the file has any.
void DetectChordsContent::placeStops()
{
    const int w = getWidth();
    keyStop.place (keyChipBounds(), true);
    modeStop.place ({ 0, kModeY, modeWidth (w), kModeHeight }, true);
    meterStop.place (kMeterChip, autoMode);
    groupingStop.place (kGroupingChip, autoMode && hasGroupingChip (tsNum, tsDen));
    noteStop.place ({ 0, kCellsY, w, dialog::kCellHeight }, true);
    precisionStop.place ({ 0, kPrecisionY, w, kRowHeight }, autoMode);
    setBackStop.place (setBackBounds(), offsetProposalText().isNotEmpty());
    extensionsStop.place ({ 0, kCheckBandY, w / 2, kCheckBandHeight }, true);
    drumsStop.place ({ 0, kDrumsBandY, w / 2, kCheckBandHeight }, drumNotes > 0);
}

void DetectChordsContent::setAutoMode (bool automatic)
{
    // Same mode: no recount and no callback.
    if (autoMode == automatic)
        return;
    autoMode = automatic;
    updateChordCount();
}

DetectChordsContent::~DetectChordsContent() = default;

//== Notes ======================================================================

void DetectChordsContent::setNotes (std::vector<ImportedNote> notes)
{
    allNotes = std::move (notes);
    // Counts drums among all notes, whatever includeDrums is, so the drums row stays once the file
    // has any.
    drumNotes = (int) std::count_if (allNotes.begin(), allNotes.end(), isDrumNote);

    // Range and overlap come only from the notes in use, which depend on includeDrums.
    const auto inUse = notesInUse();
    // −1 means no note; with no notes in use both stay −1, and cutWarning, trimText and
    // exactChordCount test for that.
    firstNoteOn = lastNoteOff = -1.0;
    std::vector<std::pair<double, double>> intervals;
    intervals.reserve (inUse.size());
    for (const auto& note : inUse)
    {
        // The first note replaces the −1 outright; later ones keep the minimum.
        firstNoteOn = firstNoteOn < 0.0 ? note.start : std::min (firstNoteOn, note.start);
        lastNoteOff = std::max (lastNoteOff, note.end);
        intervals.emplace_back (note.start, note.end);
    }
    // anyOverlap is false for fewer than two intervals, so zero or one note counts as monophonic.
    monophonic = ! anyOverlap (intervals, ticksPerQuarter);
    setSize (kWidth, kHeight + (drumNotes > 0 ? kDrumsRowHeight : 0));
}

// Wraps a copy of every note in a reading and lets harmonyNotes filter it, keeping drums only when
// includeDrums is set.
std::vector<ImportedNote> DetectChordsContent::notesInUse() const
{
    MidiImportReading reading;
    reading.ticksPerQuarter = ticksPerQuarter;
    reading.notes = allNotes;
    return harmonyNotes (reading, includeDrums);
}

void DetectChordsContent::toggleDrums()
{
    includeDrums = ! includeDrums;
    // The cached preview's comparison in cutWarning has no includeDrums field, so the cache is
    // dropped here or it would return the old warning.
    previewParams.reset();
    // Runs setNotes on the same notes again to recompute the range, monophony and height under the
    // new drum choice.
    setNotes (std::move (allNotes));
    updateChordCount();
}

juce::String DetectChordsContent::cutWarning() const
{
    // Only Auto mode can cut; with no timing or no notes there is nothing to warn about.
    if (! autoMode || ticksPerQuarter <= 0 || firstNoteOn < 0.0)
        return {};

    // The file is empty here because only the settings feed the params.
    const auto params = detectionParams (captureRunSettings ({}), ticksPerQuarter, endTick, barOriginTick, autoTrim);
    // Each chord lasts an eighth at least: material of fewer eighths always fits.
    const double eighths = (endTick - MidiSegmentation::originTick (firstNoteOn, params)) / (ticksPerQuarter * 0.5);
    // Written as a negated comparison so a NaN also returns no warning.
    if (! (eighths > MidiSegmentation::kMaxChords))
        return {};

    // Two params match when every field compared here is equal; a match reuses the last run's
    // warning.
    const auto same = [] (const MidiSegmentation::Params& a, const MidiSegmentation::Params& b)
    {
        return a.key.root == b.key.root && a.key.mode == b.key.mode && a.minNoteEighths == b.minNoteEighths
            && a.offsetBeats == b.offsetBeats && a.tsNum == b.tsNum && a.tsDen == b.tsDen
            && a.grouping.count == b.grouping.count
            && std::equal (std::begin (a.grouping.groups), std::end (a.grouping.groups), std::begin (b.grouping.groups))
            && a.ignoreExtensions == b.ignoreExtensions && a.precision == b.precision && a.autoTrim == b.autoTrim;
    };
    if (previewParams.has_value() && same (*previewParams, params))
        return previewWarning;

    // A long piece: run the detection now so the dialog can say exactly what stays out.
    const auto outcome = segmentInFileBars (detectedNotesOf (notesInUse()), params, meterChanges);
    previewParams = params;
    previewWarning = {};
    // If 32 of 40 bars are kept, the text names bars 33 to 40 and ends with cutNotice.
    if (outcome.cut())
        previewWarning = "Bars " + groupedNumber (outcome.barsKept + 1) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"))
                       + groupedNumber (outcome.barsInMusic) + " will be left out: "
                       + cutNotice ((int) outcome.chords.size(), outcome.barsKept, outcome.barsInMusic) + ".";
    return previewWarning;
}

juce::String DetectChordsContent::trimText() const
{
    // With trimming on, the result is empty when nothing is trimmed or there are no notes.
    if (! autoTrim)
        return "(Auto-trim silence from start of MIDI is disabled)";

    const auto params = detectionParams (captureRunSettings ({}), ticksPerQuarter, endTick, barOriginTick, autoTrim);
    if (firstNoteOn >= 0.0 && MidiSegmentation::trimsSilence (firstNoteOn, params))
        return "(Silence has been trimmed from start of MIDI)";
    return {};
}

// The note of the file's meter changes shown beside the meter chips; empty hides it.
juce::String DetectChordsContent::meterChangeText() const
{
    const TimeSignature meter { tsNum, tsDen };
    return meterChangeNote (meterChanges, meter, barOriginTick, ticksPerQuarter, meter);
}

//== Counting ===================================================================

bool DetectChordsContent::anyOverlap (const std::vector<std::pair<double, double>>& intervals, int ticksPerQuarter)
{
    // Fewer than two intervals cannot overlap.
    if (intervals.size() < 2)
        return false;

    // An eighth of a quarter: legato overlaps up to a thirty-second note
    // don't make a melody into chords.
    const double tolerance = ticksPerQuarter > 0 ? ticksPerQuarter * 0.125 : 0.0;
    auto sorted = intervals;
    // Sorted by start so each note only needs comparing with what came before.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    // runningEnd is the latest end so far, so a long note catches later notes even after a short
    // one in between has ended.
    double runningEnd = sorted.front().second;
    for (size_t i = 1; i < sorted.size(); ++i)
    {
        if (runningEnd - tolerance > sorted[i].first)
            return true;
        runningEnd = std::max (runningEnd, sorted[i].second);
    }
    return false;
}

bool DetectChordsContent::hasGroupingChip (int num, int den)
{
    return hasGroupingChoice (num, den);
}

float DetectChordsContent::offsetBeats() const
{
    // Read from the editor's text each call, so typing changes it at once.
    return dialog::offsetFromText (offsetEditor.getText());
}

double DetectChordsContent::exactChordCount() const
{
    // Auto mode has no fixed count; the sentinel makes statusText show the Auto messages.
    if (autoMode)
        return dialog::kAutomaticCount;
    if (ticksPerQuarter <= 0 || endTick <= 0.0)
        return dialog::kNoCount;

    // Counted as the run will slice the notes, with the settings it will take.
    if (firstNoteOn >= 0.0 && lastNoteOff >= 0.0)
        return MidiSegmentation::fixedSliceCount (firstNoteOn, lastNoteOff,
                                                  detectionParams (captureRunSettings ({}), ticksPerQuarter, endTick,
                                                                   barOriginTick, autoTrim));

    // Without notes, counts from the offset to the end: endTick 7680 at 480 per quarter with a
    // 1-beat offset leaves 7200 ticks, and 2-beat chords give ceil(7.5) = 8.
    const double length = std::max (endTick - (double) offsetBeats() * ticksPerQuarter, 0.0);
    // An offset at or past the end yields zero chords.
    if (length <= 0.0)
        return 0.0;
    return std::ceil (length / ticksPerQuarter / (double) harmonicRhythmBeats);
}

int DetectChordsContent::computeChordCount() const
{
    // saturatedCount turns the double into the int kept in chordCount.
    return dialog::saturatedCount (exactChordCount());
}

// The single path after any count-affecting change; it runs placeStops because some stops depend
// on mode and on the proposal.
void DetectChordsContent::updateChordCount()
{
    chordCount = computeChordCount();
    if (onChordCountChanged)
        onChordCountChanged (chordCount);
    placeStops();
    repaint();
}

juce::String DetectChordsContent::statusText() const
{
    // Checked first: a monophonic file shows this whatever the mode.
    if (monophonic)
        return juce::String (juce::CharPointer_UTF8 (
            "The MIDI is monophonic \xe2\x80\x94 chord detection needs at least one moment with two or more notes playing together."));
    if (chordCount == dialog::kAutomaticCount)
    {
        // In Auto the order is cut warning, then offset proposal, then the general Auto line.
        if (const auto cut = cutWarning(); cut.isNotEmpty())
            return cut;
        if (const auto proposal = offsetProposalText(); proposal.isNotEmpty())
            return proposal;
        return juce::String (juce::CharPointer_UTF8 ("Auto \xe2\x80\x94 chord count determined by detection."));
    }
    // Above the limit, the text uses the exact count, not the saturated one.
    if (chordCount > kMaxImportChords)
        return dialog::tooManyChordsText (exactChordCount());
    if (chordCount >= 1)
        return dialog::willCreateText (chordCount);
    // A count below 1 leaves the status row blank.
    return {};
}

bool DetectChordsContent::statusIsWarning() const
{
    // These cases match the red messages in statusText; the offset proposal is not a warning.
    return monophonic || chordCount > kMaxImportChords || (chordCount == dialog::kAutomaticCount && cutWarning().isNotEmpty());
}

//== Offset proposal ============================================================

void DetectChordsContent::proposeOffset (float beats)
{
    // NaN, infinite or negative values propose 0, which offsetProposalText then never shows.
    proposedOffsetBeats = std::isfinite (beats) ? std::max (0.0f, beats) : 0.0f;
    offsetEditor.setText (dialog::offsetText (proposedOffsetBeats), false);
    updateChordCount();
}

juce::String DetectChordsContent::offsetProposalText() const
{
    // Shown only while the field still holds the proposal, so editing the offset away hides the
    // text and the Set back link.
    if (! (proposedOffsetBeats > 0.0f) || ! approximatelyEqualFloat (offsetBeats(), proposedOffsetBeats))
        return {};
    // 0.5 reads "half a beat" and 1 takes the singular "beat".
    const auto beats = approximatelyEqualFloat (proposedOffsetBeats, 0.5f) ? juce::String ("half a beat")
                     : dialog::offsetText (proposedOffsetBeats) + (approximatelyEqualFloat (proposedOffsetBeats, 1.0f) ? " beat" : " beats");
    return "The music's bars start " + beats + " later; offset set to " + beats + ".";
}

// The right end of the offset row, kSetBackWidth wide.
juce::Rectangle<int> DetectChordsContent::setBackBounds() const
{
    return { getWidth() - kSetBackWidth, kOffsetY, kSetBackWidth, kRowHeight };
}

//== Settings ===================================================================

DetectRunSettings DetectChordsContent::captureRunSettings (const juce::File& file) const
{
    DetectRunSettings settings;
    settings.file = file;
    settings.key = key;
    settings.tempo = dialog::tempoForRun (bpmChip.editor.getText());
    // 0 stands for Auto: the chord length is left to detection.
    settings.chordBeats = autoMode ? 0.0f : harmonicRhythmBeats;
    settings.ignoreExtensions = ignoreExtensions;
    settings.offsetBeats = offsetBeats();
    settings.tsNum = tsNum;
    settings.tsDen = tsDen;
    settings.grouping = grouping;
    settings.precision = precision;
    // Beats times two, rounded, at least 1: 1.5 beats gives 3 eighths and 0.25 beats gives 0.5,
    // rounded to 1.
    settings.minNoteEighths = std::max (1, (int) std::lround (minNoteBeats * 2.0f));
    settings.includeDrums = includeDrums;
    return settings;
}

//== Fields =====================================================================

void DetectChordsContent::initSharedControls (float bpm, float offset)
{
    dialog::setUpBpmField (bpmChip, bpm);
    const juce::Component::SafePointer<DetectChordsContent> self (this);
    // The SafePointer lets the callback do nothing if this content is already gone.
    dialog::setUpOffsetField (offsetEditor, offset, [self]
    {
        if (self != nullptr)
            self->updateChordCount();
    });

    addAndMakeVisible (bpmChip);
    addAndMakeVisible (offsetEditor);
    // Explicit resized because setSize does not call it when the size is unchanged.
    setSize (kWidth, kHeight + (drumNotes > 0 ? kDrumsRowHeight : 0));
    resized();
}

void DetectChordsContent::resized()
{
    bpmChip.setBounds (kControlX, kBpmY, kBpmWidth, kRowHeight);
    offsetEditor.setBounds (kControlX, kOffsetY, dialog::kOffsetFieldWidth, kRowHeight);
    // Stops are re-placed because width-based areas depend on the new size.
    placeStops();
}

juce::Rectangle<int> DetectChordsContent::keyChipBounds() const
{
    return dialog::keyChipBounds (key, kControlX);
}

//== Painting ===================================================================

void DetectChordsContent::paint (juce::Graphics& g)
{
    const int w = getWidth();

    // Key and tempo
    dialog::paintRowLabel (g, "Key", { 0, kKeyY, kLabelWidth, kRowHeight });
    dialog::paintKeyChip (g, keyChipBounds(), key, keyChipHovered);
    dialog::paintRowLabel (g, "BPM", { 0, kBpmY, kLabelWidth, kRowHeight });

    // Detection mode
    dialog::paintRowLabel (g, "Detection Mode", { 0, kModeLabelY, w, kCaptionHeight });
    // Two halves: Auto on the left, Fixed on the right.
    const int m = modeWidth (w);
    g.setColour (Theme::buttonFill);
    g.fillRoundedRectangle (juce::Rectangle<int> (0, kModeY, m, kModeHeight).toFloat(), kModeCorner);
    g.setColour (Theme::border);
    // jmax keeps the outline width from going negative in a very narrow content.
    g.drawRoundedRectangle (0.5f, (float) kModeY + 0.5f, (float) juce::jmax (m - 1, 0), (float) kModeHeight - 1.0f, kModeCorner, 1.0f);
    g.setFont (Theme::sans (kModeFontHeight, juce::Font::bold));
    for (int segment = 0; segment < 2; ++segment)
    {
        // For m = 220: Auto at x 3 and 104 wide, Fixed at x 113 and 104 wide.
        const int x = segment == 0 ? kModeInset : m / 2 + kModeInset;
        const int width = segment == 0 ? juce::jmax (m / 2 - 2 * kModeInset, 0) : juce::jmax (m - m / 2 - 2 * kModeInset, 0);
        const juce::Rectangle<int> area (x, kModeY + kModeInset, width, kModeSegmentHeight);
        const bool selected = autoMode == (segment == 0);
        if (selected || segment == hoveredMode)
        {
            g.setColour (selected ? Theme::accentGreen : Theme::buttonHover);
            g.fillRoundedRectangle (area.toFloat(), kChipCorner);
        }
        g.setColour (selected ? Theme::textOnAccent : Theme::textPrimary);
        g.drawText (kModeNames[segment], area, juce::Justification::centred, false);
    }

    // Meter and grouping
    dialog::paintRowLabel (g, "Meter", { 0, kMeterY, kLabelWidth, kRowHeight });
    // Chips are drawn disabled in Fixed mode, where clicks on them do nothing.
    paintChip (g, kMeterChip, juce::String (tsNum) + "/" + juce::String (tsDen), autoMode, meterChipHovered);
    // An unset grouping shows the meter's default label.
    if (hasGroupingChip (tsNum, tsDen))
        paintChip (g, kGroupingChip, groupingLabel (grouping.isSet() ? grouping : MeterGroupings::defaultFor (tsNum, tsDen)),
                   autoMode, groupingChipHovered);
    if (const auto changes = meterChangeText(); changes.isNotEmpty())
    {
        // The meter note starts kChipGap after whichever chip is last.
        const int left = (hasGroupingChip (tsNum, tsDen) ? kGroupingChip.getRight() : kMeterChip.getRight()) + kChipGap;
        g.setColour (Theme::textSecondary);
        g.setFont (Theme::sans (kNoteFontHeight));
        g.drawFittedText (changes, { left, kMeterY, w - left, kRowHeight }, juce::Justification::centredLeft, 2, 1.0f);
    }

    // Note value
    dialog::paintRowLabel (g, autoMode ? "Minimum Note Value" : "Harmonic Rhythm", { 0, kNoteLabelY, w, kCaptionHeight });
    dialog::paintNoteCells (g, kCellsY, w, autoMode ? minNoteBeats : harmonicRhythmBeats, hoveredNoteCell,
                            kWholeAnchorOffset, kAnchorOffset);

    // Status
    const auto status = statusText();
    if (status.isNotEmpty())
    {
        g.setColour (statusIsWarning() ? Theme::warningRed : Theme::textSecondary);
        g.setFont (Theme::sans (kTextHeight));
        g.drawFittedText (status, { 0, kStatusY, w, kStatusHeight }, juce::Justification::centredLeft, kStatusLines);
    }

    // Precision, dimmed while it has no effect
    if (! autoMode)
        g.beginTransparencyLayer (kDimmedOpacity);
    // In Fixed mode everything until endTransparencyLayer is drawn at 40% opacity; both calls test
    // autoMode, which paint never changes, so they pair.
    dialog::paintRowLabel (g, "Precision", { 0, kPrecisionLabelY, w, kCaptionHeight });
    const int p = precisionWidth (w);
    for (int j = 0; j < kPrecisionCount; ++j)
    {
        const int x = (p + dialog::kCellGap) * j;
        const juce::Rectangle<int> area (x, kPrecisionY, p, kRowHeight);
        // The selected cell has the accent fill without outline; hover shows only in Auto.
        if (j == precision)
        {
            g.setColour (Theme::accentGreen);
            g.fillRoundedRectangle (area.toFloat(), kChipCorner);
        }
        else
        {
            g.setColour (autoMode && j == hoveredPrecision ? Theme::buttonHover : Theme::buttonFill);
            g.fillRoundedRectangle (area.toFloat(), kChipCorner);
            g.setColour (Theme::border);
            g.drawRoundedRectangle ((float) x + 0.5f, (float) kPrecisionY + 0.5f, (float) juce::jmax (p - 1, 0),
                                    (float) kRowHeight - 1.0f, kChipCorner, 1.0f);
        }
        g.setColour (j == precision ? Theme::textOnAccent : Theme::textPrimary);
        g.setFont (Theme::sans (kPrecisionFontHeight, juce::Font::bold));
        g.drawText (kPrecisionNames[j], area, juce::Justification::centred, false);
    }
    if (! autoMode)
        g.endTransparencyLayer();

    // Offset, with the way back from a proposed one
    dialog::paintOffsetRow (g, kControlX, kOffsetY, w);
    // The link appears exactly when mouseUp and mouseMove treat its bounds as live.
    if (offsetProposalText().isNotEmpty())
    {
        const juce::Graphics::ScopedSaveState keep (g); // the trim line below keeps its own colour and font
        g.setColour (setBackHovered ? Theme::textPrimary : Theme::accentGreenText);
        g.setFont (Theme::sans (kTextHeight).withStyle (juce::Font::underlined));
        g.drawText ("Set back to 0", setBackBounds(), juce::Justification::centredRight, false);
    }

    g.drawText (trimText(), juce::Rectangle<int> (0, kTrimY, w, kTrimHeight), juce::Justification::centredLeft, true);

    // Ignore extensions
    CreatePatternContent::drawCheckBox (g, kCheckBoxTopLeft, ignoreExtensions);
    dialog::paintRowLabel (g, "Ignore extensions", { kCheckLabelX, kCheckBandY, w - kCheckLabelX, kCheckBandHeight });

    // Drums, when the file has any
    if (drumNotes > 0)
        dialog::paintDrumsRow (g, kDrumsNoteY, kDrumsNoteHeight, kDrumsBandY, kCheckBandHeight, w, drumNotes, includeDrums,
                               CreatePatternContent::drawCheckBox);
}

void DetectChordsContent::paintOverChildren (juce::Graphics& g)
{
    // The field sits in the box the row paints: the ring goes round the box.
    ChipField::paintRing (g, offsetEditor.getBounds(), offsetEditor);
}

//== Pointer ====================================================================

void DetectChordsContent::mouseMove (const juce::MouseEvent& e)
{
    // Works out each area's hover with the same tests mouseUp uses, then repaints only if a flag
    // changed.
    const int x = e.x, y = e.y, w = getWidth();
    const int m = modeWidth (w);
    const auto chip = keyChipBounds();

    const bool newKeyChip = x >= chip.getX() && x < chip.getRight() && inRows (y, 0, kRowHeight);
    int newMode = -1;
    if (inRows (y, kModeY, kModeHeight))
        newMode = x >= 0 && x < m / 2 ? 0 : x >= m / 2 && x < m ? 1 : -1;
    const bool newMeter = autoMode && x >= kMeterChip.getX() && x < kMeterChip.getRight() && inRows (y, kMeterY, kRowHeight);
    const bool newGrouping = autoMode && hasGroupingChip (tsNum, tsDen) && x >= kGroupingChip.getX()
                             && x < kGroupingChip.getRight() && inRows (y, kMeterY, kRowHeight);
    const int newCell = inRows (y, kCellsY, dialog::kCellHeight) ? dialog::noteCellAt (x, w) : -1;
    const int newPrecision = autoMode && inRows (y, kPrecisionY, kRowHeight) ? precisionAt (x, w) : -1;
    const bool newSetBack = offsetProposalText().isNotEmpty() && setBackBounds().contains (x, y);

    bool changed = false;
    // Assigns a hover field only when it differs and records that a repaint is needed.
    const auto update = [&changed] (auto& member, auto value)
    {
        if (member != value)
        {
            member = value;
            changed = true;
        }
    };
    update (keyChipHovered, newKeyChip);
    update (hoveredMode, newMode);
    update (meterChipHovered, newMeter);
    update (groupingChipHovered, newGrouping);
    update (hoveredNoteCell, newCell);
    update (hoveredPrecision, newPrecision);
    update (setBackHovered, newSetBack);
    if (changed)
        repaint();

    // The check-box bands count across the whole width, as their click tests do.
    const bool pointing = keyChipHovered || hoveredMode >= 0 || meterChipHovered || groupingChipHovered
                          || hoveredNoteCell >= 0 || hoveredPrecision >= 0 || setBackHovered || inRows (y, kCheckBandY, kCheckBandHeight)
                          || (drumNotes > 0 && inRows (y, kDrumsBandY, kCheckBandHeight));
    setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void DetectChordsContent::mouseExit (const juce::MouseEvent&)
{
    // Nothing stays highlighted once the pointer leaves.
    keyChipHovered = meterChipHovered = groupingChipHovered = setBackHovered = false;
    hoveredMode = hoveredNoteCell = hoveredPrecision = -1;
    repaint();
}

// Acts on release; tests go row by row, and the first matching area acts and returns.
void DetectChordsContent::mouseUp (const juce::MouseEvent& e)
{
    const int x = e.x, y = e.y, w = getWidth();
    const int m = modeWidth (w);
    const auto chip = keyChipBounds();

    if (x >= chip.getX() && x < chip.getRight() && inRows (y, 0, kRowHeight))
    {
        showKeyPicker();
        return;
    }

    if (inRows (y, kModeY, kModeHeight) && x >= 0 && x < m)
    {
        // The left half picks Auto.
        setAutoMode (x < m / 2);
        return;
    }

    if (autoMode && y >= kMeterY && y < kMeterY + kRowHeight)
    {
        if (x >= kMeterChip.getX() && x < kMeterChip.getRight())
        {
            showTimeSigPicker();
            return;
        }
        if (hasGroupingChip (tsNum, tsDen) && x >= kGroupingChip.getX() && x < kGroupingChip.getRight())
        {
            showGroupingPicker();
            return;
        }
    }

    if (inRows (y, kCellsY, dialog::kCellHeight))
    {
        if (const int cell = dialog::noteCellAt (x, w); cell >= 0)
        {
            (autoMode ? minNoteBeats : harmonicRhythmBeats) = dialog::kNoteValues[(size_t) cell];
            updateChordCount();
            return;
        }
    }

    if (autoMode && inRows (y, kPrecisionY, kRowHeight))
    {
        if (const int segment = precisionAt (x, w); segment >= 0)
        {
            precision = segment;
            repaint();
            return;
        }
    }

    if (offsetProposalText().isNotEmpty() && setBackBounds().contains (x, y))
    {
        offsetEditor.setText (dialog::offsetText (0.0f), false);
        // The link disappears with the reset, so its hover is cleared with it.
        setBackHovered = false;
        updateChordCount();
        return;
    }

    // The whole band's width toggles, not only the box and label.
    if (inRows (y, kCheckBandY, kCheckBandHeight))
    {
        ignoreExtensions = ! ignoreExtensions;
        repaint();
        return;
    }

    if (drumNotes > 0 && inRows (y, kDrumsBandY, kCheckBandHeight))
        toggleDrums();
}

//== Pop-ups ====================================================================

void DetectChordsContent::showKeyPicker()
{
    // The key chip's width depends on the key, so the key stop is re-placed after a pick.
    dialog::showKeyPicker (*this, keyChipBounds(), key, initialKey, [this] { placeStops(); });
}

void DetectChordsContent::showTimeSigPicker()
{
    showTimeSigMenu (*this, kMeterChip, tsNum, tsDen, [this] (int num, int den)
    {
        tsNum = num;
        tsDen = den;
        // A grouping belongs to one meter, so a new meter clears it back to the default.
        grouping = TimeSigGrouping::unset();
        // The grouping chip may appear or vanish with the meter, so its stop is re-placed.
        placeStops();
        repaint();
    });
}

void DetectChordsContent::showGroupingPicker()
{
    showGroupingMenu (*this, kGroupingChip, tsNum, tsDen, grouping, [this] (TimeSigGrouping chosen)
    {
        // A grouping change only repaints; it does not recount.
        grouping = chosen;
        repaint();
    });
}

} // namespace sorvane
