// The document's own progression edits. Each follows one order: undo
// snapshot, change, melody annotations where chord spans moved, toast text,
// change message.

#include "core/document/AppState.h"

#include <algorithm>

namespace sorvane
{

void AppState::addChord (const Chord& chord)
{
    pushUndoSnapshot();
    replaceIndex.reset();
    chordToneFilter.clear();

    progression.push_back (chord); // its id and tie as passed

    refreshMelodyAnnotations();
    // Read from the stored copy: `chord` may have been an element the append moved.
    pendingToast = progression.back().display + " added";
    sendChangeMessage();
}

void AppState::insertChord (int index, const Chord& chord)
{
    pushUndoSnapshot();
    replaceIndex.reset();
    chordToneFilter.clear();

    const auto p = (size_t) juce::jlimit (0, (int) progression.size(), index);
    progression.insert (progression.begin() + (std::ptrdiff_t) p, chord);

    // Neither the new chord nor the one after it follows the chord it was tied to any more.
    progression[p].tied = false;
    if (p + 1 < progression.size())
        progression[p + 1].tied = false;

    refreshMelodyAnnotations();
    pendingToast = progression[p].display + " added";
    sendChangeMessage();
}

void AppState::updateChord (juce::Uuid id, const Chord& chord)
{
    const auto found = std::find_if (progression.begin(), progression.end(),
                                     [&] (const Chord& c) { return c.id == id; });
    if (found == progression.end())
        return;

    const auto index = std::distance (progression.begin(), found);
    pushUndoSnapshot();

    auto& stored = progression[(size_t) index];
    const auto keptId = stored.id;
    const bool keptTie = stored.tied;
    stored = chord;
    stored.id = keptId;
    stored.tied = keptTie;

    replaceIndex.reset();
    chordToneFilter.clear();

    pendingToast = stored.display + " updated";
    sendChangeMessage();
}

void AppState::setProgression (std::vector<Chord> chords)
{
    pushUndoSnapshot();
    replaceIndex.reset();
    chordToneFilter.clear();

    progression = std::move (chords);

    // The old key changes name chords that are gone, and the document is no
    // longer the saved entry it was loaded from.
    keyChanges.clear();
    activeId.clear();

    pendingToast = "Chords detected";
    sendChangeMessage();
}

void AppState::appendProgression (std::vector<Chord> chords)
{
    if (chords.empty())
        return;

    pushUndoSnapshot();
    replaceIndex.reset();
    chordToneFilter.clear();

    const auto count = chords.size();
    std::move (chords.begin(), chords.end(), std::back_inserter (progression));

    pendingToast = juce::String ((juce::int64) count) + (count == 1 ? " chord added" : " chords added");
    sendChangeMessage();
}

void AppState::setChordInversion (int index, int inversion)
{
    if (index < 0 || index >= (int) progression.size())
        return;

    if (progression[(size_t) index].inversion == inversion)
        return;

    // Stored as given: consumers clamp it to the chord's tone count.
    pushUndoSnapshot();
    progression[(size_t) index].inversion = inversion;
    sendChangeMessage();
}

void AppState::setChordOctave (int index, int octave)
{
    if (index < 0 || index >= (int) progression.size())
        return;

    constexpr int kLowestOctave = -2, kHighestOctave = 2;
    const int clamped = juce::jlimit (kLowestOctave, kHighestOctave, octave);

    if (progression[(size_t) index].octave == clamped)
        return;

    pushUndoSnapshot();
    progression[(size_t) index].octave = clamped;
    sendChangeMessage();
}

} // namespace sorvane
