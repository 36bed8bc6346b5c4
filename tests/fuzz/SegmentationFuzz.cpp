// Arbitrary notes and settings through the MIDI segmentation, as any MIDI
// file could bring them.
#include "core/midi/MidiSegmentation.h"
#include "fuzz/FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

// Each input is one segmentation run. The leading bytes fix every parameter and the remaining
// bytes become notes. Beyond not crashing or asserting, the only check is on the outcome's bounds.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    sorvane::fuzz::initialiseOnce();
    const sorvane::fuzz::AssertionTrap trap;
    FuzzedDataProvider in (data, size);

    sorvane::MidiSegmentation::Params params;
    // The ranges reach past sensible values on both sides, such as negative ticks per quarter or a
    // zero or negative meter, so the segmentation meets bad settings as well as good ones.
    params.ticksPerQuarter = in.ConsumeIntegralInRange<int> (-10, 20000);
    // Without a range, the provider may return any finite value of the type, from lowest to max,
    // so huge and negative tick and beat values occur.
    params.endTick = in.ConsumeFloatingPoint<double>();
    params.chordBeats = in.ConsumeFloatingPoint<float>();
    params.minNoteEighths = in.ConsumeIntegralInRange<int> (-4, 64);
    params.offsetBeats = in.ConsumeFloatingPoint<float>();
    params.tsNum = in.ConsumeIntegralInRange<int> (-4, 300);
    params.tsDen = in.ConsumeIntegralInRange<int> (-4, 300);
    params.grouping.count = in.ConsumeIntegralInRange<int> (-1, 5);
    // Every slot of groups is filled, not only the first count, so slots past count also carry
    // arbitrary values.
    for (auto& g : params.grouping.groups)
        g = in.ConsumeIntegralInRange<int> (-2, 40);
    params.ignoreExtensions = in.ConsumeBool();
    params.precision = in.ConsumeIntegralInRange<int> (-1, 3);
    params.autoTrim = in.ConsumeBool();
    params.key.root = in.ConsumeBool() ? "C" : "F#";
    params.key.mode = in.ConsumeBool() ? "major" : "minor";

    std::vector<sorvane::MidiSegmentation::DetectedNote> notes;
    // The 4096-note cap bounds the time of one run. Otherwise the loop stops only when the bytes
    // run out.
    while (in.remaining_bytes() > 0 && notes.size() < 4096)
    {
        sorvane::MidiSegmentation::DetectedNote n;
        n.note = in.ConsumeIntegralInRange<int> (-5, 140);
        // Start and end are drawn independently, so notes that end before they start, or last no
        // time, are part of the input.
        n.startTick = in.ConsumeFloatingPoint<double>();
        n.endTick = in.ConsumeFloatingPoint<double>();
        notes.push_back (n);
    }

    const auto outcome = sorvane::MidiSegmentation::segment (notes, params);
    // The trap turns a broken invariant into a crash the fuzzer records. The rules are: at most
    // kMaxChords chords, and bars kept between zero and the bars in the music.
    if (outcome.chords.size() > (size_t) sorvane::MidiSegmentation::kMaxChords || outcome.barsKept > outcome.barsInMusic
        || outcome.barsKept < 0)
        __builtin_trap();
    return 0;
}
