// Voice leading recomputes the whole progression on every edit while it is
// switched on, on the message thread: a long progression of rich chords must
// stay well inside one frame of interaction (target: under 20 ms).
#include "engine/playback/PlaybackEngine.h"

#include <benchmark/benchmark.h>

using namespace sorvane;

namespace
{
/** 64 seven-note chords (a seventh chord with three tensions each), roots
    walking round the circle of fifths. */
std::vector<Chord> sevenNoteProgression()
{
    const char* roots[] { "C", "F", "Bb", "Eb", "Ab", "Db", "F#", "B", "E", "A", "D", "G" };
    struct Colour { const char* quality; juce::StringArray tensions; };
    const Colour colours[] { { "maj7", { "9", "#11", "13" } }, { "min7", { "9", "11", "13" } },
                             { "7", { "b9", "#11", "b13" } }, { "7", { "9", "#11", "13" } } };

    std::vector<Chord> chords;
    for (int i = 0; i < 64; ++i)
    {
        const auto& colour = colours[i % 4];
        chords.emplace_back (roots[i % 12], colour.quality, colour.tensions, juce::String());
    }
    return chords;
}
} // namespace

static void voiceLeading64SevenNoteChords (benchmark::State& state)
{
    const auto chords = sevenNoteProgression();
    KeyInfo key;
    const bool open = state.range (0) != 0;
    const int equalVoiceTarget = (int) state.range (1);

    for (auto _ : state)
        benchmark::DoNotOptimize (PlaybackEngine::computeVoiceLeading (chords, key, open, equalVoiceTarget));
}
// Arguments: open voicing (0 or 1), equal-voice target (0 = off).
BENCHMARK (voiceLeading64SevenNoteChords)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 10 })->Unit (benchmark::kMillisecond);
