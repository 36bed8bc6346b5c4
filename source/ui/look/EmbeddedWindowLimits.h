#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The size limits of a plug-in editor's native window as a host that embeds
    it can read them. A host that puts an X11 window inside its own (suil's
    X11-in-GTK wrappers, which Ardour and jalv use for LV2 editors) lets its
    window shrink to the smallest size in the window's size hints; without
    them it keeps the size the editor opened at as its smallest. JUCE's
    wrappers write no limits there. Message thread. */
namespace EmbeddedWindowLimits
{
    /** Writes `smallest` and `largest` (in the peer's component's pixels)
        into the size hints of the peer's native window, beside its current
        size. Returns whether it did; false where the platform has no such
        hints or the peer no window. */
    bool set (juce::ComponentPeer& peer, juce::Point<int> smallest, juce::Point<int> largest);
} // namespace EmbeddedWindowLimits

} // namespace sorvane
