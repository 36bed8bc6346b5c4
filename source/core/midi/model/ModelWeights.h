#pragma once

// The weights the chord model scores its evidence with: the table fitted on
// the development material, or one a measuring tool loads in its place.

#include "core/midi/model/Evidence.h"

#include <juce_core/juce_core.h>

namespace sorvane::chordmodel
{

/** The table the program ships. */
const Weights& fittedWeights() noexcept;

/** The table readings use: the shipped one unless a measuring tool set another. */
const Weights& activeWeights() noexcept;

/** Makes every later reading in this process use `weights` (the measuring
    and fitting tools do; the program never does). */
void useWeights (const Weights& weights) noexcept;

/** Each feature's name, as weights files write it. */
const char* featureName (int feature) noexcept;

/** A weights file: "name value" per line; names not listed keep the
    shipped weight. */
Weights parseWeights (const juce::String& text);
juce::String formatWeights (const Weights& weights);

} // namespace sorvane::chordmodel
