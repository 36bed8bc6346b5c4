/*
 * Checks labelDetectedChords, which relabels a list of chords in place against a key given as
 * root, mode and a number left at 0.0. Each case builds chords from a root, a quality and, where
 * needed, pitch classes and an inversion, runs the labelling on a copy, and compares a compact
 * text of root, quality, type and numeral. The cases show that an augmented sixth or Neapolitan is
 * labelled only from the chord after it, and that a chord taken for an augmented sixth is
 * rewritten onto the flat sixth, losing its extensions and inversion but keeping its id.
 */
#include "core/midi/SegmentationRun.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
// The pitch classes default to empty, which the key-fallback case relies on: a chord with no pitch
// classes gets no augmented-sixth label even before V.
Chord detected (const char* root, const char* quality, std::vector<int> pitchClasses = {}, int inversion = 0)
{
    Chord chord (root, quality, {}, {});
    chord.pitchClasses = std::move (pitchClasses);
    chord.inversion = inversion;
    return chord;
}

// "root:quality" plus " type numeral" when labelled.
std::string labels (const std::vector<Chord>& chords)
{
    std::string text;
    for (const auto& chord : chords)
    {
        auto item = (chord.root + ":" + chord.quality).toStdString();
        // Only a labelled chord adds its type and numeral, and a secondary dominant's numeral is
        // empty, which leaves the double space seen in expected text such as "F:7
        // secondary_dominant  | E:maj".
        if (chord.type.isNotEmpty())
            item += " " + chord.type.toStdString() + " " + chord.numeral.toStdString();
        // The separator is added only once text is non-empty, so a single chord has none.
        text += (text.empty() ? "" : " | ") + item;
    }
    return text;
}

TEST (ChordLabelling, LabelsByTheChordThatFollows)
{
    // Over F in A minor: F A C D#, F A D#, F A B D#, F A B C D#.
    const std::vector<int> german { 5, 9, 0, 3 }, italian { 5, 9, 3 }, french { 5, 9, 11, 3 }, both { 5, 9, 11, 0, 3 };
    // The lambda takes the chord by value and returns it already typed, so the case can show that
    // labelling leaves an existing secondary dominant as one rather than renaming it a German
    // sixth.
    const auto secondary = [] (Chord c) { c.type = "secondary_dominant"; return c; };

    struct Case
    {
        const char* label;
        const char* keyRoot;
        const char* mode;
        std::vector<Chord> chords;
        std::string expected;
    };

    const Case cases[] = {
        { "one chord alone", "A", "minor", { detected ("F", "7", german) }, "F:7" },
        { "German sixth to V", "A", "minor", { detected ("F", "7", german), detected ("E", "maj") },
          "F:ger6 chromatic Ger⁺⁶ | E:maj" },
        { "Italian sixth", "A", "minor", { detected ("F", "7", italian), detected ("E", "maj") },
          "F:it6 chromatic It⁺⁶ | E:maj" },
        { "French sixth", "A", "minor", { detected ("B", "7b5", french), detected ("E", "maj") },
          "F:fr6 chromatic Fr⁺⁶ | E:maj" },
        { "both tritone and fifth: no label", "A", "minor", { detected ("F", "7", both), detected ("E", "maj") },
          "F:7 | E:maj" },
        { "German sixth to i", "A", "minor", { detected ("F", "7", german), detected ("A", "min") },
          "F:ger6 chromatic Ger⁺⁶ | A:min" },
        { "German sixth to iv: no label", "A", "minor", { detected ("F", "7", german), detected ("D", "min") },
          "F:7 | D:min" },
        { "found by the key fallback (no pitch classes): no label", "A", "minor",
          { detected ("F", "7"), detected ("E", "maj") }, "F:7 | E:maj" },
        { "a secondary dominant stays one", "A", "minor", { secondary (detected ("F", "7", german)), detected ("E", "maj") },
          "F:7 secondary_dominant  | E:maj" },
        { "the last chord is never labelled", "A", "minor", { detected ("E", "maj"), detected ("F", "7", german) },
          "E:maj | F:7" },
        { "Neapolitan to V", "A", "minor", { detected ("Bb", "maj"), detected ("E", "maj") }, "Bb:maj chromatic N | E:maj" },
        { "Neapolitan sixth", "A", "minor", { detected ("Bb", "maj", {}, 1), detected ("E", "7") },
          "Bb:maj chromatic N6 | E:7" },
        { "Neapolitan to the leading-tone diminished", "A", "minor", { detected ("Bb", "maj"), detected ("G#", "dim") },
          "Bb:maj chromatic N | G#:dim" },
        { "to the leading tone minor: no label", "A", "minor", { detected ("Bb", "maj"), detected ("G#", "min") },
          "Bb:maj | G#:min" },
        { "a minor chord on the flat second: no label", "A", "minor", { detected ("Bb", "min"), detected ("E", "maj") },
          "Bb:min | E:maj" },
        { "major key: secondary dominants only", "C", "major",
          { detected ("Ab", "7", { 8, 0, 3, 6 }), detected ("G", "maj"), detected ("A", "7"), detected ("D", "min"),
            detected ("Db", "maj"), detected ("G", "maj") },
          "Ab:7 | G:maj | A:7 secondary_dominant  | D:min | Db:maj | G:maj" },
        { "minor key: secondary dominants too", "A", "minor", { detected ("C", "7"), detected ("F", "maj") },
          "C:7 secondary_dominant  | F:maj" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto chords = c.chords;
        // The key is built inline as root, mode and 0.0; the call mutates the copied chords, so
        // the cases array stays unchanged for the next case.
        segmentation::labelDetectedChords (chords, { c.keyRoot, c.mode, 0.0 });
        EXPECT_EQ (labels (chords), c.expected);
    }
}

TEST (ChordLabelling, AnAugmentedSixthIsRewrittenOnTheFlatSixth)
{
    // Detected with another root and an extension, in first inversion.
    auto chord = detected ("D#", "m7b5", { 5, 9, 0, 3 }, 2);
    // An extension is added so the rewrite can be seen to clear it.
    chord.extensions = { "b9" };
    std::vector<Chord> chords { chord, detected ("E", "maj") };

    // D# m7b5 with pitch classes 5 9 0 3 (F A C D#) before E major in A minor is read as the
    // German sixth on F.
    segmentation::labelDetectedChords (chords, { "A", "minor", 0.0 });
    EXPECT_EQ (chords[0].root, "F");
    EXPECT_EQ (chords[0].quality, "ger6");
    EXPECT_TRUE (chords[0].extensions.isEmpty());
    EXPECT_EQ (chords[0].inversion, 0);
    // The display is compared with one formatted from the new root and quality with no extensions,
    // so it is rebuilt rather than left as the detected name.
    EXPECT_EQ (chords[0].display, MusicTheory::formatChord ("F", "ger6", {}));
    // The rewritten chord keeps the id of the chord it replaced.
    EXPECT_EQ (chords[0].id, chord.id);

    // The flat sixth of C minor is spelled Ab.
    chords = { detected ("G#", "7", { 8, 0, 6 }), detected ("G", "maj") };
    // Pitch classes 8 0 6 are A minor's Italian set 5 9 3 moved up three semitones to C, so the
    // root comes out as the flat sixth of C minor, written Ab and not G#.
    segmentation::labelDetectedChords (chords, { "C", "minor", 0.0 });
    EXPECT_EQ (labels (chords), "Ab:it6 chromatic It⁺⁶ | G:maj");
}

} // namespace
} // namespace sorvane
