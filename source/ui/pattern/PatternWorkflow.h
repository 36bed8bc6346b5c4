#pragma once

#include "ui/pattern/PatternIntroOverlay.h"
#include "engine/playback/PatternKeeper.h"
#include "ui/pattern/PatternRecorder.h"
#include "ui/controls/SorvaneDialogOverlay.h"

#include "engine/processor/PluginProcessor.h"

#include <functional>

namespace sorvane
{

/** Pattern mode as the editor offers it behind the toolbar's Pattern button:
    the introduction (once per machine), the "Create Pattern" dialog, the
    recording, and the "Confirm Pattern" dialog with its preview, which keeps,
    clears or re-records the pattern.

    Owned by the editor, which passes itself as `editor`: dialogs are shown
    over its window, the recording overlay covers it, the introduction card
    covers its top-level component. The pattern itself lives in `keeper()`,
    whose `onPatternModeChanged` the editor points at the Pattern button, and
    whose `enginePattern` and `adopt` fill the document's pattern hooks.
    Destroying the workflow closes what it opened and ends a recording
    without processing it. Message thread only. */
class PatternWorkflow
{
public:
    PatternWorkflow (SorvaneAudioProcessor& processor, juce::Component& editor);
    ~PatternWorkflow();

    /** The Pattern button: the Confirm Pattern dialog while a pattern is
        held, else the introduction (the first time) and the Create Pattern
        dialog. */
    void patternButtonClicked();

    /** The introduction unless it was shown before, then the Create Pattern
        dialog. The introduction counts as shown before it appears. */
    void createPatternWithIntro();

    /** Shows the introduction card; `continuation` (may be empty) runs once
        "Got it!" was pressed, on a later turn of the message loop, unless the
        workflow is gone by then. */
    void showPatternIntro (std::function<void()> continuation);

    void showCreatePatternDialog();

    /** For the recording waiting to be confirmed, else for the held pattern. */
    void showConfirmPatternDialog();

    void beginPatternRecording (const PatternRecordSettings& settings);
    void endPatternRecording();

    /** Deletes the dialog and the card this workflow opened (without their
        results), stops the preview and ends a recording unprocessed. */
    void close();

    PatternKeeper& keeper() noexcept { return patternKeeper; }
    const PatternKeeper& keeper() const noexcept { return patternKeeper; }
    PatternRecorder& recorder() noexcept { return patternRecorder; }

    /** The open Create Pattern or Confirm Pattern dialog, if any. */
    SorvaneDialogOverlay* getDialog() const noexcept { return patternDialog.getComponent(); }
    PatternIntroOverlay* getIntro() const noexcept { return patternIntroOverlay.getComponent(); }

    static constexpr const char* kIntroMarker = ".patternintro";
    static constexpr const char* kIntroPreference = "patternIntroShown";

private:
    void setPreviewPlaying (bool on);
    void confirmDialogClosed (int index, bool strict);

    SorvaneAudioProcessor& processor;
    AppState& state;
    juce::Component& editor;
    PatternKeeper patternKeeper;
    PatternRecorder patternRecorder;
    juce::Component::SafePointer<SorvaneDialogOverlay> patternDialog;
    juce::Component::SafePointer<PatternIntroOverlay> patternIntroOverlay;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PatternWorkflow)
    JUCE_DECLARE_NON_COPYABLE (PatternWorkflow)
};

} // namespace sorvane
