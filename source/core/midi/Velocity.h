#pragma once

// The velocity range every note the system makes or reads is held to.

#include <algorithm>

namespace sorvane
{

/** A velocity clamped to the range a note sounds with, 1..127 (0 would
    release the note). */
constexpr int clampVelocity (int velocity) noexcept { return std::clamp (velocity, 1, 127); }

} // namespace sorvane
