#pragma once

// Text that comes from outside the program (the library file, a host's saved
// state, the kept session, the settings) may hold bytes that are not UTF-8:
// a name typed in an editor that saved Latin-1, a damaged disk, a hostile
// file. JUCE's string operations assume valid UTF-8 and read past the end of
// a string that is not, so such text is repaired before anything uses it.

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace sorvane::TextRepair
{

/** Whether the bytes are strict UTF-8 (no overlong forms, no surrogates,
    nothing past U+10FFFF) without a NUL byte. */
bool isValidUtf8 (const void* data, size_t numBytes);

/** The bytes as text: every valid UTF-8 sequence as it is, and every other
    byte read as Windows-1252, the encoding a file that is not UTF-8 most
    likely has, so a Latin-1 "Café" reads "Café". A NUL byte, and the five
    bytes Windows-1252 leaves undefined, become U+FFFD. `repaired` (when
    given) tells whether any byte was not UTF-8. */
juce::String decode (const void* data, size_t numBytes, bool* repaired = nullptr);

/** The string itself when its bytes are valid UTF-8, else decoded as above.
    Cheap for valid text: one pass over the bytes, no copy. */
juce::String repaired (const juce::String& text);

/** Repairs, throughout the tree and inside arrays, every text value whose
    bytes are not valid UTF-8. True when any was. */
bool repairTree (juce::ValueTree& tree);

} // namespace sorvane::TextRepair
