#pragma once

// Helpers shared by the document tests: counting delivered change messages,
// making chords tersely, and listing fields, properties and children.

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

/** One text field of every item, in order: textsOf (chords, &Chord::root). */
template <typename Item>
juce::StringArray textsOf (const std::vector<Item>& items, juce::String Item::*field)
{
    juce::StringArray texts;
    for (const auto& item : items)
        texts.add (item.*field);
    return texts;
}

/** One text field of every library entry, in order. */
inline juce::StringArray textsOf (const std::vector<LibraryEntry>& entries, juce::String SavedProgression::*field)
{
    juce::StringArray texts;
    for (const auto& entry : entries)
        texts.add ((*entry).*field);
    return texts;
}

/** The entry, made a copy of its own that the test may change in place
    (every other holder keeps the entry as it was). */
inline SavedProgression& editable (LibraryEntry& entry)
{
    auto copy = std::make_shared<SavedProgression> (*entry);
    entry = LibraryEntry (std::shared_ptr<const SavedProgression> (copy));
    return *copy;
}

inline juce::StringArray roots (const std::vector<Chord>& chords) { return textsOf (chords, &Chord::root); }

/** A node's property names, in the order they were set. */
inline juce::StringArray propertyNames (const juce::ValueTree& node)
{
    juce::StringArray names;
    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i).toString());
    return names;
}

/** The types of a node's children, in order. */
inline juce::StringArray childTypes (const juce::ValueTree& node)
{
    juce::StringArray types;
    for (const auto& child : node)
        types.add (child.getType().toString());
    return types;
}

} // namespace sorvane::test
