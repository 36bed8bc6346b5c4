/*
 * Loads libjack at run time with dlopen and fills a JackLibrary table with function pointers
 * looked up by symbol name. load returns the table only when every symbol is found, and the handle
 * is closed when the table is destroyed. quietenMessages keeps a separate handle of its own and
 * installs message handlers that do nothing.
 */
#include "engine/jack/JackLibrary.h"

#include <dlfcn.h>

namespace sorvane
{
namespace
{
template <typename Function>
bool find (void* handle, Function& function, const char* name)
{
    // dlsym gives a void pointer, which is cast to the table's function pointer type; a missing
    // symbol leaves nullptr and returns false.
    function = reinterpret_cast<Function> (dlsym (handle, name));
    return function != nullptr;
}
} // namespace

std::unique_ptr<JackLibrary> JackLibrary::load()
{
    auto library = std::make_unique<JackLibrary>();
    // RTLD_LAZY resolves each function on its first call, and RTLD_LOCAL keeps libjack's symbols
    // out of the global namespace. A null handle returns nullptr, and the destructor then skips
    // dlclose.
    library->handle = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (library->handle == nullptr)
        return nullptr;

    auto& l = *library;
    // The && chain stops at the first missing symbol, and the whole table is then discarded, so a
    // partly filled table is never returned.
    const bool found = find (l.handle, l.clientOpen, "jack_client_open")
                    && find (l.handle, l.clientClose, "jack_client_close")
                    && find (l.handle, l.portRegister, "jack_port_register")
                    && find (l.handle, l.setProcessCallback, "jack_set_process_callback")
                    && find (l.handle, l.onInfoShutdown, "jack_on_info_shutdown")
                    && find (l.handle, l.activate, "jack_activate")
                    && find (l.handle, l.deactivate, "jack_deactivate")
                    && find (l.handle, l.portGetBuffer, "jack_port_get_buffer")
                    && find (l.handle, l.midiGetEventCount, "jack_midi_get_event_count")
                    && find (l.handle, l.midiEventGet, "jack_midi_event_get")
                    && find (l.handle, l.midiClearBuffer, "jack_midi_clear_buffer")
                    && find (l.handle, l.midiEventWrite, "jack_midi_event_write")
                    && find (l.handle, l.portName, "jack_port_name")
                    && find (l.handle, l.free, "jack_free")
                    && find (l.handle, l.connect, "jack_connect")
                    && find (l.handle, l.getPorts, "jack_get_ports")
                    && find (l.handle, l.portByName, "jack_port_by_name")
                    && find (l.handle, l.portFlags, "jack_port_flags")
                    && find (l.handle, l.portGetAllConnections, "jack_port_get_all_connections")
                    && find (l.handle, l.getBufferSize, "jack_get_buffer_size")
                    && find (l.handle, l.getSampleRate, "jack_get_sample_rate")
                    && find (l.handle, l.setPortConnectCallback, "jack_set_port_connect_callback")
                    && find (l.handle, l.setXRunCallback, "jack_set_xrun_callback")
                    && find (l.handle, l.portConnected, "jack_port_connected")
                    && find (l.handle, l.portGetLatencyRange, "jack_port_get_latency_range");
    // A conditional expression is not moved from implicitly, so the move is spelled out.
    return found ? std::move (library) : nullptr;
}

bool JackLibrary::quietenMessages()
{
    // Kept open: the handlers stay set in the library for the process's life.
    static void* const handle = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
    // The static keeps a failed open as well: later calls return false without trying again.
    if (handle == nullptr)
        return false;

    using SetMessageFunction = void (*) (void (*) (const char*));
    SetMessageFunction setError = nullptr, setInfo = nullptr;
    if (! find (handle, setError, "jack_set_error_function") || ! find (handle, setInfo, "jack_set_info_function"))
        return false;

    // Captureless lambdas convert to the plain function pointers these setters take, and their
    // empty bodies drop each message.
    setError ([] (const char*) {});
    setInfo ([] (const char*) {});
    return true;
}

JackLibrary::~JackLibrary()
{
    // The handle is null when the table was filled by hand instead of by load.
    if (handle != nullptr)
        dlclose (handle);
}

} // namespace sorvane
