/*
 * Turns key presses into the text menus and tooltips show. keyText writes Ctrl, Alt and Shift
 * prefixes in that order, then the key's name. keyTextFor asks the command manager for the keys
 * mapped to a command and formats the first. withKey appends that to a label in parentheses, or
 * returns the label unchanged.
 */
#include "ui/controls/CommandKeys.h"

namespace sorvane
{

juce::String keyText (const juce::KeyPress& key)
{
    if (! key.isValid())
        return {};

    juce::String text;
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown())    text << "Ctrl+";
    if (mods.isAltDown())     text << "Alt+";
    if (mods.isShiftDown())   text << "Shift+";

    struct Named { int code; const char* name; };
    // These keys get fixed names, looked up before the printable-code case below.
    static const Named named[] {
        { juce::KeyPress::spaceKey, "Space" },         { juce::KeyPress::returnKey, "Return" },
        { juce::KeyPress::escapeKey, "Escape" },       { juce::KeyPress::deleteKey, "Delete" },
        { juce::KeyPress::backspaceKey, "Backspace" }, { juce::KeyPress::leftKey, "Left" },
        { juce::KeyPress::rightKey, "Right" },         { juce::KeyPress::upKey, "Up" },
        { juce::KeyPress::downKey, "Down" },           { juce::KeyPress::tabKey, "Tab" },
    };
    const int code = key.getKeyCode();
    for (const auto& n : named)
        if (code == n.code)
            return text + n.name;

    // Letters read as printed on the keycap, whatever the shift state.
    if (code > 0 && code < 128)
        return text + juce::String::charToString ((juce::juce_wchar) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code));
    // Any other key falls back to JUCE's own description, after the modifier prefix built here.
    return text + key.getTextDescription();
}

juce::String keyTextFor (const juce::ApplicationCommandManager* commands, juce::CommandID command)
{
    if (commands == nullptr)
        return {};
    // Only the first mapping counts: a command with several keys shows one of them.
    const auto keys = commands->getKeyMappings()->getKeyPressesAssignedToCommand (command);
    return keys.isEmpty() ? juce::String() : keyText (keys.getReference (0));
}

juce::String withKey (const juce::String& label, const juce::ApplicationCommandManager* commands, juce::CommandID command)
{
    const auto key = keyTextFor (commands, command);
    return key.isEmpty() ? label : label + " (" + key + ")";
}

} // namespace sorvane
