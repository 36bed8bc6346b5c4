#pragma once

// What the import runs compute from a file's notes, before anything of the
// document changes: the chords Detect Chords and re-analysis find, and the
// placeholders and melody Harmonize Melody lays out, with the settings each
// run takes. The import dialogs fill the settings; the runs apply the results.

#include "core/midi/MidiImportReading.h"
#include "core/midi/MidiSegmentation.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{

/** The most chords an import makes. */
constexpr int kMaxImportChords = MidiSegmentation::kMaxChords;

/** What a Detect Chords run needs, copied out of the dialog when "Detect" is
    pressed: the run never touches the dialog, which is gone by then. */
struct DetectRunSettings
{
    juce::File file;
    KeyInfo key;
    float tempo = 120.0f;
    float chordBeats = 0.0f;   // 0: automatic segmentation
    bool ignoreExtensions = false;
    float offsetBeats = 0.0f;
    int tsNum = 4, tsDen = 4;
    TimeSigGrouping grouping = TimeSigGrouping::unset();
    int precision = 1;         // 0 Broad, 1 Balanced, 2 Detailed
    int minNoteEighths = 1;
};

/** What a Harmonize Melody run needs, copied out of the dialog when
    "Harmonize" is pressed. */
struct HarmonizeRunSettings
{
    juce::File file;
    KeyInfo key;
    float bpm = 120.0f;
    float harmonicRhythmBeats = 4.0f;
    float offsetBeats = 0.0f;
};

/** The notes of a file as the segmentation takes them. */
std::vector<MidiSegmentation::DetectedNote> detectedNotesOf (const std::vector<ImportedNote>& notes);

/** The segmentation settings of a run on material of this resolution and
    end; the trim is the document's setting at the time of the run. */
MidiSegmentation::Params detectionParams (const DetectRunSettings& settings, int ticksPerQuarter, double endTick,
                                          bool autoTrim);

/** The chords of a file, with the notes and settings they came from (kept
    for re-analysis). */
struct DetectedChords
{
    std::vector<MidiSegmentation::DetectedNote> notes;
    MidiSegmentation::Params params;
    std::vector<Chord> chords;
};

/** Detects the chords of a reading. None when the reading was not parsed,
    has no usable resolution or gives no chords. */
std::optional<DetectedChords> detectChords (const MidiImportReading& reading, const DetectRunSettings& settings,
                                            bool autoTrim);

/** One note of a harmonized melody, in beats from the progression's start. */
struct HarmonizedNote
{
    double startBeat = 0.0;
    double endBeat = 0.0;   // always after startBeat
    int note = 0;           // 0..127
    int velocity = 1;       // 1..127
};

/** The type of the placeholders Harmonize Melody lays under a melody: rests
    (no root) that stand for chords still to be chosen. */
inline constexpr const char* kPlaceholderType = "placeholder";

/** Whether `chord` is such a placeholder; a chord given to it is not. */
inline bool isPlaceholder (const Chord& chord) { return chord.isRest() && chord.type == kPlaceholderType; }

/** The placeholder chords and the melody of a harmonized file. */
struct HarmonizedMelody
{
    std::vector<Chord> placeholders;
    std::vector<HarmonizedNote> notes; // in the order of their starts
};

/** Lays one placeholder per window of the harmonic rhythm from the first
    note plus the offset to the end of the file, each named after the
    earliest note sounding at its start, and turns the notes into a melody
    `shiftBeats` later. None when the reading has no resolution, the window
    count is outside 1..kMaxImportChords or no note falls after the origin. */
std::optional<HarmonizedMelody> harmonizeMelody (const MidiImportReading& reading, const HarmonizeRunSettings& settings,
                                                 double shiftBeats);

} // namespace sorvane
