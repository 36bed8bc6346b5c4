/*
 * Checks the meter helpers: the groupings offered for each meter with the default first, a bar's
 * length in quarter notes with out-of-range parts clamped, and the fixed menu of time signatures.
 * Each grouping is turned into text by `lengths` so that a whole list of options can be compared
 * in one step.
 */
#include "core/midi/MeterGroupings.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
// Joins the first `count` group lengths with "+", so groups 2, 2, 3 with a count of 3 give
// "2+2+3"; any entries past `count` are ignored.
std::string lengths (const TimeSigGrouping& grouping)
{
    std::string text;
    for (int i = 0; i < grouping.count; ++i)
        text += (i > 0 ? "+" : "") + std::to_string (grouping.groups[i]);
    return text;
}

TEST (MeterGroupings, OptionsPerMeterWithTheDefaultFirst)
{
    struct Case
    {
        int numerator, denominator;
        std::vector<std::string> expected;
    };
    // The first expected option is also what defaultFor must return. 0/4 falls back to a single
    // group of 1, and a meter with no listed options gets one group of its whole numerator.
    const Case cases[] = {
        { 5, 4, { "3+2", "2+3" } },
        { 6, 4, { "3+3" } },
        { 7, 4, { "4+3", "3+4" } },
        { 5, 8, { "2+3", "3+2" } },
        { 6, 8, { "3+3" } },
        { 7, 8, { "2+2+3", "3+2+2", "2+3+2" } },
        { 9, 8, { "3+3+3", "2+2+2+3" } },
        { 12, 8, { "3+3+3+3" } },
        { 4, 4, { "4" } },
        { 2, 2, { "2" } },
        { 1, 4, { "1" } },
        { 0, 4, { "1" } },
        { 11, 8, { "11" } },
        { 7, 16, { "7" } }, // only the listed denominators have options
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.numerator) + "/" + std::to_string (c.denominator));
        std::vector<std::string> options;
        for (const auto& option : MeterGroupings::optionsFor (c.numerator, c.denominator))
            options.push_back (lengths (option));
        EXPECT_EQ (options, c.expected);
        EXPECT_EQ (lengths (MeterGroupings::defaultFor (c.numerator, c.denominator)), c.expected.front());
    }
}

TEST (MeterGroupings, QuarterNotesPerBar)
{
    struct Case
    {
        int numerator, denominator;
        double quarters;
    };
    // A bar is numerator × 4 / denominator quarters, so 3/8 gives 3 × 4 / 8 = 1.5. With the
    // denominator clamped to 1, 4/0 gives 4 × 4 / 1 = 16, and 0/0 gives 1 × 4 / 1 = 4.
    const Case cases[] = {
        { 4, 4, 4.0 }, { 3, 4, 3.0 }, { 2, 2, 4.0 }, { 6, 8, 3.0 }, { 3, 8, 1.5 }, { 7, 16, 1.75 },
        // A numerator or denominator below 1 counts as 1, so a bar never has no length.
        { 0, 4, 1.0 }, { -3, 4, 1.0 }, { 4, 0, 16.0 }, { 0, 0, 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.numerator) + "/" + std::to_string (c.denominator));
        EXPECT_DOUBLE_EQ (quarterNotesPerBar (c.numerator, c.denominator), c.quarters);
    }
}

TEST (MeterGroupings, MenuMeters)
{
    // Indexes 0, 9 and 13 pin the menu's first, tenth and last meters, so inserting or reordering
    // menu entries fails here.
    ASSERT_EQ (kTimeSigChoices.size(), 14u);
    EXPECT_EQ (kTimeSigChoices[0].numerator, 2);
    EXPECT_EQ (kTimeSigChoices[0].denominator, 2);
    EXPECT_EQ (kTimeSigChoices[9].numerator, 5); // item 10 of the menu is 5/8
    EXPECT_EQ (kTimeSigChoices[9].denominator, 8);
    EXPECT_EQ (kTimeSigChoices[13].numerator, 12);
    EXPECT_EQ (kTimeSigChoices[13].denominator, 8);
}

} // namespace
} // namespace sorvane
