#pragma once

// How the document turns its progression into the suggestion list the panel
// shows: the context chords, the key to judge them in, one category or all
// seven cut to a strength bucket, and the chord-tone filter.

#include "core/suggest/Suggestions.h"

#include <functional>
#include <vector>

namespace sorvane
{

class AppState;

/** The suggestion engine's signature (MusicTheory::suggestNext). */
using SuggestionSource = std::function<std::vector<ChordSuggestion> (const std::vector<Chord>& context,
                                                                     const KeyInfo& key,
                                                                     const juce::String& category)>;

/** AppState::currentSuggestions with the engine passed in: `engine` is called
    once in the type view and once per category in the strength view. */
std::vector<ChordSuggestion> suggestionsForDocument (const AppState& state, const SuggestionSource& engine);

/** "strong" above 0.75, "medium" above 0.5, otherwise "distant"; both bounds strict. */
juce::String strengthBucket (double score);

/** The categories the strength view merges, in merge order. */
const juce::StringArray& strengthViewCategories();

} // namespace sorvane
