#include "ui/progression/ProgressionHeaderButtons.h"

#include "ui/progression/ProgressionDurations.h"
#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <BinaryData.h>

#include <cmath>

namespace sorvane
{

namespace
{
constexpr float kCorner = 6.0f;

// The cog: its fill is darkened while hovered or pressed, and again while pressed.
constexpr float kCogHoverFactor = 1.0f / 1.05f;
constexpr float kCogDownFactor = 1.0f / 1.08f;
constexpr float kCogOutlineFactor = 0.8f;
constexpr float kCogIconInset = 4.5f;

// The save and re-analyze icons: their picture's opacity at rest, under the
// mouse and pressed; the picture's inset from the button's edges.
constexpr float kIconRestOpacity = 0.85f;
constexpr float kIconDownOpacity = 0.7f;
constexpr int kSaveIconInset = 5;
constexpr float kReanalyzeIconInset = 6.0f;

// The pill: a 2 x 2 grid of dots, then the label.
constexpr float kPillFontHeight = 12.0f;
constexpr int kGripDot = 2;
constexpr int kGripPitch = 4;      // from one dot's left (or top) edge to the next
constexpr int kGripWidth = 13;     // the dots and the space up to the label
constexpr int kGripHeight = 8;
constexpr const char* kPillLabel = "MIDI";

float iconOpacity (bool over, bool down)
{
    return down ? kIconDownOpacity : (over ? 1.0f : kIconRestOpacity);
}

void paintHoverBackground (juce::Graphics& g, const juce::Component& button, bool over, bool down)
{
    if (! over && ! down)
        return;
    g.setColour (Theme::buttonHover);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), kCorner);
}
} // namespace

juce::Colour withScaledChannels (juce::Colour colour, float factor)
{
    const auto scaled = [factor] (juce::uint8 channel)
    {
        return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, static_cast<float> (channel) * factor));
    };
    return juce::Colour (scaled (colour.getRed()), scaled (colour.getGreen()), scaled (colour.getBlue()));
}

//== VoicingOptionsIconButton =================================================

VoicingOptionsIconButton::VoicingOptionsIconButton() : juce::Button ("voicingOptions")
{
    setTooltip ("Voicing Options");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

VoicingOptionsIconButton::~VoicingOptionsIconButton() = default;

void VoicingOptionsIconButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const bool highlighted = isHighlighted != nullptr && isHighlighted();

    juce::Path shape;
    shape.addRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), kCorner, kCorner,
                               false, true, false, true);

    juce::Colour fill;
    if (highlighted)
        fill = (over || down) ? withScaledChannels (Theme::accentPurple, kCogHoverFactor) : Theme::accentPurple.get();
    else
        fill = (over || down) ? Theme::buttonHover.get() : Theme::buttonFill.get();
    if (down)
        fill = withScaledChannels (fill, kCogDownFactor);

    g.setColour (fill);
    g.fillPath (shape);
    g.setColour (highlighted ? withScaledChannels (Theme::accentPurple, kCogOutlineFactor) : Theme::border.get());
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    Theme::paintCogIcon (g,
                         { kCogIconInset, kCogIconInset, juce::jmax (w - 2.0f * kCogIconInset, 0.0f),
                           juce::jmax (h - 2.0f * kCogIconInset, 0.0f) },
                         highlighted ? juce::Colours::white : Theme::textSecondary.get());
}

//== SaveIconButton ===========================================================

/** Both pictures, decoded and inverted once for all the windows open at a
    time (inverting 512 x 512 pixels for every window that opens would make
    opening the editor slow). Kept here rather than in JUCE's image cache,
    whose timer looks at the cache every two seconds for as long as an image in
    it is in use, which for the save icon is as long as the editor is open. */
struct SaveIconButton::Pictures
{
    juce::Image plain = juce::ImageFileFormat::loadFrom (BinaryData::save_icon_png, BinaryData::save_icon_pngSize);
    juce::Image inverted = invertColours (plain);
};

SaveIconButton::SaveIconButton()
    : juce::Button ("save"),
      icon (pictures->plain),
      invertedIcon (pictures->inverted)
{
    setTooltip ("Save Progression");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SaveIconButton::~SaveIconButton() = default;

juce::Image SaveIconButton::invertColours (const juce::Image& image)
{
    if (! image.isValid())
        return {};

    juce::Image inverted (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (inverted, juce::Image::BitmapData::writeOnly);

    // Colours are read unpremultiplied and stored premultiplied again, as
    // JUCE keeps ARGB images.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = source.getPixelColour (x, y);
            target.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> (255 - c.getRed()),
                                                       static_cast<juce::uint8> (255 - c.getGreen()),
                                                       static_cast<juce::uint8> (255 - c.getBlue()), c.getAlpha()));
        }
    return inverted;
}

void SaveIconButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    paintHoverBackground (g, *this, over, down);

    g.setOpacity (iconOpacity (over, down));
    g.drawImageWithin (Theme::darkMode ? invertedIcon : icon, kSaveIconInset, kSaveIconInset,
                       juce::jmax (0, getWidth() - 2 * kSaveIconInset), juce::jmax (0, getHeight() - 2 * kSaveIconInset),
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

//== ReanalyzeIconButton ======================================================

const juce::Drawable* getCycleDrawable (juce::Colour colour)
{
    return tintedSvgDrawable (BinaryData::cycle_svg, BinaryData::cycle_svgSize, colour);
}

ReanalyzeIconButton::ReanalyzeIconButton() : juce::Button ("reanalyze")
{
    setTooltip ("Re-analyze MIDI");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ReanalyzeIconButton::~ReanalyzeIconButton() = default;

void ReanalyzeIconButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    paintHoverBackground (g, *this, over, down);

    if (const auto* drawable = getCycleDrawable (Theme::textPrimary))
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        drawable->drawWithin (g,
                              { kReanalyzeIconInset, kReanalyzeIconInset, juce::jmax (w - 2.0f * kReanalyzeIconInset, 0.0f),
                                juce::jmax (h - 2.0f * kReanalyzeIconInset, 0.0f) },
                              juce::RectanglePlacement::centred, iconOpacity (over, down));
    }
}

//== MidiDragHandle ===========================================================

MidiDragHandle::MidiDragHandle()
{
    setTooltip ("MIDI Drag Export");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

MidiDragHandle::~MidiDragHandle() = default;

void MidiDragHandle::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void MidiDragHandle::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void MidiDragHandle::mouseDown (const juce::MouseEvent&)
{
    // A new gesture: a release that went to the platform's drag instead of
    // the pill must not keep the pill from dragging again.
    dragInProgress = false;
}

void MidiDragHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (onDragOut == nullptr || ! e.mouseWasDraggedSinceMouseDown() || dragInProgress)
        return;

    // Cleared by the release: the drag itself starts later, and every move
    // until then comes here again.
    dragInProgress = true;
    onDragOut();
}

void MidiDragHandle::mouseUp (const juce::MouseEvent&)
{
    dragInProgress = false;
}

void MidiDragHandle::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (hovered)
    {
        g.setColour (Theme::buttonHover);
        g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h), kCorner);
    }

    g.setColour (Theme::border);
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (w - 1, 0)), static_cast<float> (juce::jmax (h - 1, 0)),
                            kCorner, 1.0f);

    const auto font = Theme::sans (kPillFontHeight, juce::Font::bold);
    const int tw = roundedUpWidth (font, kPillLabel);
    const int gx = (w - tw - kGripWidth) / 2;
    const int gy = (h - kGripHeight) / 2;

    g.setColour (Theme::textSecondary);
    for (const auto& dot : { juce::Point<int> (0, 1), { kGripPitch, 1 }, { 0, 1 + kGripPitch }, { kGripPitch, 1 + kGripPitch } })
        g.fillEllipse (static_cast<float> (gx + dot.x), static_cast<float> (gy + dot.y), static_cast<float> (kGripDot),
                       static_cast<float> (kGripDot));

    g.setFont (font);
    g.drawText (kPillLabel, gx + kGripWidth, 0, tw + 2, h, juce::Justification::centredLeft, false);
}

} // namespace sorvane
