/*
 * Tests the save dialog that stores the current progression in the library: which buttons it
 * offers and when they are enabled, what Return, Escape, Cancel and a click outside do, and how a
 * save lands in AppState, its folders, its toast and the library file. The fixture opens the
 * dialog over a panel and keeps non-owning pointers to its overlay and content, so each test must
 * call open() before touching either. The helpers type, press and click pump the message loop
 * because the dialog learns of edits and keys through it. The click and dismissed helpers also
 * finish the background library write before any assertion. The remaining tests cover the folder
 * menu, the arrow pad that opens it, and focus and selection in the fields.
 */
#include "ui/progression/ProgressionSaveDialog.h"
#include "ui/look/Theme.h"

#include "core/document/LibraryTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

// Indices passed to getButton; without a loaded entry the dialog has only the first two buttons,
// so getButton (kSaveExisting) then returns null.
constexpr int kCancel = 0, kSave = 1, kSaveExisting = 2;

/** A fresh library (the factory progressions in "Default") and a window to
    show the dialog in. */
class SaveDialogTest : public ::testing::Test
{
protected:
    // Theme::darkMode is global state; resetting it here and in TearDown keeps the dark-mode pass
    // of the arrow test from leaking into other tests.
    void SetUp() override { Theme::darkMode = false; }

    void TearDown() override
    {
        Theme::darkMode = false;
        // Runs after the test body, so an overlay left open by a failed assertion is still
        // deleted.
        closeDialog();
    }

    void open()
    {
        // Cleared first so that if the assertions below fail, no pointer into an earlier dialog
        // survives.
        content = nullptr;
        overlay = openSaveDialog (state, panel);
        ASSERT_NE (overlay, nullptr);
        // Found inside the overlay; the tests read the fields and the arrow pad through it.
        content = test::contentOf<SaveDialogContent> (overlay);
        ASSERT_NE (content, nullptr);
    }

    void closeDialog()
    {
        // The overlay deletes itself once dismissed, so it is deleted here only if it is still in
        // liveOverlays, which avoids a second delete.
        if (overlay != nullptr && liveOverlays().contains (overlay))
            delete overlay;
        overlay = nullptr;
        content = nullptr;
    }

    /** Types into a field as the user does: the text changes, and the change
        notification arrives through the message loop. */
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        // Passing true sends the change notification; the dialog re-checks its buttons when that
        // arrives, so the loop runs for 20 ms before anything is checked.
        field.setText (text, true);
        test::runMessageLoopFor (20);
    }

    /** A key press in a field; the field reports Return and Escape through the message loop. */
    static void press (juce::TextEditor& field, int keyCode)
    {
        // Sent straight to the field without needing keyboard focus; the dialog's response arrives
        // through the loop.
        field.keyPressed (juce::KeyPress (keyCode));
        test::runMessageLoopFor (20);
    }

    // The button must exist: for kSaveExisting on a fresh progression getButton returns null and
    // this would dereference it.
    bool enabled (int button) const { return overlay->getButton (button)->isEnabled(); }

    void click (int button)
    {
        test::FakeMouse mouse;
        // The point (5, 5) is local to the button, so the click lands inside it whatever the
        // layout.
        mouse.click (*overlay->getButton (button), { 5.0f, 5.0f });
        state.finishLibraryWork(); // a save is written in the background
    }

    /** The dialog closes and its overlay deletes itself on the next pass of the message loop. */
    bool dismissed()
    {
        // False if the loop gives up before the overlay leaves liveOverlays, which makes
        // EXPECT_TRUE (dismissed()) fail instead of hanging.
        const bool gone = test::runMessageLoopUntil ([this] { return ! liveOverlays().contains (overlay); });
        state.finishLibraryWork(); // what the dialog saved is written in the background
        return gone;
    }

    /** Makes the first factory progression the document, as loading it from the sidebar does. */
    SavedProgression loadFirstEntry()
    {
        // Returned by value, so tests can compare the dialog's results with the entry as it was
        // before the save changed the list.
        const auto entry = state.savedProgressions.front();
        state.loadSaved (entry->id);
        // Any toast left by the load is cleared, so later checks of pendingToast see only what the
        // dialog sets.
        state.pendingToast.clear();
        return entry;
    }

    const SavedProgression* entryWithId (const juce::String& id) const
    {
        // findEntry gives an iterator; the end iterator means no entry has that id, reported as
        // nullptr.
        const auto found = LibraryFile::findEntry (state.savedProgressions, id);
        return found != state.savedProgressions.end() ? found->get().get() : nullptr;
    }

    int entriesNamed (const juce::String& name) const
    {
        // Counted by name rather than id because two entries may share a name, which the save-new
        // tests rely on.
        return static_cast<int> (std::count_if (state.savedProgressions.begin(), state.savedProgressions.end(),
                                                [&] (const SavedProgression& e) { return e.name == name; }));
    }

    // Declared before state, so it is constructed first and destroyed last of the two.
    test::ScopedLibraryHome home;
    AppState state;
    test::TestWindow window;
    // A 1280 by 180 panel in the test window, over which openSaveDialog shows the dialog.
    juce::Component& panel = window.add (std::make_unique<juce::Component>(), { 0, 0, 1280, 180 });
    SorvaneDialogOverlay* overlay = nullptr;
    SaveDialogContent* content = nullptr;
};

TEST_F (SaveDialogTest, ContentLayoutAtItsOwnSize)
{
    open();
    // The content keeps its own size: a 24-pixel label, a 6-pixel gap, the 30-pixel folder field
    // at y 30, a 12-pixel gap, then the name field at y 72, which ends at 102.
    EXPECT_EQ (content->getBounds().getWidth(), 412);
    EXPECT_EQ (content->getBounds().getHeight(), 102);
    EXPECT_EQ (content->getFolderLabel().getBounds(), juce::Rectangle<int> (0, 0, 412, 24));
    EXPECT_EQ (content->getFolderEditor().getBounds(), juce::Rectangle<int> (0, 30, 412, 30));
    // The 26-pixel pad sits inside the right end of the folder field: x = 412 - 26 = 386, y = 30 +
    // (30 - 26) / 2 = 32.
    EXPECT_EQ (content->getArrowPad().getBounds(), juce::Rectangle<int> (386, 32, 26, 26));
    EXPECT_EQ (content->getNameEditor().getBounds(), juce::Rectangle<int> (0, 72, 412, 30));
    EXPECT_EQ (content->getFolderLabel().getText(), "Save progression in:");
    EXPECT_EQ (content->getFolderEditor().getTextToShowWhenEmpty(),
               juce::String (juce::CharPointer_UTF8 ("Choose or create a folder\xe2\x80\xa6")));
    EXPECT_EQ (content->getNameEditor().getTextToShowWhenEmpty(),
               juce::String (juce::CharPointer_UTF8 ("Progression name\xe2\x80\xa6")));
}

TEST_F (SaveDialogTest, AFreshProgressionSavesOnlyWithANameAndAFolder)
{
    // No active entry means a fresh progression, so the dialog opens with empty fields and without
    // Save Existing.
    ASSERT_TRUE (state.activeId.isEmpty());
    open();

    EXPECT_EQ (overlay->getButton (kSaveExisting), nullptr) << "only Cancel and Save";
    EXPECT_TRUE (content->getFolderEditor().isEmpty());
    EXPECT_TRUE (content->getNameEditor().isEmpty());
    EXPECT_TRUE (enabled (kCancel));
    EXPECT_FALSE (enabled (kSave));

    struct Case
    {
        const char* folder;
        const char* name;
        bool canSave;
    };
    // Whitespace-only text counts as empty, so the first four rows keep Save disabled and only the
    // last enables it.
    const Case cases[] = {
        { "", "Blue Monk", false },
        { "   ", "Blue Monk", false },
        { "Jazz", "", false },
        { "Jazz", "  ", false },
        { "Jazz", "Blue Monk", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("'") + c.folder + "' / '" + c.name + "'");
        type (content->getFolderEditor(), c.folder);
        type (content->getNameEditor(), c.name);
        EXPECT_EQ (enabled (kSave), c.canSave);

        // Return does nothing while Save is disabled.
        if (! c.canSave)
        {
            // Return is checked only while Save is disabled: the overlay must still be alive
            // afterwards.
            press (content->getNameEditor(), juce::KeyPress::returnKey);
            EXPECT_TRUE (liveOverlays().contains (overlay));
        }
    }

    // Counted before the save so the assertion below can show that one new folder was created.
    const auto foldersBefore = state.savedFolders.size();
    // Padding on both fields checks that the folder and the name are trimmed before they are
    // stored.
    type (content->getFolderEditor(), "  Jazz ");
    type (content->getNameEditor(), " Blue Monk ");
    press (content->getNameEditor(), juce::KeyPress::returnKey);

    EXPECT_TRUE (dismissed());
    ASSERT_EQ (entriesNamed ("Blue Monk"), 1) << "saved trimmed";
    const auto* saved = entryWithId (state.activeId);
    ASSERT_NE (saved, nullptr) << "the new entry is the active one";
    EXPECT_EQ (saved->name, "Blue Monk");
    EXPECT_EQ (saved->folder, "Jazz");
    EXPECT_EQ (state.savedFolders.size(), foldersBefore + 1) << "the folder is created";
    EXPECT_EQ (state.pendingToast, "Blue Monk saved");
    EXPECT_FALSE (state.pendingToastIsError);
    // Reading the file back shows that the write reached disk with as many entries as memory
    // holds.
    EXPECT_EQ (LibraryFile::read (AppState::savedProgressionsFile()).library.entries.size(), state.savedProgressions.size())
        << "written to the file";
}

TEST_F (SaveDialogTest, ALoadedProgressionStartsWithItsFolderAndName)
{
    const auto entry = loadFirstEntry();
    open();

    EXPECT_EQ (content->getFolderEditor().getText(), entry.folder);
    EXPECT_EQ (content->getNameEditor().getText(), entry.name);
    // The caret ends after the name and nothing is selected when the dialog opens.
    EXPECT_EQ (content->getNameEditor().getCaretPosition(), entry.name.length());
    EXPECT_TRUE (content->getNameEditor().getHighlightedRegion().isEmpty());
    // A loaded entry adds the third button, and both save buttons start enabled because both
    // fields are filled.
    ASSERT_NE (overlay->getButton (kSaveExisting), nullptr);
    EXPECT_TRUE (enabled (kSave));
    EXPECT_TRUE (enabled (kSaveExisting));
}

TEST_F (SaveDialogTest, SaveExistingNeedsTheEntrysFolderInAnyLetterCase)
{
    const auto entry = loadFirstEntry();
    ASSERT_EQ (entry.folder, "Default");
    open();

    struct Case
    {
        const char* folder;
        const char* name;
        bool saveNew, saveExisting;
    };
    // Save needs a non-empty folder and name; Save Existing also needs the trimmed folder to equal
    // the entry's folder ignoring case, so "  dEFAULT " passes and "Defaults" does not.
    const Case cases[] = {
        { "Default", "Tune", true, true },
        { "  dEFAULT ", "Tune", true, true },
        { "Defaults", "Tune", true, false },
        { "Jazz", "Tune", true, false },
        { "Default", " ", false, false },
        { "", "Tune", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("'") + c.folder + "' / '" + c.name + "'");
        type (content->getFolderEditor(), c.folder);
        type (content->getNameEditor(), c.name);
        EXPECT_EQ (enabled (kSave), c.saveNew);
        EXPECT_EQ (enabled (kSaveExisting), c.saveExisting);
    }
}

TEST_F (SaveDialogTest, SaveExistingRenamesTheEntryInPlace)
{
    const auto entry = loadFirstEntry();
    const auto count = state.savedProgressions.size();
    // A chord is added after loading so that the saved chord count shows the current document was
    // stored, not the old one.
    state.progression.push_back (Chord ("G", "7", {}, {}));
    open();

    // The lower-case folder still matches, and the stored spelling "Default" is kept below.
    type (content->getFolderEditor(), "default");
    type (content->getNameEditor(), "Renamed");
    click (kSaveExisting);

    EXPECT_TRUE (dismissed());
    // Save Existing updates the entry in place: the list size stays as it was and the id stays
    // active.
    EXPECT_EQ (state.savedProgressions.size(), count);
    const auto* saved = entryWithId (entry.id);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->name, "Renamed");
    EXPECT_EQ (saved->folder, "Default") << "the stored folder stays";
    EXPECT_EQ (saved->chords.size(), state.progression.size()) << "the current progression is captured";
    EXPECT_EQ (state.activeId, entry.id);
    EXPECT_EQ (state.pendingToast, "Renamed updated");
}

TEST_F (SaveDialogTest, ReturnUpdatesTheLoadedEntryOnlyUnderItsOwnName)
{
    // A musician who types a new name and presses Return means a new entry;
    // the loaded entry is renamed only by "Save Existing" itself.
    struct Case { const char* label; const char* name; bool updates; };
    // A null name means the field keeps the loaded name as prefilled.
    const Case cases[] = {
        { "the loaded name unchanged updates the entry", nullptr, true },
        { "a new name saves a new entry", "Second", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Loaded afresh in each pass, so both cases start from the first factory entry.
        const auto entry = loadFirstEntry();
        const auto count = state.savedProgressions.size();
        open();
        const juce::String typed = c.name != nullptr ? juce::String (c.name) : entry.name;
        if (c.name != nullptr)
            type (content->getNameEditor(), typed);
        press (content->getNameEditor(), juce::KeyPress::returnKey);

        EXPECT_TRUE (dismissed());
        const auto* loaded = entryWithId (entry.id);
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->name, entry.name) << "the loaded entry keeps its name";
        // Return with the loaded name updates the entry and keeps the count; with a new name it
        // adds one entry and makes that one active.
        EXPECT_EQ (state.savedProgressions.size(), c.updates ? count : count + 1);
        EXPECT_EQ (state.activeId == entry.id, c.updates);
        // In both cases the active entry carries the name that was in the field.
        EXPECT_EQ (entryWithId (state.activeId)->name, typed);
        // The overlay has already deleted itself, so the stale pointer is dropped before the next
        // pass.
        overlay = nullptr;
    }
}

TEST_F (SaveDialogTest, ReturnWithAnotherFolderSavesANewEntryThere)
{
    const auto entry = loadFirstEntry();
    open();

    type (content->getFolderEditor(), "Jazz");
    // Return in the folder field acts like Return in the name field; with a folder other than the
    // entry's it saves a new entry.
    press (content->getFolderEditor(), juce::KeyPress::returnKey);

    EXPECT_TRUE (dismissed());
    // The new entry keeps the loaded name, so two entries now share it.
    EXPECT_EQ (entriesNamed (entry.name), 2);
    const auto* saved = entryWithId (state.activeId);
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (saved->id, entry.id);
    EXPECT_EQ (saved->folder, "Jazz");
    EXPECT_EQ (entryWithId (entry.id)->folder, "Default") << "the loaded entry is left alone";
    EXPECT_EQ (state.pendingToast, entry.name + " saved");
}

TEST_F (SaveDialogTest, SaveNewTwiceWithOneNameGivesTwoEntries)
{
    // After the first pass the new Sketch entry is the active one, so the second dialog opens with
    // it loaded.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        open();
        type (content->getFolderEditor(), "Ideas");
        type (content->getNameEditor(), "Sketch");
        click (kSave); // "Save" first, then "Save New" over the entry saved the first time
        EXPECT_TRUE (dismissed());
    }
    EXPECT_EQ (entriesNamed ("Sketch"), 2);
}

TEST_F (SaveDialogTest, AnExistingFolderKeepsItsStoredSpelling)
{
    open();
    // The typed folder matches the existing "Default" ignoring case, so no new folder is made and
    // the stored spelling is used.
    type (content->getFolderEditor(), "DEFAULT");
    type (content->getNameEditor(), "Tune");
    click (kSave);

    EXPECT_TRUE (dismissed());
    EXPECT_EQ (entryWithId (state.activeId)->folder, "Default");
}

TEST_F (SaveDialogTest, EscapeCancelAndAClickOutsideSaveNothing)
{
    struct Case
    {
        const char* label;
        std::function<void()> close;
    };
    const Case cases[] = {
        { "Escape in the name field", [this] { press (content->getNameEditor(), juce::KeyPress::escapeKey); } },
        { "Escape in the folder field", [this] { press (content->getFolderEditor(), juce::KeyPress::escapeKey); } },
        { "Cancel", [this] { click (kCancel); } },
        { "a click outside the panel", [this]
          {
              test::FakeMouse mouse;
              // The point (2, 2) of the overlay lies outside the dialog's panel, which closes it
              // as a cancel.
              mouse.click (*overlay, { 2.0f, 2.0f });
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto count = state.savedProgressions.size();
        open();
        type (content->getFolderEditor(), "Jazz");
        type (content->getNameEditor(), "Blue Monk");
        c.close();

        EXPECT_TRUE (dismissed());
        // No close path saves: the count is unchanged, nothing becomes active and no toast is set.
        EXPECT_EQ (state.savedProgressions.size(), count);
        EXPECT_TRUE (state.activeId.isEmpty());
        EXPECT_TRUE (state.pendingToast.isEmpty());
    }
}

TEST_F (SaveDialogTest, AVanishedEntrySavesIntoTheTypedFolder)
{
    struct Case
    {
        const char* label;
        std::function<void (AppState&, const juce::String& id)> remove;
    };
    const Case cases[] = {
        { "deleted from the sidebar", [] (AppState& s, const juce::String& id) { s.deleteSaved (id); s.finishLibraryWork(); } },
        { "gone from the list, still active", [] (AppState& s, const juce::String& id)
          { s.savedProgressions.erase (LibraryFile::findEntry (s.savedProgressions, id)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto entry = loadFirstEntry();
        open();
        type (content->getNameEditor(), "Kept");
        // Typed with padding and in lower case; the saved folder below is still "Default", the
        // stored spelling.
        type (content->getFolderEditor(), " default ");
        // The entry disappears after the dialog has opened with it loaded, so Save Existing is
        // still enabled when clicked.
        c.remove (state, entry.id);
        // Clears the toast set by deleteSaved, so the check below sees only the dialog's toast.
        state.pendingToast.clear();

        click (kSaveExisting);

        EXPECT_TRUE (dismissed());
        const auto* saved = entryWithId (state.activeId);
        ASSERT_NE (saved, nullptr);
        // With its entry gone, Save Existing saves a new entry with a new id, the typed name and
        // the matching folder.
        EXPECT_NE (saved->id, entry.id);
        EXPECT_EQ (saved->name, "Kept");
        EXPECT_EQ (saved->folder, "Default");
        EXPECT_EQ (state.pendingToast, "Kept saved");
    }

    // A typed folder other than "Default" is not possible here (Save Existing
    // needs the entry's folder), but the typed spelling is what is saved.
    state.savedFolders.push_back ({ "Jazz", 5, false });
    SavedProgression jazz;
    jazz.id = juce::Uuid().toString();
    jazz.name = "Standard";
    jazz.folder = "Jazz";
    // A Jazz entry is made active by hand so that the dialog opens with Jazz as the prefilled
    // folder.
    state.savedProgressions.push_back (jazz);
    state.activeId = jazz.id;
    open();
    // Removed after opening, so the click below meets a vanished entry whose folder is Jazz.
    state.savedProgressions.pop_back();
    click (kSaveExisting);
    EXPECT_TRUE (dismissed());
    EXPECT_EQ (entryWithId (state.activeId)->folder, "Jazz") << "not Default";
}

TEST_F (SaveDialogTest, AFailedLibraryWriteShowsTheFailureToastAndKeepsTheEntry)
{
    struct Case
    {
        const char* label;
        bool loaded;
        int button;
    };
    const Case cases[] = { { "Save", false, kSave }, { "Save Existing", true, kSaveExisting } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        if (c.loaded)
            loadFirstEntry();
        open();
        type (content->getFolderEditor(), c.loaded ? "Default" : "Ideas");
        const auto name = juce::String ("Unsaved ") + c.label;
        type (content->getNameEditor(), name);
        {
            // Scoped to the click alone; click() finishes the library write inside this block, so
            // the limit is in force when the save is written.
            const test::ScopedFileSizeLimit diskFull (256);
            click (c.button);
        }
        EXPECT_TRUE (dismissed());
        // The write failed: an error toast is set, yet the entry added to memory stays.
        EXPECT_EQ (state.pendingToast, "Couldn't save library");
        EXPECT_TRUE (state.pendingToastIsError); // shown until read
        EXPECT_EQ (entriesNamed (name), 1) << "the entry stays in memory";
        // Reset between the two cases, which share one state.
        state.pendingToast.clear();
        state.pendingToastIsError = false;
    }
}

TEST_F (SaveDialogTest, FolderMenuListsFoldersThatHoldProgressionsInLibraryOrder)
{
    // Folders: Default (factory entries), Empty (none), Jazz (one), Ballads (one).
    LibraryFile::ensureFolderIn (state.savedFolders, "Empty");
    LibraryFile::ensureFolderIn (state.savedFolders, "Jazz");
    LibraryFile::ensureFolderIn (state.savedFolders, "Ballads");
    // Ballads gets its entry before Jazz, yet the menu below follows the folder list: Jazz, then
    // Ballads.
    for (const auto* folder : { "Ballads", "Jazz" })
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = "Entry";
        entry.folder = folder;
        state.savedProgressions.push_back (entry);
    }
    open();

    juce::StringArray items;
    juce::Array<int> ids;
    const auto menu = content->folderMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        items.add (it.getItem().text);
        ids.add (it.getItem().itemID);
        EXPECT_TRUE (it.getItem().isEnabled);
    }
    // Empty holds no progressions and is left out; the menu ids count from 1 in the listed order.
    EXPECT_EQ (items, juce::StringArray ("Default", "Jazz", "Ballads"));
    EXPECT_EQ (ids, juce::Array<int> (1, 2, 3));

    // A folder chosen from the menu fills the field and re-validates the buttons.
    type (content->getNameEditor(), "Tune");
    // The name alone does not enable Save while the folder field is empty.
    EXPECT_FALSE (enabled (kSave));
    // Zero is what a dismissed menu reports: the field stays empty.
    content->chooseFolder (0); // dismissed
    EXPECT_TRUE (content->getFolderEditor().isEmpty());
    // Item id 2 is Jazz; the field is filled, the caret moves to its end at 4, and the buttons
    // re-check once the loop runs.
    content->chooseFolder (2);
    test::runMessageLoopFor (20);
    EXPECT_EQ (content->getFolderEditor().getText(), "Jazz");
    EXPECT_EQ (content->getFolderEditor().getCaretPosition(), 4);
    EXPECT_TRUE (enabled (kSave));
}

TEST_F (SaveDialogTest, NoFolderMenuWithoutSavedProgressions)
{
    struct Case
    {
        const char* label;
        std::function<void (AppState&)> prepare;
    };
    const Case cases[] = {
        { "no progressions", [] (AppState& s) { s.savedProgressions.clear(); } },
        { "no folders", [] (AppState& s) { s.savedFolders.clear(); } },
        { "progressions only in unknown folders", [] (AppState& s)
          {
              // Every entry is moved to a folder absent from savedFolders, so no listed folder
              // holds a progression.
              for (auto& e : s.savedProgressions)
                  test::editable (e).folder = "Elsewhere";
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.prepare (state);
        open();
        EXPECT_EQ (content->folderMenu().getNumItems(), 0);
        content->showFolderMenu(); // shows nothing, and does not fail
        // Closed between passes because the next open() replaces the overlay pointer.
        closeDialog();
    }
}

TEST_F (SaveDialogTest, ArrowPadOpensTheMenuOnAReleaseInsideIt)
{
    SaveDialogContent::ArrowPad pad;
    // A pad of its own, outside any dialog, so its click and hover can be checked alone.
    pad.setSize (26, 26);
    int clicks = 0;
    pad.onClick = [&] { ++clicks; };

    test::FakeMouse mouse;
    mouse.enter (pad, { 10.0f, 10.0f });
    EXPECT_TRUE (pad.isHovered());
    mouse.click (pad, { 10.0f, 10.0f });
    // Releases at x 30, beyond the 26-pixel width, and at y -1, above the pad, fall outside it and
    // do not count, so only the click inside opens.
    mouse.release (pad, { 30.0f, 10.0f });
    mouse.release (pad, { 10.0f, -1.0f });
    EXPECT_EQ (clicks, 1);
    mouse.exit (pad, { 30.0f, 10.0f });
    EXPECT_FALSE (pad.isHovered());
}

TEST_F (SaveDialogTest, ArrowIsDrawnBrighterWhileHovered)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        SaveDialogContent::ArrowPad pad;
        pad.setSize (26, 26);
        // Pixel (13, 12) is close to the centre of the 26-pixel pad, where the arrow is drawn.
        const auto centre = [&pad] { return pad.createComponentSnapshot (pad.getLocalBounds()).getPixelAt (13, 12); };

        // At rest the arrow uses the secondary text colour and turns to the primary colour while
        // hovered, in both themes.
        EXPECT_EQ (centre(), Theme::textSecondary.get());
        test::FakeMouse mouse;
        mouse.enter (pad, { 10.0f, 10.0f });
        EXPECT_EQ (centre(), Theme::textPrimary.get());
    }
}

TEST_F (SaveDialogTest, TheNameFieldTakesTheFocusOnceShowing)
{
    // The window must be on the desktop and own the focus, or no field inside it can report
    // keyboard focus.
    test::OnDesktop onScreen (window);
    ASSERT_TRUE (test::windowTakesTheFocus (window));
    loadFirstEntry();
    open();

    // The focus arrives through the message loop after the dialog is shown, so the test waits for
    // it.
    EXPECT_TRUE (test::runMessageLoopUntil ([this] { return content->getNameEditor().hasKeyboardFocus (false); }));
}

TEST_F (SaveDialogTest, APreFilledFieldIsSelectedWholeSoTypingReplacesIt)
{
    loadFirstEntry();
    open();
    for (auto* field : { &content->getFolderEditor(), &content->getNameEditor() })
    {
        const auto before = field->getText();
        SCOPED_TRACE (before);
        ASSERT_TRUE (before.isNotEmpty());
        // Focus by Tab selects the whole prefilled text, so the text inserted next replaces it
        // instead of adding to it.
        field->focusGained (juce::Component::focusChangedByTabKey);
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, before.length()));
        field->insertTextAtCaret ("Folder 12");
        EXPECT_EQ (field->getText(), "Folder 12");
    }
}

} // namespace
} // namespace sorvane
