// SorvaneDialogOverlay over a window at zoom 1: a question with two buttons,
// a message with one, the three button kinds side by side, the start-up
// notices with the longest path a home folder gives them, and the question
// before quitting over unsaved library changes.

#include "gallery/MockWindow.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"
#include "ui/controls/UnsavedWork.h"

namespace sorvane::gallery
{
namespace
{

// Builds a MockWindow, shows the overlay on it with a null last argument, and returns the window,
// which owns the overlay as its child. The buttons are passed through unchanged, each as a label
// and two flags.
std::unique_ptr<juce::Component> dialogPicture (const juce::String& title, const juce::String& message,
                                                std::vector<SorvaneDialogOverlay::ButtonDef> buttons)
{
    auto window = std::make_unique<MockWindow>();
    // The window deletes the overlay with its other children.
    SorvaneDialogOverlay::show (window.get(), title, message, std::move (buttons), nullptr);
    return window;
}

const Registration twoButtons { "dialog", "two-buttons", []
{
    return dialogPicture ("Delete Progression", "Delete \"Autumn Leaves (reharm)\"? This cannot be undone.",
                          { { "Cancel", false, false }, { "Delete", true, false } });
} };

const Registration message { "dialog", "message", []
{
    return dialogPicture ("Pattern Recorded",
                          "Your playing was recorded over two bars and will be laid over every chord of the progression. "
                          "Notes that fell outside the chord tones were left out; record again to keep them, or confirm "
                          "the pattern as it is and adjust it later from the pattern button in the toolbar.",
                          { { "OK", true, false } });
} };

// The three buttons cover three flag settings (neither, third only, second only), which puts the
// button kinds side by side.
const Registration kinds { "dialog", "button-kinds", []
{
    return dialogPicture ("Set Key or Transpose",
                          "Do you want to set the key for the start of the progression, or transpose the entire progression to the new key?",
                          { { "Cancel", false, false }, { "Transpose", false, true }, { "Set Key", true, false } });
} };

const Registration libraryReplaced { "dialog", "notice-library-replaced", []
{
    AppState::LibraryTrouble trouble;
    // A numbered suffix on the backup name makes the path longer than plain ".bak" does, which
    // tests the notice with a longer path.
    trouble.backup = AppState::savedProgressionsFile().getSiblingFile ("saved_progressions.xml.bak12");
    const auto notice = startUpNotices (trouble, SettingsTrouble {}).front();
    return dialogPicture (notice.title, notice.message, { { "OK", true, false } });
} };

const Registration libraryRepaired { "dialog", "notice-library-repaired", []
{
    AppState::LibraryTrouble trouble;
    trouble.backup = AppState::savedProgressionsFile().getSiblingFile ("saved_progressions.xml.bak");
    // The repaired case carries a four-digit recovered count next to a single unreadable entry.
    trouble.salvaged = true;
    trouble.entriesRecovered = 1287;
    trouble.entriesUnreadable = 1;
    const auto notice = startUpNotices (trouble, SettingsTrouble {}).front();
    return dialogPicture (notice.title, notice.message, { { "OK", true, false } });
} };

const Registration settingsNotWritable { "dialog", "notice-settings-not-writable", []
{
    SettingsTrouble settings;
    settings.notWritable = true;
    // The LibraryTrouble is default-built and only the settings are marked not writable. The
    // picture shows whichever notice startUpNotices puts first.
    const auto notice = startUpNotices ({}, settings).front();
    return dialogPicture (notice.title, notice.message, { { "OK", true, false } });
} };

const Registration quitWithUnsaved { "dialog", "quit-with-unsaved", []
{
    // The title and message are shared constants rather than literals written here.
    return dialogPicture (kQuitWithUnsavedTitle, kQuitWithUnsavedMessage, { { "Cancel", false, false }, { "Quit", true, false } });
} };

} // namespace
} // namespace sorvane::gallery
