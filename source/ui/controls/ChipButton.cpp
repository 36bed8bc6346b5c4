/*
 * Paints a toolbar value chip as a button, from strings its owner sets. The frame comes first,
 * then the muted caption from x 12 and a faint chevron 21 pixels from the right edge. Next comes
 * the bold monospaced value 22 pixels past the caption's measured width, and last an optional
 * suffix 6 pixels past the value's width. valueArea and suffixArea work out this layout again on
 * each paint, from the caption and value texts as they are then. So a change of text only needs a
 * repaint.
 */
#include "ui/controls/ChipButton.h"

#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
constexpr float kCaptionFontHeight = 12.0f;
constexpr float kValueFontHeight = 14.0f;
constexpr float kSuffixFontHeight = 11.0f;
constexpr int kCaptionX = 12;
constexpr int kValueGap = 22;       // from the caption's end to the value
constexpr int kSuffixGap = 6;       // from the value's end to the suffix
constexpr int kChevronRoom = 21;    // the chevron starts this far from the right edge
constexpr int kTextEndRoom = 27;    // texts end this far from the right edge
constexpr juce::uint8 kChevronAlpha = 0x66;

juce::Font valueFont() { return Theme::mono (kValueFontHeight, juce::Font::bold); }
} // namespace

ChipButton::ChipButton() : juce::Button ({}) {}

void ChipButton::paintFrame (juce::Graphics& g, int width, int height)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    g.setColour (Theme::buttonFill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, kCorner);
    g.setColour (Theme::border);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), kCorner, 1.0f);
}

juce::Font ChipButton::captionFont()
{
    return Theme::sans (kCaptionFontHeight, juce::Font::bold);
}

int ChipButton::captionWidthOf (const juce::String& text)
{
    return roundedUpWidth (captionFont(), text);
}

int ChipButton::captionWidth() const
{
    return captionWidthOf (caption);
}

juce::Rectangle<int> ChipButton::valueArea() const
{
    const int x = captionWidth() + kValueGap;
    // For a 200-pixel chip whose caption measures 30, the value starts at x 52 and is 200 - 27 -
    // 52 = 121 wide. The inner jmax treats a chip narrower than the chevron room as that wide. The
    // outer one gives width 0 when the caption leaves no room, and paintButton then skips the
    // value.
    const int width = juce::jmax (0, juce::jmax (getWidth(), kChevronRoom) - kTextEndRoom - x);
    return { x, 0, width, getHeight() };
}

juce::Rectangle<int> ChipButton::suffixArea() const
{
    if (suffix.isEmpty())
        return {};

    const auto valueRoom = valueArea();
    // The suffix follows the value's measured width, capped at the value area. So a value cut
    // short by the area does not push the suffix out further.
    const int x = valueRoom.getX() + juce::jmin (valueRoom.getWidth(), roundedUpWidth (valueFont(), value)) + kSuffixGap;
    // The suffix may run to the same end as the value area. A zero or negative width drops the
    // suffix entirely rather than drawing it clipped.
    const int width = juce::jmax (getWidth(), kChevronRoom) - kTextEndRoom - x;
    if (width <= 0)
        return {};
    return { x, 0, width, getHeight() };
}

void ChipButton::paintButton (juce::Graphics& g, bool, bool)
{
    paintFrame (g, getWidth(), getHeight());

    const int cw = captionWidth();
    g.setColour (Theme::textMuted);
    g.setFont (captionFont());
    g.drawText (caption, kCaptionX, 0, cw + 2, getHeight(), juce::Justification::centredLeft, false);

    const auto x0 = static_cast<float> (juce::jmax (getWidth(), kChevronRoom) - kChevronRoom);
    // The height is halved as an integer before conversion, so the chevron's centre row is a whole
    // pixel: a height of 35 gives 17. The V is 9 pixels wide, from 2 above the centre to 3 below
    // it.
    const auto c = static_cast<float> (getHeight() / 2);
    juce::Path chevron;
    chevron.startNewSubPath (x0, c - 2.0f);
    chevron.lineTo (x0 + 4.0f, c + 3.0f);
    chevron.lineTo (x0 + 9.0f, c - 2.0f);
    g.setColour (Theme::textMuted.get().withAlpha (kChevronAlpha));
    g.strokePath (chevron, juce::PathStrokeType (1.0f));

    if (const auto area = valueArea(); ! area.isEmpty())
    {
        g.setColour (Theme::textPrimary);
        g.setFont (valueFont());
        g.drawText (value, area, juce::Justification::centredLeft, true);
    }

    if (const auto area = suffixArea(); ! area.isEmpty())
    {
        g.setColour (Theme::textPrimary);
        g.setFont (Theme::sans (kSuffixFontHeight));
        g.drawText (suffix, area, juce::Justification::centredLeft, false);
    }
}

} // namespace sorvane
