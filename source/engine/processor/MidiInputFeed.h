#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace sorvane
{

/** MIDI that arrives outside the host's buffer (the program's own JACK MIDI
    input), added to each block's incoming MIDI on the audio thread before
    anything reads it. */
class MidiInputFeed
{
public:
    virtual ~MidiInputFeed() = default;

    /** Adds the waiting events to `midi` at offsets below numSamples while
        its data stays within maxBytes (room it already has); what does not
        fit waits for the next block. Must not block or allocate. */
    virtual void giveInto (juce::MidiBuffer& midi, int numSamples, int maxBytes) noexcept = 0;

    /** The bytes an event of `size` bytes takes in a MidiBuffer: its data,
        a 32-bit position and a 16-bit length. */
    static constexpr int bytesInBuffer (int size) noexcept { return size + 4 + 2; }
};

} // namespace sorvane
