/*
 * Checks two parts of the theory code. The first turns a Roman-numeral chord symbol into a degree,
 * counted in semitones above the key's tonic, and a chord quality. The second rates the tensions a
 * seventh chord may take in a key. Each test runs a table of cases under SCOPED_TRACE, so a
 * failure names its case. describe flattens a ratings map into one string, which is compared with
 * the expected text.
 */
#include "core/theory/TheoryInternal.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    /** The ratings as "9 13 !11": available ids, then avoided ones marked
        "!", each in picker order. */
    std::string describe (const std::map<juce::String, MusicTheory::TensionStatus>& ratings)
    {
        // The two lists are filled apart so that every available id comes before every avoided
        // one, while each group keeps the extension table's order.
        juce::StringArray available, avoid;
        for (const auto& ext : MusicTheory::extensions())
        {
            // Looping over extensions() rather than over the map gives picker order. A map key
            // absent from the table is never visited, which the count check below catches.
            const auto found = ratings.find (ext.id);
            if (found == ratings.end())
                continue;
            // Any status other than Available is written as avoided, with the "!" mark.
            if (found->second == MusicTheory::TensionStatus::Available)
                available.add (ext.id);
            else
                avoid.add ("!" + ext.id);
        }
        // Example: if the ratings hold 9, 13 and an id that is not in the table, the lists hold 2
        // entries while the map holds 3, so this expectation fails.
        EXPECT_EQ ((size_t) (available.size() + avoid.size()), ratings.size()) << "ids outside the extension table";
        // Appending the avoided ids after the available ones gives, for V7 in C, "9 13 !11".
        available.addArray (avoid);
        // An empty map yields an empty string, which is how the cases below write an unrated
        // chord.
        return available.joinIntoString (" ").toStdString();
    }
} // namespace

TEST (Tensions, ParseChordSymbol)
{
    // Example for "bVII7": VII lies 11 semitones above the tonic and the flat lowers it to 10.
    // "bI" wraps the same way to 11 rather than to -1.
    struct Case { const char* symbol; int degree; const char* quality; };
    const Case cases[] = {
        { "bIIImaj7", 3, "maj7" },
        { "I-maj7", 0, "maj7" },
        { "IV", 5, "maj7" },
        { "v-7", 7, "min7" },
        { "bVII7", 10, "7" },
        { "vii-7(b5)", 11, "m7b5" },
        { "iii-7", 4, "min7" },
        { "ii", 2, "min7" },
        { "VI", 9, "maj7" },
        { "#IV", 6, "maj7" },
        { "bI", 11, "maj7" },
        { "V+", 7, "aug" },
        // No numeral: degree 0 and the upper-case default, the suffix still read.
        { "", 0, "maj7" },
        { "X7", 0, "maj7" },
        { "-7", 0, "min7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.symbol);
        // The result is a pair: first the degree as an int, second the quality as a juce::String.
        const auto parsed = MusicTheory::parseChordSymbol (c.symbol);
        EXPECT_EQ (parsed.first, c.degree);
        EXPECT_EQ (parsed.second.toStdString(), c.quality);
    }
}

TEST (Tensions, AvailableTensions)
{
    // The expected ratings use describe's format: available ids first, then "!"-marked avoided
    // ids. An empty string means the chord gets no ratings at all.
    struct Case { const char* label; const char* key; const char* mode; const char* root; const char* quality; const char* ratings; };
    const Case cases[] = {
        // Only seventh chords are rated.
        { "triad", "C", "major", "C", "maj", "" },
        { "sixth", "C", "major", "C", "6", "" },
        { "dim7", "C", "major", "C", "dim7", "" },
        { "unrated seventh", "C", "major", "C#", "7", "" },
        { "minmaj7 in major", "C", "major", "C", "minmaj7", "" },

        // Decision list.
        { "rule 1 i(maj7)", "A", "minor", "A", "minmaj7", "9 11 13" },
        { "rule 1 iv(maj7)", "A", "minor", "D", "minmaj7", "9 11 13" },
        { "rule 2 Cm7 in C", "C", "major", "C", "min7", "9 11 13" },
        { "rule 2 Gm7 in C", "C", "major", "G", "min7", "9 11 13" },
        { "rule 2 v7 in minor", "A", "minor", "E", "min7", "9 11 13 !b9" },
        { "rule 2 only for exact minor", "A", "dorian", "E", "min7", "9 11 13" },
        { "rule 3 ii7 in minor", "A", "minor", "B", "min7", "9 11 13 !b9" },
        { "rule 3 only for exact minor", "A", "dorian", "B", "min7", "" },
        { "rule 4 D7 in C", "C", "major", "D", "7", "9 #11 13" },
        { "rule 4 F7 in C", "C", "major", "F", "7", "9 #11 13" },
        { "rule 4 bVI7 in minor", "A", "minor", "F", "7", "9 #11 13" },
        { "rule 4 bVII7 in minor", "A", "minor", "G", "7", "9 #11 13 !11" },
        { "rule 4 iv7 in minor", "A", "minor", "D", "7", "9 #11 13 !11" },
        { "rule 5 bIImaj7", "C", "major", "Db", "maj7", "9 #11 13" },
        { "rule 5 bVImaj7 in minor", "A", "minor", "F", "maj7", "9 #11 13" },
        { "rule 6 F#m7b5 in C", "C", "major", "F#", "m7b5", "11 b13" },
        { "rule 6 iiø7 in minor", "A", "minor", "B", "m7b5", "11 b13 !b9" },
        { "rule 6 Dm7b5 in C", "C", "major", "D", "m7b5", "11 b13" },
        { "rule 7 V7 in minor", "A", "minor", "E", "7", "b9 #9 b13 !11" },

        // Secondary dominants of a major key.
        { "V7/ii", "C", "major", "A", "7", "9 b9 b13 !11" },
        { "V7/iii", "C", "major", "B", "7", "b9 b13 !11" },
        { "V7/IV", "C", "major", "C", "7", "9 13 !11" },
        { "V7/vi", "C", "major", "E", "7", "b9 b13 !11" },
        // ... and of a minor key.
        { "minor V7/ii", "A", "minor", "F#", "7", "b9 #9 b13 !11" },
        { "minor V7/iv", "A", "minor", "A", "7", "b9 #9 b13 !11" },
        { "minor V7/bVI", "A", "minor", "C", "7", "9 13 !11" },

        // The major key's seventh chords.
        { "Imaj7", "C", "major", "C", "maj7", "9 13 !11" },
        { "ii-7", "C", "major", "D", "min7", "9 11 !13" },
        { "iii-7", "C", "major", "E", "min7", "11 !9 !13" },
        { "IVmaj7 natural 11", "C", "major", "F", "maj7", "9 11 13" },
        { "V7", "C", "major", "G", "7", "9 13 !11" },
        { "vi-7", "C", "major", "A", "min7", "9 11 !13" },
        { "vii-7(b5)", "C", "major", "B", "m7b5", "11 13 !9" },
        { "V7 in Bb", "Bb", "major", "F", "7", "9 13 !11" },
        // The minor key's seventh chords that no rule pre-empts.
        { "I-maj7", "A", "minor", "A", "maj7", "9 11 !13" },
        { "IV", "A", "minor", "D", "maj7", "9 #11 13" },
        // Other modes read the minor tables, without the rules' minor-only ratings.
        { "dorian V7 from the table", "A", "dorian", "E", "7", "b9 #9 b13 !11" },
        { "dorian rule 4 without avoid", "A", "dorian", "G", "7", "9 #11 13" },
        { "dorian rule 6 without avoid", "A", "dorian", "B", "m7b5", "11 b13" },
        { "dorian Em7b5 unrated", "A", "dorian", "E", "m7b5", "" },
    };

    // Cases labelled by rule exercise the decision list, which is checked before the per-mode
    // tables. That is why the same root and quality can rate differently under "minor" and
    // "dorian".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The key comes from the case's tonic and mode names.
        const KeyInfo key { c.key, c.mode, 1.0 };
        // Only the root and quality vary between cases; the other two constructor arguments stay
        // empty.
        const Chord chord (c.root, c.quality, {}, "");
        EXPECT_EQ (describe (MusicTheory::availableTensions (chord, key)), c.ratings);
    }
}
