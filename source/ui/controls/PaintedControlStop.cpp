/*
 * A focusable, click-transparent component placed over a control the dialog paints itself. Return
 * and Space go to onPress, and the arrow keys go to onStep as -1 or +1. Keys it has no handler for
 * are left unconsumed.
 */
#include "ui/controls/PaintedControlStop.h"

namespace sorvane
{

PaintedControlStop::PaintedControlStop (const juce::String& name) : juce::Component (name)
{
    setTitle (name);
    setWantsKeyboardFocus (true);
    // Clicks neither focus it nor stop at it; they reach the dialog beneath, so the stop gains
    // focus only by Tab or from code.
    setMouseClickGrabsKeyboardFocus (false);
    setInterceptsMouseClicks (false, false);
    setHasFocusOutline (true);
}

void PaintedControlStop::place (juce::Rectangle<int> area, bool available)
{
    setBounds (area);
    setVisible (available);
}

bool PaintedControlStop::keyPressed (const juce::KeyPress& key)
{
    // Any modifier leaves the key to others, so shortcuts still reach the window.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey))
    {
        // Without onPress, Return and Space are not consumed.
        if (! onPress)
            return false;
        onPress();
        return true;
    }

    int step = 0;
    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::upKey))
        step = -1;
    else if (key.isKeyCode (juce::KeyPress::rightKey) || key.isKeyCode (juce::KeyPress::downKey))
        step = 1;
    if (step == 0 || ! onStep)
        return false;
    onStep (step);
    return true;
}

} // namespace sorvane
