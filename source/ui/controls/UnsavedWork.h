#pragma once

// What the window says about work that did not reach the disk: the notices
// after start-up and the question before the program quits.

#include "core/document/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sorvane
{

/** One thing to tell the user once after start-up. */
struct StartUpNotice
{
    juce::String title, message;
};

/** What the start-up found about the settings file. */
struct SettingsTrouble
{
    juce::File backup;        // the kept copy of a file that could not be read; null when none
    bool notWritable = false; // the file cannot be saved
    bool program = true;      // the standalone program keeps its session there too
};

/** The notices for what the start-up found, in the order they are shown:
    the library repaired (with what was recovered) or replaced by the
    examples (naming its kept copy), the settings reset (naming theirs), the
    library folder that takes no file, the settings file that cannot be
    saved. None for a clean start. A path inside the home folder is written
    from "~". */
std::vector<StartUpNotice> startUpNotices (const AppState::LibraryTrouble& library, const SettingsTrouble& settings);

/** Shows the notices one after another in the window that holds
    `anyInWindow`, each until the user closes it. */
void showNotices (juce::Component& anyInWindow, std::vector<StartUpNotice> notices);

/** The question asked before the program quits while library changes have
    not reached the file. */
extern const char* const kQuitWithUnsavedTitle;
extern const char* const kQuitWithUnsavedMessage;

/** Runs `quit` at once when every library change reached the file; otherwise
    asks first in the window that holds `anyInWindow`, and quits only when
    the user agrees (`stay`, when given, runs when the user cancels). A save
    still being written is waited for first, with the window hidden and the
    message loop running (the window comes back to ask when it failed: that
    is unsaved work); `quit` then runs from the message loop. */
void quitAfterAskingAboutUnsavedWork (juce::Component& anyInWindow, AppState& state, std::function<void()> quit,
                                      std::function<void()> stay = {});

} // namespace sorvane
