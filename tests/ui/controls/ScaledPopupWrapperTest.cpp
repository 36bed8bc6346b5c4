/*
 * Checks the popup helpers in four groups. ScaledPopupWrapper sizes itself to its content times a
 * scale, while the content keeps its own size under a transform. popupHostOf and popupScaleOf pick
 * the enclosing editor or top-level component and derive a scale from it. launchWhenMouseReleased
 * and showScaledCallOut hold a launch back until no mouse button is down. The deferred-launch
 * tests drive juce::ModifierKeys::currentModifiers, a process-wide value, and run the message loop
 * so a launch can fire.
 */
#include "ui/controls/ScaledPopupWrapper.h"

#include "engine/processor/PluginProcessor.h"

#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/StandInEditor.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

class ScaledPopupWrapperTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Clears any button a test left held, so a launch still waiting for a release runs inside
        // this test's loop run and not in a later test.
        juce::ModifierKeys::currentModifiers = {};
        test::runMessageLoopFor (30); // no launch left waiting
    }

    // Content of a known size, handed over as a unique_ptr because the wrapper and
    // showScaledCallOut both take one.
    static std::unique_ptr<juce::Component> contentOfSize (int width, int height)
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize (width, height);
        return content;
    }
};

TEST_F (ScaledPopupWrapperTest, TakesTheContentsSizeTimesTheScaleWhileTheContentKeepsItsOwn)
{
    // Each expected size is the content size times the scale, rounded: 340 x 1.5 = 510 and 162 x
    // 1.5 = 243; 170 x 0.5 = 85 and 336 x 0.5 = 168.
    struct Case { int width, height; float scale; int expectedWidth, expectedHeight; };
    const Case cases[] = {
        { 340, 162, 1.5f, 510, 243 },
        { 170, 336, 0.5f, 85, 168 },
        { 101, 33, 0.75f, 76, 25 }, // 75.75 and 24.75, rounded
        { 340, 452, 1.0f, 340, 452 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        ScaledPopupWrapper wrapper (contentOfSize (c.width, c.height), c.scale);
        EXPECT_EQ (wrapper.getWidth(), c.expectedWidth);
        EXPECT_EQ (wrapper.getHeight(), c.expectedHeight);
        ASSERT_NE (wrapper.getContent(), nullptr);
        EXPECT_EQ (wrapper.getContent()->getWidth(), c.width);
        EXPECT_EQ (wrapper.getContent()->getHeight(), c.height);
        EXPECT_TRUE (wrapper.getContent()->isVisible());
        EXPECT_EQ (wrapper.getContent()->getParentComponent(), &wrapper);
        // The scale sits in the content's transform, which is why the content's own width and
        // height stay unscaled.
        EXPECT_TRUE (wrapper.getContent()->getTransform() == juce::AffineTransform::scale (c.scale));

        // Later size changes of the content leave the wrapper alone.
        wrapper.getContent()->setSize (10, 10);
        EXPECT_EQ (wrapper.getWidth(), c.expectedWidth);
    }
}

TEST_F (ScaledPopupWrapperTest, ScaleFollowsTheEnclosingEditorOrTheTopLevelComponent)
{
    SorvaneAudioProcessor processor (Deliverable::plugin);
    test::TestWindow window (1600, 1000);
    auto& editor = window.add (std::make_unique<test::StandInEditor> (processor), { 0, 0, 960, 645 });
    // Created with new because addAndMakeVisible does not take ownership; it is removed from the
    // editor and deleted by hand at the end, while the editor still exists.
    auto& inEditor = *new juce::Component();
    editor.addAndMakeVisible (inEditor);
    auto& beside = window.add (std::make_unique<juce::Component>(), { 0, 0, 10, 10 });
    juce::Component alone;

    EXPECT_EQ (&popupHostOf (inEditor), &editor);
    EXPECT_EQ (&popupHostOf (editor), &editor);
    // A component outside any editor falls back to its top-level component, here the window.
    EXPECT_EQ (&popupHostOf (beside), &window);
    // The expected scales equal the host's width over 1280: the editor is 960 wide, giving 0.75,
    // and the window 1600, giving 1.25.
    EXPECT_FLOAT_EQ (popupScaleOf (inEditor), 0.75f);
    EXPECT_FLOAT_EQ (popupScaleOf (beside), 1.25f);
    EXPECT_FLOAT_EQ (popupScaleOf (alone), 1.0f); // no width: no scaling

    editor.removeChildComponent (&inEditor);
    delete &inEditor;
}

//== Deferred launch ===========================================================

TEST_F (ScaledPopupWrapperTest, WithNoButtonDownALaunchRunsOnTheNextPassOfTheMessageLoop)
{
    int launched = 0;
    launchWhenMouseReleased ([&] { ++launched; });
    EXPECT_EQ (launched, 0); // never inside the caller's own handler
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return launched > 0; }));
    // Running the loop on after the launch shows it fired once and was not queued again.
    test::runMessageLoopFor (30);
    EXPECT_EQ (launched, 1);
}

TEST_F (ScaledPopupWrapperTest, WithAButtonDownALaunchWaitsForTheRelease)
{
    const juce::ModifierKeys::Flags buttons[] = { juce::ModifierKeys::leftButtonModifier,
                                                  juce::ModifierKeys::rightButtonModifier,
                                                  juce::ModifierKeys::middleButtonModifier };
    for (const auto button : buttons)
    {
        SCOPED_TRACE (button);
        // Each of the three buttons must hold the launch back on its own.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (button);
        int launched = 0;
        launchWhenMouseReleased ([&] { ++launched; });

        // The loop runs with the button held, and still no launch may happen.
        test::runMessageLoopFor (60);
        EXPECT_EQ (launched, 0);

        juce::ModifierKeys::currentModifiers = {};
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return launched > 0; }));
        test::runMessageLoopFor (30);
        EXPECT_EQ (launched, 1);
    }
}

TEST_F (ScaledPopupWrapperTest, ALaunchTiedToAnEditorAndAnAnchorRunsOnlyWhileBothExist)
{
    enum class Gone { nothing, editor, anchor };
    struct Case { const char* label; Gone gone; bool launches; };
    const Case cases[] = {
        { "both still there", Gone::nothing, true },
        { "editor closed while the button was held", Gone::editor, false },
        { "anchor rebuilt while the button was held", Gone::anchor, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto editor = std::make_unique<juce::Component>();
        auto anchor = std::make_unique<juce::Component>();
        editor->addAndMakeVisible (*anchor);

        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        int launched = 0;
        // The raw pointers captured here let the callback check that it is handed the very editor
        // and anchor it was tied to.
        launchWhenMouseReleased (*editor, *anchor, [&, e = editor.get(), a = anchor.get()] (juce::Component& ed, juce::Component& an)
        {
            EXPECT_EQ (&ed, e);
            EXPECT_EQ (&an, a);
            ++launched;
        });
        test::runMessageLoopFor (30);

        if (c.gone == Gone::editor)
        {
            // The anchor goes first: it is a child of the editor, and deleting the editor first
            // would leave it pointing at a deleted parent.
            anchor.reset();
            editor.reset();
        }
        if (c.gone == Gone::anchor)
            anchor.reset();

        juce::ModifierKeys::currentModifiers = {};
        if (c.launches)
        {
            EXPECT_TRUE (test::runMessageLoopUntil ([&] { return launched > 0; }));
        }
        else
        {
            // With no launch to wait for, the loop runs for a fixed spell in which a launch, had
            // one been kept, would have fired.
            test::runMessageLoopFor (80);
        }
        EXPECT_EQ (launched, c.launches ? 1 : 0);
        anchor.reset();
    }
}

TEST_F (ScaledPopupWrapperTest, AScaledCallOutOpensInTheEditorBelowTheAnchorAfterTheRelease)
{
    // Call-out boxes take the keyboard focus, which needs a window on screen.
    test::TestWindow window (640, 430);
    const test::OnDesktop onDesktop (window);
    auto& anchor = window.add (std::make_unique<juce::Component>(), { 100, 40, 80, 30 });

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // With the left button held, the call-out box must not appear until the release.
    showScaledCallOut (contentOfSize (340, 162), anchor);

    const auto findBox = [&window] { return test::childOfType<juce::CallOutBox> (window); };

    test::runMessageLoopFor (60);
    EXPECT_EQ (findBox(), nullptr);

    // Released, and kept so: the window is on a display other tests share,
    // and an X event that reaches it while another test's button is down
    // would set the button again, with its release going to that test.
    ASSERT_TRUE (test::runMessageLoopUntil ([&]
    {
        juce::ModifierKeys::currentModifiers = {};
        return findBox() != nullptr;
    }));
    auto* box = findBox();

    // The wrapper is the box's first child; its size is the content's 340 x 162 scaled by the
    // window's 640/1280, so 162 x 0.5 gives the height of 81.
    const auto* wrapper = dynamic_cast<ScaledPopupWrapper*> (box->getChildComponent (0));
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (wrapper->getWidth(), 170);  // 340 x 640/1280
    EXPECT_EQ (wrapper->getHeight(), 81);
    // The anchor spans y 40 to 70, so a box centred below 70 was placed under it.
    EXPECT_GT (box->getBounds().getCentreY(), anchor.getBottom()); // opens below the anchor
    EXPECT_GT (box->getY(), anchor.getY());

    // The SafePointer turns null once the box deletes itself after leaving its modal state.
    juce::Component::SafePointer<juce::Component> boxRef (box);
    box->exitModalState (0);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return boxRef == nullptr; }));
}

} // namespace
} // namespace sorvane
