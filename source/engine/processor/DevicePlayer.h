#pragma once

#include "engine/jack/MidiEventQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace sorvane
{

/** Plays a processor from an audio device, as JUCE's AudioProcessorPlayer
    does, without its locks: that player takes its own lock and the
    processor's callback lock in every block, and its MIDI collector a third.
    Here the audio thread takes none and allocates nothing. Everything the
    callback uses is made in audioDeviceAboutToStart, on the thread that
    starts the device, while nothing calls the callback: the device manager
    holds its own lock around both, and the program's JACK device, which may
    call the blocks directly, calls them only between start and stop. MIDI
    from devices arrives through a lock-free queue, placed at the start of
    the next block.

    The device may hand longer blocks than it announced (JACK changes its
    buffer size without telling the device): they are played in pieces of
    the announced size. */
class DevicePlayer : public juce::AudioIODeviceCallback,
                     public juce::MidiInputCallback
{
public:
    /** `midiOutput` names the MIDI output device the processor's MIDI goes to
        when the audio device starts (none when it gives nullptr). */
    explicit DevicePlayer (juce::AudioProcessor& processorToPlay,
                           std::function<juce::MidiOutput*()> midiOutput = {});
    ~DevicePlayer() override;

    /** Whether the device's audio input reaches the processor (any thread). */
    void setInputMuted (bool muted) noexcept { inputMuted.store (muted); }

    /** Device MIDI events dropped because the audio thread fell behind. */
    std::uint64_t droppedMidi() const noexcept { return deviceMidi.dropped(); }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

    /** A MIDI input device's thread; the device manager calls it for one
        device at a time, so the queue keeps a single writer. */
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

private:
    // As many device MIDI events as one block takes in; more wait for the next.
    static constexpr int kMidiQueueCapacity = 2048;
    static constexpr int kMidiBufferBytes = 32768;

    // The time the wrapper's own play head reports: samples since the device
    // started, and the device's clock when it gives one.
    class PlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        double sampleRate = 44100.0;
        std::uint64_t samples = 0;
        juce::Optional<std::uint64_t> hostTimeNs;
    };

    void prepare (double sampleRate, int blockSize, int deviceIns, int deviceOuts);
    void release();
    void playPiece (const float* const* inputs, int numInputs,
                    float* const* outputs, int numOutputs,
                    int offset, int numSamples);
    void takeDeviceMidi();

    juce::AudioProcessor& processor;
    std::function<juce::MidiOutput*()> midiOutputNow;

    // Written only while the callback is not called (see the class comment).
    bool prepared = false;
    int maxBlock = 0;
    int processorIns = 0, processorOuts = 0;
    juce::MidiOutput* midiOutput = nullptr;
    juce::AudioBuffer<float> scratch; // channels the device does not have
    std::vector<float*> channels;
    juce::MidiBuffer midi;
    PlayHead playHead;
    bool ownsPlayHead = false;

    MidiEventQueue deviceMidi { kMidiQueueCapacity };
    std::atomic<bool> inputMuted { false };

    JUCE_DECLARE_NON_COPYABLE (DevicePlayer)
};

} // namespace sorvane
