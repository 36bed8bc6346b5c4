/*
 * Places a slice in the bar's metre and finds the key in force at a slice, both from the layout's
 * bar and beat lengths in slices.
 */
#include "core/midi/model/ModelInput.h"

#include <algorithm>
#include <cmath>

namespace sorvane::chordmodel
{

float metricStrength (double slice, const BarLayout& layout) noexcept
{
    const int bar = std::max (1, layout.barSlices);
    // Wraps even negative or fractional slices into their bar: with eight-slice bars, slice 11.0
    // gives 3.0 and slice -1.0 gives 7.0.
    const double within = slice - std::floor (slice / bar) * bar;
    if (std::abs (within) < 1e-6)
        return 1.0f;
    for (const int strong : layout.strongPositions)
        if (std::abs (within - strong) < 1e-6)
            return 0.75f;
    const int beat = std::max (1, layout.beatSlices);
    const double inBeat = within - std::floor (within / beat) * beat;
    return std::abs (inBeat) < 1e-6 ? 0.5f : 0.25f;
}

KeyAt keyAt (const ModelInput& input, int slice) noexcept
{
    if (input.barKeys.empty())
        return {};
    // A bar before the first clamps to the first key, and a bar past the list takes the last one.
    const int bar = slice / std::max (1, input.layout.barSlices);
    return input.barKeys[(size_t) std::clamp (bar, 0, (int) input.barKeys.size() - 1)];
}

} // namespace sorvane::chordmodel
