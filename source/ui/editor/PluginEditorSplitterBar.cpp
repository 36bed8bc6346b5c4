/*
 * Paints the bar between two panels: with the pointer over the handle, a green band the handle's
 * width and fainter green on either side; with it elsewhere on the bar, a faint wash over the
 * whole bar; and always a chevron left of centre showing whether the panel is folded, with three
 * dots to its right. The hover state comes from the Splitter base's isHovered and isOverHandle,
 * and the fold state from collapsed.
 */
#include "ui/editor/PluginEditor.h"

#include "ui/look/Theme.h"

namespace sorvane
{
namespace
{
constexpr juce::uint8 kHandleBandAlpha = 0x47;
constexpr juce::uint8 kHandleSidesAlpha = 0x1f;
constexpr juce::uint8 kHoverAlpha = 0x2e;
constexpr float kChevronOffset = 9.0f;  // left of the centre, the dots on the right
constexpr float kChevronHalfWidth = 3.5f;
constexpr float kChevronHalfHeight = 2.0f;
constexpr float kDotSize = 2.0f;
} // namespace

SorvaneAudioProcessorEditor::SplitterBar::SplitterBar() : Splitter (Orientation::horizontal, kHandleHalfWidth) {}

void SorvaneAudioProcessorEditor::SplitterBar::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    const float handle = static_cast<float> (kHandleHalfWidth);
    const auto accent = Theme::accentGreen.get();

    const bool hovered = isHovered(), overHandle = isOverHandle();
    if (overHandle)
    {
        g.setColour (accent.withAlpha (kHandleBandAlpha));
        // The band spans cx ± kHandleHalfWidth; on a bar 400 wide with a half-width of 20, it
        // covers 180 to 220, and the sides fill 0 to 180 and 220 to 400.
        g.fillRect (cx - handle, 0.0f, 2.0f * handle, h);
        g.setColour (accent.withAlpha (kHandleSidesAlpha));
        g.fillRect (0.0f, 0.0f, cx - handle, h);
        g.fillRect (cx + handle, 0.0f, w - cx - handle, h);
    }
    else if (hovered)
    {
        g.setColour (accent.withAlpha (kHoverAlpha));
        g.fillRect (getLocalBounds());
    }

    // Down while the panel is open (a click folds it), up while it is folded.
    const float x0 = cx - kChevronOffset;
    juce::Path chevron;
    if (collapsed)
        chevron.addTriangle (x0, cy - kChevronHalfHeight, x0 - kChevronHalfWidth, cy + kChevronHalfHeight,
                             x0 + kChevronHalfWidth, cy + kChevronHalfHeight);
    else
        chevron.addTriangle (x0 - kChevronHalfWidth, cy - kChevronHalfHeight, x0 + kChevronHalfWidth, cy - kChevronHalfHeight,
                             x0, cy + kChevronHalfHeight);

    const auto secondary = Theme::textSecondary.get();
    // The chevron is fully opaque over the handle, 0xcc when hovered elsewhere and 0x8c at rest.
    g.setColour (secondary.withAlpha (static_cast<juce::uint8> (overHandle ? 0xff : hovered ? 0xcc : 0x8c)));
    g.fillPath (chevron);

    g.setColour (secondary.withAlpha (hovered ? 1.0f : 0.55f));
    // The dots are 2 px squares' ellipses starting 2, 8 and 14 px right of the centre, vertically
    // centred on cy.
    for (const float dx : { 2.0f, 8.0f, 14.0f })
        g.fillEllipse (cx + dx, cy - 1.0f, kDotSize, kDotSize);
}

} // namespace sorvane
