#pragma once

// Helpers shared by the document tests: counting delivered change messages
// and making chords tersely.

#include "core/document/AppState.h"

#include <gtest/gtest.h>

#include <utility>

namespace sorvane::test
{

/** Listens to a document and counts the change callbacks it receives.
    deliveredChanges() delivers what is pending (the tests run no message
    loop) and returns the number of callbacks since the last call. */
class ChangeCounter : private juce::ChangeListener
{
public:
    explicit ChangeCounter (AppState& s) : state (s) { state.addChangeListener (this); }
    ~ChangeCounter() override { state.removeChangeListener (this); }

    int deliveredChanges()
    {
        state.dispatchPendingMessages();
        return std::exchange (count, 0);
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    AppState& state;
    int count = 0;
};

inline Chord makeChord (const juce::String& root, const juce::String& quality, float duration = 4.0f)
{
    Chord chord (root, quality, {}, {});
    chord.duration = duration;
    return chord;
}

inline Chord makeRest (float duration = 4.0f)
{
    Chord rest;
    rest.duration = duration;
    return rest;
}

inline juce::StringArray roots (const std::vector<Chord>& chords)
{
    juce::StringArray result;
    for (const auto& c : chords)
        result.add (c.root);
    return result;
}

} // namespace sorvane::test
