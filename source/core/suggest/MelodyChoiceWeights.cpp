#include "core/suggest/MelodyChoice.h"

namespace sorvane::melodychoice
{
namespace
{
// What each cue of a chord weighs in Harmonize Melody's choice (see
// MelodyChoice.h for the cues), set by hand: the primary triads first (the
// tonic, home, a little before the dominant), iii and colours last; the
// tonic at the tune's end; the dominant at a half cadence, at the first
// phrase's end and before a strain's close; staying and V–I. Chords in the
// order of candidatesFor: I IV V vi ii iii V/V bVII in major, then i iv V
// VI III VII v in minor.

// The fitted weights (scripts/harmonize-learn --cpp writes them).
// How much the melody's fit (-1..1: the weighed share the chord holds, less
// what clashes) counts; held, not fitted: the other weights are on its scale.
constexpr double kMelodyFit = 1.5;
// How readily a musician reaches for each chord.
constexpr double kChordPrior[kCandidates] = { 0.4, 0.175, 0.35, 0.05, 0.05, -0.1, 0.15, 0.0, 0.45, 0.125, 0.35, 0.1, 0.15, 0.15, 0.0 };
// Each chord at the tune's end, a strain's end whose melody sounds the tonic
// or the key's third, a strain's end whose melody does not, a four-bar
// phrase's end, the last chord before a strain's last bar, the tune's start.
constexpr double kPlaceByChord[kPlaces][kCandidates] = {
    { 0.6, -0.1, -0.1, -0.1, -0.1, -0.1, -0.1, -0.1, 0.6, -0.1, -0.1, -0.1, -0.1, -0.1, -0.1 },
    { 0.2, 0.0, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.2, 0.0, 0.1, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.3, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.3, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.25, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.25, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.4, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.4, 0.0, 0.0, 0.0, 0.0 },
    { 0.15, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.15, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
};
// Each chord in each bar of an eight-bar strain (the closes above aside).
constexpr double kBarOfStrainByChord[kBarsOfStrain][kCandidates] = {
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
};
// Each chord entered after a bar's downbeat.
constexpr double kSecondHalfByChord[kCandidates] = { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
// How a chord follows the one before it (row: before; column: after), roots I ii iii IV V vi bVII (ii also V/V).
constexpr double kFollowInMajor[7][7] = {
    { 0.13, 0.0, 0.0, 0.02, 0.02, 0.0, 0.0 },
    { 0.0, 0.13, 0.0, 0.0, 0.03, 0.0, 0.0 },
    { 0.0, 0.0, 0.13, 0.0, 0.0, 0.02, 0.0 },
    { 0.0, 0.0, 0.0, 0.13, 0.03, 0.0, 0.02 },
    { 0.11, -0.04, 0.0, -0.04, 0.13, 0.0, 0.0 },
    { 0.0, 0.02, 0.0, 0.0, 0.0, 0.13, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.13 },
};
// How a chord follows the one before it (row: before; column: after), roots i III iv V VI VII (V also v).
constexpr double kFollowInMinor[6][6] = {
    { 0.13, 0.0, 0.02, 0.02, 0.0, 0.0 },
    { 0.0, 0.13, 0.0, 0.0, 0.02, 0.0 },
    { 0.0, 0.0, 0.13, 0.03, 0.0, 0.02 },
    { 0.11, 0.0, -0.04, 0.13, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0, 0.13, 0.0 },
    { 0.0, 0.02, 0.0, 0.0, 0.0, 0.13 },
};
// What a change of chord within a bar costs, out of the cadence bars.
constexpr double kChangeInBarCost = 0.1;
// End of the fitted weights.

// The roots of each mode's chords above the tonic, in the order of its follow table.
constexpr int kMajorRoots[7] = { 0, 2, 4, 5, 7, 9, 10 };
constexpr int kMinorRoots[6] = { 0, 3, 5, 7, 8, 10 };

/** How a chord on root `b` follows one on root `a` where neither is a chord
    the search gives (a chord the musician set): staying, the dominant
    resolving, the pre-dominants leading to it. */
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
    }
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b)
        {
            const int ma = indexOf (kMajorRoots, a), mb = indexOf (kMajorRoots, b);
            const int na = indexOf (kMinorRoots, a), nb = indexOf (kMinorRoots, b);
            w[(size_t) (kFollow + a * 12 + b)] = ma >= 0 && mb >= 0 ? kFollowInMajor[ma][mb] : followOfOtherChords (a, b);
            w[(size_t) (kFollow + 144 + a * 12 + b)] = na >= 0 && nb >= 0 ? kFollowInMinor[na][nb] : followOfOtherChords (a, b);
        }
    w[kChangeInBar] = kChangeInBarCost;
    return w;
}
} // namespace

const Weights& weights()
{
    static const Weights built = table();
    return built;
}
} // namespace sorvane::melodychoice
