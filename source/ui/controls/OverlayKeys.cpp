/*
 * Implements the overlay key rules: focus cycling with rings shown, the Tab, Return and Escape
 * mapping, and Escape routed out of text fields. FocusHold marks its overlay with a property and,
 * as a desktop focus listener, pulls the focus back inside when it strays within the same window.
 * isCovered reads that property on the visible children of three components. A 250 ms timer
 * retries the pull while the window lacks the display's focus.
 */
#include "ui/controls/OverlayKeys.h"

#include "ui/look/SorvaneLookAndFeel.h"

#include <algorithm>

namespace sorvane
{
namespace OverlayKeys
{
namespace
{
void showRings (juce::Component& overlay)
{
    // Only a SorvaneLookAndFeel has the flag; under any other look-and-feel the rings are left as
    // they are.
    if (auto* look = dynamic_cast<SorvaneLookAndFeel*> (&overlay.getLookAndFeel()))
        look->focusRingsShown = true;
}

bool holdsKeys (const juce::Component& c)
{
    // A hidden overlay no longer covers anything, even while it still carries the marker.
    return c.isVisible() && static_cast<bool> (c.getProperties()[FocusHold::marker]);
}

bool anyChildHoldsKeys (const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (holdsKeys (*child))
            return true;
    return false;
}

/** True when `focused` lies in a branch drawn in front of `overlay`: below
    their nearest common ancestor, its branch comes later among the children. */
bool liesInFront (juce::Component& focused, juce::Component& overlay)
{
    // Walks up from the focused component to the first branch whose parent also contains the
    // overlay, then compares sibling indexes there. For example, with the overlay as child 1 of
    // the host and the focus inside child 2, 2 > 1, so the focus lies in front. If the focused
    // component is itself an ancestor of the overlay, both branches are the same child, and the
    // answer is false.
    for (auto* branch = &focused; branch != nullptr; branch = branch->getParentComponent())
    {
        auto* parent = branch->getParentComponent();
        if (parent == nullptr || ! (parent == &overlay || parent->isParentOf (&overlay)))
            continue;

        auto* overlayBranch = &overlay;
        while (overlayBranch->getParentComponent() != parent)
            overlayBranch = overlayBranch->getParentComponent();
        return parent->getIndexOfChildComponent (branch) > parent->getIndexOfChildComponent (overlayBranch);
    }
    return false;
}
} // namespace

const juce::Identifier FocusHold::marker { "sorvaneHoldsKeys" };

void cycleFocus (juce::Component& overlay, bool forward)
{
    showRings (overlay);

    juce::KeyboardFocusTraverser traverser;
    // The controls come back in the traverser's focus order. With none, the overlay itself takes
    // the focus.
    const auto controls = traverser.getAllComponents (&overlay);
    if (controls.empty())
    {
        overlay.grabKeyboardFocus();
        return;
    }

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto at = std::find (controls.begin(), controls.end(), focused);
    juce::Component* next = nullptr;
    // A focus outside the list starts from the first control going forward, or from the last going
    // back.
    if (at == controls.end())
        next = forward ? controls.front() : controls.back();
    else if (forward)
        next = std::next (at) == controls.end() ? controls.front() : *std::next (at);
    else
        next = at == controls.begin() ? controls.back() : *std::prev (at);

    focusWithRing (overlay, *next);
}

void focusWithRing (juce::Component& overlay, juce::Component& control)
{
    showRings (overlay);
    control.grabKeyboardFocus();
    // The ring may have been drawn hidden before the rings were shown.
    if (auto* parent = control.getParentComponent())
        parent->repaint (control.getBounds().expanded (2 * SorvaneLookAndFeel::kFocusRingGap));
}

bool handle (juce::Component& overlay, const juce::KeyPress& key,
             const std::function<void()>& onReturn, const std::function<void()>& onEscape)
{
    const auto modifiers = key.getModifiers();
    // Shortcut combinations pass on up the window untouched.
    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        cycleFocus (overlay, ! modifiers.isShiftDown());
        return true;
    }
    // Shift with any key but Tab is not taken.
    if (modifiers.isShiftDown())
        return false;

    // Copies: the call may delete the overlay and with it the handlers.
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (auto call = onReturn)
            call();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (auto call = onEscape)
            call();
        return true;
    }
    return false;
}

void escapeFromFields (juce::Component& overlay, std::function<void()> onEscape)
{
    for (auto* child : overlay.getChildren())
    {
        // A field's own Escape handler is kept. The recursion reaches fields nested at any depth,
        // but it runs once, so fields added later get no handler.
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && field->onEscapeKey == nullptr)
            field->onEscapeKey = onEscape;
        escapeFromFields (*child, onEscape);
    }
}

bool isCovered (juce::Component& anyInWindow)
{
    // Looks at anyInWindow's own children, then the window's content component, then the top-level
    // component's children.
    return anyChildHoldsKeys (anyInWindow) || anyChildHoldsKeys (overlayHostOf (anyInWindow))
           || anyChildHoldsKeys (*anyInWindow.getTopLevelComponent());
}

//== FocusHold =================================================================

FocusHold::FocusHold (juce::Component& o) : overlay (o)
{
    // This is the marker that holdsKeys and isCovered look for.
    overlay.getProperties().set (marker, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusHold::~FocusHold()
{
    // Stopped first, so no retry fires into a destroyed hold.
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusHold::globalFocusChanged (juce::Component* focused)
{
    // Focus inside the overlay is remembered as the target for a later restore.
    if (focused != nullptr && (focused == &overlay || overlay.isParentOf (focused)))
    {
        lastInside = focused;
        stopTimer();
        return;
    }

    auto* peer = overlay.isShowing() ? overlay.getPeer() : nullptr;
    // Nothing is held while the overlay is not showing. Focus in another top-level window, or in a
    // component in front of the overlay, is left alone.
    if (peer == nullptr
        || (focused != nullptr
            && (focused->getTopLevelComponent() != overlay.getTopLevelComponent() || liesInFront (*focused, overlay))))
    {
        stopTimer();
        return;
    }

    // Taking the focus now would take the display's focus from another
    // program. When the window gets it back, JUCE restores what last held the
    // focus; but a focus that left and came back between two of its checks
    // reaches no component, so look again until the window has it.
    if (! peer->isFocused())
    {
        // timerCallback re-runs this check every 250 ms until the window has the display's focus.
        startTimer (250);
        return;
    }

    stopTimer();
    // Restores the control that last had the focus inside, while it still shows and accepts focus;
    // otherwise the overlay takes it.
    auto* target = lastInside != nullptr && lastInside->isShowing() && lastInside->getWantsKeyboardFocus()
                       ? lastInside.getComponent()
                       : &overlay;
    target->grabKeyboardFocus();
}

void FocusHold::timerCallback()
{
    // Repeats the check with whatever holds the focus now, which may be none.
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
}

} // namespace OverlayKeys

juce::Component& overlayHostOf (juce::Component& anyInWindow)
{
    auto* top = anyInWindow.getTopLevelComponent();
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
        if (auto* content = window->getContentComponent())
            return *content;
    return *top;
}
} // namespace sorvane
