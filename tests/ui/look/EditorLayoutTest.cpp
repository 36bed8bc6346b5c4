/*
 * Checks the editor window's layout arithmetic with tables of inputs and expected outputs run
 * through EditorLayout's free functions, so no window is needed. shareHeightChange splits a drag's
 * height change among the unfolded panels. place positions the toolbar, the sidebar and the column
 * of progression strip, suggestions, picker and their two splitters, and also reports the
 * progression and picker heights to keep. zoomThatFits, windowSizeFor and keptWindowSize fit the
 * zoom and the window size to a display.
 */
#include "ui/look/EditorLayout.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace EditorLayout
{
// Heights print as their three values in failure messages.
inline void PrintTo (const Heights& h, std::ostream* out)
{
    *out << "{ " << h.progression << ", " << h.picker << ", " << h.pickerSaved << " }";
}
} // namespace EditorLayout

namespace
{
using EditorLayout::Folding;
using EditorLayout::Heights;

// The cases hold the strip at a minimum of 172 and the picker at 266. With both open, a delta of
// 100 gives each panel 100 / 3 = 33, so 180 becomes 213 and 266 becomes 299, and pickerSaved is
// untouched. With one panel folded the split is in halves (51 / 2 = 25). A folded picker's half
// goes to pickerSaved and to the picker height alike, so 300 - 30 gives 270 for both.
TEST (EditorLayout, heightChangesAreSharedAmongTheOpenPanels)
{
    struct Case
    {
        const char* label;
        Folding folding;
        Heights before;
        int delta;
        Heights after;
    };
    const Case cases[] = {
        { "both open: thirds to strip and picker", { false, false }, { 180, 266, 266 }, 100, { 213, 299, 266 } },
        { "both open: a third truncates toward zero when shrinking", { false, false }, { 300, 400, 266 }, -100, { 267, 367, 266 } },
        { "both open: never below the minimums", { false, false }, { 180, 280, 266 }, -90, { 172, 266, 266 } },
        { "suggestions folded: halves, the picker's also its saved height", { true, false }, { 180, 266, 300 }, 51, { 205, 291, 291 } },
        { "picker folded: the half goes to the height it opens with", { false, true }, { 180, 200, 300 }, -60, { 172, 270, 270 } },
        { "picker folded: saved height never below the minimum", { false, true }, { 400, 300, 280 }, -100, { 350, 266, 266 } },
        { "both folded: the strip takes it all", { true, true }, { 180, 266, 266 }, 250, { 430, 266, 266 } },
        { "both folded: the strip keeps its minimum", { true, true }, { 200, 266, 266 }, -250, { 172, 266, 266 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A mismatch prints all three heights through the PrintTo above, which gtest finds because
        // it sits in Heights' own namespace.
        EXPECT_EQ (EditorLayout::shareHeightChange (c.before, c.folding, c.delta), c.after);
    }
}

// Content of the window at zoom 1: 1280 x 860, the sidebar 208 wide.
constexpr int kW = 1280, kH = 860, kSidebar = 208;

// At 860 high the toolbar takes 52, leaving 808 for the sidebar and the column, which is 1280 -
// 208 = 1072 wide. The suggestions get what the strip, the picker and the two 6-pixel splitters
// leave: 808 - 180 - 6 - 266 - 6 = 350, so the picker ends exactly at 860.
TEST (EditorLayout, aWindowAtItsDefaultsStacksTheColumnTopDown)
{
    const auto p = EditorLayout::place (kW, kH, kSidebar, { 180, 266, 266 }, { false, false });

    EXPECT_EQ (p.toolbar, juce::Rectangle<int> (0, 0, 1280, 52));
    EXPECT_EQ (p.sidebar, juce::Rectangle<int> (0, 52, 208, 808));
    EXPECT_EQ (p.progression, juce::Rectangle<int> (208, 52, 1072, 180));
    EXPECT_EQ (p.suggestionsSplitter, juce::Rectangle<int> (208, 232, 1072, 6));
    EXPECT_EQ (p.suggestions, juce::Rectangle<int> (208, 238, 1072, 350));
    EXPECT_EQ (p.pickerSplitter, juce::Rectangle<int> (208, 588, 1072, 6));
    EXPECT_EQ (p.picker, juce::Rectangle<int> (208, 594, 1072, 266));
    EXPECT_EQ (p.progressionHeight, 180);
    EXPECT_EQ (p.pickerHeight, 266);
}

// A folded picker leaves 17 pixels empty, so at 860 high the suggestions get 808 - 12 - 180 - 17 =
// 599, and with both folded the strip gets 808 - 12 - 17 = 779. In the squeezed case the
// suggestions would get 808 - 12 - 400 - 300 = 96, which is 84 short of their 180. The strip gives
// 73 of those pixels and the picker 11, roughly in proportion to how far each sits above its
// minimum (228 and 34).
TEST (EditorLayout, theColumnFollowsFoldingAndWantedHeights)
{
    struct Case
    {
        const char* label;
        int height;
        Heights wanted;
        Folding folding;
        int progression, suggestions, picker; // heights placed
        // These can differ from the placed heights: in a 300-high window the picker is placed only
        // 70 high, yet its settled height stays 266.
        int settledProgression, settledPicker;
    };
    // rem = height - 52 below the toolbar; 12 for the two bars.
    const Case cases[] = {
        { "picker folded: 17 pixels stay empty under the column", 860, { 180, 266, 266 }, { false, true }, 180, 599, 0, 180, 0 },
        { "picker folded: the strip leaves the suggestions their minimum", 860, { 700, 266, 266 }, { false, true }, 599, 180, 0, 599, 0 },
        { "both folded: the strip fills the column", 860, { 180, 266, 266 }, { true, true }, 779, 0, 0, 779, 0 },
        { "suggestions folded: strip and picker share the column", 860, { 180, 300, 266 }, { true, false }, 496, 0, 300, 496, 300 },
        { "suggestions folded: the picker never below its minimum", 860, { 180, 100, 266 }, { true, false }, 530, 0, 266, 530, 266 },
        { "squeezed suggestions take back room in proportion", 860, { 400, 300, 266 }, { false, false }, 327, 180, 289, 327, 289 },
        { "strip and picker at their minimums leave a short suggestions panel", 560, { 172, 266, 266 }, { false, false }, 172, 58, 266, 172, 266 },
        { "a tiny window: the strip keeps its minimum, the picker gets the rest", 300, { 180, 266, 266 }, { false, false }, 172, 0, 70, 172, 266 },
        { "a window no taller than the toolbar has nothing below it", 40, { 180, 266, 266 }, { false, false }, 0, 0, 0, 172, 266 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto p = EditorLayout::place (kW, c.height, kSidebar, c.wanted, c.folding);
        EXPECT_EQ (p.progression.getHeight(), c.progression);
        EXPECT_EQ (p.suggestions.getHeight(), c.suggestions);
        EXPECT_EQ (p.picker.getHeight(), c.picker);
        EXPECT_EQ (p.progressionHeight, c.settledProgression);
        EXPECT_EQ (p.pickerHeight, c.settledPicker);

        // The column is contiguous and never runs past the window.
        EXPECT_EQ (p.toolbar.getHeight(), std::min (c.height, 52));
        EXPECT_EQ (p.progression.getY(), p.toolbar.getBottom());
        EXPECT_EQ (p.suggestionsSplitter.getY(), p.progression.getBottom());
        EXPECT_EQ (p.suggestions.getY(), p.suggestionsSplitter.getBottom());
        EXPECT_EQ (p.pickerSplitter.getY(), p.suggestions.getBottom());
        EXPECT_EQ (p.picker.getY(), p.pickerSplitter.getBottom());
        EXPECT_LE (p.picker.getBottom(), c.height);
        // This is checked only when there is room below the toolbar; a window 40 high has an empty
        // column and so no gap.
        if (c.folding.picker && c.height > 52)
        {
            EXPECT_EQ (p.picker.getBottom(), c.height - 17);
        }
    }
}

// A sidebar wider than the window is cut to the window's width, leaving a column 200 - 200 = 0
// wide.
TEST (EditorLayout, theSidebarTakesItsWidthAndTheColumnTheRest)
{
    struct Case
    {
        const char* label;
        int width, sidebarWidth;
        int placedSidebar;
    };
    const Case cases[] = {
        { "expanded", 1280, 300, 300 },
        { "folded to its strip", 1280, 8, 8 },
        { "wider than the window", 200, 300, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto p = EditorLayout::place (c.width, kH, c.sidebarWidth, {}, {});
        EXPECT_EQ (p.sidebar.getWidth(), c.placedSidebar);
        EXPECT_EQ (p.progression.getX(), c.placedSidebar);
        EXPECT_EQ (p.progression.getWidth(), c.width - c.placedSidebar);
        EXPECT_EQ (p.picker.getWidth(), c.width - c.placedSidebar);
    }
}

// With a smallest window of 1000 x 700, the cap is the smaller of width / 1000 and height / 700,
// floored to a hundredth and held at or above the lowest zoom of 0.5. A wanted zoom below the cap
// is kept. For a 1600 x 1000 display the ratios are 1.6 and 1.428, giving 1.42. For 300 x 200 the
// cap of 0.2 rises to 0.5. An empty display rectangle returns the wanted zoom.
TEST (EditorLayout, theZoomIsCappedToWhatLetsTheSmallestWindowFit)
{
    struct Case
    {
        const char* label;
        float wanted;
        juce::Rectangle<int> available;
        float zoom;
    };
    const juce::Point<int> smallest { 1000, 700 };
    const Case cases[] = {
        { "no display known", 1.5f, {}, 1.5f },
        { "room to spare", 1.3f, { 0, 0, 2560, 1440 }, 1.3f },
        { "the height decides, floored to a percent", 1.5f, { 0, 0, 1600, 1000 }, 1.42f },
        { "the width decides", 1.5f, { 0, 0, 1200, 2000 }, 1.2f },
        { "exactly the smallest", 1.0f, { 10, 20, 1000, 700 }, 1.0f },
        { "below what the window takes", 1.0f, { 0, 0, 800, 600 }, 0.8f },
        { "never below the lowest zoom", 1.0f, { 0, 0, 300, 200 }, 0.5f },
        { "a smaller zoom than fits stays", 0.7f, { 0, 0, 1366, 768 }, 0.7f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_FLOAT_EQ (EditorLayout::zoomThatFits (c.wanted, c.available, smallest, 0.5f), c.zoom);
    }
}

// The 1280 x 860 layout is multiplied by the zoom and each side is capped by the display. A zoom
// of 1.25 with no display gives 1600 x 1075. On a display 736 high, zoom 1.0 keeps 1280 wide but
// drops to 736 high.
TEST (EditorLayout, theWindowIsTheZoomedLayoutNoLargerThanTheDisplay)
{
    EXPECT_EQ (EditorLayout::windowSizeFor (1.25f, {}), juce::Point<int> (1600, 1075));
    EXPECT_EQ (EditorLayout::windowSizeFor (1.0f, { 0, 0, 1366, 736 }), juce::Point<int> (1280, 736));
    EXPECT_EQ (EditorLayout::windowSizeFor (1.3f, { 0, 0, 1600, 1000 }), juce::Point<int> (1600, 1000));
    EXPECT_EQ (EditorLayout::windowSizeFor (0.5f, { 0, 0, 1600, 1000 }), juce::Point<int> (640, 430));
}

// Each side is multiplied by the zoom, rounded to the nearest pixel and clamped on its own between
// smallest and largest, so 1001 * 1.25 = 1251.25 gives 1251. Three times the largest int, far past
// the int range, is still expected to end at largest.
TEST (EditorLayout, aKeptContentSizeIsZoomedWithinTheWindowsLimits)
{
    struct Case
    {
        const char* label;
        juce::Point<int> logical;
        float zoom;
        juce::Point<int> window;
    };
    const juce::Point<int> smallest { 994, 714 }, largest { 1920, 1290 };
    const Case cases[] = {
        { "as kept", { 1100, 760 }, 1.0f, { 1100, 760 } },
        { "zoomed, to the nearest pixel", { 1001, 761 }, 1.25f, { 1251, 951 } },
        { "each side on its own", { 900, 2000 }, 1.0f, { 994, 1290 } },
        { "the largest int", { 2147483647, 2147483647 }, 3.0f, { 1920, 1290 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (EditorLayout::keptWindowSize (c.logical, c.zoom, smallest, largest), c.window);
    }
}

// The sixth argument raises the strip's minimum. At 860 high the suggestions get 808 - 12 - 196 -
// 266 = 334. At 700 high the wanted 250 and 300 are pushed down to 196 and 266, and the
// suggestions are left 648 - 12 - 196 - 266 = 174, below the 180 they keep elsewhere.
TEST (EditorLayout, aRaisedStripMinimumTakesItsRoomFromTheSuggestions)
{
    // The usual window: the strip raised from 180 to 196 for its bar ruler.
    const auto p = EditorLayout::place (1280, 860, 208, {}, {}, 196);
    EXPECT_EQ (p.progression.getHeight(), 196);
    EXPECT_EQ (p.picker.getHeight(), 266);
    EXPECT_EQ (p.suggestions.getHeight(), 808 - 12 - 196 - 266);

    // Squeezed: the strip and the picker give way only down to their minimums.
    const auto squeezed = EditorLayout::place (1280, 700, 208, { 250, 300, 300 }, {}, 196);
    EXPECT_EQ (squeezed.progression.getHeight(), 196);
    EXPECT_EQ (squeezed.picker.getHeight(), 266);
    EXPECT_EQ (squeezed.suggestions.getHeight(), 648 - 12 - 196 - 266);
}

} // namespace
} // namespace sorvane
