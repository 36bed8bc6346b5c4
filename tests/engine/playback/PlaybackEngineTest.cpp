/*
 * Checks the static helpers of PlaybackEngine that turn chords into MIDI notes and fit recorded
 * patterns to them. Voicing, thickening, bass doubling and the equal-voice target set the notes a
 * chord sounds. computeVoiceLeading and voicesOfChords choose voicings across a progression and
 * split them into lines. applyPatternToChord and applyPatternCcsToSlot replay a captured pattern's
 * notes and controller events across one chord's slot. Chords and patterns come from the helpers
 * in TestChords.h, and each test runs a table of cases with one static call per case.
 */
#include "engine/playback/PlaybackEngine.h"

#include "engine/support/TestChords.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvane;
using namespace sorvane::test;

using Notes = std::vector<int>;

//==============================================================================
// Chord voicing

TEST (PlaybackEngine, ChordToMidiNotes)
{
    struct Case
    {
        const char* label;
        Chord chord;
        // Selects the open voicing instead of the close one.
        bool open;
        Notes expected;
    };

    // Close voicing stacks the tones up from the root, so the root sets the register: A minor is
    // 69 72 76. Each inversion lifts the lowest tone an octave: C first inversion is 64 67 72,
    // second is 67 72 76. An index past the last tone acts as the last, and a negative one as root
    // position. Open C spreads to 60 67 76. In the slash-ninth case the bass E 64 comes first and
    // the ninth 74 comes last, so results are not always sorted.
    const Case cases[] = {
        { "C close", chord ("C", "maj"), false, { 60, 64, 67 } },
        { "C close, first inversion", inverted (chord ("C", "maj"), 1), false, { 64, 67, 72 } },
        { "C close, second inversion", inverted (chord ("C", "maj"), 2), false, { 67, 72, 76 } },
        { "inversion past the last tone acts as the last", inverted (chord ("C", "maj"), 5), false, { 67, 72, 76 } },
        { "negative inversion acts as root position", inverted (chord ("C", "maj"), -1), false, { 60, 64, 67 } },
        { "Cmaj7 close, third inversion", inverted (chord ("C", "maj7"), 3), false, { 71, 72, 76, 79 } },
        { "root sets the register: A minor", chord ("A", "min"), false, { 69, 72, 76 } },
        { "extensions above the octave", chord ("D", "min7", { "9" }), false, { 62, 65, 69, 72, 76 } },

        { "C open", chord ("C", "maj"), true, { 60, 67, 76 } },
        { "Cmaj7 open", chord ("C", "maj7"), true, { 60, 67, 76, 83 } },
        { "C open, first inversion", inverted (chord ("C", "maj"), 1), true, { 64, 67, 72 } },
        { "C open, second inversion", inverted (chord ("C", "maj"), 2), true, { 67, 72, 76 } },
        { "open plain chord keeps any span", chord ("C", "maj7", { "9", "13" }), true, { 60, 67, 76, 83, 86, 93 } },

        { "slash chord with a Hyb numeral", numbered (over (chord ("A", "min"), "G"), "Hyb V7"), false, { 55, 69, 72, 76 } },
        { "ninth over a slash bass folds into one octave", over (chord ("C", "7", { "9" }), "E"), false,
          { 64, 72, 76, 79, 82, 74 } },
        { "bass without a root places tones from C", over (Chord(), "E"), false, { 64, 72, 76, 79 } },
        { "slash chord open", over (chord ("C", "maj"), "E"), true, { 64, 72, 79, 88 } },
        { "slash chord open wider than two octaves falls back to close", over (chord ("C", "maj7", { "9" }), "E"), true,
          { 64, 72, 76, 79, 83, 74 } },
        { "slash chord inversion", over (inverted (chord ("C", "maj"), 1), "G"), false, { 67, 76, 79, 84 } },

        { "polychord G over Cmaj7", under (chord ("C", "maj7"), "G", "maj"), false, { 48, 52, 55, 59, 67, 71, 74 } },
        { "polychord inversion moves the upper triad", under (inverted (chord ("C", "maj"), 1), "G", "maj"), false,
          { 60, 64, 67, 71, 74, 79 } },
        { "polychord ignores the Hyb shift", numbered (under (chord ("C", "maj7"), "G", "maj"), "Hyb"), false,
          { 48, 52, 55, 59, 67, 71, 74 } },
        { "hybrid chord from the picker: D minor over C", under (chord ("C", "maj"), "D", "min"), false,
          { 48, 52, 55, 62, 65, 69 } },

        { "Hyb shift on a plain chord", numbered (chord ("C", "maj"), "Hyb"), false, { 48, 52, 55 } },
        { "Hyb is case-sensitive", numbered (chord ("C", "maj"), "hyb"), false, { 60, 64, 67 } },
        { "octave down", octaved (chord ("C", "maj"), -1), false, { 48, 52, 55 } },
        { "octave up twice", octaved (chord ("C", "maj"), 2), false, { 84, 88, 91 } },
        { "octave after the Hyb shift", octaved (numbered (chord ("C", "maj"), "Hyb I"), 1), false, { 60, 64, 67 } },

        { "stored voicing wins over everything",
          voiced (octaved (numbered (inverted (chord ("C", "maj"), 2), "Hyb"), 1), { 59, 62, 67 }), true, { 59, 62, 67 } },
        { "rest", Chord(), false, {} },
        { "rest, open", Chord(), true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The helper is static, so no engine object is built.
        EXPECT_EQ (PlaybackEngine::chordToMidiNotes (c.chord, c.open), c.expected);
    }
}

TEST (PlaybackEngine, ThickenVoicing)
{
    struct Case
    {
        const char* label;
        Notes notes;
        int target;
        Notes expected;
    };

    // When the target is above the count, octave copies are added: first one octave up for every
    // note from the lowest, then two octaves up. Pitches already present or above 127 are skipped,
    // and the result is sorted. For example, 64 60 67 with target 5 becomes 60 64 67 72 76. For
    // 100 with target 10, 136 is too high, so only 112 and 124 are added. Even when nothing fits,
    // the result is sorted: 124 120 becomes 120 124.
    const Case cases[] = {
        { "target reached: input order untouched", { 67, 60, 64 }, 3, { 67, 60, 64 } },
        { "target below the count", { 67, 60, 64 }, 2, { 67, 60, 64 } },
        { "empty stays empty", {}, 4, {} },
        { "lowest octave copies first", { 64, 60, 67 }, 5, { 60, 64, 67, 72, 76 } },
        { "notes already present are skipped", { 60, 64, 67, 72 }, 6, { 60, 64, 67, 72, 76, 79 } },
        { "second octave once the first is used", { 60, 72 }, 4, { 60, 72, 84, 96 } },
        { "stops at 127", { 100 }, 10, { 100, 112, 124 } },
        { "nothing fits below 127", { 124, 120 }, 6, { 120, 124 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (PlaybackEngine::thickenVoicing (c.notes, c.target), c.expected);
    }
}

TEST (PlaybackEngine, AddBassDouble)
{
    struct Case
    {
        const char* label;
        Notes notes;
        int octaves;
        Notes expected;
    };

    // Copies the lowest note down 12 semitones per octave and sorts the result. If the copy would
    // fall below 0, the input comes back unchanged and unsorted: 20 11 with one octave would need
    // -1, and 23 with two octaves would also need -1.
    const Case cases[] = {
        { "one octave", { 60, 64, 67 }, 1, { 48, 60, 64, 67 } },
        { "two octaves", { 60, 64, 67 }, 2, { 36, 60, 64, 67 } },
        { "doubles the lowest note, then sorts", { 67, 64, 60 }, 1, { 48, 60, 64, 67 } },
        { "down to note 0", { 12, 20 }, 1, { 0, 12, 20 } },
        { "below 0: input untouched", { 20, 11 }, 1, { 20, 11 } },
        { "below 0 with two octaves", { 23, 30 }, 2, { 23, 30 } },
        { "empty", {}, 1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (PlaybackEngine::addBassDouble (c.notes, c.octaves), c.expected);
    }
}

TEST (PlaybackEngine, EqualVoiceTargetIsTheLargestChordWithARoot)
{
    struct Case
    {
        const char* label;
        std::vector<Chord> chords;
        bool open;
        int expected;
    };

    // The target is the note count of the fullest chord with a root. D minor seventh with a ninth
    // gives 5. C major seventh over E gives 4 tones plus its bass, 5. A bass over a rootless chord
    // is skipped, so the other chord's 3 wins.
    const Case cases[] = {
        { "3, 4 and 5 notes with a rest between", { chord ("C", "maj"), rest(), chord ("G", "7"), chord ("D", "min7", { "9" }) }, false, 5 },
        { "a slash chord counts its bass", { chord ("C", "maj"), over (chord ("C", "maj7"), "E") }, false, 5 },
        { "rests only", { rest(), rest() }, false, 0 },
        { "a bass without a root is not counted", { chord ("C", "maj"), over (Chord(), "E") }, false, 3 },
        { "empty", {}, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (PlaybackEngine::equalVoiceTargetFor (c.chords, c.open), c.expected);
    }
}

//==============================================================================
// Voice leading

namespace
{
// Builds a key from a root name and a mode, major unless one is given.
KeyInfo keyOf (const char* root, const char* mode = "major")
{
    KeyInfo key;
    key.root = root;
    key.mode = mode;
    return key;
}

// Adding 12 before the second modulo keeps the pitch class in 0..11 for negative notes: -1 gives
// 11.
int pcOf (int note) { return ((note % 12) + 12) % 12; }
} // namespace

TEST (PlaybackEngine, VoiceLeadingEntries)
{
    struct Case
    {
        const char* label;
        std::vector<Chord> chords;
        bool open;
        // An equal-voice target of 4 in the equal-voices case, 0 everywhere else.
        int target;
        // One entry per chord; an empty entry means the chord keeps its own voicing.
        std::vector<Notes> expected;
    };

    // No entry is made for the first chord, a rest, the chord right after a rest, a slash chord or
    // a polychord. Only the other chords are given the voicing that voice leading chose.
    const Case cases[] = {
        { "empty progression", {}, false, 0, {} },
        { "one chord: one empty entry", { chord ("C", "maj") }, false, 0, { {} } },
        // Root position 55 62 71 costs 21, first inversion 59 62 67 costs 7,
        // second inversion 62 67 71 costs 14.
        { "C to G in C", { chord ("C", "maj"), chord ("G", "maj") }, false, 0, { {}, { 59, 62, 67 } } },
        // The fifth stays in the bass and the leading tone B rises to C.
        { "G7 to C", { chord ("G", "7"), chord ("C", "maj") }, false, 0, { {}, { 67, 72, 76 } } },
        // The slash chord's upper voices 81 84 88 lead on; its bass 67 does not.
        { "after a slash chord", { chord ("C", "maj"), over (chord ("A", "min"), "G"), chord ("F", "maj") }, false, 0,
          { {}, {}, { 72, 81, 89 } } },
        { "polychord gets no entry", { chord ("C", "maj"), under (chord ("C", "maj7"), "G", "maj"), chord ("G", "maj") },
          false, 0, { {}, {}, { 67, 71, 74 } } },
        // A rest leaves no reference: the chord after it keeps its default
        // voicing and becomes the close-voiced reference (67 71 74).
        { "rest", { chord ("C", "maj"), rest(), chord ("G", "maj"), chord ("C", "maj") }, false, 0,
          { {}, {}, {}, { 67, 72, 76 } } },
        { "rest first", { rest(), chord ("G", "maj"), chord ("C", "maj") }, false, 0, { {}, {}, { 67, 72, 76 } } },
        { "the chord after a rest is led from its close voicing even when open",
          { rest(), chord ("G", "maj"), chord ("C", "maj") }, true, 0, { {}, {}, { 67, 72, 76 } } },
        // Entries are not thickened; the thickened reference 60 64 67 72 still
        // leads to the first inversion.
        { "equal voices", { chord ("C", "maj"), chord ("G", "maj") }, false, 4, { {}, { 59, 62, 67 } } },
        // E-B moving down to Eb-Bb in parallel fifths costs 8: 63 66 70 would cost 13.
        { "parallel fifths avoided", { chord ("E", "min7"), chord ("Eb", "min") }, false, 0, { {}, { 63, 70, 78 } } },
        // The first inversion 64 67 70 72 would tie but for its penalty of 2.
        { "root position preferred", { chord ("D", "min"), chord ("C", "7") }, false, 0, { {}, { 60, 64, 67, 70 } } },
        { "leading tone B rises to C", { chord ("E", "min7"), chord ("F", "maj7") }, false, 0,
          { {}, { 65, 72, 76, 81 } } },
        // Three upper voices against two: the one left over is drawn towards F4 (65).
        { "extra voice near the centre", { chord ("C", "maj"), chord ("G", "maj7") }, false, 0, { {}, { 62, 66, 67, 71 } } },
        // Open reference 60 67 76. Upper voices within 12 semitones of the bass cost 8 ...
        { "open: no cramped voicing", { chord ("C", "maj"), chord ("Db", "maj") }, true, 0, { {}, { 65, 73, 80 } } },
        // ... and voices huddled in the lowest third of the span cost 4.
        { "open: no bottom-heavy voicing", { chord ("C", "maj"), chord ("D", "maj") }, true, 0, { {}, { 57, 66, 74 } } },
        // Own inversion and octave play no part.
        { "inversion and octave ignored",
          { chord ("C", "maj"), octaved (inverted (chord ("G", "maj"), 2), 1) }, false, 0, { {}, { 59, 62, 67 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Every case here is led in C major.
        EXPECT_EQ (PlaybackEngine::computeVoiceLeading (c.chords, keyOf ("C"), c.open, c.target), c.expected);
    }
}

// Each case checks the bass pitch class of every entry, that the notes above the bass are
// ascending, and, for augmented sixths, the top note and its resolution.
TEST (PlaybackEngine, VoiceLeadingNeapolitanAndAugmentedSixth)
{
    struct Case
    {
        const char* label;
        std::vector<Chord> chords;
        const char* key;
        std::vector<int> bassPitchClasses; // -1: empty entry
    };

    const Case cases[] = {
        // The Neapolitan Db stands on its third F; the chord after it on the dominant.
        { "Neapolitan in C", { chord ("C", "maj"), chord ("Db", "maj"), chord ("G", "7") }, "C", { -1, 5, 7 } },
        { "Neapolitan in A minor", { chord ("A", "min"), chord ("Bb", "maj"), chord ("E", "maj") }, "A", { -1, 2, 4 } },
        // The minor subdominant before an augmented sixth puts Ab in the bass;
        // the sixth keeps it and resolves to the dominant in the bass.
        { "German sixth", { chord ("C", "maj"), chord ("F", "min"), chord ("Ab", "ger6"), chord ("G", "maj") }, "C",
          { -1, 8, 8, 7 } },
        { "Italian sixth", { chord ("A", "min"), chord ("F", "it6"), chord ("E", "maj") }, "A", { -1, 5, 4 } },
        { "French sixth after the flat sixth", { chord ("C", "min"), chord ("Ab", "maj"), chord ("Ab", "fr6"), chord ("G", "7") },
          "C", { -1, 8, 8, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = PlaybackEngine::computeVoiceLeading (c.chords, keyOf (c.key), false, 0);
        ASSERT_EQ (result.size(), c.bassPitchClasses.size());

        for (size_t i = 0; i < result.size(); ++i)
        {
            SCOPED_TRACE (i);
            if (c.bassPitchClasses[i] < 0)
            {
                EXPECT_TRUE (result[i].empty());
                continue;
            }
            ASSERT_FALSE (result[i].empty());
            // front() is the bass: for example, pitch class 5 is F, the expected bass under the
            // Neapolitan Db in C.
            EXPECT_EQ (pcOf (result[i].front()), c.bassPitchClasses[i]);
            // Only the notes above the bass need to be ascending, so the check starts at begin() +
            // 1.
            EXPECT_TRUE (std::is_sorted (result[i].begin() + 1, result[i].end()));

            const auto& quality = c.chords[i].quality;
            if (quality == "it6" || quality == "fr6" || quality == "ger6")
            {
                // The raised fourth on top, and its upper neighbour (the
                // dominant) in the resolution.
                const int top = result[i].back();
                // Subtracting the key's note index gives the interval above the key's root; 6
                // semitones is the raised fourth, F sharp in C.
                EXPECT_EQ (pcOf (top - MusicTheory::noteIndex (c.key)), 6);
                ASSERT_LT (i + 1, result.size());
                const auto& next = result[i + 1];
                // The top note's semitone-higher neighbour must be in the next entry: a top of 66
                // needs 67 there.
                EXPECT_NE (std::find (next.begin(), next.end(), top + 1), next.end());
            }
        }
    }
}

// Walks the bass down from two octaves below C. Every entry after the first must keep its bass
// between 36 and 72, on the root, third or fifth.
TEST (PlaybackEngine, VoiceLeadingKeepsTheBassInRange)
{
    // A bass line walking down by steps from a low C.
    const std::vector<Chord> chords { octaved (chord ("C", "maj"), -2), chord ("Bb", "maj"), chord ("Ab", "maj"),
                                      chord ("G", "maj"), chord ("F", "maj"), chord ("Eb", "maj"), chord ("D", "min"),
                                      chord ("C", "maj") };
    const auto result = PlaybackEngine::computeVoiceLeading (chords, keyOf ("C"), false, 0);

    ASSERT_EQ (result.size(), chords.size());
    for (size_t i = 1; i < result.size(); ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_FALSE (result[i].empty());
        EXPECT_GE (result[i].front(), 36);
        EXPECT_LE (result[i].front(), 72);
        // The bass is a chord tone: root, third or fifth.
        const auto intervals = MusicTheory::intervalsFor (chords[i].quality, {});
        const int root = MusicTheory::noteIndex (chords[i].root);
        bool isChordTone = false;
        // Only the first three intervals are checked: the root, third and fifth of these triads.
        for (size_t t = 0; t < 3; ++t)
            isChordTone = isChordTone || pcOf (root + intervals[t]) == pcOf (result[i].front());
        EXPECT_TRUE (isChordTone);
    }
}

TEST (PlaybackEngine, VoicesOfChordsAreLines)
{
    using Voices = std::vector<Notes>;
    struct Case
    {
        const char* label;
        std::vector<Notes> ascendingNotes;
        Voices expected;
    };

    // Each result row gives, for every note of an ascending chord, the index of the line it
    // belongs to. The fullest chord fixes how many lines there are, and smaller chords leave some
    // lines resting. A rest row stays empty, and its lines carry on from their last notes.
    const Case cases[] = {
        { "no chords", {}, {} },
        { "only rests", { {}, {} }, { {}, {} } },
        { "chords of one size: each note its own voice", { { 60, 64, 67 }, { 59, 62, 67 } }, { { 0, 1, 2 }, { 0, 1, 2 } } },
        // Dm G7 C Am as voice leading plays them: the bass, 65 - 65, the
        // line 67 - 67 - 69 the seventh's voice starts, and 69 - 71 - 72 - 72 on top.
        { "a seventh among triads: the voice it adds rests in the triads",
          { { 62, 65, 69 }, { 62, 65, 67, 71 }, { 64, 67, 72 }, { 64, 69, 72 } },
          { { 0, 1, 3 }, { 0, 1, 2, 3 }, { 0, 2, 3 }, { 0, 2, 3 } } },
        { "the fullest chord last: the voices are followed back from it",
          { { 60, 64, 67 }, { 60, 65, 69 }, { 59, 62, 65, 67 } }, { { 0, 2, 3 }, { 0, 2, 3 }, { 0, 1, 2, 3 } } },
        { "a rest keeps every voice where it was", { { 60, 64, 67, 72 }, {}, { 60, 67, 72 } },
          { { 0, 1, 2, 3 }, {}, { 0, 2, 3 } } },
        // 61 is a semitone from the 60 voice 1 sang two chords before, but
        // four from the 65 voice 2 sang just now.
        { "a voice that rested goes on from its last note", { { 48, 60, 64, 67 }, { 48, 65, 69 }, { 48, 61, 66 } },
          { { 0, 1, 2, 3 }, { 0, 2, 3 }, { 0, 1, 2 } } },
        // 65 69 after 64 67 71: voices 1 and 2 or 1 and 3 both move 3 semitones.
        { "on a tie a lower voice rests, so the top line goes on", { { 60, 64, 67, 71 }, { 60, 65, 69 } },
          { { 0, 1, 2, 3 }, { 0, 1, 3 } } },
        { "the lowest note is always the bass", { { 48, 60, 64 }, { 62 }, { 64, 65 } }, { { 0, 1, 2 }, { 0 }, { 0, 2 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Every input chord here is sorted from low to high.
        EXPECT_EQ (PlaybackEngine::voicesOfChords (c.ascendingNotes), c.expected);
    }
}

//==============================================================================
// Pattern application

namespace
{
// One expected applied event: start and length in beats within the slot, MIDI note, velocity, and
// the chord-tone index it plays.
struct Event
{
    double start, length;
    int note, velocity, tone;
};

void expectEvents (const std::vector<AppliedPatternEvent>& actual, const std::vector<Event>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE ("event " + std::to_string (i));
        EXPECT_NEAR (actual[i].start, expected[i].start, 1e-9);
        EXPECT_NEAR (actual[i].length, expected[i].length, 1e-9);
        EXPECT_EQ (actual[i].note, expected[i].note);
        EXPECT_EQ (actual[i].velocity, expected[i].velocity);
        EXPECT_EQ (actual[i].chordToneIndex, expected[i].tone);
    }
}

// A note at 1.95 in a 2-beat slot has only 0.05 beat left, yet it still sounds this long.
constexpr double third = 1.0 / 12.0; // the shortest sounding length
} // namespace

TEST (PlaybackEngine, ApplyPatternToChord)
{
    struct Case
    {
        const char* label;
        CapturedPattern pattern;
        Chord chord;
        // The length of the chord's slot in beats; the pattern repeats every totalBeats inside it
        // and is cut at its end.
        double slotBeats;
        // equalVoiceTarget thickens the chord before mapping; bassDouble 1 adds a copy of tone 0
        // an octave down, as 65 gives 53.
        int equalVoiceTarget, bassDouble;
        std::vector<Event> expected;
    };

    // Each note keeps its timing and velocity and moves to the nearest pitch of the tone its voice
    // names, with the voice index taken modulo the tone count. So voice 3 on a triad plays tone 0,
    // and voice -1 plays tone 2. A move of exactly six semitones goes down: 66 on C lands at 60.
    // Outside strict mode, tones no voice plays borrow the nearest voice's timing. A borrowed note
    // that falls a semitone from a sounding note moves up an octave, or down if that clashes too,
    // and is dropped if it would leave 0..127.
    const Case cases[] = {
        // Each played note moves to the nearest note of its tone: 60 up to
        // 65 rather than down to 53, 64 to 69, 67 to 72.
        { "C arpeggio on F", arpeggio(), chord ("F", "maj"), 4.0, 0, 0,
          { { 0, 1, 65, 90, 0 }, { 1, 1, 69, 90, 1 }, { 2, 1, 72, 90, 2 } } },
        { "two repetitions", arpeggio(), chord ("C", "maj"), 8.0, 0, 0,
          { { 0, 1, 60, 90, 0 }, { 1, 1, 64, 90, 1 }, { 2, 1, 67, 90, 2 },
            { 4, 1, 60, 90, 0 }, { 5, 1, 64, 90, 1 }, { 6, 1, 67, 90, 2 } } },
        // The cut second repetition: voice 2 has no note before beat 6, so it
        // sounds from beat 4 to the end of the slot.
        { "6-beat slot over a 4-beat pattern", arpeggio(), chord ("F", "maj"), 6.0, 0, 0,
          { { 0, 1, 65, 90, 0 }, { 1, 1, 69, 90, 1 }, { 2, 1, 72, 90, 2 },
            { 4, 1, 65, 90, 0 }, { 5, 1, 69, 90, 1 }, { 4, 2, 72, 90, 2 } } },
        { "2-beat slot cuts a long note and sounds the silent voice throughout",
          pattern (4, { patternNote (0, 3, 60, 80, 0), patternNote (1, 1, 64, 70, 1), patternNote (2, 2, 67, 60, 2) }),
          chord ("C", "maj"), 2.0, 0, 0,
          { { 0, 2, 60, 80, 0 }, { 1, 1, 64, 70, 1 }, { 0, 2, 67, 60, 2 } } },
        { "a note just before the slot end still sounds 1/12 beat",
          pattern (4, { patternNote (0, 1, 60, 80, 0), patternNote (1.95, 1, 64, 70, 1) }), chord ("C", "maj"), 2.0, 0, 0,
          { { 0, 1, 60, 80, 0 }, { 1.95, third, 64, 70, 1 }, { 1.95, third, 67, 70, 2 } } },
        { "slot exactly one pattern long adds nothing", pattern (4, { patternNote (0, 4, 60, 80, 0) }, {}, true),
          chord ("C", "maj"), 4.0, 0, 0, { { 0, 4, 60, 80, 0 } } },
        { "slot shorter than the first note: every voice sounds from the start",
          pattern (4, { patternNote (1, 1, 60, 80, 0), patternNote (2, 1, 64, 70, 1) }, {}, true), chord ("C", "maj"), 0.5,
          0, 0, { { 0, 0.5, 60, 80, 0 }, { 0, 0.5, 64, 70, 1 } } },

        // Non-strict: the seventh B borrows voice 2 (G, 4 semitones away).
        { "triad pattern on a seventh chord", arpeggio(), chord ("C", "maj7"), 4.0, 0, 0,
          { { 0, 1, 60, 90, 0 }, { 1, 1, 64, 90, 1 }, { 2, 1, 67, 90, 2 }, { 2, 1, 71, 90, 3 } } },
        { "strict: the seventh stays silent", pattern (4, arpeggio().notes, {}, true), chord ("C", "maj7"), 4.0, 0, 0,
          { { 0, 1, 60, 90, 0 }, { 1, 1, 64, 90, 1 }, { 2, 1, 67, 90, 2 } } },
        // Voice 3 plays tone 0 (3 mod 3) in its own register: 72 becomes F 77.
        { "four voices on a triad",
          pattern (4, { patternNote (0, 1, 60, 90, 0), patternNote (1, 1, 64, 90, 1), patternNote (2, 1, 67, 90, 2),
                        patternNote (3, 1, 72, 90, 3) }),
          chord ("F", "maj"), 4.0, 0, 0,
          { { 0, 1, 65, 90, 0 }, { 1, 1, 69, 90, 1 }, { 2, 1, 72, 90, 2 }, { 3, 1, 77, 90, 0 } } },
        { "negative voice index names a tone too", pattern (4, { patternNote (0, 1, 67, 90, -1) }, {}, true),
          chord ("C", "maj"), 4.0, 0, 0, { { 0, 1, 67, 90, 2 } } },
        { "a tritone away goes down", pattern (4, { patternNote (0, 1, 66, 90, 0) }, {}, true), chord ("C", "maj"), 4.0, 0, 0,
          { { 0, 1, 60, 90, 0 } } },

        // Only C is played; E, G and B follow it. B lands at 59 against C 60
        // and moves up an octave.
        { "borrowed semitone clash moves up", pattern (4, { patternNote (0, 2, 60, 90, 0) }), chord ("C", "maj7"), 4.0, 0, 0,
          { { 0, 2, 60, 90, 0 }, { 0, 2, 64, 90, 1 }, { 0, 2, 55, 90, 2 }, { 0, 2, 71, 90, 3 } } },
        // B at 59 clashes with C 60 and, an octave up, with C 72: it goes down to 47.
        { "borrowed clash moves down when up clashes too",
          pattern (4, { patternNote (0, 2, 60, 90, 1), patternNote (0, 2, 72, 80, 2) }), voiced (Chord(), { 59, 60, 72 }),
          4.0, 0, 0, { { 0, 2, 60, 90, 1 }, { 0, 2, 47, 90, 0 }, { 0, 2, 72, 80, 2 } } },
        // B0 at 23 clashes with C1 24 and, up, with C2 36; down would leave the keys.
        { "borrowed clash dropped",
          pattern (4, { patternNote (0, 2, 24, 90, 1), patternNote (0, 2, 36, 80, 2) }), voiced (Chord(), { 23, 24, 36 }),
          4.0, 0, 0, { { 0, 2, 24, 90, 1 }, { 0, 2, 36, 80, 2 } } },
        // B borrows voice 1 and lands at 59, next to a C 60 that has already ended.
        { "no clash with a note that has ended",
          pattern (4, { patternNote (0, 1, 60, 90, 0), patternNote (1, 1, 64, 90, 1) }), voiced (Chord(), { 60, 64, 71 }), 4.0, 0,
          0, { { 0, 1, 60, 90, 0 }, { 1, 1, 64, 90, 1 }, { 1, 1, 59, 90, 2 } } },

        // The borrowed C (tone 1) lands on the played C 60 at the same time:
        // one event, the longer and the louder.
        { "duplicates merge", pattern (4, { patternNote (0, 1, 60, 40, 0), patternNote (0, 2, 64, 100, 2) }),
          voiced (Chord(), { 60, 72, 76 }), 4.0, 0, 0, { { 0, 2, 60, 100, 0 }, { 0, 2, 64, 100, 2 } } },
        { "bass doubling copies tone 0", arpeggio(), chord ("F", "maj"), 4.0, 0, 1,
          { { 0, 1, 65, 90, 0 }, { 1, 1, 69, 90, 1 }, { 2, 1, 72, 90, 2 }, { 0, 1, 53, 90, 0 } } },
        { "bass doubling down to note 0", pattern (4, { patternNote (0, 1, 10, 90, 0) }, {}, true), chord ("C", "maj"),
          4.0, 0, 1, { { 0, 1, 12, 90, 0 }, { 0, 1, 0, 90, 0 } } },
        { "bass doubling below 0 is skipped", pattern (4, { patternNote (0, 1, 6, 90, 0) }, {}, true), chord ("C", "maj"),
          4.0, 0, 1, { { 0, 1, 0, 90, 0 } } },
        // Thickened to C E G C: the upper C borrows voice 2 (G, 5 semitones away).
        { "equal voices add borrowed tones", arpeggio(), chord ("C", "maj"), 4.0, 4, 0,
          { { 0, 1, 60, 90, 0 }, { 1, 1, 64, 90, 1 }, { 2, 1, 67, 90, 2 }, { 2, 1, 72, 90, 3 } } },

        { "slot of 0 beats", arpeggio(), chord ("C", "maj"), 0.0, 0, 0, {} },
        { "negative slot", arpeggio(), chord ("C", "maj"), -1.0, 0, 0, {} },
        { "no notes", pattern (4, {}), chord ("C", "maj"), 4.0, 0, 0, {} },
        { "pattern length 0", pattern (0, arpeggio().notes), chord ("C", "maj"), 4.0, 0, 0, {} },
        { "pattern shorter than 1/16 beat", pattern (1.0 / 32.0, arpeggio().notes), chord ("C", "maj"), 4.0, 0, 0, {} },
        { "pattern length not finite", pattern (std::nan (""), arpeggio().notes), chord ("C", "maj"), 4.0, 0, 0, {} },
        { "pattern length infinite", pattern (INFINITY, arpeggio().notes), chord ("C", "maj"), 4.0, 0, 0, {} },
        { "slot not finite", arpeggio(), chord ("C", "maj"), INFINITY, 0, 0, {} },
        { "rest", arpeggio(), rest(), 4.0, 0, 0, {} },
    };

    // Zero, negative or infinite slots, rests, patterns without notes, and pattern lengths of 0,
    // not finite or under 1/16 beat all give no events.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The open flag is false here; the next test passes true.
        expectEvents (PlaybackEngine::applyPatternToChord (c.pattern, c.chord, c.slotBeats, false, c.equalVoiceTarget,
                                                            c.bassDouble),
                      c.expected);
    }
}

TEST (PlaybackEngine, ApplyPatternFollowsTheToneOrderOfTheVoicing)
{
    // Open C is 60 67 76, so its second tone is G and its third E: the
    // pattern's voices 1 and 2 swap pitch classes but keep their register.
    expectEvents (PlaybackEngine::applyPatternToChord (arpeggio(), chord ("C", "maj"), 4.0, true, 0, 0),
                  { { 0, 1, 60, 90, 0 }, { 1, 1, 67, 90, 1 }, { 2, 1, 64, 90, 2 } });
}

TEST (PlaybackEngine, ApplyPatternCapsTheEventsOfOneSlot)
{
    // A 1/16-beat pattern of three notes over a 400-beat slot would make 19,200 events.
    const auto p = pattern (1.0 / 16.0, { patternNote (0, 0.01, 60, 90, 0), patternNote (0.02, 0.01, 64, 90, 1),
                                          patternNote (0.04, 0.01, 67, 90, 2) },
                            { { 0.0, 64, 127 }, { 0.03, 64, 0 } });

    // Uses a seventh chord outside strict mode with bass doubling, so each repetition adds
    // borrowed and doubled notes to the three played ones.
    const auto events = PlaybackEngine::applyPatternToChord (p, chord ("C", "maj7"), 400.0, false, 0, 2);
    // The cap bounds the count from above; the lower bound of half the cap checks that a capped
    // slot is still largely filled, not left empty.
    EXPECT_LE ((int) events.size(), PlaybackEngine::kMaxSlotEvents);
    EXPECT_GE ((int) events.size(), PlaybackEngine::kMaxSlotEvents / 2);

    // The two controller events repeat 400 / (1/16) = 6400 times over the slot and must stay under
    // the same cap.
    const auto ccs = PlaybackEngine::applyPatternCcsToSlot (p, 400.0);
    EXPECT_LE ((int) ccs.size(), PlaybackEngine::kMaxSlotEvents);
}

TEST (PlaybackEngine, ApplyPatternCcsToSlot)
{
    struct Case
    {
        const char* label;
        std::vector<PatternCcEvent> ccs;
        double totalBeats, slotBeats;
        std::vector<PatternCcEvent> expected;
    };

    // Controller events repeat every totalBeats, and those at or past the slot end are skipped. A
    // pedal whose last value in the slot is 64 or more gets a release 0.0001 beat before the end,
    // or at 0 when the slot is shorter than that. With a 6-beat slot, the second repetition's
    // release at 7 is skipped, so the pedal down at 4 is released at 5.9999.
    const Case cases[] = {
        { "pedal left down is released before the slot ends", { { 0, 64, 127 } }, 4, 4,
          { { 0, 64, 127 }, { 3.9999, 64, 0 } } },
        { "pedal released last is untouched", { { 0, 64, 127 }, { 3, 64, 0 } }, 4, 4, { { 0, 64, 127 }, { 3, 64, 0 } } },
        { "half pedal at 64 counts as down", { { 0, 64, 64 } }, 4, 2, { { 0, 64, 64 }, { 1.9999, 64, 0 } } },
        { "a later other controller does not hide the pedal", { { 0, 64, 100 }, { 1, 1, 30 } }, 4, 4,
          { { 0, 64, 100 }, { 1, 1, 30 }, { 3.9999, 64, 0 } } },
        { "repeats every pattern length", { { 0, 64, 127 }, { 3.5, 64, 0 } }, 4, 8,
          { { 0, 64, 127 }, { 3.5, 64, 0 }, { 4, 64, 127 }, { 7.5, 64, 0 } } },
        { "events at or after the slot end are skipped", { { 0, 64, 127 }, { 3, 64, 0 } }, 4, 6,
          { { 0, 64, 127 }, { 3, 64, 0 }, { 4, 64, 127 }, { 5.9999, 64, 0 } } },
        { "a very short slot releases at 0", { { 0, 64, 127 } }, 4, 0.00005, { { 0, 64, 127 }, { 0, 64, 0 } } },
        { "no controller events", {}, 4, 4, {} },
        { "slot of 0 beats", { { 0, 64, 127 } }, 4, 0, {} },
        { "pattern length 0", { { 0, 64, 127 } }, 0, 4, {} },
        { "pattern shorter than 1/16 beat", { { 0, 64, 127 } }, 0.01, 4, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each pattern gets one note; the cases vary only the controller events and the two
        // lengths.
        auto p = pattern (c.totalBeats, { patternNote (0, 1, 60, 90, 0) }, c.ccs);
        const auto result = PlaybackEngine::applyPatternCcsToSlot (p, c.slotBeats);

        ASSERT_EQ (result.size(), c.expected.size());
        for (size_t i = 0; i < result.size(); ++i)
        {
            SCOPED_TRACE (i);
            // The 1e-9 tolerance allows for rounding in the repeated offsets and in the release
            // time just before the end.
            EXPECT_NEAR (result[i].beat, c.expected[i].beat, 1e-9);
            EXPECT_EQ (result[i].num, c.expected[i].num);
            EXPECT_EQ (result[i].value, c.expected[i].value);
        }
    }
}
