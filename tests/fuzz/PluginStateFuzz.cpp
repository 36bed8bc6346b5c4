// Feeds arbitrary bytes to the plug-in state reader, as a damaged or hostile
// host project would.
#include "engine/processor/PluginProcessor.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    sorvane::fuzz::initialiseOnce();
    const sorvane::fuzz::AssertionTrap trap;
    // One instance for the whole run, like a host's; never destroyed (see initialiseOnce).
    static auto* processor = new sorvane::SorvaneAudioProcessor (sorvane::Deliverable::plugin);

    processor->setStateInformation (data, (int) size);

    // Whatever was restored must write out again.
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return 0;
}
