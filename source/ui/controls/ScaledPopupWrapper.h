#pragma once

#include "ui/look/PopupHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sorvane
{

/** Shows a pop-up's content at the editor's zoom inside a call-out box, which
    opens as a desktop window of its own and would otherwise show it at 100 %.
    Owns the content, gives it the transform scale(`scale`) and takes the
    content's size times `scale`, each side rounded. The size is fixed here: it
    does not follow later size changes of the content. */
class ScaledPopupWrapper : public juce::Component
{
public:
    ScaledPopupWrapper (std::unique_ptr<juce::Component> content, float scale);
    ~ScaledPopupWrapper() override;

    juce::Component* getContent() const noexcept { return content.get(); }

    /** The control the keys go back to once the pop-up is gone (the one that
        opened it), where they would otherwise fall to its window: given back
        shortly after, only while nothing else took the focus meanwhile. */
    juce::Component::SafePointer<juce::Component> focusToRestore;

private:
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledPopupWrapper)
};

/** Runs `launch` on the message thread once no mouse button is down, so that
    the release of the click that asked for a pop-up does not land in it or
    close it again: on the next pass of the message loop when no button is
    down, else only after the release has been processed. It waits with a
    short timer, so window events (the release itself) keep arriving.
    `launch` must not be empty. */
void launchWhenMouseReleased (std::function<void()> launch);

/** The same, for a launch tied to an editor and an anchor inside it: `launch`
    runs only when both still exist by then, and receives them. */
void launchWhenMouseReleased (juce::Component& editor, juce::Component& anchor,
                              std::function<void (juce::Component& editor, juce::Component& anchor)> launch);

/** Where a call-out box points at its anchor. */
enum class CallOutAnchor
{
    bottomEdge, // the one-pixel-high strip along the anchor's bottom: the box opens below it
    wholeBounds
};

/** The usual way to open a pop-up from a click: wraps `content` at the
    editor's scale, waits for the mouse release, then opens a call-out box in
    the editor (popupHostOf (anchor)) pointing at where the anchor was on
    screen when this was called. Does nothing if the editor or the anchor is
    gone by then. The call-out box owns the content once open. */
void showScaledCallOut (std::unique_ptr<juce::Component> content, juce::Component& anchor,
                        CallOutAnchor pointAt = CallOutAnchor::bottomEdge);

/** The same, pointing at `areaInAnchor` (a painted part of the anchor, in its
    coordinates) instead of the anchor's whole bounds. */
void showScaledCallOut (std::unique_ptr<juce::Component> content, juce::Component& anchor,
                        juce::Rectangle<int> areaInAnchor, CallOutAnchor pointAt = CallOutAnchor::bottomEdge);

} // namespace sorvane
