// Key detection: from chords, scores every major and minor key by how many
// chords sit on one of its degrees with that degree's own triad and by the
// cadences that resolve to its tonic; from notes,
// compares how long each pitch class sounds with every key's tonal profile.

#include "core/theory/TheoryInternal.h"

#include <cmath>

namespace sorvane::MusicTheory
{
namespace
{
    // Points a chord earns in a candidate key.
    constexpr double firstChordOnDegree = 2.0;    // the opening chord weighs double
    constexpr double laterChordOnDegree = 1.0;
    constexpr double otherQualityOnDegree = 0.3;  // right root, foreign quality (sevenths included)
    constexpr double tonicTriadFirst = 1.5;       // the progression opens on the tonic triad
    constexpr double bestPointsPerChord = 2.5;    // the confidence divisor per chord

    // Tonics as key signatures are written: Db and Ab major, C# and G# minor.
    constexpr std::array<const char*, 12> majorTonics { "C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    constexpr std::array<const char*, 12> minorTonics { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };

    // Every tonic a key signature of at most seven sharps or flats writes.
    const juce::StringArray& writtenTonics (bool majorKey)
    {
        static const juce::StringArray major { "C", "G", "D", "A", "E", "B", "F#", "C#", "F", "Bb", "Eb", "Ab", "Db", "Gb", "Cb" };
        static const juce::StringArray minor { "A", "E", "B", "F#", "C#", "G#", "D#", "A#", "D", "G", "C", "F", "Bb", "Eb", "Ab" };
        return majorKey ? major : minor;
    }

    /** The tonic as the chords spell it, when one of them stands on it and
        a key signature writes that key (Db for Db Gb Ab; not A# major, ten
        sharps, for A# D# F), else as key signatures are written. */
    juce::String spelledTonic (const std::vector<Chord>& chords, int tonic, bool majorKey)
    {
        for (const auto& chord : chords)
            if (! chord.isRest() && noteIndex (chord.root) == tonic && writtenTonics (majorKey).contains (chord.root))
                return chord.root;
        return majorKey ? majorTonics[(size_t) tonic] : minorTonics[(size_t) tonic];
    }

    /** Triad qualities as small codes, so that scoring compares ints. */
    enum Triad : int { other = -1, major = 0, minor = 1, diminished = 2 };

    Triad triadOf (const juce::String& quality)
    {
        if (quality == "maj") return major;
        if (quality == "min") return minor;
        if (quality == "dim") return diminished;
        return other;
    }

    /** A Roman table indexed by degree: whether the degree is on it, and
        its triad. */
    struct DegreeTable
    {
        bool onTable[12] {};
        Triad triad[12] {};

        explicit DegreeTable (const std::vector<RomanEntry>& rows)
        {
            for (const auto& row : rows)
            {
                if (onTable[row.semitones])
                    continue;   // the first row of a degree counts
                onTable[row.semitones] = true;
                triad[row.semitones] = triadOf (row.quality);
            }
        }
    };

    // What a cadence adds to a key, beside the chords on its degrees: a
    // musician names the key a progression resolves to (Cm7 F7 Bbmaj7 is in
    // B-flat, not C minor) and the key it ends in.
    constexpr double dominantToTonic = 1.0;       // V (or V7) followed by I
    constexpr double twoBeforeDominant = 0.5;     // ... with ii before the V
    constexpr double finalTonic = 1.0;            // the last chord is the tonic chord

    /** The family of a chord's third, sevenths and extensions aside. */
    enum class Third : int { none, major, minor, diminished };

    Third thirdOf (const juce::String& quality)
    {
        bool majorThird = false, minorThird = false, diminishedFifth = false, perfectFifth = false;
        for (const int tone : chordTonesFor (quality, {}))
        {
            majorThird = majorThird || tone == 4;
            minorThird = minorThird || tone == 3;
            diminishedFifth = diminishedFifth || tone == 6;
            perfectFifth = perfectFifth || tone == 7;
        }
        if (majorThird)
            return Third::major;
        if (minorThird)
            return diminishedFifth && ! perfectFifth ? Third::diminished : Third::minor;
        return Third::none;
    }

    /** What key detection reads of a chord, worked out once per call. */
    struct ChordFacts
    {
        int pitchClass = 0;
        Triad triad = other;
        Third third = Third::none;
        bool minorSeventh = false;
    };

    bool hasMinorSeventh (const juce::String& quality)
    {
        for (const int tone : chordTonesFor (quality, {}))
            if (tone == 10)
                return true;
        return false;
    }

    /** The tonic chord of the key; a major key's tonic with a minor seventh
        (a blues' I7) only where `bluesTonic` allows it: a V7 resolving to
        it is heard as V7 of IV. */
    bool isTonicChord (const ChordFacts& chord, int tonic, bool majorKey, bool bluesTonic = false)
    {
        if (chord.pitchClass != tonic)
            return false;
        if (! majorKey)
            return chord.third == Third::minor;
        return chord.third == Third::major && (bluesTonic || ! chord.minorSeventh);
    }

    /** Cadences into the key's tonic and a close on it; nothing for a lone chord. */
    double cadenceEvidence (const std::vector<ChordFacts>& chords, int tonic, bool majorKey)
    {
        constexpr int fifth = 7, second = 2;
        double evidence = 0.0;
        for (size_t i = 1; i < chords.size(); ++i)
        {
            const auto& dominant = chords[i - 1];
            if (! isTonicChord (chords[i], tonic, majorKey, i + 1 == chords.size()) || dominant.pitchClass != wrapPc (tonic + fifth)
                || dominant.third != Third::major)
                continue;
            evidence += dominantToTonic;
            if (i >= 2 && chords[i - 2].pitchClass == wrapPc (tonic + second)
                && chords[i - 2].third == (majorKey ? Third::minor : Third::diminished))
                evidence += twoBeforeDominant;
        }
        if (chords.size() >= 2 && isTonicChord (chords.back(), tonic, majorKey, true))
            evidence += finalTonic;
        return evidence;
    }

    /** The progression stops on the dominant of the major or minor chord it
        opens on, and so goes round to it, as a chorus ending on its
        turnaround does (F7 ... Gm7 C7 is heard going home to F7). */
    bool goesRound (const std::vector<ChordFacts>& chords)
    {
        constexpr int fifth = 7;
        const auto& first = chords.front();
        const auto& last = chords.back();
        return chords.size() >= 2 && last.third == Third::major && last.pitchClass == wrapPc (first.pitchClass + fifth)
            && (first.third == Third::major || first.third == Third::minor);
    }

    double scoreCandidate (const std::vector<ChordFacts>& chords, const DegreeTable& table, int tonic, bool majorKey)
    {
        double score = 0.0;

        for (size_t i = 0; i < chords.size(); ++i)
        {
            const int degree = wrapPc (chords[i].pitchClass - tonic);
            if (! table.onTable[degree])
                continue;

            if (table.triad[degree] == chords[i].triad)
                score += i == 0 ? firstChordOnDegree : laterChordOnDegree;
            else
                score += otherQualityOnDegree;
        }

        const auto& first = chords.front();
        if (first.pitchClass == tonic && first.triad == (majorKey ? major : minor))
            score += tonicTriadFirst;

        return score;
    }
} // namespace

KeyInfo detectKey (const std::vector<Chord>& chords)
{
    // A rest is no chord: it neither opens the progression nor counts towards the
    // confidence, so [rest, Am] reads as A minor.
    std::vector<ChordFacts> facts;
    facts.reserve (chords.size());
    for (const auto& chord : chords)
        if (! chord.isRest())
            facts.push_back ({ noteIndex (chord.root), triadOf (chord.quality), thirdOf (chord.quality), hasMinorSeventh (chord.quality) });

    if (facts.empty())
        return { "C", "major", 0.0 };

    // Candidates run C major, C minor, C# major ... B minor; a later one takes
    // over only with a strictly higher score, so ties keep the earlier key.
    const DegreeTable majorTable (majorRoman()), minorTable (minorRoman());
    // Cadences are heard as the progression plays round, the opening chord after the last.
    auto heard = facts;
    if (goesRound (facts))
        heard.push_back (facts.front());
    // The cadences choose the key; the confidence stays how well its degrees fit the chords.
    int bestTonic = 0;
    bool bestMajor = true;
    double bestScore = -1.0, bestFit = 0.0;

    for (int tonic = 0; tonic < 12; ++tonic)
    {
        for (const bool majorKey : { true, false })
        {
            const double fit = scoreCandidate (facts, majorKey ? majorTable : minorTable, tonic, majorKey);
            const double score = fit + cadenceEvidence (heard, tonic, majorKey);
            if (score > bestScore)
            {
                bestScore = score;
                bestFit = fit;
                bestTonic = tonic;
                bestMajor = majorKey;
            }
        }
    }

    const double confidence = bestFit / (bestPointsPerChord * (double) facts.size());
    return { spelledTonic (chords, bestTonic, bestMajor), bestMajor ? "major" : "minor", juce::jlimit (0.0, 1.0, confidence) };
}

//== From notes ===================================================================

namespace
{
    // How strongly each degree belongs to a major or a minor key, from the
    // tonic up (Temperley's profiles, counted in a corpus of tonal music).
    constexpr std::array<double, 12> majorProfile { 0.748, 0.060, 0.488, 0.082, 0.670, 0.460,
                                                    0.096, 0.715, 0.104, 0.366, 0.057, 0.400 };
    constexpr std::array<double, 12> minorProfile { 0.712, 0.084, 0.474, 0.618, 0.049, 0.460,
                                                    0.105, 0.747, 0.404, 0.067, 0.133, 0.330 };


    double correlation (const std::array<double, 12>& weights, const std::array<double, 12>& profile, int tonic)
    {
        double meanW = 0.0, meanP = 0.0;
        for (int i = 0; i < 12; ++i)
        {
            meanW += weights[(size_t) i] / 12.0;
            meanP += profile[(size_t) i] / 12.0;
        }
        double product = 0.0, varW = 0.0, varP = 0.0;
        for (int pc = 0; pc < 12; ++pc)
        {
            const double w = weights[(size_t) pc] - meanW;
            const double p = profile[(size_t) wrapPc (pc - tonic)] - meanP;
            product += w * p;
            varW += w * w;
            varP += p * p;
        }
        return varW > 0.0 && varP > 0.0 ? product / std::sqrt (varW * varP) : 0.0;
    }
} // namespace

double keyProfileCorrelation (const std::array<double, 12>& weights, int tonic, bool major)
{
    return correlation (weights, major ? majorProfile : minorProfile, wrapPc (tonic));
}

juce::String keyTonicName (int tonic, bool major)
{
    const auto pc = (size_t) wrapPc (tonic);
    return major ? majorTonics[pc] : minorTonics[pc];
}

KeyInfo detectKeyFromPitchClassWeights (const std::array<double, 12>& weights)
{
    int bestTonic = 0;
    bool bestMajor = true;
    double best = -2.0;
    for (int tonic = 0; tonic < 12; ++tonic)
    {
        for (const bool majorKey : { true, false })
        {
            const double r = correlation (weights, majorKey ? majorProfile : minorProfile, tonic);
            if (r > best)
            {
                best = r;
                bestTonic = tonic;
                bestMajor = majorKey;
            }
        }
    }

    if (best <= 0.0)
        return { "C", "major", 0.0 };
    return { bestMajor ? majorTonics[(size_t) bestTonic] : minorTonics[(size_t) bestTonic], bestMajor ? "major" : "minor",
             juce::jlimit (0.0, 1.0, best) };
}

} // namespace sorvane::MusicTheory
