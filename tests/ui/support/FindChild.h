#pragma once

// What tests look for among a window's children: a child of a given type,
// the body of a dialog overlay, the content of a call-out box.

#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/controls/SorvaneDialogOverlay.h"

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

/** The newest dialog overlay, or null. */
inline SorvaneDialogOverlay* newestDialog()
{
    return liveOverlays().isEmpty() ? nullptr : liveOverlays().getLast();
}

/** The component a dialog overlay shows as its body, when it is a
    `Content`; null when there is none or no overlay. */
template <typename Content>
Content* contentOf (const SorvaneDialogOverlay* overlay)
{
    return overlay != nullptr ? childOfType<Content> (*overlay) : nullptr;
}

/** The content of the first call-out box on `window` (shown, as every
    pop-up is, in a ScaledPopupWrapper), when it is a `Content`; else null. */
template <typename Content>
Content* callOutContentIn (const juce::Component& window)
{
    if (auto* box = childOfType<juce::CallOutBox> (window))
        if (auto* wrapper = dynamic_cast<ScaledPopupWrapper*> (box->getChildComponent (0)))
            return dynamic_cast<Content*> (wrapper->getContent());
    return nullptr;
}

} // namespace sorvane::test
