#include "ui/import/ImportRuns.h"

#include "ui/import/ImportDialogControls.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
constexpr int kMelodyChannelNoteOn = 0x91;  // channel 2
constexpr int kMelodyChannelNoteOff = 0x81;

void fail (AppState& state, const char* toast)
{
    state.pendingToast = toast;
    state.sendChangeMessage();
}

/** Sets "tempo" as a host or the toolbar would: listeners and the host hear of it. */
void setTempoParameter (SorvaneAudioProcessor& processor, float bpm)
{
    if (auto* tempo = processor.parameters.getParameter (ParamIDs::tempo))
        tempo->setValueNotifyingHost (tempo->convertTo0to1 (bpm));
}

/** The meter an import leaves: free when the file's is not usable. */
void applyMeter (AppState& state, int num, int den)
{
    const bool usable = num > 0 && den > 0;
    const int newNum = usable ? num : 0;
    const int newDen = usable ? den : 0;
    if (newNum == state.meterNum && newDen == state.meterDen)
        return;
    state.meterNum = newNum;
    state.meterDen = newDen;
    state.sendChangeMessage();
}

int indexOfChord (const std::vector<Chord>& chords, const juce::Uuid& id)
{
    const auto found = std::find_if (chords.begin(), chords.end(), [&id] (const Chord& c) { return c.id == id; });
    return found == chords.end() ? -1 : (int) std::distance (chords.begin(), found);
}

double totalBeats (const std::vector<Chord>& chords)
{
    double beats = 0.0;
    for (const auto& chord : chords)
        beats += chord.duration;
    return beats;
}
} // namespace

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

bool runDetection (SorvaneAudioProcessor& processor, const DetectRunSettings& settings, bool append)
{
    auto& state = processor.state;

    const auto reading = readMidiForImport (settings.file, OpenNotesEnd::wholeFile);
    if (! reading.parsed || reading.ticksPerQuarter <= 0)
    {
        fail (state, kNoChordsDetectedToast);
        return false;
    }

    auto notes = detectedNotesOf (reading.notes);
    const auto params = detectionParams (settings, reading.ticksPerQuarter, reading.endTick, state.autoTrimImportSilence);
    auto chords = MidiSegmentation::segmentNotes (notes, params);
    if (chords.empty())
    {
        fail (state, kNoChordsDetectedToast);
        return false;
    }

    setTempoParameter (processor, settings.tempo);

    const auto anchorId = chords.front().id;
    if (append)
    {
        state.appendProgression (std::move (chords));
    }
    else
    {
        state.setProgression (std::move (chords));
        processor.engine.setMelody ({});
    }
    // Part of the same edit: an undo brings back the key of before as well.
    state.setKeyOverrideWithLastEdit (settings.key);

    applyMeter (state, settings.tsNum, settings.tsDen);

    processor.retainedImport = { std::move (notes), params, settings.file.getFileName(), anchorId };
    return true;
}

//== Re-analysis ================================================================

bool canReanalyze (const SorvaneAudioProcessor& processor)
{
    const auto& import = processor.retainedImport;
    return ! import.notes.empty() && import.params.ticksPerQuarter > 0
        && indexOfChord (processor.state.progression, import.anchorChordId) >= 0;
}

bool runReanalysis (SorvaneAudioProcessor& processor, const DetectRunSettings& settings)
{
    auto& import = processor.retainedImport;
    auto& state = processor.state;
    if (import.notes.empty() || import.params.ticksPerQuarter <= 0)
        return false;

    const auto params = detectionParams (settings, import.params.ticksPerQuarter, import.params.endTick,
                                         state.autoTrimImportSilence);
    auto chords = MidiSegmentation::segmentNotes (import.notes, params);

    // The progression may have changed while the dialog was open; then the
    // chords have nowhere to go, and the import stays anchored where it was.
    const int anchor = indexOfChord (state.progression, import.anchorChordId);
    if (chords.empty() || anchor < 0)
    {
        fail (state, kNoChordsDetectedToast);
        return false;
    }

    const auto newAnchor = chords.front().id;
    state.pushUndoSnapshot();
    state.setKeyOverrideWithLastEdit (params.key);
    state.replaceIndex.reset();
    state.chordToneFilter.clear();
    state.progression.erase (state.progression.begin() + anchor, state.progression.end());
    state.progression.insert (state.progression.end(), std::make_move_iterator (chords.begin()),
                              std::make_move_iterator (chords.end()));

    // Key changes follow the chords they were placed after.
    auto& changes = state.keyChanges;
    changes.erase (std::remove_if (changes.begin(), changes.end(),
                                   [&state] (const KeyChange& change)
                                   {
                                       return std::none_of (state.progression.begin(), state.progression.end(),
                                                            [&change] (const Chord& c) { return c.id.toString() == change.afterChordId; });
                                   }),
                   changes.end());
    state.sendChangeMessage();

    applyMeter (state, params.tsNum, params.tsDen);

    import.params = params;
    import.anchorChordId = newAnchor;
    return true;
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
    if (! (windows >= 1.0 && windows <= importDialog::kMaxChords))
        return std::nullopt;

    HarmonizedMelody result;
    const bool flats = MusicTheory::keyUsesFlats (settings.key);
    for (int k = 0; k < (int) windows; ++k)
    {
        const double windowStart = origin + k * windowTicks;
        const double windowEnd = windowStart + windowTicks;

        Chord placeholder;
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

        const auto number = (juce::uint8) (note.note & 0x7f);
        const auto velocity = (juce::uint8) juce::jlimit (1, 127, note.velocity);
        result.events.push_back ({ onBeat, juce::MidiMessage (kMelodyChannelNoteOn, number, velocity) });
        result.events.push_back ({ offBeat, juce::MidiMessage (kMelodyChannelNoteOff, number, 0) });
    }

    // Placeholders without a melody are nothing to harmonize.
    if (result.events.empty())
        return std::nullopt;
    return result;
}

bool runHarmonize (SorvaneAudioProcessor& processor, const HarmonizeRunSettings& settings, bool append)
{
    auto& state = processor.state;
    const double shift = append ? totalBeats (state.progression) : 0.0;

    auto harmonized = harmonizeMelody (readMidiForImport (settings.file, OpenNotesEnd::wholeFile), settings, shift);
    if (! harmonized.has_value())
    {
        fail (state, kNoMelodyFoundToast);
        return false;
    }

    setTempoParameter (processor, settings.bpm);

    auto melody = std::move (harmonized->events);
    if (append)
    {
        state.appendProgression (std::move (harmonized->placeholders));
        auto combined = processor.engine.getMelodyEvents();
        combined.insert (combined.end(), std::make_move_iterator (melody.begin()), std::make_move_iterator (melody.end()));
        processor.engine.setMelody (std::move (combined));
    }
    else
    {
        state.setProgression (std::move (harmonized->placeholders));
        state.pendingToast = "Melody imported";
        state.sendChangeMessage();
        processor.engine.setMelody (std::move (melody));
    }
    // Part of the same edit: an undo brings back the key of before as well.
    state.setKeyOverrideWithLastEdit (settings.key);
    return true;
}

} // namespace sorvane
