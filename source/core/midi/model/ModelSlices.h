#pragma once

// Slices: how long each pitch class sounds in each eighth of a run, how much
// of that is decoration and of which kind, and the bass.

#include "core/midi/model/Decoration.h"

#include <array>
#include <vector>

namespace sorvane::chordmodel
{

/** The kinds of decoration the evidence tells apart. */
enum class Ornament : int
{
    stepwise,   // passing and neighbour notes
    leaning,    // suspensions and appoggiaturas
    early,      // anticipations
    pedal,
};
inline constexpr int kOrnaments = 4;

struct Slice
{
    std::array<float, 12> sound {};                               // share of the slice each pitch class sounds, 0..1
    std::array<std::array<float, 12>, kOrnaments> ornament {};    // of which decoration, per kind
    std::array<float, 12> voiced {};                              // of which notes struck with two others or more
    int bass = -1;                                                // lowest pitch sounding a quarter of the slice or more
    bool bassDecorates = false;                                   // the bass passes, neighbours or is a pedal there
};

/** The slices of the layout, from the notes and their marks. */
std::vector<Slice> slicesOf (const std::vector<ModelNote>& notes, const std::vector<NoteMark>& marks,
                             const BarLayout& layout);

} // namespace sorvane::chordmodel
