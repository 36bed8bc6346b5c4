#pragma once

// Helpers shared by the library tests: a fresh home folder per test (so each
// starts without a library file), reading and writing files tersely, and a
// file-size limit that makes writes fail even for root, as a full disk does.

#include "DocumentTestSupport.h"
#include "core/document/AppState.h"
#include "core/document/LibraryFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace sorvane::test
{

/** Points HOME at a new empty folder for its lifetime, then restores HOME
    and removes the folder. The library folder follows HOME. */
class ScopedLibraryHome
{
public:
    ScopedLibraryHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;

        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("home", {}, false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedLibraryHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    static juce::File libraryFile() { return AppState::savedProgressionsFile(); }
    static juce::File libraryFolder() { return AppState::sharedFolder(); }

private:
    juce::File home;
    juce::String previousHome;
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

inline juce::StringArray entryNames (const std::vector<SavedProgression>& entries)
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
    return { AppState::parseSavedTree (tree), LibraryFile::readFolders (tree) };
}

} // namespace sorvane::test
