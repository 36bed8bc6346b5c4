#pragma once

// The whole window of a product: a processor and its editor, built as the
// product builds them, with a four-chord progression and its suggestions.

#include "engine/processor/Preferences.h"
#include "ui/controls/OnceMarkers.h"
#include "ui/editor/PluginEditor.h"
#include "ui/look/Theme.h"

namespace sorvane::gallery
{

class WindowPicture : public juce::Component
{
public:
    WindowPicture (Deliverable deliverable, juce::AudioProcessor::WrapperType wrapper, float zoom)
    {
        // The editor takes its theme from the preferences; the tour, seen
        // already, would otherwise cover the window.
        GlobalPreferences::write ("darkMode", Theme::darkMode);
        markShownOnce (SorvaneAudioProcessorEditor::kTourMarker, SorvaneAudioProcessorEditor::kTourPreference);
        SorvaneAudioProcessorEditor::installAsProcessorEditor();

        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        processor = std::make_unique<SorvaneAudioProcessor> (deliverable);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->state.waitForLibrary(); // the picture shows the library, not the line while it is read
        processor->state.dispatchPendingMessages();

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

    SorvaneAudioProcessorEditor& getEditor() { return *editor; }

private:
    std::unique_ptr<SorvaneAudioProcessor> processor;
    std::unique_ptr<SorvaneAudioProcessorEditor> editor;
};

} // namespace sorvane::gallery
