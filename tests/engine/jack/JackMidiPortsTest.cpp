// The program's JACK MIDI client against a stand-in for libjack: its JACK
// cycle and the program's audio callback run on two threads in turn, as two
// JACK clients' real-time threads do, and neither may touch the heap or
// lock a mutex; a server that stops and comes back gets the client back
// with its connections.

#include "engine/jack/JackMidiPorts.h"
#include "engine/support/AudioCallbackTestSupport.h"
#include "engine/support/RealTimeGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sorvane
{
namespace
{
using namespace test;
using M = juce::MidiMessage;

/** One JACK server with one client, as far as the ports use it. Its
    functions are plain C functions, so they reach it through `current`. */
struct FakeJack
{
    static constexpr std::uint32_t kFrames = 1024;

    struct Event
    {
        std::uint32_t time = 0;
        std::array<jack_midi_data_t, 3> bytes {};
        std::size_t size = 0;
    };

    FakeJack() { current = this; }
    ~FakeJack() { current = nullptr; }

    std::unique_ptr<JackLibrary> library() const
    {
        auto l = std::make_unique<JackLibrary>();
        l->clientOpen = open;
        l->clientClose = [] (jack_client_t*) { return 0; };
        l->portRegister = [] (jack_client_t*, const char* name, const char*, unsigned long, unsigned long)
        { return port (std::string (name) == "in" ? kIn : kOut); };
        l->setProcessCallback = [] (jack_client_t*, JackProcessCallback f, void* arg)
        {
            current->process = f;
            current->processArg = arg;
            return 0;
        };
        l->onInfoShutdown = [] (jack_client_t*, JackInfoShutdownCallback f, void* arg)
        {
            current->shutdown = f;
            current->shutdownArg = arg;
        };
        l->activate = [] (jack_client_t*) { return 0; };
        l->deactivate = [] (jack_client_t*) { return 0; };
        l->portGetBuffer = [] (jack_port_t* p, jack_nframes_t) -> void* { return p; };
        l->midiGetEventCount = [] (void* buffer) -> uint32_t { return buffer == port (kIn) ? current->inputCount : 0; };
        l->midiEventGet = [] (jack_midi_event_t* e, void*, uint32_t i)
        {
            auto& in = current->input[i];
            *e = { in.time, in.size, in.bytes.data() };
            return 0;
        };
        l->midiClearBuffer = [] (void*) { current->writtenCount = 0; };
        l->midiEventWrite = [] (void*, jack_nframes_t time, const jack_midi_data_t* data, size_t size)
        {
            auto& out = current->written[current->writtenCount++];
            out.time = time;
            out.size = size;
            std::copy (data, data + size, out.bytes.begin());
            return 0;
        };
        l->portName = [] (const jack_port_t* p) { return p == port (kIn) ? "Sorvane MIDI:in" : "Sorvane MIDI:out"; };
        l->portGetAllConnections = [] (const jack_client_t*, const jack_port_t* p) -> const char**
        {
            auto* f = current;
            return p == port (kIn) ? f->sources.data() : p == port (kOut) ? f->destinations.data() : f->audioDestinations.data();
        };
        l->getPorts = [] (jack_client_t*, const char* pattern, const char*, unsigned long) -> const char**
        { return std::string (pattern) == "^Sorvane:" ? current->audioPorts.data() : nullptr; };
        l->portByName = [] (jack_client_t*, const char* name)
        { return std::string (name) == "Sorvane:out_1" ? port (kAudioOut) : nullptr; };
        l->portFlags = [] (const jack_port_t* p) { return (int) (p == port (kIn) ? JackPortIsInput : JackPortIsOutput); };
        l->free = [] (void*) {};
        l->connect = [] (jack_client_t*, const char* from, const char* to)
        {
            const bool exists = current->ports.count (from) > 0 && current->ports.count (to) > 0;
            if (exists)
                current->connections.insert ({ from, to });
            return exists ? 0 : -1;
        };
        return l;
    }

    static jack_client_t* open (const char*, jack_options_t, jack_status_t*, ...)
    {
        return current->serverUp ? reinterpret_cast<jack_client_t*> (&current->serverUp) : nullptr;
    }

    /** Runs one cycle with these events at the input; what the output got is in `written`. */
    void cycle (const std::vector<Event>& events)
    {
        inputCount = 0;
        for (const auto& e : events)
            input[inputCount++] = e;
        const realtime::Watch watch;
        process (kFrames, processArg);
    }

    void stopServer()
    {
        serverUp = false;
        shutdown (JackServerError, "stopped", shutdownArg);
    }

    static constexpr int kIn = 0, kOut = 1, kAudioOut = 2;
    static jack_port_t* port (int which) { return reinterpret_cast<jack_port_t*> (&current->portHandles[(size_t) which]); }

    static inline FakeJack* current = nullptr;
    bool serverUp = true;
    std::array<char, 3> portHandles {};
    JackProcessCallback process = nullptr;
    void* processArg = nullptr;
    JackInfoShutdownCallback shutdown = nullptr;
    void* shutdownArg = nullptr;

    std::array<Event, 64> input;
    std::uint32_t inputCount = 0;
    std::array<Event, 256> written;
    std::size_t writtenCount = 0;

    std::vector<const char*> sources { nullptr }, destinations { nullptr }; // null-ended, as JACK's
    std::vector<const char*> audioPorts { "Sorvane:out_1", nullptr }, audioDestinations { nullptr }; // the program's audio client
    std::set<std::string> ports { "Sorvane MIDI:in", "Sorvane MIDI:out" };
    std::set<std::pair<std::string, std::string>> connections;
};

FakeJack::Event event (const M& m, std::uint32_t time)
{
    FakeJack::Event e;
    e.time = time;
    e.size = (std::size_t) m.getRawDataSize();
    std::copy (m.getRawData(), m.getRawData() + e.size, e.bytes.begin());
    return e;
}

// Notes played into the client's input pass through the program's callback
// and leave by its output a cycle later at the same offsets, while both
// threads keep off the heap and every mutex. The program's host buffer is
// JUCE's player's, never sized.
TEST (JackMidiPorts, bothRealTimeThreadsPassMidiThroughWithoutHeapOrLock)
{
    if (! realtime::seesHeapCalls())
        GTEST_SKIP() << "no way to count heap calls under this sanitizer";

    FakeJack jack;
    JackMidiPorts ports (jack.library());
    ASSERT_TRUE (ports.open ("Sorvane MIDI"));

    CallbackHarness h (Deliverable::program, 48000.0, (int) FakeJack::kFrames);
    setParameter (h.p, "outputMode", (float) CallbackHarness::kOutputMidiOnly);
    h.midi = juce::MidiBuffer();
    h.p.midiInputFeed = &ports;
    h.p.midiOutputTap = &ports;

    constexpr int kCycles = 300;
    std::vector<std::vector<FakeJack::Event>> sent (kCycles), received (kCycles);
    for (int c = 0; c < kCycles; ++c)
        for (int k = 0; k < c % 4; ++k)
        {
            const auto offset = (std::uint32_t) ((c * 131 + k * 300) % (int) FakeJack::kFrames);
            sent[(size_t) c].push_back (event (k % 2 == 0 ? M::noteOn (1, 40 + c % 40, (juce::uint8) 99) : M::noteOff (1, 40 + c % 40), offset));
        }
    for (auto& cycle : sent)
        std::sort (cycle.begin(), cycle.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });

    const long heapBefore = realtime::heapCalls(), locksBefore = realtime::lockCalls();
    std::atomic<int> turn { 0 }; // even: JACK's cycle; odd: the program's block
    std::thread jackThread ([&]
    {
        for (int c = 0; c < kCycles; ++c)
        {
            while (turn.load() != 2 * c)
                std::this_thread::yield();
            jack.cycle (sent[(size_t) c]);
            received[(size_t) c].assign (jack.written.begin(), jack.written.begin() + (long) jack.writtenCount);
            turn = 2 * c + 1;
        }
    });

    std::optional<realtime::Watch> audioWatch;
    h.beforeProcess = [&] { audioWatch.emplace(); };
    h.afterProcess = [&] { audioWatch.reset(); };
    for (int c = 0; c < kCycles; ++c)
    {
        while (turn.load() != 2 * c + 1)
            std::this_thread::yield();
        h.runBlock ((int) FakeJack::kFrames);
        turn = 2 * c + 2;
    }
    jackThread.join();

    EXPECT_EQ (realtime::heapCalls() - heapBefore, 0);
    if (realtime::seesLocks())
    {
        EXPECT_EQ (realtime::lockCalls() - locksBefore, 0);
    }

    int compared = 0;
    for (int c = 0; c + 1 < kCycles; ++c)
    {
        const auto& in = sent[(size_t) c];
        const auto& out = received[(size_t) c + 1];
        ASSERT_EQ (out.size(), in.size()) << "cycle " << c;
        for (size_t i = 0; i < in.size(); ++i, ++compared)
        {
            EXPECT_EQ (out[i].time, in[i].time) << "cycle " << c;
            EXPECT_EQ (out[i].bytes, in[i].bytes) << "cycle " << c;
        }
    }
    EXPECT_GT (compared, 400);
    EXPECT_EQ (ports.droppedIncoming() + ports.droppedOutgoing(), 0u);
    h.p.midiInputFeed = nullptr;
    h.p.midiOutputTap = nullptr;
}

// Each direction holds a fixed number of events: past it an event is
// dropped and counted, never waited for; what the reader leaves stays.
TEST (JackMidiPorts, aFullQueueDropsAndCountsWhatDoesNotFit)
{
    MidiEventQueue queue (3);
    const juce::uint8 note[] = { 0x90, 60, 100 };
    const juce::uint8 sysex[] = { 0xf0, 1, 2, 0xf7 };

    int queued = 0;
    for (int i = 0; i < 5; ++i)
        queued += queue.push (note, 3, i) ? 1 : 0;
    EXPECT_EQ (queued, 3);
    EXPECT_EQ (queue.dropped(), 2u);
    EXPECT_FALSE (queue.push (sysex, 4, 0)) << "too long for the queue, but not an overflow";
    EXPECT_EQ (queue.dropped(), 2u);

    std::vector<int> offsets;
    queue.popWhile ([&] (const MidiEventQueue::Event& e) { offsets.push_back (e.offset); return offsets.size() < 2; });
    EXPECT_EQ (offsets, (std::vector<int> { 0, 1 })) << "the refused event is handed over, not taken";
    offsets.clear();
    queue.popWhile ([&] (const MidiEventQueue::Event& e) { offsets.push_back (e.offset); return true; });
    EXPECT_EQ (offsets, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE (queue.push (note, 3, 9)) << "room again once read";
}

// MIDI that arrives while the block's buffer has no more room waits for the
// next block instead of growing it.
TEST (JackMidiPorts, incomingMidiWaitsForRoomInTheBlock)
{
    FakeJack jack;
    JackMidiPorts ports (jack.library());
    ASSERT_TRUE (ports.open ("Sorvane MIDI"));
    jack.cycle ({ event (M::noteOn (1, 60, (juce::uint8) 90), 10), event (M::noteOn (1, 64, (juce::uint8) 90), 20),
                  event (M::noteOn (1, 67, (juce::uint8) 90), 30) });

    const int oneEvent = MidiInputFeed::bytesInBuffer (3);
    juce::MidiBuffer block;
    ports.giveInto (block, 512, 2 * oneEvent);
    EXPECT_EQ (block.getNumEvents(), 2);
    block.clear();
    ports.giveInto (block, 512, 2 * oneEvent);
    ASSERT_EQ (block.getNumEvents(), 1);
    EXPECT_EQ ((*block.begin()).getMessage().getNoteNumber(), 67);
    EXPECT_EQ ((*block.begin()).samplePosition, 30);
}

// A server that stops shuts the client down; once a server runs again the
// client joins it under the same name and makes the connections it and the
// program's audio client had, those whose other client is back at once,
// the rest as their ports appear.
TEST (JackMidiPorts, aStoppedServerIsJoinedAgainWithTheConnections)
{
    FakeJack jack;
    JackMidiPorts ports (jack.library());
    ports.keepConnectionsOf ("Sorvane");
    ASSERT_TRUE (ports.open ("Sorvane MIDI"));
    jack.sources = { "keys:out", nullptr };
    jack.destinations = { "synth:in", "recorder:in", nullptr };
    jack.audioDestinations = { "mixer:in_1", nullptr };
    ports.keepConnections();

    jack.stopServer();
    EXPECT_TRUE (ports.serverStopped());
    EXPECT_FALSE (ports.rejoin()) << "no server yet";

    jack.serverUp = true;
    jack.sources = jack.destinations = jack.audioDestinations = { nullptr };
    jack.ports.insert ({ "keys:out", "synth:in", "Sorvane:out_1", "mixer:in_1" });
    ASSERT_TRUE (ports.rejoin());
    EXPECT_FALSE (ports.serverStopped());
    using Link = std::pair<std::string, std::string>;
    EXPECT_EQ (jack.connections, (std::set<Link> { { "keys:out", "Sorvane MIDI:in" }, { "Sorvane MIDI:out", "synth:in" },
                                                   { "Sorvane:out_1", "mixer:in_1" } }));
    EXPECT_EQ (ports.connectWaiting(), 1);

    jack.ports.insert ("recorder:in");
    EXPECT_EQ (ports.connectWaiting(), 0);
    EXPECT_EQ (jack.connections.count ({ "Sorvane MIDI:out", "recorder:in" }), 1u);
}

} // namespace
} // namespace sorvane
