#pragma once

// A headless host for the audio callback: drives a processor block by block
// with a play head the test steers, feeds MIDI in at absolute sample
// positions and collects what comes out.

#include "engine/support/ProcessorTestSupport.h"

#include <functional>
#include <vector>

namespace sorvane::test
{

/** A play head that reports whatever the test put in `reported`. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return reported; }

    juce::Optional<PositionInfo> reported;
};

/** A host transport position, built the way a play head reports it. */
inline juce::AudioPlayHead::PositionInfo hostPosition (std::optional<double> bpm, double ppq, bool playing,
                                                       int numerator = 4, int denominator = 4)
{
    juce::AudioPlayHead::PositionInfo info;
    if (bpm.has_value())
        info.setBpm (*bpm);
    info.setPpqPosition (ppq);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
    info.setIsPlaying (playing);
    return info;
}

/** One MIDI message at a sample position counted from the first block. */
struct TimedMidi
{
    juce::int64 sample = 0;
    juce::MidiMessage message;
};

/** Note events as (sample, note-on?, note) for comparing whole sequences. */
struct NoteEvent
{
    juce::int64 sample;
    bool on;
    int note;

    bool operator== (const NoteEvent& o) const { return sample == o.sample && on == o.on && note == o.note; }
};

inline std::ostream& operator<< (std::ostream& os, const NoteEvent& e)
{
    return os << "{" << e.sample << (e.on ? " on " : " off ") << e.note << "}";
}

/** Voices the synthesiser counts as playing a note. */
inline int activeVoices (const juce::Synthesiser& synth)
{
    int active = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        active += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    return active;
}

/** Voices the synthesiser counts as held down by the sustain pedal. */
inline int pedalledVoices (const juce::Synthesiser& synth)
{
    int pedalled = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        pedalled += synth.getVoice (i)->isSustainPedalDown() ? 1 : 0;
    return pedalled;
}

/** Voices the synthesiser counts as held by a key or either pedal. */
inline int heldVoices (const juce::Synthesiser& synth)
{
    int held = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        const auto* v = synth.getVoice (i);
        held += v->isKeyDown() || v->isSustainPedalDown() || v->isSostenutoPedalDown() ? 1 : 0;
    }
    return held;
}

class CallbackHarness
{
public:
    static constexpr int kOutputMidiOnly = 0, kOutputSynthOnly = 1, kOutputBoth = 2;

    explicit CallbackHarness (Deliverable d, double sampleRateIn = 48000.0, int blockSizeIn = 512,
                              juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined)
        : processor (makeProcessor (d, wrapper)), p (*processor), sampleRate (sampleRateIn), blockSize (blockSizeIn)
    {
        p.setPlayHead (&playHead);
        p.prepareToPlay (sampleRate, blockSize);
        // Room for what a block ever holds, as hosts size their buffers.
        midi.ensureSize (1 << 16);
        setParameter (p, "tempo", 120.0f);
    }

    ~CallbackHarness() { p.setPlayHead (nullptr); }

    /** Incoming MIDI at an absolute sample position. */
    void send (const juce::MidiMessage& message, juce::int64 atSample) { input.push_back ({ atSample, message }); }

    /** Runs one block of n samples (n may exceed the prepared size). */
    void runBlock (int n)
    {
        audio.setSize (p.getTotalNumOutputChannels(), n, false, false, true);
        midi.clear();
        for (const auto& e : input)
            if (e.sample >= clock && e.sample < clock + n)
                midi.addEvent (e.message, (int) (e.sample - clock));

        if (host.reporting)
            playHead.reported = hostPosition (host.bpm, host.ppq, host.playing, host.numerator, host.denominator);

        if (beforeProcess)
            beforeProcess();
        p.processBlock (audio, midi);
        if (afterProcess)
            afterProcess();

        for (const auto meta : midi)
            output.push_back ({ clock + meta.samplePosition, meta.getMessage() });

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float v = audio.getSample (ch, i);
                allFinite = allFinite && std::isfinite (v);
                peak = std::max (peak, std::abs (v));
                if (recording.getNumSamples() > 0 && clock + i < recording.getNumSamples() && ch < recording.getNumChannels())
                    recording.setSample (ch, (int) (clock + i), v);
            }

        if (host.reporting && host.playing && host.bpm.has_value())
            host.ppq += n * *host.bpm / 60.0 / sampleRate;
        clock += n;
    }

    /** Runs blocks of the harness's block size until `samples` more have played. */
    void run (juce::int64 samples, int block = 0)
    {
        const int size = block > 0 ? block : blockSize;
        for (juce::int64 end = clock + samples; clock < end;)
            runBlock ((int) std::min<juce::int64> (size, end - clock));
    }

    /** Runs until the clock reaches `sample`. */
    void runTo (juce::int64 sample, int block = 0) { run (sample - clock, block); }

    /** Channel-voice note events of one channel (1..16), in output order. */
    std::vector<NoteEvent> notes (int channel, juce::int64 from = 0, juce::int64 to = INT64_MAX) const
    {
        std::vector<NoteEvent> result;
        for (const auto& e : output)
            if (e.sample >= from && e.sample < to && e.message.getChannel() == channel
                && (e.message.isNoteOn() || e.message.isNoteOff()))
                result.push_back ({ e.sample, e.message.isNoteOn(), e.message.getNoteNumber() });
        return result;
    }

    std::vector<TimedMidi> outputBetween (juce::int64 from, juce::int64 to) const
    {
        std::vector<TimedMidi> result;
        for (const auto& e : output)
            if (e.sample >= from && e.sample < to)
                result.push_back (e);
        return result;
    }

    /** Starts the progression from the message side, as the play button does. */
    void play (std::vector<Chord> chords) { p.engine.startProgression (std::move (chords)); }

    /** A transport the harness reports and advances each block, when `reporting`. */
    struct Host
    {
        bool reporting = false;
        std::optional<double> bpm = 120.0;
        double ppq = 0.0;
        bool playing = false;
        int numerator = 4, denominator = 4;
    };

    ScopedPreferences prefs;
    std::unique_ptr<SorvaneAudioProcessor> processor;
    SorvaneAudioProcessor& p;
    FakePlayHead playHead;
    Host host;
    double sampleRate;
    int blockSize;

    juce::int64 clock = 0;
    std::vector<TimedMidi> input, output;
    juce::AudioBuffer<float> audio;
    juce::AudioBuffer<float> recording; // when sized, the output audio is copied in
    juce::MidiBuffer midi;
    float peak = 0.0f;
    bool allFinite = true;

    std::function<void()> beforeProcess, afterProcess; // right around processBlock
};

} // namespace sorvane::test
