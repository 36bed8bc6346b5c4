#include "engine/synth/SynthVoiceBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace sorvane
{
namespace
{
constexpr double kRate = 48000.0;
// Where everything still sounding is released at once, as playback's stop does.
constexpr int kReleaseAt = 3000;

struct Event
{
    int at;                    // sample from the passage start
    std::vector<int> bytes;
};

// A passage that walks every road of the render path: notes closer together
// than the smallest split and a sample apart, more notes than voices (steals),
// a note struck again while it rings, note-ons of velocity 0, both pedals on
// two channels, all-notes-off and all-sound-off, messages the voices ignore,
// and events on the last sample of a block and at a block's start.
std::vector<Event> passage()
{
    std::vector<Event> e {
        { 0, { 0x90, 60, 100 } },     { 0, { 0x90, 64, 90 } },     { 1, { 0x90, 67, 80 } },
        { 20, { 0x91, 72, 127 } },    { 63, { 0x90, 71, 1 } },     { 64, { 0xb0, 0x40, 127 } },
        { 100, { 0x80, 60, 0 } },     { 130, { 0x90, 64, 0 } },    { 200, { 0x90, 60, 70 } },
        { 201, { 0xe0, 0, 90 } },     { 260, { 0xb0, 0x40, 0 } },  { 300, { 0xd0, 40 } },
        { 310, { 0xb1, 0x42, 100 } }, { 330, { 0x81, 72, 64 } },   { 400, { 0xb1, 0x42, 0 } },
        { 450, { 0xc0, 5 } },         { 500, { 0xb0, 7, 30 } },    { 511, { 0xa0, 67, 20 } },
        { 600, { 0xb0, 123, 0 } },    { 700, { 0xf8 } },           { 900, { 0xb0, 0x40, 100 } },
    };
    // More notes than voices, some held on the pedal: voices are stolen.
    for (int i = 0; i < 12; ++i)
        e.push_back ({ 1000 + i * 37, { 0x90, 40 + i * 3, 60 + i } });
    for (int i = 0; i < 12; i += 2)
        e.push_back ({ 1500 + i * 11, { 0x80, 40 + i * 3, 0 } });
    e.push_back ({ 1800, { 0xb0, 0x40, 0 } });
    e.push_back ({ 2000, { 0x90, 55, 100 } });
    e.push_back ({ 2100, { 0xb0, 120, 0 } });
    e.push_back ({ 2200, { 0x90, 58, 100 } });
    e.push_back ({ 2201, { 0x90, 58, 100 } });
    return e;
}

struct Rendered
{
    juce::AudioBuffer<float> audio;
    int voicesActiveAtEnd = 0;
};

// Renders the passage in blocks, through JUCE's locked renderNextBlock or the
// bus synthesiser's own render, and ends with every note released at once.
Rendered renderPassage (bool ownPath, int blockSize, int totalSamples)
{
    BusSynthesiser synth;
    for (int i = 0; i < 6; ++i)
        synth.addVoice (new ChordSynthVoice());
    synth.addSound (new ChordSynthSound());
    synth.reserveStealRoom();
    synth.setCurrentPlaybackSampleRate (kRate);

    Rendered out { juce::AudioBuffer<float> (2, totalSamples) };
    out.audio.clear();
    const auto events = passage();

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const int n = std::min (blockSize, totalSamples - start);
        juce::MidiBuffer midi;
        for (const auto& event : events)
            if (event.at >= start && event.at < start + n)
            {
                std::vector<juce::uint8> bytes (event.bytes.begin(), event.bytes.end());
                midi.addEvent (bytes.data(), (int) bytes.size(), event.at - start);
            }

        if (start <= kReleaseAt && kReleaseAt < start + n)
        {
            if (ownPath)
                synth.releaseAll();
            else
                synth.allNotesOff (0, false);
        }

        juce::AudioBuffer<float> block (out.audio.getArrayOfWritePointers(), 2, start, n);
        if (ownPath)
            synth.render (block, midi, 0, n);
        else
            synth.renderNextBlock (block, midi, 0, n);
    }

    for (int i = 0; i < synth.getNumVoices(); ++i)
        out.voicesActiveAtEnd += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    return out;
}
// Lets a test hold the lock juce::Synthesiser takes in its own render path.
class LockedOutSynthesiser : public BusSynthesiser
{
public:
    juce::CriticalSection& synthesiserLock() { return lock; }
};
} // namespace

// The audio thread never waits for the message thread: with juce::Synthesiser's
// lock held elsewhere, the own path still renders notes and releases them
// (JUCE's own would wait until the lock is let go).
TEST (BusSynthesiser, RendersAndReleasesWhileItsLockIsHeldElsewhere)
{
    LockedOutSynthesiser synth;
    for (int i = 0; i < 4; ++i)
        synth.addVoice (new ChordSynthVoice());
    synth.addSound (new ChordSynthSound());
    synth.reserveStealRoom();
    synth.setCurrentPlaybackSampleRate (kRate);

    std::atomic<bool> held { false }, letGo { false };
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (synth.synthesiserLock());
        held = true;
        while (! letGo.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });
    while (! held.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    auto rendered = std::async (std::launch::async, [&]
    {
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 100);
        synth.render (audio, midi, 0, 512);
        synth.releaseAll();
        return audio.getMagnitude (0, 512);
    });

    // Generous: a render of 512 samples takes well under a millisecond; a
    // path that waited for the lock would never finish until it is let go.
    const bool finished = rendered.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
    letGo = true;
    holder.join();
    ASSERT_TRUE (finished);
    EXPECT_GT (rendered.get(), 0.0f);
}

// The bus synthesiser's own render path, free of juce::Synthesiser's lock,
// sounds exactly as JUCE's own: the same samples, to the last bit, for every
// preset and block size. The plucked presets excite their strings with noise
// from a generator each voice seeds from the clock, so two renders of them
// never match; what the path decides (which voice, when) is the same for all
// presets and is shown by the others.
TEST (BusSynthesiser, OwnRenderPathSoundsExactlyAsJucesLockedOne)
{
    const int savedPreset = gChordSoundPreset.load();
    const int presets = (int) synthPresets().size();
    int compared = 0;

    for (int preset = 0; preset < presets; ++preset)
    {
        if (synthPresetAt (preset).pluck)
            continue;
        gChordSoundPreset = preset;
        gMelodySoundPreset = preset;

        for (const int blockSize : { 1, 31, 64, 256, 1024 })
        {
            SCOPED_TRACE (testing::Message() << synthPresetAt (preset).name << ", blocks of " << blockSize);
            constexpr int total = 4096;
            const auto locked = renderPassage (false, blockSize, total);
            const auto own = renderPassage (true, blockSize, total);

            EXPECT_EQ (own.voicesActiveAtEnd, locked.voicesActiveAtEnd);
            int firstDifference = -1;
            float loudest = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < total; ++i)
                {
                    loudest = std::max (loudest, std::abs (locked.audio.getSample (ch, i)));
                    if (firstDifference < 0 && own.audio.getSample (ch, i) != locked.audio.getSample (ch, i))
                        firstDifference = i;
                }
            EXPECT_EQ (firstDifference, -1);
            EXPECT_GT (loudest, 0.001f); // the passage sounds (the pads rise slowly)
            ++compared;
        }
    }

    gChordSoundPreset = savedPreset;
    gMelodySoundPreset = savedPreset;
    EXPECT_GT (compared, 0);
}

} // namespace sorvane
