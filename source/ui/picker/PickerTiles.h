#pragma once

// How the chord picker's grid buttons and the lower-structure pop-up's note
// buttons are drawn, shared by both.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The colours and outline width of a grid button in one state. */
struct TileLook
{
    juce::Colour fill, outline, text;
    float line;
};

/** `bounds` filled as a rounded rectangle, the outline inset by half its
    width so it stays inside, the text centred and shortened with an
    ellipsis when it does not fit. */
void paintTile (juce::Graphics&, juce::Rectangle<int> bounds, const TileLook&, float corner,
                const juce::Font&, const juce::String& text);

/** The look of a button that is on (green) or off (plain). */
TileLook toggleLook (bool selected);

} // namespace sorvane
