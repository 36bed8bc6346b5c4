#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace sorvane
{

/** Reads a binary value tree (JUCE's writeToStream encoding) from bytes that
    come from outside, such as a host's saved project.

    JUCE's own reader trusts the counts in the data: a few hostile bytes can
    make it reserve gigabytes or recurse without end. This walks the encoding
    first, exactly as JUCE's reader would consume it, and refuses data whose
    nesting is deeper than `maxDepth`, whose counts exceed the bytes left,
    whose strings run past the end, or which is larger than `maxBytes`. Only
    data that passes is handed to JUCE's reader, and every text value in
    the tree it gives that is not UTF-8 is repaired (TextRepair).

    Returns an invalid tree for anything refused or unreadable. */
struct SafeValueTreeReader
{
    static constexpr int defaultMaxDepth = 64;
    static constexpr size_t defaultMaxBytes = 64u * 1024u * 1024u;

    static bool isWellFormed (const void* data, size_t numBytes,
                              int maxDepth = defaultMaxDepth,
                              size_t maxBytes = defaultMaxBytes);

    static juce::ValueTree read (const void* data, size_t numBytes,
                                 int maxDepth = defaultMaxDepth,
                                 size_t maxBytes = defaultMaxBytes);
};

} // namespace sorvane
