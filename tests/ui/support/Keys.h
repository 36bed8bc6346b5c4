#pragma once

// A key as the tests write it: keyOf ("A", "minor").

#include "core/theory/MusicTheory.h"

namespace sorvane::test
{

inline KeyInfo keyOf (const juce::String& root, const juce::String& mode)
{
    KeyInfo key;
    key.root = root;
    key.mode = mode;
    return key;
}

} // namespace sorvane::test
