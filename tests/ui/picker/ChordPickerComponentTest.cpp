/*
 * Component tests for the chord picker, driven against a live application state and an
 * `auditioned` list that records each chord the picker asks to play. Each test changes the picker
 * directly, clicks its buttons, or changes the state and calls `deliver()`, then checks the
 * picker's fields, labels and button texts and the progression and undo stack. A derived detection
 * fixture feeds held MIDI pitch classes through the state and swaps the glow's clock for a
 * test-owned counter, so glow timing can be checked exactly. The last test wires a picker to a
 * real processor and checks that the auditioned notes come out of `processBlock`.
 */
#include "ui/picker/ChordPickerTestSupport.h"

#include "engine/processor/PluginProcessor.h"
#include "ui/support/MessageLoop.h"

namespace sorvane
{
namespace
{

using test::chordOf;

// Fixture adding one helper that puts the picker into edit mode the same way the strip and the
// editor do together.
class ChordPickerStateTest : public test::ChordPickerTest
{
protected:
    /** Puts `chord` at `index` of the progression, selects it as the strip
        does and loads it for editing as the editor does. */
    Chord editChordAt (size_t index, Chord chord)
    {
        // Assigns straight into the vector, then sets the replace index, so the chord's id is in
        // place before the picker looks it up.
        state.progression[index] = chord;
        state.setReplaceIndex (static_cast<int> (index));
        picker.loadChordForEditing (chord);
        // Delivers the replace-index change so the picker has settled into edit mode before the
        // caller checks it.
        deliver();
        return chord;
    }
};

//== Initial state and adding =================================================

TEST_F (ChordPickerStateTest, StartsAsCMajorReadyToAdd)
{
    // The fixture's fresh picker is C major with no extensions, no inversion and no edit target,
    // and has played nothing.
    EXPECT_EQ (picker.root, "C");
    EXPECT_EQ (picker.quality, "maj");
    EXPECT_TRUE (picker.extensions.isEmpty());
    EXPECT_EQ (picker.previewLabel.getText(), "C");
    EXPECT_EQ (picker.addButton.getButtonText(), "+  Add to progression");
    EXPECT_EQ (picker.inversionButton.getButtonText(), "Inv");
    EXPECT_FALSE (picker.editingChordId.has_value());
    EXPECT_TRUE (auditioned.empty());
}

// D, min7, 9, one octave up and one inversion cycle give the added chord inversion 1, octave 1 and
// the default duration of 4 beats.
TEST_F (ChordPickerStateTest, AddingAppendsTheChordAndReturnsToCMajor)
{
    picker.selectRoot ("D");
    picker.selectQuality ("min7");
    picker.toggleExtension ("9");
    picker.shiftOctave (+1);
    picker.cycleInversion();
    const auto expectedName = MusicTheory::formatChord ("D", "min7", { "9" });

    // With no editing id set, committing appends rather than replaces, then resets the picker to C
    // major.
    picker.commitChord();

    // The fixture's progression starts with two chords, so one append makes three.
    ASSERT_EQ (state.progression.size(), 3u);
    const auto& added = state.progression.back();
    EXPECT_EQ (added.root, "D");
    EXPECT_EQ (added.quality, "min7");
    EXPECT_EQ (added.extensions, juce::StringArray ("9"));
    EXPECT_EQ (added.display, expectedName);
    EXPECT_EQ (added.inversion, 1);
    EXPECT_EQ (added.octave, 1);
    EXPECT_EQ (added.duration, 4.0f);
    EXPECT_EQ (state.pendingToast, expectedName + " added");

    EXPECT_EQ (picker.root, "C");
    EXPECT_EQ (picker.quality, "maj");
    EXPECT_TRUE (picker.extensions.isEmpty());
    EXPECT_EQ (picker.inversion, 0);
    EXPECT_EQ (picker.octave, 0);
    EXPECT_EQ (picker.previewLabel.getText(), "C");
}

// JUCE's triggerClick posts the click asynchronously, so the message loop must run before either
// button has acted.
TEST_F (ChordPickerStateTest, TheAddButtonAddsAndThePlayButtonPlays)
{
    picker.playButton.triggerClick();
    picker.addButton.triggerClick();
    test::runMessageLoopUntil ([this] { return state.progression.size() == 3; });

    // Only Play auditions: adding the chord plays nothing more.
    ASSERT_EQ (auditioned.size(), 1u);
    EXPECT_EQ (auditioned[0].display, "C");
    ASSERT_EQ (state.progression.size(), 3u);
    EXPECT_EQ (state.progression.back().root, "C");
}

// C7 is C E G Bb, and the tooltip lists it from the top down, one note per line.
TEST_F (ChordPickerStateTest, ThePreviewTooltipListsTheNotesHighestFirst)
{
    picker.selectQuality ("7");
    EXPECT_EQ (picker.previewLabel.getTooltip(),
               MusicTheory::chordNoteNames (picker.currentChord(), false).joinIntoString ("\n"));
    EXPECT_EQ (picker.previewLabel.getTooltip(), "Bb\nG\nE\nC");
}

//== Edit mode ================================================================

TEST_F (ChordPickerStateTest, SavingKeepsIdTieDurationAndMelodyNoteAndReplacesTheRest)
{
    // Tie, duration and melody note are fields the picker does not edit, so Save must carry them
    // over from the stored chord.
    auto edited = chordOf ("A", "min");
    edited.tied = true;
    edited.duration = 2.0f;
    edited.melodyNote = "E";
    edited.type = "diatonic";
    edited = editChordAt (1, edited);

    EXPECT_EQ (picker.editingChordId, edited.id);
    EXPECT_EQ (picker.addButton.getButtonText(), "Save Chord in Progression");
    // The text of the Add button is what tells the user the picker is in edit mode.
    EXPECT_TRUE (auditioned.empty()); // loading is silent

    picker.selectRoot ("F");
    picker.selectQuality ("7");
    picker.toggleExtension ("#11");
    picker.addButton.triggerClick();
    // The extension list only becomes non-empty once the asynchronous Save has written index 1.
    test::runMessageLoopUntil ([this] { return ! state.progression[1].extensions.isEmpty(); });

    const auto& saved = state.progression[1];
    EXPECT_EQ (saved.id, edited.id);
    EXPECT_TRUE (saved.tied);
    EXPECT_EQ (saved.duration, 2.0f);
    EXPECT_EQ (saved.melodyNote, "E");
    EXPECT_EQ (saved.root, "F");
    EXPECT_EQ (saved.quality, "7");
    EXPECT_EQ (saved.extensions, juce::StringArray ("#11"));
    // The type is not carried over: the picker's own empty type replaces "diatonic".
    EXPECT_TRUE (saved.type.isEmpty());
    EXPECT_EQ (state.progression.size(), 2u);
    EXPECT_TRUE (state.pendingToast.endsWith (" updated"));

    // A successful Save clears the replace index as well as the picker's edit target, and the
    // picker returns to C major.
    EXPECT_FALSE (state.replaceIndex.has_value());
    EXPECT_FALSE (picker.editingChordId.has_value());
    EXPECT_EQ (picker.addButton.getButtonText(), "+  Add to progression");
    EXPECT_EQ (picker.root, "C");
}

TEST_F (ChordPickerStateTest, LoadingAPlainChordTakesItsFieldsAndClampsTheOctave)
{
    // One row per loaded chord: its root and octave, the flat preference before loading, and the
    // octave and flat preference expected after.
    struct Case
    {
        const char* root;
        int octave;
        bool flatsBefore;
        int expectedOctave;
        bool expectedFlats;
    };
    const Case cases[] = {
        { "Bb", 0, false, 0, true },   // a flat root switches to flats
        { "F#", 1, true, 1, false },   // a sharp one back to sharps
        { "E", 2, true, 2, true },     // a natural one keeps the choice
        { "E", 2, false, 2, false },
        { "D", 7, false, 2, false },   // out of range octaves are clamped
        { "D", -5, false, -2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + " octave " + juce::String (c.octave));
        // Reset before each row so one row's state can't leak into the next.
        picker.reset();
        picker.preferFlats = c.flatsBefore;

        auto chord = chordOf (c.root, "min7", { "9" });
        chord.inversion = 2;
        chord.octave = c.octave;
        chord.type = "diatonic";
        chord.numeral = "ii7";
        // Filled in beforehand so the test can show that loading a plain chord clears them.
        picker.modeLabel = "Dorian";
        picker.lowerPitchClasses = { "E" };
        picker.loadChordForEditing (chord);

        EXPECT_EQ (picker.root, c.root);
        EXPECT_EQ (picker.quality, "min7");
        EXPECT_EQ (picker.extensions, juce::StringArray ("9"));
        EXPECT_EQ (picker.inversion, 2);
        // The octave is clamped to the range -2 to 2: 7 becomes 2 and -5 becomes -2, and
        // lastSeenOctave follows the clamped value.
        EXPECT_EQ (picker.octave, c.expectedOctave);
        EXPECT_EQ (picker.lastSeenOctave, c.expectedOctave);
        EXPECT_EQ (picker.lastSeenInversion, 2);
        EXPECT_EQ (picker.preferFlats, c.expectedFlats);
        EXPECT_EQ (picker.type, "diatonic");
        EXPECT_EQ (picker.numeral, "ii7");
        EXPECT_TRUE (picker.modeLabel.isEmpty());
        EXPECT_TRUE (picker.lowerPitchClasses.isEmpty());
        EXPECT_FALSE (picker.stackedChord.has_value());
        EXPECT_EQ (picker.editingChordId, chord.id);
        EXPECT_EQ (picker.inversionButton.getButtonText(), "Inv 2");
    }
    // No row auditioned anything, because loading for editing is silent.
    EXPECT_TRUE (auditioned.empty());
}

TEST_F (ChordPickerStateTest, InversionAndOctaveChangesReachTheEditedChordAtOnce)
{
    const auto edited = editChordAt (1, chordOf ("A", "min"));
    const auto undoDepth = state.undoStack.size();

    // In edit mode an inversion or octave change is written to the stored chord at once, each with
    // its own undo entry, and each also auditions.
    picker.cycleInversion();
    EXPECT_EQ (state.progression[1].inversion, 1);
    EXPECT_EQ (state.undoStack.size(), undoDepth + 1);

    picker.shiftOctave (-1);
    EXPECT_EQ (state.progression[1].octave, -1);
    EXPECT_EQ (state.undoStack.size(), undoDepth + 2);
    EXPECT_EQ (auditioned.size(), 2u);

    // The picker's own write-back is not taken for an outside change, and
    // the chord's other fields wait for Save.
    picker.selectQuality ("7");
    // After delivery the picker keeps its own state: the quality change has left inversion at 0
    // and the octave at -1, and the stored chord keeps "min" until Save.
    deliver();
    EXPECT_EQ (picker.inversion, 0);
    EXPECT_EQ (picker.octave, -1);
    EXPECT_EQ (state.progression[1].quality, "min");
    EXPECT_EQ (picker.editingChordId, edited.id);
}

TEST_F (ChordPickerStateTest, InversionAndOctaveChangedOnTheCardShowInThePicker)
{
    editChordAt (0, chordOf ("C", "maj"));

    // These state setters stand in for a card's controls; after delivery the picker mirrors them
    // without playing anything.
    state.setChordInversion (0, 2);
    state.setChordOctave (0, 1);
    deliver();

    EXPECT_EQ (picker.inversion, 2);
    EXPECT_EQ (picker.octave, 1);
    EXPECT_EQ (picker.inversionButton.getButtonText(), "Inv 2");
    // The octave-up button's text shows the current octave, here +1.
    EXPECT_EQ (picker.octaveUpButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x91 +1")));
    EXPECT_TRUE (auditioned.empty());
}

TEST_F (ChordPickerStateTest, EditModeEndsWhenTheReplaceIndexIsClearedOrTheChordIsGone)
{
    // Each row names one outside change and gives the lambda that applies it to the state.
    struct Case
    {
        const char* label;
        std::function<void (AppState&)> change;
    };
    // The last row removes the chord but leaves the replace index, so the picker has to notice
    // that the chord's id is gone.
    const Case cases[] = {
        { "card clicked again", [] (AppState& s) { s.setReplaceIndex (std::nullopt); } },
        { "another edit", [] (AppState& s) { s.addChord (chordOf ("G", "7")); } },
        { "undo", [] (AppState& s) { s.undo(); } },
        { "chord deleted, index kept", [] (AppState& s)
          {
              s.progression.erase (s.progression.begin() + 1);
              s.sendChangeMessage();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The added chord gives the undo row an entry to undo. The progression now has three
        // chords, and index 1 is replaced next.
        state.addChord (chordOf ("E", "min")); // something to undo
        deliver();
        editChordAt (1, chordOf ("F", "maj"));
        // Raising the octave writes it back, so an octave of 0 afterwards shows that the picker
        // really reset.
        picker.shiftOctave (+1);
        deliver();
        ASSERT_TRUE (picker.editingChordId.has_value());

        c.change (state);
        deliver();

        EXPECT_FALSE (picker.editingChordId.has_value());
        EXPECT_EQ (picker.addButton.getButtonText(), "+  Add to progression");
        EXPECT_EQ (picker.root, "C");
        EXPECT_EQ (picker.octave, 0);
        // Puts the fixture's two-chord progression back and clears the replace index so the next
        // row starts the same way.
        state.progression = { chordOf ("C", "maj"), chordOf ("A", "min") };
        state.setReplaceIndex (std::nullopt);
        deliver();
    }
}

TEST_F (ChordPickerStateTest, SavingAChordThatIsGoneChangesNothingButThePicker)
{
    editChordAt (1, chordOf ("F", "maj"));
    // The erase sends no change message, so the picker is still in edit mode when it saves.
    state.progression.erase (state.progression.begin() + 1);
    const auto before = state.undoStack.size();

    picker.shiftOctave (+1); // no write-back: nothing to write to
    picker.commitChord();

    EXPECT_EQ (state.progression.size(), 1u);
    // Neither the octave shift nor the commit found the chord, so no undo entry was pushed and
    // nothing was appended.
    EXPECT_EQ (state.undoStack.size(), before);
    EXPECT_FALSE (picker.editingChordId.has_value());
}

//== Inversion, octave, spelling ==============================================

TEST_F (ChordPickerStateTest, InversionsCycleThroughEveryToneOfTheChord)
{
    // Each row gives a quality, its extensions, and the inversion expected after each successive
    // cycle.
    struct Case
    {
        const char* quality;
        juce::StringArray extensions;
        std::vector<int> expected;
    };
    // Three tones wrap after 2, C7 with a 9 has five tones and wraps after 4, and dim7 has four
    // tones and wraps after 3.
    const Case cases[] = {
        { "maj", {}, { 1, 2, 0, 1 } },
        { "7", { "9" }, { 1, 2, 3, 4, 0 } },
        { "dim7", {}, { 1, 2, 3, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.quality);
        picker.reset();
        picker.selectQuality (c.quality);
        for (const auto& t : c.extensions)
            picker.toggleExtension (t);
        // Clears what the setup steps played so the count below matches the cycles alone.
        auditioned.clear();

        for (const int expected : c.expected)
        {
            picker.cycleInversion();
            EXPECT_EQ (picker.inversion, expected);
            EXPECT_EQ (picker.inversionButton.getButtonText(), expected == 0 ? "Inv" : "Inv " + juce::String (expected));
        }
        // Each cycle auditions once, and the last sound uses the last inversion.
        EXPECT_EQ (auditioned.size(), c.expected.size());
        EXPECT_EQ (auditioned.back().inversion, c.expected.back());
    }
}

// Two steps up reach 2, with two auditions. A step past the limit changes nothing and plays
// nothing. Four steps down go from 2 to -2, making 6 auditions in all.
TEST_F (ChordPickerStateTest, TheOctaveStopsAtTwoEitherWayWithoutPlaying)
{
    for (int i = 0; i < 2; ++i)
        picker.shiftOctave (+1);
    EXPECT_EQ (picker.octave, 2);
    EXPECT_EQ (auditioned.size(), 2u);

    picker.shiftOctave (+1);
    EXPECT_EQ (picker.octave, 2);
    EXPECT_EQ (auditioned.size(), 2u);

    for (int i = 0; i < 4; ++i)
        picker.shiftOctave (-1);
    EXPECT_EQ (picker.octave, -2);
    EXPECT_EQ (auditioned.size(), 6u);

    picker.shiftOctave (-1);
    EXPECT_EQ (picker.octave, -2);
    EXPECT_EQ (auditioned.size(), 6u);
    EXPECT_EQ (auditioned.back().octave, -2);
}

// Only the ten exact-case sharp and flat names of the black keys swap. Any other name, such as C,
// E, Cb or the lowercase db, comes back as given.
TEST_F (ChordPickerStateTest, EnharmonicNamesPairTheFiveBlackKeys)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = { { "C#", "Db" }, { "Db", "C#" }, { "D#", "Eb" }, { "Eb", "D#" }, { "F#", "Gb" },
                           { "Gb", "F#" }, { "G#", "Ab" }, { "Ab", "G#" }, { "A#", "Bb" }, { "Bb", "A#" },
                           { "C", "C" },   { "E", "E" },   { "Cb", "Cb" }, { "db", "db" }, { "", "" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (ChordPickerComponent::enharmonicEquivalent (c.name), c.expected);
    }
}

// Respelling changes the root, the flat preference, the preview and the names shown on the root
// keys.
TEST_F (ChordPickerStateTest, TheSpellingButtonRespellsTheRootAndTheRootKeys)
{
    picker.selectRoot ("F#");
    auditioned.clear();

    picker.enharmonicButton.triggerClick();
    test::runMessageLoopUntil ([this] { return picker.root == "Gb"; });
    EXPECT_EQ (picker.root, "Gb");
    EXPECT_TRUE (picker.preferFlats);
    EXPECT_EQ (picker.previewLabel.getText(), "Gb");
    // With flats preferred, the keys at indexes 6 and 1 show Gb and Db.
    EXPECT_EQ (picker.rootButtons[6]->shownName(), "Gb");
    EXPECT_EQ (picker.rootButtons[1]->shownName(), "Db");

    picker.toggleEnharmonic();
    EXPECT_EQ (picker.root, "F#");
    EXPECT_FALSE (picker.preferFlats);

    picker.selectRoot ("C");
    // A natural root has no other spelling, and respelling never auditions, so only the click on
    // the C root played.
    picker.toggleEnharmonic();
    EXPECT_EQ (picker.root, "C");
    EXPECT_EQ (auditioned.size(), 1u); // only the root click played
}

//== The key in force ========================================================

TEST_F (ChordPickerStateTest, TheKeyInForceFollowsTheOverrideAndTheChords)
{
    // The expected key is the override when one is set, otherwise the key detected from the
    // chords.
    const auto expectKey = [this] (const char* label)
    {
        SCOPED_TRACE (label);
        const auto expected = state.keyOverride.has_value() ? *state.keyOverride : MusicTheory::detectKey (state.progression);
        EXPECT_EQ (picker.keyInForce().root, expected.root);
        EXPECT_EQ (picker.keyInForce().mode, expected.mode);
    };
    expectKey ("start");

    // F, Bb, C7, F is detected as F.
    state.progression = { chordOf ("F", "maj"), chordOf ("Bb", "maj"), chordOf ("C", "7"), chordOf ("F", "maj") };
    state.sendChangeMessage();
    deliver();
    expectKey ("new chords");
    EXPECT_EQ (picker.keyInForce().root, "F");

    // Fm, Db, C7, Fm moves the detection to F minor through quality and root changes alone.
    state.progression[0].quality = "min"; // a quality alone can move the key
    state.progression[3].quality = "min";
    state.progression[1].root = "Db";
    state.sendChangeMessage();
    deliver();
    expectKey ("changed qualities");
    EXPECT_EQ (picker.keyInForce().displayName(), "F minor");

    // An override takes precedence over detection once it has been delivered.
    state.setKeyOverride (test::keyOf ("E", "minor"));
    deliver();
    expectKey ("override");

    // Removing the override falls back to detection from the chords.
    state.setKeyOverride (std::nullopt);
    deliver();
    expectKey ("override removed");
}

//== Suggestions ==============================================================

TEST_F (ChordPickerStateTest, ASuggestionLoadsForAdjustingWithItsModeNamed)
{
    // A lowercase mode name as the category is shown in parentheses with a capital letter.
    // "modal", "diatonic" and an already capitalised "Dorian" add no label.
    struct Case
    {
        const char* category;
        const char* expectedText;
    };
    const Case cases[] = {
        { "dorian", "F (Dorian)" }, { "ionian", "F (Ionian)" }, { "locrian", "F (Locrian)" },
        { "modal", "F" },           { "diatonic", "F" },        { "Dorian", "F" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.category);
        picker.reset();
        // Set beforehand so the test can show that a suggestion clears extensions and octave.
        picker.toggleExtension ("9");
        picker.shiftOctave (+1);

        ChordSuggestion s;
        s.root = "F";
        s.quality = "maj";
        s.display = "F";
        s.category = c.category;
        s.type = "modal";
        s.numeral = "IV";
        s.inversion = 1;
        // The suggestion's type, numeral and inversion are kept on the picker's chord.
        picker.loadSuggestion (s);

        EXPECT_EQ (picker.previewLabel.getText(), c.expectedText);
        EXPECT_TRUE (picker.extensions.isEmpty());
        EXPECT_EQ (picker.octave, 0);
        EXPECT_EQ (picker.inversion, 1);
        EXPECT_EQ (picker.currentChord().type, "modal");
        EXPECT_EQ (picker.currentChord().numeral, "IV");
    }
}

// A suggestion drops the picker's edit target but leaves the state's replace index at 1. It loads
// without playing, and a Bb root turns flats on.
TEST_F (ChordPickerStateTest, LoadingASuggestionLeavesEditModeButNotTheReplaceIndex)
{
    editChordAt (1, chordOf ("A", "min"));
    auditioned.clear();

    ChordSuggestion s;
    s.root = "Bb";
    s.quality = "maj";
    s.display = "Bb";
    s.category = "mixolydian";
    picker.loadSuggestion (s);

    EXPECT_FALSE (picker.editingChordId.has_value());
    EXPECT_EQ (picker.addButton.getButtonText(), "+  Add to progression");
    EXPECT_EQ (state.replaceIndex, 1);
    EXPECT_TRUE (picker.preferFlats);
    EXPECT_EQ (picker.previewLabel.getText(), "Bb (Mixolydian)");
    EXPECT_TRUE (auditioned.empty());

    // The mode stays through a quality change, a root click drops it.
    picker.selectQuality ("7");
    EXPECT_EQ (picker.modeLabel, "Mixolydian");
    picker.selectRoot ("C");
    EXPECT_TRUE (picker.modeLabel.isEmpty());
}

//== Live detection ===========================================================

class ChordPickerDetectionTest : public ChordPickerStateTest
{
protected:
    // Sets the held notes and the lowest one, then sends and delivers the change as live MIDI
    // input would.
    void hold (std::vector<int> pitchClasses, int bass)
    {
        state.setHeldPitchClasses (pitchClasses);
        state.heldBassPitchClass = bass;
        state.sendChangeMessage();
        deliver();
    }

    // An empty set with bass -1 stands for all keys released.
    void releaseAll() { hold ({}, -1); }

    /** The glow's clock: it moves only when a test moves it. */
    juce::uint32 now = 5000;
    void SetUp() override
    {
        ChordPickerStateTest::SetUp();
        // Replaces the glow's clock so flashStartMs equals `now` exactly at each detection.
        picker.glowClock = [this] { return now; };
    }
};

TEST_F (ChordPickerDetectionTest, HeldNotesAreNamedWithTheirInversionAndGlowWhenNew)
{
    // C E G with C lowest is root-position C major. Its key string, "C|maj||0", ends with the
    // inversion.
    hold ({ 0, 4, 7 }, 0);
    EXPECT_EQ (picker.root, "C");
    EXPECT_EQ (picker.quality, "maj");
    EXPECT_EQ (picker.inversion, 0);
    EXPECT_EQ (picker.lastDetectionKey, "C|maj||0");
    const auto firstGlow = picker.flashStartMs;
    EXPECT_EQ (firstGlow, now);

    // Releasing clears the detection key but leaves the named chord in the picker.
    releaseAll();
    EXPECT_TRUE (picker.lastDetectionKey.isEmpty());
    EXPECT_EQ (picker.root, "C"); // the chord stays named

    // The clock moves 2 ms so a new glow's start can be told apart from the old one.
    now += 2;
    hold ({ 0, 4, 7 }, 4); // E, G and C with E lowest
    EXPECT_EQ (picker.inversion, 1);
    EXPECT_EQ (picker.inversionButton.getButtonText(), "Inv 1");
    EXPECT_EQ (picker.lastDetectionKey, "C|maj||1");
    EXPECT_GT (picker.flashStartMs, firstGlow);

    // The same chord again after letting go glows again.
    releaseAll();
    // Because releasing cleared the key, the same chord counts as new and starts a fresh glow.
    const auto secondGlow = picker.flashStartMs;
    now += 2;
    hold ({ 0, 4, 7 }, 4);
    EXPECT_GT (picker.flashStartMs, secondGlow);
    // Detection never auditions.
    EXPECT_TRUE (auditioned.empty());
}

TEST_F (ChordPickerDetectionTest, OneNoteOrNoChordKeepsThePickerChord)
{
    picker.selectRoot ("D");
    picker.selectQuality ("min7");

    // A single note is not a chord, so the picker's D min7 stays.
    hold ({ 2 }, 2);
    EXPECT_EQ (picker.root, "D");
    EXPECT_EQ (picker.quality, "min7");

    const std::vector<int> noChord { 0, 1 }; // a semitone is in no chord of the list
    ASSERT_TRUE (MusicTheory::detectChord (noChord, 0).root.isEmpty());
    hold (noChord, 0);
    EXPECT_EQ (picker.root, "D");
    EXPECT_EQ (picker.quality, "min7");
    // A failed detection leaves the key empty and the chord unchanged.
    EXPECT_TRUE (picker.lastDetectionKey.isEmpty());
}

TEST_F (ChordPickerDetectionTest, DetectionRespellsForTheKeyAndClearsWhatTheHeldChordIsNot)
{
    // Loads a Dorian suggestion with a raised octave and a lower structure, so that detection can
    // be seen clearing all of them.
    setKey ("F", "major");
    ChordSuggestion s;
    s.root = "D";
    s.quality = "min";
    s.display = "Dm";
    s.category = "dorian";
    s.type = "modal";
    picker.loadSuggestion (s);
    picker.shiftOctave (+1);
    picker.applyLowerStructure ({ "E" });

    hold ({ 10, 2, 5 }, 10); // Bb D F
    EXPECT_EQ (picker.root, "Bb");
    // In F major the Bb root is spelled flat, and the flat preference follows it.
    EXPECT_TRUE (picker.preferFlats);
    EXPECT_EQ (picker.octave, 0);
    EXPECT_FALSE (picker.stackedChord.has_value());
    EXPECT_TRUE (picker.bass.isEmpty());
    EXPECT_TRUE (picker.type.isEmpty());
    EXPECT_TRUE (picker.modeLabel.isEmpty());
    EXPECT_TRUE (picker.lowerPitchClasses.isEmpty());
    EXPECT_EQ (picker.previewLabel.getText(), "Bb");
}

TEST_F (ChordPickerDetectionTest, OnlyNewHeldNotesAreDetectedAgain)
{
    // The user changes the root while C E G is still held.
    hold ({ 0, 4, 7 }, 0);
    picker.selectRoot ("G"); // the user edits while still holding the chord

    state.addChord (chordOf ("F", "maj")); // any other change of the document
    deliver();
    // An unrelated document change with the same held notes does not detect again, so the user's G
    // stays.
    EXPECT_EQ (picker.root, "G");

    // Adding Bb makes a new set of held notes, which is detected as C7.
    hold ({ 0, 4, 7, 10 }, 0);
    EXPECT_EQ (picker.root, "C");
    EXPECT_EQ (picker.quality, "7");
}

TEST_F (ChordPickerDetectionTest, NothingIsDetectedWhileMidiListenIsOff)
{
    // With listening off, holding D F# A leaves the default C.
    state.midiListenEnabled = false;
    hold ({ 2, 6, 9 }, 2);
    EXPECT_EQ (picker.root, "C");

    // Switched on again while the same notes are held: they are named now.
    state.midiListenEnabled = true;
    // Turning listening back on and delivering names the notes that are still held.
    state.sendChangeMessage();
    deliver();
    EXPECT_EQ (picker.root, "D");
}

TEST_F (ChordPickerDetectionTest, DetectionInEditModeStaysInEditModeAndWritesNothing)
{
    const auto edited = editChordAt (1, chordOf ("A", "min"));
    const auto undoDepth = state.undoStack.size();

    // G B D with B lowest is G in first inversion.
    hold ({ 7, 11, 2 }, 11);

    EXPECT_EQ (picker.root, "G");
    EXPECT_EQ (picker.inversion, 1);
    EXPECT_EQ (picker.editingChordId, edited.id);
    // The stored chord and the undo stack are untouched: detection only changes the picker.
    EXPECT_EQ (state.progression[1].root, "A");
    EXPECT_EQ (state.progression[1].inversion, 0);
    EXPECT_EQ (state.undoStack.size(), undoDepth);
}

TEST_F (ChordPickerDetectionTest, TheGlowRisesHoldsFadesAndStops)
{
    struct Case
    {
        juce::uint32 ms;
        float level;
    };
    // The level rises linearly over 120 ms, stays at 1 until 620 ms, then falls linearly over 1200
    // ms to 0 at 1820 ms. At 1220 ms, for example, it is 1 - 600/1200 = 0.5.
    const Case cases[] = { { 0, 0.0f },     { 60, 0.5f },  { 119, 119.0f / 120.0f }, { 120, 1.0f }, { 400, 1.0f },
                           { 619, 1.0f },   { 620, 1.0f }, { 1220, 0.5f },  { 1819, 1.0f / 1200.0f },
                           { 1820, 0.0f },  { 60000, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.ms));
        EXPECT_NEAR (ChordPickerComponent::glowLevelAt (c.ms), c.level, 1.0e-6f);
    }

    // The animation's frames run on a timer; its level at each moment is
    // read from the clock, so the course is the same however late frames come.
    const auto start = now;
    // D F A is a new chord, so the glow starts at `now`.
    hold ({ 2, 5, 9 }, 2);
    EXPECT_EQ (picker.flashStartMs, start);
    EXPECT_TRUE (picker.glowIsRunning());

    const Case frames[] = { { 60, 0.5f }, { 120, 1.0f }, { 619, 1.0f }, { 1220, 0.5f }, { 1819, 1.0f / 1200.0f }, { 1820, 0.0f } };
    for (const auto& f : frames)
    {
        SCOPED_TRACE (static_cast<int> (f.ms));
        // Moves the clock to the frame's moment; the timer frame reads it to compute the level.
        now = start + f.ms;
        picker.flashLevel = -1.0f; // no frame has run at this moment yet
        // Waits for a timer frame to overwrite the -1 marker.
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return picker.flashLevel >= 0.0f; }));
        EXPECT_NEAR (picker.flashLevel, f.level, 1.0e-6f);
    }
    // Reaching level 0 at 1820 ms ends the animation.
    EXPECT_FALSE (picker.glowIsRunning()) << "the last frame stops the animation";
}

//== Audition through the processor ===========================================

TEST_F (ChordPickerStateTest, AuditionsReachTheProcessorsPreviewPath)
{
    // A real processor prepared at 48 kHz with 512-sample blocks, and a picker whose audition
    // callback queues a preview on the engine.
    SorvaneAudioProcessor processor (Deliverable::plugin);
    processor.prepareToPlay (48000.0, 512);
    ChordPickerComponent wired (processor.state,
                                [&processor] (const Chord& c) { processor.engine.queueChordPreview (c, false); });

    wired.selectRoot ("D");
    wired.selectQuality ("min7");
    // The notes the engine should produce for D min7.
    const auto expected = PlaybackEngine::chordToMidiNotes (wired.currentChord(), false);

    // Zero audio channels: only the MIDI output of the block is checked.
    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);

    std::vector<int> played;
    // Gathers the note-on numbers. Both lists are sorted so that the order of events does not
    // matter.
    for (const auto meta : midi)
        if (meta.getMessage().isNoteOn())
            played.push_back (meta.getMessage().getNoteNumber());
    std::sort (played.begin(), played.end());
    auto sortedExpected = expected;
    std::sort (sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ (played, sortedExpected);
    // D min7 sounds four notes.
    EXPECT_EQ (played.size(), 4u);

    // Releases the processor prepared at the start of the test.
    processor.releaseResources();
}

} // namespace
} // namespace sorvane
