/*
 * Shows a real popup menu on a test window and feeds letters to its modal window through
 * highlightMenuItemByTyping. It then presses Return or Escape on that window and waits for the
 * menu's callback to report the chosen id.
 */
#include "ui/controls/MenuTypeAhead.h"

#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

TEST (MenuTypeAhead, aLetterHighlightsTheNextItemStartingWithItAndReturnPicksIt)
{
    test::TestWindow window (800, 600);
    const test::OnDesktop onDesktop (window);

    struct Case { const char* typed; int chosen; };
    // Repeating a letter moves on to the next enabled item starting with it and wraps round, so s,
    // ss and sss give Scale UI, Sound and Scale UI again. x matches nothing, so the menu is
    // escaped and reports 0.
    const Case cases[] = { { "e", 2 }, { "s", 3 }, { "ss", 4 }, { "sss", 3 }, { "x", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        juce::PopupMenu menu;
        menu.addItem (1, "Import MIDI");
        menu.addItem (2, "Export MIDI");
        menu.addSeparator();
        menu.addItem (3, "Scale UI");
        menu.addItem (4, "Sound");
        menu.addItem (5, "Greyed", false);
        // Stays -1 until the asynchronous callback runs, so the wait below can tell a dismissal,
        // reported as 0, from no report at all.
        int result = -1;
        menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (&window).withTargetScreenArea ({ 100, 100, 10, 10 }),
                            [&] (int r) { result = r; });
        auto* modal = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (modal, nullptr);

        for (const auto ch : juce::String (c.typed))
            EXPECT_EQ (highlightMenuItemByTyping (*modal, juce::KeyPress (ch, {}, ch)), c.chosen != 0);
        EXPECT_FALSE (highlightMenuItemByTyping (*modal, juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_FALSE (highlightMenuItemByTyping (*modal, juce::KeyPress ('g', {}, 'g'))) << "a greyed item is not chosen";

        modal->keyPressed (juce::KeyPress (c.chosen != 0 ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return result >= 0; }));
        EXPECT_EQ (result, c.chosen);
    }
}

} // namespace
} // namespace sorvane
