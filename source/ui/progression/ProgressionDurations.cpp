#include "ui/progression/ProgressionDurations.h"

#include "ui/look/ProcessWide.h"
#include "ui/look/Theme.h"

#include <BinaryData.h>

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

//== The pop-up's rows =========================================================

constexpr int kRowFillInset = 3;
constexpr int kRowFillWidth = 164;
constexpr int kRowFillTopOffset = 10; // from the row top (40 i): the band's inner 36 px
constexpr int kRowFillHeight = 36;
constexpr float kRowCorner = 6.0f;
constexpr juce::uint8 kCurrentRowAlpha = 0x26;
} // namespace

//==============================================================================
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

//== NoteValueIndicator ========================================================

NoteValueIndicator::NoteValueIndicator()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

NoteValueIndicator::~NoteValueIndicator() = default;

void NoteValueIndicator::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NoteValueIndicator::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NoteValueIndicator::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick (beats, this);
}

void NoteValueIndicator::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const bool hasText = text.isNotEmpty();

    if (hovered)
    {
        constexpr float kCorner = 4.0f;
        const auto bw = hasText ? w : h + 4.0f;
        const auto left = (w - bw) / 2.0f;
        g.setColour (Theme::buttonHover);
        g.fillRoundedRectangle (left, 0.0f, bw, h - 1.0f, kCorner);
        g.setColour (Theme::border);
        g.drawRoundedRectangle (left + 0.5f, 0.5f, juce::jmax (0.0f, bw - 1.0f), juce::jmax (0.0f, h - 2.0f), kCorner, 1.0f);
    }

    // A small glyph: head 4.5 x 3.2, stem 11.
    drawNoteSymbol (g, w * (hasText ? 0.3f : 0.5f), h * 0.72f, beats, Theme::textPrimary, {}, 4.5f, 3.2f, 11.0f);

    if (hasText)
    {
        g.setColour (Theme::textSecondary);
        g.setFont (Theme::sans (10.0f));
        const auto left = (int) (0.48f * w);
        g.drawText (text, left, 0, (int) (0.52f * w) - 1, getHeight(), juce::Justification::centredLeft, true);
    }
}

//== NoteValuePopup ============================================================

const std::array<NoteValuePopup::Row, 8> NoteValuePopup::kRows { {
    { 8.0f, "Double Whole", "8 beats" },
    { 4.0f, "Whole", "4 beats" },
    { 6.0f, "Dotted Whole", "6 beats" },
    { 3.0f, "Dotted Half", "3 beats" },
    { 2.0f, "Half", "2 beats" },
    { 1.5f, "Dotted Qtr", "1\xc2\xbd beats" },
    { 1.0f, "Quarter", "1 beat" },
    { 0.5f, "Eighth", "\xc2\xbd beat" },
} };

NoteValuePopup::NoteValuePopup (float beats) : selectedBeats (beats)
{
    setSize (kWidth, kHeight);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

NoteValuePopup::~NoteValuePopup() = default;

int NoteValuePopup::rowAt (int y)
{
    if (y < kRowTop)
        return -1;
    const int row = (y - kRowTop) / kRowHeight;
    return row < (int) kRows.size() ? row : -1;
}

void NoteValuePopup::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition().y);
    if (row != hoverRow)
    {
        hoverRow = row;
        repaint();
    }
}

void NoteValuePopup::mouseExit (const juce::MouseEvent&)
{
    hoverRow = -1;
    repaint();
}

void NoteValuePopup::mouseUp (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition().y);
    if (row < 0)
        return;

    selectedBeats = kRows[(size_t) row].beats;

    juce::Component::SafePointer<NoteValuePopup> self (this);
    if (onChoose)
        onChoose (selectedBeats);
    if (self == nullptr)
        return;

    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void NoteValuePopup::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panelBackground);

    for (size_t i = 0; i < kRows.size(); ++i)
    {
        const auto& row = kRows[i];
        const int rowTop = kRowHeight * (int) i;
        const auto fill = juce::Rectangle<int> (kRowFillInset, rowTop + kRowFillTopOffset, kRowFillWidth, kRowFillHeight).toFloat();

        juce::Colour labelColour = Theme::textPrimary;
        auto nameFont = Theme::sans (14.0f);

        if (beatsApproximatelyEqual (row.beats, selectedBeats))
        {
            g.setColour (Theme::accentBlue.get().withAlpha (kCurrentRowAlpha));
            g.fillRoundedRectangle (fill, kRowCorner);
            labelColour = Theme::accentBlue;
            nameFont = Theme::sans (14.0f, juce::Font::bold);
        }
        else if ((int) i == hoverRow)
        {
            g.setColour (Theme::buttonHover);
            g.fillRoundedRectangle (fill, kRowCorner);
        }

        // Stemless values sit higher: their glyph is a head only.
        const float glyphY = (float) rowTop + (row.beats >= 4.0f ? 28.0f : 33.0f);
        drawNoteSymbol (g, 22.0f, glyphY, row.beats, labelColour, {}, 8.0f, 5.5f, 17.0f);

        g.setColour (labelColour);
        g.setFont (nameFont);
        g.drawText (row.name, 44, rowTop + 8, 90, 40, juce::Justification::centredLeft, true);

        g.setColour (Theme::textSecondary);
        g.setFont (Theme::mono (11.0f));
        g.drawText (juce::String::fromUTF8 (row.valueText), 0, rowTop + 8, 162, 40, juce::Justification::centredRight, true);
    }
}

} // namespace sorvane
