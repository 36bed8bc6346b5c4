// The interface test bench itself: fake mouse gestures reach components as a
// real mouse would, and the stand-in window is the top of the hierarchy.

#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

// The last press below is never released, so the left button is still set in the global modifiers
// when the block ends; only the FakeMouse destructor can clear it, and that is what the final
// expectation checks.
TEST (TestBench, FakeMouseClicksButtonsAndReleasesTheModifiers)
{
    test::TestWindow window;
    auto& button = window.add (std::make_unique<juce::TextButton> ("Go"), { 10, 10, 80, 30 });
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    {
        test::FakeMouse mouse;
        mouse.click (button, { 40.0f, 15.0f });
        EXPECT_EQ (clicks, 1);
        mouse.press (button, { 40.0f, 15.0f });
        EXPECT_TRUE (juce::ModifierKeys::currentModifiers.isLeftButtonDown());
        EXPECT_TRUE (button.isDown());
        mouse.release (button, { 40.0f, 15.0f });
        EXPECT_EQ (clicks, 2);
        mouse.press (button, { 40.0f, 15.0f });
    }
    EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
}

// Each step lies at the fraction i/steps of the way. With 4 steps from (10,10) to (50,30), the
// moves land at (20,15), (30,20), (40,25) and (50,30), so the last step is exactly the end point.
// Every step carries (10,10) as its down position.
TEST (TestBench, DragReportsEveryStepFromItsStartingPoint)
{
    struct Recorder : juce::Component
    {
        void mouseDrag (const juce::MouseEvent& e) override { steps.push_back ({ e.position, e.mouseDownPosition }); }
        std::vector<std::pair<juce::Point<float>, juce::Point<float>>> steps;
    };
    test::TestWindow window;
    auto& recorder = window.add (std::make_unique<Recorder>(), { 0, 0, 200, 100 });

    test::FakeMouse().drag (recorder, { 10.0f, 10.0f }, { 50.0f, 30.0f }, 4);
    ASSERT_EQ (recorder.steps.size(), 4u);
    EXPECT_EQ (recorder.steps.back().first, juce::Point<float> (50.0f, 30.0f));
    EXPECT_EQ (recorder.steps.front().second, juce::Point<float> (10.0f, 10.0f));
}

// The window is never put on the desktop, so the outermost parent is the top level. It has
// TestWindow's default 1280 x 860. The inner component inherits the look-and-feel that the
// window's constructor made the default.
TEST (TestBench, WindowIsTheTopLevelComponentAndInstallsTheLookAndFeel)
{
    test::TestWindow window;
    auto& inner = window.add (std::make_unique<juce::Component>(), { 0, 0, 10, 10 });
    EXPECT_EQ (inner.getTopLevelComponent(), &window);
    EXPECT_EQ (window.getWidth(), 1280);
    EXPECT_EQ (window.getHeight(), 860);
    EXPECT_NE (dynamic_cast<SorvaneLookAndFeel*> (&inner.getLookAndFeel()), nullptr);
}

} // namespace
} // namespace sorvane
