/*
 * Drives the key-change popup directly through its constructor, its accessors, clicks from a fake
 * mouse and synthetic key presses. Both modes are checked: with the second constructor argument
 * true it preselects the given key and offers a reset button, and with false it marks the key in
 * force and preselects the next disc clockwise. The wheel holds 24 discs, with major keys at
 * positions 0 to 11 on the outer ring and minor keys at 12 to 23 on the inner one, each ring
 * stepping by fifths clockwise. Painting is checked from a snapshot in both themes, and confirm
 * and reset are also run inside a call-out box on a real window.
 */
#include "ui/controls/KeyChangePopup.h"
#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/Keys.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::keyOf;

// Fixture shared by every test here; it forces the light theme before and after each test, so the
// painting test, which switches to dark, leaves nothing behind for later tests.
class KeyChangePopupTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }

    // Clicks the centre of the disc at a wheel position from 0 to 23, using the popup's own
    // geometry, so these clicks follow any change to the layout.
    void clickPosition (KeyChangePopup& popup, int position) { mouse.click (popup, KeyChangePopup::discCentre (position)); }
    // The confirm button's centre in popup coordinates, on the wheel's vertical axis at x 170.
    void clickConfirm (KeyChangePopup& popup) { mouse.click (popup, { 170.0f, 414.0f }); }
    // Reset sits 44 pixels below confirm; a modulation-mode popup is only 452 pixels tall, so in
    // that mode this point falls below the popup.
    void clickReset (KeyChangePopup& popup) { mouse.click (popup, { 170.0f, 458.0f }); }

    test::FakeMouse mouse;
};

//== Preselection ==============================================================

TEST_F (KeyChangePopupTest, DetectModeSelectsTheGivenKeyBySpellingThenByPitchClass)
{
    // Each case gives the key passed in, the wheel position expected to be selected, whether that
    // disc shows its alternate spelling, and the label the popup then shows.
    struct Case { const char* root; const char* mode; int selected; bool alternate; const char* label; };
    // A key is matched by spelling first, and a spelling the wheel lacks falls back to its pitch
    // class; D# major, for example, lands on Eb at position 9 and shows the wheel's Eb label
    // rather than the spelling given.
    const Case cases[] = {
        { "C", "major", 0, false, "C" },
        { "F", "major", 11, false, "F" },
        { "F#", "minor", 15, false, "F#m" },
        { "A", "minor", 12, false, "Am" },
        { "Eb", "minor", 18, false, "Ebm" },
        // the wheel's alternate spellings
        { "Gb", "major", 6, true, "Gb" },
        { "C#", "major", 7, true, "C#" },
        { "Ab", "minor", 17, true, "Abm" },
        { "D#", "minor", 18, true, "D#m" },
        // spellings key detection produces that the wheel does not show: by pitch class
        { "D#", "major", 9, false, "Eb" },
        { "G#", "major", 8, false, "Ab" },
        { "A#", "major", 10, false, "Bb" },
        { "A#", "minor", 19, false, "Bbm" },
        { "Db", "minor", 16, false, "C#m" },
        { "Gb", "minor", 15, false, "F#m" },
        { "H", "major", 0, false, "C" },   // no note name: pitch class 0
        { "C", "dorian", 0, false, "C" },  // anything but minor is read as major
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + " " + c.mode);
        // true selects detect mode: the given key is preselected and no disc is marked as in
        // force, which is why the current index is -1.
        const KeyChangePopup popup (keyOf (c.root, c.mode), true);
        EXPECT_EQ (popup.getSelectedIndex(), c.selected);
        EXPECT_EQ (popup.showsAlternateSpelling(), c.alternate);
        EXPECT_EQ (popup.displayLabelForSelected(), c.label);
        EXPECT_EQ (popup.getCurrentIndex(), -1);
        // The header keeps the spelling passed in even where the wheel shows another, so a popup
        // for D# major has Eb selected but is headed D# major.
        EXPECT_EQ (popup.headerKeyName(), juce::String (c.root) + " " + c.mode);
        // Detect mode is 340 by 488, which is 36 pixels taller than modulation mode's 452; the
        // extra height holds the reset button at y 458.
        EXPECT_EQ (popup.getWidth(), 340);
        EXPECT_EQ (popup.getHeight(), 488);
    }
}

TEST_F (KeyChangePopupTest, ModulationModeMarksTheKeyInForceByPitchClassAndPreselectsTheNextClockwise)
{
    // current is the disc for the key in force, found by pitch class. selected is the next
    // position clockwise on the same ring, wrapping from 11 to 0 and from 23 to 12.
    struct Case { const char* root; const char* mode; int current; int selected; const char* header; };
    const Case cases[] = {
        { "F", "major", 11, 0, "F major" },    // wraps round to C
        { "C", "major", 0, 1, "C major" },
        { "C#", "major", 7, 8, "C# major" },   // spelled apart from the wheel's Db
        { "Gb", "major", 6, 7, "Gb major" },
        { "A#", "major", 10, 11, "A# major" },
        { "A", "minor", 12, 13, "A minor" },   // minor keys stay on the inner ring
        { "D", "minor", 23, 12, "D minor" },   // wraps round to Am
        { "D#", "minor", 18, 19, "D# minor" },
        { "Bb", "minor", 19, 20, "Bb minor" },
        { "G#", "minor", 17, 18, "G# minor" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + " " + c.mode);
        // false selects modulation mode, in which the key in force is never the selection.
        const KeyChangePopup popup (keyOf (c.root, c.mode), false);
        EXPECT_EQ (popup.getCurrentIndex(), c.current);
        EXPECT_EQ (popup.getSelectedIndex(), c.selected);
        EXPECT_NE (popup.getSelectedIndex(), popup.getCurrentIndex());
        EXPECT_FALSE (popup.showsAlternateSpelling());
        EXPECT_EQ (popup.headerKeyName(), c.header);
        EXPECT_EQ (popup.getHeight(), 452);
    }
}

TEST_F (KeyChangePopupTest, LabelsOutsideTheWheelAreEmpty)
{
    const KeyChangePopup popup (keyOf ("C", "major"), true);
    // Indices outside 0 to 23, including -1, which stands for no disc, give an empty label rather
    // than failing.
    for (const int index : { -1, 24, 100 })
        EXPECT_TRUE (popup.displayLabel (index).isEmpty()) << index;
    // Position 23, the last inner disc, reads Dm, so the valid range ends exactly at 23.
    EXPECT_EQ (popup.displayLabel (23), "Dm");
}

//== Clicks ====================================================================

TEST_F (KeyChangePopupTest, DiscsLieOnTwoRingsAroundTheCentre)
{
    struct Case { int position; float x, y; };
    // Discs run clockwise from the top around (170, 206). The outer ring has radius 120 with
    // 30-degree steps, so position 3 is 90 degrees round at (290, 206). The inner ring has radius
    // 78, and position 18 lies at 195 degrees, six steps plus 15, giving x = 170 - 78 sin 15 and y
    // = 206 + 78 cos 15.
    const Case cases[] = { { 0, 170.0f, 86.0f }, { 3, 290.0f, 206.0f }, { 9, 50.0f, 206.0f }, { 18, 170.0f - 78.0f * 0.258819f, 206.0f + 78.0f * 0.965926f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto centre = KeyChangePopup::discCentre (c.position);
        EXPECT_NEAR (centre.x, c.x, 0.01f);
        EXPECT_NEAR (centre.y, c.y, 0.01f);
    }
}

TEST_F (KeyChangePopupTest, TheKeyInForceTheCentreAndTheGapsDoNotReact)
{
    // Each case clicks one point in modulation mode and expects the preselection to stay
    // unchanged. The points are the disc in force, the centre disc, the gap to the right of disc
    // 0, a point 22.5 pixels right of disc 2's centre, and the legend.
    struct Case { const char* label; const char* root; const char* mode; juce::Point<float> at; };
    const Case cases[] = {
        { "major key in force", "F", "major", KeyChangePopup::discCentre (11) },
        { "minor key in force", "A", "minor", KeyChangePopup::discCentre (12) },
        { "centre disc", "F", "major", { 170.0f, 206.0f } },
        { "between two outer discs", "F", "major", KeyChangePopup::discCentre (0).withX (170.0f + 31.0f) },
        { "just outside a disc", "F", "major", KeyChangePopup::discCentre (2) + juce::Point<float> (22.5f, 0.0f) },
        { "legend", "F", "major", { 40.0f, 370.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KeyChangePopup popup (keyOf (c.root, c.mode), false);
        const int before = popup.getSelectedIndex();
        mouse.click (popup, c.at);
        EXPECT_EQ (popup.getSelectedIndex(), before);
    }

    KeyChangePopup popup (keyOf ("F", "major"), false);
    // A click 21.5 pixels from the centre does select, so a disc's hit radius lies between 21.5
    // and 22.5 pixels.
    mouse.click (popup, KeyChangePopup::discCentre (2) + juce::Point<float> (21.5f, 0.0f)); // just inside
    EXPECT_EQ (popup.getSelectedIndex(), 2);
}

TEST_F (KeyChangePopupTest, ClickingTheChosenEnharmonicDiscAgainSwitchesItsSpelling)
{
    KeyChangePopup popup (keyOf ("C", "major"), true);

    // Position 6 first reads F#, and the first click only selects it. A second click while it is
    // selected flips it to Gb, and a third click flips it back.
    clickPosition (popup, 6);
    EXPECT_EQ (popup.displayLabelForSelected(), "F#");
    EXPECT_EQ (popup.selectedKeyLongName(), "F# major");

    clickPosition (popup, 6);
    EXPECT_EQ (popup.displayLabelForSelected(), "Gb");
    EXPECT_EQ (popup.selectedKeyLongName(), "Gb major");
    // The wheel's own label for disc 6 follows the chosen spelling, not only the label for the
    // selection.
    EXPECT_EQ (popup.displayLabel (6), "Gb");

    clickPosition (popup, 6);
    EXPECT_EQ (popup.displayLabelForSelected(), "F#");

    clickPosition (popup, 6);
    // Disc 6 is flipped to Gb first, so that choosing 17 can be seen to restore F# on disc 6
    // rather than leave its alternate in place.
    clickPosition (popup, 17); // another disc clears the alternate spelling
    EXPECT_EQ (popup.displayLabelForSelected(), "G#m");
    EXPECT_FALSE (popup.showsAlternateSpelling());
    EXPECT_EQ (popup.displayLabel (6), "F#");

    clickPosition (popup, 17);
    EXPECT_EQ (popup.displayLabelForSelected(), "Abm");
    EXPECT_EQ (popup.selectedKeyLongName(), "Ab minor");

    // Disc 2 has only one spelling, so the second click keeps it selected and no alternate is
    // shown.
    clickPosition (popup, 2);
    clickPosition (popup, 2); // a disc with one spelling stays as it is
    EXPECT_EQ (popup.getSelectedIndex(), 2);
    EXPECT_FALSE (popup.showsAlternateSpelling());
}

TEST_F (KeyChangePopupTest, ConfirmReportsTheChosenKeyAsSpelled)
{
    struct Case { const char* label; std::vector<int> clicks; const char* root; const char* mode; };
    // Each case starts from C major in detect mode, clicks the listed positions and then confirms.
    // The reported root carries the spelling shown: clicking 17 twice reports Ab rather than G#,
    // and three clicks on 18 flip Ebm to D#m and back.
    const Case cases[] = {
        { "preselected", {}, "C", "major" },
        { "minor without the m", { 15 }, "F#", "minor" },
        { "alternate minor spelling", { 17, 17 }, "Ab", "minor" },
        { "alternate major spelling", { 7, 7 }, "C#", "major" },
        { "switched back", { 18, 18, 18 }, "Eb", "minor" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KeyChangePopup popup (keyOf ("C", "major"), true);
        std::vector<KeyInfo> chosen;
        popup.onKeySelected = [&] (const KeyInfo& k) { chosen.push_back (k); };
        for (const int p : c.clicks)
            clickPosition (popup, p);
        clickConfirm (popup);

        // One confirm click reports exactly one key.
        ASSERT_EQ (chosen.size(), 1u);
        EXPECT_EQ (chosen[0].root, c.root);
        EXPECT_EQ (chosen[0].mode, c.mode);
        // A key chosen by hand is reported with full confidence, 1.0.
        EXPECT_EQ (chosen[0].confidence, 1.0);
    }
}

// The reset count is shared by both popups, so a total still at 1 after the modulation click shows
// that this mode offers no reset and does not confirm in its place.
TEST_F (KeyChangePopupTest, ResetIsOnlyOfferedInDetectMode)
{
    int resets = 0;
    KeyChangePopup detect (keyOf ("C", "major"), true);
    detect.onReset = [&] { ++resets; };
    clickReset (detect);
    EXPECT_EQ (resets, 1);

    KeyChangePopup modulation (keyOf ("C", "major"), false);
    modulation.onReset = [&] { ++resets; };
    std::vector<KeyInfo> chosen;
    modulation.onKeySelected = [&] (const KeyInfo& k) { chosen.push_back (k); };
    clickReset (modulation);
    EXPECT_EQ (resets, 1);
    EXPECT_TRUE (chosen.empty());

    // With neither callback set, confirm and reset must still be clickable; this part passes
    // simply by not crashing.
    KeyChangePopup noCallbacks (keyOf ("C", "major"), true);
    clickConfirm (noCallbacks);
    clickReset (noCallbacks);
}

// Runs once with confirm and once with reset, each time showing the popup inside a call-out box on
// a desktop window.
TEST_F (KeyChangePopupTest, ConfirmAndResetCloseTheCallOutBoxTheyAreIn)
{
    for (const bool reset : { false, true })
    {
        SCOPED_TRACE (reset ? "reset" : "confirm");
        test::TestWindow window (1280, 860);
        const test::OnDesktop onDesktop (window);

        auto popup = std::make_unique<KeyChangePopup> (keyOf ("A", "minor"), true);
        auto* popupPtr = popup.get();
        int calls = 0;
        popup->onKeySelected = [&] (const KeyInfo&) { ++calls; };
        popup->onReset = [&] { ++calls; };
        // The box owns the wrapper, which owns the popup, so popupPtr is taken before the move to
        // keep a handle for clicking.
        auto& box = juce::CallOutBox::launchAsynchronously (std::make_unique<ScaledPopupWrapper> (std::move (popup), 1.0f),
                                                            { 600, 20, 80, 1 }, &window);
        // A SafePointer becomes null once the box is deleted, so the wait below can check for the
        // close without holding a dangling reference.
        juce::Component::SafePointer<juce::Component> boxRef (&box);
        ASSERT_TRUE (box.isCurrentlyModal());

        if (reset)
            clickReset (*popupPtr);
        else
            clickConfirm (*popupPtr);

        EXPECT_EQ (calls, 1);
        // The close is awaited by running the message loop until the box has been deleted.
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return boxRef == nullptr; }));
    }
}

//== Keys ======================================================================

TEST_F (KeyChangePopupTest, TypedNamesAndArrowsChooseAKey)
{
    // start is always taken as a major key, detect chooses the mode, and chosen is the long name
    // of the selection after every key has been sent.
    struct Case { const char* start; bool detect; const char* keys; const char* chosen; };
    // Keys as typed: letters, "#", "m"; "<" ">" "^" "v" stand for the arrows, "_" for Space.
    const Case cases[] = {
        { "C", true, "f", "F major" },
        { "C", true, "f#", "F# major" },
        { "C", true, "f#m", "F# minor" },
        { "C", true, "bbm", "Bb minor" },
        { "C", true, "b", "B major" },
        { "C", true, "ebm", "Eb minor" },
        { "C", true, "d#m", "D# minor" },   // the wheel's other spelling
        { "C", true, "a#", "Bb major" },    // not on the wheel: its pitch class
        { "C", true, "fg", "G major" },     // a new letter starts again
        { "C", true, "x", "C major" },      // not a name: nothing changes
        { "C", true, ">", "G major" },
        { "C", true, "<", "F major" },
        { "C", true, "v", "A minor" },
        { "C", true, "v^", "C major" },
        { "C", true, "<<<<<<<<<<<<", "C major" }, // round the ring
        { "Gb", true, "_", "F# major" },    // Space spells the chosen disc the other way
        { "C", false, "<", "F major" },     // from G, preselected: the key in force is passed over
        { "G", false, "<<", "F major" },
        { "C", false, "c", "G major" },     // ... and cannot be typed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " " + c.keys);
        KeyChangePopup popup (keyOf (c.start, "major"), c.detect);
        // Iterating a juce::String gives one character at a time; each character is mapped to an
        // arrow, to Space, or to a plain key press carrying that character.
        for (const auto ch : juce::String (c.keys))
        {
            const auto key = ch == '<'   ? juce::KeyPress (juce::KeyPress::leftKey)
                             : ch == '>' ? juce::KeyPress (juce::KeyPress::rightKey)
                             : ch == '^' ? juce::KeyPress (juce::KeyPress::upKey)
                             : ch == 'v' ? juce::KeyPress (juce::KeyPress::downKey)
                             : ch == '_' ? juce::KeyPress (juce::KeyPress::spaceKey)
                                         : juce::KeyPress ((int) ch, juce::ModifierKeys(), ch);
            // Every key here is reported as handled, including x, which changes nothing.
            EXPECT_TRUE (popup.keyPressed (key));
        }
        EXPECT_EQ (popup.selectedKeyLongName(), c.chosen);
    }
}

TEST_F (KeyChangePopupTest, ReturnConfirmsDeleteResetsAndEscapeAndTabAreLeftToTheBox)
{
    KeyChangePopup popup (keyOf ("A", "minor"), true);
    EXPECT_TRUE (popup.getWantsKeyboardFocus());
    juce::String chosen;
    int resets = 0;
    popup.onKeySelected = [&] (const KeyInfo& key) { chosen = key.root + " " + key.mode; };
    popup.onReset = [&] { ++resets; };

    // Escape and Tab are left unhandled, so whatever holds the popup receives them.
    EXPECT_FALSE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (popup.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (chosen, "A minor");
    // Backspace calls onReset in detect mode.
    EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (resets, 1);

    KeyChangePopup modulation (keyOf ("C", "major"), false);
    modulation.onReset = [&] { ++resets; };
    // In modulation mode Delete is still reported as handled, but onReset is not called.
    EXPECT_TRUE (modulation.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (resets, 1) << "no reset in modulation mode";
}

//== Painting ==================================================================

TEST_F (KeyChangePopupTest, PaintsTheKeyInForceTheChosenKeyAndTheConfirmButton)
{
    // Paints the same modulation-mode popup in light and dark. The expected colours are read from
    // Theme after the mode is set, except the colour for the key in force, which is the same fixed
    // value in both themes.
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        KeyChangePopup popup (keyOf ("A", "minor"), false);
        // Snapshot at scale 1.0, so pixel coordinates match component coordinates.
        const auto image = popup.createComponentSnapshot (popup.getLocalBounds(), false, 1.0f);

        // Below each label, inside its disc.
        const auto pixelBelowLabel = [&image] (int position, float offset)
        {
            // Rounds the disc centre to whole pixels and moves down by offset; the cases use 14 on
            // the inner ring and 17 on the outer ring.
            const auto c = KeyChangePopup::discCentre (position);
            return image.getPixelAt (juce::roundToInt (c.x), juce::roundToInt (c.y + offset)).getARGB();
        };
        EXPECT_EQ (pixelBelowLabel (12, 14.0f), 0xffe8a87cu);                                // A minor, in force
        EXPECT_EQ (pixelBelowLabel (13, 14.0f), Theme::accentBlue.get().getARGB());          // E minor, chosen
        // Disc 0, C major, is neither in force nor chosen, so it is filled like the panel.
        EXPECT_EQ (pixelBelowLabel (0, 17.0f), Theme::panelBackground.get().getARGB());      // C, neither
        // A point at the confirm button's height, y 414, near the popup's left side.
        EXPECT_EQ (image.getPixelAt (22, 414).getARGB(), Theme::accentBlue.get().getARGB()); // confirm button
        // The corner at (5, 5) shows the panel background colour in both themes.
        EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), Theme::panelBackground.get().getARGB());
    }
}

} // namespace
} // namespace sorvane
