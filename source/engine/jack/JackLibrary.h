#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <memory>

namespace sorvane
{

/** The libjack functions the program's JACK clients (its audio device and
    its MIDI ports) use. libjack is opened at run time, so the program runs
    without it; tests fill the table with stand-ins instead. */
struct JackLibrary
{
    using ClientOpen = jack_client_t* (*) (const char*, jack_options_t, jack_status_t*, ...);
    using ClientCall = int (*) (jack_client_t*);
    using PortRegister = jack_port_t* (*) (jack_client_t*, const char*, const char*, unsigned long, unsigned long);
    using SetProcessCallback = int (*) (jack_client_t*, JackProcessCallback, void*);
    using OnInfoShutdown = void (*) (jack_client_t*, JackInfoShutdownCallback, void*);
    using PortGetBuffer = void* (*) (jack_port_t*, jack_nframes_t);
    using MidiGetEventCount = uint32_t (*) (void*);
    using MidiEventGet = int (*) (jack_midi_event_t*, void*, uint32_t);
    using MidiClearBuffer = void (*) (void*);
    using MidiEventWrite = int (*) (void*, jack_nframes_t, const jack_midi_data_t*, size_t);
    using PortName = const char* (*) (const jack_port_t*);
    using Free = void (*) (void*);
    using Connect = int (*) (jack_client_t*, const char*, const char*);
    using GetPorts = const char** (*) (jack_client_t*, const char*, const char*, unsigned long);
    using PortByName = jack_port_t* (*) (jack_client_t*, const char*);
    using PortFlags = int (*) (const jack_port_t*);
    using PortGetAllConnections = const char** (*) (const jack_client_t*, const jack_port_t*);
    using ClientFrames = jack_nframes_t (*) (jack_client_t*);
    using SetPortConnectCallback = int (*) (jack_client_t*, JackPortConnectCallback, void*);
    using SetXRunCallback = int (*) (jack_client_t*, JackXRunCallback, void*);
    using PortConnected = int (*) (const jack_port_t*);
    using PortGetLatencyRange = void (*) (jack_port_t*, jack_latency_callback_mode_t, jack_latency_range_t*);

    /** libjack.so.0 with every function found, or nullptr. */
    static std::unique_ptr<JackLibrary> load();

    /** Keeps libjack's error and information messages, which it prints for
        every failed try to reach a server, off the standard error stream:
        the program tries twice a second while it waits for a server. False
        when libjack is not installed. */
    static bool quietenMessages();

    JackLibrary() = default;
    ~JackLibrary();

    void* handle = nullptr; // dlopen's, closed with the table
    ClientOpen clientOpen = nullptr;
    ClientCall clientClose = nullptr;
    PortRegister portRegister = nullptr;
    SetProcessCallback setProcessCallback = nullptr;
    OnInfoShutdown onInfoShutdown = nullptr;
    ClientCall activate = nullptr;
    ClientCall deactivate = nullptr;
    PortGetBuffer portGetBuffer = nullptr;
    MidiGetEventCount midiGetEventCount = nullptr;
    MidiEventGet midiEventGet = nullptr;
    MidiClearBuffer midiClearBuffer = nullptr;
    MidiEventWrite midiEventWrite = nullptr;
    PortName portName = nullptr;
    Free free = nullptr;
    Connect connect = nullptr;
    GetPorts getPorts = nullptr;
    PortByName portByName = nullptr;
    PortFlags portFlags = nullptr;
    PortGetAllConnections portGetAllConnections = nullptr;
    ClientFrames getBufferSize = nullptr;
    ClientFrames getSampleRate = nullptr;
    SetPortConnectCallback setPortConnectCallback = nullptr;
    SetXRunCallback setXRunCallback = nullptr;
    PortConnected portConnected = nullptr;
    PortGetLatencyRange portGetLatencyRange = nullptr;

    JackLibrary (const JackLibrary&) = delete;
    JackLibrary& operator= (const JackLibrary&) = delete;
};

} // namespace sorvane
