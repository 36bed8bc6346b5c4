// Harmonic labels for a progression detected from MIDI. Some chords show
// their role only through the chord that follows: a dominant seventh that
// resolves to a degree other than the tonic, an augmented sixth on the flat
// sixth resolving to V or i, a Neapolitan on the flat second going to V or
// the leading-tone chord.

#include "core/theory/TheoryInternal.h"

#include <algorithm>

namespace sorvane::MusicTheory
{
namespace
{
    struct DegreeQuality
    {
        int offset;
        const char* quality;
    };

    /** Deceptive arrivals measured from the target degree: the chords that
        may stand in for the target (iii for I, vi for IV, ...). */
    const std::vector<DegreeQuality>& targetDeceptives()
    {
        static const std::vector<DegreeQuality> rows {
            { 9, "min7" }, { 4, "min7" }, { 6, "m7b5" }, { 1, "maj7" },
            { 8, "maj7" }, { 3, "maj7" }, { 10, "maj7" },
        };
        return rows;
    }

    struct DominantDeceptive
    {
        int offset;
        const char* quality;
        const char* alternative;   // nullptr for none
    };

    /** Deceptive arrivals measured from the dominant's own root. */
    const std::vector<DominantDeceptive>& v7Deceptives()
    {
        static const std::vector<DominantDeceptive> rows {
            { 2, "min7", nullptr }, { 1, "maj", "maj7" }, { -4, "maj", "maj7" }, { -1, "maj", "maj7" },
        };
        return rows;
    }

    bool isTargetDegree (int degree, const juce::String& mode)
    {
        static const std::vector<int> majorTargets { 2, 4, 5, 7, 9 };
        static const std::vector<int> minorTargets { 3, 5, 7, 8, 10 };
        const auto& targets = mode == "major" ? majorTargets : minorTargets;
        return std::find (targets.begin(), targets.end(), degree) != targets.end();
    }

    /** Pass 1, any key: dominant sevenths followed by their target or one of
        its deceptive stand-ins. */
    void tagDominants (std::vector<Chord>& chords, int tonic, const juce::String& mode)
    {
        for (size_t i = 0; i + 1 < chords.size(); ++i)
        {
            auto& chord = chords[i];
            const auto& next = chords[i + 1];

            if (chord.quality != "7" || chord.isRest() || next.isRest() || chord.type == "secondary_dominant")
                continue;

            const int degree = wrapPc (noteIndex (chord.root) - tonic);
            const int target = wrapPc (degree - 7);
            if (target == 0 || ! isTargetDegree (target, mode))
                continue;   // the key's own dominant, or a degree with no dominant of its own

            const int arrival = wrapPc (noteIndex (next.root) - tonic);
            bool resolves = arrival == target;

            for (const auto& row : targetDeceptives())
                resolves = resolves || (arrival == wrapPc (target + row.offset) && next.quality == row.quality);

            for (const auto& row : v7Deceptives())
                resolves = resolves
                        || (arrival == wrapPc (degree + row.offset)
                            && (next.quality == row.quality
                                || (row.alternative != nullptr && next.quality == row.alternative)));

            if (resolves)
                chord.type = "secondary_dominant";
        }
    }

    /** Pass 2, minor keys: Italian, French and German sixths on the flat
        sixth degree, told apart by the tones a tritone and a fifth above
        the bass. */
    void labelAugmentedSixths (std::vector<Chord>& chords, int tonic)
    {
        const int flatSix = wrapPc (tonic + 8);
        const auto flatSixName = noteNameForPc (flatSix, true);

        for (size_t i = 0; i + 1 < chords.size(); ++i)
        {
            auto& chord = chords[i];
            const auto& next = chords[i + 1];

            if (chord.pitchClasses.empty() || chord.isRest() || chord.type == "secondary_dominant")
                continue;
            if (wrapPc (chord.pitchClasses.front()) != flatSix)
                continue;

            unsigned int marked = 0;   // bit k: a tone k semitones above the bass
            for (const int pc : chord.pitchClasses)
                marked |= 1u << wrapPc (pc - flatSix);

            // Bass, major third and augmented sixth are required; tones 1, 2,
            // 3, 5, 8, 9 and 11 above the bass rule the sonority out.
            constexpr unsigned int required = (1u << 0) | (1u << 4) | (1u << 10);
            constexpr unsigned int forbidden = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5)
                                             | (1u << 8) | (1u << 9) | (1u << 11);
            if ((marked & required) != required || (marked & forbidden) != 0)
                continue;

            const bool tritone = (marked & (1u << 6)) != 0;
            const bool fifth = (marked & (1u << 7)) != 0;
            if (tritone && fifth)
                continue;

            if (next.isRest())
                continue;
            const int arrival = wrapPc (noteIndex (next.root) - tonic);
            if (arrival != 7 && arrival != 0)
                continue;

            const char* quality = tritone ? "fr6" : fifth ? "ger6" : "it6";
            const char* numeral = tritone ? "Fr⁺⁶" : fifth ? "Ger⁺⁶" : "It⁺⁶";

            chord.root = flatSixName;
            chord.quality = quality;
            chord.extensions.clear();
            chord.inversion = 0;
            chord.display = formatChord (chord.root, chord.quality, {});
            chord.type = "chromatic";
            chord.numeral = juce::String::fromUTF8 (numeral);
        }
    }

    /** Pass 3, minor keys: a major triad on the flat second going to V or to
        the leading-tone diminished chord. */
    void labelNeapolitans (std::vector<Chord>& chords, int tonic)
    {
        for (size_t i = 0; i + 1 < chords.size(); ++i)
        {
            auto& chord = chords[i];
            const auto& next = chords[i + 1];

            if (chord.isRest() || next.isRest() || chord.quality != "maj" || chord.type == "secondary_dominant"
                || chord.type == "chromatic")
                continue;
            if (wrapPc (noteIndex (chord.root) - tonic) != 1)
                continue;

            const int arrival = wrapPc (noteIndex (next.root) - tonic);
            const bool toLeadingTone = arrival == 11
                                    && (next.quality == "dim" || next.quality == "dim7" || next.quality == "m7b5");
            if (arrival != 7 && ! toLeadingTone)
                continue;

            chord.type = "chromatic";
            chord.numeral = chord.inversion == 1 ? "N6" : "N";
        }
    }
} // namespace

void tagSecondaryDominants (std::vector<Chord>& chords, const KeyInfo& key)
{
    if (chords.size() < 2)
        return;

    const int tonic = noteIndex (key.root);
    tagDominants (chords, tonic, key.mode);

    if (key.mode == "minor")
    {
        labelAugmentedSixths (chords, tonic);
        labelNeapolitans (chords, tonic);
    }

    // A label can move a root to another letter: C#7 before F# in C major is V7/#IV, not bII7.
    for (auto& chord : chords)
        if (chord.type == "secondary_dominant" || chord.type == "chromatic")
            chord = spelledByNumeral (std::move (chord), key);
}

} // namespace sorvane::MusicTheory
