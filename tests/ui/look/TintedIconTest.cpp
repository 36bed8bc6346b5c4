/*
 * Exercises TintedIcon, which parses SVG text once and paints it recoloured in whatever colour
 * each call asks for. The tests paint into a blank image through paintInto, then read single
 * pixels back. They use retintCount to see that recolouring happens only when the requested colour
 * differs from the last one. placement is checked on its own as the transform that fits an icon's
 * ink bounds into a target area. Text that fails to parse must leave the icon with no drawable and
 * the image untouched.
 */
#include "ui/look/TintedIcon.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

const char* const kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><path fill="#000000" d="M2 2 L8 2 L8 8 L2 8 Z"/></svg>)";

// The image starts cleared to transparent, so any opaque pixel afterwards was drawn by the icon;
// the 40 by 40 default matches the areas the tests pass.
juce::Image paintInto (TintedIcon& icon, juce::Rectangle<float> area, juce::Colour colour, int width = 40, int height = 40)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    icon.paint (g, area, colour);
    return image;
}

TEST (TintedIconTest, RetintsOnlyWhenTheColourChanges)
{
    // retintsAfter is the running total after the step, so an unchanged colour keeps the previous
    // number.
    struct Step { juce::Colour colour; int retintsAfter; };
    const Step steps[] = {
        { juce::Colours::black, 0 },   // the colour the SVG already has
        { juce::Colours::red, 1 },
        { juce::Colours::red, 1 },     // same colour again: no work
        { juce::Colours::blue, 2 },
        { juce::Colours::red, 3 },     // alternating re-tints every time
        { juce::Colours::blue, 4 },
    };

    // One icon serves every step, so its count accumulates across them.
    TintedIcon icon (kSquare);
    int index = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (index++);
        const auto image = paintInto (icon, { 0, 0, 40, 40 }, step.colour);
        EXPECT_EQ (icon.retintCount(), step.retintsAfter);
        // The square's ink is fitted to the whole 40 by 40 area, so the centre pixel lies inside
        // the fill and shows the requested colour exactly.
        EXPECT_EQ (image.getPixelAt (20, 20), step.colour);
    }
}

TEST (TintedIconTest, PaintingTransparentDrawsNothingAndLeavesUnfilledShapesUnfilled)
{
    TintedIcon ring (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">)"
                     R"(<path fill="none" stroke="#000" stroke-width="2" d="M2 2 L18 2 L18 18 L2 18 Z"/></svg>)");
    EXPECT_EQ (paintInto (ring, { 0, 0, 40, 40 }, juce::Colours::transparentBlack).getPixelAt (20, 20).getAlpha(), 0);
    const auto image = paintInto (ring, { 0, 0, 40, 40 }, juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0); // the inside stays empty
    // The ring's ink, stroke included, spans 1 to 19 in the viewBox. Fitted to 40 pixels, the
    // 2-unit stroke covers roughly the outer 4.4 pixels, so row 1 lies on it.
    EXPECT_EQ (image.getPixelAt (20, 1), juce::Colours::red);
}

TEST (TintedIconTest, TheDrawableForACallerToPlaceIsTintedTheSameWay)
{
    TintedIcon icon (kSquare);
    const auto* red = icon.drawableIn (juce::Colours::red);
    ASSERT_NE (red, nullptr);
    EXPECT_EQ (icon.retintCount(), 1);
    // Asking again in the same colour hands back the same object without re-tinting.
    EXPECT_EQ (icon.drawableIn (juce::Colours::red), red);
    EXPECT_EQ (icon.retintCount(), 1);
    EXPECT_EQ (icon.drawableIn (juce::Colours::transparentBlack), nullptr);

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    // The square's viewBox is 10 by 10, so drawn at its own scale the path from 2 to 8 covers
    // pixel (5, 5).
    red->draw (g, 1.0f);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::red);

    EXPECT_EQ (TintedIcon ("not svg").drawableIn (juce::Colours::red), nullptr);
}

TEST (TintedIconTest, PlacementFitsTheInkBoundsCentredAtTheLargestScale)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<float> bounds, area, expected;
    };
    // Wide case: the scales are 200/480 and 100/450, and the smaller, 2/9, wins. The ink becomes
    // 960/9 by 100, centred at x = 100 − 480/9. Tall case: 0.5 beats 4, giving 50 by 25 at y = 10
    // + (200 − 25) / 2 = 97.5.
    const Case cases[] = {
        { "wide area: full height, centred across", { 0, 0, 480, 450 }, { 0, 0, 200, 100 }, { 200.0f / 2 - 480.0f / 9, 0, 960.0f / 9, 100 } },
        { "tall area: full width, centred down", { 0, 0, 100, 50 }, { 10, 10, 50, 200 }, { 10, 97.5f, 50, 25 } },
        { "offset ink", { 20, 40, 10, 10 }, { 0, 0, 30, 30 }, { 0, 0, 30, 30 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto placed = c.bounds.transformedBy (TintedIcon::placement (c.bounds, c.area));
        EXPECT_NEAR (placed.getX(), c.expected.getX(), 1.0e-3f);
        EXPECT_NEAR (placed.getY(), c.expected.getY(), 1.0e-3f);
        EXPECT_NEAR (placed.getWidth(), c.expected.getWidth(), 1.0e-3f);
        EXPECT_NEAR (placed.getHeight(), c.expected.getHeight(), 1.0e-3f);
    }

    // Ink with zero width cannot be scaled, so placement gives back the identity.
    EXPECT_TRUE (TintedIcon::placement ({ 0, 0, 0, 10 }, { 0, 0, 20, 20 }).isIdentity());
}

TEST (TintedIconTest, TextThatDoesNotParseDrawsNothing)
{
    TintedIcon icon ("<svg this is not xml");
    const auto image = paintInto (icon, { 0, 0, 40, 40 }, juce::Colours::red);
    EXPECT_EQ (icon.drawable(), nullptr);
    // Every pixel is checked, as a parse failure must leave nothing drawn anywhere.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

} // namespace
} // namespace sorvane
