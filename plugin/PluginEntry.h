#pragma once

namespace juce
{
class AudioProcessor;
}

namespace sorvane::plugin
{
/** The processor the plug-in's entry point made last on the calling thread,
    handed over once: a format wrapper that makes its processor through
    JUCE's own wrapper takes it right after, on the same thread. */
juce::AudioProcessor* takeProcessorJustMade() noexcept;
} // namespace sorvane::plugin
