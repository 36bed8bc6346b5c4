#include "ui/look/FocusCaret.h"

namespace sorvane
{

FocusCaret::FocusCaret (juce::Component* keyFocusOwner)
    : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
{
}

void FocusCaret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    // The blink starts over at each move, so a moving caret stays in sight.
    if (ownerHasFocus())
        blink.startTimer (kBlinkMilliseconds);
    else
        blink.stopTimer();

    setVisible (shouldBeShown());
    setBounds (characterArea.withWidth (2));
}

bool FocusCaret::ownerHasFocus() const
{
    return owner == nullptr || owner->hasKeyboardFocus (false);
}

bool FocusCaret::shouldBeShown() const
{
    return ownerHasFocus() && (owner == nullptr || ! owner->isCurrentlyBlockedByAnotherModalComponent());
}

void FocusCaret::tick()
{
    // The editor tells its caret when it loses the focus; this is for a focus
    // that went without a word.
    if (! ownerHasFocus())
        blink.stopTimer();

    setVisible (shouldBeShown() && ! isVisible());
}

} // namespace sorvane
