// The key a passage is in. A piece moves to related keys (a sonata's second
// theme in the relative major or the dominant, a phrase that tonicizes the
// subdominant); where only two tones, a line or a bass sound, a musician
// completes them to the chords of the key in force there, not of the key
// the piece began in.

#include "core/midi/SegmentationRun.h"
#include "core/theory/MusicTheory.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sorvane::segmentation
{

namespace
{
// A bar's key is heard with the music this many quarter notes on each side
// of it: a phrase, not a chord (three bars of 4/4, six of 2/4).
constexpr double kKeyInForceWindowQuarters = 12.0;
// A related key takes over only where its profile fits the passage's notes
// this much better than the piece's key (a correlation, -1..1).
constexpr double kKeyInForceMargin = 0.05;

/** The keys a passage moves to from a key, as { tonic above the key's
    tonic, major }: those of its other consonant triads (its closely related
    keys) and its parallel key; from a major key also the minor dominant. */
constexpr std::array<std::pair<int, bool>, 7> kRelatedToMajor { { { 2, false }, { 4, false }, { 5, true }, { 7, true }, { 9, false }, { 0, false }, { 7, false } } };
constexpr std::array<std::pair<int, bool>, 6> kRelatedToMinor { { { 3, true }, { 5, false }, { 7, false }, { 8, true }, { 10, true }, { 0, true } } };
} // namespace

void SegmentationRun::markKeysInForce()
{
    const KeyInForce home { MusicTheory::noteIndex (params.key.root), params.key.mode == "major" };
    barKeys.assign ((size_t) barCount, home);
    if (params.key.root.isEmpty() || barCount <= 0)
        return;

    // How long each pitch class sounds in each bar.
    std::vector<std::array<double, 12>> barWeights ((size_t) barCount);
    for (int c = 0; c < sliceCount(); ++c)
    {
        const auto& s = slices[(size_t) c];
        auto& weights = barWeights[(size_t) std::min (barCount - 1, c / std::max (1, barEighths))];
        for (size_t k = 0; k < s.pcs.size(); ++k)
            weights[(size_t) s.pcs[k]] += k < s.heard.size() ? (double) s.heard[k] : 1.0;
    }

    const int windowBars = (int) std::ceil (kKeyInForceWindowQuarters * 2.0 / std::max (1, barEighths));
    for (int bar = 0; bar < barCount; ++bar)
    {
        std::array<double, 12> weights {};
        for (int near = std::max (0, bar - windowBars); near <= std::min (barCount - 1, bar + windowBars); ++near)
            for (size_t pc = 0; pc < 12; ++pc)
                weights[pc] += barWeights[(size_t) near][pc];
        if (std::all_of (weights.begin(), weights.end(), [] (double w) { return w <= 0.0; }))
            continue;

        const double homeFit = MusicTheory::keyProfileCorrelation (weights, home.tonic, home.major);
        double bestFit = homeFit + kKeyInForceMargin;
        const auto consider = [&] (const auto& keys)
        {
            for (const auto& [semitones, major] : keys)
            {
                const int tonic = wrapPc (home.tonic + semitones);
                const double fit = MusicTheory::keyProfileCorrelation (weights, tonic, major);
                if (fit > bestFit)
                {
                    bestFit = fit;
                    barKeys[(size_t) bar] = { tonic, major };
                }
            }
        };
        if (home.major)
            consider (kRelatedToMajor);
        else
            consider (kRelatedToMinor);
    }
}

SegmentationRun::KeyInForce SegmentationRun::keyInForce (int slice) const
{
    const int bar = slice / std::max (1, barEighths);
    if (slice >= 0 && bar < (int) barKeys.size())
        return barKeys[(size_t) bar];
    return { MusicTheory::noteIndex (params.key.root), params.key.mode == "major" };
}

} // namespace sorvane::segmentation
