// The whole window over a large document: a long progression with a key
// change every 15 chords and a 1,000-entry library, at 30, 300, 1,000 and
// 3,000 chords. A document change reaches every panel (strip, suggestions,
// picker, toolbar, sidebar) through one change message: a one-chord edit
// must stay well within one 60 Hz frame and grow no faster than the
// progression, a message that changes nothing shown (a held note, several a
// second) must cost next to nothing at any size. The editor must open in
// under 200 ms and repaint the whole window within a frame at every zoom.
#include "LargeDocuments.h"
#include "engine/support/ProcessorTestSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/progression/ProgressionSaveDialog.h"
#include "ui/support/FindChild.h"
#include "ui/support/OnDesktop.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace sorvane;

constexpr int kChords = 300;
constexpr int kChordsPerKeyChange = 15;

/** The program's processor over a progression of `chords` chords and the
    large library, with its editor open at `zoom` as the program opens it. */
struct LargeWindow
{
    explicit LargeWindow (int chords = kChords, float zoom = 1.0f)
    {
        SorvaneAudioProcessorEditor::installAsProcessorEditor();
        fillLargeDocument (chords);
        openEditor (zoom);
    }

    ~LargeWindow()
    {
        editor.reset();
        processor.reset();
        SorvaneAudioProcessor::setEditorFactory (nullptr);
    }

    void fillLargeDocument (int chords)
    {
        auto& state = processor->state;
        bench::fillLongProgression (state, chords, chords / kChordsPerKeyChange);
        bench::fillLargeLibrary (state);
        state.sendChangeMessage();
        state.dispatchPendingMessages();
    }

    void openEditor (float zoom)
    {
        editor.reset (dynamic_cast<SorvaneAudioProcessorEditor*> (processor->createEditor()));
        editor->setZoom (zoom);
        deliver();
    }

    void deliver() { processor->state.dispatchPendingMessages(); }

    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<SorvaneAudioProcessor> processor =
        test::makeProcessor (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<SorvaneAudioProcessorEditor> editor;
};

/** The window painted whole into an image of its size, as a full repaint
    after a theme change or an uncovered window paints it. */
struct WindowPainter
{
    explicit WindowPainter (SorvaneAudioProcessorEditor& e)
        : editor (e), image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true)
    {
    }

    void paint()
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    SorvaneAudioProcessorEditor& editor;
    juce::Image image;
};

/** Collects what the window's components ask to repaint, as the window's
    peer collects it, so that only that is painted: what a change costs on
    screen, where nothing repaints the whole window. */
class DirtyRegion : public juce::CachedComponentImage
{
public:
    /** Puts itself on the window and makes it visible, so repaints reach it.
        With a display the window goes on screen: only a showing component
        asks to repaint when it moves or changes size. */
    static DirtyRegion& watch (SorvaneAudioProcessorEditor& editor)
    {
        auto* region = new DirtyRegion (editor);
        editor.setCachedComponentImage (region);
        editor.setVisible (true);
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        {
            test::OnDesktop::ignoreXErrors();
            editor.addToDesktop (0);
        }
        return *region;
    }

    bool onScreen() const { return window.isShowing(); }

    /** Paints what was asked since the last time into `image`, as the peer
        paints it (the window clipped to the region), and forgets it. Returns
        the share of the window painted. */
    double paintInto (juce::Image& image)
    {
        const auto whole = window.getLocalBounds();
        const auto painted = all ? juce::RectangleList<int> (whole) : asked;
        asked.clear();
        all = false;

        if (! painted.isEmpty())
        {
            juce::Graphics g (image);
            g.reduceClipRegion (painted);
            window.paintEntireComponent (g, true);
        }

        double pixels = 0.0;
        for (const auto& r : painted)
        {
            const auto inside = r.getIntersection (whole);
            pixels += (double) inside.getWidth() * (double) inside.getHeight();
        }
        return pixels / ((double) whole.getWidth() * (double) whole.getHeight());
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.add (area);
        return true;
    }
    void releaseResources() override {}

private:
    explicit DirtyRegion (juce::Component& w) : window (w) {}

    juce::Component& window;
    juce::RectangleList<int> asked;
    bool all = false;
};

/** A real edit, as the picker's Add makes it and undo takes it back, each
    delivered to every listener: the strip, the suggestions for the new last
    chord, the picker, the toolbar's key and the sidebar's counts all change. */
class AddAndUndo
{
public:
    explicit AddAndUndo (AppState& d) : document (d) {}

    void step()
    {
        if (add)
            document.addChord (added);
        else
            document.undo();
        add = ! add;
    }

    /** Whether the edits landed: the progression is its first length or one more. */
    bool landed (int chords) const
    {
        const auto size = (int) document.progression.size();
        return size == chords || size == chords + 1;
    }

private:
    AppState& document;
    const Chord added = bench::makeChord ("E", qual::dom7, "secondary_dominant", "V7/vi");
    bool add = true;
};

void editorDocumentChange (benchmark::State& state)
{
    const auto chords = (int) state.range (0);
    LargeWindow window (chords);
    AddAndUndo edit (window.processor->state);

    for (auto _ : state)
    {
        edit.step();
        window.deliver();
    }

    if (! edit.landed (chords))
        state.SkipWithError ("the edits did not land in the document");
    state.counters["keyChanges"] = (double) window.processor->state.keyChanges.size();
}

// The same edit and the whole window painted after it. The zoom is given in
// hundredths.
void editorChangeAndRepaint (benchmark::State& state)
{
    const auto chords = (int) state.range (0);
    const auto zoom = (float) state.range (1) / 100.0f;
    LargeWindow window (chords, zoom);
    AddAndUndo edit (window.processor->state);
    WindowPainter painter (*window.editor);

    for (auto _ : state)
    {
        edit.step();
        window.deliver();
        painter.paint();
    }

    if (! edit.landed (chords))
        state.SkipWithError ("the edits did not land in the document");
    state.counters["width"] = window.editor->getWidth();
    state.counters["height"] = window.editor->getHeight();
}

// The same edit and what it asks to repaint painted, as the window repaints
// after it; "painted" is the share of the window that was.
void editorChangeAndItsRepaint (benchmark::State& state)
{
    const auto chords = (int) state.range (0);
    const auto zoom = (float) state.range (1) / 100.0f;
    LargeWindow window (chords, zoom);
    AddAndUndo edit (window.processor->state);
    auto& dirty = DirtyRegion::watch (*window.editor);
    juce::Image image (juce::Image::ARGB, window.editor->getWidth(), window.editor->getHeight(), true);
    dirty.paintInto (image); // what opening the window asked

    double painted = 0.0;
    for (auto _ : state)
    {
        edit.step();
        window.deliver();
        painted += dirty.paintInto (image);
    }

    if (! edit.landed (chords))
        state.SkipWithError ("the edits did not land in the document");
    state.counters["painted"] = painted / (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations());
    state.counters["onScreen"] = dirty.onScreen() ? 1 : 0;
}

// A change message that changes nothing any panel shows: one held note,
// another each time (a single note names no chord).
void editorNoOpChange (benchmark::State& state)
{
    LargeWindow window ((int) state.range (0));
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

// The whole window over 300 chords painted at a zoom given in hundredths.
void editorFullRepaint (benchmark::State& state)
{
    LargeWindow window (kChords, (float) state.range (0) / 100.0f);
    WindowPainter painter (*window.editor);

    for (auto _ : state)
        painter.paint();

    state.counters["width"] = window.editor->getWidth();
    state.counters["height"] = window.editor->getHeight();
}

// The save dialog opened over the window and the whole window painted with
// it, as the window paints when the dialog comes up: the dimmed panels, the
// panel and its shadow. Closing it is not timed. The zoom is given in
// hundredths.
void editorSaveDialogOpens (benchmark::State& state)
{
    LargeWindow window (kChords, (float) state.range (0) / 100.0f);
    WindowPainter painter (*window.editor);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (openSaveDialog (window.processor->state, *window.editor));
        painter.paint();
        state.PauseTiming();
        SorvaneDialogOverlay::closeAllInWindow (*window.editor);
        state.ResumeTiming();
    }
}

// A letter typed into the open save dialog's name field, then what it asks
// to repaint painted, as the window repaints it.
void editorSaveDialogKeystroke (benchmark::State& state)
{
    LargeWindow window (kChords, (float) state.range (0) / 100.0f);
    auto& dirty = DirtyRegion::watch (*window.editor);
    auto* content = test::contentOf<SaveDialogContent> (openSaveDialog (window.processor->state, *window.editor));
    if (content == nullptr)
        return state.SkipWithError ("no save dialog");
    auto& name = content->getNameEditor();
    juce::Image image (juce::Image::ARGB, window.editor->getWidth(), window.editor->getHeight(), true);
    dirty.paintInto (image); // the dialog's opening

    constexpr int kLongestName = 24;
    for (auto _ : state)
    {
        if (name.getTotalNumChars() >= kLongestName)
            name.clear();
        name.insertTextAtCaret ("a");
        dirty.paintInto (image);
    }
    SorvaneDialogOverlay::closeAllInWindow (*window.editor);
}

void progressionSizes (benchmark::internal::Benchmark* b)
{
    b->ArgName ("chords");
    for (const int chords : { 30, 300, 1000, 3000 })
        b->Arg (chords);
}

void sizesAndZooms (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "chords", "zoomPercent" });
    for (const int chords : { 30, 300, 1000, 3000 })
        b->Args ({ chords, 100 });
    b->Args ({ kChords, 150 });
    b->Args ({ kChords, 200 });
}
} // namespace

BENCHMARK (editorDocumentChange)->Apply (progressionSizes)->Unit (benchmark::kMillisecond);
BENCHMARK (editorChangeAndRepaint)->Apply (sizesAndZooms)->Unit (benchmark::kMillisecond);
BENCHMARK (editorChangeAndItsRepaint)->Apply (sizesAndZooms)->Unit (benchmark::kMillisecond);
BENCHMARK (editorNoOpChange)->Apply (progressionSizes)->Unit (benchmark::kMicrosecond);
BENCHMARK (editorConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (editorSaveDialogOpens)->ArgName ("zoomPercent")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (editorSaveDialogKeystroke)->ArgName ("zoomPercent")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFullRepaint)->ArgName ("zoomPercent")->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);
