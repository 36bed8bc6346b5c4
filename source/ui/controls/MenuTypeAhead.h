#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** Type-ahead in an open pop-up menu, which JUCE's menus lack: a letter
    highlights the next item whose text starts with it (again and again
    through the items that do), so Return then picks it. `menuWindow` is
    the open menu's window (the modal component while it shows); returns
    false when the key is no letter or digit, or `menuWindow` holds no item
    starting with it. Message thread only. */
bool highlightMenuItemByTyping (juce::Component& menuWindow, const juce::KeyPress& key);

} // namespace sorvane
