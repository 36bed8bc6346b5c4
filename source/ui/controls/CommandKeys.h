#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The editor's keyboard commands. One id names an action wherever it is
    offered: its keys, the main menu's item and the tooltip of its button.
    Far from the menus' own item ids, so that a menu can hold both. */
namespace CommandIds
{
enum : juce::CommandID
{
    playStop = 0x7301,
    undo,
    redo,
    deleteChord,
    selectPrevious,
    selectNext,
    escape,          // closes the tour, the top dialog, or ends the selection
    addChord,
    saveProgression,
    importMidi
};
} // namespace CommandIds

/** How a key reads in menus, tooltips and the manual: "Space", "Return",
    "Ctrl+Z", "Ctrl+Shift+Z", "Delete", "Left". */
juce::String keyText (const juce::KeyPress& key);

/** The first key mapped to `command`, as keyText writes it; empty when the
    command has none or there is no manager. */
juce::String keyTextFor (const juce::ApplicationCommandManager* commands, juce::CommandID command);

/** A control's tooltip that names its key: "Play (Space)"; the label alone
    when the command has no key. */
juce::String withKey (const juce::String& label, const juce::ApplicationCommandManager* commands, juce::CommandID command);

} // namespace sorvane
