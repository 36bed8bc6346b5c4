/*
 * Tests the editor's splitter bar, 400 by 6 pixels inside a parent, through a fake mouse: where
 * its centre handle starts and ends, which cursor shows, which clicks toggle, the drag deltas it
 * reports and how it paints when hovered. SetUp builds the bar and wires callbacks that record
 * each drag delta and count each toggle. The tests then read those records.
 */
#include "ui/editor/PluginEditor.h"

#include "ui/look/Theme.h"
#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using SplitterBar = SorvaneAudioProcessorEditor::SplitterBar;

/** A bar 400 wide in a parent, with counting callbacks. */
struct SplitterBarTest : ::testing::Test
{
    void SetUp() override
    {
        // The theme is a global, so fixing it here keeps a dark mode left by an earlier test from
        // changing the painted pixels.
        Theme::darkMode = false;
        parent.setSize (400, 100);
        parent.addAndMakeVisible (bar);
        bar.setBounds (0, 40, 400, 6);
        bar.onDrag = [this] (int dy) { drags.push_back (dy); };
        bar.onToggle = [this] { ++toggles; };
    }

    // The fake presses can leave a button in JUCE's global modifier state, which would make later
    // tests see a held button.
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }

    juce::Component parent;
    SplitterBar bar;
    std::vector<int> drags;
    int toggles = 0;
    test::FakeMouse mouse;
};

TEST_F (SplitterBarTest, theCentreHandleIsTheFourteenPixelsEitherSideOfTheMiddle)
{
    struct Case
    {
        float x;
        bool overHandle;
    };
    // The middle of the 400-wide bar is x 200. 186 and 214 lie 14 pixels either side and still
    // count as the handle; 185 and 215 do not, so the handle spans 186 to 214 inclusive.
    for (const auto c : { Case { 200.0f, true }, Case { 186.0f, true }, Case { 214.0f, true }, Case { 185.0f, false },
                          Case { 215.0f, false }, Case { 10.0f, false } })
    {
        SCOPED_TRACE (c.x);
        mouse.move (bar, { c.x, 3.0f });
        EXPECT_EQ (bar.isOverHandle(), c.overHandle);
        EXPECT_TRUE (bar.getMouseCursor() == (c.overHandle ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::UpDownResizeCursor));
    }

    mouse.enter (bar, { 200.0f, 3.0f });
    EXPECT_TRUE (bar.isHovered());
    // Leaving the bar clears both the hover and the handle flags, and the cursor falls back to the
    // resize cursor.
    mouse.exit (bar, { 200.0f, 3.0f });
    EXPECT_FALSE (bar.isHovered());
    EXPECT_FALSE (bar.isOverHandle());
    EXPECT_TRUE (bar.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor);
}

TEST_F (SplitterBarTest, aClickOnTheHandleTogglesAndNothingElseDoes)
{
    mouse.click (bar, { 200.0f, 3.0f });
    EXPECT_EQ (toggles, 1);

    // A toggle needs both the press and the release on the handle. Here the release at x 260 is
    // off it, so the count stays at 1.
    mouse.press (bar, { 200.0f, 3.0f });
    mouse.release (bar, { 260.0f, 3.0f }); // released off the handle
    EXPECT_EQ (toggles, 1);

    mouse.click (bar, { 50.0f, 3.0f });
    EXPECT_EQ (toggles, 1);
    EXPECT_TRUE (drags.empty());
}

TEST_F (SplitterBarTest, dragsReportDeltasInTheParentsPixels)
{
    const auto modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    mouse.press (bar, { 50.0f, 2.0f });
    // Each delta is measured from the last reported position, not from the press. From y 2: 12
    // gives +10, 12 again gives nothing, 2 gives -10 and -8 gives -10.
    for (const float y : { 12.0f, 12.0f, 2.0f, -8.0f })
        bar.mouseDrag (test::FakeMouse::event (bar, { 50.0f, y }, modifiers, 1, juce::Point<float> (50.0f, 2.0f)));
    mouse.release (bar, { 50.0f, -8.0f });

    EXPECT_EQ (drags, (std::vector<int> { 10, -10, -10 })); // an unchanged position reports nothing
    EXPECT_EQ (toggles, 0);
}

TEST_F (SplitterBarTest, itPaintsOnlyWhenHoveredApartFromChevronAndDots)
{
    // Row 3 is the middle of the 6-pixel-high bar.
    auto pixelAt = [this] (int x) { return bar.createComponentSnapshot (bar.getLocalBounds()).getPixelAt (x, 3); };

    EXPECT_EQ (pixelAt (20).getAlpha(), 0);
    mouse.enter (bar, { 20.0f, 3.0f });
    EXPECT_GT (pixelAt (20).getAlpha(), 0);
    mouse.move (bar, { 200.0f, 3.0f });
    EXPECT_GT (pixelAt (200).getAlpha(), pixelAt (20).getAlpha()); // the handle band is the stronger
}

} // namespace
} // namespace sorvane
