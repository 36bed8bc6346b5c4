/*
 * Tests for the MIDI chord segmenter, run as table-driven GoogleTest cases against
 * `MidiSegmentation::segmentNotes` and its companion queries `fixedSliceCount` and `trimsSilence`.
 * Each case builds notes with the shared support helpers, adjusts a parameter set made by
 * `fixedParams` or `automaticParams`, and compares the chords that come out. Most comparisons go
 * through a compact text form, produced by `describe` or by the local `positions` and `labels`
 * helpers. The cases cover default settings, slice boundaries and their one-tick tolerances,
 * trimming of leading silence, the chord cap, contract fields, chromatic labels and hostile inputs
 * that must still end in a bounded, finite result.
 */
#include "core/midi/MidiSegmentation.h"

#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace sorvane
{
namespace
{
using namespace sorvane::test;

// C major triads and friends, middle octave.
const std::vector<int> cMajor { 60, 64, 67 };
// Both triads are listed root-first, so unless a case adds a lower note, each slice they fill is
// named in root position.
const std::vector<int> fMajor { 65, 69, 72 };

TEST (MidiSegmentation, DefaultsOfTheSettingsAndTheRetainedImport)
{
    // A default-constructed `Params` is checked field by field. A `chordBeats` of zero here is the
    // value the later tests use to mean "detect chord lengths automatically".
    const MidiSegmentation::Params params;
    EXPECT_EQ (params.key.displayName(), "C major");
    EXPECT_EQ (params.ticksPerQuarter, 960);
    EXPECT_EQ (params.chordBeats, 0.0f); // automatic mode
    EXPECT_EQ (params.minNoteEighths, 1);
    EXPECT_EQ (params.grouping.count, 0); // the meter's default grouping
    EXPECT_EQ (params.precision, 1);
    EXPECT_TRUE (params.autoTrim);

    // Two instances are built so the test can show that each `RetainedImport` gets its own
    // non-null anchor id, rather than sharing one fixed value.
    const MidiSegmentation::RetainedImport first, second;
    EXPECT_TRUE (first.notes.empty());
    EXPECT_TRUE (first.fileName.isEmpty());
    EXPECT_FALSE (first.anchorChordId.isNull());
    EXPECT_NE (first.anchorChordId, second.anchorChordId);
}

TEST (MidiSegmentation, ChordLengthsTooSmallForAFloatSelectAutomaticMode)
{
    const auto notes = notesOf ({ { cMajor, 0, 4 }, { fMajor, 4, 8 } });
    // The automatic result is fixed first with `ASSERT`, so that every loop iteration below has a
    // known baseline to match.
    const auto automatic = describe (MidiSegmentation::segmentNotes (notes, automaticParams (4, 4, 8.0)));
    ASSERT_EQ (automatic, "C:maj 4 | F:maj 4");

    // The loop tries the smallest normal float, a subnormal quarter of it, and its negative. All
    // three must fall back to automatic mode, so any positive length up to this threshold counts
    // as "no fixed length".
    const float smallestNormal = std::numeric_limits<float>::min();
    for (const float beats : { smallestNormal, smallestNormal / 4.0f, -smallestNormal })
    {
        auto params = automaticParams (4, 4, 8.0);
        params.chordBeats = beats;
        EXPECT_EQ (describe (MidiSegmentation::segmentNotes (notes, params)), automatic) << beats;
    }

    // Anything larger is a fixed length, here one of far too many slices.
    auto params = automaticParams (4, 4, 8.0);
    // Twice the smallest normal float is a fixed length, but 8 beats split into slices that small
    // far exceeds the chord cap. The result is then empty, as
    // `FixedModeHoldsAsManySlicesAsTheChordLimit` also shows.
    params.chordBeats = 2.0f * smallestNormal;
    EXPECT_TRUE (MidiSegmentation::segmentNotes (notes, params).empty());
}

TEST (MidiSegmentation, NoNotesDetectsNothingInEitherMode)
{
    // Empty input must give an empty result in fixed mode and in automatic mode alike, not a
    // leading rest.
    EXPECT_TRUE (MidiSegmentation::segmentNotes ({}, fixedParams (4.0f, 16.0)).empty());
    EXPECT_TRUE (MidiSegmentation::segmentNotes ({}, automaticParams (4, 4, 16.0)).empty());
}

TEST (MidiSegmentation, FixedModeSlicesTheNotes)
{
    struct Case
    {
        const char* label;
        std::vector<DetectedNote> notes;
        float chordBeats;
        double endBeats;
        std::string expected;
        // Only the two untrimmed cases set this, so every other row runs with trimming on.
        bool autoTrim = true;
    };

    // A2 (45) under a C triad turns it into A minor seven.
    const auto triadWithA = [] (double aStart, double aEnd)
    {
        auto notes = notesOf ({ { cMajor, 0.0, 2.0 } });
        notes.push_back ({ 45, aStart, aEnd });
        return notes;
    };

    // Worked boundaries for the 1-beat slices that meet at tick 960. A start at 840 is 120 ticks
    // early and is moved into the second slice, while a start at 839 lands in the first. An end at
    // 1080 is only 120 ticks past 960, so the A does not reach the second slice. An end of 120 at
    // the origin is likewise ignored, but 121 counts.
    const Case cases[] = {
        { "one chord per bar", notesOf ({ { cMajor, 0, 4 }, { fMajor, 4, 8 } }), 4.0f, 8.0, "C:maj 4 | F:maj 4" },
        { "equal neighbours stay apart, untied", notesOf ({ { cMajor, 0, 2 } }), 1.0f, 2.0, "C:maj 1 | C:maj 1" },
        { "a note ending one tolerance after the origin is ignored", triadWithA (0, 120), 1.0f, 2.0, "C:maj 1 | C:maj 1" },
        { "a note ending a tick later counts", triadWithA (0, 121), 1.0f, 2.0, "A:min7 1 | C:maj 1" },
        { "a note starting a tolerance before a boundary counts from the next slice", triadWithA (840, 1920), 1.0f, 2.0,
          "C:maj 1 | A:min7 1" },
        { "a tick earlier it counts from the earlier slice", triadWithA (839, 1920), 1.0f, 2.0, "A:min7 1 | A:min7 1" },
        { "and not in the next one when it ends a tolerance after the boundary", triadWithA (839, 1080), 1.0f, 2.0,
          "A:min7 1 | C:maj 1" },
        { "first inversion", notesOf ({ { { 52, 60, 67 }, 0, 4 } }), 4.0f, 4.0, "C:maj/1 4" },
        { "second inversion", notesOf ({ { { 55, 60, 64 }, 0, 4 } }), 4.0f, 4.0, "C:maj/2 4" },
        { "a bass outside the chord's tones leaves the inversion at 0", notesOf ({ { { 53, 60, 64, 67 }, 0, 4 } }), 4.0f, 4.0,
          "C:maj(11) 4" },
        { "extensions are kept", notesOf ({ { { 60, 64, 67, 74 }, 0, 4 } }), 4.0f, 4.0, "C:maj(9) 4" },
        { "a single pitch class sounding takes the chord beside it that holds it (continued when it is the one before)",
          notesOf ({ { { 48 }, 0, 1 }, { cMajor, 1, 2 }, { { 72, 84 }, 2, 3 } }), 1.0f, 4.0, "C:maj 1 | C:maj 1 | C:maj 1~" },
        { "a leading slice in which nothing sounds keeps its beat: only whole bars of silence go",
          notesOf ({ { { 48 }, 0, 0.1 }, { cMajor, 1, 2 } }), 1.0f, 2.0, "rest 1 | C:maj 1" },
        { "without trimming as well; silent trailing slices go",
          notesOf ({ { { 48 }, 0, 1 }, { cMajor, 1, 2 }, { { 72, 84 }, 2, 3 } }), 1.0f, 4.0, "C:maj 1 | C:maj 1 | C:maj 1~", false },
        { "without trimming the slices start at the bar line", notesOf ({ { cMajor, 2, 4 } }), 1.0f, 4.0,
          "rest 1 | rest 1 | C:maj 1 | C:maj 1", false },
        { "with trimming too: the chords keep their beats", notesOf ({ { cMajor, 2, 4 } }), 1.0f, 4.0,
          "rest 1 | rest 1 | C:maj 1 | C:maj 1" },
    };

    for (const auto& c : cases)
    {
        // `SCOPED_TRACE` adds the row's label to any failure, since all rows share one
        // `EXPECT_EQ`.
        SCOPED_TRACE (c.label);
        auto params = fixedParams (c.chordBeats, c.endBeats);
        params.autoTrim = c.autoTrim;
        EXPECT_EQ (describe (MidiSegmentation::segmentNotes (c.notes, params)), c.expected);
    }
}

TEST (MidiSegmentation, OffsetMovesTheOrigin)
{
    auto params = fixedParams (2.0f, 4.0);
    // The origin moves to beat 2, so 4 beats in 2-beat slices leave a single slice from 2 to 4,
    // which holds only the F triad.
    params.offsetBeats = 2.0f;
    // The C chord ends at the new origin and is ignored.
    EXPECT_EQ (describe (MidiSegmentation::segmentNotes (notesOf ({ { cMajor, 0, 2 }, { fMajor, 2, 4 } }), params)), "F:maj 2");
}

// "root:quality@start" for each chord, starts in beats from the first chord.
std::string positions (const std::vector<Chord>& chords)
{
    std::string text;
    // The running sum of durations gives each start relative to the first chord, not to the
    // source's tick origin.
    double at = 0.0;
    for (const auto& chord : chords)
    {
        // Rests have no meaningful root or quality, so they print as a plain "rest".
        const auto name = chord.isRest() ? juce::String ("rest") : chord.root + ":" + chord.quality;
        text += (text.empty() ? "" : " | ") + name.toStdString() + "@" + juce::String (at).toStdString();
        at += chord.duration;
    }
    return text;
}

TEST (MidiSegmentation, AMonophonicOpeningBarKeepsEveryChordInItsBar)
{
    // An F minor arpeggio (F A-flat C F) alone in the first bar, then a chord
    // per bar, read in D major: the arpeggio holds no chord of that key.
    auto notes = notesOf ({ { { 53, 56, 60 }, 4, 8 },
                            { { 58, 61, 65 }, 8, 12 },
                            { { 48, 52, 55, 58 }, 12, 16 },
                            { { 53, 56, 60 }, 16, 20 } });
    // Single notes, one per beat, fill the bar before the first chord. They spell an arpeggio that
    // no slice hears as a chord on its own.
    for (const auto& note : notesOf ({ { { 53 }, 0, 1 }, { { 56 }, 1, 2 }, { { 60 }, 2, 3 }, { { 65 }, 3, 4 } }))
        notes.push_back (note);

    struct Case
    {
        const char* label;
        float chordBeats;
        std::string expected;
    };
    const Case cases[] = {
        { "automatic: the bar takes the chord after it, which holds its notes", 0.0f,
          "F:min@0 | F:min@4 | Bb:min@8 | C:7@12 | F:min@16" },
        { "fixed, a chord per bar: the bar's notes pooled", 4.0f, "F:min@0 | F:min@4 | Bb:min@8 | C:7@12 | F:min@16" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A positive `chordBeats` picks fixed slicing; zero falls back to automatic mode. Both
        // rows must place every chord on the same bar starts.
        auto params = c.chordBeats > 0.0f ? fixedParams (c.chordBeats, 20.0) : automaticParams (4, 4, 20.0);
        // D major is chosen because the arpeggio's pitch classes fit no chord of that key, so the
        // key gives the bar nothing to match.
        params.key = { "D", "major", 0.0 };
        EXPECT_EQ (positions (MidiSegmentation::segmentNotes (notes, params)), c.expected);
    }
}

TEST (MidiSegmentation, TheAnnouncedSliceCountIsTheNumberOfChordsMade)
{
    // Chords in every slice but the leading ones, which keep their place:
    // what an import dialog announces must be what the run makes.
    struct Case
    {
        const char* label;
        std::vector<DetectedNote> notes;
        float chordBeats;
        float offsetBeats;
        bool autoTrim;
        int tsNum;
        size_t expected;
    };
    // Each note's end is pushed past the whole-beat end by `lateTicks`, to probe whether a late
    // release opens an extra slice.
    const auto releasedLate = [] (double beats, double lateTicks)
    {
        auto notes = notesOf ({ { cMajor, 0, beats } });
        for (auto& note : notes)
            note.endTick += lateTicks;
        return notes;
    };

    // Worked counts with 1-beat slices and trimming on. Notes from beat 1 to 5 start at the bar
    // line at 0, giving 5 slices; an offset of 1 gives 4. Notes from 5 to 8 drop the silent bar
    // 0–4 and keep 4–8, giving 4. Untrimmed, 5 to 8 gives 8 slices from 0. In 3/4, 4 to 6 gives 6.
    // With an offset of 2, 5 to 8 gives 6.
    const Case cases[] = {
        { "from the bar line before the first note", notesOf ({ { cMajor, 1, 5 } }), 1.0f, 0.0f, true, 4, 5 },
        { "the offset counts from that bar line", notesOf ({ { cMajor, 1, 5 } }), 1.0f, 1.0f, true, 4, 4 },
        { "a whole silent bar before goes", notesOf ({ { cMajor, 5, 8 } }), 1.0f, 0.0f, true, 4, 4 },
        { "a release a thirty-second late opens no slice", releasedLate (4, 120), 1.0f, 0.0f, true, 4, 4 },
        { "a tick later it does", releasedLate (4, 121), 1.0f, 0.0f, true, 4, 5 },
        { "untrimmed: from the start of the source", notesOf ({ { cMajor, 5, 8 } }), 1.0f, 0.0f, false, 4, 8 },
        { "untrimmed in 3/4", notesOf ({ { cMajor, 4, 6 } }), 1.0f, 0.0f, false, 3, 6 },
        { "untrimmed, with an offset", notesOf ({ { cMajor, 5, 8 } }), 1.0f, 2.0f, false, 4, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // `first` starts at the largest double so that the first note always lowers it. `last`
        // then becomes the latest release, which also sets the end in beats.
        double first = std::numeric_limits<double>::max(), last = 0.0;
        for (const auto& note : c.notes)
        {
            first = std::min (first, note.startTick);
            last = std::max (last, note.endTick);
        }
        auto params = fixedParams (c.chordBeats, last / kTicksPerQuarter);
        params.offsetBeats = c.offsetBeats;
        params.autoTrim = c.autoTrim;
        params.tsNum = c.tsNum;

        // The announced count and the size of the real run are both checked, because the two must
        // agree for every row.
        EXPECT_EQ (MidiSegmentation::fixedSliceCount (first, last, params), (double) c.expected);
        EXPECT_EQ (MidiSegmentation::segmentNotes (c.notes, params).size(), c.expected);
    }
}

TEST (MidiSegmentation, NoSliceCountWithoutAFixedLengthOrAResolution)
{
    auto params = fixedParams (1.0f, 4.0);
    // Equal first and last ticks leave no span after the origin, so the count is zero.
    EXPECT_EQ (MidiSegmentation::fixedSliceCount (ticks (4), ticks (4), params), 0.0) << "nothing after the origin";
    params.chordBeats = 0.0f;
    EXPECT_EQ (MidiSegmentation::fixedSliceCount (0.0, ticks (4), params), 0.0) << "automatic mode";
    params.chordBeats = 1.0f;
    // A zero resolution must give zero rather than divide by zero, even with a valid fixed length.
    params.ticksPerQuarter = 0;
    EXPECT_EQ (MidiSegmentation::fixedSliceCount (0.0, ticks (4), params), 0.0) << "no resolution";
}

TEST (MidiSegmentation, IgnoringExtensionsDropsThemFromTheName)
{
    auto params = fixedParams (4.0f, 4.0);
    params.ignoreExtensions = true;
    // The 74 adds a ninth, which the fixed-mode table keeps as "C:maj(9)". With the flag set, it
    // must disappear from both the extensions and the display text.
    const auto chords = MidiSegmentation::segmentNotes (notesOf ({ { { 60, 64, 67, 74 }, 0, 4 } }), params);
    ASSERT_EQ (chords.size(), 1u);
    EXPECT_TRUE (chords[0].extensions.isEmpty());
    EXPECT_EQ (chords[0].display, "C");
}

TEST (MidiSegmentation, FixedModeHoldsAsManySlicesAsTheChordLimit)
{
    constexpr int limit = MidiSegmentation::kMaxChords;
    std::vector<DetectedNote> notes;
    // One more beat than the cap, alternating C and F, so that no two neighbouring slices are
    // equal and every slice becomes its own chord.
    for (int beat = 0; beat < limit + 1; ++beat)
        for (const int note : beat % 2 == 0 ? cMajor : fMajor)
            notes.push_back ({ note, ticks (beat), ticks (beat + 1) });

    // An end of exactly `limit` beats fills the cap. One beat more gives an empty result instead
    // of a truncated one.
    EXPECT_EQ (MidiSegmentation::segmentNotes (notes, fixedParams (1.0f, limit)).size(), (size_t) limit);
    EXPECT_TRUE (MidiSegmentation::segmentNotes (notes, fixedParams (1.0f, limit + 1)).empty());
}

TEST (MidiSegmentation, FixedModeTrimsOnlyWholeBarsOfSilence)
{
    struct Case
    {
        const char* label;
        float chordBeats;
        std::string expected;
    };
    // C from beat 6 (bar 2, beat 3) to beat 8, then F for a bar.
    const Case cases[] = {
        { "beats: the bar before goes, the chord keeps its beat", 1.0f,
          "rest 1 | rest 1 | C:maj 1 | C:maj 1 | F:maj 1 | F:maj 1 | F:maj 1 | F:maj 1" },
        { "half bars", 2.0f, "rest 2 | C:maj 2 | F:maj 2 | F:maj 2" },
        { "three beats: slices start on the bar line before the first note", 3.0f, "C:maj 3 | C:6(11) 3 | F:maj 3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Worked trimming: the bar from 0 to 4 is silent and is dropped, so slices start at beat
        // 4. With 3-beat slices, 4–7 holds the C, 7–10 mixes its last beat with F (heard as
        // "C:6(11)"), and 10–13 holds F. The two 1-beat slices from 4 to 6 stay as rests.
        const auto chords = MidiSegmentation::segmentNotes (notesOf ({ { cMajor, 6, 8 }, { fMajor, 8, 12 } }),
                                                            fixedParams (c.chordBeats, 12.0));
        EXPECT_EQ (describe (chords), c.expected);
    }
}

TEST (MidiSegmentation, SilenceIsTrimmedOnlyWhenAWholeBarPrecedesTheMusic)
{
    struct Case
    {
        const char* label;
        double firstNoteBeats;
        bool autoTrim;
        double barOriginBeats;
        float offsetBeats;
        bool trims;
    };
    // Only a whole silent bar before the first note trims. A note at 3.9 beats is within the
    // tolerance of the bar line at 4, so bar 0–4 still counts as silent. With the bars shifted to
    // start at beat 1, a first note at 0 is a pickup and nothing is trimmed.
    const Case cases[] = {
        { "music from the very start", 0.0, true, 0.0, 0.0f, false },
        { "a rest inside the first bar stays", 2.0, true, 0.0, 0.0f, false },
        { "a whole silent bar goes", 4.0, true, 0.0, 0.0f, true },
        { "a note a thirty-second early belongs to the bar it leads into", 3.9, true, 0.0, 0.0f, true },
        { "trimming off", 8.0, false, 0.0, 0.0f, false },
        { "a pickup at the start, its bars starting a beat in", 0.0, true, 1.0, 0.0f, false },
        { "a silent beat before the file's first bar line", 4.0, true, 1.0, 0.0f, true },
        { "an offset moves both origins alike", 0.0, true, 0.0, 2.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto params = fixedParams (4.0f, 16.0);
        params.autoTrim = c.autoTrim;
        // `barOriginTick` shifts where bars start, independently of `offsetBeats`, which moves the
        // slicing origin.
        params.barOriginTick = ticks (c.barOriginBeats);
        params.offsetBeats = c.offsetBeats;
        EXPECT_EQ (MidiSegmentation::trimsSilence (ticks (c.firstNoteBeats), params), c.trims);
    }
}

TEST (MidiSegmentation, ChordsCarryTheContractFields)
{
    auto params = fixedParams (2.0f, 6.0);
    // F major is used so that pitch class 1 gets its flat spelling, and the first chord reads
    // "Db".
    params.key = { "F", "major", 0.0 };
    // The chord on pitch class 1 is spelled Db in F major.
    const auto chords = MidiSegmentation::segmentNotes (
        notesOf ({ { { 61, 65, 68 }, 0, 2 }, { { 55, 60, 64 }, 2, 4 }, { { 53, 57, 60 }, 4, 6 } }), params);
    ASSERT_EQ (describe (chords), "Db:maj 2 | C:maj/2 2 | F:maj 2");

    std::set<juce::String> ids;
    for (const auto& chord : chords)
    {
        // Collecting the ids in a set lets the size check below confirm that no two chords share
        // an id.
        ids.insert (chord.id.toString());
        EXPECT_FALSE (chord.tied);
        EXPECT_EQ (chord.octave, 0);
        EXPECT_TRUE (chord.bass.isEmpty() && chord.upperRoot.isEmpty() && chord.melodyNote.isEmpty());
        EXPECT_TRUE (chord.voicing.empty());
    }
    EXPECT_EQ (ids.size(), chords.size());
    EXPECT_EQ (chords[0].display, "Db");
    // The heard pitch classes, the bass first.
    EXPECT_EQ (chords[1].pitchClasses, (std::vector<int> { 7, 0, 4 }));
}

// "root:quality" plus " type numeral" when labelled.
std::string labels (const std::vector<Chord>& chords)
{
    std::string text;
    for (const auto& chord : chords)
    {
        // Every chord prints as "root:quality". The type and numeral are added only when a type is
        // set.
        auto item = (chord.root + ":" + chord.quality).toStdString();
        if (chord.type.isNotEmpty())
            item += " " + chord.type.toStdString() + " " + chord.numeral.toStdString();
        text += (text.empty() ? "" : " | ") + item;
    }
    return text;
}

TEST (MidiSegmentation, LabelsTheFinishedProgression)
{
    struct Case
    {
        const char* label;
        const char* keyRoot;
        const char* mode;
        std::vector<std::vector<int>> bars; // one chord of four beats each
        std::string expected;
    };

    // Over F in A minor.
    const std::vector<int> german { 53, 57, 60, 63 }, italian { 53, 57, 63 }, french { 53, 57, 59, 63 },
        frenchAndGerman { 53, 57, 59, 60, 63 };
    const std::vector<int> eMajor { 52, 56, 59 }, aMinor { 57, 60, 64 }, dMinor { 50, 53, 57 };
    // The flat second is spelled on its own letter, in a sharp key too.
    const std::vector<int> bFlat { 58, 62, 65 }, bFlatOverD { 50, 58, 65 };

    // Each row sets one 4-beat chord per bar, and the label depends on the chord that follows. The
    // sixths resolve only to E major or A minor, and the Neapolitan only to E major or G#
    // diminished. The final chord has no successor, so it is never labelled. Major keys get
    // neither kind of label.
    const Case cases[] = {
        { "German sixth to V", "A", "minor", { german, eMajor }, "F:ger6 chromatic Ger⁺⁶ | E:maj" },
        { "Italian sixth", "A", "minor", { italian, eMajor }, "F:it6 chromatic It⁺⁶ | E:maj" },
        { "French sixth", "A", "minor", { french, eMajor }, "F:fr6 chromatic Fr⁺⁶ | E:maj" },
        { "tritone and fifth together: no label", "A", "minor", { frenchAndGerman, eMajor }, "F:7 | E:maj" },
        { "German sixth to i", "A", "minor", { german, aMinor }, "F:ger6 chromatic Ger⁺⁶ | A:min" },
        { "German sixth to iv: no label", "A", "minor", { german, dMinor }, "F:7 | D:min" },
        { "the last chord is never labelled", "A", "minor", { eMajor, german }, "E:maj | F:7" },
        { "Neapolitan to V", "A", "minor", { bFlat, eMajor }, "Bb:maj chromatic N | E:maj" },
        { "Neapolitan sixth", "A", "minor", { bFlatOverD, eMajor }, "Bb:maj chromatic N6 | E:maj" },
        { "Neapolitan to the leading-tone diminished", "A", "minor", { bFlat, { 56, 59, 62 } },
          "Bb:maj chromatic N | G#:dim" },
        { "to the leading-tone minor: no label", "A", "minor", { bFlat, { 56, 59, 63 } }, "Bb:maj | G#:min" },
        { "secondary dominant in major", "C", "major", { { 57, 61, 64, 67 }, dMinor }, "A:7 secondary_dominant  | D:min" },
        { "secondary dominant in minor", "A", "minor", { { 60, 64, 67, 70 }, { 53, 57, 60 } },
          "C:7 secondary_dominant  | F:maj" },
        { "major keys get no augmented sixths or Neapolitans", "C", "major",
          { { 56, 60, 63, 66 }, { 55, 59, 62 }, { 61, 65, 68 }, { 55, 59, 62 } }, "Ab:7 | G:maj | Db:maj | G:maj" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<DetectedNote> notes;
        // Every bar's notes start and end exactly on its 4-beat boundaries, so each fixed 4-beat
        // slice holds one row chord whole.
        for (size_t bar = 0; bar < c.bars.size(); ++bar)
            for (const int note : c.bars[bar])
                notes.push_back ({ note, ticks (4.0 * bar), ticks (4.0 * bar + 4.0) });

        // The end is exactly the number of bars times 4 beats, so there are no trailing slices.
        auto params = fixedParams (4.0f, 4.0 * c.bars.size());
        params.key = { c.keyRoot, c.mode, 0.0 };
        EXPECT_EQ (labels (MidiSegmentation::segmentNotes (notes, params)), c.expected);
    }
}

TEST (MidiSegmentation, AnAugmentedSixthIsRewrittenOnTheFlatSixth)
{
    auto params = fixedParams (4.0f, 8.0);
    params.key = { "A", "minor", 0.0 };
    // F A C D# over F: detected as F7, relabelled as a German sixth.
    const auto chords = MidiSegmentation::segmentNotes (notesOf ({ { { 53, 57, 60, 63 }, 0, 4 }, { { 52, 56, 59 }, 4, 8 } }),
                                                        params);
    ASSERT_EQ (describe (chords), "F:ger6 4 | E:maj 4");
    // The display text must match what the shared formatter gives for an F German sixth with no
    // extensions.
    EXPECT_EQ (chords[0].display, MusicTheory::formatChord ("F", "ger6", {}));
    // The heard pitch classes stay F A C D#, in that order: the rewrite changes only the name.
    EXPECT_EQ (chords[0].pitchClasses, (std::vector<int> { 5, 9, 0, 3 }));

    // In C minor the flat sixth is spelled Ab; the It+6 here is heard over G#.
    params.key = { "C", "minor", 0.0 };
    // 56 60 66 are G# C F#. In C minor the root is still spelled Ab, giving an Italian sixth that
    // resolves to G.
    EXPECT_EQ (labels (MidiSegmentation::segmentNotes (notesOf ({ { { 56, 60, 66 }, 0, 4 }, { { 55, 59, 62 }, 4, 8 } }), params)),
               "Ab:it6 chromatic It⁺⁶ | G:maj");
}

TEST (MidiSegmentation, HostileParametersFinishWithABoundedResult)
{
    const auto notes = notesOf ({ { cMajor, 0, 4 }, { fMajor, 4, 8 }, { { 67, 71, 74, 77 }, 8, 12 } });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* label;
        // Each row stores a captureless lambda as a plain function pointer, which edits one field
        // of a fresh parameter set.
        void (*adjust) (SegmentationParams&);
        bool expectEmpty;
    };

    // The `expectEmpty` column separates inputs that must give nothing from those that must still
    // give chords. No resolution, fixed slicing with a huge end, and a bad fixed length or offset
    // give nothing. Meters, note lengths, precision and grouping values out of range, as well as a
    // huge end in automatic mode, still give chords.
    const Case cases[] = {
        { "no ticks per quarter", [] (SegmentationParams& p) { p.ticksPerQuarter = 0; }, true },
        { "huge end tick, automatic", [] (SegmentationParams& p) { p.endTick = 1.0e300; }, false },
        { "huge end tick, fixed", [] (SegmentationParams& p) { p.endTick = 1.0e300; p.chordBeats = 1.0f; }, true },
        { "infinite end tick", [] (SegmentationParams& p) { p.endTick = std::numeric_limits<double>::infinity(); }, false },
        { "meter 255/1", [] (SegmentationParams& p) { p.tsNum = 255; p.tsDen = 1; p.endTick = 1.0e12; }, false },
        { "meter 255/1 without trimming", [] (SegmentationParams& p) { p.tsNum = 255; p.tsDen = 1; p.autoTrim = false; }, false },
        { "largest numerator", [] (SegmentationParams& p) { p.tsNum = std::numeric_limits<int>::max(); p.tsDen = 1; }, false },
        { "denominator 0", [] (SegmentationParams& p) { p.tsDen = 0; }, false },
        { "negative meter", [] (SegmentationParams& p) { p.tsNum = -7; p.tsDen = -8; p.autoTrim = false; }, false },
        { "tiny chord length", [] (SegmentationParams& p) { p.chordBeats = 1.0e-30f; }, true },
        { "negative chord length", [] (SegmentationParams& p) { p.chordBeats = -1.0f; }, true },
        { "chord length NaN", [] (SegmentationParams& p) { p.chordBeats = std::numeric_limits<float>::quiet_NaN(); }, true },
        { "offset NaN", [] (SegmentationParams& p) { p.offsetBeats = std::numeric_limits<float>::quiet_NaN(); }, true },
        { "offset minus infinity", [] (SegmentationParams& p) { p.offsetBeats = -std::numeric_limits<float>::infinity(); }, true },
        { "huge minimum note length", [] (SegmentationParams& p) { p.minNoteEighths = std::numeric_limits<int>::max(); }, false },
        { "negative minimum note length", [] (SegmentationParams& p) { p.minNoteEighths = -3; }, false },
        { "unknown precision", [] (SegmentationParams& p) { p.precision = 99; }, false },
        { "grouping out of range",
          [] (SegmentationParams& p) { p.grouping = { { 1 << 30, -5, 7, 0 }, 99 }; p.tsNum = 7; p.tsDen = 8; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each row starts from the same 4/4 automatic setup over 12 beats, so only the row's own
        // change differs.
        auto params = automaticParams (4, 4, 12.0);
        c.adjust (params);
        const auto chords = MidiSegmentation::segmentNotes (notes, params);
        // Every result, empty or not, must stay within the chord cap and have only finite
        // durations.
        EXPECT_LE (chords.size(), (size_t) MidiSegmentation::kMaxChords);
        EXPECT_EQ (chords.empty(), c.expectEmpty);
        for (const auto& chord : chords)
            EXPECT_TRUE (std::isfinite (chord.duration));
    }

    // Notes no MIDI source can hold are left out.
    auto odd = notes;
    // Pitches outside 0–127, a NaN start and an infinite end are appended. The result must match
    // the clean notes exactly, so these notes are dropped without changing anything else.
    odd.push_back ({ -1, 0.0, ticks (4) });
    odd.push_back ({ 300, 0.0, ticks (4) });
    odd.push_back ({ 40, nan, ticks (4) });
    odd.push_back ({ 41, 0.0, infinity });
    EXPECT_EQ (describe (MidiSegmentation::segmentNotes (odd, fixedParams (4.0f, 12.0))),
               describe (MidiSegmentation::segmentNotes (notes, fixedParams (4.0f, 12.0))));
}

} // namespace
} // namespace sorvane
