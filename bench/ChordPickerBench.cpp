// The chord picker's share of a document change message, with a long
// imported progression: while keys are held, the processor sends one each
// time the held notes change, and every other edit sends one too. Only new
// held notes are named again; any other message costs the picker the key
// and little more.
#include "ui/picker/ChordPickerComponent.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace sorvane;

std::vector<Chord> longProgression()
{
    const char* const roots[] = { "C", "A", "F", "G", "D", "E", "Bb", "Ab" };
    const char* const qualities[] = { "maj", "min", "maj7", "7", "min7", "min", "maj", "maj" };
    std::vector<Chord> chords;
    for (int i = 0; i < 300; ++i)
        chords.emplace_back (roots[i % 8], qualities[(i / 3) % 8], juce::StringArray(), "");
    return chords;
}

/** A picker on a document of 300 chords with a chord held. */
struct PickerOnLongDocument
{
    PickerOnLongDocument()
    {
        state.progression = longProgression();
        state.heldPitchClasses = { 0, 4, 7, 11 };
        state.heldBassPitchClass = 4;
        picker.setSize (1072, 266);
        picker.changeListenerCallback (&state);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    AppState state;
    ChordPickerComponent picker { state, nullptr };
};

void pickerChangeWithTheSameHeldNotes (benchmark::State& bench)
{
    PickerOnLongDocument doc;
    for (auto _ : bench)
        doc.picker.changeListenerCallback (&doc.state);
}
BENCHMARK (pickerChangeWithTheSameHeldNotes);

void pickerChangeWithNewHeldNotes (benchmark::State& bench)
{
    PickerOnLongDocument doc;
    const std::vector<int> chords[] = { { 0, 4, 7, 11 }, { 2, 5, 9, 0 } };
    int next = 0;
    for (auto _ : bench)
    {
        doc.state.heldPitchClasses = chords[next];
        next = 1 - next;
        doc.picker.changeListenerCallback (&doc.state);
    }
}
BENCHMARK (pickerChangeWithNewHeldNotes);
} // namespace
