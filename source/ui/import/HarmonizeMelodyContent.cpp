/*
 * Reads the MIDI file once, at construction, and proposes the key, meter, bar origin and harmonic
 * rhythm from the file's non-drum notes. It keeps every note in allNotes, and useNotes derives the
 * working list from it whenever the drums setting changes. Every change that affects the count (an
 * offset commit, a rhythm cell click or Tab step, a drums toggle) goes through updateChordCount,
 * which caches the count, reports it and repaints. paint builds the status from that cache and the
 * polyphonic flag. The painted key chip, note cells and drums band are hit-tested against the same
 * layout constants paint uses, and PaintedControlStops give them the same actions from the
 * keyboard.
 */
#include "ui/import/HarmonizeMelodyContent.h"

#include "ui/import/DetectChordsContent.h"
#include "ui/controls/ImportDialogControls.h"
#include "ui/pattern/CreatePatternContent.h"
#include "core/midi/MidiImportReading.h"
#include "core/suggest/MelodyHarmony.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
namespace dialog = importDialog;

// Pixel layout shared by paint, resized, the mouse hit tests and placeStops, so a row that moves
// must move here for all of them at once.
constexpr int kLabelWidth = 50;
constexpr int kControlX = 58;
constexpr int kRowHeight = 36;
constexpr int kBpmY = 50, kBpmWidth = 110;
constexpr int kRhythmLabelY = 100, kCaptionHeight = 20;
constexpr int kCellsY = 124;
constexpr int kWholeAnchorOffset = 18, kAnchorOffset = 28; // symbol anchors below the cells' top
constexpr int kStatusY = 168, kStatusHeight = 36, kStatusLines = 2;
constexpr int kOffsetY = 208;
constexpr float kTextHeight = 15.0f;
constexpr int kDrumsNoteY = 262, kDrumsNoteHeight = 16;
constexpr int kDrumsBandY = 286, kDrumsBandHeight = 22;
} // namespace

HarmonizeMelodyContent::HarmonizeMelodyContent (const juce::File& fileToRead, const KeyInfo& startKey,
                                                TimeSignature documentMeter)
    : file (fileToRead)
{
    // Later changes (drums, offset, rhythm) recompute from the stored notes and ticks rather than
    // reading the file again.
    const auto reading = readMidiForImport (file, OpenNotesEnd::wholeFile);
    // The melody's own key, as Detect Chords proposes the music's: the placeholders are spelled in it.
    key = initialKey = keyOfMelody (reading.notes, reading.ticksPerQuarter, reading.keySignature).value_or (startKey);
    ticksPerQuarter = reading.ticksPerQuarter;
    endTick = reading.endTick;
    // The document's meter is used only when the file states no meter.
    meter = reading.meter.value_or (documentMeter);
    // The bars and the harmonic rhythm follow the tune: its upbeat, and
    // half bars when it outlines two harmonies in a bar.
    const auto melody = importedNotes (reading, false);
    // The proposals are made from the notes without drums (false, where useNotes passes
    // includeDrums). Toggling drums later therefore changes neither the bar origin nor the
    // proposed rhythm.
    barOriginTick = melodyBarOriginTick (reading, melody, meter);
    // rhythmForMeter supplies the meter's own default value as the last argument.
    harmonicRhythmBeats = proposedHarmonicRhythm (melody, ticksPerQuarter, barOriginTick, meter, key,
                                                  rhythmForMeter (meter));
    // allNotes keeps the drums too, so toggleDrums can re-filter without another read. useNotes
    // must run before updateChordCount, because exactChordCount reads notes.
    allNotes = reading.notes;
    drumNotes = sorvane::drumNoteCount (reading);
    useNotes();

    dialog::setUpBpmField (bpmChip, reading.tempo);
    // The commit callback holds a SafePointer, so a call that arrives after the content is deleted
    // does nothing.
    const juce::Component::SafePointer<HarmonizeMelodyContent> self (this);
    dialog::setUpOffsetField (offsetEditor, 0.0f, [self]
    {
        if (self != nullptr)
            self->updateChordCount();
    });
    addAndMakeVisible (bpmChip);
    addAndMakeVisible (offsetEditor);

    // The stops route keyboard presses and steps to the same actions as the mouse handlers: a step
    // moves the rhythm to the neighbouring value in kNoteValues.
    keyStop.onPress = [this] { showKeyPicker(); };
    rhythmStop.onStep = [this] (int step)
    {
        harmonicRhythmBeats = dialog::steppedNoteValue (harmonicRhythmBeats, step);
        updateChordCount();
    };
    drumsStop.onPress = [this] { toggleDrums(); };
    // Added without being made visible; placeStops puts each stop over its control.
    for (auto* stop : { &keyStop, &rhythmStop, &drumsStop })
        addChildComponent (stop);

    // For example, 412 x 256 without drum notes and 412 x 314 with them.
    setSize (kWidth, kHeight + (drumNotes > 0 ? kDrumsRowHeight : 0));
    // Sets chordCount for the first paint. onChordCountChanged is not set yet, so the opener calls
    // updateChordCount again once it is wired.
    updateChordCount();
}

void HarmonizeMelodyContent::placeStops()
{
    keyStop.place (keyChipBounds(), true);
    // The rhythm stop spans the whole cell row; the drums stop spans the left half of the band and
    // is offered only when the drums row shows.
    rhythmStop.place ({ 0, kCellsY, getWidth(), dialog::kCellHeight }, true);
    drumsStop.place ({ 0, kDrumsBandY, getWidth() / 2, kDrumsBandHeight }, drumNotes > 0);
}

void HarmonizeMelodyContent::toggleDrums()
{
    // Drum notes can overlap the melody, so useNotes also recomputes polyphonic before the count
    // is reported.
    includeDrums = ! includeDrums;
    useNotes();
    updateChordCount();
}

HarmonizeMelodyContent::~HarmonizeMelodyContent() = default;

float HarmonizeMelodyContent::rhythmForMeter (TimeSignature meter)
{
    // A placeholder per bar where a cell holds one (3/4, 6/8), else the
    // longest cell that fills the bar evenly in whole beats (two dotted
    // halves in 12/8; a half note in 3/2, where a dotted half would cut its
    // middle beat); a whole note otherwise.
    const double bar = quarterNotesPerBar (meter.numerator, meter.denominator);
    // The first value in kNoteValues order that is at least 1.5 quarters, divides the bar a whole
    // number of times and is a whole number of beats wins. Ratios are compared to the nearest
    // integer within 1e-9 to absorb floating division. When nothing qualifies, 4 is returned.
    const double beat = MelodyMeter::of (meter.numerator, meter.denominator).beatBeats;
    const auto whole = [] (double count) { return std::abs (count - std::round (count)) < 1.0e-9; };
    for (const float value : dialog::kNoteValues)
        if (value >= 1.5f && whole (bar / value) && whole (value / beat))
            return value;
    return 4.0f;
}

void HarmonizeMelodyContent::useNotes()
{
    // A reading that holds only the stored notes lets importedNotes apply the same drum filter it
    // applies to a full reading. Each kept note is cut down to pitch, start and end.
    MidiImportReading reading;
    reading.notes = allNotes;
    notes.clear();
    for (const auto& note : importedNotes (reading, includeDrums))
        notes.push_back ({ note.note, note.start, note.end });
    polyphonic = computeIsPolyphonic (notes, ticksPerQuarter);
}

// Delegates to DetectChordsContent::anyOverlap: at 480 ticks per quarter, two notes must share
// more than 60 ticks to count. A single note or none is never polyphonic.
bool HarmonizeMelodyContent::computeIsPolyphonic (const std::vector<NoteInterval>& notesToTest, int resolution)
{
    std::vector<std::pair<double, double>> intervals;
    intervals.reserve (notesToTest.size());
    for (const auto& note : notesToTest)
        intervals.emplace_back (note.start, note.end);
    return DetectChordsContent::anyOverlap (intervals, resolution);
}

double HarmonizeMelodyContent::exactChordCount() const
{
    // No resolution or no end gives kNoCount, which the status shows as nothing.
    if (ticksPerQuarter < 1 || endTick <= 0.0)
        return dialog::kNoCount;

    // The earliest start among the notes in use, or tick 0 when none are in use.
    double first = 0.0;
    if (! notes.empty())
        first = std::min_element (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; })->start;

    // The offset is parsed from the field's current text on every call, so the count follows what
    // the field shows.
    const double origin = harmonizeOriginTick (first, ticksPerQuarter, barOriginTick, meter,
                                               dialog::offsetFromText (offsetEditor.getText()));
    return harmonizeWindowCount (endTick, origin, (double) harmonicRhythmBeats, (double) ticksPerQuarter);
}

void HarmonizeMelodyContent::updateChordCount()
{
    // The exact count can be fractional or huge; saturatedCount turns it into the int that is
    // cached and reported.
    chordCount = dialog::saturatedCount (exactChordCount());
    if (onChordCountChanged)
        onChordCountChanged (chordCount);
    repaint();
}

juce::String HarmonizeMelodyContent::statusText() const
{
    // Polyphony is checked first, so a polyphonic file warns whatever its count.
    if (polyphonic)
        return "The MIDI must be a monophonic melody. Multiple simultaneous notes detected.";
    if (chordCount < 1)
        return {};
    // The too-many message takes the exact count, not the saturated int.
    if (chordCount > kMaxImportChords)
        return dialog::tooManyChordsText (exactChordCount());
    return dialog::willCreateText (chordCount);
}

bool HarmonizeMelodyContent::statusIsWarning() const
{
    // Matches the two warning branches of statusText. The opener disables the action for
    // polyphonic material separately, through its materialFits check.
    return polyphonic || chordCount > kMaxImportChords;
}

HarmonizeRunSettings HarmonizeMelodyContent::captureRunSettings() const
{
    HarmonizeRunSettings settings;
    settings.file = file;
    settings.key = key;
    // Everything is read from the controls now and copied, so the settings outlive the content.
    settings.bpm = dialog::tempoForRun (bpmChip.editor.getText());
    settings.harmonicRhythmBeats = harmonicRhythmBeats;
    settings.offsetBeats = dialog::offsetFromText (offsetEditor.getText());
    settings.includeDrums = includeDrums;
    settings.meter = meter;
    return settings;
}

juce::Rectangle<int> HarmonizeMelodyContent::keyChipBounds() const
{
    return dialog::keyChipBounds (key, kControlX);
}

void HarmonizeMelodyContent::resized()
{
    bpmChip.setBounds (kControlX, kBpmY, kBpmWidth, kRowHeight);
    offsetEditor.setBounds (kControlX, kOffsetY, dialog::kOffsetFieldWidth, kRowHeight);
    placeStops();
}

void HarmonizeMelodyContent::paint (juce::Graphics& g)
{
    const int w = getWidth();

    dialog::paintRowLabel (g, "Key", { 0, 0, kLabelWidth, kRowHeight });
    dialog::paintKeyChip (g, keyChipBounds(), key, keyChipHovered);
    dialog::paintRowLabel (g, "BPM", { 0, kBpmY, kLabelWidth, kRowHeight });

    dialog::paintRowLabel (g, "Harmonic Rhythm", { 0, kRhythmLabelY, w, kCaptionHeight });
    dialog::paintNoteCells (g, kCellsY, w, harmonicRhythmBeats, hoveredNoteCell, kWholeAnchorOffset, kAnchorOffset);

    const auto status = statusText();
    // A warning may wrap onto two lines; the ordinary status stays on one line and is cut with an
    // ellipsis when too long.
    if (status.isNotEmpty())
    {
        const juce::Rectangle<int> line (0, kStatusY, w, kStatusHeight);
        g.setFont (Theme::sans (kTextHeight));
        if (statusIsWarning())
        {
            g.setColour (Theme::warningRed);
            g.drawFittedText (status, line, juce::Justification::centredLeft, kStatusLines);
        }
        else
        {
            g.setColour (Theme::textSecondary);
            g.drawText (status, line, juce::Justification::centredLeft, true);
        }
    }

    dialog::paintOffsetRow (g, kControlX, kOffsetY, w);

    // The drums row is painted only when the file has drum notes, matching the extra height set in
    // the constructor.
    if (drumNotes > 0)
        dialog::paintDrumsRow (g, kDrumsNoteY, kDrumsNoteHeight, kDrumsBandY, kDrumsBandHeight, w, drumNotes, includeDrums,
                               CreatePatternContent::drawCheckBox);
}

void HarmonizeMelodyContent::paintOverChildren (juce::Graphics& g)
{
    // The field sits in the box the row paints: the ring goes round the box.
    ChipField::paintRing (g, offsetEditor.getBounds(), offsetEditor);
}

void HarmonizeMelodyContent::mouseMove (const juce::MouseEvent& e)
{
    const auto chip = keyChipBounds();
    // The chip is matched by its x range and the whole key row height, not by the chip's own
    // height.
    const bool onChip = e.x >= chip.getX() && e.x < chip.getRight() && e.y >= 0 && e.y < kRowHeight;
    const int cell = e.y >= kCellsY && e.y < kCellsY + dialog::kCellHeight ? dialog::noteCellAt (e.x, getWidth()) : -1;

    // Repaints only when the hover changes; the cursor is updated on every move.
    if (onChip != keyChipHovered || cell != hoveredNoteCell)
    {
        keyChipHovered = onChip;
        hoveredNoteCell = cell;
        repaint();
    }
    setMouseCursor (onChip || cell >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void HarmonizeMelodyContent::mouseExit (const juce::MouseEvent&)
{
    // Clears only hover that is set, so leaving an idle dialog does not repaint.
    if (keyChipHovered || hoveredNoteCell >= 0)
    {
        keyChipHovered = false;
        hoveredNoteCell = -1;
        repaint();
    }
}

void HarmonizeMelodyContent::mouseUp (const juce::MouseEvent& e)
{
    const auto chip = keyChipBounds();
    // Checked in order: key chip, then the cell row, then the drums band. A click in the cell row
    // between cells does nothing and stops there.
    if (e.x >= chip.getX() && e.x < chip.getRight() && e.y >= 0 && e.y < kRowHeight)
    {
        showKeyPicker();
        return;
    }

    if (e.y >= kCellsY && e.y < kCellsY + dialog::kCellHeight)
    {
        if (const int cell = dialog::noteCellAt (e.x, getWidth()); cell >= 0)
        {
            // A click sets the value directly by cell index, where the Tab stop steps from the
            // current value.
            harmonicRhythmBeats = dialog::kNoteValues[(size_t) cell];
            updateChordCount();
        }
        return;
    }

    // The band only reacts while the drums row is shown.
    if (drumNotes > 0 && e.y >= kDrumsBandY && e.y < kDrumsBandY + kDrumsBandHeight)
        toggleDrums();
}

void HarmonizeMelodyContent::showKeyPicker()
{
    // Chip width follows the key's text, so the stops are placed again after a pick.
    dialog::showKeyPicker (*this, keyChipBounds(), key, initialKey, [this] { placeStops(); });
}

} // namespace sorvane
