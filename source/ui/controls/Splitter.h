#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** A thin bar between two panels. Dragging it reports how far the pointer
    moved across it, measured in its parent (the bar moves while it is
    dragged); a click on the handle in its middle folds or unfolds the panel
    it belongs to, and a press there never resizes. It tracks the pointer
    (hovered, over the handle) and sets the cursor; subclasses paint.
    Message thread only. */
class Splitter : public juce::Component
{
public:
    /** Which way the bar runs: across its parent's width (dragged up and
        down) or down its height (dragged sideways). */
    enum class Orientation
    {
        horizontal,
        vertical
    };

    std::function<void (int)> onDrag;
    std::function<void()> onToggle;
    bool collapsed = false; // only turns the chevron

    bool isHovered() const noexcept { return hovered; }
    bool isOverHandle() const noexcept { return overHandle; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    /** The handle spans `handleHalfLength` pixels either side of the bar's
        middle, along the bar. */
    Splitter (Orientation orientation, int handleHalfLength);

private:
    bool inHandle (const juce::MouseEvent&) const noexcept;
    int positionInParent (const juce::MouseEvent&) const;
    juce::MouseCursor::StandardCursorType resizeCursor() const noexcept;

    const Orientation orientation;
    const int handleHalfLength;
    int lastDragPosition = 0;
    bool hovered = false;
    bool overHandle = false;
    bool pressedInHandle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Splitter)
};

} // namespace sorvane
