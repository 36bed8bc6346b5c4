/*
 * Builds Standard MIDI Files in memory, either with the SmfFile fixture or byte by byte with
 * rawSmf, passes them to readMidiForImport and checks what the reading holds. That covers tempo,
 * the meter with its later changes and bar origin, the key signature, the paired notes with their
 * velocities, and the first and last note times. Notes are reduced to the Note and Heard records
 * so that a failure prints each note readably. Refused files must report parsed as false and keep
 * the starting values. The last tests cover the starting key and meter taken from AppState, a
 * melody's key, and the float comparison.
 */
#include "core/midi/MidiImportReading.h"

#include "support/MidiFixtures.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::SmfFile;

// Keeps only the note number, start and end, so expected lists leave out velocity and channel.
// Positions are compared exactly because every tick here is a whole number.
struct Note
{
    int note;
    double start, end;
    bool operator== (const Note& o) const { return note == o.note && start == o.start && end == o.end; }
};

// Lets gtest print a mismatched Note as (note, start, end).
std::ostream& operator<< (std::ostream& out, const Note& n)
{
    return out << "(" << n.note << ", " << n.start << ", " << n.end << ")";
}

// Keeps the reading's note order, since several tests check that order as part of the result.
std::vector<Note> notesOf (const MidiImportReading& reading)
{
    std::vector<Note> notes;
    for (const auto& n : reading.notes)
        notes.push_back ({ n.note, n.start, n.end });
    return notes;
}

// Defaults to OpenNotesEnd::wholeFile, so any note left sounding ends at the file's end unless a
// test asks otherwise.
MidiImportReading read (const SmfFile& smf, OpenNotesEnd end = OpenNotesEnd::wholeFile)
{
    return readMidiForImport (smf.bytes(), end);
}

//== Tempo and meter ============================================================

TEST (MidiImportReading, TempoComesFromTheFirstUsableTempoEventOfTheTracksInOrder)
{
    struct Case
    {
        const char* label;
        std::vector<std::vector<juce::uint32>> tempos; // per track: microseconds per quarter, in order
        float expected;
    };
    // A tempo is stored as microseconds per quarter: 500000 is 60e6 / 500000 = 120 BPM, 600000 is
    // 100, and 6000000 is 10, which is then raised to the floor of 20.
    const Case cases[] = {
        { "no tempo event: 120", { {}, {} }, 120.0f },
        { "120 then 90 in the next track: the next track is still read", { { 500000 }, { 666667 } }, 90.0f },
        { "100 then 90: the first one other than 120 stays", { { 600000 }, { 666667 } }, 100.0f },
        { "a track's later tempo events are never read", { { 600000, 666667 } }, 100.0f },
        { "a zero tempo leaves 120, hides its track's later events, and the next track is read",
          { { 0, 600000 }, { 666667 } }, 90.0f },
        { "10 BPM is raised to 20", { { 6000000 } }, 20.0f },
        { "400 BPM is lowered to 300", { { 150000 } }, 300.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf;
        for (const auto& tempos : c.tempos)
        {
            auto& track = smf.track();
            juce::uint32 tick = 0;
            // Places each tempo event 10 ticks after the one before, starting at tick 10, so a
            // track's events keep their listed order.
            for (auto microseconds : tempos)
                track.tempoMicroseconds (tick += 10, microseconds);
            track.note (0, 480, 60);
        }
        // The tolerance covers 666667 µs, which works out to about 89.99996 BPM rather than
        // exactly 90.
        EXPECT_NEAR (read (smf).tempo, c.expected, 0.01f);
    }
}

TEST (MidiImportReading, MeterIsTheOneInForceFromTheFirstFullBarAndLaterOnesAreChanges)
{
    // 480 ticks per quarter: a 3/8 bar is 720 ticks, a 4/4 bar 1920.
    struct Signature
    {
        juce::uint32 tick;
        // `power` is the denominator's exponent of two, so 2 means quarters, 3 eighths and 4
        // sixteenths.
        int numerator, power;
    };
    struct Case
    {
        const char* label;
        std::vector<std::vector<Signature>> tracks;
        std::optional<std::pair<int, int>> expected;
        double barOrigin;
        // Cases with no later meter leave this empty and expect an empty list.
        const char* changes = ""; // later meters as "tick:n/d", in order
    };
    // In the pickup case, a 3/8 bar of 720 ticks comes before 12/8 at tick 720, so 12/8 is
    // reported with bars counted from 720. A first 4/4 bar of 1920 ticks before 3/16 is longer
    // than a 3/16 bar, so it counts as a full bar and 3/16 becomes a change.
    const Case cases[] = {
        { "none", { {} }, std::nullopt, 0.0 },
        { "one meter from the start", { { { 0, 3, 2 } } }, std::pair { 3, 4 }, 0.0 },
        { "at one tick the last track wins: 6/8 then 3/4", { { { 0, 6, 3 } }, { { 0, 3, 2 } } }, std::pair { 3, 4 }, 0.0 },
        { "numerator 0 is ignored", { { { 0, 6, 3 } }, { { 0, 0, 2 } } }, std::pair { 6, 8 }, 0.0 },
        { "a 3/8 pickup bar before 12/8 is a pickup", { { { 0, 3, 3 }, { 720, 12, 3 } } }, std::pair { 12, 8 }, 720.0 },
        { "a 1/4 pickup bar before 4/4", { { { 0, 1, 2 }, { 480, 4, 2 } } }, std::pair { 4, 4 }, 480.0 },
        { "a first bar cut short by the next meter", { { { 0, 4, 2 }, { 960, 4, 2 } } }, std::pair { 4, 4 }, 960.0 },
        { "the pickup's meter in another track", { { { 0, 3, 3 } }, { { 720, 12, 3 } } }, std::pair { 12, 8 }, 720.0 },
        { "a full first bar longer than the next meter's is no pickup", { { { 0, 4, 2 }, { 1920, 3, 4 } } },
          std::pair { 4, 4 }, 0.0, "1920:3/16" },
        { "a later change of meter leaves the first", { { { 0, 4, 2 }, { 3840, 3, 2 } } }, std::pair { 4, 4 }, 0.0,
          "3840:3/4" },
        { "after a pickup, 12/8 to 6/8 and back", { { { 0, 3, 3 }, { 720, 12, 3 }, { 6480, 6, 3 }, { 7920, 12, 3 } } },
          std::pair { 12, 8 }, 720.0, "6480:6/8 7920:12/8" },
        { "the same meter again on a bar line changes nothing", { { { 0, 4, 2 }, { 3840, 4, 2 } } }, std::pair { 4, 4 }, 0.0 },
        { "the same meter again inside a bar moves the bar lines", { { { 0, 4, 2 }, { 2400, 4, 2 } } },
          std::pair { 4, 4 }, 0.0, "2400:4/4" },
        { "changes in other tracks count", { { { 0, 4, 2 } }, { { 1920, 2, 2 } }, { { 2880, 5, 3 } } }, std::pair { 4, 4 },
          0.0, "1920:2/4 2880:5/8" },
        { "before the first signature a file is in 4/4", { { { 480, 4, 2 } } }, std::pair { 4, 4 }, 480.0 },
        { "a denominator of 2^31 is no int: ignored", { { { 0, 4, 2 } }, { { 0, 4, 31 } } }, std::pair { 4, 4 }, 0.0 },
        { "the power is taken modulo 32", { { { 0, 4, 34 } } }, std::pair { 4, 4 }, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf;
        for (const auto& signatures : c.tracks)
        {
            auto& track = smf.track();
            for (const auto& sig : signatures)
                track.timeSignature (sig.tick, sig.numerator, sig.power);
        }
        const auto reading = read (smf);
        // Asserting here stops the case before `meter` is dereferenced when its presence differs
        // from the expectation.
        ASSERT_EQ (reading.meter.has_value(), c.expected.has_value());
        if (reading.meter.has_value())
        {
            EXPECT_EQ (reading.meter->numerator, c.expected->first);
            EXPECT_EQ (reading.meter->denominator, c.expected->second);
        }
        EXPECT_EQ (reading.barOriginTick, c.barOrigin);
        // Formats each change as "tick:n/d" and joins them with spaces, matching the table's text.
        juce::StringArray changes;
        for (const auto& change : reading.meterChanges)
            changes.add (juce::String (change.tick) + ":" + juce::String (change.meter.numerator) + "/"
                         + juce::String (change.meter.denominator));
        EXPECT_EQ (changes.joinIntoString (" "), c.changes);
    }
}

//== Notes ======================================================================

TEST (MidiImportReading, TheKeySignatureIsTheFilesEarliestValidOne)
{
    struct Signature
    {
        int track;
        juce::uint32 tick;
        std::vector<juce::uint8> bytes; // the event's data after its length
    };
    struct Case
    {
        const char* label;
        std::vector<Signature> signatures;
        std::optional<KeySignature> expected;
    };
    // The first data byte is the count of sharps as a signed byte, so 0xfd is -3 and 0xff is -1;
    // the second is the mode, with 1 meaning minor. An entry out of range, such as 8 sharps, is
    // skipped, so the valid one at tick 960 is taken.
    const Case cases[] = {
        { "none", {}, std::nullopt },
        { "three flats, minor", { { 0, 0, { 0xfd, 1 } } }, KeySignature { -3, true } },
        { "the earliest of two tracks", { { 1, 0, { 4, 0 } }, { 0, 480, { 0xff, 0 } } }, KeySignature { 4, false } },
        { "at one tick, the first track's", { { 1, 0, { 2, 0 } }, { 0, 0, { 0xfe, 1 } } }, KeySignature { -2, true } },
        { "eight sharps is no signature", { { 0, 0, { 8, 0 } }, { 0, 960, { 1, 0 } } }, KeySignature { 1, false } },
        { "a mode other than 0 or 1 is no signature", { { 0, 0, { 0, 2 } } }, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf;
        // Each call to smf.track() adds a track, so these two lines create tracks 0 and 1, which
        // the signatures below index.
        smf.track().note (0, 480, 60);
        smf.track().note (0, 480, 64);
        for (const auto& signature : c.signatures)
        {
            // Writes the meta event by hand (0xff 0x59 and then a length byte) so that
            // out-of-range data reaches the reader as given.
            std::vector<juce::uint8> event { 0xff, 0x59, (juce::uint8) signature.bytes.size() };
            event.insert (event.end(), signature.bytes.begin(), signature.bytes.end());
            smf.tracks[(size_t) signature.track].event (signature.tick, event);
        }
        const auto reading = read (smf);
        // Checks parsing first, so that a refused file is not mistaken for a file without a
        // signature.
        ASSERT_TRUE (reading.parsed);
        ASSERT_EQ (reading.keySignature.has_value(), c.expected.has_value());
        if (c.expected.has_value())
        {
            EXPECT_EQ (reading.keySignature->sharps, c.expected->sharps);
            EXPECT_EQ (reading.keySignature->minor, c.expected->minor);
        }
    }
}

TEST (MidiImportReading, PairsNotesPerTrackAndChannel)
{
    struct Case
    {
        const char* label;
        std::function<void (SmfFile&)> build;
        std::vector<Note> expected;
    };
    // Notes are listed in the order they pair: a note is emitted when its note-off arrives, and
    // notes still open at the track's end follow in ascending number. In the kick case, the two
    // channel 10 notes close before channel 2's note-off at 1920.
    const Case cases[] = {
        { "plain notes in pairing order",
          [] (SmfFile& f) { f.track().note (0, 480, 60).note (480, 960, 64); },
          { { 60, 0, 480 }, { 64, 480, 960 } } },
        { "a note-on of velocity 0 ends the note",
          [] (SmfFile& f) { f.track().noteOn (0, 60).noteOn (240, 60, 0); },
          { { 60, 0, 240 } } },
        { "the same note on two channels is two notes (two instruments of a format 0 file)",
          [] (SmfFile& f) { f.track().noteOn (0, 60, 100, 1).noteOn (100, 60, 100, 2).noteOff (200, 60, 1).noteOff (300, 60, 2); },
          { { 60, 0, 200 }, { 60, 100, 300 } } },
        { "a kick on channel 10 does not end a bass note of the same number",
          [] (SmfFile& f) { f.track().noteOn (0, 36, 100, 2).note (0, 60, 36, 100, 10).note (480, 540, 36, 100, 10).noteOff (1920, 36, 2); },
          { { 36, 0, 60 }, { 36, 480, 540 }, { 36, 0, 1920 } } },
        { "struck again on its own channel, a note first ends there",
          [] (SmfFile& f) { f.track().noteOn (0, 60).noteOn (100, 60).noteOff (200, 60); },
          { { 60, 0, 100 }, { 60, 100, 200 } } },
        { "a note-off for a note that is not sounding is ignored",
          [] (SmfFile& f) { f.track().noteOff (0, 62).note (10, 20, 62); },
          { { 62, 10, 20 } } },
        { "notes left open end at the track's end in ascending order",
          [] (SmfFile& f)
          {
              auto& t = f.track();
              t.noteOn (0, 67).noteOn (0, 60).noteOn (0, 64);
              // Moves the track's end to tick 960, which is where the three unreleased notes end.
              t.endTick = 960;
          },
          { { 60, 0, 960 }, { 64, 0, 960 }, { 67, 0, 960 } } },
        { "each track pairs on its own",
          [] (SmfFile& f)
          {
              // The note-off at 100 in the next track does not close this note; it stays open and
              // ends at the file's end, 300.
              f.track().noteOn (0, 60);
              f.track().noteOff (100, 60).note (200, 300, 60);
          },
          { { 60, 0, 300 }, { 60, 200, 300 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf;
        c.build (smf);
        EXPECT_EQ (notesOf (read (smf)), c.expected);
    }
}

// The reading matches note-offs as it goes instead of letting JUCE's reader
// do it; the notes must come out as if JUCE had (note-offs inserted where a
// note is struck again on its channel).
TEST (MidiImportReading, PairsAsJuceMatchedNoteOffsWould)
{
    SmfFile smf;
    auto& a = smf.track();
    // Channel 1 strikes 60 at 0, 20 and 40 while channel 2's 60 sounds from 10 to 30, so matching
    // has to keep the channels apart and close each re-strike on its own channel.
    a.noteOn (0, 60, 90, 1).noteOn (10, 60, 90, 2).noteOn (20, 60, 90, 1).noteOff (30, 60, 2).noteOn (40, 60, 90, 1);
    a.noteOff (50, 60, 1).noteOn (50, 62, 80, 3).noteOn (60, 62, 80, 3).noteOn (70, 62, 80, 3).noteOff (80, 62, 3);
    // A controller between notes, then 64 struck twice at one tick with a single release: the
    // order JUCE's inserted note-offs give to same-tick events decides this case.
    a.event (85, { 0xb0, 62, 10 }).noteOn (90, 64).noteOn (90, 64).noteOff (95, 64);
    auto& b = smf.track();
    // Channel 4's 60 is struck twice and never released, so it has to stay open until the file's
    // end.
    b.noteOn (5, 60, 70, 4).noteOn (15, 60, 70, 5).noteOn (25, 60, 70, 4).noteOff (100, 60, 5);

    // Reference: JUCE's reader with matching note-offs, paired naively per channel.
    std::vector<Note> expected;
    juce::MidiFile midi;
    const auto bytes = smf.bytes();
    // With `false` the stream reads `bytes` in place rather than copying it, so `bytes` must
    // outlive the stream.
    juce::MemoryInputStream stream (bytes, false);
    ASSERT_TRUE (midi.readFrom (stream));
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        // Open flags and start times per channel and note for the naive pairing, reset for each
        // track.
        std::array<std::array<bool, 128>, 16> open {};
        std::array<std::array<double, 128>, 16> start {};
        for (const auto* e : *midi.getTrack (t))
        {
            const auto& m = e->message;
            // getChannel counts from 1, so subtracting 1 gives indexes 0 to 15.
            const auto channel = (size_t) m.getChannel() - 1;
            const auto n = (size_t) m.getNoteNumber();
            if (m.isNoteOn())
            {
                open[channel][n] = true;
                start[channel][n] = m.getTimeStamp();
            }
            else if (m.isNoteOff() && open[channel][n])
            {
                expected.push_back ({ (int) n, start[channel][n], m.getTimeStamp() });
                open[channel][n] = false;
            }
        }
        // Notes still open at a track's end close at the file's last timestamp, which matches the
        // wholeFile mode that read() uses.
        for (size_t channel = 0; channel < 16; ++channel)
            for (size_t n = 0; n < 128; ++n)
                if (open[channel][n])
                    expected.push_back ({ (int) n, start[channel][n], midi.getLastTimestamp() });
    }

    EXPECT_EQ (notesOf (read (smf)), expected);
}

TEST (MidiImportReading, HangingNotesEndAtTheTracksReadSoFarInTheDialogAndAtTheFileEndInTheRun)
{
    SmfFile smf;
    auto& first = smf.track();
    first.noteOn (0, 60).note (0, 480, 64);
    // The first track ends at 960 and the second runs to 3840, which is where the two modes
    // diverge.
    first.endTick = 960;
    smf.track().note (0, 3840, 48);

    const auto dialog = read (smf, OpenNotesEnd::tracksReadSoFar);
    const auto run = read (smf, OpenNotesEnd::wholeFile);
    // In dialog mode the unreleased 60 ends at 960, where its own track ended; in the run it lasts
    // to the file's end at 3840. In both, the closed 64 is listed before it.
    EXPECT_EQ (notesOf (dialog), (std::vector<Note> { { 64, 0, 480 }, { 60, 0, 960 }, { 48, 0, 3840 } }));
    EXPECT_EQ (notesOf (run), (std::vector<Note> { { 64, 0, 480 }, { 60, 0, 3840 }, { 48, 0, 3840 } }));
    // endTick and the note times cover the whole file even in dialog mode.
    EXPECT_EQ (dialog.endTick, 3840.0);
    EXPECT_EQ (dialog.firstNoteOn, 0.0);
    EXPECT_EQ (dialog.lastNoteOff, 3840.0);
}

TEST (MidiImportReading, KeepsTheResolutionEndVelocitiesAndFirstAndLastNoteTimes)
{
    // A resolution of 96 ticks per quarter, so ticksPerQuarter has to come from the header and not
    // from a default of 480.
    SmfFile smf (96);
    auto& track = smf.track();
    track.note (192, 288, 60, 77).note (200, 400, 67, 12);
    track.endTick = 500;

    const auto reading = read (smf);
    EXPECT_TRUE (reading.parsed);
    EXPECT_EQ (reading.ticksPerQuarter, 96);
    // endTick is 500, taken from the track's end, while lastNoteOff is 400, taken from the latest
    // note end.
    EXPECT_EQ (reading.endTick, 500.0);
    EXPECT_EQ (reading.firstNoteOn, 192.0);
    EXPECT_EQ (reading.lastNoteOff, 400.0);
    ASSERT_EQ (reading.notes.size(), 2u);
    EXPECT_EQ (reading.notes[0].velocity, 77);
    EXPECT_EQ (reading.notes[1].velocity, 12);
}

//== Files that cannot be used ==================================================

TEST (MidiImportReading, FilesThatCannotBeReadLeaveTheStartingValues)
{
    SmfFile valid;
    valid.track().tempoBpm (0, 90).note (0, 480, 60);
    // Cutting off the last 5 bytes leaves the final track chunk shorter than its declared length.
    auto truncated = valid.bytes();
    truncated.setSize (truncated.getSize() - 5);

    struct Case
    {
        const char* label;
        juce::File file;
    };
    // Every case must keep the starting values: parsed false, 0 ticks per quarter, endTick 0, 120
    // BPM, no notes, and -1 for firstNoteOn.
    const Case cases[] = {
        { "missing", juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("absent.mid") },
        { "a text file", SmfFile::writeBytes ("notes.mid", juce::MemoryBlock ("just some text", 14)) },
        { "truncated", SmfFile::writeBytes ("truncated.mid", truncated) },
        { "empty", SmfFile::writeBytes ("empty.mid", {}) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto reading = readMidiForImport (c.file, OpenNotesEnd::wholeFile);
        EXPECT_FALSE (reading.parsed);
        EXPECT_EQ (reading.ticksPerQuarter, 0);
        EXPECT_EQ (reading.endTick, 0.0);
        EXPECT_EQ (reading.tempo, 120.0f);
        EXPECT_TRUE (reading.notes.empty());
        EXPECT_EQ (reading.firstNoteOn, -1.0);
    }
}

/** A file of the given header and raw track bodies, each in its MTrk chunk. */
juce::MemoryBlock rawSmf (int format, int division, std::initializer_list<std::vector<juce::uint8>> bodies,
                          int declaredTracks = -1)
{
    // The header chunk's length is always written as 6, followed by the format, track count and
    // division as big-endian 16-bit values. `declaredTracks` lets the header claim a different
    // count from the bodies given.
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian ((short) format);
    out.writeShortBigEndian ((short) (declaredTracks >= 0 ? declaredTracks : (int) bodies.size()));
    // A division such as 0xe728 is cast to short and keeps its high bit set, which marks SMPTE
    // timing.
    out.writeShortBigEndian ((short) division);
    for (const auto& body : bodies)
    {
        out.write ("MTrk", 4);
        out.writeIntBigEndian ((int) body.size());
        out.write (body.data(), body.size());
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    // Concatenates the blocks in order, so a header, a foreign chunk and track chunks can be put
    // together from separate pieces.
    juce::MemoryBlock all;
    for (const auto& part : parts)
        all.append (part.getData(), part.getSize());
    return all;
}

juce::MemoryBlock bytesOf (std::vector<juce::uint8> bytes)
{
    return { bytes.data(), bytes.size() };
}

// "MThd" (4 bytes) plus a 4-byte length plus 6 bytes of header data.
constexpr size_t kHeaderChunkBytes = 14;

/** The chunks after the header chunk. */
juce::MemoryBlock chunksOf (const juce::MemoryBlock& file)
{
    // Assumes a 6-byte header chunk, which is what rawSmf writes.
    return { static_cast<const char*> (file.getData()) + kHeaderChunkBytes, file.getSize() - kHeaderChunkBytes };
}

/** The file with its first track chunk's length grown by `extra`. */
juce::MemoryBlock withFirstTrackLonger (juce::MemoryBlock file, int extra)
{
    // Points at the 4-byte big-endian length that follows "MTrk" in the first track chunk.
    auto* length = static_cast<juce::uint8*> (file.getData()) + kHeaderChunkBytes + 4;
    const auto grown = (int) juce::ByteOrder::bigEndianInt (length) + extra;
    for (int i = 0; i < 4; ++i)
        length[i] = (juce::uint8) (grown >> (24 - 8 * i));
    return file;
}

// Track bodies share this ending: a C major triad struck at tick 0 (the
// first note with its status, the others by running status), all released
// at 480 (0x83 0x60), then the end of the track.
std::vector<juce::uint8> withTriad (std::vector<juce::uint8> before)
{
    // The delta 0x83 0x60 is (3 × 128) + 0x60 = 480. Notes 0x3c, 0x40 and 0x43 are 60, 64 and 67,
    // each at velocity 0x64 = 100, and the second and third note-offs reuse status 0x80.
    const juce::uint8 triad[] { 0x00, 0x90, 0x3c, 0x64, 0x00, 0x40, 0x64, 0x00, 0x43, 0x64,
                                0x83, 0x60, 0x80, 0x3c, 0x00, 0x00, 0x40, 0x00, 0x00, 0x43, 0x00,
                                0x00, 0xff, 0x2f, 0x00 };
    // The caller's bytes come first, so a prefix event comes before the triad in the track.
    before.insert (before.end(), std::begin (triad), std::end (triad));
    return before;
}

// Like Note but with the velocity as well, so the tests of 7-bit data bytes can check it.
struct Heard
{
    int note;
    double start, end;
    int velocity;
    bool operator== (const Heard& o) const { return note == o.note && start == o.start && end == o.end && velocity == o.velocity; }
};

std::ostream& operator<< (std::ostream& out, const Heard& n)
{
    return out << "(" << n.note << ", " << n.start << ", " << n.end << ", v" << n.velocity << ")";
}

TEST (MidiImportReading, ReadsTheFileFormatItselfAndRefusesAFileThatBreaksIt)
{
    // The notes each readable case expects: the three triad notes from 0 to 480 at velocity 100,
    // in the order of their note-offs.
    const std::vector<Heard> triad { { 60, 0, 480, 100 }, { 64, 0, 480, 100 }, { 67, 0, 480, 100 } };
    const std::vector<Heard> refused {};

    // `parsed` and the notes heard are checked together, so a refused file must also yield no
    // notes.
    struct Case
    {
        const char* label;
        juce::MemoryBlock file;
        bool parsed;
        // In the 7-bit case, 90 3c c8 strikes 60 at 0x48 = 72, 90 c0 64 strikes 64 at 100, and 90
        // 40 80 at delta 16 has velocity 0 and releases 64. So 64 is listed first, and 60 closes
        // at the track's end at 16.
        std::vector<Heard> expected;
    };
    // The F7 escape of length 3 skips 90 30 40, and the sysex of length 5 skips five bytes
    // including its closing F7, so neither is read as a note. In the meta case, status 0x90
    // carries across the text event, so 3c 00 at delta 0x10 = 16 releases 60. The delta 80 80 80
    // 80 00 takes five bytes, where the file format allows at most four.
    const Case cases[] = {
        // Escapes and sysex: skipped by their length, whatever bytes they hold.
        { "an F7 escape before the triad", rawSmf (0, 480, { withTriad ({ 0x00, 0xf7, 0x03, 0x90, 0x30, 0x40 }) }), true, triad },
        { "a sysex holding note-on bytes", rawSmf (0, 480, { withTriad ({ 0x00, 0xf0, 0x05, 0x90, 0x30, 0x40, 0x01, 0xf7 }) }), true, triad },
        { "a sysex split into an F0 and an F7 packet",
          rawSmf (0, 480, { withTriad ({ 0x00, 0xf0, 0x02, 0x43, 0x12, 0x00, 0xf7, 0x02, 0x00, 0xf7 }) }), true, triad },
        { "a sysex longer than its track", rawSmf (0, 480, { { 0x00, 0xf0, 0x40, 0x01, 0x02 } }), false, refused },
        { "a sysex running into the next track",
          rawSmf (1, 480, { { 0x00, 0xf0, 0x0c, 0x01 }, withTriad ({}) }), false, refused },

        // Running status.
        { "running status continues the last note-on", rawSmf (0, 480, { withTriad ({}) }), true, triad },
        { "running status continues across a meta event",
          rawSmf (0, 480, { { 0x00, 0x90, 0x3c, 0x64, 0x00, 0xff, 0x01, 0x01, 0x41, 0x10, 0x3c, 0x00, 0x00, 0xff, 0x2f, 0x00 } }),
          true, { { 60, 0, 16, 100 } } },
        { "a data byte where a track's first status must be", rawSmf (0, 480, { { 0x00, 0x3c, 0x64, 0x00, 0xff, 0x2f, 0x00 } }),
          false, refused },
        { "a data byte after only a meta event",
          rawSmf (0, 480, { { 0x00, 0xff, 0x01, 0x01, 0x41, 0x00, 0x3c, 0x64, 0x00, 0xff, 0x2f, 0x00 } }), false, refused },
        { "a system message no file may hold", rawSmf (0, 480, { withTriad ({ 0x00, 0xf8 }) }), false, refused },
        { "a note-on cut off by the track's end", rawSmf (0, 480, { { 0x00, 0x90, 0x3c } }), false, refused },
        { "a delta time with no event after it", rawSmf (1, 480, { withTriad ({}), { 0x00, 0xff, 0x2f, 0x00, 0x10 } }),
          false, refused },
        { "a delta time of five bytes", rawSmf (0, 480, { withTriad ({ 0x80, 0x80, 0x80, 0x80, 0x00, 0xff, 0x01, 0x00 }) }),
          false, refused },

        // Data bytes are 7-bit: a velocity of 0xc8 is 0x48, one of 0x80 is 0 (a release).
        { "velocity and note bytes above 127",
          rawSmf (0, 480, { { 0x00, 0x90, 0x3c, 0xc8, 0x00, 0x90, 0xc0, 0x64, 0x10, 0x90, 0x40, 0x80, 0x00, 0xff, 0x2f, 0x00 } }),
          true, { { 64, 0, 16, 100 }, { 60, 0, 16, 72 } } },

        // Chunk lengths.
        { "a track chunk longer than the file", withFirstTrackLonger (rawSmf (0, 480, { withTriad ({}) }), 1), false, refused },
        { "fewer tracks than the header declares", rawSmf (1, 480, { withTriad ({}) }, 2), false, refused },
        { "a header chunk longer than the file", bytesOf ({ 'M', 'T', 'h', 'd', 0, 0, 0, 0x40, 0, 0, 0, 1, 0x01, 0xe0 }), false, refused },
        { "a chunk of another kind is skipped",
          joined ({ rawSmf (0, 480, {}, 1), bytesOf ({ 'X', 'F', 'I', 'H', 0, 0, 0, 2, 0x4d, 0x54 }),
                    chunksOf (rawSmf (0, 480, { withTriad ({}) })) }),
          true, triad },
        { "bytes after the declared tracks are not read", joined ({ rawSmf (0, 480, { withTriad ({}) }), bytesOf ({ 0x00, 0x01 }) }),
          true, triad },

        // Formats and divisions.
        { "format 2: each pattern from tick 0", rawSmf (2, 480, { withTriad ({}), withTriad ({}) }), true,
          { triad[0], triad[1], triad[2], triad[0], triad[1], triad[2] } },
        { "format 3", rawSmf (3, 480, { withTriad ({}) }), false, refused },
        { "format 0 with two tracks", rawSmf (0, 480, { withTriad ({}), withTriad ({}) }), false, refused },
        { "SMPTE division", rawSmf (0, (short) 0xe728, { withTriad ({}) }), true, triad },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Reads straight from the in-memory block rather than from a written file.
        const auto reading = readMidiForImport (c.file, OpenNotesEnd::wholeFile);
        EXPECT_EQ (reading.parsed, c.parsed);
        std::vector<Heard> heard;
        for (const auto& n : reading.notes)
            heard.push_back ({ n.note, n.start, n.end, n.velocity });
        EXPECT_EQ (heard, c.expected);
    }
}

TEST (MidiImportReading, AFileLargerThanTheLimitIsUnreadable)
{
    SmfFile smf;
    smf.track().note (0, 480, 60);
    const auto file = smf.write ("huge.mid");
    {
        // Sparse: the size is what counts.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // Seeking to kMaxImportFileBytes and writing one byte makes the file exactly one byte over
        // the limit.
        ASSERT_TRUE (out.setPosition (kMaxImportFileBytes));
        out.writeByte (0);
    }
    ASSERT_GT (file.getSize(), kMaxImportFileBytes);
    EXPECT_FALSE (readMidiForImport (file, OpenNotesEnd::wholeFile).parsed);
    // Removes the large file so that it does not remain in the temporary folder.
    file.deleteFile();
}

TEST (MidiImportReading, TimeCodeFilesGiveNoPositiveResolution)
{
    SmfFile smf ((short) 0xe728); // SMPTE: -25 (25 frames per second) in the high byte, 40 subframes
    smf.track().note (0, 480, 60);
    const auto reading = read (smf);
    EXPECT_TRUE (reading.parsed);
    // A division with its high bit set gives no positive number of ticks per quarter, but the note
    // is still read.
    EXPECT_LE (reading.ticksPerQuarter, 0);
    EXPECT_EQ (reading.notes.size(), 1u);
}

TEST (MidiImportReading, HugeDeltaTimesGiveHugeTicksWithoutOverflow)
{
    SmfFile smf;
    auto& track = smf.track();
    track.noteOn (0, 60);
    for (juce::uint32 i = 1; i <= 40; ++i)
        track.event (i * (0x0fffffffu / 8), { 0xb0, 1, 1 }); // about 34 million ticks apart
    track.noteOff (40u * (0x0fffffffu / 8) + 1, 60);

    const auto reading = read (smf);
    EXPECT_TRUE (reading.parsed);
    EXPECT_GT (reading.endTick, 1.0e9);
    ASSERT_EQ (reading.notes.size(), 1u);
    // The single note must end at exactly that large tick, which is also the file's end.
    EXPECT_EQ (reading.notes[0].end, reading.endTick);
}

//== Starting key and meter =====================================================

TEST (MidiImportReading, ImportsStartFromTheKeyOverrideOrTheDetectedKeyAndTheDocumentsMeter)
{
    AppState state;
    state.progression = { Chord ("D", "min", {}, {}), Chord ("G", "7", {}, {}), Chord ("C", "maj7", {}, {}) };
    // With no override, the starting key is the key detected from the document's progression.
    EXPECT_EQ (startingImportKey (state).displayName(), MusicTheory::detectKey (state.progression).displayName());

    // An override takes priority over the detected key.
    state.keyOverride = KeyInfo { "Eb", "minor", 1.0 };
    EXPECT_EQ (startingImportKey (state).displayName(), "Eb minor");

    struct Case
    {
        int num, den, expectedNum, expectedDen;
    };
    // A numerator or denominator of 0 falls back to 4/4; a valid meter such as 7/8 or 6/8 is kept
    // as it is.
    const Case cases[] = { { 0, 0, 4, 4 }, { 7, 8, 7, 8 }, { 3, 0, 4, 4 }, { 0, 4, 4, 4 }, { 6, 8, 6, 8 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.num) + "/" + juce::String (c.den));
        state.meterNum = c.num;
        state.meterDen = c.den;
        const auto meter = startingImportMeter (state);
        EXPECT_EQ (meter.numerator, c.expectedNum);
        EXPECT_EQ (meter.denominator, c.expectedDen);
    }
}

TEST (MidiImportReading, AMelodysKeyHearsItsLastNoteAsHome)
{
    // A tune in C that circles D, G and A before it comes home to C: by its
    // notes alone it reads as G major.
    constexpr int ticks = 480;
    std::vector<ImportedNote> notes;
    double tick = 0.0;
    for (const auto& [note, quarters] : std::initializer_list<std::pair<int, double>> {
             { 69, 1 }, { 74, 1 }, { 74, 1 }, { 69, 2 }, { 62, 2 }, { 67, 2 }, { 67, 1 }, { 60, 1 }, { 62, 2 },
             { 72, 1 }, { 74, 1 }, { 76, 2 }, { 67, 1 }, { 69, 1 }, { 72, 4 } })
    {
        // Places the notes end to end at velocity 90, with the last two fields set to 0.
        notes.push_back ({ note, tick, tick + quarters * ticks, 90, 0, 0 });
        tick += quarters * ticks;
    }
    // No key signature is passed, so the result rests on the notes alone.
    ASSERT_TRUE (keyOfNotes (notes, ticks).has_value());
    EXPECT_EQ (keyOfNotes (notes, ticks)->displayName(), "C major");
}

TEST (MidiImportReading, FloatsCompareAsJuce8sApproximatelyEqualDoes)
{
    EXPECT_TRUE (approximatelyEqualFloat (120.0f, 120.0f));
    // The next float above 120 counts as equal, while 120.001 does not.
    EXPECT_TRUE (approximatelyEqualFloat (120.0f, std::nextafter (120.0f, 200.0f)));
    EXPECT_FALSE (approximatelyEqualFloat (120.0f, 120.001f));
    // Near zero, the smallest denormal counts as equal to 0 but 1e-30 does not.
    EXPECT_TRUE (approximatelyEqualFloat (0.0f, std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE (approximatelyEqualFloat (0.0f, 1.0e-30f));
}

} // namespace
} // namespace sorvane
