// The Harmonize Melody dialog finds where a melody's bars fall when it opens,
// on the message thread: a 64-bar reel must take a small part of 100 ms.
#include "core/suggest/MelodyHarmony.h"

#include <benchmark/benchmark.h>

using namespace sorvane;

static void impliedDownbeatOfA64BarReel (benchmark::State& state)
{
    // Even eighths with a quarter upbeat and a held close every eight bars,
    // each strain coming back, so every cue of the search runs.
    const int strain[] = { 62, 69, 66, 69, 62, 69, 66, 69, 74, 76, 78, 76, 74, 73, 71, 69 };
    std::vector<MelodyTone> melody { { 0.0, 0.5, 69 }, { 0.5, 1.0, 66 } };
    double beat = 1.0;
    for (int bar = 0; bar < 64; ++bar)
    {
        const bool closing = bar % 8 == 7;
        for (int i = 0; i < (closing ? 4 : 8); ++i, beat += 0.5)
            melody.push_back ({ beat, beat + 0.5, strain[(bar * 8 + i) % 16] + (bar % 16 >= 8 ? 2 : 0) });
        if (closing)
        {
            melody.push_back ({ beat, beat + 1.0, 74 });
            beat += 1.0;
            melody.push_back ({ beat, beat + 0.5, 69 });
            melody.push_back ({ beat + 0.5, beat + 1.0, 66 });
            beat += 1.0;
        }
    }

    const auto meter = MelodyMeter::of (4, 4);
    for (auto _ : state)
        benchmark::DoNotOptimize (impliedDownbeat (melody, meter));

    state.SetItemsProcessed (state.iterations() * (int64_t) melody.size());
}
BENCHMARK (impliedDownbeatOfA64BarReel)->Unit (benchmark::kMillisecond);
