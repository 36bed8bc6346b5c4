#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** Puts the keyboard focus in the file name field of JUCE's own file
    chooser (shown where the desktop has no dialog of its own), so a name
    can be typed at once. The field is made the dialog's first control as
    soon as it shows, so JUCE gives it the focus the moment the chooser's
    window takes the display's; a timer looks for it for a few seconds after
    the launch and stops once the field has the focus, or when no chooser of JUCE's shows (the desktop's own
    dialog runs apart and focuses itself). Escape in the field closes the
    chooser. Message thread only. */
class ChooserFieldFocus : private juce::Timer
{
public:
    ~ChooserFieldFocus() override;

    /** Call right after FileChooser::launchAsync. */
    void start();

    /** The file name field of the file browser inside `root`, or null. */
    static juce::TextEditor* fileFieldIn (juce::Component& root);

    /** Makes Escape in `field` close the file dialog it lies in, as its
        Cancel does: the field takes the key for itself otherwise, and the
        dialog's own Escape never hears it. */
    static void closeDialogOnEscape (juce::TextEditor& field);

private:
    void timerCallback() override;

    int tries = 0;
};

} // namespace sorvane
