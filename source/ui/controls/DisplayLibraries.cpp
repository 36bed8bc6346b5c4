#include "ui/controls/DisplayLibraries.h"

#if ! defined (_WIN32)
 #include <dlfcn.h>
#endif

namespace sorvane::DisplayLibraries
{

// The package declares these packages as its dependencies, read from the
// lines below (cmake/Package.cmake): keep one library to a line.
const std::vector<Library>& openedByTheWindowing()
{
    static const std::vector<Library> libraries {
        { "libX11.so.6", "libx11-6" },
        { "libXext.so.6", "libxext6" },
        { "libXinerama.so.1", "libxinerama1" },
        { "libXrandr.so.2", "libxrandr2" },
        { "libXcursor.so.1", "libxcursor1" },
        { "libXrender.so.1", "libxrender1" },
    };
    return libraries;
}

std::vector<Library> missing (const std::vector<Library>& libraries)
{
    std::vector<Library> absent;
   #if ! defined (_WIN32)
    for (const auto& library : libraries)
    {
        // Opened lazily and locally, then closed: JUCE opens them again itself.
        if (void* handle = dlopen (library.file, RTLD_LAZY | RTLD_LOCAL))
            dlclose (handle);
        else
            absent.push_back (library);
    }
   #else
    (void) libraries;
   #endif
    return absent;
}

std::string messageFor (const std::vector<Library>& absent)
{
    std::string files, packages;
    for (const auto& library : absent)
    {
        files += std::string (files.empty() ? "" : ", ") + library.file;
        packages += std::string (" ") + library.package;
    }
    const bool several = absent.size() > 1;
    return "Sorvane cannot open its window: the system lacks " + files + ".\n"
           + (several ? "Install the packages that hold them" : "Install the package that holds it")
           + ", for instance:\n    sudo apt install" + packages + "\n";
}

} // namespace sorvane::DisplayLibraries
