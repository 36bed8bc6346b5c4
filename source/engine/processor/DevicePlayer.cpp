/*
 * Plays a juce::AudioProcessor from an audio device's callback and feeds it MIDI from input
 * devices. When the device starts, prepare picks a channel layout with bestLayout, configures and
 * prepares the processor, sizes the scratch buffer and the channel pointer array, and installs its
 * own play head if the processor has none. Stopping the device or destroying the player calls
 * release, which undoes this once. Each callback is split into pieces of at most the prepared
 * block size, and playPiece runs each one through processBlock, advances the play head and sends
 * the resulting MIDI. Device MIDI is queued in deviceMidi and taken in at the first piece of each
 * callback.
 */
#include "engine/processor/DevicePlayer.h"

#include <algorithm>
#include <cstring>

namespace sorvane
{

namespace
{
// Input and output channel counts, either of the device or of a candidate layout.
struct Channels
{
    int ins = 0, outs = 0;
};

juce::AudioProcessor::BusesLayout layoutFor (const juce::AudioProcessor& processor, Channels c)
{
    // Main buses only where the processor has them: a layout with a bus it
    // lacks is never supported.
    juce::AudioProcessor::BusesLayout layout;
    if (processor.getBusCount (true) > 0)
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.ins));
    if (processor.getBusCount (false) > 0)
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outs));
    return layout;
}

// The layouts JUCE's player tries, in its order: the device's own, then
// (for a device with at most one input) the processor's inputs or as many
// as the device has outputs; channels the processor has no bus for left out.
// Where none fits, the processor keeps its own (JUCE's player would ask for
// the device's, fail and keep it too).
Channels bestLayout (const juce::AudioProcessor& processor, Channels device)
{
    if (processor.isMidiEffect())
        return {};

    // The first supported candidate wins. Example: a device with 1 input and 2 outputs, and a
    // processor whose main input has 2 channels, gives the candidates {1,2}, {2,2}, {2,2}.
    std::vector<Channels> candidates { device };
    if (device.ins <= 1)
    {
        candidates.push_back ({ processor.getBusesLayout().getMainInputChannels(), device.outs });
        candidates.push_back ({ device.outs, device.outs });
    }
    for (auto c : candidates)
    {
        // Zeroing here keeps the returned counts equal to the layout that layoutFor builds and
        // checks.
        if (processor.getBusCount (true) == 0)
            c.ins = 0;
        if (processor.getBusCount (false) == 0)
            c.outs = 0;
        if (processor.checkBusesLayoutSupported (layoutFor (processor, c)))
            return c;
    }
    return { processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels() };
}
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> DevicePlayer::PlayHead::getPosition() const
{
    PositionInfo info;
    info.setHostTimeNs (hostTimeNs);
    info.setTimeInSamples ((juce::int64) samples);
    // Example: 96000 samples at 48000 Hz gives 2.0 seconds. prepare sets sampleRate only after
    // rejecting rates of 0 or below.
    info.setTimeInSeconds ((double) samples / sampleRate);
    return info;
}

DevicePlayer::DevicePlayer (juce::AudioProcessor& processorToPlay, std::function<juce::MidiOutput*()> midiOutput)
    : processor (processorToPlay), midiOutputNow (std::move (midiOutput))
{
}

DevicePlayer::~DevicePlayer()
{
    release();
}

void DevicePlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    prepare (device->getCurrentSampleRate(),
             device->getCurrentBufferSizeSamples(),
             device->getActiveInputChannels().countNumberOfSetBits(),
             device->getActiveOutputChannels().countNumberOfSetBits());
}

void DevicePlayer::audioDeviceStopped()
{
    release();
}

void DevicePlayer::prepare (double sampleRate, int blockSize, int deviceIns, int deviceOuts)
{
    // Releasing first means that a second start without a stop still frees the processor's
    // resources before preparing again; release does nothing when the player is not prepared.
    release();
    // A bad rate or block size leaves prepared false, so the callback outputs silence.
    if (sampleRate <= 0.0 || blockSize <= 0)
        return;

    const auto layout = bestLayout (processor, { deviceIns, deviceOuts });
    if (processor.isMidiEffect())
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    else
        processor.setPlayConfigDetails (layout.ins, layout.outs, sampleRate, blockSize);
    processor.setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor.prepareToPlay (sampleRate, blockSize);

    maxBlock = blockSize;
    processorIns = processor.getTotalNumInputChannels();
    processorOuts = processor.getTotalNumOutputChannels();
    // The processor processes in place, so it needs one pointer per channel, however many of them
    // are inputs or outputs.
    const auto total = std::max (processorIns, processorOuts);
    channels.assign ((size_t) total, nullptr);
    scratch.setSize (std::max (1, total), blockSize);
    scratch.clear();
    midi.clear();
    // Reserving here lets the callback add events without growing the buffer; takeDeviceMidi keeps
    // device events to half this size.
    midi.ensureSize (kMidiBufferBytes);
    // Events that arrived while nothing played are old news.
    deviceMidi.popWhile ([] (const MidiEventQueue::Event&) { return true; });

    playHead.sampleRate = sampleRate;
    playHead.samples = 0;
    playHead.hostTimeNs = {};
    // The player installs its play head only where the processor has none, and release removes
    // only a play head it installed.
    ownsPlayHead = processor.getPlayHead() == nullptr;
    if (ownsPlayHead)
        processor.setPlayHead (&playHead);

    midiOutput = midiOutputNow ? midiOutputNow() : nullptr;
    prepared = true;
}

void DevicePlayer::release()
{
    if (! prepared)
        return;
    prepared = false;
    midiOutput = nullptr;
    if (ownsPlayHead)
        processor.setPlayHead (nullptr);
    ownsPlayHead = false;
    processor.releaseResources();
}

void DevicePlayer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                     float* const* outputs, int numOutputs,
                                                     int numSamples,
                                                     const juce::AudioIODeviceCallbackContext& context)
{
    if (! prepared || processor.isSuspended())
    {
        for (int i = 0; i < numOutputs; ++i)
            if (outputs[i] != nullptr)
                juce::FloatVectorOperations::clear (outputs[i], numSamples);
        return;
    }

    playHead.hostTimeNs = context.hostTimeNs != nullptr ? juce::makeOptional (*context.hostTimeNs)
                                                        : juce::nullopt;
    // Example: maxBlock 256 and numSamples 600 give pieces of 256, 256 and 88 samples at offsets
    // 0, 256 and 512.
    for (int offset = 0; offset < numSamples; offset += maxBlock)
        playPiece (inputs, numInputs, outputs, numOutputs, offset, std::min (maxBlock, numSamples - offset));
}

void DevicePlayer::playPiece (const float* const* inputs, int numInputs,
                              float* const* outputs, int numOutputs,
                              int offset, int numSamples)
{
    const auto bytes = (size_t) numSamples * sizeof (float);
    const bool muted = inputMuted.load (std::memory_order_relaxed);
    const auto total = (int) channels.size();
    for (int i = 0; i < total; ++i)
    {
        // Channels the device has are processed directly in its output buffer; all others use
        // scratch rows.
        float* channel = i < processorOuts && i < numOutputs && outputs[i] != nullptr
                           ? outputs[i] + offset
                           : scratch.getWritePointer (i);
        // The modulo wraps inputs, so a mono device feeds its one channel to both inputs of a
        // stereo processor. memmove allows for an input buffer that overlaps the output.
        if (i < processorIns && ! muted && numInputs > 0 && inputs[i % numInputs] != nullptr)
            std::memmove (channel, inputs[i % numInputs] + offset, bytes);
        else
            std::memset (channel, 0, bytes);
        channels[(size_t) i] = channel;
    }
    // Device outputs the processor does not fill stay silent.
    for (int i = processorOuts; i < numOutputs; ++i)
        if (outputs[i] != nullptr)
            std::memset (outputs[i] + offset, 0, bytes);

    midi.clear();
    // Device MIDI goes only into the first piece, with every event at sample 0.
    if (offset == 0)
        takeDeviceMidi();

    juce::AudioBuffer<float> buffer (channels.data(), total, numSamples);
    processor.processBlock (buffer, midi);
    // The count advances after processing, so the processor sees the position at the start of the
    // piece.
    playHead.samples += (std::uint64_t) numSamples;

    if (midiOutput != nullptr)
        midiOutput->sendBlockOfMessagesNow (midi);
}

void DevicePlayer::takeDeviceMidi()
{
    // Half the buffer's room at most, so the block keeps room for what it sends.
    deviceMidi.popWhile ([this] (const MidiEventQueue::Event& event)
    {
        // Each event costs a timestamp and a size header plus its bytes. Events that do not fit
        // stay queued for the next callback.
        if (midi.data.size() + (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + event.size > kMidiBufferBytes / 2)
            return false;
        midi.addEvent (event.bytes.data(), event.size, 0);
        return true;
    });
}

void DevicePlayer::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // Timestamp 0, because takeDeviceMidi places every event at the start of the block anyway.
    deviceMidi.push (message.getRawData(), message.getRawDataSize(), 0);
}

} // namespace sorvane
