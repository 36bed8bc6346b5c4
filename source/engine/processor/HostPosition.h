#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace sorvane
{

/** What the audio callback uses of the host's transport in one block. Every
    value is absent when the host did not give it; a tempo the host gives
    that is not finite or not above 0 counts as absent. */
struct HostPosition
{
    bool present = false;                 // the host gave a position for this block
    std::optional<double> bpm;            // beats per minute, finite and above 0
    std::optional<double> ppq;            // position in quarter notes
    std::optional<int> meterNumerator;    // with meterDenominator, the time signature
    std::optional<int> meterDenominator;
    bool playing = false;
};

/** Turns the play head's answer of each block into a HostPosition.

    Most hosts report a position in every block. LV2 hosts send one only
    when the transport changes, with position and tempo counted in the host's
    beat unit: for them (Updates::onChange) both are converted to quarter
    notes and the last position is kept and advanced by each block while it
    plays. Audio thread; allocates nothing. */
class HostPositionTracker
{
public:
    enum class Updates
    {
        everyBlock, // positions already in quarter notes
        onChange    // LV2: positions only on change, beats in the beat unit
    };

    /** The position for a block of numSamples at sampleRate. */
    HostPosition next (const juce::Optional<juce::AudioPlayHead::PositionInfo>& reported,
                       Updates updates, int numSamples, double sampleRate);

    /** Forgets the kept position (when audio is prepared again). */
    void reset() noexcept { kept = {}; }

private:
    static HostPosition fromReported (const juce::AudioPlayHead::PositionInfo& info);

    HostPosition kept; // LV2: the last position, advanced to the start of the next block
};

} // namespace sorvane
