/*
 * Implements a JUCE audio device and device type on top of a JACK client, reaching libjack only
 * through a JackLibrary function table. The type scans the server with a short-lived probe client:
 * clients with output ports become input devices, and clients with input ports become output
 * devices. createDevice then opens one client per device, with an in_N or out_N port for each port
 * of the chosen clients. open activates that client, connects the chosen channels and works out
 * which ports are really connected. Each change of callback or active ports is published as a
 * Routing through a CycleHandOver, which process reads once per cycle. JACK's own threads only
 * count xruns, set a flag or post an async update.
 */
#include "engine/jack/JackAudioDevice.h"

#include <cstring>

namespace sorvane
{

namespace
{
/** Every audio port of the server with the given direction, as full names. */
juce::StringArray audioPorts (const JackLibrary& jack, jack_client_t* client, unsigned long flags)
{
    // A null result from getPorts means no matching port and leaves the list empty; a non-null
    // array ends with a null entry and goes back to libjack's own free.
    juce::StringArray names;
    if (const auto** ports = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.add (juce::String::fromUTF8 (*port));
        jack.free (static_cast<void*> (ports));
    }
    return names;
}

// Full JACK port names read "client:port", so "system:playback_1" gives "system"; a name with no
// colon comes back whole.
juce::String clientOf (const juce::String& portName) { return portName.upToFirstOccurrenceOf (":", false, false); }
} // namespace

//==============================================================================
JackAudioDevice::JackAudioDevice (std::shared_ptr<JackLibrary> functions, const juce::String& clientName,
                                  const juce::String& inputClient, const juce::String& outputClient,
                                  std::shared_ptr<DirectCallback> directCallback, std::function<void()> channelsChanged)
    : juce::AudioIODevice (outputClient.isEmpty() ? inputClient : outputClient, "JACK"),
      inputName (inputClient),
      outputName (outputClient),
      library (std::move (functions)),
      direct (std::move (directCallback)),
      notifyChannelsChanged (std::move (channelsChanged))
{
    jack_status_t status {};
    // With JackNoStartServer the open fails instead of starting a server; client then stays
    // nullptr, usable() is false and every other method returns early or empty.
    client = library->clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);
    if (client == nullptr)
        return;

    // Set once, while the client is inactive, as JACK asks; the cycle plays
    // nothing until a routing is handed to it.
    library->setProcessCallback (client, processCallback, this);
    library->setXRunCallback (client, xrunCallback, this);
    library->setPortConnectCallback (client, portConnectCallback, this);
    library->onInfoShutdown (client, shutdownCallback, this);

    // A port for each channel of the chosen clients, named as JUCE's device names them.
    const auto ins = portsOf (inputName, false).size(), outs = portsOf (outputName, true).size();
    // The port counts come from the other clients' ports at construction time: an input client
    // "system" with capture_1 and capture_2 gives in_1 and in_2. A port that fails to register is
    // stored as nullptr, and later loops skip it.
    for (int i = 1; i <= ins; ++i)
        inputPorts.push_back (library->portRegister (client, ("in_" + juce::String (i)).toRawUTF8(),
                                                     JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    for (int i = 1; i <= outs; ++i)
        outputPorts.push_back (library->portRegister (client, ("out_" + juce::String (i)).toRawUTF8(),
                                                      JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    // Sized once to the full port counts, which bound the active ports of any routing, so process
    // fills them by index and never grows them.
    inputBuffers.assign (inputPorts.size(), nullptr);
    outputBuffers.assign (outputPorts.size(), nullptr);
    // The capacity is reserved up front so that publish's push_back calls fit without growing
    // either routing.
    for (auto& routing : routings)
    {
        routing.ins.reserve (inputPorts.size());
        routing.outs.reserve (outputPorts.size());
    }
}

JackAudioDevice::~JackAudioDevice()
{
    // close stops the callback, deactivates the client and waits out any cycle before the client
    // itself is closed.
    close();
    // A client the server shut down is only forgotten (see the class comment).
    if (usable())
        library->clientClose (client);
    client = nullptr;
}

juce::StringArray JackAudioDevice::portsOf (const juce::String& otherClient, bool itsInputs) const
{
    juce::StringArray ports;
    if (! usable() || otherClient.isEmpty())
        return ports;
    // The flag picks the direction of the server's ports, and only those owned by otherClient are
    // kept.
    for (const auto& port : audioPorts (*library, client, itsInputs ? JackPortIsInput : JackPortIsOutput))
        if (clientOf (port) == otherClient)
            ports.add (port);
    return ports;
}

juce::StringArray JackAudioDevice::channelNamesOf (const juce::String& otherClient, bool itsInputs) const
{
    auto names = portsOf (otherClient, itsInputs);
    for (auto& name : names)
        name = name.fromFirstOccurrenceOf (":", false, false);
    return names;
}

juce::Array<double> JackAudioDevice::getAvailableSampleRates()
{
    if (! usable())
        return {};
    // The server runs at a single rate and buffer size, so only the current values are offered;
    // open ignores the rate and size it is given.
    return { (double) library->getSampleRate (client) };
}

juce::Array<int> JackAudioDevice::getAvailableBufferSizes()
{
    if (! usable())
        return {};
    return { (int) library->getBufferSize (client) };
}

int JackAudioDevice::getCurrentBufferSizeSamples()
{
    return usable() ? (int) library->getBufferSize (client) : 0;
}

double JackAudioDevice::getCurrentSampleRate()
{
    return usable() ? (double) library->getSampleRate (client) : 0.0;
}

int JackAudioDevice::latencyOf (const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode) const
{
    int latency = 0;
    if (! usable())
        return latency;
    for (auto* port : ports)
    {
        jack_latency_range_t range {};
        library->portGetLatencyRange (port, mode, &range);
        // The largest maximum over all the ports, e.g. 512 for ports reporting 256 and 512; the
        // result is 0 with no ports or no usable client.
        latency = juce::jmax (latency, (int) range.max);
    }
    return latency;
}

juce::String JackAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double, int)
{
    if (! usable())
    {
        lastError = "No JACK client running";
        return lastError;
    }

    lastError.clear();
    // Calling close on an already open device deactivates it and withdraws its routing before it
    // is opened again.
    close();

    xruns.store (0, std::memory_order_relaxed);
    // The cycle has its routing before it first runs: silence until started.
    deviceIsOpen = true;
    // deviceIsOpen has to be true first, since publish returns early otherwise; the routing
    // carries no callback, so the cycle writes silence.
    publish();
    if (library->activate (client) != 0)
    {
        // The client never became active, so no cycle holds the routing and the exchange returns
        // at once.
        playing.exchange (nullptr);
        deviceIsOpen = false;
        lastError = "The JACK server would not run the client";
        return lastError;
    }

    // Connections are made only once the client is active; updateActivePorts then derives the
    // active channels from the connections that actually exist.
    connectChannels (inputName, false, inputChannels);
    connectChannels (outputName, true, outputChannels);
    updateActivePorts();
    return lastError;
}

void JackAudioDevice::connectChannels (const juce::String& otherClient, bool itsInputs, const juce::BigInteger& channels)
{
    const auto& ours = itsInputs ? outputPorts : inputPorts;
    const auto theirs = portsOf (otherClient, itsInputs);
    // The i-th port of the other client pairs with our i-th port, and bit i of channels chooses
    // it. With bits 0 and 1 set and an output client having playback_1 and playback_2, out_1 goes
    // to playback_1 and out_2 to playback_2. The loop stops at the shorter list.
    for (int i = 0; i < theirs.size() && i < (int) ours.size(); ++i)
    {
        if (! channels[i] || ours[(size_t) i] == nullptr)
            continue;
        const auto* own = library->portName (ours[(size_t) i]);
        const auto other = theirs[i].toRawUTF8();
        // A connection that fails leaves the channel inactive, as the musician sees.
        itsInputs ? library->connect (client, own, other) : library->connect (client, other, own);
    }
}

void JackAudioDevice::close()
{
    stop();
    // stop runs first, so the callback hears audioDeviceStopped before deactivation; the exchange
    // with nullptr waits out any cycle still holding a routing.
    if (deviceIsOpen && usable())
        library->deactivate (client);
    playing.exchange (nullptr);
    deviceIsOpen = false;
}

void JackAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Starting a closed device, or restarting with the same callback, does nothing.
    if (! deviceIsOpen || newCallback == callback)
        return;

    // The new callback is prepared before publish lets any cycle call it.
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);

    auto* const oldCallback = callback;
    callback = newCallback;
    publish(); // from here on no cycle calls the old callback

    // audioDeviceStopped comes only after the exchange inside publish returned, so no cycle is
    // still inside the old callback.
    if (oldCallback != nullptr)
        oldCallback->audioDeviceStopped();
}

void JackAudioDevice::publish()
{
    if (! deviceIsOpen)
        return;

    // Double buffering: the spare is never the routing the cycle holds, because the previous
    // exchange waited out every reader. After this exchange the routing just replaced becomes the
    // spare, e.g. spare 0 is published and spare becomes 1.
    auto& next = routings[spare];
    next.callback = callback;
    next.ins.clear();
    next.outs.clear();
    // Inactive or unregistered ports are left out, so channel numbers count only active ports:
    // with bits 0 and 2 set, in_1 and in_3 arrive as channels 0 and 1.
    for (size_t i = 0; i < inputPorts.size(); ++i)
        if (activeInputs[(int) i] && inputPorts[i] != nullptr)
            next.ins.push_back (inputPorts[i]);
    for (size_t i = 0; i < outputPorts.size(); ++i)
        if (activeOutputs[(int) i] && outputPorts[i] != nullptr)
            next.outs.push_back (outputPorts[i]);

    playing.exchange (&next);
    spare = 1 - spare;
}

void JackAudioDevice::updateActivePorts()
{
    if (! deviceIsOpen || ! usable())
        return;

    juce::BigInteger ins, outs;
    // A port counts as active when portConnected reports at least one connection.
    for (size_t i = 0; i < inputPorts.size(); ++i)
        if (inputPorts[i] != nullptr && library->portConnected (inputPorts[i]) > 0)
            ins.setBit ((int) i);
    for (size_t i = 0; i < outputPorts.size(); ++i)
        if (outputPorts[i] != nullptr && library->portConnected (outputPorts[i]) > 0)
            outs.setBit ((int) i);

    // When both sets are unchanged it returns early, so repeated connection notices cost nothing
    // further.
    if (ins == activeInputs && outs == activeOutputs)
        return;

    // The callback learns the new channel counts as a device that starts again.
    auto* const running = callback;
    // stop publishes a routing without a callback. The following publish swaps in the new ports
    // with silent outputs, and start(running) publishes once more with the callback restored.
    stop();
    activeInputs = ins;
    activeOutputs = outs;
    publish();
    if (running != nullptr)
        start (running);

    // From createDevice this calls the type's device change listeners.
    if (notifyChannelsChanged)
        notifyChannelsChanged();
}

int JackAudioDevice::processCallback (jack_nframes_t frames, void* self)
{
    static_cast<JackAudioDevice*> (self)->process (frames);
    // A zero return reports a successful cycle to JACK.
    return 0;
}

int JackAudioDevice::xrunCallback (void* self)
{
    // Only a counter, with no other data ordered around it, so relaxed is enough.
    static_cast<JackAudioDevice*> (self)->xruns.fetch_add (1, std::memory_order_relaxed);
    return 0;
}

void JackAudioDevice::portConnectCallback (jack_port_id_t, jack_port_id_t, int, void* self)
{
    // This arrives on a JACK thread; triggerAsyncUpdate moves the work to the message thread, and
    // notices that pile up before it runs merge into one update.
    static_cast<JackAudioDevice*> (self)->connectionsChanged.triggerAsyncUpdate();
}

void JackAudioDevice::shutdownCallback (jack_status_t, const char*, void* self)
{
    // On a thread of libjack's: only a flag; the message thread does the rest.
    static_cast<JackAudioDevice*> (self)->shutDown = true;
}

void JackAudioDevice::process (jack_nframes_t frames) noexcept
{
    // The cycle counts itself in for the whole call, so an exchange on the message thread waits
    // until process returns.
    const CycleHandOver<Routing>::Reading reading (playing);
    const auto* routing = reading.get();
    if (routing == nullptr)
        return;

    auto& jack = *library;
    int ins = 0, outs = 0;
    for (auto* port : routing->ins)
        if (auto* buffer = jack.portGetBuffer (port, frames))
            inputBuffers[(size_t) ins++] = static_cast<const float*> (buffer);
    for (auto* port : routing->outs)
        if (auto* buffer = jack.portGetBuffer (port, frames))
            outputBuffers[(size_t) outs++] = static_cast<float*> (buffer);

    if (routing->callback == nullptr)
    {
        // With no callback every output is zeroed, e.g. 256 frames is 1024 bytes per port.
        for (int i = 0; i < outs; ++i)
            std::memset (outputBuffers[(size_t) i], 0, frames * sizeof (float));
        return;
    }
    if (ins + outs == 0)
        return;

    // A callback set through playDirectly replaces the routing's one for this cycle only; its
    // exchange waits for this Reading to end.
    const DirectCallback::Reading directly (*direct);
    auto* target = directly.get() != nullptr ? directly.get() : routing->callback;
    target->audioDeviceIOCallbackWithContext (inputBuffers.data(), ins, outputBuffers.data(), outs, (int) frames, {});
}

//==============================================================================
JackAudioDeviceType::JackAudioDeviceType (const juce::String& name, LibraryLoader loader)
    : juce::AudioIODeviceType ("JACK"), clientName (name), load (std::move (loader))
{
}

void JackAudioDeviceType::scanForDevices()
{
    // Both lists are cleared first, so a missing libjack or server leaves no devices; the library,
    // once loaded, is kept for later scans.
    inputNames.clear();
    outputNames.clear();

    if (library == nullptr)
        library = load();
    if (library == nullptr)
        return;

    jack_status_t status {};
    auto* probe = library->clientOpen ((clientName + " probe").toRawUTF8(), JackNoStartServer, &status);
    if (probe == nullptr)
        return;

    // A client with outputs is an input device, one with inputs an output device.
    for (const bool outputs : { true, false })
    {
        auto& names = outputs ? inputNames : outputNames;
        for (const auto& port : audioPorts (*library, probe, outputs ? JackPortIsOutput : JackPortIsInput))
            if (const auto owner = clientOf (port); owner != clientName)
                names.addIfNotAlreadyThere (owner);
    }
    library->clientClose (probe);
}

int JackAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The result is -1 for a device of another kind or a name that is not in the list.
    if (auto* d = dynamic_cast<JackAudioDevice*> (device))
        return asInput ? inputNames.indexOf (d->inputName) : outputNames.indexOf (d->outputName);
    return -1;
}

juce::AudioIODevice* JackAudioDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    // The result is nullptr when libjack never loaded or neither name was found by the last scan;
    // one known name is enough.
    if (library == nullptr || (! inputNames.contains (inputDeviceName) && ! outputNames.contains (outputDeviceName)))
        return nullptr;

    return new JackAudioDevice (library, clientName, inputDeviceName, outputDeviceName, direct,
                                [this] { callDeviceChangeListeners(); });
}

} // namespace sorvane
