/*
 * Checks that a text field's FocusCaret, found among its descendants, blinks and shows only while
 * that field holds the keyboard focus, and that it stops and hides once the focus moves to another
 * field.
 */
#include "ui/look/FocusCaret.h"

#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

// A depth-first search of c's descendants that returns the first FocusCaret it finds, or null.
FocusCaret* caretOf (juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (auto* caret = dynamic_cast<FocusCaret*> (child))
            return caret;
        if (auto* found = caretOf (*child))
            return found;
    }
    return nullptr;
}

TEST (FocusCaretTest, ATextFieldsCaretBlinksOnlyWhileTheFieldHasTheFocus)
{
    test::TestWindow window (400, 100);
    auto& field = window.add (std::make_unique<juce::TextEditor>(), { 10, 10, 200, 30 });
    auto& other = window.add (std::make_unique<juce::TextEditor>(), { 10, 50, 200, 30 });
    const test::OnDesktop onDesktop (window);

    field.setText ("120"); // places the caret
    auto* caret = caretOf (field);
    ASSERT_NE (caret, nullptr); // the look-and-feel's
    EXPECT_FALSE (caret->isBlinking());
    EXPECT_FALSE (caret->isVisible());

    ASSERT_TRUE (test::focusOn (field));
    EXPECT_TRUE (caret->isBlinking());
    EXPECT_TRUE (caret->isVisible());

    field.insertTextAtCaret ("4");
    EXPECT_TRUE (caret->isBlinking());
    EXPECT_TRUE (caret->isVisible()); // a moved caret shows at once

    ASSERT_TRUE (test::focusOn (other));
    ASSERT_FALSE (field.hasKeyboardFocus (false));
    EXPECT_FALSE (caret->isBlinking());
    EXPECT_FALSE (caret->isVisible());
    // The other field's caret starts blinking as soon as that field takes the focus.
    EXPECT_TRUE (caretOf (other)->isBlinking());
}

} // namespace
} // namespace sorvane
