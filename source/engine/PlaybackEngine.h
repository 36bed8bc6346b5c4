#pragma once

// The playback engine of one instance. For now it holds the voicing pipeline
// every sounding and exporting path shares: chords to MIDI notes, equal-voice
// thickening, bass doubling, voice leading across a progression and the
// mapping of a recorded rhythmic pattern onto a chord slot.

#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"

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
    // one slot yields at most kMaxSlotEvents events of each kind.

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
};

} // namespace sorvane
