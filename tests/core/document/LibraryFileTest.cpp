// The library file on disk: the start-up load, backups of files that cannot
// be used, writes that fail without harm, the lock, and two instances
// sharing one file.

#include "core/document/LibraryFile.h"
#include "core/document/LibraryMarkup.h"
#include "core/document/LibraryTestSupport.h"
#include "support/WrittenTags.h"

#include <atomic>
#include <thread>
#include <tuple>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane
{
namespace
{
using namespace test;

// The tests compare these arrays element by element, so the seeded factory entries must come in
// exactly this order. Ids 0, 1 and 2 are also the entries later tests update, delete and expect
// gone.
const juce::StringArray factoryNames { "Jazzy C Maj", "Polychord Fun", "Prelude in A" };
const juce::StringArray factoryIds { "d399bd593e794405a5ccba8d11782f03", "de85f79161c54def89aaba47de6789e2",
                                     "cf71ae3206d7496b9c6740851300e96b" };

// One id per entry, in entry order, so two libraries compare equal only when every entry keeps its
// id and its place.
juce::StringArray entryIds (const std::vector<LibraryEntry>& entries)
{
    return textsOf (entries, &SavedProgression::id);
}

// Flattens every chord of every entry into one list. Comparing two such lists checks that chord
// ids survive a write and a read, and that no chord is lost or reordered.
juce::StringArray chordIds (const std::vector<LibraryEntry>& entries)
{
    juce::StringArray ids;
    for (const auto& e : entries)
        for (const auto& c : e->chords)
            ids.add (c.id.toString());
    return ids;
}

// The result of loadFileAsData is not checked. For a missing file the block stays empty, so a
// comparison with expected bytes fails instead of throwing.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// ASSERT in a void helper returns only from the helper, so a failed write is reported and the
// calling test goes on with whatever is on disk.
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // replaceWithData deletes the file for no bytes; an empty file is wanted.
    file.deleteFile();
    ASSERT_TRUE (file.create());
    ASSERT_TRUE (bytes.isEmpty() || file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// The size excludes the terminating NUL, so the block holds exactly the text's UTF-8 bytes, as a
// file would.
juce::MemoryBlock textBytes (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** The library folder's two lock files and the given names. */
juce::StringArray lockFilesAnd (juce::StringArray names)
{
    // Sorted case-sensitively so the result can be compared with a listing of the folder whatever
    // order the names were given in. The dotted lock file names sort before names that start with
    // a letter.
    names.addArray ({ ".saved_progressions.lock", ".saved_progressions.queue" });
    names.sort (false);
    return names;
}

// Reads straight from disk, apart from any AppState, so a test sees what was actually written and
// not what some state holds in memory.
LibraryFile::ReadResult readLibrary()
{
    return LibraryFile::read (ScopedLibraryHome::libraryFile());
}

/** A fresh home whose library file holds these bytes. */
struct HomeWithLibraryFile : ScopedLibraryHome
{
    explicit HomeWithLibraryFile (const juce::MemoryBlock& bytes) { writeBytes (file, bytes); }

    const juce::File file = libraryFile();
};

// Each test gets a fresh home. The file is only a path here, and nothing exists at it until a test
// or an AppState writes it.
class LibraryStartUp : public ::testing::Test
{
protected:
    ScopedLibraryHome home;
    const juce::File file = ScopedLibraryHome::libraryFile();
};

//==============================================================================
TEST_F (LibraryStartUp, WithoutAFileSeedsTheFactoryLibraryAndWritesItAtOnce)
{
    ASSERT_FALSE (file.exists());
    // Constructing the state is the start-up load. With no file there, the factory library is
    // seeded and written.
    AppState state;

    EXPECT_EQ (entryNames (state.savedProgressions), factoryNames);
    EXPECT_EQ (entryIds (state.savedProgressions), factoryIds);
    ASSERT_EQ (state.savedFolders.size(), 1u);
    EXPECT_EQ (state.savedFolders[0].name, "Default");
    EXPECT_EQ (state.savedFolders[0].color, 0);
    EXPECT_FALSE (state.savedFolders[0].collapsed);
    for (const auto& entry : state.savedProgressions)
        EXPECT_EQ (entry->folder, "Default") << entry->name;

    // Written at once, the chords' fresh ids included, so they stay from now on.
    const auto onDisk = readLibrary();
    ASSERT_EQ (onDisk.state, LibraryFile::FileState::usable);
    EXPECT_EQ (entryIds (onDisk.library.entries), factoryIds);
    EXPECT_EQ (folderNames (onDisk.library.folders), juce::StringArray ("Default"));

    // A second state reads what the first wrote. Equal chord ids show the fresh ids were stored,
    // not made again at each start.
    AppState later;
    EXPECT_EQ (chordIds (later.savedProgressions), chordIds (state.savedProgressions));
    // Only the library and the two lock files: nothing was unusable, so no backup was made.
    EXPECT_EQ (filesInLibraryFolder(), lockFilesAnd ({ "saved_progressions.xml" }));
}

TEST_F (LibraryStartUp, TextBetweenElementsIsIgnored)
{
    // A file edited by hand: stray text around and inside the elements.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Saved>notes<Folders>mine<Folder name="Mine" color="2"/></Folders>
  <SavedProgression id="e1" name="Kept" folder="Mine" keyRoot="C" keyMode="major">text<Chord root="C" quality="maj"/></SavedProgression>
</Saved>)"));

    // The stray text must neither make the file unusable nor add or drop an entry, folder or
    // chord.
    const auto read = readLibrary();
    ASSERT_EQ (read.state, LibraryFile::FileState::usable);
    EXPECT_EQ (entryNames (read.library.entries), juce::StringArray ("Kept"));
    EXPECT_EQ (folderNames (read.library.folders), juce::StringArray ("Mine"));
    ASSERT_EQ (read.library.entries[0]->chords.size(), 1u);
}

TEST_F (LibraryStartUp, AFileWithFoldersButNoEntriesKeepsItsFoldersAndGainsTheFactoryEntries)
{
    struct Case
    {
        const char* label;
        const char* folders;
        juce::StringArray expectedFolders;
        const char* entriesFolder;
    };
    // Case one: " Jazz " is trimmed to "Jazz", no folder is Default even ignoring case, so Default
    // is appended and the factory entries go there. Case two: "dEfault" counts as Default, so the
    // entries take that spelling and no folder is added. Case three: the blank name is dropped.
    const Case cases[] = {
        { "no Default among them", R"(<Folder name="Rock" color="0"/><Folder name=" Jazz " color="1" collapsed="1"/>)",
          { "Rock", "Jazz", "Default" }, "Default" },
        { "a default in another letter case", R"(<Folder name="Rock" color="0"/><Folder name="dEfault" color="1"/>)",
          { "Rock", "dEfault" }, "dEfault" },
        { "a nameless folder is dropped", R"(<Folder name="  " color="0"/><Folder name="Rock" color="1"/>)",
          { "Rock", "Default" }, "Default" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A home of its own for each case, so the file one case writes cannot reach the next.
        ScopedLibraryHome caseHome;
        writeBytes (ScopedLibraryHome::libraryFile(),
                    textBytes (juce::String ("<?xml version=\"1.0\"?><Saved><Folders>") + c.folders + "</Folders></Saved>"));

        AppState state;
        EXPECT_EQ (entryNames (state.savedProgressions), factoryNames);
        EXPECT_EQ (folderNames (state.savedFolders), c.expectedFolders);
        for (const auto& entry : state.savedProgressions)
            EXPECT_EQ (entry->folder, c.entriesFolder);

        const auto onDisk = readLibrary();
        EXPECT_EQ (entryNames (onDisk.library.entries), factoryNames);
        EXPECT_EQ (folderNames (onDisk.library.folders), c.expectedFolders);
    }

    // Kept as stored: the second folder stays collapsed with its colour; Default comes third with colour 2.
    ScopedLibraryHome caseHome;
    // Built from case one's folders again, to look at colour and fold, which the loop above does
    // not check.
    writeBytes (ScopedLibraryHome::libraryFile(), textBytes (juce::String ("<Saved><Folders>") + cases[0].folders + "</Folders></Saved>"));
    AppState state;
    ASSERT_EQ (state.savedFolders.size(), 3u);
    EXPECT_TRUE (state.savedFolders[1].collapsed);
    EXPECT_EQ (state.savedFolders[1].color, 1);
    // Here and in the next test an added folder's colour equals its 0-based place in the list:
    // third place, colour 2.
    EXPECT_EQ (state.savedFolders[2].color, 2);
}

TEST_F (LibraryStartUp, EntriesTakeTheStoredSpellingOfTheirFolderOrAddIt)
{
    // " jazz " matches the stored "Jazz" once trimmed and compared ignoring case. "Blues" is not
    // in the list, so it is added. The entry without a folder goes to Default. The file has
    // entries, so no factory entries are added.
    writeBytes (file, textBytes (R"(<Saved>
        <Folders><Folder name="Jazz" color="0"/></Folders>
        <SavedProgression id="a" name="A" folder=" jazz "/>
        <SavedProgression id="b" name="B" folder="Blues"/>
        <SavedProgression id="c" name="C"/>
      </Saved>)"));

    AppState state;
    EXPECT_EQ (entryNames (state.savedProgressions), juce::StringArray ("A", "B", "C")) << "no factory entries";
    EXPECT_EQ (state.savedProgressions[0]->folder, "Jazz");
    EXPECT_EQ (state.savedProgressions[1]->folder, "Blues");
    EXPECT_EQ (state.savedProgressions[2]->folder, "Default");
    EXPECT_EQ (folderNames (state.savedFolders), juce::StringArray ("Jazz", "Blues", "Default"));
    // Blues, added second, gets colour 1, and Default, added third, gets colour 2.
    EXPECT_EQ (state.savedFolders[1].color, 1);
    EXPECT_EQ (state.savedFolders[2].color, 2);
}

TEST_F (LibraryStartUp, AFolderNamedExactlyComesBeforeOneNamedSoIgnoringCase)
{
    // Two folders whose names differ only in case (a list edited by hand):
    // each keeps the entries that name it exactly, and others go to the first.
    writeBytes (file, textBytes (R"(<Saved>
        <Folders><Folder name="Jazz" color="3" collapsed="1"/><Folder name="jazz" color="5"/></Folders>
        <SavedProgression id="a" name="A" folder="jazz"/>
        <SavedProgression id="b" name="B" folder="Jazz"/>
        <SavedProgression id="c" name="C" folder="JAZZ"/>
      </Saved>)"));

    AppState state;
    // Names that differ only in case are not damage, so nothing is backed up or told of.
    EXPECT_FALSE (state.libraryTroubleAtStartUp.salvaged);
    EXPECT_EQ (folderNames (state.savedFolders), juce::StringArray ("Jazz", "jazz"));
    // A names "jazz" exactly and keeps it. B names "Jazz" exactly. C's "JAZZ" matches neither
    // exactly, so it goes to the first folder that matches ignoring case, "Jazz".
    EXPECT_EQ (textsOf (state.savedProgressions, &SavedProgression::folder), juce::StringArray ("jazz", "Jazz", "Jazz"));
}

TEST_F (LibraryStartUp, AnEntryNamingAFolderTheListLacksIsToldOfAndKept)
{
    // A folder's name damaged in the list (or an entry's): the entries would
    // be shown in a new folder without the colour and fold of their own.
    struct Case
    {
        const char* label;
        const char* text;
        bool damaged;
    };
    // Damage is an entry naming a folder the list lacks even ignoring case. A folder named in
    // another case, a file with no folder list, and an entry with no folder are all read as sound.
    const Case cases[] = {
        { "the folder's name changed", R"(<Saved><Folders><Folder name="Jazx" color="3" collapsed="1"/></Folders><SavedProgression id="a" name="A" folder="Jazz"/></Saved>)", true },
        { "an entry's folder changed", R"(<Saved><Folders><Folder name="Jazz" color="3"/></Folders><SavedProgression id="a" name="A" folder="Jazz"/><SavedProgression id="b" name="B" folder="Jaz"/></Saved>)", true },
        { "a folder named in another case", R"(<Saved><Folders><Folder name="Jazz" color="3"/></Folders><SavedProgression id="a" name="A" folder="JAZZ"/></Saved>)", false },
        { "no folder list, as old libraries", R"(<Saved><SavedProgression id="a" name="A" folder="Jazz"/></Saved>)", false },
        { "an entry without a folder", R"(<Saved><Folders><Folder name="Jazz" color="3"/></Folders><SavedProgression id="a" name="A"/></Saved>)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto bytes = textBytes (c.text);
        const HomeWithLibraryFile caseHome (bytes);

        AppState state;
        // Only the second case's text has an entry with id b, so only it expects two entries.
        EXPECT_EQ (state.savedProgressions.size(), juce::String (c.text).contains ("id=\"b\"") ? 2u : 1u);
        EXPECT_EQ (state.libraryTroubleAtStartUp.salvaged, c.damaged);
        // The damaged cases are backed up beside the library under this name before anything is
        // written.
        const auto backup = caseHome.file.getSiblingFile ("saved_progressions.xml.bak");
        EXPECT_EQ (backup.existsAsFile(), c.damaged);
        if (c.damaged)
        {
            EXPECT_TRUE (bytesOf (backup) == bytes) << "the damaged file is kept whole";
        }
    }
}

TEST_F (LibraryStartUp, EmptyAndRepeatedIdsGetFreshOnesThatTheFileKeeps)
{
    writeBytes (file, textBytes (R"(<Saved>
        <SavedProgression id="" name="A"/>
        <SavedProgression id="x" name="B"/>
        <SavedProgression id="x" name="C"/>
      </Saved>)"));

    AppState state;
    const auto ids = entryIds (state.savedProgressions);
    ASSERT_EQ (ids.size(), 3);
    // A fresh id is 32 characters, as juce::Uuid::toString gives, and the two fresh ids must
    // differ from each other.
    EXPECT_EQ (ids[0].length(), 32);
    EXPECT_EQ (ids[1], "x") << "the first holder of an id keeps it";
    EXPECT_EQ (ids[2].length(), 32);
    EXPECT_NE (ids[0], ids[2]);

    // A later start reads the same ids, so the fresh ones were written at the first start and not
    // made again.
    AppState later;
    EXPECT_EQ (entryIds (later.savedProgressions), ids);
}

TEST_F (LibraryStartUp, ValuesTheProgramDoesNotKnowAreReadSafelyAndTheFileIsKeptAndToldOf)
{
    // An entry written by hand: nothing in it is a value the program writes.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const juce::String text = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Saved>
  <SavedProgression id="e1" name="Odd" keyRoot="X#" keyMode="lydian-ish">
    <Chord root="Zz" quality="maj" duration="3"/>
    <Chord root="D" quality="superminor" duration="1.5"/>
    <Chord root="G" quality="7" extensions="99,b9" display="G7(99)" inversion="-2147483648" octave="99999"/>
    <Chord root="F" quality="maj7" inversion="99" octave="-5"/>
    <Chord root="" quality="maj" duration="2"/>
    <KeyChanges><KeyChange afterChordId="0123456789abcdef0123456789abcdef" keyRoot="H" keyMode="major"/></KeyChanges>
  </SavedProgression>
</Saved>)xml";
    ASSERT_TRUE (file.replaceWithText (text));
    const auto before = bytesOf (file);

    AppState state;
    ASSERT_EQ (state.savedProgressions.size(), 1u);
    const auto& entry = state.savedProgressions[0];
    // "X#" is no known root, so the entry has no key. The key change naming "H" is dropped, not
    // kept with an invalid key.
    EXPECT_FALSE (entry->key.has_value());
    EXPECT_TRUE (entry->keyChanges.empty());

    struct Expected
    {
        const char* label;
        const char* root;
        const char* quality;
        juce::StringArray extensions;
        const char* display;
        int inversion, octave;
        float duration;
    };
    // Row one: root "Zz" becomes a rest that keeps its 3 beats. Row two: the same for quality
    // "superminor", keeping 1.5 beats. Row three: "99" is dropped, "b9" kept, inversion clamped up
    // to 0, octave down to 2, and a missing duration reads as 4. Row four: inversion 99 becomes 3
    // and octave -5 becomes -2. Row five: a stored rest with quality "maj" is kept as it is.
    const Expected expected[] = {
        { "an unknown root is a rest of the same length", "", "", {}, "", 0, 0, 3.0f },
        { "an unknown quality is a rest of the same length", "", "", {}, "", 0, 0, 1.5f },
        { "unknown extension dropped, numbers clamped, name rebuilt", "G", "7", { "b9" }, nullptr, 0, 2, 4.0f },
        { "past the last inversion, below the lowest octave", "F", "maj7", {}, "Fmaj7", 3, -2, 4.0f },
        { "a stored rest stays a rest", "", "maj", {}, "", 0, 0, 2.0f },
    };
    ASSERT_EQ (entry->chords.size(), std::size (expected)) << "no chord is dropped";
    for (size_t i = 0; i < entry->chords.size(); ++i)
    {
        const auto& c = expected[i];
        const auto& chord = entry->chords[i];
        SCOPED_TRACE (c.label);
        EXPECT_EQ (chord.root, c.root);
        EXPECT_EQ (chord.quality, c.quality);
        EXPECT_EQ (chord.extensions, c.extensions);
        // A null display means the stored "G7(99)" named a dropped extension, so the name must be
        // rebuilt from what was read.
        EXPECT_EQ (chord.display, c.display != nullptr ? juce::String (c.display)
                                                       : MusicTheory::formatChord (chord.root, chord.quality, chord.extensions));
        EXPECT_EQ (chord.inversion, c.inversion);
        EXPECT_EQ (chord.octave, c.octave);
        EXPECT_FLOAT_EQ (chord.duration, c.duration);
    }

    // Loading it leaves the key as it was: the entry has none.
    state.setKeyOverride (KeyInfo { "A", "minor", 1.0 });
    state.loadSaved ("e1");
    ASSERT_TRUE (state.keyOverride.has_value());
    EXPECT_EQ (state.keyOverride->displayName(), "A minor");

    // Keys and a root the program does not know are left out: that is told
    // of, and the file is kept as it was before the one read is written.
    EXPECT_TRUE (state.libraryTroubleAtStartUp.salvaged);
    // Unknown values are repaired inside their entries, so no entry counts as unreadable even
    // though the file is told of.
    EXPECT_EQ (state.libraryTroubleAtStartUp.entriesUnreadable, 0);
    EXPECT_TRUE (bytesOf (file.getSiblingFile ("saved_progressions.xml.bak")) == before);
}

TEST_F (LibraryStartUp, AFileThatCannotBeUsedIsBackedUpBeforeTheFactoryLibraryReplacesIt)
{
    SavedProgression entry;
    entry.id = "a";
    entry.name = "Mine";
    entry.chords = { Chord ("C", "maj", {}, {}), Chord ("G", "7", {}, {}) };
    // Text the writer itself produced, so the truncated case cuts sound markup in half.
    const auto validText = LibraryFile::toText ({ { entry }, {} });

    juce::MemoryBlock binary;
    for (int b = 0; b < 256; ++b)
        binary.append (&b, 1);

    constexpr int kDeepNesting = 200000;
    // Two hundred thousand nested elements. The case expects this file treated as unusable, backed
    // up and replaced, like the others.
    const auto deep = "<Saved>" + juce::String::repeatedString ("<a>", kDeepNesting)
                    + juce::String::repeatedString ("</a>", kDeepNesting) + "</Saved>";

    // Bytes that are not UTF-8, on which JUCE's XML parser never finishes.
    const unsigned char notUtf8Bytes[] = { 0x3c, 0x53, 0x61, 0x76, 0x65, 0x64, 0x3e, 0x3c, 0x46, 0x6f, 0x6c, 0x64, 0x65, 0x72, 0xff, 0xff, 0x3c, 0x3f, 0xc2, 0x50, 0x77, 0x63, 0xf4, 0x16, 0x4b, 0xc1, 0x80, 0xe7, 0x82, 0x9e, 0x20, 0x85, 0x08, 0x04, 0x3c, 0x46, 0x6f, 0x6c, 0x64, 0x65, 0x72, 0x30, 0x22, 0x3f, 0x3e, 0x3e, 0x0a, 0x3c, 0xa2, 0x64, 0x86, 0x1e, 0x4c, 0xcb, 0xb4, 0xd4, 0x5f, 0x7d, 0x3c };
    const juce::MemoryBlock notUtf8 (notUtf8Bytes, sizeof (notUtf8Bytes));

    // A NUL inside the text, on which the parser never finishes either.
    auto nulInside = textBytes ("<Saved><Folders><");
    const char nulTail[] = { 0, 0, '>' };
    nulInside.append (nulTail, sizeof (nulTail));
    const auto closing = textBytes ("</Folders></Saved>");
    nulInside.append (closing.getData(), closing.getSize());

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "not XML", textBytes ("just some text") },
        { "not UTF-8", notUtf8 },
        { "a NUL byte inside the text", nulInside },
        { "a processing instruction inside a damaged element", textBytes ("<Saved><a)<?x?>a") },
        { "a second XML declaration", textBytes (R"(<?xml version="1.0"?><Saved><?xml version="1.0"?></Saved>)") },
        { "malformed", textBytes (R"(<Saved><SavedProgression id="a" name="A"></Saved>)") },
        { "truncated", textBytes (validText.substring (0, validText.length() / 2)) },
        { "another root element", textBytes (R"(<Presets><SavedProgression id="a" name="A"/></Presets>)") },
        { "DOCTYPE with an entity", textBytes (R"(<?xml version="1.0"?><!DOCTYPE Saved [<!ENTITY x "y">]><Saved><SavedProgression id="a" name="&x;"/></Saved>)") },
        { "external DOCTYPE", textBytes (R"(<!DOCTYPE Saved SYSTEM "file:///etc/passwd"><Saved><SavedProgression id="a" name="A"/></Saved>)") },
        { "empty", {} },
        { "binary", binary },
        { "nested too deep", textBytes (deep) },
    };

    // Every case ends the same way: factory entries in memory, the exact bytes kept as a backup,
    // and the factory library on disk.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The home writes the case's bytes to the library file, an empty file for the "empty"
        // case.
        const HomeWithLibraryFile caseHome (c.bytes);
        const auto& caseFile = caseHome.file;

        AppState state;
        EXPECT_EQ (entryNames (state.savedProgressions), factoryNames);
        EXPECT_TRUE (bytesOf (caseFile.getSiblingFile ("saved_progressions.xml.bak")) == c.bytes);
        // Read back from disk, so the factory library was written over the unusable file, not only
        // held in memory.
        EXPECT_EQ (entryNames (readLibrary().library.entries), factoryNames);
    }
}

/** A library of named entries, each with a chord, in a folder "Jazz" that is folded. */
SavedLibrary namedLibrary (const juce::StringArray& names)
{
    SavedLibrary library;
    library.folders = { { "Jazz", 3, true } };
    for (const auto& name : names)
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = name;
        entry.folder = "Jazz";
        entry.chords = { Chord ("C", "maj7", {}, {}), Chord ("A", "min7", {}, {}) };
        library.entries.push_back (entry);
    }
    return library;
}

TEST_F (LibraryStartUp, ADamagedFileGivesEveryEntryThatCanBeReadAndIsKeptBeforeTheRepairedOneReplacesIt)
{
    juce::StringArray twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.add ("Song " + juce::String (i));
    const auto twelveText = textBytes (LibraryFile::toText (namedLibrary (twelve)));

    // Cut at two thirds: the entries written whole before the cut are read, the one cut through is not.
    juce::MemoryBlock cut (twelveText.getData(), twelveText.getSize() * 2 / 3);
    const auto cutText = cut.toString();
    // Counts closing tags, that is, entries that end before the cut and so can be read whole.
    int wholeBeforeCut = 0;
    for (int at = cutText.indexOf ("</SavedProgression>"); at >= 0; at = cutText.indexOf (at + 1, "</SavedProgression>"))
        ++wholeBeforeCut;
    // Guards the case's premise: some entries lie before the cut and some after, so recovery is
    // partial.
    ASSERT_GT (wholeBeforeCut, 4);
    ASSERT_LT (wholeBeforeCut, 12);
    // After the last complete entry an opening tag must follow, so the cut lies inside an entry,
    // which is the one unreadable.
    ASSERT_TRUE (cutText.fromLastOccurrenceOf ("</SavedProgression>", false, false).contains ("<SavedProgression"))
        << "the cut goes through an entry";

    // A name an editor saved as Latin-1: the é of Café as the one byte E9.
    auto latin1 = textBytes (LibraryFile::toText (namedLibrary ({ "Blues", "Caf@ Noir", "Ballad" })));
    for (size_t i = 0; i < latin1.getSize(); ++i)
        if (latin1[i] == '@')
            latin1[i] = '\xe9';

    // One entry broken in the middle: an attribute without a value.
    const auto oneBroken = textBytes (R"(<?xml version="1.0" encoding="UTF-8"?>
<Saved>
  <Folders><Folder name="Jazz" color="3" collapsed="1"/></Folders>
  <SavedProgression id="a" name="First" folder="Jazz"><Chord root="C" quality="maj"/></SavedProgression>
  <SavedProgression id="b" name="Broken" folder="Jazz"><Chord root="C" quality/></SavedProgression>
  <SavedProgression id="c" name="Third" folder="Jazz"><Chord root="G" quality="7"/></SavedProgression>
</Saved>)");

    juce::StringArray firstOfTwelve;
    for (int i = 0; i < wholeBeforeCut; ++i)
        firstOfTwelve.add (twelve[i]);

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        juce::StringArray names;
        int unreadable;
    };
    // The Latin-1 byte loses no entry, so 0 unreadable, yet the file still counts as salvaged and
    // is backed up.
    const Case cases[] = {
        { "cut at two thirds", cut, firstOfTwelve, 1 },
        { "a Latin-1 name", latin1, { "Blues", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Noir")), "Ballad" }, 0 },
        { "one malformed entry", oneBroken, { "First", "Third" }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const HomeWithLibraryFile caseHome (c.bytes);
        const auto& caseFile = caseHome.file;

        AppState state;
        EXPECT_EQ (entryNames (state.savedProgressions), c.names) << entryNames (state.savedProgressions).joinIntoString (" | ");
        ASSERT_FALSE (state.savedFolders.empty());
        EXPECT_EQ (state.savedFolders[0].name, "Jazz");
        EXPECT_TRUE (state.savedFolders[0].collapsed) << "the folders are read too";

        const auto& trouble = state.libraryTroubleAtStartUp;
        EXPECT_TRUE (trouble.salvaged);
        // Recovered counts only entries shown, and unreadable counts only those dropped, here the
        // one cut through or malformed.
        EXPECT_EQ (trouble.entriesRecovered, c.names.size());
        EXPECT_EQ (trouble.entriesUnreadable, c.unreadable);
        EXPECT_EQ (trouble.backup, caseFile.getSiblingFile ("saved_progressions.xml.bak"));
        EXPECT_TRUE (bytesOf (trouble.backup) == c.bytes) << "the damaged file is kept whole";

        // The file now holds what the sidebar shows, and reads cleanly.
        const auto onDisk = readLibrary();
        EXPECT_EQ (onDisk.state, LibraryFile::FileState::usable);
        EXPECT_FALSE (onDisk.damaged);
        EXPECT_EQ (entryNames (onDisk.library.entries), c.names);
        // The repaired library was written at start-up, so nothing waits to be saved.
        EXPECT_FALSE (state.hasUnsavedLibraryChanges());

        // The next start finds a sound file, so the repair is told of only once.
        AppState next;
        EXPECT_FALSE (next.libraryTroubleAtStartUp.salvaged) << "said once";
    }
}

/** Entries of two chords in two folders, one folded, each chord with a
    flat numeral (a character reference); an entry named "Empty" has no
    chord (written as one self-closing tag). */
SavedLibrary libraryToDamage (const juce::StringArray& names)
{
    auto library = namedLibrary (names);
    library.folders.push_back ({ "Blues", 1, false });
    for (size_t i = 0; i < library.entries.size(); ++i)
    {
        auto& entry = editable (library.entries[i]);
        entry.folder = i % 2 == 0 ? "Jazz" : "Blues";
        entry.chords[1].numeral = juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xadVII"));
        if (entry.name == "Empty")
            entry.chords.clear();
    }
    return library;
}

/** The text with the byte at `offset` into the `occurrence`-th (from 0) `near` replaced. */
juce::MemoryBlock withByteChanged (const std::string& text, const std::string& near, int occurrence, size_t offset, char replacement)
{
    // Each further find starts one past the last match, so occurrence n is the (n+1)-th match,
    // overlaps included.
    auto at = text.find (near);
    for (int i = 0; i < occurrence && at != std::string::npos; ++i)
        at = text.find (near, at + 1);
    EXPECT_NE (at, std::string::npos) << near;

    // The copy is changed and the text passed in is left as it is, so each case builds from the
    // same original.
    auto changed = text;
    changed[at + offset] = replacement;
    return { changed.data(), changed.size() };
}

/** The text with the bytes from the `occurrence`-th (from 0) `from` up to
    the next `to` (both kept) lost, as a disk may lose a few bytes: the
    elements on either side run together. */
juce::MemoryBlock withBytesBetweenLost (const std::string& text, const std::string& from, const std::string& to, int occurrence)
{
    // Occurrence counts from 0, as in withByteChanged, and the search for `to` starts at the match
    // of `from`.
    auto at = text.find (from);
    for (int i = 0; i < occurrence && at != std::string::npos; ++i)
        at = text.find (from, at + 1);
    const auto end = at == std::string::npos ? std::string::npos : text.find (to, at);
    EXPECT_NE (end, std::string::npos) << from << " ... " << to;

    auto changed = text;
    // With from "\"/>" and to "<Chord " this keeps the closing quote and the space after "<Chord".
    // The next chord's first attribute then follows the previous chord's last value inside one
    // tag, so two elements run together.
    changed.erase (at + 1, end - at - 1 + to.size() - 1);
    return { changed.data(), changed.size() };
}

/** The text of a library of one-chord entries, at least `minBytes` long. */
juce::MemoryBlock largeLibraryBytes (size_t minBytes, int& entries)
{
    // The id "@" is one byte that is found and replaced in each copy of the entry's text.
    SavedProgression entry;
    entry.id = "@";
    entry.name = "Tune";
    entry.chords = { Chord ("C", "maj7", {}, {}) };
    // The entry is cut from the writer's own text, from its indented start tag up to the root's
    // end tag, so each copy is exactly what the writer emits for one entry.
    const auto one = LibraryFile::toText ({ { entry }, {} }).toStdString();
    const auto from = one.find ("  <SavedProgression");
    const auto to = one.find ("</Saved>");
    const auto entryText = one.substr (from, to - from);
    const auto idAt = entryText.find ('@');

    std::string text = one.substr (0, from);
    // entryText.size() times entries already passes minBytes, and each 32-byte id replaces one
    // byte, so the text is longer still. Example: a 100-byte entry and minBytes 1000 give 11
    // entries.
    entries = (int) (minBytes / entryText.size()) + 1;
    text.reserve ((size_t) entries * (entryText.size() + 32) + 64);
    // 32 hex digits and the terminator. "%032x" pads the counter with zeros, so every id is
    // distinct and as long as a Uuid's text.
    char id[33];
    for (int i = 0; i < entries; ++i)
    {
        std::snprintf (id, sizeof (id), "%032x", i);
        text.append (entryText, 0, idAt).append (id).append (entryText, idAt + 1, std::string::npos);
    }
    // Ends as the writer ends a file, with a Windows line end after the root's end tag.
    text += "</Saved>\r\n";
    return { text.data(), text.size() };
}

TEST_F (LibraryStartUp, ADamagedFileIsRepairedKeptAndToldOfWhateverByteChanged)
{
    juce::StringArray names;
    for (int i = 1; i <= 12; ++i)
        names.add (i == 4 ? "R&B" : i == 7 ? "Empty" : "Song " + juce::String (i));
    const auto library = libraryToDamage (names);
    const auto text = LibraryFile::toText (library).toStdString();
    // Guards the premises of cases below: "R&B" must be written with an entity reference and the
    // flat sign as a numeric one, since those bytes are changed.
    ASSERT_NE (text.find ("R&amp;B"), std::string::npos);
    ASSERT_NE (text.find ("&#9837;"), std::string::npos);
    // Finds the start of the entry named "Empty", then checks that its tag closes itself, so one
    // case can damage an entry with no end tag.
    const auto emptyAt = text.rfind ("<SavedProgression", text.find ("name=\"Empty\""));
    ASSERT_EQ (text.compare (text.find ('>', emptyAt) - 1, 2, "/>"), 0) << "the entry without chords closes itself";

    // Cut at two thirds: the entries before the cut are read.
    const auto cutAt = text.size() * 2 / 3;
    const auto cutText = text.substr (0, cutAt);
    // Counts start tags before the cut; the one cut through is then taken off.
    int wholeBeforeCut = 0;
    for (auto at = cutText.find ("<SavedProgression"); at != std::string::npos; at = cutText.find ("<SavedProgression", at + 1))
        ++wholeBeforeCut;
    --wholeBeforeCut; // the one cut through

    // A library of eight written in place over this one of twelve: the tail
    // of the larger stands after the smaller's end. Entries that begin in
    // that tail are there whole, and are read.
    auto smaller = library;
    smaller.entries.resize (8);
    const auto smallerText = LibraryFile::toText (smaller).toStdString();
    // The smaller's text followed by the larger's from the smaller's length on, as writing in
    // place without truncating leaves the file. The result is as long as the larger text.
    const auto overwritten = smallerText + text.substr (smallerText.size());
    int wholeInTail = 0;
    // Counts start tags that begin at or after the smaller's end: those entries stand whole in the
    // leftover tail.
    for (auto at = text.find ("<SavedProgression", smallerText.size()); at != std::string::npos; at = text.find ("<SavedProgression", at + 1))
        ++wholeInTail;
    ASSERT_GT (wholeInTail, 0);

    // Larger than the 32 MB the reader once refused, though the program wrote it.
    int largeEntries = 0;
    // 33 MiB of sound text, written as the program writes. It must be read unrepaired and left
    // untouched.
    const auto large = largeLibraryBytes (33 * 1024 * 1024, largeEntries);

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        int recovered, unreadable;
        bool repaired; // backed up, rewritten and told of ("Library Repaired")
    };
    // Traces: "<Folders>" offset 0 becomes "=Folders>". Offset 5 of name="Song 5" is the opening
    // quote. Offset 7 of name="Song 2" is the "o". Offset 16 of "<SavedProgression" is its last
    // letter, and occurrence 6 is the seventh entry, "Empty". Offset 1 of "&amp;" turns the
    // reference into "&bmp;".
    const Case cases[] = {
        { "the folder list's start tag broken", withByteChanged (text, "<Folders>", 0, 0, '='), 12, 0, true },
        { "a value's opening quote changed", withByteChanged (text, "name=\"Song 5\"", 0, 5, 'x'), 11, 1, true },
        { "an entry's end tag no XML name", withByteChanged (text, "</SavedProgression>", 2, 1, '-'), 11, 1, true },
        { "an entry's end tag renamed", withByteChanged (text, "</SavedProgression>", 2, 5, 'x'), 11, 1, true },
        { "the root's end tag renamed", withByteChanged (text, "</Saved>", 0, 6, 'q'), 12, 0, true },
        { "the root's start tag renamed", withByteChanged (text, "<Saved>", 0, 3, 'x'), 12, 0, true },
        { "a reference changed", withByteChanged (text, "&amp;", 0, 1, 'b'), 11, 1, true },
        { "an ampersand where a letter was", withByteChanged (text, "name=\"Song 2\"", 0, 7, '&'), 11, 1, true },
        { "an entry without chords renamed", withByteChanged (text, "<SavedProgression", 6, 16, 'N'), 11, 1, true },
        { "an entry's start turned to text", withByteChanged (text, "<SavedProgression", 6, 0, 'x'), 11, 0, true },
        { "a chord's start turned to text", withByteChanged (text, "<Chord", 0, 0, 'x'), 12, 0, true },
        { "a space between values changed", withByteChanged (text, "\" name=\"Song 3\"", 0, 1, 'x'), 11, 1, true },
        { "the bytes between two chords lost", withBytesBetweenLost (text, "\"/>", "<Chord ", 2), 12, 0, true },
        { "the bytes between two folders lost", withBytesBetweenLost (text, "\"/>", "<Folder ", 0), 12, 0, true },
        { "a chord's attribute renamed", withByteChanged (text, "octave=", 0, 0, 'x'), 12, 0, true },
        { "cut short", { cutText.data(), cutText.size() }, wholeBeforeCut, 1, true },
        { "written in place over a larger library", { overwritten.data(), overwritten.size() }, 8 + wholeInTail, 0, true },
        { "larger than the reader once took", large, largeEntries, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const HomeWithLibraryFile caseHome (c.bytes);

        AppState state;
        EXPECT_EQ ((int) state.savedProgressions.size(), c.recovered);
        // A damaged file with entries never gets the factory entries mixed in.
        EXPECT_FALSE (entryNames (state.savedProgressions).contains ("Jazzy C Maj")) << "never the examples";

        const auto& trouble = state.libraryTroubleAtStartUp;
        const auto backup = caseHome.file.getSiblingFile ("saved_progressions.xml.bak");
        EXPECT_EQ (trouble.salvaged, c.repaired);
        // Recovered entries are counted only when the file was repaired; a sound file reports 0.
        EXPECT_EQ (trouble.entriesRecovered, c.repaired ? c.recovered : 0);
        EXPECT_EQ (trouble.entriesUnreadable, c.unreadable);
        if (c.repaired)
        {
            EXPECT_EQ (trouble.backup, backup);
            EXPECT_TRUE (bytesOf (backup) == c.bytes) << "the damaged file is kept whole";
        }
        else
        {
            // A sound file is never backed up and never rewritten, however large.
            EXPECT_FALSE (backup.exists());
            EXPECT_TRUE (bytesOf (caseHome.file) == c.bytes) << "a sound file is left as it is";
        }

        // Folders come back with their colour and fold.
        const auto jazz = LibraryFile::findFolder (state.savedFolders, "Jazz");
        if (c.repaired)
        {
            ASSERT_NE (jazz, state.savedFolders.end());
            EXPECT_EQ (jazz->color, 3);
            EXPECT_TRUE (jazz->collapsed);
        }

        // After start-up the file must be one that needs no backup before the next write, so
        // damage is handled once only.
        const auto onDisk = readLibrary();
        EXPECT_FALSE (onDisk.mustBeKeptBeforeWriting());
        EXPECT_EQ ((int) onDisk.library.entries.size(), c.recovered);

        // Elements run together are read apart again, each whole.
        if (juce::String (c.label).contains ("lost"))
        {
            EXPECT_EQ (chordIds (state.savedProgressions), chordIds (library.entries));
            EXPECT_EQ (folderNames (state.savedFolders), folderNames (library.folders));
            const auto blues = LibraryFile::findFolder (state.savedFolders, "Blues");
            ASSERT_NE (blues, state.savedFolders.end());
            EXPECT_EQ (blues->color, 1);
        }
    }
}

TEST_F (LibraryStartUp, ALargeFileCheckedInPartsIsJudgedAsAWholeOneWouldBe)
{
    // A large file's bytes and markup are looked at in parts side by side,
    // split where entries most likely start. Damage in any part, and a
    // part's guessed start that falls inside something else, are judged
    // as the look at the whole text judges them.
    int entries = 0;
    // Large enough that the text is looked at in parts, with one start found for each part after
    // the first.
    const auto bytes = largeLibraryBytes (3 * 1024 * 1024 / 2, entries);
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    const auto starts = LibraryMarkup::likelyPartStarts (text);
    ASSERT_EQ (starts.size(), LibraryMarkup::Shape::kMaxParts - 1);

    const auto inserted = [&text] (size_t at, const std::string& what) { return text.substr (0, at) + what + text.substr (at); };
    const auto changed = [&text] (size_t at, char replacement)
    {
        auto copy = text;
        copy[at] = replacement;
        return copy;
    };
    // 19 is the length of "</SavedProgression>", so this is the offset just past the end tag of
    // the entry at or after `from`.
    const auto entryEnd = [&text] (size_t from) { return text.find ("</SavedProgression>", from) + 19; };
    const auto entriesIn = [] (const std::string& t)
    {
        int count = 0;
        for (auto at = t.find ("<SavedProgression"); at != std::string::npos; at = t.find ("<SavedProgression", at + 1))
            ++count;
        return count;
    };
    // Each is the offset where a part after the first is guessed to begin; starts[0] begins the
    // second part.
    const auto [second, third, last] = std::tuple (starts[0], starts[1], starts[2]);
    // Wraps the entry that starts at `at`, through its end tag, in the given markup, so the
    // wrapping crosses a part's start.
    const auto wrapped = [&] (size_t at, const std::string& before, const std::string& after)
    {
        return text.substr (0, at) + before + text.substr (at, entryEnd (at) - at) + after + text.substr (entryEnd (at));
    };

    struct Case
    {
        const char* label;
        std::string text;
        LibraryFile::FileState state;
        bool damaged;
        int recovered, unreadable;
    };
    using State = LibraryFile::FileState;
    // A declaration, even inside a comment, makes the file unusable and not merely damaged, as in
    // the whole-text test further down. An entry inside a comment is just absent and counts as
    // neither damage nor unreadable.
    const Case cases[] = {
        { "sound", text, State::usable, false, entries, 0 },
        { "a value's quote changed in the third part", changed (text.find ("name=\"", third) + 5, 'x'), State::usable, true, entries - 1, 1 },
        { "a byte that is not UTF-8 in the second part", changed (text.find ("Tune", second) + 1, '\xff'), State::usable, true, entries, 0 },
        { "an attribute twice in the last part", inserted (text.find ("name=\"", last), "name=\"X\" "), State::usable, true, entries - 1, 1 },
        { "a declaration in a comment in the last part", inserted (last, "<!-- <!DOCTYPE x> -->"), State::unusable, false, 0, 0 },
        { "a processing instruction in the second part", inserted (second, "<?x y?>"), State::usable, true, entries, 0 },
        { "an entry in a comment across a part's start", wrapped (third, "<!--", "-->"), State::usable, false, entries - 1, 0 },
        { "an entry in another element across a part's start", wrapped (third, "<Other>", "</Other>"), State::usable, true, entries - 1, 1 },
        { "cut at a part's start", text.substr (0, last), State::usable, true, entriesIn (text.substr (0, last)), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Reads the bytes in memory with no file or AppState, so the test sees only how the text
        // is judged.
        const auto read = LibraryFile::fromBytes (c.text.data(), c.text.size());
        EXPECT_EQ (read.state, c.state);
        EXPECT_EQ (read.damaged, c.damaged);
        EXPECT_EQ ((int) read.library.entries.size(), c.recovered);
        EXPECT_EQ (read.entriesUnreadable, c.unreadable);
    }
}

TEST_F (LibraryStartUp, NoSingleByteChangeLosesAnythingUnlessTheFileIsKeptAndToldOf)
{
    // Every byte of a small library deleted, and changed to each character
    // that means something to XML and to a letter and a digit. A change read
    // as sound must give the same entries, chords and folders with every
    // attribute; only a byte inside a value may change that one element (a
    // name's letter is no damage anyone can see). Anything else is damage,
    // kept (backed up) and told of before a write.
    auto library = libraryToDamage ({ "Song", "R&B", "Empty" });
    // Every optional value is set, so a byte changed anywhere in the written entry changes
    // something that can be compared.
    library.entries[0].edit ([] (SavedProgression& e)
    {
        e.bpm = 96.0f;
        e.meterNum = 3;
        e.meterDen = 4;
        e.chords[0].duration = 2.5f;
        e.key = KeyInfo { "D", "minor", 0.0 };
        e.keyChanges = { { e.chords[1].id.toString(), KeyInfo { "F", "major", 0.0 } } };
        e.melody = { { 0.5, true, 72, 90 } };
        e.pattern.notes = { { 0.0, 0.5, 60, 90, 1, 12 } };
        e.pattern.ccs = { { 1.0, 64, 127 } };
        e.pattern.totalBeats = 4.0;
    });
    const auto text = LibraryFile::toText (library).toStdString();
    const auto sound = test::writtenTags (library);

    // Inside a value: between the quotes around it (the writer writes every quote in a value as a reference).
    std::vector<bool> insideValue (text.size());
    for (size_t at = 0, quoted = 0; at < text.size(); ++at)
    {
        if (text[at] == '"')
            quoted ^= 1;
        else
            insideValue[at] = quoted != 0;
    }

    // The NUL marks deletion. The rest are XML's meaningful characters plus a letter and a digit.
    const char replacements[] = { '\0' /* deleted */, '<', '>', '"', '\'', '/', '=', '&', ';', '#', '!', '?', '-', ' ', 'x', '0' };
    int changes = 0;
    juce::StringArray silentLosses;
    for (size_t at = 0; at < text.size(); ++at)
    {
        for (const char replacement : replacements)
        {
            // Replacing a byte with itself changes nothing, so it is neither tried nor counted.
            if (text[at] == replacement)
                continue;

            auto changed = text;
            if (replacement == '\0')
                changed.erase (at, 1);
            else
                changed[at] = replacement;
            ++changes;

            const auto read = LibraryFile::fromBytes (changed.data(), changed.size());
            // A read that will be backed up and told of before writing loses nothing silently, so
            // it passes.
            if (read.mustBeKeptBeforeWriting())
                continue;

            const auto tags = test::writtenTags (read.library);
            // Different tag counts set the count to the sound list's length, so any lost or extra
            // tag fails the next check.
            size_t differing = tags.size() == sound.size() ? 0 : sound.size();
            for (size_t i = 0; i < tags.size() && tags.size() == sound.size(); ++i)
                differing += tags[i] != sound[i] ? 1 : 0;

            // One differing tag is allowed only when the change was inside a value, which alters
            // that element's text and no structure.
            if (differing == 0 || (differing == 1 && insideValue[at]))
                continue;

            silentLosses.add ("byte " + juce::String ((int) at) + (replacement == '\0' ? juce::String (" deleted") : " to '" + juce::String::charToString (replacement) + "'")
                              + " near " + juce::String (text.substr (at >= 20 ? at - 20 : 0, 40)).quoted());
        }
    }

    EXPECT_TRUE (silentLosses.isEmpty()) << silentLosses.size() << " of " << changes << " changes lose data silently:\n"
                                         << silentLosses.joinIntoString ("\n");
}

TEST_F (LibraryStartUp, AFileOverTheSizeLimitIsRefusedUnread)
{
    // Sparse: as large as the limit and a byte more, without taking the room.
    writeBytes (file, textBytes (R"(<Saved><SavedProgression id="a" name="A"/></Saved>)"));
    // truncate extends the file with a hole to one byte past the limit, so the test needs no real
    // disk room.
    ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), (off_t) LibraryFile::kMaxFileBytes + 1), 0);

    const auto read = readLibrary();
    // Unusable and empty: the size alone decides, before any byte is parsed.
    EXPECT_EQ (read.state, LibraryFile::FileState::unusable);
    EXPECT_TRUE (read.library.entries.empty());
}

TEST_F (LibraryStartUp, AFileOfMegabytesIsReadWholeAndWritesBackTheSame)
{
    // Read in one block of the file's size: every byte of it, however the
    // reads come back, and nothing past it.
    constexpr juce::int64 kMegabytes = juce::int64 (4) << 20;
    SavedLibrary library;
    library.folders = { { "Default", 0, false } };
    // 8000 entries, each with four chords of fresh ids, make text of more than 4 MiB.
    for (int i = 0; i < 8000; ++i)
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = "Entry " + juce::String (i);
        entry.folder = "Default";
        entry.chords.assign (4, Chord ("D", "min7", {}, {}));
        for (auto& chord : entry.chords)
            chord.id = juce::Uuid();
        library.entries.push_back (std::move (entry));
    }

    const auto text = LibraryFile::toText (library);
    writeBytes (file, textBytes (text));
    ASSERT_GT (file.getSize(), kMegabytes);

    const auto read = readLibrary();
    EXPECT_EQ (read.state, LibraryFile::FileState::usable);
    EXPECT_FALSE (read.damaged);
    // Writing what was read gives back exactly the written text, so nothing was dropped, reordered
    // or changed in the large read.
    EXPECT_EQ (LibraryFile::toText (read.library), text);

    // The bytes read past are given back as the entries are made; an entry
    // at the end that only JUCE's parser reads (a value in base64 form)
    // has the file read again, every entry kept.
    auto withEncodedEntry = text;
    // Appended as the last entry, so a read that goes entry by entry meets it only at the very
    // end.
    withEncodedEntry = withEncodedEntry.replace ("</Saved>", "<SavedProgression id=\"b64\" base64:name=\"QUJD\" folder=\"Default\"/></Saved>");
    writeBytes (file, textBytes (withEncodedEntry));
    auto readAgain = readLibrary();
    EXPECT_EQ (readAgain.state, LibraryFile::FileState::usable);
    ASSERT_EQ (readAgain.library.entries.size(), library.entries.size() + 1);
    // With the added entry removed, the rest must write the original text, so reading again kept
    // every earlier entry intact.
    readAgain.library.entries.pop_back();
    EXPECT_EQ (LibraryFile::toText (readAgain.library), text);
}

TEST_F (LibraryStartUp, ASaveWritesThroughALinkedLibraryToItsTargetAndKeepsTheLink)
{
    // The library kept elsewhere (a synced folder), reached through a link
    // named as the library, directly or through a second link, absolute or relative.
    struct Case
    {
        const char* label;
        bool relative, twoLinks;
    };
    const Case cases[] = { { "an absolute link", false, false }, { "a relative link", true, false }, { "a link to a link", false, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedLibraryHome caseHome;
        const auto link = ScopedLibraryHome::libraryFile();
        // Synced stands beside the library folder, as a folder kept elsewhere would.
        const auto synced = ScopedLibraryHome::libraryFolder().getParentDirectory().getChildFile ("Synced");
        ASSERT_TRUE (synced.createDirectory());
        const auto target = synced.getChildFile ("library.xml");
        ASSERT_TRUE (target.replaceWithText (LibraryFile::toText (namedLibrary ({ "Mine" }))));

        const auto middle = synced.getChildFile ("middle.xml");
        if (c.twoLinks)
        {
            // Makes middle a link to the target, so the library's link reaches the target through
            // two links.
            ASSERT_TRUE (target.createSymbolicLink (middle, true));
        }
        const auto pointTo = c.twoLinks ? middle : target;
        // A relative link resolves from the library folder, so "../Synced/" steps up from it into
        // the sibling folder.
        ASSERT_EQ (symlink ((c.relative ? "../Synced/" + pointTo.getFileName() : pointTo.getFullPathName()).toRawUTF8(),
                            link.getFullPathName().toRawUTF8()), 0);

        AppState state;
        ASSERT_EQ (entryNames (state.savedProgressions), juce::StringArray ("Mine"));
        state.saveCurrentAs ("New", {});
        // Waits for the background write, so the file and the toast are final before they are
        // checked.
        state.finishLibraryWork();
        EXPECT_EQ (state.pendingToast, "New saved");

        EXPECT_TRUE (link.isSymbolicLink()) << "the link stays a link";
        // Following every link from the library leads to the target, so the save did not replace a
        // link with a plain file.
        EXPECT_EQ (LibraryFile::finalTarget (link), target);
        EXPECT_EQ (entryNames (LibraryFile::read (target).library.entries), juce::StringArray ("Mine", "New"));
        juce::StringArray inSynced;
        for (const auto& f : synced.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            inSynced.add (f.getFileName());
        inSynced.sort (false);
        EXPECT_EQ (inSynced, c.twoLinks ? juce::StringArray ("library.xml", "middle.xml") : juce::StringArray ("library.xml"))
            << "no temporary file left beside the target";

        AppState next;
        EXPECT_EQ (entryNames (next.savedProgressions), juce::StringArray ("Mine", "New"));
        // Synced is made for each case, and is removed before the next case makes it again.
        synced.deleteRecursively();
    }
}

TEST_F (LibraryStartUp, DeclarationsAndProcessingInstructionsAreFoundAnywhereInAnyLetterCase)
{
    // A library of some length, so that what is looked for can stand deep in it.
    juce::StringArray names;
    for (int i = 1; i <= 40; ++i)
        names.add ("Song " + juce::String (i));
    const auto text = LibraryFile::toText (namedLibrary (names));
    // Text inserted here stands deep in the file, before the last of forty entries.
    const auto lastEntry = text.lastIndexOf ("<SavedProgression");
    const auto beforeLastEntry = [&] (const juce::String& insert) { return text.substring (0, lastEntry) + insert + text.substring (lastEntry); };
    // The quotes make the match exact, so "Song 10" to "Song 19" are never touched.
    const auto withFirstName = [&] (const juce::String& name) { return text.replaceFirstOccurrenceOf ("\"Song 1\"", "\"" + name + "\""); };

    using State = LibraryFile::FileState;
    struct Case
    {
        const char* label;
        juce::String text;
        State state;
        bool damaged;
        const char* firstName;
    };
    // A DOCTYPE or ENTITY anywhere, in any case and even inside a comment, makes the file
    // unusable. A stray processing instruction, a second declaration or text before the
    // declaration only marks it damaged. Markup written as escaped text in a value is neither.
    const Case cases[] = {
        { "as written", text, State::usable, false, "Song 1" },
        { "white space before the declaration", " \r\n\t" + text, State::usable, false, "Song 1" },
        { "a DOCTYPE in lower case", "<!doctype Saved>" + text.fromFirstOccurrenceOf ("?>", false, false), State::unusable, false, "" },
        { "an ENTITY declaration in mixed case near the end", beforeLastEntry ("<!-- <!EnTiTy x \"y\"> -->"), State::unusable, false, "" },
        { "a DOCTYPE after a character that is not ASCII", beforeLastEntry (juce::String (juce::CharPointer_UTF8 ("<!-- \xc3\xa9<!DOCTYPE -->"))), State::unusable, false, "" },
        { "a comment that is no declaration", beforeLastEntry ("<!-- <!DOC TYPE --><!-- ENTITY -->"), State::usable, false, "Song 1" },
        { "markup written as text in a name", withFirstName ("&lt;!DOCTYPE &lt;?x?&gt; &lt;!ENTITY"), State::usable, false, "<!DOCTYPE <?x?> <!ENTITY" },
        { "a processing instruction near the end", beforeLastEntry ("<?x y?>"), State::usable, true, "Song 1" },
        { "a second declaration near the end", beforeLastEntry ("<?xml version=\"1.0\"?>"), State::usable, true, "Song 1" },
        { "text before the declaration", "x" + text, State::usable, true, "Song 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const HomeWithLibraryFile caseHome (textBytes (c.text));

        const auto read = readLibrary();
        EXPECT_EQ (read.state, c.state);
        EXPECT_EQ (read.damaged, c.damaged);
        // Only usable files have entries. All forty must be read, the first with the expected
        // name, references resolved.
        if (c.state == State::usable)
        {
            EXPECT_EQ (read.library.entries.size(), names.size());
            ASSERT_FALSE (read.library.entries.empty());
            EXPECT_EQ (read.library.entries.front()->name, c.firstName);
        }
    }
}

TEST_F (LibraryStartUp, EachUnusableFileGetsABackupOfItsOwn)
{
    // Each start reads the text just written, finds it unusable and backs it up before seeding.
    writeBytes (file, textBytes ("first"));
    AppState first;
    writeBytes (file, textBytes ("second"));
    AppState second;

    EXPECT_EQ (bytesOf (file.getSiblingFile ("saved_progressions.xml.bak")).toString(), "first");
    // The second backup takes a new name and leaves the first, so no unusable file is overwritten.
    EXPECT_EQ (bytesOf (file.getSiblingFile ("saved_progressions.xml.bak2")).toString(), "second");
}

TEST_F (LibraryStartUp, WhenTheBackupFailsTheFactoryLibraryStaysInMemoryAndNothingIsWritten)
{
    // About 14000 bytes, far over the 1024-byte limit below, so the backup cannot be written.
    const auto bad = textBytes (juce::String::repeatedString ("not a library ", 1000));
    writeBytes (file, bad);

    {
        const ScopedFileSizeLimit diskFull (1024);
        AppState state;
        EXPECT_EQ (entryNames (state.savedProgressions), factoryNames);
    }

    // With no backup, the unusable file must stay as it was: replacing it would lose the only
    // copy.
    EXPECT_TRUE (bytesOf (file) == bad);
    // No partial backup or temporary file is left behind either.
    EXPECT_EQ (filesInLibraryFolder(), lockFilesAnd ({ "saved_progressions.xml" }));
}

TEST_F (LibraryStartUp, AFileThatCannotBeReadIsNeitherBackedUpNorReplaced)
{
    const auto text = textBytes ("<Saved><SavedProgression id=\"a\" name=\"Mine\"/></Saved>");
    writeBytes (file, text);
    // Write-only for the owner: the file exists but its bytes cannot be read.
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0200), 0); // write-only

    {
        // JUCE's copy would read from the file it could not open (and assert).
        const ScopedFilePermissionsApply asForEveryone;
        ASSERT_FALSE (juce::FileInputStream (file).openedOk());
        AppState state;
        EXPECT_EQ (entryNames (state.savedProgressions), factoryNames) << "the factory library, in memory only";
        // Nothing may be written over a file whose content could not be read.
        EXPECT_FALSE (state.writeSavedToDisk());
    }

    // Readable again, so the test can compare the bytes with what it wrote.
    chmod (file.getFullPathName().toRawUTF8(), 0600);
    EXPECT_TRUE (bytesOf (file) == text);
    EXPECT_EQ (filesInLibraryFolder(), lockFilesAnd ({ "saved_progressions.xml" })) << "no backup";
}

TEST_F (LibraryStartUp, TemporaryFilesLeftByACutOffWriteGoAtTheNextStart)
{
    {
        const AppState first; // gone, as a process that ended: the next one starts afresh
    }

    // Named as a write names them; a file of another name stays.
    const auto leftover = juce::TemporaryFile (file, juce::TemporaryFile::useHiddenFile).getFile();
    ASSERT_TRUE (leftover.replaceWithText ("<Saved><SavedProg"));
    const auto other = file.getSiblingFile ("notes_temp1.xml");
    ASSERT_TRUE (other.replaceWithText ("mine"));

    // A text made outside the lock names its process: one still running may
    // be writing it, one that is gone left it.
    const auto ofRunning = file.getSiblingFile (".saved_progressions_tempp" + juce::String ((int) ::getpid()) + "_1f.xml");
    const auto ofGone = file.getSiblingFile (".saved_progressions_tempp999999999_1f.xml");
    ASSERT_TRUE (ofRunning.replaceWithText ("<Saved>"));
    ASSERT_TRUE (ofGone.replaceWithText ("<Saved>"));

    {
        // While another instance holds the lock it may be writing that very file.
        const LibraryFile::Lock held (file);
        // A start that finds the lock held must leave a leftover that the holder might still be
        // writing.
        AppState waiting;
        EXPECT_TRUE (leftover.exists());
    }

    // With the lock free, the next start removes the leftover and the gone process's text, and
    // keeps the running one's text and the file of another name.
    AppState next;
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (other.exists());
    EXPECT_FALSE (ofGone.exists());
    EXPECT_TRUE (ofRunning.exists());
    ofRunning.deleteFile();
    EXPECT_EQ (filesInLibraryFolder(), lockFilesAnd ({ "notes_temp1.xml", "saved_progressions.xml" }));
}

//==============================================================================
class LibraryWrite : public LibraryStartUp
{
protected:
    // Made after the fixture's home and file, so the factory library is seeded and written into
    // this home.
    AppState state; // seeds and writes the factory library
};

TEST_F (LibraryWrite, AFailedWriteLeavesTheOldFileTellsTheUserAndKeepsTheChange)
{
    struct Case
    {
        const char* label;
        // Update renames the factory entry made active just before it. Delete removes the second
        // factory entry. The fold flips Default's current state, so the folder list always
        // changes.
        std::function<void (AppState&)> change;
        std::function<bool (const SavedLibrary&)> holdsChange;
        // Only save and update change the active entry's document, so only they must show it as
        // not saved.
        bool savesTheDocument;
    };
    const Case cases[] = {
        { "save", [] (AppState& s) { s.saveCurrentAs ("New", "Ideas"); },
          [] (const SavedLibrary& l) { return entryNames (l.entries).contains ("New"); }, true },
        { "update", [] (AppState& s) { s.activeId = factoryIds[0]; s.updateSaved ("Renamed"); },
          [] (const SavedLibrary& l) { return entryNames (l.entries).contains ("Renamed"); }, true },
        { "delete", [] (AppState& s) { s.deleteSaved (factoryIds[1]); },
          [] (const SavedLibrary& l) { return ! entryNames (l.entries).contains ("Polychord Fun"); }, false },
        { "fold a folder", [] (AppState& s) { s.setFolderCollapsed ("Default", ! s.savedFolders[0].collapsed); },
          [] (const SavedLibrary& l) { return l.folders[0].collapsed; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto before = bytesOf (file);
        state.pendingToast.clear();

        {
            // A 256-byte limit is smaller than the factory library's text, so every write in this
            // scope fails.
            const ScopedFileSizeLimit diskFull (256);
            c.change (state);
            state.finishLibraryWork(); // a fold writes in the background
        }

        EXPECT_EQ (state.pendingToast, "Couldn't save library");
        EXPECT_TRUE (bytesOf (file) == before) << "the old file is untouched";
        EXPECT_EQ (filesInLibraryFolder(), lockFilesAnd ({ "saved_progressions.xml" }))
            << "no temporary file is left behind";
        // The library is built from the state's memory, so the check is that the failed write lost
        // nothing there.
        EXPECT_TRUE (c.holdsChange ({ state.savedProgressions, state.savedFolders })) << "the change stays in memory";
        EXPECT_TRUE (state.hasUnsavedLibraryChanges());
        if (c.savesTheDocument)
        {
            EXPECT_TRUE (state.isEntryUnsaved (state.activeId)) << "the entry the user saved shows as not saved";
        }

        // The next write that goes through carries it.
        EXPECT_TRUE (state.writeSavedToDisk());
        EXPECT_TRUE (c.holdsChange (readLibrary().library));
        EXPECT_FALSE (state.hasUnsavedLibraryChanges());
        EXPECT_FALSE (state.isEntryUnsaved (state.activeId));
    }
}

TEST_F (LibraryStartUp, RecordsWhatTheUserShouldHearOfAtStartUp)
{
    struct Case
    {
        const char* label;
        std::function<void (const juce::File& library)> prepare;
        bool backup, notWritable;
    };
    // Backup is expected only when the file exists but is not a library. A folder in the library's
    // place and a read-only folder make the library not writable, with no backup.
    const Case cases[] = {
        { "a clean start", [] (const juce::File&) {}, false, false },
        { "a library that cannot be read", [] (const juce::File& f) { f.replaceWithText ("not a library"); }, true, false },
        { "a folder where the library should be", [] (const juce::File& f) { f.createDirectory(); }, false, true },
        { "a read-only library folder", [] (const juce::File& f) { f.getParentDirectory().setReadOnly (true, false); }, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedLibraryHome caseHome;
        const auto caseFile = ScopedLibraryHome::libraryFile();
        c.prepare (caseFile);

        std::unique_ptr<AppState> state;
        {
            // The state is made under this scope only; the permission checks of the start-up load
            // are what is tested.
            const ScopedFilePermissionsApply asEveryoneElse;
            state = std::make_unique<AppState>();
        }
        // Made writable again before the checks, so the home can be removed whatever happens.
        caseFile.getParentDirectory().setReadOnly (false, false);

        const auto& trouble = state->libraryTroubleAtStartUp;
        EXPECT_EQ (trouble.backup, c.backup ? caseFile.getSiblingFile ("saved_progressions.xml.bak") : juce::File());
        EXPECT_EQ (trouble.notWritable, c.notWritable);
        // When the library cannot be written, the seeded factory entries reach no file, so they
        // remain to be saved.
        EXPECT_EQ (state->hasUnsavedLibraryChanges(), c.notWritable) << "the factory entries reached no file";
    }
}

TEST_F (LibraryWrite, AReadOnlyFolderFailsTheWriteAndKeepsTheOldFile)
{
    // Root ignores the folder's read-only bit, so the write would succeed and the test would mean
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; CTest runs this as an unprivileged user too";

    const auto before = bytesOf (file);
    const auto folder = ScopedLibraryHome::libraryFolder();
    folder.setReadOnly (true, false);
    state.saveCurrentAs ("New", {});
    state.finishLibraryWork(); // the write runs in the background
    folder.setReadOnly (false, false);

    EXPECT_EQ (state.pendingToast, "Couldn't save library");
    EXPECT_TRUE (bytesOf (file) == before);
}

TEST_F (LibraryStartUp, AFileSpoiltOrRemovedSinceStartUpGetsEveryEntryThisInstanceKnowsBack)
{
    struct Case
    {
        const char* label;
        bool removed;
    };
    const Case cases[] = { { "spoilt, and backed up first", false }, { "removed", true }, { "damaged, and backed up first", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedLibraryHome caseHome;
        const auto caseFile = ScopedLibraryHome::libraryFile();
        AppState caseState;

        // Damaged: cut short inside the second entry, so only the first can be read.
        const auto filed = bytesOf (caseFile).toString();
        // Damaged: cut ten bytes before the second entry's end tag, so the file still reads but
        // only the first entry. Spoilt: a text that cannot be read at all.
        const auto spoilt = juce::String (c.label).startsWith ("damaged")
                              ? filed.substring (0, filed.indexOf (filed.indexOf ("</SavedProgression>") + 1, "</SavedProgression>") - 10)
                              : juce::String ("<Saved><oops");

        if (c.removed)
            caseFile.deleteFile();
        else
            writeBytes (caseFile, textBytes (spoilt));

        caseState.saveCurrentAs ("New", {});
        caseState.finishLibraryWork();

        EXPECT_EQ (caseState.pendingToast, "New saved");
        // This instance knows the three factory entries from start-up, so the file is rewritten
        // with them and the new entry, whatever happened to it.
        EXPECT_EQ (entryNames (readLibrary().library.entries), juce::StringArray ("Jazzy C Maj", "Polychord Fun", "Prelude in A", "New"));
        // A removed file leaves nothing to back up.
        if (! c.removed)
        {
            EXPECT_EQ (bytesOf (caseFile.getSiblingFile ("saved_progressions.xml.bak")).toString(), spoilt);
        }
    }
}

TEST_F (LibraryWrite, WrittenTextIsTheLibraryFormatWithWindowsLineEnds)
{
    const auto text = file.loadFileAsString();
    // The declaration, a blank line and the root each end with CRLF, and the next check finds no
    // bare LF anywhere.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Saved>\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // A whole number of beats is written with one decimal, here the default duration of 4.
    EXPECT_TRUE (text.contains ("duration=\"4.0\""));
    EXPECT_TRUE (text.contains ("&#9837;IIImaj7")) << "non-ASCII signs are written as character references";
    EXPECT_TRUE (text.contains ("bpm=\"85.0\""));
}

//==============================================================================
TEST_F (LibraryStartUp, TheLockExcludesASecondHolderUntilReleased)
{
    constexpr int kShortWaitMs = 20;
    auto first = std::make_unique<LibraryFile::Lock> (file);
    ASSERT_TRUE (first->isHeld());
    // Within one process a second lock waits only 20 ms and fails, so the lock excludes holders in
    // the same process too.
    EXPECT_FALSE (LibraryFile::Lock (file, kShortWaitMs).isHeld()) << "also within one process";

    first.reset();
    // Once the first is released, the same short wait succeeds.
    EXPECT_TRUE (LibraryFile::Lock (file, kShortWaitMs).isHeld());
}

TEST_F (LibraryStartUp, AWaiterTakesTheLockBeforeABusyHolderTakesItBack)
{
    // A holder that keeps the lock for a while, lets go and takes it again
    // at once, over and over, for longer than a waiter waits.
    constexpr int kHoldMs = 20;
    std::atomic<bool> waiterDone { false };
    std::atomic<int> turns { 0 };
    std::thread busy ([&]
    {
        // Ten seconds at most, so the thread ends even if the waiter never gets the lock.
        const auto until = juce::Time::getMillisecondCounter() + 10000;
        while (! waiterDone && juce::Time::getMillisecondCounter() < until)
        {
            const LibraryFile::Lock lock (file);
            if (lock.isHeld())
                ++turns;
            juce::Thread::sleep (kHoldMs);
        }
    });

    // Waits until the holder has taken the lock once, so the waiter starts against a busy holder.
    while (turns == 0)
        juce::Thread::yield();

    const int turnsBefore = turns;
    // The waiter's lock taken with no wait given, while the holder keeps letting go and taking it
    // again.
    const bool held = LibraryFile::Lock (file).isHeld();
    const int turnsWaited = turns - turnsBefore;
    waiterDone = true;
    busy.join();

    EXPECT_TRUE (held);
    // At most two more turns for the holder: the waiter is served next and is not left to the luck
    // of polling.
    EXPECT_LE (turnsWaited, 2) << "the waiter goes next, not when a poll happens to find the lock free";
}

TEST_F (LibraryStartUp, TwoInstancesInterleavingChangesKeepEveryChangeEitherMade)
{
    AppState a;
    AppState b;

    // Saves, renames, deletes and folds alternate between the two states, each on its own copy, so
    // every write must merge with the other's changes.
    a.saveCurrentAs ("A1", "Jazz");
    b.saveCurrentAs ("B1", "Rock");
    a.updateSaved ("A1 v2");          // a's active entry
    b.deleteSaved (factoryIds[0]);
    a.setFolderCollapsed ("Default", true);
    // "jazz" takes a's stored spelling "Jazz", and b's fold of "rock" folds the "Rock" that b
    // made.
    b.saveCurrentAs ("B2", "jazz");   // the folder a made, in a's spelling
    b.setFolderCollapsed ("rock", true);
    a.deleteSaved (factoryIds[2]);

    // Factory 0 deleted by b and factory 2 by a; a's entry renamed; both of b's entries kept.
    const juce::StringArray expectedNames { "Polychord Fun", "A1 v2", "B1", "B2" };
    a.finishLibraryWork(); // the changes are written in the background
    const auto onDisk = readLibrary().library;
    EXPECT_EQ (entryNames (onDisk.entries), expectedNames);
    EXPECT_EQ (folderNames (onDisk.folders), juce::StringArray ("Default", "Jazz", "Rock"));
    EXPECT_TRUE (onDisk.folders[0].collapsed);
    EXPECT_FALSE (onDisk.folders[1].collapsed);
    EXPECT_TRUE (onDisk.folders[2].collapsed);
    EXPECT_EQ (onDisk.entries[3]->folder, "Jazz");

    // Both hold what the file holds: one process shares one library.
    EXPECT_EQ (entryNames (a.savedProgressions), expectedNames);
    EXPECT_EQ (entryNames (b.savedProgressions), expectedNames);
    // A further write by b changes nothing, so b held exactly what the file held.
    EXPECT_TRUE (b.writeSavedToDisk());
    EXPECT_EQ (entryNames (b.savedProgressions), expectedNames);
    EXPECT_EQ (entryNames (readLibrary().library.entries), expectedNames);

    // Each state was told of its last change, and neither of failure.
    for (const auto* state : { &a, &b })
        EXPECT_TRUE (state->pendingToast.isNotEmpty() && state->pendingToast != "Couldn't save library");
}

TEST_F (LibraryStartUp, TwoProcessesSavingAtTheSameTimeKeepEveryEntry)
{
    // The factory library is written before the fork, so neither process seeds it.
    AppState seeding; // both processes start from the written factory library

    // Each save re-reads, merges and writes under the lock; without it the
    // two processes would overwrite each other's entries.
    constexpr int kSavesEach = 25;
    // After fork both processes run the same code. The prefix keeps their entry names apart.
    const auto child = fork();
    ASSERT_NE (child, -1);

    const juce::String prefix (child == 0 ? "child " : "parent ");
    bool allWritten = true;
    {
        AppState state; // no listeners, so nothing reaches the shared message queue
        for (int i = 0; i < kSavesEach; ++i)
        {
            state.saveCurrentAs (prefix + juce::String (i), {});
            state.finishLibraryWork();
        }
        // On a loaded machine the other process may hold the lock longer
        // than a save waits for it: that save is said to have failed and
        // kept, and the next write carries it. Writing again as a musician
        // would, every entry must reach the file; only a hang exhausts this.
        for (int attempt = 0; attempt < 1000 && state.hasUnsavedLibraryChanges(); ++attempt)
            state.writeSavedToDisk();
        allWritten = ! state.hasUnsavedLibraryChanges();
    }

    if (child == 0)
        _exit (allWritten ? 0 : 1); // no test-framework or JUCE teardown in the copy

    int status = 0;
    // The parent waits for the child before reading the file, so every write from both has
    // finished.
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "every save in the other process was written";
    EXPECT_TRUE (allWritten);

    const auto names = entryNames (readLibrary().library.entries);
    // Three factory entries plus 25 from each process, 53 in all, and each name checked by itself.
    EXPECT_EQ (names.size(), factoryNames.size() + 2 * kSavesEach);
    for (const auto* who : { "child ", "parent " })
        for (int i = 0; i < kSavesEach; ++i)
            EXPECT_TRUE (names.contains (who + juce::String (i))) << who << i;
}

} // namespace
} // namespace sorvane
