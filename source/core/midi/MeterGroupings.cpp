/*
 * Computes bar lengths and looks up the beat groupings a meter offers. optionsFor scans a static
 * table, built on first use, and returns a copy of the matching row's groupings, or else one group
 * spanning the whole bar; defaultFor takes the first of those.
 */
#include "core/midi/MeterGroupings.h"

#include <algorithm>
#include <initializer_list>

namespace sorvane
{
double quarterNotesPerBar (int numerator, int denominator) noexcept
{
    // Numerator times four over denominator, each clamped to at least 1: 6/8 gives 6 * 4 / 8 = 3
    // quarter notes, and 0/0 gives 4.
    return std::max (numerator, 1) * 4.0 / std::max (denominator, 1);
}
} // namespace sorvane

namespace sorvane::MeterGroupings
{
namespace
{
    TimeSigGrouping makeGrouping (std::initializer_list<int> lengths)
    {
        auto grouping = TimeSigGrouping::unset();
        // Each length fills the next slot and advances count; the longest list in the table has
        // four lengths.
        for (const int length : lengths)
            grouping.groups[grouping.count++] = length;
        return grouping;
    }

    struct MeterOptions
    {
        int numerator, denominator;
        std::vector<TimeSigGrouping> options;
    };

    const std::vector<MeterOptions>& table()
    {
        // Only the odd and compound meters have more than one sensible grouping.
        static const std::vector<MeterOptions> rows {
            { 5, 4, { makeGrouping ({ 3, 2 }), makeGrouping ({ 2, 3 }) } },
            { 6, 4, { makeGrouping ({ 3, 3 }) } },
            { 7, 4, { makeGrouping ({ 4, 3 }), makeGrouping ({ 3, 4 }) } },
            { 5, 8, { makeGrouping ({ 2, 3 }), makeGrouping ({ 3, 2 }) } },
            { 6, 8, { makeGrouping ({ 3, 3 }) } },
            { 7, 8, { makeGrouping ({ 2, 2, 3 }), makeGrouping ({ 3, 2, 2 }), makeGrouping ({ 2, 3, 2 }) } },
            { 9, 8, { makeGrouping ({ 3, 3, 3 }), makeGrouping ({ 2, 2, 2, 3 }) } },
            { 12, 8, { makeGrouping ({ 3, 3, 3, 3 }) } },
        };
        return rows;
    }
} // namespace

std::vector<TimeSigGrouping> optionsFor (int numerator, int denominator)
{
    for (const auto& row : table())
        if (row.numerator == numerator && row.denominator == denominator)
            return row.options;

    // For a meter without a row, such as 4/4, this gives one group of 4; a numerator of 0 or below
    // gives one group of 1.
    return { makeGrouping ({ std::max (1, numerator) }) };
}

TimeSigGrouping defaultFor (int numerator, int denominator)
{
    // front() always has an element to return, since every table row lists at least one grouping
    // and the fallback lists exactly one.
    return optionsFor (numerator, denominator).front();
}

} // namespace sorvane::MeterGroupings
