// Merging one instance's library changes into what the shared file holds.

#include "core/document/LibraryFile.h"
#include "core/document/LibraryTestSupport.h"

namespace sorvane
{
namespace
{
using namespace test;

/** Entries written "id:name"; every entry sits in folder "F". */
std::vector<LibraryEntry> entries (const juce::StringArray& items)
{
    // Splits each item at its first colon, so "a:A2" becomes id "a" and name "A2". The shared
    // folder F keeps the folder merge out of the entry cases.
    std::vector<LibraryEntry> result;
    for (const auto& item : items)
    {
        SavedProgression e;
        e.id = item.upToFirstOccurrenceOf (":", false, false);
        e.name = item.fromFirstOccurrenceOf (":", false, false);
        e.folder = "F";
        result.push_back (e);
    }
    return result;
}

juce::StringArray describe (const std::vector<LibraryEntry>& list)
{
    juce::StringArray items;
    // Writes entries back as "id:name" in list order, so the comparisons check order as well as
    // content.
    for (const auto& e : list)
        items.add (e->id + ":" + e->name);
    return items;
}

/** Folders written "name" or "name*" when collapsed, coloured by position. */
std::vector<SavedFolder> folders (const juce::StringArray& items)
{
    std::vector<SavedFolder> result;
    // Each folder's colour is its index in the list, taken before the push. So "A*" first becomes
    // name A, colour 0, collapsed. The colour in the result then shows which list's place a folder
    // kept.
    for (const auto& item : items)
        result.push_back ({ item.trimCharactersAtEnd ("*"), (int) result.size(), item.endsWithChar ('*') });
    return result;
}

juce::StringArray describe (const std::vector<SavedFolder>& list)
{
    juce::StringArray items;
    for (const auto& f : list)
        items.add (f.name + (f.collapsed ? "*" : "") + "/" + juce::String (f.color));
    return items;
}

// Each case gives three lists: base, what this instance last read; mine, its lists now; and
// onDisk, what the file holds. Any entry whose state in mine differs from base, whether changed,
// added or deleted, goes into the file's list. Every other entry follows the file. Entries added
// here come after the file's own additions, and a changed entry keeps the file's position.
TEST (LibraryMerge, AppliesThisInstancesEntryChangesAndKeepsEveryOtherEntryAsTheFileHasIt)
{
    struct Case
    {
        const char* label;
        juce::StringArray base, mine, onDisk, expected;
    };
    const Case cases[] = {
        { "nothing changed here", { "a:A" }, { "a:A" }, { "a:A2", "b:B" }, { "a:A2", "b:B" } },
        { "changed here and there: this change wins", { "a:A" }, { "a:Mine" }, { "a:Theirs" }, { "a:Mine" } },
        { "changed here, deleted there: it comes back", { "a:A", "b:B" }, { "a:Mine", "b:B" }, { "b:B" }, { "b:B", "a:Mine" } },
        { "untouched here, deleted there: stays deleted", { "a:A", "b:B" }, { "a:A", "b:B" }, { "b:B" }, { "b:B" } },
        { "deleted here, changed there: deleted", { "a:A", "b:B" }, { "b:B" }, { "a:Theirs", "b:B" }, { "b:B" } },
        { "added here and there: both, theirs first", { "a:A" }, { "a:A", "m:Mine" }, { "a:A", "t:Theirs" },
          { "a:A", "t:Theirs", "m:Mine" } },
        { "a changed entry keeps the file's place", { "a:A", "b:B" }, { "b:B", "a:Mine" }, { "a:A", "c:C", "b:B" },
          { "a:Mine", "c:C", "b:B" } },
        { "the file was empty", {}, { "m:Mine" }, {}, { "m:Mine" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // All three lists carry the one folder F, so that folder handling has no effect on the
        // entry results.
        const auto merged = LibraryFile::merge ({ entries (c.base), folders ({ "F" }) },
                                                { entries (c.mine), folders ({ "F" }) },
                                                { entries (c.onDisk), folders ({ "F" }) });
        EXPECT_EQ (describe (merged.entries), c.expected);
    }
}

// Folders are matched by name without regard to case. A folder collapsed or expanded here keeps
// this instance's flag only when it differs from base. Name and colour come from the file. A
// folder new here is appended with the next colour after the file's list, so New gets 2 after
// Theirs at 1.
TEST (LibraryMerge, FoldersMatchIgnoringCaseAndKeepTheFilesNameAndColour)
{
    struct Case
    {
        const char* label;
        juce::StringArray base, mine, onDisk, expected;
    };
    const Case cases[] = {
        { "collapsed here", { "A", "B" }, { "A*", "B" }, { "A", "B", "C" }, { "A*/0", "B/1", "C/2" } },
        { "untouched here, expanded there", { "A*" }, { "A*" }, { "A" }, { "A/0" } },
        { "new here: the next colour of the file's list", { "A" }, { "A", "New" }, { "A", "Theirs" },
          { "A/0", "Theirs/1", "New/2" } },
        { "new here and there in another case: the file's spelling", { "A" }, { "A", "jazz*" }, { "A", "Jazz" },
          { "A/0", "Jazz*/1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // All three entry lists are empty, so only folders are merged.
        const auto merged = LibraryFile::merge ({ {}, folders (c.base) }, { {}, folders (c.mine) }, { {}, folders (c.onDisk) });
        EXPECT_EQ (describe (merged.folders), c.expected);
    }
}

// Base is empty, so both entries count as new here. The folder "jazz" takes the file's spelling
// "Jazz". The empty folder name becomes Default, which is then appended to the merged folder list
// with the next colour.
TEST (LibraryMerge, EveryEntryEndsInAFolderOfTheMergedList)
{
    auto mine = entries ({ "m:Mine", "n:Other" });
    editable (mine[0]).folder = "jazz";
    editable (mine[1]).folder = "";

    const auto merged = LibraryFile::merge ({}, { mine, folders ({ "jazz" }) }, { {}, folders ({ "Jazz" }) });

    EXPECT_EQ (merged.entries[0]->folder, "Jazz");
    EXPECT_EQ (merged.entries[1]->folder, "Default");
    EXPECT_EQ (describe (merged.folders), juce::StringArray ("Jazz/0", "Default/1"));
}

} // namespace
} // namespace sorvane
