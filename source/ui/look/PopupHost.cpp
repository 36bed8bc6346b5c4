/*
 * Finds the component a pop-up is parented to and scaled with, preferring the nearest plug-in
 * editor, and turns that host's width into a zoom factor.
 */
#include "ui/look/PopupHost.h"

#include "ui/look/EditorLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvane
{

juce::Component& popupHostOf (juce::Component& anyInEditor)
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&anyInEditor))
        return *editor;
    if (auto* editor = anyInEditor.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return *editor;
    return *anyInEditor.getTopLevelComponent();
}

float popupScaleOf (juce::Component& anyInEditor)
{
    const int width = popupHostOf (anyInEditor).getWidth();
    // A host twice kLogicalWidth wide gives 2; a host of zero width gives 1.
    return width > 0 ? static_cast<float> (width) / static_cast<float> (EditorLayout::kLogicalWidth) : 1.0f;
}

} // namespace sorvane
