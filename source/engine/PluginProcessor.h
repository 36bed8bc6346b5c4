#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvane
{

/** Which product this processor is part of. Chosen by the wrapper's entry
    point, so one compiled library serves both products and tests can build
    either variant. */
enum class Deliverable
{
    program, // the standalone program: stereo output, built-in synthesizer
    plugin   // the MIDI-effect plug-in: no audio bus, MIDI always written
};

/** The core object of one instance. For now a MIDI pass-through with the
    names, buses and MIDI flags of each deliverable. */
class SorvaneAudioProcessor : public juce::AudioProcessor
{
public:
    explicit SorvaneAudioProcessor (Deliverable deliverable);
    ~SorvaneAudioProcessor() override;

    Deliverable getDeliverable() const noexcept { return deliverable; }
    bool isPlugin() const noexcept { return deliverable == Deliverable::plugin; }

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 1.5; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return isPlugin(); }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

private:
    static BusesProperties busesFor (Deliverable);

    const Deliverable deliverable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneAudioProcessor)
};

} // namespace sorvane
