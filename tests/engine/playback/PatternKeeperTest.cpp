/*
 * Checks PatternKeeper, which sits between a newly recorded pattern, the confirmed pattern it
 * holds and the PlaybackEngine it hands patterns to. holdRecording keeps a candidate apart from
 * the engine; confirm moves it, with a strict flag, into the keeper and the engine and turns
 * pattern mode on; discardRecording and clear undo this in two different ways. The
 * onPatternModeChanged callback is the only signal to the Pattern button, so the fixture records
 * every value it receives. adopt and restoreFromEngine load a pattern from outside, and they keep
 * it only when it has notes.
 */
#include "engine/playback/PatternKeeper.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

// Places one half-beat note per beat, at velocity 100 and voice 0, so the notes come out in the
// given order; a totalBeats of 0 builds a pattern that has notes but no length.
CapturedPattern patternOf (std::initializer_list<int> notes, double totalBeats = 4.0)
{
    CapturedPattern p;
    p.totalBeats = totalBeats;
    double beat = 0.0;
    for (const int n : notes)
        p.notes.push_back ({ beat++, 0.5, n, 100, 0, 0 });
    return p;
}

std::vector<int> notesOf (const CapturedPattern& p)
{
    std::vector<int> notes;
    for (const auto& n : p.notes)
        notes.push_back (n.midi);
    return notes;
}

class PatternKeeperTest : public ::testing::Test
{
protected:
    PatternKeeperTest()
    {
        // The callback is set before any test calls the keeper, so every mode change lands in
        // button.
        keeper.onPatternModeChanged = [this] (bool active) { button.push_back (active); };
    }

    /** The pattern playing in the engine after its hand-over. */
    std::vector<int> engineNotes() const { return notesOf (engine.currentPattern()); }

    PlaybackEngine engine;
    // Declared after engine, so the engine is already built when the keeper is constructed with
    // it.
    PatternKeeper keeper { engine };
    std::vector<bool> button; // every state the Pattern button was given
};

TEST_F (PatternKeeperTest, aRecordingWaitsApartUntilConfirmed)
{
    keeper.holdRecording (patternOf ({ 60, 64 }));
    EXPECT_TRUE (keeper.hasRecording());
    EXPECT_FALSE (keeper.hasPattern());
    EXPECT_EQ (keeper.patternOrNull(), nullptr);
    EXPECT_EQ (notesOf (keeper.candidate()), (std::vector<int> { 60, 64 }));
    EXPECT_TRUE (engineNotes().empty());
    EXPECT_FALSE (engine.patternEnabled.load());
    EXPECT_TRUE (button.empty());

    keeper.confirm (true);
    EXPECT_FALSE (keeper.hasRecording());
    ASSERT_NE (keeper.patternOrNull(), nullptr);
    EXPECT_TRUE (keeper.pattern().strict);
    EXPECT_EQ (engineNotes(), (std::vector<int> { 60, 64 }));
    EXPECT_TRUE (engine.currentPattern().strict);
    EXPECT_TRUE (engine.patternEnabled.load());
    EXPECT_EQ (button, std::vector<bool> { true });
}

TEST_F (PatternKeeperTest, aDiscardedRecordingLeavesPatternEngineAndButtonAlone)
{
    keeper.holdRecording (patternOf ({ 60 }));
    keeper.confirm (false);
    // Cleared so that only the callbacks from the steps below are checked.
    button.clear();

    keeper.holdRecording (patternOf ({ 67, 72 }));
    EXPECT_EQ (notesOf (keeper.candidate()), (std::vector<int> { 67, 72 }));
    // The engine keeps the confirmed one-note pattern while the new recording waits.
    EXPECT_EQ (engine.currentPattern().notes.size(), 1u); // what a saved progression keeps
    keeper.discardRecording();

    EXPECT_EQ (notesOf (keeper.pattern()), std::vector<int> { 60 });
    EXPECT_EQ (notesOf (keeper.candidate()), std::vector<int> { 60 });
    EXPECT_EQ (engineNotes(), std::vector<int> { 60 });
    EXPECT_TRUE (engine.patternEnabled.load());
    EXPECT_TRUE (button.empty());

    // Confirmed again without a recording: the held pattern takes the new strict flag.
    keeper.confirm (true);
    EXPECT_TRUE (engine.currentPattern().strict);
}

TEST_F (PatternKeeperTest, clearingRemovesThePatternEverywhere)
{
    keeper.holdRecording (patternOf ({ 60 }));
    keeper.confirm (false);
    keeper.holdRecording (patternOf ({ 64 }));
    keeper.clear();

    EXPECT_FALSE (keeper.hasPattern() || keeper.hasRecording());
    EXPECT_EQ (keeper.patternOrNull(), nullptr);
    EXPECT_TRUE (engineNotes().empty());
    EXPECT_FALSE (engine.patternEnabled.load());
    // The true comes from confirm and the false from clear; holding the second recording sent
    // nothing.
    EXPECT_EQ (button, (std::vector<bool> { true, false }));
}

TEST_F (PatternKeeperTest, anAdoptedPatternWithoutNotesSwitchesPatternModeOff)
{
    struct Case
    {
        const char* label;
        CapturedPattern pattern;
        bool held;
    };
    // A pattern is held only with notes and a positive length; otherwise adopt leaves pattern mode
    // off and the engine empty.
    const Case cases[] = {
        { "a saved pattern", patternOf ({ 60, 67 }), true },
        { "no notes", patternOf ({}), false },
        { "notes but no length", patternOf ({ 60 }, 0.0), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Adopting a pattern first means each case starts from a held pattern, so the callback
        // must report the new state even when it repeats true.
        keeper.adopt (patternOf ({ 72 })); // something to replace
        button.clear();

        keeper.adopt (c.pattern);
        EXPECT_EQ (keeper.hasPattern(), c.held);
        EXPECT_EQ (engine.patternEnabled.load(), c.held);
        EXPECT_EQ (engineNotes(), c.held ? notesOf (c.pattern) : std::vector<int>());
        EXPECT_EQ (button, std::vector<bool> { c.held });
    }
}

TEST_F (PatternKeeperTest, confirmingNothingClears)
{
    keeper.holdRecording (patternOf ({}));
    keeper.confirm (true);
    EXPECT_FALSE (keeper.hasPattern());
    EXPECT_FALSE (engine.patternEnabled.load());
    EXPECT_EQ (button, std::vector<bool> { false });
}

TEST_F (PatternKeeperTest, aNewEditorTakesTheEnginesPatternWhenItHasNotes)
{
    struct Case
    {
        const char* label;
        CapturedPattern inEngine;
        bool modeOn;
        bool held;
        std::vector<bool> button;
    };
    // restoreFromEngine copies the engine's pattern only when it has notes, reports the engine's
    // current mode through the callback, and leaves patternEnabled as it was.
    const Case cases[] = {
        { "playing", patternOf ({ 60 }), true, true, { true } },
        { "held while pattern mode is off", patternOf ({ 60 }), false, true, { false } },
        { "no notes, even with pattern mode on", patternOf ({}), true, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PlaybackEngine e;
        e.setPendingPattern (c.inEngine);
        e.patternEnabled = c.modeOn;

        PatternKeeper fresh (e);
        std::vector<bool> states;
        // The callback is set after construction and before restoreFromEngine, so only the
        // restore's reports are collected.
        fresh.onPatternModeChanged = [&] (bool active) { states.push_back (active); };
        fresh.restoreFromEngine();

        EXPECT_EQ (fresh.hasPattern(), c.held);
        EXPECT_EQ (fresh.patternOrNull() != nullptr, c.held);
        EXPECT_EQ (states, c.button);
        EXPECT_EQ (e.patternEnabled.load(), c.modeOn);
    }
}

} // namespace
} // namespace sorvane
