// Arbitrary progressions, patterns, melodies and settings written as a MIDI
// file and read back: the writer must not crash, and what it reports written
// must parse.
#include "engine/midifile/MidiExport.h"
#include "fuzz/FuzzSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <fuzzer/FuzzedDataProvider.h>

namespace
{
// Turns fuzzer bytes into chords, a captured pattern, a melody and export settings, writes them
// with MidiExport::writeProgressionToFile, and, whenever that reports success, reads the file back
// with JUCE's MidiFile, trapping if it cannot be opened or parsed. Every value is drawn in order
// from one FuzzedDataProvider, so the same input always builds the same export. These tables mix
// ordinary and unusual spellings with empty names for the chord fields.
const char* const roots[] = { "", "C", "F#", "Bb", "Cb", "E#", "Gx", "H" };
const char* const qualities[] = { "maj", "min", "7", "maj7", "dim7", "ger6", "m9", "13", "" };
const char* const extensionIds[] = { "9", "b9", "#9", "11", "#11", "13", "b13", "x" };

template <size_t N>
const char* pick (FuzzedDataProvider& in, const char* const (&table)[N])
{
    // The range 0..N-1 keeps the index inside the table; once the input runs out, the provider
    // returns the minimum, so the first entry is picked.
    return table[in.ConsumeIntegralInRange<size_t> (0, N - 1)];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace sorvane;
    fuzz::initialiseOnce();
    // Held for the whole input, so a JUCE assertion raised while writing or reading back aborts
    // the run.
    const sorvane::fuzz::AssertionTrap trap;
    FuzzedDataProvider in (data, size);

    std::vector<Chord> chords;
    const int chordCount = in.ConsumeIntegralInRange<int> (0, 12);
    for (int i = 0; i < chordCount; ++i)
    {
        juce::StringArray extensions;
        // The count is taken first and decremented before each pass, so 0 to 3 extensions are
        // added.
        for (int e = in.ConsumeIntegralInRange<int> (0, 3); --e >= 0;)
            extensions.add (pick (in, extensionIds));
        Chord c (pick (in, roots), pick (in, qualities), extensions, {});
        c.inversion = in.ConsumeIntegralInRange<int> (-2, 8);
        c.octave = in.ConsumeIntegralInRange<int> (-3, 3);
        // Any finite float can come out here, zero, negative and huge values included.
        c.duration = in.ConsumeFloatingPoint<float>();
        c.tied = in.ConsumeBool();
        if (in.ConsumeBool())
            c.bass = pick (in, roots);
        if (in.ConsumeBool())
        {
            c.upperRoot = pick (in, roots);
            c.upperQuality = pick (in, qualities);
        }
        for (int v = in.ConsumeIntegralInRange<int> (0, 3); --v >= 0;)
            c.voicing.push_back (in.ConsumeIntegralInRange<int> (-20, 150));
        chords.push_back (std::move (c));
    }

    CapturedPattern pattern;
    pattern.totalBeats = in.ConsumeFloatingPoint<double>();
    pattern.strict = in.ConsumeBool();
    for (int n = in.ConsumeIntegralInRange<int> (0, 6); --n >= 0;)
    {
        PatternNote note;
        note.start = in.ConsumeFloatingPoint<double>();
        note.duration = in.ConsumeFloatingPoint<double>();
        // These ranges reach below 0 and above the MIDI limit of 127 on purpose of the test data.
        note.midi = in.ConsumeIntegralInRange<int> (-10, 140);
        note.velocity = in.ConsumeIntegralInRange<int> (-10, 200);
        note.voiceIndex = in.ConsumeIntegralInRange<int> (-2, 10);
        note.octaveShift = in.ConsumeIntegralInRange<int> (-48, 48);
        pattern.notes.push_back (note);
    }
    // Each control entry is a beat, a controller number from 0 to 130 and a value from -1 to 130.
    for (int n = in.ConsumeIntegralInRange<int> (0, 4); --n >= 0;)
        pattern.ccs.push_back ({ in.ConsumeFloatingPoint<double>(), in.ConsumeIntegralInRange<int> (0, 130),
                                 in.ConsumeIntegralInRange<int> (-1, 130) });

    std::vector<SavedMelodyEvent> melody;
    for (int n = in.ConsumeIntegralInRange<int> (0, 8); --n >= 0;)
        melody.push_back ({ in.ConsumeFloatingPoint<double>(), in.ConsumeBool(), in.ConsumeIntegralInRange<int> (-5, 200),
                            in.ConsumeIntegralInRange<int> (-5, 200) });

    const float bpm = in.ConsumeFloatingPoint<float>();
    const bool open = in.ConsumeBool();
    const int velocity = in.ConsumeIntegralInRange<int> (-10, 300);
    // Numerator and denominator may be zero, negative or not a power of two.
    const int tsNum = in.ConsumeIntegralInRange<int> (-2, 300);
    const int tsDen = in.ConsumeIntegralInRange<int> (-2, 300);
    const bool split = in.ConsumeBool();
    const bool equal = in.ConsumeBool();
    const int doubling = in.ConsumeIntegralInRange<int> (-1, 4);
    const bool withPattern = in.ConsumeBool();
    const bool withMelody = in.ConsumeBool();

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fuzz-export.mid");
    // Pattern and melody are passed as null unless chosen, so both the with and without paths are
    // exercised.
    const bool written = MidiExport::writeProgressionToFile (file, chords, bpm, open, velocity,
                                                             withPattern ? &pattern : nullptr,
                                                             withMelody ? &melody : nullptr,
                                                             tsNum, tsDen, split, equal, doubling);
    // A write that reports failure is accepted; only a reported success must parse.
    if (written)
    {
        juce::FileInputStream stream (file);
        juce::MidiFile midi;
        if (! stream.openedOk() || ! midi.readFrom (stream))
            __builtin_trap();
    }
    // The same temporary path serves every input, so it is removed each time.
    file.deleteFile();
    return 0;
}
