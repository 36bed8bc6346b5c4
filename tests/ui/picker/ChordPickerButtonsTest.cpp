/*
 * Tests the chord picker's three button grids (roots, qualities and tensions), its keyboard
 * navigation and tab order, and its rules for combining qualities and toggling tensions. It also
 * covers the header buttons' texts, states and theme colours, the layout at a wide and a narrow
 * width, and painted pixels in both themes. The fixture base supplies the picker, the app state,
 * setKey and the `auditioned` list that collects each chord the picker plays. Most tests set the
 * picker's state directly or click with a fake mouse, then read the public fields back.
 */
#include "ui/picker/ChordPickerTestSupport.h"
#include "ui/controls/RovingFocus.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/TestWindow.h"

#include <stdexcept>

namespace sorvane
{
namespace
{

using test::chordOf;

// Adds lookups of quality and tension buttons by id that throw when the id is absent, so a missing
// button fails the test with its id named, not with a null dereference.
class ChordPickerButtonsTest : public test::ChordPickerTest
{
protected:
    ChordPickerComponent::QualityButton& qualityButton (const juce::String& id)
    {
        for (auto* b : picker.qualityButtons)
            if (b->id == id)
                return *b;
        throw std::runtime_error ("no quality button " + id.toStdString());
    }

    ChordPickerComponent::ExtensionButton& extensionButton (const juce::String& id)
    {
        for (auto* b : picker.extensionButtons)
            if (b->id == id)
                return *b;
        throw std::runtime_error ("no tension button " + id.toStdString());
    }

    test::FakeMouse mouse;
};

//== The grids ================================================================

TEST_F (ChordPickerButtonsTest, TheGridsHoldEveryRootQualityAndTensionInOrder)
{
    // Twelve roots in chromatic order from C, spelled with sharps while flats are not preferred,
    // so index 10 is A#.
    ASSERT_EQ (picker.rootButtons.size(), 12);
    EXPECT_EQ (picker.rootButtons[0]->name, "C");
    EXPECT_EQ (picker.rootButtons[10]->name, "A#");

    // The exact order of the quality grid; index 12 is it6, whose label "It+6" differs from its
    // id.
    const juce::StringArray qualityIds { "maj", "min", "7", "maj7", "min7", "sus4", "sus2", "6",
                                         "aug", "dim", "m7b5", "dim7", "it6", "fr6", "ger6" };
    ASSERT_EQ (picker.qualityButtons.size(), qualityIds.size());
    for (int i = 0; i < qualityIds.size(); ++i)
        EXPECT_EQ (picker.qualityButtons[i]->id, qualityIds[i]);
    EXPECT_EQ (picker.qualityButtons[12]->label, "It+6");

    // Tensions grouped by degree: the ninths, then the elevenths, then the thirteenths.
    const juce::StringArray tensionIds { "9", "b9", "#9", "11", "#11", "13", "b13" };
    ASSERT_EQ (picker.extensionButtons.size(), tensionIds.size());
    for (int i = 0; i < tensionIds.size(); ++i)
        EXPECT_EQ (picker.extensionButtons[i]->id, tensionIds[i]);
    // The b9 tile shows a UTF-8 label, not its id text.
    EXPECT_EQ (picker.extensionButtons[1]->label, juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xad" "9")));
}

TEST_F (ChordPickerButtonsTest, EachGridIsOneTabStopWalkedByArrowsAndPressedByReturn)
{
    const auto right = juce::KeyPress (juce::KeyPress::rightKey), left = juce::KeyPress (juce::KeyPress::leftKey);
    const auto down = juce::KeyPress (juce::KeyPress::downKey), ret = juce::KeyPress (juce::KeyPress::returnKey);
    // Indices of the tiles that want keyboard focus; a roving grid must have exactly one.
    const auto tabStops = [] (const juce::Array<juce::Component*>& tiles)
    {
        juce::Array<int> stops;
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i]->getWantsKeyboardFocus())
                stops.add (i);
        return stops;
    };
    const auto roots = RovingFocus::tilesOf (picker.rootButtons);
    const auto qualities = RovingFocus::tilesOf (picker.qualityButtons);
    const auto tensions = RovingFocus::tilesOf (picker.extensionButtons);
    for (const auto* tiles : { &roots, &qualities, &tensions })
    {
        // Every grid starts with its first tile as the only stop, and every tile can still draw a
        // focus outline.
        EXPECT_EQ (tabStops (*tiles), juce::Array<int> { 0 }) << "Tab enters each grid at its first tile";
        for (auto* tile : *tiles)
            EXPECT_TRUE (tile->hasFocusOutline());
    }

    // Left from the first root wraps to B; Right and Down step on; Return picks.
    EXPECT_TRUE (picker.rootButtons[0]->keyPressed (left));
    EXPECT_EQ (tabStops (roots), juce::Array<int> { 11 }) << "Tab comes back to the tile last moved to";
    EXPECT_TRUE (picker.rootButtons[11]->keyPressed (right));
    EXPECT_TRUE (picker.rootButtons[0]->keyPressed (down));
    EXPECT_TRUE (picker.rootButtons[1]->keyPressed (right));
    EXPECT_EQ (tabStops (roots), juce::Array<int> { 2 });
    EXPECT_TRUE (picker.rootButtons[2]->keyPressed (ret));
    EXPECT_EQ (picker.root, "D");

    // Index 4 of the quality grid is min7, so Return there selects it, just as a click would.
    EXPECT_TRUE (picker.qualityButtons[4]->keyPressed (ret));
    EXPECT_EQ (picker.quality, "min7");
    EXPECT_TRUE (extensionButton ("9").keyPressed (ret));
    EXPECT_EQ (picker.extensions, juce::StringArray { "9" });
    EXPECT_TRUE (extensionButton ("9").keyPressed (ret));
    EXPECT_TRUE (picker.extensions.isEmpty()) << "Return toggles a tension as a click does";

    // Keys the tiles do not use stay with the window (Space, Delete, Ctrl+arrows).
    EXPECT_FALSE (picker.rootButtons[2]->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (picker.rootButtons[2]->keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier, 0)));
}

// Lists the focus stops in the order the window's traverser visits them. The test checks that the
// order stays "add root quality tension lower" even after the stops move to tiles placed further
// down or to the right. The add button sits at the right of the header yet still comes first.
TEST_F (ChordPickerButtonsTest, TheTabOrderStaysInReadingOrderWhicheverTilesHoldTheStops)
{
    test::TestWindow window (1280, 860);
    window.addAndMakeVisible (picker);
    picker.setBounds (0, 0, 1280, 300);
    // The window must be a keyboard focus container for its traverser to list the picker's
    // buttons.
    window.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // The stops by name, in the order Tab visits them.
    const auto order = [&]
    {
        juce::StringArray names;
        const auto traverser = window.createKeyboardFocusTraverser();
        for (auto* c : traverser->getAllComponents (&window))
        {
            // Each tile is named by its grid, so the string shows one word per grid, whichever
            // tile holds that grid's stop.
            if (picker.rootButtons.contains (dynamic_cast<ChordPickerComponent::RootButton*> (c)))
                names.add ("root");
            else if (picker.qualityButtons.contains (dynamic_cast<ChordPickerComponent::QualityButton*> (c)))
                names.add ("quality");
            else if (picker.extensionButtons.contains (dynamic_cast<ChordPickerComponent::ExtensionButton*> (c)))
                names.add ("tension");
            else if (c == &picker.addButton)
                names.add ("add");
            else if (c == &picker.lowerStructureButton)
                names.add ("lower");
        }
        return names.joinIntoString (" ");
    };
    const juce::String expected = "add root quality tension lower";
    EXPECT_EQ (order(), expected);

    // The stops moved to the last quality (the grid's lowest row) and the last
    // tension: the order is the same.
    const auto left = juce::KeyPress (juce::KeyPress::leftKey);
    // Left from the first tile wraps the quality stop to the last tile, in the grid's lowest row.
    picker.qualityButtons[0]->keyPressed (left);
    EXPECT_TRUE (picker.qualityButtons.getLast()->getWantsKeyboardFocus());
    EXPECT_EQ (order(), expected);
    picker.extensionButtons[0]->keyPressed (left);
    picker.rootButtons[0]->keyPressed (left);
    EXPECT_EQ (order(), expected);
    // The picker belongs to the fixture, so it is detached before this local window is destroyed.
    window.removeChildComponent (&picker);
}

// Four pairs combine into one quality: min and 6, min and maj7, aug and maj7, and 7 and dim, which
// gives 7b5. Clicking one part of a combined quality leaves the other part, so min6 plus min gives
// 6. Any other click replaces the current quality, including an empty one.
TEST_F (ChordPickerButtonsTest, QualitiesCombineAndComeApartByTheTable)
{
    struct Case
    {
        const char* current;
        const char* clicked;
        const char* expected;
    };
    const Case cases[] = {
        { "min6", "min", "6" },         { "min6", "6", "min" },         { "min", "6", "min6" },
        { "6", "min", "min6" },         { "minmaj7", "min", "maj7" },   { "minmaj7", "maj7", "min" },
        { "min", "maj7", "minmaj7" },   { "maj7", "min", "minmaj7" },   { "augmaj7", "aug", "maj7" },
        { "augmaj7", "maj7", "aug" },   { "aug", "maj7", "augmaj7" },   { "maj7", "aug", "augmaj7" },
        { "7b5", "7", "dim" },          { "7b5", "dim", "7" },          { "7", "dim", "7b5" },
        { "dim", "7", "7b5" },
        // Anything else takes the clicked quality, the same one included.
        { "maj", "min", "min" },        { "min6", "maj", "maj" },       { "min", "min", "min" },
        { "7b5", "7b5", "7b5" },        { "", "sus4", "sus4" },         { "min7", "6", "6" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " + " + c.clicked);
        EXPECT_EQ (ChordPickerComponent::combinedQuality (c.current, c.clicked), c.expected);
    }
}

// A combined quality lights both of its parts, and a plain quality lights only itself. The list
// follows the order of MusicTheory::qualities(), which is why augmaj7 lists maj7 before aug. An
// empty quality lights nothing.
TEST_F (ChordPickerButtonsTest, ACombinationShowsBothOfItsButtonsSelected)
{
    struct Case
    {
        const char* quality;
        juce::StringArray selected;
    };
    const Case cases[] = {
        { "maj", { "maj" } },         { "min6", { "min", "6" } },       { "minmaj7", { "min", "maj7" } },
        { "augmaj7", { "maj7", "aug" } }, { "7b5", { "7", "dim" } },   { "ger6", { "ger6" } },
        { "", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.quality);
        juce::StringArray shown;
        for (const auto& def : MusicTheory::qualities())
            if (ChordPickerComponent::qualityShowsSelected (def.id, c.quality))
                shown.add (def.id);
        EXPECT_EQ (shown, c.selected);
    }
}

// Sets up a D chord with a lower structure on F# and a non-zero inversion, then clears
// `auditioned` so only the quality clicks are counted.
TEST_F (ChordPickerButtonsTest, QualityClicksCombineClearTheLowerStructureAndPlay)
{
    picker.selectRoot ("D");
    picker.applyLowerStructure ({ "F#" });
    picker.cycleInversion();
    auditioned.clear();

    // min then 6 combine into min6. Each quality click drops the lower structure, its bass and
    // type, and the stored pitch classes, resets the inversion to 0 and plays the chord once, so
    // two clicks add two entries.
    mouse.click (qualityButton ("min"), { 5.0f, 5.0f });
    mouse.click (qualityButton ("6"), { 5.0f, 5.0f });

    EXPECT_EQ (picker.quality, "min6");
    EXPECT_TRUE (qualityButton ("min").isSelected());
    EXPECT_TRUE (qualityButton ("6").isSelected());
    EXPECT_FALSE (picker.stackedChord.has_value());
    EXPECT_TRUE (picker.bass.isEmpty());
    EXPECT_TRUE (picker.type.isEmpty());
    EXPECT_TRUE (picker.lowerPitchClasses.isEmpty());
    EXPECT_EQ (picker.inversion, 0);
    EXPECT_EQ (picker.previewLabel.getText(), MusicTheory::formatChord ("D", "min6", {}));
    ASSERT_EQ (auditioned.size(), 2u);
    EXPECT_EQ (auditioned.back().quality, "min6");

    // Clicking 6 while min6 is selected removes that part and leaves min.
    mouse.click (qualityButton ("6"), { 5.0f, 5.0f });
    EXPECT_EQ (picker.quality, "min");

    // Clicking the selected quality again still plays it.
    mouse.click (qualityButton ("min"), { 5.0f, 5.0f });
    EXPECT_EQ (picker.quality, "min");
    EXPECT_EQ (auditioned.size(), 4u);
}

// Each case starts from reset() and clicks tensions in turn. Within a group, a new tension
// replaces the old one: the three ninths, 11 and #11, and 13 and b13. Clicking a selected tension
// removes only that one. The stored list is always sorted ninth, eleventh, thirteenth, whatever
// the click order, and exactly the listed buttons show as selected.
TEST_F (ChordPickerButtonsTest, TensionsToggleWithinTheirGroupsAndKeepTheirOrder)
{
    struct Case
    {
        const char* label;
        std::vector<const char*> clicks;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "one ninth at a time", { "9", "b9" }, { "b9" } },
        { "named in order", { "#11", "9", "b13" }, { "9", "#11", "b13" } },
        { "flat nine before thirteen", { "13", "b9" }, { "b9", "13" } },
        { "a selected one comes off alone", { "9", "#11", "13", "#11" }, { "9", "13" } },
        { "eleventh replaces sharp eleven", { "#11", "b13", "11" }, { "11", "b13" } },
        { "thirteenths exclude each other", { "b13", "13" }, { "13" } },
        { "all groups", { "#9", "b13", "#11" }, { "#9", "#11", "b13" } },
        { "on and off", { "b9", "b9" }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        picker.reset();
        for (const auto* id : c.clicks)
            mouse.click (extensionButton (id), { 3.0f, 3.0f });
        EXPECT_EQ (picker.extensions, c.expected);
        for (const auto* b : picker.extensionButtons)
            EXPECT_EQ (b->isSelected(), c.expected.contains (b->id)) << b->id;
    }

    // Text outside the vocabulary sorts last and leaves the groups alone.
    EXPECT_EQ (ChordPickerComponent::withExtensionToggled ({ "add2", "13" }, "b9"), juce::StringArray ({ "b9", "13", "add2" }));
}

// Loads a modal suggestion, which sets type, numeral and the "dorian" category, then cycles the
// inversion so a later reset to 0 can be seen.
TEST_F (ChordPickerButtonsTest, ATensionClickKeepsTypeNumeralAndModeButDropsTheLowerStructure)
{
    ChordSuggestion s;
    s.root = "D";
    s.quality = "min7";
    s.display = "Dm7";
    s.category = "dorian";
    s.type = "modal";
    s.numeral = "ii7";
    picker.loadSuggestion (s);
    picker.cycleInversion();
    auditioned.clear();

    // A tension click keeps the suggestion's type and numeral and its mode label, shown as
    // "Dorian". It resets the inversion and plays the chord once.
    picker.toggleExtension ("9");
    EXPECT_EQ (picker.type, "modal");
    EXPECT_EQ (picker.numeral, "ii7");
    EXPECT_EQ (picker.modeLabel, "Dorian");
    EXPECT_EQ (picker.inversion, 0);
    EXPECT_EQ (auditioned.size(), 1u);

    // After a lower structure on G, a tension click clears that structure. The preview shows the
    // chord with both tensions and the mode in parentheses.
    picker.applyLowerStructure ({ "G" });
    picker.toggleExtension ("11");
    EXPECT_TRUE (picker.bass.isEmpty());
    EXPECT_FALSE (picker.stackedChord.has_value());
    EXPECT_TRUE (picker.lowerPitchClasses.isEmpty());
    EXPECT_EQ (picker.previewLabel.getText(), MusicTheory::formatChord ("D", "min7", { "9", "11" }) + " (Dorian)");
}

TEST_F (ChordPickerButtonsTest, BlackKeysShowAndEnterFlatsWhileFlatsArePreferred)
{
    // Index 10 is A#; choosing a black key does not switch the picker to flats.
    mouse.click (*picker.rootButtons[10], { 4.0f, 4.0f }); // A#
    EXPECT_EQ (picker.root, "A#");
    EXPECT_FALSE (picker.preferFlats);

    // Once flats are preferred, every black key shows its flat name, and a click on index 3 stores
    // the root as Eb.
    picker.toggleEnharmonic();
    ASSERT_TRUE (picker.preferFlats);
    const juce::StringArray shown { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (picker.rootButtons[i]->shownName(), shown[i]);

    mouse.click (*picker.rootButtons[3], { 4.0f, 4.0f });
    EXPECT_EQ (picker.root, "Eb");
    EXPECT_TRUE (picker.rootButtons[3]->isSelected());
    EXPECT_EQ (auditioned.back().root, "Eb");

    // Selected whichever spelling the root holds.
    picker.root = "D#";
    EXPECT_TRUE (picker.rootButtons[3]->isSelected());
    picker.root = "E";
    EXPECT_FALSE (picker.rootButtons[3]->isSelected());
    // A root spelled in its key lights the key it sounds on (Fb in Ab major is E).
    picker.root = "Fb";
    EXPECT_TRUE (picker.rootButtons[4]->isSelected());
    EXPECT_FALSE (picker.rootButtons[5]->isSelected());

    // A natural keeps the preference.
    mouse.click (*picker.rootButtons[2], { 4.0f, 4.0f });
    EXPECT_TRUE (picker.preferFlats);
}

TEST_F (ChordPickerButtonsTest, ARootClickClearsWhereTheChordCameFromButKeepsTheOctave)
{
    // A modal suggestion in second inversion, with the octave then lowered by one.
    ChordSuggestion s;
    s.root = "Ab";
    s.quality = "maj";
    s.display = "Ab";
    s.category = "aeolian";
    s.type = "modal";
    s.numeral = "bVI";
    s.inversion = 2;
    picker.loadSuggestion (s);
    picker.shiftOctave (-1);

    // Picking a root clears the mode label, type, numeral and inversion, but keeps the octave at
    // -1. The preview shows just the root.
    picker.selectRoot ("G");

    EXPECT_TRUE (picker.modeLabel.isEmpty());
    EXPECT_TRUE (picker.type.isEmpty());
    EXPECT_TRUE (picker.numeral.isEmpty());
    EXPECT_EQ (picker.inversion, 0);
    EXPECT_EQ (picker.octave, -1);
    EXPECT_EQ (picker.previewLabel.getText(), "G");
}

//== Header buttons ===========================================================

TEST_F (ChordPickerButtonsTest, OctaveAndInversionButtonsShowTheirValue)
{
    // The button labels are built from UTF-8 byte strings, so the expected texts match them
    // exactly.
    const auto arrows = [] (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); };
    // The octave runs from -2 to 2. The button on the side the octave has moved to shows the value
    // and is active, and each button is disabled at its own limit: down at -2 and up at 2.
    struct Case
    {
        int octave;
        juce::String down, up;
        bool downActive, upActive, downEnabled, upEnabled;
    };
    const Case cases[] = {
        { -2, arrows ("\xe2\x86\x93 -2"), arrows ("\xe2\x86\x91"), true, false, false, true },
        { -1, arrows ("\xe2\x86\x93 -1"), arrows ("\xe2\x86\x91"), true, false, true, true },
        { 0, arrows ("\xe2\x86\x93"), arrows ("\xe2\x86\x91"), false, false, true, true },
        { 1, arrows ("\xe2\x86\x93"), arrows ("\xe2\x86\x91 +1"), false, true, true, true },
        { 2, arrows ("\xe2\x86\x93"), arrows ("\xe2\x86\x91 +2"), false, true, true, false },
    };

    // Returns true only for the full green set of colours and a 1.5 border. The EXPECT_NE fails
    // unless the button matches exactly one of the green and neutral sets, so a mix of the two is
    // caught.
    const auto isActive = [] (juce::TextButton& b)
    {
        const bool green = b.findColour (juce::TextButton::buttonColourId) == Theme::accentGreenFill.get()
                           && b.findColour (juce::TextButton::buttonOnColourId) == Theme::accentGreen.get()
                           && b.findColour (juce::TextButton::textColourOffId) == Theme::accentGreenText.get()
                           && static_cast<double> (b.getProperties()["borderWidth"]) == 1.5;
        const bool neutral = b.findColour (juce::TextButton::buttonColourId) == Theme::raisedFill.get()
                             && b.findColour (juce::TextButton::buttonOnColourId) == Theme::border.get()
                             && b.findColour (juce::TextButton::textColourOffId) == Theme::textPrimary.get()
                             && static_cast<double> (b.getProperties()["borderWidth"]) == 0.5;
        EXPECT_NE (green, neutral);
        return green;
    };

    // Repeated in both themes, after applyTheme, because the expected colours are read from the
    // theme in force.
    for (const bool dark : { false, true })
    {
        Theme::darkMode = dark;
        picker.applyTheme();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (dark ? "dark, octave " : "light, octave ") + juce::String (c.octave));
            picker.octave = c.octave;
            picker.updateOctaveButtons();
            EXPECT_EQ (picker.octaveDownButton.getButtonText(), c.down);
            EXPECT_EQ (picker.octaveUpButton.getButtonText(), c.up);
            EXPECT_EQ (isActive (picker.octaveDownButton), c.downActive);
            EXPECT_EQ (isActive (picker.octaveUpButton), c.upActive);
            EXPECT_EQ (picker.octaveDownButton.isEnabled(), c.downEnabled);
            EXPECT_EQ (picker.octaveUpButton.isEnabled(), c.upEnabled);
        }

        // The inversion button is neutral at inversion 0 and active, labelled "Inv 3", at
        // inversion 3.
        picker.inversion = 0;
        picker.updateInversionButton();
        EXPECT_FALSE (isActive (picker.inversionButton));
        picker.inversion = 3;
        picker.updateInversionButton();
        EXPECT_EQ (picker.inversionButton.getButtonText(), "Inv 3");
        EXPECT_TRUE (isActive (picker.inversionButton));
    }
}

TEST_F (ChordPickerButtonsTest, HeaderButtonsCarryTheirTextsTooltipsAndColours)
{
    EXPECT_EQ (picker.titleLabel.getText(), "Build a chord");
    EXPECT_EQ (picker.playButton.getTooltip(), "Play Chord");
    EXPECT_EQ (picker.enharmonicButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xad/#")));
    EXPECT_EQ (picker.enharmonicButton.getTooltip(), "Change Enharmonic Spelling");
    EXPECT_EQ (picker.inversionButton.getTooltip(), "Cycle Inversions");
    EXPECT_EQ (picker.octaveDownButton.getTooltip(), "Drop Octave");
    EXPECT_EQ (picker.octaveUpButton.getTooltip(), "Raise Octave");
    EXPECT_EQ (picker.lowerStructureButton.getButtonText(), "Lower Structure");
    // A property read by the look-and-feel, stored as a bool on the add button.
    EXPECT_TRUE (static_cast<bool> (picker.addButton.getProperties()["useMediumFont"]));

    // The colours are checked after applyTheme in each theme, since the Theme colour pairs yield a
    // different colour for each mode.
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        picker.applyTheme();
        EXPECT_EQ (picker.addButton.findColour (juce::TextButton::buttonColourId), Theme::accentGreen.get());
        EXPECT_EQ (picker.addButton.findColour (juce::TextButton::textColourOffId), Theme::textOnAccent.get());
        EXPECT_EQ (picker.playButton.findColour (juce::TextButton::buttonColourId), Theme::buttonFill.get());
        EXPECT_EQ (picker.titleLabel.findColour (juce::Label::textColourId), Theme::textPrimary.get());
        EXPECT_EQ (picker.previewLabel.getFont().getTypefacePtr(), Theme::mono (17.0f, juce::Font::bold).getTypefacePtr());
        EXPECT_EQ (picker.lowerStructureButton.findColour (juce::TextButton::buttonColourId), Theme::raisedFill.get());
        // The lower-structure button sets no "on" colour of its own, unlike the octave and
        // inversion buttons.
        EXPECT_FALSE (picker.lowerStructureButton.isColourSpecified (juce::TextButton::buttonOnColourId));
    }
}

//== Layout ===================================================================

TEST_F (ChordPickerButtonsTest, LaysOutAt1280Wide)
{
    // The header row is laid out from the left with 24 px margins. Title 24 + 160 and a 12 gap put
    // play at 196. 196 + 40 + 6 puts the preview at 242. The preview takes the 582 px left over,
    // ending at 824. After an 8 px gap, enharmonic, inversion and octave down follow at 832, 886
    // and 948. Octave up follows only 4 px after octave down, at 1000, and add ends at 1256, 24 px
    // from the right edge.
    picker.setSize (1280, 266);
    using R = juce::Rectangle<int>;

    EXPECT_EQ (picker.titleLabel.getBounds(), R (24, 20, 160, 40));
    EXPECT_EQ (picker.playButton.getBounds(), R (196, 25, 40, 30));
    EXPECT_EQ (picker.previewLabel.getBounds(), R (242, 25, 582, 30));
    EXPECT_EQ (picker.enharmonicButton.getBounds(), R (832, 25, 46, 30));
    EXPECT_EQ (picker.inversionButton.getBounds(), R (886, 25, 54, 30));
    EXPECT_EQ (picker.octaveDownButton.getBounds(), R (948, 25, 48, 30));
    EXPECT_EQ (picker.octaveUpButton.getBounds(), R (1000, 25, 48, 30));
    EXPECT_EQ (picker.addButton.getBounds(), R (1056, 25, 200, 30));

    // Naturals 1199 x 10 / 105 wide, black keys 1199 x 7 / 105, 3 apart.
    const R roots[] = { R (24, 70, 114, 52),  R (141, 70, 79, 36), R (223, 70, 114, 52),  R (340, 70, 79, 36),
                        R (422, 70, 114, 52), R (539, 70, 114, 52), R (656, 70, 79, 36),  R (738, 70, 114, 52),
                        R (855, 70, 79, 36),  R (937, 70, 114, 52), R (1054, 70, 79, 36), R (1136, 70, 114, 52) };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (picker.rootButtons[i]->getBounds(), roots[i]) << picker.rootButtons[i]->name;

    // Qualities five to a row in the left half, tensions seven to a row right of them.
    EXPECT_EQ (picker.qualityButtons[0]->getBounds(), R (24, 134, 117, 38));
    EXPECT_EQ (picker.qualityButtons[4]->getBounds(), R (512, 134, 117, 38));
    EXPECT_EQ (picker.qualityButtons[5]->getBounds(), R (24, 177, 117, 38));
    EXPECT_EQ (picker.qualityButtons[14]->getBounds(), R (512, 220, 117, 38));
    EXPECT_EQ (picker.extensionButtons[0]->getBounds(), R (648, 134, 82, 38));
    EXPECT_EQ (picker.extensionButtons[6]->getBounds(), R (1170, 134, 82, 38));
    EXPECT_EQ (picker.lowerStructureButton.getBounds(), R (648, 180, 120, 30));
}

TEST_F (ChordPickerButtonsTest, ANarrowHeaderGivesTheRightHandButtonsWhatIsLeft)
{
    // At 640 wide, the header buttons that fit are placed from the right.
    picker.setSize (640, 266);
    using R = juce::Rectangle<int>;

    // 432 after the title: 12 + 40 + 6 + 80 (the smallest preview) + 8 leave 286.
    EXPECT_EQ (picker.previewLabel.getBounds(), R (242, 25, 80, 30));
    // Add keeps 200 px and ends 24 px from the right edge. Octave up sits 8 px before it, from 360
    // to 408. Octave down gets what remains between the preview's end plus 8 (330) and 4 px before
    // octave up, which is 26 px.
    EXPECT_EQ (picker.addButton.getBounds(), R (416, 25, 200, 30));
    EXPECT_EQ (picker.octaveUpButton.getBounds(), R (360, 25, 48, 30));
    EXPECT_EQ (picker.octaveDownButton.getBounds(), R (330, 25, 26, 30));
    // Buttons that do not fit get zero width rather than overlapping.
    EXPECT_EQ (picker.inversionButton.getWidth(), 0);
    EXPECT_EQ (picker.enharmonicButton.getWidth(), 0);

    // Even at 20 × 10, no child is given a negative width.
    picker.setSize (20, 10);
    for (auto* child : picker.getChildren())
        EXPECT_GE (child->getWidth(), 0);
}

//== Painting =================================================================

TEST_F (ChordPickerButtonsTest, TensionButtonsAreRatedForTheKeyInForce)
{
    // A G7 in C major. Each tension's status must equal what MusicTheory::availableTensions gives
    // for that chord and key, and must be absent for a tension it leaves out.
    setKey ("C", "major");
    picker.selectRoot ("G");
    picker.selectQuality ("7");

    KeyInfo cMajor = test::keyOf ("C", "major");
    Chord g7;
    g7.root = "G";
    g7.quality = "7";
    const auto expected = MusicTheory::availableTensions (g7, cMajor);
    ASSERT_FALSE (expected.empty());
    for (const auto* b : picker.extensionButtons)
    {
        const auto found = expected.find (b->id);
        EXPECT_EQ (picker.tensionStatus (b->id),
                   found == expected.end() ? std::nullopt : std::optional<MusicTheory::TensionStatus> (found->second))
            << b->id;
    }

    // A new key rates them again.
    setKey ("Eb", "minor");
    const auto inEbMinor = MusicTheory::availableTensions (g7, test::keyOf ("Eb", "minor"));
    for (const auto* b : picker.extensionButtons)
        EXPECT_EQ (picker.tensionStatus (b->id).has_value(), inEbMinor.count (b->id) > 0) << b->id;

    // Triads have no ratings.
    picker.selectQuality ("maj");
    for (const auto* b : picker.extensionButtons)
        EXPECT_FALSE (picker.tensionStatus (b->id).has_value());
}

TEST_F (ChordPickerButtonsTest, PaintsThePanelThePreviewBoxAndSelectedButtons)
{
    // A new window and picker are made inside the loop, so each picker is built with the theme
    // just set.
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        test::TestWindow window (1280, 266);
        auto& shown = window.add (std::make_unique<ChordPickerComponent> (state, nullptr), { 0, 0, 1280, 266 });
        shown.selectQuality ("min");
        shown.toggleExtension ("9");

        const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        const auto pixel = [&image] (int x, int y) { return image.getPixelAt (x, y).getARGB(); };

        // The panel colour is written as a literal pair here rather than read from the theme. The
        // other samples follow the layout: C's key at x 24, the min tile at 146 plus half its
        // width, and the 9 tile at 648 plus about half of 82.
        EXPECT_EQ (pixel (5, 10), ColourPair ({ 0xff282a34, 0xfff3ede2 }).get().getARGB());    // panel
        EXPECT_EQ (pixel (5, 0), Theme::border.get().getARGB());                                 // top line
        EXPECT_EQ (pixel (250, 40), Theme::raisedFill.get().getARGB());                          // preview box
        EXPECT_EQ (pixel (32, 114), Theme::accentGreen.get().getARGB());                         // root C, selected
        EXPECT_EQ (pixel (231, 114), Theme::buttonFill.get().getARGB());                         // root D
        EXPECT_EQ (pixel (150, 100), ColourPair ({ 0xff06070b, 0xff281c13 }).get().getARGB());   // black key C#
        EXPECT_EQ (pixel (146 + 58, 140), Theme::accentGreenFill.get().getARGB());               // quality min, selected
        EXPECT_EQ (pixel (30, 140), Theme::raisedFill.get().getARGB());                          // quality maj
        EXPECT_EQ (pixel (689, 140), Theme::accentGreenFill.get().getARGB());                    // tension 9, selected
        EXPECT_EQ (pixel (776, 140), Theme::raisedFill.get().getARGB());                         // tension b9
    }
}

// Compares one pixel at the preview's left edge, mid-height, before and after flashLevel is set to
// 1.
TEST_F (ChordPickerButtonsTest, TheGlowIsDrawnAroundThePreviewWhileItLasts)
{
    test::TestWindow window (1280, 266);
    auto& shown = window.add (std::make_unique<ChordPickerComponent> (state, nullptr), { 0, 0, 1280, 266 });
    const auto panel = ColourPair ({ 0xff282a34, 0xfff3ede2 }).get();

    // Just inside the preview box's left edge, below the text.
    const auto edgePixel = [&]
    {
        const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (shown.previewLabel.getX(), shown.previewLabel.getBounds().getCentreY());
    };
    const auto idle = edgePixel();

    shown.flashLevel = 1.0f;
    const auto glowing = edgePixel();
    // At full level, the pixel differs from both the idle pixel and the panel colour, and has more
    // green than red.
    EXPECT_NE (glowing, idle);
    EXPECT_GT (glowing.getGreen(), glowing.getRed());
    EXPECT_NE (panel, glowing);
}

} // namespace
} // namespace sorvane
