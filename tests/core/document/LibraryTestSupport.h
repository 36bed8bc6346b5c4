#pragma once

// Helpers shared by the library tests: a fresh home folder per test (so each
// starts without a library file), reading and writing files tersely, a
// file-size limit that makes writes fail even for root, as a full disk does,
// and file permissions that bind root too.

#include "DocumentTestSupport.h"
#include "core/document/AppState.h"
#include "core/document/LibraryFile.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <csignal>
#include <cstdlib>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sorvane::test
{

/** Points HOME, and the cache folder, at a new empty folder for its
    lifetime, then restores them and removes the folder. The library folder
    follows HOME; the cache is the test's own since the next test's home may
    have this one's path, and a library's kept copy is named after its path. */
class ScopedLibraryHome
{
public:
    ScopedLibraryHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        if (const char* old = std::getenv ("XDG_CACHE_HOME"))
            previousCache = old;

        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("home", {}, false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedLibraryHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        if (previousCache.has_value())
            setenv ("XDG_CACHE_HOME", previousCache->c_str(), 1);
        else
            unsetenv ("XDG_CACHE_HOME");
        home.deleteRecursively();
    }

    static juce::File libraryFile() { return AppState::savedProgressionsFile(); }
    static juce::File libraryFolder() { return AppState::sharedFolder(); }

private:
    juce::File home;
    juce::String previousHome;
    std::optional<std::string> previousCache;
};

/** The files in the library folder, names sorted. */
inline juce::StringArray filesInLibraryFolder()
{
    juce::StringArray names;
    for (const auto& f : ScopedLibraryHome::libraryFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

/** Makes every file write of this process fail beyond `bytes` (a write
    that crosses the limit comes up short, the next one fails), as a full
    disk would; root is not exempt. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        auto limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

/** Makes file permissions bind the calling thread for its lifetime even when
    it runs as root, as they bind everyone else: drops (and then restores)
    the thread's power to read and write past them. */
class ScopedFilePermissionsApply
{
public:
    ScopedFilePermissionsApply()
    {
        capabilities (SYS_capget, saved);
        auto dropped = saved;
        for (int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
            dropped[(size_t) cap / 32].effective &= ~(1u << (cap % 32));
        capabilities (SYS_capset, dropped);
    }

    ~ScopedFilePermissionsApply() { capabilities (SYS_capset, saved); }

private:
    using Sets = std::array<__user_cap_data_struct, 2>;

    static void capabilities (long call, Sets& sets)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        syscall (call, &header, sets.data());
    }

    Sets saved {};
};

inline juce::StringArray entryNames (const std::vector<LibraryEntry>& entries)
{
    return textsOf (entries, &SavedProgression::name);
}

inline juce::StringArray folderNames (const std::vector<SavedFolder>& folders)
{
    return textsOf (folders, &SavedFolder::name);
}

/** Parses library text the way a load does. */
inline SavedLibrary parseLibraryText (const juce::String& text)
{
    const auto xml = juce::XmlDocument::parse (text);
    const auto tree = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    return { LibraryFile::parseSavedTree (tree), LibraryFile::readFolders (tree) };
}

} // namespace sorvane::test
