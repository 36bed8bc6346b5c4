#pragma once

#include "engine/jack/JackLibrary.h"
#include "engine/jack/MidiEventQueue.h"
#include "engine/processor/MidiInputFeed.h"
#include "engine/processor/MidiOutputTap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sorvane
{

/** The program's MIDI in a JACK graph: a JACK client with a MIDI input port
    "in" and a MIDI output port "out". The program's JACK audio device
    carries audio only, and JUCE's MIDI devices are ALSA's, which a JACK
    graph (PipeWire's included) may not see.

    This client and the audio device's client each run on a real-time thread of
    their own; they meet only in two lock-free queues, sized when the ports
    are made. The output port sends what the processor's blocks send (through
    the MidiOutputTap), one JACK cycle later at the same sample offsets; what
    arrives at the input joins the processor's next block (through the
    MidiInputFeed) at the offsets it arrived at. A full queue drops events and
    counts them. Open, close, rejoin and the connection calls belong to the
    message thread. */
class JackMidiPorts final : public MidiOutputTap,
                            public MidiInputFeed
{
public:
    /** Events each direction holds between two cycles: far more than a
        cycle of a busy MIDI stream. */
    static constexpr int kQueueCapacity = 4096;

    /** Opens libjack itself on the first open. */
    JackMidiPorts();
    /** Uses the given functions (tests). */
    explicit JackMidiPorts (std::unique_ptr<JackLibrary>);
    ~JackMidiPorts() override;

    /** Joins the running JACK server as a client of the given name; false
        when libjack is missing or no server runs (a server is never started). */
    bool open (const juce::String& clientName);
    void close();
    bool isOpen() const noexcept { return client != nullptr; }

    /** The server shut this client down (it stopped, or threw the client
        out): the ports are dead until rejoin. */
    bool serverStopped() const noexcept { return shutDown.load(); }

    /** Closes the client and opens it again under the same name, with the
        connections its ports have now; false when it could not open again. */
    bool reopen();

    /** Also keeps the connections of every port of this other client of
        the program (its audio, whose device opens again without them). */
    void keepConnectionsOf (const juce::String& otherClientName) { companion = otherClientName; }

    /** Keeps the connections the ports (and the other client's) have now, for rejoin. */
    void keepConnections();

    /** Opens the client again under its last name after the server stopped
        and makes the kept connections whose ports exist; the rest wait for
        connectWaiting. False while no server runs. */
    bool rejoin();

    /** Makes the kept connections that are still missing; returns how many
        still wait (a port of theirs does not exist yet). */
    int connectWaiting();
    void forgetWaiting() { waiting.clear(); }

    /** How many JACK cycles have run this client since it was made. */
    std::uint64_t cycles() const noexcept { return cycleCount.load (std::memory_order_relaxed); }

    /** Events dropped because a queue was full. */
    std::uint64_t droppedIncoming() const noexcept { return incoming.dropped(); }
    std::uint64_t droppedOutgoing() const noexcept { return outgoing.dropped(); }

    // Audio thread of the program.
    void take (const juce::MidiBuffer& midi, int numSamples) noexcept override;
    void giveInto (juce::MidiBuffer& midi, int numSamples, int maxBytes) noexcept override;

private:
    static int processCallback (std::uint32_t numFrames, void* self);
    static void shutdownCallback (jack_status_t, const char* reason, void* self);
    void process (std::uint32_t numFrames) noexcept;

    /** A connection, from an output port to an input port. */
    using Link = std::pair<juce::String, juce::String>;

    std::vector<Link> currentLinks() const;
    void addLinks (std::vector<Link>& links, jack_port_t* port, const juce::String& portName) const;

    std::unique_ptr<JackLibrary> library;
    juce::String name;
    jack_client_t* client = nullptr;
    jack_port_t* inPort = nullptr;
    jack_port_t* outPort = nullptr;
    std::atomic<bool> running { false };
    std::atomic<bool> shutDown { false };
    std::atomic<std::uint64_t> cycleCount { 0 };

    MidiEventQueue incoming { kQueueCapacity }; // this client's cycle -> the program's audio callback
    MidiEventQueue outgoing { kQueueCapacity }; // the program's audio callback -> this client's cycle

    juce::String companion;              // message thread
    std::vector<Link> kept, waiting;     // message thread

    JUCE_DECLARE_NON_COPYABLE (JackMidiPorts)
};

} // namespace sorvane
