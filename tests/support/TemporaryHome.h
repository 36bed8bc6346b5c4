#pragma once

// Every test program, fuzz target and benchmark runs with its home folder in a
// fresh temporary folder, so nothing ever touches the real one.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace sorvane::test
{

/** Creates a fresh folder under $TMPDIR (or /tmp), points HOME, TMPDIR and the
    XDG folders at it and removes it when the program exits. Call it first in
    main, before JUCE starts. Returns the folder. */
inline std::string useTemporaryHome (const char* name)
{
    static std::string home;
    if (! home.empty())
        return home;

    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/" + name + "-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    home = pattern;

    const auto config = home + "/.config";
    const auto tmp = home + "/tmp";
    mkdir (config.c_str(), 0700);
    mkdir (tmp.c_str(), 0700);
    setenv ("HOME", home.c_str(), 1);
    setenv ("TMPDIR", tmp.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);

    std::atexit ([]
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    });
    return home;
}

} // namespace sorvane::test
