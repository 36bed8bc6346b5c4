// The toolbar itself: construction, layout, painting, window dragging, the
// refresh from the document and the actions of its buttons and fields. Its
// menus and pop-ups are in ToolbarMenus.cpp, the key picker in
// ToolbarKeySetting.cpp, the widgets in ToolbarButtons.cpp.

#include "ui/toolbar/ToolbarComponent.h"

#include "engine/processor/PluginProcessor.h"
#include "ui/look/Theme.h"

#include <array>

namespace sorvane
{

namespace
{
constexpr float kTitleFontHeight = 30.0f;
constexpr float kFieldFontHeight = 14.0f;
constexpr double kToggleBorderWidth = 1.0;
// The TRIGGER field accepts at most five characters, each from this set of note letters, sharp and
// flat signs, a minus and digits, which is enough for a name like "C#-1".
constexpr int kTriggerMaxCharacters = 5;
const char* const kTriggerCharacters = "ABCDEFGabcdefg#b-0123456789";

// Inclusive bounds that commitTempo clamps typed tempos to, so 300 becomes 240 and an empty field
// becomes 40.
constexpr int kMinTempo = 40, kMaxTempo = 240;

// Margins of the widget row inside the bar.
constexpr int kSideMargin = 18, kTopMargin = 11;
constexpr int kTitleWidth = 114; // the name fits, and so does the plug-in's row at the usual width

constexpr ColourPair kGradientTop { 0xff22242e, 0xfff9f5ec };
constexpr ColourPair kGradientBottom { 0xff22242e, 0xfff2ece2 };

// True only for a SorvaneAudioProcessor that reports it is not the plug-in; any other processor
// counts as the plug-in, which then shows the capture and sync buttons.
bool runsAsProgram (const juce::AudioProcessor& processor)
{
    const auto* sorvane = dynamic_cast<const SorvaneAudioProcessor*> (&processor);
    return sorvane != nullptr && ! sorvane->isPlugin();
}

// Returns null when the tree has no parameter with this id, so every caller checks the attachment
// before using it. Otherwise sendInitialUpdate calls onChange at once with the current value, so
// the widget starts in step with the parameter.
std::unique_ptr<juce::ParameterAttachment> attachTo (juce::AudioProcessorValueTreeState& parameters, const juce::String& id,
                                                     std::function<void (float)> onChange)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return nullptr;
    auto attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onChange));
    attachment->sendInitialUpdate();
    return attachment;
}
} // namespace

// Indexed by the rounded "outputMode" value after the callback below clamps it to the choices this
// product offers.
const std::array<const char*, 3> ToolbarComponent::kOutputModeLabels { "MIDI only", "Synth only", "Both" };

// Wires each widget's callbacks and makes it visible, adding the capture and sync buttons only in
// the plug-in. The attachments are made after the widgets their callbacks touch, because each
// callback runs during attachTo. The closing applyTheme and changeListenerCallback then fill
// fonts, colours and chip texts from the document.
ToolbarComponent::ToolbarComponent (AppState& s, juce::AudioProcessorValueTreeState& p,
                                    std::function<void()> play, std::function<void (const juce::String&)> exportTo)
    : onPlay (std::move (play)),
      onExport (std::move (exportTo)),
      state (s),
      parameters (p),
      program (runsAsProgram (p.processor))
{
    // Registered first and removed in the destructor; from then on every sendChangeMessage on the
    // document, including the toolbar's own, brings a refresh.
    state.addChangeListener (this);

    titleLabel.setText ("Sorvane", juce::dontSendNotification);
    titleLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    titleLabel.onClick = [this] { showAboutWindow(); };
    addAndMakeVisible (titleLabel);

    undoButton.onClick = [this] { state.undo(); };
    redoButton.onClick = [this] { state.redo(); };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);

    midiListenButton.setTooltip ("MIDI Listen");
    midiListenButton.active = state.midiListenEnabled;
    // Turning listening off also empties the held notes, so no chord heard before stopping lingers
    // in the document. The change message then refreshes every listener, including this toolbar's
    // button.
    midiListenButton.onClick = [this]
    {
        state.midiListenEnabled = ! state.midiListenEnabled;
        if (! state.midiListenEnabled)
        {
            state.heldPitchClasses.clear();
            state.heldBassPitchClass = -1;
        }
        state.sendChangeMessage();
    };
    addAndMakeVisible (midiListenButton);

    captureButton.setTooltip ("Capture MIDI");
    captureButton.onClick = [this] { if (onCaptureMidi != nullptr) onCaptureMidi(); };
    if (! program)
        addAndMakeVisible (captureButton);

    keyChip.caption = "KEY";
    keyChip.onClick = [this] { showKeyPicker(); };
    addAndMakeVisible (keyChip);
    addAndMakeVisible (bpmChip);
    meterChip.caption = "METER";
    meterChip.value = "Free";
    meterChip.onClick = [this] { showMeterPicker(); };
    addAndMakeVisible (meterChip);

    // The field is not overwritten while it has focus, so a host or automation change cannot
    // replace what the user is typing. onTempoChanged still fires for every change, and 120.4
    // shows as 120.
    tempoAttachment = attachTo (parameters, ParamIDs::tempo, [this] (float value)
    {
        if (! bpmChip.editor.hasKeyboardFocus (true))
            bpmChip.editor.setText (juce::String (juce::roundToInt (value)), false);
        if (onTempoChanged != nullptr)
            onTempoChanged();
    });
    // Return only drops the focus; losing focus commits, so Return and clicking away share one
    // commit path.
    bpmChip.editor.onReturnKey = [this] { bpmChip.editor.giveAwayKeyboardFocus(); };
    bpmChip.editor.onFocusLost = [this] { commitTempo(); };

    playButton.setButtonText ("Play");
    playButton.onClick = [this] { if (onPlay != nullptr) onPlay(); };
    playButton.getProperties().set ("useMediumFont", true);
    addAndMakeVisible (playButton);

    syncButton.setTooltip ("DAW Playback Sync");
    syncButton.getProperties().set ("borderWidth", kToggleBorderWidth);
    // Writes the opposite of the shown state as one gesture. The button's look changes only when
    // the hostSync callback calls setActive, so without that parameter a click does nothing.
    syncButton.onClick = [this]
    {
        if (hostSyncAttachment != nullptr)
            hostSyncAttachment->setValueAsCompleteGesture (syncButton.active ? 0.0f : 1.0f);
    };
    if (! program)
        addAndMakeVisible (syncButton);

    patternButton.setTooltip ("Pattern Mode");
    patternButton.getProperties().set ("borderWidth", kToggleBorderWidth);
    patternButton.onClick = [this] { if (onPatternClicked != nullptr) onPatternClicked(); };
    addAndMakeVisible (patternButton);

    keyTriggerButton.active = state.keyboardTriggerEnabled;
    keyTriggerButton.setTooltip ("Key Trigger Mode");
    keyTriggerButton.getProperties().set ("borderWidth", kToggleBorderWidth);
    // Only the document flag is flipped here; the button is relit by changeListenerCallback when
    // the change message arrives.
    keyTriggerButton.onClick = [this]
    {
        state.keyboardTriggerEnabled = ! state.keyboardTriggerEnabled;
        state.sendChangeMessage();
    };
    addAndMakeVisible (keyTriggerButton);

    triggerField.caption = "TRIGGER";
    auto& trigger = triggerField.editor;
    trigger.setJustification (juce::Justification::centredLeft);
    trigger.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    trigger.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    trigger.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    trigger.setBorder (juce::BorderSize<int> (0));
    trigger.setIndents (2, 0);
    // Starts from the stored note. The text colour is set later by updateTriggerFieldValidity,
    // which every text change reruns.
    trigger.setText (state.triggerRootNote, false);
    trigger.setInputRestrictions (kTriggerMaxCharacters, kTriggerCharacters);
    trigger.onReturnKey = [this] { triggerField.editor.giveAwayKeyboardFocus(); };
    trigger.onTextChange = [this] { updateTriggerFieldValidity(); };
    trigger.onFocusLost = [this] { commitTriggerNote(); };
    addAndMakeVisible (triggerField);

    volumeButton.getProperties().set ("borderWidth", kToggleBorderWidth);
    volumeButton.onClick = [this] { showVolumePopup(); };
    addAndMakeVisible (volumeButton);
    outputChip.caption = "OUTPUT";
    outputChip.onClick = [this] { showOutputPicker(); };
    addAndMakeVisible (outputChip);
    menuButton.onClick = [this] { showHamburgerMenu(); };
    addAndMakeVisible (menuButton);

    outputModeAttachment = attachTo (parameters, ParamIDs::outputMode, [this] (float value)
    {
        // Clamps out-of-range values, so a stored 2 with only one offered choice still shows the
        // first label.
        const auto index = juce::jlimit (0, numOutputModeChoices() - 1, juce::roundToInt (value));
        outputChip.value = kOutputModeLabels[static_cast<size_t> (index)];
        outputChip.repaint();
    });
    // The plug-in has no such parameter: its output is MIDI.
    if (outputModeAttachment == nullptr)
        outputChip.value = kOutputModeLabels[0];
    // Lit from 0.5 upward, so 1.0 shows sync as on and 0.0 as off.
    hostSyncAttachment = attachTo (parameters, ParamIDs::hostSync, [this] (float value) { setActive (syncButton, value >= 0.5f); });

    // The fonts and colours, the same as after a change of theme.
    applyTheme();
    // The callback ignores its argument, so calling it directly fills the chips and enabled states
    // before any change message arrives.
    changeListenerCallback (nullptr);
}

ToolbarComponent::~ToolbarComponent()
{
    state.removeChangeListener (this);
    // The SafePointer is null if the card was already deleted, so this deletes it at most once.
    if (auto* card = aboutCard.getComponent())
        delete card;
}

//== Layout and painting ======================================================

namespace
{
// One widget's place in the right-to-left row: its width and the gap to its left in pixels,
// whether the program leaves it out, and its fold order.
struct Slot
{
    juce::Component& widget;
    int width;
    int gapLeft;
    bool pluginOnly;
    int foldOrder; // 0: always shown; else folds into the main menu in this order
};

// The widgets from the right edge leftwards.
std::array<Slot, 15> slotsOf (ToolbarComponent& t)
{
    // The order matters because resized takes each slot's width from the right. Fold orders 1 to 6
    // each appear once, matching kFoldableWidgets.
    return { {
        { t.menuButton, 38, 8, false, 0 },
        { t.outputChip, 160, 8, false, 1 },
        { t.volumeButton, 34, 8, false, 2 },
        { t.playButton, 82, 4, false, 0 },
        { t.syncButton, 34, 8, true, 3 },
        { t.triggerField, 100, 4, false, 0 },
        { t.keyTriggerButton, 34, 8, false, 0 },
        { t.meterChip, 112, 8, false, 0 },
        { t.bpmChip, 102, 8, false, 0 },
        { t.keyChip, 176, 8, false, 0 },
        { t.patternButton, 34, 8, false, 6 },
        { t.captureButton, 34, 8, true, 4 },
        { t.midiListenButton, 34, 8, false, 5 },
        { t.redoButton, 28, 4, false, 0 },
        { t.undoButton, 28, 0, false, 0 },
    } };
}
} // namespace

int ToolbarComponent::minimumWidth()
{
    // Counts only the slots that never fold, none of which is plug-in only. The sum is 752 for
    // those slots plus 36 for the margins and 114 for the title, giving 902.
    int width = 2 * kSideMargin + kTitleWidth;
    for (const auto& slot : slotsOf (*this))
        if (slot.foldOrder == 0)
            width += slot.width + slot.gapLeft;
    return width;
}

void ToolbarComponent::resized()
{
    auto row = getLocalBounds().reduced (kSideMargin, kTopMargin);
    const auto slots = slotsOf (*this);

    // A narrow bar folds the least used controls into the main menu, one at a
    // time, until the rest fits beside the title at their full widths.
    int needed = kTitleWidth;
    // Worked example in the plug-in: the title plus every slot comes to 1244. In a 1000-pixel row,
    // folding OUTPUT gives 1076, velocity gives 1034 and sync gives 992, which fits, so folded
    // becomes 3.
    for (const auto& slot : slots)
        if (! (slot.pluginOnly && program))
            needed += slot.width + slot.gapLeft;

    folded = 0;
    // In the program, orders 3 and 4 name only plug-in slots. folded still advances past them
    // while nothing is subtracted, which costs nothing because those slots are skipped below
    // anyway.
    for (int order = 1; order <= kFoldableWidgets && needed > row.getWidth(); ++order)
    {
        for (const auto& slot : slots)
        {
            if (slot.foldOrder != order || (slot.pluginOnly && program))
                continue;
            needed -= slot.width + slot.gapLeft;
            folded = order;
        }
    }

    for (const auto& slot : slots)
    {
        if (slot.pluginOnly && program)
            continue;
        // A foldable widget stays shown only if its order comes after the last one folded.
        const bool shown = slot.foldOrder == 0 || slot.foldOrder > folded;
        slot.widget.setVisible (shown);
        if (! shown)
            continue;
        // The gap is taken after the widget, so gapLeft separates it from its left neighbour;
        // undo's gap of 0 leaves the spare space beside the title.
        slot.widget.setBounds (row.removeFromRight (slot.width));
        row.removeFromRight (slot.gapLeft);
    }

    // The title gives way last: the space left over lies between it and undo.
    titleLabel.setBounds (row.removeFromLeft (juce::jmin (kTitleWidth, row.getWidth())));
}

bool ToolbarComponent::isFolded (const juce::Component& widget) const noexcept
{
    // The slots only name the widgets; nothing here changes them.
    for (const auto& slot : slotsOf (const_cast<ToolbarComponent&> (*this)))
        if (&slot.widget == &widget)
            return slot.foldOrder != 0 && slot.foldOrder <= folded;
    return false;
}

void ToolbarComponent::paint (juce::Graphics& g)
{
    const auto h = static_cast<float> (getHeight());
    // The gradient runs vertically over the bar's full height, and a half-pixel border line is
    // drawn along the bottom edge.
    g.setGradientFill (juce::ColourGradient (kGradientTop, 0.0f, 0.0f, kGradientBottom, 0.0f, h, false));
    g.fillAll();
    g.setColour (Theme::border);
    g.fillRect (0.0f, h - 0.5f, static_cast<float> (getWidth()), 0.5f);
}

//== Window dragging (the program's frameless window) =========================

void ToolbarComponent::mouseDown (const juce::MouseEvent& e)
{
    // Presses on child widgets go to those widgets, so only the bar's bare background starts
    // dragging the top-level window.
    if (program)
        windowDragger.startDraggingComponent (getTopLevelComponent(), e);
}

void ToolbarComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (program)
        windowDragger.dragComponent (getTopLevelComponent(), e, nullptr);
}

//== Refresh ==================================================================

KeyInfo ToolbarComponent::startingKey() const
{
    return state.effectiveKeyAfterIndex (-1);
}

void ToolbarComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Each setter compares before repainting, because this runs on every document change.
    const auto setChip = [] (ChipButton& chip, const juce::String& value, const juce::String& suffix)
    {
        if (chip.value == value && chip.suffix == suffix)
            return;
        chip.value = value;
        chip.suffix = suffix;
        chip.repaint();
    };

    const auto key = startingKey();
    // The "(auto)" suffix marks a key detected from the chords rather than chosen.
    setChip (keyChip, key.displayName(), state.keyOverride.has_value() ? juce::String() : juce::String ("(auto)"));

    // Either part at zero or below means no meter, so 0/4 shows "Free" and 6/8 shows "6/8".
    const bool freeMeter = state.meterNum <= 0 || state.meterDen <= 0;
    setChip (meterChip, freeMeter ? juce::String ("Free") : juce::String (state.meterNum) + "/" + juce::String (state.meterDen), {});

    playButton.setEnabled (! state.progression.empty());

    const auto setEnabled = [] (IconButton& button, bool enabled)
    {
        if (button.enabled == enabled)
            return;
        button.enabled = enabled;
        // Tab passes over a greyed arrow: there is nothing to press.
        button.setWantsKeyboardFocus (enabled);
        button.repaint();
    };
    setEnabled (undoButton, ! state.undoStack.empty());
    setEnabled (redoButton, ! state.redoStack.empty());

    if (midiListenButton.active != state.midiListenEnabled)
    {
        midiListenButton.active = state.midiListenEnabled;
        midiListenButton.repaint();
    }

    if (keyTriggerButton.active != state.keyboardTriggerEnabled)
        setActive (keyTriggerButton, state.keyboardTriggerEnabled);

    auto& trigger = triggerField.editor;
    // The field is left alone while focused so that typing survives refreshes; its validity colour
    // is still recomputed.
    if (! trigger.hasKeyboardFocus (true) && trigger.getText() != state.triggerRootNote)
        trigger.setText (state.triggerRootNote, false);
    updateTriggerFieldValidity();

    if (const bool muted = computeMuted(); muted != volumeButton.muted)
    {
        volumeButton.muted = muted;
        volumeButton.repaint();
    }
}

bool ToolbarComponent::progressionHasMelody() const
{
    return std::any_of (state.progression.begin(), state.progression.end(),
                        [] (const Chord& c) { return c.melodyNote.isNotEmpty(); });
}

bool ToolbarComponent::computeMuted() const
{
    // Muted when the chords are silent and either there is no melody or the melody is silent too.
    // With chord velocity 0 and a melody at 80 the button is not muted; without any melody note it
    // is.
    return state.chordVelocity == 0 && (! progressionHasMelody() || state.melodyVelocity == 0);
}

//== Actions ==================================================================

void ToolbarComponent::commitTempo()
{
    auto& field = bpmChip.editor;
    // Only the leading digits count, so "128.6" gives 128, "abc" gives 0 and is clamped to 40, and
    // "999" gives 240. The clamped text is written back even without an attachment.
    const int typed = field.getText().initialSectionContainingOnly ("0123456789").getIntValue();
    const int tempo = juce::jlimit (kMinTempo, kMaxTempo, typed);
    field.setText (juce::String (tempo), false);
    if (tempoAttachment != nullptr)
        tempoAttachment->setValueAsCompleteGesture (static_cast<float> (tempo));
}

void ToolbarComponent::commitTriggerNote()
{
    // Stored even when it names no note: the field shows it red until mended.
    const auto note = triggerField.editor.getText().trim();
    // An unchanged note returns early, so leaving the field without editing sends no change
    // message.
    if (note == state.triggerRootNote)
        return;
    state.triggerRootNote = note;
    state.sendChangeMessage();
}

void ToolbarComponent::updateTriggerFieldValidity()
{
    auto& trigger = triggerField.editor;
    // A negative result from parseNoteToMidi marks text that names no note. The colour is set both
    // as the default for new text and on the existing text.
    const auto colour = AppState::parseNoteToMidi (trigger.getText()) < 0 ? Theme::accentRed.get() : Theme::textPrimary.get();
    trigger.setColour (juce::TextEditor::textColourId, colour);
    trigger.applyColourToAllText (colour);
}

void ToolbarComponent::fitTriggerCaption()
{
    // The caption keeps exactly its own width, so the 100-pixel chip leaves its
    // field room for any note name ("C#-1"); the caption's face changes with the theme.
    triggerField.labelWidth = triggerField.captionWidth();
    triggerField.resized();
}

void ToolbarComponent::setActiveColour (juce::TextButton& button, bool active)
{
    // Only the fill colour shows the state here; ActiveGlyphButton also uses its active flag for
    // the glyph colour.
    button.setColour (juce::TextButton::buttonColourId, active ? Theme::accentPurple : Theme::buttonFill);
}

void ToolbarComponent::setActive (ActiveGlyphButton& button, bool active)
{
    // Sets the flag, the fill and the repaint together, unlike the MIDI Listen dot, which needs
    // only its flag.
    button.active = active;
    setActiveColour (button, active);
    button.repaint();
}

void ToolbarComponent::setPatternActive (bool active)
{
    setActive (patternButton, active);
}

void ToolbarComponent::setIsPlaying (bool playing)
{
    // Returns early on repeated calls, so the transport can report its state often without
    // relabelling the button.
    if (playing == isPlaying)
        return;
    isPlaying = playing;
    const juce::String text (playing ? "Playing" : "Play");
    if (playButton.getButtonText() != text)
        playButton.setButtonText (text); // repaints
}

void ToolbarComponent::applyTheme()
{
    titleLabel.setFont (Theme::serif (kTitleFontHeight));
    titleLabel.setColour (juce::Label::textColourId, Theme::textPrimary);

    playButton.setColour (juce::TextButton::buttonColourId, Theme::accentGreen);
    playButton.setColour (juce::TextButton::textColourOffId, Theme::textOnAccent);

    setActiveColour (syncButton, syncButton.active);
    setActiveColour (patternButton, patternButton.active);
    setActiveColour (keyTriggerButton, keyTriggerButton.active);
    volumeButton.setColour (juce::TextButton::buttonColourId, Theme::buttonFill);
    // Recomputed silently; the repaint at the end of applyTheme covers the whole bar, this button
    // included.
    volumeButton.muted = computeMuted();
    captureButton.setColour (juce::TextButton::buttonColourId, Theme::buttonFill);

    // The mono face differs between the themes as well as the colour.
    bpmChip.applyTheme();
    triggerField.editor.applyFontToAllText (Theme::mono (kFieldFontHeight)); // also the font of new text
    // The caption's width depends on the theme's font, so the caption is refitted after every font
    // change.
    fitTriggerCaption();

    updateTriggerFieldValidity(); // the text colour, red while the note is invalid
    repaint();
}

} // namespace sorvane
