#pragma once

// Internal to the document folder: the library file on disk. Reading refuses
// what could hang or crash the parser, writing never leaves a half-written
// file, and a lock across processes keeps two instances' read-merge-write
// steps apart.

#include "core/document/DocumentRecords.h"
#include "core/document/StateTree.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvane::LibraryFile
{

/** What reading found at the library path. */
enum class FileState
{
    missing,  // no file, or something other than a plain file
    usable,   // a library: well-formed XML whose root is "Saved", or a damaged one with entries that could be read
    unusable, // anything else that exists there: it is backed up before being replaced
};

struct ReadResult
{
    FileState state = FileState::missing;
    SavedLibrary library;     // empty unless usable; folders as stored (entries' folders not yet resolved)
    bool idsRepaired = false; // an entry's empty or repeated id was replaced by a fresh one

    /** Usable, but damaged: cut short, with a broken entry or with bytes that
        are not UTF-8. `library` holds every entry that could be read; the
        file is backed up before anything replaces it. */
    bool damaged = false;
    int entriesUnreadable = 0; // entries of a damaged file that could not be read

    /** Whether the file must be kept as a backup before a write replaces it. */
    bool mustBeKeptBeforeWriting() const noexcept { return state == FileState::unusable || damaged; }
};

/** Larger files are not library files: refused unread, and never written.
    100,000 entries of eight chords take about 250 MB; a gigabyte keeps
    every size the program uses (juce::String counts in int) far away. */
constexpr juce::int64 kMaxFileBytes = juce::int64 (1) << 30;

/** Reads the file as text first, bytes that are not UTF-8 read as Windows-1252.
    Over kMaxFileBytes, empty, or well-formed XML of another root make it
    unusable, and so does a DOCTYPE or entity declaration. Text that is not
    strictly well-formed (cut short, one byte changed anywhere, elements
    nested deeper than any library file nests) is read element by element:
    every whole entry and folder that is well-formed on its own is kept,
    and the file is damaged; without any such entry it is unusable. A
    well-formed library with text or elements where a library has none is
    read whole, and is damaged too: whatever is short of the file is. */
ReadResult read (const juce::File& file);

/** Told, maybe from several threads at once, of spans [from, to) of the
    text that a read has gone past and never looks at again once it reads
    the text whole: their memory may be given back. Spans after a part's
    first end where the text's address is a multiple of two megabytes, so
    that memory in large pages is given back in whole pages. */
using PassedBytes = std::function<void (size_t from, size_t to)>;

/** What read makes of a file holding these bytes (which exist as a file).
    With `passed`, a read that told of spans it went past and then could not
    read the text whole gives nullopt: the bytes are to be read again. */
std::optional<ReadResult> fromBytes (const void* data, size_t numBytes, const PassedBytes& passed);
ReadResult fromBytes (const void* data, size_t numBytes);

/** The folders of a "Saved" tree: from its first "Folders" child, every
    "Folder" child in order; a folder whose trimmed name is empty is skipped. */
std::vector<SavedFolder> readFolders (const juce::ValueTree& savedTree);

/** The library of a parsed "Saved" element, as parseSavedTree and
    readFolders read the tree made of it (text between elements left out).
    Its children are taken one by one and freed as they are read: a large
    library's XML is read while it is still in the cache, and never held
    twice over as elements and as a tree. */
SavedLibrary takeSavedXml (juce::XmlElement& saved);

/** The library of valid UTF-8 text (its values are not repaired) that
    LibraryMarkup::check finds well-formed with a "Saved" root and that is
    safe to parse, read straight from its bytes:
    what JUCE's parser and takeSavedXml make of it, without building an
    element for every attribute of every chord. Folders, patterns, melodies
    and key changes, few and small, go through the parser one element at a
    time. Nothing for text it leaves to the parser: an attribute JUCE reads
    in base64 form. `partStarts` (LibraryMarkup's, in order) are where the
    root's children may be read apart: the parts are read side by side. */
std::optional<SavedLibrary> readWellFormed (std::string_view text, const std::vector<size_t>& partStarts = {},
                                           const PassedBytes& passed = {});

/** Calls `work (i)` for every i below `count` side by side, each on a
    thread of its own (the first on the calling thread, and any for which
    no thread is to be had), and returns once every call has. */
void sideBySide (size_t count, const std::function<void (size_t)>& work);

/** Text JUCE's XML parser may be given: no document type or entity
    declarations, no processing instruction but the leading declaration,
    and no deep nesting. */
bool isSafeToParse (std::string_view bytes);

/** An entry's own properties (id, name, folder, tempo, meter, options,
    key), as read from its "SavedProgression" node. */
SavedProgression readEntryProperties (const TreeValues::Properties& node);

/** What an entry holds beside its chords, read from the first "Pattern",
    "Melody" and "KeyChanges" children of its node. */
void readEntryParts (SavedProgression& entry, const juce::ValueTree& node);

/** Removes the text elements under this element, at any depth: a library
    holds no text between its elements, a file edited by hand may, and
    value trees have no place for it (JUCE asserts on it). */
void dropTextElements (juce::XmlElement& element);

/** The library as a "Saved" tree: the folders (when there are any), then
    one node per entry, in list order. */
juce::ValueTree savedLibraryToTree (const std::vector<LibraryEntry>& entries,
                                   const std::vector<SavedFolder>& folders);

/** The entries of a "Saved" tree, an empty list for any other tree.
    Values that could hurt the engine are cleaned; no entry is rejected.
    Folders are not read here. */
std::vector<LibraryEntry> parseSavedTree (const juce::ValueTree& tree);

/** The folder name to store in an entry: the name trimmed ("Default" when
    empty), the stored spelling of a folder equal to it ignoring case, or
    else a new folder appended with the next colour index. */
juce::String ensureFolderIn (std::vector<SavedFolder>& folders, const juce::String& name);

/** Gives every entry with an empty id, or an id an earlier entry has, a fresh
    one; true when any changed. */
bool giveEntriesUniqueIds (std::vector<LibraryEntry>& entries);

/** Copies the file to a new sibling ("saved_progressions.xml.bak", else
    ".bak2", ".bak3", ...), checks the copy is complete and returns it. A
    file that cannot be read is not copied: no backup is made, and the
    result is a null file. */
juce::File backUp (const juce::File& file);

/** Whether a new file can be made in the folder: what replacing a file
    beside it through a temporary file needs. */
bool canCreateFileIn (const juce::File& folder);

/** The file a chain of symbolic links ends at; the file itself when it is none. */
juce::File finalTarget (const juce::File& file);

/** Removes the temporary files writes left beside the library's final
    target when they were cut off (a crash, a kill): those of processes no
    longer running, and those of older writers, which wrote them under the
    Lock. Call only while holding the Lock. */
void removeLeftoverTemporaryFiles (const juce::File& library);

/** Writes the text as UTF-8 into a new hidden file beside the file's final
    target (through any symbolic links, which stay), checks that it opened,
    that every write and the final flush succeeded and that the file on disk
    holds every byte, then renames it over that target. Text over
    kMaxFileBytes is not written. On any failure the target is untouched and
    the temporary file removed. */
bool writeAtomically (const juce::File& file, const juce::String& text);

/** Streams the library's file text into the stream, byte for byte what
    toText gives, written straight from the entries a chunk at a time: no
    tree and no string of the whole library. False when a write failed. */
bool writeText (juce::OutputStream& out, const SavedLibrary& library);

/** Streams the library's text into a new hidden file beside the file's
    final target (through any symbolic links), checks every byte reached it
    and syncs it to disk. A null file when that failed (nothing is left
    behind). Needs no lock: the name is this write's own. */
juce::File writeTemporaryFile (const juce::File& file, const SavedLibrary& library);

/** Renames a file writeTemporaryFile made over the file's final target in
    one step, the links staying, and syncs the folder. On failure the target
    is untouched and the temporary file removed. */
bool replaceWithTemporaryFile (const juce::File& file, const juce::File& temporary);

/** writeTemporaryFile, then replaceWithTemporaryFile. */
bool writeAtomically (const juce::File& file, const SavedLibrary& library);

/** The library as file text: XML declaration, lines wrapped at 60 columns,
    "\r\n" line ends. */
juce::String toText (const SavedLibrary& library);

/** Whether two entries would be written identically: what a write compares
    to tell an entry this instance changed. */
bool sameWhenWritten (const SavedProgression& a, const SavedProgression& b);

/** As above; an entry shared by both lists is the same without a look. */
inline bool sameWhenWritten (const LibraryEntry& a, const LibraryEntry& b) { return a.isSameAs (b) || sameWhenWritten (*a, *b); }

/** The embedded library that seeds an empty one. */
juce::String factoryText();

/** Applies what `mine` changed relative to `base` onto `onDisk`: entries by
    id (deleted ones removed, changed ones replaced in place or re-added,
    new ones appended), folders by name ignoring case; entries another
    instance wrote and this one did not touch stay as the file has them.
    Every entry's folder is then resolved against the merged folder list. */
SavedLibrary merge (const SavedLibrary& base, const SavedLibrary& mine, SavedLibrary onDisk);

/** merge with only the folders changed here: their flags, and folders new here. */
SavedLibrary mergeFolderFlags (const std::vector<SavedFolder>& base, const std::vector<SavedFolder>& mine, SavedLibrary onDisk);

/** Gives every entry the stored spelling of its folder, adding the folders
    no entry's name matches (as ensureFolderIn does for each). */
void resolveFolders (SavedLibrary& library);

/** What was read of a damaged file, completed by the entries and folders of
    `known` (what this instance last filed) it lacks, appended in their order. */
SavedLibrary completedFrom (SavedLibrary salvaged, const SavedLibrary& known);

/** The first entry with this id, or the end of the list. */
template <typename Entries> // const or not
auto findEntry (Entries& entries, const juce::String& id)
{
    return std::find_if (entries.begin(), entries.end(), [&] (const LibraryEntry& e) { return e->id == id; });
}

/** Finds entries of a list whose ids are unique by id: first at the
    position the caller expects (lists compared side by side mostly hold the
    same ids in the same order), else through an index built at the first
    miss. The list may grow; tell the index of each entry appended. */
class IdIndex
{
public:
    explicit IdIndex (const std::vector<LibraryEntry>& list) : entries (list) {}

    /** The position of the entry with this id, or -1. */
    std::ptrdiff_t find (const juce::String& id, size_t expectedAt)
    {
        if (expectedAt < entries.size() && entries[expectedAt]->id == id)
            return (std::ptrdiff_t) expectedAt;

        if (! built)
        {
            byId.reserve (entries.size());
            for (size_t i = 0; i < entries.size(); ++i)
                byId.emplace (entries[i]->id, i);
            built = true;
        }

        const auto found = byId.find (id);
        return found != byId.end() ? (std::ptrdiff_t) found->second : -1;
    }

    void appended()
    {
        if (built)
            byId.emplace (entries.back()->id, entries.size() - 1);
    }

private:
    const std::vector<LibraryEntry>& entries;
    std::unordered_map<juce::String, size_t> byId;
    bool built = false;
};

/** The folder of this name, or the end of the list: folders are one folder
    whatever the letter case, so when none is named exactly so, the first
    named so ignoring case. (A list edited by hand may hold two that differ
    only in case; each keeps the entries that name it exactly.) */
template <typename Folders> // const or not
auto findFolder (Folders& folders, const juce::String& name)
{
    const auto exact = std::find_if (folders.begin(), folders.end(), [&] (const SavedFolder& f) { return f.name == name; });
    if (exact != folders.end())
        return exact;
    return std::find_if (folders.begin(), folders.end(), [&] (const SavedFolder& f) { return f.name.equalsIgnoreCase (name); });
}

/** Holds an exclusive lock on a lock file in the library folder for its
    lifetime, shared by every process and every instance in one process.
    Waits up to `timeoutMs` for another holder to let go, in turn: a waiter
    takes the lock before a holder that lets go can take it back. A writer
    holds it only to compare the file's stamp and rename; the library's
    writer thread waits again when a wait ends with the lock still busy
    (wasBusy), and never reports that as a failed save. */
class Lock
{
public:
    explicit Lock (const juce::File& libraryFile, int timeoutMs = 3000);
    ~Lock();

    bool isHeld() const noexcept;
    /** Not held because another holder kept it for the whole wait (rather
        than because no lock file could be opened): worth waiting for again. */
    bool wasBusy() const noexcept;

private:
    struct Handle;
    std::unique_ptr<Handle> handle;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE (Lock)
};

/** Takes the lock into `lock`, waiting turn after turn while another holder
    keeps it busy. `stopWaiting`, asked after each busy turn, may end the
    wait. False when no lock file can be made there (nor can the library),
    or the wait was stopped. */
bool takeLock (std::optional<Lock>& lock, const juce::File& libraryFile, const std::function<bool()>& stopWaiting = {});

} // namespace sorvane::LibraryFile
