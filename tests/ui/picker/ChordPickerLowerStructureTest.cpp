/*
 * Tests the chord picker's lower structure, which stacks notes under the chosen chord. One ticked
 * note makes a "hybrid" slash chord spelled for the key. Notes that form a chord make a
 * "polychord" shown as upper " | " lower. Notes that form no chord put their lowest pitch class in
 * the bass. The fixture builds stored polychords and slash chords by hand so they can be loaded
 * for editing, and it reads the button's selected look from its colours and a borderWidth
 * property. The pop-up tests open a real call-out box with a fake mouse and pump the message loop
 * until the box appears or goes.
 */
#include "ui/picker/ChordPickerTestSupport.h"

#include "ui/picker/LowerStructurePopup.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

namespace sorvane
{
namespace
{

using test::chordOf;

// Adds a check of the lower-structure button's look and two builders for stacked chords to the
// shared picker fixture.
class ChordPickerLowerStructureTest : public test::ChordPickerTest
{
protected:
    // Selected means all three at once: the green fill, the green text colour and a "borderWidth"
    // property of exactly 1.5. If any one differs, the button reads as not selected.
    bool lowerStructureButtonSelected()
    {
        const auto& b = picker.lowerStructureButton;
        return b.findColour (juce::TextButton::buttonColourId) == Theme::accentGreenFill.get()
               && b.findColour (juce::TextButton::textColourOffId) == Theme::accentGreenText.get()
               && static_cast<double> (b.getProperties()["borderWidth"]) == 1.5;
    }

    // The root and quality hold the lower chord, while upperRoot and upperQuality hold the chord
    // above. The display joins the two formatted names without tensions, so polychord ("C", "maj",
    // "D", "maj") is expected to read "D | C".
    static Chord polychord (const juce::String& lowerRoot, const juce::String& lowerQuality,
                            const juce::String& upperRoot, const juce::String& upperQuality)
    {
        Chord chord (lowerRoot, lowerQuality, {},
                     MusicTheory::formatChord (upperRoot, upperQuality, {}) + " | "
                         + MusicTheory::formatChord (lowerRoot, lowerQuality, {}));
        chord.upperRoot = upperRoot;
        chord.upperQuality = upperQuality;
        chord.type = "polychord";
        return chord;
    }

    // The display is the formatted chord, a slash and the bass as given, so slashChord ("C",
    // "maj", "Bb") ends in "/Bb" whatever key is set.
    static Chord slashChord (const juce::String& root, const juce::String& quality, const juce::String& bass)
    {
        Chord chord (root, quality, {}, MusicTheory::formatChord (root, quality, {}) + "/" + bass);
        chord.bass = bass;
        chord.type = "hybrid";
        return chord;
    }
};

//== Applying the pop-up's selection ==========================================

TEST_F (ChordPickerLowerStructureTest, OneNoteMakesASlashChordSpelledForTheKey)
{
    // Each case gives the key, the one note ticked in the pop-up and how the bass must be spelled
    // in that key.
    struct Case
    {
        const char* keyRoot;
        const char* note;
        const char* expectedBass;
    };
    const Case cases[] = {
        { "C", "E", "E" },
        { "F", "A#", "Bb" }, // a key with flats spells the bass flat
        { "D", "A#", "A#" },
        { "F", "E", "E" },
    };

    // Inversion and octave are set before applying so that the chord's inversion 1 and octave 1
    // prove both carry over. The audition list is cleared so that the empty check proves applying
    // plays nothing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.keyRoot) + " major, " + c.note);
        setKey (c.keyRoot, "major");
        picker.reset();
        picker.cycleInversion();
        picker.shiftOctave (+1);
        auditioned.clear();

        // A single note is taken as a bass under the current C major chord.
        picker.applyLowerStructure ({ c.note });

        ASSERT_TRUE (picker.stackedChord.has_value());
        const auto& chord = *picker.stackedChord;
        EXPECT_EQ (chord.display, juce::String ("C/") + c.expectedBass);
        EXPECT_EQ (chord.root, "C");
        EXPECT_EQ (chord.quality, "maj");
        EXPECT_EQ (chord.bass, c.expectedBass);
        EXPECT_EQ (chord.type, "hybrid");
        EXPECT_EQ (chord.inversion, 1);
        EXPECT_EQ (chord.octave, 1);
        EXPECT_EQ (picker.bass, c.expectedBass);
        EXPECT_EQ (picker.type, "hybrid");
        // The ticked note is kept as ticked (A#), even where the bass is spelled Bb.
        EXPECT_EQ (picker.lowerPitchClasses, juce::StringArray (c.note));
        EXPECT_EQ (picker.previewLabel.getText(), chord.display);
        EXPECT_TRUE (lowerStructureButtonSelected());
        EXPECT_TRUE (auditioned.empty());
        EXPECT_EQ (state.progression.size(), 2u);
    }
}

// D major with a 9 goes over E, G and C, which are detected as C major even though E is listed
// first.
TEST_F (ChordPickerLowerStructureTest, AChordBelowMakesAPolychordNamedUpperOverLower)
{
    setKey ("C", "major");
    picker.selectRoot ("D");
    picker.toggleExtension ("9");
    picker.applyLowerStructure ({ "E", "G", "C" });

    ASSERT_TRUE (picker.stackedChord.has_value());
    const auto& chord = *picker.stackedChord;
    EXPECT_EQ (chord.root, "C");
    EXPECT_EQ (chord.quality, "maj");
    EXPECT_EQ (chord.upperRoot, "D");
    EXPECT_EQ (chord.upperQuality, "maj");
    EXPECT_TRUE (chord.extensions.isEmpty()); // neither chord's tensions enter
    EXPECT_TRUE (chord.bass.isEmpty());
    EXPECT_EQ (chord.display, "D | C");
    EXPECT_EQ (chord.type, "polychord");
    EXPECT_EQ (picker.root, "D");
    EXPECT_TRUE (picker.bass.isEmpty());
    EXPECT_EQ (picker.type, "polychord");
    EXPECT_EQ (picker.previewLabel.getText(), "D | C");
    EXPECT_TRUE (lowerStructureButtonSelected());

    // In a key with flats a sharp lower root is spelled flat.
    setKey ("F", "major");
    // The lower A#, D and F are detected as A# major, which is named Bb in F major, while the
    // upper chord stays C.
    picker.reset();
    picker.applyLowerStructure ({ "A#", "D", "F" });
    ASSERT_TRUE (picker.stackedChord.has_value());
    EXPECT_EQ (picker.stackedChord->root, "Bb");
    EXPECT_EQ (picker.stackedChord->display, "C | Bb");
}

TEST_F (ChordPickerLowerStructureTest, NotesThatFormNoChordPutTheLowestPitchClassInTheBass)
{
    // C# and C form no chord, and the next line checks that detectChord finds no root for them, so
    // the test really takes the fallback path.
    const juce::StringArray noChord { "C#", "C" }; // a semitone is no chord
    std::vector<int> pcs;
    for (const auto& n : noChord)
        pcs.push_back (MusicTheory::noteIndex (n));
    ASSERT_TRUE (MusicTheory::detectChord (pcs, 0).root.isEmpty());

    picker.selectRoot ("D");
    picker.toggleExtension ("9");
    picker.applyLowerStructure (noChord);

    ASSERT_TRUE (picker.stackedChord.has_value());
    // C is pitch class 0 and C# is 1, so C goes in the bass even though C# was ticked first.
    EXPECT_EQ (picker.stackedChord->bass, "C");
    EXPECT_EQ (picker.stackedChord->type, "hybrid");
    // Unlike a polychord, the fallback slash chord keeps the upper chord's 9.
    EXPECT_EQ (picker.stackedChord->extensions, juce::StringArray ("9"));
    EXPECT_EQ (picker.stackedChord->display, MusicTheory::formatChord ("D", "maj", { "9" }) + "/C");
    EXPECT_EQ (picker.bass, "C");
    EXPECT_EQ (picker.lowerPitchClasses, noChord);
}

TEST_F (ChordPickerLowerStructureTest, NothingTickedRestoresTheUpperChord)
{
    struct Case
    {
        const char* label;
        Chord loaded;
        const char* root;
        const char* quality;
        juce::StringArray extensions;
    };
    // Loading a polychord fills the picker with the lower root and upper tensions (see the loading
    // test). Clearing must instead bring back the upper chord, D maj, with no tensions. A loaded
    // slash chord brings back its own C maj7.
    const Case cases[] = {
        { "polychord", polychord ("C", "maj", "D", "maj"), "D", "maj", {} },
        { "slash chord", slashChord ("C", "maj7", "E"), "C", "maj7", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        picker.reset();
        picker.loadChordForEditing (c.loaded);
        // An empty selection removes the lower structure.
        picker.applyLowerStructure ({});

        EXPECT_EQ (picker.root, c.root);
        EXPECT_EQ (picker.quality, c.quality);
        EXPECT_EQ (picker.extensions, c.extensions);
        EXPECT_FALSE (picker.stackedChord.has_value());
        EXPECT_TRUE (picker.bass.isEmpty());
        EXPECT_TRUE (picker.type.isEmpty());
        EXPECT_FALSE (lowerStructureButtonSelected());
        EXPECT_EQ (picker.previewLabel.getText(), MusicTheory::formatChord (c.root, c.quality, c.extensions));
    }

    // A slash chord made here keeps its tensions when the bass goes.
    picker.reset();
    // C7 with a 13 over E, then cleared, must show C7 with its 13 again.
    picker.selectQuality ("7");
    picker.toggleExtension ("13");
    picker.applyLowerStructure ({ "E" });
    picker.applyLowerStructure ({});
    EXPECT_EQ (picker.previewLabel.getText(), MusicTheory::formatChord ("C", "7", { "13" }));
}

// The second selection goes under D, the upper chord of "D | C", so F# gives D/F# and not C/F#.
TEST_F (ChordPickerLowerStructureTest, ANewSelectionStacksOnTheUpperChordOfTheLastOne)
{
    picker.selectRoot ("D");
    picker.applyLowerStructure ({ "C", "E", "G" });
    picker.applyLowerStructure ({ "F#" }); // D | C, then only F# below D

    ASSERT_TRUE (picker.stackedChord.has_value());
    EXPECT_EQ (picker.stackedChord->display, "D/F#");
    EXPECT_EQ (picker.stackedChord->root, "D");
    EXPECT_TRUE (picker.stackedChord->upperRoot.isEmpty());

    // A, C and E are then detected as A minor under the same D major.
    picker.applyLowerStructure ({ "A", "C", "E" });
    EXPECT_EQ (picker.stackedChord->display, MusicTheory::formatChord ("D", "maj", {}) + " | " + MusicTheory::formatChord ("A", "min", {}));
}

//== Loading stacked chords ===================================================

TEST_F (ChordPickerLowerStructureTest, StackedChordsLoadAsALowerRootWithTheUpperTonesAsTensions)
{
    // Each case gives the stored chord, the root, quality and tensions the picker must show, and
    // the ticked lower notes. The upper chord's tones are read as tensions over the lower root.
    // For "D | C", D, F# and A over C are the 9, #11 and 13. For "Db | C", Db, F and Ab are the
    // b9, 11 and b13. A slash chord's bass becomes the root with an empty quality, so C/E reads as
    // E with C as b13 and G as #9. Lower notes are kept as sharps: Bb becomes "A#" and Ab becomes
    // "G#".
    struct Case
    {
        const char* label;
        Chord chord;
        const char* root;
        const char* quality;
        juce::StringArray extensions;
        juce::StringArray lowerPitchClasses;
    };
    const Case cases[] = {
        { "D | C", polychord ("C", "maj", "D", "maj"), "C", "maj", { "9", "#11", "13" }, { "C", "E", "G" } },
        { "C/E", slashChord ("C", "maj", "E"), "E", "", { "b13", "#9" }, { "E" } },
        { "C/Bb", slashChord ("C", "maj", "Bb"), "Bb", "", { "9", "#11", "13" }, { "A#" } },
        { "Ab | Fm", polychord ("F", "min", "Ab", "maj"), "F", "min", {}, { "F", "G#", "C" } }, // Ab and C are Fm's own
        { "Db | C", polychord ("C", "maj", "Db", "maj"), "C", "maj", { "b9", "11", "b13" }, { "C", "E", "G" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        picker.reset();
        auto chord = c.chord;
        // Inversion, octave and numeral are set so the load can be checked to keep them. The
        // octave of -3 is expected back as -2.
        chord.inversion = 1;
        chord.octave = -3;
        chord.numeral = "x";
        picker.loadChordForEditing (chord);

        EXPECT_EQ (picker.root, c.root);
        EXPECT_EQ (picker.quality, c.quality);
        EXPECT_EQ (picker.extensions, c.extensions);
        EXPECT_EQ (picker.lowerPitchClasses, c.lowerPitchClasses);
        EXPECT_EQ (picker.inversion, 1);
        EXPECT_EQ (picker.octave, -2);
        EXPECT_EQ (picker.type, chord.type);
        EXPECT_EQ (picker.numeral, "x");
        EXPECT_EQ (picker.bass, chord.bass);
        ASSERT_TRUE (picker.stackedChord.has_value());
        EXPECT_EQ (picker.stackedChord->id, chord.id);
        EXPECT_EQ (picker.previewLabel.getText(), chord.display);
        EXPECT_EQ (picker.editingChordId, chord.id);
        // A loaded chord puts the picker in edit mode, so the add button saves rather than adds.
        EXPECT_EQ (picker.addButton.getButtonText(), "Save Chord in Progression");
        EXPECT_TRUE (lowerStructureButtonSelected());
    }
    // Loading plays nothing.
    EXPECT_TRUE (auditioned.empty());
}

TEST_F (ChordPickerLowerStructureTest, AStackedChordIsPlayedInvertedShiftedAndSavedWhole)
{
    // Slot 1 is marked for replacing, and deliver lets the picker see that change, so the edits
    // below write straight into progression[1].
    const auto edited = polychord ("C", "maj", "D", "maj");
    state.progression[1] = edited;
    state.setReplaceIndex (1);
    picker.loadChordForEditing (edited);
    deliver();

    // Inversions step through the upper triad's three, so three cycles wrap 0→1→2→0 and the fourth
    // gives 1.
    picker.cycleInversion(); // the upper triad's inversions
    picker.cycleInversion();
    picker.cycleInversion();
    EXPECT_EQ (picker.stackedChord->inversion, 0);
    picker.cycleInversion();
    picker.shiftOctave (+1);

    EXPECT_EQ (picker.stackedChord->inversion, 1);
    EXPECT_EQ (picker.stackedChord->octave, 1);
    EXPECT_EQ (state.progression[1].inversion, 1);
    EXPECT_EQ (state.progression[1].octave, 1);
    ASSERT_FALSE (auditioned.empty());
    EXPECT_EQ (auditioned.back().upperRoot, "D");
    EXPECT_EQ (auditioned.back().octave, 1);

    // New lower notes and a commit must keep the chord's id, its upper D, its inversion and its
    // octave, and change only the lower chord to A minor.
    picker.applyLowerStructure ({ "A", "C", "E" });
    picker.commitChord();
    const auto& saved = state.progression[1];
    EXPECT_EQ (saved.id, edited.id);
    EXPECT_EQ (saved.root, "A");
    EXPECT_EQ (saved.quality, "min");
    EXPECT_EQ (saved.upperRoot, "D");
    EXPECT_EQ (saved.inversion, 1);
    EXPECT_EQ (saved.octave, 1);
    EXPECT_EQ (saved.type, "polychord");
}

TEST_F (ChordPickerLowerStructureTest, AStackedSuggestionLoadsAsAStackedChord)
{
    ChordSuggestion s;
    s.root = "C";
    s.quality = "maj";
    s.display = "D | C";
    s.upperRoot = "D";
    s.upperQuality = "maj";
    s.type = "polychord";
    s.category = "polychord";
    picker.loadSuggestion (s);

    ASSERT_TRUE (picker.stackedChord.has_value());
    EXPECT_EQ (picker.previewLabel.getText(), "D | C");
    // The tensions are D major's tones over the lower C, as for a loaded "D | C".
    EXPECT_EQ (picker.extensions, juce::StringArray ({ "9", "#11", "13" }));
    EXPECT_TRUE (lowerStructureButtonSelected());
    // A suggestion is not an edit, so the commit appends it to the end of the progression and then
    // clears the stacked chord.
    EXPECT_FALSE (picker.editingChordId.has_value());

    picker.commitChord();
    EXPECT_EQ (state.progression.back().display, "D | C");
    EXPECT_EQ (state.progression.back().upperRoot, "D");
    EXPECT_FALSE (picker.stackedChord.has_value());
}

TEST_F (ChordPickerLowerStructureTest, GridClicksDropTheLowerStructure)
{
    // A click on the root, the quality or a tension must each drop the G below and unselect the
    // button.
    const std::function<void (ChordPickerComponent&)> clicks[] = {
        [] (ChordPickerComponent& p) { p.selectRoot ("E"); },
        [] (ChordPickerComponent& p) { p.selectQuality ("min"); },
        [] (ChordPickerComponent& p) { p.toggleExtension ("9"); },
    };
    for (const auto& click : clicks)
    {
        picker.reset();
        picker.applyLowerStructure ({ "G" });
        ASSERT_TRUE (lowerStructureButtonSelected());
        click (picker);
        EXPECT_FALSE (picker.stackedChord.has_value());
        EXPECT_TRUE (picker.lowerPitchClasses.isEmpty());
        EXPECT_TRUE (picker.bass.isEmpty());
        EXPECT_FALSE (lowerStructureButtonSelected());
    }
}

TEST_F (ChordPickerLowerStructureTest, TheSpellingButtonKeepsAStackedChordsNameTrue)
{
    struct Case
    {
        const char* label;
        std::function<void (ChordPickerComponent&)> setUp;
        const char* pickerRoot;
        const char* root;
        const char* upperRoot;
        const char* bass;
    };
    // Each case says which name the spelling button turns. Loaded polychord: picker root C#
    // becomes Db, and the chord's lower root follows. Loaded slash chord: the picker root is the
    // bass Bb, which becomes A#, while the chord root stays C. Slash chord made here: the upper F#
    // becomes Gb, and the bass A# and the 9 stay. Polychord made here: the upper F# becomes Gb
    // over an unchanged E.
    const Case cases[] = {
        { "polychord loaded: its lower root",
          [] (ChordPickerComponent& p) { p.loadChordForEditing (polychord ("C#", "min", "E", "maj")); },
          "Db", "Db", "E", "" },
        { "slash chord loaded: its bass",
          [] (ChordPickerComponent& p) { p.loadChordForEditing (slashChord ("C", "maj", "Bb")); },
          "A#", "C", "", "A#" },
        { "slash chord made here: the upper root, tensions kept",
          [] (ChordPickerComponent& p)
          {
              p.selectRoot ("F#");
              p.toggleExtension ("9");
              p.applyLowerStructure ({ "A#" });
          },
          "Gb", "Gb", "", "A#" },
        { "polychord made here: its upper root",
          [] (ChordPickerComponent& p)
          {
              p.selectRoot ("F#");
              p.applyLowerStructure ({ "E", "G#", "B" });
          },
          "Gb", "E", "Gb", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        picker.reset();
        c.setUp (picker);
        picker.toggleEnharmonic();

        EXPECT_EQ (picker.root, c.pickerRoot);
        ASSERT_TRUE (picker.stackedChord.has_value());
        const auto& s = *picker.stackedChord;
        EXPECT_EQ (s.root, c.root);
        EXPECT_EQ (s.upperRoot, c.upperRoot);
        EXPECT_EQ (s.bass, c.bass);
        EXPECT_EQ (picker.bass, c.bass);

        // The name matches the fields, tensions included.
        const auto fromFields = s.upperRoot.isNotEmpty()
                                    ? MusicTheory::formatChord (s.upperRoot, s.upperQuality, {}) + " | "
                                          + MusicTheory::formatChord (s.root, s.quality, {})
                                    : MusicTheory::formatChord (s.root, s.quality, s.extensions) + "/" + s.bass;
        // The stored display and the label must both be rebuilt from the respelled fields, not
        // left with the old name.
        EXPECT_EQ (s.display, fromFields);
        EXPECT_EQ (picker.previewLabel.getText(), fromFields);
    }
}

//== The pop-up in its call-out box ===========================================

class ChordPickerPopupTest : public ChordPickerLowerStructureTest
{
protected:
    /** Opens the pop-up from the picker in a window on the display and waits
        for its box. */
    LowerStructurePopup* open (test::TestWindow& window, ChordPickerComponent& shown)
    {
        // The click is posted to the button, and the call-out box appears only after the message
        // loop has run, so the loop is pumped until the pop-up can be found.
        test::FakeMouse mouse;
        mouse.click (shown.lowerStructureButton, { 5.0f, 5.0f });
        LowerStructurePopup* popup = nullptr;
        test::runMessageLoopUntil ([&]
        {
            popup = findPopup (window);
            return popup != nullptr;
        });
        return popup;
    }

    static juce::CallOutBox* findBox (juce::Component& window) { return test::childOfType<juce::CallOutBox> (window); }

    static LowerStructurePopup* findPopup (juce::Component& window)
    {
        return test::callOutContentIn<LowerStructurePopup> (window);
    }

    // Pumps the loop until no call-out box is left in the window and returns what
    // runMessageLoopUntil reports.
    static bool closes (juce::Component& window)
    {
        return test::runMessageLoopUntil ([&] { return findBox (window) == nullptr; });
    }
};

TEST_F (ChordPickerPopupTest, DoneAppliesTheTickedNotesAndTheBoxReopensWithThem)
{
    test::TestWindow window (640, 430);
    const test::OnDesktop onDesktop (window);
    // The picker fills the bottom 266 px of a 640-wide window, half the 1280 the pop-up is drawn
    // for.
    auto& shown = window.add (std::make_unique<ChordPickerComponent> (state, nullptr), { 0, 164, 640, 266 });

    auto* popup = open (window, shown);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getTransform(), juce::AffineTransform::scale (0.5f)); // 640 / 1280
    EXPECT_TRUE (popup->selected.isEmpty());

    test::FakeMouse mouse;
    mouse.click (*popup->noteButtons[4], { 3.0f, 3.0f }); // E
    mouse.click (popup->doneButton, { 3.0f, 3.0f });
    // Done applies at once: the ticked E turns the starting C into C/E.
    EXPECT_EQ (shown.previewLabel.getText(), "C/E");
    EXPECT_TRUE (closes (window));

    // Opened again, the pop-up starts with the notes last applied.
    popup = open (window, shown);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->selected, juce::StringArray ("E"));
    // The box is dismissed directly so the window closes clean before the next check.
    popup->findParentComponentOfClass<juce::CallOutBox>()->dismiss();
    EXPECT_TRUE (closes (window));
}

TEST_F (ChordPickerPopupTest, ClearThenAClickOutsideChangesNothing)
{
    test::TestWindow window (1280, 860);
    const test::OnDesktop onDesktop (window);
    auto& shown = window.add (std::make_unique<ChordPickerComponent> (state, nullptr), { 0, 594, 1280, 266 });
    shown.selectRoot ("D");
    shown.applyLowerStructure ({ "C", "E", "G" });
    const auto before = *shown.stackedChord;

    auto* popup = open (window, shown);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->selected, juce::StringArray ({ "C", "E", "G" }));

    test::FakeMouse mouse;
    // Clear changes only the pop-up's own ticks, and nothing reaches the picker without Done.
    mouse.click (popup->clearButton, { 3.0f, 3.0f });
    EXPECT_TRUE (popup->selected.isEmpty());

    auto* box = findBox (window);
    ASSERT_NE (box, nullptr);
    box->inputAttemptWhenModal(); // what a click outside the box does
    EXPECT_TRUE (closes (window));

    // Closing without Done leaves the picker's notes, chord and label as they were before the
    // pop-up opened.
    EXPECT_EQ (shown.lowerPitchClasses, juce::StringArray ({ "C", "E", "G" }));
    ASSERT_TRUE (shown.stackedChord.has_value());
    EXPECT_EQ (shown.stackedChord->display, before.display);
    EXPECT_EQ (shown.previewLabel.getText(), "D | C");
}

TEST_F (ChordPickerPopupTest, APickerGoneBeforeDoneIsLeftAlone)
{
    test::TestWindow window (1280, 860);
    const test::OnDesktop onDesktop (window);
    auto picked = std::make_unique<ChordPickerComponent> (state, nullptr);
    auto& shown = window.add (std::move (picked), { 0, 594, 1280, 266 });

    auto* popup = open (window, shown);
    ASSERT_NE (popup, nullptr);
    // The picker is taken out of the window before it is deleted, and the pop-up stays open with
    // no picker behind it.
    window.removeChildComponent (&shown);
    delete &shown;

    test::FakeMouse mouse;
    mouse.click (*popup->noteButtons[0], { 3.0f, 3.0f });
    // Done with no picker left must still close the box.
    mouse.click (popup->doneButton, { 3.0f, 3.0f });
    EXPECT_TRUE (closes (window));
}

} // namespace
} // namespace sorvane
