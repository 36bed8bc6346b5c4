// The library sidebar over a large library (1,000 entries in 50 folders):
// rebuilding its rows, a change message that leaves the library alone (held
// notes and chord edits send them several times a second), and scrolling,
// painted as the window paints it.
#include "LargeDocuments.h"
#include "ui/SidebarComponent.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace sorvane;

constexpr int kWidth = SidebarComponent::kDefaultWidth;
constexpr int kHeight = 808; // the window at zoom 1 below the toolbar

/** A sidebar laid out as the editor places it, over a large library. */
struct LargeSidebar
{
    explicit LargeSidebar (bool folded)
    {
        bench::fillLargeLibrary (state, folded);
        sidebar.setBounds (0, 0, kWidth, kHeight);
        sidebar.rebuildList();
    }

    AppState state;
    SidebarComponent sidebar { state };
};

void sidebarRebuild (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LargeSidebar large (state.range (0) != 0);

    for (auto _ : state)
        large.sidebar.rebuildList();

    state.SetLabel (state.range (0) != 0 ? "folders folded" : "folders open");
    state.counters["rows"] = large.sidebar.itemList.getNumRows();
}

void sidebarChangeWithoutLibraryChange (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LargeSidebar large (false);
    const auto* firstRow = large.sidebar.itemList.getRow (0);

    for (auto _ : state)
    {
        large.state.heldPitchClasses = { 0, 4, 7 };
        large.sidebar.changeListenerCallback (&large.state);
    }

    if (large.sidebar.itemList.getRow (0) != firstRow)
        state.SkipWithError ("the rows were rebuilt");
}

void sidebarScroll (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LargeSidebar large (false);
    auto& viewport = large.sidebar.viewport;
    const int maxY = large.sidebar.itemList.getHeight() - viewport.getViewHeight();
    const int step = static_cast<int> (state.range (0));

    juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
    int y = 0;

    for (auto _ : state)
    {
        y = y + step > maxY ? 0 : y + step;
        viewport.setViewPosition (0, y);
        juce::Graphics g (image);
        large.sidebar.paintEntireComponent (g, true);
    }

    state.counters["listHeight"] = large.sidebar.itemList.getHeight();
}
} // namespace

BENCHMARK (sidebarRebuild)->ArgName ("folded")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (sidebarChangeWithoutLibraryChange)->Unit (benchmark::kMicrosecond);
BENCHMARK (sidebarScroll)->ArgName ("pixelsPerStep")->Arg (40)->Arg (400)->Unit (benchmark::kMillisecond);
