#pragma once

// Comparisons for panels that check, on every change message, whether the
// document still holds what they show. A panel's copy of a document string
// shares its storage, which settles the usual case without reading the
// characters.

#include <juce_core/juce_core.h>

namespace sorvane
{

inline bool sameText (const juce::String& a, const juce::String& b) noexcept
{
    return a.getCharPointer() == b.getCharPointer() || a == b;
}

inline bool sameTexts (const juce::StringArray& a, const juce::StringArray& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (! sameText (a.getReference (i), b.getReference (i)))
            return false;
    return true;
}

} // namespace sorvane
