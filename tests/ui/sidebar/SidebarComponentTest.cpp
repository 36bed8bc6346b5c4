/*
 * Tests the sidebar panel that lists the saved-progression library: its folder and entry rows,
 * their layout and the row components kept only around the view in long lists, folding folders,
 * loading and deleting entries through confirmation dialogs, starting a new progression, and the
 * panel's own layout, resizing, folding and colours. Each test builds an AppState over a fresh
 * library file, writes the fixture library to that file and places a SidebarComponent in a test
 * window. State changes reach the panel only once deliver() dispatches the pending change
 * messages, and background library writes are awaited with finishLibraryWork before the file is
 * read back. Dialogs are found through liveOverlays and answered with dismiss; TearDown closes any
 * left open and checks that none survive. SidebarLongListTest works out every row's text and top
 * from the state and compares them with the rows the list holds around the view.
 */
#include "ui/sidebar/SidebarComponent.h"

#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"

#include "core/document/LibraryHub.h"
#include "core/document/LibraryTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/TestWindow.h"

#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <thread>

namespace juce
{
// Row lists print as their lines in failure messages.
inline void PrintTo (const StringArray& lines, std::ostream* out)
{
    *out << "{ \"" << lines.joinIntoString ("\", \"") << "\" }";
}
} // namespace juce

namespace sorvane
{
namespace
{

using test::makeChord;

// The separator between chord names in summaries and between the stats labels and their values;
// the expected strings below are built with it so they compare equal to the panel's text.
const juce::String kDot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

// Fills only id, name, folder and chords; every other field keeps its default, so tests set a key,
// tempo or melody on the result when they need one.
SavedProgression entry (const juce::String& id, const juce::String& name, const juce::String& folder,
                        std::vector<Chord> chords)
{
    SavedProgression e;
    e.id = id;
    e.name = name;
    e.folder = folder;
    e.chords = std::move (chords);
    return e;
}

// The fixture library: two filled folders, one folded; a folder without
// entries between them.
std::vector<SavedFolder> fixtureFolders()
{
    // Each folder is { name, colour index, folded }, listed in stored order. "Empty" has no
    // entries, so it gets no row, yet it still counts for the header link's folding.
    return { { "Default", 0, false }, { "Empty", 2, false }, { "Jazz", 1, true }, { "Rock", 3, false } };
}

std::vector<LibraryEntry> fixtureEntries()
{
    // Library order decides order within a folder: "Blank" comes last here but is listed straight
    // after "Pop Loop" under Default. Its empty chord list gives it an empty summary.
    return {
        entry ("pop", "Pop Loop", "Default", { makeChord ("C", "maj"), makeChord ("G", "maj"), makeChord ("A", "min"), makeChord ("F", "maj") }),
        entry ("two-five", "Two Five One", "Jazz", { makeChord ("D", "min7"), makeChord ("G", "7"), makeChord ("C", "maj7") }),
        entry ("riff", "Riff", "Rock", { makeChord ("E", "7") }),
        entry ("blank", "Blank", "Default", {}),
    };
}

class SidebarComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Theme::darkMode is global, so each test starts in light mode and pixel checks compare
        // against light colours.
        Theme::darkMode = false;
        // An empty document makes the session counter read 0 and lets an entry click load at once
        // without a dialog.
        state.progression.clear();
        useLibrary (fixtureFolders(), fixtureEntries());
        // The file then holds the same library as the state, so tests that compare the file before
        // and after an action start from a known content.
        ASSERT_TRUE (state.writeSavedToDisk());
        // The constructor already posted a change message through useLibrary; dispatching it here
        // has the panel build its rows before the test body runs.
        deliver();
    }

    void TearDown() override
    {
        // Tests that leave a dialog open would otherwise carry it into the next test's window
        // checks.
        SorvaneDialogOverlay::closeAllInWindow (window);
        test::runMessageLoopFor (20); // deferred deletions find their overlays gone
        // Every overlay must be gone once the deferred deletions have run.
        EXPECT_TRUE (liveOverlays().isEmpty());
        Theme::darkMode = false;
        // Tests that click with modifiers leave the global modifier state set; it is cleared so
        // the next test sees no buttons held.
        juce::ModifierKeys::currentModifiers = {};
    }

    // Replaces the whole library and posts one change message. The panel sees nothing until
    // deliver() is called.
    void useLibrary (std::vector<SavedFolder> folders, std::vector<LibraryEntry> entries)
    {
        state.savedFolders = std::move (folders);
        state.savedProgressions = std::move (entries);
        state.sendChangeMessage();
    }

    // Change messages are delivered synchronously here instead of through the message loop, so
    // each test decides when the panel rebuilds.
    void deliver() { state.dispatchPendingMessages(); }

    /** The rows as text: "v Default 2" / "> Jazz 1" for folders, "  name | summary" for entries. */
    juce::StringArray rowTexts() const
    {
        // Rows with no component (outside the area kept around the view) give null and are
        // skipped, so the result is the full list only when every row has a component, as in the
        // small fixture.
        juce::StringArray texts;
        for (int i = 0; i < sidebar.itemList.getNumRows(); ++i)
        {
            auto* row = sidebar.itemList.getRow (i);
            if (auto* folder = dynamic_cast<SidebarComponent::FolderItem*> (row))
            {
                // Checks that the list's own row kind agrees with the component's type.
                EXPECT_TRUE (sidebar.itemList.isFolderRow (i));
                texts.add ((folder->collapsed ? "> " : "v ") + folder->name + " " + juce::String (folder->count));
            }
            else if (auto* saved = dynamic_cast<SidebarComponent::SavedItem*> (row))
            {
                EXPECT_FALSE (sidebar.itemList.isFolderRow (i));
                // An entry with no chords reads "  Blank | " with nothing after the bar.
                texts.add ("  " + saved->name + " | " + saved->summary);
            }
        }
        return texts;
    }

    // Searches only rows that have a component and match both type and name; the first match wins.
    template <typename RowType>
    RowType& row (const juce::String& name)
    {
        for (int i = 0; i < sidebar.itemList.getNumRows(); ++i)
            if (auto* r = dynamic_cast<RowType*> (sidebar.itemList.getRow (i)); r != nullptr && r->name == name)
                return *r;
        // With no row to return a reference to, the failure is recorded and the throw ends the
        // test.
        ADD_FAILURE() << "no row " << name;
        throw std::runtime_error ("no row");
    }

    SidebarComponent::FolderItem& folderRow (const juce::String& name) { return row<SidebarComponent::FolderItem> (name); }
    SidebarComponent::SavedItem& savedRow (const juce::String& name) { return row<SidebarComponent::SavedItem> (name); }

    // The middle of the row, 12 pixels down: well to the right of the trash zone, so a click here
    // loads an entry or folds a folder.
    static juce::Point<float> bodyOf (juce::Component& c) { return { static_cast<float> (c.getWidth()) / 2.0f, 12.0f }; }
    // For a 48-high entry row this is (16, 24), which lies inside the trash zone the deletion
    // tests check case by case.
    static juce::Point<float> trashOf (juce::Component& c) { return { 16.0f, static_cast<float> (c.getHeight() / 2) }; }

    /** The dialog shown last, or null. */
    static SorvaneDialogOverlay* dialog() { return liveOverlays().isEmpty() ? nullptr : liveOverlays().getLast(); }

    // Counts by probing getButton from 0 until it returns null, so buttons must be numbered
    // without gaps.
    static int numButtons (SorvaneDialogOverlay& d)
    {
        int n = 0;
        while (d.getButton (n) != nullptr)
            ++n;
        return n;
    }

    // Reads the file back apart from the state, to prove what a background write actually stored.
    static SavedLibrary libraryOnDisk() { return LibraryFile::read (AppState::savedProgressionsFile()).library; }

    // Declared first so the library home exists before state is built: members are constructed in
    // declaration order, and AppState reads the library file when it is built, as the later
    // "AppState later" check shows.
    test::ScopedLibraryHome home; // a fresh library file for each test
    AppState state;
    test::TestWindow window;
    // The same size as the "default" layout case (208 by 808), which makes the viewport 179 wide
    // and 666 high for the row and scroll checks.
    SidebarComponent& sidebar = window.add (std::make_unique<SidebarComponent> (state), { 0, 52, 208, 808 });
    test::FakeMouse mouse;
};

//== Rows =====================================================================

TEST_F (SidebarComponentTest, AnEntryWhoseSaveFailedIsMarkedUntilASaveGoesThrough)
{
    // The mark: a dot in the row's warning colour at the end of the name line.
    const auto marked = [&] (const juce::String& name)
    {
        // The snapshot is taken fresh each time, so it reflects the current theme and mark.
        auto& saved = savedRow (name);
        const auto image = saved.createComponentSnapshot (saved.getLocalBounds());
        // The dot's pixel: with rows as wide as the 179-pixel viewport, x is 179 - 10 - 4 - 3 =
        // 162, on the name line at y 15.
        return image.getPixelAt (saved.getWidth() - 10 - 4 - 3, 15) == Theme::accentOrange.get();
    };

    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        // Making "pop" the active entry gives updateSaved an entry to write the document into.
        state.activeId = "pop";
        // A different chord on each pass, so the second pass also has a change to save.
        state.progression.push_back (test::makeChord (dark ? "D" : "E", "min")); // a change to save
        {
            // Limits the size of files written while it lives; the library write is expected to
            // fail under it, as the toast check shows.
            const test::ScopedFileSizeLimit diskFull (256);
            state.updateSaved ("Pop Loop");
            // Called inside the scope so the background write runs while the limit still holds.
            state.finishLibraryWork(); // the write runs in the background
        }
        deliver();
        EXPECT_EQ (state.pendingToast, "Couldn't save library");
        EXPECT_TRUE (marked ("Pop Loop"));
        // Only the entry whose write failed carries the mark; the others are unchanged.
        EXPECT_FALSE (marked ("Riff")) << "only the entry that did not reach the file";

        // The same save with no limit reaches the file, and the mark goes away.
        state.updateSaved ("Pop Loop");
        state.finishLibraryWork();
        deliver();
        EXPECT_FALSE (marked ("Pop Loop"));
    }
}

TEST_F (SidebarComponentTest, ListsFilledFoldersInStoredOrderWithTheirEntriesInLibraryOrder)
{
    const juce::StringArray expected {
        "v Default 2",
        "  Pop Loop | C" + kDot + "G" + kDot + "Am" + kDot + "F",
        "  Blank | ",
        "> Jazz 1",
        "v Rock 1",
        "  Riff | E7",
    };
    // Empty has no row and Jazz shows only its folder row because it is folded.
    EXPECT_EQ (rowTexts(), expected);

    // Folder rows 26 high, entry rows 48, each followed by a 2-pixel gap; the
    // list is as wide as the viewport and as high as its rows.
    const int heights[] = { 26, 48, 48, 26, 26, 48 };
    // Each row's top is the previous top plus its height plus 2: the tops run 0, 28, 78, 128, 156,
    // 184, and the list ends at 232 + 2 = 234.
    int y = 0;
    for (int i = 0; i < sidebar.itemList.getNumRows(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (sidebar.itemList.getRow (i)->getBounds(), juce::Rectangle<int> (0, y, sidebar.viewport.getWidth(), heights[i]));
        y += heights[i] + 2;
    }
    // The list's height includes the gap after the last row, 234 here.
    EXPECT_EQ (sidebar.itemList.getHeight(), y);

    // A guide beside each open folder's entries; a folded or empty run has none.
    const std::vector<std::pair<int, int>> guides { { 28, 128 }, { 184, 234 } };
    // A guide runs from the first entry's top to where the next row starts: Default's entries run
    // 28 to 128 (Jazz's top), Riff runs 184 to 234, the list's end.
    EXPECT_EQ (sidebar.itemList.getGuides(), guides);

    // The link offers to collapse while any listed folder is open.
    EXPECT_EQ (sidebar.headerLink.text, "Collapse all");
    EXPECT_TRUE (sidebar.headerLink.isVisible());
    // "saved" counts every entry in the library (4), the session counter the chords in the
    // document (0).
    EXPECT_EQ (sidebar.statsLabel.getText(), "chords in session" + kDot + "0\nsaved" + kDot + "4");
}

TEST_F (SidebarComponentTest, ChordNamesAreSpelledInTheEntrysKeyAsItsCardsSpellThem)
{
    // Chords stored with sharps (as a picker on a sharp key leaves them) read
    // in the entry's key: B-flat major's tonic seventh is "Bbmaj7", not "A#maj7".
    auto twoFive = entry ("ii-V", "Two Five", "Default",
                          { makeChord ("C", "min7"), makeChord ("F", "7"), makeChord ("A#", "maj7") });
    // The entry's stored key is B-flat major.
    twoFive.key = KeyInfo { "Bb", "major", 1.0 };
    // No key is set on this entry, so the spelling comes from the key the panel derives from its
    // chords.
    auto noKey = entry ("auto", "Auto", "Default", { makeChord ("D#", "maj"), makeChord ("A#", "7"), makeChord ("D#", "maj") });
    useLibrary (fixtureFolders(), { twoFive, noKey });
    deliver();
    // Row 0 is Default's folder row; rows 1 and 2 are the two entries in library order.
    EXPECT_EQ (rowTexts()[1], "  Two Five | Cm7" + kDot + "F7" + kDot + "Bbmaj7");
    // Without a stored key, the key its chords give (E-flat major).
    EXPECT_EQ (rowTexts()[2], "  Auto | Eb" + kDot + "Bb7" + kDot + "Eb");

    // The key changed, the chords not: the names follow (E major's raised fourth).
    twoFive.key = KeyInfo { "E", "major", 1.0 };
    useLibrary (fixtureFolders(), { twoFive, noKey });
    deliver();
    // Only the stored key changed; the same A# chord is now spelled with a sharp.
    EXPECT_EQ (rowTexts()[1], "  Two Five | Cm7" + kDot + "F7" + kDot + "A#maj7");
}

TEST_F (SidebarComponentTest, EntriesWithoutAFolderOfExactlyTheirNameAreNotListed)
{
    // Folder names match case-sensitively: "jazz" is not "Jazz", and "Elsewhere" has no folder at
    // all.
    useLibrary ({ { "Jazz", 0, false }, { "Ideas", 1, false } },
                { entry ("a", "Lower Case", "jazz", { makeChord ("C", "maj") }),
                  entry ("b", "Nowhere", "Elsewhere", {}),
                  entry ("c", "Listed", "Ideas", {}) });
    deliver();

    EXPECT_EQ (rowTexts(), juce::StringArray ("v Ideas 1", "  Listed | "));
    // Entries without a listed folder still count towards "saved", here 3.
    EXPECT_EQ (sidebar.statsLabel.getText(), "chords in session" + kDot + "0\nsaved" + kDot + "3");
}

TEST_F (SidebarComponentTest, AnEmptyLibraryShowsNoRowsAndHidesTheLink)
{
    // A library with one folded folder and no entries.
    useLibrary ({ { "Default", 0, true } }, {});
    state.progression = { makeChord ("C", "maj"), makeChord ("F", "maj") };
    deliver();

    EXPECT_EQ (sidebar.itemList.getNumRows(), 0);
    // With no rows the list keeps a height of 1, not 0.
    EXPECT_EQ (sidebar.itemList.getHeight(), 1);
    EXPECT_FALSE (sidebar.headerLink.isVisible());
    // The text stays "Collapse all" even though the only folder is folded, because no folder has
    // entries.
    EXPECT_EQ (sidebar.headerLink.text, "Collapse all");
    EXPECT_EQ (sidebar.statsLabel.getText(), "chords in session" + kDot + "2\nsaved" + kDot + "0");
}

TEST (SidebarWhileTheLibraryIsRead, SaysItIsLoadingThenShowsTheLibraryWithItsRowsAsEver)
{
    test::ScopedLibraryHome home;
    // The fixture library goes straight to the file, since this test builds its own state instead
    // of using the fixture.
    ASSERT_TRUE (LibraryFile::writeAtomically (AppState::savedProgressionsFile(), LibraryFile::toText ({ fixtureEntries(), fixtureFolders() })));

    std::function<void()> heldRead;
    // The installed runner keeps the startup read instead of running it, so the state stays in its
    // loading phase as long as the test needs.
    LibraryHub::runStartUpReadsWith ([&] (std::function<void()> read) { heldRead = std::move (read); });
    AppState state (AppState::LibraryLoad::inBackground);
    // The runner is reset at once so any later AppState reads as usual.
    LibraryHub::runStartUpReadsWith ({});
    test::TestWindow window;
    auto& sidebar = window.add (std::make_unique<SidebarComponent> (state), { 0, 52, 208, 808 });

    EXPECT_EQ (sidebar.itemList.getNumRows(), 0);
    EXPECT_FALSE (sidebar.headerLink.isVisible());
    // While the read is held the library count reads "loading..." and there are no rows.
    EXPECT_EQ (sidebar.statsLabel.getText(), "chords in session" + kDot + "2\nsaved" + kDot + "loading...");

    // Runs the held read on another thread, as a background read would, and waits for it to
    // finish.
    std::thread (std::move (heldRead)).join();
    // The loaded library comes back through the message loop, so the loop is run until the state
    // reports it loaded.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return state.isLibraryLoaded(); }));
    // The panel rebuilds only when the change message is dispatched.
    state.dispatchPendingMessages();

    // The same six rows as the fixture test lists.
    EXPECT_EQ (sidebar.itemList.getNumRows(), 6);
    EXPECT_TRUE (sidebar.headerLink.isVisible());
    EXPECT_EQ (sidebar.statsLabel.getText(), "chords in session" + kDot + "2\nsaved" + kDot + "4");
    // Row 1 is "Pop Loop", the first entry under Default.
    auto* first = sidebar.itemList.getRow (1);
    ASSERT_NE (dynamic_cast<SidebarComponent::SavedItem*> (first), nullptr);
    EXPECT_TRUE (first->getWantsKeyboardFocus()) << "an entry is a Tab stop, as ever";
}

TEST_F (SidebarComponentTest, RebuildsRowsOnlyWhenTheLibraryOrTheActiveEntryChanged)
{
    // The rows version changes each time the rows are rebuilt; comparing it shows whether a change
    // message caused a rebuild.
    const int firstVersion = sidebar.itemList.getRowsVersion();

    // Chord edits and held notes post change messages too: the counters follow, the rows stay.
    state.addChord (makeChord ("D", "min"));
    state.setHeldPitchClasses ({ 0, 4, 7 });
    deliver();
    EXPECT_EQ (sidebar.itemList.getRowsVersion(), firstVersion);
    // The counter follows the added chord, so the message was handled even though the rows were
    // not rebuilt.
    EXPECT_EQ (sidebar.statsLabel.getText(), "chords in session" + kDot + "1\nsaved" + kDot + "4");

    struct Case { const char* label; std::function<void (AppState&)> change; };
    // Each case touches one thing the rows show: the active entry, an entry's name, chords or
    // folder, or a folder's colour, fold or existence.
    const Case cases[] = {
        { "active entry", [] (AppState& s) { s.activeId = "riff"; } },
        { "entry renamed", [] (AppState& s) { test::editable (s.savedProgressions[0]).name = "Pop Loop 2"; } },
        { "chord renamed", [] (AppState& s) { test::editable (s.savedProgressions[1]).chords[0].display = "Dm9"; } },
        { "chord added", [] (AppState& s) { test::editable (s.savedProgressions[2]).chords.push_back (makeChord ("A", "5")); } },
        { "entry moved", [] (AppState& s) { test::editable (s.savedProgressions[3]).folder = "Rock"; } },
        { "folder colour", [] (AppState& s) { s.savedFolders[0].color = 7; } },
        { "folder folded", [] (AppState& s) { s.savedFolders[3].collapsed = true; } },
        { "folder added", [] (AppState& s) { s.savedFolders.push_back ({ "New", 4, false }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const int before = sidebar.itemList.getRowsVersion();
        c.change (state);
        // Writing the fields directly posts nothing, so a change message is sent by hand, as the
        // panel would get after a real edit.
        state.sendChangeMessage();
        deliver();
        // Each case must rebuild the rows.
        EXPECT_NE (sidebar.itemList.getRowsVersion(), before);
    }
}

TEST_F (SidebarComponentTest, ARebuildKeepsTheScrollPositionWithinTheNewList)
{
    // Forty empty entries, twenty in Default and twenty in Rock, so the list outgrows the view.
    std::vector<LibraryEntry> many;
    for (int i = 0; i < 40; ++i)
        many.push_back (entry ("e" + juce::String (i), "Entry " + juce::String (i), i < 20 ? "Default" : "Rock", {}));
    useLibrary (fixtureFolders(), many);
    // The list is now 2 × (28 + 20 × 50) = 2056 high; the 666-high view can scroll to 1390, so 900
    // lies within it.
    deliver();

    sidebar.viewport.setViewPosition (0, 900);
    ASSERT_EQ (sidebar.viewport.getViewPositionY(), 900);

    // Changing the active entry rebuilds the rows but must keep the view where it was.
    state.activeId = "e3";
    state.sendChangeMessage();
    deliver();
    EXPECT_EQ (sidebar.viewport.getViewPositionY(), 900);

    // Folding the first folder (its row scrolled far out of view) leaves a
    // list shorter than the view position.
    state.setFolderCollapsed ("Default", true);
    deliver();
    EXPECT_EQ (sidebar.viewport.getViewPositionY(),
               juce::jmax (0, sidebar.itemList.getHeight() - sidebar.viewport.getViewHeight()));
}

TEST_F (SidebarComponentTest, SummariesJoinChordNamesWithMiddleDots)
{
    struct Case { std::vector<Chord> chords; juce::String expected; };
    // A hand-set display name, which the summary must use as it stands instead of a name built
    // from root and quality.
    Chord named = makeChord ("B", "hdim7");
    named.display = juce::String (juce::CharPointer_UTF8 ("B\xc3\xb8" "7"));
    const Case cases[] = {
        { {}, {} },
        { { makeChord ("C", "maj") }, "C" },
        { { makeChord ("C", "maj"), named, makeChord ("E", "7") }, "C" + kDot + named.display + kDot + "E7" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        // summaryOf is static, so it is checked without building rows.
        EXPECT_EQ (SidebarComponent::summaryOf (c.chords), c.expected);
    }
}

TEST_F (SidebarComponentTest, FolderSwatchesWrapAnyColourIndex)
{
    struct Case { int index; int wrapped; };
    // The cases fit ten swatches: 13 wraps to 3, −1 to 9, −21 to −21 + 30 = 9, and 1000000007 to
    // 7.
    const Case cases[] = { { 3, 3 }, { 13, 3 }, { -1, 9 }, { -21, 9 }, { 1000000007, 7 } };

    for (const bool dark : { false, true })
    {
        Theme::darkMode = dark;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.index) + (dark ? " dark" : " light"));
            // A folder row built directly with the given colour index and a count of 1, apart from
            // any list.
            SidebarComponent::FolderItem folder (state, { "F", c.index, false }, 1);
            // The size of a folder row in the default panel.
            folder.setSize (179, 26);
            const auto image = folder.createComponentSnapshot (folder.getLocalBounds());
            // The pixel at (21, 13) lies on the folder's colour swatch.
            EXPECT_EQ (image.getPixelAt (21, 13), Theme::folderColour (c.wrapped));
        }
    }
}

//== A long list ===============================================================

/** `perFolder` entries "F<f> E<i>" in each of `folders` folders "F<f>", every
    second folder folded; entry i has 1 + i % 4 chords. */
void fillLongLibrary (AppState& state, int folders, int perFolder)
{
    // Roots cycle through seven names, so neighbouring entries get different chords and different
    // summaries.
    static const char* const roots[] = { "C", "D", "E", "F", "G", "A", "B" };
    // Both lists are cleared so only the generated library remains.
    state.savedFolders.clear();
    state.savedProgressions.clear();
    for (int f = 0; f < folders; ++f)
    {
        const auto folder = "F" + juce::String (f);
        // Odd-numbered folders are folded: F1, F3 and so on show only their folder row.
        state.savedFolders.push_back ({ folder, f, f % 2 == 1 });
        for (int i = 0; i < perFolder; ++i)
        {
            std::vector<Chord> chords;
            // Entry i gets 1 + i % 4 chords, alternating major and minor seventh: E0 one chord, E3
            // four, E4 one again.
            for (int c = 0; c <= i % 4; ++c)
                chords.push_back (makeChord (roots[(f + i + c) % 7], c % 2 == 0 ? "maj" : "min7"));
            // Ids are "F<f>-<i>", names "F<f> E<i>", so a test can find an entry by either.
            state.savedProgressions.push_back (entry (folder + "-" + juce::String (i), folder + " E" + juce::String (i), folder, std::move (chords)));
        }
    }
    // One change message for the whole library; the caller delivers it.
    state.sendChangeMessage();
}

class SidebarLongListTest : public SidebarComponentTest
{
protected:
    /** Every row the list should hold, as rowTexts() writes them, with its top. */
    std::vector<std::pair<juce::String, int>> expectedRows() const
    {
        // Rows are worked out from the state alone: folder rows advance 28 (26 plus the gap) and
        // entry rows 50 (48 plus the gap).
        std::vector<std::pair<juce::String, int>> expected;
        int y = 0;
        for (const auto& folder : state.savedFolders)
        {
            std::vector<const SavedProgression*> listed;
            for (const auto& e : state.savedProgressions)
                if (e->folder == folder.name)
                    listed.push_back (e.get().get());
            // A folder with no entries gets no row, as the panel's listing rule does.
            if (listed.empty())
                continue;

            // A folded folder still shows its full entry count but adds no entry rows.
            expected.emplace_back ((folder.collapsed ? "> " : "v ") + folder.name + " " + juce::String (listed.size()), y);
            y += 28;
            if (folder.collapsed)
                continue;

            for (const auto* e : listed)
            {
                expected.emplace_back ("  " + e->name + " | " + SidebarComponent::summaryOf (*e), y);
                y += 50;
            }
        }
        return expected;
    }

    /** While entries are taken in, the rows are those of the entries taken
        so far: each row shown matches the full list's row at its index. */
    void expectRowsMatchTheViewOf (int numRows)
    {
        // The full expected list is built from the whole library, while the panel may hold only a
        // first part of it.
        const auto expected = expectedRows();
        ASSERT_LE (numRows, static_cast<int> (expected.size()));
        for (int i = 0; i < numRows; ++i)
        {
            auto* row = sidebar.itemList.getRow (i);
            // Only entry rows that have a component are compared; folder rows are left out of this
            // check.
            if (row != nullptr && ! sidebar.itemList.isFolderRow (i))
            {
                EXPECT_EQ (textOf (*row), expected[static_cast<size_t> (i)].first);
            }
        }
    }

    /** The rows that lie in the view or within the margin about it have a
        component, at their place and showing their folder or entry; the
        others have none. */
    void expectRowsMatchTheView()
    {
        const auto expected = expectedRows();
        // Every row must be counted, with a component or not.
        ASSERT_EQ (sidebar.itemList.getNumRows(), static_cast<int> (expected.size()));

        // Rows within this margin beyond the view's top and bottom are also given components.
        const int margin = SidebarComponent::ItemList::kRealisedMargin;
        const int viewTop = sidebar.viewport.getViewPositionY();
        const int viewBottom = viewTop + sidebar.viewport.getViewHeight();
        int shown = 0;
        for (int i = 0; i < sidebar.itemList.getNumRows(); ++i)
        {
            const auto& [text, top] = expected[static_cast<size_t> (i)];
            const bool folder = text.startsWith ("v ") || text.startsWith ("> ");
            // A row's bottom is its top plus 26 for a folder or 48 for an entry; the gap below
            // belongs to no row.
            const int bottom = top + (folder ? 26 : 48);
            SCOPED_TRACE (text);
            EXPECT_EQ (sidebar.itemList.isFolderRow (i), folder);

            auto* row = sidebar.itemList.getRow (i);
            // A component exists exactly when the row overlaps the view widened by the margin on
            // both sides; a row that only touches the edge has none.
            EXPECT_EQ (row != nullptr, bottom > viewTop - margin && top < viewBottom + margin);
            if (row == nullptr)
                continue;

            ++shown;
            EXPECT_TRUE (row->isVisible());
            // Each shown row spans the list's full width, so a narrower panel narrows them too.
            EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, top, sidebar.itemList.getWidth(), bottom - top));
            EXPECT_EQ (textOf (*row), text);
        }

        // Components no longer needed stay children of the list but are hidden, so counting
        // visible children must give the number of rows shown.
        int visibleChildren = 0;
        for (auto* child : sidebar.itemList.getChildren())
            visibleChildren += child->isVisible() ? 1 : 0;
        EXPECT_EQ (visibleChildren, shown) << "rows put away are hidden";
    }

    // Writes a row component as rowTexts does, so expected and shown rows compare as plain text;
    // "?" marks an unknown kind.
    static juce::String textOf (juce::Component& row)
    {
        if (auto* folder = dynamic_cast<SidebarComponent::FolderItem*> (&row))
            return (folder->collapsed ? "> " : "v ") + folder->name + " " + juce::String (folder->count);
        if (auto* saved = dynamic_cast<SidebarComponent::SavedItem*> (&row))
            return "  " + saved->name + " | " + saved->summary;
        return "?";
    }

    // The furthest the view can scroll down.
    int maxViewY() const { return sidebar.itemList.getHeight() - sidebar.viewport.getViewHeight(); }

    /** The shown component of the entry named `name`, or null. */
    SidebarComponent::SavedItem* shownEntry (const juce::String& name)
    {
        for (int i = 0; i < sidebar.itemList.getNumRows(); ++i)
            if (auto* r = dynamic_cast<SidebarComponent::SavedItem*> (sidebar.itemList.getRow (i)); r != nullptr && r->name == name)
                return r;
        return nullptr;
    }
};

TEST_F (SidebarLongListTest, RowsInViewShowTheirEntriesWhereverTheListIsScrolled)
{
    // Folders F0, F2 and F4 are open (28 + 40 × 50 = 2028 each) and the others folded (28 each),
    // 6168 in all, so the view can scroll to 6168 − 666 = 5502.
    fillLongLibrary (state, 6, 40);
    deliver();
    ASSERT_GT (maxViewY(), 4000);

    // Down in small and large steps, to the end, and back up.
    struct Case { const char* label; int y; };
    const Case cases[] = {
        { "top", 0 }, { "one pixel", 1 }, { "a row", 50 }, { "past the margin", 700 },
        { "folded folder at the top", 2028 }, { "far", 3333 }, { "end", -1 },
        { "a little up", -2 }, { "top again", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Negative cases count from the end: −1 gives the end itself, −2 gives 40 pixels above it.
        const int y = c.y >= 0 ? c.y : maxViewY() + (c.y + 1) * 40;
        sidebar.viewport.setViewPosition (0, y);
        // A position outside the list would be clamped, so each one is confirmed before the rows
        // are checked.
        ASSERT_EQ (sidebar.viewport.getViewPositionY(), y);
        expectRowsMatchTheView();
    }

    // A narrower panel narrows the rows shown.
    sidebar.setSize (180, sidebar.getHeight());
    expectRowsMatchTheView();
}

TEST_F (SidebarLongListTest, RebuildsShowTheNewRowsInThePlaceScrolledTo)
{
    fillLongLibrary (state, 6, 40);
    deliver();
    // A position in the middle of the list, so changes above the view move the rows under it.
    sidebar.viewport.setViewPosition (0, 2500);

    struct Case { const char* label; std::function<void (AppState&)> change; };
    const Case cases[] = {
        { "folder above folded", [] (AppState& s) { s.savedFolders[0].collapsed = true; } },
        { "folder above opened", [] (AppState& s) { s.savedFolders[0].collapsed = false; s.savedFolders[1].collapsed = false; } },
        { "entries above deleted", [] (AppState& s) { s.savedProgressions.erase (s.savedProgressions.begin() + 3, s.savedProgressions.begin() + 9); } },
        { "entry in view renamed", [] (AppState& s) { test::editable (s.savedProgressions[60]).name = "Renamed"; } },
        { "entry in view moved to another folder", [] (AppState& s) { test::editable (s.savedProgressions[62]).folder = "F5"; } },
        { "everything folded", [] (AppState& s) { for (auto& f : s.savedFolders) f.collapsed = true; } },
        { "everything opened", [] (AppState& s) { for (auto& f : s.savedFolders) f.collapsed = false; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from the state the previous one left, including its view position.
        c.change (state);
        state.sendChangeMessage();
        deliver();
        expectRowsMatchTheView();
    }
}

TEST_F (SidebarLongListTest, AReusedRowStartsUnlitAndTheRowUnderThePointerStaysLit)
{
    // F0 is open with sixty entries and F1 is folded, so the list outgrows the view.
    fillLongLibrary (state, 2, 60);
    deliver();

    // F0 E2's row starts at 28 + 2 × 50 = 128, inside the first view.
    auto* hovered = shownEntry ("F0 E2");
    ASSERT_NE (hovered, nullptr);
    // (16, 24) is inside the trash zone of a 48-high row, so the trash part is lit.
    mouse.enter (*hovered, { 16.0f, 24.0f });
    ASSERT_TRUE (hovered->isTrashHovered());

    // A rebuild keeps the lit row's component for its entry: the pointer has not moved.
    state.activeId = "F0-7";
    state.sendChangeMessage();
    deliver();
    // The same component must stay with its entry across the rebuild, still lit.
    EXPECT_EQ (shownEntry ("F0 E2"), hovered);
    EXPECT_TRUE (hovered->isHovered());

    // Scrolled far away, the row's component shows another entry, unlit.
    sidebar.viewport.setViewPosition (0, 2000);
    EXPECT_EQ (shownEntry ("F0 E2"), nullptr);
    const auto lit = [this]
    {
        juce::StringArray names;
        for (int i = 0; i < sidebar.itemList.getNumRows(); ++i)
            if (auto* r = dynamic_cast<SidebarComponent::SavedItem*> (sidebar.itemList.getRow (i)); r != nullptr && (r->isHovered() || r->isTrashHovered()))
                names.add (r->name);
        return names;
    };
    // The hovered component is still visible, now showing a different entry.
    EXPECT_TRUE (hovered->isVisible()) << "the component was reused";
    // A reused component must not carry over the lit state of the entry it showed before.
    EXPECT_EQ (lit(), juce::StringArray());

    // Back at the top, no row is lit: the pointer left it long ago.
    sidebar.viewport.setViewPosition (0, 0);
    ASSERT_NE (shownEntry ("F0 E2"), nullptr);
    // Back at the top F0 E2 has a component again, but the pointer is no longer over it.
    EXPECT_EQ (lit(), juce::StringArray());

    // Folder rows follow their folders' flags wherever the list is scrolled.
    state.savedFolders[0].collapsed = true;
    state.savedFolders[1].collapsed = false;
    state.sendChangeMessage();
    deliver();
    sidebar.viewport.setViewPosition (0, maxViewY());
    expectRowsMatchTheView();
    sidebar.viewport.setViewPosition (0, 0);
    expectRowsMatchTheView();
}

TEST_F (SidebarLongListTest, AChangedEntryJoinsItsSummaryAgainAndTheOthersKeepTheirs)
{
    // F0 is open with eight entries and F1 folded, so F0's entries are the only entry rows.
    fillLongLibrary (state, 2, 8);
    deliver();

    // Summaries not joined again share the text they had.
    const auto summaries = [this]
    {
        // Each summary's character buffer address, by entry name: an equal address after a rebuild
        // shows the summary was not built again.
        std::map<juce::String, const void*> texts;
        for (int i = 0; i < sidebar.itemList.getNumRows(); ++i)
            if (auto* r = dynamic_cast<SidebarComponent::SavedItem*> (sidebar.itemList.getRow (i)))
                texts[r->name] = r->summary.getCharPointer().getAddress();
        return texts;
    };

    struct Case { const char* label; std::function<void (AppState&)> change; juce::String joinedAgain; };
    // joinedAgain names the single entry whose summary may be built again; an empty value means
    // none may.
    const Case cases[] = {
        { "a chord renamed", [] (AppState& s) { test::editable (s.savedProgressions[3]).chords[1].display = "Dm9"; }, "F0 E3" },
        { "a chord added", [] (AppState& s) { test::editable (s.savedProgressions[4]).chords.push_back (makeChord ("A", "7")); }, "F0 E4" },
        { "a name changed", [] (AppState& s) { test::editable (s.savedProgressions[5]).name = "F0 E5 renamed"; }, {} },
        { "an entry inserted first", [] (AppState& s) { s.savedProgressions.insert (s.savedProgressions.begin(), entry ("new", "New", "F0", { makeChord ("C", "maj"), makeChord ("G", "maj") })); }, "New" },
        { "the first entry deleted", [] (AppState& s) { s.savedProgressions.erase (s.savedProgressions.begin()); }, {} },
        { "an entry added in the middle", [] (AppState& s) { s.savedProgressions.insert (s.savedProgressions.begin() + 9, entry ("mid", "Mid", "F1", { makeChord ("E", "min7") })); }, "Mid" },
        { "an entry added last", [] (AppState& s) { s.savedProgressions.push_back (entry ("last", "Last", "F0", { makeChord ("F", "maj") })); }, "Last" },
        { "an entry deleted in the middle", [] (AppState& s) { s.savedProgressions.erase (s.savedProgressions.begin() + 6); }, {} },
        { "an entry moved to the end", [] (AppState& s) { std::rotate (s.savedProgressions.begin() + 2, s.savedProgressions.begin() + 3, s.savedProgressions.end()); }, {} },
        { "two entries swapped", [] (AppState& s) { std::swap (s.savedProgressions[1], s.savedProgressions[4]); }, {} },
        { "an entry replaced by another id", [] (AppState& s) { s.savedProgressions[2] = entry ("other", "Other", "F0", { makeChord ("B", "min7") }); }, "Other" },
        { "an entry deleted and another added", [] (AppState& s) { s.savedProgressions.erase (s.savedProgressions.begin() + 1); s.savedProgressions.push_back (entry ("end", "End", "F1", { makeChord ("G", "7") })); }, "End" },
        { "the folders swapped", [] (AppState& s) { std::swap (s.savedFolders[0], s.savedFolders[1]); }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto before = summaries();
        const int version = sidebar.itemList.getRowsVersion();
        c.change (state);
        state.sendChangeMessage();
        deliver();
        // Each change must rebuild the rows.
        ASSERT_NE (sidebar.itemList.getRowsVersion(), version);
        expectRowsMatchTheView();

        for (const auto& [name, text] : summaries())
        {
            SCOPED_TRACE (name);
            // The changed entry and entries that were not shown before are skipped; a renamed
            // entry is skipped because its new name is not in the earlier map.
            if (name == c.joinedAgain || before.count (name) == 0)
                continue;
            EXPECT_EQ (text, before.at (name));
        }
    }
}

TEST_F (SidebarLongListTest, ALargeLibraryArrivingAtOnceIsTakenInSliceBySliceAndEndsWhole)
{
    // More entries than one pass takes: the rows grow pass by pass, and an
    // entry deleted meanwhile is gone from them in the end.
    fillLongLibrary (state, 3, 5000);
    deliver();
    // The first delivery must leave the panel still taking entries in.
    EXPECT_TRUE (sidebar.isTakingInEntries());
    // Fewer than all 15,000 entries have been taken in after one pass.
    EXPECT_LT (sidebar.itemList.getNumRows(), 3 * 5000) << "not all in one pass";
    // Every entry row with a component already matches its final place, even though the list is
    // not yet whole.
    expectRowsMatchTheViewOf (sidebar.itemList.getNumRows());

    // The sixth entry is deleted while entries are still being taken in.
    state.savedProgressions.erase (state.savedProgressions.begin() + 5);
    state.sendChangeMessage();
    // The remaining passes run on the message loop, so it is run until taking in ends.
    ASSERT_TRUE (test::runMessageLoopUntil ([this] { return ! sidebar.isTakingInEntries(); }));
    // The finished list must match the library without the deleted entry.
    expectRowsMatchTheView();
}

TEST_F (SidebarLongListTest, SummariesFollowChordsThatChangeInNumberAgainAndAgain)
{
    // The panel keeps every entry's chord names side by side in one array:
    // an entry whose chords change in number moves its names to the end, and
    // the array is laid out again once half of it is left behind.
    fillLongLibrary (state, 3, 12);
    // Every folder opened, so each entry has a row and the checks below reach all of them.
    for (auto& folder : state.savedFolders)
        folder.collapsed = false;
    state.sendChangeMessage();
    deliver();

    const auto expectEveryRowMatches = [this]
    {
        // The view moves a page at a time and stops at the last position, so every row gets a
        // component at some step.
        for (int y = 0;; y = juce::jmin (y + sidebar.viewport.getViewHeight(), maxViewY()))
        {
            sidebar.viewport.setViewPosition (0, y);
            expectRowsMatchTheView();
            // The loop ends only after the last position has been checked.
            if (y == maxViewY())
                break;
        }
        // The view goes back to the top so the next case starts from the same place.
        sidebar.viewport.setViewPosition (0, 0);
    };

    struct Case { const char* label; std::function<void (AppState&)> change; };
    const Case cases[] = {
        { "a chord added", [] (AppState& s) { test::editable (s.savedProgressions[1]).chords.push_back (makeChord ("A", "min7")); } },
        { "a chord removed", [] (AppState& s) { test::editable (s.savedProgressions[3]).chords.pop_back(); } },
        { "every chord removed", [] (AppState& s) { test::editable (s.savedProgressions[7]).chords.clear(); } },
        { "chords given back", [] (AppState& s) { test::editable (s.savedProgressions[7]).chords = { makeChord ("E", "maj"), makeChord ("B", "maj") }; } },
        { "every entry grows", [] (AppState& s)
          {
              // Every entry grows by one chord, so each one's chord names move to the end of the
              // shared array.
              for (auto& e : s.savedProgressions)
                  test::editable (e).chords.push_back (makeChord ("F", "maj"));
          } },
        { "every entry grows again, leaving more names behind than in use", [] (AppState& s)
          {
              // A second round leaves more old names behind than are in use, which the comment
              // above says makes the array be laid out again.
              for (auto& e : s.savedProgressions)
                  test::editable (e).chords.push_back (makeChord ("G", "maj"));
          } },
        { "a chord renamed in place", [] (AppState& s) { test::editable (s.savedProgressions[2]).chords[0].display = "Dm9"; } },
        { "an entry inserted first", [] (AppState& s) { s.savedProgressions.insert (s.savedProgressions.begin(), entry ("new", "New", "F1", { makeChord ("C", "maj") })); } },
        { "entries moved and changed at once", [] (AppState& s)
          {
              // The swap moves an entry and changes its chord count at the same time, before one
              // entry is erased.
              std::swap (s.savedProgressions[4], s.savedProgressions[20]);
              test::editable (s.savedProgressions[4]).chords.pop_back();
              s.savedProgressions.erase (s.savedProgressions.begin() + 9);
          } },
        { "an entry grows after the move", [] (AppState& s) { test::editable (s.savedProgressions[4]).chords.push_back (makeChord ("B", "min7")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.change (state);
        state.sendChangeMessage();
        deliver();
        expectEveryRowMatches();
    }
}

TEST_F (SidebarLongListTest, TenThousandEntriesMakeNoMoreRowComponentsThanTheViewHolds)
{
    // Fifty folders of two hundred entries each, every folder opened below.
    fillLongLibrary (state, 50, 200);
    for (auto& folder : state.savedFolders)
        folder.collapsed = false;
    deliver();
    ASSERT_TRUE (test::runMessageLoopUntil ([this] { return ! sidebar.isTakingInEntries(); }));
    // 10,000 entries plus 50 folder rows.
    ASSERT_EQ (sidebar.itemList.getNumRows(), 10050);

    // Of each kind no more than fit in the view and its margins.
    const int viewHeight = sidebar.viewport.getViewHeight();
    // The realised span (view plus margin on both sides) divided by 28, the folder step and the
    // shortest one, plus 2 for rows cut at each end: no more rows of either kind can fit.
    const int perKind = (viewHeight + 2 * SidebarComponent::ItemList::kRealisedMargin) / 28 + 2;
    const auto expectFewComponents = [&]
    {
        // Hidden components count too, so this limits every component ever made, not only those
        // shown.
        EXPECT_LE (sidebar.itemList.getNumChildComponents(), 2 * perKind);
    };

    expectFewComponents();
    // Steps of half the view plus 7 (340 in the default panel), so the view lands at uneven places
    // in the list.
    for (int y = 0; y < maxViewY(); y += viewHeight / 2 + 7)
    {
        sidebar.viewport.setViewPosition (0, y);
        expectFewComponents();
    }
    expectRowsMatchTheView();

    // Every folder folded, then every folder opened again (as the header
    // link does, without writing ten thousand entries to the file).
    const auto foldAll = [this] (bool folded)
    {
        for (auto& folder : state.savedFolders)
            folder.collapsed = folded;
        state.sendChangeMessage();
        deliver();
    };
    foldAll (true);
    // With everything folded only the 50 folder rows remain.
    EXPECT_EQ (sidebar.itemList.getNumRows(), 50);
    expectRowsMatchTheView();
    for (int y = 0; y < maxViewY(); y += 100)
        sidebar.viewport.setViewPosition (0, y);
    // Scrolling the folded list must not make more components than the limit.
    expectFewComponents();

    foldAll (false);
    sidebar.viewport.setViewPosition (0, maxViewY() / 2);
    expectRowsMatchTheView();
    expectFewComponents();
}

//== Folders ==================================================================

TEST_F (SidebarComponentTest, ClickingAFolderFoldsItAndTheLibraryFileKeepsTheFlag)
{
    // Default is the first folder row, so this click folds it.
    mouse.click (folderRow ("Default"), bodyOf (folderRow ("Default")));
    EXPECT_TRUE (state.savedFolders[0].collapsed);
    EXPECT_TRUE (state.pendingToast.isEmpty()) << "folding says nothing";
    // The folded flag is written in the background; waiting for that work lets the file be read
    // back.
    state.finishLibraryWork(); // the file is written in the background
    EXPECT_TRUE (libraryOnDisk().folders[0].collapsed);
    deliver();
    // Default and Jazz are folded; only Rock's entry still has a row.
    EXPECT_EQ (rowTexts(), juce::StringArray ("> Default 2", "> Jazz 1", "v Rock 1", "  Riff | E7"));

    // Another instance started now finds the folder folded.
    AppState later;
    ASSERT_EQ (later.savedFolders.size(), 4u);
    EXPECT_TRUE (later.savedFolders[0].collapsed);

    // Jazz is at index 2 in the stored folders (Default, Empty, Jazz, Rock).
    mouse.click (folderRow ("Jazz"), bodyOf (folderRow ("Jazz")));
    EXPECT_FALSE (state.savedFolders[2].collapsed);
    state.finishLibraryWork();
    EXPECT_FALSE (libraryOnDisk().folders[2].collapsed);
}

TEST_F (SidebarComponentTest, AFolderClickReleasedOutsideTheRowDoesNothing)
{
    auto& folder = folderRow ("Default");
    // The press lands on the row body.
    mouse.press (folder, bodyOf (folder));
    // The first release is below the 26-high row, the second to the left of it; neither counts as
    // a click.
    mouse.release (folder, { 40.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier, bodyOf (folder));
    mouse.release (folder, { -3.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, bodyOf (folder));

    EXPECT_FALSE (state.savedFolders[0].collapsed);
    deliver();
    // The row component is unchanged, so no rebuild took place.
    EXPECT_EQ (sidebar.itemList.getRow (0), &folder);
}

TEST_F (SidebarComponentTest, TheLinkCollapsesOrExpandsEveryFolderAsItsTextSays)
{
    // Folding the last open filled folders turns the link into "Expand all".
    mouse.click (folderRow ("Default"), bodyOf (folderRow ("Default")));
    deliver();
    EXPECT_EQ (sidebar.headerLink.text, "Collapse all");
    mouse.click (folderRow ("Rock"), bodyOf (folderRow ("Rock")));
    deliver();
    // Only Empty is still open, and because it has no entries the link offers to expand.
    EXPECT_EQ (sidebar.headerLink.text, "Expand all") << "the open folder without entries does not count";

    // "Expand all" opens every folder, including Empty.
    mouse.click (sidebar.headerLink, { 40.0f, 8.0f });
    for (const auto& folder : state.savedFolders)
        EXPECT_FALSE (folder.collapsed) << folder.name << ": every folder opens, the empty one too";
    // The flags go to the file in the background, and the file is read only after that work is
    // done.
    state.finishLibraryWork();
    for (const auto& folder : libraryOnDisk().folders)
        EXPECT_FALSE (folder.collapsed) << folder.name;
    deliver();
    EXPECT_EQ (sidebar.headerLink.text, "Collapse all");

    // "Collapse all" folds every folder, including the empty one.
    mouse.click (sidebar.headerLink, { 40.0f, 8.0f });
    for (const auto& folder : state.savedFolders)
        EXPECT_TRUE (folder.collapsed) << folder.name;
    deliver();
    EXPECT_EQ (rowTexts(), juce::StringArray ("> Default 2", "> Jazz 1", "> Rock 1"));
    EXPECT_EQ (sidebar.headerLink.text, "Expand all");

    // A release outside the link is no click.
    mouse.press (sidebar.headerLink, { 40.0f, 8.0f });
    mouse.release (sidebar.headerLink, { 40.0f, 30.0f }, juce::ModifierKeys::leftButtonModifier, juce::Point<float> (40.0f, 8.0f));
    // Default, folded by the click before, stays folded.
    EXPECT_TRUE (state.savedFolders[0].collapsed);
}

TEST_F (SidebarComponentTest, TheLinkOfALibraryWithoutEntriesCollapsesAndNothingWithoutFolders)
{
    // Two folders with no entries, the first open and the second folded.
    useLibrary ({ { "A", 0, false }, { "B", 1, true } }, {});
    deliver();
    // With no listed folders the link still reads "Collapse all", so the click folds every folder.
    mouse.click (sidebar.headerLink, { 40.0f, 8.0f });
    EXPECT_TRUE (state.savedFolders[0].collapsed);
    EXPECT_TRUE (state.savedFolders[1].collapsed);

    // With no folders at all the link has nothing to fold.
    useLibrary ({}, {});
    deliver();
    // The toast is cleared first so the check shows this click sets none.
    state.pendingToast.clear();
    mouse.click (sidebar.headerLink, { 40.0f, 8.0f });
    EXPECT_TRUE (state.pendingToast.isEmpty());
}

//== Loading ==================================================================

TEST_F (SidebarComponentTest, ClickingAnEntryWithAnEmptyDocumentLoadsItAtOnceThroughTheDocumentsHooks)
{
    // A tempo and a two-event melody on the entry, so the hooks below have something to receive.
    test::editable (state.savedProgressions[0]).bpm = 120.0f;
    test::editable (state.savedProgressions[0]).melody = { { 0.0, true, 72, 90 }, { 1.0, false, 72, 0 } };

    float tempo = 0.0f;
    std::vector<SavedMelodyEvent> melody;
    int patternsSet = 0, loadedCalls = 0;
    // Each hook records what loading hands it, so the test can check it was called and with what.
    state.setTempoHook = [&] (float bpm) { tempo = bpm; };
    state.setMelodyHook = [&] (const std::vector<SavedMelodyEvent>& m) { melody = m; };
    state.setPatternHook = [&] (const CapturedPattern&) { ++patternsSet; };
    state.onSavedLoaded = [&] { ++loadedCalls; };

    // The document is empty, so the click loads without asking.
    mouse.click (savedRow ("Pop Loop"), bodyOf (savedRow ("Pop Loop")));

    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (state.activeId, "pop");
    EXPECT_EQ (test::roots (state.progression), juce::StringArray ("C", "G", "A", "F"));
    EXPECT_EQ (tempo, 120.0f);
    EXPECT_EQ (melody.size(), 2u);
    // The pattern hook is called once per load.
    EXPECT_EQ (patternsSet, 1);
    EXPECT_EQ (loadedCalls, 1);
    EXPECT_TRUE (state.undoStack.empty()) << "loading is not undoable";
    EXPECT_TRUE (state.pendingToast.isEmpty());
}

TEST_F (SidebarComponentTest, ClickingAnEntryOverChordsAsksBeforeReplacingThem)
{
    // In this dialog result 0 is Overwrite, 1 Cancel and −1 a dismissal without a button.
    struct Case { const char* label; int result; bool loads; };
    const Case cases[] = {
        { "Overwrite", 0, true },
        { "Cancel", 1, false },
        { "dismissed", -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each pass starts from the same one-chord document with no active entry.
        state.progression = { makeChord ("B", "min") };
        state.activeId.clear();
        deliver();

        auto& row = savedRow ("Pop Loop");
        mouse.click (row, bodyOf (row));
        // The document has a chord, so a two-button dialog appears and nothing loads until it is
        // answered.
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (numButtons (*dialog()), 2);
        EXPECT_EQ (test::roots (state.progression), juce::StringArray ("B")) << "nothing changes before the answer";

        dialog()->dismiss (c.result);
        EXPECT_EQ (test::roots (state.progression), c.loads ? juce::StringArray ("C", "G", "A", "F") : juce::StringArray ("B"));
        EXPECT_EQ (state.activeId, c.loads ? "pop" : "");
        // The loop runs so the dismissed dialog is deleted before the next pass looks for one.
        test::runMessageLoopFor (10);
    }
}

TEST_F (SidebarComponentTest, AReleaseOutsideARowStillLoadsIt)
{
    auto& row = savedRow ("Riff");
    mouse.press (row, bodyOf (row));
    // The release lands far below the row; unlike a folder row, an entry still acts on it.
    mouse.release (row, { 90.0f, 200.0f }, juce::ModifierKeys::leftButtonModifier, bodyOf (row));
    EXPECT_EQ (state.activeId, "riff");
}

//== Deleting =================================================================

TEST_F (SidebarComponentTest, TheTrashZoneLightsUpOnHoverAndIsTheOnlyPlaceThatDeletes)
{
    struct Case { juce::Point<int> at; bool inZone; };
    // For a 48-high row the zone spans x 7 to 26 and y 14 to 33, inclusive; each false case lies
    // one pixel outside an edge, or far to the right.
    const Case cases[] = {
        { { 7, 14 }, true }, { { 26, 33 }, true }, { { 16, 24 }, true },
        { { 6, 24 }, false }, { { 27, 24 }, false }, { { 16, 13 }, false }, { { 16, 34 }, false }, { { 100, 24 }, false },
    };

    auto& row = savedRow ("Riff");
    ASSERT_EQ (row.getHeight(), 48);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        // inTrashZone is static and takes only the point and row height, so it is checked alone
        // first.
        EXPECT_EQ (SidebarComponent::SavedItem::inTrashZone (c.at, row.getHeight()), c.inZone);

        // Entering lights the row, and the trash part only inside the zone.
        mouse.enter (row, c.at.toFloat());
        EXPECT_TRUE (row.isHovered());
        EXPECT_EQ (row.isTrashHovered(), c.inZone);
        // Moving to the row body turns off the trash light but keeps the row lit.
        mouse.move (row, { 100.0f, 24.0f });
        EXPECT_FALSE (row.isTrashHovered());
        mouse.move (row, c.at.toFloat());
        EXPECT_EQ (row.isTrashHovered(), c.inZone);
        // Leaving the row turns off both lights.
        mouse.exit (row, { 300.0f, 24.0f });
        EXPECT_FALSE (row.isHovered());
        EXPECT_FALSE (row.isTrashHovered());
    }
}

TEST_F (SidebarComponentTest, DeletingAsksThenRemovesTheEntryWritesAndSaysSo)
{
    struct Case { const char* label; int result; bool deletes; };
    // In the delete dialog result 1 is Delete and 0 Cancel, the other way round from the load
    // dialog.
    const Case cases[] = {
        { "Cancel", 0, false },
        { "dismissed", -1, false },
        { "Delete", 1, true },
    };

    state.progression = { makeChord ("B", "min") }; // deleting never asks about the document
    // The entry being deleted is the active one, so the check below can show that deletion clears
    // it.
    state.activeId = "pop";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        deliver();
        auto& row = savedRow ("Pop Loop");
        // The click lands in the trash zone, so it asks to delete instead of loading.
        mouse.click (row, trashOf (row));
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (numButtons (*dialog()), 2);

        dialog()->dismiss (c.result);
        // The file is read below only after the background write has finished.
        state.finishLibraryWork(); // the deletion is written in the background
        const auto names = test::entryNames (state.savedProgressions);
        EXPECT_EQ (names.contains ("Pop Loop"), ! c.deletes);
        EXPECT_EQ (test::entryNames (libraryOnDisk().entries).contains ("Pop Loop"), ! c.deletes);
        EXPECT_EQ (state.activeId, c.deletes ? "" : "pop") << "the loaded entry deleted is no longer active";
        EXPECT_EQ (state.pendingToast, c.deletes ? "Pop Loop deleted" : "");
        EXPECT_EQ (test::roots (state.progression), juce::StringArray ("B")) << "the document keeps its chords";
        // The dialog is deleted before the next pass clicks again.
        test::runMessageLoopFor (10);
    }

    EXPECT_TRUE (state.undoStack.empty()) << "deleting is not undoable";
    deliver();
    // Default now counts 1, with only "Blank" left under it.
    EXPECT_EQ (rowTexts(), juce::StringArray ("v Default 1", "  Blank | ", "> Jazz 1", "v Rock 1", "  Riff | E7"));
    // One chord in the document and three entries left in the library.
    EXPECT_EQ (sidebar.statsLabel.getText(), "chords in session" + kDot + "1\nsaved" + kDot + "3");
}

TEST_F (SidebarComponentTest, AnEntryIsLoadedAndDeletedByKeysAndOffersBothInItsMenu)
{
    state.progression = { makeChord ("B", "min") };
    deliver();
    auto& row = savedRow ("Pop Loop");
    // Each entry row takes keyboard focus and draws an outline when it has it.
    EXPECT_TRUE (row.getWantsKeyboardFocus()) << "a Tab stop";
    EXPECT_TRUE (row.hasFocusOutline());

    // The menu: Load and Delete, nothing else.
    juce::StringArray items;
    const auto menu = SidebarComponent::SavedItem::contextMenu();
    // Each item reads as its id and text, so both numbering and wording are checked.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({ "1 Load", "2 Delete..." }));

    struct Case { const char* label; juce::KeyPress key; const char* title; };
    const Case cases[] {
        { "Delete asks to delete", juce::KeyPress (juce::KeyPress::deleteKey), "Delete Progression" },
        { "Backspace asks to delete", juce::KeyPress (juce::KeyPress::backspaceKey), "Delete Progression" },
        { "Return asks to replace the chords", juce::KeyPress (juce::KeyPress::returnKey), nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // keyPressed returns true for each key the row handles.
        EXPECT_TRUE (row.keyPressed (c.key));
        ASSERT_NE (dialog(), nullptr);
        // Return opens the load dialog, which is checked only for not being the delete dialog.
        if (c.title != nullptr)
        {
            EXPECT_EQ (dialog()->getTitle(), c.title);
        }
        else
        {
            EXPECT_NE (dialog()->getTitle(), "Delete Progression");
        }
        dialog()->dismiss (-1);
        // Waits until the dismissed dialog is gone, so the next key finds only its own dialog.
        test::runMessageLoopUntil ([] { return dialog() == nullptr; });
    }
    // A plain letter is not handled and is passed on.
    EXPECT_FALSE (row.keyPressed (juce::KeyPress ('a', {}, 'a')));

    // A right-click opens the menu (a window of its own) and loads nothing.
    test::OnDesktop::ignoreXErrors();
    mouse.click (row, bodyOf (row), juce::ModifierKeys::rightButtonModifier);
    // No dialog, so the right-click neither loaded nor asked to load.
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (test::roots (state.progression), juce::StringArray ("B"));
    // The open menu is closed, and the loop runs so it goes away before TearDown.
    juce::PopupMenu::dismissAllActiveMenus();
    test::runMessageLoopFor (10);
}

TEST_F (SidebarComponentTest, ConfirmingTheDeletionOfAnEntryAlreadyGoneDoesNothing)
{
    auto& row = savedRow ("Riff");
    // Riff's trash zone is clicked, which opens the delete dialog.
    mouse.click (row, trashOf (row));
    ASSERT_NE (dialog(), nullptr);

    // Riff, at index 2 in library order, is removed before the answer arrives.
    state.savedProgressions.erase (state.savedProgressions.begin() + 2);
    // The file content is kept so the check below can show that confirming writes nothing.
    const auto before = AppState::savedProgressionsFile().loadFileAsString();
    // Result 1 is Delete in this dialog.
    dialog()->dismiss (1);

    EXPECT_TRUE (state.pendingToast.isEmpty());
    EXPECT_EQ (AppState::savedProgressionsFile().loadFileAsString(), before);
}

TEST_F (SidebarComponentTest, AFailedLibraryWriteSaysSoInsteadOfReportingSuccess)
{
    const auto before = AppState::savedProgressionsFile().loadFileAsString();

    auto& trashRow = savedRow ("Riff");
    // The delete dialog is opened for Riff.
    mouse.click (trashRow, trashOf (trashRow));
    ASSERT_NE (dialog(), nullptr);
    {
        const test::ScopedFileSizeLimit diskFull (256);
        // Confirming the deletion inside the limit, so its background write fails.
        dialog()->dismiss (1);
        state.finishLibraryWork(); // the deletion is written in the background
    }
    EXPECT_EQ (state.pendingToast, "Couldn't save library");
    EXPECT_EQ (AppState::savedProgressionsFile().loadFileAsString(), before) << "the old file stays whole";
    // The entry is gone from the state even though the file still has it.
    EXPECT_FALSE (test::entryNames (state.savedProgressions).contains ("Riff")) << "the next write carries the deletion";

    // The toast is cleared so the second failure can be told apart from the first.
    state.pendingToast.clear();
    deliver();
    {
        const test::ScopedFileSizeLimit diskFull (256);
        // Folding Default is another library write, and it fails under the same limit.
        mouse.click (folderRow ("Default"), bodyOf (folderRow ("Default")));
        state.finishLibraryWork(); // the fold's write runs in the background
    }
    EXPECT_EQ (state.pendingToast, "Couldn't save library");
    // The fold stays in the state despite the failed write.
    EXPECT_TRUE (state.savedFolders[0].collapsed);

    // A write with no limit stores both the deletion and the fold.
    ASSERT_TRUE (state.writeSavedToDisk());
    EXPECT_FALSE (test::entryNames (libraryOnDisk().entries).contains ("Riff"));
    EXPECT_TRUE (libraryOnDisk().folders[0].collapsed);
}

TEST_F (SidebarComponentTest, ADialogAnsweredAfterTheSidebarWentDoesNothing)
{
    auto& row = savedRow ("Pop Loop");
    // The delete dialog for "Pop Loop" opens first.
    mouse.click (row, trashOf (row));
    state.progression = { makeChord ("B", "min") };
    // With a chord in the document, the new-progression button opens a second dialog.
    mouse.click (sidebar.newProgressionButton, { 40.0f, 15.0f });
    ASSERT_EQ (liveOverlays().size(), 2);

    // The dialogs live on the window and outlast the panel.
    window.removeChildComponent (&sidebar);
    // The panel is removed and destroyed while both dialogs are still open.
    delete &sidebar;
    // Result 0 is Overwrite for the new-progression dialog and 1 is Delete for the delete dialog;
    // neither may act once the panel is gone.
    liveOverlays()[1]->dismiss (0);
    liveOverlays()[0]->dismiss (1);

    EXPECT_TRUE (test::entryNames (state.savedProgressions).contains ("Pop Loop"));
    // The document keeps its single chord and the library keeps the entry.
    EXPECT_EQ (state.progression.size(), 1u);
}

//== New progression ==========================================================

TEST_F (SidebarComponentTest, ANewProgressionOverAnEmptyDocumentAsksNothingAndChangesNothing)
{
    // An active entry is set so the check can show that the button leaves it alone.
    state.activeId = "pop";
    // The document is empty, so no dialog opens.
    mouse.click (sidebar.newProgressionButton, { 40.0f, 15.0f });
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (state.activeId, "pop");
    EXPECT_TRUE (state.undoStack.empty());
}

TEST_F (SidebarComponentTest, ANewProgressionAsksThenEmptiesTheDocumentUndoably)
{
    struct Case { const char* label; int result; bool empties; };
    // In this dialog result 0 is Overwrite, matching the load dialog.
    const Case cases[] = {
        { "Cancel", 1, false },
        { "dismissed", -1, false },
        { "Overwrite", 0, true },
    };

    // The melody starts with one event, so emptying shows as the hook receiving an empty list.
    std::vector<SavedMelodyEvent> melody { { 0.0, true, 60, 80 } };
    int loadedCalls = 0;
    state.setMelodyHook = [&] (const std::vector<SavedMelodyEvent>& m) { melody = m; };
    state.onSavedLoaded = [&] { ++loadedCalls; };

    state.progression = { makeChord ("C", "maj"), makeChord ("F", "maj") };
    // One key change, recorded under the first chord's id.
    state.keyChanges = { { state.progression[0].id.toString(), { "F", "major", 1.0 } } };
    state.keyOverride = KeyInfo { "C", "major", 1.0 };
    state.meterNum = 3;
    state.meterDen = 4;
    // A replace index and a chord-tone filter are set so the check can show that emptying clears
    // them too.
    state.replaceIndex = 1;
    state.chordToneFilter = { "C" };
    state.activeId = "pop";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        mouse.click (sidebar.newProgressionButton, { 40.0f, 15.0f });
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (numButtons (*dialog()), 2);
        dialog()->dismiss (c.result);

        // Each of these is cleared only when the answer is Overwrite.
        EXPECT_EQ (state.progression.empty(), c.empties);
        EXPECT_EQ (state.keyChanges.empty(), c.empties);
        EXPECT_EQ (state.replaceIndex.has_value(), ! c.empties);
        EXPECT_EQ (state.chordToneFilter.isEmpty(), c.empties);
        EXPECT_EQ (state.activeId, c.empties ? "" : "pop");
        EXPECT_EQ (melody.empty(), c.empties);
        EXPECT_EQ (loadedCalls, c.empties ? 1 : 0);
        // Emptying adds exactly one undo step.
        EXPECT_EQ (state.undoStack.size(), c.empties ? 1u : 0u);
        test::runMessageLoopFor (10);
    }

    // Key, meter and the library stay; no toast.
    EXPECT_TRUE (state.keyOverride.has_value());
    EXPECT_EQ (state.meterNum, 3);
    EXPECT_EQ (state.savedProgressions.size(), 4u);
    EXPECT_TRUE (state.pendingToast.isEmpty());
    deliver();
    EXPECT_EQ (sidebar.statsLabel.getText(), "chords in session" + kDot + "0\nsaved" + kDot + "4");

    // Undo brings back both the chords and the key change.
    state.undo();
    EXPECT_EQ (test::roots (state.progression), juce::StringArray ("C", "F"));
    EXPECT_EQ (state.keyChanges.size(), 1u);
}

//== Layout, width and folding ================================================

TEST_F (SidebarComponentTest, LaysOutTheBandsTopDownAndSqueezesThemInAShortPanel)
{
    struct Case
    {
        const char* label;
        int width, height;
        juce::Rectangle<int> button, label_, link, viewport, stats;
    };
    // In the default case the viewport runs from 88 down to 754, above a 38-high stats band and a
    // 16-pixel bottom margin: 808 − 88 − 38 − 16 = 666.
    const Case cases[] = {
        { "default", 208, 808, { 10, 16, 179, 30 }, { 10, 64, 90, 16 }, { 100, 64, 89, 16 }, { 10, 88, 179, 666 }, { 10, 754, 179, 38 } },
        { "wide", 400, 600, { 10, 16, 371, 30 }, { 10, 64, 281, 16 }, { 291, 64, 90, 16 }, { 10, 88, 371, 458 }, { 10, 546, 371, 38 } },
        { "short", 208, 90, { 10, 16, 179, 30 }, { 10, 64, 90, 10 }, { 100, 64, 89, 10 }, { 10, 74, 179, 0 }, { 10, 74, 179, 0 } },
        { "narrow", 20, 100, { 10, 16, 0, 30 }, { 10, 64, 0, 16 }, { 10, 64, 0, 16 }, { 10, 84, 0, 0 }, { 10, 84, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case resizes the same panel, so the layout follows from width and height alone.
        sidebar.setSize (c.width, c.height);
        // The splitter is an 8-wide strip along the right edge, the full height of the panel.
        EXPECT_EQ (sidebar.splitter.getBounds(), juce::Rectangle<int> (c.width - 8, 0, 8, c.height));
        EXPECT_EQ (sidebar.newProgressionButton.getBounds(), c.button);
        EXPECT_EQ (sidebar.savedLabel.getBounds(), c.label_);
        EXPECT_EQ (sidebar.headerLink.getBounds(), c.link);
        EXPECT_EQ (sidebar.viewport.getBounds(), c.viewport);
        EXPECT_EQ (sidebar.statsLabel.getBounds(), c.stats);
        // The list inside the viewport always takes the viewport's width.
        EXPECT_EQ (sidebar.itemList.getWidth(), c.viewport.getWidth());
    }
}

TEST_F (SidebarComponentTest, DraggingTheEdgeResizesWithinItsLimits)
{
    int layouts = 0;
    // The hook stands in for the parent, giving the panel its new expanded width each time the
    // layout changes.
    sidebar.onLayoutChanged = [&] { ++layouts; sidebar.setSize (sidebar.expandedWidth, sidebar.getHeight()); };
    auto& strip = sidebar.splitter;

    // As a real mouse does, the pointer moves in the panel while the strip follows the edge.
    const auto dragBy = [&] (juce::Point<float> from, float dx)
    {
        // The start point in the panel's coordinates stays fixed while the strip moves with the
        // panel's edge.
        const auto start = from + strip.getPosition().toFloat();
        mouse.press (strip, from);
        juce::Point<float> local = from;
        for (int i = 1; i <= 4; ++i)
        {
            // Each step converts the panel point back into the strip's coordinates at its current
            // position, so the drag follows the pointer and not the moving strip.
            local = start.translated (dx * static_cast<float> (i) / 4.0f, 0.0f) - strip.getPosition().toFloat();
            strip.mouseDrag (test::FakeMouse::event (strip, local, juce::ModifierKeys::leftButtonModifier, 1, from));
        }
        mouse.release (strip, local, juce::ModifierKeys::leftButtonModifier, from);
    };

    struct Case { float dx; int expected; };
    // Widths run 208 + 50 = 258, then cap at 400, then 370, then stop at a floor of 140, then 140
    // + 28 = 168.
    const Case cases[] = { { 50.0f, 258 }, { 500.0f, 400 }, { -30.0f, 370 }, { -600.0f, 140 }, { 28.0f, 168 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dx);
        // The press is at x 4, well away from the handle in the middle of the strip.
        dragBy ({ 4.0f, 100.0f }, c.dx);
        EXPECT_EQ (sidebar.expandedWidth, c.expected);
        EXPECT_EQ (sidebar.getWidth(), c.expected);
    }
    // The hook fired, so the parent would have laid out again.
    EXPECT_GT (layouts, 0);
    EXPECT_FALSE (sidebar.collapsed);

    // A press on the centre handle never resizes, and released off the handle it does not fold.
    const float middle = static_cast<float> (strip.getHeight() / 2);
    // A drag that starts 10 pixels below the middle (on the handle) and ends far to the right and
    // lower.
    mouse.drag (strip, { 4.0f, middle + 10.0f }, { 200.0f, middle + 100.0f });
    EXPECT_EQ (sidebar.expandedWidth, 168);
    EXPECT_FALSE (sidebar.collapsed);
}

TEST_F (SidebarComponentTest, AClickOnTheHandleFoldsThePanelToItsStripAndBack)
{
    int layouts = 0;
    sidebar.onLayoutChanged = [&] { ++layouts; };
    auto& strip = sidebar.splitter;
    const float middle = static_cast<float> (strip.getHeight() / 2);

    struct Case { float y; bool toggles; };
    // The handle spans 16 pixels on either side of the middle: at 17 pixels off, or at y 20, a
    // click does not fold.
    const Case cases[] = { { middle, true }, { middle - 16.0f, true }, { middle + 16.0f, true }, { middle + 17.0f, false }, { 20.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        const bool before = sidebar.collapsed;
        // Moving there first lights the handle only inside its span.
        mouse.move (strip, { 4.0f, c.y });
        EXPECT_EQ (strip.isOverHandle(), c.toggles);
        mouse.click (strip, { 4.0f, c.y });
        // A click on the handle flips the folded state; anywhere else it stays.
        EXPECT_EQ (sidebar.collapsed, before != c.toggles);
    }

    ASSERT_TRUE (sidebar.collapsed);
    // The three clicks on the handle each fired the layout hook once, leaving the panel folded.
    EXPECT_EQ (layouts, 3);
    EXPECT_TRUE (strip.collapsed);
    for (juce::Component* child : { static_cast<juce::Component*> (&sidebar.newProgressionButton), static_cast<juce::Component*> (&sidebar.savedLabel),
                                    static_cast<juce::Component*> (&sidebar.statsLabel), static_cast<juce::Component*> (&sidebar.headerLink),
                                    static_cast<juce::Component*> (&sidebar.viewport) })
        EXPECT_FALSE (child->isVisible());
    // Only the strip stays visible when folded.
    EXPECT_TRUE (strip.isVisible());

    // The editor restores the flags from the interface state this way.
    sidebar.collapsed = false;
    // Visibility is set from the flag before the layout is done again.
    sidebar.applyCollapsedVisibility();
    sidebar.resized();
    EXPECT_TRUE (sidebar.viewport.isVisible());
    EXPECT_TRUE (sidebar.headerLink.isVisible());
    // The strip's own flag follows the panel's.
    EXPECT_FALSE (strip.collapsed);
}

TEST_F (SidebarComponentTest, ThemeChangesReachTheButtonAndLabels)
{
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark);
        Theme::darkMode = dark;
        // Theme::darkMode is global, so applyTheme is called to bring the panel's colours and
        // fonts up to date.
        sidebar.applyTheme();
        EXPECT_EQ (sidebar.newProgressionButton.findColour (juce::TextButton::buttonColourId), Theme::raisedFill.get());
        EXPECT_EQ (sidebar.newProgressionButton.findColour (juce::TextButton::textColourOffId), Theme::textPrimary.get());
        EXPECT_EQ (sidebar.savedLabel.findColour (juce::Label::textColourId), Theme::textMuted.get());
        EXPECT_EQ (sidebar.statsLabel.getFont().getTypefaceName(), Theme::mono (12.0f).getTypefaceName());
        EXPECT_EQ (sidebar.savedLabel.getFont().getTypefaceName(), Theme::sans (12.0f, juce::Font::bold).getTypefaceName());

        const auto image = sidebar.createComponentSnapshot (sidebar.getLocalBounds());
        // A point in the panel's background, below the list's rows.
        EXPECT_EQ (image.getPixelAt (3, 400), Theme::surface.get());
        // width − 9 is the last pixel column left of the 8-wide splitter, where the border colour
        // is drawn.
        EXPECT_EQ (image.getPixelAt (sidebar.getWidth() - 9, 400), Theme::border.get());
    }
}

} // namespace
} // namespace sorvane
