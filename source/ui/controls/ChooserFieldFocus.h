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
    chooser, and Return on a typed path to a file chooses that file, as
    Return on a name does. Message thread only. */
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

    /** Makes Return on a path that names a file ("/music/tune.mid") in
        `field` choose the file at once: JUCE's browser only goes to its
        folder and leaves the name in the field for a second Return. A path
        to a folder still goes there. Wraps the field's own Return once,
        however often it is called. */
    static void chooseTypedPathOnReturn (juce::TextEditor& field);

private:
    void timerCallback() override;

    int tries = 0;
};

} // namespace sorvane
