#pragma once

// A progression strip on a real AppState inside a plain parent of a chosen
// size (the viewport's visible area), with recorders for the panel's two
// callbacks, for the strip, card, duration and connector tests.

#include "ui/progression/ProgressionCard.h"
#include "ui/progression/ProgressionConnectors.h"
#include "ui/progression/ProgressionDurations.h"
#include "ui/progression/ProgressionStrip.h"
#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/Keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sorvane::test
{

inline Chord chordOf (const char* root, const char* quality = "maj", float duration = 4.0f)
{
    Chord chord (root, quality, {}, {});
    chord.duration = duration;
    return chord;
}

inline Chord restOf (float duration = 4.0f)
{
    Chord rest;
    rest.duration = duration;
    return rest;
}

/** Renders a component once, as a window would before the user acts on it. */
inline juce::Image paintOnce (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

class StripHarness
{
public:
    using Strip = ProgressionStrip;

    explicit StripHarness (int width = 1200, int height = 260)
    {
        parent.setSize (width, height);
        strip = std::make_unique<Strip> (
            state,
            [this] (const Chord& c) { clicked.push_back (c); },
            [this] (const Chord& c) { selected.push_back (c); });
        parent.addAndMakeVisible (*strip);
        strip->setSize (width, height);
    }

    ~StripHarness()
    {
        parent.removeChildComponent (strip.get());
    }

    /** Replaces the document's progression and clears its history. */
    void setChords (std::vector<Chord> chords)
    {
        state.progression = std::move (chords);
        state.keyChanges.clear();
        state.undoStack.clear();
        state.redoStack.clear();
        refresh();
    }

    /** Delivers the change messages and rebuilds and lays out the strip, as
        the panel does on a change message. */
    void refresh()
    {
        state.dispatchPendingMessages();
        if (strip->rebuild())
            strip->resized();
    }

    void resize (int width, int height)
    {
        parent.setSize (width, height);
        strip->resized();
    }

    ProgressionCard& card (int i) { return *strip->getCard (i); }
    Strip::ArrowConnector& connector (int i) { return *strip->getConnector (i); }
    Strip::NoteValueIndicator& indicator (int i) { return *strip->getIndicator (i); }

    /** Moves the pointer onto card `i` and repaints it, so its hover
        controls show. */
    void hoverCard (int i, juce::Point<float> at = { 56.0f, 45.0f })
    {
        mouse.enter (card (i), at);
        paintOnce (card (i));
    }

    AppState state;
    juce::Component parent;
    std::unique_ptr<Strip> strip;
    FakeMouse mouse;
    std::vector<Chord> clicked;
    std::vector<Chord> selected;
};

/** The strip fixture: light theme, the document's history cleared. */
class ProgressionStripFixture : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override
    {
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }
};

} // namespace sorvane::test
