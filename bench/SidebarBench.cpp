// The library sidebar over a large library (1,000 entries in 50 folders):
// rebuilding its rows, a change message that leaves the library alone (held
// notes and chord edits send them several times a second), and scrolling,
// painted as the window paints it. And by library size (100 to 100,000
// entries in 50 folders): building the panel, and the change message the
// document posts after one entry changed, delivered alone and followed by a
// paint. And the update after one entry is added, deleted or moved (to the
// end, as a copy kept beside another window's save is), which must stay well
// inside the window's 100 ms at 100,000 entries.
#include "LargeDocuments.h"
#include "ui/sidebar/SidebarComponent.h"
#include "ui/support/MessageLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace
{
using namespace sorvane;

constexpr int kWidth = SidebarComponent::kDefaultWidth;
constexpr int kHeight = 808; // the window at zoom 1 below the toolbar

/** A sidebar laid out as the editor places it, over a large library. */
struct LargeSidebar
{
    explicit LargeSidebar (bool folded, int entries = bench::kLibraryEntries)
    {
        bench::fillLargeLibrary (state, folded, entries);
        sidebar.setBounds (0, 0, kWidth, kHeight);
        sidebar.rebuildList();
        // A large library is taken in a slice per pass of the message loop.
        test::runMessageLoopUntil ([this] { return ! sidebar.isTakingInEntries(); });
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
    const int rowsVersion = large.sidebar.itemList.getRowsVersion();

    for (auto _ : state)
    {
        large.state.heldPitchClasses = { 0, 4, 7 };
        large.sidebar.changeListenerCallback (&large.state);
    }

    if (large.sidebar.itemList.getRowsVersion() != rowsVersion)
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
void sidebarConstruction (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    AppState document;
    bench::fillLargeLibrary (document, false, static_cast<int> (state.range (0)));
    std::optional<SidebarComponent> sidebar;

    for (auto _ : state)
    {
        sidebar.emplace (document);
        sidebar->setBounds (0, 0, kWidth, kHeight);

        state.PauseTiming();
        sidebar.reset();
        state.ResumeTiming();
    }
}

/** What the save dialog does when it updates an entry: the first entry (in
    view) gets other chords; the document posts its change message, and the
    sidebar hears it as it does in the window. */
void changeFirstEntry (LargeSidebar& large, int iteration)
{
    auto& chord = bench::editable (large.state.savedProgressions.front()).chords.front();
    chord.display = iteration % 2 == 0 ? "Dm9" : "D7";
    large.state.sendChangeMessage();
    large.state.dispatchPendingMessages();
}

void sidebarRefreshAfterLibraryChange (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LargeSidebar large (false, static_cast<int> (state.range (0)));
    int iteration = 0;

    for (auto _ : state)
        changeFirstEntry (large, iteration++);
}

void sidebarRefreshAndPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LargeSidebar large (false, static_cast<int> (state.range (0)));
    juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
    int iteration = 0;

    for (auto _ : state)
    {
        changeFirstEntry (large, iteration++);
        juce::Graphics g (image);
        large.sidebar.paintEntireComponent (g, true);
    }
}
/** An entry saved new at the end of the list and deleted again, in turns, or
    the middle entry moved to the end and back: what the sidebar does after
    the document posted one such change. */
void sidebarUpdateAfterOneChange (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LargeSidebar large (false, static_cast<int> (state.range (1)));
    auto& entries = large.state.savedProgressions;
    const bool move = state.range (0) != 0;
    const auto middle = static_cast<std::ptrdiff_t> (entries.size() / 2);
    SavedProgression added = *entries.front();
    added.id = juce::Uuid().toString();
    int iteration = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const bool forth = iteration++ % 2 == 0;
        if (move && forth)
            std::rotate (entries.begin() + middle, entries.begin() + middle + 1, entries.end());
        else if (move)
            std::rotate (entries.begin() + middle, entries.end() - 1, entries.end());
        else if (forth)
            entries.push_back (added);
        else
            entries.pop_back();
        large.state.sendChangeMessage();
        state.ResumeTiming();

        large.state.dispatchPendingMessages();
    }

    state.SetLabel (move ? "moved" : "added or deleted");
}
/** The start-up read landing: the document's lists filled at once and its
    change message heard by the sidebar, which takes the entries in a slice
    per pass of the message loop. The time is the whole intake; the counter
    the longest pass, which is what the window waits for. */
void sidebarTakesInALandedLibrary (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto library = bench::makeLargeLibrary (static_cast<int> (state.range (0)));
    double longestMs = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = std::make_unique<AppState>();
        document->savedProgressions.clear();
        document->savedFolders.clear();
        auto sidebar = std::make_unique<SidebarComponent> (*document);
        sidebar->setBounds (0, 0, kWidth, kHeight);
        document->savedProgressions = library.entries;
        document->savedFolders = library.folders;
        document->sendChangeMessage();
        state.ResumeTiming();

        const auto timed = [&] (const std::function<void()>& pass)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            pass();
            longestMs = std::max (longestMs, juce::Time::getMillisecondCounterHiRes() - start);
        };
        timed ([&] { document->dispatchPendingMessages(); });
        while (sidebar->isTakingInEntries())
            timed ([] { juce::dispatchNextMessageOnSystemQueue (true); });

        state.PauseTiming();
        if (sidebar->itemList.getNumRows() != static_cast<int> (library.entries.size() + library.folders.size()))
            state.SkipWithError ("not every row shown");
        sidebar.reset();
        document.reset();
        state.ResumeTiming();
    }

    state.counters["longestPassMs"] = longestMs;
}
} // namespace

BENCHMARK (sidebarTakesInALandedLibrary)->ArgName ("entries")->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (sidebarUpdateAfterOneChange)->ArgNames ({ "moved", "entries" })->Args ({ 0, 100000 })->Args ({ 1, 100000 })->Unit (benchmark::kMillisecond);
BENCHMARK (sidebarConstruction)->ArgName ("entries")->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (sidebarRefreshAfterLibraryChange)->ArgName ("entries")->Arg (100)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (sidebarRefreshAndPaint)->ArgName ("entries")->Arg (100)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (sidebarRebuild)->ArgName ("folded")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (sidebarChangeWithoutLibraryChange)->Unit (benchmark::kMicrosecond);
BENCHMARK (sidebarScroll)->ArgName ("pixelsPerStep")->Arg (40)->Arg (400)->Unit (benchmark::kMillisecond);
