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
