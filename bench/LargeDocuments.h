#pragma once

// Documents of the sizes the interface must stay fast with: a long imported
// progression with key changes, and a large library.

#include "core/document/AppState.h"

namespace sorvane::bench
{

/** The entry, made a copy of its own that may be changed in place. */
inline SavedProgression& editable (LibraryEntry& entry)
{
    auto copy = std::make_shared<SavedProgression> (*entry);
    entry = LibraryEntry (std::shared_ptr<const SavedProgression> (copy));
    return *copy;
}

inline constexpr int kLibraryEntries = 1000;
inline constexpr int kLibraryFolders = 50;

inline Chord makeChord (const char* root, const juce::String& quality, const char* type, const char* numeral)
{
    Chord c (root, quality, {}, {});
    c.type = type;
    c.numeral = numeral;
    return c;
}

/** `length` chords of I vi ii7 V7 over and over (every suggestion category has
    something to offer after V7), each with an id of its own, and
    `keyChanges` key changes spread evenly over them, through the keys of the
    circle of fifths. Replaces the progression and key changes; posts nothing. */
inline void fillLongProgression (AppState& state, int length, int keyChanges = 0)
{
    const Chord cycle[] = {
        makeChord ("C", qual::maj, "diatonic", "I"),
        makeChord ("A", qual::min, "diatonic", "vi"),
        makeChord ("D", qual::min7, "diatonic", "ii7"),
        makeChord ("G", qual::dom7, "diatonic", "V7"),
    };
    state.progression.clear();
    for (int i = 0; i < length; ++i)
    {
        auto chord = cycle[i % 4];
        chord.id = juce::Uuid();
        state.progression.push_back (chord);
    }

    static const char* const keys[] = { "G", "D", "A", "E", "B", "F#", "C#", "F", "Bb", "Eb", "Ab", "Db" };
    state.keyChanges.clear();
    for (int k = 0; k < keyChanges; ++k)
    {
        const auto after = (k + 1) * length / (keyChanges + 1);
        state.keyChanges.push_back ({ state.progression[(size_t) after].id.toString(),
                                      KeyInfo { keys[k % 12], k % 3 == 2 ? "minor" : "major", 1.0 } });
    }
}

/** `entries` saved progressions of four to eight chords in kLibraryFolders
    folders, all open or all `folded`. */
inline SavedLibrary makeLargeLibrary (int entries = kLibraryEntries, bool folded = false)
{
    static const char* const roots[] = { "C", "D", "Eb", "F", "G", "A", "Bb" };
    const juce::String* const qualities[] = { &qual::maj, &qual::min7, &qual::dom7, &qual::maj7, &qual::m7b5 };

    SavedLibrary library;
    for (int f = 0; f < kLibraryFolders; ++f)
        library.folders.push_back ({ "Folder " + juce::String (f), f, folded });

    library.entries.reserve ((size_t) entries);
    for (int i = 0; i < entries; ++i)
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = "Progression " + juce::String (i);
        entry.folder = "Folder " + juce::String (i % kLibraryFolders);
        for (int c = 0; c < 4 + i % 5; ++c)
            entry.chords.emplace_back (roots[(i + c) % 7], *qualities[(i * 3 + c) % 5], juce::StringArray(), juce::String());
        library.entries.push_back (std::move (entry));
    }
    return library;
}

/** makeLargeLibrary as the document's lists. Posts nothing. */
inline void fillLargeLibrary (AppState& state, bool folded = false, int entries = kLibraryEntries)
{
    auto library = makeLargeLibrary (entries, folded);
    state.savedFolders = std::move (library.folders);
    state.savedProgressions = std::move (library.entries);
}

} // namespace sorvane::bench
