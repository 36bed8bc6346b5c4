/*
 * Builds the start-up notices about damaged, replaced or unwritable library and settings files,
 * and shows them one dialog at a time, each dialog's callback posting the rest to the message
 * loop. It also gates quitting on unsaved library changes. quitAfterAskingAboutUnsavedWork either
 * settles the library thread at once and then asks, or hides the window and lets QuitWhenWritten
 * poll until the thread is done before asking. askOrQuit quits without a dialog when nothing is
 * unsaved, and otherwise leaves the choice to the Quit button.
 */
#include "ui/controls/UnsavedWork.h"

#include "engine/processor/Preferences.h"
#include "ui/controls/SorvaneDialogOverlay.h"

namespace sorvane
{

namespace
{
juce::String shownPath (const juce::File& file)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // A file under the home folder is shown relative to it with a "~/" prefix; any other file is
    // shown by its full path.
    return file.isAChildOf (home) ? "~/" + file.getRelativePathFrom (home) : file.getFullPathName();
}
} // namespace

const char* const kQuitWithUnsavedTitle = "Quit Without Saving?";
const char* const kQuitWithUnsavedMessage = "Some library changes could not be saved (marked in the sidebar). "
                                            "If you quit now, they are lost.";

std::vector<StartUpNotice> startUpNotices (const AppState::LibraryTrouble& library, const SettingsTrouble& settings)
{
    std::vector<StartUpNotice> notices;

    // Both library notices need a kept backup: with salvage it reports a repair, without salvage a
    // replacement by the examples, and with no backup there is no library notice.
    if (library.salvaged && library.backup != juce::File())
    {
        const auto count = [] (int n) { return juce::String (n) + (n == 1 ? " saved progression" : " saved progressions"); };
        // For 5 recovered and 0 unreadable this reads "All 5 saved progressions were recovered.";
        // for 1 and 2 it reads "1 saved progression was recovered; 2 could not be read."
        const auto recovered = library.entriesUnreadable == 0
                                 ? "All " + count (library.entriesRecovered) + " were recovered."
                                 : count (library.entriesRecovered) + (library.entriesRecovered == 1 ? " was" : " were")
                                       + " recovered; " + juce::String (library.entriesUnreadable) + " could not be read.";
        notices.push_back ({ "Library Repaired",
                             "Your library file was damaged. " + recovered
                                 + " The damaged file is kept as " + shownPath (library.backup) + "." });
    }
    else if (library.backup != juce::File())
        notices.push_back ({ "Library Replaced",
                             "Your saved progressions could not be read, so the example progressions took their place. "
                             "The old library file is kept as " + shownPath (library.backup) + "." });

    if (settings.backup != juce::File())
        notices.push_back ({ "Settings Reset",
                             "Your settings could not be read, so they are back to their defaults. "
                             "The old settings file is kept as " + shownPath (settings.backup) + "." });

    if (library.notWritable)
    {
        const auto file = AppState::savedProgressionsFile();
        // When the path itself is a folder, the message names it; otherwise it names the parent
        // folder that cannot be written.
        const auto where = file.isDirectory() ? shownPath (file) + " is a folder"
                                              : shownPath (file.getParentDirectory()) + " cannot be written";
        notices.push_back ({ "Library Can't Be Saved",
                             "Progressions you save now will be lost when you close Sorvane: " + where + "." });
    }

    if (settings.notWritable)
    {
        const auto file = GlobalPreferences::location();
        const auto where = file.isDirectory() ? shownPath (file) + " is a folder"
                                              : shownPath (file.getParentDirectory()) + " cannot be written";
        // In the program, the session is listed as lost too.
        notices.push_back ({ "Settings Can't Be Saved",
                             juce::String (settings.program ? "This session and your preferences" : "Your preferences")
                                 + " will not be kept when you close Sorvane: " + where + "." });
    }

    return notices;
}

void showNotices (juce::Component& anyInWindow, std::vector<StartUpNotice> notices)
{
    if (notices.empty())
        return;

    // The first notice is shown now and the rest move into its callback, so the chain ends when
    // the list runs empty.
    const auto first = notices.front();
    notices.erase (notices.begin());

    SorvaneDialogOverlay::show (&anyInWindow, first.title, first.message, { { "OK", true, false } },
                                [window = juce::Component::SafePointer<juce::Component> (&anyInWindow),
                                 rest = std::move (notices)] (int) mutable
                                {
                                    // The next waits until this one is gone from the window.
                                    juce::MessageManager::callAsync ([window, rest = std::move (rest)]() mutable
                                    {
                                        // The window may be gone by the time this runs; the
                                        // remaining notices are then dropped.
                                        if (window != nullptr)
                                            showNotices (*window, std::move (rest));
                                    });
                                });
}

namespace
{
void askOrQuit (juce::Component& anyInWindow, AppState& state, std::function<void()> quit, std::function<void()> stay)
{
    // With nothing unsaved it quits without asking.
    if (! state.hasUnsavedLibraryChanges())
    {
        quit();
        return;
    }

    SorvaneDialogOverlay::show (&anyInWindow, kQuitWithUnsavedTitle, kQuitWithUnsavedMessage,
                                { { "Cancel", false, false }, { "Quit", true, false } },
                                [quit = std::move (quit), stay = std::move (stay)] (int result)
                                {
                                    // Index 1 is Quit; Cancel, Escape and a click outside the
                                    // panel all run stay, when one is given.
                                    if (result == 1)
                                        quit();
                                    else if (stay)
                                        stay();
                                });
}

/** Follows the library's thread from the message loop while the window is
    hidden, and asks or quits once it has finished. Deletes itself. */
class QuitWhenWritten : private juce::Timer
{
public:
    static constexpr int kLookEveryMs = 20;

    // The caller has checked that the top-level component exists; it is hidden at once so that
    // quitting looks immediate while the thread finishes.
    QuitWhenWritten (juce::Component& anyInWindow, AppState& s, std::function<void()> q, std::function<void()> st)
        : component (&anyInWindow), window (anyInWindow.getTopLevelComponent()), state (s), quit (std::move (q)), stay (std::move (st))
    {
        window->setVisible (false);
        startTimer (kLookEveryMs);
    }

private:
    void timerCallback() override
    {
        // When the component is gone, the quit is abandoned and neither callback runs.
        if (component == nullptr)
        {
            delete this;
            return;
        }
        if (state.isLibraryWorkRunning())
            return;

        // Hands over what was filed (and a start-up read that landed, whose
        // held actions then go to the writer): waits only when that started more.
        state.finishLibraryWork();
        // finishLibraryWork can start further work, such as held actions going to the writer;
        // polling then continues.
        if (state.isLibraryWorkRunning())
            return;

        stopTimer();
        // A write that failed is unsaved work: the window comes back to ask.
        if (state.hasUnsavedLibraryChanges() && window != nullptr)
            window->setVisible (true);
        // What askOrQuit needs is moved into locals before delete this, because the members die
        // with the object. With nothing unsaved, the window stays hidden and quit runs directly.
        auto* in = component.getComponent();
        auto q = std::move (quit);
        auto st = std::move (stay);
        auto& s = state;
        delete this;
        askOrQuit (*in, s, std::move (q), std::move (st));
    }

    juce::Component::SafePointer<juce::Component> component, window;
    AppState& state;
    std::function<void()> quit, stay;
};
} // namespace

void quitAfterAskingAboutUnsavedWork (juce::Component& anyInWindow, AppState& state, std::function<void()> quit,
                                      std::function<void()> stay)
{
    // The library's thread may take seconds over a large library: the window
    // goes at once rather than freezing while it finishes.
    if (state.isLibraryWorkRunning() && anyInWindow.getTopLevelComponent() != nullptr)
    {
        // The object owns itself and deletes itself from its timer.
        new QuitWhenWritten (anyInWindow, state, std::move (quit), std::move (stay));
        return;
    }

    // With no work running, or no window to hide, the library is settled synchronously before
    // asking.
    state.finishLibraryWork();
    askOrQuit (anyInWindow, state, std::move (quit), std::move (stay));
}

} // namespace sorvane
