#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** The keys of a component that covers the window while it is up (a dialog,
    a card, the recording panel). It holds the keyboard focus: Tab and
    Shift+Tab cycle its own controls with the focus ring shown, Return
    presses its default action, Escape cancels, and the focus never goes
    behind it, so no key acts there. Message thread only. */
namespace OverlayKeys
{
/** Moves the focus to the next (or previous) control inside `overlay` in
    reading order, wrapping round; with no control, to `overlay` itself.
    Shows the focus ring. */
void cycleFocus (juce::Component& overlay, bool forward);

/** Moves the focus to `control`, one of `overlay`'s, with the focus ring shown. */
void focusWithRing (juce::Component& overlay, juce::Component& control);

/** What `overlay`'s keyPressed does with `key` once its focused control has
    not used it: Tab and Shift+Tab cycle, Return calls `onReturn` and Escape
    `onEscape` (either may be empty: the key then does nothing); those are
    consumed. Any other key is left to go up the window, where the editor
    ignores it while an overlay is up (isCovered) and a plug-in's host may
    take it (Space for its transport). */
bool handle (juce::Component& overlay, const juce::KeyPress& key,
             const std::function<void()>& onReturn, const std::function<void()>& onEscape);

/** Makes Escape in each of `overlay`'s text fields that has no Escape
    handler of its own call `onEscape`: a field uses the key itself, so it
    would never reach the overlay. */
void escapeFromFields (juce::Component& overlay, std::function<void()> onEscape);

/** True when a component that holds the keys (a FocusHold's overlay) is
    showing over `anyInWindow`'s window or inside `anyInWindow`. */
bool isCovered (juce::Component& anyInWindow);

/** Keeps the keyboard focus inside its overlay while the overlay shows:
    whenever the focus goes to nothing, or to a component of the same window
    that does not lie in front of the overlay, the overlay takes it back
    (the control inside that last had it, else the overlay itself). Focus in
    another window (a pop-up menu, a file chooser) is left alone, and so is
    a window that has lost the display's focus, until it has it again. */
class FocusHold : private juce::FocusChangeListener,
                  private juce::Timer
{
public:
    explicit FocusHold (juce::Component& overlay);
    ~FocusHold() override;

    /** The property that marks a component as holding the keys. */
    static const juce::Identifier marker;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void timerCallback() override;

    juce::Component& overlay;
    juce::Component::SafePointer<juce::Component> lastInside;

    JUCE_DECLARE_NON_COPYABLE (FocusHold)
};
} // namespace OverlayKeys

/** Where overlays that cover the window holding `anyInWindow` go: the
    content component of a JUCE window (the window's own children would lie
    under its frame), else the top-level component. */
juce::Component& overlayHostOf (juce::Component& anyInWindow);

} // namespace sorvane
