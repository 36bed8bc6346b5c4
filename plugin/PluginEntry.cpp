/*
 * createPluginFilter builds the MIDI-effect processor and keeps it in a thread-local slot;
 * takeProcessorJustMade returns it and empties the slot, so only the first take after each
 * creation on that thread gets it.
 */
#include "PluginEntry.h"

#include "engine/processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

#include <utility>

namespace
{
thread_local juce::AudioProcessor* processorJustMade = nullptr;
}

juce::AudioProcessor* sorvane::plugin::takeProcessorJustMade() noexcept
{
    return std::exchange (processorJustMade, nullptr);
}

// The MIDI-effect plug-in: no audio bus, MIDI always written.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    sorvane::SorvaneAudioProcessorEditor::installAsProcessorEditor();
    processorJustMade = new sorvane::SorvaneAudioProcessor (sorvane::Deliverable::plugin);
    return processorJustMade;
}
