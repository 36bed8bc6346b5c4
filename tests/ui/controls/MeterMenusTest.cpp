/*
 * Checks the meter and grouping menus as built menus, flattened into rows, together with the
 * functions that turn a menu result back into a meter or a grouping. The meter menu is a fixed
 * table of fourteen meters with ids 1 to 14 in table order. The grouping menu lists the options
 * for one meter with ids starting at 1. A result of 0, -1 or any id past the list maps to no
 * value.
 */
#include "ui/controls/MeterMenus.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace sorvane
{
namespace
{

// Builds a grouping by starting from unset and appending each length in turn, raising count by one
// for each.
TimeSigGrouping grouping (std::initializer_list<int> lengths)
{
    auto g = TimeSigGrouping::unset();
    for (const int length : lengths)
        g.groups[g.count++] = length;
    return g;
}

// One flattened menu item, keeping only the fields these tests compare.
struct Row
{
    juce::String text;
    int id = 0;
    bool ticked = false;
    bool separator = false;
    bool breakAfter = false;
};

std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.text, item.itemID, item.isTicked, item.isSeparator, item.shouldBreakAfter });
        // Every item that is not a separator must also be enabled; this is checked for each menu
        // flattened here.
        EXPECT_TRUE (item.isSeparator || item.isEnabled) << item.text;
    }
    return rows;
}

TEST (MeterMenus, GroupingLabelJoinsTheUsedLengths)
{
    struct Case { TimeSigGrouping grouping; const char* expected; };
    // A grouping whose count is -1 shows nothing, even when lengths are stored in its slots.
    const Case cases[] = {
        { grouping ({ 2, 2, 3 }), "2+2+3" },
        { grouping ({ 4 }), "4" },
        { grouping ({ 3, 3, 3, 3 }), "3+3+3+3" },
        { TimeSigGrouping::unset(), "" },          // no grouping chosen: nothing to show
        { TimeSigGrouping { { 3, 2, 0, 0 }, -1 }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (groupingLabel (c.grouping), c.expected);
    }
}

TEST (MeterMenus, MeterMenuListsTheFourteenMetersInTwoColumns)
{
    const auto rows = rowsOf (timeSigMenu (5, 8));
    // The empty string is the separator's row, which leaves 2/2 alone above it.
    const char* expected[] = { "2/2", "", "2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "3/8", "4/8", "5/8", "6/8", "7/8", "9/8", "12/8" };
    ASSERT_EQ (rows.size(), std::size (expected));

    int id = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (expected[i]);
        EXPECT_EQ (rows[i].text, expected[i]);
        EXPECT_EQ (rows[i].separator, i == 1); // the /4 meters after a separator
        EXPECT_EQ (rows[i].breakAfter, rows[i].text == "7/4"); // the /8 meters in a second column
        if (! rows[i].separator)
        {
            // Ids skip the separator and run from 1 to 14 across both columns, so 5/8 is the tenth
            // meter.
            EXPECT_EQ (rows[i].id, ++id);
        }
        EXPECT_EQ (rows[i].ticked, rows[i].text == "5/8"); // id 10
    }
}

TEST (MeterMenus, MeterMenuTicksOnlyAMeterOfTheTable)
{
    struct Case { int num, den; int tickedId; };
    // Meters missing from the table, such as 11/8, 4/2 or 0/0, leave every item unticked, which is
    // shown as a tickedId of 0.
    const Case cases[] = { { 5, 8, 10 }, { 2, 2, 1 }, { 12, 8, 14 }, { 4, 4, 4 }, { 11, 8, 0 }, { 4, 2, 0 }, { 0, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.num) + "/" + juce::String (c.den));
        // Stays 0 while nothing is ticked, takes the first ticked id it meets, and becomes -1 if a
        // second ticked row turns up.
        int ticked = 0;
        for (const auto& row : rowsOf (timeSigMenu (c.num, c.den)))
            if (row.ticked)
                ticked = ticked == 0 ? row.id : -1; // -1: more than one
        EXPECT_EQ (ticked, c.tickedId);
    }
}

TEST (MeterMenus, MeterMenuResultsStandForTheirTableEntry)
{
    struct Case { int result; bool chosen; int num, den; };
    // 0 and -1 lie outside the ids, and 15 is one past the last id, 14.
    const Case cases[] = { { 1, true, 2, 2 }, { 10, true, 5, 8 }, { 14, true, 12, 8 }, { 0, false, 0, 0 }, { 15, false, 0, 0 }, { -1, false, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        const auto meter = timeSigForMenuResult (c.result);
        ASSERT_EQ (meter.has_value(), c.chosen);
        if (meter)
        {
            EXPECT_EQ (meter->numerator, c.num);
            EXPECT_EQ (meter->denominator, c.den);
        }
    }
}

TEST (MeterMenus, GroupingMenuOffersTheMetersGroupingsWithTheCurrentOneTicked)
{
    // A tickedId of 0 means no row is ticked. An unset grouping ticks the first option, and a
    // stored grouping ticks only an option with the same lengths and count, which is why 3+3 ticks
    // nothing for 9/8.
    struct Case { const char* label; int num, den; TimeSigGrouping current; std::vector<const char*> items; int tickedId; };
    const Case cases[] = {
        { "7/8, none chosen: the default", 7, 8, TimeSigGrouping::unset(), { "2+2+3", "3+2+2", "2+3+2" }, 1 },
        { "7/8, chosen", 7, 8, grouping ({ 3, 2, 2 }), { "2+2+3", "3+2+2", "2+3+2" }, 2 },
        { "stored grouping of another meter", 7, 8, grouping ({ 3, 3 }), { "2+2+3", "3+2+2", "2+3+2" }, 0 },
        { "same lengths, fewer groups", 9, 8, grouping ({ 3, 3 }), { "3+3+3", "2+2+2+3" }, 0 },
        { "4/4", 4, 4, TimeSigGrouping::unset(), { "4" }, 1 },
        { "2/2", 2, 2, TimeSigGrouping::unset(), { "2" }, 1 },
        { "numerator 1", 1, 4, TimeSigGrouping::unset(), { "1" }, 1 },
        { "numerator 0", 0, 4, TimeSigGrouping::unset(), { "1" }, 1 },
        { "5/4", 5, 4, grouping ({ 2, 3 }), { "3+2", "2+3" }, 2 },
        { "12/8", 12, 8, TimeSigGrouping::unset(), { "3+3+3+3" }, 1 },
        { "another denominator", 5, 16, TimeSigGrouping::unset(), { "5" }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto rows = rowsOf (groupingMenu (c.num, c.den, c.current));
        ASSERT_EQ (rows.size(), c.items.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i].text, c.items[i]);
            EXPECT_EQ (rows[i].id, static_cast<int> (i) + 1);
            EXPECT_EQ (rows[i].ticked, rows[i].id == c.tickedId);
        }
    }
}

TEST (MeterMenus, GroupingMenuResultsStandForTheirOption)
{
    // Result 2 for 7/8 is the second option, 3+2+2, with the unused fourth slot left at 0.
    const auto chosen = groupingForMenuResult (7, 8, 2);
    ASSERT_TRUE (chosen.has_value());
    EXPECT_EQ (chosen->count, 3);
    EXPECT_EQ (chosen->groups[0], 3);
    EXPECT_EQ (chosen->groups[1], 2);
    EXPECT_EQ (chosen->groups[2], 2);
    EXPECT_EQ (chosen->groups[3], 0);

    for (const int result : { 0, 4, -1 })
        EXPECT_FALSE (groupingForMenuResult (7, 8, result).has_value()) << result;
    // 4/4 offers a single option, 4, so result 2 is out of range.
    EXPECT_FALSE (groupingForMenuResult (4, 4, 2).has_value());
    EXPECT_EQ (groupingForMenuResult (4, 4, 1)->groups[0], 4);
}

} // namespace
} // namespace sorvane
