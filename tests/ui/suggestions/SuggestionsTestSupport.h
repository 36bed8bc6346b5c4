#pragma once

// Small builders shared by the suggestions panel's tests: hand-made
// suggestions and chords, the progression as names, and the dialogs and
// toggles the panel shows.

#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/support/FindChild.h"
#include "ui/suggestions/SuggestionsComponent.h"
#include "ui/support/KeepsX11Loaded.h" // the cards' "+" cursor

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace sorvane::test
{

inline juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

inline ChordSuggestion suggestionOf (const char* root, const char* quality, const char* display, const char* numeral,
                                     const char* category = "subdominant", double score = 0.9)
{
    ChordSuggestion s;
    s.root = root;
    s.quality = quality;
    s.display = utf8 (display);
    s.numeral = utf8 (numeral);
    s.category = category;
    s.type = "diatonic";
    s.score = score;
    return s;
}

inline Chord chordOf (const char* root, const char* quality, const char* display = "")
{
    return Chord (root, quality, {}, utf8 (display));
}

inline Chord restOf (float duration)
{
    Chord rest;
    rest.duration = duration;
    return rest;
}

/** The progression as its names, a rest as "-". */
inline juce::StringArray namesOf (const std::vector<Chord>& progression)
{
    juce::StringArray names;
    for (const auto& chord : progression)
        names.add (chord.isRest() ? juce::String ("-") : chord.display);
    return names;
}

inline juce::StringArray splitNames (const char* spaceSeparated)
{
    return juce::StringArray::fromTokens (utf8 (spaceSeparated), " ", "");
}

/** Every component of type T below `parent`, depth first in child order. */
template <typename T>
void collect (juce::Component& parent, std::vector<T*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            found.push_back (match);
        collect (*child, found);
    }
}

template <typename T>
std::vector<T*> allOf (juce::Component& parent)
{
    std::vector<T*> found;
    collect (parent, found);
    return found;
}

/** The header texts of a list, in order. */
inline juce::StringArray headerTitles (const SuggestionsComponent::List& list)
{
    juce::StringArray titles;
    for (const auto* header : list.getHeaders())
        titles.add (header->getText());
    return titles;
}

} // namespace sorvane::test
