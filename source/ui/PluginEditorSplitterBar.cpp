/*
 * Drives a horizontal bar with a handle at its centre: a press away from the handle drags,
 * reporting each change in vertical position through onDrag as a pixel delta, while a press and
 * release both inside the handle call onToggle. The mouse callbacks set hovered, overHandle and
 * pressedInHandle, which paint and the drag logic read; collapsed is only read, to orient the
 * chevron.
 */
#include "ui/PluginEditor.h"

#include "ui/Theme.h"

#include <cmath>

namespace sorvane
{
namespace
{
// Alphas out of 255: the handle band is drawn strongest, the rest of the bar faintest while the
// handle is hovered, and kHoverAlpha covers the whole bar on plain hover.
constexpr juce::uint8 kHandleBandAlpha = 0x47;
constexpr juce::uint8 kHandleSidesAlpha = 0x1f;
constexpr juce::uint8 kHoverAlpha = 0x2e;
constexpr float kChevronOffset = 9.0f;  // left of the centre, the dots on the right
constexpr float kChevronHalfWidth = 3.5f;
constexpr float kChevronHalfHeight = 2.0f;
constexpr float kDotSize = 2.0f;
} // namespace

SorvaneAudioProcessorEditor::SplitterBar::SplitterBar()
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

bool SorvaneAudioProcessorEditor::SplitterBar::inHandle (int x) const noexcept
{
    // Both ends count, and the centre is halved as an integer, so a 201-pixel bar centres at 100.
    return std::abs (x - getWidth() / 2) <= kHandleHalfWidth;
}

int SorvaneAudioProcessorEditor::SplitterBar::yInParent (const juce::MouseEvent& e) const
{
    // The bar moves while it is dragged: measured in the content, the deltas stay true.
    auto* parent = getParentComponent();
    return parent != nullptr ? e.getEventRelativeTo (parent).y : e.y;
}

void SorvaneAudioProcessorEditor::SplitterBar::mouseMove (const juce::MouseEvent& e)
{
    // Cursor and repaint change only when the pointer crosses the handle edge, not on every move.
    const bool over = inHandle (e.x);
    if (over == overHandle)
        return;

    overHandle = over;
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

void SorvaneAudioProcessorEditor::SplitterBar::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SorvaneAudioProcessorEditor::SplitterBar::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    overHandle = false;
    // Clearing this means a handle press that leaves the bar does not fold on release.
    pressedInHandle = false;
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

void SorvaneAudioProcessorEditor::SplitterBar::mouseDown (const juce::MouseEvent& e)
{
    // The start point is taken only for a press off the handle, the one case mouseDrag acts on.
    pressedInHandle = inHandle (e.x);
    if (! pressedInHandle)
        lastDragY = yInParent (e);
}

void SorvaneAudioProcessorEditor::SplitterBar::mouseDrag (const juce::MouseEvent& e)
{
    // A press on the handle is a click to fold, never a resize.
    if (pressedInHandle)
        return;

    // Each delta is measured against the last reported position: pressing at parent y 300 and
    // dragging to 310, then 305, sends +10 and then -5.
    const int y = yInParent (e);
    if (y != lastDragY && onDrag)
    {
        onDrag (y - lastDragY);
        lastDragY = y;
    }
}

void SorvaneAudioProcessorEditor::SplitterBar::mouseUp (const juce::MouseEvent& e)
{
    if (pressedInHandle && inHandle (e.x) && onToggle)
        onToggle();
    pressedInHandle = false;
}

void SorvaneAudioProcessorEditor::SplitterBar::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    const float handle = static_cast<float> (kHandleHalfWidth);
    const auto accent = Theme::accentGreen.get();

    if (overHandle)
    {
        g.setColour (accent.withAlpha (kHandleBandAlpha));
        // For a 200-pixel bar and a half-width of 20, the band covers 80 to 120 and the side
        // pieces cover 0 to 80 and 120 to 200.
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
    g.setColour (secondary.withAlpha (static_cast<juce::uint8> (overHandle ? 0xff : hovered ? 0xcc : 0x8c)));
    g.fillPath (chevron);

    g.setColour (secondary.withAlpha (hovered ? 1.0f : 0.55f));
    for (const float dx : { 2.0f, 8.0f, 14.0f })
        g.fillEllipse (cx + dx, cy - 1.0f, kDotSize, kDotSize);
}

} // namespace sorvane
