// The whole window of both products, at zoom 1.0 and 1.5, with a
// four-chord progression and its suggestions.

#include "gallery/Gallery.h"
#include "gallery/WindowPicture.h"

namespace sorvane::gallery
{
namespace
{

const Registration program { "editor", "program", []
{
    return std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
} };

const Registration programZoomed { "editor", "program-zoom-150", []
{
    return std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.5f);
} };

const Registration plugin { "editor", "plugin", []
{
    return std::make_unique<WindowPicture> (Deliverable::plugin, juce::AudioProcessor::wrapperType_LV2, 1.0f);
} };

const Registration pluginZoomed { "editor", "plugin-zoom-150", []
{
    return std::make_unique<WindowPicture> (Deliverable::plugin, juce::AudioProcessor::wrapperType_LV2, 1.5f);
} };

} // namespace
} // namespace sorvane::gallery
