// X11: the limits go into the window's WM_NORMAL_HINTS, through JUCE's own
// connection to the display and its Xlib functions. Compiled alone: it needs
// the X headers, whose macros no other file should see.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/look/EmbeddedWindowLimits.h"

namespace sorvane::EmbeddedWindowLimits
{

#if JUCE_LINUX || JUCE_BSD

bool set (juce::ComponentPeer& peer, juce::Point<int> smallest, juce::Point<int> largest)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
    if (display == nullptr || window == 0)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    auto* hints = x11->xAllocSizeHints();
    if (hints == nullptr)
        return false;

    // The hints are one property: JUCE's position and size stay in it.
    const double factor = peer.getPlatformScaleFactor();
    const auto physical = [factor] (int pixels) { return juce::jmax (1, juce::roundToInt (pixels * factor)); };
    const auto bounds = peer.getBounds();
    hints->flags = USPosition | USSize | PMinSize | PMaxSize;
    hints->x = physical (bounds.getX());
    hints->y = physical (bounds.getY());
    hints->width = physical (bounds.getWidth());
    hints->height = physical (bounds.getHeight());
    hints->min_width = physical (smallest.x);
    hints->min_height = physical (smallest.y);
    hints->max_width = juce::jmax (hints->min_width, physical (largest.x));
    hints->max_height = juce::jmax (hints->min_height, physical (largest.y));

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11->xSetWMNormalHints (display, window, hints);
        // A host reads them through its own connection, maybe at once.
        x11->xFlush (display);
    }
    x11->xFree (hints);
    return true;
}

#else

bool set (juce::ComponentPeer&, juce::Point<int>, juce::Point<int>)
{
    return false;
}

#endif

} // namespace sorvane::EmbeddedWindowLimits
