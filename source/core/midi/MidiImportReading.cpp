#include "core/midi/MidiImportReading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace sorvane
{

namespace
{
constexpr float kDefaultTempo = 120.0f;
constexpr float kMinTempo = 20.0f, kMaxTempo = 300.0f;
constexpr double kMicrosecondsPerSecond = 1000000.0;
constexpr double kSecondsPerMinute = 60.0;

constexpr int kNoteCount = 128;
constexpr int kChannelCount = 16;
constexpr juce::uint8 kDataMask = 0x7f;
constexpr juce::uint8 kFirstStatusByte = 0x80;
constexpr juce::uint8 kFirstSystemByte = 0xf0;
constexpr juce::uint8 kSysex = 0xf0, kSysexEscape = 0xf7, kMetaEvent = 0xff;
constexpr juce::uint8 kNoteOff = 0x80, kNoteOn = 0x90, kProgramChange = 0xc0, kChannelPressure = 0xd0;
constexpr juce::uint8 kTempoMeta = 0x51, kTimeSignatureMeta = 0x58;
constexpr juce::uint32 kTempoBytes = 3;         // microseconds per quarter, most significant first
constexpr juce::uint32 kTimeSignatureBytes = 4; // numerator, denominator as a power of two, two clock values
constexpr int kDenominatorShiftMask = 31;

constexpr int kMaxVarLenBytes = 4; // 0x0fffffff at most
constexpr juce::uint32 kHeaderBytes = 6;
constexpr int kMaxFormat = 2;
constexpr int kRiffWordsSearched = 8; // where an RMID wrapper may put the MThd chunk

constexpr juce::uint32 chunkId (const char (&id)[5])
{
    return ((juce::uint32) (juce::uint8) id[0] << 24) | ((juce::uint32) (juce::uint8) id[1] << 16)
         | ((juce::uint32) (juce::uint8) id[2] << 8) | (juce::uint32) (juce::uint8) id[3];
}

/** Reads bytes in order and never past its end: every read says whether
    the bytes were there. */
class ByteReader
{
public:
    ByteReader (const juce::uint8* start, size_t count) : data (start), size (count) {}

    bool atEnd() const noexcept { return position == size; }
    size_t remaining() const noexcept { return size - position; }

    bool byte (juce::uint8& out) noexcept
    {
        if (atEnd())
            return false;
        out = data[position++];
        return true;
    }

    bool bigEndian (int bytes, juce::uint32& out) noexcept
    {
        out = 0;
        for (int i = 0; i < bytes; ++i)
        {
            juce::uint8 b = 0;
            if (! byte (b))
                return false;
            out = (out << 8) | b;
        }
        return true;
    }

    /** A variable-length quantity of at most four bytes. */
    bool varLen (juce::uint32& out) noexcept
    {
        out = 0;
        for (int i = 0; i < kMaxVarLenBytes; ++i)
        {
            juce::uint8 b = 0;
            if (! byte (b))
                return false;
            out = (out << 7) | (b & kDataMask);
            if ((b & kFirstStatusByte) == 0)
                return true;
        }
        return false;
    }

    /** The next `count` bytes as a reader of their own, skipped here. */
    bool take (size_t count, ByteReader& out) noexcept
    {
        if (count > remaining())
            return false;
        out = ByteReader (count > 0 ? data + position : nullptr, count);
        position += count;
        return true;
    }

    bool skip (size_t count) noexcept
    {
        if (count > remaining())
            return false;
        position += count;
        return true;
    }

private:
    const juce::uint8* data;
    size_t size;
    size_t position = 0;
};

/** A note-on or note-off of a track, its data bytes within 0..127. */
struct NoteEvent
{
    double tick;
    bool on; // a note-on of a velocity above 0; anything else ends the note
    juce::uint8 channel, note, velocity;
};

struct TimeSignatureEvent
{
    double tick;
    int numerator, power;
};

/** What the import uses of a track. */
struct TrackContent
{
    std::vector<NoteEvent> notes;               // by tick; at one tick note-offs come first
    double end = 0.0;                           // the last event's tick
    std::optional<juce::uint32> firstTempo;     // microseconds per quarter; 0 when too short to hold them
    std::vector<TimeSignatureEvent> timeSignatures; // numerator, denominator's power of two, by tick
};

struct SmfContent
{
    int timeFormat = 0;
    std::vector<TrackContent> tracks;
};

/** One MTrk chunk's events, or nothing when they break the format: a
    length or a message running past the chunk, a data byte with no status
    to continue, or a system message that has no place in a file. Running
    status continues the last channel message's status, across meta and
    sysex events as lenient writers expect. */
std::optional<TrackContent> readTrack (ByteReader in)
{
    TrackContent content;
    double tick = 0.0;
    juce::uint8 runningStatus = 0;

    while (! in.atEnd())
    {
        juce::uint32 delta = 0;
        juce::uint8 status = 0;
        if (! in.varLen (delta) || ! in.byte (status))
            return std::nullopt;
        tick += delta;

        if (status == kMetaEvent)
        {
            juce::uint8 type = 0;
            juce::uint32 length = 0;
            ByteReader body (nullptr, 0);
            if (! in.byte (type) || ! in.varLen (length) || ! in.take (length, body))
                return std::nullopt;

            if (type == kTempoMeta && ! content.firstTempo.has_value())
            {
                juce::uint32 microseconds = 0;
                content.firstTempo = length >= kTempoBytes && body.bigEndian ((int) kTempoBytes, microseconds) ? microseconds : 0;
            }
            else if (type == kTimeSignatureMeta && length == kTimeSignatureBytes)
            {
                juce::uint8 numerator = 0, power = 0;
                body.byte (numerator);
                body.byte (power);
                content.timeSignatures.push_back ({ tick, numerator, power });
            }
        }
        else if (status == kSysex || status == kSysexEscape)
        {
            // Sysex and escaped bytes alike: a length, then bytes nobody here needs.
            juce::uint32 length = 0;
            if (! in.varLen (length) || ! in.skip (length))
                return std::nullopt;
        }
        else if (status >= kFirstSystemByte)
        {
            return std::nullopt;
        }
        else
        {
            juce::uint8 first = 0;
            if (status < kFirstStatusByte)
            {
                if (runningStatus == 0)
                    return std::nullopt;
                first = status;
                status = runningStatus;
            }
            else if (! in.byte (first))
            {
                return std::nullopt;
            }
            runningStatus = status;

            const int kind = status & 0xf0;
            juce::uint8 second = 0;
            if (kind != kProgramChange && kind != kChannelPressure && ! in.byte (second))
                return std::nullopt;

            if (kind == kNoteOn || kind == kNoteOff)
            {
                const auto note = (juce::uint8) (first & kDataMask);
                const auto velocity = (juce::uint8) (second & kDataMask);
                content.notes.push_back ({ tick, kind == kNoteOn && velocity > 0, (juce::uint8) (status & 0x0f), note, velocity });
            }
        }
        content.end = tick;
    }

    // Ticks only grow, so this orders a tick's note-offs before its note-ons
    // and keeps the file's order otherwise.
    std::stable_sort (content.notes.begin(), content.notes.end(), [] (const NoteEvent& a, const NoteEvent& b)
                      { return a.tick < b.tick || (a.tick == b.tick && ! a.on && b.on); });
    return content;
}

/** The header and the declared number of MTrk chunks, each read whole;
    chunks of other kinds are skipped, and whatever follows the last track
    is not read. Nothing when the file breaks the format anywhere. */
std::optional<SmfContent> readSmf (const juce::uint8* data, size_t size)
{
    ByteReader in (data, size);
    juce::uint32 id = 0;
    if (! in.bigEndian (4, id))
        return std::nullopt;
    for (int word = 0; id == chunkId ("RIFF") && word < kRiffWordsSearched; ++word)
        if (in.bigEndian (4, id) && id == chunkId ("MThd"))
            break;

    juce::uint32 headerLength = 0, format = 0, trackCount = 0, division = 0;
    ByteReader header (nullptr, 0);
    if (id != chunkId ("MThd") || ! in.bigEndian (4, headerLength) || headerLength < kHeaderBytes
        || ! in.take (headerLength, header))
        return std::nullopt;
    header.bigEndian (2, format);
    header.bigEndian (2, trackCount);
    header.bigEndian (2, division);
    if (format > kMaxFormat || (format == 0 && trackCount != 1))
        return std::nullopt;

    SmfContent smf;
    smf.timeFormat = (juce::int16) division;
    while (smf.tracks.size() < trackCount)
    {
        juce::uint32 length = 0;
        ByteReader chunk (nullptr, 0);
        if (! in.bigEndian (4, id) || ! in.bigEndian (4, length) || ! in.take (length, chunk))
            return std::nullopt;
        if (id != chunkId ("MTrk"))
            continue;

        auto track = readTrack (chunk);
        if (! track.has_value())
            return std::nullopt;
        smf.tracks.push_back (std::move (*track));
    }
    return smf;
}

/** Tracks in order; while the tempo is still the default, each track's
    first tempo event alone may set it. */
float readTempo (const SmfContent& smf)
{
    float tempo = kDefaultTempo;
    for (size_t t = 0; t < smf.tracks.size() && approximatelyEqualFloat (tempo, kDefaultTempo); ++t)
    {
        const auto& microseconds = smf.tracks[t].firstTempo;
        if (! microseconds.has_value())
            continue;

        const double secondsPerQuarter = *microseconds / kMicrosecondsPerSecond;
        if (secondsPerQuarter > 0.0)
            tempo = juce::jlimit (kMinTempo, kMaxTempo, (float) (kSecondsPerMinute / secondsPerQuarter));
    }
    return tempo;
}

/** The valid time signatures of all tracks by tick; at one tick the last
    track's wins. */
std::vector<std::pair<double, TimeSignature>> meterMap (const SmfContent& smf)
{
    std::vector<std::pair<double, TimeSignature>> map;
    for (const auto& track : smf.tracks)
        for (const auto& event : track.timeSignatures)
        {
            // Shifted in 64 bits: a denominator of 2^31 is not a positive int and is refused.
            const juce::int64 denominator = juce::int64 (1) << (event.power & kDenominatorShiftMask);
            if (event.numerator != 0 && denominator <= std::numeric_limits<int>::max())
                map.push_back ({ event.tick, TimeSignature { event.numerator, (int) denominator } });
        }

    std::stable_sort (map.begin(), map.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, TimeSignature>> latest;
    for (const auto& entry : map)
    {
        if (! latest.empty() && latest.back().first == entry.first)
            latest.back() = entry;
        else
            latest.push_back (entry);
    }
    return latest;
}

/** The meter in force from the first full bar, and where that bar begins.
    Before the first time signature a file is in 4/4. A first meter that
    lasts at most one bar and is shorter than the next one's bar is a
    pickup: notation programs write an upbeat as its own short bar. */
void readMeter (const SmfContent& smf, MidiImportReading& reading)
{
    const auto map = meterMap (smf);
    if (map.empty() || smf.timeFormat <= 0)
    {
        if (! map.empty())
            reading.meter = map.front().second;
        return;
    }

    const double ticksPerQuarter = smf.timeFormat;
    const auto barTicks = [ticksPerQuarter] (const TimeSignature& m)
    { return quarterNotesPerBar (m.numerator, m.denominator) * ticksPerQuarter; };

    const bool startsAtZero = map.front().first <= 0.0;
    const TimeSignature first = startsAtZero ? map.front().second : TimeSignature {};
    const size_t next = startsAtZero ? 1 : 0;

    size_t later = next;
    reading.meter = startsAtZero ? first : map.front().second;
    reading.barOriginTick = startsAtZero ? 0.0 : map.front().first;
    if (next < map.size())
    {
        const auto& [tick, following] = map[next];
        if (tick > 0.0 && tick <= barTicks (first) && tick < barTicks (following))
        {
            reading.meter = following;
            reading.barOriginTick = tick;
            later = next + 1;
        }
        else if (! startsAtZero)
        {
            later = next + 1;
        }
    }

    // A time signature starts a bar: a later one that changes the meter, or
    // falls between the bar lines of the one before, changes the bars.
    TimeSignature current = *reading.meter;
    double barLine = reading.barOriginTick;
    for (size_t i = later; i < map.size(); ++i)
    {
        const auto& [tick, meter] = map[i];
        if (tick <= reading.barOriginTick)
            continue;
        const double bars = (tick - barLine) / barTicks (current);
        const bool onBarLine = std::abs (bars - std::round (bars)) < 1.0e-9;
        if (meter.numerator == current.numerator && meter.denominator == current.denominator && onBarLine)
            continue;
        reading.meterChanges.push_back ({ tick, meter });
        current = meter;
        barLine = tick;
    }
}

/** Pairs the notes of one track, per channel: several instruments share
    one track in a format 0 file. A note struck again on its channel before
    its release ends the sounding one there first. */
class TrackPairing
{
public:
    TrackPairing (MidiImportReading& readingIn, int trackIndex) : reading (readingIn), track (trackIndex) {}

    void run (const std::vector<NoteEvent>& events, double closeTime)
    {
        for (const auto& event : events)
            take (event);

        for (int channel = 0; channel < kChannelCount; ++channel)
            for (int n = 0; n < kNoteCount; ++n)
                if (keys[index (channel, n)].open)
                    close (channel, n, closeTime);
    }

private:
    struct Key
    {
        bool open = false;
        double start = 0.0;
        int velocity = 0;
    };

    static size_t index (int channel, int note) noexcept { return (size_t) (channel * kNoteCount + note); }

    void take (const NoteEvent& event)
    {
        auto& key = keys[index (event.channel, event.note)];
        if (key.open)
            close (event.channel, event.note, event.tick);
        if (! event.on)
            return;

        key = { true, event.tick, event.velocity };
        if (reading.firstNoteOn < 0.0 || reading.firstNoteOn > event.tick)
            reading.firstNoteOn = event.tick;
    }

    void close (int channel, int note, double time)
    {
        auto& key = keys[index (channel, note)];
        reading.notes.push_back ({ note, key.start, time, key.velocity, channel, track });
        reading.lastNoteOff = juce::jmax (reading.lastNoteOff, time);
        key.open = false;
    }

    MidiImportReading& reading;
    int track;
    std::array<Key, kChannelCount * kNoteCount> keys {};
};

MidiImportReading readContent (const SmfContent& smf, OpenNotesEnd openNotesEnd)
{
    MidiImportReading reading;
    reading.parsed = true;
    reading.ticksPerQuarter = smf.timeFormat;

    for (const auto& track : smf.tracks)
        reading.endTick = juce::jmax (reading.endTick, track.end);

    reading.tempo = readTempo (smf);
    readMeter (smf, reading);

    double endSoFar = 0.0;
    for (size_t t = 0; t < smf.tracks.size(); ++t)
    {
        const auto& track = smf.tracks[t];
        endSoFar = juce::jmax (endSoFar, track.end);
        TrackPairing (reading, (int) t).run (track.notes, openNotesEnd == OpenNotesEnd::wholeFile ? reading.endTick : endSoFar);
    }
    return reading;
}
} // namespace

bool approximatelyEqualFloat (float a, float b) noexcept
{
    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= juce::jmax (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}

MidiImportReading readMidiForImport (const juce::MemoryBlock& data, OpenNotesEnd openNotesEnd)
{
    if (data.getSize() > (size_t) kMaxImportFileBytes)
        return {};

    const auto smf = readSmf (static_cast<const juce::uint8*> (data.getData()), data.getSize());
    if (! smf.has_value())
        return {};
    return readContent (*smf, openNotesEnd);
}

MidiImportReading readMidiForImport (const juce::File& file, OpenNotesEnd openNotesEnd)
{
    if (file.getSize() > kMaxImportFileBytes)
        return {};

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return {};

    // One byte beyond the limit tells a file that grew, or a device that
    // never ends, from one that fits.
    juce::MemoryBlock data;
    stream.readIntoMemoryBlock (data, static_cast<ssize_t> (kMaxImportFileBytes + 1));
    return readMidiForImport (data, openNotesEnd);
}

KeyInfo startingImportKey (const AppState& state)
{
    return state.effectiveKeyAfterIndex (-1);
}

std::optional<KeyInfo> keyOfNotes (const std::vector<ImportedNote>& notes, int ticksPerQuarter, double lastNoteShare)
{
    if (notes.empty() || ticksPerQuarter <= 0)
        return std::nullopt;

    constexpr double halfLifeQuarters = 24.0;
    const double halfLife = halfLifeQuarters * ticksPerQuarter;
    const double first = std::min_element (notes.begin(), notes.end(),
                                           [] (const ImportedNote& a, const ImportedNote& b) { return a.start < b.start; })->start;

    // Each note adds its duration, fading with its distance from the opening:
    // the integral of 2^(-t / halfLife) over the time it sounds.
    std::array<double, 12> weights {};
    bool anyWeight = false;
    for (const auto& note : notes)
    {
        if (isDrumNote (note))
            continue; // drums have no key
        const double start = std::max (0.0, note.start - first), end = std::max (start, note.end - first);
        const double weight = halfLife / std::log (2.0) * (std::exp2 (-start / halfLife) - std::exp2 (-end / halfLife));
        if (! (weight > 0.0) || ! std::isfinite (weight))
            continue;
        weights[(size_t) (note.note % 12 + 12) % 12] += weight;
        anyWeight = true;
    }
    if (! anyWeight)
        return std::nullopt;
    if (lastNoteShare > 0.0)
    {
        const ImportedNote* last = nullptr;
        for (const auto& note : notes)
            if (! isDrumNote (note) && (last == nullptr || note.start >= last->start))
                last = &note;
        double total = 0.0;
        for (const double w : weights)
            total += w;
        if (last != nullptr)
            weights[(size_t) (last->note % 12 + 12) % 12] += lastNoteShare * total;
    }
    return MusicTheory::detectKeyFromPitchClassWeights (weights);
}

KeyInfo startingDetectKey (const AppState& state, const MidiImportReading& reading)
{
    return keyOfNotes (reading.notes, reading.ticksPerQuarter).value_or (startingImportKey (state));
}

TimeSignature startingImportMeter (const AppState& state)
{
    if (state.meterNum >= 1 && state.meterDen >= 1)
        return { state.meterNum, state.meterDen };
    return {};
}

} // namespace sorvane
