// The embedded pictures keep the forms the interface relies on: note glyphs
// whose head sits at the anchor the duration indicator places, black colours
// written the way the re-tint finds them, and images of the expected shape.

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
namespace
{

// Reads exactly size bytes as UTF-8, so the text ends where the resource ends.
juce::String textOf (const char* data, int size) { return juce::String::fromUTF8 (data, size); }

// Returns null when the text is not well-formed XML; otherwise it returns whatever createFromSVG
// gives, which callers also check for null.
std::unique_ptr<juce::Drawable> parse (const juce::String& svg)
{
    if (auto xml = juce::XmlDocument::parse (svg))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

struct Svg
{
    const char* name;
    const char* data;
    int size;
};

// These are the glyphs drawn in black and re-tinted at run time; the next test checks how each
// writes its colours.
const Svg kBlackSvgs[] = {
    { "doublewholenote", BinaryData::doublewholenote_svg, BinaryData::doublewholenote_svgSize },
    { "dottedwholenote", BinaryData::dottedwholenote_svg, BinaryData::dottedwholenote_svgSize },
    { "wholenote", BinaryData::wholenote_svg, BinaryData::wholenote_svgSize },
    { "dottedhalfnote", BinaryData::dottedhalfnote_svg, BinaryData::dottedhalfnote_svgSize },
    { "halfnote", BinaryData::halfnote_svg, BinaryData::halfnote_svgSize },
    { "dottedquarternote", BinaryData::dottedquarternote_svg, BinaryData::dottedquarternote_svgSize },
    { "quarternote", BinaryData::quarternote_svg, BinaryData::quarternote_svgSize },
    { "eighthnote", BinaryData::eighthnote_svg, BinaryData::eighthnote_svgSize },
    { "cycle", BinaryData::cycle_svg, BinaryData::cycle_svgSize },
};

// Only the root's direct children are visited. A missing fill counts as #000000 and a missing
// stroke as #000, so an element passes if it omits them or writes them exactly that way; a fill
// may also be none. A style attribute fails outright, because these checks read attributes only.
TEST (EmbeddedResourcesTest, GlyphColoursAreWrittenAsTheReTintExpects)
{
    for (const auto& svg : kBlackSvgs)
    {
        SCOPED_TRACE (svg.name);
        const auto xml = juce::XmlDocument::parse (textOf (svg.data, svg.size));
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (parse (textOf (svg.data, svg.size)), nullptr);

        for (auto* element : xml->getChildIterator())
        {
            SCOPED_TRACE (element->toString().substring (0, 60));
            // A note head gets its fill from the re-tint: a fill of its own
            // would then be written twice.
            const bool head = element->getStringAttribute ("fill-rule") == "evenodd";
            const auto fill = element->getStringAttribute ("fill", "#000000");
            EXPECT_FALSE (head && element->hasAttribute ("fill"));
            EXPECT_TRUE (fill == "#000000" || fill == "none");
            EXPECT_EQ (element->getStringAttribute ("stroke", "#000"), "#000");
            EXPECT_FALSE (element->hasAttribute ("style"));
        }
    }
}

// The drawable's first child component is taken as the head. Its centre must lie within 1% of the
// glyph's width and height of the point at fractions a and b across its ink bounds. For the
// quarternote, a = 0.50 puts the head's middle halfway across.
TEST (EmbeddedResourcesTest, StemmedNoteHeadsSitAtTheirAnchors)
{
    // (a, b): the head's middle as a fraction of the glyph's ink bounds.
    struct Case { const char* name; const char* data; int size; float a; float b; };
    const Case cases[] = {
        { "dottedhalfnote", BinaryData::dottedhalfnote_svg, BinaryData::dottedhalfnote_svgSize, 0.30f, 0.87f },
        { "halfnote", BinaryData::halfnote_svg, BinaryData::halfnote_svgSize, 0.46f, 0.87f },
        { "dottedquarternote", BinaryData::dottedquarternote_svg, BinaryData::dottedquarternote_svgSize, 0.32f, 0.91f },
        { "quarternote", BinaryData::quarternote_svg, BinaryData::quarternote_svgSize, 0.50f, 0.91f },
        { "eighthnote", BinaryData::eighthnote_svg, BinaryData::eighthnote_svgSize, 0.28f, 0.88f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto drawable = parse (textOf (c.data, c.size));
        ASSERT_NE (drawable, nullptr);
        const auto bounds = drawable->getDrawableBounds();
        // With a zero width both the anchor and its 1% tolerance would collapse.
        ASSERT_GT (bounds.getWidth(), 0.0f);

        auto* head = dynamic_cast<juce::DrawablePath*> (drawable->getChildComponent (0));
        ASSERT_NE (head, nullptr);
        const auto middle = head->getDrawableBounds().getCentre();
        const juce::Point<float> anchor (bounds.getX() + c.a * bounds.getWidth(), bounds.getY() + c.b * bounds.getHeight());
        EXPECT_NEAR (middle.x, anchor.x, 0.01f * bounds.getWidth());
        EXPECT_NEAR (middle.y, anchor.y, 0.01f * bounds.getHeight());
    }
}

// The save icon must be 512 x 512, with a transparent corner and a dark pixel inside the glyph.
// The logo must be at least 108 wide with an aspect within 0.01 of 108 / 174, so fitting it into
// that box only ever shrinks it. The two tour pictures must share bounds, and in the middle, eight
// rows from the top, the light one must be the brighter.
TEST (EmbeddedResourcesTest, PicturesHaveTheirShapes)
{
    const auto save = juce::ImageCache::getFromMemory (BinaryData::save_icon_png, BinaryData::save_icon_pngSize);
    ASSERT_TRUE (save.isValid());
    EXPECT_EQ (save.getWidth(), 512);
    EXPECT_EQ (save.getHeight(), 512);
    EXPECT_EQ (save.getPixelAt (2, 2).getAlpha(), 0);             // transparent around the glyph
    EXPECT_LT (save.getPixelAt (256, 470 - 30).getBrightness(), 0.2f); // a dark glyph

    // The About card fits the logo into 108 x 174 without enlarging it.
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::sorvane_logo_png, BinaryData::sorvane_logo_pngSize);
    ASSERT_TRUE (logo.isValid());
    EXPECT_GE (logo.getWidth(), 108);
    EXPECT_NEAR (static_cast<float> (logo.getWidth()) / static_cast<float> (logo.getHeight()), 108.0f / 174.0f, 0.01f);

    // The pattern introduction shows either picture 472 wide.
    const auto light = juce::ImageCache::getFromMemory (BinaryData::pattern_tour_light_png, BinaryData::pattern_tour_light_pngSize);
    const auto dark = juce::ImageCache::getFromMemory (BinaryData::pattern_tour_dark_png, BinaryData::pattern_tour_dark_pngSize);
    ASSERT_TRUE (light.isValid());
    ASSERT_TRUE (dark.isValid());
    EXPECT_GE (light.getWidth(), 472);
    EXPECT_EQ (light.getBounds(), dark.getBounds());
    EXPECT_GT (light.getPixelAt (light.getWidth() / 2, 8).getBrightness(), dark.getPixelAt (dark.getWidth() / 2, 8).getBrightness());
}

} // namespace
} // namespace sorvane
