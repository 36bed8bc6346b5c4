/*
 * Tests of tagSecondaryDominants, which rewrites a chord sequence in place for a given key. It
 * tags secondary dominants, then augmented sixths, then Neapolitans. Compact In rows are turned
 * into Chords by makeChords, and after tagging each chord is reduced by labels to its type and
 * stored numeral. That way a whole progression is checked with one string comparison. The last
 * test runs the tagged chords back through numeralFor to show the stored labels become the
 * displayed numerals.
 */
#include "core/theory/MusicTheory.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // One input row, kept short so each case fits on a line.
    struct In
    {
        const char* root;              // empty: a rest
        const char* quality;
        // Only the augmented-sixth cases need pitch classes; every other row leaves this list
        // empty.
        std::vector<int> pitchClasses = {};
        int inversion = 0;
        // Presetting a type lets a case check that a chord already tagged keeps its tag.
        const char* type = "";
    };

    std::vector<Chord> makeChords (const std::vector<In>& in)
    {
        std::vector<Chord> chords;
        for (const auto& c : in)
        {
            Chord chord;
            // An empty root string is treated as a rest, and the default-constructed Chord is kept
            // for it.
            if (*c.root != 0)
                chord = Chord (c.root, c.quality, {}, "");
            // These fields are applied to rests as well, so every chord gets the row's values.
            chord.pitchClasses = c.pitchClasses;
            chord.inversion = c.inversion;
            chord.type = c.type;
            chords.push_back (chord);
        }
        return chords;
    }

    /** Each chord's label: "." for none, else its type and stored numeral. */
    std::string labels (const std::vector<Chord>& chords)
    {
        juce::StringArray parts;
        for (const auto& chord : chords)
            parts.add (chord.type.isEmpty() ? juce::String (".") : (chord.type + " " + chord.numeral).trimEnd());
        return parts.joinIntoString (" | ").toStdString();
    }

    // The first element is the bass; the "bass not on the flat sixth" case checks this by putting
    // C first.
    const std::vector<int> italian { 8, 0, 6 };       // Ab C F#, bass Ab
    const std::vector<int> french { 8, 0, 2, 6 };     // + D
    const std::vector<int> german { 8, 0, 3, 6 };     // + Eb
} // namespace

TEST (SecondaryDominants, TagSecondaryDominants)
{
    struct Case { const char* label; const char* key; const char* mode; std::vector<In> chords; const char* expected; };
    // Deceptive offsets are measured either from the expected target or from the dominant's root.
    // For example, A7 aims at D, so "t+9" is B (2+9 = 11) and must be min7. "d-1" is Ab, one
    // semitone below A, and must be a major chord.
    const Case cases[] = {
        // Pass 1: dominant sevenths followed by their target ...
        { "V7/ii", "C", "major", { { "A", "7" }, { "D", "min" } }, "secondary_dominant | ." },
        { "V7/V", "C", "major", { { "D", "7" }, { "G", "maj" } }, "secondary_dominant | ." },
        { "V7/iii", "C", "major", { { "B", "7" }, { "E", "min" } }, "secondary_dominant | ." },
        { "the key's own dominant", "C", "major", { { "G", "7" }, { "C", "maj" } }, ". | ." },
        { "target off the list", "C", "major", { { "Eb", "7" }, { "Ab", "maj" } }, ". | ." },
        { "neither target nor deceptive", "C", "major", { { "A", "7" }, { "E", "maj" } }, ". | ." },
        { "not a dominant seventh", "C", "major", { { "A", "maj" }, { "D", "min" } }, ". | ." },
        // ... or by a deceptive stand-in for it, measured from the target ...
        { "t+9 min7", "C", "major", { { "A", "7" }, { "B", "min7" } }, "secondary_dominant | ." },
        { "t+9 needs min7", "C", "major", { { "A", "7" }, { "B", "min" } }, ". | ." },
        { "t+4 min7", "C", "major", { { "A", "7" }, { "F#", "min7" } }, "secondary_dominant | ." },
        { "t+6 m7b5", "C", "major", { { "A", "7" }, { "G#", "m7b5" } }, "secondary_dominant | ." },
        { "t+1 maj7", "C", "major", { { "A", "7" }, { "Eb", "maj7" } }, "secondary_dominant | ." },
        { "t+3 maj7", "C", "major", { { "A", "7" }, { "F", "maj7" } }, "secondary_dominant | ." },
        { "t+10 maj7", "C", "major", { { "A", "7" }, { "C", "maj7" } }, "secondary_dominant | ." },
        // ... or from the dominant itself.
        { "d-4 maj", "C", "major", { { "A", "7" }, { "F", "maj" } }, "secondary_dominant | ." },
        { "d+1 maj", "C", "major", { { "A", "7" }, { "Bb", "maj" } }, "secondary_dominant | ." },
        { "d-1 maj7 (only the alternative quality)", "C", "major", { { "A", "7" }, { "Ab", "maj7" } }, "secondary_dominant | ." },
        { "d-1 maj", "C", "major", { { "A", "7" }, { "Ab", "maj" } }, "secondary_dominant | ." },
        { "d-1 needs a major chord", "C", "major", { { "A", "7" }, { "Ab", "min" } }, ". | ." },
        // Minor keys have their own targets; any mode but "major" uses them.
        { "minor tonic's dominant", "A", "minor", { { "E", "7" }, { "A", "min" } }, ". | ." },
        { "V7/bVI in minor", "A", "minor", { { "C", "7" }, { "F", "maj" } }, "secondary_dominant | ." },
        { "V7/bVI in dorian", "A", "dorian", { { "C", "7" }, { "F", "maj" } }, "secondary_dominant | ." },
        { "ii is no minor-key target", "A", "minor", { { "F#", "7" }, { "B", "min" } }, ". | ." },
        // Neighbours and position.
        { "rest after", "C", "major", { { "A", "7" }, { "", "" }, { "D", "min" } }, ". | . | ." },
        { "chain", "C", "major", { { "E", "7" }, { "A", "7" }, { "D", "min7" } }, "secondary_dominant | secondary_dominant | ." },
        { "last chord untouched", "C", "major", { { "D", "min" }, { "A", "7" } }, ". | ." },
        { "one chord", "C", "major", { { "A", "7" } }, "." },

        // Pass 2: augmented sixths on the flat sixth, minor keys only.
        { "Italian to V", "C", "minor", { { "Ab", "7", italian }, { "G", "maj" } }, "chromatic It⁺⁶ | ." },
        { "French to V", "C", "minor", { { "Ab", "7", french }, { "G", "maj" } }, "chromatic Fr⁺⁶ | ." },
        { "German to V", "C", "minor", { { "Ab", "7", german }, { "G", "7" } }, "chromatic Ger⁺⁶ | ." },
        { "German to i", "C", "minor", { { "Ab", "7", german }, { "C", "min" } }, "chromatic Ger⁺⁶ | ." },
        { "tritone and fifth together", "C", "minor", { { "Ab", "7", { 8, 0, 2, 3, 6 } }, { "G", "maj" } }, ". | ." },
        { "forbidden tone", "C", "minor", { { "Ab", "7", { 8, 0, 5, 6 } }, { "G", "maj" } }, ". | ." },
        { "no augmented sixth", "C", "minor", { { "Ab", "maj", { 8, 0, 3 } }, { "G", "maj" } }, ". | ." },
        { "bass not on the flat sixth", "C", "minor", { { "Ab", "7", { 0, 8, 6 } }, { "G", "maj" } }, ". | ." },
        { "no pitch classes", "C", "minor", { { "Ab", "it6" }, { "G", "maj" } }, ". | ." },
        { "resolving elsewhere", "C", "minor", { { "Ab", "7", italian }, { "F", "min" } }, ". | ." },
        { "rest after the sixth", "C", "minor", { { "Ab", "7", italian }, { "", "" } }, ". | ." },
        { "major key", "C", "major", { { "Ab", "7", italian }, { "G", "maj" } }, ". | ." },
        { "already a secondary dominant", "C", "minor", { { "Ab", "7", italian, 0, "secondary_dominant" }, { "G", "maj" } },
          "secondary_dominant | ." },

        // Pass 3: Neapolitan chords, minor keys only.
        { "N to V", "C", "minor", { { "Db", "maj" }, { "G", "maj" } }, "chromatic N | ." },
        { "N6 in first inversion", "C", "minor", { { "Db", "maj", {}, 1 }, { "G", "7" } }, "chromatic N6 | ." },
        { "N to vii°", "C", "minor", { { "Db", "maj" }, { "B", "dim" } }, "chromatic N | ." },
        { "N to vii°7", "C", "minor", { { "Db", "maj" }, { "B", "dim7" } }, "chromatic N | ." },
        { "N to viiø7", "C", "minor", { { "Db", "maj" }, { "B", "m7b5" } }, "chromatic N | ." },
        { "to B minor", "C", "minor", { { "Db", "maj" }, { "B", "min" } }, ". | ." },
        { "to the tonic", "C", "minor", { { "Db", "maj" }, { "C", "min" } }, ". | ." },
        { "Neapolitan seventh", "C", "minor", { { "Db", "maj7" }, { "G", "maj" } }, ". | ." },
        { "Neapolitan in major", "C", "major", { { "Db", "maj" }, { "G", "maj" } }, ". | ." },
        { "already chromatic", "C", "minor", { { "Db", "maj", {}, 0, "chromatic" }, { "G", "maj" } }, "chromatic | ." },
        { "already secondary", "C", "minor", { { "Db", "maj", {}, 0, "secondary_dominant" }, { "G", "maj" } },
          "secondary_dominant | ." },
        // All passes in one progression.
        { "all three", "C", "minor", { { "D", "7" }, { "G", "min" }, { "Db", "maj" }, { "G", "7" }, { "Ab", "7", german }, { "G", "7" }, { "C", "min" } },
          "secondary_dominant | . | chromatic N | . | chromatic Ger⁺⁶ | . | ." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from freshly built chords, because tagging changes them in place.
        auto chords = makeChords (c.chords);
        MusicTheory::tagSecondaryDominants (chords, { c.key, c.mode, 1.0 });
        EXPECT_EQ (labels (chords), c.expected);
    }
}

// Whatever root, quality, extensions and inversion the chord came in with, tagging respells it as
// a plain augmented sixth on the flat sixth. Only its pitch classes and id are kept. For example,
// in A minor the flat sixth is 9+8 = 17, which is F, so {5,9,3,0} becomes "F⁺⁶".
TEST (SecondaryDominants, AugmentedSixthIsRespelledOnTheFlatSixth)
{
    // Whatever the detector named it, the chord becomes the sixth itself.
    struct Case { const char* key; std::vector<int> pitchClasses; const char* root; const char* quality; const char* display; };
    const Case cases[] = {
        { "C", italian, "Ab", "it6", "Ab⁺⁶" },
        { "A", { 5, 9, 3, 0 }, "F", "ger6", "F⁺⁶" },
        { "E", { 0, 4, 6, 10 }, "C", "fr6", "C⁺⁶" },
        { "F", { 1, 5, 11 }, "Db", "it6", "Db⁺⁶" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const KeyInfo key { c.key, "minor", 1.0 };
        // The second chord's root is the key's tonic plus 7, the dominant, so the sixth resolves
        // correctly. For example, key E gives 4+7 = 11, which is B.
        std::vector<Chord> chords { Chord ("G#", "7", { "b9" }, "G#7(b9)"),
                                    Chord (MusicTheory::noteNameForPc (MusicTheory::noteIndex (c.key) + 7, false), "7", {}, "") };
        chords[0].pitchClasses = c.pitchClasses;
        // Inversion 2 is set so the check below shows it is reset to 0.
        chords[0].inversion = 2;
        // The id is saved to show the chord is changed in place and not replaced by a new one.
        const auto id = chords[0].id;

        MusicTheory::tagSecondaryDominants (chords, key);

        const auto& sixth = chords[0];
        EXPECT_EQ (sixth.root.toStdString(), c.root);
        EXPECT_EQ (sixth.quality.toStdString(), c.quality);
        EXPECT_TRUE (sixth.extensions.isEmpty());
        EXPECT_EQ (sixth.inversion, 0);
        EXPECT_EQ (sixth.display.toStdString(), c.display);
        EXPECT_EQ (sixth.type.toStdString(), "chromatic");
        EXPECT_EQ (sixth.pitchClasses, c.pitchClasses);
        EXPECT_EQ (sixth.id, id);
    }
}

TEST (SecondaryDominants, TaggedChordsShowTheirNumerals)
{
    // The labels are what numeralFor reads back.
    struct Case { const char* key; const char* mode; std::vector<In> chords; const char* numeral; };
    const Case cases[] = {
        { "C", "major", { { "A", "7" }, { "D", "min" } }, "V7/ii" },
        { "A", "minor", { { "C", "7" }, { "F", "maj" } }, "V7/♭VI" },
        { "C", "minor", { { "Ab", "7", french }, { "G", "maj" } }, "Fr⁺⁶" },
        { "C", "minor", { { "Db", "maj", {}, 1 }, { "G", "maj" } }, "N6" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numeral);
        const KeyInfo key { c.key, c.mode, 1.0 };
        auto chords = makeChords (c.chords);
        MusicTheory::tagSecondaryDominants (chords, key);
        // Only the first chord is checked, because it is the one tagging rewrites in each case.
        EXPECT_EQ (MusicTheory::numeralFor (chords[0], key).numeral.toStdString(), c.numeral);
    }
}
