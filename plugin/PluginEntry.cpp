#include "engine/processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

// The MIDI-effect plug-in: no audio bus, MIDI always written.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    sorvane::SorvaneAudioProcessorEditor::installAsProcessorEditor();
    return new sorvane::SorvaneAudioProcessor (sorvane::Deliverable::plugin);
}
