// Segmentation of a dense polyphonic file: 10,000 notes over 60 bars (the
// most automatic mode ever reads) or 60 beats (the most fixed mode at one
// beat per chord takes). Target: under 50 ms per run.

#include "core/midi/MidiSegmentation.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using sorvane::MidiSegmentation;

constexpr int kTicksPerQuarter = 960;
constexpr int kNoteCount = 10000;

// Chords changing every two beats, voiced over four octaves, with notes of
// mixed lengths struck all the time.
std::vector<MidiSegmentation::DetectedNote> polyphonicNotes (double totalBeats)
{
    const std::vector<std::vector<int>> progression {
        { 0, 4, 7 }, { 9, 0, 4 }, { 5, 9, 0 }, { 7, 11, 2, 5 }, { 2, 5, 9, 0 }, { 4, 8, 11, 2 }, { 9, 0, 4, 7 }, { 2, 6, 9 },
    };
    const double lengths[] = { 0.25, 0.5, 1.0, 2.0 };

    std::mt19937 random (7);
    std::vector<MidiSegmentation::DetectedNote> notes;
    for (int i = 0; i < kNoteCount; ++i)
    {
        const double start = i * totalBeats / kNoteCount;
        const auto& chord = progression[(size_t) (start / 2.0) % progression.size()];
        const int pitch = 36 + 12 * (int) (random() % 4) + chord[random() % chord.size()];
        const double length = lengths[random() % 4];
        notes.push_back ({ pitch, start * kTicksPerQuarter, (start + length) * kTicksPerQuarter });
    }
    return notes;
}

void automaticMode (benchmark::State& state)
{
    const int numerator = (int) state.range (0), denominator = (int) state.range (1);
    const double barBeats = numerator * 4.0 / denominator;

    MidiSegmentation::Params params;
    params.tsNum = numerator;
    params.tsDen = denominator;
    params.precision = (int) state.range (2);
    params.endTick = 60 * barBeats * kTicksPerQuarter;
    const auto notes = polyphonicNotes (60 * barBeats);

    for (auto _ : state)
        benchmark::DoNotOptimize (MidiSegmentation::segmentNotes (notes, params));
}

void fixedModeOneBeat (benchmark::State& state)
{
    MidiSegmentation::Params params;
    params.chordBeats = 1.0f;
    params.endTick = 60.0 * kTicksPerQuarter;
    const auto notes = polyphonicNotes (60.0);

    for (auto _ : state)
        benchmark::DoNotOptimize (MidiSegmentation::segmentNotes (notes, params));
}

} // namespace

// Arguments: numerator, denominator, precision (0 Broad, 1 Balanced, 2 Detailed).
BENCHMARK (automaticMode)
    ->ArgNames ({ "num", "den", "precision" })
    ->ArgsProduct ({ { 4 }, { 4 }, { 0, 1, 2 } })
    ->ArgsProduct ({ { 7 }, { 8 }, { 0, 1, 2 } })
    ->Args ({ 2, 4, 1 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (fixedModeOneBeat)->Unit (benchmark::kMillisecond);
