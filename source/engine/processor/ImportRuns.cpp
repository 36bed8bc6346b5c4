#include "engine/processor/ImportRuns.h"

#include <algorithm>

namespace sorvane
{

namespace
{
constexpr int kMelodyChannelNoteOn = 0x91;  // channel 2
constexpr int kMelodyChannelNoteOff = 0x81;

void fail (AppState& state, const char* toast)
{
    state.pendingToast = toast;
    state.pendingToastIsError = true;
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

/** Adds `text` to the toast the edit itself set. */
void addToNotice (AppState& state, const juce::String& text)
{
    if (text.isEmpty())
        return;
    state.pendingToast = state.pendingToast.isEmpty()
                             ? text.substring (0, 1).toUpperCase() + text.substring (1)
                             : state.pendingToast + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + text;
    state.sendChangeMessage();
}

/** The chord limit cut the music: the notice says what was kept, after
    the toast the edit itself set. */
void sayWhatWasCut (AppState& state, int chordsKept, int barsKept, int barsInMusic)
{
    addToNotice (state, cutNotice (chordsKept, barsKept, barsInMusic));
}

/** The file's meter changes: the notice says what the strip's one meter
    cannot show. */
void sayWhatTheStripCannotShow (AppState& state, const std::vector<MeterChange>& changes,
                                const MidiSegmentation::Params& params)
{
    const TimeSignature meter { params.tsNum, params.tsDen };
    auto note = meterChangeNote (changes, meter, params.barOriginTick, params.ticksPerQuarter, meter);
    if (note.isNotEmpty())
        addToNotice (state, note + ", chords keep the file's bars");
}

int indexOfChord (const std::vector<Chord>& chords, const juce::Uuid& id)
{
    const auto found = std::find_if (chords.begin(), chords.end(), [&id] (const Chord& c) { return c.id == id; });
    return found == chords.end() ? -1 : (int) std::distance (chords.begin(), found);
}

/** A note-on and a note-off on channel 2 for each note, in the notes' order. */
std::vector<PlaybackEngine::MelodyEvent> melodyEventsOf (const std::vector<HarmonizedNote>& notes)
{
    std::vector<PlaybackEngine::MelodyEvent> events;
    events.reserve (notes.size() * 2);
    for (const auto& note : notes)
    {
        const auto number = (juce::uint8) note.note;
        events.push_back ({ note.startBeat, juce::MidiMessage (kMelodyChannelNoteOn, number, (juce::uint8) note.velocity) });
        events.push_back ({ note.endBeat, juce::MidiMessage (kMelodyChannelNoteOff, number, 0) });
    }
    return events;
}

} // namespace

//== Detect Chords ==============================================================

bool runDetection (SorvaneAudioProcessor& processor, const DetectRunSettings& settings, bool append)
{
    auto& state = processor.state;

    auto detected = detectChords (readMidiForImport (settings.file, OpenNotesEnd::wholeFile), settings,
                                  state.autoTrimImportSilence);
    if (! detected.has_value())
    {
        fail (state, kNoChordsDetectedToast);
        return false;
    }
    auto& chords = detected->chords;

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
    sayWhatWasCut (state, (int) state.progression.size() - indexOfChord (state.progression, anchorId), detected->barsKept,
                   detected->barsInMusic);
    sayWhatTheStripCannotShow (state, detected->meterChanges, detected->params);

    processor.retainedImport = { std::move (detected->notes), std::move (detected->drumNotes), settings.includeDrums,
                                 std::move (detected->meterChanges), detected->params, settings.file.getFileName(), anchorId };
    return true;
}

//== Re-analysis ================================================================

bool canReanalyze (const SorvaneAudioProcessor& processor)
{
    const auto& import = processor.retainedImport;
    return ! (import.notes.empty() && import.drumNotes.empty()) && import.params.ticksPerQuarter > 0
        && indexOfChord (processor.state.progression, import.anchorChordId) >= 0;
}

bool runReanalysis (SorvaneAudioProcessor& processor, const DetectRunSettings& settings)
{
    auto& import = processor.retainedImport;
    auto& state = processor.state;
    if ((import.notes.empty() && import.drumNotes.empty()) || import.params.ticksPerQuarter <= 0)
        return false;

    const auto params = detectionParams (settings, import.params.ticksPerQuarter, import.params.endTick,
                                         import.params.barOriginTick, state.autoTrimImportSilence);
    auto notes = import.notes;
    if (settings.includeDrums)
        notes.insert (notes.end(), import.drumNotes.begin(), import.drumNotes.end());
    auto outcome = segmentInFileBars (notes, params, import.meterChanges);
    auto& chords = outcome.chords;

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
    sayWhatWasCut (state, (int) (state.progression.size() - (size_t) anchor), outcome.barsKept, outcome.barsInMusic);
    sayWhatTheStripCannotShow (state, import.meterChanges, params);

    import.params = params;
    import.drumsIncluded = settings.includeDrums;
    import.anchorChordId = newAnchor;
    return true;
}

//== Harmonize Melody ===========================================================

bool runHarmonize (SorvaneAudioProcessor& processor, const HarmonizeRunSettings& settings, bool append)
{
    auto& state = processor.state;
    const double shift = append ? beatsOf (state.progression) : 0.0;

    auto harmonized = harmonizeMelody (readMidiForImport (settings.file, OpenNotesEnd::wholeFile), settings, shift);
    if (! harmonized.has_value())
    {
        fail (state, kNoMelodyFoundToast);
        return false;
    }

    setTempoParameter (processor, settings.bpm);

    auto melody = melodyEventsOf (harmonized->notes);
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

    // The melody's bars are the file's: its meter, as Detect Chords reads it.
    applyMeter (state, settings.meter.numerator, settings.meter.denominator);
    return true;
}

} // namespace sorvane
