// The import road on a dense file of 10,000 notes over 60 bars: opening the
// Detect Chords dialog (reading the file, the overlap test, building and
// showing the content) and a Detect Chords run (reading it again,
// segmenting, applying). Target: each under 100 ms on one core.

#include "engine/processor/PluginProcessor.h"
#include "engine/support/ProcessorTestSupport.h"
#include "engine/processor/ImportRuns.h"
#include "ui/import/ImportWorkflow.h"
#include "support/MidiFixtures.h"
#include "ui/support/StandInEditor.h"
#include "ui/support/TestWindow.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using namespace sorvane;

constexpr int kTicksPerQuarter = 480;
constexpr int kNoteCount = 10000;
constexpr int kBars = 60;

// Chords changing every two beats, voiced over four octaves, with notes of
// mixed lengths struck all the time, spread over four tracks.
juce::File denseFile()
{
    const std::vector<std::vector<int>> progression {
        { 0, 4, 7 }, { 9, 0, 4 }, { 5, 9, 0 }, { 7, 11, 2, 5 }, { 2, 5, 9, 0 }, { 4, 8, 11, 2 }, { 9, 0, 4, 7 }, { 2, 6, 9 },
    };
    const double lengths[] = { 0.25, 0.5, 1.0, 2.0 };
    const double totalBeats = kBars * 4.0;

    std::mt19937 random (11);
    test::SmfFile smf (kTicksPerQuarter);
    std::vector<test::SmfTrack*> tracks;
    for (int t = 0; t < 4; ++t)
        tracks.push_back (&smf.track());
    tracks.front()->tempoBpm (0, 104).timeSignature (0, 4, 2);

    for (int i = 0; i < kNoteCount; ++i)
    {
        const double start = i * totalBeats / kNoteCount;
        const auto& chord = progression[(size_t) (start / 2.0) % progression.size()];
        const int pitch = 36 + 12 * (int) (random() % 4) + chord[random() % chord.size()];
        const double length = lengths[random() % 4];
        tracks[(size_t) i % tracks.size()]->note ((juce::uint32) (start * kTicksPerQuarter),
                                                 (juce::uint32) ((start + length) * kTicksPerQuarter), pitch,
                                                 64 + (int) (random() % 60), 1 + (int) (random() % 4));
    }
    return smf.write ("import-bench.mid");
}

void detectDialogOpens (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = denseFile();
    auto processor = test::makeProcessor (Deliverable::plugin);
    test::TestWindow window;
    auto& editor = window.add (std::make_unique<test::StandInEditor> (*processor), window.getLocalBounds());
    ImportWorkflow workflow (*processor, editor);

    for (auto _ : state)
    {
        workflow.openDetectChords ({ file, nullptr });
        benchmark::DoNotOptimize (workflow.importDialog());
        state.PauseTiming();
        workflow.closeImportDialog();
        state.ResumeTiming();
    }
}
BENCHMARK (detectDialogOpens)->Unit (benchmark::kMillisecond);

void detectRun (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = denseFile();
    auto processor = test::makeProcessor (Deliverable::plugin);

    DetectRunSettings settings;
    settings.file = file;
    settings.chordBeats = (float) state.range (0); // 0: automatic
    settings.precision = 2;

    for (auto _ : state)
        benchmark::DoNotOptimize (runDetection (*processor, settings, false));
    state.counters["chords"] = (double) processor->state.progression.size();
}
BENCHMARK (detectRun)->Arg (0)->Arg (8)->Unit (benchmark::kMillisecond);

} // namespace
