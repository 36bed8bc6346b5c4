#pragma once

#include "core/document/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sorvane
{

class ProgressionStrip;
class ProgressionCard;
class VoicingOptionsIconButton;
class SaveIconButton;
class MidiDragHandle;
class ReanalyzeIconButton;

/** The progression area of the editor: a header row (title, a one-line
    summary, the "Open Voicing" and "Voice Leading" toggles, the voicing-options
    cog, the save icon, the "MIDI" drag pill and the re-analyze icon) above the
    strip of chord cards in a viewport that scrolls sideways.

    It holds no progression data of its own: on every AppState change message
    it refreshes the header, tells the processor the open-voicing flag through
    onOpenVoicingChanged, writes voice-led voicings into the chords while voice
    leading is on, and has the strip rebuild itself (the strip skips a message
    that leaves what it shows unchanged). showPlayingIndex moves the
    "playing" highlight to the sounding card when the editor says the
    sounding chord changed. It reaches the rest of the program only
    through the AppState and the callbacks the editor fills; any of them may
    be left empty.

    Its parts live in their own files and know nothing of the panel: Strip
    in ProgressionStrip.h, Card in ProgressionCard.h, the strip's duration
    indicator and pop-up in ProgressionDurations.h, its connectors and insert
    pop-up in ProgressionConnectors.h, the header's icon buttons and drag pill
    in ProgressionHeaderButtons.h. Message thread only. */
class ProgressionComponent : public juce::Component,
                             public juce::ChangeListener
{
public:
    // Its parts, by the names they have within the panel.
    using Strip = ProgressionStrip;
    using Card = ProgressionCard;
    using VoicingOptionsIconButton = sorvane::VoicingOptionsIconButton;
    using SaveIconButton = sorvane::SaveIconButton;
    using MidiDragHandle = sorvane::MidiDragHandle;
    using ReanalyzeIconButton = sorvane::ReanalyzeIconButton;

    /** `onChordClicked` auditions a chord (a card's play spot, inversion and
        octave controls); `onChordSelected` loads a chord into the chord picker
        (a card's body). Either may be empty. */
    ProgressionComponent (AppState& state,
                          std::function<void (const Chord&)> onChordClicked,
                          std::function<void (const Chord&)> onChordSelected);
    ~ProgressionComponent() override;

    //== Filled by the editor ====================================================
    /** Called with the AppState's open-voicing flag after every change and
        after the toggle, so the processor follows loads, undo and restores. */
    std::function<void (bool)> onOpenVoicingChanged;
    /** The cog: opens the "Voicing Options" dialog. */
    std::function<void()> onVoicingOptions;
    /** Whether the last MIDI import can be analysed again: the re-analyze icon
        is shown exactly while this returns true (checked on every change). */
    std::function<bool()> canReanalyze;
    /** The re-analyze icon: opens the re-analysis of the last MIDI import. */
    std::function<void()> onReanalyze;
    /** The tempo of the MIDI drag-out, in beats per minute (96 when unset). */
    std::function<float()> getTempo;
    /** The pattern of the MIDI drag-out, or null. */
    std::function<const CapturedPattern*()> getPattern;

    /** Called when a meter was set or cleared: the panel's smallest height changed. */
    std::function<void()> onMinimumHeightChanged;

    /** The smallest height at which the strip's first row of cards stays
        whole: the header, the bar ruler when a meter is set (`withRuler`),
        the row of cards and the scroll bar below it. */
    int minimumHeightFor (bool withRuler) const;
    /** minimumHeightFor the current meter. */
    int minimumHeight() const;
    /** Moves the "playing" highlight to the card of the document's
        playingIndex (none when it has none); repaints only what changes. */
    void showPlayingIndex();

    /** Re-applies fonts and colours after a theme switch. */
    void applyTheme();

    /** The save icon's action: the "Save Progression" dialog. */
    void openSaveDialog();

    /** Selects chord `index` as a click on its card does (the keys' way
        along the strip), and scrolls the strip to show its card. */
    void selectChord (int index);

    /** Scrolls the strip the least that shows the whole card of chord
        `index`; nothing when it shows already or there is no such card. */
    void revealCard (int index);

    /** The drag pill's action: writes the progression as a MIDI file in the
        temporary folder and starts dragging it out of the window. Nothing for
        an empty progression or a file that could not be written. */
    void dragOutMidi();

    /** How the drag-out hands its file to the platform: startExternalFileDrag
        unless replaced (tests record the file instead of starting a desktop
        drag). */
    std::function<void (const juce::File&, juce::Component& source)> startExternalDrag;

    void updateOpenVoicingButtonAppearance();
    void updateVoiceLeadingButtonAppearance();

    //== Parts, for the editor's tour and for tests ==============================
    Strip& getStrip() noexcept { return *strip; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getSubtitleLabel() noexcept { return subtitleLabel; }

    /** The tempo is part of a saved entry but not of the document: a change
        of it alone may mark the loaded entry edited, or clear the mark. */
    void tempoChanged() { showSummary (false); }
    juce::TextButton& getOpenVoicingButton() noexcept { return openVoicingButton; }
    juce::TextButton& getVoiceLeadingButton() noexcept { return voiceLeadingButton; }
    VoicingOptionsIconButton& getVoicingOptionsButton() noexcept { return *voicingOptionsButton; }
    SaveIconButton& getSaveButton() noexcept { return *saveButton; }
    MidiDragHandle& getMidiDragHandle() noexcept { return *midiDragHandle; }
    ReanalyzeIconButton& getReanalyzeButton() noexcept { return *reanalyzeButton; }
    /** "Fill placeholders": shown while the progression holds a placeholder. */
    juce::TextButton& getFillButton() noexcept { return fillButton; }

    /** The (inversion, octave) of every chord as voice leading last found
        them; restored when voice leading is switched off. */
    const std::vector<std::pair<int, int>>& getSavedInversionOctaves() const noexcept { return savedInversionOctaves; }

    /** The summary under the title: "empty — add a chord below", or the chord
        count and the key ("4 chords · A minor"); with the name of a library
        entry the document was loaded from or saved as and has been edited
        since, that too ("4 chords · A minor · Verse (edited)"). */
    static juce::String subtitleFor (int chordCount, const KeyInfo& key, const juce::String& editedEntry = {});

    //== juce::Component, juce::ChangeListener ===================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    /** Gives the strip the viewport's size; its own layout then sets its
        final size. */
    void layoutStrip();
    void applyVoiceLeading();
    /** Sets the subtitle when the strip changed or the edited entry it names did. */
    void showSummary (bool stripChanged);
    void toggleOpenVoicing();
    void toggleVoiceLeading();

    AppState& state;
    std::function<void (const Chord&)> onChordClicked;
    std::function<void (const Chord&)> onChordSelected;

    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::TextButton openVoicingButton;
    juce::TextButton voiceLeadingButton;

    std::unique_ptr<VoicingOptionsIconButton> voicingOptionsButton;
    std::unique_ptr<SaveIconButton> saveButton;
    std::unique_ptr<MidiDragHandle> midiDragHandle;
    std::unique_ptr<ReanalyzeIconButton> reanalyzeButton;
    juce::TextButton fillButton;

    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<Strip> strip; // shown by the viewport, owned here

    std::vector<std::pair<int, int>> savedInversionOctaves;
    bool rulerShown = false; // a meter was set at the last change message
    std::optional<juce::uint64> stripRevision; // the document's revision the strip was last brought up to date at
    juce::String editedEntryShown;             // the edited entry the subtitle names; empty for none

    /** What the last voice-leading write-back worked from, voicings as
        written: a change message that alters none of it (held MIDI notes post
        many a second) skips the search. */
    struct VoiceLeadingInputs
    {
        std::vector<Chord> chords;
        // Voice leading reads only the key's root. Without an override the
        // key is detected from the chords' roots and qualities, which the
        // chords compared already cover, so only the override's root is kept.
        std::optional<juce::String> keyOverrideRoot;
        bool openVoicing = false;
        int equalVoiceTarget = 0;
    };
    std::optional<VoiceLeadingInputs> lastVoiceLeading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressionComponent)
};

} // namespace sorvane
