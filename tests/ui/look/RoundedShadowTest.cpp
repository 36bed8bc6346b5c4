/*
 * Checks RoundedShadow against juce::DropShadow by drawing a rounded rectangle's shadow onto the
 * same opaque ground with each and requiring a pixel-for-pixel match, across sizes, corner radii
 * and offsets. One test reuses a single RoundedShadow as the shape moves, grows and gets rounder,
 * comparing each result with a fresh instance. Another repaints parts of the shadow through a clip
 * and compares them with a whole paint. differenceOf does each comparison by counting differing
 * pixels and keeping the largest channel gap.
 */
#include "ui/look/RoundedShadow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sorvane
{
namespace
{

const juce::Colour kGround (0xffe8e4dc);

// The ground is opaque, so any difference in how a shadow blends shows up in the colour channels.
juce::Image ground (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), kGround);
    return image;
}

/** How many pixels differ between two images of one size, and by how much at most. */
struct Difference
{
    int pixels = 0;
    int most = 0;
};

// A pixel counts as differing if any of its four channels differs, and most keeps the largest
// single-channel gap seen. Both images must cover area.
Difference differenceOf (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    Difference d;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int most = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            d.pixels += most > 0 ? 1 : 0;
            d.most = juce::jmax (d.most, most);
        }
    return d;
}

struct Case
{
    const char* label;
    int width, height;
    float corner;
    int radius;
    juce::Point<int> offset;
};

// The dialog's panel at two window scales, the toast's pill, the tour's,
// the pattern introduction's and the About cards, sides too short to
// stretch, and corners longer than half a side.
const Case kCases[] = {
    { "the dialog's panel at zoom 1", 460, 236, 16.0f, 18, { 0, 6 } },
    { "the dialog's panel at zoom 1.25", 575, 295, 20.0f, 18, { 0, 6 } },
    { "at a scale that gives fractional corners", 517, 265, 17.975f, 18, { 0, 6 } },
    { "a pill", 220, 32, 16.0f, 10, { 0, 6 } },
    { "a tour card", 320, 211, 12.0f, 16, { 0, 4 } },
    { "the pattern introduction's card", 520, 447, 12.0f, 18, { 0, 5 } },
    { "the About card", 420, 214, 10.0f, 16, { 0, 4 } },
    { "short both ways", 60, 40, 8.0f, 18, { 3, 2 } },
    { "long one way only", 400, 50, 12.0f, 18, { 0, 6 } },
    { "corners past half a side", 120, 30, 24.0f, 6, { 0, 0 } },
};

TEST (RoundedShadowTest, DrawsWhatJuceDrawsForTheShapeAcrossSizes)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.label);
        RoundedShadow shadow (juce::Colour (0x47000000), c.radius, c.offset);

        // The margin is twice the blur radius plus 12, which keeps the blur and offset inside the
        // image: a radius of 18 gives 48, so a 460 x 236 panel sits in a 556 x 332 image.
        const int room = 2 * c.radius + 12;
        const juce::Rectangle<int> shape (room, room, c.width, c.height);
        auto expected = ground (c.width + 2 * room, c.height + 2 * room);
        // Both images start from identical pixels, so any difference comes from the two drawings.
        auto drawn = expected.createCopy();
        {
            juce::Graphics g (expected);
            juce::Path path;
            path.addRoundedRectangle (shape.toFloat(), c.corner);
            juce::DropShadow (juce::Colour (0x47000000), c.radius, c.offset).drawForPath (g, path);
        }
        {
            juce::Graphics g (drawn);
            shadow.draw (g, shape, c.corner);
        }

        const auto d = differenceOf (expected, drawn, expected.getBounds());
        EXPECT_EQ (d.pixels, 0) << "differing by up to " << d.most;
    }
}

// paint reuses one shadow across the steps while fresh builds a new one each time. Equal images
// show that whatever the shadow keeps between draws follows a move, a new size and a new corner
// radius.
TEST (RoundedShadowTest, KeepsItsMaskWhileTheSizeStaysAndFollowsANewOne)
{
    RoundedShadow shadow (juce::Colour (0x47000000), 18, { 0, 6 });
    const auto paint = [&] (juce::Rectangle<int> shape, float corner)
    {
        auto image = ground (700, 420);
        juce::Graphics g (image);
        shadow.draw (g, shape, corner);
        return image;
    };
    const auto fresh = [] (juce::Rectangle<int> shape, float corner)
    {
        RoundedShadow own (juce::Colour (0x47000000), 18, { 0, 6 });
        auto image = ground (700, 420);
        juce::Graphics g (image);
        own.draw (g, shape, corner);
        return image;
    };

    struct Step
    {
        const char* label;
        juce::Rectangle<int> shape;
        float corner;
    };
    const Step steps[] = {
        { "first", { 60, 50, 460, 236 }, 16.0f },
        { "moved", { 100, 80, 460, 236 }, 16.0f },
        { "larger", { 40, 40, 575, 295 }, 16.0f },
        { "rounder", { 40, 40, 575, 295 }, 20.0f },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        // The steps run in order, so each paint follows the previous step's draw on the same
        // shadow.
        const auto a = paint (step.shape, step.corner), b = fresh (step.shape, step.corner);
        EXPECT_EQ (differenceOf (a, b, a.getBounds()).pixels, 0);
    }
}

TEST (RoundedShadowTest, ARepaintOfPartOfTheShadowMatchesTheWholePaint)
{
    const juce::Rectangle<int> shape (60, 50, 460, 236);
    RoundedShadow shadow (juce::Colour (0x47000000), 18, { 0, 6 });
    auto whole = ground (600, 360);
    {
        juce::Graphics g (whole);
        shadow.draw (g, shape, 16.0f);
    }

    // A text field's repaint over the panel's edge, a corner, and a strip
    // away from the shadow.
    for (const auto part : { juce::Rectangle<int> (40, 100, 120, 30), juce::Rectangle<int> (480, 260, 60, 60),
                             juce::Rectangle<int> (0, 0, 600, 10) })
    {
        SCOPED_TRACE (part.toString());
        auto partial = ground (600, 360);
        {
            juce::Graphics g (partial);
            // Only the clipped part is drawn, and the comparison below looks only at that part.
            g.reduceClipRegion (part);
            shadow.draw (g, shape, 16.0f);
        }
        // JUCE blends a mask through a clipped region a level apart at most.
        EXPECT_LE (differenceOf (whole, partial, part).most, 1);
    }
}

} // namespace
} // namespace sorvane
