/*
 * Tests ChordSynthVoice both through a juce::Synthesiser of a few voices at 44.1 kHz and through
 * its static helpers bandOsc and pluckTuning, which are called directly. Each table case rebuilds
 * the synthesiser with makeSynth, then sets the process-wide globals gChordSoundPreset,
 * gMelodySoundPreset and gNextChordSlotBeats that the voices read. It then starts notes and
 * renders 64-sample blocks, inspecting either the active voice or the audio. TearDown resets those
 * globals so that one test's preset or slot length never leaks into the next.
 */
#include "engine/synth/ChordSynthVoice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
// Indices into the factory preset table in menu order, the same order SynthPresetsTest pins, so
// these names only hold while that order does.
enum Preset { ePiano = 0, warmPad = 1, organ = 2, pluck = 3 };

// A synthesiser of a few voices at a fixed rate, and the globals the voices
// read put back afterwards.
class ChordSynthVoiceTest : public ::testing::Test
{
protected:
    static constexpr double rate = 44100.0;
    // Block boundaries are where the timing tests can act, so their expected times are checked to
    // within two blocks (about 2.9 ms at this rate).
    static constexpr int blockSize = 64;

    // Four voices by default; a test that needs exactly one voice, for a predictable steal or a
    // single active voice, calls makeSynth again.
    void SetUp() override { makeSynth (4); }

    void TearDown() override
    {
        gChordSoundPreset = 0;
        gMelodySoundPreset = 0;
        gNextChordSlotBeats = 4.0f;
    }

    // Voices and sounds are cleared first so this can be called once per case within a test; the
    // rate is set after the voices are added so that each of them receives it.
    void makeSynth (int voices)
    {
        synth.clearVoices();
        synth.clearSounds();
        for (int i = 0; i < voices; ++i)
            synth.addVoice (new ChordSynthVoice());
        synth.addSound (new ChordSynthSound());
        synth.setCurrentPlaybackSampleRate (rate);
    }

    // Returns the first active ChordSynthVoice, or null. With one voice this is the voice that
    // took the note, and null means that voice has ended or been freed.
    ChordSynthVoice* activeVoice()
    {
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* v = dynamic_cast<ChordSynthVoice*> (synth.getVoice (i)); v != nullptr && v->isVoiceActive())
                return v;
        return nullptr;
    }

    // Renders one block of blockSize samples into a fresh stereo buffer.
    juce::AudioBuffer<float> renderBlock (const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> out (2, blockSize);
        out.clear();
        // The whole block goes through renderNextBlock, so MIDI in the buffer is applied at its
        // sample position within the block.
        synth.renderNextBlock (out, midi, 0, blockSize);
        return out;
    }

    juce::Synthesiser synth;
};

// phase is in cycles (0..1) and dt is the phase step per sample. Expected values near a step are
// lowered from the naive wave: saw at 0.995 would be 2·0.995−1 = 0.99 but is expected at 0.74, and
// at a square's steps the value is the midpoint 0. With dt 0 there is no smoothing, so saw at
// phase 0 is the naive −1.
TEST_F (ChordSynthVoiceTest, bandOscShapes)
{
    struct Case { const char* label; SynthWave wave; double phase, dt, expected; };
    const Case cases[] = {
        { "sine at a quarter", SynthWave::sine, 0.25, 0.01, 1.0 },
        { "sine at zero", SynthWave::sine, 0.0, 0.01, 0.0 },
        { "triangle at zero", SynthWave::triangle, 0.0, 0.01, -1.0 },
        { "triangle at a quarter", SynthWave::triangle, 0.25, 0.01, 0.0 },
        { "triangle at a half", SynthWave::triangle, 0.5, 0.01, 1.0 },
        { "saw mid-ramp", SynthWave::saw, 0.25, 0.01, -0.5 },
        { "saw at a half", SynthWave::saw, 0.5, 0.01, 0.0 },
        { "saw step is smoothed to its midpoint", SynthWave::saw, 0.0, 0.01, 0.0 },
        { "saw just before the step", SynthWave::saw, 0.995, 0.01, 0.74 },
        { "saw without an increment is naive", SynthWave::saw, 0.0, 0.0, -1.0 },
        { "square high half", SynthWave::square, 0.25, 0.01, 1.0 },
        { "square low half", SynthWave::square, 0.75, 0.01, -1.0 },
        { "square rising step", SynthWave::square, 0.0, 0.01, 0.0 },
        { "square falling step", SynthWave::square, 0.5, 0.01, 0.0 },
        { "unknown shape sounds as sine", static_cast<SynthWave> (7), 0.25, 0.01, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_NEAR (ChordSynthVoice::bandOsc (c.wave, c.phase, c.dt), c.expected, 1e-9);
    }
}

TEST_F (ChordSynthVoiceTest, levelFollowsVelocityAndBus)
{
    // Chord channels (1 and 3) scale 0.2 by velocity squared: 0.2·0.5² = 0.05. Melody channel 2
    // scales 0.25 linearly: 0.25·0.5 = 0.125. Neither depends on the preset chosen.
    struct Case { const char* label; int channel; float velocity; int chordPreset, melodyPreset; float expected; };
    const Case cases[] = {
        { "chord at full velocity", 1, 1.0f, ePiano, ePiano, 0.2f },
        { "chord at half velocity", 1, 0.5f, ePiano, ePiano, 0.05f },
        { "chord level ignores the preset", 1, 0.5f, pluck, ePiano, 0.05f },
        { "channel 3 is a chord voice", 3, 0.5f, ePiano, ePiano, 0.05f },
        { "melody E-Piano", 2, 0.5f, ePiano, ePiano, 0.125f },
        { "melody Warm Pad", 2, 0.5f, ePiano, warmPad, 0.125f },
        { "melody Organ", 2, 0.5f, ePiano, organ, 0.125f },
        { "melody Pluck", 2, 0.5f, ePiano, pluck, 0.125f },
        { "melody at full velocity", 2, 1.0f, organ, organ, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeSynth (1);
        gChordSoundPreset = c.chordPreset;
        gMelodySoundPreset = c.melodyPreset;
        synth.noteOn (c.channel, 60, c.velocity);

        auto* voice = activeVoice();
        ASSERT_NE (voice, nullptr);
        EXPECT_FLOAT_EQ (voice->getLevel(), c.expected);
    }
}

// Key scaling counts octaves from the root, held within −1..3.
TEST_F (ChordSynthVoiceTest, keyTrackingScalesFmIndexAndCutoff)
{
    enum What { fmIndex, cutoff };
    struct Case { const char* label; int preset; int note; What what; double expected; };
    // Value = base · keyScale^octaves, with octaves = (note − 60)/12 held within −1..3. E-Piano at
    // note 72 gives 3·0.62 = 1.86; note 36 would be −2 octaves, so it is held to −1, giving 3/0.62
    // ≈ 4.84. Warm Pad at note 66 is half an octave, giving 2600·1.15^0.5.
    const Case cases[] = {
        { "E-Piano at the root", ePiano, 60, fmIndex, 3.0 },
        { "E-Piano one octave up", ePiano, 72, fmIndex, 3.0 * 0.62 },
        { "E-Piano two octaves down counts as one", ePiano, 36, fmIndex, 3.0 / 0.62 },
        { "E-Piano beyond three octaves up counts as three", ePiano, 100, fmIndex, 3.0 * 0.62 * 0.62 * 0.62 },
        { "Warm Pad at the root", warmPad, 60, cutoff, 2600.0 },
        { "Warm Pad half an octave up", warmPad, 66, cutoff, 2600.0 * std::sqrt (1.15) },
        { "Warm Pad two octaves down counts as one", warmPad, 36, cutoff, 2600.0 / 1.15 },
        { "Warm Pad beyond three octaves up counts as three", warmPad, 100, cutoff, 2600.0 * 1.15 * 1.15 * 1.15 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeSynth (1);
        gChordSoundPreset = c.preset;
        synth.noteOn (1, c.note, 0.8f);

        auto* voice = activeVoice();
        ASSERT_NE (voice, nullptr);
        EXPECT_NEAR (c.what == fmIndex ? voice->getFmIndex() : voice->getCutoff(), c.expected, 1e-3);
    }
}

TEST_F (ChordSynthVoiceTest, pluckTuning)
{
    struct Case
    {
        const char* label;
        double frequency, sampleRate;
        float pluckDecay, pluckDamping;
        int length;
        double allpass, damping, loopGain;
    };
    // The period 44100/440 = 100.2273 gives length 100 and allpass (1−0.2273)/(1+0.2273) = 0.6296.
    // For G3, 225.0026 has a fraction below 0.1, so the length drops to 224 and d = 1.0026 gives
    // −0.0013. The 30 kHz period of 1.47 samples keeps d = 0.47 with length raised to 2. At middle
    // C, damping and loop gain are the preset's own; decay 0.5 is held to 0.8 and damping 1.5 to
    // 0.98.
    const Case cases[] = {
        { "A4: 100.2273 samples", 440.0, 44100.0, 0.999f, 0.4f, 100, 0.629630, 0.277984, 0.999305 },
        { "G3: fraction below 0.1 moves a sample into the allpass", 195.997718, 44100.0, 0.999f, 0.4f, 224, -0.001308, 0.489621, 0.998776 },
        { "middle C: no brightness scaling", 261.6256, 44100.0, 0.999f, 0.4f, 168, 0.280831, 0.4, 0.999 },
        { "A4 at 48 kHz", 440.0, 48000.0, 0.999f, 0.4f, 108, -0.043478, 0.277984, 0.999305 },
        { "5 Hz: line limited to 8191 samples", 5.0, 44100.0, 0.999f, 0.4f, 8191, 0.0, 0.98, 0.984038 },
        { "0 Hz counts as 1 Hz", 0.0, 44100.0, 0.999f, 0.4f, 8191, 0.0, 0.98, 0.950753 },
        { "30 kHz: line of at least 2 samples", 30000.0, 44100.0, 0.999f, 0.4f, 2, 0.360544, 0.014469, 0.9999 },
        { "decay and damping beyond their ranges are held", 261.6256, 44100.0, 0.5f, 1.5f, 168, 0.280831, 0.98, 0.8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto preset = synthPresetAt (pluck);
        preset.pluckDecay = c.pluckDecay;
        preset.pluckDamping = c.pluckDamping;

        const auto t = ChordSynthVoice::pluckTuning (c.frequency, c.sampleRate, preset);
        EXPECT_EQ (t.length, c.length);
        EXPECT_NEAR (t.allpass, c.allpass, 1e-5);
        EXPECT_NEAR (t.damping, c.damping, 1e-5);
        EXPECT_NEAR (t.loopGain, c.loopGain, 1e-5);
    }
}

// A voice ends when its release has run out, or by itself after twice the
// slot's beats (at least 4) in seconds, even if no note-off ever arrives.
TEST_F (ChordSynthVoiceTest, voiceStopsAfterReleaseOrTimeCap)
{
    // A negative note-off time means no note-off is sent. Held notes are expected to end at
    // 2·max(4, slot beats) seconds: 8 s for a 2- or 4-beat slot and 16 s for 8 beats. Released
    // notes end after the preset's release, e.g. Warm Pad 2 + 1.0 = 3 s.
    constexpr double never = -1.0;
    struct Case { const char* label; int preset; float slotBeats; double noteOffAt, expectedEnd; };
    const Case cases[] = {
        { "held Organ, 4-beat slot", organ, 4.0f, never, 8.0 },
        { "held Organ, 8-beat slot", organ, 8.0f, never, 16.0 },
        { "held Organ, 2-beat slot counts as 4", organ, 2.0f, never, 8.0 },
        { "held Pluck, 4-beat slot", pluck, 4.0f, never, 8.0 },
        { "Organ released at 1 s", organ, 4.0f, 1.0, 1.08 },
        { "E-Piano released at 0.5 s", ePiano, 4.0f, 0.5, 0.85 },
        { "Warm Pad released at 2 s", warmPad, 4.0f, 2.0, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeSynth (1);
        gChordSoundPreset = c.preset;
        gNextChordSlotBeats = c.slotBeats;
        synth.noteOn (1, 60, 0.8f);

        int rendered = 0;
        bool released = false;
        // The 20-second cap keeps a voice that never ends from hanging the test; the expected end
        // then fails instead.
        while (activeVoice() != nullptr && rendered < 20 * (int) rate)
        {
            // The note-off is sent before the first block that starts at or after noteOffAt, so it
            // can arrive up to one block late.
            if (! released && c.noteOffAt >= 0.0 && rendered >= c.noteOffAt * rate)
            {
                // allowTailOff is true so the preset's release runs rather than the voice being
                // cut.
                synth.noteOff (1, 60, 0.0f, true);
                released = true;
            }
            renderBlock();
            rendered += blockSize;
        }

        EXPECT_NEAR (rendered / rate, c.expectedEnd, 2.0 * blockSize / rate);
    }
}

// A voice taken over while sounding fades from its last sample instead of
// jumping to the new note's first one.
TEST_F (ChordSynthVoiceTest, takenOverVoiceContinuesFromItsLastSample)
{
    makeSynth (1);
    // Organ's sustain is 1.0, so after 20 blocks the note is steady and its last sample is far
    // from zero.
    gChordSoundPreset = organ;
    synth.noteOn (1, 60, 1.0f);
    for (int i = 0; i < 20; ++i)
        renderBlock();

    const auto before = renderBlock();
    const auto last = before.getSample (0, blockSize - 1);
    ASSERT_GT (std::abs (last), 1e-3f);

    // With a single voice, this note-on must take the sounding voice; the next block's first
    // sample is expected within 1e-6 of the previous block's last.
    synth.noteOn (1, 67, 1.0f); // the only voice is stolen
    const auto after = renderBlock();
    EXPECT_NEAR (after.getSample (0, 0), last, 1e-6);
}

// Stopped without tail-off (all notes off when playback stops, with the
// pedal down), the voice is free for the synthesiser at once, its key and
// pedal let go, while its release still sounds and dies away. The note-off
// that follows finds nothing left to stop.
TEST_F (ChordSynthVoiceTest, stoppedWithoutTailOffTheVoiceIsFreeAtOnceAndStillReleases)
{
    makeSynth (2);
    // Warm Pad's release of 1.0 s is why the release is later expected to last more than 0.5 s.
    gChordSoundPreset = warmPad; // a release of a second
    juce::MidiBuffer pedal;
    // Controller 64 at 127 puts the sustain pedal down, in a block before the note so the note
    // starts with the pedal held.
    pedal.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    renderBlock (pedal);
    synth.noteOn (1, 60, 1.0f);
    for (int i = 0; i < 100; ++i)
        renderBlock();

    // allowTailOff false: afterwards no voice reports itself active, key down or held by either
    // pedal, yet audio still follows.
    synth.allNotesOff (0, false);
    EXPECT_EQ (activeVoice(), nullptr);
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        const auto* v = synth.getVoice (i);
        EXPECT_FALSE (v->isKeyDown() || v->isSustainPedalDown() || v->isSostenutoPedalDown()) << "voice " << i;
    }
    synth.noteOff (1, 60, 0.0f, true);

    const auto first = renderBlock().getMagnitude (0, 0, blockSize);
    EXPECT_GT (first, 1e-3f) << "the release sounds";

    int rendered = 0;
    float last = first;
    // Rendering stops at the first silent block or after 4 s, so the magnitude reaching exactly 0
    // shows the release ended rather than hit the cap.
    while (last > 0.0f && rendered < 4 * (int) rate)
    {
        last = renderBlock().getMagnitude (0, 0, blockSize);
        rendered += blockSize;
    }
    EXPECT_EQ (last, 0.0f) << "the release dies away";
    EXPECT_GT (rendered, (int) (0.5 * rate)) << "over the preset's release, not at once";
}

// Pitch wheel and controllers other than the sustain pedal change nothing.
TEST_F (ChordSynthVoiceTest, pitchWheelAndControllersAreIgnored)
{
    // Each call builds a fresh synthesiser so both renders start alike, and it renders one plain
    // block before the compared block that carries the extra messages.
    auto renderWith = [this] (const juce::MidiBuffer& extra)
    {
        makeSynth (1);
        gChordSoundPreset = warmPad;
        synth.noteOn (1, 60, 1.0f);
        renderBlock();
        return renderBlock (extra);
    };

    juce::MidiBuffer messages;
    // Pitch wheel, mod wheel (CC 1) and CC 74 land at samples 3, 5 and 7 within the compared
    // block; the samples must match exactly.
    messages.addEvent (juce::MidiMessage::pitchWheel (1, 16000), 3);
    messages.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 5);
    messages.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 7);

    const auto plain = renderWith ({});
    const auto moved = renderWith (messages);
    for (int i = 0; i < blockSize; ++i)
        EXPECT_EQ (plain.getSample (0, i), moved.getSample (0, i)) << "sample " << i;
}
} // namespace
} // namespace sorvane
