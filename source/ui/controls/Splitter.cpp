/*
 * Turns pointer events on the bar into either a drag delta or a fold toggle. mouseDown decides
 * which by whether the press lands in the handle: a press outside it records a starting position
 * in parent coordinates, and mouseDrag then reports each change against it. A press inside it is
 * held until mouseUp, which toggles only if the release is inside the handle too. mouseMove and
 * mouseExit keep the hover flags and the cursor in step.
 */
#include "ui/controls/Splitter.h"

#include <cmath>

namespace sorvane
{

Splitter::Splitter (Orientation o, int halfLength) : orientation (o), handleHalfLength (halfLength)
{
    setMouseCursor (resizeCursor());
}

juce::MouseCursor::StandardCursorType Splitter::resizeCursor() const noexcept
{
    return orientation == Orientation::horizontal ? juce::MouseCursor::UpDownResizeCursor
                                                  : juce::MouseCursor::LeftRightResizeCursor;
}

bool Splitter::inHandle (const juce::MouseEvent& e) const noexcept
{
    // The handle is measured along the bar from its middle: in a horizontal bar 200 wide with a
    // half length of 12, x from 88 to 112 counts as the handle.
    return orientation == Orientation::horizontal ? std::abs (e.x - getWidth() / 2) <= handleHalfLength
                                                  : std::abs (e.y - getHeight() / 2) <= handleHalfLength;
}

int Splitter::positionInParent (const juce::MouseEvent& e) const
{
    // The bar moves while it is dragged: measured in the parent, the deltas stay true.
    auto* parent = getParentComponent();
    const auto at = parent != nullptr ? e.getEventRelativeTo (parent).getPosition() : e.getPosition();
    return orientation == Orientation::horizontal ? at.y : at.x;
}

void Splitter::mouseMove (const juce::MouseEvent& e)
{
    const bool over = inHandle (e);
    if (over == overHandle)
        return;

    overHandle = over;
    // Over the handle the cursor changes, because a press there is a click rather than a drag.
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : resizeCursor());
    repaint();
}

void Splitter::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Splitter::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    overHandle = false;
    pressedInHandle = false;
    setMouseCursor (resizeCursor());
    repaint();
}

void Splitter::mouseDown (const juce::MouseEvent& e)
{
    pressedInHandle = inHandle (e);
    // A handle press records no drag start, since mouseDrag ignores it.
    if (! pressedInHandle)
        lastDragPosition = positionInParent (e);
}

void Splitter::mouseDrag (const juce::MouseEvent& e)
{
    // A press on the handle is a click to fold, never a resize.
    if (pressedInHandle)
        return;

    const int position = positionInParent (e);
    if (position != lastDragPosition && onDrag)
    {
        onDrag (position - lastDragPosition);
        // Deltas are relative to the last reported position: from 300 to 296 reports -4, and 296
        // becomes the new reference.
        lastDragPosition = position;
    }
}

void Splitter::mouseUp (const juce::MouseEvent& e)
{
    // Pressing the handle and releasing off it cancels the fold.
    if (pressedInHandle && inHandle (e) && onToggle)
        onToggle();
    pressedInHandle = false;
}

} // namespace sorvane
