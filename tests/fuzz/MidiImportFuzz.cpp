// Arbitrary bytes read as a MIDI file for import, with both endings of open
// notes, then detected (automatic and fixed), analysed again and harmonized
// as the import dialogs' runs do. The dialogs' choices come from a checksum
// of the bytes, so the seeds stay plain .mid files.
#include "core/midi/ImportComputations.h"
#include "core/midi/MidiImportReading.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
using namespace sorvane;

void check (bool holds)
{
    if (! holds)
        __builtin_trap();
}

bool finite (double value) { return std::isfinite (value); }

/** What every reading promises, parsed or not. */
void checkReading (const MidiImportReading& reading)
{
    if (! reading.parsed)
    {
        check (reading.ticksPerQuarter == 0 && reading.endTick == 0.0 && reading.tempo == 120.0f);
        check (! reading.meter.has_value() && reading.notes.empty() && ! reading.keySignature.has_value());
        check (reading.firstNoteOn == -1.0 && reading.lastNoteOff == -1.0);
        return;
    }

    check (reading.ticksPerQuarter >= std::numeric_limits<int16_t>::min()
           && reading.ticksPerQuarter <= std::numeric_limits<int16_t>::max());
    check (finite (reading.endTick) && reading.endTick >= 0.0);
    check (reading.tempo >= 20.0f && reading.tempo <= 300.0f);
    if (reading.meter.has_value())
    {
        const auto den = reading.meter->denominator;
        check (reading.meter->numerator >= 1 && reading.meter->numerator <= 255);
        check (den >= 1 && (den & (den - 1)) == 0);
    }
    check (finite (reading.barOriginTick) && reading.barOriginTick >= 0.0 && reading.barOriginTick <= reading.endTick);
    if (reading.keySignature.has_value())
        check (reading.keySignature->sharps >= -7 && reading.keySignature->sharps <= 7);

    double first = -1.0, last = -1.0;
    for (const auto& note : reading.notes)
    {
        check (note.note >= 0 && note.note <= 127);
        check (note.velocity >= 1 && note.velocity <= 127);
        check (note.channel >= 0 && note.channel <= 15);
        check (finite (note.start) && finite (note.end));
        check (note.start >= 0.0 && note.start <= note.end && note.end <= reading.endTick);
        first = first < 0.0 ? note.start : std::min (first, note.start);
        last = std::max (last, note.end);
    }
    // A note-on on another channel moves a sounding note's start, so the
    // first note-on may lie before every note's start.
    check ((reading.firstNoteOn >= 0.0) == (first >= 0.0) && reading.firstNoteOn <= first);
    check (reading.lastNoteOff == last);
}

/** The dialog's reading and the run's differ only where open notes end. */
void checkEndings (const MidiImportReading& dialog, const MidiImportReading& run)
{
    check (dialog.parsed == run.parsed && dialog.endTick == run.endTick && dialog.notes.size() == run.notes.size());
    for (size_t i = 0; i < run.notes.size(); ++i)
    {
        const auto& a = dialog.notes[i];
        const auto& b = run.notes[i];
        check (a.note == b.note && a.start == b.start && a.velocity == b.velocity);
        check (a.end == b.end || (a.end < b.end && b.end == run.endTick));
    }
}

void checkChords (const std::vector<Chord>& chords)
{
    check (chords.size() <= (size_t) kMaxImportChords);
    for (const auto& chord : chords)
        check (std::isfinite (chord.duration) && chord.duration > 0.0f);
}

void checkHarmonized (const std::optional<HarmonizedMelody>& harmonized, float rhythmBeats)
{
    if (! harmonized.has_value())
        return;

    check (! harmonized->placeholders.empty() && harmonized->placeholders.size() <= (size_t) kMaxImportChords);
    for (const auto& placeholder : harmonized->placeholders)
        check (placeholder.duration == rhythmBeats);

    const auto& notes = harmonized->notes;
    check (! notes.empty());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        check (finite (note.startBeat) && finite (note.endBeat) && note.startBeat >= 0.0 && note.startBeat < note.endBeat);
        check (note.note >= 0 && note.note <= 127);
        check (note.velocity >= 1 && note.velocity <= 127);
        if (i > 0)
            check (notes[i - 1].startBeat <= note.startBeat);
    }
}

// Choices the dialogs offer.
const float kFixedBeats[] { 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 8.0f };
const float kOffsets[] { 0.0f, 0.5f, 1.0f, 2.5f };
const KeyInfo kKeys[] { { "C", "major", 1.0 }, { "F#", "minor", 1.0 }, { "Eb", "major", 1.0 } };

template <typename T, size_t N>
const T& pick (const T (&table)[N], uint32_t& bits)
{
    const auto& chosen = table[bits % N];
    bits /= (uint32_t) N;
    return chosen;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    sorvane::fuzz::initialiseOnce();
    const sorvane::fuzz::AssertionTrap trap;

    const juce::MemoryBlock bytes (data, size);
    const auto dialog = readMidiForImport (bytes, OpenNotesEnd::tracksReadSoFar);
    const auto run = readMidiForImport (bytes, OpenNotesEnd::wholeFile);
    checkReading (dialog);
    checkReading (run);
    checkEndings (dialog, run);
    if (! run.parsed || run.ticksPerQuarter <= 0)
        return 0;

    // The key the dialog proposes: one of the 24, spelled as a key is written.
    if (const auto key = keyOfNotes (dialog.notes, dialog.ticksPerQuarter, dialog.keySignature))
        check ((key->mode == "major" || key->mode == "minor") && key->root.length() >= 1 && key->root.length() <= 2
               && key->root[0] >= 'A' && key->root[0] <= 'G' && key->confidence >= 0.0 && key->confidence <= 1.0);

    uint32_t bits = 2166136261u; // FNV-1a: any change to the bytes changes the choices
    for (size_t i = 0; i < size; ++i)
        bits = (bits ^ data[i]) * 16777619u;

    DetectRunSettings settings;
    settings.key = pick (kKeys, bits);
    settings.offsetBeats = pick (kOffsets, bits);
    settings.minNoteEighths = 1 + (int) (bits % 8);
    bits /= 8;
    settings.precision = (int) (bits % 3);
    bits /= 3;
    if (run.meter.has_value())
    {
        settings.tsNum = run.meter->numerator;
        settings.tsDen = run.meter->denominator;
    }
    const bool autoTrim = (bits & 1) != 0;
    bits >>= 1;

    // Detect Chords, automatic and fixed; the automatic result is the one kept.
    settings.includeDrums = (bits & 1) != 0;
    bits >>= 1;
    if (const auto detected = detectChords (run, settings, autoTrim))
    {
        checkChords (detected->chords);
        check (detected->barsKept <= detected->barsInMusic);
        check ((int) detected->notes.size() <= (int) run.notes.size() - (settings.includeDrums ? 0 : drumNoteCount (run)));
    }
    const auto notes = detectedNotesOf (harmonyNotes (run, settings.includeDrums));
    auto fixed = settings;
    fixed.chordBeats = pick (kFixedBeats, bits);
    checkChords (MidiSegmentation::segmentNotes (notes, detectionParams (fixed, run.ticksPerQuarter, run.endTick,
                                                                         run.barOriginTick, autoTrim)));

    // Re-analysis: the kept notes again with other settings, never the file.
    auto again = settings;
    again.key = pick (kKeys, bits);
    again.precision = (settings.precision + 1) % 3;
    again.chordBeats = (bits & 1) != 0 ? pick (kFixedBeats, bits) : 0.0f;
    again.ignoreExtensions = true;
    checkChords (MidiSegmentation::segmentNotes (notes, detectionParams (again, run.ticksPerQuarter, run.endTick,
                                                                         run.barOriginTick, ! autoTrim)));

    // Harmonize Melody, replacing and appending after some beats.
    HarmonizeRunSettings melody;
    melody.key = settings.key;
    melody.harmonicRhythmBeats = pick (kFixedBeats, bits);
    melody.offsetBeats = pick (kOffsets, bits);
    melody.includeDrums = settings.includeDrums;
    if (run.meter.has_value())
        melody.meter = *run.meter;
    checkHarmonized (harmonizeMelody (run, melody, 0.0), melody.harmonicRhythmBeats);
    checkHarmonized (harmonizeMelody (run, melody, 12.0), melody.harmonicRhythmBeats);
    return 0;
}
