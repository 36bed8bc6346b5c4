/*
 * Tests how AppState::refreshMelodyAnnotations fills each chord's melodyNote from the events that
 * getMelodyHook returns, and which edits call it. Most tests are case tables run in a loop under
 * SCOPED_TRACE. Each case builds a fresh AppState, fixes or leaves the key, lays out chords of
 * given lengths and installs a hook that returns the case's melody. Then it compares the resulting
 * note names. The cases cover timing edges, unpaired or malformed events, spelling by the key in
 * force at each chord, and which edit methods reach the hook.
 */
#include "core/document/AppState.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane
{
namespace
{
using test::makeChord;
using test::makeRest;

// on starts a note at a beat with velocity 100 unless told otherwise. off ends it, always with
// velocity 0.
SavedMelodyEvent on (double beat, int note, int velocity = 100) { return { beat, true, note, velocity }; }
SavedMelodyEvent off (double beat, int note) { return { beat, false, note, 0 }; }

/** A melody as note-on/note-off pairs: {start, end, note}. */
std::vector<SavedMelodyEvent> notes (std::initializer_list<std::tuple<double, double, int>> spans)
{
    // Each span becomes an on event followed by its off event, in the order given. A case that
    // needs unsorted or unpaired events writes them out by hand instead.
    std::vector<SavedMelodyEvent> events;
    for (const auto& [start, end, note] : spans)
    {
        events.push_back (on (start, note));
        events.push_back (off (end, note));
    }
    return events;
}

// Collects every chord's melodyNote in strip order, so one comparison checks all annotations at
// once. A chord with no note heard shows as "".
juce::StringArray annotations (const AppState& state)
{
    juce::StringArray result;
    for (const auto& chord : state.progression)
        result.add (chord.melodyNote);
    return result;
}

// MIDI note numbers with 60 as C4. The test shifts C4 by whole octaves (minus 24, plus 36) to
// check that the octave never reaches the name.
constexpr int C4 = 60, D4 = 62, E4 = 64, G4 = 67, Bb4 = 70;

TEST (MelodyAnnotations, NameTheEarliestNoteHeardOverEachChord)
{
    struct Case
    {
        const char* label;
        std::vector<SavedMelodyEvent> melody;
        std::vector<float> durations;
        juce::StringArray expected;
        // Index of the chord made a rest. The default -1 matches no index, so a case without it
        // has no rest.
        int restAt = -1;
    };
    // Worked spans for the cases: durations {4, 4} put chord 0 on beats 0–4 and chord 1 on 4–8.
    // With {1, 1, 2} and restAt 1, chord 0 takes 0–1, the rest 1–2 and chord 2 takes 2–4, so G at
    // 1.5–3 names both the rest and chord 2. The tolerance cases show a note must overlap a chord
    // by more than 0.00005 beats, and 0.001 is enough.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    const Case cases[] = {
        { "earliest start wins; a note carries over into the next chord",
          notes ({ { 0, 2, C4 }, { 3, 6, E4 } }), { 4, 4 }, { "C", "E" } },
        { "events arrive unsorted", { off (6, E4), on (3, E4), off (2, C4), on (0, C4) }, { 4, 4 }, { "C", "E" } },
        { "an empty melody clears every annotation", {}, { 4, 4 }, { "", "" } },
        { "a note ending within the tolerance after a chord starts misses it",
          notes ({ { 0, 4.00005, D4 } }), { 4, 4 }, { "D", "" } },
        { "a note ending just past the tolerance counts", notes ({ { 0, 4.001, D4 } }), { 4, 4 }, { "D", "D" } },
        { "a note starting within the tolerance before a chord ends misses it",
          notes ({ { 3.99995, 6, G4 } }), { 4, 4 }, { "", "G" } },
        { "a note-on without a note-off annotates nothing", { on (0, C4) }, { 4, 4 }, { "", "" } },
        { "a note-off without a note-on is ignored", { off (1, C4), on (2, D4), off (3, D4) }, { 4 }, { "D" } },
        { "a note-on with velocity 0 ends the note", { on (0, C4), on (2, C4, 0) }, { 2, 2 }, { "C", "" } },
        { "repeated pitches pair last in, first out: the later note closes, the earlier stays open",
          { on (0, C4), on (4, C4), off (5, C4) }, { 4, 4 }, { "", "C" } },
        { "rests and short chords each take their own span",
          notes ({ { 0.5, 1, E4 }, { 1.5, 3, G4 } }), { 1, 1, 2 }, { "E", "G", "G" }, 1 },
        { "an octave does not change the name", notes ({ { 0, 4, C4 - 24 }, { 4, 8, C4 + 36 } }), { 4, 4 }, { "C", "C" } },
        { "an event at a non-finite time is left out", { on (nan, C4), on (0, D4), off (1, D4), off (nan, C4) },
          { 4 }, { "D" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState state;
        // A fixed C major key, so in this table only timing decides which name each chord gets.
        state.keyOverride = KeyInfo { "C", "major", 1.0 };
        // A fresh AppState already holds chords, so they are cleared to leave exactly the case's
        // durations.
        state.progression.clear();
        for (size_t i = 0; i < c.durations.size(); ++i)
            state.progression.push_back ((int) i == c.restAt ? makeRest (c.durations[i])
                                                             : makeChord ("C", "maj", c.durations[i]));
        // Pre-filling every chord with "stale" shows that a refresh overwrites each annotation.
        // Where no note is heard, it writes "" rather than leaving the old text.
        for (auto& chord : state.progression)
            chord.melodyNote = "stale";

        // The hook gets its own copy of the melody, so it never refers back into the case table.
        const auto melody = c.melody;
        state.getMelodyHook = [melody] { return melody; };
        state.refreshMelodyAnnotations();

        EXPECT_EQ (annotations (state), c.expected);
    }
}

TEST (MelodyAnnotations, SpellWithTheFlatsOrSharpsOfTheKey)
{
    // Black-key pitches whose name depends on the key: 61 can read C# or Db, 66 F#.
    constexpr int Cs4 = 61, Fs4 = 66;
    struct Case
    {
        const char* label;
        std::optional<KeyInfo> key;
        std::vector<Chord> chords;
        int note;
        const char* expected;
    };
    const Case cases[] = {
        { "F major override writes flats", KeyInfo { "F", "major", 1.0 }, { makeChord ("C", "maj") }, Bb4, "Bb" },
        { "G major override writes sharps", KeyInfo { "G", "major", 1.0 }, { makeChord ("D", "maj") }, Fs4, "F#" },
        // A note outside the key as a musician reads it there: G major's lowered third.
        { "G major's blue third", KeyInfo { "G", "major", 1.0 }, { makeChord ("C", "maj") }, Bb4, "Bb" },
        { "D minor's leading tone is C#, though the key writes flats", KeyInfo { "D", "minor", 1.0 },
          { makeChord ("A", "7") }, Cs4, "C#" },
        { "without an override the detected key decides", std::nullopt,
          { makeChord ("F", "maj"), makeChord ("Bb", "maj"), makeChord ("C", "maj"), makeChord ("F", "maj") }, Bb4,
          "Bb" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState state;
        state.keyOverride = c.key;
        state.progression = c.chords;
        // A key change after the chord plays no part in its spelling.
        state.keyChanges = { { state.progression[0].id.toString(), KeyInfo { "E", "major", 1.0 } } };
        const int note = c.note;
        state.getMelodyHook = [note] { return notes ({ { 0, 1, note } }); };

        state.refreshMelodyAnnotations();
        EXPECT_EQ (state.progression[0].melodyNote, c.expected);
    }
}

// Db major holds until the key change keyed to chord 0, which takes effect from the next chord. So
// the same pitch 61 is spelled Db over chord 0 and C# over chord 1, in A major.
TEST (MelodyAnnotations, EachChordsNoteIsSpelledInTheKeyInForceThere)
{
    AppState state;
    state.keyOverride = KeyInfo { "Db", "major", 1.0 };
    state.progression = { makeChord ("Db", "maj"), makeChord ("A", "maj") };
    state.keyChanges = { { state.progression[0].id.toString(), KeyInfo { "A", "major", 1.0 } } };
    state.getMelodyHook = [] { return notes ({ { 0, 4, 61 }, { 4, 8, 61 } }); };
    state.refreshMelodyAnnotations();
    EXPECT_EQ (state.progression[0].melodyNote, "Db");
    EXPECT_EQ (state.progression[1].melodyNote, "C#");
}

// No hook is installed, so the refresh has no melody to read and the "E" set by hand must survive.
TEST (MelodyAnnotations, WithoutAHookTheAnnotationsStay)
{
    AppState state;
    state.progression[0].melodyNote = "E";
    state.refreshMelodyAnnotations();
    EXPECT_EQ (state.progression[0].melodyNote, "E");
}

// The hook counts its calls. Only addChord and insertChord are expected to reach it, once each.
// The other edits, undo included, must leave it uncalled.
TEST (MelodyAnnotations, OnlyEditsThatMoveChordSpansRefreshThem)
{
    struct Case
    {
        const char* label;
        std::function<void (AppState&)> edit;
        bool refreshes;
    };
    const Case cases[] = {
        { "addChord", [] (AppState& s) { s.addChord (makeChord ("G", "maj")); }, true },
        { "insertChord", [] (AppState& s) { s.insertChord (0, makeChord ("G", "maj")); }, true },
        { "updateChord", [] (AppState& s) { s.updateChord (s.progression[0].id, makeChord ("G", "maj")); }, false },
        { "setProgression", [] (AppState& s) { s.setProgression ({ makeChord ("G", "maj") }); }, false },
        { "appendProgression", [] (AppState& s) { s.appendProgression ({ makeChord ("G", "maj") }); }, false },
        { "setChordOctave", [] (AppState& s) { s.setChordOctave (0, 1); }, false },
        { "undo", [] (AppState& s) { s.pushUndoSnapshot(); s.undo(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState state;
        state.keyOverride = KeyInfo { "C", "major", 1.0 };
        int calls = 0;
        state.getMelodyHook = [&calls] { ++calls; return notes ({ { 0, 1, D4 } }); };

        c.edit (state);
        EXPECT_EQ (calls, c.refreshes ? 1 : 0);
    }
}

} // namespace
} // namespace sorvane
