#include "engine/PluginProcessor.h"

// The MIDI-effect plug-in: no audio bus, MIDI always written.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new sorvane::SorvaneAudioProcessor (sorvane::Deliverable::plugin);
}
