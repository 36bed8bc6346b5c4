#include "ui/look/RoundedShadow.h"

#include <cmath>

namespace sorvane
{

namespace
{
/** One pass of JUCE's shadow blur along a line of `count` alpha values
    `step` apart: each becomes the rounded mean of itself and its two
    neighbours, with nothing beyond the ends. */
void blurLineOnce (juce::uint8* line, int count, int step) noexcept
{
    juce::uint32 before = line[0];
    line[0] = static_cast<juce::uint8> ((line[0] + line[step] + 1) / 3);
    for (int i = 1; i < count - 1; ++i)
    {
        auto* at = line + i * step;
        const juce::uint32 own = at[0];
        at[0] = static_cast<juce::uint8> ((before + own + at[step] + 1) / 3);
        before = own;
    }
    auto* last = line + (count - 1) * step;
    last[0] = static_cast<juce::uint8> ((before + last[0] + 1) / 3);
}

/** JUCE's blur of a shadow of `radius`: twice the radius passes along each
    row, then as many along each column. */
void blurAsJuceDoes (juce::Image& image, int radius)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const int passes = 2 * radius;
    for (int y = 0; y < pixels.height; ++y)
        for (int i = 0; i < passes; ++i)
            blurLineOnce (pixels.getLinePointer (y), pixels.width, pixels.pixelStride);
    for (int x = 0; x < pixels.width; ++x)
        for (int i = 0; i < passes; ++i)
            blurLineOnce (pixels.getPixelPointer (x, 0), pixels.height, pixels.lineStride);
}

/** Where a pixel `at` of a line `length` long comes from in one `from` long
    (no longer): the first half as it is, the middle pixel repeated, the rest
    counted from the end. */
int sourceIndex (int at, int length, int from) noexcept
{
    const int middle = from / 2;
    return at <= middle ? at : juce::jmax (middle, at - (length - from));
}
} // namespace

RoundedShadow::RoundedShadow (juce::Colour c, int r, juce::Point<int> o) : colour (c), radius (r), offset (o) {}

juce::Image RoundedShadow::maskFor (int width, int height, float corner, int radius)
{
    const int margin = radius + 1; // DropShadow's room round the shape
    // From an edge to the first row that neither the corner nor the blur
    // reaches, with a pixel to spare each way. A side shorter than twice
    // that is blurred whole, and its corner shortened just as
    // Path::addRoundedRectangle shortens the large one's.
    const int plain = static_cast<int> (std::ceil (corner)) + 2 * radius + 2;
    const int smallWidth = juce::jmin (width, 2 * plain + 1);
    const int smallHeight = juce::jmin (height, 2 * plain + 1);

    juce::Image small (juce::Image::SingleChannel, smallWidth + 2 * margin, smallHeight + 2 * margin, true);
    {
        juce::Graphics g (small);
        juce::Path shape;
        shape.addRoundedRectangle (0.0f, 0.0f, static_cast<float> (smallWidth), static_cast<float> (smallHeight), corner);
        g.setColour (juce::Colours::white);
        g.fillPath (shape, juce::AffineTransform::translation (static_cast<float> (margin), static_cast<float> (margin)));
    }
    blurAsJuceDoes (small, radius);
    if (smallWidth == width && smallHeight == height)
        return small;

    juce::Image mask (juce::Image::SingleChannel, width + 2 * margin, height + 2 * margin, false);
    const juce::Image::BitmapData from (small, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (mask, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < to.height; ++y)
    {
        const int fromY = sourceIndex (y, to.height, from.height);
        for (int x = 0; x < to.width; ++x)
            *to.getPixelPointer (x, y) = *from.getPixelPointer (sourceIndex (x, to.width, from.width), fromY);
    }
    return mask;
}

void RoundedShadow::draw (juce::Graphics& g, juce::Rectangle<int> rectangle, float corner)
{
    if (rectangle.getWidth() <= 0 || rectangle.getHeight() <= 0)
        return;

    const auto at = rectangle.getPosition() + offset - juce::Point<int> (radius + 1, radius + 1);
    const juce::Rectangle<int> reach (at.x, at.y, rectangle.getWidth() + 2 * (radius + 1), rectangle.getHeight() + 2 * (radius + 1));
    if (! g.clipRegionIntersects (reach))
        return;

    if (mask.isNull() || maskWidth != rectangle.getWidth() || maskHeight != rectangle.getHeight() || maskCorner != corner)
    {
        mask = maskFor (rectangle.getWidth(), rectangle.getHeight(), corner, radius);
        maskWidth = rectangle.getWidth();
        maskHeight = rectangle.getHeight();
        maskCorner = corner;
    }

    // The mask is blended through a clip of the whole area painted: kept to
    // the shadow's reach, a repaint of the whole window pays only for that.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (reach);
    g.setColour (colour);
    g.drawImageAt (mask, at.x, at.y, true);
}

} // namespace sorvane
