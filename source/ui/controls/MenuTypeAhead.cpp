/*
 * Gathers the open menu's items whose accessible title starts with the typed letter or digit, and
 * invokes the focus action on one of them. Repeated presses of the same letter walk through those
 * matches in child order, remembered by a pointer shared across all calls.
 */
#include "ui/controls/MenuTypeAhead.h"

namespace sorvane
{

bool highlightMenuItemByTyping (juce::Component& menuWindow, const juce::KeyPress& key)
{
    // Lower-cased on both sides, so "F" and "f" match the same items. Key presses with Command or
    // Alt held are treated as shortcuts, not as type-ahead.
    const auto typed = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    if (! juce::CharacterFunctions::isLetterOrDigit (typed) || key.getModifiers().isCommandDown()
        || key.getModifiers().isAltDown())
        return false;

    // The menu's items are its children; each names itself to accessibility.
    juce::Array<juce::AccessibilityHandler*> matches;
    juce::Array<juce::Component*> items;
    for (auto* child : menuWindow.getChildren())
    {
        auto* handler = child->getAccessibilityHandler();
        if (handler == nullptr || handler->getRole() != juce::AccessibilityRole::menuItem)
            continue;
        const auto title = handler->getTitle().trimStart();
        // Leading spaces in the title are skipped. Only items that offer a focus action can be
        // highlighted, so other items are never matched.
        if (title.isNotEmpty() && juce::CharacterFunctions::toLowerCase (title[0]) == typed
            && handler->getActions().contains (juce::AccessibilityActionType::focus))
        {
            matches.add (handler);
            items.add (child);
        }
    }
    if (matches.isEmpty())
        return false;

    // The same letter again moves on to the next item starting with it.
    static juce::Component::SafePointer<juce::Component> lastChosen;
    // When lastChosen is gone or is not among this menu's matches, indexOf gives -1 and next is 0,
    // the first match. With three matches and the second chosen last, next is 2; after the third,
    // next wraps back to 0.
    const int last = items.indexOf (lastChosen.getComponent());
    const int next = (last + 1) % matches.size();
    lastChosen = items[next];
    matches[next]->getActions().invoke (juce::AccessibilityActionType::focus);
    return true;
}

} // namespace sorvane
