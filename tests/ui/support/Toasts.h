#pragma once

// Notices read as the user was told them: from the overlay's record of what
// it has shown, since the pill itself goes after a moment (sooner than a
// loaded machine gets round to looking).

#include "ui/controls/ToastOverlay.h"

namespace sorvane::test
{

/** The last notice the overlay has shown, gone from the screen or not;
    empty when it has shown none. */
inline juce::String lastToast (const ToastOverlay& toast)
{
    const auto& shown = toast.getShownTexts();
    return shown.isEmpty() ? juce::String() : shown[shown.size() - 1];
}

/** Whether the overlay has shown `notice`. */
inline bool hasShown (const ToastOverlay& toast, const juce::String& notice)
{
    return toast.getShownTexts().contains (notice);
}

} // namespace sorvane::test
