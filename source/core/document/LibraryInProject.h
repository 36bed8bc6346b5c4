#pragma once

// Internal to the document folder: the copy of the library that travels in a
// host's project. Written, never read back (the library file is the one
// source of the library); in a project it is kept compressed, since every
// instance carries one and a host asks for it on every save.

#include "core/document/DocumentRecords.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace sorvane::LibraryInProject
{

/** The copy as a "Saved" tree: per entry its id, name, chords (without id,
    inversion or tie) and melody. */
juce::ValueTree toTree (const std::vector<LibraryEntry>& entries);

/** toTree's binary stream (juce::ValueTree::writeToStream), zlib-compressed;
    written straight from the entries, without the tree, and for a large
    library compressed in parts on several threads, joined into one stream. */
juce::MemoryBlock compress (const std::vector<LibraryEntry>& entries);

/** The "Saved" child of a project's document holding a compressed copy: no
    children (a reader that expects the old form finds an empty library) and
    the bytes in kCompressedProperty. */
juce::ValueTree compressedNode (const juce::MemoryBlock& compressed);

/** The tree a node of either form holds: the old form as it is, the
    compressed one expanded; an invalid tree when it cannot be read. */
juce::ValueTree expand (const juce::ValueTree& savedNode);

inline const juce::Identifier kCompressedProperty { "zlib" };

} // namespace sorvane::LibraryInProject
