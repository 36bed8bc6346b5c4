#pragma once

// The runs behind the import dialogs: Detect Chords, re-analysis of the last
// import and Harmonize Melody. Each computes its whole result first and
// changes the document, the tempo, the key and the melody only once it has
// succeeded; a run that fails changes nothing and says so in a toast.
// Message thread only.

#include "core/midi/ImportComputations.h"
#include "engine/processor/PluginProcessor.h"

namespace sorvane
{

/** Toasts of the failed runs. */
inline constexpr const char* kNoChordsDetectedToast = "No chords detected";
inline constexpr const char* kNoMelodyFoundToast = "No melody found";

/** Reads the file again and detects its chords. On success sets the tempo
    and the key override, appends the chords (`append`) or replaces the
    progression (emptying the engine's melody), sets the meter and keeps the
    notes and settings as the processor's retained import, anchored on the
    first new chord. Fails, with "No chords detected", when the file cannot
    be read, has no usable resolution or gives no chords. */
bool runDetection (SorvaneAudioProcessor& processor, const DetectRunSettings& settings, bool append);

/** Whether the retained import can be analysed again: it has notes and a
    resolution, and its anchor chord is still in the progression. */
bool canReanalyze (const SorvaneAudioProcessor& processor);

/** Detects the retained notes again with the dialog's settings (its file
    and tempo are not used: re-analysis never reads the file or changes the
    tempo) and replaces the chords from the anchor on. Fails, with "No chords
    detected" and nothing changed, when no chords come out or the anchor
    chord is gone; does nothing at all when there is no retained import. */
bool runReanalysis (SorvaneAudioProcessor& processor, const DetectRunSettings& settings);

/** Reads the file again and harmonizes it. On success sets the tempo and
    the key override, then appends the placeholders after the progression
    (the melody follows the existing beats and joins the engine's melody) or
    replaces the progression and the melody ("Melody imported"). Fails, with
    "No melody found", as harmonizeMelody does. The melody sounds on
    channel 2. */
bool runHarmonize (SorvaneAudioProcessor& processor, const HarmonizeRunSettings& settings, bool append);

} // namespace sorvane
