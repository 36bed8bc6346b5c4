#include "ui/MidiImportReading.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <cmath>
#include <limits>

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
constexpr int kFirstNonDataByte = 128; // MIDI data bytes are 0..127
constexpr int kTempoBytes = 3;         // microseconds per quarter, most significant first
constexpr int kTimeSignatureBytes = 2; // numerator, then the denominator as a power of two
constexpr int kDenominatorShiftMask = 31;

const juce::MidiMessage* firstMetaEvent (const juce::MidiMessageSequence& track, bool (juce::MidiMessage::*isKind)() const noexcept)
{
    for (const auto* holder : track)
        if ((holder->message.*isKind)())
            return &holder->message;
    return nullptr;
}

/** Tracks in order; while the tempo is still the default, each track's
    first tempo event alone may set it. */
float readTempo (const juce::MidiFile& midi)
{
    float tempo = kDefaultTempo;
    for (int t = 0; t < midi.getNumTracks() && approximatelyEqualFloat (tempo, kDefaultTempo); ++t)
    {
        const auto* event = firstMetaEvent (*midi.getTrack (t), &juce::MidiMessage::isTempoMetaEvent);
        if (event == nullptr || event->getMetaEventLength() < kTempoBytes)
            continue;

        const auto* d = event->getMetaEventData();
        const auto microseconds = ((juce::uint32) d[0] << 16) | ((juce::uint32) d[1] << 8) | (juce::uint32) d[2];
        const double secondsPerQuarter = microseconds / kMicrosecondsPerSecond;
        if (secondsPerQuarter > 0.0)
            tempo = juce::jlimit (kMinTempo, kMaxTempo, (float) (kSecondsPerMinute / secondsPerQuarter));
    }
    return tempo;
}

/** Every track's first time signature; the last valid one wins. */
std::optional<TimeSignature> readMeter (const juce::MidiFile& midi)
{
    std::optional<TimeSignature> meter;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto* event = firstMetaEvent (*midi.getTrack (t), &juce::MidiMessage::isTimeSignatureMetaEvent);
        if (event == nullptr || event->getMetaEventLength() < kTimeSignatureBytes)
            continue;

        const auto* d = event->getMetaEventData();
        const int numerator = d[0];
        // Shifted in 64 bits: a denominator of 2^31 is not a positive int and is refused.
        const juce::int64 denominator = juce::int64 (1) << (d[1] & kDenominatorShiftMask);
        if (numerator != 0 && denominator <= std::numeric_limits<int>::max())
            meter = TimeSignature { numerator, (int) denominator };
    }
    return meter;
}

double lastEventTime (const juce::MidiMessageSequence& track)
{
    return track.getNumEvents() > 0 ? track.getEndTime() : 0.0;
}

/** Pairs the notes of one track. JUCE's own note-off matching (per channel,
    run when a file is read with matching note-offs) would insert a note-off
    where a note is struck again on its channel before its release; it is
    followed here as the events come, which keeps the reading linear in the
    file's size. */
class TrackPairing
{
public:
    TrackPairing (MidiImportReading& readingIn) : reading (readingIn) {}

    void run (const juce::MidiMessageSequence& track, double closeTime)
    {
        for (const auto* holder : track)
            take (holder->message);

        for (int n = 0; n < kNoteCount; ++n)
            if (open[(size_t) n])
                close (n, closeTime);
    }

private:
    void take (const juce::MidiMessage& message)
    {
        const auto* raw = message.getRawData();
        const int size = message.getRawDataSize();
        if (size < 3 || raw[1] >= kFirstNonDataByte)
            return;

        const int kind = raw[0] & 0xf0;
        const int channel = raw[0] & 0x0f;
        const int note = raw[1];
        const int velocity = raw[2];
        const bool noteOn = kind == 0x90 && velocity > 0;
        const bool noteOff = kind == 0x80 || (kind == 0x90 && velocity == 0);

        if (noteOn)
        {
            auto& struck = struckOnChannel[(size_t) note];
            if (struck[(size_t) channel] && open[(size_t) note])
                close (note, message.getTimeStamp());
            struck[(size_t) channel] = true;

            open[(size_t) note] = true;
            starts[(size_t) note] = message.getTimeStamp();
            velocities[(size_t) note] = velocity;
            if (reading.firstNoteOn < 0.0 || reading.firstNoteOn > message.getTimeStamp())
                reading.firstNoteOn = message.getTimeStamp();
        }
        else if (noteOff)
        {
            struckOnChannel[(size_t) note][(size_t) channel] = false;
            if (open[(size_t) note])
                close (note, message.getTimeStamp());
        }
    }

    void close (int note, double time)
    {
        reading.notes.push_back ({ note, starts[(size_t) note], time, velocities[(size_t) note] });
        reading.lastNoteOff = juce::jmax (reading.lastNoteOff, time);
        open[(size_t) note] = false;
    }

    MidiImportReading& reading;
    std::array<bool, kNoteCount> open {};
    std::array<double, kNoteCount> starts {};
    std::array<int, kNoteCount> velocities {};
    std::array<std::bitset<kChannelCount>, kNoteCount> struckOnChannel {}; // note-on last seen, per channel
};

MidiImportReading readParsed (const juce::MidiFile& midi, OpenNotesEnd openNotesEnd)
{
    MidiImportReading reading;
    reading.parsed = true;
    reading.ticksPerQuarter = midi.getTimeFormat();

    for (int t = 0; t < midi.getNumTracks(); ++t)
        reading.endTick = juce::jmax (reading.endTick, lastEventTime (*midi.getTrack (t)));

    reading.tempo = readTempo (midi);
    reading.meter = readMeter (midi);

    double endSoFar = 0.0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto& track = *midi.getTrack (t);
        endSoFar = juce::jmax (endSoFar, lastEventTime (track));
        TrackPairing (reading).run (track, openNotesEnd == OpenNotesEnd::wholeFile ? reading.endTick : endSoFar);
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

    juce::MemoryInputStream stream (data, false);
    juce::MidiFile midi;
    // Note-offs are matched while pairing (TrackPairing), not by the reader.
    if (! midi.readFrom (stream, false))
        return {};
    return readParsed (midi, openNotesEnd);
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

TimeSignature startingImportMeter (const AppState& state)
{
    if (state.meterNum >= 1 && state.meterDen >= 1)
        return { state.meterNum, state.meterDen };
    return {};
}

} // namespace sorvane
