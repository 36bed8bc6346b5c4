// Key detection runs for every card whenever the progression strip redraws.
#include "core/theory/MusicTheory.h"

#include <benchmark/benchmark.h>

using namespace sorvane;

static void detectKeyOf300Chords (benchmark::State& state)
{
    // A long pop-and-jazz mix with sevenths, borrowed chords and rests, so
    // every scoring branch runs.
    const char* const roots[] = { "C", "A", "F", "G", "D", "E", "Bb", "Ab", "F#", "C" };
    const char* const qualities[] = { "maj", "min", "maj7", "7", "min7", "min", "maj", "maj", "m7b5", "sus4" };

    std::vector<Chord> chords;
    for (int i = 0; i < 300; ++i)
    {
        if (i % 25 == 24)
            chords.emplace_back();   // a rest now and then
        else
            chords.emplace_back (roots[i % 10], qualities[(i / 3) % 10], juce::StringArray(), "");
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (MusicTheory::detectKey (chords));

    state.SetItemsProcessed (state.iterations() * (int64_t) chords.size());
}
BENCHMARK (detectKeyOf300Chords);
