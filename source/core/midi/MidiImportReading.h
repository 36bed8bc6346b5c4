#pragma once

// How a Standard MIDI File is read for import (Detect Chords, Harmonize
// Melody): its resolution, end, tempo, meter and paired notes, plus the key
// and meter an import dialog starts from. All times stay in the file's own
// ticks. Message thread; the file is opened, read whole and closed again.

#include "core/document/AppState.h"
#include "core/midi/MeterGroupings.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{

/** One paired note of an imported file. */
struct ImportedNote
{
    int note = 0;        // 0..127
    double start = 0.0;  // ticks
    double end = 0.0;    // ticks
    int velocity = 0;    // of the note-on, 1..127
    int channel = 0;     // 0..15; 9 is General MIDI percussion
    int track = 0;       // index of the track it was read from
};

/** General MIDI's percussion channel (channel 10, counted from 0). */
constexpr int kDrumChannel = 9;

/** Drum sounds, not pitches: no harmony and no melody comes from them. */
inline bool isDrumNote (const ImportedNote& note) noexcept { return note.channel == kDrumChannel; }

/** A key signature as a MIDI file carries it. */
struct KeySignature
{
    int sharps = 0;     // -7..7; negative counts flats
    bool minor = false;
};

/** What one reading found; a file that cannot be opened or parsed leaves
    every value as it starts. */
struct MidiImportReading
{
    bool parsed = false;           // the file was read and is a MIDI file
    int ticksPerQuarter = 0;       // the header's time format as a signed 16-bit value; <= 0 for time code
    double endTick = 0.0;          // the latest last-event time of all tracks
    float tempo = 120.0f;          // from the first usable tempo event, 20..300
    std::optional<TimeSignature> meter; // in force from the first full bar (see readMidiForImport)
    double barOriginTick = 0.0;    // a bar line of that meter: the first full bar's downbeat
    std::vector<MeterChange> meterChanges; // later meters: after the first full bar's downbeat, by tick
    std::optional<KeySignature> keySignature; // the file's earliest valid key signature
    std::vector<ImportedNote> notes;    // track by track, in pairing order
    double firstNoteOn = -1.0;     // earliest note start; -1 without notes
    double lastNoteOff = -1.0;     // latest note end; -1 without notes
};

/** Where notes that never get a note-off end. */
enum class OpenNotesEnd
{
    tracksReadSoFar, // the latest last-event time of the tracks up to and including the note's own
    wholeFile        // the end tick of the whole file
};

/** Files above this size are not read: no MIDI file a musician imports comes
    near it, and the reader keeps every event in memory. */
constexpr juce::int64 kMaxImportFileBytes = 64 * 1024 * 1024;

/** Reads `file`. A file that breaks the Standard MIDI File format anywhere
    (a chunk or an event running past its end, a data byte with no status
    before it, a message no file may hold) is refused whole. Sysex and
    escape events are skipped by their length; data bytes are taken as
    their low 7 bits. Notes are paired per track and channel, so the
    instruments of a single-track (format 0) file keep their own notes: a
    note-on opens its note number, a note-off closes it, and a note-on
    struck again before its release first ends the sounding one. Notes
    still open after a track's last event end as `openNotesEnd` says, in
    ascending order of channel and note.

    The meter is read from the whole time-signature map: the one in force
    from the first full bar. A first bar shorter than the meter that follows
    it (a 3/8 bar before 12/8, a 1/4 bar before 4/4) is a pickup; the bar
    line after it is the grid's origin. Every later time signature that
    changes the meter, or moves the bar lines, is a meter change. The key
    signature is the earliest valid one (at most seven sharps or flats,
    major or minor). */
MidiImportReading readMidiForImport (const juce::File& file, OpenNotesEnd openNotesEnd);

/** The same, for a file already in memory. */
MidiImportReading readMidiForImport (const juce::MemoryBlock& data, OpenNotesEnd openNotesEnd);

/** Equal as floats, the way the import dialogs compare tempos and note
    values: within the smallest normal float, or within float epsilon times
    the larger magnitude. (JUCE 7's approximatelyEqual uses other limits.) */
bool approximatelyEqualFloat (float a, float b) noexcept;

/** The key an import dialog starts from: the key override, else the key
    detected from the progression. */
KeyInfo startingImportKey (const AppState& state);

/** The key of a file's own notes. How long each pitch class sounds, the
    opening weighing most (a note's weight halves every 24 quarter notes
    after the first note, as a piece establishes its home key first), names
    the keys that fit; among them the key signature, when the notes agree
    with its scale, names two (the major key and its relative minor, the
    mode it declares a little more), and the opening and the close each
    vote for the key on whose tonic their lowest note stands (more when the
    mode's third sounds above it, and for a close reached from the dominant).
    Drums are left out. None without notes or resolution. */
std::optional<KeyInfo> keyOfNotes (const std::vector<ImportedNote>& notes, int ticksPerQuarter,
                                   std::optional<KeySignature> signature = std::nullopt);

/** The key of a lone melody, found as keyOfNotes finds a file's, but
    weighed as a musician names a tune's: the mode the key signature
    declares counts more (a melody seldom shows it in its own notes), and
    its close outweighs its first note, which is often an upbeat. */
std::optional<KeyInfo> keyOfMelody (const std::vector<ImportedNote>& notes, int ticksPerQuarter,
                                    std::optional<KeySignature> signature = std::nullopt);

/** The key the Detect Chords dialog proposes for a reading: the music's,
    else (no notes) the one any import dialog starts from. */
KeyInfo startingDetectKey (const AppState& state, const MidiImportReading& reading);

/** The meter the Detect Chords dialog starts from before the file's own:
    the document's when both numbers are at least 1, else 4/4. */
TimeSignature startingImportMeter (const AppState& state);

} // namespace sorvane
