#include "ui/toolbar/ToolbarKeySetting.h"

#include "ui/controls/KeyChangePopup.h"
#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/toolbar/ToolbarComponent.h"

#include <algorithm>

namespace sorvane
{

namespace
{
constexpr int kOctave = 12;
constexpr int kLowestNote = 0, kHighestNote = 127;

// The answers of the set-or-transpose question, by button index.
constexpr int kTransposeAnswer = 1;
constexpr int kSetKeyAnswer = 2;

juce::String movedNote (const juce::String& name, int semitones, bool flats)
{
    if (name.isEmpty())
        return name;
    return MusicTheory::noteNameForPc (MusicTheory::noteIndex (name) + semitones, flats);
}

juce::String chordName (const Chord& c)
{
    if (c.upperRoot.isNotEmpty())
        return MusicTheory::polychordName (c.upperRoot, c.upperQuality, c.root, c.quality, c.extensions);
    const auto name = MusicTheory::formatChord (c.root, c.quality, c.extensions);
    return c.bass.isNotEmpty() ? name + "/" + c.bass : name;
}

void rereadNumeral (Chord& chord, const KeyInfo& key)
{
    if (chord.numeral.isNotEmpty())
        chord.numeral = MusicTheory::numeralFor (chord, key).numeral;
}

void transposeChord (Chord& chord, int semitones, bool flats)
{
    const bool rest = chord.isRest();
    chord.root = movedNote (chord.root, semitones, flats);
    chord.bass = movedNote (chord.bass, semitones, flats);
    chord.upperRoot = movedNote (chord.upperRoot, semitones, flats);
    chord.melodyNote = movedNote (chord.melodyNote, semitones, flats);
    // A rest has no chord name to rebuild.
    if (! rest)
        chord.display = chordName (chord);
    chord.voicing = transposeVoicing (std::move (chord.voicing), semitones);
}

// How many sharps the key on pitch class `pc` has when its tonic is spelled
// with sharps: the major tonic's (or the relative major's) steps round the
// circle of fifths from C.
int sharpsInSignature (int pc, const juce::String& mode)
{
    constexpr int kFifth = 7, kRelativeMajor = 3;
    const int majorTonic = mode == "major" ? pc : pc + kRelativeMajor;
    return (((majorTonic * kFifth) % kOctave) + kOctave) % kOctave;
}

KeyInfo transposedKey (const KeyInfo& key, int semitones, bool flats)
{
    const int pc = (((MusicTheory::noteIndex (key.root) + semitones) % kOctave) + kOctave) % kOctave;
    KeyInfo moved = key;
    // Each key change is spelled as its own key prefers: first in the new
    // key's spelling, then as that key is written (C# minor down a fifth is
    // F# minor, even in F major).
    moved.root = MusicTheory::noteNameForPc (pc, flats);
    bool ownFlats = MusicTheory::keyUsesFlats (moved);
    // No one writes a key past seven sharps (D#, G# or A# major): those take their flat names.
    constexpr int kMostSharps = 7;
    if (! ownFlats && sharpsInSignature (pc, moved.mode) > kMostSharps)
        ownFlats = true;
    moved.root = MusicTheory::noteNameForPc (pc, ownFlats);
    return moved;
}
} // namespace

int transpositionInterval (const juce::String& fromRoot, const juce::String& toRoot)
{
    int d = MusicTheory::noteIndex (toRoot) - MusicTheory::noteIndex (fromRoot);
    while (d > 6)
        d -= kOctave;
    while (d < -5)
        d += kOctave;
    return d;
}

std::vector<int> transposeVoicing (std::vector<int> voicing, int semitones)
{
    if (voicing.empty())
        return voicing;

    for (auto& note : voicing)
        note += semitones;

    const auto [lowest, highest] = std::minmax_element (voicing.begin(), voicing.end());
    int shift = 0;
    if (*highest > kHighestNote)
        shift = -kOctave * ((*highest - kHighestNote + kOctave - 1) / kOctave);
    else if (*lowest < kLowestNote)
        shift = kOctave * ((kLowestNote - *lowest + kOctave - 1) / kOctave);

    for (auto& note : voicing)
    {
        note += shift;
        while (note > kHighestNote)
            note -= kOctave;
        while (note < kLowestNote)
            note += kOctave;
    }
    return voicing;
}

void transposeProgression (AppState& state, const KeyInfo& key)
{
    if (state.progression.empty())
    {
        state.setKeyOverride (key);
        return;
    }

    const auto from = state.effectiveKeyAfterIndex (-1);
    const int semitones = transpositionInterval (from.root, key.root);

    // One step back restores the progression and the key as they were before the transposition.
    state.pushUndoSnapshot();

    // The same tonic in another mode moves nothing: only the numerals change.
    if (semitones != 0)
    {
        const bool flats = MusicTheory::keyUsesFlats (key);
        for (auto& chord : state.progression)
            transposeChord (chord, semitones, flats);
        for (auto& change : state.keyChanges)
            change.key = transposedKey (change.key, semitones, flats);
    }

    state.setKeyOverrideWithLastEdit (key);

    // A stored numeral reads as the strip shows it: against the key in force
    // at its chord, which a key change may have replaced.
    const auto keys = state.keysInForce();
    for (size_t i = 0; i < state.progression.size(); ++i)
        rereadNumeral (state.progression[i], keys[i]);
}

void chooseStartingKey (AppState& state, const KeyInfo& key, juce::Component& dialogOwner)
{
    const auto current = state.effectiveKeyAfterIndex (-1);
    const bool differs = key.root != current.root || key.mode != current.mode;

    if (! differs || state.progression.empty())
    {
        state.setKeyOverride (key);
        return;
    }

    SorvaneDialogOverlay::show (&dialogOwner, "Set Key or Transpose",
                                "Do you want to set the key for the start of the progression, or transpose the entire progression to the new key?",
                                { { "Cancel", false, false }, { "Transpose", false, false }, { "Set Key", true, false } },
                                [owner = juce::Component::SafePointer<juce::Component> (&dialogOwner), &state, key] (int result)
                                {
                                    if (owner == nullptr)
                                        return;
                                    // The answer may come after other edits: both re-read the document now.
                                    if (result == kSetKeyAnswer)
                                        state.setKeyOverride (key);
                                    else if (result == kTransposeAnswer)
                                        transposeProgression (state, key);
                                });
}

//== The KEY chip =============================================================

void ToolbarComponent::showKeyPicker()
{
    auto popup = std::make_unique<KeyChangePopup> (startingKey(), true);
    const juce::Component::SafePointer<ToolbarComponent> toolbar (this);
    popup->onKeySelected = [toolbar] (const KeyInfo& key)
    {
        if (toolbar != nullptr)
            chooseStartingKey (toolbar->state, key, *toolbar);
    };
    popup->onReset = [toolbar]
    {
        if (toolbar != nullptr)
            toolbar->state.setKeyOverride (std::nullopt);
    };
    showScaledCallOut (std::move (popup), keyChip);
}

} // namespace sorvane
