#pragma once

// The records the document keeps besides its chords: key changes between
// chords, and the entries and folders of the saved-progression library.

#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"

#include <memory>
#include <optional>
#include <utility>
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

/** A library entry as the lists hold it: never changed once made, and
    shared by every list that holds it (the file as filed, the document's
    lists, the sidebar, the writer), so a library is in memory once however
    many of them hold it. A change makes a new entry (edit). */
class LibraryEntry
{
public:
    LibraryEntry() : shared (none()) {}
    LibraryEntry (SavedProgression entry) : shared (std::make_shared<const SavedProgression> (std::move (entry))) {} // implicit: an entry is made from its value
    explicit LibraryEntry (std::shared_ptr<const SavedProgression> entry) : shared (entry != nullptr ? std::move (entry) : none()) {}

    const SavedProgression& operator*() const noexcept { return *shared; }
    const SavedProgression* operator->() const noexcept { return shared.get(); }
    operator const SavedProgression&() const noexcept { return *shared; } // implicit: read wherever an entry is read

    /** The shared entry itself: what a list hands to another without a copy. */
    const std::shared_ptr<const SavedProgression>& get() const noexcept { return shared; }

    /** Whether both hold the very same entry (then they are equal without looking). */
    bool isSameAs (const LibraryEntry& other) const noexcept { return shared == other.shared; }

    /** Replaces this entry by a copy changed by `change (SavedProgression&)`;
        every other holder keeps the entry as it was. */
    template <typename Change>
    void edit (Change&& change)
    {
        auto copy = *shared;
        change (copy);
        shared = std::make_shared<const SavedProgression> (std::move (copy));
    }

private:
    static const std::shared_ptr<const SavedProgression>& none()
    {
        static const auto empty = std::make_shared<const SavedProgression>();
        return empty;
    }

    std::shared_ptr<const SavedProgression> shared;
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
    std::vector<LibraryEntry> entries; // in file order
    std::vector<SavedFolder> folders;      // in file order
};

} // namespace sorvane
