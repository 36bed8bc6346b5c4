#include "ui/controls/OverlayKeys.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"
#include "ui/pattern/CaptureOverlay.h"
#include "ui/pattern/PatternIntroOverlay.h"

#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvane
{
namespace
{
using test::focusOn;

/** Every key that reaches the window under the overlays. */
struct KeyRecorder : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.add (key);
        return false;
    }
    juce::Array<juce::KeyPress> keys;
};

/** A dialog's body: a text field and a button of its own. */
struct Body : juce::Component
{
    Body()
    {
        setSize (300, 70);
        field.setBounds (0, 0, 200, 28);
        option.setBounds (0, 36, 120, 28);
        addAndMakeVisible (field);
        addAndMakeVisible (option);
    }
    juce::TextEditor field;
    juce::TextButton option { "Option" };
};

/** A window on the test display with a control of its own behind the overlays. */
class OverlayKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Theme::darkMode = false;
        behind = &window.add (std::make_unique<juce::TextButton> ("Behind"), { 20, 20, 100, 30 });
        behind->onClick = [this] { ++behindClicks; };
        window.addKeyListener (&recorder);
    }

    void TearDown() override
    {
        window.removeKeyListener (&recorder);
        SorvaneDialogOverlay::closeAllInWindow (window);
        test::runMessageLoopFor (20);
        juce::ModifierKeys::currentModifiers = {};
    }


    /** A key as the display delivers it: to the focused component, then up. */
    void press (const juce::KeyPress& key)
    {
        window.getPeer()->handleKeyPress (key);
    }

    static bool focusInside (juce::Component& overlay)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && (focused == &overlay || overlay.isParentOf (focused));
    }

    /** Waits for the focus to end inside the overlay. When another test's
        window took the display's focus meanwhile, JUCE holds none in this
        window: the window asks for it back, and JUCE then gives it to the
        component that last held it. */
    bool focusComesBackInside (juce::Component& overlay)
    {
        return test::runMessageLoopUntil ([&]
        {
            if (auto* peer = window.getPeer(); peer != nullptr && ! peer->isFocused())
                peer->grabFocus();
            return focusInside (overlay);
        });
    }

    test::TestWindow window;
    const test::OnDesktop onDesktop { window };
    juce::TextButton* behind = nullptr;
    int behindClicks = 0;
    KeyRecorder recorder;
    std::vector<int> results;
};

TEST_F (OverlayKeysTest, aDialogCyclesItsOwnControlsWithTheRingAndNothingBehindHearsAKey)
{
    auto body = std::make_unique<Body>();
    auto* content = body.get();
    auto* overlay = SorvaneDialogOverlay::showWithContent (&window, "Detect Chords", std::move (body),
                                                           { { "Cancel", false, false }, { "Detect", true, false } },
                                                           [this] (int r) { results.push_back (r); });
    ASSERT_NE (overlay, nullptr);
    window.lookAndFeel.focusRingsShown = false;

    // Twice round, each way: only the dialog's four controls, each in turn.
    const std::vector<juce::Component*> order { &content->field, &content->option, overlay->getButton (0), overlay->getButton (1) };
    for (const bool forward : { true, false })
    {
        SCOPED_TRACE (forward ? "Tab" : "Shift+Tab");
        // From the dialog itself: the first control (Shift: the last). A
        // round in which another test's window took the display's focus,
        // and JUCE moved this window's on its return, is walked again.
        std::vector<juce::Component*> visited;
        for (int round = 0; round < 20; ++round)
        {
            ASSERT_TRUE (focusOn (*overlay));
            visited.clear();
            bool held = true;
            for (int i = 0; i < 8; ++i)
            {
                press (forward ? juce::KeyPress (juce::KeyPress::tabKey)
                               : juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
                visited.push_back (juce::Component::getCurrentlyFocusedComponent());
                held = held && window.getPeer() != nullptr && window.getPeer()->isFocused();
            }
            if (held)
                break;
        }
        for (int i = 0; i < 8; ++i)
        {
            const auto at = static_cast<size_t> (forward ? i % 4 : 3 - i % 4);
            EXPECT_EQ (visited[static_cast<size_t> (i)], order[at]) << "step " << i;
        }
    }
    EXPECT_TRUE (window.lookAndFeel.focusRingsShown);
    EXPECT_TRUE (overlay->getButton (0)->hasFocusOutline());
    EXPECT_TRUE (content->option.hasFocusOutline());

    // Keys the focused control leaves go up the window past the dialog
    // (a host may want them), never to the control behind it; Tab, Return
    // and Escape are the dialog's alone.
    ASSERT_TRUE (focusOn (content->option));
    for (const auto& key : { juce::KeyPress ('a', {}, 'a'), juce::KeyPress (juce::KeyPress::spaceKey),
                             juce::KeyPress (juce::KeyPress::leftKey), juce::KeyPress (juce::KeyPress::deleteKey) })
        press (key);
    EXPECT_EQ (recorder.keys.size(), 4);
    EXPECT_TRUE (content->option.hasKeyboardFocus (false));
    EXPECT_EQ (behindClicks, 0);
    EXPECT_TRUE (results.empty());
    recorder.keys.clear();

    // Return presses the focused button, not the default one.
    ASSERT_TRUE (focusOn (*overlay->getButton (0)));
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_EQ (behindClicks, 0);
    EXPECT_TRUE (recorder.keys.isEmpty());
}

TEST_F (OverlayKeysTest, leftAndRightWalkADialogsRowOfButtons)
{
    enum Key { L, R };
    struct Case { const char* label; std::vector<Key> keys; int disabled; int chosen; };
    const Case cases[] {
        { "Left from the dialog: the button before the default", { L }, -1, 1 },
        { "Right from the dialog: the default itself", { R }, -1, 2 },
        { "back and forth", { L, L, R }, -1, 1 },
        { "the left end holds", { L, L, L, L }, -1, 0 },
        { "the right end holds", { R, R, R }, -1, 2 },
        { "a disabled button is passed over", { L }, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        results.clear();
        // The import choice's row: the default (Return) is the rightmost.
        SorvaneDialogOverlay::show (&window, "Import MIDI", "How would you like to process the imported MIDI?",
                                    { { "Harmonize Melody", false, true }, { "Detect Chords", true, false }, { "Cancel", false, false } },
                                    [this] (int r) { results.push_back (r); });
        auto* overlay = liveOverlays().getLast();
        overlay->setButtonEnabled (c.disabled, false);
        window.lookAndFeel.focusRingsShown = false;
        ASSERT_TRUE (focusOn (*overlay));

        for (const auto key : c.keys)
            press (juce::KeyPress (key == L ? juce::KeyPress::leftKey : juce::KeyPress::rightKey));
        EXPECT_TRUE (overlay->getButton (c.chosen)->hasKeyboardFocus (false));
        EXPECT_TRUE (window.lookAndFeel.focusRingsShown);
        EXPECT_TRUE (recorder.keys.isEmpty()) << "the row's arrows reach nothing behind";

        press (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (results, std::vector<int> { c.chosen });
        SorvaneDialogOverlay::closeAllInWindow (window);
        test::runMessageLoopFor (5);
    }
}

TEST_F (OverlayKeysTest, aDialogTakesTheFocusBackAndEscapeCancelsFromItsTextField)
{
    auto body = std::make_unique<Body>();
    auto* content = body.get();
    auto* overlay = SorvaneDialogOverlay::showWithContent (&window, "Create Pattern", std::move (body),
                                                           { { "Cancel", false, false }, { "Record", true, false } },
                                                           [this] (int r) { results.push_back (r); });
    ASSERT_NE (overlay, nullptr);

    // A field that gives its focus away (Return in a tempo field) leaves it
    // with the dialog, never with the window behind; so does a control
    // behind that grabs it.
    ASSERT_TRUE (focusOn (content->field));
    content->field.giveAwayKeyboardFocus();
    EXPECT_TRUE (focusComesBackInside (*overlay));
    behind->grabKeyboardFocus();
    EXPECT_TRUE (focusComesBackInside (*overlay));

    // Escape in the text field, which uses the key itself (and reports it
    // through the message loop), cancels.
    ASSERT_TRUE (focusOn (content->field));
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (test::runMessageLoopUntil ([this] { return ! results.empty(); }));
    EXPECT_EQ (results, std::vector<int> { -1 });
    EXPECT_TRUE (recorder.keys.isEmpty());
}

TEST_F (OverlayKeysTest, thePatternIntroductionHoldsTheKeys)
{
    struct Case { const char* label; juce::KeyPress key; bool tabFirst; int dismissed; int cancelled; };
    const Case cases[] {
        { "Return is Got it!", juce::KeyPress (juce::KeyPress::returnKey), false, 1, 0 },
        { "Tab reaches Got it! and Return presses it", juce::KeyPress (juce::KeyPress::returnKey), true, 1, 0 },
        { "Escape closes the card", juce::KeyPress (juce::KeyPress::escapeKey), false, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto card = std::make_unique<PatternIntroOverlay> (juce::Image());
        int dismissed = 0, cancelled = 0;
        card->onDismiss = [&] { ++dismissed; };
        card->onCancel = [&] { ++cancelled; };
        window.addAndMakeVisible (*card);
        card->setBounds (window.getLocalBounds());
        ASSERT_TRUE (focusOn (*card));

        if (c.tabFirst)
        {
            press (juce::KeyPress (juce::KeyPress::tabKey));
            EXPECT_TRUE (card->getGotItButton().hasKeyboardFocus (false));
            press (juce::KeyPress (juce::KeyPress::tabKey));
            EXPECT_TRUE (card->getGotItButton().hasKeyboardFocus (false)) << "the card's only control";
        }
        press (c.key);
        // A focused button presses itself through the message loop.
        if (c.tabFirst)
        {
            EXPECT_TRUE (test::runMessageLoopUntil ([&] { return dismissed == c.dismissed; }));
        }
        EXPECT_EQ (dismissed, c.dismissed);
        EXPECT_EQ (cancelled, c.cancelled);
        EXPECT_TRUE (recorder.keys.isEmpty());
        EXPECT_EQ (behindClicks, 0);
        card.reset();
    }
}

TEST_F (OverlayKeysTest, theRecordingPanelTakesTheFocusAndEscapeCancels)
{
    int stops = 0, cancels = 0;
    ASSERT_TRUE (focusOn (*behind)); // the window holds the display's focus
    auto overlay = CaptureOverlay::cover (window, [&] { ++stops; });
    overlay->onCancel = [&] { ++cancels; };
    EXPECT_TRUE (focusComesBackInside (*overlay)) << "it takes the focus as it covers";

    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (stops + cancels, 0) << "Return does nothing until Tab reaches Stop";

    press (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (overlay->stopButton.hasKeyboardFocus (false));
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (cancels, 1);
    EXPECT_EQ (stops, 0);
    EXPECT_TRUE (recorder.keys.isEmpty());
}

TEST (OverlayKeys, isCoveredWhileAKeyHolderShows)
{
    test::TestWindow window;
    auto& panel = window.add (std::make_unique<juce::Component>(), { 0, 0, 100, 100 });
    EXPECT_FALSE (OverlayKeys::isCovered (panel));
    {
        juce::Component card;
        const OverlayKeys::FocusHold hold (card);
        window.addChildComponent (card);
        EXPECT_FALSE (OverlayKeys::isCovered (panel)) << "hidden";
        card.setVisible (true);
        EXPECT_TRUE (OverlayKeys::isCovered (panel));
        window.removeChildComponent (&card);
    }
    EXPECT_FALSE (OverlayKeys::isCovered (panel));
}

} // namespace
} // namespace sorvane
