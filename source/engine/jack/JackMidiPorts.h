#pragma once

#include "engine/processor/MidiOutputTap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace sorvane
{

/** The program's MIDI in a JACK graph: a JACK client with a MIDI input port
    "in" and a MIDI output port "out". JUCE's JACK device carries audio only,
    and its MIDI devices are ALSA's, which a JACK graph (PipeWire's included)
    may not see.

    The output port sends what the processor's blocks send (through the
    MidiOutputTap), one JACK cycle later at the same sample offsets; what
    arrives at the input goes to the receiver, on JACK's thread. libjack is
    opened at run time, as JUCE opens it for audio, so the program runs
    without it. */
class JackMidiPorts final : public MidiOutputTap
{
public:
    using Receiver = std::function<void (const juce::MidiMessage&)>;

    explicit JackMidiPorts (Receiver onIncoming);
    ~JackMidiPorts() override;

    /** Joins the running JACK server as a client of the given name; false
        when libjack is missing or no server runs (a server is never started). */
    bool open (const juce::String& clientName);
    void close();
    bool isOpen() const noexcept { return client != nullptr; }

    /** Closes the client and opens it again under the same name, with the
        connections its ports had; false when it could not open again. */
    bool reopen();

    /** How many JACK cycles have run this client since it was made. */
    std::uint64_t cycles() const noexcept { return cycleCount.load (std::memory_order_relaxed); }

    void take (const juce::MidiBuffer& midi, int numSamples) noexcept override;

private:
    struct Library;

    struct Event
    {
        std::array<juce::uint8, 3> bytes {};
        juce::uint8 size = 0;
        int offset = 0;
    };

    static int processCallback (std::uint32_t numFrames, void* self);
    void process (std::uint32_t numFrames) noexcept;

    juce::StringArray connectionsOf (void* port) const;

    Receiver receiver;
    std::unique_ptr<Library> library;
    juce::String name;
    void* client = nullptr; // jack_client_t
    void* inPort = nullptr; // jack_port_t
    void* outPort = nullptr;
    std::atomic<bool> running { false };
    std::atomic<std::uint64_t> cycleCount { 0 };

    // From the program's audio callback to the JACK cycle of this client.
    static constexpr int kQueueSize = 4096;
    juce::AbstractFifo queue { kQueueSize };
    std::array<Event, kQueueSize> events;

    JUCE_DECLARE_NON_COPYABLE (JackMidiPorts)
};

} // namespace sorvane
