#pragma once

// The scores of one span under every label at once, for the search. The
// evidence rows name each label's evidence one row at a time; most of it is
// a sum over pitch classes of what each one is to the chord (root, third,
// other chord tone, tension, foreign tone), so each pitch class's worth in
// each role is weighed once per span and every label adds up its twelve.
// The same numbers as the rows times the weights, in another order.

#include "core/midi/model/Evidence.h"

#include <array>
#include <vector>

namespace sorvane::chordmodel
{

class SpanScorer
{
public:
    SpanScorer (const Weights& weights, const BarLayout& layout);

    using Scores = std::array<float, kLabels>;

    /** Every label's score over the span. */
    void score (const SpanSummary& span, Scores& out) const noexcept;

private:
    const Weights& w;
    const BarLayout& layout;
    std::array<Scores, 24> keyScores {};   // what the key in force adds, per key (tonic, then minor)
    std::array<std::array<float, 12>, kQualities> bassScores {};   // what a span's first bass adds, per quality and interval above the root

    // A span where nothing sounds scores alike wherever it is: by its
    // length's row and the key. Kept once made (long silences are common).
    mutable std::vector<Scores> silent;      // per length row and key
    mutable std::vector<bool> silentMade;
};

} // namespace sorvane::chordmodel
