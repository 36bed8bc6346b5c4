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

// The README's picture: the program's window with a turnaround in C that
// modulates to E flat, its numerals and the suggestions after its last chord.
const Registration readme { "editor", "readme", []
{
    auto picture = std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    auto& state = picture->getEditor().processorRef.state;
    state.progression = { Chord ("C", qual::maj7, {}, {}), Chord ("A", qual::dom7, {}, {}), Chord ("D", qual::min7, {}, {}),
                          Chord ("G", qual::dom7, { "9" }, {}), Chord ("F", qual::min7, {}, {}), Chord ("Bb", qual::dom7, {}, {}),
                          Chord ("Eb", qual::maj7, {}, {}) };
    state.keyOverride = KeyInfo { "C", "major", 1.0 };
    state.keyChanges = { { state.progression[3].id.toString(), KeyInfo { "Eb", "major", 1.0 } } };
    state.sendChangeMessage();
    state.dispatchPendingMessages();
    return picture;
} };

} // namespace
} // namespace sorvane::gallery
