#pragma once

// The playback engine of one instance. For now it holds the voicing pipeline
// every sounding and exporting path shares: chords to MIDI notes, equal-voice
// thickening, bass doubling, voice leading across a progression and the
// mapping of a recorded rhythmic pattern onto a chord slot.

#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"
#include "engine/HandOverSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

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

    /** Equal-voice mode: adds octave copies of the notes, lowest shift first,
        until there are targetCount notes (or no candidate up to 127 is left).
        Returns the input untouched when it already has targetCount notes. */
    static std::vector<int> thickenVoicing (std::vector<int> notes, int targetCount);

    /** Adds the lowest note again `octaves` octaves lower, unless that would
        go below 0. */
    static std::vector<int> addBassDouble (std::vector<int> notes, int octaves);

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

    /** The pattern's controller events repeated over a slot (beats from the
        slot start), with the sustain pedal released just before the slot ends
        when the pattern leaves it down. */
    static std::vector<PatternCcEvent> applyPatternCcsToSlot (const CapturedPattern& pattern, double slotBeats);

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
        resets the audio-side playback state without sending note-offs.
        Playing and the pending slots are kept, so playback restarts from the
        first chord. */
    void resetAudioState (double newSampleRate);

    // Preview hand-over and preview playback
    double sampleRate = 44100.0;
    HandOverSlot<PreviewRequest> preview;
    std::vector<int> previewNotes;                 // audio
    juce::int64 previewOffSample = -1;             // audio; -1 = none
    juce::int64 sampleClock = 0;                   // audio
    std::vector<MelodyEvent> previewPatternEvents; // audio
    std::vector<int> previewPatternNotes;          // audio
    int previewPatternIndex = 0;                   // audio
    double previewPatternBeat = 0.0;               // audio
    double previewPatternLength = 0.0;             // audio
    bool previewPatternActive = false;             // audio
    PreviewRequest previewWorking;                 // audio; the request last taken

    // Progression hand-over and slot state
    std::atomic<bool> playing { false };
    std::atomic<int> currentIndex { -1 };
    std::vector<Chord> chords;                     // audio
    HandOverSlot<std::vector<Chord>> pendingChords;
    std::vector<int> chordNotes;                   // audio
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
    std::vector<int> melodyNotes;                  // audio
    std::atomic<bool> restartPending { false };

    // Pattern hand-over and pattern slot state
    HandOverSlot<CapturedPattern> pendingPattern;
    CapturedPattern activePattern;                 // audio
    std::atomic<bool> patternEnabled { false };
    std::vector<MelodyEvent> slotPatternEvents;    // audio
    std::vector<int> patternNotes;                 // audio
    int patternEventIndex = 0;                     // audio
    double patternBeat = 0.0;                      // audio
    bool patternSlotActive = false;                // audio
};

} // namespace sorvane
