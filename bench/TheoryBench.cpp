// The chord-model calls that run on the audio thread while chords become MIDI notes.
#include "core/theory/MusicTheory.h"

#include <benchmark/benchmark.h>

using namespace sorvane;

static void noteIndexOfNoteNames (benchmark::State& state)
{
    // The names cover sharps, flats, a double sharp, a double flat, a UTF-8 flat sign and a note
    // followed by a chord suffix.
    const juce::StringArray names { "C", "F#", "Bb", "Cx", "Ebb", juce::String::fromUTF8 ("D♭"), "Dbmaj7" };

    for (auto _ : state)
        for (const auto& name : names)
            benchmark::DoNotOptimize (MusicTheory::noteIndex (name));

    // Seven names per iteration, so the reported rate counts single lookups.
    state.SetItemsProcessed (state.iterations() * names.size());
}
BENCHMARK (noteIndexOfNoteNames);

static void intervalsForChords (benchmark::State& state)
{
    // Chords with no tension, one tension and three altered tensions.
    const juce::StringArray none, ninth { "9" }, altered { "b9", "#11", "b13" };

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (MusicTheory::intervalsFor (qual::maj, none));
        benchmark::DoNotOptimize (MusicTheory::intervalsFor (qual::dim7, ninth));
        benchmark::DoNotOptimize (MusicTheory::intervalsFor (qual::dom7, altered));
    }

    // Three intervalsFor calls per iteration.
    state.SetItemsProcessed (state.iterations() * 3);
}
BENCHMARK (intervalsForChords);
