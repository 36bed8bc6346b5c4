// The import road on a dense file of 10,000 notes over 60 bars: opening the
// Detect Chords dialog (reading the file, the overlap test, building and
// showing the content) and a Detect Chords run (reading it again,
// segmenting, applying); and the same for a file of a few bytes that
// describes thousands of long bars (its analysis is bounded by its notes).
// Target: each under 100 ms on one core.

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

// Three chords of three notes, each held for a thousand bars of 4/1: a
// file of a hundred bytes that describes 3,000 long bars.
juce::File sparseFile()
{
    constexpr juce::uint32 barTicks = 16 * kTicksPerQuarter;
    constexpr juce::uint32 barsPerChord = 1000;
    const std::vector<std::vector<int>> chords { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 } };

    test::SmfFile smf (kTicksPerQuarter);
    auto& track = smf.track();
    track.tempoBpm (0, 90).timeSignature (0, 4, 0);
    for (size_t c = 0; c < chords.size(); ++c)
        for (const int pitch : chords[c])
            track.note ((juce::uint32) c * barsPerChord * barTicks, (juce::uint32) (c + 1) * barsPerChord * barTicks, pitch);
    return smf.write ("import-bench-sparse.mid");
}

juce::File fileOf (const benchmark::State& state)
{
    return state.range (0) == 0 ? denseFile() : sparseFile();
}

void detectDialogOpens (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = fileOf (state);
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
BENCHMARK (detectDialogOpens)->ArgName ("sparse")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

void detectRun (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = fileOf (state);
    auto processor = test::makeProcessor (Deliverable::plugin);

    DetectRunSettings settings;
    settings.file = file;
    settings.chordBeats = (float) state.range (1); // 0: automatic
    settings.precision = 2;
    if (state.range (0) != 0)
        settings.tsDen = 1; // the file's own meter, as the dialog proposes it

    for (auto _ : state)
        benchmark::DoNotOptimize (runDetection (*processor, settings, false));
    state.counters["chords"] = (double) processor->state.progression.size();
}
BENCHMARK (detectRun)->ArgNames ({ "sparse", "beats" })->ArgsProduct ({ { 0, 1 }, { 0, 8 } })->Unit (benchmark::kMillisecond);

} // namespace
