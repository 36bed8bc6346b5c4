#include "core/midi/SegmentationRun.h"

#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace sorvane::test;

std::string nameOf (const Chord& chord)
{
    auto text = describe (chord);
    return text.substr (0, text.rfind (' ')); // without the duration
}

// A run in automatic mode, prepared, on notes of its own.
struct PreparedRun
{
    PreparedRun (std::vector<DetectedNote> notesIn, SegmentationParams paramsIn)
        : notes (std::move (notesIn)), params (paramsIn), run (notes, params)
    {
        EXPECT_TRUE (run.prepare());
    }

    std::string span (int a, int b)
    {
        run.startBar();
        return nameOf (run.spanChord (a, b));
    }

    std::vector<DetectedNote> notes;
    SegmentationParams params;
    segmentation::SegmentationRun run;
};

SegmentationParams withPrecision (int precision, int minNoteEighths = 1)
{
    auto params = automaticParams (4, 4, 4.0);
    params.precision = precision;
    params.minNoteEighths = minNoteEighths;
    return params;
}

enum Precision
{
    broad,
    balanced,
    detailed
};

TEST (SpanChord, PrecisionDecidesWhichNotesCount)
{
    struct Case
    {
        const char* label;
        std::vector<DetectedNote> notes;
        int a, b;
        std::string expected[3]; // Broad, Balanced, Detailed
    };

    const std::vector<int> cTriad { 60, 64, 67 };
    const std::vector<int> cOverE { 52, 60, 67 };

    const Case cases[] = {
        { "single notes spell no chord", eighthNotes ({ 60, 64, 67, 72 }), 0, 4, { "rest", "rest", "rest" } },
        // A2 struck late in the last eighth of four and ringing on: under a
        // quarter of the span, so it belongs to the next chord.
        { "a late bass note is left out", notesOf ({ { cTriad, 0, 2 }, { { 45 }, 1.75, 4 } }), 0, 4,
          { "C:maj", "C:maj", "rest" } },
        // Struck on the last eighth it covers exactly a quarter and counts in
        // Balanced; the C major slices then contradict A minor seven.
        { "a bass note covering a quarter counts", notesOf ({ { cTriad, 0, 2 }, { { 45 }, 1.5, 4 } }), 0, 4,
          { "C:maj", "rest", "rest" } },
        // Passing tones for one eighth of six over C/E.
        { "a passing A hiding the triad is left out", notesOf ({ { cOverE, 0, 3 }, { { 69 }, 1, 1.5 } }), 0, 6,
          { "C:maj/1", "C:maj/1", "rest" } },
        { "a passing B keeping the root stays", notesOf ({ { cOverE, 0, 3 }, { { 71 }, 1, 1.5 } }), 0, 6,
          { "C:maj7/1", "C:maj7/1", "C:maj7/1" } },
        // Heard for exactly a quarter of the span the A counts in Balanced,
        // but the held triad sounds longer than anything the A makes with it:
        // a neighbour tone, left out. Detailed keeps every tone.
        { "heard for exactly a quarter a tone is sustained", notesOf ({ { cOverE, 0, 3 }, { { 69 }, 1, 1.75 } }), 0, 6,
          { "C:maj/1", "C:maj/1", "rest" } },
    };

    for (const auto& c : cases)
    {
        for (const int precision : { broad, balanced, detailed })
        {
            SCOPED_TRACE (std::string (c.label) + ", precision " + std::to_string (precision));
            PreparedRun run (c.notes, withPrecision (precision));
            EXPECT_EQ (run.span (c.a, c.b), c.expected[precision]);
        }
    }
}

TEST (SpanChord, SeventhChordsAndPedalPoints)
{
    struct Case
    {
        const char* label;
        std::vector<DetectedNote> notes;
        int a, b;
        std::string expected; // Balanced
    };

    const Case cases[] = {
        // G B D with C above falling to B: without its third (E) no C major
        // seventh is heard, the fourth above the bass is a suspension.
        { "a seventh chord needs its third", notesOf ({ { { 55 }, 0, 1 }, { { 59 }, 0, 0.5 }, { { 62 }, 0.25, 0.5 },
                                                        { { 72, 84 }, 0, 0.5 }, { { 71 }, 0.5, 1 } }), 0, 2, "G:maj" },
        // The dominant seventh over a tonic held for two bars: the C is a
        // pedal point, no wrong note in the G7 above it.
        { "dominant seventh over a held tonic", notesOf ({ { { 36 }, 0, 8 }, { { 60, 64, 67 }, 0, 4 }, { { 59, 62, 65, 67 }, 4, 6 },
                                                           { { 60, 64, 67 }, 6, 8 } }), 8, 12, "G:7" },
        // The same bass struck on every beat.
        { "dominant seventh over a repeated tonic", notesOf ({ { { 36 }, 0, 1 }, { { 36 }, 1, 2 }, { { 36 }, 2, 3 }, { { 36 }, 3, 4 },
                                                              { { 36 }, 4, 5 }, { { 36 }, 5, 6 }, { { 36 }, 6, 7 }, { { 36 }, 7, 8 },
                                                              { { 60, 64, 67 }, 0, 4 }, { { 59, 62, 65, 67 }, 4, 6 }, { { 60, 64, 67 }, 6, 8 } }),
          8, 12, "G:7" },
        // Over the E pedal the dominant's upper tones come first (F# A D#, the
        // leading-tone triad) and its root B after: one B7 over the beat.
        { "the leading-tone triad, then the root", notesOf ({ { { 40 }, 0, 8 }, { { 52, 56, 59 }, 0, 4 }, { { 54, 57, 63 }, 4, 6 },
                                                              { { 59 }, 5, 6 }, { { 52, 56, 59 }, 6, 8 } }),
          8, 12, "B:7" },
        // A root held under its own seventh is the root, not a pedal under
        // the leading-tone triad (G7, not B°).
        { "a seventh's root held under it", notesOf ({ { { 43 }, 0, 8 }, { { 59, 62, 67 }, 0, 4 }, { { 59, 62, 65 }, 4, 8 } }), 8, 16,
          "G:7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto params = withPrecision (balanced);
        params.endTick = ticks (16.0);
        PreparedRun run (c.notes, params);
        EXPECT_EQ (run.span (c.a, c.b), c.expected);
    }
}

TEST (SpanChord, KeyFallbackChoosesTheBestChordOfTheKey)
{
    struct Case
    {
        const char* root;
        const char* mode;
        std::vector<int> pcs;
        int lowest;
        std::string expected;
    };

    const Case cases[] = {
        { "C", "major", { 2, 5, 9 }, 62, "D:min" },        // before D minor seven, which scores the same
        { "C", "major", { 7, 11, 2, 5 }, 59, "G:7/1" },
        { "C", "major", { 5, 9 }, 57, "F:maj/1" },         // A as a third beats A as a fifth (D minor)
        { "C", "major", { 0, 4 }, -1, "C:maj" },
        { "C", "major", { 0, 1 }, 60, "rest" },
        { "C", "major", { 0 }, 60, "rest" },
        { "A", "minor", { 4, 8, 11 }, 52, "E:maj" },
        { "A", "minor", { 8, 11, 2, 5 }, 56, "G#:dim7" },
        { "A", "minor", { 0, 4 }, -1, "A:min" },
        { "D", "minor", { 10, 2, 5 }, 58, "Bb:maj" },
        { "D", "dorian", { 10, 2, 5 }, 58, "Bb:maj" },     // any mode but major uses the minor table
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.root) + " " + c.mode + ", " + testing::PrintToString (c.pcs));
        auto params = withPrecision (balanced);
        params.key = { c.root, c.mode, 0.0 };
        PreparedRun run (notesOf ({ { { 60, 64, 67 }, 0, 4 } }), params);
        const auto chord = run.run.keyFallbackChord (c.pcs, c.lowest);
        EXPECT_EQ (nameOf (chord), c.expected);
        EXPECT_TRUE (chord.extensions.isEmpty() && chord.pitchClasses.empty());
    }
}

TEST (SpanChord, RootCheckCountsTheSlicesThatDisagree)
{
    // One eighth per slice; the pitch classes used are C E G A.
    const std::vector<int> used { 0, 4, 7, 9 };
    const auto cEG = std::vector<int> { 60, 64, 67 };
    const auto aCE = std::vector<int> { 57, 60, 64 };

    struct Case
    {
        const char* label;
        std::vector<DetectedNote> notes;
        int a, b;
        int precision;
        int minNoteEighths;
        bool expected;
    };

    const auto oneInThree = notesOf ({ { cEG, 0, 1 }, { aCE, 1, 1.5 } });
    const auto twoInThree = notesOf ({ { cEG, 0, 0.5 }, { aCE, 0.5, 1.5 } });
    const Case cases[] = {
        { "Broad tolerates one slice in three", oneInThree, 0, 3, broad, 1, true },
        { "Balanced tolerates none", oneInThree, 0, 3, balanced, 1, false },
        { "Detailed tolerates none", oneInThree, 0, 3, detailed, 1, false },
        { "Broad does not tolerate two in three", twoInThree, 0, 3, broad, 1, false },
        { "slices with fewer than three used pitch classes do not count", notesOf ({ { { 57, 64 }, 0, 2 } }), 0, 3, balanced, 1, true },
        { "a span no longer than the minimum is not checked", twoInThree, 1, 3, balanced, 2, true },
        { "but a longer one is", twoInThree, 0, 3, balanced, 2, false },
        { "a whole bar too short to split is not checked", notesOf ({ { aCE, 0, 4 } }), 0, 8, balanced, 5, true },
        { "a bar long enough to split is", notesOf ({ { aCE, 0, 4 } }), 0, 8, balanced, 4, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PreparedRun run (c.notes, withPrecision (c.precision, c.minNoteEighths));
        EXPECT_EQ (run.run.rootConsistent (c.a, c.b, used, "C"), c.expected);
    }

    PreparedRun run (oneInThree, withPrecision (balanced));
    EXPECT_TRUE (run.run.rootConsistent (0, 3, used, {})) << "no root, nothing to contradict";
}

} // namespace
} // namespace sorvane
