// The whole window over a large document: a 300-chord progression with 20 key
// changes and a 1,000-entry library. A document change reaches every panel
// (strip, suggestions, picker, toolbar, sidebar) through one change message:
// a real edit must be handled within one 60 Hz frame (16 ms), a message that
// changes nothing shown (a held note, several a second) in under 0.1 ms. The
// editor must open in under 200 ms and repaint the whole window at zoom 1.0
// within a frame.
#include "LargeDocuments.h"
#include "engine/ProcessorTestSupport.h"
#include "ui/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace sorvane;

constexpr int kChords = 300;
constexpr int kKeyChanges = 20;

/** The program's processor over the large document, with its editor open at
    zoom 1.0 as the program opens it. */
struct LargeWindow
{
    LargeWindow()
    {
        SorvaneAudioProcessorEditor::installAsProcessorEditor();
        fillLargeDocument();
        openEditor();
    }

    ~LargeWindow()
    {
        editor.reset();
        processor.reset();
        SorvaneAudioProcessor::setEditorFactory (nullptr);
    }

    void fillLargeDocument()
    {
        auto& state = processor->state;
        bench::fillLongProgression (state, kChords, kKeyChanges);
        bench::fillLargeLibrary (state);
        state.sendChangeMessage();
        state.dispatchPendingMessages();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<SorvaneAudioProcessorEditor*> (processor->createEditor()));
        editor->setZoom (1.0f);
        deliver();
    }

    void deliver() { processor->state.dispatchPendingMessages(); }

    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<SorvaneAudioProcessor> processor =
        test::makeProcessor (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<SorvaneAudioProcessorEditor> editor;
};

// A real edit, as the picker's Add makes it and undo takes it back, each
// delivered to every listener: the strip, the suggestions for the new last
// chord, the picker, the toolbar's key and the sidebar's counts all change.
void editorDocumentChange (benchmark::State& state)
{
    LargeWindow window;
    auto& document = window.processor->state;
    const auto added = bench::makeChord ("E", qual::dom7, "secondary_dominant", "V7/vi");
    bool add = true;

    for (auto _ : state)
    {
        if (add)
            document.addChord (added);
        else
            document.undo();
        window.deliver();
        add = ! add;
    }

    if (document.progression.size() != (size_t) kChords && document.progression.size() != (size_t) kChords + 1)
        state.SkipWithError ("the edits did not land in the document");
    state.counters["chords"] = (double) document.progression.size();
}

// A change message that changes nothing any panel shows: one held note,
// another each time (a single note names no chord).
void editorNoOpChange (benchmark::State& state)
{
    LargeWindow window;
    auto& document = window.processor->state;
    int pitchClass = 0;

    for (auto _ : state)
    {
        document.setHeldPitchClasses ({ pitchClass });
        window.deliver();
        pitchClass = (pitchClass + 1) % 12;
    }
}

// Opening the window over the large document (closing it is not timed).
void editorConstruction (benchmark::State& state)
{
    LargeWindow window;

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (window.processor->createEditor());
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        window.editor.reset(); // the one the fixture opened goes with the first round
        editor.reset();
        state.ResumeTiming();
    }
}

// The whole window painted into an image at zoom 1.0, as a full repaint
// after a theme change or an uncovered window paints it.
void editorFullRepaint (benchmark::State& state)
{
    LargeWindow window;
    auto& editor = *window.editor;
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    state.counters["width"] = editor.getWidth();
    state.counters["height"] = editor.getHeight();
}
} // namespace

BENCHMARK (editorDocumentChange)->Unit (benchmark::kMillisecond);
BENCHMARK (editorNoOpChange)->Unit (benchmark::kMicrosecond);
BENCHMARK (editorConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFullRepaint)->Unit (benchmark::kMillisecond);
