// What the keyboard shows: the ring around a focused control (here Play, and
// the undo arrow, in the program's toolbar) and the main menu naming the
// keys of its items, all from the real editor.

#include "gallery/Gallery.h"
#include "gallery/WindowPicture.h"
#include "ui/look/SorvaneLookAndFeel.h"

namespace sorvane::gallery
{
namespace
{

/** The program's toolbar with the focus ring around `control` as the ring's
    own drawing code draws it: a component out of the desktop's reach cannot
    take the focus itself. */
class FocusedInToolbar : public juce::Component
{
public:
    explicit FocusedInToolbar (juce::Component& (*pick) (SorvaneAudioProcessorEditor&))
        : window (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f),
          control (pick (window.getEditor()))
    {
        addAndMakeVisible (window);
        setSize (window.getWidth(), window.getEditor().toolbar.getBottom() + 8);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        const auto area = getLocalArea (&control, control.getLocalBounds()).expanded (SorvaneLookAndFeel::kFocusRingGap);
        SorvaneLookAndFeel::drawFocusRing (g, area.toFloat());
    }

private:
    WindowPicture window;
    juce::Component& control;
};

const Registration focusedPlay { "editor", "focused-play", []
{
    return std::make_unique<FocusedInToolbar> ([] (SorvaneAudioProcessorEditor& e) -> juce::Component& { return e.toolbar.playButton; });
} };

const Registration focusedUndo { "editor", "focused-undo", []
{
    return std::make_unique<FocusedInToolbar> ([] (SorvaneAudioProcessorEditor& e) -> juce::Component& { return e.toolbar.undoButton; });
} };

const Registration mainMenuKeys { "editor", "main-menu-keys", []
{
    WindowPicture window (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    return menuPicture (window.getEditor().toolbar.buildMainMenu());
} };

} // namespace
} // namespace sorvane::gallery
