#include "core/suggest/MelodyChoice.h"

namespace sorvane::melodychoice
{
namespace
{
// What each cue of a chord weighs in Harmonize Melody's choice (see
// MelodyChoice.h for the cues). Fitted on one half of the Nottingham folk
// tunes with their published chord symbols, and checked on the other half:
// the search decoded every tune, and wherever its roots differed from the
// published ones the weights moved toward the best choice that agreed
// (scripts/harmonize-learn, docs/import-quality.md). The fit of the melody
// was held; the rest started from the hand-set values. Read as a musician
// would: ii (or V/V) leads to V, V to I, iii to vi, vi to ii and I to IV;
// the tonic opens a strain and ends the tune, the dominant ends its
// eighth bar, ii or V/V comes in its fourth and seventh, before the
// dominant; a change within a bar must be asked for by the melody (it costs
// three times what it did). The closes and the bars of a strain overlap, so
// read a chord's weights at a place together. Chords in the order of
// candidatesFor: I IV V vi ii iii V/V bVII in major (V/vi and V/ii weigh
// as iii and vi), then i iv V VI III VII v in minor.

// The fitted weights (scripts/harmonize-learn --cpp writes them).
// How much the melody's fit (-1..1: the weighed share the chord holds, less
// what clashes) counts; held, not fitted: the other weights are on its scale.
constexpr double kMelodyFit = 1.5;
// How readily a musician reaches for each chord.
constexpr double kChordPrior[kCandidates] = { 0.477, 0.295, 0.38, 0.142, 0.026, -0.107, 0.029, -0.168, 0.519, 0.112, 0.305, 0.072, 0.298, 0.167, -0.148 };
// Each chord at the tune's end, a strain's end whose melody sounds the tonic
// or the key's third, a strain's end whose melody does not, a four-bar
// phrase's end, the last chord before a strain's last bar, the tune's start.
constexpr double kPlaceByChord[kPlaces][kCandidates] = {
    { 0.506, -0.155, 0.224, 0.001, -0.252, -0.005, -0.194, -0.226, 0.541, -0.169, -0.035, -0.165, -0.043, -0.029, -0.1 },
    { 0.26, -0.509, 0.306, -0.253, 0.201, -0.044, 0.179, 0.159, 0.543, -0.201, 0.005, -0.088, -0.05, -0.002, 0.093 },
    { -0.036, 0.329, -0.345, 0.636, 0.027, -0.129, -0.232, 0.05, 0.152, 0.0, 0.148, 0.0, -0.056, 0.089, -0.033 },
    { 0.108, -0.087, 0.314, -0.002, -0.28, 0.076, 0.038, 0.083, 0.086, -0.104, 0.244, -0.073, -0.112, 0.139, 0.07 },
    { 0.01, -0.242, 0.24, 0.022, -0.014, 0.281, -0.049, 0.153, 0.138, -0.114, 0.574, -0.205, -0.078, 0.066, 0.018 },
    { 0.171, -0.197, 0.176, -0.065, -0.007, 0.035, 0.003, 0.034, 0.096, -0.007, 0.159, -0.057, -0.04, 0.0, 0.0 },
};
// Each chord in each bar of an eight-bar strain (the closes above aside).
constexpr double kBarOfStrainByChord[kBarsOfStrain][kCandidates] = {
    { 0.296, -0.069, 0.023, 0.025, -0.099, 0.035, -0.124, -0.087, 0.198, -0.071, 0.004, -0.28, 0.291, 0.023, -0.166 },
    { 0.133, 0.045, -0.014, 0.025, -0.06, 0.072, -0.108, -0.093, 0.236, -0.144, 0.011, 0.04, 0.07, -0.124, -0.09 },
    { 0.105, 0.06, -0.153, 0.051, -0.069, -0.025, 0.056, -0.026, -0.047, -0.025, -0.154, -0.017, -0.014, 0.146, 0.112 },
    { -0.13, 0.022, -0.073, 0.042, 0.412, -0.051, -0.385, 0.163, -0.24, 0.086, -0.236, 0.119, -0.124, 0.118, 0.275 },
    { 0.083, 0.044, -0.011, 0.013, -0.143, 0.031, 0.025, -0.041, 0.136, 0.1, -0.07, 0.172, -0.029, -0.239, -0.07 },
    { -0.042, 0.098, -0.029, 0.123, -0.005, -0.014, -0.122, -0.009, 0.162, -0.028, -0.004, 0.166, 0.245, -0.242, -0.3 },
    { -0.243, 0.183, -0.069, -0.051, 0.01, -0.161, 0.412, -0.082, -0.167, 0.354, -0.054, 0.041, -0.175, -0.036, 0.037 },
    { -0.124, -0.262, 0.355, -0.136, -0.069, 0.106, 0.125, 0.006, -0.21, -0.286, 0.457, -0.269, -0.116, 0.369, 0.055 },
};
// Each chord entered after a bar's downbeat.
constexpr double kSecondHalfByChord[kCandidates] = { -0.159, -0.142, 0.172, -0.092, -0.064, 0.009, 0.187, 0.09, -0.18, 0.122, 0.02, 0.023, -0.281, 0.321, -0.025 };
// How a chord follows the one before it (row: before; column: after), roots I ii iii IV V vi bVII (ii also V/V).
constexpr double kFollowInMajor[7][7] = {
    { 0.156, -0.034, -0.093, 0.266, -0.044, 0.077, 0.0 },
    { -0.146, 0.286, 0.077, -0.269, 0.513, -0.114, -0.087 },
    { -0.085, -0.141, 0.17, 0.216, -0.368, 0.44, -0.183 },
    { 0.125, 0.075, -0.013, 0.245, 0.064, -0.223, 0.095 },
    { 0.432, -0.23, 0.014, -0.11, 0.112, 0.032, -0.384 },
    { -0.261, 0.334, 0.107, 0.022, -0.132, -0.027, 0.098 },
    { 0.036, -0.321, -0.173, 0.057, -0.041, 0.122, 0.407 },
};
// How a chord follows the one before it (row: before; column: after), roots i III iv V VI VII (V also v).
constexpr double kFollowInMinor[6][6] = {
    { 0.177, -0.084, 0.235, 0.04, 0.047, -0.118 },
    { -0.04, 0.182, 0.152, -0.245, 0.142, 0.051 },
    { -0.075, -0.208, 0.159, 0.098, -0.084, 0.345 },
    { 0.348, -0.044, -0.172, -0.006, 0.064, -0.248 },
    { -0.187, 0.134, 0.123, 0.078, -0.015, 0.035 },
    { 0.139, 0.359, -0.394, -0.136, 0.026, 0.102 },
};
// What a change of chord within a bar costs, out of the cadence bars.
constexpr double kChangeInBarCost = 0.333;
// What the dominant leading to the tonic gains across a bar line the melody
// steps into the tonic at (3 2 1 7 | 1). Set by hand, as the flat seventh's
// below: fitted, each lost on the tunes the fit did not see.
constexpr double kDominantResolvingAtTheBarLine = 0.7;
// Each chord in a tune whose seventh degree is mostly flat (Mixolydian,
// modal minor): the subtonic comes more readily, the major dominant less.
constexpr double kFlatSeventhByChord[kCandidates] = { 0.0, 0.0, -0.2, 0.0, 0.0, 0.0, 0.0, 0.2, 0.0, 0.0, -0.2, 0.0, 0.0, 0.2, 0.0 };
// End of the fitted weights.

// What the relative major (III) gains in a minor tune where the melody sounds
// its root, the key's third, and never the tonic (C E or C D E in A minor,
// no A). Set by hand, outside the fitted table: a refit leaves it as it is.
constexpr double kRelativeMajorOnItsTones = 0.3;

// What a change of chord costs on the downbeat of the second bar of a pair
// (bars 2, 4, 6 and 8 of a strain) in a bar of three beats: a waltz's
// harmony moves in two-bar units (I I V V). Set by hand, outside the fitted
// table: a refit leaves it as it is.
constexpr double kWaltzChangeMidPairOfBars = 0.15;

// The roots of each mode's chords above the tonic, in the order of its follow table.
constexpr int kMajorRoots[7] = { 0, 2, 4, 5, 7, 9, 10 };
constexpr int kMinorRoots[6] = { 0, 3, 5, 7, 8, 10 };

/** How a chord on root `b` follows one on root `a` where either root is
    none of the mode's chords above (a chord the musician set), as set by
    hand: staying, the dominant resolving, the pre-dominants leading to it. */
double followOfOtherChords (int a, int b)
{
    if (a == b)
        return 0.13;
    if (a == 7 && b == 0)
        return 0.11;
    if ((a == 5 || a == 2) && b == 7)
        return 0.03;
    if (a == 0 && (b == 5 || b == 7))
        return 0.02;
    if (a == 7 && (b == 5 || b == 2))
        return -0.04; // the dominant does not fall back to a pre-dominant
    return (b - a + 12) % 12 == 5 ? 0.02 : 0.0; // a fifth down
}

template <size_t N>
int indexOf (const int (&roots)[N], int root)
{
    for (size_t k = 0; k < N; ++k)
        if (roots[k] == root)
            return (int) k;
    return -1;
}

Weights table()
{
    Weights w {};
    w[kFit] = kMelodyFit;
    for (int c = 0; c < kCandidates; ++c)
    {
        w[(size_t) (kPrior + c)] = kChordPrior[c];
        for (int p = 0; p < kPlaces; ++p)
            w[(size_t) (kPlace + p * kCandidates + c)] = kPlaceByChord[p][c];
        for (int bar = 0; bar < kBarsOfStrain; ++bar)
            w[(size_t) (kBarOfStrain + bar * kCandidates + c)] = kBarOfStrainByChord[bar][c];
        w[(size_t) (kSecondHalf + c)] = kSecondHalfByChord[c];
        w[(size_t) (kFlatSeventh + c)] = kFlatSeventhByChord[c];
    }
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b)
        {
            const int ma = indexOf (kMajorRoots, a), mb = indexOf (kMajorRoots, b);
            const int na = indexOf (kMinorRoots, a), nb = indexOf (kMinorRoots, b);
            w[(size_t) (kFollow + a * 12 + b)] = ma >= 0 && mb >= 0 ? kFollowInMajor[ma][mb] : followOfOtherChords (a, b);
            w[(size_t) (kFollow + 12 * 12 + a * 12 + b)] = na >= 0 && nb >= 0 ? kFollowInMinor[na][nb] : followOfOtherChords (a, b);
        }
    w[kChangeInBar] = kChangeInBarCost;
    w[kResolvesAtBarLine] = kDominantResolvingAtTheBarLine;
    w[kRelativeMajor] = kRelativeMajorOnItsTones;
    w[kChangeMidPairOfBars] = kWaltzChangeMidPairOfBars;
    return w;
}
} // namespace

const Weights& weights()
{
    static const Weights built = table();
    return built;
}
} // namespace sorvane::melodychoice
