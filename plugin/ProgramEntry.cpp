#include "engine/PluginProcessor.h"

// The standalone program: stereo output and the built-in synthesizer.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new sorvane::SorvaneAudioProcessor (sorvane::Deliverable::program);
}
