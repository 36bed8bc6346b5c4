/*
 * Tests the note-picking popup: its fixed layout of twelve note buttons in two rows with Clear and
 * Done below, the order in which ticked notes build up in `selected`, and how Clear and Done
 * relate to the `onApply` callback. It also checks that Done dismisses an enclosing CallOutBox,
 * and how ticked and unticked buttons are filled in both themes. Each test builds the popup
 * directly from a starting list of notes. The fixture resets the shared Theme::darkMode flag so
 * that no test's theme leaks into the next.
 */
#include "ui/picker/LowerStructurePopup.h"

#include "core/theory/MusicTheory.h"

#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/look/Theme.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

class LowerStructurePopupTest : public ::testing::Test
{
protected:
    // Theme::darkMode is static and shared by every test, so it is reset both before and after
    // each test and the colour checks never depend on test order.
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }

    test::FakeMouse mouse;
};

TEST_F (LowerStructurePopupTest, TwelveNotesInTwoRowsWithClearAndDone)
{
    LowerStructurePopup popup ({});
    // These are asserts rather than expectations because every bounds check below is computed from
    // this 340-wide layout.
    ASSERT_EQ (popup.getWidth(), 340);
    ASSERT_EQ (popup.getHeight(), 162);
    ASSERT_EQ (popup.noteButtons.size(), 12);

    const char* const labels[] = { "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" };
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        // The key comes from MusicTheory::notes() and the label comes from the table above, and
        // the two differ on black keys: button 10 has key "A#" and label "A#/Bb". For example, i =
        // 8 falls in row two, column 2, so it is drawn at x = 14 + 2 * 52 = 118, y = 77.
        const auto& b = *popup.noteButtons[i];
        EXPECT_EQ (b.key, MusicTheory::notes()[i]);
        EXPECT_EQ (b.label, labels[i]);
        // 48 wide (340 - 48) / 6, 4 apart, from 14 in.
        EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (14 + (i % 6) * 52, i < 6 ? 40 : 77, 48, 32));
    }
    // Clear sits at the left margin. Done ends at 246 + 80 = 326, which leaves the same 14 px
    // margin on the right of the 340-wide popup.
    EXPECT_EQ (popup.clearButton.getBounds(), juce::Rectangle<int> (14, 119, 70, 28));
    EXPECT_EQ (popup.doneButton.getBounds(), juce::Rectangle<int> (246, 119, 80, 28));
    EXPECT_EQ (popup.clearButton.getButtonText(), "Clear");
    EXPECT_EQ (popup.doneButton.getButtonText(), "Done");
}

TEST_F (LowerStructurePopupTest, NotesToggleInTheOrderTheyAreTicked)
{
    // A note passed to the constructor starts ticked, and E is index 4 in the note order.
    LowerStructurePopup popup ({ "E" });
    EXPECT_TRUE (popup.noteButtons[4]->isSelected());

    mouse.click (*popup.noteButtons[7], { 2.0f, 2.0f });  // G
    mouse.click (*popup.noteButtons[0], { 2.0f, 2.0f });  // C
    mouse.click (*popup.noteButtons[10], { 2.0f, 2.0f }); // A#
    // `selected` keeps click order rather than pitch order, with the preselected note first.
    EXPECT_EQ (popup.selected, juce::StringArray ({ "E", "G", "C", "A#" }));

    // Clicking a ticked note unticks it and drops it from the list without reordering the rest.
    mouse.click (*popup.noteButtons[4], { 2.0f, 2.0f });
    EXPECT_EQ (popup.selected, juce::StringArray ({ "G", "C", "A#" }));
    EXPECT_FALSE (popup.noteButtons[4]->isSelected());
}

TEST_F (LowerStructurePopupTest, ClearEmptiesWithoutApplyingAndDoneReports)
{
    LowerStructurePopup popup ({ "C", "E" });
    std::vector<juce::StringArray> applied;
    popup.onApply = [&] (const juce::StringArray& s) { applied.push_back (s); };

    // Clear empties the selection, but only Done reports it through onApply.
    mouse.click (popup.clearButton, { 2.0f, 2.0f });
    EXPECT_TRUE (popup.selected.isEmpty());
    EXPECT_TRUE (applied.empty());

    mouse.click (*popup.noteButtons[2], { 2.0f, 2.0f });
    mouse.click (popup.doneButton, { 2.0f, 2.0f });
    ASSERT_EQ (applied.size(), 1u);
    EXPECT_EQ (applied[0], juce::StringArray ("D"));

    // Without a receiver Done only closes (here: there is no box to close).
    LowerStructurePopup alone ({});
    mouse.click (alone.doneButton, { 2.0f, 2.0f });
}

TEST_F (LowerStructurePopupTest, DoneClosesTheCallOutBoxItIsIn)
{
    test::TestWindow window (1280, 860);
    const test::OnDesktop onDesktop (window);
    auto popup = std::make_unique<LowerStructurePopup> (juce::StringArray { "F" });
    auto* popupPtr = popup.get();
    // The popup is wrapped at scale 1 and launched in a CallOutBox, which takes ownership;
    // popupPtr is kept to reach the Done button afterwards.
    auto& box = juce::CallOutBox::launchAsynchronously (std::make_unique<ScaledPopupWrapper> (std::move (popup), 1.0f),
                                                        { 600, 400, 120, 1 }, &window);
    // The SafePointer goes null when the box is deleted, which is how the test sees the close.
    juce::Component::SafePointer<juce::Component> boxRef (&box);

    mouse.click (popupPtr->doneButton, { 2.0f, 2.0f });
    // The box closes through the message loop, so the loop is run until the pointer clears; the
    // expectation fails if the condition never holds.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return boxRef == nullptr; }));
}

TEST_F (LowerStructurePopupTest, TickedNotesAreFilledGreen)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        LowerStructurePopup popup ({ "D" });
        // The snapshot is taken at scale 1, so image pixels line up with component coordinates.
        const auto image = popup.createComponentSnapshot (popup.getLocalBounds(), false, 1.0f);
        const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y).getARGB(); };

        // (4, 4) lies inside the 14 px margin, so it shows only the panel background.
        EXPECT_EQ (at (4, 4), Theme::panelBackground.get().getARGB());
        // D is button 2, sampled 5 px into its x of 118 and at y = 44, which is 4 px into row one.
        EXPECT_EQ (at (14 + 2 * 52 + 5, 44), Theme::accentGreenFill.get().getARGB()); // D, ticked
        EXPECT_EQ (at (14 + 5, 44), Theme::raisedFill.get().getARGB());               // C
    }
}

} // namespace
} // namespace sorvane
