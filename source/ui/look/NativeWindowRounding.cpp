// Platforms other than macOS: the window keeps its opaque, square frame. The
// macOS version is NativeWindowRounding.mm.

#include "ui/look/NativeWindowRounding.h"

#if ! JUCE_MAC

namespace sorvane::NativeWindowRounding
{

bool isAvailable() noexcept
{
    return false;
}

bool apply (juce::ComponentPeer&)
{
    return false;
}

} // namespace sorvane::NativeWindowRounding

#endif
