// The first-run tour over the plug-in's window (which has every step), one
// picture per step; and a step whose control is not drawn (a folded
// sidebar), where the card sits in the middle without an outline.

#include "gallery/Gallery.h"
#include "gallery/WindowPicture.h"

namespace sorvane::gallery
{
namespace
{

std::unique_ptr<juce::Component> tourAtStep (int index)
{
    auto window = std::make_unique<WindowPicture> (Deliverable::plugin, juce::AudioProcessor::wrapperType_LV2, 1.0f);
    auto& editor = window->getEditor();
    editor.startTour();
    editor.showTourStep (index);
    return window;
}

struct StepPictures
{
    StepPictures()
    {
        for (int i = 0; i < static_cast<int> (kTourSteps.size()); ++i)
            entries().push_back ({ "tour", "step-" + juce::String (i + 1), [i] { return tourAtStep (i); } });
    }
};
const StepPictures steps;

const Registration withoutOutline { "tour", "folded-sidebar", []
{
    auto window = std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    auto& editor = window->getEditor();
    editor.sidebar.collapsed = true;
    editor.sidebar.applyCollapsedVisibility();
    editor.resized();
    editor.startTour();
    return window;
} };

} // namespace
} // namespace sorvane::gallery
