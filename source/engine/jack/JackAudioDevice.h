#pragma once

#include "engine/jack/CycleHandOver.h"
#include "engine/jack/JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace sorvane
{

/** The callback a device of the program's JACK type plays in place of the
    one it was started with (see JackAudioDeviceType::playDirectly). */
using DirectCallback = CycleHandOver<juce::AudioIODeviceCallback>;

/** The program's audio in a JACK graph, as JUCE's JACK device offers it
    (one JACK client, "in_N" and "out_N" ports for the channels of the
    clients chosen as input and output, connected to them on open), whose
    JACK cycle takes no lock and allocates nothing: the started callback and
    the ports it plays reach the cycle through a CycleHandOver.

    Open, close, start and stop belong to the message thread. When the server
    shuts the client down the device only notes it (isOpen and isPlaying then
    say false), and never touches that client again: libjack has let go of
    its memory. */
class JackAudioDevice final : public juce::AudioIODevice
{
public:
    JackAudioDevice (std::shared_ptr<JackLibrary> library, const juce::String& clientName,
                     const juce::String& inputClient, const juce::String& outputClient,
                     std::shared_ptr<DirectCallback> direct, std::function<void()> channelsChanged);
    ~JackAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return channelNamesOf (outputName, true); }
    juce::StringArray getInputChannelNames() override { return channelNamesOf (inputName, false); }
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override { return 32; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override { start (nullptr); }
    bool isOpen() override { return deviceIsOpen && ! shutDown.load(); }
    bool isPlaying() override { return callback != nullptr && ! shutDown.load(); }
    juce::String getLastError() override { return lastError; }
    int getXRunCount() const noexcept override { return xruns.load (std::memory_order_relaxed); }

    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return latencyOf (outputPorts, JackPlaybackLatency); }
    int getInputLatencyInSamples() override { return latencyOf (inputPorts, JackCaptureLatency); }

    /** The server shut the client down (it stopped, or threw the client out). */
    bool serverStopped() const noexcept { return shutDown.load(); }

    const juce::String inputName, outputName;

private:
    /** What one cycle plays: the callback and the ports of the active channels. */
    struct Routing
    {
        juce::AudioIODeviceCallback* callback = nullptr;
        std::vector<jack_port_t*> ins, outs;
    };

    /** JACK tells of connections on a thread of its own: the active
        channels are worked out again on the message thread. */
    class ConnectionsChanged : public juce::AsyncUpdater
    {
    public:
        explicit ConnectionsChanged (JackAudioDevice& d) : device (d) {}
        ~ConnectionsChanged() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { device.updateActivePorts(); }

    private:
        JackAudioDevice& device;
    };

    static int processCallback (jack_nframes_t frames, void* self);
    static int xrunCallback (void* self);
    static void portConnectCallback (jack_port_id_t, jack_port_id_t, int, void* self);
    static void shutdownCallback (jack_status_t, const char* reason, void* self);
    void process (jack_nframes_t frames) noexcept;

    bool usable() const noexcept { return client != nullptr && ! shutDown.load(); }
    /** The audio ports of the named client that this device's ports meet: its
        inputs for the device's outputs, and the other way round. */
    juce::StringArray portsOf (const juce::String& otherClient, bool itsInputs) const;
    juce::StringArray channelNamesOf (const juce::String& otherClient, bool itsInputs) const;
    int latencyOf (const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode) const;
    void connectChannels (const juce::String& otherClient, bool itsInputs, const juce::BigInteger& channels);
    void updateActivePorts();
    /** Hands the cycle the callback and active channels as they are now. */
    void publish();

    std::shared_ptr<JackLibrary> library;
    std::shared_ptr<DirectCallback> direct;
    std::function<void()> notifyChannelsChanged;
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inputPorts, outputPorts;
    bool deviceIsOpen = false;
    juce::String lastError;
    juce::AudioIODeviceCallback* callback = nullptr; // message thread
    juce::BigInteger activeInputs, activeOutputs;    // message thread

    std::array<Routing, 2> routings; // the one the cycle may use, and the spare
    size_t spare = 0;
    CycleHandOver<Routing> playing;

    std::vector<const float*> inputBuffers; // the cycle's own
    std::vector<float*> outputBuffers;
    std::atomic<bool> shutDown { false };
    std::atomic<int> xruns { 0 };
    ConnectionsChanged connectionsChanged { *this };

    JUCE_DECLARE_NON_COPYABLE (JackAudioDevice)
};

/** The program's kind of audio device "JACK", in place of JUCE's (the same
    name, so saved settings keep choosing it): each client of the server with
    audio ports is a device, as in JUCE's. Made before any device is asked
    for; libjack is loaded by the first scan. */
class JackAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    using LibraryLoader = std::function<std::unique_ptr<JackLibrary>()>;

    /** `clientName` is the JACK client a device opens as; `load` gives the
        libjack functions (tests give a stand-in). */
    explicit JackAudioDeviceType (const juce::String& clientName, LibraryLoader load = &JackLibrary::load);

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? inputNames : outputNames; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** The device that runs calls this callback's audio blocks itself, in
        place of those of the callback it was started with (the device
        manager's, which locks around each block), while the device is
        started; starting and stopping still go through the callback it was
        started with. Only for a callback that the manager would call alone
        and untouched (no test sound, no level meter in use). Set after the
        manager prepared it, cleared (nullptr) before it is taken away: this
        returns once no cycle still calls the callback it replaced. */
    void playDirectly (juce::AudioIODeviceCallback* callbackToPlay) { direct->exchange (callbackToPlay); }

private:
    juce::String clientName;
    LibraryLoader load;
    std::shared_ptr<JackLibrary> library;
    juce::StringArray inputNames, outputNames;
    std::shared_ptr<DirectCallback> direct = std::make_shared<DirectCallback>();

    JUCE_DECLARE_NON_COPYABLE (JackAudioDeviceType)
};

} // namespace sorvane
