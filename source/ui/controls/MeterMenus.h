#pragma once

// The pop-up menus in which the Detect Chords and Create Pattern dialogs pick
// a meter and the grouping of its beats (2+2+3 for a 7/8 bar). The meters and
// groupings themselves are the core's (MeterGroupings.h).

#include "core/midi/MeterGroupings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace sorvane
{

/** Whether the meter num/den offers more than one grouping, so that a
    dialog shows a grouping chip for it. */
bool hasGroupingChoice (int num, int den);

/** The group lengths joined by "+" ("2+2+3"); empty for an unset grouping. */
juce::String groupingLabel (const TimeSigGrouping& grouping);

/** The meter menu: kTimeSigChoices in order (item id = index + 1), the /4
    meters after a separator and the /8 meters in a second column; (num, den)
    is ticked when it is in the table. */
juce::PopupMenu timeSigMenu (int num, int den);

/** The meter a result of timeSigMenu stands for; none for 0 (dismissed) or
    any id outside the table. */
std::optional<TimeSignature> timeSigForMenuResult (int result);

/** Shows timeSigMenu at `area` (in `target`'s coordinates) and returns at
    once; `onChosen (numerator, denominator)` is called later when the user
    picks a meter, and not at all when the menu is dismissed or `target` is
    gone by then. */
void showTimeSigMenu (juce::Component& target, juce::Rectangle<int> area, int num, int den,
                      std::function<void (int, int)> onChosen);

/** The grouping menu of the meter num/den: its options in order (item id =
    index + 1), the one equal to `current` ticked, or the meter's default when
    `current` is unset. */
juce::PopupMenu groupingMenu (int num, int den, const TimeSigGrouping& current);

/** The grouping a result of groupingMenu stands for; none for 0 (dismissed)
    or any id that is not one of the meter's options. */
std::optional<TimeSigGrouping> groupingForMenuResult (int num, int den, int result);

/** Shows groupingMenu at `area` and returns at once; `onChosen` is called
    later with the grouping the user picks, and not at all when the menu is
    dismissed or `target` is gone by then. */
void showGroupingMenu (juce::Component& target, juce::Rectangle<int> area, int num, int den,
                       const TimeSigGrouping& current, std::function<void (TimeSigGrouping)> onChosen);

} // namespace sorvane
