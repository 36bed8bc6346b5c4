// Writes the plug-in state of a fresh instance with key trigger switched on,
// in the text form an LV2 host stores (JUCE's base64 of the state block), for
// the LV2 host test to restore.
#include "engine/processor/PluginProcessor.h"
#include "support/TemporaryHome.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: MakeStateBlob <output file>\n";
        return 2;
    }

    // The instance reads and writes its library under HOME: a temporary one.
    sorvane::test::useTemporaryHome ("sorvane-state");

    bool written = false;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        sorvane::SorvaneAudioProcessor processor (sorvane::Deliverable::plugin);
        processor.state.keyboardTriggerEnabled = true;
        processor.state.triggerRootNote = "C3";

        juce::MemoryBlock block;
        processor.getStateInformation (block);
        written = juce::File (juce::CharPointer_UTF8 (argv[1])).replaceWithText (block.toBase64Encoding());
    }

    return written ? 0 : 1;
}
