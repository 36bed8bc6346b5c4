// Chord detection: names the chord formed by a set of pitch classes by trying
// every root with every quality of a fixed list, scoring the fit and breaking
// ties by bass position, number of chord tones and the list's order.
//
// Sets of pitch classes are 12-bit masks: bit k stands for pitch class k, or,
// relative to a root, for the interval of k semitones above it.

#include "core/theory/TheoryInternal.h"

#include <array>

namespace sorvane::MusicTheory
{
namespace
{
    using Mask = unsigned int;

    constexpr Mask bit (int interval) { return Mask (1) << interval; }

    int countOf (Mask mask)
    {
        int count = 0;
        for (; mask != 0; mask &= mask - 1)
            ++count;
        return count;
    }

    /** The set as intervals above `root`. */
    Mask relativeTo (Mask pitchClasses, int root)
    {
        constexpr Mask all = 0xfff;   // the twelve pitch classes
        return ((pitchClasses >> root) | (pitchClasses << (12 - root))) & all;
    }

    /** A quality of the detection list with its chord tones worked out once. */
    struct CandidateQuality
    {
        juce::String id;
        Mask tones = 0;
        Mask coreTones = 0;       // the first three chord tones: root, third and fifth positions
        int toneCount = 0;
        int third = -1;           // 4, else 3, else none
        bool fifthMayBeOmitted = false;
        bool isDim7 = false;
        bool isSus = false;
    };

    const std::vector<CandidateQuality>& orderedQualities()
    {
        static const std::vector<CandidateQuality> table = []
        {
            const char* const ids[] = { "maj", "min", "dim", "aug", "7", "maj7", "min7", "m7b5",
                                        "7b5", "sus4", "sus2", "dim7", "minmaj7", "augmaj7", "6", "min6" };
            std::vector<CandidateQuality> qualities;

            for (const auto* id : ids)
            {
                CandidateQuality q;
                q.id = id;
                const auto tones = intervalsFor (q.id, {});
                q.toneCount = (int) tones.size();

                for (size_t i = 0; i < tones.size(); ++i)
                {
                    q.tones |= bit (tones[i]);
                    if (i < 3)
                        q.coreTones |= bit (tones[i]);
                }

                q.third = (q.tones & bit (4)) != 0 ? 4 : (q.tones & bit (3)) != 0 ? 3 : -1;
                // A sixth chord without its fifth is read as an inversion instead.
                q.fifthMayBeOmitted = (q.tones & bit (7)) != 0 && q.third >= 0 && q.id != "6" && q.id != "min6";
                q.isDim7 = q.id == "dim7";
                q.isSus = q.id == "sus4" || q.id == "sus2";
                qualities.push_back (q);
            }
            return qualities;
        }();
        return table;
    }

    struct DetectCandidate
    {
        int root = -1;
        int qualityIndex = 99;
        int score = -1;
        int toneCount = 99;
        bool bassIsCoreTone = false;
        bool rootInBass = false;
        bool omittedTone = false;
        bool strayBassWithOmission = false;
        bool completeRootPosition = false;
        bool omissionAboveBass = false;
    };

    DetectCandidate evaluate (Mask rel, int root, int qualityIndex, const CandidateQuality& q, int bass)
    {
        // Tones outside the chord that clash with it (major third, fifth,
        // sevenths); the others read as extensions.
        constexpr Mask clashing = bit (4) | bit (7) | bit (10) | bit (11);

        DetectCandidate c;
        c.root = root;
        c.qualityIndex = qualityIndex;
        c.toneCount = q.toneCount;

        int matched = countOf (q.tones & rel);
        const bool hasRootAndThird = q.third >= 0 && (rel & bit (0)) != 0 && (rel & bit (q.third)) != 0;

        if (q.fifthMayBeOmitted && hasRootAndThird && (rel & bit (7)) == 0)
        {
            ++matched;
            c.omittedTone = true;
        }
        else if (q.isDim7 && bass == root && (rel & (bit (0) | bit (3) | bit (9))) == (bit (0) | bit (3) | bit (9))
                 && (rel & bit (6)) == 0)
        {
            ++matched;
            c.omittedTone = true;
        }

        const bool foreign = (rel & ~q.tones & clashing) != 0;

        if (matched == q.toneCount)
            c.score = foreign ? 2 : 3;
        else
            c.score = matched >= std::max (2, (2 * q.toneCount + 2) / 3) ? 1 : 0;

        if (q.isSus && (rel & (bit (3) | bit (4))) != 0)
            c.score = 0;

        bool bassIsChordTone = false;
        if (bass >= 0)
        {
            const int bassInterval = wrapPc (bass - root);
            c.bassIsCoreTone = (q.coreTones & bit (bassInterval)) != 0;
            bassIsChordTone = (q.tones & bit (bassInterval)) != 0;
            c.rootInBass = bass == root;
        }

        c.strayBassWithOmission = bass >= 0 && c.omittedTone && ! bassIsChordTone;
        c.completeRootPosition = c.rootInBass && ! c.omittedTone && ! q.isSus;
        c.omissionAboveBass = c.omittedTone && ! c.rootInBass;
        return c;
    }

    /** Whether candidate c beats the best so far. Roots rise and qualities
        follow the list, so on a full tie the earlier pair stays. */
    bool wins (const DetectCandidate& c, const DetectCandidate& b)
    {
        if (c.score != b.score)
            return c.score > b.score;

        if (c.score == 3)
        {
            if (c.strayBassWithOmission != b.strayBassWithOmission)
                return b.strayBassWithOmission;
            if (c.completeRootPosition && b.omissionAboveBass)
                return true;
            if (c.omissionAboveBass && b.completeRootPosition)
                return false;
            if (c.toneCount != b.toneCount)
                return c.toneCount > b.toneCount;
            if (c.omittedTone != b.omittedTone)
                return b.omittedTone;
            if (c.bassIsCoreTone != b.bassIsCoreTone)
                return c.bassIsCoreTone;
            if (c.rootInBass != b.rootInBass)
                return c.rootInBass;
            return c.qualityIndex < b.qualityIndex;
        }

        if (c.bassIsCoreTone != b.bassIsCoreTone)
            return c.bassIsCoreTone;
        if (c.toneCount != b.toneCount)
            return c.toneCount < b.toneCount;
        if (c.rootInBass != b.rootInBass)
            return c.rootInBass;
        return c.qualityIndex < b.qualityIndex;
    }

    /** Names of the leftover tones, in the order chord names list them. */
    juce::StringArray extensionsFor (Mask rel, Mask chordTones)
    {
        struct Extension
        {
            int interval;
            const char* id;
        };
        static constexpr Extension ordered[] {
            { 1, "b9" }, { 2, "9" }, { 3, "#9" }, { 5, "11" }, { 6, "#11" }, { 8, "b13" }, { 9, "13" },
        };

        juce::StringArray names;
        for (const auto& extension : ordered)
            if ((rel & bit (extension.interval)) != 0 && (chordTones & bit (extension.interval)) == 0)
                names.add (extension.id);
        return names;
    }
} // namespace

Chord detectChord (const std::vector<int>& notes, int bass)
{
    // Sharps for C# and F#, flats for the other black keys; callers respell
    // for the key.
    static const std::array<const char*, 12> rootNames { "C", "C#", "D", "Eb", "E", "F",
                                                         "F#", "G", "Ab", "A", "Bb", "B" };

    Mask pitchClasses = 0;
    for (const int note : notes)
        pitchClasses |= bit (wrapPc (note));

    if (countOf (pitchClasses) < 2)
        return {};

    const int bassPc = bass >= 0 ? bass % 12 : -1;
    const auto& qualities = orderedQualities();

    DetectCandidate best;
    for (int root = 0; root < 12; ++root)
    {
        const Mask rel = relativeTo (pitchClasses, root);

        for (size_t j = 0; j < qualities.size(); ++j)
        {
            const auto candidate = evaluate (rel, root, (int) j, qualities[j], bassPc);
            if (wins (candidate, best))
                best = candidate;
        }
    }

    if (best.score == 0)
        return {};

    const auto& quality = qualities[(size_t) best.qualityIndex];
    const juce::String root (rootNames[(size_t) best.root]);
    auto extensions = extensionsFor (relativeTo (pitchClasses, best.root), quality.tones);
    auto display = formatChord (root, quality.id, extensions);
    return Chord (root, quality.id, std::move (extensions), std::move (display));
}

juce::StringArray extensionsAbove (int root, const std::vector<int>& pitchClasses, const juce::String& quality)
{
    Mask heard = 0, tones = 0;
    for (const int pc : pitchClasses)
        heard |= bit (wrapPc (pc));
    for (const int interval : intervalsFor (quality, {}))
        tones |= bit (wrapPc (interval));
    return extensionsFor (relativeTo (heard, wrapPc (root)), tones);
}

} // namespace sorvane::MusicTheory
