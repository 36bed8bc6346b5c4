#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sorvane
{

/** The drop shadow of a rounded rectangle: pixel for pixel what
    juce::DropShadow::drawForPath draws for it when nothing is clipped, made
    without blurring the whole rectangle, and kept while the rectangle's size
    and corners stay the same.

    JUCE's blur carries a pixel at most twice the shadow's radius. Beyond
    that from the corners, every row of the long sides is the same, and so
    is every column: the blur of a small rectangle with the same corners,
    its middle row and column repeated, is the blur of the large one. A
    dialog that blurred its whole panel at each paint held the window for
    tens of milliseconds. Message thread only. */
class RoundedShadow
{
public:
    RoundedShadow (juce::Colour colour, int radius, juce::Point<int> offset);

    /** Draws the shadow of `rectangle` with corners of `corner`, as
        DropShadow::drawForPath draws that of Path::addRoundedRectangle. */
    void draw (juce::Graphics& g, juce::Rectangle<int> rectangle, float corner);

private:
    /** The shadow's alpha for a `width` x `height` rectangle with corners of
        `corner`, blurred as JUCE blurs it: the rectangle lies at
        (radius + 1, radius + 1), and the image is 2 (radius + 1) larger each way. */
    static juce::Image maskFor (int width, int height, float corner, int radius);

    juce::Colour colour;
    int radius;
    juce::Point<int> offset;

    juce::Image mask;
    int maskWidth = 0, maskHeight = 0;
    float maskCorner = -1.0f;
};

} // namespace sorvane
