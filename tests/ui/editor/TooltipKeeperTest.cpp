#include "ui/editor/PluginEditor.h"

#include "ui/editor/EditorTestSupport.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::EditorTest;
using test::Product;

// Through the real pointer: the tooltip window reads where the desktop's mouse is.
TEST_F (EditorTest, theTooltipWindowGoesAtRestAndTheMouseBringsItBackWithItsTips)
{
    auto& e = openEditor (Product::program);

    // As the program's wrapper holds the editor, on the screen's left.
    test::OnDesktop::ignoreXErrors();
    juce::DocumentWindow window ("Sorvane", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setContentNonOwned (&e, true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    window.setWantsKeyboardFocus (true);
    window.toFront (true);
    // JUCE shows no tips while the program is not the active one.
    ASSERT_TRUE (test::runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); }));

    auto& keeper = *e.tooltips;
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // The pointer moves (the tooltip window reads where it is) and the window
    // hears of it as from the display: waiting for the display's own report
    // would wait on the order of the test executable's X queue.
    const auto pointTo = [&window] (juce::Point<int> onScreen)
    {
        juce::Desktop::setMousePosition (onScreen);
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                            window.getLocalPoint (nullptr, onScreen).toFloat(), juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis());
    };
    const auto outside = juce::Desktop::getInstance().getDisplays().getTotalBounds (false).getBottomRight() - juce::Point<int> (4, 4);
    ASSERT_FALSE (window.getScreenBounds().contains (outside));

    pointTo (outside);
    EXPECT_EQ (mouse.getComponentUnderMouse(), nullptr);
    keeper.settle();
    EXPECT_EQ (keeper.window(), nullptr); // no tip on show: gone

    auto& button = e.toolbar.midiListenButton;
    ASSERT_TRUE (button.getTooltip().isNotEmpty());
    pointTo (button.getScreenBounds().getCentre());
    EXPECT_EQ (mouse.getComponentUnderMouse(), &button);
    ASSERT_NE (keeper.window(), nullptr);
    EXPECT_EQ (keeper.window()->getParentComponent(), &e);
    // Shows after the delay, before the linger ends, and stays while the
    // mouse does. Another test's window on the shared display can take
    // the focus or come between the pointer and the button at any moment,
    // and on a loaded machine the linger can end before JUCE's tooltip timer
    // had its turn: then the window is raised and the mouse moved again (as
    // a user's would), now and then.
    // JUCE's tooltip window also gives up on a component it once passed
    // over (a timer turn that came too late): a tip still missing after a
    // few looks is asked for again by leaving the button and coming back.
    auto nextLook = juce::Time::getMillisecondCounter();
    auto looks = 0;
    ASSERT_TRUE (test::runMessageLoopUntil ([&]
    {
        if (keeper.window() != nullptr && keeper.window()->isVisible())
            return true;
        const auto now = juce::Time::getMillisecondCounter();
        if (now < nextLook)
            return false;
        nextLook = now + 500;
        if (++looks % 6 == 0)
            pointTo (outside);
        if (looks % 6 == 0 || keeper.window() == nullptr || ! juce::Process::isForegroundProcess()
            || mouse.getComponentUnderMouse() != &button)
        {
            window.toFront (true);
            pointTo (button.getScreenBounds().getCentre());
        }
        return false;
    }));
    EXPECT_TRUE (keeper.window()->getScreenBounds().intersects (button.getScreenBounds().expanded (40)));

    keeper.settle();
    ASSERT_NE (keeper.window(), nullptr); // kept while its tip shows

    // The pointer is the display's: another test may move it back over the
    // button meanwhile, so it is moved off again now and then, as a user would.
    pointTo (outside);
    auto nextMove = juce::Time::getMillisecondCounter() + 500;
    ASSERT_TRUE (test::runMessageLoopUntil ([&]
    {
        if (keeper.window() == nullptr || ! keeper.window()->isVisible())
            return true;
        if (const auto now = juce::Time::getMillisecondCounter(); now >= nextMove)
        {
            nextMove = now + 500;
            pointTo (outside);
        }
        return false;
    }));
    keeper.settle();
    EXPECT_EQ (keeper.window(), nullptr);

    window.clearContentComponent();
}

} // namespace
} // namespace sorvane
