#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvane::test
{
/** A processor with no editor, no programs and no state, for tests that
    need a juce::AudioProcessor and care only about what they override. */
class PlainProcessor : public juce::AudioProcessor
{
public:
    using AudioProcessor::AudioProcessor;

    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace sorvane::test
