// Whether the document still is the library entry it was loaded from or
// saved as: every change a musician makes counts, what the program writes
// into the chords itself does not, and saving clears the mark.

#include "DocumentTestSupport.h"
#include "core/document/LibraryTestSupport.h"

#include <functional>

namespace sorvane
{
namespace
{
using namespace test;

/** A document with hooks that give back tempo, pattern and melody as the
    editor does: the tempo in whole steps, the melody sorted by time with
    silent note-offs. */
class ActiveEntryEdits : public ::testing::Test
{
protected:
    ActiveEntryEdits()
    {
        state.setTempoHook = [this] (float bpm) { tempo = std::round (bpm); };
        state.getTempoHook = [this] { return tempo; };
        state.setPatternHook = [this] (const CapturedPattern& p) { pattern = p; };
        state.getPatternHook = [this] { return pattern; };
        state.setMelodyHook = [this] (const std::vector<SavedMelodyEvent>& m)
        {
            melody = m;
            for (auto& e : melody)
                if (! e.on)
                    e.velocity = 0;
            std::stable_sort (melody.begin(), melody.end(),
                              [] (const SavedMelodyEvent& a, const SavedMelodyEvent& b) { return a.beat < b.beat; });
        };
        state.getMelodyHook = [this] { return melody; };

        SavedProgression entry;
        entry.id = "verse";
        entry.name = "Verse";
        entry.folder = "Default";
        entry.chords = { makeChord ("D", "min7"), makeChord ("G", "7"), makeChord ("C", "maj7") };
        entry.bpm = 84.6f;
        entry.key = KeyInfo { "C", "major", 0.0 };
        entry.meterNum = 3;
        entry.meterDen = 4;
        entry.pattern.totalBeats = 4.0;
        entry.pattern.notes = { PatternNote { 0.0, 1.0, 60, 90, 0 } };
        // Out of time order, with a note-off that has a velocity: the player gives them back otherwise.
        entry.melody = { { 1.0, false, 72, 64 }, { 0.0, true, 72, 100 } };
        state.savedProgressions.push_back (entry);
    }

    ScopedLibraryHome home;
    AppState state; // the factory library, then "Verse"
    float tempo = 96.0f;
    CapturedPattern pattern;
    std::vector<SavedMelodyEvent> melody;
};

TEST_F (ActiveEntryEdits, EveryChangeTheMusicianMakesCountsAndNothingElse)
{
    struct Case
    {
        const char* label;
        std::function<void (AppState&)> edit;
        bool edited;
    };
    const Case cases[] = {
        { "just loaded", [] (AppState&) {}, false },
        { "a chord added", [] (AppState& s) { s.addChord (makeChord ("A", "min")); }, true },
        { "a chord's inversion", [] (AppState& s) { s.setChordInversion (1, 1); }, true },
        { "a chord made longer", [] (AppState& s) { s.progression[2].duration = 8.0f; }, true },
        { "a key change", [] (AppState& s) { s.keyChanges.push_back ({ s.progression[0].id.toString(), KeyInfo { "F", "major", 1.0 } }); }, true },
        { "another key", [] (AppState& s) { s.setKeyOverride (KeyInfo { "A", "minor", 1.0 }); }, true },
        { "another meter", [] (AppState& s) { s.meterNum = 4; }, true },
        { "a voicing option", [] (AppState& s) { s.openVoicingEnabled = true; }, true },
        { "voice leading on", [] (AppState& s) { s.voiceLeading = true; }, true },
        { "another tempo", [this] (AppState&) { tempo = 120.0f; }, true },
        { "another pattern", [this] (AppState&) { pattern.notes.front().velocity = 60; }, true },
        { "no pattern", [this] (AppState&) { pattern = {}; }, true },
        { "another melody", [this] (AppState&) { melody.pop_back(); }, true },
        { "voicings, names and numerals the program writes",
          [] (AppState& s)
          {
              for (auto& chord : s.progression)
              {
                  chord.voicing = { 50, 60, 65 };
                  chord.numeral = "x";
                  chord.display = "x";
                  chord.melodyNote = "C";
              }
          },
          false },
        { "an edit undone", [] (AppState& s) { s.addChord (makeChord ("A", "min")); s.undo(); }, false },
        { "a new progression in its place", [] (AppState& s) { s.setProgression ({ makeChord ("E", "min") }); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.keyOverride.reset();
        state.loadSaved ("verse");
        c.edit (state);
        EXPECT_EQ (state.isActiveEntryEdited(), c.edited);
    }
}

TEST_F (ActiveEntryEdits, SavingOrUpdatingClearsTheMark)
{
    state.loadSaved ("verse");
    state.addChord (makeChord ("A", "min"));
    ASSERT_TRUE (state.isActiveEntryEdited());

    state.updateSaved ("Verse");
    EXPECT_FALSE (state.isActiveEntryEdited()) << "updated";

    tempo = 100.0f;
    ASSERT_TRUE (state.isActiveEntryEdited());
    state.saveCurrentAs ("Verse 2", "Ideas");
    EXPECT_FALSE (state.isActiveEntryEdited()) << "saved as a new entry";
    state.finishLibraryWork();
    EXPECT_FALSE (state.isActiveEntryEdited()) << "the write landed";

    state.meterNum = 6;
    EXPECT_TRUE (state.isActiveEntryEdited());
}

TEST_F (ActiveEntryEdits, AnEntryWithoutTempoOrKeyTakesTheOnesInForce)
{
    SavedProgression bare;
    bare.id = "bare";
    bare.name = "Bare";
    bare.chords = { makeChord ("E", "min"), makeChord ("B", "7") };
    state.savedProgressions.push_back (bare);

    // Loading it keeps the tempo and key already set: an update would save them.
    state.setKeyOverride (KeyInfo { "E", "minor", 1.0 });
    tempo = 110.0f;
    state.loadSaved ("bare");
    EXPECT_FALSE (state.isActiveEntryEdited());
    tempo = 112.0f;
    EXPECT_TRUE (state.isActiveEntryEdited());
    tempo = 110.0f;

    // A project restored with the entry active compares with the entry as
    // the library holds it, which has no tempo or key to differ from.
    const auto tree = state.toValueTree();
    tempo = 90.0f;
    state.fromValueTree (tree);
    EXPECT_EQ (state.activeId, "bare");
    EXPECT_FALSE (state.isActiveEntryEdited());
    state.progression.pop_back();
    EXPECT_TRUE (state.isActiveEntryEdited());
}

TEST_F (ActiveEntryEdits, NothingIsEditedWithoutAnActiveEntry)
{
    EXPECT_FALSE (state.isActiveEntryEdited());
    state.addChord (makeChord ("C", "maj"));
    EXPECT_FALSE (state.isActiveEntryEdited());

    state.loadSaved ("verse");
    state.addChord (makeChord ("C", "maj"));
    state.deleteSaved ("verse");
    EXPECT_FALSE (state.isActiveEntryEdited()) << "the entry is gone";
}

} // namespace
} // namespace sorvane
