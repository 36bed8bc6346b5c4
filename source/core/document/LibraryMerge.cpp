// Merging one instance's library changes into the file that every instance
// shares. An instance's own changes are what its lists hold beyond the
// library it last read or wrote; everything else in the file belongs to other
// instances and is kept as the file has it.

#include "core/document/LibraryFile.h"

#include <algorithm>
#include <unordered_set>

namespace sorvane::LibraryFile
{

namespace
{
    bool sameFolder (const SavedFolder& a, const SavedFolder& b)
    {
        return a.name == b.name && a.color == b.color && a.collapsed == b.collapsed;
    }

    /** Removes from `onDisk` every item that `base` had and `mine` no longer
        has: what this instance deleted. `sameItem` compares the items' keys. */
    template <typename Item, typename SameItem>
    void removeDeletedHere (const std::vector<Item>& base, const std::vector<Item>& mine,
                            std::vector<Item>& onDisk, SameItem sameItem)
    {
        for (const auto& old : base)
        {
            const auto isOld = [&] (const Item& item) { return sameItem (item, old); };
            if (std::none_of (mine.begin(), mine.end(), isOld))
                onDisk.erase (std::remove_if (onDisk.begin(), onDisk.end(), isOld), onDisk.end());
        }
    }

    void mergeEntries (const std::vector<LibraryEntry>& base,
                       const std::vector<LibraryEntry>& mine,
                       std::vector<LibraryEntry>& onDisk)
    {
        // Ids are unique in each list: the file's are repaired when read, and a
        // write gives this instance's entries unique ids before it merges.
        IdIndex inMine (mine);
        std::unordered_set<juce::String> deletedHere;
        for (size_t i = 0; i < base.size(); ++i)
            if (inMine.find (base[i]->id, i) < 0)
                deletedHere.insert (base[i]->id);

        if (! deletedHere.empty())
            onDisk.erase (std::remove_if (onDisk.begin(), onDisk.end(),
                                          [&] (const LibraryEntry& e) { return deletedHere.count (e->id) > 0; }),
                          onDisk.end());

        IdIndex inBase (base);
        IdIndex onDiskIndex (onDisk);

        for (size_t i = 0; i < mine.size(); ++i)
        {
            const auto& entry = mine[i];
            if (const auto before = inBase.find (entry->id, i); before >= 0 && sameWhenWritten (base[(size_t) before], entry))
                continue;

            // An entry changed here that another instance deleted comes back:
            // the newer work is the one to keep.
            if (const auto there = onDiskIndex.find (entry->id, i); there >= 0)
                onDisk[(size_t) there] = entry;
            else
            {
                onDisk.push_back (entry);
                onDiskIndex.appended();
            }
        }
    }

    void mergeFolders (const std::vector<SavedFolder>& base,
                       const std::vector<SavedFolder>& mine,
                       std::vector<SavedFolder>& onDisk)
    {
        // Folders are one folder whatever the letter case, as ensureFolderIn treats them.
        removeDeletedHere (base, mine, onDisk,
                           [] (const SavedFolder& a, const SavedFolder& b) { return a.name.equalsIgnoreCase (b.name); });

        for (const auto& folder : mine)
        {
            const auto before = findFolder (base, folder.name);
            if (before != base.end() && sameFolder (*before, folder))
                continue;

            // A folder keeps the name and colour it was first filed with; only
            // its collapsed flag changes afterwards. A new one takes the next
            // colour of the merged list.
            if (auto there = findFolder (onDisk, folder.name); there != onDisk.end())
                there->collapsed = folder.collapsed;
            else
                onDisk.push_back ({ folder.name, (int) onDisk.size(), folder.collapsed });
        }
    }
} // namespace

void resolveFolders (SavedLibrary& library)
{
    // Entries share a few folder names: each spelling is looked up once.
    std::unordered_map<juce::String, juce::String> resolvedName;
    for (auto& entry : library.entries)
    {
        auto found = resolvedName.find (entry->folder);
        if (found == resolvedName.end())
            found = resolvedName.emplace (entry->folder, ensureFolderIn (library.folders, entry->folder)).first;

        // Most entries already have their folder's spelling: those stay shared.
        if (entry->folder != found->second)
            entry.edit ([&] (SavedProgression& e) { e.folder = found->second; });
    }
}

SavedLibrary merge (const SavedLibrary& base, const SavedLibrary& mine, SavedLibrary onDisk)
{
    mergeEntries (base.entries, mine.entries, onDisk.entries);
    mergeFolders (base.folders, mine.folders, onDisk.folders);
    resolveFolders (onDisk);
    return onDisk;
}

SavedLibrary mergeFolderFlags (const std::vector<SavedFolder>& base, const std::vector<SavedFolder>& mine, SavedLibrary onDisk)
{
    mergeFolders (base, mine, onDisk.folders);
    resolveFolders (onDisk);
    return onDisk;
}

} // namespace sorvane::LibraryFile
