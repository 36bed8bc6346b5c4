#include "engine/synth/SynthVoiceBus.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "engine/support/WavFileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace sorvane
{
namespace
{
constexpr double tempo = 96.0;

// The program's synthesizer stage in miniature: a chord bus of 16 voices, a
// melody bus of 8, their sum through a limiter set as the program sets it.
class SynthStage
{
public:
    struct Output
    {
        juce::AudioBuffer<float> raw;     // the sum of the buses
        juce::AudioBuffer<float> limited; // after the limiter
    };

    SynthStage (double sampleRate, int preparedBlock, int channels)
        : rate (sampleRate)
    {
        chordBus.setup (16);
        melodyBus.setup (8);

        const juce::dsp::ProcessSpec spec { rate, (juce::uint32) preparedBlock, (juce::uint32) channels };
        chordBus.prepareBus (spec, rate);
        melodyBus.prepareBus (spec, rate);
        limiter.prepare (spec);
        limiter.setThreshold (-3.0f);
        limiter.setRelease (50.0f);
    }

    /** Renders events (positions from the passage start) in blocks of
        blockSize, melody (channel 2) through the melody bus and everything
        else through the chord bus, as the audio callback splits them. */
    Output render (const juce::MidiBuffer& events, int totalSamples, int blockSize, int chordPreset, int melodyPreset)
    {
        gChordSoundPreset = chordPreset;
        gMelodySoundPreset = melodyPreset;
        // Held within sane sizes: GCC's allocation-size check cannot see
        // that a buffer's channel count is never negative.
        const int channels = juce::jlimit (1, 8, chordBus.busBuffer.getNumChannels());
        totalSamples = juce::jlimit (1, 1 << 24, totalSamples);
        Output out { juce::AudioBuffer<float> (channels, totalSamples), juce::AudioBuffer<float> (channels, totalSamples) };

        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const int n = std::min (blockSize, totalSamples - start);
            juce::MidiBuffer chordMidi, melodyMidi;
            for (const auto meta : events)
            {
                if (meta.samplePosition < start || meta.samplePosition >= start + n)
                    continue;
                const auto m = meta.getMessage();
                (m.getChannel() == 2 ? melodyMidi : chordMidi).addEvent (m, meta.samplePosition - start);
            }

            juce::AudioBuffer<float> block (channels, n);
            block.clear();
            chordBus.renderAddingTo (block, chordMidi, synthPresetAt (chordPreset), n, rate, tempo);
            melodyBus.renderAddingTo (block, melodyMidi, synthPresetAt (melodyPreset), n, rate, tempo);

            for (int ch = 0; ch < channels; ++ch)
                out.raw.copyFrom (ch, start, block, ch, 0, n);

            juce::dsp::AudioBlock<float> audio (block);
            limiter.process (juce::dsp::ProcessContextReplacing<float> (audio));

            for (int ch = 0; ch < channels; ++ch)
                out.limited.copyFrom (ch, start, block, ch, 0, n);
        }

        gChordSoundPreset = 0;
        gMelodySoundPreset = 0;
        return out;
    }

    const double rate;
    SynthVoiceBus chordBus, melodyBus;
    juce::dsp::Limiter<float> limiter;
};

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

float peak (const juce::AudioBuffer<float>& b)
{
    return b.getMagnitude (0, b.getNumSamples());
}

void addNote (juce::MidiBuffer& midi, int channel, int note, float velocity, int on, int off)
{
    midi.addEvent (juce::MidiMessage::noteOn (channel, note, velocity), on);
    midi.addEvent (juce::MidiMessage::noteOff (channel, note), off);
}

TEST (SynthVoiceBus, prepareSizesBuffersForRateBlockAndChannels)
{
    struct Case { const char* label; double rate; int block, channels; int delayLength, busChannels, busLength; };
    const Case cases[] = {
        { "stereo at 48 kHz", 48000.0, 512, 2, 96001, 2, 512 },
        { "mono at 96 kHz", 96000.0, 64, 1, 192001, 1, 64 },
        { "no channels and no block size count as one", 44100.0, 0, 0, 88201, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SynthVoiceBus bus;
        bus.setup (2);
        bus.delayWritePos = 17;
        bus.delayDampState = { 0.3f, -0.2f };
        bus.tremoloPhase = 1.0;
        bus.prepareBus ({ c.rate, (juce::uint32) c.block, (juce::uint32) c.channels }, c.rate);

        EXPECT_EQ (bus.synth.getNumVoices(), 2);
        EXPECT_EQ (bus.synth.getNumSounds(), 1);
        EXPECT_EQ (bus.delayBuffer.getNumSamples(), c.delayLength);
        EXPECT_EQ (bus.delayBuffer.getNumChannels(), c.busChannels);
        EXPECT_EQ (bus.busBuffer.getNumChannels(), c.busChannels);
        EXPECT_EQ (bus.busBuffer.getNumSamples(), c.busLength);
        EXPECT_EQ (bus.delayWritePos, 0);
        EXPECT_EQ (bus.delayDampState[0], 0.0f);
        EXPECT_EQ (bus.delayDampState[1], 0.0f);
        EXPECT_EQ (bus.tremoloPhase, 0.0);
    }
}

// With more notes than voices, the bus's synthesiser steals the voice JUCE's
// own would: the same stream of notes and pedal moves leaves the same note,
// key and pedal state on every voice after every block.
TEST (SynthVoiceBus, stealsTheVoiceJucesSynthesiserWould)
{
    constexpr double rate = 48000.0;
    constexpr int voices = 4, blockSize = 32, blocks = 4000;

    juce::Synthesiser reference;
    BusSynthesiser synth;
    for (juce::Synthesiser* s : { &reference, static_cast<juce::Synthesiser*> (&synth) })
    {
        for (int i = 0; i < voices; ++i)
            s->addVoice (new ChordSynthVoice());
        s->addSound (new ChordSynthSound());
        s->setCurrentPlaybackSampleRate (rate);
    }
    synth.reserveStealRoom();

    juce::Random random (16);
    juce::AudioBuffer<float> out (2, blockSize);
    bool pedalDown = false;
    int steals = 0;

    for (int block = 0; block < blocks; ++block)
    {
        // Mostly new notes, some releases, now and then the pedal.
        juce::MidiBuffer midi;
        const int kind = random.nextInt (10);
        const int note = 48 + random.nextInt (24);
        if (kind < 6)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (30 + random.nextInt (97))), 0);
        else if (kind < 9)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        else
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, (pedalDown = ! pedalDown) ? 127 : 0), 0);

        int busy = 0;
        for (int v = 0; v < voices; ++v)
            busy += reference.getVoice (v)->isVoiceActive() ? 1 : 0;
        steals += kind < 6 && busy == voices ? 1 : 0;

        for (juce::Synthesiser* s : { &reference, static_cast<juce::Synthesiser*> (&synth) })
        {
            out.clear();
            s->renderNextBlock (out, midi, 0, blockSize);
        }

        for (int v = 0; v < voices; ++v)
        {
            const auto* expected = reference.getVoice (v);
            const auto* actual = synth.getVoice (v);
            ASSERT_EQ (actual->getCurrentlyPlayingNote(), expected->getCurrentlyPlayingNote()) << "block " << block << ", voice " << v;
            ASSERT_EQ (actual->isKeyDown(), expected->isKeyDown()) << "block " << block << ", voice " << v;
            ASSERT_EQ (actual->isSustainPedalDown(), expected->isSustainPedalDown()) << "block " << block << ", voice " << v;
        }
    }

    EXPECT_GT (steals, 200);
}

// Every preset on either bus makes a sound that is finite and, after the
// limiter, within ±1, even for a full chord of loud notes.
TEST (SynthVoiceBus, renderedNotesAreFiniteAudibleAndLimited)
{
    constexpr double rate = 48000.0;
    constexpr int held = 48000, total = held + 72000; // 1 s held, 1.5 s to ring out
    enum Bus { chord, melody };
    struct Case { Bus bus; int notes; };
    const Case shapes[] = { { chord, 1 }, { chord, 16 }, { melody, 1 } };

    for (int preset = 0; preset < (int) synthPresets().size(); ++preset)
    {
        for (const auto& shape : shapes)
        {
            SCOPED_TRACE (juce::String (synthPresetAt (preset).name) + (shape.bus == chord ? " chord bus, " : " melody bus, ")
                          + juce::String (shape.notes) + " notes");
            SynthStage stage (rate, 512, 2);
            juce::MidiBuffer midi;
            for (int i = 0; i < shape.notes; ++i)
                addNote (midi, shape.bus == chord ? 1 : 2, 48 + 3 * i, 1.0f, 0, held);

            const auto out = stage.render (midi, total, 512, preset, preset);

            EXPECT_TRUE (allFinite (out.raw));
            EXPECT_TRUE (allFinite (out.limited));
            EXPECT_GT (peak (out.limited), 0.01f);
            EXPECT_LE (peak (out.limited), 1.0f);
        }
    }
}

// A block longer than the prepared one is rendered in pieces and sounds
// exactly like the same passage in short blocks.
TEST (SynthVoiceBus, longBlocksRenderLikeShortOnes)
{
    constexpr double rate = 48000.0;
    constexpr int total = 4000;
    juce::MidiBuffer midi;
    for (int note : { 60, 64, 67 })
        addNote (midi, 1, note, 0.9f, 0, 700);
    addNote (midi, 1, 65, 0.7f, 700, 2000);
    addNote (midi, 2, 72, 0.8f, 1500, 3500);

    for (int preset : { 0, 1, 2 }) // the plucked string is seeded randomly
    {
        SCOPED_TRACE (synthPresetAt (preset).name);
        SynthStage shortBlocks (rate, 64, 2), longBlocks (rate, 64, 2);
        const auto expected = shortBlocks.render (midi, total, 50, preset, preset);
        const auto actual = longBlocks.render (midi, total, 1000, preset, preset);

        ASSERT_GT (peak (expected.raw), 0.001f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
                ASSERT_NEAR (actual.raw.getSample (ch, i), expected.raw.getSample (ch, i), 1e-5) << "channel " << ch << " sample " << i;
    }
}

// I–vi–IV–V in C, a bar each at 96 BPM, with a melody on channel 2, then
// the tail: the passage is written to a WAV file per preset and read back.
TEST (SynthVoiceBus, passageRendersToWavWithEveryPreset)
{
    constexpr double rate = 48000.0;
    const int bar = (int) std::ceil (4 * 60.0 / tempo * rate);
    const int total = 4 * bar + (int) (1.5 * rate);
    const int chords[4][3] = { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };
    const int melody[8] = { 76, 74, 72, 74, 77, 76, 74, 71 };

    juce::MidiBuffer midi;
    for (int c = 0; c < 4; ++c)
        for (int note : chords[c])
            addNote (midi, 1, note, 100 / 127.0f, c * bar, (c + 1) * bar);
    for (int m = 0; m < 8; ++m)
        addNote (midi, 2, melody[m], 90 / 127.0f, m * bar / 2, (m + 1) * bar / 2 - 2400);

    for (int preset = 0; preset < (int) synthPresets().size(); ++preset)
    {
        const juce::String name (synthPresetAt (preset).name);
        SCOPED_TRACE (name);
        SynthStage stage (rate, 512, 2);
        const auto out = stage.render (midi, total, 512, preset, preset);

        const auto back = test::writeWavAndReadBack ("synth-passage-" + name.removeCharacters (" ") + ".wav", out.limited, rate, total);
        ASSERT_EQ (back.getNumSamples(), total);
        EXPECT_TRUE (allFinite (back));
        EXPECT_GT (peak (back), 0.1f);
        EXPECT_LE (peak (back), 1.0f);
        for (int c = 0; c < 4; ++c)
            EXPECT_GT (back.getRMSLevel (0, c * bar, bar), 0.01f) << "bar " << c + 1;
        EXPECT_LT (back.getRMSLevel (0, total - 4800, 4800), back.getRMSLevel (0, 0, 4 * bar)) << "the tail dies away";

    }
}
} // namespace
} // namespace sorvane
