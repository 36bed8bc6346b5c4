/*
 * The processor's buses, name and accepted layouts depend on the deliverable fixed at
 * construction. The plug-in variant has no audio bus, while the program variant has one stereo
 * output. Each block clears the audio, and state saving and loading do nothing.
 */
#include "engine/PluginProcessor.h"

namespace sorvane
{

// Static because it must run in the constructor's initialiser, before the base class exists.
SorvaneAudioProcessor::BusesProperties SorvaneAudioProcessor::busesFor (Deliverable d)
{
    // The plug-in is a MIDI effect: no audio bus at all.
    if (d == Deliverable::plugin)
        return BusesProperties();

    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

SorvaneAudioProcessor::SorvaneAudioProcessor (Deliverable d)
    : juce::AudioProcessor (busesFor (d)), deliverable (d)
{
}

SorvaneAudioProcessor::~SorvaneAudioProcessor() = default;

const juce::String SorvaneAudioProcessor::getName() const
{
    return isPlugin() ? "Sorvane MIDI" : "Sorvane";
}

void SorvaneAudioProcessor::prepareToPlay (double, int) {}

void SorvaneAudioProcessor::releaseResources() {}

void SorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Incoming MIDI stays in the buffer and so passes through.
    buffer.clear();
}

juce::AudioProcessorEditor* SorvaneAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void SorvaneAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void SorvaneAudioProcessor::setStateInformation (const void*, int) {}

bool SorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The plug-in has no audio bus to check, so every layout passes.
    if (isPlugin())
        return true;

    const auto out = layouts.getMainOutputChannelSet();
    // The program's main output may be stereo or mono.
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

} // namespace sorvane
