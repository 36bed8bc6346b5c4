// The whole window of both products, at zoom 1.0 and 1.5, with a
// four-chord progression and its suggestions.

#include "gallery/Gallery.h"
#include "engine/Preferences.h"
#include "ui/PluginEditor.h"
#include "ui/Theme.h"

namespace sorvane::gallery
{
namespace
{

/** A processor and its editor, built as the product builds them. */
class WindowPicture : public juce::Component
{
public:
    WindowPicture (Deliverable deliverable, juce::AudioProcessor::WrapperType wrapper, float zoom)
    {
        // The editor takes its theme from the preferences.
        GlobalPreferences::write ("darkMode", Theme::darkMode);
        SorvaneAudioProcessorEditor::installAsProcessorEditor();

        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        processor = std::make_unique<SorvaneAudioProcessor> (deliverable);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        processor->editorUi.scale = zoom;
        processor->state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("A", qual::min7, {}, {}),
                                         Chord ("F", qual::maj7, {}, {}), Chord ("G", qual::dom7, {}, {}) };

        editor.reset (dynamic_cast<SorvaneAudioProcessorEditor*> (processor->createEditor()));
        jassert (editor != nullptr);
        processor->state.sendChangeMessage();
        processor->state.dispatchPendingMessages();

        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }

    ~WindowPicture() override
    {
        editor.reset();
        processor.reset();
        SorvaneAudioProcessor::setEditorFactory (nullptr);
    }

private:
    std::unique_ptr<SorvaneAudioProcessor> processor;
    std::unique_ptr<SorvaneAudioProcessorEditor> editor;
};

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
