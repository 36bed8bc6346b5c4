#pragma once

// A toolbar on a real processor, in a stand-in window at zoom 1, with its two
// constructor callbacks recorded. The window (and the toolbar in it) goes
// before the processor.

#include "engine/support/ProcessorTestSupport.h"
#include "ui/look/Theme.h"
#include "ui/toolbar/ToolbarComponent.h"

#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane::test
{

class ToolbarHarness
{
public:
    static constexpr int kToolbarHeight = 52;

    explicit ToolbarHarness (Deliverable deliverable)
        : processor (makeProcessor (deliverable))
    {
        auto bar = std::make_unique<ToolbarComponent> (
            processor->state, processor->parameters,
            [this] { ++plays; },
            [this] (const juce::String& kind) { exports.add (kind); });
        toolbar = &window.add (std::move (bar), { 0, 0, TestWindow::kWidth, kToolbarHeight });
        toolbar->applyTheme();
    }

    AppState& state() { return processor->state; }

    /** Delivers the document's change message to its listeners now. */
    void deliver() { processor->state.dispatchPendingMessages(); }

    float parameter (const char* id) const { return processor->parameters.getRawParameterValue (id)->load(); }

    /** Deletes the toolbar, as its editor closing would. */
    void deleteToolbar()
    {
        window.removeChildComponent (toolbar);
        delete toolbar;
        toolbar = nullptr;
    }

    ScopedPreferences preferences;
    std::unique_ptr<SorvaneAudioProcessor> processor;
    TestWindow window;
    ToolbarComponent* toolbar = nullptr;
    int plays = 0;
    juce::StringArray exports;
};

/** Counts the change messages a broadcaster posts. */
class ChangeCounter : private juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    int count = 0;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    juce::ChangeBroadcaster& broadcaster;
};

inline KeyInfo keyOf (const char* root, const char* mode)
{
    KeyInfo key;
    key.root = root;
    key.mode = mode;
    key.confidence = 1.0;
    return key;
}

inline Chord chordOf (const juce::String& root, const juce::String& quality)
{
    return Chord (root, quality, {}, {});
}

} // namespace sorvane::test
