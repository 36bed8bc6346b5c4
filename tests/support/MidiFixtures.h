#pragma once

// Standard MIDI Files built byte by byte for the import tests: any division,
// tempo and meter events or none, notes on any channel, hanging notes,
// truncated files and huge delta times. Written raw (not through JUCE's
// writer), so a test can also build what JUCE would never write.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace sorvane::test
{

class SmfTrack
{
public:
    /** Any event at an absolute tick; equal ticks keep the order of adding. */
    SmfTrack& event (juce::uint32 tick, std::vector<juce::uint8> bytes)
    {
        events.push_back ({ tick, std::move (bytes), (int) events.size() });
        return *this;
    }

    SmfTrack& noteOn (juce::uint32 tick, int note, int velocity = 100, int channel = 1)
    {
        return event (tick, { (juce::uint8) (0x90 | (channel - 1)), (juce::uint8) note, (juce::uint8) velocity });
    }

    SmfTrack& noteOff (juce::uint32 tick, int note, int channel = 1)
    {
        return event (tick, { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) note, 0 });
    }

    /** A note from `start` to `end`. */
    SmfTrack& note (juce::uint32 start, juce::uint32 end, int note, int velocity = 100, int channel = 1)
    {
        return noteOn (start, note, velocity, channel).noteOff (end, note, channel);
    }

    SmfTrack& tempoMicroseconds (juce::uint32 tick, juce::uint32 microsecondsPerQuarter)
    {
        return event (tick, { 0xff, 0x51, 0x03, (juce::uint8) (microsecondsPerQuarter >> 16),
                              (juce::uint8) (microsecondsPerQuarter >> 8), (juce::uint8) microsecondsPerQuarter });
    }

    /** A program change on `channel` (1..16). */
    SmfTrack& program (juce::uint32 tick, int number, int channel = 1)
    {
        return event (tick, { (juce::uint8) (0xc0 | (channel - 1)), (juce::uint8) number });
    }

    SmfTrack& tempoBpm (juce::uint32 tick, double bpm) { return tempoMicroseconds (tick, (juce::uint32) (60000000.0 / bpm)); }

    /** Denominator as the power of two the file stores (2 for quarters, 3 for eighths). */
    SmfTrack& timeSignature (juce::uint32 tick, int numerator, int denominatorPower)
    {
        return event (tick, { 0xff, 0x58, 0x04, (juce::uint8) numerator, (juce::uint8) denominatorPower, 24, 8 });
    }

    /** A key signature: sharps (negative for flats), then major or minor. */
    SmfTrack& keySignature (juce::uint32 tick, int sharps, bool minor)
    {
        return event (tick, { 0xff, 0x59, 0x02, (juce::uint8) (juce::int8) sharps, (juce::uint8) (minor ? 1 : 0) });
    }

    /** The track chunk: events by tick, then the end-of-track event at `endTick`
        (or right after the last event). */
    juce::MemoryBlock chunk (std::int64_t endTick = -1) const
    {
        auto sorted = events;
        std::stable_sort (sorted.begin(), sorted.end(), [] (const Event& a, const Event& b) { return a.tick < b.tick; });

        juce::MemoryOutputStream body;
        juce::uint32 last = 0;
        for (const auto& e : sorted)
        {
            writeVarLen (body, e.tick - last);
            last = e.tick;
            body.write (e.bytes.data(), e.bytes.size());
        }
        const juce::uint32 end = endTick >= 0 ? (juce::uint32) std::max<std::int64_t> (endTick, last) : last;
        writeVarLen (body, end - last);
        const juce::uint8 endOfTrack[] { 0xff, 0x2f, 0x00 };
        body.write (endOfTrack, sizeof (endOfTrack));

        juce::MemoryOutputStream out;
        out.write ("MTrk", 4);
        out.writeIntBigEndian ((int) body.getDataSize());
        out.write (body.getData(), body.getDataSize());
        return out.getMemoryBlock();
    }

    std::int64_t endTick = -1; // where the end-of-track event goes; -1: after the last event

    static void writeVarLen (juce::OutputStream& out, juce::uint32 value)
    {
        juce::uint8 bytes[5];
        int count = 0;
        bytes[count++] = (juce::uint8) (value & 0x7f);
        while ((value >>= 7) != 0)
            bytes[count++] = (juce::uint8) ((value & 0x7f) | 0x80);
        while (count > 0)
            out.writeByte ((char) bytes[--count]);
    }

private:
    struct Event
    {
        juce::uint32 tick;
        std::vector<juce::uint8> bytes;
        int order;
    };
    std::vector<Event> events;
};

class SmfFile
{
public:
    explicit SmfFile (int division = 480) : timeFormat ((short) division) {}

    SmfTrack& track()
    {
        tracks.emplace_back();
        return tracks.back();
    }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        out.write ("MThd", 4);
        out.writeIntBigEndian (6);
        out.writeShortBigEndian ((short) format);
        out.writeShortBigEndian ((short) tracks.size());
        out.writeShortBigEndian (timeFormat);
        for (const auto& t : tracks)
            out << t.chunk (t.endTick);
        return out.getMemoryBlock();
    }

    /** Writes the file into the temporary folder under `name`; returns it. */
    juce::File write (const juce::String& name) const { return writeBytes (name, bytes()); }

    static juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& data)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    short timeFormat;
    int format = 1;              // 0: one track holds every channel, as many DAWs export
    std::deque<SmfTrack> tracks; // references to tracks stay valid as more are added
};

} // namespace sorvane::test
