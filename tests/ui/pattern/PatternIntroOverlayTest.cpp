/*
 * Tests the intro overlay, which fills its parent with a dimmed backdrop and centres a card
 * holding a title, an optional picture, a caption and a Got it button. Each test sizes the overlay
 * to a 1280 x 860 window. It then checks what the overlay reports: the card rectangle, the picture
 * height, the button bounds, dismissal callbacks and painted pixels. The fixture clears the global
 * dark-mode flag on construction and destruction, so a test that switches themes cannot change the
 * next test's colours or picture.
 */
#include "ui/pattern/PatternIntroOverlay.h"

#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

class PatternIntroOverlayTest : public ::testing::Test
{
protected:
    PatternIntroOverlayTest() { Theme::darkMode = false; }
    ~PatternIntroOverlayTest() override { Theme::darkMode = false; }
};

TEST_F (PatternIntroOverlayTest, theCardHoldsTitlePictureCaptionAndButton)
{
    struct Case
    {
        const char* label;
        bool picture;
        // top is the distance from the card's top to the caption; the two cases differ by 276,
        // which is the 260-high picture plus 16.
        int imageHeight, top;
    };
    // The picture is 944 x 520: 260 high when drawn 472 wide.
    const Case cases[] = { { "with the picture", true, 260, 348 }, { "without a picture", false, 0, 72 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::Component window;
        window.setSize (1280, 860);
        PatternIntroOverlay card (c.picture ? PatternIntroOverlay::themePicture() : juce::Image());
        window.addAndMakeVisible (card);
        card.setBounds (window.getLocalBounds());

        // The caption is laid out 472 wide, the 520-wide card less 48, and its height is rounded
        // up to whole pixels.
        const int caption = static_cast<int> (std::ceil (card.makeCaptionLayout (472.0f).getHeight()));
        // Below the caption come 18 pixels, the 38-high button and 24 more pixels: 80 in all.
        const int height = c.top + caption + 80;
        EXPECT_EQ (card.getImageHeight(), c.imageHeight);
        // The card is centred: x = (1280 - 520) / 2 = 380, and its middle sits at 860 / 2 = 430.
        EXPECT_EQ (card.getCard(), juce::Rectangle<int> (380, 430 - height / 2, 520, height));
        // The 120-wide button is centred in the card: 380 + (520 - 120) / 2 = 580.
        EXPECT_EQ (card.getGotItButton().getBounds(), juce::Rectangle<int> (580, card.getCard().getY() + c.top + caption + 18, 120, 38));
        EXPECT_EQ (card.getCard().getBottom() - card.getGotItButton().getBottom(), 24);

        // It follows the window.
        window.setSize (1000, 700);
        EXPECT_EQ (card.getBounds(), window.getLocalBounds());
        // The card is centred again in the new width: 1000 / 2 = 500.
        EXPECT_EQ (card.getCard().getCentreX(), 500);
    }
}

TEST_F (PatternIntroOverlayTest, eachThemeHasItsPicture)
{
    Theme::darkMode = true;
    const auto dark = PatternIntroOverlay::themePicture();
    Theme::darkMode = false;
    const auto light = PatternIntroOverlay::themePicture();
    ASSERT_TRUE (dark.isValid() && light.isValid());
    EXPECT_EQ (dark.getBounds(), juce::Rectangle<int> (0, 0, 944, 520));
    EXPECT_EQ (light.getBounds(), dark.getBounds());
    // A single pixel is enough to show that the two pictures differ.
    EXPECT_NE (dark.getPixelAt (10, 200), light.getPixelAt (10, 200));
}

TEST_F (PatternIntroOverlayTest, gotItDismissesOnceAndTheBackdropIgnoresClicks)
{
    juce::Component window;
    window.setSize (1280, 860);
    PatternIntroOverlay card ({});
    window.addAndMakeVisible (card);
    card.setBounds (window.getLocalBounds());
    int dismissals = 0;
    card.onDismiss = [&] { ++dismissals; };

    test::FakeMouse mouse;
    // The point (10, 10) is on the backdrop, well left of the card, which starts at x 380.
    mouse.click (card, { 10.0f, 10.0f });
    EXPECT_EQ (dismissals, 0);

    auto& button = card.getGotItButton();
    mouse.click (button, button.getLocalBounds().getCentre().toFloat());
    // The second click checks that onDismiss fires only once.
    mouse.click (button, button.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (dismissals, 1);
}

TEST_F (PatternIntroOverlayTest, paintsTheDimmedBackdropAndTheCard)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        juce::Component window;
        window.setSize (1280, 860);
        PatternIntroOverlay card (PatternIntroOverlay::themePicture());
        window.addAndMakeVisible (card);
        card.setBounds (window.getLocalBounds());

        const auto image = card.createComponentSnapshot (card.getLocalBounds(), false, 1.0f);
        // The point (4, 4) lies on the backdrop, which is painted black at alpha 0x73 in both
        // themes.
        EXPECT_EQ (image.getPixelAt (4, 4).getARGB(), 0x73000000u);
        // This point is 8 pixels in from the card's bottom-left corner, and it must show the
        // theme's panel colour.
        const auto inside = card.getCard().getBottomLeft() + juce::Point<int> (8, -8);
        EXPECT_EQ (image.getPixelAt (inside.x, inside.y), Theme::panelBackground.get());
    }
}

} // namespace
} // namespace sorvane
