// A process that shares the library file with others, for the race tests
// (tests/core/document/library-races):
//   LibrarySaver seed <entries>          writes a library of that many entries of four to eight chords
//   LibrarySaver save <tag> <count>      saves <count> entries "<tag> <i>" one after another, printing
//                                        "saved <tag> <i>" once each is in the file (with the time from the
//                                        call to the renamed file, and resident memory); exits 2 at a failed save
//   LibrarySaver check                   reads the names on standard input and exits 1 when one is not
//                                        in the library, or when the library reads as damaged
// The library is the one under $HOME, as the program's.

#include "core/document/AppState.h"
#include "core/document/LibraryFile.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <string>

namespace
{
using namespace sorvane;

std::vector<Chord> chordsFor (int i)
{
    static const char* const roots[] = { "C", "D", "E", "F", "G", "A", "B" };
    constexpr int kFewest = 4, kMore = 5; // four to eight chords
    std::vector<Chord> chords;
    for (int c = 0; c < kFewest + i % kMore; ++c)
        chords.emplace_back (roots[(i + c) % 7], c % 2 == 0 ? "maj7" : "min7", juce::StringArray(), juce::String());
    return chords;
}

long residentMiB()
{
    juce::StringArray fields;
    fields.addTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
    constexpr long kPagesPerMiB = 256; // 4 KiB pages
    return fields.size() > 1 ? (long) fields[1].getLargeIntValue() / kPagesPerMiB : 0;
}

int seed (int entries)
{
    SavedLibrary library;
    library.folders.push_back ({ "Default", 0, false });
    for (int i = 0; i < entries; ++i)
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = "Seed " + juce::String (i);
        entry.folder = "Default";
        entry.chords = chordsFor (i);
        library.entries.push_back (std::move (entry));
    }
    const auto file = AppState::savedProgressionsFile();
    const LibraryFile::Lock lock (file);
    return LibraryFile::writeAtomically (file, library) ? 0 : 1;
}

int save (const juce::String& tag, int count)
{
    AppState state;
    for (int i = 0; i < count; ++i)
    {
        state.progression = chordsFor (i);
        const auto name = tag + " " + juce::String (i);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        state.saveCurrentAs (name, "Races");
        state.finishLibraryWork();
        const auto took = juce::Time::getMillisecondCounterHiRes() - started;
        if (state.pendingToastIsError)
        {
            std::cout << "failed " << name << " (" << state.pendingToast << ")" << std::endl;
            return 2;
        }
        std::cout << "saved " << name << "\t" << juce::roundToInt (took) << " ms, resident " << residentMiB() << " MiB" << std::endl;
    }
    return 0;
}

int check()
{
    const auto read = LibraryFile::read (AppState::savedProgressionsFile());
    if (read.state != LibraryFile::FileState::usable || read.damaged)
    {
        std::cout << "the library reads as damaged or unusable" << std::endl;
        return 1;
    }
    juce::StringArray names;
    for (const auto& entry : read.library.entries)
        names.add (entry->name);

    int missing = 0, wanted = 0;
    for (std::string line; std::getline (std::cin, line);)
    {
        if (line.empty())
            continue;
        ++wanted;
        if (! names.contains (juce::String (line)))
        {
            std::cout << "missing: " << line << std::endl;
            ++missing;
        }
    }
    std::cout << wanted << " looked for, " << missing << " missing, " << read.library.entries.size() << " entries" << std::endl;
    return missing == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String mode = argc > 1 ? argv[1] : "";
    if (mode == "seed" && argc == 3)
        return seed (juce::String (argv[2]).getIntValue());
    if (mode == "save" && argc == 4)
        return save (argv[2], juce::String (argv[3]).getIntValue());
    if (mode == "check")
        return check();
    std::cerr << "usage: LibrarySaver seed <entries> | save <tag> <count> | check" << std::endl;
    return 64;
}
