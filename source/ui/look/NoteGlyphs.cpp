#include "ui/look/NoteGlyphs.h"

#include "ui/look/ProcessWide.h"

#include <BinaryData.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace sorvane
{

namespace
{
//== Glyphs ====================================================================

struct GlyphResource
{
    const char* data;
    int size;
};

// Indexed by NoteGlyph::resource.
const std::array<GlyphResource, 8>& glyphResources()
{
    static const std::array<GlyphResource, 8> resources { {
        { BinaryData::doublewholenote_svg, BinaryData::doublewholenote_svgSize },
        { BinaryData::dottedwholenote_svg, BinaryData::dottedwholenote_svgSize },
        { BinaryData::wholenote_svg, BinaryData::wholenote_svgSize },
        { BinaryData::dottedhalfnote_svg, BinaryData::dottedhalfnote_svgSize },
        { BinaryData::halfnote_svg, BinaryData::halfnote_svgSize },
        { BinaryData::dottedquarternote_svg, BinaryData::dottedquarternote_svgSize },
        { BinaryData::quarternote_svg, BinaryData::quarternote_svgSize },
        { BinaryData::eighthnote_svg, BinaryData::eighthnote_svgSize },
    } };
    return resources;
}

/** Tinted pictures by SVG text and colour. Keyed by the text rather than by
    beat value, since imported progressions bring many distinct durations
    that share the eight glyphs. Dies with JUCE (drawables must not outlive it). */
struct TintedSvgCache
{
    std::map<std::pair<const char*, juce::uint32>, std::unique_ptr<juce::Drawable>> drawables;
};
} // namespace

bool beatsApproximatelyEqual (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}

NoteGlyph noteGlyphFor (float beats)
{
    const auto is = [beats] (float value) { return beatsApproximatelyEqual (beats, value); };

    // Whole-note values have no stem: their head is centred on the point.
    // Stemmed values put the middle of the head (a fraction of the glyph's
    // bounds, measured on the artwork) on the point.
    if (is (8.0f))      return { 0, true, 3.0f, 0.0f, 0.0f };
    if (is (6.0f))      return { 1, true, 3.0f, 0.0f, 0.0f };
    if (beats >= 4.0f)  return { 2, true, 2.2f, 0.0f, 0.0f };
    if (is (3.0f))      return { 3, false, 0.0f, 0.30f, 0.87f };
    if (beats >= 2.0f)  return { 4, false, 0.0f, 0.46f, 0.87f };
    if (is (1.5f))      return { 5, false, 0.0f, 0.32f, 0.91f };
    if (beats >= 1.0f)  return { 6, false, 0.0f, 0.50f, 0.91f };
    return { 7, false, 0.0f, 0.28f, 0.88f };
}

void drawNoteSymbol (juce::Graphics& g, float x, float y, float beats, juce::Colour colour, juce::Colour,
                     float headWidth, float headHeight, float stemLength)
{
    const auto glyph = noteGlyphFor (beats);
    const auto& source = glyphResources()[(size_t) glyph.resource];
    const auto* drawable = tintedSvgDrawable (source.data, source.size, colour);
    if (drawable == nullptr)
        return;

    const auto bounds = drawable->getDrawableBounds();
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    juce::AffineTransform transform;
    if (glyph.centred)
    {
        const auto s = juce::jmin (glyph.factor * headWidth / bounds.getWidth(),
                                   glyph.factor * headHeight / bounds.getHeight());
        transform = juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY())
                        .scaled (s)
                        .translated (x, y);
    }
    else
    {
        // The stem is 1.4 times the given length, measured from the head.
        const auto s = stemLength * 1.4f / (glyph.anchorY * bounds.getHeight());
        const auto headX = bounds.getX() + glyph.anchorX * bounds.getWidth();
        const auto headY = bounds.getY() + glyph.anchorY * bounds.getHeight();
        transform = juce::AffineTransform::translation (-headX, -headY).scaled (s).translated (x, y);
    }

    drawable->draw (g, 1.0f, transform);
}

juce::String tintSvgBlack (juce::String svg, juce::Colour colour)
{
    const auto hex = "#" + juce::String::toHexString (colour.getRed()).paddedLeft ('0', 2)
                   + juce::String::toHexString (colour.getGreen()).paddedLeft ('0', 2)
                   + juce::String::toHexString (colour.getBlue()).paddedLeft ('0', 2);

    return svg.replace ("#000000", hex)
              .replace ("stroke=\"#000\"", "stroke=\"" + hex + "\"")
              // Shapes without a fill of their own would stay black.
              .replace ("fill-rule=\"evenodd\"", "fill=\"" + hex + "\" fill-rule=\"evenodd\"");
}

const juce::Drawable* tintedSvgDrawable (const char* svg, int size, juce::Colour colour)
{
    auto& cache = ProcessWide<TintedSvgCache>::get().drawables;
    const auto key = std::make_pair (svg, colour.getARGB());

    auto found = cache.find (key);
    if (found == cache.end())
    {
        std::unique_ptr<juce::Drawable> drawable;
        if (auto xml = juce::XmlDocument::parse (tintSvgBlack (juce::String::fromUTF8 (svg, size), colour)))
            drawable = juce::Drawable::createFromSVG (*xml);
        // A picture that does not parse is remembered as missing and draws nothing.
        found = cache.emplace (key, std::move (drawable)).first;
    }
    return found->second.get();
}

size_t noteGlyphCacheSize()
{
    return ProcessWide<TintedSvgCache>::get().drawables.size();
}

} // namespace sorvane
