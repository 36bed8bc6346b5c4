#pragma once

// What the chord model reads: the notes of a run in slices (eighth notes)
// from its first bar line, the bars they fall in, the key in force per bar,
// and the settings of Detect Chords that act on the reading.

#include <vector>

namespace sorvane::chordmodel
{

/** One note, its times in slices (eighth notes) from the run's first bar line. */
struct ModelNote
{
    int pitch = 60;
    double start = 0.0;
    double end = 0.0;
};

/** The bars of a run, in slices. */
struct BarLayout
{
    int sliceCount = 0;
    int barSlices = 8;
    int beatSlices = 2;
    std::vector<int> strongPositions; // inside the bar: where a group of beats starts
    int pickupSlice = -1;             // where music first sounds, when inside a bar; -1 on a bar line
};

/** A key: its tonic's pitch class and mode. */
struct KeyAt
{
    int tonic = 0;
    bool major = true;
};

/** Everything one reading takes. */
struct ModelInput
{
    std::vector<ModelNote> notes;
    BarLayout layout;
    std::vector<KeyAt> barKeys;   // per bar; the last one holds past the end
    int precision = 1;            // 0 Broad, 1 Balanced, 2 Detailed
    int minSlices = 1;            // the shortest chord, in slices
    double originQuarters = 0.0;  // where slice 0 lies in the source, in quarter notes
};

/** 1 on a downbeat, 0.75 where a group of beats starts, 0.5 on another beat, 0.25 off the beat. */
float metricStrength (double slice, const BarLayout& layout) noexcept;

/** The key in force at a slice. */
KeyAt keyAt (const ModelInput& input, int slice) noexcept;

} // namespace sorvane::chordmodel
