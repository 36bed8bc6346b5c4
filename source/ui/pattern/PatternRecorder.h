#pragma once

#include "ui/pattern/CaptureOverlay.h"
#include "ui/pattern/KeyTriggerPause.h"

#include "engine/processor/PluginProcessor.h"

#include <functional>
#include <memory>
#include <optional>

namespace sorvane
{

/** Records a rhythmic pattern from the user's playing, for one editor.

    A manual recording starts the processor's capture at once, with an
    optional count-in of two bars (shown as 2, 1 on the overlay) and the
    metronome, and runs until Stop. A host-synced recording (the plug-in)
    arms the processor: the audio thread starts the capture at the next bar
    line once the host plays and reports its start and end through the
    processor's recording hooks, which this class fills while it is armed or
    recording. Without a host position it simply waits.

    While it runs, the CaptureOverlay covers `overlayHost` (the editor) and
    Key Trigger Mode is off; Escape on the overlay abandons the recording.
    Ending turns the capture into a pattern
    (processPatternCapture); a pattern with notes goes to `onRecorded`,
    otherwise the toast "No chord-tone notes captured" says so. A host that
    stops mid-recording cancels it silently.

    The processor's hooks and the overlay's Stop button call back into this
    object: the destructor ends a recording without processing it. Message
    thread only. */
class PatternRecorder
{
public:
    PatternRecorder (SorvaneAudioProcessor& processor, juce::Component& overlayHost);
    ~PatternRecorder();

    /** A finished recording that has notes; it is not kept here. */
    std::function<void (CapturedPattern recording)> onRecorded;

    /** Ends whatever recording runs, then starts a new one with `settings`. */
    void begin (const PatternRecordSettings& settings);

    /** Ends the recording: manual ones and host-synced ones that have
        started are processed; one still waiting for the host is dropped.
        Safe to call when nothing runs. */
    void end();

    /** Ends the recording without processing it and stops the capture it
        started: the teardown an editor closing needs. */
    void abandon();

    /** The settings of the current or last recording. After a host-synced
        recording they carry the host's meter and tempo and no pre-count. */
    const PatternRecordSettings& settings() const noexcept { return recordSettings; }

    /** True from begin until the recording ended or was cancelled. */
    bool isRunning() const noexcept { return overlay != nullptr; }

    /** True while events are recorded for the pattern: from the start of a
        manual recording, from the bar line of a host-synced one. */
    bool isRecordingActive() const noexcept { return recordingActive; }

    CaptureOverlay* getOverlay() const noexcept { return overlay.get(); }

    /** The count-in timer; it exists only during the count-in. */
    juce::Timer* getPreCountTimer() const noexcept;

    /** The overlay text during the count-in of a manual recording. */
    static juce::String preCountText (const PatternRecordSettings& settings, const std::optional<Chord>& referenceChord);

    /** One bar in whole milliseconds (halves rounded up), at least 10. */
    static int barMilliseconds (const PatternRecordSettings& settings);

    static juce::String recordingText();
    static juce::String waitingText();

private:
    class PreCountTimer;

    void startManual();
    void armHostSynced();
    void startMetronome();
    void tickPreCount();
    void hostStarted();
    void hostCancelled();
    /** Steps shared by ending and abandoning: Key Trigger Mode restored, no
        count-in, click, host sync or overlay left; the capture is untouched. */
    void stopRunning();
    void clearHostSync();
    void removeOverlay();
    void finish (std::vector<SorvaneAudioProcessor::CapturedMidiEvent> events);

    SorvaneAudioProcessor& processor;
    AppState& state;
    juce::Component& overlayHost;

    PatternRecordSettings recordSettings;
    std::unique_ptr<CaptureOverlay> overlay;
    std::unique_ptr<PreCountTimer> preCountTimer;
    bool recordingActive = false;
    KeyTriggerPause keyTrigger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternRecorder)
};

} // namespace sorvane
