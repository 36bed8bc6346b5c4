#pragma once

// What tests look for among a window's children: a child of a given type,
// the body of a dialog overlay.

#include "ui/SorvaneDialogOverlay.h"

namespace sorvane::test
{

/** The first child of `parent` that is a `T`, or null. */
template <typename T>
T* childOfType (const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<T*> (child))
            return found;
    return nullptr;
}

/** The component a dialog overlay shows as its body, when it is a
    `Content`; null when there is none or no overlay. */
template <typename Content>
Content* contentOf (const SorvaneDialogOverlay* overlay)
{
    return overlay != nullptr ? childOfType<Content> (*overlay) : nullptr;
}

} // namespace sorvane::test
