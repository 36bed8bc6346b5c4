#pragma once

// The runs behind the import dialogs: Detect Chords, re-analysis of the last
// import and Harmonize Melody. Each computes its whole result first and
// changes the document, the tempo, the key and the melody only once it has
// succeeded; a run that fails changes nothing and says so in a toast.
// Message thread only.

#include "engine/processor/PluginProcessor.h"
#include "ui/import/DetectChordsContent.h"
#include "ui/import/HarmonizeMelodyContent.h"
#include "core/midi/MidiImportReading.h"

#include <optional>

namespace sorvane
{

/** Toasts of the failed runs. */
inline constexpr const char* kNoChordsDetectedToast = "No chords detected";
inline constexpr const char* kNoMelodyFoundToast = "No melody found";

/** The notes of a file as the segmentation takes them. */
std::vector<MidiSegmentation::DetectedNote> detectedNotesOf (const std::vector<ImportedNote>& notes);

/** The segmentation settings of a run on material of this resolution and
    end; the trim is the document's setting at the time of the run. */
MidiSegmentation::Params detectionParams (const DetectRunSettings& settings, int ticksPerQuarter, double endTick,
                                          bool autoTrim);

/** Reads the file again and detects its chords. On success sets the tempo
    and the key override, appends the chords (`append`) or replaces the
    progression (emptying the engine's melody), sets the meter and keeps the
    notes and settings as the processor's retained import, anchored on the
    first new chord. Fails, with "No chords detected", when the file cannot
    be read, has no usable resolution or gives no chords. */
bool runDetection (SorvaneAudioProcessor& processor, const DetectRunSettings& settings, bool append);

/** Whether the retained import can be analysed again: it has notes and a
    resolution, and its anchor chord is still in the progression. */
bool canReanalyze (const SorvaneAudioProcessor& processor);

/** Detects the retained notes again with the dialog's settings (its file
    and tempo are not used: re-analysis never reads the file or changes the
    tempo) and replaces the chords from the anchor on. Fails, with "No chords
    detected" and nothing changed, when no chords come out or the anchor
    chord is gone; does nothing at all when there is no retained import. */
bool runReanalysis (SorvaneAudioProcessor& processor, const DetectRunSettings& settings);

/** The placeholder chords and the channel-2 melody of a harmonized file. */
struct HarmonizedMelody
{
    std::vector<Chord> placeholders;
    std::vector<PlaybackEngine::MelodyEvent> events; // in the order of the notes' starts
};

/** Lays one placeholder per window of the harmonic rhythm from the first
    note plus the offset to the end of the file, each named after the
    earliest note sounding at its start, and turns the notes into melody
    events `shiftBeats` later. None when the reading has no resolution, the
    window count is outside 1..60 or no note falls after the origin. */
std::optional<HarmonizedMelody> harmonizeMelody (const MidiImportReading& reading, const HarmonizeRunSettings& settings,
                                                 double shiftBeats);

/** Reads the file again and harmonizes it. On success sets the tempo and
    the key override, then appends the placeholders after the progression
    (the melody follows the existing beats and joins the engine's melody) or
    replaces the progression and the melody ("Melody imported"). Fails, with
    "No melody found", as harmonizeMelody does. */
bool runHarmonize (SorvaneAudioProcessor& processor, const HarmonizeRunSettings& settings, bool append);

} // namespace sorvane
