/*
 * Checks how TourOverlay lays out and behaves for one tour step: where the card and its arrow go
 * around a target rectangle, which buttons show and where, how buttons and keys reach the
 * callbacks, and which theme colours it paints. The fixture owns one overlay; show() sizes it and
 * then calls showStep, and cardHeight() measures the body text the same way the overlay does, so
 * expected heights follow the fonts of whatever build runs them. Theme::darkMode is global state
 * that the fixture resets before and after each test.
 */
#include "ui/editor/TourOverlay.h"

#include "ui/look/Theme.h"
#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

// Taken from the overlay's own constants, so the expected positions follow them if they change.
constexpr int kMargin = TourOverlay::kEdgeMargin;
constexpr int kGap = TourOverlay::kTargetGap;
constexpr int kWidth = TourOverlay::kCardWidth;

class TourOverlayTest : public ::testing::Test
{
protected:
    // Reset in both the constructor and the destructor, so a test that turns dark mode on cannot
    // leak it into the next one.
    TourOverlayTest() { Theme::darkMode = false; }
    ~TourOverlayTest() override { Theme::darkMode = false; }

    /** The overlay `w` x `h` on step `index` of `count`, outlining `area`. */
    void show (int w, int h, juce::Rectangle<int> area, int index = 0, int count = 8,
               const juce::String& body = "Short text.")
    {
        // The size is set before the step, so the step is placed within these bounds.
        overlay.setSize (w, h);
        overlay.showStep ("Title", body, area, index, count);
    }

    /** The card's height for the step's text, as measured in this build. */
    int cardHeight() const
    {
        // The body is laid out at kBodyWidth; its height is rounded up and the fixed chrome is
        // added, e.g. 37.2 px of text gives 38 + kCardChrome.
        const auto text = overlay.makeBodyLayout (static_cast<float> (TourOverlay::kBodyWidth));
        return static_cast<int> (std::ceil (text.getHeight())) + TourOverlay::kCardChrome;
    }

    TourOverlay overlay;
};

TEST_F (TourOverlayTest, theCardGoesWhereThereIsRoomAndKeepsItsMargins)
{
    // Only the card's height is needed here, and it does not depend on the target.
    show (1280, 860, {}); // for the card's height
    const int ch = cardHeight();
    // A target whose bottom is at 860 - across leaves a card below it ending at 860 - kMargin,
    // exactly on the margin; one pixel lower and it flips above.
    const int across = ch + kGap + kMargin; // the room a card above or below needs

    struct Case
    {
        const char* label;
        int w, h;
        juce::Rectangle<int> target;
        int side;
        juce::Point<int> card;
    };
    // For the first case the target's centre x is 600 + 80 / 2 = 640, so the card starts at 640 -
    // kWidth / 2 and its top sits kGap under the target's bottom, 130. The tall targets span y 20
    // to 480 of a 500-px window, so neither above nor below fits and the card is centred on y 250
    // beside them. With no room anywhere, the card stays below and is pushed up until its bottom
    // is kMargin from 430.
    const Case cases[] = {
        { "room below: centred under the target", 1280, 860, { 600, 100, 80, 30 }, TourOverlay::cardBelow,
          { 640 - kWidth / 2, 130 + kGap } },
        { "below, pushed right of the left margin", 1280, 860, { 0, 60, 40, 30 }, TourOverlay::cardBelow,
          { kMargin, 90 + kGap } },
        { "below, pushed left of the right margin", 1280, 860, { 1250, 60, 30, 30 }, TourOverlay::cardBelow,
          { 1280 - kMargin - kWidth, 90 + kGap } },
        { "a target near the bottom: above it", 1280, 860, { 600, 860 - across + 1 - 30, 80, 30 }, TourOverlay::cardAbove,
          { 640 - kWidth / 2, 860 - across + 1 - 30 - ch - kGap } },
        { "exactly the room below", 1280, 860, { 600, 860 - across - 30, 80, 30 }, TourOverlay::cardBelow,
          { 640 - kWidth / 2, 860 - across - 30 + 30 + kGap } },
        { "a tall target with room on its right", 1280, 500, { 100, 20, 200, 460 }, TourOverlay::cardRight,
          { 300 + kGap, 250 - ch / 2 } },
        { "a tall target with room only on its left", 1280, 500, { 900, 20, 200, 460 }, TourOverlay::cardLeft,
          { 900 - kGap - kWidth, 250 - ch / 2 } },
        { "no room anywhere: below, pushed inside", 640, 430, { 300, 30, 60, 370 }, TourOverlay::cardBelow,
          { 330 - kWidth / 2, 430 - kMargin - ch } },
        { "a window smaller than the card: the left and top margins win", 200, 120, { 50, 50, 20, 20 },
          TourOverlay::cardBelow, { kMargin, kMargin } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        show (c.w, c.h, c.target);
        EXPECT_EQ (overlay.getArrowSide(), c.side);
        EXPECT_EQ (overlay.getCard(), juce::Rectangle<int> (c.card.x, c.card.y, kWidth, ch));

        // The arrow sits on the edge that faces the target and points at it.
        const auto arrow = overlay.getArrow().getBounds();
        const auto card = overlay.getCard().toFloat();
        // The arrow is 11 px deep and touches the card on the side facing the target.
        switch (c.side)
        {
            case TourOverlay::cardBelow: EXPECT_FLOAT_EQ (arrow.getBottom(), card.getY()); EXPECT_FLOAT_EQ (arrow.getHeight(), 11.0f); break;
            case TourOverlay::cardAbove: EXPECT_FLOAT_EQ (arrow.getY(), card.getBottom()); EXPECT_FLOAT_EQ (arrow.getHeight(), 11.0f); break;
            case TourOverlay::cardRight: EXPECT_FLOAT_EQ (arrow.getRight(), card.getX()); EXPECT_FLOAT_EQ (arrow.getWidth(), 11.0f); break;
            case TourOverlay::cardLeft:  EXPECT_FLOAT_EQ (arrow.getX(), card.getRight()); EXPECT_FLOAT_EQ (arrow.getWidth(), 11.0f); break;
            default: break;
        }
    }
}

TEST_F (TourOverlayTest, theArrowPointsAtTheTargetsCentreButStaysOffTheCardsCorners)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<int> target;
        float tipX; // relative to the card's left edge
    };
    // With a 320-px card, 160 is its middle; at either window edge the tip is held 16 px from the
    // card's corner rather than following the target's centre.
    const Case cases[] = {
        { "a target over the card's middle", { 600, 100, 80, 30 }, 160.0f },
        { "a target at the window's left edge", { 0, 60, 10, 30 }, 16.0f },          // centre at 5: the arrow keeps 16 px from the corner
        { "a target at the window's right edge", { 1270, 60, 10, 30 }, 320.0f - 16.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        show (1280, 860, c.target);
        const auto arrow = overlay.getArrow().getBounds();
        EXPECT_FLOAT_EQ (arrow.getCentreX(), static_cast<float> (overlay.getCard().getX()) + c.tipX);
        EXPECT_FLOAT_EQ (arrow.getWidth(), 22.0f);
    }
}

TEST_F (TourOverlayTest, withoutATargetTheCardIsCentredWithoutAnArrow)
{
    // A default rectangle, a zero-width one and a zero-height one all count as no target; the card
    // is then centred in the 1280 x 860 window.
    for (const auto empty : { juce::Rectangle<int>(), juce::Rectangle<int> (40, 40, 0, 30), juce::Rectangle<int> (40, 40, 30, 0) })
    {
        show (1280, 860, empty);
        const int ch = cardHeight();
        EXPECT_EQ (overlay.getArrowSide(), TourOverlay::noArrow);
        EXPECT_TRUE (overlay.getArrow().isEmpty());
        EXPECT_EQ (overlay.getCard(), juce::Rectangle<int> (640 - 160, 430 - ch / 2, kWidth, ch));
    }
}

TEST_F (TourOverlayTest, aLongerTextMakesATallerCard)
{
    // Same step and count each time; only the body text differs.
    show (1280, 860, {}, 0, 8, "One line.");
    const int shortCard = overlay.getCard().getHeight();
    show (1280, 860, {}, 0, 8, juce::String::repeatedString ("Many words that wrap. ", 12));
    EXPECT_GT (overlay.getCard().getHeight(), shortCard);
    EXPECT_EQ (overlay.getCard().getHeight(), cardHeight());
}

TEST_F (TourOverlayTest, theButtonsFollowTheStep)
{
    struct Case
    {
        int index;
        bool skip, previous;
        const char* next;
        const char* counter;
    };
    // The counter is one-based; only the first step offers Skip instead of Previous, and the last
    // step's Next reads Finish.
    const Case cases[] = {
        { 0, true, false, "Next", "1 / 8" },
        { 3, false, true, "Next", "4 / 8" },
        { 7, false, true, "Finish", "8 / 8" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.counter);
        show (1280, 860, { 600, 100, 80, 30 }, c.index, 8);
        auto& skip = overlay.getSkipButton();
        auto& previous = overlay.getPreviousButton();
        auto& next = overlay.getNextButton();
        EXPECT_EQ (skip.isVisible(), c.skip);
        EXPECT_EQ (previous.isVisible(), c.previous);
        EXPECT_TRUE (next.isVisible());
        EXPECT_EQ (next.getButtonText(), c.next);
        EXPECT_EQ (overlay.counterText(), c.counter);

        // One row at the bottom of the card, inside its 18-px padding:
        // Next on the right, Skip or Previous on the left.
        const auto card = overlay.getCard();
        // Next is 86 x 30 and is inset 18 px from the card's bottom-right corner; the left button
        // is 84 px wide for Skip and 92 px for Previous.
        EXPECT_EQ (next.getBounds(), juce::Rectangle<int> (card.getRight() - 18 - 86, card.getBottom() - 18 - 30, 86, 30));
        auto& left = c.skip ? skip : previous;
        EXPECT_EQ (left.getBounds(), juce::Rectangle<int> (card.getX() + 18, card.getBottom() - 18 - 30, c.skip ? 84 : 92, 30));
    }

    EXPECT_EQ (overlay.getSkipButton().getButtonText(), "Skip tour");
    EXPECT_EQ (overlay.getPreviousButton().getButtonText(), "Previous");
}

TEST_F (TourOverlayTest, eachButtonCallsItsCallbackWhichMayDeleteTheOverlay)
{
    // Held in a unique_ptr so the skip callback can delete the overlay while its own click is
    // still being handled.
    auto owned = std::make_unique<TourOverlay>();
    owned->setSize (1280, 860);
    juce::StringArray calls;
    owned->onNext = [&] { calls.add ("next"); };
    owned->onPrevious = [&] { calls.add ("previous"); };
    owned->onSkip = [&] { calls.add ("skip"); owned.reset(); };

    test::FakeMouse mouse;
    // Step 1 of 3 shows Previous and Next; step 0 below brings Skip back.
    owned->showStep ("T", "B", {}, 1, 3);
    mouse.click (owned->getPreviousButton(), { 5.0f, 5.0f });
    mouse.click (owned->getNextButton(), { 5.0f, 5.0f });

    // A press on the dimmed window beside the card does nothing.
    mouse.click (*owned, { 3.0f, 3.0f });

    owned->showStep ("T", "B", {}, 0, 3);
    mouse.click (owned->getSkipButton(), { 5.0f, 5.0f });
    EXPECT_EQ (owned, nullptr);
    EXPECT_EQ (calls.joinIntoString (";"), "previous;next;skip");
}

TEST_F (TourOverlayTest, escapeSkipsOnEveryStepAndMayDeleteTheOverlay)
{
    auto owned = std::make_unique<TourOverlay>();
    owned->setSize (1280, 860);
    int skips = 0;
    // Fails the test if any key advances the tour.
    owned->onNext = [] { ADD_FAILURE() << "a key moved the tour on"; };
    owned->onSkip = [&] { ++skips; };
    EXPECT_TRUE (owned->getWantsKeyboardFocus());

    for (int step = 0; step < 3; ++step)
    {
        owned->showStep ("T", "B", {}, step, 3); // "Skip tour" is shown on the first step only
        // Return and other keys are reported unhandled so they pass on, while Escape is consumed
        // and calls onSkip even on steps where the Skip button is hidden.
        EXPECT_FALSE (owned->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_FALSE (owned->keyPressed (juce::KeyPress ('x')));
        EXPECT_TRUE (owned->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (skips, step + 1);
    }

    owned->onSkip = [&] { owned.reset(); };
    // The call goes through a raw pointer taken first, since owned is emptied while the call runs.
    auto* overlay = owned.get();
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (owned, nullptr);
}

TEST_F (TourOverlayTest, theButtonsTakeTheThemesColours)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        show (1280, 860, {}, 1, 3);
        // Colours are compared as ARGB integers so a mismatch prints exact values.
        auto colour = [] (juce::TextButton& b, int id) { return b.findColour (id).getARGB(); };
        EXPECT_EQ (colour (overlay.getNextButton(), juce::TextButton::buttonColourId), Theme::accentGreen.get().getARGB());
        EXPECT_EQ (colour (overlay.getNextButton(), juce::TextButton::textColourOffId), dark ? 0xff122505u : 0xffffffffu);
        EXPECT_TRUE (static_cast<bool> (overlay.getNextButton().getProperties()["useMediumFont"]));
        EXPECT_EQ (colour (overlay.getPreviousButton(), juce::TextButton::buttonColourId), Theme::buttonFill.get().getARGB());
        EXPECT_EQ (colour (overlay.getPreviousButton(), juce::TextButton::textColourOffId), Theme::textPrimary.get().getARGB());
        // Skip has a fully transparent fill and shows only its text.
        EXPECT_EQ (colour (overlay.getSkipButton(), juce::TextButton::buttonColourId), 0u);
        EXPECT_EQ (colour (overlay.getSkipButton(), juce::TextButton::textColourOffId), Theme::textSecondary.get().getARGB());
    }
}

TEST_F (TourOverlayTest, paintsTheDimmedWindowTheOutlineAndTheCard)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        const juce::Rectangle<int> target { 600, 100, 80, 30 };
        show (1280, 860, target);

        // The image is filled white before painting so the amount of dimming can be read back from
        // any pixel.
        juce::Image image (juce::Image::ARGB, 1280, 860, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            overlay.paintEntireComponent (g, false);
        }
        const auto dimmedWhite = juce::Colours::white.overlaidWith (juce::Colour (0x73000000));

        // Away from the card and its shadow, and inside the outlined control: dimmed alike.
        for (const auto p : { juce::Point<int> (1200, 800), juce::Point<int> (640, 115) })
        {
            // The second point lies inside the target, so the outlined control is dimmed like the
            // rest rather than cut out; a tolerance of 1 absorbs rounding in the blend.
            const auto pixel = image.getPixelAt (p.x, p.y);
            EXPECT_NEAR (pixel.getRed(), dimmedWhite.getRed(), 1) << p.toString();
        }

        // The outline runs 5 px outside the control, in green.
        const auto outline = image.getPixelAt (target.getCentreX(), target.getY() - 5);
        // Five pixels above the target's top edge, green must dominate both red and blue.
        EXPECT_GT (outline.getGreen(), outline.getRed());
        EXPECT_GT (outline.getGreen(), outline.getBlue());

        // The card's padding is the panel's background.
        const auto card = overlay.getCard();
        // Eight pixels in from the card's left edge is inside its 18-px padding, clear of text and
        // buttons.
        EXPECT_EQ (image.getPixelAt (card.getX() + 8, card.getCentreY()).getARGB(), Theme::panelBackground.get().getARGB());
        // So is the arrow between the card and the control.
        EXPECT_EQ (image.getPixelAt (target.getCentreX(), card.getY() - 3).getARGB(), Theme::panelBackground.get().getARGB());
    }
}

} // namespace
} // namespace sorvane
