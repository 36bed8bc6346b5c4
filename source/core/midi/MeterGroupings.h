#pragma once

// The meters the meter menu offers, the beat groupings of each meter and the
// length of a bar. Pure data: the segmentation's bar model and the menus read
// the same tables.

#include "core/document/PatternRecords.h"

#include <array>
#include <vector>

namespace sorvane
{

struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;
};

/** Where a file's meter changes: a bar line, in the file's ticks, from which
    the bars are `meter` long. */
struct MeterChange
{
    double tick = 0.0;
    TimeSignature meter;
};

/** The length of a bar of numerator/denominator in quarter notes, the
    beats every duration is counted in (3 in 3/4, 1.5 in 3/8). A numerator or
    denominator below 1 counts as 1. */
double quarterNotesPerBar (int numerator, int denominator) noexcept;

/** The meters of the meter menu, in menu order. */
inline constexpr std::array<TimeSignature, 14> kTimeSigChoices { {
    { 2, 2 }, { 2, 4 }, { 3, 4 }, { 4, 4 }, { 5, 4 }, { 6, 4 }, { 7, 4 },
    { 3, 8 }, { 4, 8 }, { 5, 8 }, { 6, 8 }, { 7, 8 }, { 9, 8 }, { 12, 8 },
} };

namespace MeterGroupings
{
    /** The groupings offered for a meter, in menu order; the first is the
        meter's default. Never empty: a meter without a table entry gets one
        group as long as its numerator (1 when the numerator is below 2). */
    std::vector<TimeSigGrouping> optionsFor (int numerator, int denominator);

    /** The grouping that applies when none was chosen. */
    TimeSigGrouping defaultFor (int numerator, int denominator);
} // namespace MeterGroupings

} // namespace sorvane
