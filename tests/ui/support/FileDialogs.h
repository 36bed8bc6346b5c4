#pragma once

// The file dialogs JUCE shows on the desktop (its own browser, where the
// desktop offers no native one), found the way a user sees them: by title.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane::test
{

/** The open file dialog with this title; null when none is open. */
inline juce::FileChooserDialogBox* openFileDialog (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            if (box->getName() == title)
                return box;
    return nullptr;
}

/** The file browser inside a dialog; null when it has none. */
inline juce::FileBrowserComponent* browserIn (juce::Component& c)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&c))
        return browser;
    for (auto* child : c.getChildren())
        if (auto* browser = browserIn (*child))
            return browser;
    return nullptr;
}

} // namespace sorvane::test
