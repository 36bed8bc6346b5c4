#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{

/** What the file system says of a file: a save replaces the file (a new
    identity), and any other writer changes its size or time. */
struct FileStamp
{
    juce::int64 size = -1; // -1: no file
    juce::int64 modifiedNs = 0;
    juce::uint64 identity = 0;

    static FileStamp of (const juce::File& file);

    bool operator== (const FileStamp& other) const noexcept
    {
        return size == other.size && modifiedNs == other.modifiedNs && identity == other.identity;
    }
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

} // namespace sorvane
