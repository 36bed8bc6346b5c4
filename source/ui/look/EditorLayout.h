#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sorvane
{

/** The geometry of the editor window as pure functions of the layout state,
    in logical (unzoomed) pixels: the toolbar across the top, the library
    sidebar on the left, and to its right a column of progression strip,
    suggestions panel and chord picker with a splitter bar between each two.
    The editor keeps the state and applies the results. */
namespace EditorLayout
{
    constexpr int kToolbarHeight = 52;
    constexpr int kSplitterHeight = 6;
    constexpr int kMinProgressionHeight = 172;
    constexpr int kMinSuggestionsHeight = 180;
    constexpr int kMinPickerHeight = 266;      // also the height a picker opened by dragging starts from
    constexpr int kFoldedPickerGap = 17;       // empty space under the column while the picker is folded
    constexpr int kLogicalWidth = 1280;        // the window at zoom 1
    constexpr int kLogicalHeight = 860;
    constexpr int kMaxWindowWidth = 1920;      // the largest window a host or the user may drag to
    constexpr int kMaxWindowHeight = 1290;
    constexpr float kMinZoom = 0.5f, kMaxZoom = 3.0f; // what a stored zoom is clamped to
    constexpr int kMinColumnWidth = 778;       // the chord picker's header at full width; the sidebar gives way to it
    // What a host's window adds around a plug-in's editor, which the editor
    // cannot measure before it opens: Ardour's bar of plug-in controls above
    // it (34) and a window manager's title bar (28), and its side borders.
    // On a 1366 x 768 screen the editor then opens at most 706 high, its
    // smallest height.
    constexpr int kHostFrameWidth = 16;
    constexpr int kHostFrameHeight = 62;

    /** The wanted heights of the strip and the picker, and the picker height
        an unfolded picker returns to. */
    struct Heights
    {
        int progression = 180;
        int picker = kMinPickerHeight;
        int pickerSaved = kMinPickerHeight;

        bool operator== (const Heights& o) const noexcept
        {
            return progression == o.progression && picker == o.picker && pickerSaved == o.pickerSaved;
        }
    };

    struct Folding
    {
        bool suggestions = false;
        bool picker = false;
    };

    /** Shares a change of the logical window height among the open panels:
        the strip and the picker take a half each (one folded) or a third
        each (both open, the suggestions panel taking the rest), never going
        below their minimums; with both folded the strip takes it all.
        Halves and thirds truncate toward zero. */
    Heights shareHeightChange (Heights heights, Folding folding, int delta);

    /** Where every panel lies in content of `width` x `height`. */
    struct Placement
    {
        juce::Rectangle<int> toolbar, sidebar, progression, suggestionsSplitter, suggestions, pickerSplitter, picker;

        /** The strip and picker heights this layout settled on (after the
            proportional cut when the suggestions panel is squeezed). */
        int progressionHeight = 0;
        int pickerHeight = 0;
    };

    /** Lays the window out. `sidebarWidth` is the sidebar's width as shown
        (its folded strip or its expanded width). Every height is clamped to
        what remains, so in a very small window the picker, the bar above it
        and the suggestions panel shrink to nothing in that order. */
    Placement place (int width, int height, int sidebarWidth, Heights heights, Folding folding,
                     int minProgressionHeight = kMinProgressionHeight);

    /** The zoom, at most `wanted`, at which a window of `smallest` logical
        pixels fits in `available` (the display's usable area less the
        window's frame), floored to a whole percent and never below `lowest`.
        An empty `available` (no display known) limits nothing. */
    float zoomThatFits (float wanted, juce::Rectangle<int> available, juce::Point<int> smallest, float lowest);

    /** The window at `zoom`: the logical size scaled, to the nearest pixel,
        and no larger than `available` when that is not empty. */
    juce::Point<int> windowSizeFor (float zoom, juce::Rectangle<int> available);

    /** The window that shows a content of `logical` pixels (a size a host
        once gave the window) at `zoom`, to the nearest pixel, each side kept
        between `smallest` and `largest` window pixels. */
    juce::Point<int> keptWindowSize (juce::Point<int> logical, float zoom, juce::Point<int> smallest, juce::Point<int> largest);
} // namespace EditorLayout

} // namespace sorvane
