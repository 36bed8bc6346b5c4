#pragma once

// The real editor over a real processor, built as the products build it
// (through the processor's createEditor), for either product.

#include "engine/processor/Preferences.h"
#include "ui/controls/OnceMarkers.h"
#include "engine/support/ProcessorTestSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"
#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace sorvane::test
{

enum class Product
{
    program, // the standalone program's processor
    plugin   // the LV2 plug-in's
};

inline std::unique_ptr<SorvaneAudioProcessor> makeProcessorFor (Product product)
{
    return product == Product::program
               ? makeProcessor (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone)
               : makeProcessor (Deliverable::plugin, juce::AudioProcessor::wrapperType_LV2);
}

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Theme::darkMode = false;
        ScopedPreferences::clear();
        onceMarkerFile (".tour").deleteFile();
        onceMarkerFile (".patternintro").deleteFile();
        // The window uncovered: the tour counts as shown, except in the
        // tour's own tests, which forget it.
        markShownOnce (SorvaneAudioProcessorEditor::kTourMarker, SorvaneAudioProcessorEditor::kTourPreference);
        SorvaneAudioProcessorEditor::installAsProcessorEditor();
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
        runMessageLoopFor (20); // deferred deletions and the posted tour start find their targets gone
        SorvaneAudioProcessor::setEditorFactory (nullptr);
        ScopedPreferences::clear();
        onceMarkerFile (SorvaneAudioProcessorEditor::kTourMarker).deleteFile();
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    /** A processor for `product`, without an editor yet. */
    SorvaneAudioProcessor& makeProcessor (Product product = Product::program)
    {
        closeEditor();
        processor = makeProcessorFor (product);
        return *processor;
    }

    /** The editor of the current processor (made for `product` when there is none). */
    SorvaneAudioProcessorEditor& openEditor (Product product = Product::program)
    {
        if (processor == nullptr)
            makeProcessor (product);
        closeEditor();
        editor.reset (dynamic_cast<SorvaneAudioProcessorEditor*> (processor->createEditor()));
        if (editor == nullptr)
            throw std::runtime_error ("the processor made no Sorvane editor");
        return *editor;
    }

    void closeEditor() { editor.reset(); }

    /** Delivers the document's pending change message now. */
    void deliver() { processor->state.dispatchPendingMessages(); }

    std::unique_ptr<SorvaneAudioProcessor> processor;
    std::unique_ptr<SorvaneAudioProcessorEditor> editor;
};

} // namespace sorvane::test
