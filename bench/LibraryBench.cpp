// The library file by size (1,000 to 100,000 entries in 50 folders): the
// file alone read and written at 100,000 entries of one chord and of four to
// eight (the largest libraries the reader is meant for, about 200 MB); the
// start-up load (wall-clock time: the read runs on the library's thread), the
// program's window opened while its library is read in the background, the
// library landing in that window (the message thread's block when the read is
// done), a plug-in instance made
// while another of the process holds the library, one save, a rename, a
// deletion, a new entry ("Save New") and a fold, as the message thread pays
// for them (at 100,000 entries of both shapes). Saves, deletions
// and folds write in the background: the message thread's CPU time counts
// the action and taking in what was written, not the wait;
// libraryFoldWritten waits for the write and its adoption in wall-clock time. A plug-in instance's state with the library's
// copy, as a host saves it and as a VST3 host asks for it at once (beside
// another instance, and as the process's first); the copy itself.
#include "LargeDocuments.h"
#include "core/document/LibraryFile.h"
#include "core/document/LibraryInProject.h"
#include "engine/support/ProcessorTestSupport.h"
#include "ui/editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace
{
using namespace sorvane;

/** A library file of `entries` entries in the benchmark's home, removed
    afterwards. Entries are as small as in the 17.8 MB file of 100,000
    entries musicians reported (one in four holds a chord). */
struct LibraryOnDisk
{
    /** `fullEntries`: every entry keeps its four to eight chords. */
    explicit LibraryOnDisk (int entries, bool fullEntries = false)
    {
        auto library = bench::makeLargeLibrary (entries);
        for (size_t i = 0; i < library.entries.size() && ! fullEntries; ++i)
            bench::editable (library.entries[i]).chords.resize (i % 4 == 0 ? 1 : 0);

        if (! LibraryFile::writeAtomically (file, library))
            std::abort();
    }

    ~LibraryOnDisk() { file.deleteFile(); }

    const juce::File file = AppState::savedProgressionsFile();
};

int entriesOf (const benchmark::State& state) { return static_cast<int> (state.range (0)); }

/** Entries of four to eight chords ("fullEntries" 1), or one chord in four. */
bool fullEntriesOf (const benchmark::State& state) { return state.range (1) == 1; }

void libraryLoad (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const LibraryOnDisk disk (entriesOf (state));
    std::optional<AppState> document;

    // No other document is open: each one reads the file (on the library's
    // thread, while this one waits for it).
    for (auto _ : state)
    {
        document.emplace();
        benchmark::DoNotOptimize (document->savedProgressions.data());

        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

/** The program's processor as its wrapper makes it: its library is read in the background. */
std::unique_ptr<SorvaneAudioProcessor> programWhileItsLibraryIsRead()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<SorvaneAudioProcessor> (Deliverable::program);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

void programWindowOpened (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const LibraryOnDisk disk (entriesOf (state));
    SorvaneAudioProcessorEditor::installAsProcessorEditor();
    std::unique_ptr<SorvaneAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // The program's start up to its first paint: its processor starts the
    // library's read, its window is built and takes the first change message.
    for (auto _ : state)
    {
        processor = programWhileItsLibraryIsRead();
        editor.reset (processor->createEditor());
        processor->state.dispatchPendingMessages();

        state.PauseTiming();
        editor.reset();
        processor.reset(); // waits for the read
        state.ResumeTiming();
    }

    SorvaneAudioProcessor::setEditorFactory (nullptr);
}

void programLibraryLanded (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const LibraryOnDisk disk (entriesOf (state), fullEntriesOf (state));
    SorvaneAudioProcessorEditor::installAsProcessorEditor();
    std::unique_ptr<SorvaneAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // The message thread's part once the read is done: the library taken in,
    // and the change message that brings it to the window's panels (the
    // wait for the read costs the message thread nothing).
    for (auto _ : state)
    {
        state.PauseTiming();
        processor = programWhileItsLibraryIsRead();
        editor.reset (processor->createEditor());
        processor->state.dispatchPendingMessages();
        state.ResumeTiming();

        processor->state.waitForLibrary();
        processor->state.dispatchPendingMessages();

        state.PauseTiming();
        editor.reset();
        processor.reset();
        state.ResumeTiming();
    }

    SorvaneAudioProcessor::setEditorFactory (nullptr);
}

void libraryInstanceCreated (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const LibraryOnDisk disk (entriesOf (state));
    const AppState first;
    std::optional<SorvaneAudioProcessor> instance;

    for (auto _ : state)
    {
        instance.emplace (Deliverable::plugin);

        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
}

/** A document over the library on disk with its middle entry loaded. */
struct OpenLibrary
{
    explicit OpenLibrary (int entries, bool fullEntries = false) : disk (entries, fullEntries)
    {
        document.emplace();
        middle = document->savedProgressions[document->savedProgressions.size() / 2]->id;
        document->loadSaved (middle);
        document->progression = { Chord ("D", qual::min7, {}, {}) };

        // Every write streams the whole text; the first one is done here.
        document->writeSavedToDisk();
    }

    ~OpenLibrary() { document->finishLibraryWork(); }

    const juce::ScopedJuceInitialiser_GUI juce;
    LibraryOnDisk disk;
    std::optional<AppState> document;
    juce::String middle;
};


void librarySave (benchmark::State& state)
{
    OpenLibrary open (entriesOf (state), fullEntriesOf (state));
    int iteration = 0;

    // The loaded entry with another chord, saved over itself ("Save Existing"),
    // written in the background and taken in again: the message thread's
    // part of both, in its CPU time.
    for (auto _ : state)
    {
        open.document->progression.front().display = iteration++ % 2 == 0 ? "Dm9" : "D7";
        open.document->updateSaved ("Loaded");
        open.document->finishLibraryWork();
    }

    if (open.document->pendingToast != "Loaded updated")
        state.SkipWithError ("the save failed");
}

void librarySaveNew (benchmark::State& state)
{
    OpenLibrary open (entriesOf (state), fullEntriesOf (state));
    auto& document = *open.document;
    int iteration = 0;

    // "Save New" of the progression as an entry of its own, written and
    // taken in again; the entry is deleted untimed, so the library keeps
    // its size.
    for (auto _ : state)
    {
        const auto name = "New " + juce::String (iteration++);
        document.saveCurrentAs (name, "Folder 1");
        document.finishLibraryWork();

        state.PauseTiming();
        if (document.pendingToast != name + " saved")
            state.SkipWithError ("the save failed");
        document.deleteSaved (document.savedProgressions.back()->id);
        document.finishLibraryWork();
        state.ResumeTiming();
    }
}

/** Resident memory of the process, in bytes. */
double residentBytes()
{
    juce::StringArray fields;
    fields.addTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
    return fields.size() > 1 ? fields[1].getDoubleValue() * (double) ::sysconf (_SC_PAGESIZE) : 0.0;
}

void librarySaveToDisk (benchmark::State& state)
{
    OpenLibrary open (entriesOf (state), fullEntriesOf (state));
    auto& document = *open.document;
    int iteration = 0;
    double mostResident = residentBytes();

    // Wall clock from the call of "Save New" to the renamed file, read
    // back by the document; the entry is deleted untimed.
    for (auto _ : state)
    {
        const auto name = "To disk " + juce::String (iteration++);
        document.saveCurrentAs (name, "Folder 1");
        document.finishLibraryWork();

        state.PauseTiming();
        mostResident = std::max (mostResident, residentBytes());
        if (document.pendingToast != name + " saved")
            state.SkipWithError ("the save failed");
        document.deleteSaved (document.savedProgressions.back()->id);
        document.finishLibraryWork();
        mostResident = std::max (mostResident, residentBytes());
        state.ResumeTiming();
    }

    const auto fileBytes = (double) open.disk.file.getSize();
    state.counters["fileMB"] = fileBytes / (1024.0 * 1024.0);
    state.counters["residentMB"] = mostResident / (1024.0 * 1024.0);
    state.counters["residentPerFile"] = mostResident / fileBytes;
}

void libraryRename (benchmark::State& state)
{
    OpenLibrary open (entriesOf (state), fullEntriesOf (state));
    int iteration = 0;

    for (auto _ : state)
    {
        open.document->updateSaved (iteration++ % 2 == 0 ? "Renamed" : "Named");
        open.document->finishLibraryWork();
    }

    if (! open.document->pendingToast.endsWith ("updated"))
        state.SkipWithError ("the rename failed");
}

void libraryDelete (benchmark::State& state)
{
    OpenLibrary open (entriesOf (state), fullEntriesOf (state));
    auto& document = *open.document;

    for (auto _ : state)
    {
        const auto entry = *LibraryFile::findEntry (document.savedProgressions, open.middle);
        document.deleteSaved (open.middle);
        document.finishLibraryWork();

        state.PauseTiming();
        if (document.pendingToast != entry->name + " deleted")
            state.SkipWithError ("the deletion failed");
        document.savedProgressions.push_back (entry);
        document.writeSavedToDisk();
        state.ResumeTiming();
    }
}

void libraryFold (benchmark::State& state)
{
    OpenLibrary open (entriesOf (state), fullEntriesOf (state));
    int iteration = 0;

    for (auto _ : state)
        open.document->setFolderCollapsed ("Folder 0", iteration++ % 2 == 0);
}

void libraryFoldWritten (benchmark::State& state)
{
    OpenLibrary open (entriesOf (state), fullEntriesOf (state));
    int iteration = 0;

    for (auto _ : state)
    {
        open.document->setFolderCollapsed ("Folder 0", iteration++ % 2 == 0);
        open.document->finishLibraryWork();
    }

    if (open.document->hasUnsavedLibraryChanges())
        state.SkipWithError ("the fold was not written");
}

/** 100,000 entries of one chord, or of four to eight ("chords" 1 or 8). */
SavedLibrary libraryOfShape (const benchmark::State& state)
{
    auto library = bench::makeLargeLibrary (entriesOf (state));
    if (state.range (1) == 1)
        for (auto& entry : library.entries)
            bench::editable (entry).chords.resize (1);
    return library;
}

void libraryFileRead (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = AppState::savedProgressionsFile();
    const auto library = libraryOfShape (state);
    if (! LibraryFile::writeAtomically (file, library))
        return state.SkipWithError ("the library was not written");

    // The reader takes whatever the writer wrote, whole and undamaged.
    for (auto _ : state)
    {
        const auto read = LibraryFile::read (file);
        if (read.state != LibraryFile::FileState::usable || read.damaged || read.library.entries.size() != library.entries.size())
            state.SkipWithError ("the written library did not read back whole");
    }

    state.counters["MB"] = (double) file.getSize() / (1024.0 * 1024.0);
    file.deleteFile();
}

void libraryFileWritten (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = AppState::savedProgressionsFile();
    const auto library = libraryOfShape (state);

    // The whole text streamed into a temporary file, synced and renamed, as every write does.
    for (auto _ : state)
        if (! LibraryFile::writeAtomically (file, library))
            state.SkipWithError ("the library was not written");

    state.counters["MB"] = (double) file.getSize() / (1024.0 * 1024.0);
    file.deleteFile();
}

/** A plug-in instance's state as a host saves it with its project, the
    library's copy included; `shape` 1 for entries of four to eight chords,
    0 for the small entries above. After the first save: the copy is made
    once per library change. */
void pluginStateSaved (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const LibraryOnDisk disk (entriesOf (state), state.range (1) == 1);
    SorvaneAudioProcessor instance (Deliverable::plugin);
    juce::MemoryBlock block;
    instance.getStateInformation (block);

    for (auto _ : state)
    {
        instance.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
    state.counters["bytes"] = (double) block.getSize();
}

/** A new plug-in instance as a VST3 host makes one: the processor, then its
    state at once, while another instance of the process holds the library
    and has saved its state before. */
void pluginInstanceWithState (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const LibraryOnDisk disk (entriesOf (state), state.range (1) == 1);
    SorvaneAudioProcessor first (Deliverable::plugin);
    juce::MemoryBlock block;
    first.getStateInformation (block);
    std::optional<SorvaneAudioProcessor> instance;

    for (auto _ : state)
    {
        instance.emplace (Deliverable::plugin);
        instance->getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());

        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
}

/** A process's first plug-in instance as a VST3 host makes one: the
    processor (which reads the library, untimed), then its state at once, with
    no other document of the process holding the library or its copy. */
void pluginFirstStateRequest (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const LibraryOnDisk disk (entriesOf (state), state.range (1) == 1);
    juce::MemoryBlock block;
    std::optional<SorvaneAudioProcessor> instance;

    for (auto _ : state)
    {
        state.PauseTiming();
        instance.emplace (Deliverable::plugin);
        instance->state.waitForLibrary(); // the read, which a request this early waits for too
        state.ResumeTiming();

        instance->getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());

        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = (double) block.getSize();
}

/** The library's compressed copy made afresh, as the writer thread makes it
    after every change of the library. */
void libraryCopyCompressed (benchmark::State& state)
{
    auto library = bench::makeLargeLibrary (entriesOf (state));
    for (size_t i = 0; i < library.entries.size() && state.range (1) == 0; ++i)
        bench::editable (library.entries[i]).chords.resize (i % 4 == 0 ? 1 : 0);

    for (auto _ : state)
    {
        auto bytes = LibraryInProject::compress (library.entries);
        benchmark::DoNotOptimize (bytes.getData());
    }
}

void byShape (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "entries", "chords" })->Args ({ 100000, 1 })->Args ({ 100000, 8 })->Unit (benchmark::kMillisecond);
}

void byStateShape (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "entries", "fullEntries" })->Args ({ 10000, 0 })->Args ({ 10000, 1 })->Unit (benchmark::kMillisecond);
}

void bySize (benchmark::internal::Benchmark* b)
{
    b->ArgName ("entries")->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
}

/** By size with one chord in four, and 100,000 entries of four to eight chords. */
void bySizeAndShape (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "entries", "fullEntries" })->Args ({ 1000, 0 })->Args ({ 10000, 0 })->Args ({ 100000, 0 })->Args ({ 100000, 1 });
    b->Unit (benchmark::kMillisecond);
}
void bySizeAndShapeOnDisk (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "entries", "fullEntries" })->Args ({ 10000, 0 })->Args ({ 10000, 1 })->Args ({ 100000, 0 })->Args ({ 100000, 1 });
    b->Unit (benchmark::kMillisecond);
}
} // namespace

BENCHMARK (libraryLoad)->Apply (bySize)->UseRealTime();
BENCHMARK (programWindowOpened)->Apply (bySize);
BENCHMARK (programLibraryLanded)->Apply (bySizeAndShape);
BENCHMARK (libraryInstanceCreated)->Apply (bySize);
BENCHMARK (librarySave)->Apply (bySizeAndShape);
BENCHMARK (librarySaveNew)->Apply (bySizeAndShape);
BENCHMARK (librarySaveToDisk)->Apply (bySizeAndShapeOnDisk)->UseRealTime();
BENCHMARK (libraryRename)->Apply (bySizeAndShape);
BENCHMARK (libraryDelete)->Apply (bySizeAndShape);
BENCHMARK (libraryFold)->Apply (bySizeAndShape);
BENCHMARK (libraryFoldWritten)->Apply (bySizeAndShape)->UseRealTime();
BENCHMARK (libraryFileRead)->Apply (byShape)->Iterations (3)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (libraryFileWritten)->Apply (byShape)->Iterations (3);

BENCHMARK (pluginStateSaved)->Apply (byStateShape);
BENCHMARK (pluginInstanceWithState)->Apply (byStateShape);
BENCHMARK (pluginFirstStateRequest)->Apply (byStateShape)->UseRealTime();
BENCHMARK (libraryCopyCompressed)->Apply (byStateShape);
