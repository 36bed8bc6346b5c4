// The program's JACK audio device against a stand-in for libjack: the
// clients it offers, the ports it registers and connects, the buffers its
// cycle hands the callback (without heap or lock), start and stop, playing a
// callback directly, and a server that shuts the client down.

#include "engine/jack/JackAudioDevice.h"
#include "engine/support/RealTimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sorvane
{
namespace
{
using namespace test;

/** One JACK server, as far as the device uses it. Its functions are plain C
    functions, so they reach it through `current`. Port handles are indexes
    into `ports`, plus one (never null). */
struct FakeAudioServer
{
    static constexpr jack_nframes_t kFrames = 64;

    struct Port
    {
        std::string name;
        bool audio = true;
        unsigned long flags = 0;
        std::vector<float> buffer = std::vector<float> (kFrames, 0.0f);
    };

    FakeAudioServer()
    {
        current = this;
        // A server's own ports, and a client with MIDI only, which is no audio device.
        for (const auto* name : { "system:capture_1", "system:capture_2" })
            ports.push_back ({ name, true, JackPortIsOutput });
        for (const auto* name : { "system:playback_1", "system:playback_2" })
            ports.push_back ({ name, true, JackPortIsInput });
        ports.push_back ({ "keys:out", false, JackPortIsOutput });
    }
    ~FakeAudioServer() { current = nullptr; }

    static std::unique_ptr<JackLibrary> library()
    {
        auto l = std::make_unique<JackLibrary>();
        l->clientOpen = open;
        l->clientClose = [] (jack_client_t*) { ++current->closes; return 0; };
        l->portRegister = [] (jack_client_t*, const char* name, const char*, unsigned long flags, unsigned long)
        {
            current->registered.push_back (name);
            current->ports.push_back ({ current->clientName + ":" + name, true, flags });
            return handle (current->ports.size() - 1);
        };
        l->setProcessCallback = [] (jack_client_t*, JackProcessCallback f, void* arg)
        {
            current->process = f;
            current->processArg = arg;
            return 0;
        };
        l->setXRunCallback = [] (jack_client_t*, JackXRunCallback f, void* arg)
        {
            current->xrun = f;
            current->xrunArg = arg;
            return 0;
        };
        l->setPortConnectCallback = [] (jack_client_t*, JackPortConnectCallback, void*) { return 0; };
        l->onInfoShutdown = [] (jack_client_t*, JackInfoShutdownCallback f, void* arg)
        {
            current->shutdown = f;
            current->shutdownArg = arg;
        };
        l->activate = [] (jack_client_t*) { current->active = true; return 0; };
        l->deactivate = [] (jack_client_t*) { current->active = false; ++current->deactivations; return 0; };
        l->getBufferSize = [] (jack_client_t*) { return kFrames; };
        l->getSampleRate = [] (jack_client_t*) { return (jack_nframes_t) 48000; };
        l->portGetBuffer = [] (jack_port_t* p, jack_nframes_t) -> void* { return current->port (p).buffer.data(); };
        l->portName = [] (const jack_port_t* p) { return current->port (p).name.c_str(); };
        l->portConnected = [] (const jack_port_t* p)
        {
            int count = 0;
            for (const auto& link : current->connections)
                count += (link.first == current->port (p).name || link.second == current->port (p).name) ? 1 : 0;
            return count;
        };
        l->portGetLatencyRange = [] (jack_port_t*, jack_latency_callback_mode_t, jack_latency_range_t* range) { *range = { 64, 128 }; };
        l->getPorts = [] (jack_client_t*, const char*, const char* type, unsigned long flags) -> const char**
        {
            auto& list = current->listed;
            list.clear();
            for (const auto& p : current->ports)
                if ((p.flags & flags) != 0 && (type == nullptr || p.audio))
                    list.push_back (p.name.c_str());
            list.push_back (nullptr);
            return list.data();
        };
        l->free = [] (void*) {};
        l->connect = [] (jack_client_t*, const char* from, const char* to)
        {
            current->connections.insert ({ from, to });
            return 0;
        };
        return l;
    }

    static jack_client_t* open (const char* name, jack_options_t, jack_status_t*, ...)
    {
        if (! current->serverUp)
            return nullptr;
        current->opened.push_back (name);
        current->clientName = name;
        return reinterpret_cast<jack_client_t*> (&current->serverUp);
    }

    static jack_port_t* handle (size_t index) { return reinterpret_cast<jack_port_t*> (index + 1); }
    Port& port (const jack_port_t* p) { return ports[(size_t) reinterpret_cast<std::uintptr_t> (p) - 1]; }
    Port& port (const std::string& name)
    {
        for (auto& p : ports)
            if (p.name == name)
                return p;
        throw std::runtime_error ("no port " + name);
    }

    /** One JACK cycle, watched for heap calls and locks. */
    void cycle()
    {
        const realtime::Watch watch;
        process (kFrames, processArg);
    }

    void stopServer()
    {
        serverUp = false;
        shutdown (JackServerError, "stopped", shutdownArg);
    }

    static inline FakeAudioServer* current = nullptr;
    bool serverUp = true;
    bool active = false;
    int closes = 0, deactivations = 0;
    std::string clientName;
    std::vector<std::string> opened, registered;
    std::vector<Port> ports;
    std::vector<const char*> listed;
    std::set<std::pair<std::string, std::string>> connections;
    JackProcessCallback process = nullptr;
    void* processArg = nullptr;
    JackXRunCallback xrun = nullptr;
    void* xrunArg = nullptr;
    JackInfoShutdownCallback shutdown = nullptr;
    void* shutdownArg = nullptr;
};

/** Doubles its input into its outputs, adds 1, and counts what it is told. */
struct RecordingCallback : juce::AudioIODeviceCallback
{
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        ++starts;
        channelsAtStart = device->getActiveOutputChannels().countNumberOfSetBits();
    }
    void audioDeviceStopped() override { ++stops; }
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        ++blocks;
        ins = numInputs;
        outs = numOutputs;
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = 1.0f + (numInputs > 0 ? 2.0f * inputs[c % numInputs][i] : 0.0f);
    }

    int starts = 0, stops = 0, blocks = 0, ins = 0, outs = 0, channelsAtStart = 0;
};

struct JackAudioDeviceFixture : ::testing::Test
{
    /** The type scanned, and a device of it on the server's own ports. */
    std::unique_ptr<JackAudioDevice> openDevice (const juce::String& input = "system")
    {
        type.scanForDevices();
        std::unique_ptr<JackAudioDevice> device (dynamic_cast<JackAudioDevice*> (type.createDevice ("system", input)));
        if (device != nullptr)
            device->open (input.isEmpty() ? juce::BigInteger() : juce::BigInteger (0b11), juce::BigInteger (0b11), 48000.0, 64);
        return device;
    }

    FakeAudioServer jack;
    JackAudioDeviceType type { "Sorvane", [] { return FakeAudioServer::library(); } };
};

// Clients with audio ports are the devices (inputs: those with outputs);
// the program's own client and a client with MIDI only are not. A device
// registers a port per channel of its clients, named as JUCE's device names
// them, and connects the chosen ones.
TEST_F (JackAudioDeviceFixture, offersTheServersAudioClientsAndRegistersAndConnectsAPortPerChannel)
{
    jack.ports.push_back ({ "Sorvane:out_1", true, JackPortIsOutput });
    type.scanForDevices();
    EXPECT_EQ (type.getDeviceNames (false), juce::StringArray ("system"));
    EXPECT_EQ (type.getDeviceNames (true), juce::StringArray ("system"));
    EXPECT_EQ (type.getTypeName(), "JACK");
    EXPECT_EQ (jack.closes, 1) << "the probe client is closed after the scan";
    jack.ports.pop_back();

    auto device = openDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getOutputChannelNames(), juce::StringArray ({ "playback_1", "playback_2" }));
    EXPECT_EQ (jack.registered, (std::vector<std::string> { "in_1", "in_2", "out_1", "out_2" }));
    EXPECT_EQ (jack.clientName, "Sorvane");
    EXPECT_EQ (jack.connections, (std::set<std::pair<std::string, std::string>> {
                                     { "system:capture_1", "Sorvane:in_1" }, { "system:capture_2", "Sorvane:in_2" },
                                     { "Sorvane:out_1", "system:playback_1" }, { "Sorvane:out_2", "system:playback_2" } }));
    EXPECT_TRUE (device->isOpen());
    EXPECT_TRUE (jack.active);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 64);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getOutputLatencyInSamples(), 128);
    EXPECT_EQ (type.getIndexOfDevice (device.get(), false), 0);
}

// The started callback gets the active ports' buffers, inputs and outputs,
// in every cycle, with neither heap nor lock; before it starts and after it
// stops the cycle writes silence and calls nothing.
TEST_F (JackAudioDeviceFixture, aStartedCallbackPlaysTheJackBuffersWithoutHeapOrLock)
{
    if (! realtime::seesHeapCalls())
        GTEST_SKIP() << "no way to count heap calls under this sanitizer";

    RecordingCallback recorder;
    auto device = openDevice();
    ASSERT_NE (device, nullptr);
    auto& in = jack.port ("Sorvane:in_2").buffer;
    auto& out = jack.port ("Sorvane:out_2").buffer;

    std::fill (out.begin(), out.end(), 9.0f);
    jack.cycle();
    EXPECT_EQ (out[5], 0.0f) << "silence before a callback starts";

    device->start (&recorder);
    EXPECT_EQ (recorder.starts, 1);
    EXPECT_EQ (recorder.channelsAtStart, 2);
    EXPECT_TRUE (device->isPlaying());

    const long heapBefore = realtime::heapCalls(), locksBefore = realtime::lockCalls();
    for (int c = 0; c < 100; ++c)
    {
        in[7] = (float) c;
        jack.cycle();
        ASSERT_EQ (out[7], 1.0f + 2.0f * (float) c) << "cycle " << c;
    }
    EXPECT_EQ (realtime::heapCalls() - heapBefore, 0);
    if (realtime::seesLocks())
    {
        EXPECT_EQ (realtime::lockCalls() - locksBefore, 0);
    }
    EXPECT_EQ (recorder.blocks, 100);
    EXPECT_EQ (recorder.ins, 2);
    EXPECT_EQ (recorder.outs, 2);

    device->stop();
    EXPECT_EQ (recorder.stops, 1);
    EXPECT_FALSE (device->isPlaying());
    jack.cycle();
    EXPECT_EQ (recorder.blocks, 100);
    EXPECT_EQ (out[7], 0.0f);

    jack.xrun (jack.xrunArg);
    EXPECT_EQ (device->getXRunCount(), 1);
    device->close();
    EXPECT_FALSE (jack.active);
}

// A callback played directly takes the blocks of the one the device was
// started with (the device manager's), only while the device is started;
// cleared, the blocks go back to the started one.
TEST_F (JackAudioDeviceFixture, aCallbackPlayedDirectlyTakesTheBlocksWhileTheDeviceIsStarted)
{
    RecordingCallback manager, player; // outlive the device, which stops with them
    auto device = openDevice ({});
    ASSERT_NE (device, nullptr);
    type.playDirectly (&player);
    jack.cycle();
    EXPECT_EQ (player.blocks, 0) << "not started yet";

    device->start (&manager);
    for (int c = 0; c < 3; ++c)
        jack.cycle();
    EXPECT_EQ (player.blocks, 3);
    EXPECT_EQ (manager.blocks, 0);
    EXPECT_EQ (player.ins, 0);
    EXPECT_EQ (jack.port ("Sorvane:out_1").buffer[0], 1.0f);

    type.playDirectly (nullptr);
    jack.cycle();
    EXPECT_EQ (manager.blocks, 1);
    EXPECT_EQ (player.blocks, 3);
    EXPECT_EQ (player.starts + player.stops, 0) << "starting and stopping stay with the started callback";
}

// A server that stops shuts the client down: the device then says it is
// neither open nor playing, stops its callback when asked, and never calls
// the dead client again (libjack has let go of it).
TEST_F (JackAudioDeviceFixture, aServerThatShutsTheClientDownLeavesTheDeviceStopped)
{
    RecordingCallback recorder;
    auto device = openDevice();
    ASSERT_NE (device, nullptr);
    device->start (&recorder);
    const auto closesBefore = jack.closes;

    jack.stopServer();
    EXPECT_TRUE (device->serverStopped());
    EXPECT_FALSE (device->isOpen());
    EXPECT_FALSE (device->isPlaying());
    EXPECT_EQ (device->getCurrentSampleRate(), 0.0);

    device->stop();
    EXPECT_EQ (recorder.stops, 1);
    device.reset();
    EXPECT_EQ (jack.deactivations, 0);
    EXPECT_EQ (jack.closes, closesBefore);

    type.scanForDevices();
    EXPECT_TRUE (type.getDeviceNames (false).isEmpty()) << "no server: no devices";
    EXPECT_EQ (type.createDevice ("system", {}), nullptr);
}

// The hand-over waits out a cycle that still reads the old pointer, and
// only that: with no cycle under way it returns at once.
TEST (CycleHandOver, anExchangeWaitsForTheCycleThatReadsTheOldPointer)
{
    int first = 1, second = 2;
    CycleHandOver<int> handOver (&first);
    EXPECT_EQ (handOver.exchange (&second), &first);

    std::atomic<bool> exchanged { false };
    std::thread writer;
    {
        const CycleHandOver<int>::Reading reading (handOver);
        EXPECT_EQ (reading.get(), &second);
        writer = std::thread ([&] { handOver.exchange (&first); exchanged = true; });
        while (handOver.peek() != &first)
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_FALSE (exchanged.load()) << "returned while the cycle still read the old pointer";
        EXPECT_EQ (reading.get(), &second);
    }
    writer.join();
    EXPECT_TRUE (exchanged.load());
    const CycleHandOver<int>::Reading next (handOver);
    EXPECT_EQ (next.get(), &first);
}

} // namespace
} // namespace sorvane
