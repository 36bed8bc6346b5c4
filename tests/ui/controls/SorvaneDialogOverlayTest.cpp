/*
 * Exercises SorvaneDialogOverlay, a panel laid over a window that reports the pressed button's
 * index, or -1 for a cancel, through one result callback. The tests cover results by key and
 * mouse, a single dismiss with deletion deferred to the message loop, and a layout scaled by the
 * window's width over 1280. They also cover which component the overlay attaches to, and lifetime
 * through closeAllInWindow and the liveOverlays() registry. The fixture owns its windows, collects
 * every result in results and clicks through a FakeMouse. Theme::darkMode and the mouse modifiers
 * are globals, so each test starts light and ends with both reset and the registry empty.
 */
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"

#include "engine/processor/PluginProcessor.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/StandInEditor.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

using ButtonDefs = std::vector<SorvaneDialogOverlay::ButtonDef>;

// Delete is the rightmost, at index 1: it is the button Return answers with and the one the
// painting tests expect in the accent colour.
const ButtonDefs kCancelDelete { { "Cancel", false, false }, { "Delete", true, false } };

class SorvaneDialogOverlayTest : public ::testing::Test
{
protected:
    // Theme::darkMode is global; without this, painting expectations would follow whichever test
    // ran last.
    void SetUp() override { Theme::darkMode = false; }

    void TearDown() override
    {
        // Deleting the windows takes their overlays with them; the registry check then proves that
        // each overlay also left liveOverlays().
        windows.clear();
        test::runMessageLoopFor (20); // deferred deletions find their overlays gone
        EXPECT_TRUE (liveOverlays().isEmpty());
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    test::TestWindow& window (int width = test::TestWindow::kWidth, int height = test::TestWindow::kHeight)
    {
        // Each window sits behind a unique_ptr, so the returned reference stays valid as more
        // windows are pushed onto the vector.
        windows.push_back (std::make_unique<test::TestWindow> (width, height));
        return *windows.back();
    }

    /** Shows {"Cancel", "Delete"} (or `buttons`) over `w` and records results. */
    SorvaneDialogOverlay& showIn (juce::Component& w, ButtonDefs buttons = kCancelDelete)
    {
        SorvaneDialogOverlay::show (&w, "Delete Progression", "Delete \"Song\"? This cannot be undone.", std::move (buttons),
                                    [this] (int result) { results.push_back (result); });
        // The newest overlay is taken as the last entry of liveOverlays().
        return *liveOverlays().getLast();
    }

    static juce::Point<float> centreOf (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    std::vector<std::unique_ptr<test::TestWindow>> windows;
    std::vector<int> results;
    test::FakeMouse mouse;
};

//== Results ===================================================================

TEST_F (SorvaneDialogOverlayTest, ReportsTheButtonIndexOrMinusOneByKeyAndMouse)
{
    enum class Action { returnKey, escapeKey, shiftReturn, otherKey, clickCancel, clickDelete, pressOutside, pressInsidePanel };
    struct Case { const char* label; Action action; bool consumed; std::vector<int> expected; };
    // Indices count from the left of the given list, so Return's rightmost choice is 1 and every
    // cancel is -1; an empty expectation means no callback ran.
    const Case cases[] = {
        { "Return takes the rightmost button", Action::returnKey, true, { 1 } },
        { "Escape cancels", Action::escapeKey, true, { -1 } },
        { "Return with Shift is not the dialog's", Action::shiftReturn, false, {} },
        { "other keys are not the dialog's", Action::otherKey, false, {} },
        { "click on Cancel", Action::clickCancel, true, { 0 } },
        { "click on Delete", Action::clickDelete, true, { 1 } },
        { "press outside the panel cancels", Action::pressOutside, true, { -1 } },
        { "press on the panel itself does nothing", Action::pressInsidePanel, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        results.clear();
        auto& w = window();
        auto& overlay = showIn (w);
        // Lays out the buttons and panel, so the clicks and the panel press below land on real
        // bounds.
        overlay.resized();

        // Mouse actions return nothing, so they count as consumed, and their cases expect true.
        bool consumed = true;
        switch (c.action)
        {
            case Action::returnKey: consumed = overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
            case Action::escapeKey: consumed = overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case Action::shiftReturn:
                consumed = overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
                break;
            case Action::otherKey: consumed = overlay.keyPressed (juce::KeyPress ('a', {}, 'a')); break;
            case Action::clickCancel: mouse.click (*overlay.getButton (0), centreOf (*overlay.getButton (0))); break;
            case Action::clickDelete: mouse.click (*overlay.getButton (1), centreOf (*overlay.getButton (1))); break;
            case Action::pressOutside: mouse.press (overlay, { 5.0f, 5.0f }); break;
            case Action::pressInsidePanel: mouse.press (overlay, overlay.getPanelBounds().getCentre().toFloat()); break;
        }

        EXPECT_EQ (consumed, c.consumed);
        EXPECT_EQ (results, c.expected);
        // Each case's window and overlay go before the next case, with a short loop run for the
        // deferred deletion.
        windows.clear();
        test::runMessageLoopFor (5);
    }
}

TEST_F (SorvaneDialogOverlayTest, ASecondDismissDoesNothingAndDeletionWaitsForTheMessageLoop)
{
    auto& overlay = showIn (window());
    juce::Component::SafePointer<SorvaneDialogOverlay> ref (&overlay);

    // Only the first dismiss reports; the second dismiss and the Escape after it add nothing to
    // results.
    overlay.dismiss (0);
    overlay.dismiss (1);
    overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (results, std::vector<int> { 0 });

    // Still there (and visible) until the message loop comes round.
    ASSERT_NE (ref, nullptr);
    EXPECT_TRUE (ref->isVisible());
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ref == nullptr; }));
    EXPECT_TRUE (liveOverlays().isEmpty());
}

TEST_F (SorvaneDialogOverlayTest, ADisabledRightmostButtonIgnoresReturnAndClicks)
{
    auto& overlay = showIn (window());
    overlay.resized();
    overlay.setButtonEnabled (1, false);
    overlay.setButtonEnabled (7, false); // no such button: nothing happens

    // Return is still consumed while the rightmost button is disabled, but no result is sent, and
    // a click on the disabled button sends none either.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    mouse.click (*overlay.getButton (1), centreOf (*overlay.getButton (1)));
    EXPECT_TRUE (results.empty());

    overlay.setButtonEnabled (1, true);
    overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (results, std::vector<int> { 1 });
}

TEST_F (SorvaneDialogOverlayTest, AReleaseOutsideTheButtonIsNoClick)
{
    auto& overlay = showIn (window());
    overlay.resized();
    auto& cancel = *overlay.getButton (0);
    mouse.release (cancel, { static_cast<float> (cancel.getWidth()), 5.0f }); // x == width is outside
    // y = -1 lies just above the button, so this release is outside too.
    mouse.release (cancel, { 5.0f, -1.0f });
    EXPECT_TRUE (results.empty());
}

TEST_F (SorvaneDialogOverlayTest, ADialogWithoutButtonsHasNoBandAndClosesOnlyByEscapeOutsideOrItsOwner)
{
    auto& overlay = showIn (window(), {});
    overlay.resized();

    EXPECT_EQ (overlay.getButton (0), nullptr);
    // Header 74 plus body 80 at this window's scale, with no band below for buttons.
    EXPECT_EQ (overlay.getPanelBounds().getHeight(), 74 + 80);
    // Return is consumed but has no button to pick.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (results.empty());

    overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (results, std::vector<int> { -1 });
}

TEST_F (SorvaneDialogOverlayTest, AnEmptyResultCallbackJustClosesTheDialog)
{
    // With a null callback, Return still closes and deletes the dialog.
    SorvaneDialogOverlay::show (&window(), "Note", "Saved.", { { "OK", true, false } }, nullptr);
    juce::Component::SafePointer<SorvaneDialogOverlay> ref (liveOverlays().getLast());
    ref->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ref == nullptr; }));
}

//== Layout ====================================================================

TEST_F (SorvaneDialogOverlayTest, PanelAndButtonsScaleWithTheWindow)
{
    struct Case { int width, height; int panelWidth, header, band, inset, buttonHeight, gap, minWidth; };
    // At s = 0.5 every figure of the s = 1 row is halved, 74 to 37 and 100 to 50; the panel is
    // then 37 + 40 + 30 = 107 high, at ((640 - 230) / 2, (430 - 107) / 2) = (205, 161).
    const Case cases[] = {
        { 640, 430, 230, 37, 30, 12, 18, 5, 50 },     // s = 0.5
        { 1280, 860, 460, 74, 60, 24, 36, 10, 100 },  // s = 1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto& overlay = showIn (window (c.width, c.height));
        overlay.resized();
        const float s = static_cast<float> (c.width) / 1280.0f;

        const auto panel = overlay.getPanelBounds();
        // Header, a body of 80 x s rounded, and the button band, centred in the window with
        // integer division.
        const int panelHeight = c.header + juce::roundToInt (80 * s) + c.band;
        EXPECT_EQ (panel, juce::Rectangle<int> ((c.width - c.panelWidth) / 2, (c.height - panelHeight) / 2, c.panelWidth, panelHeight));

        // Right-aligned in the given order, each as wide as its label needs.
        int right = panel.getRight() - c.inset;
        // Buttons are laid out from the right: Delete ends one inset short of the panel's right
        // edge, and Cancel sits one gap to its left.
        for (int i = 1; i >= 0; --i)
        {
            const auto* button = overlay.getButton (i);
            const auto label = kCancelDelete[static_cast<size_t> (i)].label;
            // A button is its label's width in the sans font at 16 x s, rounded up, plus an inset
            // on each side, but never less than minWidth.
            const int width = juce::jmax (c.minWidth, static_cast<int> (std::ceil (Theme::sans (16.0f * s).getStringWidthFloat (label))) + 2 * c.inset);
            // Each button is vertically centred in the band: at s = 1 it sits (60 - 36) / 2 = 12
            // below the band's top.
            EXPECT_EQ (button->getBounds(),
                       juce::Rectangle<int> (right - width, panel.getBottom() - c.band + (c.band - c.buttonHeight) / 2, width, c.buttonHeight));
            right -= width + c.gap;
        }
        windows.clear();
    }
}

TEST_F (SorvaneDialogOverlayTest, ContentKeepsItsSizeAndIsScaledIntoThePanel)
{
    struct Case { int width, height, contentWidth, contentHeight, expectedWidth, expectedHeight; };
    // Panel height adds the scaled header, the content height plus 24, and the band, each rounded
    // on its own: at 1280 wide 74 + 126 + 60 = 260, at 640 wide 37 + 63 + 30 = 130.
    const Case cases[] = {
        { 1280, 860, 412, 102, 412, 102 },
        { 640, 430, 412, 102, 412, 102 },
        { 1280, 860, 5, 8, 20, 20 }, // smaller than 20 x 20 counts as 20 x 20
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " " + juce::String (c.contentWidth));
        auto content = std::make_unique<juce::Component>();
        content->setSize (c.contentWidth, c.contentHeight);
        auto* overlay = SorvaneDialogOverlay::showWithContent (&window (c.width, c.height), "Save Progression", std::move (content),
                                                               kCancelDelete, nullptr);
        ASSERT_NE (overlay, nullptr);
        overlay->resized();

        const float s = static_cast<float> (c.width) / 1280.0f;
        const auto panel = overlay->getPanelBounds();
        EXPECT_EQ (panel.getHeight(), juce::roundToInt (74 * s) + juce::roundToInt (static_cast<float> (c.expectedHeight + 24) * s)
                                          + juce::roundToInt (60 * s));

        // The content is the overlay's first child and keeps its unscaled size; only its bounds in
        // the parent shrink with the window.
        auto* shown = overlay->getChildComponent (0);
        EXPECT_EQ (shown->getWidth(), c.expectedWidth);
        EXPECT_EQ (shown->getHeight(), c.expectedHeight);
        const auto onScreen = shown->getBoundsInParent();
        const int inset = juce::roundToInt (24 * s);
        // Positions are checked within one pixel because the scaled position is rounded: the
        // content starts one inset in from the panel's left and half an inset below the header.
        EXPECT_NEAR (onScreen.getX(), panel.getX() + inset, 1);
        EXPECT_NEAR (onScreen.getY(), panel.getY() + juce::roundToInt (74 * s) + inset / 2, 1);
        // At 640 wide, a content width of 412 shows as 206.
        EXPECT_NEAR (onScreen.getWidth(), juce::roundToInt (static_cast<float> (c.expectedWidth) * s), 1);
        windows.clear();
    }
}

//== Attaching =================================================================

TEST_F (SorvaneDialogOverlayTest, WithoutAWindowTheCallbackGetsMinusOneAndNothingStays)
{
    // With no window, the callback is called with -1 at once.
    SorvaneDialogOverlay::show (nullptr, "Title", "Message", kCancelDelete, [this] (int r) { results.push_back (r); });

    auto content = std::make_unique<juce::Component>();
    juce::Component::SafePointer<juce::Component> contentRef (content.get());
    auto* overlay = SorvaneDialogOverlay::showWithContent (nullptr, "Title", std::move (content), kCancelDelete,
                                                           [this] (int r) { results.push_back (r); });

    EXPECT_EQ (overlay, nullptr);
    // The content handed to showWithContent is deleted as well, and the null return leaves nothing
    // to use.
    EXPECT_EQ (contentRef, nullptr);
    EXPECT_EQ (results, (std::vector<int> { -1, -1 }));
    EXPECT_TRUE (liveOverlays().isEmpty());
}

TEST_F (SorvaneDialogOverlayTest, CoversTheWindowsContentComponentOrTheTopLevelComponent)
{
    auto& plain = window (900, 600);
    auto& inner = plain.add (std::make_unique<juce::Component>(), { 10, 10, 200, 100 });
    auto& overlay = showIn (inner);
    // The overlay goes onto the top-level component rather than the inner one it was shown from,
    // covers all of it, and is the last, topmost child.
    EXPECT_EQ (overlay.getParentComponent(), &plain);
    EXPECT_EQ (overlay.getBounds(), plain.getLocalBounds());
    EXPECT_EQ (plain.getIndexOfChildComponent (&overlay), plain.getNumChildComponents() - 1); // on top

    juce::ResizableWindow resizable ("Sorvane", false);
    juce::Component content;
    content.setSize (800, 500);
    resizable.setContentNonOwned (&content, true);
    juce::Component inContent;
    content.addAndMakeVisible (inContent);

    auto& second = showIn (inContent);
    // A window with a content component takes the overlay on that component instead.
    EXPECT_EQ (second.getParentComponent(), &content);
    EXPECT_EQ (second.getBounds(), content.getLocalBounds());
    // Deleted by hand because its parent is a local that TearDown does not clear, so the overlay
    // must be gone before that parent and before the registry check.
    delete &second;
}

//== Lifetime ==================================================================

TEST_F (SorvaneDialogOverlayTest, ClosingAnEditorClosesOnlyTheDialogsOfItsOwnWindow)
{
    // Two editors of one plug-in type, each in its own window.
    SorvaneAudioProcessor processorA (Deliverable::plugin), processorB (Deliverable::plugin);
    test::TestWindow windowA, windowB; // deleted, with their editors, before the processors
    auto& editorA = windowA.add (std::make_unique<test::StandInEditor> (processorA), windowA.getLocalBounds());
    auto& editorB = windowB.add (std::make_unique<test::StandInEditor> (processorB), windowB.getLocalBounds());

    std::vector<int> resultsA;
    SorvaneDialogOverlay::show (&editorA, "A", "Question", kCancelDelete, [&] (int r) { resultsA.push_back (r); });
    juce::Component::SafePointer<SorvaneDialogOverlay> dialogA (liveOverlays().getLast());

    // B's dialog is half filled in.
    auto field = std::make_unique<juce::TextEditor>();
    field->setSize (412, 30);
    auto* fieldPtr = field.get();
    juce::String readInCallback;
    auto* dialogB = SorvaneDialogOverlay::showWithContent (&editorB, "Save Progression", std::move (field), kCancelDelete,
                                                           [&] (int r)
                                                           {
                                                               results.push_back (r);
                                                               readInCallback = fieldPtr->getText();
                                                           });
    fieldPtr->setText ("Verse id");
    juce::Component::SafePointer<SorvaneDialogOverlay> dialogBRef (dialogB);

    // Closing A deletes its dialog at once, with no message loop run and no call to its callback.
    SorvaneDialogOverlay::closeAllInWindow (editorA);

    EXPECT_EQ (dialogA, nullptr);
    EXPECT_TRUE (resultsA.empty()); // closed, not answered
    ASSERT_NE (dialogBRef, nullptr);
    EXPECT_TRUE (dialogBRef->isVisible());

    // B still answers, and its callback can read the field it owns, which is still alive while the
    // callback runs.
    dialogBRef->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (readInCallback, "Verse id");
}

TEST_F (SorvaneDialogOverlayTest, AnEditorThatLeftItsWindowStillFindsTheDialogsItOpened)
{
    auto& w = window();
    auto& other = window();
    juce::Component editor;
    editor.setBounds (w.getLocalBounds());
    w.addAndMakeVisible (editor);
    juce::Component panel;
    editor.addAndMakeVisible (panel);

    juce::Component::SafePointer<SorvaneDialogOverlay> mine (&showIn (panel));
    juce::Component::SafePointer<SorvaneDialogOverlay> theirs (&showIn (other));

    w.removeChildComponent (&editor); // a host may take the editor out before deleting it
    // The dialog opened from inside the editor is closed even though the editor has left the
    // window the dialog sits in, while the dialog in the other window stays.
    SorvaneDialogOverlay::closeAllInWindow (editor);

    EXPECT_EQ (mine, nullptr);
    EXPECT_NE (theirs, nullptr);
    EXPECT_TRUE (results.empty());
}

TEST_F (SorvaneDialogOverlayTest, DeletingTheEditorWhileADismissedDialogAwaitsDeletionDeletesItOnce)
{
    auto& w = window();
    auto& overlay = showIn (w);
    // Dismissed, but not yet deleted, when the window's dialogs are closed.
    overlay.dismiss (0);
    SorvaneDialogOverlay::closeAllInWindow (w);
    // closeAllInWindow takes the waiting overlay out of the registry straight away.
    EXPECT_TRUE (liveOverlays().isEmpty());
    test::runMessageLoopFor (20); // the deferred deletion finds nothing to delete
    EXPECT_EQ (results, std::vector<int> { 0 });
}

TEST_F (SorvaneDialogOverlayTest, AResultCallbackMayCloseTheWindowsDialogs)
{
    auto& w = window();
    SorvaneDialogOverlay::show (&w, "Quit", "Close?", kCancelDelete, [&] (int r)
    {
        results.push_back (r);
        SorvaneDialogOverlay::closeAllInWindow (w); // as an editor torn down from a dialog would
    });
    // The callback closes the very dialog that is running it; afterwards the result has been
    // delivered once and the registry is empty.
    liveOverlays().getLast()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_TRUE (liveOverlays().isEmpty());
}

TEST_F (SorvaneDialogOverlayTest, ADialogTakenOutOfItsWindowGoesQuietlyUnlessPutBack)
{
    auto& w = window();
    auto& gone = showIn (w);
    juce::Component::SafePointer<SorvaneDialogOverlay> goneRef (&gone);
    // An overlay taken out of its window and left out deletes itself on the message loop without
    // calling back.
    w.removeChildComponent (&gone);

    auto& back = showIn (w);
    juce::Component::SafePointer<SorvaneDialogOverlay> backRef (&back);
    w.removeChildComponent (&back);
    // Put back straight away, this one survives the loop run and still answers Escape with -1.
    w.addAndMakeVisible (back);

    test::runMessageLoopFor (20);
    EXPECT_EQ (goneRef, nullptr);
    ASSERT_NE (backRef, nullptr);
    EXPECT_TRUE (results.empty());

    backRef->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (results, std::vector<int> { -1 });
}

//== Painting ==================================================================

TEST_F (SorvaneDialogOverlayTest, PaintsBackdropHeaderAndButtonsInTheThemesColours)
{
    // Every colour is read from Theme, so both modes are checked.
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        auto& overlay = showIn (window (640, 430));
        overlay.setButtonEnabled (0, false);
        overlay.resized();

        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), false, 1.0f);
        const auto panel = overlay.getPanelBounds();

        // A point two pixels in from the corner lies outside the panel, so it shows only the
        // translucent backdrop.
        EXPECT_NEAR (image.getPixelAt (2, 2).getAlpha(), 0x73, 2);
        // Eight pixels in from the panel's right and 18 down lies inside the header, which is 37
        // high at this scale.
        const auto header = image.getPixelAt (panel.getRight() - 8, panel.getY() + 18);
        EXPECT_EQ (header.getARGB(), Theme::dialogHeader.get().getARGB());

        // The primary button, left of its centred label; the disabled plain one faded over the panel.
        const auto* primary = overlay.getButton (1);
        // Four pixels in from the left edge lies left of the centred label, so the sample shows
        // the fill colour, not text.
        EXPECT_EQ (image.getPixelAt (primary->getX() + 4, primary->getBounds().getCentreY()).getARGB(),
                   Theme::accentGreen.get().getARGB());
        const auto* disabled = overlay.getButton (0);
        // The disabled button is expected as surface blended 38% of the way toward buttonFill,
        // checked per channel within 3 to allow for blending rounding.
        const auto expected = Theme::surface.get().interpolatedWith (Theme::buttonFill.get(), 0.38f);
        const auto seen = image.getPixelAt (disabled->getX() + 4, disabled->getBounds().getCentreY());
        EXPECT_NEAR (seen.getRed(), expected.getRed(), 3);
        EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 3);
        EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 3);
        windows.clear();
    }
}

TEST_F (SorvaneDialogOverlayTest, AButtonShowsItsHoverColourOnlyWhileEnabled)
{
    auto& overlay = showIn (window());
    overlay.resized();
    auto& primary = *overlay.getButton (1);

    const auto fillAt = [&primary]
    {
        const auto image = primary.createComponentSnapshot (primary.getLocalBounds(), false, 1.0f);
        return image.getPixelAt (4, primary.getHeight() / 2).getARGB();
    };

    mouse.enter (primary, { 4.0f, 4.0f });
    // While hovered, the primary button fills with accentGreenText.
    EXPECT_EQ (fillAt(), Theme::accentGreenText.get().getARGB());
    mouse.exit (primary, { -4.0f, 4.0f });
    EXPECT_EQ (fillAt(), Theme::accentGreen.get().getARGB());

    // Entering while the button is disabled brings no hover colour, and enabling it again with the
    // mouse still over it keeps the plain fill.
    overlay.setButtonEnabled (1, false);
    mouse.enter (primary, { 4.0f, 4.0f });
    overlay.setButtonEnabled (1, true);
    EXPECT_EQ (fillAt(), Theme::accentGreen.get().getARGB());
}

} // namespace
} // namespace sorvane
