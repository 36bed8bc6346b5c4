#pragma once

// The edits the progression strip makes to the document besides the
// AppState's own operations. Each follows the document's order: one undo
// snapshot, the change, the melody annotations where chord spans moved, the
// notice where the user is told, the change message. An edit whose target is
// gone does nothing: no snapshot, no message.

#include "core/document/AppState.h"

#include <functional>
#include <optional>

namespace sorvane::StripEdits
{

/** Removes chord `index`: clears the replace index and the chord-tone
    filter, unties the chord that moves into its place and drops the key
    changes anchored at it. No notice. */
void removeChord (AppState& state, int index);

/** Selects chord `index` as a click on its card does: it becomes the one
    the next chosen suggestion replaces, `onSelected` gets it (the picker
    loads it for editing), and its melody note, when it has one and the
    option is on, becomes the chord-tone filter. Not an edit: no undo
    snapshot. Nothing for an index outside the progression. */
void selectChord (AppState& state, int index, const std::function<void (const Chord&)>& onSelected);

/** Moves chord `from` so that it ends up at `target` (an index of the list
    without it, clamped). Clears the replace index and the chord-tone filter
    and unties the moved chord, the chord after it and the chord that
    followed it before. Returns false, changing nothing, when the order stays
    as it is. */
bool moveChord (AppState& state, int from, int target);

/** Ties (or unties) chord `index` + 1 to chord `index`; nothing when there
    is no such pair or the tie already is as asked. */
void setTie (AppState& state, int index, bool tie);

/** Removes every key change anchored at the chord with this id. */
void removeKeyChange (AppState& state, const juce::String& chordId);

/** Sets the key change after the chord with this id (replacing one already
    anchored there) and tells "Modulated to <key>". Nothing when no chord of
    the progression has the id. */
void applyKeyChange (AppState& state, const juce::String& chordId, const KeyInfo& key);

/** Sets the duration of chord `index`, which must still be the chord with
    this id; nothing when the value is (approximately) the same. */
void setDuration (AppState& state, int index, const juce::Uuid& id, float beats);

/** Inserts after chord `index` (still the chord with this id) a rest as long
    as the chord, makes the rest the chord the next suggestion replaces, and
    tells "Rest added". */
void insertRestAfter (AppState& state, int index, const juce::Uuid& id);

/** Inserts after chord `index` (still the chord with this id, not a rest)
    a copy with a new id and no melody annotation. */
void duplicateAfter (AppState& state, int index, const juce::Uuid& id);

/** The chord a suggestion drag carries: a juce::DynamicObject whose
    "sorvaneSuggestion" property is true, with the texts "root" ("C" when
    missing), "quality" ("maj" when missing), "display", "type", "numeral",
    "bass", "upperRoot", "upperQuality" and the integer "inversion". Nothing
    for any other drag description. */
std::optional<Chord> chordFromSuggestionDrag (const juce::var& description);

/** Whether a drag description is the suggestion object. */
bool isSuggestionDrag (const juce::var& description);

} // namespace sorvane::StripEdits
