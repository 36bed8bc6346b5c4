#pragma once

// Mouse gestures sent straight to a component, without a window or a real
// mouse: build the event, call the handler. Buttons react as if clicked.
// A test that presses buttons resets the modifier state afterwards
// (FakeMouse's destructor does), or a launch waiting for release spins.
// JUCE buttons ask the real pointer whether it is over them while dragging,
// so headless a drag never ends in a button click; press and release do.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace sorvane::test
{

class FakeMouse
{
public:
    FakeMouse() = default;
    ~FakeMouse() { juce::ModifierKeys::currentModifiers = {}; }

    /** An event at `position` in `target`'s coordinates. `downPosition` is
        where the press started (the same point unless dragging). */
    static juce::MouseEvent event (juce::Component& target, juce::Point<float> position,
                                   juce::ModifierKeys modifiers = {}, int clicks = 1,
                                   std::optional<juce::Point<float>> downPosition = {})
    {
        const auto now = juce::Time::getCurrentTime();
        const auto down = downPosition.value_or (position);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, down, now, clicks,
                                 down != position);
    }

    void enter (juce::Component& target, juce::Point<float> position) { target.mouseEnter (event (target, position)); }
    void move (juce::Component& target, juce::Point<float> position) { target.mouseMove (event (target, position)); }
    void exit (juce::Component& target, juce::Point<float> position) { target.mouseExit (event (target, position)); }

    /** Press and release at one point with the left button (or `modifiers`). */
    void click (juce::Component& target, juce::Point<float> position,
                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        press (target, position, modifiers);
        release (target, position, modifiers);
    }

    void press (juce::Component& target, juce::Point<float> position,
                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        juce::ModifierKeys::currentModifiers = modifiers;
        target.mouseDown (event (target, position, modifiers));
    }

    void release (juce::Component& target, juce::Point<float> position,
                  juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                  std::optional<juce::Point<float>> downPosition = {})
    {
        target.mouseUp (event (target, position, modifiers.withoutMouseButtons(), 1, downPosition));
        juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
    }

    /** Press at `from`, drag to `to` in `steps` moves, release there. */
    void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps = 4)
    {
        const auto modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        press (target, from, modifiers);
        for (int i = 1; i <= steps; ++i)
        {
            const auto at = from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps));
            target.mouseDrag (event (target, at, modifiers, 1, from));
        }
        release (target, to, modifiers, from);
    }
};

} // namespace sorvane::test
