#pragma once

// The progression written as a MIDI file as the export settings say, for
// the export and for a drag out of the window: onto a host's track, or into
// any application that takes files.

#include "core/document/AppState.h"
#include "engine/midifile/MidiExport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** Writes the document's progression to `file` as a Standard MIDI File:
    voiced as playback voices it, at `tempo`, in the document's meter (4/4
    when it has none), with `pattern` when one is given and with the melody
    when the document's export option asks for it and there is one, and with
    the key signature and key changes of the keys in force. False when the
    progression is empty or the file could not be written; an old file is
    then left as it was, and `whyNot`, when given, says why. */
bool writeProgressionFile (const AppState& state, const juce::File& file, float tempo, const CapturedPattern* pattern,
                           MidiExport::Failure* whyNot = nullptr);

/** What the window says when writing `file` failed: "Couldn't save MIDI: "
    and why, with the folder to look at or choose again. */
juce::String exportFailedNotice (const juce::File& file, MidiExport::Failure why);

/** Writes the progression as a Standard MIDI File into the temporary folder
    for a drag-out: "Sorvane_drag.mid", or while that exists the first free
    "Sorvane_drag2.mid", "Sorvane_drag3.mid", ... (earlier files are left for
    the applications they were dropped on), by writeProgressionFile. Returns
    the file, or a default File when the progression is empty or the file
    could not be written. */
juce::File writeDragOutFile (const AppState& state, float tempo, const CapturedPattern* pattern);

/** Hands `file` to the platform as a file drag from `source`, through the
    nearest enclosing juce::DragAndDropContainer (the editor); the file may be
    moved by the receiver. Nothing happens without a container. On X11 the
    drag starts asynchronously. */
void startExternalFileDrag (const juce::File& file, juce::Component& source);

} // namespace sorvane
