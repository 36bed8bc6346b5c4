#pragma once

// Marked notes: which notes a musician hears as decoration of the harmony
// rather than part of it, from their context alone (how they are reached
// and left, how long they last, where they fall in the bar). The chord
// model weighs a note outside a chord less when it is marked.

#include "core/midi/model/ModelInput.h"

#include <cstdint>
#include <vector>

namespace sorvane::chordmodel
{

enum class NoteRole : std::uint8_t
{
    harmony,       // nothing marks it: it counts as heard harmony
    passing,       // reached and left by step in one direction
    neighbour,     // reached by step, left back to where it came from
    suspension,    // held over a beat, then resolving down by step
    appoggiatura,  // struck on a beat after a leap, resolving by step
    anticipation,  // a short note off the beat that the next note repeats
    pedal,         // held under (or over) two bars or more
};

struct NoteMark
{
    NoteRole role = NoteRole::harmony;
    double from = 0.0;   // where the decoration starts (a suspension's clash is struck on the beat)
};

/** A mark per note, in the order given. */
std::vector<NoteMark> markNotes (const std::vector<ModelNote>& notes, const BarLayout& layout);

} // namespace sorvane::chordmodel
