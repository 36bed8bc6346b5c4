// What the window says about work that did not reach the disk: the notices
// after start-up, through the real editor, and the question before Quit.

#include "ui/editor/EditorTestSupport.h"
#include "core/document/LibraryHub.h"
#include "core/document/LibraryTestSupport.h"
#include "ui/controls/StandaloneServices.h"
#include "ui/controls/UnsavedWork.h"
#include "ui/support/DialogButtons.h"
#include "ui/support/FindChild.h"

#include <thread>

namespace sorvane
{
namespace
{
using namespace test;

class UnsavedWorkTest : public EditorTest
{
protected:
    // Each test gets a fresh library home; the tour is marked shown again once that home is in
    // place, as the base SetUp did before it.
    void SetUp() override
    {
        EditorTest::SetUp();
        home = std::make_unique<ScopedLibraryHome>();
        markShownOnce (SorvaneAudioProcessorEditor::kTourMarker, SorvaneAudioProcessorEditor::kTourPreference);
        // Asks GlobalPreferences for what it may still hold from an earlier test, so the notices
        // read here come only from this test's files.
        GlobalPreferences::takeKeptUnreadableFile();
        GlobalPreferences::takeNotWritable();
    }

    void TearDown() override
    {
        // The editor and processor are torn down before the library home they use. Installing
        // empty services drops the save and quit callbacks some tests install.
        EditorTest::TearDown();
        home.reset();
        StandaloneServices::install ({});
    }

    /** Reads every notice the editor shows after start-up, closing each with
        its button as the user does; stops when a while passes without one. */
    juce::StringArray readNotices()
    {
        // Each pass lets the message loop run 50 ms, then records the newest dialog as "title:
        // description". It clicks the dialog's first button, so the next pass sees the following
        // notice or nothing. Without the click, the same dialog would be found forever.
        juce::StringArray seen;
        for (;;)
        {
            // The notices come from a call the editor posts when it opens.
            runMessageLoopFor (50);
            auto* dialog = newestDialog();
            if (dialog == nullptr)
                return seen;
            seen.add (dialog->getTitle() + ": " + dialog->getDescription());
            clickNewestDialogButton (mouse, 0);
        }
    }

    std::unique_ptr<ScopedLibraryHome> home;
    FakeMouse mouse;
};

TEST_F (UnsavedWorkTest, TheStartUpSaysOnceWhatWentWrongAndWhereTheKeptCopyIs)
{
    struct Case
    {
        const char* label;
        std::function<void()> spoil;
        juce::StringArray titles;
        const char* namedPath;
    };
    // Each case spoils the files before the processor is made, then lists the notice titles
    // expected in order. namedPath is text that must appear somewhere in them, or nullptr when no
    // such check is made.
    const Case cases[] = {
        { "a clean start", [] {}, {}, nullptr },
        { "a library that cannot be read",
          [] { AppState::savedProgressionsFile().replaceWithText ("not a library"); },
          { "Library Replaced" }, "~/.config/Sorvane/saved_progressions.xml.bak" },
        { "a library cut short inside its second entry",
          []
          {
              AppState::savedProgressionsFile().replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Saved><SavedProgression id="a" name="Kept"><Chord root="C" quality="maj"/></SavedProgression>
<SavedProgression id="b" name="Cut"><Chord root="G" qua)");
          },
          { "Library Repaired" }, "1 saved progression was recovered; 1 could not be read. "
                                  "The damaged file is kept as ~/.config/Sorvane/saved_progressions.xml.bak." },
        { "settings that cannot be saved",
          []
          {
              ScopedPreferences::clear();
              ScopedPreferences::location().createDirectory();
          },
          { "Settings Can't Be Saved" }, "This session and your preferences will not be kept when you close Sorvane: "
                                         "~/.config/Sorvane.settings is a folder." },
        { "settings that cannot be read",
          [] { ScopedPreferences::location().replaceWithText ("not settings"); },
          { "Settings Reset" }, "~/.config/Sorvane.settings.bak" },
        { "a folder where the library should be",
          [] { AppState::savedProgressionsFile().createDirectory(); },
          { "Library Can't Be Saved" }, "~/.config/Sorvane/saved_progressions.xml is a folder" },
        { "both files unreadable",
          []
          {
              AppState::savedProgressionsFile().replaceWithText ("not a library");
              ScopedPreferences::location().replaceWithText ("not settings");
          },
          { "Library Replaced", "Settings Reset" }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The processor goes first, since it still uses the home that is about to be swapped.
        processor.reset();
        home.reset(); // before the next, which would otherwise take this one's folder for the home to go back to
        home = std::make_unique<ScopedLibraryHome>();
        AppState::sharedFolder();
        markShownOnce (SorvaneAudioProcessorEditor::kTourMarker, SorvaneAudioProcessorEditor::kTourPreference);
        // Spoiled before makeProcessor, because the files are read when the processor starts.
        c.spoil();

        makeProcessor (Product::program);
        openEditor();
        const auto notices = readNotices();

        juce::StringArray titles;
        for (const auto& n : notices)
            titles.add (n.upToFirstOccurrenceOf (":", false, false));
        EXPECT_EQ (titles, c.titles);
        if (c.namedPath != nullptr)
        {
            // On failure, the streamed message prints every notice seen.
            EXPECT_TRUE (notices.joinIntoString ("\n").contains (c.namedPath)) << notices.joinIntoString ("\n");
        }

        // Said once: the window opened again says nothing.
        openEditor();
        EXPECT_TRUE (readNotices().isEmpty());
        closeEditor();
    }
}

TEST_F (UnsavedWorkTest, ALibraryReadAfterTheWindowOpenedSaysWhatItFoundWhenItLands)
{
    AppState::savedProgressionsFile().replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Saved><SavedProgression id="a" name="Kept"><Chord root="C" quality="maj"/></SavedProgression>
<SavedProgression id="b" name="Cut"><Chord root="G" qua)");
    ScopedPreferences::location().replaceWithText ("not settings");

    std::function<void()> heldRead;
    // The start-up read is kept rather than run, so the processor comes up without its library and
    // the library notice can only come later.
    LibraryHub::runStartUpReadsWith ([&] (std::function<void()> read) { heldRead = std::move (read); });
    // The wrapper type is set only around this construction, then put back, so processors made
    // later are not made as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<SorvaneAudioProcessor> (Deliverable::program);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    // Restores the normal runner once this processor holds its read.
    LibraryHub::runStartUpReadsWith ({});
    ASSERT_TRUE (heldRead);

    openEditor();
    const auto first = readNotices();
    ASSERT_EQ (first.size(), 1);
    // The unreadable settings are known at start-up, so that notice comes without waiting for the
    // library.
    EXPECT_TRUE (first[0].startsWith ("Settings Reset")) << "what is known already is said at once";

    // The kept read runs on a thread of its own and is joined, as a background read would run; the
    // loop then waits for the library to land.
    std::thread (std::move (heldRead)).join();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor->state.isLibraryLoaded(); }));
    const auto later = readNotices();
    ASSERT_EQ (later.size(), 1);
    EXPECT_TRUE (later[0].startsWith ("Library Repaired: Your library file was damaged. 1 saved progression was recovered"))
        << later[0];
    // Only the entry that was whole survives the repair.
    EXPECT_EQ (test::entryNames (processor->state.savedProgressions), juce::StringArray ("Kept"));

    // Said once: the window opened again says nothing.
    openEditor();
    EXPECT_TRUE (readNotices().isEmpty());
}

TEST_F (UnsavedWorkTest, QuitAsksFirstWhileALibraryChangeDidNotReachTheFile)
{
    juce::StringArray calls;
    // A fake set of standalone services; only the second callback records anything, as "save", so
    // the test can see when quitting goes ahead.
    StandaloneServices::install ({ [] {}, [&] { calls.add ("save"); }, nullptr });
    auto& window = openEditor (Product::program);
    {
        // Writes past 256 bytes fail while this limit stands, so the new entry cannot reach the
        // library file.
        const ScopedFileSizeLimit diskFull (256);
        processor->state.saveCurrentAs ("Sketch", {});
        processor->state.finishLibraryWork(); // the write runs in the background
    }
    // The failed write left its error toast pending; deliver passes it on before Quit is chosen.
    ASSERT_EQ (processor->state.pendingToast, "Couldn't save library");
    deliver();

    // Menu item 502 is Quit.
    window.toolbar.mainMenuChosen (502); // Quit
    ASSERT_NE (newestDialog(), nullptr);
    EXPECT_EQ (newestDialog()->getTitle(), juce::String (kQuitWithUnsavedTitle));
    EXPECT_TRUE (calls.isEmpty()) << "nothing ends before the user answers";
    clickNewestDialogButton (mouse, 0); // Cancel
    EXPECT_TRUE (calls.isEmpty());

    window.toolbar.mainMenuChosen (502);
    clickNewestDialogButton (mouse, 1); // Quit
    // Only the second button, Quit, goes on with the save callback; Cancel leaves calls empty.
    EXPECT_EQ (calls, juce::StringArray ("save"));

    // Once the change reaches the file, Quit asks nothing.
    calls.clear();
    // Once a write succeeds, nothing is unsaved and Quit goes straight through.
    ASSERT_TRUE (processor->state.writeSavedToDisk());
    window.toolbar.mainMenuChosen (502);
    EXPECT_EQ (newestDialog(), nullptr);
    EXPECT_EQ (calls, juce::StringArray ("save"));
}
TEST_F (UnsavedWorkTest, QuitHidesTheWindowAtOnceThenAsksWhenASaveStillOnItsWayFailed)
{
    juce::StringArray calls;
    StandaloneServices::install ({ [] {}, [&] { calls.add ("save"); }, nullptr });
    auto& window = openEditor (Product::program);
    auto* top = window.getTopLevelComponent();
    // Shown, as a window is: where the write has already failed when Quit
    // comes, the window is never hidden and asks at once.
    top->setVisible (true);
    {
        const ScopedFileSizeLimit diskFull (256);
        processor->state.saveCurrentAs ("Sketch", {});
        window.toolbar.mainMenuChosen (502); // Quit, before the write is done
        // The write may already have failed by now. Only while it is still running can the hidden
        // window and the missing dialog be checked.
        if (processor->state.isLibraryWorkRunning())
        {
            EXPECT_FALSE (top->isVisible()) << "the window goes at once";
            EXPECT_EQ (newestDialog(), nullptr);
        }
        // The write fails on its thread; the window comes back to ask.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return newestDialog() != nullptr; }));
    }
    // The window came back to ask.
    EXPECT_TRUE (top->isVisible());
    EXPECT_EQ (newestDialog()->getTitle(), juce::String (kQuitWithUnsavedTitle));
    EXPECT_TRUE (calls.isEmpty()) << "nothing ends before the user answers";

    // Cancel runs what stays, once.
    int stayed = 0;
    clickNewestDialogButton (mouse, 0);
    // Called directly with its own quit and stay callbacks. Cancel on its dialog runs stay exactly
    // once and quit not at all.
    quitAfterAskingAboutUnsavedWork (window, processor->state, [&] { calls.add ("quit"); }, [&] { ++stayed; });
    clickNewestDialogButton (mouse, 0);
    EXPECT_EQ (stayed, 1);
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (UnsavedWorkTest, QuitWhileSavesAreWrittenEndsOnceTheyAreInTheFileAndAsksNothing)
{
    auto& window = openEditor (Product::program);
    auto* top = window.getTopLevelComponent();
    top->setVisible (true);
    // Five saves are queued to run in the background.
    for (int i = 0; i < 5; ++i)
        processor->state.saveCurrentAs ("Sketch " + juce::String (i), "Drafts");

    int quits = 0;
    juce::String fileAtQuit;
    quitAfterAskingAboutUnsavedWork (window, processor->state, [&]
    {
        ++quits;
        // The file is read at the moment quit runs, so it shows what was written by then.
        fileAtQuit = AppState::savedProgressionsFile().loadFileAsString();
    });
    // Quit may already have run if all the writes had finished; only when it has not can the
    // hidden window be checked.
    if (quits == 0)
    {
        EXPECT_FALSE (top->isVisible()) << "the window goes at once";
    }
    ASSERT_TRUE (runMessageLoopUntil ([&] { return quits > 0; }));
    EXPECT_EQ (quits, 1);
    EXPECT_EQ (newestDialog(), nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (fileAtQuit.contains ("name=\"Sketch " + juce::String (i) + "\"")) << "a quit never loses a write";
}

} // namespace
} // namespace sorvane
