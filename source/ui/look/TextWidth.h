#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace sorvane
{

/** The width `text` takes in `font`, rounded up to whole pixels: a box sized
    by it never clips the text's last glyph. */
inline int roundedUpWidth (const juce::Font& font, const juce::String& text)
{
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}

} // namespace sorvane
