// The suggestions panel refreshes on every change message of the document.
// A rebuild after an edit must stay well below a frame even for a long
// imported progression in the strength view (all seven categories, every
// card and header new); a change that leaves the shown inputs alone (held
// MIDI notes, several a second) must cost next to nothing.
#include "LargeDocuments.h"
#include "ui/suggestions/SuggestionsComponent.h"

#include <benchmark/benchmark.h>

using namespace sorvane;

namespace
{
/** A panel at the size the editor gives it, over a 300-chord progression in
    the strength view with the band of `filter`. */
struct PanelBench
{
    explicit PanelBench (const char* filter)
    {
        bench::fillLongProgression (state, 300);
        state.viewMode = "strength";
        state.filter = filter;
        panel.setBounds (0, 0, 1072, 360);
        panel.applyTheme();
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    AppState state;
    SuggestionsComponent panel { state, nullptr, nullptr };
};

const char* const bands[] = { "strong", "medium", "distant" };
} // namespace

// A full refresh: pivots, category tests, the suggestions of all seven
// categories, and every header and card created and laid out.
static void suggestionsPanelFullRebuild (benchmark::State& state)
{
    const auto* band = bands[state.range (0)];
    PanelBench bench (band);
    state.SetLabel ((juce::String (band) + ", " + juce::String (bench.panel.getList().getItems().size()) + " cards").toRawUTF8());

    for (auto _ : state)
        bench.panel.applyTheme();
}
BENCHMARK (suggestionsPanelFullRebuild)->DenseRange (0, 2, 1)->Unit (benchmark::kMicrosecond);

// A change message that changes nothing the panel shows: a held note.
static void suggestionsPanelNoOpChange (benchmark::State& state)
{
    PanelBench bench ("medium");
    const int before = bench.panel.getRebuildCount();

    for (auto _ : state)
    {
        bench.state.heldPitchClasses = { (int) (state.iterations() % 12) };
        bench.panel.changeListenerCallback (&bench.state);
    }

    if (bench.panel.getRebuildCount() != before)
        state.SkipWithError ("a change that leaves the shown inputs alone rebuilt the panel");
}
BENCHMARK (suggestionsPanelNoOpChange)->Unit (benchmark::kMicrosecond);
