/*
 * Computes the editor's panel geometry from stored heights and folding, all as pure functions
 * whose results the caller stores and feeds back. shareHeightChange spreads a change of window
 * height over the open panels; place asks wantedHeights for the strip and picker heights to aim
 * at, then cuts the column below the toolbar from the top and from the bottom, leaving the
 * suggestions panel what lies between. The zoom and window-size helpers turn logical sizes into
 * window pixels, limited by the display or by given bounds.
 */
#include "ui/look/EditorLayout.h"

#include <cmath>

namespace sorvane::EditorLayout
{

Heights shareHeightChange (Heights h, Folding folding, int delta)
{
    // Integer division truncates toward zero: a delta of -7 gives half -3 and third -2, so the
    // panels together change by less than the window did.
    const int half = delta / 2;
    const int third = delta / 3;

    // Both folded leaves only the strip open in the column, so it takes the whole delta.
    if (folding.suggestions && folding.picker)
    {
        h.progression = juce::jmax (h.progression + delta, kMinProgressionHeight);
    }
    else if (folding.suggestions)
    {
        h.progression = juce::jmax (h.progression + half, kMinProgressionHeight);
        h.picker = juce::jmax (h.picker + half, kMinPickerHeight);
        // pickerSaved follows the open picker, so a later fold and unfold brings back this height.
        h.pickerSaved = h.picker;
    }
    else if (folding.picker)
    {
        // The folded picker's share goes to the height it opens with again.
        h.progression = juce::jmax (h.progression + half, kMinProgressionHeight);
        h.pickerSaved = juce::jmax (h.pickerSaved + half, kMinPickerHeight);
        h.picker = h.pickerSaved;
    }
    else
    {
        // The suggestions panel is not stored: place gives it whatever lies between, so it absorbs
        // the remaining third and any rounding.
        h.progression = juce::jmax (h.progression + third, kMinProgressionHeight);
        h.picker = juce::jmax (h.picker + third, kMinPickerHeight);
    }
    return h;
}

namespace
{
// The two splitter bars, taken off the column before the panels share it.
constexpr int kBothSplitters = 2 * kSplitterHeight;

struct Wanted
{
    int column = 0;      // height of the column below the toolbar
    int progression = 0;
    int picker = 0;
};

// `rem` is the height below the toolbar; the heights returned here may still be larger than fit,
// and place clamps them.
Wanted wantedHeights (int rem, Heights h, Folding folding, int minProgression)
{
    Wanted w;

    if (folding.picker)
    {
        // The gap is taken only up to rem, so a column shorter than the gap becomes 0, not
        // negative.
        w.column = rem - juce::jmin (rem, kFoldedPickerGap);
        w.picker = 0;
        // With suggestions folded too, the strip fills the column; otherwise it keeps its height
        // but leaves the suggestions panel its minimum. Either way it never goes below
        // minProgression.
        w.progression = folding.suggestions
                            ? juce::jmax (w.column - kBothSplitters, minProgression)
                            : juce::jmax (juce::jmin (h.progression, w.column - kBothSplitters - kMinSuggestionsHeight),
                                          minProgression);
        return w;
    }

    w.column = rem;
    w.picker = juce::jmax (h.picker, kMinPickerHeight);

    if (folding.suggestions)
    {
        // Suggestions folded: the strip takes all the room beside the picker and the two
        // splitters.
        w.progression = juce::jmax (rem - kBothSplitters - w.picker, minProgression);
        return w;
    }

    w.progression = juce::jmax (h.progression, minProgression);
    const int suggestions = rem - kBothSplitters - w.progression - w.picker;
    // How far the strip and picker together stand above their minimums; when this is 0 there is
    // nothing to take back, and the check below also keeps the division from dividing by zero.
    const int aboveMinimums = w.progression + w.picker - (minProgression + kMinPickerHeight);

    // A squeezed suggestions panel takes room back from the strip and the
    // picker, in proportion to what each has above its minimum.
    if (suggestions < kMinSuggestionsHeight && aboveMinimums != 0)
    {
        const int missing = kMinSuggestionsHeight - suggestions;
        // Rounded to nearest. Missing 40, strip 60 and picker 20 above their minimums (80 in all):
        // cut = (40 * 60 + 40) / 80 = 30 from the strip.
        const int cut = (missing * (w.progression - minProgression) + aboveMinimums / 2) / aboveMinimums;
        const int progression = juce::jmax (w.progression - cut, minProgression);
        // suggestions + cut - kMinSuggestionsHeight equals cut - missing, so the picker gives the
        // other 10 of the 40.
        const int picker = juce::jmax (w.picker + suggestions + cut - kMinSuggestionsHeight, kMinPickerHeight);
        w.progression = progression;
        w.picker = picker;
    }
    return w;
}
} // namespace

Placement place (int width, int height, int sidebarWidth, Heights heights, Folding folding, int minProgressionHeight)
{
    Placement p;

    // A window shorter than the toolbar gives the toolbar all of it and leaves rem 0.
    const int toolbarHeight = juce::jmin (height, kToolbarHeight);
    p.toolbar = { 0, 0, width, toolbarHeight };
    const int rem = height - toolbarHeight;

    // The sidebar is clamped to the width, so columnWidth is never negative.
    const int sw = juce::jmin (width, sidebarWidth);
    p.sidebar = { 0, toolbarHeight, sw, rem };
    const int columnWidth = width - sw;

    const auto wanted = wantedHeights (rem, heights, folding, minProgressionHeight);
    p.progressionHeight = wanted.progression;
    p.pickerHeight = wanted.picker;

    // Top-down, each height clamped to what is left; the picker and its bar
    // sit at the bottom and the suggestions panel takes what lies between.
    int y = toolbarHeight;
    int left = wanted.column;
    auto takeFromTop = [&] (int wantedHeight)
    {
        const int h = juce::jmin (left, wantedHeight);
        const juce::Rectangle<int> r { sw, y, columnWidth, h };
        y += h;
        left -= h;
        return r;
    };
    // Cuts from the bottom of what is left without moving y, so the rectangle starts at y + left
    // after left shrinks.
    auto takeFromBottom = [&] (int wantedHeight)
    {
        const int h = juce::jmin (left, wantedHeight);
        left -= h;
        return juce::Rectangle<int> { sw, y + left, columnWidth, h };
    };

    // The order sets who loses first in a short window: the strip and its splitter take first,
    // then the picker and its bar, and the suggestions panel gets the rest, possibly 0.
    p.progression = takeFromTop (wanted.progression);
    p.suggestionsSplitter = takeFromTop (kSplitterHeight);
    p.picker = takeFromBottom (wanted.picker);
    p.pickerSplitter = takeFromBottom (kSplitterHeight);
    p.suggestions = { sw, y, columnWidth, left };
    return p;
}

float zoomThatFits (float wanted, juce::Rectangle<int> available, juce::Point<int> smallest, float lowest)
{
    if (available.isEmpty() || smallest.x <= 0 || smallest.y <= 0)
        return wanted;

    // The tighter side decides: fitting 1000 x 700 into 1500 x 900 gives min (1.5, 1.2857) =
    // 1.2857.
    const double fits = juce::jmin (available.getWidth() / (double) smallest.x, available.getHeight() / (double) smallest.y);
    // Floored to a whole percent, 1.28; the tiny epsilon keeps a ratio such as 1.15 that comes out
    // as 1.1499999 from dropping to 1.14.
    const float fitsPercent = static_cast<float> (std::floor (fits * 100.0 + 1.0e-9) / 100.0);
    // lowest is applied last, so it wins even when the window then does not fit.
    return juce::jmax (lowest, juce::jmin (wanted, fitsPercent));
}

juce::Point<int> windowSizeFor (float zoom, juce::Rectangle<int> available)
{
    // At zoom 1.5 this gives 1920 x 1290, the largest window.
    juce::Point<int> size { juce::roundToInt (kLogicalWidth * zoom), juce::roundToInt (kLogicalHeight * zoom) };
    if (! available.isEmpty())
        size = { juce::jmin (size.x, available.getWidth()), juce::jmin (size.y, available.getHeight()) };
    return size;
}

juce::Point<int> keptWindowSize (juce::Point<int> logical, float zoom, juce::Point<int> smallest, juce::Point<int> largest)
{
    // jmax (lo, hi) keeps the range valid: when largest is below smallest, every side comes out as
    // smallest.
    const auto side = [zoom] (int pixels, int lo, int hi)
    {
        // Limited as a double: a number from a damaged state cannot overflow an int.
        const double scaled = juce::jlimit ((double) lo, (double) juce::jmax (lo, hi), (double) pixels * zoom);
        return juce::roundToInt (scaled);
    };
    return { side (logical.x, smallest.x, largest.x), side (logical.y, smallest.y, largest.y) };
}

} // namespace sorvane::EditorLayout
