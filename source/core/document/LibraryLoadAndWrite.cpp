// The document's side of the library file: where it lives, the load at
// start-up, and the writes that merge this instance's changes into it.

#include "core/document/AppState.h"

#include "core/document/LibraryFile.h"
#include "core/document/LibraryHub.h"

#include <algorithm>
#include <optional>

namespace sorvane
{

namespace
{
    /** The document's copy of a filed list, with room to grow. A copy is as
        large as what it copies: the first "Save New" then moved every entry
        to a new block, which at 100,000 entries held the window for a tenth
        of a second and more. An eighth more (and a few for a small library)
        keeps that to one save in thousands; room never used is never touched. */
    std::vector<LibraryEntry> listWithRoom (const std::vector<LibraryEntry>& filed)
    {
        constexpr size_t kFewMore = 16;
        std::vector<LibraryEntry> list;
        list.reserve (filed.size() + filed.size() / 8 + kFewMore);
        list.assign (filed.begin(), filed.end());
        return list;
    }
} // namespace

juce::File AppState::sharedFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Sorvane");

    // A folder that cannot be made shows as files that cannot be read or written.
    folder.createDirectory();
    return folder;
}

juce::File AppState::savedProgressionsFile()
{
    return sharedFolder().getChildFile ("saved_progressions.xml");
}

StartUpRead readLibraryAtStartUp (LibraryHub& hub)
{
    using namespace LibraryFile;

    const auto& file = hub.file;
    StartUpRead result;
    {
        // Writers replace the file in one step: the read takes no lock. The
        // stamp of the bytes read is taken before reading them: a file
        // another program replaces meanwhile is seen as changed, not as read.
        const auto stampOfRead = FileStamp::of (file);
        auto onDisk = read (file);
        if (const auto& afterRead = LibraryHub::raceHooks().afterRead)
            afterRead();

        // An older writer makes its temporary file while holding the lock:
        // one there while this instance holds it, and whose process is not
        // running, is what a write cut off by a crash left.
        bool lockable = false;
        {
            const Lock lock (file);
            lockable = lock.isHeld() || lock.wasBusy();
            if (lock.isHeld())
                removeLeftoverTemporaryFiles (file);
        }

        // A file that cannot be used, or a damaged one, is replaced only once a copy of it is safe.
        if (lockable && onDisk.mustBeKeptBeforeWriting())
            result.backup = backUp (file);
        const bool mayWrite = lockable && (! onDisk.mustBeKeptBeforeWriting() || result.backup != juce::File());
        if (onDisk.damaged)
        {
            result.salvaged = true;
            result.entriesRecovered = (int) onDisk.library.entries.size();
            result.entriesUnreadable = onDisk.entriesUnreadable;
        }

        auto asRead = std::move (onDisk.library);
        resolveFolders (asRead);
        auto filed = std::make_shared<const SavedLibrary> (std::move (asRead));

        // Later documents of the process start from this read; a file that
        // could not be used is left for the next write to back up and replace.
        if (lockable && ! onDisk.mustBeKeptBeforeWriting())
            hub.setCurrent (filed, stampOfRead);

        auto lists = filed;
        const bool seeded = filed->entries.empty();
        if (seeded)
        {
            SavedLibrary examples { {}, filed->folders };
            const auto factory = juce::XmlDocument::parse (factoryText());
            examples.entries = parseSavedTree (factory != nullptr ? juce::ValueTree::fromXml (*factory) : juce::ValueTree());
            for (auto& entry : examples.entries)
                entry.edit ([&] (SavedProgression& e) { e.folder = ensureFolderIn (examples.folders, e.folder); });
            lists = std::make_shared<const SavedLibrary> (std::move (examples));
        }

        // Seeded entries and repaired ids are written at once so that ids, the
        // chords' included, stay the same from this start on; what was read of a
        // damaged file replaces it, so the file holds what the sidebar shows.
        if (mayWrite && (seeded || onDisk.idsRepaired || onDisk.damaged))
        {
            auto mine = *lists;
            const bool sameIdsAsFiled = std::equal (filed->entries.begin(), filed->entries.end(), mine.entries.begin(), mine.entries.end(),
                                                    [] (const LibraryEntry& a, const LibraryEntry& b) { return a->id == b->id; });
            if (! sameIdsAsFiled)
                giveEntriesUniqueIds (mine.entries);

            // Made outside the lock; renamed under it only over the file
            // read. Another writer's file is left for the next save to merge into.
            auto merged = merge (*filed, mine, *filed);
            if (const auto temporary = writeTemporaryFile (file, merged); temporary != juce::File())
            {
                const Lock lock (file);
                if (lock.isHeld() && FileStamp::of (file) == stampOfRead && replaceWithTemporaryFile (file, temporary))
                {
                    filed = std::make_shared<const SavedLibrary> (std::move (merged));
                    lists = filed;
                    hub.setCurrent (filed, FileStamp::of (file));
                }
                else
                {
                    temporary.deleteFile();
                }
            }
        }

        result.filed = std::move (filed);
        result.lists = std::move (lists);
    }

    result.notWritable = file.isDirectory() || ! canCreateFileIn (finalTarget (file).getParentDirectory());
    result.firstCopy = listWithRoom (result.lists->entries);
    return result;
}

void AppState::loadLibraryAtStartUp (LibraryLoad load)
{
    savedProgressions.clear();
    savedFolders.clear();

    const auto file = savedProgressionsFile();
    if (libraryHub == nullptr)
    {
        libraryHub = LibraryHub::forFile (file);
        libraryHub->attach ({ this,
                              [this] (FiledLibrary library, std::vector<SaveOutcome> outcomes, std::vector<FiledLibrary> exactlyFrom)
                              { adoptFiledLibrary (std::move (library), std::move (outcomes), std::move (exactlyFrom)); },
                              [this] { reportBackgroundWriteFailed(); },
                              [this] (const std::shared_ptr<StartUpRead>& read, bool first) { takeStartUpRead (*read, first); } });
    }

    // Another document of this process read or wrote the file as it is now:
    // its library is taken as it stands, with nothing read.
    if (const auto [known, stamp] = libraryHub->current();
        known != nullptr && ! known->entries.empty() && FileStamp::of (file) == stamp)
    {
        libraryAsFiled = known;
        savedProgressions = listWithRoom (known->entries);
        savedFolders = known->folders;
        libraryTroubleAtStartUp = {};
        libraryTroubleAtStartUp.notWritable = file.isDirectory() || ! canCreateFileIn (LibraryFile::finalTarget (file).getParentDirectory());
        noteUnsavedEntries();
        libraryDirty = unsavedLibraryChanges;
        libraryLoaded = true;
        return;
    }

    const bool afterSetUp = load == LibraryLoad::inBackgroundAfterSetUp && libraryHub->copyOfFileAsItIs() != nullptr;
    libraryHub->readAtStartUp (this, afterSetUp ? LibraryHub::ReadStart::afterAMoment : LibraryHub::ReadStart::now);
    if (load == LibraryLoad::now)
    {
        // As a document made with its library in place: nothing to hear of.
        const juce::ScopedValueSetter<bool> quietly (landingInConstructor, true);
        libraryHub->finishStartUpRead();
    }
}

void AppState::takeStartUpRead (StartUpRead& read, bool first)
{
    libraryAsFiled = read.filed;
    if (! read.firstCopyTaken)
    {
        savedProgressions = std::move (read.firstCopy);
        read.firstCopyTaken = true;
    }
    else
    {
        savedProgressions = listWithRoom (read.lists->entries);
    }
    savedFolders = read.lists->folders;

    libraryTroubleAtStartUp = {};
    if (first)
    {
        libraryTroubleAtStartUp.backup = read.backup;
        libraryTroubleAtStartUp.salvaged = read.salvaged;
        libraryTroubleAtStartUp.entriesRecovered = read.entriesRecovered;
        libraryTroubleAtStartUp.entriesUnreadable = read.entriesUnreadable;
    }
    libraryTroubleAtStartUp.notWritable = read.notWritable;

    // Lists that are the filed library hold nothing unsaved: a large one needs no pass.
    if (read.lists == read.filed)
    {
        unsavedEntryIds.clear();
        unsavedLibraryChanges = false;
    }
    else
    {
        noteUnsavedEntries();
    }
    libraryDirty = unsavedLibraryChanges;
    libraryLoaded = true;

    applyHeldLibraryActions();

    // A state restored before the read landed names its entry only now.
    noteActiveEntryAsSeen();
    if (landingInConstructor)
        return;

    sendChangeMessage();
    if (onLibraryLoaded)
        onLibraryLoaded();
}

bool AppState::canCreateFileIn (const juce::File& folder) { return LibraryFile::canCreateFileIn (folder); }

void AppState::noteUnsavedEntries()
{
    const auto& filed = libraryAsFiled->entries;
    LibraryFile::IdIndex inFiled (filed);

    unsavedEntryIds.clear();
    for (size_t i = 0; i < savedProgressions.size(); ++i)
    {
        const auto& entry = savedProgressions[i];
        const auto found = inFiled.find (entry->id, i);
        if (found < 0 || ! LibraryFile::sameWhenWritten (filed[(size_t) found], entry))
            unsavedEntryIds.insert (entry->id);
    }

    // A deletion or a folder change that did not reach the file is unsaved work too.
    unsavedLibraryChanges = ! unsavedEntryIds.empty()
                         || savedProgressions.size() != filed.size()
                         || LibraryFile::toText ({ {}, savedFolders }) != LibraryFile::toText ({ {}, libraryAsFiled->folders });
}

bool AppState::isEntryUnsaved (const juce::String& id) const { return unsavedEntryIds.count (id) > 0; }

bool AppState::hasUnsavedLibraryChanges() const { return unsavedLibraryChanges || ! heldLibraryActions.empty(); }

bool AppState::writeSavedToDisk()
{
    // Changes still on their way are written first, so this write finds them in the file.
    finishLibraryWork();

    const bool written = writeLibraryFile();
    noteUnsavedEntries();
    libraryDirty = unsavedLibraryChanges;
    return written;
}

void AppState::writeChangeLater (LibraryChange change, juce::String toast)
{
    change.base = libraryAsFiled;
    change.folders = savedFolders;

    // A change an earlier write failed to carry is in the lists only: the
    // whole lists go, merged as a write of them all would be.
    if (libraryDirty)
    {
        LibraryFile::giveEntriesUniqueIds (savedProgressions);
        change.whole = std::make_shared<const SavedLibrary> (SavedLibrary { savedProgressions, savedFolders });
        change.put.clear();
        change.removed.clear();
    }

    const auto ticket = libraryHub->writeChangeLater (std::move (change), this);
    pendingSaves.push_back ({ ticket, std::move (toast) });
}

bool AppState::writeLibraryFile (const BeforeMerge& beforeMerge)
{
    using namespace LibraryFile;

    // As the writer thread does, a lock that is only busy is waited for in
    // turn; this write holds its caller meanwhile, so not for ever.
    constexpr int kMostBusyWaits = 10;
    const auto file = savedProgressionsFile();
    std::optional<Lock> lock;
    int busyWaits = 0;
    if (! takeLock (lock, file, [&] { return ++busyWaits >= kMostBusyWaits; }))
        return false;

    // The file as this process last filed it needs no reading back.
    if (const auto [known, stamp] = libraryHub->current(); known != nullptr && FileStamp::of (file) == stamp)
        return writeMergedLibrary (file, *known, beforeMerge);

    // What other instances wrote since this one last looked is merged, not overwritten.
    auto onDisk = read (file);
    if (onDisk.mustBeKeptBeforeWriting() && backUp (file) == juce::File())
        return false;

    // A damaged file lost what could not be read of it, not entries another
    // instance deleted: what this instance last filed fills the gaps.
    if (onDisk.state == FileState::usable)
        return writeMergedLibrary (file, onDisk.damaged ? completedFrom (std::move (onDisk.library), *libraryAsFiled)
                                                        : std::move (onDisk.library),
                                   beforeMerge);

    // Nothing usable is there any more: what this instance last filed is the
    // best account of the library, so every entry it knows is written back.
    return writeMergedLibrary (file, *libraryAsFiled, beforeMerge);
}

bool AppState::writeMergedLibrary (const juce::File& file, SavedLibrary onDisk, const BeforeMerge& beforeMerge)
{
    // An entry a panel added without a usable id is told apart before merging
    // by id. The filed ids are unique: the same ids in the same order need no check.
    const auto& filed = libraryAsFiled->entries;
    const bool sameIdsAsFiled = savedProgressions.size() == filed.size()
        && std::equal (filed.begin(), filed.end(), savedProgressions.begin(),
                       [] (const LibraryEntry& a, const LibraryEntry& b) { return a->id == b->id; });
    if (! sameIdsAsFiled)
        LibraryFile::giveEntriesUniqueIds (savedProgressions);

    if (beforeMerge)
        beforeMerge (onDisk);

    auto merged = LibraryFile::merge (*libraryAsFiled, { savedProgressions, savedFolders }, std::move (onDisk));
    if (! LibraryFile::writeAtomically (file, merged))
        return false;

    const auto stamp = FileStamp::of (file);
    savedProgressions = merged.entries;
    savedFolders = merged.folders;
    libraryAsFiled = std::make_shared<const SavedLibrary> (std::move (merged));
    libraryHub->publish (libraryAsFiled, stamp, this);
    return true;
}

void AppState::adoptFiledLibrary (std::shared_ptr<const SavedLibrary> library, std::vector<SaveOutcome> outcomes,
                                   std::vector<std::shared_ptr<const SavedLibrary>> exactlyFrom)
{
    using LibraryFile::findEntry;

    // Until the start-up read lands there is nothing to merge into: it brings the library as filed then.
    if (! libraryLoaded)
        return;

    bool failed = false;
    bool keptBoth = false;
    for (const auto& outcome : outcomes)
    {
        const auto pending = std::find_if (pendingSaves.begin(), pendingSaves.end(),
                                           [&] (const PendingSave& p) { return p.ticket == outcome.ticket; });
        if (pending == pendingSaves.end())
            continue;

        if (! outcome.written)
            failed = true;
        else if (outcome.copyId.isEmpty())
            reportLibraryWrite (true, pending->toast);
        else if (library != nullptr)
        {
            // The file kept the version saved elsewhere; this one is its copy.
            // The entry goes back to what this instance last filed, so that
            // taking in the library keeps the other save.
            keptBoth = true;
            if (const auto mine = findEntry (savedProgressions, outcome.id); mine != savedProgressions.end())
            {
                if (const auto before = findEntry (libraryAsFiled->entries, outcome.id); before != libraryAsFiled->entries.end())
                    *mine = *before;
                else
                    savedProgressions.erase (mine);
            }
            if (const auto copy = findEntry (library->entries, outcome.copyId); copy != library->entries.end())
                savedProgressions.push_back (*copy);
            if (activeId == outcome.id)
                activeId = outcome.copyId;

            const auto entryName = pending->toast.upToLastOccurrenceOf (" updated", false, false);
            reportLibraryWrite (true, entryName + " was saved elsewhere meanwhile; yours is kept as " + outcome.copyName);
        }

        pendingSaves.erase (pending);
    }

    if (failed)
    {
        reportLibraryWrite (false, {});
        libraryDirty = true;
    }

    const bool answered = ! outcomes.empty();
    const auto finish = [&]
    {
        if (keptBoth)
            noteActiveEntryAsSeen();
        sendChangeMessage();
    };

    // Changes still on their way come back with a later library: taking in
    // this one now would only be undone by that one.
    if (! pendingSaves.empty() && ! failed)
    {
        if (answered)
            finish();
        return;
    }

    if (library == nullptr || library == libraryAsFiled)
    {
        if (answered)
        {
            noteUnsavedEntries();
            libraryDirty = unsavedLibraryChanges;
            finish();
        }
        return;
    }

    // The library is the one the lists started from with only this
    // document's changes applied, as the lists applied them: they are that
    // library already. A large library is taken in without a pass over it.
    if (std::find (exactlyFrom.begin(), exactlyFrom.end(), libraryAsFiled) != exactlyFrom.end() && ! libraryDirty && ! failed && ! keptBoth)
    {
        libraryAsFiled = std::move (library);
        unsavedLibraryChanges = LibraryFile::toText ({ {}, savedFolders }) != LibraryFile::toText ({ {}, libraryAsFiled->folders });
        finish();
        return;
    }

    // This instance's own changes not yet in the file stay on top, as a write would merge them.
    auto merged = LibraryFile::merge (*libraryAsFiled, { savedProgressions, savedFolders }, *library);
    savedProgressions = std::move (merged.entries);
    savedFolders = std::move (merged.folders);
    libraryAsFiled = std::move (library);
    noteUnsavedEntries();
    libraryDirty = unsavedLibraryChanges;
    finish();
}

void AppState::reportBackgroundWriteFailed()
{
    reportLibraryWrite (false, {});
    noteUnsavedEntries();
    libraryDirty = unsavedLibraryChanges;
    sendChangeMessage();
}

void AppState::finishLibraryWork()
{
    waitForLibrary();
    libraryHub->finishBackgroundWork();
}

void AppState::beginLibraryRead()
{
    if (! libraryLoaded && libraryHub != nullptr)
        libraryHub->beginPutOffRead();
}

void AppState::waitForLibrary()
{
    if (libraryLoaded)
        return;

    // The read is handed to the documents on the message thread. A host may
    // ask for the state from a thread of its own: that thread holds the
    // message thread's lock meanwhile, as it does when it lets the
    // processor go, so the lists never change under the message thread.
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread() || messages->currentThreadHasLockedMessageManager())
    {
        libraryHub->finishStartUpRead();
        return;
    }
    const juce::MessageManagerLock lock;
    libraryHub->finishStartUpRead();
}

} // namespace sorvane
