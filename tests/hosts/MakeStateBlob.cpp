// Writes the plug-in state of a fresh instance with key trigger switched on,
// in the text form an LV2 host stores (JUCE's base64 of the state block), for
// the LV2 host test to restore.
#include "engine/PluginProcessor.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: MakeStateBlob <output file>\n";
        return 2;
    }

    // The instance reads and writes its library under HOME: a temporary one.
    char pattern[] = "/tmp/sorvane-state-XXXXXX";
    if (mkdtemp (pattern) == nullptr)
        return 1;
    const std::string home = pattern;
    mkdir ((home + "/.config").c_str(), 0700);
    setenv ("HOME", home.c_str(), 1);
    setenv ("TMPDIR", home.c_str(), 1);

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

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return written ? 0 : 1;
}
