// The program's own player between the audio device and the processor: what
// JUCE's AudioProcessorPlayer does (prepare on start, release on stop,
// device MIDI into the block, the device's channels), with no heap call and
// no lock on the audio thread.

#include "engine/processor/DevicePlayer.h"
#include "engine/support/PlainProcessor.h"
#include "engine/support/RealTimeGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane
{
namespace
{
// A device that only answers what the player asks before it starts.
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (double rate, int block, int ins, int outs)
        : AudioIODevice ("fake", "fake"), sampleRate (rate), blockSize (block)
    {
        inputs.setRange (0, ins, true);
        outputs.setRange (0, outs, true);
    }

    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double sampleRate;
    int blockSize;
    juce::BigInteger inputs, outputs;
};

// Stereo or mono out and no input, as the program; each block writes its
// number of MIDI events into every output sample and notes what it saw.
class StubProcessor : public test::PlainProcessor
{
public:
    StubProcessor() : PlainProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    struct Block
    {
        int samples, channels, events;
        juce::int64 time;
    };

    const juce::String getName() const override { return "stub"; }
    void prepareToPlay (double rate, int block) override { prepared.push_back ({ rate, block }); }
    void releaseResources() override { ++releases; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const auto position = getPlayHead() != nullptr ? getPlayHead()->getPosition() : juce::nullopt;
        blocks[(size_t) blockCount++ % blocks.size()] = { buffer.getNumSamples(), buffer.getNumChannels(), midi.getNumEvents(),
                                                          position.hasValue() ? position->getTimeInSamples().orFallback (-1) : -1 };
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), (float) midi.getNumEvents() + 0.5f, buffer.getNumSamples());
    }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return layouts.getMainInputChannels() == 0 && (out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono());
    }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    std::vector<std::pair<double, int>> prepared;
    int releases = 0;
    std::array<Block, 16> blocks {};
    int blockCount = 0;
};

// The device's side of one callback: its channels, filled with a mark.
struct DeviceBuffers
{
    DeviceBuffers (int ins, int outs, int samples) : in (ins, samples), out (outs, samples)
    {
        for (int c = 0; c < ins; ++c)
            juce::FloatVectorOperations::fill (in.getWritePointer (c), 9.0f, samples);
        for (int c = 0; c < outs; ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), 7.0f, samples);
    }

    void run (DevicePlayer& player)
    {
        player.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), in.getNumChannels(),
                                                 out.getArrayOfWritePointers(), out.getNumChannels(),
                                                 out.getNumSamples(), {});
    }

    juce::AudioBuffer<float> in, out;
};

TEST (DevicePlayer, PlaysTheProcessorIntoTheDevicesOutputsInBlocksOfTheAnnouncedSize)
{
    StubProcessor processor;
    DevicePlayer player (processor);
    FakeDevice device (48000.0, 64, 2, 3);
    player.audioDeviceAboutToStart (&device);

    ASSERT_EQ (processor.prepared.size(), 1u);
    EXPECT_EQ (processor.prepared[0], (std::pair { 48000.0, 64 }));
    // Three device outputs: the processor takes two, its stereo layout.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);

    // A device that hands more than it announced (JACK's buffer grown
    // behind JUCE's device) is played in pieces, the time running on.
    DeviceBuffers buffers (2, 3, 160);
    buffers.run (player);
    ASSERT_EQ (processor.blockCount, 3);
    const std::vector<std::pair<int, juce::int64>> expected { { 64, 0 }, { 64, 64 }, { 32, 128 } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (processor.blocks[i].samples, expected[i].first) << "piece " << i;
        EXPECT_EQ (processor.blocks[i].time, expected[i].second) << "piece " << i;
        EXPECT_EQ (processor.blocks[i].channels, 2) << "piece " << i;
    }
    for (int c = 0; c < 3; ++c)
        for (int s : { 0, 63, 64, 159 })
            EXPECT_EQ (buffers.out.getSample (c, s), c < 2 ? 0.5f : 0.0f) << "channel " << c << " sample " << s;
}

TEST (DevicePlayer, DeviceMidiReachesTheNextBlockOnce)
{
    StubProcessor processor;
    DevicePlayer player (processor);
    FakeDevice device (44100.0, 32, 0, 2);
    player.audioDeviceAboutToStart (&device);

    player.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    player.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (1, 60));
    // Longer than three bytes: not taken.
    const juce::uint8 sysex[] { 0x7e, 0x7f, 0x06, 0x01 };
    player.handleIncomingMidiMessage (nullptr, juce::MidiMessage::createSysExMessage (sysex, 4));

    DeviceBuffers buffers (0, 2, 64);
    buffers.run (player);
    ASSERT_EQ (processor.blockCount, 2);
    EXPECT_EQ (processor.blocks[0].events, 2);
    EXPECT_EQ (processor.blocks[1].events, 0); // the second piece of the same callback
    EXPECT_EQ (buffers.out.getSample (0, 0), 2.5f);

    buffers.run (player);
    EXPECT_EQ (processor.blocks[2].events, 0);
}

TEST (DevicePlayer, StopReleasesAndAStartWithAnotherSetupPreparesAgain)
{
    StubProcessor processor;
    DevicePlayer player (processor);

    // Not started: the device hears silence and the processor is not called.
    DeviceBuffers before (0, 2, 64);
    before.run (player);
    EXPECT_EQ (processor.blockCount, 0);
    EXPECT_EQ (before.out.getSample (1, 10), 0.0f);

    FakeDevice first (48000.0, 64, 0, 2);
    player.audioDeviceAboutToStart (&first);
    player.audioDeviceStopped();
    EXPECT_EQ (processor.releases, 1);
    EXPECT_EQ (processor.getPlayHead(), nullptr);

    // A mono device at another rate and size.
    FakeDevice second (96000.0, 128, 0, 1);
    player.audioDeviceAboutToStart (&second);
    ASSERT_EQ (processor.prepared.size(), 2u);
    EXPECT_EQ (processor.prepared[1], (std::pair { 96000.0, 128 }));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);

    DeviceBuffers after (0, 1, 128);
    after.run (player);
    EXPECT_EQ (processor.blocks[0].time, 0); // the time starts again
    EXPECT_EQ (after.out.getSample (0, 127), 0.5f);
}

TEST (DevicePlayer, TheAudioThreadNeitherAllocatesNorLocks)
{
    if (! test::realtime::seesHeapCalls() || ! test::realtime::seesLocks())
        GTEST_SKIP() << "this build cannot see heap calls or locks";

    StubProcessor processor;
    DevicePlayer player (processor);
    FakeDevice device (48000.0, 64, 2, 2);
    player.audioDeviceAboutToStart (&device);
    DeviceBuffers buffers (2, 2, 200);

    long heap = 0, locks = 0;
    for (int i = 0; i < 20; ++i)
    {
        player.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100));
        const auto heapBefore = test::realtime::heapCalls();
        const auto locksBefore = test::realtime::lockCalls();
        {
            const test::realtime::Watch watch;
            buffers.run (player);
        }
        heap += test::realtime::heapCalls() - heapBefore;
        locks += test::realtime::lockCalls() - locksBefore;
    }
    EXPECT_EQ (heap, 0);
    EXPECT_EQ (locks, 0);
    EXPECT_EQ (processor.blockCount, 80);
}
} // namespace
} // namespace sorvane
