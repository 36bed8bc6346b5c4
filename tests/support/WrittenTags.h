#pragma once

#include "core/document/LibraryFile.h"

#include <string>
#include <vector>

namespace sorvane::test
{
/** The library as written, in its elements' tags with white space runs made
    one space: two readings of a library compare tag by tag. */
inline std::vector<std::string> writtenTags (SavedLibrary library)
{
    LibraryFile::resolveFolders (library);
    std::vector<std::string> tags;
    bool space = false;
    for (const char c : LibraryFile::toText (library).toStdString())
    {
        if (c == '<')
            tags.emplace_back();
        else if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
        {
            space = true;
            continue;
        }
        if (tags.empty())
            continue;
        if (space && c != '<')
            tags.back() += ' ';
        space = false;
        tags.back() += c;
    }
    return tags;
}
} // namespace sorvane::test
