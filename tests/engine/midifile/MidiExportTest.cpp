/*
 * Exports chord progressions to Standard MIDI Files through MidiExport::writeProgressionToFile and
 * checks the result two ways: byte for byte, and as the text lines mido reads back, one per event
 * with its absolute tick. ExportArgs holds every argument with defaults, and exportTo unpacks it
 * into the call, so a case sets only what it varies. Each export goes into its own fresh folder,
 * so cases never see each other's files. The failure tests check the returned Failure and that a
 * failed export leaves the old file and the folder's contents as they were.
 */
#include "engine/midifile/MidiExport.h"

#include "engine/support/TestChords.h"
#include "support/ReadWithMido.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::test;

namespace
{
using Lines = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

// Arguments for one export. The defaults of 120 bpm and 4/4 give the tempo 500000 (60,000,000
// microseconds / 120) and the meter that ExportedEvents expects of every case.
struct ExportArgs
{
    // Not explicit, so a braced chord list such as { { chord ("C", "maj") } } converts to
    // ExportArgs at a call to exportTo.
    ExportArgs (std::vector<Chord> chordList = {}) : chords (std::move (chordList)) {}

    std::vector<Chord> chords;
    float bpm = 120.0f;
    bool open = false;
    int velocity = 100;
    // Optional so that having no melody and having an empty melody stay apart: when split, an
    // empty melody still gets its own track.
    std::optional<CapturedPattern> pattern;
    std::optional<std::vector<SavedMelodyEvent>> melody;
    int tsNum = 4, tsDen = 4;
    bool split = false;
    bool equalVoices = false;
    // Set to 1 in a split export, this adds the chord's bass an octave down (48 under C major),
    // which lands in voice track 1.
    int bassDouble = 0;
    std::vector<KeyInfo> keys;
};

// Passes null for an absent pattern or melody and a pointer into the optional otherwise. When
// whyNot is given, it receives the Failure.
bool exportTo (const juce::File& file, const ExportArgs& a, MidiExport::Failure* whyNot = nullptr)
{
    return MidiExport::writeProgressionToFile (file, a.chords, a.bpm, a.open, a.velocity,
                                               a.pattern ? &*a.pattern : nullptr, a.melody ? &*a.melody : nullptr,
                                               a.tsNum, a.tsDen, a.split, a.equalVoices, a.bassDouble, a.keys, whyNot);
}

/** A fresh, empty folder in the test's temporary folder. */
juce::File freshFolder()
{
    // A new Uuid on each call keeps every case's folder apart.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("midi-export-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

// Copies the whole file into a byte vector so it can be compared exactly.
Bytes bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return Bytes (data, data + block.getSize());
}

using test::readWithMido;

/** Exports into a fresh file, which must succeed, and reads it back with mido. */
Lines exportAndRead (const ExportArgs& args)
{
    // The export's success is only expected, not asserted, so the function still returns mido's
    // lines for the caller's checks.
    const auto file = freshFolder().getChildFile ("export.mid");
    EXPECT_TRUE (exportTo (file, args));
    return readWithMido (file);
}

SavedMelodyEvent melodyEvent (double beat, bool on, int note, int velocity)
{
    SavedMelodyEvent e;
    e.beat = beat;
    e.on = on;
    e.note = note;
    e.velocity = velocity;
    return e;
}

/** mido's lines for a block chord on channel 1: every note struck at `on`,
    then every note released at `off`, in the given order. */
Lines blockChord (const std::vector<int>& notes, int on, int off, int velocity = 100)
{
    // mido prints a note-off with velocity 0. For C major from 0 to 3832, this gives three note_on
    // lines at 0 followed by three note_off lines at 3832.
    Lines lines;
    for (const int note : notes)
        lines.push_back (std::to_string (on) + " note_on 1 " + std::to_string (note) + " " + std::to_string (velocity));
    for (const int note : notes)
        lines.push_back (std::to_string (off) + " note_off 1 " + std::to_string (note) + " 0");
    return lines;
}

/** mido's lines for track `track` of a split export of one C major chord of
    four beats: voice `voice` holding `note`, named first. */
Lines oneChordVoiceTrack (int track, int voice, int note)
{
    // 3832 is four beats of 960 ticks less the 8 ticks by which notes end early; the track still
    // ends at the full 3840.
    return { "track " + std::to_string (track), "0 track_name Voice " + std::to_string (voice),
             "0 note_on 1 " + std::to_string (note) + " 100", "3832 note_off 1 " + std::to_string (note) + " 0",
             "3840 end_of_track" };
}

// Concatenates the parts in order into one expected listing.
Lines joined (std::initializer_list<Lines> parts)
{
    Lines lines;
    for (const auto& part : parts)
        lines.insert (lines.end(), part.begin(), part.end());
    return lines;
}

const std::vector<int> cMajorNotes { 60, 64, 67 };

// Compared whole against the export, so any added, dropped or reordered byte fails both
// OneChordByteForByte and ReplacesALongerFileWhole.
const Bytes oneCMajorChordFile {
    0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x03, 0xC0, // header
    0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x32,                                     // track, 50 bytes
    0x00, 0xFF, 0x03, 0x06, 'C', 'h', 'o', 'r', 'd', 's',                               // the track's name first
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                                           // tempo 500000
    0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,                                     // 4/4
    0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x64, 0x00, 0x43, 0x64,                         // C E G on, running status
    0x9D, 0x78, 0x80, 0x3C, 0x00, 0x00, 0x40, 0x00, 0x00, 0x43, 0x00,                   // 3832 ticks later, off
    0x08, 0xFF, 0x2F, 0x00,                                                             // end of track at 3840
};
} // namespace

TEST (MidiExport, OneChordByteForByte)
{
    const auto file = freshFolder().getChildFile ("c-major.mid");
    ASSERT_TRUE (exportTo (file, { { chord ("C", "maj") } }));

    EXPECT_EQ (bytesOf (file), oneCMajorChordFile);
    // The same file read by mido: the single track named Chords carries the tempo and meter, then
    // the block chord, then end_of_track.
    EXPECT_EQ (readWithMido (file),
               joined ({ { "header 1 960 1", "track 0", "0 track_name Chords", "0 set_tempo 500000",
                           "0 time_signature 4/4 24 8" },
                         blockChord (cMajorNotes, 0, 3832),
                         { "3840 end_of_track" } }));
}

TEST (MidiExport, TempoAndTimeSignatureBytes)
{
    struct Case
    {
        const char* label;
        float bpm;
        int tsNum, tsDen;
        Bytes tempo;        // three bytes of microseconds per quarter note
        Bytes meter;        // numerator and power of two of the denominator
        const char* tempoLine;
        const char* meterLine; // null: mido cannot read the meter back
    };

    // Tempo is 60,000,000 microseconds divided by bpm: 96 bpm gives 625000 and 100000 bpm gives
    // 600. At 0 or NaN bpm the tempo counts as 1 bpm, and the resulting 60,000,000 is clamped to
    // the three-byte maximum of 16777215. The denominator is written as a power of two, rounded
    // up: 6 becomes 8 (power 3) and 1000 becomes 1024 (power 10), while 0 and 1 both give power 0.
    // A numerator of 300 keeps 300 - 256 = 44.
    const Case cases[] = {
        { "96 bpm", 96.0f, 4, 4, { 0x09, 0x89, 0x68 }, { 4, 2 }, "0 set_tempo 625000", "0 time_signature 4/4 24 8" },
        { "240 bpm", 240.0f, 4, 4, { 0x03, 0xD0, 0x90 }, { 4, 2 }, "0 set_tempo 250000", "0 time_signature 4/4 24 8" },
        { "6/8", 120.0f, 6, 8, { 0x07, 0xA1, 0x20 }, { 6, 3 }, "0 set_tempo 500000", "0 time_signature 6/8 24 8" },
        { "denominator 6 rounds up to 8", 120.0f, 6, 6, { 0x07, 0xA1, 0x20 }, { 6, 3 }, "0 set_tempo 500000",
          "0 time_signature 6/8 24 8" },
        { "denominator 0", 120.0f, 3, 0, { 0x07, 0xA1, 0x20 }, { 3, 0 }, "0 set_tempo 500000", "0 time_signature 3/1 24 8" },
        { "denominator 1", 120.0f, 3, 1, { 0x07, 0xA1, 0x20 }, { 3, 0 }, "0 set_tempo 500000", "0 time_signature 3/1 24 8" },
        { "large denominator", 120.0f, 4, 1000, { 0x07, 0xA1, 0x20 }, { 4, 10 }, "0 set_tempo 500000",
          "0 time_signature 4/1024 24 8" },
        // mido takes log2 (2^31) in floating point, gets 31.000000000000004
        // and rejects the file, so this row checks the bytes only.
        { "the largest denominator ends", 120.0f, 4, INT_MAX, { 0x07, 0xA1, 0x20 }, { 4, 31 }, "0 set_tempo 500000",
          nullptr },
        { "numerator keeps its low 8 bits", 120.0f, 300, 4, { 0x07, 0xA1, 0x20 }, { 44, 2 }, "0 set_tempo 500000",
          "0 time_signature 44/4 24 8" },
        { "tempo below 1 counts as 1, clamped to three bytes", 0.0f, 4, 4, { 0xFF, 0xFF, 0xFF }, { 4, 2 },
          "0 set_tempo 16777215", "0 time_signature 4/4 24 8" },
        { "tempo not a number", std::nanf (""), 4, 4, { 0xFF, 0xFF, 0xFF }, { 4, 2 }, "0 set_tempo 16777215",
          "0 time_signature 4/4 24 8" },
        { "very fast tempo", 100000.0f, 4, 4, { 0x00, 0x02, 0x58 }, { 4, 2 }, "0 set_tempo 600",
          "0 time_signature 4/4 24 8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Every case exports a single C major chord, so only the tempo and meter differ between
        // cases.
        ExportArgs args { { chord ("C", "maj") } };
        args.bpm = c.bpm;
        args.tsNum = c.tsNum;
        args.tsDen = c.tsDen;

        const auto file = freshFolder().getChildFile ("meter.mid");
        ASSERT_TRUE (exportTo (file, args));

        // Track data starts after the 14-byte header, the 8-byte track
        // header and the 10 bytes of the track's name.
        const auto bytes = bytesOf (file);
        // The first 47 bytes reach through the last two bytes of the meter event, which are
        // checked below.
        ASSERT_GT (bytes.size(), 47u);
        // The fixed parts of both meta events are checked around each case's varying bytes: the
        // tempo event's type and length of 3, the meter's type and length of 4, and the trailing
        // pair that mido shows as 24 8.
        EXPECT_EQ (Bytes (bytes.begin() + 32, bytes.begin() + 36), (Bytes { 0x00, 0xFF, 0x51, 0x03 }));
        EXPECT_EQ (Bytes (bytes.begin() + 36, bytes.begin() + 39), c.tempo);
        EXPECT_EQ (Bytes (bytes.begin() + 39, bytes.begin() + 43), (Bytes { 0x00, 0xFF, 0x58, 0x04 }));
        EXPECT_EQ (Bytes (bytes.begin() + 43, bytes.begin() + 45), c.meter);
        EXPECT_EQ (Bytes (bytes.begin() + 45, bytes.begin() + 47), (Bytes { 0x18, 0x08 }));

        // Cases whose meter mido cannot parse stop after the byte checks.
        if (c.meterLine == nullptr)
            continue;
        const auto lines = readWithMido (file);
        ASSERT_GE (lines.size(), 5u);
        EXPECT_EQ (lines[3], c.tempoLine);
        EXPECT_EQ (lines[4], c.meterLine);
    }
}

TEST (MidiExport, ExportedEvents)
{
    // Adds a sustain pedal press (controller 64 at 127) at beat 0 to a copy of the pattern.
    const auto sustained = [] (CapturedPattern p)
    {
        p.ccs = { { 0.0, 64, 127 } };
        return p;
    };

    struct Case
    {
        const char* label;
        ExportArgs args;
        Lines expected; // after the header line and the tempo and meter events of track 0
    };

    // The chords given true as the third argument of lasting are the tied ones named in the case
    // labels. tiedSame therefore yields one note from 0 to 7672, which is eight beats less 8
    // ticks.
    ExportArgs tiedSame { { chord ("C", "maj"), lasting (chord ("C", "maj"), 4, true) } };
    ExportArgs tiedOther { { chord ("C", "maj"), lasting (inverted (chord ("C", "maj"), 1), 4, true) } };
    ExportArgs tiedAfterRest { { chord ("C", "maj"), lasting (rest(), 4, true), lasting (chord ("C", "maj"), 4, true) } };
    ExportArgs tiedFirst { { lasting (chord ("C", "maj"), 2, true) } };

    ExportArgs melodyOneTrack { { chord ("C", "maj") } };
    // Melody beats become ticks at 960 per beat: beat 5 is 4800 and beat 6 is 5760. The chord
    // track therefore also ends at 5760, past its own 3840. Velocity 300 is written as 127.
    melodyOneTrack.melody = std::vector<SavedMelodyEvent> { melodyEvent (0, true, 72, 80), melodyEvent (2, false, 72, 0),
                                                            melodyEvent (5, true, 74, 300), melodyEvent (6, false, 74, 0) };

    // Two four-beat chords, split into one track per voice, each running to 7680.
    ExportArgs splitVoices { { chord ("C", "maj"), chord ("C", "maj7") } };
    splitVoices.split = true;

    ExportArgs splitEmptyMelody { { chord ("C", "maj") } };
    splitEmptyMelody.split = true;
    splitEmptyMelody.melody = std::vector<SavedMelodyEvent>();

    ExportArgs patternOneTrack { { chord ("C", "maj"), chord ("F", "maj") } };
    patternOneTrack.pattern = sustained (arpeggio());

    ExportArgs patternSplit { { chord ("C", "maj") } };
    patternSplit.pattern = sustained (arpeggio());
    patternSplit.split = true;
    patternSplit.melody = std::vector<SavedMelodyEvent> { melodyEvent (0, true, 72, 100), melodyEvent (1, false, 72, 0) };

    ExportArgs bassDoubleSplit { { chord ("C", "maj") } };
    bassDoubleSplit.split = true;
    bassDoubleSplit.bassDouble = 1;

    ExportArgs patternOverlap { { lasting (chord ("C", "maj"), 8) } };
    // One five-beat pattern note in a four-beat pattern over an eight-beat chord, so the strike at
    // 3840 comes while the first note is still held.
    patternOverlap.pattern = pattern (4, { patternNote (0, 5, 60, 90, 0) }, {}, true);

    // 0.005 beats is 4.8 ticks: the track ends at 5, and the notes still sound from 0 to 1.
    ExportArgs tinyChord { { lasting (chord ("C", "maj"), 0.005f) } };

    // Notes 130 and -5 clamp to 127 and 0, and velocity 0 is raised to 1 so that no note_on reads
    // as a note-off.
    ExportArgs clamped { { voiced (chord ("C", "maj"), { 130, -5, 60 }) } };
    clamped.velocity = 0;

    ExportArgs loud { { chord ("C", "maj") } };
    loud.velocity = 200;

    // A two-beat rest moves the chord to tick 1920.
    ExportArgs restFirst { { rest (2), chord ("C", "maj") } };

    ExportArgs equalVoices { { chord ("C", "maj"), chord ("C", "maj7") } };
    // As expected below, the triad gains its root an octave up (72) so it has as many notes as C
    // maj7.
    equalVoices.equalVoices = true;

    ExportArgs emptyPattern { { chord ("C", "maj") } };
    // A pattern with a controller but no notes: the export falls back to block chords and drops
    // the controller as well.
    emptyPattern.pattern = pattern (4, {}, { { 0.0, 64, 127 } });

    // When split, track 0 holds only tempo and meter. Voice tracks are listed from the highest
    // voice down and all run to the same end. A voice the triad lacks stays silent until the
    // seventh chord brings it in at 3840.
    const Case cases[] = {
        { "tied chords with the same voicing become one note", tiedSame,
          joined ({ blockChord (cMajorNotes, 0, 7672), { "7680 end_of_track" } }) },
        { "a tied chord with another voicing is struck again", tiedOther,
          joined ({ blockChord (cMajorNotes, 0, 3832), blockChord ({ 64, 67, 72 }, 3840, 7672), { "7680 end_of_track" } }) },
        { "ties never merge across a rest", tiedAfterRest,
          joined ({ blockChord (cMajorNotes, 0, 3832), blockChord (cMajorNotes, 7680, 11512), { "11520 end_of_track" } }) },
        { "a tied first chord stands alone", tiedFirst, joined ({ blockChord (cMajorNotes, 0, 1912), { "1920 end_of_track" } }) },
        { "melody on channel 2 in a track of its own, longer than the chords", melodyOneTrack,
          { "0 note_on 1 60 100", "0 note_on 1 64 100", "0 note_on 1 67 100", "3832 note_off 1 60 0",
            "3832 note_off 1 64 0", "3832 note_off 1 67 0", "5760 end_of_track",
            "track 1", "0 track_name Melody", "0 note_on 2 72 80", "1920 note_off 2 72 0",
            "4800 note_on 2 74 127", "5760 note_off 2 74 0", "5760 end_of_track" } },
        { "split voices: highest first, each the whole length", splitVoices,
          { "7680 end_of_track",
            "track 1", "0 track_name Voice 4", "3840 note_on 1 71 100", "7672 note_off 1 71 0", "7680 end_of_track",
            "track 2", "0 track_name Voice 3", "0 note_on 1 67 100", "3832 note_off 1 67 0", "3840 note_on 1 67 100",
            "7672 note_off 1 67 0", "7680 end_of_track",
            "track 3", "0 track_name Voice 2", "0 note_on 1 64 100", "3832 note_off 1 64 0", "3840 note_on 1 64 100",
            "7672 note_off 1 64 0", "7680 end_of_track",
            "track 4", "0 track_name Voice 1", "0 note_on 1 60 100", "3832 note_off 1 60 0", "3840 note_on 1 60 100",
            "7672 note_off 1 60 0", "7680 end_of_track" } },
        { "split with an empty melody still writes its track", splitEmptyMelody,
          joined ({ { "3840 end_of_track", "track 1", "0 track_name Melody", "3840 end_of_track" },
                    oneChordVoiceTrack (2, 3, 67), oneChordVoiceTrack (3, 2, 64), oneChordVoiceTrack (4, 1, 60) }) },
        // Pattern notes end 8 ticks early; the pedal left down is released
        // 0.0001 beat before each slot ends (tick 3839.904, written as 3840).
        { "pattern with the sustain pedal", patternOneTrack,
          { "0 note_on 1 60 90", "0 control_change 1 64 127", "952 note_off 1 60 0", "960 note_on 1 64 90",
            "1912 note_off 1 64 0", "1920 note_on 1 67 90", "2872 note_off 1 67 0", "3840 control_change 1 64 0",
            "3840 note_on 1 65 90", "3840 control_change 1 64 127", "4792 note_off 1 65 0", "4800 note_on 1 69 90",
            "5752 note_off 1 69 0", "5760 note_on 1 72 90", "6712 note_off 1 72 0", "7680 control_change 1 64 0",
            "7680 end_of_track" } },
        { "split pattern: every voice track carries the controllers, no other track does", patternSplit,
          { "3840 end_of_track",
            "track 1", "0 track_name Melody", "0 note_on 2 72 100", "960 note_off 2 72 0", "3840 end_of_track",
            "track 2", "0 track_name Voice 3", "0 control_change 1 64 127", "1920 note_on 1 67 90",
            "2872 note_off 1 67 0", "3840 control_change 1 64 0", "3840 end_of_track",
            "track 3", "0 track_name Voice 2", "0 control_change 1 64 127", "960 note_on 1 64 90",
            "1912 note_off 1 64 0", "3840 control_change 1 64 0", "3840 end_of_track",
            "track 4", "0 track_name Voice 1", "0 note_on 1 60 90", "0 control_change 1 64 127",
            "952 note_off 1 60 0", "3840 control_change 1 64 0", "3840 end_of_track" } },
        { "the doubled bass lands in voice track 1", bassDoubleSplit,
          joined ({ { "3840 end_of_track" }, oneChordVoiceTrack (1, 4, 67), oneChordVoiceTrack (2, 3, 64),
                    oneChordVoiceTrack (3, 2, 60), oneChordVoiceTrack (4, 1, 48) }) },
        // A note still held when the same key is struck again is released at
        // that moment; its own late note-off stays in the file.
        { "repeated notes are paired", patternOverlap,
          { "0 note_on 1 60 90", "3840 note_off 1 60 0", "3840 note_on 1 60 90", "4792 note_off 1 60 0",
            "7672 note_off 1 60 0", "7680 end_of_track" } },
        { "a very short chord still lasts a tick", tinyChord, joined ({ blockChord (cMajorNotes, 0, 1), { "5 end_of_track" } }) },
        { "notes and a silent velocity are clamped", clamped,
          joined ({ blockChord ({ 0, 60, 127 }, 0, 3832, 1), { "3840 end_of_track" } }) },
        { "velocity clamped to 127", loud, joined ({ blockChord (cMajorNotes, 0, 3832, 127), { "3840 end_of_track" } }) },
        { "a rest leaves its slot silent", restFirst, joined ({ blockChord (cMajorNotes, 1920, 5752), { "5760 end_of_track" } }) },
        { "equal voices thicken the triad", equalVoices,
          joined ({ blockChord ({ 60, 64, 67, 72 }, 0, 3832), blockChord ({ 60, 64, 67, 71 }, 3840, 7672),
                    { "7680 end_of_track" } }) },
        { "a pattern without notes is not used", emptyPattern,
          joined ({ blockChord (cMajorNotes, 0, 3832), { "3840 end_of_track" } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto lines = exportAndRead (c.args);
        ASSERT_GE (lines.size(), 5u);
        EXPECT_EQ (lines[1], "track 0");
        // The chords' one track is named first; split, the first is the tempo track.
        const auto tempo = lines.begin() + (c.args.split ? 2 : 3);
        if (! c.args.split)
        {
            EXPECT_EQ (lines[2], "0 track_name Chords");
        }
        EXPECT_EQ (*tempo, "0 set_tempo 500000");
        EXPECT_EQ (*(tempo + 1), "0 time_signature 4/4 24 8");
        // Everything after the meter event is compared with the case's expected lines.
        EXPECT_EQ (Lines (tempo + 2, lines.end()), c.expected);
    }
}

TEST (MidiExport, KeySignaturesAndTrackNamesReadBack)
{
    const KeyInfo cMajor { "C", "major", 1.0 }, eMinor { "E", "minor", 1.0 }, bbMajor { "Bb", "major", 1.0 },
        ebMinor { "Eb", "minor", 1.0 };
    // Chords start at 0, 3840, 7680, 11520 (F, two beats) and 13440, ending at 17280. A key
    // signature is written only where the key differs from the chord before: at 3840 and at 11520.
    ExportArgs modulating { { chord ("C", "maj"), chord ("B", "maj"), chord ("E", "min"), lasting (chord ("F", "maj"), 2),
                              chord ("Bb", "maj") } };
    // E minor and G major share one signature but not a key: the change is written.
    modulating.keys = { cMajor, eMinor, eMinor, bbMajor, bbMajor };

    ExportArgs tiedOverTheChange { { chord ("C", "maj"), lasting (chord ("C", "maj"), 4, true) } };
    // The key changes on the tied second chord, so the key event goes in at 3840, where that chord
    // starts.
    tiedOverTheChange.keys = { cMajor, KeyInfo { "F", "major", 1.0 } };

    ExportArgs split { { chord ("C", "maj") } };
    split.split = true;
    split.melody = std::vector<SavedMelodyEvent> {};
    split.keys = { ebMinor };

    ExportArgs fewerKeys { { chord ("G", "maj"), chord ("D", "maj") } };
    // Two chords but only one key: the second chord keeps G, and no further key event is written.
    fewerKeys.keys = { KeyInfo { "G", "major", 1.0 } };

    struct Case
    {
        const char* label;
        ExportArgs args;
        Lines metaEvents; // every line of mido's dump but the notes and the header
    };
    const Case cases[] = {
        { "the starting key and each change where its chord starts", modulating,
          { "track 0", "0 track_name Chords", "0 set_tempo 500000", "0 time_signature 4/4 24 8", "0 key_signature C",
            "3840 key_signature Em", "11520 key_signature Bb", "17280 end_of_track" } },
        { "a key change inside tied chords", tiedOverTheChange,
          { "track 0", "0 track_name Chords", "0 set_tempo 500000", "0 time_signature 4/4 24 8", "0 key_signature C",
            "3840 key_signature F", "7680 end_of_track" } },
        { "split: the key in the tempo track, every other track named", split,
          { "track 0", "0 set_tempo 500000", "0 time_signature 4/4 24 8", "0 key_signature Ebm", "3840 end_of_track",
            "track 1", "0 track_name Melody", "3840 end_of_track", "track 2", "0 track_name Voice 3", "3840 end_of_track",
            "track 3", "0 track_name Voice 2", "3840 end_of_track", "track 4", "0 track_name Voice 1",
            "3840 end_of_track" } },
        { "chords past the last key keep it", fewerKeys,
          { "track 0", "0 track_name Chords", "0 set_tempo 500000", "0 time_signature 4/4 24 8", "0 key_signature G",
            "7680 end_of_track" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Lines meta;
        // Drops every note line and the header line, keeping track lines and meta events; rfind
        // with position 0 tests for a prefix.
        for (const auto& line : exportAndRead (c.args))
            if (line.find ("note_") == std::string::npos && line.rfind ("header", 0) != 0)
                meta.push_back (line);
        EXPECT_EQ (meta, c.metaEvents);
    }
}

namespace
{
/** The notes struck in each track, by the track's name, as mido reads them. */
std::map<std::string, std::vector<int>> notesByTrackName (const Lines& lines)
{
    std::map<std::string, std::vector<int>> notes;
    std::string name;
    for (const auto& line : lines)
    {
        // A "track " line starts a new track with no name yet. The name is the text after "
        // track_name ", which is 12 characters long. The pitch is read from after " note_on 1 ",
        // which is 11 characters, and stoi stops at the space before the velocity. Only channel 1
        // counts, so the melody on channel 2 is left out.
        if (line.rfind ("track ", 0) == 0)
            name.clear();
        else if (const auto at = line.find (" track_name "); at != std::string::npos)
            name = line.substr (at + 12);
        else if (const auto on = line.find (" note_on 1 "); on != std::string::npos)
            notes[name].push_back (std::stoi (line.substr (on + 11)));
    }
    return notes;
}
} // namespace

TEST (MidiExport, SplitVoicesMoveAsLines)
{
    // Dm G7 C Am as voice leading voices them. Taken the N-th note from the
    // bottom, the third voice would leap 67 -> 72 and the fourth would sound
    // in the seventh chord only.
    const std::vector<Chord> led { voiced (chord ("D", "min"), { 62, 65, 69 }), voiced (chord ("G", "7"), { 62, 65, 67, 71 }),
                                   voiced (chord ("C", "maj"), { 64, 67, 72 }), voiced (chord ("A", "min"), { 64, 69, 72 }) };

    ExportArgs block { led };
    block.split = true;
    const auto blockLines = exportAndRead (block);

    // Each voice a line by steps; the voice the seventh adds rests in the
    // triads around it, and a voice the triads leave out rests too.
    const Lines expected {
        "track 1", "0 track_name Voice 4", "0 note_on 1 69 100", "3832 note_off 1 69 0", "3840 note_on 1 71 100",
        "7672 note_off 1 71 0", "7680 note_on 1 72 100", "11512 note_off 1 72 0", "11520 note_on 1 72 100",
        "15352 note_off 1 72 0", "15360 end_of_track",
        "track 2", "0 track_name Voice 3", "3840 note_on 1 67 100", "7672 note_off 1 67 0", "7680 note_on 1 67 100",
        "11512 note_off 1 67 0", "11520 note_on 1 69 100", "15352 note_off 1 69 0", "15360 end_of_track",
        "track 3", "0 track_name Voice 2", "0 note_on 1 65 100", "3832 note_off 1 65 0", "3840 note_on 1 65 100",
        "7672 note_off 1 65 0", "15360 end_of_track",
        "track 4", "0 track_name Voice 1", "0 note_on 1 62 100", "3832 note_off 1 62 0", "3840 note_on 1 62 100",
        "7672 note_off 1 62 0", "7680 note_on 1 64 100", "11512 note_off 1 64 0", "11520 note_on 1 64 100",
        "15352 note_off 1 64 0", "15360 end_of_track",
    };
    // Compares everything from the first voice track on, skipping the tempo track.
    const auto firstVoice = std::find (blockLines.begin(), blockLines.end(), "track 1");
    EXPECT_EQ (Lines (firstVoice, blockLines.end()), expected);

    // Through a pattern, each chord tone is sung by the voice its note has
    // in the block chords (the arpeggio plays the tones; the seventh's
    // fourth tone follows the nearest one).
    ExportArgs patterned = block;
    patterned.pattern = arpeggio();
    auto byVoice = notesByTrackName (exportAndRead (patterned));
    auto blockByVoice = notesByTrackName (blockLines);
    // Once sorted and deduplicated, each track reduces to its set of pitches. The arpeggio's order
    // and repeats then do not matter, only which voice sings which pitch.
    for (auto* tracks : { &byVoice, &blockByVoice })
        for (auto& [name, notes] : *tracks)
        {
            std::sort (notes.begin(), notes.end());
            notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
        }
    EXPECT_EQ (byVoice, blockByVoice);
}

TEST (MidiExport, WhyAFolderRefusesTheFile)
{
    // A read-only mount cannot be made here: the error number it gives is.
    struct Case
    {
        int errorNumber;
        MidiExport::Failure expected;
    };
    const Case cases[] = {
        { EROFS, MidiExport::Failure::readOnlyDisk },
        { EACCES, MidiExport::Failure::notWritable },
        { EPERM, MidiExport::Failure::notWritable },
        { 0, MidiExport::Failure::notWritable },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.errorNumber);
        // An error number of 0 falls to notWritable, like EACCES and EPERM; only EROFS gives
        // readOnlyDisk.
        EXPECT_EQ (MidiExport::failureForErrorNumber (c.errorNumber), c.expected);
    }
}

TEST (MidiExport, ReplacesALongerFileWhole)
{
    const auto file = freshFolder().getChildFile ("old.mid");
    // 10000 bytes, far longer than the export, so any bytes left over would show after the new
    // ones.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 10000)));

    ASSERT_TRUE (exportTo (file, { { chord ("C", "maj") } }));
    EXPECT_EQ (bytesOf (file), oneCMajorChordFile);
}

// Copies a chord with its length in beats replaced, for lengths that cannot be exported.
Chord withDuration (Chord c, float beats)
{
    c.duration = beats;
    return c;
}

TEST (MidiExport, FailureLeavesTheOldFileUntouched)
{
    struct Case
    {
        const char* label;
        std::function<juce::File (const juce::File& folder)> target;
        std::vector<Chord> chords;
        MidiExport::Failure why;
    };

    // In "folder is a file" the target is under old.mid, so its parent exists only as a file. In
    // the last case, 200000 beats is 192,000,000 ticks at 960 per beat, and the two chords
    // together reach 384,000,000.
    const Case cases[] = {
        { "empty progression", [] (const juce::File& f) { return f.getChildFile ("old.mid"); }, {},
          MidiExport::Failure::nothingToWrite },
        { "missing folder", [] (const juce::File& f) { return f.getChildFile ("missing").getChildFile ("new.mid"); },
          { chord ("C", "maj") }, MidiExport::Failure::noFolder },
        { "target is a folder", [] (const juce::File& f)
          {
              f.getChildFile ("folder.mid").createDirectory();
              return f.getChildFile ("folder.mid");
          },
          { chord ("C", "maj") }, MidiExport::Failure::targetIsFolder },
        { "folder is a file", [] (const juce::File& f) { return f.getChildFile ("old.mid").getChildFile ("new.mid"); },
          { chord ("C", "maj") }, MidiExport::Failure::noFolder },
        { "a length that is not a number", [] (const juce::File& f) { return f.getChildFile ("old.mid"); },
          { withDuration (chord ("C", "maj"), std::numeric_limits<float>::quiet_NaN()) }, MidiExport::Failure::tooLong },
        { "longer than a MIDI tick can count", [] (const juce::File& f) { return f.getChildFile ("old.mid"); },
          { withDuration (chord ("C", "maj"), 200000.0f), withDuration (chord ("G", "maj"), 200000.0f) },
          MidiExport::Failure::tooLong },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto folder = freshFolder();
        const auto old = folder.getChildFile ("old.mid");
        ASSERT_TRUE (old.replaceWithText ("previous export"));
        // The target is made before the count is taken, so the folder that the "target is a
        // folder" case creates is already counted.
        const auto target = c.target (folder);
        const bool targetExisted = target.existsAsFile();
        // A recursive count that must match after the call, so a failed export leaves no partial
        // or extra file anywhere in the folder.
        const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();

        auto why = MidiExport::Failure::none;
        // { c.chords } builds ExportArgs with default settings around the case's chords.
        EXPECT_FALSE (exportTo (target, { c.chords }, &why));
        EXPECT_EQ (why, c.why);

        EXPECT_EQ (old.loadFileAsString(), "previous export");
        EXPECT_EQ (target.existsAsFile(), targetExisted);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    }
}

TEST (MidiExport, ReadOnlyTargetIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser; CTest runs this as an unprivileged user too";

    const auto file = freshFolder().getChildFile ("locked.mid");
    ASSERT_TRUE (file.replaceWithText ("previous export"));
    // With the file read-only, the export must fail with notWritable and keep the old text.
    ASSERT_TRUE (file.setReadOnly (true));

    auto why = MidiExport::Failure::none;
    EXPECT_FALSE (exportTo (file, { { chord ("C", "maj") } }, &why));
    EXPECT_EQ (why, MidiExport::Failure::notWritable);
    EXPECT_EQ (file.loadFileAsString(), "previous export");

    // A folder the user may not write in refuses the new file the same way.
    ASSERT_TRUE (file.getParentDirectory().setReadOnly (true));
    const auto fresh = file.getSiblingFile ("fresh.mid");
    EXPECT_FALSE (exportTo (fresh, { { chord ("C", "maj") } }, &why));
    EXPECT_EQ (why, MidiExport::Failure::notWritable);
    EXPECT_FALSE (fresh.exists());
    // Gives the folder its write permission back; this line is reached only if the ASSERT on the
    // folder passed.
    file.getParentDirectory().setReadOnly (false);
}

TEST (MidiExport, ShortWriteFailsAndLeavesTheOldFileUntouched)
{
    // A file-size limit cuts the write short the way a full disk does: the
    // stream reports no error, so only the size check can notice.
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("old.mid");
    const auto oldText = juce::String::repeatedString ("previous export ", 8);
    ASSERT_TRUE (file.replaceWithText (oldText));

    ExportArgs args;
    // Sixteen C maj7 chords with a ninth make a file far larger than the 100-byte limit.
    for (int i = 0; i < 16; ++i)
        args.chords.push_back (chord ("C", "maj7", { "9" }));

    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would otherwise end the process once the limit is passed; with the signal ignored,
    // the write comes back short instead.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 100; // bytes: far less than the file needs
    // Only the soft limit is lowered, so it can be set back to the saved value below.
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    auto why = MidiExport::Failure::none;
    const bool written = exportTo (file, args, &why);

    // The limit and the handler are restored before any check, so later writes in this process are
    // not cut short.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (why, MidiExport::Failure::writeFailed);
    EXPECT_EQ (file.loadFileAsString(), oldText);
    // Only old.mid remains, so no partial or temporary file survives the failed write.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
