#pragma once

// Puts a component on the desktop of the virtual display the UI tests run on,
// for the few tests that need a real window: call-out boxes and anything else
// that takes the keyboard focus.
//
// A bare X server has no window manager, so some atoms JUCE sets on a new
// window do not exist and the server answers with errors. JUCE ignores X
// errors in programs (it installs its own handler there) but not in a test
// executable, where Xlib's default handler would end the process: install
// the same ignoring handler here.

#include "ui/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace sorvane::test
{

class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        ignoreXErrors();
        component.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        component.setVisible (true);
    }

    ~OnDesktop() { component.removeFromDesktop(); }

    /** Installs the ignoring handler; also for tests that make windows
        without putting them on screen (JUCE's windows talk to X when built). */
    static void ignoreXErrors()
    {
        static const bool installed = []
        {
            juce::Desktop::getInstance().getDisplays(); // JUCE opens its display connection
            void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
            if (x11 == nullptr)
                x11 = dlopen ("libX11.so.6", RTLD_NOW);
            if (x11 == nullptr)
                return false;

            using Handler = int (*) (void* display, void* event);
            using SetHandler = Handler (*) (Handler);
            auto* setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler"));
            if (setHandler == nullptr)
                return false;
            setHandler ([] (void*, void*) { return 0; });
            return true;
        }();
        juce::ignoreUnused (installed);
    }

private:
    juce::Component& component;
};

/** JUCE gives a component the focus only while its window holds the
    display's, which another test's window may take: asked until it holds. */
inline bool focusOn (juce::Component& target)
{
    return runMessageLoopUntil ([&target]
    {
        if (! target.hasKeyboardFocus (false))
            target.grabKeyboardFocus();
        return target.hasKeyboardFocus (false);
    });
}

/** The window of a component on the desktop takes the display's focus, asked
    until it holds, so that what the component does with the focus next is
    not lost to another test's window. */
inline bool windowTakesTheFocus (juce::Component& onDesktop)
{
    return runMessageLoopUntil ([&onDesktop]
    {
        auto* peer = onDesktop.getPeer();
        if (peer != nullptr && ! peer->isFocused())
            peer->grabFocus();
        return peer != nullptr && peer->isFocused();
    });
}

} // namespace sorvane::test
