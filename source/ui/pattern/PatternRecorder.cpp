/*
 * Drives one pattern recording for the editor. begin() first ends any earlier run, pauses key
 * triggering and covers the host with a CaptureOverlay. It then takes one of two paths: it arms
 * the processor's host-synced capture flags and hooks, or it starts the capture at once with an
 * optional one-bar-per-tick count-in and a metronome. The processor's hooks, the overlay's Stop
 * and Escape, and the count-in timer all call back into this object. end() and abandon() share
 * stopRunning(), then differ on the capture: end() processes it through finish() when
 * recordingActive was set, while abandon() only drains it.
 */
#include "ui/pattern/PatternRecorder.h"

#include "engine/playback/PatternCapture.h"

#include <cmath>

namespace sorvane
{
namespace
{
// Starting value of the count-in timer's ticksLeft and the first number shown. With one tick per
// bar, the overlay shows 2 for the first bar and 1 for the second, then switches to the recording
// text.
constexpr int kPreCountTicks = 2;          // bars of count-in
// Floor for barMilliseconds, so an extreme tempo or meter never yields a zero or near-zero timer
// interval.
constexpr int kShortestBarMs = 10;
// About 62 frames per second for the overlay's beat animation.
constexpr int kOverlayTimerMs = 16;        // the beat dots' animation
// Used when the processor reports no sample rate yet (zero or less).
constexpr double kFallbackSampleRate = 44100.0;
} // namespace

//== The count-in =============================================================

class PatternRecorder::PreCountTimer : public juce::Timer
{
public:
    // Owned through the recorder's unique_ptr, so the timer is destroyed with the recorder or
    // earlier in stopRunning.
    explicit PreCountTimer (PatternRecorder& r) : recorder (r) {}

    // Fires once per bar, at the interval startManual gives it.
    void timerCallback() override { recorder.tickPreCount(); }

    // Post-decremented by tickPreCount. Every manual recording builds a fresh timer, so each
    // count-in starts again at kPreCountTicks.
    int ticksLeft = kPreCountTicks;

private:
    PatternRecorder& recorder;
};

//== Texts and timing =========================================================

juce::String PatternRecorder::recordingText() { return "Recording pattern..."; }

juce::String PatternRecorder::waitingText() { return juce::String (juce::CharPointer_UTF8 ("Waiting for DAW to start\xe2\x80\xa6")); }

// Any bars value of 2 or more reads as two measures; anything less, zero included, reads as one.
// The chord clause appears only when a reference chord exists and has a non-empty display name.
juce::String PatternRecorder::preCountText (const PatternRecordSettings& settings, const std::optional<Chord>& referenceChord)
{
    const bool twoBars = settings.bars >= 2;
    juce::String text = juce::String ("Record ") + (twoBars ? "2" : "1") + " measure" + (twoBars ? "s" : "") + " of your pattern";
    if (referenceChord.has_value() && referenceChord->display.isNotEmpty())
        text << " for the " << referenceChord->display << " chord";
    return text;
}

int PatternRecorder::barMilliseconds (const PatternRecordSettings& settings)
{
    // Notes of the meter's denominator per minute. Assuming patternTempo returns 120: 4/4 gives
    // 120, and 6/8 gives 120 × 8 / 4 = 240. Zero or negative numerators and denominators count as
    // 1.
    const double quarterNotesPerMinute = patternTempo (settings.bpm) * std::max (settings.tsDen, 1) / 4.0;
    // One bar in milliseconds: 4/4 at 120 gives 60000 × 4 / 120 = 2000, and 6/8 gives 60000 × 6 /
    // 240 = 1500.
    const double ms = 60000.0 * std::max (settings.tsNum, 1) / quarterNotesPerMinute;
    return std::max (kShortestBarMs, static_cast<int> (std::lround (ms)));
}

//== Lifetime =================================================================

PatternRecorder::PatternRecorder (SorvaneAudioProcessor& p, juce::Component& host)
    : processor (p), state (p.state), overlayHost (host)
{
}

PatternRecorder::~PatternRecorder()
{
    // Clears the processor's hooks and the overlay, both of which call back into this object,
    // before the members go.
    abandon();
}

// Null until a manual recording with a count-in starts, and again after stopRunning. Once the
// count-in finishes, the object stays but is stopped.
juce::Timer* PatternRecorder::getPreCountTimer() const noexcept { return preCountTimer.get(); }

//== Beginning ================================================================

void PatternRecorder::begin (const PatternRecordSettings& settings)
{
    // Whatever was left ends unprocessed: a new recording replaces it.
    abandon();

    // Paused for the whole run; every exit path (stopRunning and hostCancelled) calls
    // keyTrigger.end.
    keyTrigger.begin (state);

    recordSettings = settings;
    // Stays false while waiting for the host. It becomes true in startManual or in hostStarted,
    // and end() processes the take only when it is true.
    recordingActive = false;

    // The overlay's Stop calls end(), which processes the take.
    overlay = CaptureOverlay::cover (overlayHost, [this] { end(); });
    // Escape drops the take: nothing is kept and nothing is asked.
    overlay->onCancel = [this] { abandon(); };

    if (recordSettings.recordFromDaw)
        armHostSynced();
    else
        startManual();
}

void PatternRecorder::armHostSynced()
{
    // No countdown is shown while waiting: the count-in exists only on the manual path.
    overlay->statusText = waitingText();
    overlay->countdown = 0;
    overlay->repaint();

    // Installed before the armed flag is raised, so the processor finds them in place once it
    // starts the capture.
    processor.onCaptureStarted = [this] { hostStarted(); };
    processor.onCaptureFinished = [this] { end(); };
    processor.onCaptureCancelled = [this] { hostCancelled(); };

    // Flags left from an earlier run are reset before arming.
    processor.syncCaptureRecording = false;
    processor.syncCaptureStarted = false;
    processor.syncCaptureFinished = false;
    processor.syncCaptureCancelled = false;
    // The synced take is one or two bars: 0 becomes 1, and 4 becomes 2.
    processor.syncCaptureBars = juce::jlimit (1, 2, recordSettings.bars);
    processor.syncCaptureEndBeat = 0.0;
    // The audio thread starts the capture at the bar line into this storage.
    processor.reserveCaptureBuffer();
    // Raised last, after every field and the buffer are ready.
    processor.syncCaptureArmed = true;
}

void PatternRecorder::startManual()
{
    // With a count-in, the overlay first shows the count-in text; tickPreCount switches it to the
    // recording text after the last bar.
    overlay->statusText = recordSettings.preCount ? preCountText (recordSettings, patternReferenceChord (state.progression))
                                                  : recordingText();
    overlay->countdown = recordSettings.preCount ? kPreCountTicks : 0;
    overlay->repaint();

    if (recordSettings.metronome)
        startMetronome();

    // The capture starts at once, through the count-in as well. recordSettings, with its preCount,
    // reaches processPatternCapture together with the events.
    processor.startCapture();
    recordingActive = true;

    if (recordSettings.preCount)
    {
        // Any earlier timer was already destroyed by abandon() in begin().
        preCountTimer = std::make_unique<PreCountTimer> (*this);
        // For example, 2000 ms per tick in 4/4 at 120.
        preCountTimer->startTimer (barMilliseconds (recordSettings));
    }
}

void PatternRecorder::startMetronome()
{
    const double tempo = patternTempo (recordSettings.bpm);
    // At 120 in 6/8 this is 240 eighths per minute. At 48000 Hz, that gives 60 / 240 × 48000 =
    // 12000 samples per click, and msPerBeat below is 250.
    const double denominatorNotesPerMinute = std::max (recordSettings.tsDen, 1) / 4.0 * tempo;
    const double sampleRate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : kFallbackSampleRate;
    const int beatsPerBar = std::max (recordSettings.tsNum, 1);
    const int accents = metronomeAccentMask (recordSettings);

    // The click is off here (any earlier recording switched it off), so the
    // audio thread leaves its state alone until the flag, set last, says so.
    processor.clickSamplesPerBeat = 60.0 / denominatorNotesPerMinute * sampleRate;
    processor.clickBeatsPerBar = beatsPerBar;
    processor.clickAccentMask = accents;
    processor.clickCountdown = 0.0;
    processor.clickBeatIndex = 0;
    processor.clickTime = 0.0;
    processor.clickSounding = false;
    processor.clickEnabled = true;

    overlay->beatsPerBar = beatsPerBar;
    overlay->accentMask = accents;
    // The overlay's dots use the same beat length in milliseconds as the audio click does in
    // samples, starting on beat 0 with a full pulse.
    overlay->msPerBeat = 60000.0 / denominatorNotesPerMinute;
    overlay->currentBeat = 0;
    overlay->beatPhaseMs = 0.0;
    overlay->pulse = 1.0;
    overlay->lastTickMs = juce::Time::getMillisecondCounterHiRes();
    overlay->showMetronome = true;
    // removeOverlay stops this timer before the overlay is destroyed.
    overlay->startTimer (kOverlayTimerMs);
    overlay->repaint();
}

//== While it runs ============================================================

void PatternRecorder::tickPreCount()
{
    // Without an overlay there is nothing left to count on, so the timer only stops itself.
    if (overlay == nullptr)
    {
        preCountTimer->stopTimer();
        return;
    }

    // Post-decrement: the first tick sees 2 and shows 1, the second sees 1 and shows 0.
    const int remaining = preCountTimer->ticksLeft--;
    const int shown = remaining >= 2 ? remaining - 1 : 0;
    // Repaints only when the shown number changes.
    if (overlay->countdown != shown)
    {
        overlay->countdown = shown;
        overlay->repaint();
    }

    // The last count-in bar has passed. The timer is stopped but kept until stopRunning.
    if (remaining < 2)
    {
        overlay->statusText = recordingText();
        overlay->repaint();
        preCountTimer->stopTimer();
    }
}

void PatternRecorder::hostStarted()
{
    // The overlay may already be gone, if the take was stopped while the host was starting.
    if (overlay != nullptr)
    {
        overlay->statusText = recordingText();
        overlay->repaint();
    }
    // From here on, end() processes the take instead of dropping it.
    recordingActive = true;
}

void PatternRecorder::hostCancelled()
{
    // The processor has stopped the capture already; nothing is processed,
    // and the hooks stay until the next end.
    keyTrigger.end (state);
    // Keeps a later end() from processing anything.
    recordingActive = false;
    preCountTimer.reset();
    removeOverlay();
}

//== Ending ===================================================================

void PatternRecorder::stopRunning()
{
    keyTrigger.end (state);
    preCountTimer.reset();
    // Switching the click off here is what lets startMetronome rewrite the click fields of the
    // next run without racing the audio thread.
    processor.clickEnabled = false;
    clearHostSync();
    recordingActive = false;
    removeOverlay();
}

void PatternRecorder::clearHostSync()
{
    // No processor hook points back into this object after the run ends.
    processor.onCaptureStarted = nullptr;
    processor.onCaptureFinished = nullptr;
    processor.onCaptureCancelled = nullptr;

    processor.syncCaptureArmed = false;
    processor.syncCaptureRecording = false;
    processor.syncCaptureStarted = false;
    processor.syncCaptureFinished = false;
    processor.syncCaptureCancelled = false;
    processor.syncCaptureEndBeat = 0.0;
}

void PatternRecorder::removeOverlay()
{
    // Makes repeated end() or abandon() calls harmless.
    if (overlay == nullptr)
        return;

    // Stops the beat animation before the component leaves its parent and is destroyed.
    overlay->stopTimer();
    overlayHost.removeChildComponent (overlay.get());
    overlay.reset();
}

void PatternRecorder::end()
{
    // Read before stopRunning clears it.
    const bool wasActive = recordingActive;
    stopRunning();

    // A manual take, or a synced take whose start was reported, is processed.
    if (wasActive)
        finish (processor.takeCapture());
    else if (processor.capturing.load())
        processor.takeCapture(); // started by the audio thread, but never reported: dropped
}

void PatternRecorder::abandon()
{
    // When nothing ran, abandon leaves the processor's capture untouched.
    const bool wasRunning = overlay != nullptr || recordingActive;
    stopRunning();

    if (wasRunning && processor.capturing.load())
        processor.takeCapture();
}

void PatternRecorder::finish (std::vector<SorvaneAudioProcessor::CapturedMidiEvent> events)
{
    // These values overwrite recordSettings, so a later Re-Record through settings() reuses the
    // host's meter and tempo.
    if (recordSettings.recordFromDaw)
    {
        // The capture ran in the host's meter and tempo, from the bar line on.
        recordSettings.tsNum = processor.syncCaptureTsNum.load();
        recordSettings.tsDen = processor.syncCaptureTsDen.load();
        recordSettings.bpm = processor.syncCaptureBpm.load();
        recordSettings.preCount = false;
    }

    // Without a reference chord from the progression, an empty Chord is passed.
    auto recording = processPatternCapture (events, recordSettings, processor.getSampleRate(),
                                            patternReferenceChord (state.progression).value_or (Chord {}),
                                            state.openVoicingEnabled);

    // Nothing usable was captured: AppState shows an error toast, and onRecorded is not called.
    if (recording.notes.empty())
    {
        state.pendingToast = "No chord-tone notes captured";
        state.pendingToastIsError = true;
        state.sendChangeMessage();
        return;
    }

    // onRecorded may be empty; when it is, the recording is dropped.
    if (onRecorded)
        onRecorded (std::move (recording));
}

} // namespace sorvane
