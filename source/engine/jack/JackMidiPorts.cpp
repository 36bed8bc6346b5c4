#include "engine/jack/JackMidiPorts.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>

namespace sorvane
{

/** The libjack functions these ports use, looked up when the library opens. */
struct JackMidiPorts::Library
{
    using ClientOpen = jack_client_t* (*) (const char*, jack_options_t, jack_status_t*, ...);
    using ClientClose = int (*) (jack_client_t*);
    using PortRegister = jack_port_t* (*) (jack_client_t*, const char*, const char*, unsigned long, unsigned long);
    using SetProcessCallback = int (*) (jack_client_t*, JackProcessCallback, void*);
    using Activate = int (*) (jack_client_t*);
    using PortGetBuffer = void* (*) (jack_port_t*, jack_nframes_t);
    using MidiGetEventCount = uint32_t (*) (void*);
    using MidiEventGet = int (*) (jack_midi_event_t*, void*, uint32_t);
    using MidiClearBuffer = void (*) (void*);
    using MidiEventWrite = int (*) (void*, jack_nframes_t, const jack_midi_data_t*, size_t);
    using PortName = const char* (*) (const jack_port_t*);
    using PortGetConnections = const char** (*) (const jack_port_t*);
    using Free = void (*) (void*);
    using Connect = int (*) (jack_client_t*, const char*, const char*);

    static std::unique_ptr<Library> load()
    {
        auto library = std::make_unique<Library>();
        library->handle = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (library->handle == nullptr)
            return nullptr;

        const bool found = library->find (library->clientOpen, "jack_client_open")
                        && library->find (library->clientClose, "jack_client_close")
                        && library->find (library->portRegister, "jack_port_register")
                        && library->find (library->setProcessCallback, "jack_set_process_callback")
                        && library->find (library->activate, "jack_activate")
                        && library->find (library->deactivate, "jack_deactivate")
                        && library->find (library->portGetBuffer, "jack_port_get_buffer")
                        && library->find (library->midiGetEventCount, "jack_midi_get_event_count")
                        && library->find (library->midiEventGet, "jack_midi_event_get")
                        && library->find (library->midiClearBuffer, "jack_midi_clear_buffer")
                        && library->find (library->midiEventWrite, "jack_midi_event_write")
                        && library->find (library->portName, "jack_port_name")
                        && library->find (library->portGetConnections, "jack_port_get_connections")
                        && library->find (library->free, "jack_free")
                        && library->find (library->connect, "jack_connect");
        return found ? std::move (library) : nullptr;
    }

    ~Library()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    template <typename Function>
    bool find (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (dlsym (handle, name));
        return function != nullptr;
    }

    void* handle = nullptr;
    ClientOpen clientOpen = nullptr;
    ClientClose clientClose = nullptr;
    PortRegister portRegister = nullptr;
    SetProcessCallback setProcessCallback = nullptr;
    Activate activate = nullptr;
    Activate deactivate = nullptr;
    PortGetBuffer portGetBuffer = nullptr;
    MidiGetEventCount midiGetEventCount = nullptr;
    MidiEventGet midiEventGet = nullptr;
    MidiClearBuffer midiClearBuffer = nullptr;
    MidiEventWrite midiEventWrite = nullptr;
    PortName portName = nullptr;
    PortGetConnections portGetConnections = nullptr;
    Free free = nullptr;
    Connect connect = nullptr;
};

JackMidiPorts::JackMidiPorts (Receiver onIncoming) : receiver (std::move (onIncoming)) {}

JackMidiPorts::~JackMidiPorts() { close(); }

bool JackMidiPorts::open (const juce::String& clientName)
{
    if (isOpen())
        return true;

    if (library == nullptr)
        library = Library::load();
    if (library == nullptr)
        return false;

    jack_status_t status {};
    auto* c = library->clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);
    if (c == nullptr)
        return false;

    auto* in = library->portRegister (c, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    auto* out = library->portRegister (c, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (in == nullptr || out == nullptr || library->setProcessCallback (c, processCallback, this) != 0)
    {
        library->clientClose (c);
        return false;
    }

    client = c;
    name = clientName;
    inPort = in;
    outPort = out;
    // What the program sent while the ports were closed is not sent late.
    queue.reset();
    running = true;
    if (library->activate (c) != 0)
    {
        close();
        return false;
    }
    return true;
}

void JackMidiPorts::close()
{
    if (client == nullptr)
        return;

    running = false;
    auto* c = static_cast<jack_client_t*> (client);
    library->deactivate (c);
    library->clientClose (c);
    client = inPort = outPort = nullptr;
}

juce::StringArray JackMidiPorts::connectionsOf (void* port) const
{
    juce::StringArray names;
    if (const auto** connections = library->portGetConnections (static_cast<jack_port_t*> (port)))
    {
        for (auto** c = connections; *c != nullptr; ++c)
            names.add (juce::String::fromUTF8 (*c));
        library->free (static_cast<void*> (connections));
    }
    return names;
}

bool JackMidiPorts::reopen()
{
    if (! isOpen())
        return false;

    const auto sources = connectionsOf (inPort);
    const auto destinations = connectionsOf (outPort);
    const auto clientName = name;
    close();
    if (! open (clientName))
        return false;

    auto* c = static_cast<jack_client_t*> (client);
    const auto in = juce::String::fromUTF8 (library->portName (static_cast<jack_port_t*> (inPort)));
    const auto out = juce::String::fromUTF8 (library->portName (static_cast<jack_port_t*> (outPort)));
    for (const auto& source : sources)
        library->connect (c, source.toRawUTF8(), in.toRawUTF8());
    for (const auto& destination : destinations)
        library->connect (c, out.toRawUTF8(), destination.toRawUTF8());
    return true;
}

void JackMidiPorts::take (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (! running.load())
        return;

    for (const auto metadata : midi)
    {
        // Channel and system messages; a system exclusive message does not fit and is left out.
        if (metadata.numBytes < 1 || metadata.numBytes > 3 || metadata.samplePosition >= numSamples)
            continue;

        const auto scope = queue.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return; // full: JACK has stopped reading

        auto& event = events[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        event.size = (juce::uint8) metadata.numBytes;
        std::copy (metadata.data, metadata.data + metadata.numBytes, event.bytes.begin());
        event.offset = juce::jmax (0, metadata.samplePosition);
    }
}

int JackMidiPorts::processCallback (std::uint32_t numFrames, void* self)
{
    static_cast<JackMidiPorts*> (self)->process (numFrames);
    return 0;
}

void JackMidiPorts::process (std::uint32_t numFrames) noexcept
{
    cycleCount.fetch_add (1, std::memory_order_relaxed);
    auto& jack = *library;

    if (auto* in = jack.portGetBuffer (static_cast<jack_port_t*> (inPort), numFrames); in != nullptr && receiver != nullptr)
    {
        const auto count = jack.midiGetEventCount (in);
        const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
        for (uint32_t i = 0; i < count; ++i)
        {
            jack_midi_event_t event {};
            if (jack.midiEventGet (&event, in, i) == 0 && event.size > 0)
            {
                juce::MidiMessage message (event.buffer, (int) event.size, now);
                receiver (message);
            }
        }
    }

    auto* out = jack.portGetBuffer (static_cast<jack_port_t*> (outPort), numFrames);
    if (out == nullptr || numFrames == 0)
        return;

    jack.midiClearBuffer (out);

    // Events of two of the program's blocks may meet in one cycle: times never go back.
    jack_nframes_t last = 0;
    const auto ready = queue.getNumReady();
    const auto scope = queue.read (ready);
    const auto send = [&] (int start, int size)
    {
        for (int i = start; i < start + size; ++i)
        {
            const auto& event = events[(size_t) i];
            const auto frame = juce::jlimit ((jack_nframes_t) last, numFrames - 1, (jack_nframes_t) event.offset);
            if (jack.midiEventWrite (out, frame, event.bytes.data(), event.size) == 0)
                last = frame;
        }
    };
    send (scope.startIndex1, scope.blockSize1);
    send (scope.startIndex2, scope.blockSize2);
}

} // namespace sorvane
