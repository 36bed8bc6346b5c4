#include "core/midi/ImportComputations.h"

#include "core/midi/Velocity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace sorvane
{

std::vector<ImportedNote> importedNotes (const MidiImportReading& reading, bool includeDrums)
{
    if (includeDrums)
        return reading.notes;
    std::vector<ImportedNote> notes;
    notes.reserve (reading.notes.size());
    std::copy_if (reading.notes.begin(), reading.notes.end(), std::back_inserter (notes),
                  [] (const ImportedNote& note) { return ! isDrumNote (note); });
    return notes;
}

std::vector<ImportedNote> harmonyNotes (const MidiImportReading& reading, bool includeDrums)
{
    auto notes = importedNotes (reading, includeDrums);

    struct Part
    {
        std::vector<std::pair<double, double>> spans;
        double pitchSum = 0.0;
        bool chords = false;
        double meanPitch() const { return pitchSum / (double) spans.size(); }
    };
    std::map<std::pair<int, int>, Part> parts;
    for (const auto& note : notes)
    {
        auto& part = parts[{ note.track, note.channel }];
        part.spans.emplace_back (note.start, note.end);
        part.pitchSum += note.note;
    }
    if (parts.size() < 2)
        return notes;

    // Two notes of one part count as sounding together past a thirty-second.
    const double ticksPerQuarter = reading.ticksPerQuarter > 0 ? reading.ticksPerQuarter : 0.0;
    double chordPitchSum = 0.0;
    size_t chordNotes = 0;
    for (auto& [id, part] : parts)
    {
        auto spans = part.spans;
        std::sort (spans.begin(), spans.end());
        double runningEnd = spans.front().second;
        for (size_t i = 1; i < spans.size() && ! part.chords; ++i)
        {
            part.chords = runningEnd - ticksPerQuarter / 8.0 > spans[i].first;
            runningEnd = std::max (runningEnd, spans[i].second);
        }
        if (part.chords)
        {
            chordPitchSum += part.pitchSum;
            chordNotes += part.spans.size();
        }
    }
    if (chordNotes == 0)
        return notes;

    const double chordPitch = chordPitchSum / (double) chordNotes;
    std::set<std::pair<int, int>> tunes;
    for (const auto& [id, part] : parts)
        if (! part.chords && part.meanPitch() > chordPitch)
            tunes.insert (id);

    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                 [&tunes] (const ImportedNote& note) { return tunes.count ({ note.track, note.channel }) > 0; }),
                 notes.end());
    return notes;
}

int drumNoteCount (const MidiImportReading& reading)
{
    return (int) std::count_if (reading.notes.begin(), reading.notes.end(), isDrumNote);
}

juce::String groupedNumber (int n)
{
    auto text = juce::String (std::abs ((juce::int64) n));
    for (int i = text.length() - 3; i > 0; i -= 3)
        text = text.substring (0, i) + "," + text.substring (i);
    return n < 0 ? "-" + text : text;
}

juce::String cutNotice (int chordsKept, int barsKept, int barsInMusic)
{
    if (barsKept >= barsInMusic)
        return {};
    const auto number = groupedNumber;
    return "first " + number (chordsKept) + (chordsKept == 1 ? " chord" : " chords") + " kept: bars 1"
         + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) + number (barsKept) + " of " + number (barsInMusic);
}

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
                                          double barOriginTick, bool autoTrim)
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
    params.barOriginTick = barOriginTick;
    return params;
}

std::optional<DetectedChords> detectChords (const MidiImportReading& reading, const DetectRunSettings& settings,
                                            bool autoTrim)
{
    if (! reading.parsed || reading.ticksPerQuarter <= 0)
        return std::nullopt;

    DetectedChords detected;
    detected.notes = detectedNotesOf (harmonyNotes (reading, settings.includeDrums));
    detected.params = detectionParams (settings, reading.ticksPerQuarter, reading.endTick, reading.barOriginTick, autoTrim);
    auto outcome = MidiSegmentation::segment (detected.notes, detected.params);
    detected.chords = std::move (outcome.chords);
    detected.barsKept = outcome.barsKept;
    detected.barsInMusic = outcome.barsInMusic;
    if (detected.chords.empty())
        return std::nullopt;
    return detected;
}

//== Harmonize Melody ===========================================================

double harmonizeOriginTick (double firstNoteTick, int ticksPerQuarter, double barOriginTick, TimeSignature meter,
                            float offsetBeats)
{
    MidiSegmentation::Params params;
    params.ticksPerQuarter = ticksPerQuarter;
    params.tsNum = meter.numerator;
    params.tsDen = meter.denominator;
    params.offsetBeats = offsetBeats;
    params.barOriginTick = barOriginTick;
    params.autoTrim = true;
    return MidiSegmentation::originTick (firstNoteTick, params);
}

std::optional<HarmonizedMelody> harmonizeMelody (const MidiImportReading& reading, const HarmonizeRunSettings& settings,
                                                 double shiftBeats)
{
    if (! reading.parsed || reading.ticksPerQuarter <= 0)
        return std::nullopt;

    auto notes = importedNotes (reading, settings.includeDrums);
    std::stable_sort (notes.begin(), notes.end(), [] (const ImportedNote& a, const ImportedNote& b) { return a.start < b.start; });

    const double ticksPerQuarter = reading.ticksPerQuarter;
    const double first = notes.empty() ? 0.0 : notes.front().start;
    const double origin = harmonizeOriginTick (first, reading.ticksPerQuarter, reading.barOriginTick, settings.meter,
                                               settings.offsetBeats);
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
