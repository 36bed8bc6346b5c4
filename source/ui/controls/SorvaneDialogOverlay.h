#pragma once

#include "ui/controls/OverlayKeys.h"
#include "ui/look/RoundedShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sorvane
{

/** The system's one modal dialog: a dimmed backdrop over the whole window
    with a centred panel holding a header (icon and title), a body (a message,
    or a component the caller supplies) and a row of buttons.

    It lives inside the window (on the window's content component, or the
    top-level component), not in a desktop window of its own, so it behaves
    the same in the program and inside a plug-in host. Everything in it is
    drawn at the window scale s = window width / 1280.

    A choice is reported once, through the result callback: the index of the
    clicked button (0 = leftmost), or -1 for Escape or a click outside the
    panel. The callback runs synchronously inside the mouse or key handler,
    while the content is still alive; the overlay then deletes itself on a
    later pass of the message loop.

    While it is up it holds the keyboard focus: Tab and Shift+Tab cycle the
    content's controls and the buttons, Left and Right walk the row of
    buttons (from the dialog itself, Right goes to the default button and
    Left to the one before it), Return presses the focused button or else
    the default one, Escape cancels (from a text field too), and no key
    reaches the window behind it. Message thread only. */
class SorvaneDialogOverlay : public juce::Component
{
public:
    /** One button. The vector order is the left-to-right order; the last
        button is the rightmost and the Return-key default. */
    struct ButtonDef
    {
        juce::String label;
        bool primary = false; // the green default action
        bool accent = false;  // purple (used when not primary)
    };

    /** A dialog with a message. When `anyInWindow` is null there is no window
        to show it in: `onResult` gets -1 at once. */
    static void show (juce::Component* anyInWindow, const juce::String& title, const juce::String& message,
                      std::vector<ButtonDef> buttons, std::function<void (int)> onResult);

    /** A dialog around `content`, which the overlay owns and shows at its own
        size, scaled with the window. Returns the overlay, valid until it has
        been dismissed and deleted; null when `anyInWindow` is null (then
        `onResult` has had -1 and the content is gone). */
    static SorvaneDialogOverlay* showWithContent (juce::Component* anyInWindow, const juce::String& title,
                                                  std::unique_ptr<juce::Component> content,
                                                  std::vector<ButtonDef> buttons, std::function<void (int)> onResult);

    /** Puts `overlay` over the window that holds `anyInWindow`: on the
        window's content component when the top-level component is a
        resizable window with one, else on the top-level component. Without a
        component to attach to, the result callback gets -1 and the overlay is
        deleted. */
    static void attach (SorvaneDialogOverlay* overlay, juce::Component* anyInWindow);

    /** Deletes, without calling their result callbacks, the overlays of the
        window that holds `anyInWindow` (same top-level component), and those
        shown from `anyInWindow` or one of its children. Overlays of other
        windows are left alone. The editor calls it from its destructor. */
    static void closeAllInWindow (juce::Component& anyInWindow);

    ~SorvaneDialogOverlay() override;

    /** Ends the dialog with `index` (-1 = cancelled): calls the result
        callback, then deletes the overlay on a later pass of the message loop.
        Only the first call counts. */
    void dismiss (int index);

    /** The button component at `index`, or null when there is none. */
    juce::Component* getButton (int index) const;

    /** Enables or disables the button at `index`; nothing when there is none.
        A disabled button is drawn faded and ignores clicks; a disabled
        rightmost button also ignores Return. */
    void setButtonEnabled (int index, bool enabled);

    /** The panel, in the overlay's coordinates, as the last layout placed it. */
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    /** The sizes of the dialog in a window of `width` x `height`, for a body
        `bodyHeight` units high. */
    struct Layout
    {
        float scale = 1.0f;
        juce::Rectangle<int> panel;
        int headerHeight = 0;
        int bandHeight = 0;   // the button band; 0 without buttons
        int sideInset = 0;
        int buttonHeight = 0;
        int buttonGap = 0;
        int minButtonWidth = 0;
    };
    static Layout layoutFor (int width, int height, int bodyHeight, bool hasButtons);

    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** One button of the row, drawn by kind (primary, accent or plain). */
    class DialogButton : public juce::Component
    {
    public:
        DialogButton (const ButtonDef& definition, std::function<void()> onClick);

        void setScale (float newScale);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void enablementChanged() override;
        void paint (juce::Graphics&) override;

    private:
        juce::String label;
        bool primary = false;
        bool accent = false;
        bool hovered = false;
        float scale = 1.0f;
        std::function<void()> onClick;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogButton)
    };

private:
    SorvaneDialogOverlay (const juce::String& title, const juce::String& message,
                          std::unique_ptr<juce::Component> content,
                          std::vector<ButtonDef> buttons, std::function<void (int)> onResult);

    void deleteLater();
    /** Left or Right on a button, or on the dialog itself: the focus to the
        next enabled button that way, if any. True when the key was the row's. */
    bool walkButtons (const juce::KeyPress& key);

    juce::String title;
    juce::String message;
    int bodyHeight = 80;
    juce::Rectangle<int> contentSize;
    bool dismissed = false;
    std::unique_ptr<juce::Component> content;
    std::vector<ButtonDef> definitions;
    std::function<void (int)> onResult;
    RoundedShadow shadow; // the panel's, kept while its size stays
    juce::OwnedArray<DialogButton> buttons;
    juce::Rectangle<int> panelBounds;
    OverlayKeys::FocusHold focusHold { *this };

    // Where the dialog was shown from, so that an editor closing finds its own
    // dialogs even once it has left its window.
    juce::Component::SafePointer<juce::Component> origin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneDialogOverlay)
};

/** Every dialog overlay alive in the process: each adds itself when built and
    removes itself when deleted. Message thread only. */
juce::Array<SorvaneDialogOverlay*>& liveOverlays();

} // namespace sorvane
