/*
 * Carries out the progression strip's edits on AppState and turns suggestion drags into chords.
 * Each mutating function first checks that its target still exists and returns quietly if not. It
 * then takes one undo snapshot, makes the change, refreshes the melody annotations when chord
 * spans moved, and sends one change message. Functions given both an index and a Uuid act only
 * while that index still holds that chord. Key changes point at chords by the string form of their
 * id, so removing a chord must also remove the key changes anchored to it.
 */
#include "ui/progression/ProgressionStripEdits.h"

#include "ui/progression/ProgressionDurations.h"

#include <algorithm>

namespace sorvane::StripEdits
{

namespace
{
bool validIndex (const AppState& state, int index)
{
    return index >= 0 && index < (int) state.progression.size();
}

// Both must match, so an index captured before the list shifted fails here. For example, after
// chord 2 is removed, index 3 holds the former chord 4, whose id differs.
bool chordStandsAt (const AppState& state, int index, const juce::Uuid& id)
{
    return validIndex (state, index) && state.progression[(size_t) index].id == id;
}

// An index past the end is ignored, so callers can pass the slot after the last chord without
// checking.
void untie (AppState& state, int index)
{
    if (validIndex (state, index))
        state.progression[(size_t) index].tied = false;
}

// A missing property gives the fallback; a present one is converted with toString whatever its
// type.
juce::String textProperty (const juce::DynamicObject& object, const char* name, const char* fallback = "")
{
    const juce::Identifier id (name);
    return object.hasProperty (id) ? object.getProperty (id).toString() : juce::String (fallback);
}
} // namespace

void removeChord (AppState& state, int index)
{
    if (! validIndex (state, index))
        return;

    state.pushUndoSnapshot();
    state.replaceIndex.reset();
    state.chordToneFilter.clear();

    // The id is copied as a string before the erase, which destroys the chord; key changes store
    // their anchor in this string form.
    const auto removedId = state.progression[(size_t) index].id.toString();
    state.progression.erase (state.progression.begin() + index);

    // The chord moving into its place followed the removed one, not the one before.
    untie (state, index);

    // Without this, a key change would stay anchored to an id no chord has.
    auto& changes = state.keyChanges;
    changes.erase (std::remove_if (changes.begin(), changes.end(),
                                   [&] (const KeyChange& c) { return c.afterChordId == removedId; }),
                   changes.end());

    state.refreshMelodyAnnotations();
    state.sendChangeMessage();
}

void selectChord (AppState& state, int index, const std::function<void (const Chord&)>& onSelected)
{
    if (! validIndex (state, index))
        return;

    // The chord is copied so the callback gets it even if the callback itself changes the
    // progression.
    const auto chord = state.progression[(size_t) index];
    state.setReplaceIndex (index);
    if (onSelected)
        onSelected (chord);

    if (chord.melodyNote.isNotEmpty() && state.autoChordToneFilter)
    {
        // The filter keeps sharp names (its dialog ticks those); the note is named in its key (Bb, E#).
        state.chordToneFilter = juce::StringArray (MusicTheory::notes()[MusicTheory::noteIndex (chord.melodyNote)]);
        state.sendChangeMessage();
    }
}

bool moveChord (AppState& state, int from, int target)
{
    const int n = (int) state.progression.size();
    if (! validIndex (state, from) || n < 2)
        return false;

    // A target past the end means the end: with 4 chords, moving from 1 to 9 becomes a move to 3.
    target = juce::jlimit (0, n - 1, target);
    if (target == from)
        return false;

    state.pushUndoSnapshot();
    state.replaceIndex.reset();
    state.chordToneFilter.clear();

    auto moved = std::move (state.progression[(size_t) from]);
    state.progression.erase (state.progression.begin() + from);
    state.progression.insert (state.progression.begin() + target, std::move (moved));

    // The moved chord and its new successor no longer follow what they were
    // tied to, nor does the chord that used to follow it.
    untie (state, target);
    untie (state, target + 1);
    // Example: in [A,B,C,D], moving 1 to 3 gives [A,C,D,B]. Index 3 (B) is untied, and index 4
    // lies past the end and is ignored. Because target > from, index 1 is untied; it now holds C,
    // which followed B before the move.
    untie (state, target < from ? from + 1 : from);

    state.refreshMelodyAnnotations();
    state.sendChangeMessage();
    return true;
}

void setTie (AppState& state, int index, bool tie)
{
    // The tie flag lives on the later chord of the pair. The explicit index < 0 test is needed
    // because index -1 would otherwise pass as a valid index 0.
    if (index < 0 || ! validIndex (state, index + 1))
        return;

    auto& next = state.progression[(size_t) index + 1];
    if (next.tied == tie)
        return;

    state.pushUndoSnapshot();
    state.progression[(size_t) index + 1].tied = tie;
    state.sendChangeMessage();
}

void removeKeyChange (AppState& state, const juce::String& chordId)
{
    auto& changes = state.keyChanges;
    const auto anchoredHere = [&] (const KeyChange& c) { return c.afterChordId == chordId; };
    // Checked first so that removing nothing takes no snapshot and sends no message.
    if (std::none_of (changes.begin(), changes.end(), anchoredHere))
        return;

    state.pushUndoSnapshot();
    changes.erase (std::remove_if (changes.begin(), changes.end(), anchoredHere), changes.end());
    state.sendChangeMessage();
}

void applyKeyChange (AppState& state, const juce::String& chordId, const KeyInfo& key)
{
    // A picker left open while its chord was removed must not anchor a
    // change to a chord that no longer exists.
    const bool chordExists = std::any_of (state.progression.begin(), state.progression.end(),
                                          [&] (const Chord& c) { return c.id.toString() == chordId; });
    if (! chordExists)
        return;

    state.pushUndoSnapshot();

    auto& changes = state.keyChanges;
    // Each chord anchors at most one key change here: a second pick replaces the key instead of
    // adding an entry.
    const auto existing = std::find_if (changes.begin(), changes.end(),
                                        [&] (const KeyChange& c) { return c.afterChordId == chordId; });
    if (existing != changes.end())
        existing->key = key;
    else
        changes.push_back ({ chordId, key });

    state.pendingToast = "Modulated to " + key.displayName();
    state.sendChangeMessage();
}

void setDuration (AppState& state, int index, const juce::Uuid& id, float beats)
{
    if (! chordStandsAt (state, index, id))
        return;
    // A value equal within that tolerance, such as a drag ending where it began, records no undo
    // step.
    if (beatsApproximatelyEqual (beats, state.progression[(size_t) index].duration))
        return;

    state.pushUndoSnapshot();
    state.progression[(size_t) index].duration = beats;
    state.refreshMelodyAnnotations();
    state.sendChangeMessage();
}

void insertRestAfter (AppState& state, int index, const juce::Uuid& id)
{
    if (! chordStandsAt (state, index, id))
        return;

    Chord rest; // a fresh id, every text empty, not tied, no voicing
    rest.duration = state.progression[(size_t) index].duration;

    state.insertChord (index + 1, rest);
    // A rest has no name for the generic "<name> added".
    state.pendingToast = "Rest added";
    // Set after the insertion, so index + 1 now names the rest.
    state.setReplaceIndex (index + 1);
}

void duplicateAfter (AppState& state, int index, const juce::Uuid& id)
{
    if (! chordStandsAt (state, index, id) || state.progression[(size_t) index].isRest())
        return;

    auto copy = state.progression[(size_t) index];
    // A fresh id keeps key-change anchors and chordStandsAt from confusing the copy with the
    // original.
    copy.id = juce::Uuid();
    copy.melodyNote = {};
    state.insertChord (index + 1, copy);
}

bool isSuggestionDrag (const juce::var& description)
{
    const auto* object = description.getDynamicObject();
    // A missing flag reads as a void var, which converts to false.
    return object != nullptr && (bool) object->getProperty ("sorvaneSuggestion");
}

std::optional<Chord> chordFromSuggestionDrag (const juce::var& description)
{
    if (! isSuggestionDrag (description))
        return std::nullopt;

    // Safe to dereference: isSuggestionDrag has just confirmed that an object is there.
    const auto& object = *description.getDynamicObject();
    Chord chord (textProperty (object, "root", "C"), textProperty (object, "quality", "maj"), {},
                 textProperty (object, "display"));
    chord.type = textProperty (object, "type");
    chord.numeral = textProperty (object, "numeral");
    // A missing inversion converts from a void var to 0.
    chord.inversion = (int) object.getProperty ("inversion");
    chord.bass = textProperty (object, "bass");
    chord.upperRoot = textProperty (object, "upperRoot");
    chord.upperQuality = textProperty (object, "upperQuality");
    return chord;
}

} // namespace sorvane::StripEdits
