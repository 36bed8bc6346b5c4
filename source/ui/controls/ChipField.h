#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The text field inside a value chip (the tempo, the trigger note). The
    chip draws its frame, so the field has no outline of its own: while the
    field has the keyboard focus the chip shows the focus ring around itself
    (paintRing from its paintOverChildren). A selection left when the focus
    goes is cleared, so a field not in use never looks selected. It keeps no
    global mouse listener: the toolbar's fields are there all the time, and
    any such listener has the desktop ask the display for the pointer ten
    times a second. Message thread only. */
class ChipField : public juce::TextEditor
{
public:
    ChipField();

    /** The focus ring around `chip`, inside its bounds, while `field` has the focus. */
    static void paintRing (juce::Graphics&, const juce::Component& chip, const juce::TextEditor& field);
    /** The same ring inside `frame` (in the painting component's coordinates):
        for a field whose frame its parent paints around it. */
    static void paintRing (juce::Graphics&, juce::Rectangle<int> frame, const juce::TextEditor& field);

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
};

} // namespace sorvane
