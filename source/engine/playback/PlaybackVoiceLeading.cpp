// Voice leading: each chord of a progression voiced to move as little as
// possible from the one before, with a few rules of classical harmony.

#include "engine/playback/PlaybackEngine.h"

#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace sorvane
{

namespace
{
// Bass notes stay between C1 and C4 so a falling or rising bass line cannot
// run off the keyboard.
constexpr int kLowestBass = 36;
constexpr int kHighestBass = 72;

// Voices of a richer chord that have no voice to follow are drawn towards the
// F above middle C, the centre of the keyboard's comfortable range.
constexpr int kUnmatchedVoiceCentre = 65;

// Weights of the cost, in semitones of movement.
constexpr int kBassMoveWeight = 3;          // the bass counts three times
constexpr int kLeadingToneBonus = 3;        // leading tone rising to the tonic
constexpr int kParallelFifthPenalty = 8;    // per pair of voices in parallel fifths
constexpr int kIdiomBonus = 1000;           // Neapolitan and augmented-sixth rules always win
constexpr int kCrampedOpenPenalty = 8;      // open voicing narrower than an octave and a semitone
constexpr int kBottomHeavyOpenPenalty = 4;  // open voicing with its voices huddled near the bass
constexpr int kOpenSpan = 13;

// Penalty by the tone in the bass: root position is preferred, then the
// second inversion's fifth, then the third.
constexpr std::array<int, 3> kInversionPenalty { 0, 2, 1 };

// A bass candidate is one of the first three tones (root, third, fifth).
constexpr int kBassCandidates = 3;

// Each upper tone may sit in one of three octaves above the bass.
constexpr int kPlacementsPerTone = 3;

constexpr int kUnreachable = std::numeric_limits<int>::max() / 4;

// Room for the upper voices of one chord: the vocabulary gives at most 11
// tones (a five-tone quality and the seven extensions, one of them shared).
constexpr size_t kMaxUpperVoices = 16;

struct KeyDegrees
{
    int tonic, leadingTone, dominant, neapolitan, subdominant, flatSix, sharpFour;

    explicit KeyDegrees (int t) noexcept
        : tonic (t), leadingTone (wrapPc (t + 11)), dominant (wrapPc (t + 7)), neapolitan (wrapPc (t + 1)),
          subdominant (wrapPc (t + 5)), flatSix (wrapPc (t + 8)), sharpFour (wrapPc (t + 6))
    {
    }
};

bool hasNoNotes (const Chord& chord) noexcept
{
    return chord.root.isEmpty() && chord.bass.isEmpty() && chord.upperRoot.isEmpty();
}

bool isStacked (const Chord& chord) noexcept
{
    return chord.bass.isNotEmpty() || chord.upperRoot.isNotEmpty();
}

bool isAugmentedSixth (const Chord& chord)
{
    return chord.quality == qual::it6 || chord.quality == qual::fr6 || chord.quality == qual::ger6;
}

bool isNeapolitan (const Chord& chord, const KeyDegrees& key)
{
    return chord.root.isNotEmpty() && chord.quality == qual::maj
           && MusicTheory::noteIndex (chord.root) == key.neapolitan;
}

int floorDiv12 (int x) noexcept
{
    return x >= 0 ? x / 12 : -((11 - x) / 12);
}

/** What a slash or upper-structure chord leads on with: its upper triad (or
    everything above its slash bass), as the highest notes of its voicing. */
std::vector<int> upperVoicesOf (const Chord& chord, bool openVoicing)
{
    auto notes = PlaybackEngine::chordToMidiNotes (chord, openVoicing);
    std::sort (notes.begin(), notes.end());
    if (notes.empty())
        return notes;

    const int k = chord.upperRoot.isNotEmpty() ? (int) MusicTheory::intervalsFor (chord.upperQuality, {}).size()
                                                : (int) notes.size() - 1;
    const int keep = k <= 0 ? 1 : std::min ((int) notes.size(), k);
    return std::vector<int> (notes.end() - keep, notes.end());
}

/** Smallest total movement when the shorter ascending list b follows an
    order-keeping choice of voices from the longer ascending list a. Voices of
    a left without a partner cost their distance from the keyboard's centre
    when `chargeUnmatched` is set. `row` has room for |b| + 1 values. */
int matchCost (const int* a, int la, const int* b, int lb, bool chargeUnmatched, int* row) noexcept
{
    row[0] = 0;
    for (int j = 1; j <= lb; ++j)
        row[j] = kUnreachable;

    for (int i = 0; i < la; ++i)
    {
        const int skip = chargeUnmatched ? std::abs (a[i] - kUnmatchedVoiceCentre) : 0;
        for (int j = std::min (i + 1, lb); j >= 1; --j)
            row[j] = std::min (row[j] + skip, row[j - 1] + std::abs (a[i] - b[j - 1]));
        row[0] += skip;
    }
    return row[lb];
}

/** The notes the next chord is led from. */
struct Reference
{
    std::vector<int> notes; // as stored: bass first, then the upper voices
    std::vector<int> upper; // the upper voices, ascending
    int leadingTone = -1;   // first note whose pitch class is the leading tone, -1 for none
    std::vector<std::pair<int, int>> fifthPairs; // positions (l, u) a fifth apart, l < u

    void set (std::vector<int> newNotes, const KeyDegrees& key)
    {
        notes = std::move (newNotes);
        upper.clear();
        fifthPairs.clear();
        leadingTone = -1;
        if (notes.empty())
            return;

        upper.assign (notes.begin() + 1, notes.end());
        std::sort (upper.begin(), upper.end());

        for (int note : notes)
        {
            if (wrapPc (note) == key.leadingTone)
            {
                leadingTone = note;
                break;
            }
        }

        for (size_t u = 1; u < notes.size(); ++u)
            for (size_t l = 0; l < u; ++l)
                if (wrapPc (notes[u] - notes[l]) == 7)
                    fifthPairs.emplace_back ((int) l, (int) u);
    }
};

/** The exhaustive search for one chord's voicing against the reference. */
class VoicingSearch
{
public:
    VoicingSearch (const std::vector<Chord>& chordsIn, size_t indexIn, const KeyDegrees& keyIn,
                   const Reference& refIn, bool openIn)
        : chords (chordsIn), index (indexIn), chord (chordsIn[indexIn]), key (keyIn), ref (refIn), open (openIn)
    {
    }

    std::vector<int> run()
    {
        const auto intervals = MusicTheory::intervalsFor (chord.quality, chord.extensions);
        const int rootPc = MusicTheory::noteIndex (chord.root);
        n = (int) intervals.size();
        tones.clear();
        for (int interval : intervals)
            tones.push_back (wrapPc (rootPc + interval));

        const bool prevIsNeapolitanOrAug = index > 0
                                           && (isNeapolitan (chords[index - 1], key) || isAugmentedSixth (chords[index - 1]));
        prevIsAug = index > 0 && isAugmentedSixth (chords[index - 1]);
        const bool nextIsAug = index + 1 < chords.size() && isAugmentedSixth (chords[index + 1]);
        const bool onFourOrFlatSix = rootPc == key.subdominant || rootPc == key.flatSix;
        const bool neapolitan = isNeapolitan (chord, key);
        augmentedSixth = isAugmentedSixth (chord);
        containsTonic = std::find (tones.begin(), tones.end(), key.tonic) != tones.end();

        refBass = ref.notes.front();
        row.assign ((size_t) std::max ((int) ref.upper.size(), n) + 1, 0);

        for (int candidate = 0; candidate < std::min (n, kBassCandidates); ++candidate)
        {
            const int bass = placeBass (tones[(size_t) candidate]);
            const int bassPc = wrapPc (bass);

            int bonus = 0;
            if (neapolitan && bassPc == wrapPc (rootPc + 4))
                bonus += kIdiomBonus;
            if (augmentedSixth && bassPc == key.flatSix)
                bonus += kIdiomBonus;
            if (prevIsNeapolitanOrAug && bassPc == key.dominant)
                bonus += kIdiomBonus;
            if (onFourOrFlatSix && nextIsAug && bassPc == key.flatSix)
                bonus += kIdiomBonus;

            const int fixedCost = kBassMoveWeight * std::abs (bass - refBass)
                                  + kInversionPenalty[(size_t) candidate] - bonus;
            if (fixedCost - largestPlacementBonus() < bestCost)
                searchPlacements (candidate, bass, fixedCost);
        }

        return resolveAugmentedSixth();
    }

private:
    /** The candidate's bass: the octave of its pitch class nearest the
        reference bass, kept within the bass range. */
    int placeBass (int pc) const noexcept
    {
        const int a = pc + 12 * floorDiv12 (refBass);
        int bass = a;
        if (std::abs (a - 12 - refBass) < std::abs (bass - refBass))
            bass = a - 12;
        if (std::abs (a + 12 - refBass) < std::abs (bass - refBass))
            bass = a + 12;

        while (bass < kLowestBass)
            bass += 12;
        while (bass > kHighestBass)
            bass -= 12;
        return bass;
    }

    void searchPlacements (int bassTone, int bass, int fixedCost)
    {
        // The lowest placement of every upper tone: a tone of the bass's own
        // pitch class goes an octave above it.
        std::array<int, kMaxUpperVoices> lowest {};
        int c = 0;
        for (int t = 0; t < n && c < (int) kMaxUpperVoices; ++t)
        {
            if (t == bassTone)
                continue;
            const int d = wrapPc (tones[(size_t) t] - bass);
            lowest[(size_t) c++] = bass + (d == 0 ? 12 : d);
        }

        // Combination i gives upper tone t the octave (i / 3^t) % 3; counting
        // with an odometer visits them in that order.
        std::array<int, kMaxUpperVoices> digits {};
        std::array<int, kMaxUpperVoices> voices {};
        for (;;)
        {
            // Insertion sort: a handful of voices, sorted thousands of times.
            for (int t = 0; t < c; ++t)
            {
                const int note = lowest[(size_t) t] + 12 * digits[(size_t) t];
                int x = t;
                for (; x > 0 && voices[(size_t) x - 1] > note; --x)
                    voices[(size_t) x] = voices[(size_t) x - 1];
                voices[(size_t) x] = note;
            }

            const int cost = placementCost (fixedCost, bass, voices.data(), c);
            if (cost < bestCost)
            {
                bestCost = cost;
                best.assign (1, bass);
                best.insert (best.end(), voices.begin(), voices.begin() + c);
            }

            int t = 0;
            while (t < c && ++digits[(size_t) t] == kPlacementsPerTone)
                digits[(size_t) t++] = 0;
            if (t == c)
                break;
        }
    }

    /** The most a placement can take off its cost: the leading-tone and the
        augmented-sixth bonuses, where they can apply at all. */
    int largestPlacementBonus() const noexcept
    {
        return (ref.leadingTone >= 0 && containsTonic ? kLeadingToneBonus : 0) + (augmentedSixth ? kIdiomBonus : 0);
    }

    /** The placement's full cost, or kUnreachable as soon as it is sure not
        to beat the best so far (every remaining term but the bonuses only
        adds). */
    int placementCost (int fixedCost, int bass, const int* voices, int c)
    {
        const auto& upper = ref.upper;
        const int m = (int) upper.size();

        int cost = fixedCost;
        if (c == m)
        {
            for (int x = 0; x < c; ++x)
                cost += std::abs (voices[x] - upper[(size_t) x]);
        }
        else if (c > m)
        {
            cost += matchCost (voices, c, upper.data(), m, true, row.data());
        }
        else
        {
            cost += matchCost (upper.data(), m, voices, c, false, row.data());
        }

        if (cost - largestPlacementBonus() >= bestCost)
            return kUnreachable;

        // The leading tone of the previous chord rises to the tonic.
        if (ref.leadingTone >= 0 && containsTonic)
        {
            const int target = ref.leadingTone + 1;
            bool resolves = bass == target;
            for (int x = 0; x < c && ! resolves; ++x)
                resolves = voices[x] == target;
            if (resolves)
                cost -= kLeadingToneBonus;
        }

        // Two voices a fifth apart that move the same way into another fifth.
        const int voiceCount = c + 1;
        for (const auto& [l, u] : ref.fifthPairs)
        {
            if (u >= voiceCount)
                continue;
            const int newLow = l == 0 ? bass : voices[l - 1];
            const int newHigh = voices[u - 1];
            const int oldLow = ref.notes[(size_t) l];
            const int oldHigh = ref.notes[(size_t) u];
            if (newLow == oldLow || newHigh == oldHigh || wrapPc (newHigh - newLow) != 7)
                continue;
            if ((newLow > oldLow) == (newHigh > oldHigh))
                cost += kParallelFifthPenalty;
        }

        if (c > 0)
        {
            // The augmented sixth keeps its raised fourth on top.
            if (augmentedSixth && wrapPc (voices[c - 1]) == key.sharpFour)
                cost -= kIdiomBonus;

            if (open)
            {
                const int span = voices[c - 1] - bass;
                if (span < kOpenSpan)
                    cost += kCrampedOpenPenalty;
                else if (3 * (voices[0] - bass) <= span)
                    cost += kBottomHeavyOpenPenalty;
            }
        }
        return cost;
    }

    /** After an augmented sixth that resolves to the dominant in the bass, its
        top voice's upper neighbour is added when the resolution lacks it. */
    std::vector<int> resolveAugmentedSixth()
    {
        if (! prevIsAug || best.empty() || wrapPc (best.front()) != key.dominant)
            return best;

        const int neighbour = ref.notes.back() + 1;
        if (neighbour > 127 || std::find (best.begin(), best.end(), neighbour) != best.end())
            return best;

        best.push_back (neighbour);
        std::sort (best.begin() + 1, best.end());
        return best;
    }

    const std::vector<Chord>& chords;
    const size_t index;
    const Chord& chord;
    const KeyDegrees& key;
    const Reference& ref;
    const bool open;

    int n = 0;
    std::vector<int> tones;
    std::vector<int> row;
    int refBass = 0;
    bool prevIsAug = false;
    bool augmentedSixth = false;
    bool containsTonic = false;

    int bestCost = std::numeric_limits<int>::max();
    std::vector<int> best;
};
} // namespace

std::vector<std::vector<int>> PlaybackEngine::computeVoiceLeading (const std::vector<Chord>& chords,
                                                                   const KeyInfo& key,
                                                                   bool openVoicing,
                                                                   int equalVoiceTarget)
{
    std::vector<std::vector<int>> result (chords.size());
    if (chords.empty())
        return result;

    const KeyDegrees degrees (MusicTheory::noteIndex (key.root));
    const auto thickened = [equalVoiceTarget] (std::vector<int> notes)
    {
        return equalVoiceTarget != 0 ? thickenVoicing (std::move (notes), equalVoiceTarget) : notes;
    };

    Reference ref;
    const auto& first = chords.front();
    ref.set (thickened (isStacked (first) ? upperVoicesOf (first, openVoicing)
                                          : chordToMidiNotes (first, openVoicing)),
             degrees);

    for (size_t j = 1; j < chords.size(); ++j)
    {
        const auto& chord = chords[j];

        if (hasNoNotes (chord))
        {
            // A rest sounds nothing and leaves nothing to lead from.
            ref.set ({}, degrees);
        }
        else if (isStacked (chord))
        {
            ref.set (upperVoicesOf (chord, openVoicing), degrees);
        }
        else if (ref.notes.empty())
        {
            ref.set (thickened (chordToMidiNotes (chord, false)), degrees);
        }
        else
        {
            result[j] = VoicingSearch (chords, j, degrees, ref, openVoicing).run();
            ref.set (thickened (result[j]), degrees);
        }
    }

    return result;
}

namespace
{
/** The upper notes (ascending) given to upper voices 1..lastSung.size() - 1
    in order, each voice moving from its last note: the same order-keeping
    match as matchCost, with every upper note placed and the voices left out
    costing nothing. Returns the voice of each note. */
std::vector<int> matchUpperVoices (const std::vector<int>& upper, const std::vector<int>& lastSung)
{
    const int m = (int) upper.size();
    const int voices = (int) lastSung.size() - 1; // voice 0 is the bass
    const auto at = [voices] (int i, int j) { return (size_t) i * (size_t) (voices + 1) + (size_t) j; };

    // cost[i][j]: the first i notes sung by voices among the first j upper ones.
    std::vector<int> cost ((size_t) (m + 1) * (size_t) (voices + 1), kUnreachable);
    for (int j = 0; j <= voices; ++j)
        cost[at (0, j)] = 0;
    for (int i = 1; i <= m; ++i)
        for (int j = i; j <= voices; ++j)
            cost[at (i, j)] = std::min (cost[at (i, j - 1)],
                                        cost[at (i - 1, j - 1)] + std::abs (upper[(size_t) i - 1] - lastSung[(size_t) j]));

    // Traced from the top: on a tie the higher voice sings, a lower one rests.
    std::vector<int> voiceOf ((size_t) m, 0);
    for (int i = m, j = voices; i > 0; --j)
    {
        if (cost[at (i, j)] == cost[at (i - 1, j - 1)] + std::abs (upper[(size_t) i - 1] - lastSung[(size_t) j]))
        {
            voiceOf[(size_t) i - 1] = j;
            --i;
        }
    }
    return voiceOf;
}
} // namespace

std::vector<std::vector<int>> PlaybackEngine::voicesOfChords (const std::vector<std::vector<int>>& ascendingNotes)
{
    std::vector<std::vector<int>> result (ascendingNotes.size());
    size_t fullest = 0;
    for (size_t j = 0; j < ascendingNotes.size(); ++j)
        if (ascendingNotes[j].size() > ascendingNotes[fullest].size())
            fullest = j;
    if (ascendingNotes.empty() || ascendingNotes[fullest].empty())
        return result;

    const auto& anchor = ascendingNotes[fullest];
    const size_t voices = anchor.size();
    result[fullest].resize (voices);
    for (size_t v = 0; v < voices; ++v)
        result[fullest][v] = (int) v;

    const auto follow = [&] (size_t j, std::vector<int>& lastSung)
    {
        const auto& notes = ascendingNotes[j];
        if (notes.empty())
            return; // a rest: every voice rests, and goes on from where it was
        const auto upper = matchUpperVoices ({ notes.begin() + 1, notes.end() }, lastSung);
        auto& voiceOf = result[j];
        voiceOf.assign (1, 0);
        voiceOf.insert (voiceOf.end(), upper.begin(), upper.end());
        for (size_t i = 0; i < notes.size(); ++i)
            lastSung[(size_t) voiceOf[i]] = notes[i];
    };

    auto lastSung = anchor;
    for (size_t j = fullest + 1; j < ascendingNotes.size(); ++j)
        follow (j, lastSung);
    lastSung = anchor;
    for (size_t j = fullest; j-- > 0;)
        follow (j, lastSung);
    return result;
}

} // namespace sorvane
