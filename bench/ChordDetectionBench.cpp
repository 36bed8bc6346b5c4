// Chord detection runs for every analysed slice of an imported MIDI file and
// for the notes held on a MIDI keyboard.
#include "core/theory/MusicTheory.h"

#include <benchmark/benchmark.h>

using namespace sorvane;

static void detectChordOverAllPitchClassSets (benchmark::State& state)
{
    // Every subset of the twelve pitch classes, with the lowest as the bass.
    constexpr int setCount = 1 << 12;
    std::vector<std::vector<int>> sets;
    sets.reserve (setCount);
    for (int mask = 0; mask < setCount; ++mask)
    {
        std::vector<int> notes;
        for (int pc = 0; pc < 12; ++pc)
            if ((mask & (1 << pc)) != 0)
                notes.push_back (60 + pc);
        sets.push_back (std::move (notes));
    }

    for (auto _ : state)
        for (const auto& notes : sets)
            benchmark::DoNotOptimize (MusicTheory::detectChord (notes, notes.empty() ? -1 : notes.front()));

    state.SetItemsProcessed (state.iterations() * setCount);
}
BENCHMARK (detectChordOverAllPitchClassSets)->Unit (benchmark::kMillisecond);
