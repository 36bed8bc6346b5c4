#pragma once

// What the KEY chip's key picker does to the document: set the key the
// progression starts in, return to detection, or transpose everything into
// the chosen key. Message thread only.

#include "core/document/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The interval that moves the tonic `fromRoot` onto `toRoot` the short way:
    -5 (down a fourth) to +6 (up a tritone; a tritone always goes up). */
int transpositionInterval (const juce::String& fromRoot, const juce::String& toRoot);

/** A stored voicing moved by `semitones`; notes that would leave the MIDI
    range take the whole voicing back into 0..127 by octaves, keeping its
    shape (a voicing wider than the range is folded note by note). */
std::vector<int> transposeVoicing (std::vector<int> voicing, int semitones);

/** Transposes the progression from the key it starts in (the override, else
    the detected key) into `key`: roots, slash basses, upper roots and melody
    notes move by transpositionInterval and are spelled for `key`; names are
    rebuilt; stored voicings move with them; every key change moves by the
    same interval, spelled for its own key; stored numerals are re-read
    against the key in force at their chord. The same tonic in another mode
    only re-reads the numerals. Rests stay rests. Takes one undo snapshot
    first (when there are chords), makes `key` the override as part of that
    edit (an undo brings back the chords and the override of before, "auto"
    included) and posts; no toast. */
void transposeProgression (AppState& state, const KeyInfo& key);

/** A key chosen in the picker: when it differs (by its spelled root or its
    mode) from the key in force and there are chords, asks over the window of
    `dialogOwner` whether to set the key or transpose; otherwise sets it as
    the override at once. The question's answer is acted on only while
    `dialogOwner` exists. */
void chooseStartingKey (AppState& state, const KeyInfo& key, juce::Component& dialogOwner);

} // namespace sorvane
