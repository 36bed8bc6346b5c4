#include "ui/picker/ChordSymbolField.h"

namespace sorvane
{

ChordSymbolField::ChordSymbolField()
{
    setEditable (true, false, true);
    setHasFocusOutline (true);
}

bool ChordSymbolField::keyPressed (const juce::KeyPress& key)
{
    if (isBeingEdited())
    {
        // The editing holds the window's modal state, where nothing else
        // takes Tab: it would never leave the field. It leaves as a click
        // elsewhere does, dropping the text, and the focus moves on.
        const auto modifiers = key.getModifiers();
        if (! key.isKeyCode (juce::KeyPress::tabKey) || modifiers.isCommandDown() || modifiers.isCtrlDown()
            || modifiers.isAltDown())
            return false;
        leaving = true;
        hideEditor (true);
        leaving = false;
        moveKeyboardFocusToSibling (! modifiers.isShiftDown());
        return true;
    }

    // A printable character starts a new symbol with itself; Space stays
    // the window's (it plays in the program).
    const auto c = key.getTextCharacter();
    if (c <= ' ' || key.getModifiers().isCommandDown() || key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown())
        return false;

    showEditor();
    if (auto* editor = getCurrentTextEditor())
    {
        editor->setText (juce::String::charToString (c), false);
        editor->moveCaretToEnd();
        return true;
    }
    return false;
}

void ChordSymbolField::textWasEdited()
{
    if (onSymbolTyped)
        onSymbolTyped (getText());
}

void ChordSymbolField::editorAboutToBeHidden (juce::TextEditor*)
{
    // The text field goes with the focus; the keys fall to the window
    // unless the field takes them back once it is gone. Not when Tab moves
    // them on: the window may be without the display's focus when the call
    // comes, and the field would take them from where Tab put them.
    if (leaving)
        return;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ChordSymbolField> (this)]
    {
        if (safe == nullptr || ! safe->isShowing() || safe->isBeingEdited())
            return;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || focused->isParentOf (safe))
            safe->grabKeyboardFocus();
    });
}

bool ChordSymbolField::EndKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const bool returnKey = key.isKeyCode (juce::KeyPress::returnKey), escapeKey = key.isKeyCode (juce::KeyPress::escapeKey);
    if ((! returnKey && ! escapeKey) || key.getModifiers().isAnyModifierKeyDown() || ! field.isBeingEdited())
        return false;
    // Ends the editing now (Return applies the text); the text field goes,
    // and the field holds the keys again.
    field.hideEditor (escapeKey);
    field.grabKeyboardFocus();
    return true;
}

juce::TextEditor* ChordSymbolField::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->addKeyListener (&endKeys);
    editor->setTextToShowWhenEmpty ("Type a chord: Dm7, Bb/D", findColour (juce::Label::textColourId).withAlpha (0.5f));
    return editor;
}

} // namespace sorvane
