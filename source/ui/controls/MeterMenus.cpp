/*
 * Builds the meter and grouping pop-up menus from the core tables and maps a menu result back to
 * its value. Item ids are the table index plus one, so 0 (a dismissed menu) and any out-of-range
 * id map to nothing. The show functions open the menu asynchronously. They call back only when a
 * handler was given and the target component still exists.
 */
#include "ui/controls/MeterMenus.h"

namespace sorvane
{

namespace
{
bool sameGrouping (const TimeSigGrouping& a, const TimeSigGrouping& b)
{
    // Groupings with different counts differ outright. Beyond that, the loop compares at most the
    // first four entries, even when count is larger.
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count && i < 4; ++i)
        if (a.groups[i] != b.groups[i])
            return false;
    return true;
}

juce::PopupMenu::Options optionsAt (juce::Component& target, juce::Rectangle<int> area)
{
    // Anchors the menu to `area`, converted to screen coordinates, with `target` as its owning
    // component.
    return juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea (target.localAreaToGlobal (area));
}
} // namespace

bool hasGroupingChoice (int num, int den)
{
    return MeterGroupings::optionsFor (num, den).size() > 1;
}

juce::String groupingLabel (const TimeSigGrouping& grouping)
{
    juce::StringArray lengths;
    // The loop is capped at four groups, and a count of 0 gives an empty string. For example,
    // count 3 with groups 2, 2, 3 gives "2+2+3".
    for (int i = 0; i < juce::jmin (grouping.count, 4); ++i)
        lengths.add (juce::String (grouping.groups[i]));
    return lengths.joinIntoString ("+");
}

//== Meter ====================================================================

juce::PopupMenu timeSigMenu (int num, int den)
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < kTimeSigChoices.size(); ++i)
    {
        const auto& meter = kTimeSigChoices[i];
        // Breaks follow the table's order, placed where the denominator changes between
        // neighbouring entries. Leaving the /4 meters starts a new column; arriving at /4 from
        // another denominator adds a separator.
        if (i > 0 && kTimeSigChoices[i - 1].denominator != meter.denominator)
        {
            // The /4 meters follow a separator; the /8 meters form a second column.
            if (kTimeSigChoices[i - 1].denominator == 4)
                menu.addColumnBreak();
            else if (meter.denominator == 4)
                menu.addSeparator();
        }

        const bool ticked = meter.numerator == num && meter.denominator == den;
        // Id i + 1 keeps 0 free for a dismissed menu, so the first table entry gets id 1.
        menu.addItem (static_cast<int> (i) + 1, juce::String (meter.numerator) + "/" + juce::String (meter.denominator),
                      true, ticked);
    }
    return menu;
}

std::optional<TimeSignature> timeSigForMenuResult (int result)
{
    // Result 0 and any id past the table give none; result 1 gives table entry 0.
    if (result < 1 || result > static_cast<int> (kTimeSigChoices.size()))
        return std::nullopt;
    return kTimeSigChoices[static_cast<size_t> (result - 1)];
}

void showTimeSigMenu (juce::Component& target, juce::Rectangle<int> area, int num, int den,
                      std::function<void (int, int)> onChosen)
{
    timeSigMenu (num, den).showMenuAsync (optionsAt (target, area),
        [targetRef = juce::Component::SafePointer<juce::Component> (&target), onChosen = std::move (onChosen)] (int result)
        {
            // The SafePointer becomes null when the target is deleted while the menu is open, so a
            // gone owner is never called back.
            if (targetRef == nullptr || onChosen == nullptr)
                return;
            if (const auto meter = timeSigForMenuResult (result))
                onChosen (meter->numerator, meter->denominator);
        });
}

//== Grouping =================================================================

juce::PopupMenu groupingMenu (int num, int den, const TimeSigGrouping& current)
{
    const auto options = MeterGroupings::optionsFor (num, den);
    // An unset current ticks the first option. A set current that matches no option ticks nothing.
    // options must not be empty here, since front() is taken.
    const auto toTick = current.isSet() ? current : options.front();

    juce::PopupMenu menu;
    for (size_t i = 0; i < options.size(); ++i)
        menu.addItem (static_cast<int> (i) + 1, groupingLabel (options[i]), true, sameGrouping (options[i], toTick));
    return menu;
}

std::optional<TimeSigGrouping> groupingForMenuResult (int num, int den, int result)
{
    // The options are rebuilt from the num and den captured when the menu was shown. So the id is
    // resolved against the same list the menu was built from.
    const auto options = MeterGroupings::optionsFor (num, den);
    if (result < 1 || result > static_cast<int> (options.size()))
        return std::nullopt;
    return options[static_cast<size_t> (result - 1)];
}

void showGroupingMenu (juce::Component& target, juce::Rectangle<int> area, int num, int den,
                       const TimeSigGrouping& current, std::function<void (TimeSigGrouping)> onChosen)
{
    groupingMenu (num, den, current).showMenuAsync (optionsAt (target, area),
        [targetRef = juce::Component::SafePointer<juce::Component> (&target), onChosen = std::move (onChosen), num, den] (int result)
        {
            if (targetRef == nullptr || onChosen == nullptr)
                return;
            if (const auto grouping = groupingForMenuResult (num, den, result))
                onChosen (*grouping);
        });
}

} // namespace sorvane
