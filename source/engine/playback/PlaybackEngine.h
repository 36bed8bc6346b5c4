#pragma once

// The playback engine of one instance: the voicing pipeline every sounding and
// exporting path shares (chords to MIDI notes, equal-voice thickening, bass
// doubling, voice leading, patterns mapped onto chord slots), and the playback
// state that the message thread hands to the audio thread.

#include "core/document/PatternRecords.h"
#include "core/midi/Velocity.h"
#include "core/theory/MusicTheory.h"
#include "engine/playback/HandOverSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace sorvane
{

/** One pattern note placed in a chord slot. */
struct AppliedPatternEvent
{
    double start = 0.0;     // beats from the start of the slot
    double length = 0.0;    // beats
    int note = 0;           // MIDI note, not clamped
    int velocity = 0;       // copied from the pattern, not clamped
    int chordToneIndex = 0; // tone it plays in the ascending chord notes; the export's voice track
};

/** Working storage for placing a pattern on a chord slot. Reserved for one
    pattern (reserveFor), it lets the audio thread render that pattern onto
    any chord without allocating; other callers let it grow. */
struct PatternScratch
{
    /** The earliest recorded note of one voice (the first in list order on a tie). */
    struct VoiceStart
    {
        int voice = 0;
        double start = 0.0;
        int velocity = 0;
        int midi = 0;
    };

    std::vector<int> chordNotes;         // the chord's notes, ascending
    std::vector<VoiceStart> voiceStarts; // ascending voices
    std::vector<int> noteSlots;          // for each pattern note, its entry in voiceStarts
    std::vector<char> sounded;           // per voice start: spoke in the current repetition
    std::vector<int> borrowedVoice;      // per chord tone, the voice whose rhythm it follows
    std::vector<char> borrows;           // per chord tone: follows a played voice
    std::vector<char> used;              // per chord tone: a played voice sits on it
    std::vector<AppliedPatternEvent> events;
    std::vector<size_t> borrowedEvents;
    std::array<int, 128> bucketFirst {}, bucketLast {}; // duplicate search, per note bucket
    std::vector<int> nextInBucket;

    std::vector<AppliedPatternEvent> result; // applyPatternToChordInto's output
    std::vector<PatternCcEvent> ccs;         // for applyPatternCcsToSlotInto's output

    /** Message thread: reserves room for rendering `pattern` onto any chord. */
    void reserveFor (const CapturedPattern& pattern);
};

/** A pattern with the storage to render it, as the audio thread holds it:
    built and reserved on the message thread, then handed over whole. */
struct PlayablePattern
{
    PlayablePattern() = default;
    explicit PlayablePattern (CapturedPattern p) : pattern (std::move (p)) { scratch.reserveFor (pattern); }

    CapturedPattern pattern;
    PatternScratch scratch;
};

/** The notes one part of playback has switched on and not yet off, counted
    per MIDI note so a note struck twice needs two note-offs. Fixed size:
    safe on the audio thread. Notes outside 0..127 are never sent and so
    never counted. */
class SoundingNotes
{
public:
    void add (int note) noexcept
    {
        if (note >= 0 && note < 128 && counts[(size_t) note] < 0xffff)
            ++counts[(size_t) note], ++total;
    }

    /** Forgets one strike of the note, if any. */
    void removeOne (int note) noexcept
    {
        if (note >= 0 && note < 128 && counts[(size_t) note] > 0)
            --counts[(size_t) note], --total;
    }

    /** Adds every strike counted in other. */
    void addAll (const SoundingNotes& other) noexcept
    {
        for (int note = 0; note < 128; ++note)
            for (int k = 0; k < other.counts[(size_t) note]; ++k)
                add (note);
    }

    bool empty() const noexcept { return total == 0; }
    int size() const noexcept { return total; }
    int count (int note) const noexcept { return note >= 0 && note < 128 ? counts[(size_t) note] : 0; }

    /** Calls fn (note) once per strike, lowest note first. */
    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        for (int note = 0; note < 128 && total > 0; ++note)
            for (int k = 0; k < counts[(size_t) note]; ++k)
                fn (note);
    }

    void clear() noexcept
    {
        counts.fill (0);
        total = 0;
    }

private:
    std::array<juce::uint16, 128> counts {};
    int total = 0;
};

class PlaybackEngine
{
public:
    //-- Chord voicing ----------------------------------------------------------
    // Pure and lock-free: the audio thread calls these at chord-slot
    // boundaries, the message thread for previews, voice leading and export.
    // They allocate their results. MIDI notes are plain ints (60 = middle C)
    // and are never clamped here; whoever writes MIDI clamps.

    /** The chord's notes: its stored voicing unchanged when it has one; none
        for a chord with no root, bass or upper root; otherwise the close (or,
        with openVoicing, open) voicing with inversion, slash bass, upper
        triad, the "Hyb" register shift and the octave applied. */
    static std::vector<int> chordToMidiNotes (const Chord& chord, bool openVoicing);

    /** The notes a computed voicing, thickened and bass-doubled, can reach:
        storage of this capacity never grows on the audio thread. */
    static constexpr int kVoicedNotesCapacity = 512;

    /** chordToMidiNotes into `notes` (replacing its contents). Allocates
        nothing while the notes fit the vector's capacity. */
    static void chordToMidiNotesInto (const Chord& chord, bool openVoicing, std::vector<int>& notes);

    /** Equal-voice mode: adds octave copies of the notes, lowest shift first,
        until there are targetCount notes (or no candidate up to 127 is left).
        Returns the input untouched when it already has targetCount notes. */
    static std::vector<int> thickenVoicing (std::vector<int> notes, int targetCount);
    static void thickenVoicingInPlace (std::vector<int>& notes, int targetCount);

    /** Adds the lowest note again `octaves` octaves lower, unless that would
        go below 0. */
    static std::vector<int> addBassDouble (std::vector<int> notes, int octaves);
    static void addBassDoubleInPlace (std::vector<int>& notes, int octaves);

    /** The equal-voice target of a progression: the largest note count that
        chordToMidiNotes gives for any chord with a root, 0 when there is none. */
    static int equalVoiceTargetFor (const std::vector<Chord>& chords, bool openVoicing);

    //-- Voice leading ----------------------------------------------------------

    /** One voicing per chord, each chosen to move least from the previous
        chord's, with classical rules on top (root position preferred, no
        parallel fifths, the leading tone resolving, Neapolitan and augmented
        sixth handled idiomatically). An empty entry means "keep the default
        voicing": always for the first chord, for slash and upper-structure
        chords, for rests, and for the chord after a rest. Only the key's root
        is read. Message thread; the search is exhaustive per chord. */
    static std::vector<std::vector<int>> computeVoiceLeading (const std::vector<Chord>& chords,
                                                              const KeyInfo& key,
                                                              bool openVoicing,
                                                              int equalVoiceTarget);

    /** Which voice sings each note of a progression's chords, so that every
        voice is a line, as the voicings above lead: `ascendingNotes` holds
        each chord's notes from the lowest (empty for a rest); the result
        holds, for each of them, its voice, 0 being the lowest, out of as
        many voices as the fullest chord has notes. The lowest note is always
        voice 0, the bass. The other notes go to the upper voices in order
        (no voice crosses another), matched as the voicing search matches
        them: each voice takes the note nearest the one it last sang, for the
        smallest total movement. A chord of fewer notes leaves out the voices
        it has least use for (on a tie the lower ones, so the top line goes
        on), and they rest through it; a voice that rested goes on from its
        last note. The voices are set by the first fullest chord and followed
        from it forwards and backwards. */
    static std::vector<std::vector<int>> voicesOfChords (const std::vector<std::vector<int>>& ascendingNotes);

    //-- Pattern application ----------------------------------------------------
    // Pure and lock-free; the audio thread calls them once per chord slot.
    // A pattern counts only when its length is finite and at least 1/16 beat;
    // one slot yields at most kMaxSlotEvents events of each kind and repeats
    // the pattern at most kMaxSlotEvents times, which bounds the work the
    // audio thread does at a slot boundary.

    static constexpr int kMaxSlotEvents = 4096;

    /** The pattern's notes re-voiced onto the chord and repeated over a slot
        of slotBeats, in generation order. The voicing options are those of
        plain chords (0 = off for the last two). */
    static std::vector<AppliedPatternEvent> applyPatternToChord (const CapturedPattern& pattern,
                                                                 const Chord& chord,
                                                                 double slotBeats,
                                                                 bool openVoicing,
                                                                 int equalVoiceTarget,
                                                                 int bassDoubleOctaves);

    /** applyPatternToChord into scratch.result, working in the scratch's
        storage: allocates nothing when the scratch is reserved for the pattern. */
    static void applyPatternToChordInto (const CapturedPattern& pattern,
                                         const Chord& chord,
                                         double slotBeats,
                                         bool openVoicing,
                                         int equalVoiceTarget,
                                         int bassDoubleOctaves,
                                         PatternScratch& scratch);

    /** The pattern's controller events repeated over a slot (beats from the
        slot start), with the sustain pedal released just before the slot ends
        when the pattern leaves it down. */
    static std::vector<PatternCcEvent> applyPatternCcsToSlot (const CapturedPattern& pattern, double slotBeats);

    /** applyPatternCcsToSlot into `ccs` (replacing its contents); at most
        kMaxSlotEvents + 1 events. */
    static void applyPatternCcsToSlotInto (const CapturedPattern& pattern, double slotBeats,
                                           std::vector<PatternCcEvent>& ccs);

    //==========================================================================
    // Playback state shared by the message thread and the audio thread.
    // Values change hands through HandOverSlot (message side builds, audio side
    // swaps in at its hand-over point); options and flags are atomics;
    // members marked "audio" are touched by the audio callback only.

    /** One timed MIDI event of a melody, a pattern slot or a preview. */
    struct MelodyEvent
    {
        double time = 0.0; // beats from the start of the sequence it belongs to
        juce::MidiMessage message;
    };

    /** One chord audition: a block chord of `notes`, or a pattern preview when
        `events` is not empty and `lengthBeats` is above 0. */
    struct PreviewRequest
    {
        std::vector<int> notes;
        int velocity = 0; // 0: the chord velocity when the preview starts
        std::vector<MelodyEvent> events;
        double lengthBeats = 0.0;

        bool isPatternPreview() const noexcept { return ! events.empty() && lengthBeats > 0.0; }
    };

    /** Appends the channel-1 MIDI of placed pattern events to `out`: for
        each event a note-on at its start (note clamped to 0..127, velocity
        scaleVelocity (velocity) clamped to 1..127) and a note-off at its end,
        then each controller event (number and value clamped to 0..127).
        Allocates nothing while `out` has room. */
    template <typename ScaleVelocity>
    static void appendPatternMessages (const std::vector<AppliedPatternEvent>& placed,
                                       const std::vector<PatternCcEvent>& ccs,
                                       ScaleVelocity&& scaleVelocity,
                                       std::vector<MelodyEvent>& out)
    {
        for (const auto& e : placed)
        {
            const int note = juce::jlimit (0, 127, e.note);
            const int velocity = clampVelocity ((int) scaleVelocity (e.velocity));
            out.push_back ({ e.start, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) });
            out.push_back ({ e.start + e.length, juce::MidiMessage::noteOff (1, note, (juce::uint8) 0) });
        }

        for (const auto& cc : ccs)
            out.push_back ({ cc.beat, juce::MidiMessage::controllerEvent (1, juce::jlimit (0, 127, cc.num),
                                                                          juce::jlimit (0, 127, cc.value)) });
    }

    /** Sorts events by time; at equal times note-offs go first (a note
        ending where the same note starts again is released before it strikes),
        then controllers, then note-ons, each by note or controller number. */
    static void sortByTime (std::vector<MelodyEvent>& events) noexcept;

    /** Message thread: hands one chord audition to the audio thread. With
        applyVoicingOptions, equal voices and bass doubling apply as in the
        progression. In pattern mode the preview takes the pattern's average
        loudness. */
    void queueChordPreview (const Chord& chord, bool applyVoicingOptions);

    /** Message thread: plays `chords` from the first chord, or stops playback
        when the list is empty. */
    void startProgression (std::vector<Chord> chords);

    /** Message thread: stops playback; the audio thread releases what sounds. */
    void stop() noexcept;

    /** Message thread: the progression for the next chord slot (edits during playback). */
    void queueChords (std::vector<Chord> chords);

    /** Any thread but the audio thread: the last melody handed over. */
    std::vector<MelodyEvent> getMelodyEvents() const;

    /** Message thread: replaces the melody (sorted by time here); the audio
        thread takes it when the progression next restarts. */
    void setMelody (std::vector<MelodyEvent> events);

    /** Message thread: the pattern last handed over (the one playing when
        none waits). */
    CapturedPattern currentPattern() const;

    /** Message thread: hands over a pattern; pattern mode follows whether it
        has notes. */
    void setPendingPattern (CapturedPattern pattern);

    /** Message or host thread, while the audio callback is not running:
        resets the audio-side playback state and reserves its working storage.
        Notes still sounding are not released here: they move to the release
        lists, which the next block sends first. Playing and the pending slots
        are kept, so playback restarts from the first chord. */
    void resetAudioState (double newSampleRate);

    /** Events one pattern slot or pattern preview can hold: a note-on and a
        note-off per placed note, plus the controller events. */
    static constexpr int kMaxSlotMessages = 3 * kMaxSlotEvents + 1;

    // Preview hand-over and preview playback
    double sampleRate = 44100.0;
    HandOverSlot<PreviewRequest> preview;
    std::vector<int> previewNotes;                 // audio; the block-chord preview sounding
    juce::int64 previewOffSample = -1;             // audio; -1 = none
    juce::int64 sampleClock = 0;                   // audio
    std::vector<MelodyEvent> previewPatternEvents; // audio
    SoundingNotes previewPatternNotes;             // audio
    int previewPatternIndex = 0;                   // audio
    double previewPatternBeat = 0.0;               // audio
    double previewPatternLength = 0.0;             // audio
    bool previewPatternActive = false;             // audio
    PreviewRequest previewWorking;                 // audio; the request last taken from the message thread
    PreviewRequest keyTriggerPreview;              // audio; built by the key trigger in this block
    bool keyTriggerPreviewPending = false;         // audio; keyTriggerPreview waits for the preview stage

    // Progression hand-over and slot state
    std::atomic<bool> playing { false };
    std::atomic<int> currentIndex { -1 };
    std::vector<Chord> chords;                     // audio
    HandOverSlot<std::vector<Chord>> pendingChords;
    std::vector<int> chordNotes;                   // audio; the block chord of the current slot
    double samplesToNextSlot = 0.0;                // audio
    bool inRest = false;                           // audio

    // Options, read by the audio thread at slot boundaries and previews
    std::atomic<bool> hostSync { false };
    std::atomic<bool> openVoicing { false };
    std::atomic<int> equalVoiceTarget { 0 };
    std::atomic<int> bassDoubleOctaves { 0 };
    std::atomic<int> chordVelocity { 100 };
    std::atomic<int> melodyVelocity { 100 };

    // Melody hand-over and melody position
    std::vector<MelodyEvent> melody;               // audio
    HandOverSlot<std::vector<MelodyEvent>> pendingMelody;
    int melodyIndex = 0;                           // audio
    double melodyBeat = 0.0;                       // audio
    SoundingNotes melodyNotes;                     // audio; released at a rest, a restart or a stop
    std::atomic<bool> restartPending { false };

    // Pattern hand-over and pattern slot state
    HandOverSlot<PlayablePattern> pendingPattern;
    PlayablePattern activePattern;                 // audio
    std::atomic<bool> patternEnabled { false };
    std::vector<MelodyEvent> slotPatternEvents;    // audio
    SoundingNotes patternNotes;                    // audio
    int patternEventIndex = 0;                     // audio
    double patternBeat = 0.0;                      // audio
    bool patternSlotActive = false;                // audio

    // Notes left sounding when the audio state was reset, per MIDI channel
    // (1 and 2): the next block sends their note-offs before anything else.
    SoundingNotes releaseOnChannel1, releaseOnChannel2; // audio
};

} // namespace sorvane
