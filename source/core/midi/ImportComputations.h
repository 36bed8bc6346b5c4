#pragma once

// What the import runs compute from a file's notes, before anything of the
// document changes: the chords Detect Chords and re-analysis find, and the
// placeholders and melody Harmonize Melody lays out, with the settings each
// run takes. The import dialogs fill the settings; the runs apply the results.

#include "core/midi/MidiImportReading.h"
#include "core/midi/MidiSegmentation.h"
#include "core/suggest/MelodyHarmony.h"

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
    bool includeDrums = false; // notes on channel 10 count as pitches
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
    bool includeDrums = false; // notes on channel 10 join the melody
    TimeSignature meter;       // the file's own, or the document's when it states none
};

/** Where a harmonized melody's first window opens: the bar line at or before
    the first note (bars through `barOriginTick` in `meter`), plus the offset. */
double harmonizeOriginTick (double firstNoteTick, int ticksPerQuarter, double barOriginTick, TimeSignature meter,
                            float offsetBeats);

/** How many windows of `windowBeats` a harmonized melody gets from
    `originTick` to the end of the file. A file that ends no more than a
    thirty-second note past a window's end opens no window for that tail:
    some writers place the end of the track a few ticks after the last note,
    and a placeholder with no melody under it is nothing to harmonize. A
    double: a crafted file can give a count no int holds. */
double harmonizeWindowCount (double endTick, double originTick, double windowBeats, double ticksPerQuarter);

/** The bar line the bars of a melody run through: the file's own when it
    writes its pickup as a short bar; else, when the melody starts before the
    first downbeat it implies (a file with no pickup bar), that downbeat. */
double melodyBarOriginTick (const MidiImportReading& reading, const std::vector<ImportedNote>& notes,
                            TimeSignature meter);

/** The harmonic rhythm Harmonize Melody proposes for a melody in `meter`
    with bars through `barOriginTick`: half bars when the melody outlines two
    harmonies in enough of its bars, else the meter's own (a bar, or the
    longest value that fills it evenly). */
float proposedHarmonicRhythm (const std::vector<ImportedNote>& notes, int ticksPerQuarter, double barOriginTick,
                              TimeSignature meter, const KeyInfo& key, float meterRhythm);

/** How many beats `chords` last together. */
double beatsOf (const std::vector<Chord>& chords);

/** The notes of a reading an import takes: drum notes (channel 10) only
    when asked for. */
std::vector<ImportedNote> importedNotes (const MidiImportReading& reading, bool includeDrums);

/** The notes chords are detected from, as a musician hears the harmony of a
    band: drum notes only when asked for, and without the tune. A part (the
    notes of one channel of one track) that never sounds two notes together
    and lies above the parts that play chords is a melody line, heard over
    the harmony rather than as part of it; a bass line below them is the
    harmony's bass and stays. Where the other parts rest for a bar or more
    the tune stays, the only harmony heard there. Without a part that plays
    chords every part stays. The drums take no part in that; included, they follow the
    harmony's notes. */
std::vector<ImportedNote> harmonyNotes (const MidiImportReading& reading, bool includeDrums);

/** How many notes of a reading are drum notes. */
int drumNoteCount (const MidiImportReading& reading);

/** The notes of a file as the segmentation takes them. */
std::vector<MidiSegmentation::DetectedNote> detectedNotesOf (const std::vector<ImportedNote>& notes);

/** The segmentation settings of a run on material of this resolution and
    end, with bar lines through `barOriginTick`; the trim is the document's
    setting at the time of the run. */
MidiSegmentation::Params detectionParams (const DetectRunSettings& settings, int ticksPerQuarter, double endTick,
                                          double barOriginTick, bool autoTrim);

/** The notice after a run, and the dialog's warning before it, when the
    chord limit cuts the music short: "first 2,998 chords kept: bars
    1–1,250 of 1,400". Empty when nothing is cut. */
juce::String cutNotice (int chordsKept, int barsKept, int barsInMusic);

/** A count with its thousands grouped, as the import's messages show bar
    and chord numbers: 1,250. */
juce::String groupedNumber (int n);

/** The chords of `notes` in the file's own bars: as `params` says up to the
    first meter change, then in each later meter from its bar line on, so
    that no chord crosses a bar line of the file and every chord starts
    where it sounds there. Silent bars between the changes stay as rests;
    a chord held over a change continues tied. In automatic mode one
    harmony over a bar longer than a whole note (12/8, 6/4) is one chord. */
MidiSegmentation::Outcome segmentInFileBars (const std::vector<MidiSegmentation::DetectedNote>& notes,
                                             const MidiSegmentation::Params& params,
                                             const std::vector<MeterChange>& meterChanges);

/** What a document of one meter, `shown`, cannot show of a file whose meter
    changes (its first full bar in `firstMeter` at `barOriginTick`): "3/4
    from bar 9: the strip's bars stay 4/4". Empty without a change. */
juce::String meterChangeNote (const std::vector<MeterChange>& meterChanges, TimeSignature firstMeter,
                              double barOriginTick, int ticksPerQuarter, TimeSignature shown);

/** The chords of a file, with the notes and settings they came from (kept
    for re-analysis). */
struct DetectedChords
{
    std::vector<MidiSegmentation::DetectedNote> notes;      // of the harmony, drums aside
    std::vector<MidiSegmentation::DetectedNote> drumNotes;  // channel 10: counted when the run included them
    std::vector<MeterChange> meterChanges;
    MidiSegmentation::Params params;
    std::vector<Chord> chords;
    int barsKept = 0;
    int barsInMusic = 0;   // more than barsKept when the chord limit cut the music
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

/** The placeholder chords and the melody of a harmonized file. */
struct HarmonizedMelody
{
    std::vector<Chord> placeholders;
    std::vector<HarmonizedNote> notes; // in the order of their starts
};

/** Lays one placeholder per window of the harmonic rhythm from
    harmonizeOriginTick to the end of the file (drum notes left out unless
    asked for), each named after the
    earliest note sounding at its start, and turns the notes into a melody
    `shiftBeats` later. None when the reading has no resolution, the window
    count is outside 1..kMaxImportChords or no note falls after the origin. */
std::optional<HarmonizedMelody> harmonizeMelody (const MidiImportReading& reading, const HarmonizeRunSettings& settings,
                                                 double shiftBeats);

} // namespace sorvane
