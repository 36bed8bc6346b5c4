/*
 * Tests the automatic cutting of detected notes into chord cards. Expected results are strings of
 * "chord length" entries joined by " | ", with lengths in quarter beats and a trailing "~" marking
 * a card tied to the one before. Most tables pass through runCases, which builds the parameters
 * from a time signature and an end and calls segmentNotes. The chord-limit test calls segment so
 * it can also read how many bars were kept. The last test calls absorbRests directly on a
 * ready-made chord list with its bar ranges.
 */
#include "core/midi/SegmentationRun.h"

#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace sorvane::test;

// Root-position triads as MIDI note numbers: C major from 60, F major above it, and G major just
// below it.
const std::vector<int> cMajor { 60, 64, 67 };
const std::vector<int> fMajor { 65, 69, 72 };
const std::vector<int> gMajor { 55, 59, 62 };

// One table row. The fields after expected default to the values most rows use, so a row lists
// only what it changes, in declaration order: precision, minNoteEighths, autoTrim, then the bar
// origin in beats.
struct AutoCase
{
    const char* label;
    std::vector<DetectedNote> notes;
    int numerator, denominator;
    double endBeats;
    std::string expected;
    int precision = 1;
    int minNoteEighths = 1;
    bool autoTrim = true;
    double barOriginBeats = 0.0;
};

void runCases (const std::vector<AutoCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // automaticParams fills in everything else; each row overrides only these four fields, and
        // its bar origin is converted from beats to ticks.
        auto params = automaticParams (c.numerator, c.denominator, c.endBeats);
        params.precision = c.precision;
        params.minNoteEighths = c.minNoteEighths;
        params.autoTrim = c.autoTrim;
        params.barOriginTick = ticks (c.barOriginBeats);
        EXPECT_EQ (describe (MidiSegmentation::segmentNotes (c.notes, params)), c.expected);
    }
}

TEST (AutomaticSegmentation, WholeBarsAndSilence)
{
    // Lengths are quarter beats, so a 12/8 bar is 6 and the silent one comes out as two rests of
    // 3. The zero-length row ends at beat 0 and gets no cards, even though notes are given.
    runCases ({
        { "4/4, a triad held for a bar", notesOf ({ { cMajor, 0, 4 } }), 4, 4, 4.0, "C:maj 4" },
        { "4/4, a silent bar between chords is one rest", notesOf ({ { cMajor, 0, 4 }, { fMajor, 8, 12 } }), 4, 4, 12.0,
          "C:maj 4 | rest 4 | F:maj 4" },
        { "12/8, a silent bar is two rests (12 eighths is no merge length)",
          notesOf ({ { cMajor, 0, 6 }, { fMajor, 12, 18 } }), 12, 8, 18.0,
          "C:maj 3 | C:maj 3~ | rest 3 | rest 3 | F:maj 3 | F:maj 3~" },
        { "a bar of one sounding note takes the chord after it, which holds the note; each keeps its bar",
          notesOf ({ { { 48 }, 0, 4 }, { cMajor, 4, 8 } }), 4, 4, 16.0, "C:maj 4 | C:maj 4" },
        { "a bar in which nothing sounds longer than a thirty-second is trimmed",
          notesOf ({ { { 48 }, 0, 0.1 }, { cMajor, 4, 8 } }), 4, 4, 16.0, "C:maj 4" },
        { "without trimming only the silent bars at the back go",
          notesOf ({ { { 48 }, 0, 4 }, { cMajor, 4, 8 } }), 4, 4, 16.0, "C:maj 4 | C:maj 4", 1, 1, false },
        { "single notes alone take the key's chords on them", notesOf ({ { { 48 }, 0, 4 }, { { 50 }, 4, 8 } }), 4, 4, 8.0,
          "C:maj 4 | D:min 4" },
        { "zero length", notesOf ({ { cMajor, 0, 4 } }), 4, 4, 0.0, "" },
    });
}

// eighthNotes places one note per eighth, one after another. In 7/8, grouped 2+2+3, the result is
// 2 + 1.5 beats, that is 4 + 3 eighths, with the first two groups merged.
TEST (AutomaticSegmentation, MonophonicBarsFollowTheBeatGroups)
{
    runCases ({
        { "4/4, an arpeggio takes the key's chord for the whole bar", eighthNotes ({ 48, 64, 67, 72, 64, 67, 72, 76 }), 4, 4,
          4.0, "C:maj 4" },
        { "7/8 (2+2+3)", eighthNotes ({ 60, 64, 67, 72, 64, 67, 60 }), 7, 8, 3.5, "C:maj 2 | C:maj 1.5~" },
        { "12/8 (3+3+3+3)", eighthNotes ({ 60, 64, 67, 72, 64, 67, 60, 64, 67, 72, 64, 67 }), 12, 8, 6.0,
          "C:maj 3 | C:maj 3~" },
    });
}

// A tie is marked only when the same chord carries on without being struck again; in the second
// row C is struck again at beat 1, so no "~" appears.
TEST (AutomaticSegmentation, MergesAndTies)
{
    runCases ({
        { "5/8: the same chord cut 2+3 cannot merge (5 eighths) and is tied",
          notesOf ({ { cMajor, 0, 2.5 } }), 5, 8, 2.5, "C:maj 1 | C:maj 1.5~" },
        { "struck again at the cut it is not tied", notesOf ({ { cMajor, 0, 1 }, { cMajor, 1, 2.5 } }), 5, 8, 2.5,
          "C:maj 1 | C:maj 1.5" },
        // Detailed cuts a held 12/8 bar at every group (3+3+3+3); equal
        // neighbours join up to 6 eighths, and 9 is no merge length.
        { "12/8 Detailed: segments of 3 eighths merge in pairs", notesOf ({ { cMajor, 0, 6 } }), 12, 8, 6.0,
          "C:maj 3 | C:maj 3~", 2 },
        { "across a bar line: tied, never merged", notesOf ({ { cMajor, 0, 8 } }), 4, 4, 8.0, "C:maj 4 | C:maj 4~" },
        { "struck at the bar line: not tied", notesOf ({ { cMajor, 0, 4 }, { cMajor, 4, 8 } }), 4, 4, 8.0,
          "C:maj 4 | C:maj 4" },
        { "7/8, two chords: the second one's segments join or tie",
          notesOf ({ { cMajor, 0, 1 }, { gMajor, 1, 3.5 } }), 7, 8, 3.5, "C:maj 1 | G:maj 1 | G:maj 1.5~" },
        { "a partial bar of 5 eighths is cut 4+1", notesOf ({ { cMajor, 0, 4 }, { fMajor, 4, 6.5 } }), 4, 4, 6.5,
          "C:maj 4 | F:maj 2 | F:maj 0.5~" },
    });
}

// The last two fields of these rows set the minimum note length; with 3 eighths, one chord across
// a 7/8 bar is cut 4+3 eighths, giving 2 and 1.5 beats.
TEST (AutomaticSegmentation, MinimumNoteLength)
{
    runCases ({
        { "sizes 8 only: a partial bar is one segment", notesOf ({ { cMajor, 0, 4 }, { fMajor, 4, 6.5 } }), 4, 4, 6.5,
          "C:maj 4 | F:maj 2.5", 1, 9 },
        { "sizes down to 3: the C of 2 eighths cannot stand alone and takes the G's first beat, "
          "the chord their notes make there (B, heard only after C and E, is no seventh of a C chord of 3 eighths)",
          notesOf ({ { cMajor, 0, 1 }, { gMajor, 1, 3.5 } }), 7, 8, 3.5, "C:maj7(9) 2 | G:maj 1.5", 1, 3 },
        { "sizes down to 3: one chord in 7/8 is cut 4+3, not 3+4", notesOf ({ { cMajor, 0, 3.5 } }), 7, 8, 3.5,
          "C:maj 2 | C:maj 1.5~", 1, 3 },
    });
}

// In the untrimmed last row the music starts at beat 1.5, giving a rest of 1.5, C up to beat 3, 1
// beat more to the bar line, then a tied whole bar: 1.5 + 1.5 + 1 + 4 = 8.
TEST (AutomaticSegmentation, TheModelsChordsTakeTheLengthsACardMayHave)
{
    // The chord model reads a bar's harmony as one span; its cards take the
    // lengths a card may have, cut along the beat groups.
    runCases ({
        { "12/8, a chord held for a bar: two cards of 3 beats, tied", notesOf ({ { cMajor, 0, 6 } }), 12, 8, 6.0,
          "C:maj 3 | C:maj 3~" },
        { "12/8, a silent bar is two rests", notesOf ({ { cMajor, 0, 6 }, { fMajor, 12, 18 } }), 12, 8, 18.0,
          "C:maj 3 | C:maj 3~ | rest 3 | rest 3 | F:maj 3 | F:maj 3~" },
        { "7/8 (2+2+3), a line over one harmony: 4 + 3, tied", eighthNotes ({ 60, 64, 67, 72, 64, 67, 60 }), 7, 8, 3.5,
          "C:maj 2 | C:maj 1.5~" },
        { "5/4 (3+2)", notesOf ({ { cMajor, 0, 5 } }), 5, 4, 5.0, "C:maj 3 | C:maj 2~" },
        { "5/8: struck again at the cut, not tied", notesOf ({ { cMajor, 0, 1 }, { cMajor, 1, 2.5 } }), 5, 8, 2.5,
          "C:maj 1 | C:maj 1.5" },
        { "a partial bar of 5 eighths is cut 4+1", notesOf ({ { cMajor, 0, 4 }, { fMajor, 4, 6.5 } }), 4, 4, 6.5,
          "C:maj 4 | F:maj 2 | F:maj 0.5~" },
        { "... and stays whole where the shortest chord asked for is longer than its pieces",
          notesOf ({ { cMajor, 0, 4 }, { fMajor, 4, 6.5 } }), 4, 4, 6.5, "C:maj 4 | F:maj 2.5", 1, 9 },
        { "music from the fourth eighth: cut on the beat", notesOf ({ { cMajor, 1.5, 8 } }), 4, 4, 8.0,
          "rest 1.5 | C:maj 1.5 | C:maj 1~ | C:maj 4~", 1, 1, false },
    });
}

// The 3/8 pickup row passes a bar origin of 1.5 beats, so bars are counted from there: a rest of
// 4.5 before the 1.5-beat G fills one 6-beat 12/8 bar.
TEST (AutomaticSegmentation, ChordsKeepTheBeatsOnWhichTheySoundInTheSourcesBars)
{
    // A pickup is preceded by one rest that fills its bar, so the chord on
    // the first downbeat starts a bar; trimming drops whole silent bars only.
    runCases ({
        { "music from the fourth eighth, not trimmed", notesOf ({ { cMajor, 1.5, 8 } }), 4, 4, 8.0,
          "rest 1.5 | C:maj 1.5 | C:maj 1~ | C:maj 4~", 1, 1, false },
        { "trimmed, the same music keeps its beats", notesOf ({ { cMajor, 1.5, 8 } }), 4, 4, 8.0,
          "rest 1.5 | C:maj 1.5 | C:maj 1~ | C:maj 4~" },
        { "a one-beat pickup, G then C on the downbeat", notesOf ({ { gMajor, 3, 4 }, { cMajor, 4, 8 } }), 4, 4, 8.0,
          "rest 3 | G:maj 1 | C:maj 4" },
        { "a 3/8 pickup bar before 12/8: the bars run from its end",
          notesOf ({ { gMajor, 0, 1.5 }, { cMajor, 1.5, 7.5 } }), 12, 8, 7.5, "rest 4.5 | G:maj 1.5 | C:maj 3 | C:maj 3~",
          1, 1, true, 1.5 },
        { "the same pickup padded to a full 12/8 bar with rests",
          notesOf ({ { gMajor, 4.5, 6 }, { cMajor, 6, 12 } }), 12, 8, 12.0, "rest 4.5 | G:maj 1.5 | C:maj 3 | C:maj 3~" },
        { "a silent bar before the music goes whole, the rest of the pickup's bar stays",
          notesOf ({ { gMajor, 7, 8 }, { cMajor, 8, 12 } }), 4, 4, 12.0, "rest 3 | G:maj 1 | C:maj 4" },
        { "without trimming the silent bar stays too",
          notesOf ({ { gMajor, 7, 8 }, { cMajor, 8, 12 } }), 4, 4, 12.0, "rest 4 | rest 3 | G:maj 1 | C:maj 4", 1, 1, false },
        { "struck a thirty-second early, a chord still starts its bar",
          notesOf ({ { cMajor, 3.9, 8 }, { fMajor, 8, 12 } }), 4, 4, 12.0, "C:maj 4 | F:maj 4" },
    });
}

// The rows expect at most 3000 chords. In the last row a one-chord G bar comes first, then two
// chords per bar; 1 + 2 × 1499 = 2999 chords fill 1500 bars, and the next bar would make 3001, so
// it is left out whole.
TEST (AutomaticSegmentation, StopsAtTheChordLimitOnABarLineAndSaysHowFarItGot)
{
    struct Case
    {
        const char* label;
        int bars;
        bool twoChordsABar;
        bool oneChordOpening;
        size_t chords;
        int barsKept, barsInMusic;
    };
    const Case cases[] = {
        { "a whole piece within the limit", 1400, false, false, 1400, 1400, 1400 },
        { "one chord a bar, beyond the limit", 3100, false, false, 3000, 3000, 3100 },
        { "two a bar reach the limit on a bar line", 1600, true, false, 3000, 1500, 1600 },
        { "a bar that would pass the limit is left out whole", 1600, true, true, 2999, 1500, 1601 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<DetectedNote> notes;
        double at = 0.0;
        // Appends each note of the triad from at to at + beats, then moves at forward, so the
        // chords follow one another without gaps.
        const auto add = [&] (const std::vector<int>& triad, double beats)
        {
            for (const int note : triad)
                notes.push_back ({ note, ticks (at), ticks (at + beats) });
            at += beats;
        };
        if (c.oneChordOpening)
            add (gMajor, 4.0);
        for (int bar = 0; bar < c.bars; ++bar)
        {
            if (c.twoChordsABar)
            {
                add (cMajor, 2.0);
                add (fMajor, 2.0);
            }
            else
            {
                // Alternates C and F so that no two neighbouring bars hold the same chord.
                add (bar % 2 == 0 ? cMajor : fMajor, 4.0);
            }
        }

        // The chord model reads only as far as the limit can reach.
        const auto outcome = MidiSegmentation::segment (notes, automaticParams (4, 4, at));
        EXPECT_EQ (outcome.chords.size(), c.chords);
        EXPECT_EQ (outcome.barsKept, c.barsKept);
        EXPECT_EQ (outcome.barsInMusic, c.barsInMusic);
        double beats = 0.0;
        for (const auto& chord : outcome.chords)
            beats += chord.duration;
        // The kept cards must add up to exactly 4 beats per kept bar, so the cut falls on a bar
        // line; an exact comparison works because every length here is a whole number of beats.
        EXPECT_EQ (beats, 4.0 * c.barsKept);
    }
}

// 38 and 45 are the D and A bass notes, each struck on a strong beat before its chord. In the
// third row the D chord is held from beat 1 to 3, over the A, so D lasts 3 beats and A7 gets 1.
TEST (AutomaticSegmentation, AHarmonyStartsOnTheBassThatLeadsIntoIt)
{
    // A boom-chuck: the bass on the strong beats, the chord struck after it.
    const std::vector<int> dChord { 50, 54, 57 }, a7Chord { 57, 61, 64, 67 };
    runCases ({
        { "4/4: D on the first half, A7 from the bass's A on the third beat",
          notesOf ({ { { 38 }, 0, 0.5 }, { dChord, 1, 1.5 }, { { 45 }, 2, 2.5 }, { a7Chord, 3, 3.5 } }), 4, 4, 4.0,
          "D:maj 2 | A:7 2" },
        { "4/4: the same under a melody that passes through the bass's beat",
          [&]
          {
              auto notes = notesOf ({ { { 38 }, 0, 0.5 }, { dChord, 1, 1.5 }, { { 45 }, 2, 2.5 }, { a7Chord, 3, 3.5 } });
              for (const auto& n : eighthNotes ({ 74, 76, 78, 76, 76, 74, 73, 71 }))
                  notes.push_back (n);
              return notes;
          }(),
          4, 4, 4.0, "D:maj 2 | A:7 2" },
        { "a chord held over the bass makes it the chord's own bass",
          notesOf ({ { { 38 }, 0, 0.5 }, { dChord, 1, 3 }, { { 45 }, 2, 2.5 }, { a7Chord, 3, 3.5 } }), 4, 4, 4.0,
          "D:maj 3 | A:7 1" },
    });
}

TEST (AutomaticSegmentation, APolkaChangesChordOnItsSecondBeat)
{
    // 2/4 as a polka's accompaniment plays it: the bass alone on the first
    // beat, the chord struck on the second, each an eighth long. With a chord
    // a beat, the bass's beat is its own chord's, not the next one's six-four.
    const std::vector<int> c { 48, 52, 55 }, d { 50, 54, 57 };
    // Appends the accompaniment's notes to a copy of the given melody notes, so every row shares
    // the same bass-and-chord pattern under its own melody.
    const auto polka = [] (std::vector<DetectedNote> notes, std::initializer_list<Voice> accompaniment)
    {
        for (const auto& n : notesOf (accompaniment))
            notes.push_back (n);
        return notes;
    };
    const auto melody = notesOf ({ { { 79 }, 0, 0.5 }, { { 74 }, 0.5, 1 }, { { 76 }, 1, 1.5 }, { { 78 }, 1.5, 1.75 },
                                   { { 76 }, 1.75, 2 }, { { 74 }, 2, 2.5 }, { { 71 }, 2.5, 3 }, { { 72 }, 3, 3.5 },
                                   { { 74 }, 3.5, 3.75 }, { { 72 }, 3.75, 4 }, { { 71 }, 4, 4.5 }, { { 67 }, 4.5, 5 },
                                   { { 69 }, 5, 5.5 }, { { 66 }, 5.5, 6 }, { { 67 }, 6, 6.5 }, { { 71 }, 6.5, 7 },
                                   { { 69 }, 7, 8 } });
    // G (43) is the bass on each first beat, with the chord struck on the beat after it; the first
    // row expects one card per beat.
    runCases ({
        { "G then C, G then D: a chord a beat",
          polka (melody, { { { 43 }, 0, 0.5 }, { c, 1, 1.5 }, { { 43 }, 2, 2.5 }, { d, 3, 3.5 }, { { 43 }, 4, 4.5 },
                           { d, 5, 5.5 }, { { 43 }, 6, 6.5 }, { d, 7, 7.5 } }),
          2, 4, 8.0, "G:maj 1 | C:maj 1 | G:maj 1 | D:7 1 | G:maj 1 | D:maj 1 | G:maj 1 | D:maj 1" },
        { "a melody on the struck chord's tones over the bass: one six-four for the bar",
          polka (notesOf ({ { { 76 }, 0, 0.5 }, { { 72 }, 0.5, 1 }, { { 79 }, 1, 2 }, { { 78 }, 2, 3 }, { { 74 }, 3, 4 } }),
                 { { { 43 }, 0, 0.5 }, { c, 1, 1.5 }, { { 38 }, 2, 2.5 }, { d, 3, 3.5 } }),
          2, 4, 4.0, "C:maj/2 2 | D:maj 2" },
        { "a bass on the root, then on the fifth, under one chord: the bar's chord throughout",
          polka (notesOf ({ { { 71 }, 0, 0.5 }, { { 74 }, 0.5, 1 }, { { 79 }, 1, 2 }, { { 74 }, 2, 2.5 }, { { 71 }, 2.5, 3 },
                            { { 67 }, 3, 4 } }),
                 { { { 43 }, 0, 0.5 }, { { 47, 50, 55 }, 1, 1.5 }, { { 38 }, 2, 2.5 }, { { 47, 50, 55 }, 3, 3.5 } }),
          2, 4, 4.0, "G:maj 2 | G:maj/2 2~" },
    });
}

// The rest lambda sets only the duration of a default Chord, which describe prints as a rest.
TEST (AutomaticSegmentation, RestsJoinTheFollowingChordOfTheirBar)
{
    const Chord c ("C", "maj", {}, {});
    const auto rest = [] (float beats) { Chord r; r.duration = beats; return r; };
    const auto chord = [&c] (float beats) { auto x = c; x.duration = beats; return x; };

    struct Case
    {
        const char* label;
        std::vector<Chord> chords;
        std::vector<segmentation::AutoBarRange> ranges;
        int pickupBar;
        std::string expected;
    };

    // Each range covers chord indices from its first number up to, but not including, its second.
    // pickupBar is -1 in rows without a pickup and 0 where the first range is the pickup bar. In
    // the first row the 0.5 rest joins the 1.5 chord to make 2.
    const Case cases[] = {
        { "an eighth's rest before three eighths", { rest (0.5f), chord (1.5f), chord (2.0f) }, { { 0, 3, true } }, -1,
          "C:maj 2 | C:maj 2" },
        { "a joined length that is not allowed", { rest (1.0f), chord (1.5f), rest (1.5f) }, { { 0, 3, true } }, -1,
          "rest 1 | C:maj 1.5 | rest 1.5" },
        { "no chord after the rests in the bar", { chord (2.0f), rest (2.0f), chord (4.0f) }, { { 0, 2, true }, { 2, 3, true } }, -1,
          "C:maj 2 | rest 2 | C:maj 4" },
        { "the first rests of the pickup bar stay", { rest (1.5f), chord (2.5f), chord (4.0f) }, { { 0, 2, true }, { 2, 3, true } }, 0,
          "rest 1.5 | C:maj 2.5 | C:maj 4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto chords = c.chords;
        // absorbRests shortens the list in place and returns the ranges re-indexed to it.
        const auto ranges = segmentation::absorbRests (chords, c.ranges, c.pickupBar);
        EXPECT_EQ (describe (chords), c.expected);
        ASSERT_EQ (ranges.size(), c.ranges.size());
        // There are as many ranges as before, and the last one ends at the new list size; in the
        // first row that goes from 3 to 2.
        EXPECT_EQ (ranges.back().endIndex, chords.size());
    }
}

} // namespace
} // namespace sorvane
