#pragma once

// The Standard MIDI File writer for a progression, its rhythmic pattern and
// its melody. Chords are voiced exactly as playback voices them.

#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sorvane
{

namespace MidiExport
{
    /** Why a file was not written. */
    enum class Failure
    {
        none,
        nothingToWrite,  // no chords
        tooLong,         // a time no MIDI tick can hold
        noFolder,        // the folder is missing (or is a file)
        targetIsFolder,  // a folder has the file's name
        notWritable,     // no permission to write the file or in its folder
        readOnlyDisk,    // the file system holding the folder is mounted read-only
        writeFailed,     // the data did not reach the disk whole (a full disk)
    };

    /** Why a file or folder that exists cannot be written, from the error
        number a refused write or access check left: readOnlyDisk for EROFS,
        otherwise notWritable. */
    Failure failureForErrorNumber (int errorNumber) noexcept;

    /** Writes a type-1 file at 960 ticks per quarter note: chords on channel 1
        (through the pattern when one with notes is given), the melody on
        channel 2 when given, tempo and time signature. The chords go in one
        track, or with separateTracks in one "Voice N" track per voice,
        highest voice first, after a track of tempo and meter; each voice is
        a line (PlaybackEngine::voicesOfChords) and rests where a chord has
        no note for it. A given melody has a "Melody" track of its own, after
        the first. Every track's name is its first event.

        Returns true only when the whole file is on disk. The file is written
        beside the target and moved over it at the end, so on any failure (an
        empty chord list, a missing folder, a target that is a folder or not
        writable, a short write) the previous file is left exactly as it was,
        and `whyNot`, when given, says why.

        The chords' single track is named "Chords". `keysInForce` holds the key at
        each chord (as AppState::keysInForce gives them): the first goes in
        as the key signature, and each that differs from the one before it
        as a key change where its chord starts; empty writes no key
        signature. Message thread. */
    bool writeProgressionToFile (const juce::File& file,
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
                                 const std::vector<KeyInfo>& keysInForce = {},
                                 Failure* whyNot = nullptr);
} // namespace MidiExport

} // namespace sorvane
