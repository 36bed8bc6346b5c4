// The embedded pictures as the interface shows them: note glyphs and cycle
// arrows re-coloured to the theme's text colour, the save icon (inverted in
// the dark theme), the logo and the pattern-tour picture of the theme.

#include "gallery/Gallery.h"
#include "ui/progression/ProgressionDurations.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/look/Theme.h"

#include <BinaryData.h>

namespace sorvane::gallery
{
namespace
{

/** An embedded black SVG re-coloured as the interface does it (tintSvgBlack). */
std::unique_ptr<juce::Drawable> tintedSvg (const char* data, int size, juce::Colour colour)
{
    // tintSvgBlack receives the SVG text decoded from exactly `size` bytes of UTF-8, so the
    // embedded data does not need a terminating zero.
    auto xml = juce::XmlDocument::parse (tintSvgBlack (juce::String::fromUTF8 (data, size), colour));
    // If the tinted text fails to parse, this returns nullptr instead of a drawable, and callers
    // skip that glyph.
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

// One painting shows the note-value glyphs from double whole note down to eighth, then the cycle
// arrow, each at a large and a small size.
const Registration glyphs { "resources", "glyphs", []
{
    return std::make_unique<Painting> (620, 70, [] (juce::Graphics& g, Painting&)
    {
        const std::pair<const char*, int> svgs[] = {
            { BinaryData::doublewholenote_svg, BinaryData::doublewholenote_svgSize },
            { BinaryData::dottedwholenote_svg, BinaryData::dottedwholenote_svgSize },
            { BinaryData::wholenote_svg, BinaryData::wholenote_svgSize },
            { BinaryData::dottedhalfnote_svg, BinaryData::dottedhalfnote_svgSize },
            { BinaryData::halfnote_svg, BinaryData::halfnote_svgSize },
            { BinaryData::dottedquarternote_svg, BinaryData::dottedquarternote_svgSize },
            { BinaryData::quarternote_svg, BinaryData::quarternote_svgSize },
            { BinaryData::eighthnote_svg, BinaryData::eighthnote_svgSize },
            { BinaryData::cycle_svg, BinaryData::cycle_svgSize },
        };
        // Each glyph takes a 68-pixel column: nine columns end at 612, inside the painting's 620
        // width.
        float x = 0.0f;
        for (const auto& [data, size] : svgs)
        {
            // A glyph that fails to parse leaves its column blank, but x still advances, so the
            // other glyphs keep their places.
            if (auto drawable = tintedSvg (data, size, Theme::textPrimary))
            {
                // The large copy fits a 40x44 box from y 4 to 48, centred and scaled to fit.
                drawable->drawWithin (g, { x, 4.0f, 40.0f, 44.0f }, juce::RectanglePlacement::centred, 1.0f);
                // The small copy sits 4 pixels right of the large box and ends at x+60, leaving 8
                // pixels before the next column; its 16x20 box spans y 36 to 56.
                drawable->drawWithin (g, { x + 44.0f, 36.0f, 16.0f, 20.0f }, juce::RectanglePlacement::centred, 1.0f);
            }
            x += 68.0f;
        }
    });
} };

const Registration images { "resources", "images", []
{
    return std::make_unique<Painting> (820, 280, [] (juce::Graphics& g, Painting&)
    {
        // The PNG is decoded from the embedded bytes through juce::ImageCache, and the result is
        // drawn at two sizes below.
        const auto save = juce::ImageCache::getFromMemory (BinaryData::save_icon_png, BinaryData::save_icon_pngSize);
        // The save icon is inverted only in the dark theme; the light theme draws the embedded
        // image as it is.
        const auto shownSave = Theme::darkMode ? SaveIconButton::invertColours (save) : save;
        g.drawImage (shownSave, { 0.0f, 0.0f, 16.0f, 16.0f }, juce::RectanglePlacement::centred);
        // The 64-pixel copy starts at x 24, 8 pixels past the 16-pixel copy.
        g.drawImage (shownSave, { 24.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred);

        const auto logo = juce::ImageCache::getFromMemory (BinaryData::sorvane_logo_png, BinaryData::sorvane_logo_pngSize);
        // The logo is drawn into a 108x174 box under the save icons; centred placement keeps its
        // aspect ratio.
        g.drawImage (logo, { 0.0f, 90.0f, 108.0f, 174.0f }, juce::RectanglePlacement::centred);

        // The tour picture is chosen per theme, and both variants go through the same sizing
        // below.
        const auto tour = Theme::darkMode
                              ? juce::ImageCache::getFromMemory (BinaryData::pattern_tour_dark_png, BinaryData::pattern_tour_dark_pngSize)
                              : juce::ImageCache::getFromMemory (BinaryData::pattern_tour_light_png, BinaryData::pattern_tour_light_pngSize);
        // The height keeps the image's aspect ratio at a width of 472. For example, a 944x600
        // image gives 600*472/944 = 300, rounded to whole pixels.
        const float height = std::round (static_cast<float> (tour.getHeight()) * 472.0f / static_cast<float> (tour.getWidth()));
        // The tour starts at x 140, right of the 108-wide logo column, and ends at 612 within the
        // 820 width.
        g.drawImage (tour, { 140.0f, 0.0f, 472.0f, height }, juce::RectanglePlacement::centred);
    });
} };

} // namespace
} // namespace sorvane::gallery
