// suggestNext runs once per category after every edit (seven times when the
// panel groups by strength), so each call has to be far below a frame.
#include "core/suggest/Suggestions.h"

#include <benchmark/benchmark.h>

using namespace sorvane;

namespace
{
const char* const categories[] = { "diatonic", "secondary", "modal", "chromatic", "tritone", "deceptive", "polychord" };

Chord makeChord (const char* root, const char* quality, const char* type, const char* numeral)
{
    Chord c (root, quality, {}, {});
    c.type = type;
    c.numeral = numeral;
    return c;
}

// I vi ii7 V7 repeated: every category has something to offer after V7.
std::vector<Chord> progressionOf (int length)
{
    const Chord cycle[] = {
        makeChord ("C", "maj", "diatonic", "I"),
        makeChord ("A", "min", "diatonic", "vi"),
        makeChord ("D", "min7", "diatonic", "ii7"),
        makeChord ("G", "7", "diatonic", "V7"),
    };
    std::vector<Chord> progression;
    for (int i = 0; i < length; ++i)
        progression.push_back (cycle[i % 4]);
    return progression;
}
} // namespace

// Arguments: category index, progression length.
static void suggestNextPerCategory (benchmark::State& state)
{
    const auto* category = categories[state.range (0)];
    const auto progression = progressionOf (static_cast<int> (state.range (1)));
    const KeyInfo key; // C major
    state.SetLabel (category);

    for (auto _ : state)
        benchmark::DoNotOptimize (MusicTheory::suggestNext (progression, key, category));
}
BENCHMARK (suggestNextPerCategory)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 6, 1), { 0, 4, 64 } })
    ->Unit (benchmark::kMicrosecond);

// The suggestion part of a panel refresh grouped by strength: all seven
// categories after a 64-chord progression.
static void suggestNextAllCategories (benchmark::State& state)
{
    const auto progression = progressionOf (64);
    const KeyInfo key; // C major

    for (auto _ : state)
        for (const auto* category : categories)
            benchmark::DoNotOptimize (MusicTheory::suggestNext (progression, key, category));
}
BENCHMARK (suggestNextAllCategories)->Unit (benchmark::kMicrosecond);

// A whole refresh of the suggestions panel after an edit at the end of a
// 64-chord progression followed by a key change: the seven categories, the
// three availability tests, the order of the modal sections and the pivot
// groups from C major to G major.
static void panelRefresh (benchmark::State& state)
{
    const auto progression = progressionOf (64);
    const KeyInfo from; // C major
    KeyInfo to;
    to.root = "G";

    for (auto _ : state)
    {
        for (const auto* category : categories)
        {
            auto list = MusicTheory::suggestNext (progression, from, category);
            if (juce::String (category) == "modal")
                benchmark::DoNotOptimize (MusicTheory::orderModalSections (list, from));
            benchmark::DoNotOptimize (list);
        }
        benchmark::DoNotOptimize (MusicTheory::tritoneCategoryAvailable (progression, from));
        benchmark::DoNotOptimize (MusicTheory::deceptiveCategoryAvailable (progression, from));
        benchmark::DoNotOptimize (MusicTheory::polychordCategoryAvailable (progression, from));
        benchmark::DoNotOptimize (MusicTheory::pivotCategories (from, to));
    }
}
BENCHMARK (panelRefresh)->Unit (benchmark::kMicrosecond);

// Pivot groups alone, for a close key pair (many shared chords) and a
// distant one (many modal and chromatic pivots).
static void pivotGroups (benchmark::State& state)
{
    KeyInfo from, to;
    to.root = state.range (0) == 0 ? "G" : "Db";
    state.SetLabel ((from.displayName() + " to " + to.displayName()).toStdString());

    for (auto _ : state)
        benchmark::DoNotOptimize (MusicTheory::pivotCategories (from, to));
}
BENCHMARK (pivotGroups)->DenseRange (0, 1)->Unit (benchmark::kMicrosecond);
