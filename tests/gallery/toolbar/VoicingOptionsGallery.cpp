// The "Voicing Options" dialog over the program's window, as the strip's cog
// opens it: both options off (the octave box disabled, its unit faded) and
// both on with the bass doubled two octaves down.

#include "gallery/Gallery.h"
#include "gallery/WindowPicture.h"

namespace sorvane::gallery
{
namespace
{

std::unique_ptr<juce::Component> voicingOptions (bool on)
{
    auto window = std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    auto& editor = window->getEditor();
    auto& state = editor.processorRef.state;
    state.equalVoices = on;
    state.dupBass = on;
    state.dupBassOct = on ? 2 : 1;
    // The editor closes the dialog when the window goes.
    editor.progressionPanel.onVoicingOptions();
    return window;
}

const Registration off { "voicing-options", "off", [] { return voicingOptions (false); } };

const Registration on { "voicing-options", "on", [] { return voicingOptions (true); } };

} // namespace
} // namespace sorvane::gallery
