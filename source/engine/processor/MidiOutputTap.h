#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace sorvane
{

/** Receives the MIDI each block sends out, on the audio thread, after the
    output mode has had its say: the program's own MIDI ports (JACK) read it
    there, since JUCE's player hands the block's MIDI only to an ALSA device. */
class MidiOutputTap
{
public:
    virtual ~MidiOutputTap() = default;

    /** Must not block or allocate. */
    virtual void take (const juce::MidiBuffer& midi, int numSamples) noexcept = 0;
};

} // namespace sorvane
