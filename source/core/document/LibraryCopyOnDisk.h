#pragma once

// Internal to the document folder: the compressed copy of the library that a
// host's project carries, kept in the user's cache folder beside the stamp
// of the library file it was made of. A host asks a new plug-in instance for
// its state at once, and a copy stands for the whole library: without this,
// the first instance of every host process waits for the library's read and
// compression. A copy is used only while the file still has the stamp it was
// made of, and only when its bytes check; anything else is a miss, and the
// instance waits for the read as before.

#include "core/files/FileStamp.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace sorvane::LibraryCopyOnDisk
{
/** Where the copy of this library file is kept: $XDG_CACHE_HOME/Sorvane (or
    ~/.cache/Sorvane), named after the file's path. */
juce::File fileFor (const juce::File& library);

/** Keeps this copy of the library file as it had this stamp. Replaces the
    earlier copy in one step; a failure leaves none, never part of one. Not
    synced: a copy lost in a crash is only made again. Any thread. */
void write (const juce::File& library, const FileStamp& of, const juce::MemoryBlock& copy);

/** The copy kept of the library file when it was made of the file with this
    stamp and its bytes are as written; else null. Any thread. */
std::shared_ptr<const juce::MemoryBlock> read (const juce::File& library, const FileStamp& now);

/** Whether a copy of this library file is kept at all, of any stamp. */
bool isKept (const juce::File& library);

/** Whether the copy kept is of the file with this stamp, going by its
    header alone: enough to know it need not be made again. */
bool isKeptFor (const juce::File& library, const FileStamp& now);
} // namespace sorvane::LibraryCopyOnDisk
