#pragma once

// A chord picker on a real document, with every audition recorded, for the
// picker's tests.

#include "ui/picker/ChordPickerComponent.h"
#include "ui/look/Theme.h"
#include "ui/support/Keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane::test
{

inline Chord chordOf (const juce::String& root, const juce::String& quality, const juce::StringArray& extensions = {})
{
    return Chord (root, quality, extensions, {});
}

class ChordPickerTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }

    void TearDown() override
    {
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    /** Delivers the document's change message to the picker now. */
    void deliver() { state.dispatchPendingMessages(); }

    /** Sets the key override and lets the picker see it. */
    void setKey (const juce::String& root, const juce::String& mode)
    {
        state.setKeyOverride (keyOf (root, mode));
        deliver();
    }

    AppState state;
    std::vector<Chord> auditioned;
    ChordPickerComponent picker { state, [this] (const Chord& c) { auditioned.push_back (c); } };
};

} // namespace sorvane::test
