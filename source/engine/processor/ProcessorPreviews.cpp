// Sound sources of the audio callback that run beside progression playback:
// chord previews and key-triggered pattern previews, the replay of a freshly
// recorded pattern, and the count-in click of pattern recording.

#include "engine/processor/PluginProcessor.h"

#include "engine/processor/GeneratedMidi.h"
#include "engine/synth/ChordSynthVoice.h"

#include <cmath>

namespace sorvane
{
namespace
{
constexpr double kPreviewSeconds = 1.2;
// Previews tell the synthesizer voices the length of a plain four-beat slot.
constexpr float kPreviewSlotBeats = 4.0f;

// The click: a decaying sine, higher on accented beats.
constexpr double kAccentHz = 1500.0, kPlainHz = 900.0;
constexpr double kClickAmplitude = 0.32;
constexpr double kClickDecayPerSecond = 45.0;
constexpr double kClickSilence = 0.001; // envelope level at which the click stops (after about 0.154 s)
constexpr int kLastAccentBit = 30;      // the accent mask is an int
constexpr double kTwoPi = 2.0 * juce::MathConstants<double>::pi;

constexpr int kSustainPedal = 64;
constexpr int kPedalDown = 64;

/** Ends the pattern preview: its sounding notes stop at `offset`. */
void endPatternPreview (PlaybackEngine& e, juce::MidiBuffer& midi, int offset)
{
    generated::noteOffs (midi, e.previewPatternNotes, 1, offset);
    e.previewPatternNotes.clear();
    e.previewPatternEvents.clear();
    e.previewPatternActive = false;
    e.previewPatternIndex = 0;
    e.previewPatternBeat = 0.0;
}
} // namespace

void SorvaneAudioProcessor::runPreviews (int n)
{
    auto& e = engine;

    // A key-triggered preview came after anything the message thread queued
    // before this block, so it wins; the queued one is consumed either way.
    const bool queued = e.preview.takeInto (e.previewWorking);
    if (e.keyTriggerPreviewPending)
    {
        e.keyTriggerPreviewPending = false;
        startPreview (e.keyTriggerPreview);
    }
    else if (queued)
    {
        startPreview (e.previewWorking);
    }

    // Release of the block-chord preview, 1.2 s after it began.
    if (e.previewOffSample >= 0 && ! e.previewNotes.empty() && e.previewOffSample < e.sampleClock + n)
    {
        const int offset = (int) juce::jlimit<juce::int64> (0, n - 1, e.previewOffSample - e.sampleClock);
        generated::noteOffs (generatedMidi, e.previewNotes, 1, offset);
        e.previewNotes.clear();
        e.previewOffSample = -1;
    }

    if (! e.previewPatternActive)
        return;

    // The pattern preview, played once.
    const auto& events = e.previewPatternEvents;
    const double end = generated::playSequence (generatedMidi, events, e.previewPatternIndex, e.previewPatternBeat,
                                                n, 0, n, samplesPerBeat(), e.previewPatternNotes);
    e.previewPatternBeat = end;

    if (e.previewPatternIndex >= (int) events.size() && end >= e.previewPatternLength)
    {
        // Notes whose ends lie past the pattern's length stop with it.
        endPatternPreview (e, generatedMidi, n - 1);
    }
}

void SorvaneAudioProcessor::startPreview (const PlaybackEngine::PreviewRequest& request)
{
    auto& e = engine;

    // A new preview ends whatever preview sounds.
    generated::noteOffs (generatedMidi, e.previewNotes, 1, 0);
    e.previewNotes.clear();
    e.previewOffSample = -1;
    endPatternPreview (e, generatedMidi, 0);

    gNextChordSlotBeats = kPreviewSlotBeats;

    if (request.isPatternPreview())
    {
        // Within the reserved room: the audio thread copies, never grows.
        e.previewPatternEvents.assign (request.events.begin(), request.events.end());
        e.previewPatternLength = request.lengthBeats;
        e.previewPatternActive = true;
        return;
    }

    int velocity = 0;
    if (request.velocity > 0)
        velocity = std::min (request.velocity, 127);
    else if (const int chordVelocity = e.chordVelocity.load(); chordVelocity != 0)
        velocity = clampVelocity (chordVelocity);

    if (velocity > 0)
        for (int note : request.notes)
            generated::noteOn (generatedMidi, 1, note, velocity, 0);

    e.previewNotes.assign (request.notes.begin(), request.notes.end());
    e.previewOffSample = e.sampleClock + (juce::int64) (e.sampleRate * kPreviewSeconds);
}

void SorvaneAudioProcessor::runReplay (int n)
{
    if (! previewReplayActive.load())
    {
        // Stopped from the message thread: release what the replay started.
        releaseReplayNotes (0);
        return;
    }

    const juce::SpinLock::ScopedLockType lock (previewReplayLock);
    const juce::int64 blockEnd = previewReplayClock + n;
    const auto count = (juce::int64) previewReplayEvents.size();

    while (previewReplayIndex < count && previewReplayEvents[(size_t) previewReplayIndex].sample < blockEnd)
    {
        const auto& event = previewReplayEvents[(size_t) previewReplayIndex];
        const auto offset = (int) juce::jlimit<juce::int64> (0, n - 1, event.sample - previewReplayClock);
        const juce::uint8 bytes[] = { event.status, event.data1, event.data2 };
        generatedMidi.addEvent (bytes, 3, offset);

        const int channel = event.status & 0x0f;
        const int type = event.status & 0xf0;
        if (type == 0x90 && event.data2 > 0)
            replayNotes[(size_t) channel].add (event.data1);
        else if (type == 0x80 || type == 0x90)
            replayNotes[(size_t) channel].removeOne (event.data1);
        else if (type == 0xb0 && event.data1 == kSustainPedal)
            replayPedalDown.set ((size_t) channel, event.data2 >= kPedalDown);

        ++previewReplayIndex;
    }

    previewReplayClock = blockEnd;
    if (blockEnd >= previewReplayEnd && previewReplayIndex >= count)
    {
        previewReplayActive = false;
        releaseReplayNotes (n - 1);
    }
}

void SorvaneAudioProcessor::releaseReplayNotes (int offset)
{
    for (int channel = 0; channel < 16; ++channel)
    {
        auto& notes = replayNotes[(size_t) channel];
        if (! notes.empty())
        {
            generated::noteOffs (generatedMidi, notes, channel + 1, offset);
            notes.clear();
        }
        if (replayPedalDown.test ((size_t) channel))
            generated::controller (generatedMidi, channel + 1, kSustainPedal, 0, offset);
    }
    replayPedalDown.reset();
}

void SorvaneAudioProcessor::runClick (juce::AudioBuffer<float>& buffer, int n)
{
    if (! clickEnabled.load())
        return;

    const double samplesPerClick = clickSamplesPerBeat.load();
    const int beatsPerBar = std::max (1, clickBeatsPerBar.load());
    const int accents = clickAccentMask.load();
    const double secondsPerSample = 1.0 / std::max (engine.sampleRate, 1.0);
    const int channels = buffer.getNumChannels();

    for (int i = 0; i < n; ++i)
    {
        if (clickCountdown <= 0.0)
        {
            // The fraction of a beat carries over, so clicks don't drift.
            clickCountdown += samplesPerClick;
            const int bit = juce::jlimit (0, kLastAccentBit, clickBeatIndex);
            clickFrequency = ((accents >> bit) & 1) != 0 ? kAccentHz : kPlainHz;
            clickTime = 0.0;
            clickSounding = true;
            clickBeatIndex = (clickBeatIndex + 1) % beatsPerBar;
        }

        if (clickSounding)
        {
            const double envelope = std::exp (-kClickDecayPerSecond * clickTime);
            const auto value = (float) (kClickAmplitude * envelope * std::sin (kTwoPi * clickFrequency * clickTime));
            for (int ch = 0; ch < channels; ++ch)
                buffer.addSample (ch, i, value);

            clickTime += secondsPerSample;
            if (envelope < kClickSilence)
                clickSounding = false;
        }

        clickCountdown -= 1.0;
    }
}

} // namespace sorvane
