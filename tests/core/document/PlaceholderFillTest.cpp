/*
 * Tests AppState::fillPlaceholders and placeholder suggestions. fillPlaceholders turns each
 * placeholder chord into a chord picked from the melody over its span and returns how many it
 * filled. It does this as a single undo step, keeping each chord's id and length. Neighbouring
 * filled chords that come out the same within a bar are merged into one, unless a key change sits
 * between them. Chords the musician set are kept, and with no melody nothing changes.
 * suggestionsForDocument is checked to rank, at a placeholder, the chords holding its melody notes
 * ahead of the order the supplier gave.
 */
#include "core/document/AppState.h"
#include "core/document/CurrentSuggestions.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::makeChord;
using test::roots;

// A chord marked as a placeholder only by its type, with a length in beats. The default of 4 is
// one bar of 4/4.
Chord placeholder (float beats = 4.0f)
{
    Chord c;
    c.type = kPlaceholderType;
    c.duration = beats;
    return c;
}

/** Each chord's name and its length in beats, each list joined by spaces. */
std::pair<juce::String, juce::String> namesAndBeats (const std::vector<Chord>& progression)
{
    // Durations print through juce::String of a float: 4.0f shows as "4" and 1.5f as "1.5", which
    // is what the expected strings rely on.
    juce::StringArray names, beats;
    for (const auto& c : progression)
    {
        names.add (c.display);
        beats.add (juce::String (c.duration));
    }
    return { names.joinIntoString (" "), beats.joinIntoString (" ") };
}

/** A document of four bars of placeholders in C major, 4/4, over a melody
    of C E G E | F A C A | G B D F | C (whole). */
struct Harmonized
{
    AppState state;
    std::vector<SavedMelodyEvent> melody;

    Harmonized()
    {
        // Zero marks a beat with no new note. The last bar's single C is held to beat 16, filling
        // the whole bar.
        const int bars[4][4] = { { 60, 64, 67, 64 }, { 65, 69, 72, 69 }, { 67, 71, 74, 65 }, { 60, 0, 0, 0 } };
        for (int bar = 0; bar < 4; ++bar)
            for (int beat = 0; beat < 4; ++beat)
                if (const int note = bars[bar][beat]; note > 0)
                {
                    const double start = bar * 4.0 + beat;
                    const double end = bar == 3 ? 16.0 : start + 1.0;
                    melody.push_back ({ start, true, note, 100 });
                    melody.push_back ({ end, false, note, 0 });
                }
        // The hook captures this, so a Harmonized must stay where it was built. A copy's hook
        // would still read the original's melody.
        state.getMelodyHook = [this] { return melody; };
        state.progression = { placeholder(), placeholder(), placeholder(), placeholder() };
        state.keyOverride = KeyInfo { "C", "major", 1.0 };
        state.meterNum = state.meterDen = 4;
    }
};

TEST (FillPlaceholders, GivesEveryPlaceholderItsChordInOneUndoableEdit)
{
    Harmonized doc;
    auto& state = doc.state;
    // Ids of the first and last chord, to check that filling and undo both keep each chord's
    // identity.
    const auto ids = std::vector<juce::Uuid> { state.progression[0].id, state.progression[3].id };

    EXPECT_EQ (state.fillPlaceholders(), 4);
    EXPECT_EQ (roots (state.progression).joinIntoString (" "), "C F G C");
    EXPECT_EQ (state.progression[2].display, "G7"); // the dominant before the final tonic
    EXPECT_EQ (state.progression[0].id, ids[0]);
    EXPECT_EQ (state.progression[3].duration, 4.0f);

    // One undo restores all four placeholders, showing the fill was a single undo step.
    state.undo();
    EXPECT_TRUE (std::all_of (state.progression.begin(), state.progression.end(), [] (const Chord& c) { return isPlaceholder (c); }));
    EXPECT_EQ (state.progression[3].id, ids[1]);
}

TEST (FillPlaceholders, KeepsTheChordsTheMusicianSet)
{
    Harmonized doc;
    auto& state = doc.state;
    state.progression[1] = makeChord ("D", "min");

    EXPECT_EQ (state.fillPlaceholders(), 3);
    EXPECT_EQ (roots (state.progression).joinIntoString (" "), "C D G C");
    // A second call finds no placeholder left, returns 0 and pushes no snapshot, so the undo stack
    // still holds only the first fill.
    EXPECT_EQ (state.fillPlaceholders(), 0); // nothing left: no edit, no undo step
    EXPECT_EQ (state.undoStack.size(), 1u);
}

TEST (FillPlaceholders, ABarWhoseHalvesGetOneChordHoldsItOnce)
{
    Harmonized doc;
    auto& state = doc.state;
    state.progression.clear();
    // Eight half-bar placeholders. Each bar's two halves get the same chord and merge, so 8 are
    // filled but 4 whole-bar chords remain.
    for (int half = 0; half < 8; ++half)
        state.progression.push_back (placeholder (2.0f));

    EXPECT_EQ (state.fillPlaceholders(), 8);
    const auto [names, beats] = namesAndBeats (state.progression);
    EXPECT_EQ (names, "C F G7 C");
    EXPECT_EQ (beats, "4 4 4 4");

    // A key change after a first half keeps that bar's halves apart.
    state.undo();
    // After undo the eight halves are back. A key change keyed to chord 4, the first half of bar
    // 3, keeps bars 1, 2 and 4 merged but bar 3 split. That gives 5 chords, with the third 2 beats
    // long.
    state.keyChanges.push_back ({ state.progression[4].id.toString(), KeyInfo { "C", "major", 1.0 } });
    state.fillPlaceholders();
    EXPECT_EQ (state.progression.size(), 5u);
    EXPECT_EQ (state.progression[2].duration, 2.0f);
}

TEST (FillPlaceholders, ABarOfBeatsHoldsEachChordOnceUntilItChanges)
{
    // A slip jig in G (9/8): no cell holds its bar, so it is laid out in
    // beats. G B D | G B, then a D the musician set | G.
    AppState state;
    // Pairs of MIDI note and start beat. A 9/8 bar is 4.5 quarter beats, so three bars end at
    // 13.5. Each note lasts until the next one starts.
    const std::vector<std::pair<int, double>> notes { { 67, 0.0 }, { 71, 1.5 }, { 74, 3.0 }, { 67, 4.5 }, { 71, 6.0 }, { 69, 7.5 }, { 67, 9.0 } };
    std::vector<SavedMelodyEvent> melody;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const double end = i + 1 < notes.size() ? notes[i + 1].second : 13.5;
        melody.push_back ({ notes[i].second, true, notes[i].first, 100 });
        melody.push_back ({ end, false, notes[i].first, 0 });
    }
    // The hook refers to the local melody, which outlives every call made in this test.
    state.getMelodyHook = [&melody] { return melody; };
    state.progression.clear();
    for (int beat = 0; beat < 9; ++beat)
        state.progression.push_back (beat == 5 ? makeChord ("D", "maj", 1.5f) : placeholder (1.5f));
    state.keyOverride = KeyInfo { "G", "major", 1.0 };
    state.meterNum = 9;
    state.meterDen = 8;

    EXPECT_EQ (state.fillPlaceholders(), 8);
    const auto [names, beats] = namesAndBeats (state.progression);
    EXPECT_EQ (names, "G G D G");
    EXPECT_EQ (beats, "4.5 3 1.5 4.5");
}

// No hook is installed, so there is no melody: nothing is filled and no undo step is taken.
TEST (FillPlaceholders, DoesNothingWithoutAMelody)
{
    AppState state;
    state.progression = { placeholder(), placeholder() };
    EXPECT_EQ (state.fillPlaceholders(), 0);
    EXPECT_TRUE (state.undoStack.empty());
}

TEST (PlaceholderSuggestions, TheChordsThatFitTheMelodyComeFirst)
{
    Harmonized doc;
    auto& state = doc.state;
    // Selects the second bar's placeholder, over F A C A.
    state.replaceIndex = 1; // F A C A
    // The stub answers G, Em, F in that order. F is expected first because it holds every melody
    // note of the bar, and its reason names them.
    const auto list = suggestionsForDocument (state, [] (const std::vector<Chord>&, const KeyInfo&, const juce::String&)
    {
        std::vector<ChordSuggestion> answer (3);
        answer[0].root = "G", answer[0].quality = "maj";
        answer[1].root = "E", answer[1].quality = "min";
        answer[2].root = "F", answer[2].quality = "maj";
        return answer;
    });
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].root, "F");
    EXPECT_EQ (list[0].reason, "Holds the melody's F, A, C");
}

} // namespace
} // namespace sorvane
