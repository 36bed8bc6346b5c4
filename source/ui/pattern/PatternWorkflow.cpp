/*
 * Runs the Pattern button's flow for the editor. It shows an introduction card once, then a Create
 * Pattern dialog that starts the PatternRecorder, then a Confirm Pattern dialog. That dialog
 * previews the candidate held in PatternKeeper, then confirms it, clears it or re-records it. The
 * recorder's onRecorded hands each take to the keeper and opens Confirm, and Re-Record restarts
 * the recorder with its last settings. Callbacks from dialogs and the card reach back through
 * WeakReference and SafePointer, so they do nothing once the workflow or their content is gone.
 * The preview reaches the audio thread as an event list swapped in under the processor's spin
 * lock.
 */
#include "ui/pattern/PatternWorkflow.h"

#include "ui/pattern/ConfirmPatternContent.h"
#include "ui/pattern/CreatePatternContent.h"
#include "ui/controls/OnceMarkers.h"
#include "engine/playback/PatternCapture.h"

namespace sorvane
{
namespace
{
// Used when the processor has no tempo parameter.
constexpr float kFallbackTempo = 120.0f;

// The values are the button indices in the order showCreatePatternDialog passes its buttons;
// reordering the buttons there changes what each index means.
enum CreateButton { createCancel, createClear, createRecord };
// Must match the button order in showConfirmPatternDialog, which confirmDialogClosed switches on.
enum ConfirmButton { confirmClear, confirmReRecord, confirmConfirm };
} // namespace

PatternWorkflow::PatternWorkflow (SorvaneAudioProcessor& p, juce::Component& editorComponent)
    : processor (p), state (p.state), editor (editorComponent), patternKeeper (p.engine), patternRecorder (p, editorComponent)
{
    // Every take with notes is held as a candidate, then offered for confirmation.
    patternRecorder.onRecorded = [this] (CapturedPattern recording)
    {
        patternKeeper.holdRecording (std::move (recording));
        showConfirmPatternDialog();
    };
}

PatternWorkflow::~PatternWorkflow()
{
    close();
}

void PatternWorkflow::close()
{
    // An open dialog is deleted without a result, and any recording it was offering is dropped
    // from the keeper.
    if (auto* dialog = patternDialog.getComponent())
    {
        delete dialog;
        patternKeeper.discardRecording();
    }
    delete patternIntroOverlay.getComponent();
    // Stops a running preview.
    processor.previewReplayActive = false;
    // Ends any recording, unprocessed.
    patternRecorder.abandon();
}

//== The Pattern button and the introduction ==================================

void PatternWorkflow::patternButtonClicked()
{
    // A held pattern goes straight to Confirm; otherwise the intro may come first.
    if (patternKeeper.hasPattern())
        showConfirmPatternDialog();
    else
        createPatternWithIntro();
}

void PatternWorkflow::createPatternWithIntro()
{
    // Already shown before: the Create dialog opens directly.
    if (wasShownOnce (kIntroMarker, kIntroPreference))
        return showCreatePatternDialog();

    // Marked before it shows: a window closed meanwhile doesn't bring it back.
    markShownOnce (kIntroMarker, kIntroPreference);
    showPatternIntro ([this] { showCreatePatternDialog(); });
}

void PatternWorkflow::showPatternIntro (std::function<void()> continuation)
{
    // Only one card at a time: an earlier one is deleted first.
    delete patternIntroOverlay.getComponent();

    auto* card = new PatternIntroOverlay (PatternIntroOverlay::themePicture());
    // The continuation is moved into the dismiss handler, so it runs at most once per card.
    card->onDismiss = [self = juce::WeakReference<PatternWorkflow> (this), continuation = std::move (continuation)]
    {
        // Not inside the click: the card goes on a later turn of the loop.
        juce::MessageManager::callAsync ([self, continuation]
        {
            // The workflow was destroyed between the click and this turn of the loop.
            if (self == nullptr)
                return;
            delete self->patternIntroOverlay.getComponent();
            if (continuation)
                continuation();
        });
    };
    // Cancel removes the card without running the continuation.
    card->onCancel = [self = juce::WeakReference<PatternWorkflow> (this)]
    {
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr)
                delete self->patternIntroOverlay.getComponent();
        });
    };
    // The SafePointer turns null if the card is deleted elsewhere, which keeps later deletes and
    // getIntro() harmless.
    patternIntroOverlay = card;

    // The card covers the whole top-level window, not just the editor.
    auto* top = editor.getTopLevelComponent();
    top->addAndMakeVisible (card);
    card->setBounds (top->getLocalBounds());
    // Takes keyboard focus only if the card is actually on screen.
    card->toFront (card->isShowing());
}

//== Create Pattern ===========================================================

void PatternWorkflow::showCreatePatternDialog()
{
    const auto* tempo = processor.parameters.getRawParameterValue (ParamIDs::tempo);
    // Rounded to a whole tempo, so 97.6 becomes 98; 120 applies when the parameter is missing.
    const float bpm = tempo != nullptr ? static_cast<float> (juce::roundToInt (tempo->load())) : kFallbackTempo;
    const auto reference = patternReferenceChord (state.progression);
    // The progression's meter is used only when both parts are positive; otherwise 4/4 is offered
    // and the dialog is told the meter is not from the progression.
    const bool meterFromProgression = state.meterNum > 0 && state.meterDen > 0;

    auto content = std::make_unique<CreatePatternContent> (bpm, meterFromProgression ? state.meterNum : 4,
                                                           meterFromProgression ? state.meterDen : 4,
                                                           reference.has_value() ? reference->display : juce::String(),
                                                           processor.isPlugin(), meterFromProgression);
    // Help reopens the intro without a continuation, so the Create dialog stays open beneath it.
    content->onHelp = [self = juce::WeakReference<PatternWorkflow> (this)]
    {
        if (self != nullptr)
            self->showPatternIntro ({});
    };

    // Settings are read only if the content still exists when the button fires.
    const juce::Component::SafePointer<CreatePatternContent> contentRef (content.get());
    patternDialog = SorvaneDialogOverlay::showWithContent (
        &editor, "Create Pattern", std::move (content),
        { { "Cancel", false, false }, { "Clear", false, false }, { "Record", true, false } },
        [self = juce::WeakReference<PatternWorkflow> (this), contentRef] (int index)
        {
            // "Clear" has nothing to clear here: no pattern is held while
            // this dialog is offered. It closes the dialog like "Cancel".
            if (index != createRecord || self == nullptr || contentRef == nullptr)
                return;
            self->beginPatternRecording (contentRef->chosenSettings());
        });
}

//== Recording ================================================================

void PatternWorkflow::beginPatternRecording (const PatternRecordSettings& settings)
{
    // The recorder ends any earlier run itself.
    patternRecorder.begin (settings);
}

void PatternWorkflow::endPatternRecording()
{
    patternRecorder.end();
}

//== Confirm Pattern ==========================================================

void PatternWorkflow::showConfirmPatternDialog()
{
    // The candidate is the recording waiting to be confirmed, or else the held pattern.
    const auto& candidate = patternKeeper.candidate();
    auto content = std::make_unique<ConfirmPatternContent> (
        ConfirmPatternContent::warningsFor (candidate, patternReferenceChord (state.progression), state.openVoicingEnabled),
        candidate.strict);

    const juce::WeakReference<PatternWorkflow> self (this);
    // Polled by the content; it reports false once the workflow is gone.
    content->isPreviewing = [self] { return self != nullptr && self->processor.previewReplayActive.load(); };
    content->onPreviewToggled = [self] (bool on)
    {
        if (self != nullptr)
            self->setPreviewPlaying (on);
    };

    const juce::Component::SafePointer<ConfirmPatternContent> contentRef (content.get());
    // Strict mode falls back to false if the content is already destroyed.
    patternDialog = SorvaneDialogOverlay::showWithContent (
        &editor, "Confirm Pattern", std::move (content),
        { { "Clear", false, false }, { "Re-Record", false, false }, { "Confirm", true, false } },
        [self, contentRef] (int index)
        {
            if (self != nullptr)
                self->confirmDialogClosed (index, contentRef != nullptr && contentRef->getStrictMode());
        });
}

void PatternWorkflow::confirmDialogClosed (int index, bool strict)
{
    // The preview stops for every outcome, before the keeper changes.
    setPreviewPlaying (false);

    switch (index)
    {
        case confirmClear:
            patternKeeper.clear();
            break;
        case confirmReRecord:
            // The candidate is discarded first; the recorder's settings then bring back the same
            // meter and tempo, and after a host-synced take the host's.
            patternKeeper.discardRecording();
            beginPatternRecording (patternRecorder.settings());
            break;
        case confirmConfirm:
            patternKeeper.confirm (strict);
            break;
        default:
            // Dismissed: the recording is dropped, the pattern stays as it was.
            patternKeeper.discardRecording();
            break;
    }
}

void PatternWorkflow::setPreviewPlaying (bool on)
{
    // Turning off only lowers the flag; the event list stays in the processor until the next
    // preview swaps it out.
    if (! on)
    {
        processor.previewReplayActive = false;
        return;
    }

    // Built outside the lock, so the audio thread waits only for the swap and the counter reset.
    auto preview = patternPreviewFor (patternKeeper.candidate(), processor.getSampleRate(), state.chordVelocity);
    {
        const juce::SpinLock::ScopedLockType lock (processor.previewReplayLock);
        std::swap (processor.previewReplayEvents, preview.events);
        // Each start plays the preview from its first event.
        processor.previewReplayClock = 0;
        processor.previewReplayIndex = 0;
        processor.previewReplayEnd = preview.lengthSamples;
    }
    // The list swapped out is freed on return, outside the lock.
    processor.previewReplayActive = true;
}

} // namespace sorvane
