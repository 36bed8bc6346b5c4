#pragma once

// The records the document keeps besides its chords: key changes between
// chords, and the entries and folders of the saved-progression library.

#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"

#include <optional>
#include <vector>

namespace sorvane
{

/** A key change placed after a chord; the new key applies from the next chord on. */
struct KeyChange
{
    juce::String afterChordId; // the chord's id as juce::Uuid::toString gives it (32 hex digits)
    KeyInfo key;
};

/** One library entry: a named progression with everything loading it restores. */
struct SavedProgression
{
    juce::String id;     // a juce::Uuid as text
    juce::String name;
    juce::String folder; // the stored spelling of an existing folder once loaded
    std::vector<Chord> chords;
    float bpm = 0.0f;    // 0 = no tempo stored
    CapturedPattern pattern;
    std::vector<SavedMelodyEvent> melody;
    std::optional<KeyInfo> key;
    std::vector<KeyChange> keyChanges;
    int meterNum = 0, meterDen = 0; // 0/0 = free meter
    bool equalVoices = false;
    bool dupBass = false;
    int dupBassOct = 1;
    bool openVoicingEnabled = false;
    bool voiceLeading = false;
};

/** One library folder. */
struct SavedFolder
{
    juce::String name;      // trimmed, never empty
    int color = 0;          // index into the folder colour table: the folder count when it was made
    bool collapsed = false;
};

/** A library's two lists together: what the library file holds, or an
    instance's copy of it. */
struct SavedLibrary
{
    std::vector<SavedProgression> entries; // in file order
    std::vector<SavedFolder> folders;      // in file order
};

} // namespace sorvane
