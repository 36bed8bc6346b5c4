#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The program's window as a borderless card with rounded corners and a
    shadow, where the platform's windows can be transparent (macOS). Other
    platforms keep an opaque window with square corners: X11 shows no
    transparency without a compositor. Message thread. */
namespace NativeWindowRounding
{
    constexpr float kCornerRadius = 12.0f;

    /** Whether this platform rounds the window. */
    bool isAvailable() noexcept;

    /** Makes the native window of `peer` transparent, with rounded corners and
        a shadow. Returns whether it did; false where the platform does not
        round or the peer has no window yet. */
    bool apply (juce::ComponentPeer& peer);
} // namespace NativeWindowRounding

} // namespace sorvane
