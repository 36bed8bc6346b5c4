// What the editor does when a panel calls back or the document uses a hook:
// playback, auditions, tempo, zoom and theme, the MIDI file choosers and the
// export, the pattern and the melody.

#include "ui/editor/PluginEditor.h"

#include "ui/look/NativeWindowRounding.h"
#include "ui/progression/ProgressionDragOut.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/controls/StandaloneServices.h"
#include "ui/look/Theme.h"

namespace sorvane
{
namespace
{
constexpr int kMelodyChannel = 2;
const juce::String kExportFileName { "Sorvane-progression.mid" };
const juce::String kReplaceFileTitle { "Replace File" };
} // namespace

const juce::String SorvaneAudioProcessorEditor::kNothingCanSoundToast { "Nothing will sound: choose an audio output in Audio / MIDI" };

//== Tempo =====================================================================
float SorvaneAudioProcessorEditor::currentTempo() const
{
    return processorRef.parameters.getRawParameterValue (ParamIDs::tempo)->load();
}

void SorvaneAudioProcessorEditor::setTempo (float bpm)
{
    if (auto* tempo = processorRef.parameters.getParameter (ParamIDs::tempo))
        tempo->setValueNotifyingHost (tempo->convertTo0to1 (bpm)); // the range clamps
}

//== Playback and auditions ====================================================
void SorvaneAudioProcessorEditor::togglePlayback()
{
    auto& engine = processorRef.engine;
    const bool wasPlaying = engine.playing.load();

    // Stopping is immediate; the audio thread sends the note-offs on its next block.
    if (wasPlaying)
    {
        engine.stop();
    }
    else
    {
        engine.startProgression (processorRef.state.progression);
        // The poll is slow or stopped at rest: the first chord is highlighted at once.
        processorRef.pollAudioThreadNow();
    }

    toolbar.setIsPlaying (! wasPlaying);

    if (! wasPlaying)
        tellOnceIfNothingCanSound();
}

void SorvaneAudioProcessorEditor::tellOnceIfNothingCanSound()
{
    // A plug-in sends MIDI to its host and never sounds itself; the program
    // plays through the wrapper's audio device, which may be none.
    const auto& hasAudioOutput = StandaloneServices::installed().hasAudioOutput;
    if (toldNothingCanSound || ! isStandalone() || ! hasAudioOutput || hasAudioOutput())
        return;

    toldNothingCanSound = true;
    auto& state = processorRef.state;
    state.pendingToast = kNothingCanSoundToast;
    state.pendingToastIsError = true;
    state.sendChangeMessage();
}

void SorvaneAudioProcessorEditor::auditionSuggestion (const Chord& chord)
{
    const auto& state = processorRef.state;
    auto heard = chord;

    // With voice leading on, a suggestion sounds as it would follow the last chord.
    if (state.voiceLeading && ! state.progression.empty() && heard.voicing.empty())
    {
        const auto key = state.effectiveKeyAfterIndex (-1); // the key the progression starts in
        const auto voicings = PlaybackEngine::computeVoiceLeading ({ state.progression.back(), heard }, key,
                                                                   state.openVoicingEnabled, 0);
        if (voicings.size() == 2 && ! voicings[1].empty())
            heard.voicing = voicings[1];
    }

    processorRef.engine.queueChordPreview (heard, false);
}

//== Zoom and theme ============================================================
void SorvaneAudioProcessorEditor::setZoom (float newScale)
{
    wantedScale = newScale;
    setWindowSizeForZoom();
}

void SorvaneAudioProcessorEditor::applyThemeToPanels()
{
    toolbar.applyTheme();
    sidebar.applyTheme();
    progressionPanel.applyTheme();
    suggestionsPanel.applyTheme();
    chordPicker.applyTheme();
    layoutContent();

    // The program's opaque window frame takes the panel colour too.
    if (windowFrameAdjusted && ! NativeWindowRounding::isAvailable())
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
            window->setBackgroundColour (Theme::panelBackground);

    content.repaint();
    repaint();
}

//== MIDI files ================================================================
juce::File SorvaneAudioProcessorEditor::desktopOrHome()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// Both choosers ask for the desktop's own dialog; JUCE shows its own file
// browser where there is none (a Linux desktop without zenity or kdialog).
void SorvaneAudioProcessorEditor::chooseMidiFileToImport()
{
    focusBeforeChooser = juce::Component::getCurrentlyFocusedComponent();
    importChooser = std::make_unique<juce::FileChooser> ("Import MIDI file", desktopOrHome(), "*.mid;*.midi", true);
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe = juce::Component::SafePointer<SorvaneAudioProcessorEditor> (this)] (const juce::FileChooser& chooser)
                                {
                                    const auto file = chooser.getResult();
                                    if (safe != nullptr)
                                        safe->repaintWhereAChooserWas();
                                    if (safe != nullptr && file != juce::File())
                                        safe->importMidiFile (file);
                                });
    importChooserFocus.start();
}

void SorvaneAudioProcessorEditor::exportMidiFile()
{
    focusBeforeChooser = juce::Component::getCurrentlyFocusedComponent();
    exportChooser = std::make_unique<juce::FileChooser> ("Save MIDI File", desktopOrHome().getChildFile (kExportFileName),
                                                         "*.mid", true);
    exportChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting,
                                [safe = juce::Component::SafePointer<SorvaneAudioProcessorEditor> (this)] (const juce::FileChooser& chooser)
                                {
                                    const auto file = chooser.getResult();
                                    if (safe != nullptr)
                                        safe->repaintWhereAChooserWas();
                                    if (safe != nullptr && file != juce::File())
                                        safe->exportProgressionTo (file);
                                });
    exportChooserFocus.start();
}

void SorvaneAudioProcessorEditor::repaintWhereAChooserWas()
{
    // JUCE's own file dialog is a window of its own. Where no compositor
    // keeps what lies under a window, the program's window must paint the
    // area again once the dialog is gone; JUCE hears of that from the
    // display only with its next event (one a round trip of its own may
    // already have read and left queued), so the picture of the dialog
    // stayed until the mouse moved. The whole window is painted now, and
    // once more shortly after, when the display has surely taken the
    // dialog's window away.
    auto* window = getTopLevelComponent();
    window->repaint();

    // Without a window manager nothing gives the window the display's focus
    // back when the dialog's window goes: it takes it, and the control that
    // opened the dialog has the keys again.
    if (auto* peer = isShowing() ? getPeer() : nullptr)
        peer->grabFocus();
    if (focusBeforeChooser != nullptr && focusBeforeChooser->isShowing())
        focusBeforeChooser->grabKeyboardFocus();
    else if (isShowing())
        grabKeyboardFocus();
    repaintAfterChooser.callAfter (kRepaintAfterChooserMs);
}

void SorvaneAudioProcessorEditor::exportProgressionTo (const juce::File& chosen)
{
    const auto file = chosen.hasFileExtension ("mid") ? chosen : chosen.withFileExtension ("mid");

    // The save dialog asked about the name as typed, not about the file the
    // extension now names: that one is not replaced without asking. With
    // nothing to write there is nothing to ask.
    if (file != chosen && file.existsAsFile() && ! processorRef.state.progression.empty())
    {
        SorvaneDialogOverlay::show (this, kReplaceFileTitle, file.getFileName() + " already exists. Overwrite it?",
                                    { { "Cancel", false, false }, { "Overwrite", true, false } },
                                    [safe = juce::Component::SafePointer<SorvaneAudioProcessorEditor> (this), file] (int result)
                                    {
                                        if (safe != nullptr && result == 1)
                                            safe->writeProgressionMidi (file);
                                    });
        return;
    }

    writeProgressionMidi (file);
}

void SorvaneAudioProcessorEditor::writeProgressionMidi (const juce::File& file)
{
    auto& state = processorRef.state;
    auto why = MidiExport::Failure::none;
    const bool written = writeProgressionFile (state, file, currentTempo(), patternWorkflow.keeper().patternOrNull(), &why);
    state.pendingToast = written ? "Saved " + file.getFileName() : exportFailedNotice (file, why);
    state.pendingToastIsError = ! written;
    state.sendChangeMessage();
}

//== Melody ====================================================================
std::vector<SavedMelodyEvent> SorvaneAudioProcessorEditor::melodyForSaving() const
{
    std::vector<SavedMelodyEvent> saved;
    for (const auto& e : processorRef.engine.getMelodyEvents())
    {
        const auto& m = e.message;
        const bool on = m.isNoteOn(); // a note-on of velocity 0 is a note-off
        saved.push_back ({ e.time, on, m.getRawDataSize() > 1 ? (int) m.getRawData()[1] : 0, on ? (int) m.getVelocity() : 0 });
    }
    return saved;
}

void SorvaneAudioProcessorEditor::restoreMelody (const std::vector<SavedMelodyEvent>& melody)
{
    std::vector<PlaybackEngine::MelodyEvent> events;
    events.reserve (melody.size());
    for (const auto& e : melody)
    {
        const int note = e.note & 0x7f;
        events.push_back ({ e.beat, e.on ? juce::MidiMessage::noteOn (kMelodyChannel, note, (juce::uint8) clampVelocity (e.velocity))
                                         : juce::MidiMessage::noteOff (kMelodyChannel, note, (juce::uint8) 0) });
    }
    // Sorted there by time, stably, with note-offs first at equal times: a
    // repeated note is released before it strikes again.
    processorRef.engine.setMelody (std::move (events));
}

//== Workflows of their own ====================================================
void SorvaneAudioProcessorEditor::importMidiFile (const juce::File& file)
{
    importWorkflow.importMidiFile (file);
}

void SorvaneAudioProcessorEditor::reanalyzeLastImport()
{
    importWorkflow.reanalyzeLastImport();
}

void SorvaneAudioProcessorEditor::beginCaptureMidi()
{
    if (! patternWorkflow.recorder().isRunning())
        hostCapture.begin();
}

} // namespace sorvane
