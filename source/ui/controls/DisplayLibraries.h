#pragma once

// The display libraries JUCE opens itself (with dlopen) the first time it
// reaches the X server. Without them JUCE goes on with empty function
// pointers and the program ends in a segmentation fault with no word said:
// the program asks the loader for each of them before JUCE starts, and
// names what is missing instead.

#include <string>
#include <vector>

namespace sorvane::DisplayLibraries
{

/** A shared library by the name the loader opens, and the Debian package
    that holds it. */
struct Library
{
    const char* file;
    const char* package;
};

/** What JUCE's X11 windowing calls without checking once it found the
    display: Xlib and its extensions, the multi-monitor, cursor, rendering
    and screen-size libraries. */
const std::vector<Library>& openedByTheWindowing();

/** Those of `libraries` the dynamic loader cannot open, in their order. */
std::vector<Library> missing (const std::vector<Library>& libraries);

/** What to tell the user about `absent` (not empty): each file, the package
    that brings it, and how to install them. */
std::string messageFor (const std::vector<Library>& absent);

} // namespace sorvane::DisplayLibraries
