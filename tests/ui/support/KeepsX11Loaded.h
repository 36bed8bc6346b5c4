#pragma once

// JUCE loads libX11 at run time and unloads it when it shuts down. What
// libX11 keeps for the whole process (its resource and locale databases,
// filled in when a custom mouse cursor is made) is then reachable from
// nowhere, and LeakSanitizer reports it as leaked. A test or gallery file
// whose components make such cursors includes this header: libX11 then stays
// loaded until the process ends, as it does in the program.

#include <dlfcn.h>

namespace sorvane::test
{

inline const bool x11StaysLoaded = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE) != nullptr;

} // namespace sorvane::test
