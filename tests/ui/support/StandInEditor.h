#pragma once

// A bare plug-in editor over a processor, for tests of what looks for "the
// enclosing editor" (pop-up scale, dialogs closed with their editor) before
// the real editor exists in the test. JUCE's editor base can only be built
// through a subclass.

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvane::test
{

struct StandInEditor : juce::AudioProcessorEditor
{
    explicit StandInEditor (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor) {}
};

} // namespace sorvane::test
