#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** A Tab stop over a control a dialog paints itself (a chip, a segmented
    choice, a row of cells, a check box): it lies over the painted control,
    shows the focus ring there and hands the control's keys to the dialog,
    while the mouse passes through it to the dialog as before. Return and
    Space press the control; Left and Up step its choice back, Right and
    Down on (for a control without `onStep` the arrows are not taken).
    Painting nothing itself. Message thread only. */
class PaintedControlStop : public juce::Component
{
public:
    explicit PaintedControlStop (const juce::String& name);

    std::function<void()> onPress;
    std::function<void (int step)> onStep;

    /** Places the stop over `area` and shows it, or hides it (no Tab stop)
        when `available` is false. */
    void place (juce::Rectangle<int> area, bool available);

    bool keyPressed (const juce::KeyPress&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaintedControlStop)
};

} // namespace sorvane
