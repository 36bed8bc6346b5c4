#include "engine/midifile/MidiExport.h"

#include "engine/playback/PlaybackEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace sorvane
{

namespace
{
constexpr int kTicksPerQuarter = 960;
// Notes end this many ticks early, so a note struck again at the next slot
// is released cleanly before it sounds again.
constexpr double kReleaseLeadTicks = 8.0;
// The tempo meta event holds three bytes of microseconds per quarter note.
constexpr int kMaxMicrosPerQuarter = 0xFFFFFF;
constexpr int kFileBufferBytes = 32768;
constexpr int kTrackNameMeta = 3;

constexpr int kChordChannel = 1;
constexpr int kMelodyChannel = 2;

int clampNote (int note) noexcept { return juce::jlimit (0, 127, note); }

juce::MidiMessage tempoEvent (float bpm)
{
    const double beatsPerMinute = bpm >= 1.0f ? (double) bpm : 1.0; // NaN too
    const auto micros = (int) juce::jlimit (1.0, (double) kMaxMicrosPerQuarter, std::round (60.0e6 / beatsPerMinute));
    const juce::uint8 data[] { 0xff, 0x51, 0x03, (juce::uint8) (micros >> 16), (juce::uint8) (micros >> 8),
                               (juce::uint8) micros };
    return juce::MidiMessage (data, (int) sizeof (data), 0.0);
}

juce::MidiMessage timeSignatureEvent (int numerator, int denominator)
{
    // The denominator is written as a power of two: the next one up for odd
    // meters (6 becomes 8). The loop is bounded for any int.
    int power = 0;
    while (power < 31 && (juce::int64 { 1 } << power) < (juce::int64) denominator)
        ++power;

    // Twenty-four MIDI clocks per metronome click, eight 32nd notes per quarter.
    const juce::uint8 data[] { 0xff, 0x58, 0x04, (juce::uint8) (numerator & 0xff), (juce::uint8) power, 0x18, 0x08 };
    return juce::MidiMessage (data, (int) sizeof (data), 0.0);
}

bool sameKey (const KeyInfo& a, const KeyInfo& b)
{
    return MusicTheory::keySignatureSharps (a) == MusicTheory::keySignatureSharps (b) && (a.mode == "major") == (b.mode == "major");
}

/** A tied chord that sounds exactly like the one before it continues it. */
std::vector<Chord> mergeTies (const std::vector<Chord>& chords)
{
    std::vector<Chord> kept;
    kept.reserve (chords.size());
    for (const auto& chord : chords)
    {
        if (! kept.empty() && chord.tied && chord.root.isNotEmpty() && kept.back().root.isNotEmpty()
            && chord.sameVoicingAs (kept.back()))
        {
            kept.back().duration += chord.duration;
            continue;
        }
        kept.push_back (chord);
    }
    return kept;
}

struct ExportOptions
{
    bool openVoicing = false;
    int velocity = 100;
    const CapturedPattern* pattern = nullptr;
    const std::vector<SavedMelodyEvent>* melody = nullptr;
    const std::vector<KeyInfo>* keys = nullptr;
    bool separateTracks = false;
    int equalVoiceTarget = 0;
    int bassDoubleOctaves = 0;
};

/** Lays the progression out as MIDI sequences with times in ticks. */
class SequenceBuilder
{
public:
    explicit SequenceBuilder (const ExportOptions& optionsIn) : options (optionsIn) {}

    juce::MidiFile build (const std::vector<Chord>& chords, float bpm, int tsNum, int tsDen)
    {
        // A host names each track by the name it finds first. Split, the
        // first track holds only tempo and meter and stays unnamed: hosts
        // read a first track's name as the song's.
        if (! options.separateTracks)
            main.addEvent (juce::MidiMessage::textMetaEvent (kTrackNameMeta, "Chords"));
        main.addEvent (tempoEvent (bpm));
        main.addEvent (timeSignatureEvent (tsNum, tsDen));
        addKeySignatures (chords);

        const auto kept = mergeTies (chords);
        const auto voices = voicesOf (kept);
        double t0 = 0.0;
        for (size_t i = 0; i < kept.size(); ++i)
        {
            const auto& chord = kept[i];
            const double slotBeats = chord.duration;
            if (options.pattern != nullptr)
                addPatternSlot (chord, voices[i], slotBeats, t0);
            else
                addBlockChord (chord, voices[i], slotBeats * kTicksPerQuarter, t0);
            t0 += slotBeats * kTicksPerQuarter;
        }

        // The melody is a part of its own, in a track of its own.
        if (options.melody != nullptr)
            melodyTrack.addEvent (juce::MidiMessage::textMetaEvent (kTrackNameMeta, "Melody"));
        const double endTick = std::max (t0, addMelody());

        juce::MidiFile file;
        file.setTicksPerQuarterNote (kTicksPerQuarter);

        finishTrack (file, main, endTick);
        if (options.melody != nullptr)
            finishTrack (file, melodyTrack, endTick);
        if (! options.separateTracks)
            return file;

        for (int v = (int) voiceTracks.size(); v >= 1; --v)
        {
            auto& track = voiceTracks[(size_t) v - 1];
            for (const auto& cc : collectedCcs)
                track.addEvent (cc);
            finishTrack (file, track, endTick);
        }
        return file;
    }

private:
    /** The key signature at the start and a key change where a chord in
        another key starts; they sit in the tempo track, read before the notes. */
    void addKeySignatures (const std::vector<Chord>& chords)
    {
        if (options.keys == nullptr || options.keys->empty())
            return;

        const auto& keys = *options.keys;
        const KeyInfo* current = nullptr;
        double tick = 0.0;
        for (size_t i = 0; i < chords.size() && i < keys.size(); ++i)
        {
            if (current == nullptr || ! sameKey (*current, keys[i]))
            {
                current = &keys[i];
                main.addEvent (juce::MidiMessage::keySignatureMetaEvent (MusicTheory::keySignatureSharps (*current),
                                                                         current->mode != "major")
                                   .withTimeStamp (tick));
            }
            tick += chords[i].duration * kTicksPerQuarter;
        }
    }

    /** The voice of each note of every kept chord, as the chords' notes are
        voiced for it: split, each voice track is a line. */
    std::vector<std::vector<int>> voicesOf (const std::vector<Chord>& kept) const
    {
        if (! options.separateTracks)
            return std::vector<std::vector<int>> (kept.size());

        std::vector<std::vector<int>> notes;
        notes.reserve (kept.size());
        for (const auto& chord : kept)
            notes.push_back (options.pattern != nullptr ? patternChordNotes (chord) : blockChordNotes (chord));
        return PlaybackEngine::voicesOfChords (notes);
    }

    /** The notes a block chord sounds, ascending. */
    std::vector<int> blockChordNotes (const Chord& chord) const
    {
        auto notes = PlaybackEngine::chordToMidiNotes (chord, options.openVoicing);
        if (options.equalVoiceTarget != 0)
            notes = PlaybackEngine::thickenVoicing (std::move (notes), options.equalVoiceTarget);
        if (options.bassDoubleOctaves > 0)
            notes = PlaybackEngine::addBassDouble (std::move (notes), options.bassDoubleOctaves);
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    /** The chord tones a pattern plays on, ascending, as applyPatternToChord
        numbers them; a doubled bass plays tone 0. */
    std::vector<int> patternChordNotes (const Chord& chord) const
    {
        auto notes = PlaybackEngine::chordToMidiNotes (chord, options.openVoicing);
        std::sort (notes.begin(), notes.end());
        if (! notes.empty() && options.equalVoiceTarget > (int) notes.size())
            notes = PlaybackEngine::thickenVoicing (std::move (notes), options.equalVoiceTarget);
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    /** Voice `index` (0 the lowest), named "Voice " and its number before
        anything else is put in it. */
    juce::MidiMessageSequence& voiceTrack (int index)
    {
        while ((int) voiceTracks.size() <= index)
        {
            voiceTracks.emplace_back();
            voiceTracks.back().addEvent (juce::MidiMessage::textMetaEvent (kTrackNameMeta,
                                                                           "Voice " + juce::String ((int) voiceTracks.size())));
        }
        return voiceTracks[(size_t) index];
    }

    /** Where the chord's note of this position goes: its voice's track when split. */
    juce::MidiMessageSequence& chordTrack (const std::vector<int>& voiceOfNote, int position)
    {
        if (! options.separateTracks)
            return main;
        const bool known = position >= 0 && position < (int) voiceOfNote.size();
        return voiceTrack (known ? voiceOfNote[(size_t) position] : std::max (position, 0));
    }

    void addNote (juce::MidiMessageSequence& track, int note, int velocity, double onTick, double offTick)
    {
        track.addEvent (juce::MidiMessage::noteOn (kChordChannel, clampNote (note), (juce::uint8) clampVelocity (velocity))
                            .withTimeStamp (onTick));
        track.addEvent (juce::MidiMessage::noteOff (kChordChannel, clampNote (note), (juce::uint8) 0)
                            .withTimeStamp (offTick));
    }

    void addPatternSlot (const Chord& chord, const std::vector<int>& voiceOfTone, double slotBeats, double t0)
    {
        const auto events = PlaybackEngine::applyPatternToChord (*options.pattern, chord, slotBeats, options.openVoicing,
                                                                 options.equalVoiceTarget, options.bassDoubleOctaves);
        for (const auto& e : events)
        {
            const double onTick = t0 + e.start * kTicksPerQuarter;
            const double endTick = t0 + (e.start + e.length) * kTicksPerQuarter;
            addNote (chordTrack (voiceOfTone, std::max (e.chordToneIndex, 0)), e.note, e.velocity, onTick,
                     std::max (onTick + 1.0, endTick - kReleaseLeadTicks));
        }

        for (const auto& cc : PlaybackEngine::applyPatternCcsToSlot (*options.pattern, slotBeats))
        {
            const auto message = juce::MidiMessage::controllerEvent (kChordChannel, juce::jlimit (0, 127, cc.num),
                                                                     juce::jlimit (0, 127, cc.value))
                                     .withTimeStamp (t0 + cc.beat * kTicksPerQuarter);
            if (options.separateTracks)
                collectedCcs.push_back (message);
            else
                main.addEvent (message);
        }
    }

    void addBlockChord (const Chord& chord, const std::vector<int>& voiceOfNote, double slotTicks, double t0)
    {
        const auto notes = blockChordNotes (chord);
        const double offTick = std::max (t0 + 1.0, t0 + slotTicks - kReleaseLeadTicks);
        for (size_t i = 0; i < notes.size(); ++i)
            addNote (chordTrack (voiceOfNote, (int) i), notes[i], options.velocity, t0, offTick);
    }

    /** Adds the melody and returns the tick of its last event (0 for none). */
    double addMelody()
    {
        if (options.melody == nullptr)
            return 0.0;

        auto& track = melodyTrack;
        double end = 0.0;
        for (const auto& event : *options.melody)
        {
            const double tick = std::max (event.beat * kTicksPerQuarter, 0.0);
            const int note = clampNote (event.note);
            track.addEvent ((event.on ? juce::MidiMessage::noteOn (kMelodyChannel, note, (juce::uint8) clampVelocity (event.velocity))
                                      : juce::MidiMessage::noteOff (kMelodyChannel, note, (juce::uint8) 0))
                                .withTimeStamp (tick));
            end = std::max (end, tick);
        }
        return end;
    }

    static void finishTrack (juce::MidiFile& file, juce::MidiMessageSequence& track, double endTick)
    {
        track.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (endTick));
        track.sort();
        track.updateMatchedPairs();
        file.addTrack (track);
    }

    const ExportOptions& options;
    juce::MidiMessageSequence main;
    juce::MidiMessageSequence melodyTrack;
    std::vector<juce::MidiMessageSequence> voiceTracks;
    std::vector<juce::MidiMessage> collectedCcs;
};

/** Why an existing file or folder refuses writing: the system says. */
MidiExport::Failure whyNotWritable (const juce::File& fileOrFolder)
{
    const bool refused = ::access (fileOrFolder.getFullPathName().toRawUTF8(), W_OK) != 0;
    return MidiExport::failureForErrorNumber (refused ? errno : EACCES);
}

/** Writes the bytes beside the target and moves them over it only once they
    are complete on disk, so a failed write never damages the old file. */
MidiExport::Failure replaceFileContents (const juce::File& file, const juce::MemoryBlock& data)
{
    using Failure = MidiExport::Failure;
    if (file.isDirectory())
        return Failure::targetIsFolder;
    if (! file.getParentDirectory().isDirectory())
        return Failure::noFolder;
    if (file.existsAsFile() && ! file.hasWriteAccess())
        return whyNotWritable (file);

    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile(), kFileBufferBytes);
        if (out.failedToOpen())
            return whyNotWritable (file.getParentDirectory());

        out.setPosition (0);
        out.truncate();
        out.write (data.getData(), data.getSize());
        // flush() reports neither a short write nor a full disk through its
        // result, so the status is checked and the size compared afterwards.
        out.flush();
        if (out.getStatus().failed())
            return Failure::writeFailed;
    }

    if (temp.getFile().getSize() != (juce::int64) data.getSize())
        return Failure::writeFailed;

    return temp.getFile().replaceFileIn (file) ? Failure::none : whyNotWritable (file.getParentDirectory());
}

/** Whether every time in the progression and the melody can be written as a
    MIDI tick. A delta time holds at most 28 bits, and a length that is not a
    number has no tick at all: such a file would be corrupt, so none is written. */
bool fitsInAMidiFile (const std::vector<Chord>& chords, const std::vector<SavedMelodyEvent>* melody)
{
    constexpr double kMaxTick = 0x0FFFFFFF;

    double end = 0.0;
    for (const auto& chord : chords)
    {
        if (! std::isfinite (chord.duration))
            return false;
        end += std::max (0.0, (double) chord.duration) * kTicksPerQuarter;
    }

    if (melody != nullptr)
        for (const auto& e : *melody)
            if (! std::isfinite (e.beat) || std::abs (e.beat) * kTicksPerQuarter > kMaxTick)
                return false;

    return end <= kMaxTick;
}
} // namespace

MidiExport::Failure MidiExport::failureForErrorNumber (int errorNumber) noexcept
{
    return errorNumber == EROFS ? Failure::readOnlyDisk : Failure::notWritable;
}

bool MidiExport::writeProgressionToFile (const juce::File& file,
                                         const std::vector<Chord>& chords,
                                         float bpm,
                                         bool openVoicing,
                                         int velocity,
                                         const CapturedPattern* pattern,
                                         const std::vector<SavedMelodyEvent>* melody,
                                         int tsNum,
                                         int tsDen,
                                         bool separateTracks,
                                         bool equalVoices,
                                         int bassDoubleOctaves,
                                         const std::vector<KeyInfo>& keysInForce,
                                         Failure* whyNot)
{
    const auto report = [whyNot] (Failure reason)
    {
        if (whyNot != nullptr)
            *whyNot = reason;
        return reason == Failure::none;
    };

    if (chords.empty())
        return report (Failure::nothingToWrite);
    if (! fitsInAMidiFile (chords, melody))
        return report (Failure::tooLong);

    ExportOptions options;
    options.openVoicing = openVoicing;
    options.velocity = clampVelocity (velocity);
    options.pattern = pattern != nullptr && ! pattern->notes.empty() ? pattern : nullptr;
    options.melody = melody;
    options.keys = &keysInForce;
    options.separateTracks = separateTracks;
    options.equalVoiceTarget = equalVoices ? PlaybackEngine::equalVoiceTargetFor (chords, openVoicing) : 0;
    options.bassDoubleOctaves = bassDoubleOctaves;

    const auto midiFile = SequenceBuilder (options).build (chords, bpm, tsNum, tsDen);

    juce::MemoryOutputStream bytes;
    if (! midiFile.writeTo (bytes, 1))
        return report (Failure::writeFailed);

    return report (replaceFileContents (file, bytes.getMemoryBlock()));
}

} // namespace sorvane
