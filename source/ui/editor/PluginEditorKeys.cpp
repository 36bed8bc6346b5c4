// The window's keys: the commands they name, what each does, the focus ring
// that Tab shows, and the program's window taking the focus when it opens.

#include "ui/editor/PluginEditor.h"

#include "ui/controls/MenuTypeAhead.h"
#include "ui/controls/CommandKeys.h"
#include "ui/controls/OverlayKeys.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/progression/ProgressionStripEdits.h"

namespace sorvane
{
namespace
{
// The first ask comes soon after the window opens; each later one waits
// twice as long, up to a few seconds, so a window the display never focuses
// costs a handful of asks, not ten a second.
constexpr int kFocusRetryMs = 100;
constexpr int kFocusRetryMaxMs = 4000;
constexpr juce::uint32 kFocusGiveUpMs = 60000; // only a window that never maps takes longer

bool isTextField (const juce::Component* c)
{
    return dynamic_cast<const juce::TextEditor*> (c) != nullptr;
}

/** The panels' controls keep the focus where it was when clicked: a click
    then leaves the keys with the window (Return adds a chord rather than
    pressing the button again), and no control's pressed state is disturbed
    by a focus change in the middle of its click. Text fields take the focus
    as ever. */
void leaveFocusAloneOnClick (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (child->getWantsKeyboardFocus() && ! isTextField (child))
            child->setMouseClickGrabsKeyboardFocus (false);
        leaveFocusAloneOnClick (*child);
    }
}

struct CommandRow
{
    juce::CommandID id;
    const char* name;
    const char* description;
};

// The order is the manual's and the command list's.
const CommandRow kCommands[] {
    { CommandIds::playStop, "Play / Stop", "Plays the progression, or stops it" },
    { CommandIds::undo, "Undo", "Undoes the last edit" },
    { CommandIds::redo, "Redo", "Redoes the last undone edit" },
    { CommandIds::deleteChord, "Delete Chord", "Removes the selected chord" },
    { CommandIds::selectPrevious, "Select Previous Chord", "Selects the chord to the left" },
    { CommandIds::selectNext, "Select Next Chord", "Selects the chord to the right" },
    { CommandIds::escape, "Close", "Closes the tour or the dialog, or ends the selection" },
    { CommandIds::addChord, "Add Chord", "Adds the chord the picker shows" },
    { CommandIds::saveProgression, "Save Progression", "Saves the progression in the library" },
    { CommandIds::importMidi, "Import MIDI", "Imports a MIDI file" },
};
} // namespace

//== Commands ==================================================================

void SorvaneAudioProcessorEditor::registerCommands()
{
    commandManager.registerAllCommandsForTarget (this);
    // Each editor is the target of its own commands, whatever has the focus
    // (two plug-in editors may be open in one host).
    commandManager.setFirstCommandTarget (this);
    toolbar.commands = &commandManager;
    nameKeysInTooltips();

    setWantsKeyboardFocus (true);
    SorvaneLookAndFeel::ringFocusableControls (*this);
    leaveFocusAloneOnClick (content);
    // Tab cycles through this window's controls and never leaves for a host's.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    addMouseListener (this, true);

    if (isStandalone())
        focusKeeper.start();
}

juce::ApplicationCommandTarget* SorvaneAudioProcessorEditor::getNextCommandTarget()
{
    return nullptr;
}

void SorvaneAudioProcessorEditor::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : kCommands)
        commands.add (row.id);
}

void SorvaneAudioProcessorEditor::getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    const auto& state = processorRef.state;
    const int count = static_cast<int> (state.progression.size());
    const bool selected = state.replaceIndex.has_value() && *state.replaceIndex >= 0 && *state.replaceIndex < count;
    // While the tour runs, its card is the window: only Escape acts. A
    // dialog or a card over the window holds the keys: nothing behind acts.
    const bool touring = tourOverlay != nullptr || OverlayKeys::isCovered (*this);

    for (const auto& row : kCommands)
        if (row.id == command)
            info.setInfo (row.name, row.description, "Sorvane", 0);

    constexpr auto ctrl = juce::ModifierKeys::commandModifier;
    constexpr auto shift = juce::ModifierKeys::shiftModifier;
    bool active = ! touring;
    switch (command)
    {
        case CommandIds::playStop:
            // The host's transport owns Space in a plug-in.
            if (isStandalone())
                info.addDefaultKeypress (juce::KeyPress::spaceKey, juce::ModifierKeys::noModifiers);
            active = active && (count > 0 || processorRef.engine.playing.load());
            break;
        case CommandIds::undo:
            info.addDefaultKeypress ('z', ctrl);
            active = active && ! state.undoStack.empty();
            break;
        case CommandIds::redo:
            info.addDefaultKeypress ('z', ctrl | shift);
            info.addDefaultKeypress ('y', ctrl);
            active = active && ! state.redoStack.empty();
            break;
        case CommandIds::deleteChord:
            info.addDefaultKeypress (juce::KeyPress::deleteKey, juce::ModifierKeys::noModifiers);
            info.addDefaultKeypress (juce::KeyPress::backspaceKey, juce::ModifierKeys::noModifiers);
            active = active && selected;
            break;
        case CommandIds::selectPrevious:
            info.addDefaultKeypress (juce::KeyPress::leftKey, juce::ModifierKeys::noModifiers);
            active = active && count > 0;
            break;
        case CommandIds::selectNext:
            info.addDefaultKeypress (juce::KeyPress::rightKey, juce::ModifierKeys::noModifiers);
            active = active && count > 0;
            break;
        case CommandIds::escape:
            info.addDefaultKeypress (juce::KeyPress::escapeKey, juce::ModifierKeys::noModifiers);
            // With nothing to end, the key stays with whoever else wants it (a host).
            active = dismissTopmost (true);
            break;
        case CommandIds::addChord:
            info.addDefaultKeypress (juce::KeyPress::returnKey, juce::ModifierKeys::noModifiers);
            active = active && chordPicker.addButton.isEnabled();
            break;
        case CommandIds::saveProgression:
            info.addDefaultKeypress ('s', ctrl);
            active = active && progressionPanel.getSaveButton().isEnabled();
            break;
        case CommandIds::importMidi:
            info.addDefaultKeypress ('o', ctrl);
            break;
        default:
            break;
    }
    info.setActive (active);
}

bool SorvaneAudioProcessorEditor::perform (const InvocationInfo& info)
{
    auto& state = processorRef.state;
    switch (info.commandID)
    {
        case CommandIds::playStop:
            togglePlayback();
            return true;
        case CommandIds::undo:
            state.undo();
            return true;
        case CommandIds::redo:
            state.redo();
            return true;
        case CommandIds::deleteChord:
            if (state.replaceIndex.has_value())
                StripEdits::removeChord (state, *state.replaceIndex);
            return true;
        case CommandIds::selectPrevious:
            moveSelection (-1);
            return true;
        case CommandIds::selectNext:
            moveSelection (1);
            return true;
        case CommandIds::escape:
            return dismissTopmost();
        case CommandIds::addChord:
            if (chordPicker.addButton.onClick != nullptr)
                chordPicker.addButton.onClick();
            return true;
        case CommandIds::saveProgression:
            progressionPanel.openSaveDialog();
            return true;
        case CommandIds::importMidi:
            chooseMidiFileToImport();
            return true;
        default:
            return false;
    }
}

bool SorvaneAudioProcessorEditor::dismissTopmost (bool onlyAsk)
{
    if (tourOverlay != nullptr)
    {
        if (! onlyAsk)
            endTour();
        return true;
    }

    // The window's dialogs lie over the editor, the last shown on top.
    auto& host = overlayHostOf (*this);
    for (int i = host.getNumChildComponents(); --i >= 0;)
    {
        if (auto* dialog = dynamic_cast<SorvaneDialogOverlay*> (host.getChildComponent (i)))
        {
            if (! onlyAsk)
                dialog->dismiss (-1);
            return true;
        }
    }
    if (toolbar.hasAboutCard())
    {
        if (! onlyAsk)
            toolbar.closeAboutCard();
        return true;
    }

    auto& state = processorRef.state;
    if (! state.replaceIndex.has_value())
        return false;
    if (! onlyAsk)
        state.setReplaceIndex (std::nullopt);
    return true;
}

void SorvaneAudioProcessorEditor::moveSelection (int step)
{
    const auto& state = processorRef.state;
    const int count = static_cast<int> (state.progression.size());
    if (count == 0)
        return;

    int index = step > 0 ? 0 : count - 1;
    if (state.replaceIndex.has_value() && *state.replaceIndex >= 0 && *state.replaceIndex < count)
        index = juce::jlimit (0, count - 1, *state.replaceIndex + step);
    if (state.replaceIndex != index)
        progressionPanel.selectChord (index);
}

//== Keys ======================================================================

bool SorvaneAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // A pop-up open on the window (a chooser, a menu) passes up the keys it
    // did not use: none of them acts behind it.
    if (isCurrentlyBlockedByAnotherModalComponent())
    {
        // A menu's letters choose its items.
        if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && isParentOf (modal))
            highlightMenuItemByTyping (*modal, key);
        return true;
    }

    // While an overlay is up, what it left (Ctrl and Alt keys) is no one's;
    // Escape still closes the dialog on top.
    if (OverlayKeys::isCovered (*this) && ! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool focusInside = focused != nullptr && focused != this && isParentOf (focused);

    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        // JUCE moves the focus once nobody took the key; from here on the
        // focused control shows its ring.
        showFocusRing (true);
        if (focusInside)
            return false;

        // From the window itself, the first control (Shift: the last) in reading order.
        if (auto traverser = createKeyboardFocusTraverser())
        {
            const auto controls = traverser->getAllComponents (this);
            if (! controls.empty())
            {
                (key.getModifiers().isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
                return true;
            }
        }
        return false;
    }

    // A text field has the keys it did not use: none of them is a command.
    if (focusInside && isTextField (focused))
        return false;

    // A focused control is pressed by Return (it takes that itself) and, in
    // the program, by Space as well.
    if (focusInside && isStandalone() && key == juce::KeyPress (juce::KeyPress::spaceKey))
        if (focused->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)))
            return true;

    return commandManager.getKeyMappings()->keyPressed (key, this);
}

void SorvaneAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    showFocusRing (false);

    // A click on what takes no focus in the panels (a card, a label, the
    // background) leaves the keys with the window, where JUCE would hand
    // them to the panel's first control. A control that takes the focus,
    // a text field among them, is left alone (see leaveFocusAloneOnClick),
    // and so are the tour, dialogs and pop-ups, which lie outside the panels.
    auto* clicked = e.originalComponent;
    if (clicked == nullptr || ! isShowing() || juce::Component::getCurrentlyModalComponent() != nullptr)
        return;
    if (clicked != this && ! content.isParentOf (clicked))
        return;
    if (clicked->getWantsKeyboardFocus() || clicked->findParentComponentOfClass<juce::TextEditor>() != nullptr)
        return;
    grabKeyboardFocus();
}

void SorvaneAudioProcessorEditor::showFocusRing (bool shown)
{
    if (lookAndFeel.focusRingsShown == shown)
        return;
    lookAndFeel.focusRingsShown = shown;

    // The ring lies beside the focused control, in its parent.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && isParentOf (focused))
        if (auto* parent = focused->getParentComponent())
            parent->repaint (focused->getBounds().expanded (2 * SorvaneLookAndFeel::kFocusRingGap));
}

void SorvaneAudioProcessorEditor::nameKeysInTooltips()
{
    toolbar.playButton.setTooltip (withKey ("Play", &commandManager, CommandIds::playStop));
    toolbar.undoButton.setTooltip (withKey ("Undo", &commandManager, CommandIds::undo));
    toolbar.redoButton.setTooltip (withKey ("Redo", &commandManager, CommandIds::redo));
    progressionPanel.getSaveButton().setTooltip (withKey ("Save Progression", &commandManager, CommandIds::saveProgression));
    chordPicker.addButton.setTooltip (withKey ("Add to progression", &commandManager, CommandIds::addChord));
}

//== The program's window and the keyboard focus ================================

SorvaneAudioProcessorEditor::FocusKeeper::~FocusKeeper()
{
    if (listening)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void SorvaneAudioProcessorEditor::FocusKeeper::start()
{
    if (! listening)
        juce::Desktop::getInstance().addFocusChangeListener (this);
    listening = true;
    startedAt = juce::Time::getMillisecondCounter();
    startTimer (kFocusRetryMs);
}

void SorvaneAudioProcessorEditor::FocusKeeper::focusEditor()
{
    // An overlay over the window keeps the focus for itself.
    if (OverlayKeys::isCovered (editor))
        return;
    if (editor.tourOverlay != nullptr)
        editor.tourOverlay->grabKeyboardFocus();
    else
        editor.grabKeyboardFocus();
}

void SorvaneAudioProcessorEditor::FocusKeeper::timerCallback()
{
    // A window manager may not give a new window the display's focus, and
    // without one nothing does: the window asks until it has it.
    auto* peer = editor.isShowing() ? editor.getPeer() : nullptr;
    if (juce::Time::getMillisecondCounter() - startedAt > kFocusGiveUpMs || (peer != nullptr && peer->isFocused()))
    {
        stopTimer();
        if (peer != nullptr && peer->isFocused())
            globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
        return;
    }
    // Until the window is on the display there is nothing to ask for.
    if (peer == nullptr)
        return;
    peer->grabFocus();
    startTimer (juce::jmin (2 * getTimerInterval(), kFocusRetryMaxMs));
}

void SorvaneAudioProcessorEditor::FocusKeeper::globalFocusChanged (juce::Component* focused)
{
    // Only the window itself, its content holder or nothing at all: a
    // control, a dialog or a pop-up that has the focus keeps it.
    auto* window = editor.getTopLevelComponent();
    auto* peer = editor.isShowing() ? editor.getPeer() : nullptr;
    if (peer == nullptr || window == &editor || ! peer->isFocused())
        return;
    auto* holder = editor.getParentComponent();
    if (focused == nullptr || focused == window || (focused == holder && holder != nullptr))
        focusEditor();
}

} // namespace sorvane
