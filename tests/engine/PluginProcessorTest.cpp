/*
 * Checks the processor built for each deliverable, the standalone program and the MIDI plug-in. It
 * verifies the name, buses and MIDI flags each one reports, which output layouts each accepts, and
 * that a processed block leaves its MIDI in place. Each processor is built fresh inside its test.
 */
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
// One row per deliverable: the expected name, whether it counts as a MIDI effect, and its output
// channel count. The plug-in's count is 0 audio outputs.
struct VariantCase
{
    const char* label;
    Deliverable deliverable;
    const char* name;
    bool midiEffect;
    int outputChannels;
};

const VariantCase variantCases[] = {
    { "program", Deliverable::program, "Sorvane", false, 2 },
    { "plug-in", Deliverable::plugin, "Sorvane MIDI", true, 0 },
};

TEST (PluginProcessor, variantsHaveTheirNamesBusesAndMidiFlags)
{
    for (const auto& c : variantCases)
    {
        SCOPED_TRACE (c.label);
        SorvaneAudioProcessor p (c.deliverable);
        EXPECT_EQ (p.getName(), juce::String (c.name));
        EXPECT_TRUE (p.acceptsMidi());
        EXPECT_TRUE (p.producesMidi());
        EXPECT_EQ (p.isMidiEffect(), c.midiEffect);
        EXPECT_EQ (p.getTotalNumInputChannels(), 0);
        EXPECT_EQ (p.getTotalNumOutputChannels(), c.outputChannels);
        EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 1.5);
        EXPECT_EQ (p.getNumPrograms(), 1);
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_TRUE (p.getProgramName (0).isEmpty());
        EXPECT_TRUE (p.hasEditor());
    }
}

TEST (PluginProcessor, programAcceptsStereoOrMonoOutputOnly)
{
    SorvaneAudioProcessor program (Deliverable::program);
    SorvaneAudioProcessor plugin (Deliverable::plugin);

    // When withBus is false, outputBuses stays empty, so the layout has no output bus at all and
    // the case's channel set is ignored.
    struct LayoutCase { const char* label; juce::AudioChannelSet out; bool withBus; bool programAccepts; };
    const LayoutCase cases[] = {
        { "stereo", juce::AudioChannelSet::stereo(), true, true },
        { "mono", juce::AudioChannelSet::mono(), true, true },
        { "5.1", juce::AudioChannelSet::create5point1(), true, false },
        { "no output bus", {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::AudioProcessor::BusesLayout layout;
        if (c.withBus)
            layout.outputBuses.add (c.out);
        EXPECT_EQ (program.isBusesLayoutSupported (layout), c.programAccepts);
        // The plug-in accepts every layout in the table, even the one with no output bus.
        EXPECT_TRUE (plugin.isBusesLayoutSupported (layout));
    }
}

TEST (PluginProcessor, midiPassesThrough)
{
    for (auto d : { Deliverable::program, Deliverable::plugin })
    {
        SorvaneAudioProcessor p (d);
        p.prepareToPlay (48000.0, 256);
        // The buffer is sized from the processor's own channel count, so the plug-in's block
        // carries 0 audio channels and only MIDI.
        juce::AudioBuffer<float> audio (p.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        p.processBlock (audio, midi);
        // ASSERT stops here if the buffer came back empty, so begin() below is never dereferenced
        // on an empty buffer.
        ASSERT_EQ (midi.getNumEvents(), 1);
        EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
        p.releaseResources();
    }
}
} // namespace
} // namespace sorvane
