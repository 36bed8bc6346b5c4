#include "engine/processor/HostPosition.h"

#include <cmath>

namespace sorvane
{

namespace
{
// Quarter notes per whole note: a beat unit of 8 makes a beat half a quarter note.
constexpr double kQuartersPerWhole = 4.0;
} // namespace

HostPosition HostPositionTracker::fromReported (const juce::AudioPlayHead::PositionInfo& info)
{
    HostPosition pos;
    pos.present = true;
    pos.playing = info.getIsPlaying();

    if (const auto bpm = info.getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        pos.bpm = *bpm;

    if (const auto ppq = info.getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        pos.ppq = *ppq;

    if (const auto sig = info.getTimeSignature(); sig.hasValue())
    {
        pos.meterNumerator = sig->numerator;
        pos.meterDenominator = sig->denominator;
    }
    return pos;
}

HostPosition HostPositionTracker::next (const juce::Optional<juce::AudioPlayHead::PositionInfo>& reported,
                                        Updates updates, int numSamples, double sampleRate)
{
    if (updates == Updates::everyBlock)
        return reported.hasValue() ? fromReported (*reported) : HostPosition {};

    if (reported.hasValue())
    {
        kept = fromReported (*reported);

        // Position and tempo count beats of the beat unit; the callback works
        // in quarter notes.
        const int unit = kept.meterDenominator.value_or (4);
        if (unit > 0)
        {
            if (kept.ppq.has_value())
                *kept.ppq *= kQuartersPerWhole / unit;
            if (kept.bpm.has_value())
                *kept.bpm *= kQuartersPerWhole / unit;
        }
    }

    if (! kept.present)
        return {};

    const HostPosition pos = kept;

    // The transport moves on until the host says otherwise.
    if (kept.playing && kept.bpm.has_value() && kept.ppq.has_value() && sampleRate > 0.0)
        *kept.ppq += numSamples * *kept.bpm / 60.0 / sampleRate;

    return pos;
}

} // namespace sorvane
