#include "core/midi/ImportComputations.h"

#include "core/midi/Velocity.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

std::vector<MidiSegmentation::DetectedNote> detectedNotesOf (const std::vector<ImportedNote>& notes)
{
    std::vector<MidiSegmentation::DetectedNote> detected;
    detected.reserve (notes.size());
    for (const auto& note : notes)
        detected.push_back ({ note.note, note.start, note.end });
    return detected;
}

//== Detect Chords ==============================================================

MidiSegmentation::Params detectionParams (const DetectRunSettings& settings, int ticksPerQuarter, double endTick,
                                          bool autoTrim)
{
    MidiSegmentation::Params params;
    params.key = settings.key;
    params.ticksPerQuarter = ticksPerQuarter;
    params.endTick = endTick;
    params.chordBeats = settings.chordBeats;
    params.minNoteEighths = settings.minNoteEighths;
    params.offsetBeats = settings.offsetBeats;
    params.tsNum = settings.tsNum;
    params.tsDen = settings.tsDen;
    params.grouping = settings.grouping;
    params.ignoreExtensions = settings.ignoreExtensions;
    // Balanced stands for anything but the two other levels.
    params.precision = settings.precision == 0 || settings.precision == 2 ? settings.precision : 1;
    params.autoTrim = autoTrim;
    return params;
}

std::optional<DetectedChords> detectChords (const MidiImportReading& reading, const DetectRunSettings& settings,
                                            bool autoTrim)
{
    if (! reading.parsed || reading.ticksPerQuarter <= 0)
        return std::nullopt;

    DetectedChords detected;
    detected.notes = detectedNotesOf (reading.notes);
    detected.params = detectionParams (settings, reading.ticksPerQuarter, reading.endTick, autoTrim);
    detected.chords = MidiSegmentation::segmentNotes (detected.notes, detected.params);
    if (detected.chords.empty())
        return std::nullopt;
    return detected;
}

//== Harmonize Melody ===========================================================

std::optional<HarmonizedMelody> harmonizeMelody (const MidiImportReading& reading, const HarmonizeRunSettings& settings,
                                                 double shiftBeats)
{
    if (! reading.parsed || reading.ticksPerQuarter <= 0)
        return std::nullopt;

    auto notes = reading.notes;
    std::stable_sort (notes.begin(), notes.end(), [] (const ImportedNote& a, const ImportedNote& b) { return a.start < b.start; });

    const double ticksPerQuarter = reading.ticksPerQuarter;
    const double first = notes.empty() ? 0.0 : notes.front().start;
    const double origin = (double) settings.offsetBeats * ticksPerQuarter + first;
    const double windowTicks = (double) settings.harmonicRhythmBeats * ticksPerQuarter;
    const double tolerance = ticksPerQuarter / 8.0; // a thirty-second note

    // Compared as a double: a crafted file can give a count no int holds.
    const double windows = std::ceil (std::max (0.0, reading.endTick - origin) / windowTicks);
    if (! (windows >= 1.0 && windows <= kMaxImportChords))
        return std::nullopt;

    HarmonizedMelody result;
    const bool flats = MusicTheory::keyUsesFlats (settings.key);
    for (int k = 0; k < (int) windows; ++k)
    {
        const double windowStart = origin + k * windowTicks;
        const double windowEnd = windowStart + windowTicks;

        Chord placeholder;
        placeholder.type = kPlaceholderType;
        placeholder.duration = settings.harmonicRhythmBeats;
        // The earliest note still sounding a little after the window opens.
        for (const auto& note : notes)
        {
            if (note.start >= windowEnd)
                break;
            if (note.end > windowStart + tolerance)
            {
                placeholder.melodyNote = MusicTheory::noteNameForPc (note.note % 12, flats);
                break;
            }
        }
        result.placeholders.push_back (std::move (placeholder));
    }

    for (const auto& note : notes)
    {
        const double endBeat = (note.end - origin) / ticksPerQuarter;
        if (endBeat <= 0.0)
            continue;
        const double onBeat = std::max (0.0, (note.start - origin) / ticksPerQuarter) + shiftBeats;
        const double offBeat = std::max (0.0, endBeat) + shiftBeats;
        if (onBeat >= offBeat)
            continue;

        result.notes.push_back ({ onBeat, offBeat, note.note & 0x7f, clampVelocity (note.velocity) });
    }

    // Placeholders without a melody are nothing to harmonize.
    if (result.notes.empty())
        return std::nullopt;
    return result;
}

} // namespace sorvane
