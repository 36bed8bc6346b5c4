#pragma once

// Where the music's own bars fall in a file whose bar lines may not be the
// music's: a tune that starts with an upbeat written as if it were a whole
// first bar puts every bar line of the file an upbeat early.

#include "core/midi/MidiImportReading.h"

#include <vector>

namespace sorvane
{

/** How many quarter notes after the file's bar lines the music's bars start,
    in eighths: 0 when the file's bars are the music's, or when the file
    shows its own upbeat (its first note falls inside a bar). Read from where
    the bass changes pitch (a new harmony), where long notes start and where
    the last harmony begins, as a musician hears the downbeats; another
    phase is proposed only when it holds clearly more of them than the
    file's, and only when what comes before it is a single line (an upbeat:
    the band enters on the downbeat). Drum notes take no part. */
double musicBarOffsetQuarters (const std::vector<ImportedNote>& notes, int ticksPerQuarter, TimeSignature meter,
                               double barOriginTick);

} // namespace sorvane
