#pragma once

// Which component a pop-up belongs to and the scale it is shown at: the
// editor's zoom, read from its width.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The component pop-ups of `anyInEditor` belong to and scale with: the
    nearest enclosing juce::AudioProcessorEditor (itself included), else its
    top-level component. */
juce::Component& popupHostOf (juce::Component& anyInEditor);

/** The pop-up scale: the width of popupHostOf (anyInEditor) / 1280 (the
    editor's width at zoom 1), or 1 when that width is not positive. */
float popupScaleOf (juce::Component& anyInEditor);

} // namespace sorvane
