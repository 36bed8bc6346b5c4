/*
 * Parses the black SVG text into a drawable on first use, then re-tints that one drawable in place
 * by swapping the colour it last had for the colour asked. Repeated paints in one colour cost no
 * re-colouring. paint joins drawableIn with placement, which fits the icon's ink bounds into the
 * given area.
 */
#include "ui/look/TintedIcon.h"

namespace sorvane
{

TintedIcon::TintedIcon (const char* svgText) : svg (svgText) {}

void TintedIcon::parseOnce()
{
    if (parsed)
        return;
    // Set before parsing, so text that fails to parse is not parsed again on every call.
    parsed = true;
    if (auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (svg)))
        icon = juce::Drawable::createFromSVG (*xml);
}

const juce::Drawable* TintedIcon::drawable()
{
    parseOnce();
    return icon.get();
}

juce::AffineTransform TintedIcon::placement (juce::Rectangle<float> bounds, juce::Rectangle<float> area)
{
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return {};

    const auto s = juce::jmin (area.getWidth() / bounds.getWidth(), area.getHeight() / bounds.getHeight());
    // Example: bounds 0,0,24,24 in area 0,0,48,32 give s = min(2, 1.333) = 1.333, so the icon is
    // 32 wide and shifted 8 right.
    return juce::AffineTransform::scale (s).translated (
        area.getX() + (area.getWidth() - bounds.getWidth() * s) / 2.0f - bounds.getX() * s,
        area.getY() + (area.getHeight() - bounds.getHeight() * s) / 2.0f - bounds.getY() * s);
}

const juce::Drawable* TintedIcon::drawableIn (juce::Colour colour)
{
    parseOnce();
    // Invisible anyway; and a re-tint to transparent black would make the
    // next re-tint colour the shapes drawn without fill ("none" is that colour).
    if (icon == nullptr || colour.isTransparent())
        return nullptr;

    if (colour != current)
    {
        // replaceColour swaps only the colour last applied, so current must always match the
        // drawable; black to red, then red to blue.
        icon->replaceColour (current, colour);
        current = colour;
        ++retints;
    }
    return icon.get();
}

void TintedIcon::paint (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (const auto* tinted = drawableIn (colour))
        tinted->draw (g, 1.0f, placement (tinted->getDrawableBounds(), area));
}

} // namespace sorvane
