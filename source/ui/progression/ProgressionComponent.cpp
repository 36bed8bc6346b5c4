#include "ui/progression/ProgressionComponent.h"

#include "core/document/LibraryFile.h"

#include "engine/playback/PlaybackEngine.h"
#include "ui/look/EditorLayout.h"
#include "ui/progression/ProgressionDragOut.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/progression/ProgressionSaveDialog.h"
#include "ui/progression/ProgressionStrip.h"
#include "ui/progression/ProgressionStripEdits.h"
#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
// Header layout, in the editor's logical pixels.
constexpr int kSideInset = 21;       // left and right of the header and the strip
constexpr int kHeaderTop = 10;
constexpr int kHeaderHeight = 36;
constexpr int kVerticalMargins = 14; // above the header and below the strip
constexpr int kIconSide = 26;        // save and re-analyze icons
constexpr int kSaveGap = 6;          // left of the save icon
constexpr int kPillWidth = 62;
constexpr int kPillHeight = 22;
constexpr int kFillWidth = 118;      // "Fill placeholders" in the button's font
constexpr int kIconGap = 8;          // left of the pill and of the re-analyze icon
constexpr int kTitlePadding = 14;
constexpr int kTitleGap = 8;
constexpr int kToggleHeight = 22;
constexpr int kOpenVoicingWidth = 88;
constexpr int kVoiceLeadingX = 87;   // each control overlaps its left neighbour by one pixel
constexpr int kVoiceLeadingWidth = 96;
constexpr int kCogX = 182;
constexpr int kCogWidth = 24;
constexpr int kTogglesWidth = 206;   // the two toggles and the cog, joined
constexpr int kSubtitleGap = 8;
constexpr int kSubtitleTop = 18;
constexpr int kSubtitleHeightReduction = 8;
constexpr int kStripGap = 12;        // between the header and the strip

constexpr float kTitleFontHeight = 26.0f;
constexpr float kSubtitleFontHeight = 13.0f;
constexpr float kToggleOnDarkening = 0.8f;

constexpr float kDefaultTempo = 96.0f;

const char* const kTitle = "Your progression";

bool hasHybridShift (const Chord& chord) { return chord.numeral.startsWith ("Hyb"); }

/** Whether voice leading would find the same voicings for `a` as for `b`. */
bool sameForVoiceLeading (const Chord& a, const Chord& b)
{
    return a.sameVoicingAs (b) && hasHybridShift (a) == hasHybridShift (b);
}

/** Whether `chord` sounds as `before` does once voice-led voicings are set
    aside: the same chord struck again, or held on by a tie. */
bool repeatsChord (const Chord& chord, const Chord& before)
{
    if (chord.root.isEmpty() || before.root.isEmpty())
        return false;

    auto a = chord;
    auto b = before;
    a.voicing.clear();
    b.voicing.clear();
    return sameForVoiceLeading (a, b);
}

/** The voice-led voicing of every chord. A chord that repeats the one before
    it takes that chord's voicing, so the two still sound alike: a tie between
    them holds, and the next chord is led from what actually sounds. The list
    may be shorter than the progression. */
std::vector<std::vector<int>> voiceLedVoicings (const std::vector<Chord>& chords, const KeyInfo& key, bool openVoicing,
                                                int equalVoiceTarget)
{
    std::vector<Chord> struck;
    std::vector<size_t> struckIndexOf (chords.size());
    for (size_t i = 0; i < chords.size(); ++i)
    {
        if (i > 0 && repeatsChord (chords[i], chords[i - 1]))
        {
            struckIndexOf[i] = struckIndexOf[i - 1];
            continue;
        }
        struckIndexOf[i] = struck.size();
        struck.push_back (chords[i]);
    }

    const auto led = PlaybackEngine::computeVoiceLeading (struck, key, openVoicing, equalVoiceTarget);

    std::vector<std::vector<int>> voicings;
    for (const auto index : struckIndexOf)
    {
        if (index >= led.size())
            break;
        voicings.push_back (led[index]);
    }
    return voicings;
}

void setUpToggle (juce::TextButton& toggle, int connectedEdges)
{
    toggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    toggle.getProperties().set ("borderWidth", 1.0);
    toggle.getProperties().set ("hoverHighlight", true);
    toggle.setConnectedEdges (connectedEdges);
}

void showToggleState (juce::TextButton& toggle, bool on)
{
    if (on)
    {
        toggle.setColour (juce::TextButton::buttonColourId, Theme::accentPurple);
        toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        toggle.setColour (juce::TextButton::buttonOnColourId, withScaledChannels (Theme::accentPurple, kToggleOnDarkening));
    }
    else
    {
        toggle.setColour (juce::TextButton::buttonColourId, Theme::buttonFill);
        toggle.setColour (juce::TextButton::textColourOffId, Theme::textSecondary);
        toggle.removeColour (juce::TextButton::buttonOnColourId);
    }
}
} // namespace

//== Construction =============================================================

ProgressionComponent::ProgressionComponent (AppState& s,
                                            std::function<void (const Chord&)> chordClicked,
                                            std::function<void (const Chord&)> chordSelected)
    : startExternalDrag (startExternalFileDrag),
      state (s),
      onChordClicked (std::move (chordClicked)),
      onChordSelected (std::move (chordSelected))
{
    state.addChangeListener (this);

    titleLabel.setText (kTitle, juce::dontSendNotification);
    titleLabel.setFont (Theme::serif (kTitleFontHeight));
    titleLabel.setColour (juce::Label::textColourId, Theme::textPrimary);
    addAndMakeVisible (titleLabel);
    subtitleLabel.setFont (Theme::sans (kSubtitleFontHeight));
    subtitleLabel.setColour (juce::Label::textColourId, Theme::textMuted);
    addAndMakeVisible (subtitleLabel);

    saveButton = std::make_unique<SaveIconButton>();
    saveButton->onClick = [this] { openSaveDialog(); };
    addAndMakeVisible (*saveButton);

    midiDragHandle = std::make_unique<MidiDragHandle>();
    midiDragHandle->onDragOut = [this] { dragOutMidi(); };
    addAndMakeVisible (*midiDragHandle);

    reanalyzeButton = std::make_unique<ReanalyzeIconButton>();
    reanalyzeButton->onClick = [this] { if (onReanalyze) onReanalyze(); };
    addChildComponent (*reanalyzeButton);

    // A first draft in one step: every placeholder gets the chord that fits its melody.
    fillButton.setButtonText ("Fill placeholders");
    fillButton.setTooltip ("Give every placeholder the chord that best fits its melody");
    fillButton.onClick = [this] { state.fillPlaceholders(); };
    addChildComponent (fillButton);

    openVoicingButton.setButtonText ("Open Voicing");
    setUpToggle (openVoicingButton, juce::Button::ConnectedOnRight);
    openVoicingButton.onClick = [this] { toggleOpenVoicing(); };
    updateOpenVoicingButtonAppearance();
    addAndMakeVisible (openVoicingButton);

    voiceLeadingButton.setButtonText ("Voice Leading");
    setUpToggle (voiceLeadingButton, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    voiceLeadingButton.onClick = [this] { toggleVoiceLeading(); };
    updateVoiceLeadingButtonAppearance();
    addAndMakeVisible (voiceLeadingButton);

    voicingOptionsButton = std::make_unique<VoicingOptionsIconButton>();
    voicingOptionsButton->isHighlighted = [this] { return state.equalVoices || state.dupBass; };
    voicingOptionsButton->onClick = [this] { if (onVoicingOptions) onVoicingOptions(); };
    addAndMakeVisible (*voicingOptionsButton);

    strip = std::make_unique<Strip> (state, onChordClicked, onChordSelected);

    viewport = std::make_unique<juce::Viewport>();
    viewport->setViewedComponent (strip.get(), false);
    // Rows wrap at the viewport's width and run on sideways once they fill its
    // height, so only horizontal scrolling is ever needed.
    viewport->setScrollBarsShown (false, true, false, true);
    addAndMakeVisible (*viewport);

    // Complete before the first change message arrives.
    changeListenerCallback (nullptr);
}

ProgressionComponent::~ProgressionComponent()
{
    state.removeChangeListener (this);
}

//== Theme and painting =======================================================

void ProgressionComponent::applyTheme()
{
    titleLabel.setFont (Theme::serif (kTitleFontHeight));
    titleLabel.setColour (juce::Label::textColourId, Theme::textPrimary);
    subtitleLabel.setFont (Theme::sans (kSubtitleFontHeight));
    subtitleLabel.setColour (juce::Label::textColourId, Theme::textMuted);
    updateOpenVoicingButtonAppearance();
    updateVoiceLeadingButtonAppearance();
    resized();
    repaint();
}

void ProgressionComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panelBackground);
}

void ProgressionComponent::updateOpenVoicingButtonAppearance()
{
    showToggleState (openVoicingButton, state.openVoicingEnabled);
}

void ProgressionComponent::updateVoiceLeadingButtonAppearance()
{
    showToggleState (voiceLeadingButton, state.voiceLeading);
}

//== Layout ===================================================================

void ProgressionComponent::resized()
{
    const int height = juce::jmax (getHeight(), kVerticalMargins);
    const int cw = juce::jmax (0, getWidth() - 2 * kSideInset);
    const int hh = juce::jmin (kHeaderHeight, height - kVerticalMargins);

    // The header's right end, then leftwards: each control takes a slot of at
    // most its width and is centred on it, so a narrow panel squeezes the
    // slots rather than pushing controls off its left edge.
    int r = cw;
    int right = kSideInset + cw;
    const auto place = [&] (juce::Component& control, int width, int controlHeight, int gap)
    {
        const int slot = juce::jmin (width, r);
        control.setBounds (right - slot + (slot - width) / 2, kHeaderTop + (hh - controlHeight) / 2, width, controlHeight);
        r -= slot;
        right -= slot;
        const int g = juce::jmin (gap, r);
        r -= g;
        right -= g;
    };
    place (*saveButton, kIconSide, kIconSide, kSaveGap);
    place (*midiDragHandle, kPillWidth, kPillHeight, kIconGap);
    if (reanalyzeButton->isVisible())
        place (*reanalyzeButton, kIconSide, kIconSide, kIconGap);
    if (fillButton.isVisible())
        place (fillButton, kFillWidth, kPillHeight, kIconGap);

    const int titleWidth = roundedUpWidth (titleLabel.getFont(), titleLabel.getText());
    const int tw = juce::jmin (r, titleWidth + kTitlePadding);
    titleLabel.setBounds (kSideInset, kHeaderTop, tw, hh);
    r -= tw;
    const int g = juce::jmin (kTitleGap, r);
    const int x0 = kSideInset + tw + g;

    const int toggleY = kHeaderTop + (hh - kToggleHeight) / 2;
    openVoicingButton.setBounds (x0, toggleY, kOpenVoicingWidth, kToggleHeight);
    voiceLeadingButton.setBounds (x0 + kVoiceLeadingX, toggleY, kVoiceLeadingWidth, kToggleHeight);
    voicingOptionsButton->setBounds (x0 + kCogX, toggleY, kCogWidth, kToggleHeight);

    const int r1 = r - g;
    const int a = juce::jmin (kTogglesWidth, r1);
    const int b = juce::jmin (kSubtitleGap, r1 - a);
    subtitleLabel.setBounds (x0 + a + b, kSubtitleTop, r1 - a - b, juce::jmax (0, hh - kSubtitleHeightReduction));

    const int rest = height - kVerticalMargins - hh;
    const int gap = juce::jmin (kStripGap, rest);
    viewport->setBounds (kSideInset, kHeaderTop + hh + gap, cw, rest - gap);
    layoutStrip();
}

int ProgressionComponent::minimumHeightFor (bool withRuler) const
{
    // A row that runs on past the width brings the scroll bar under it.
    const int row = (withRuler ? Strip::kMeterBand : 0) + Strip::kIndicatorHeight + Strip::kCardHeight;
    return juce::jmax (EditorLayout::kMinProgressionHeight,
                       kVerticalMargins + kHeaderHeight + kStripGap + row + viewport->getScrollBarThickness());
}

int ProgressionComponent::minimumHeight() const
{
    return minimumHeightFor (state.meterNum >= 1 && state.meterDen >= 1);
}

void ProgressionComponent::layoutStrip()
{
    strip->setSize (viewport->getMaximumVisibleWidth(), viewport->getMaximumVisibleHeight());
    strip->resized();
}

//== Following the document ===================================================

juce::String ProgressionComponent::subtitleFor (int chordCount, const KeyInfo& key, const juce::String& editedEntry)
{
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    const auto edited = editedEntry.isNotEmpty() ? dot + editedEntry + " (edited)" : juce::String();
    if (chordCount == 0)
        return juce::String (juce::CharPointer_UTF8 ("empty \xe2\x80\x94 add a chord below")) + edited;

    return juce::String (chordCount) + (chordCount == 1 ? " chord" : " chords") + dot + key.root + " " + key.mode + edited;
}

void ProgressionComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateOpenVoicingButtonAppearance();
    updateVoiceLeadingButtonAppearance();
    voicingOptionsButton->repaint();

    if (onOpenVoicingChanged)
        onOpenVoicingChanged (state.openVoicingEnabled);

    if (const bool ruler = state.meterNum >= 1 && state.meterDen >= 1; ruler != rulerShown)
    {
        rulerShown = ruler;
        if (onMinimumHeightChanged != nullptr)
            onMinimumHeightChanged();
    }

    const bool reanalyzable = canReanalyze != nullptr && canReanalyze();
    if (reanalyzable != reanalyzeButton->isVisible())
    {
        reanalyzeButton->setVisible (reanalyzable);
        resized();
    }

    const bool fillable = std::any_of (state.progression.begin(), state.progression.end(),
                                       [] (const Chord& c) { return isPlaceholder (c); });
    if (fillable != fillButton.isVisible())
    {
        fillButton.setVisible (fillable);
        resized();
    }

    // JUCE calls the newest change listener first, and the processor listened
    // before any editor existed: the voicings written here are in place before
    // the processor hands the progression to playback.
    if (state.voiceLeading)
        applyVoiceLeading();

    // The summary reads only what the strip shows (the chords and the key
    // override): it changes only when the strip does, and the key detection
    // it needs stays off the messages that change nothing shown. Held notes
    // post without a new revision, several times a second: the strip need not
    // compare every chord for them.
    const bool sameRevision = stripRevision == state.getRevision();
    stripRevision = state.getRevision();
    if (sameRevision)
    {
        strip->setPlayingIndex (state.playingIndex);
    }
    else
    {
        const bool rebuilt = strip->rebuild();
        if (rebuilt)
        {
            strip->resized();
            strip->repaint(); // the header repaints what of it changes
        }
        showSummary (rebuilt);
    }
}

void ProgressionComponent::showSummary (bool stripChanged)
{
    // A loaded or saved entry edited since is named: saving or updating it
    // (a new revision, without a change of the strip) takes the mark away.
    juce::String edited;
    if (state.isActiveEntryEdited())
        if (const auto entry = LibraryFile::findEntry (state.savedProgressions, state.activeId);
            entry != state.savedProgressions.end())
            edited = (*entry)->name.isNotEmpty() ? (*entry)->name : juce::String ("Untitled");

    if (! stripChanged && edited == editedEntryShown)
        return;

    editedEntryShown = edited;
    // Key changes later in the progression do not enter the summary.
    subtitleLabel.setText (subtitleFor ((int) state.progression.size(), strip->getStartingKey(), edited),
                           juce::dontSendNotification);
}

void ProgressionComponent::applyVoiceLeading()
{
    auto& chords = state.progression;

    savedInversionOctaves.resize (chords.size(), { 0, 0 });
    for (size_t i = 0; i < chords.size(); ++i)
        savedInversionOctaves[i] = { chords[i].inversion, chords[i].octave };

    VoiceLeadingInputs inputs;
    if (state.keyOverride.has_value())
        inputs.keyOverrideRoot = state.keyOverride->root;
    inputs.openVoicing = state.openVoicingEnabled;
    inputs.equalVoiceTarget = state.equalVoices ? PlaybackEngine::equalVoiceTargetFor (chords, state.openVoicingEnabled) : 0;

    if (lastVoiceLeading.has_value() && lastVoiceLeading->keyOverrideRoot == inputs.keyOverrideRoot
        && lastVoiceLeading->openVoicing == inputs.openVoicing && lastVoiceLeading->equalVoiceTarget == inputs.equalVoiceTarget
        && std::equal (chords.begin(), chords.end(), lastVoiceLeading->chords.begin(), lastVoiceLeading->chords.end(),
                       sameForVoiceLeading))
        return;

    // Detected only now: held notes post many change messages that skip the search above.
    const auto key = state.effectiveKeyAfterIndex (-1);
    const auto voicings = voiceLedVoicings (chords, key, inputs.openVoicing, inputs.equalVoiceTarget);

    // Written straight into the document: no undo snapshot and no change message of its own.
    for (size_t i = 0; i < voicings.size() && i < chords.size(); ++i)
        chords[i].voicing = voicings[i];

    inputs.chords = chords;
    lastVoiceLeading = std::move (inputs);
}

void ProgressionComponent::showPlayingIndex()
{
    strip->setPlayingIndex (state.playingIndex);
}

//== Toggles ==================================================================

void ProgressionComponent::toggleOpenVoicing()
{
    state.openVoicingEnabled = ! state.openVoicingEnabled;
    state.sendChangeMessage();
    if (onOpenVoicingChanged)
        onOpenVoicingChanged (state.openVoicingEnabled);
    updateOpenVoicingButtonAppearance();
}

void ProgressionComponent::toggleVoiceLeading()
{
    auto& chords = state.progression;

    if (state.voiceLeading)
    {
        state.voiceLeading = false;

        for (size_t i = 0; i < savedInversionOctaves.size() && i < chords.size(); ++i)
        {
            chords[i].inversion = savedInversionOctaves[i].first;
            chords[i].octave = savedInversionOctaves[i].second;
        }
        for (auto& chord : chords)
            chord.voicing.clear();

        state.sendChangeMessage();
    }
    else
    {
        savedInversionOctaves.clear();
        for (const auto& chord : chords)
            savedInversionOctaves.emplace_back (chord.inversion, chord.octave);

        // The change handling writes the voicings.
        state.voiceLeading = true;
        state.sendChangeMessage();
    }

    updateVoiceLeadingButtonAppearance();
}

//== Header actions ===========================================================

void ProgressionComponent::openSaveDialog()
{
    sorvane::openSaveDialog (state, *this);
}

void ProgressionComponent::selectChord (int index)
{
    StripEdits::selectChord (state, index, onChordSelected);
    // A card acted on by keys must be in sight before the next key acts on it.
    revealCard (index);
}

void ProgressionComponent::revealCard (int index)
{
    auto* card = strip->getCard (index);
    if (card == nullptr)
        return;

    const auto cardArea = card->getBoundsInParent();
    const auto view = viewport->getViewArea();
    const auto shift = [] (int viewStart, int viewSize, int start, int size)
    {
        if (start < viewStart || size > viewSize)
            return start;
        if (start + size > viewStart + viewSize)
            return start + size - viewSize;
        return viewStart;
    };
    viewport->setViewPosition (shift (view.getX(), view.getWidth(), cardArea.getX(), cardArea.getWidth()),
                               shift (view.getY(), view.getHeight(), cardArea.getY(), cardArea.getHeight()));
}

void ProgressionComponent::dragOutMidi()
{
    const auto file = writeDragOutFile (state, getTempo ? getTempo() : kDefaultTempo, getPattern ? getPattern() : nullptr);
    if (file != juce::File() && startExternalDrag)
        startExternalDrag (file, *midiDragHandle);
}

} // namespace sorvane
