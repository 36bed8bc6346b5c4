#pragma once

// Pressing a dialog's button as the user does: a click on the button, then
// the message loop until the dialog is gone and what it posted has run.

#include "ui/support/FakeMouse.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace sorvane::test
{

/** Clicks button `index` of the newest dialog with `mouse`; fails the test
    when there is no such dialog or button, or the button is disabled. */
inline void clickNewestDialogButton (FakeMouse& mouse, int index)
{
    auto* dialog = newestDialog();
    ASSERT_NE (dialog, nullptr);
    auto* button = dialog->getButton (index);
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->isEnabled());
    const juce::Component::SafePointer<SorvaneDialogOverlay> gone (dialog);
    mouse.click (*button, button->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return gone == nullptr; }));
    runMessageLoopFor (5);
}

} // namespace sorvane::test
