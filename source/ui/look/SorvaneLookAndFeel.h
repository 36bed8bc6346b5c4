#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** Draws JUCE's standard widgets (text and toggle buttons, text editors,
    pop-up menus, combo boxes, tooltips, call-out boxes) in the theme: rounded
    corners of 6, the theme's fonts and colour roles. The editor installs one
    as the default look-and-feel for its lifetime. Stateless: the widgets'
    colours come from their own colour ids, which the panels set in applyTheme.

    Per-button options, read from the button's property set (all optional):
    - "borderWidth" (double, 0.5): outline thickness of a text button;
    - "hoverHighlight" (bool, false): the button changes colour under the mouse;
    - "symbolFontSize" (double): when above 0, the label uses the Regular sans
      face at exactly this height;
    - "useMediumFont" (bool, false): the label uses the Medium face.
    A pop-up menu item's key ("Ctrl+O") is drawn at the right of its row.

    The control with the keyboard focus shows a ring in the theme while
    focusRingsShown is set: the editor sets it when Tab moves the focus and
    clears it on a click, so a mouse user never sees one.
    Message thread only. */
class SorvaneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SorvaneLookAndFeel() = default;

    static constexpr int kFocusRingGap = 3;        // between the control and the ring's outer edge, in pixels
    static constexpr float kFocusRingThickness = 2.0f;

    bool focusRingsShown = false;

    /** The ring around a focused control, drawn inside `area` (the control's
        bounds grown by kFocusRingGap on every side). */
    static void drawFocusRing (juce::Graphics&, juce::Rectangle<float> area);
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;
    /** Gives every control in `root` that takes the keyboard focus the ring
        (text fields draw their own focused outline instead). */
    static void ringFocusableControls (juce::Component& root);

    static constexpr float kCornerSize = 6.0f;
    static constexpr int kPopupMenuItemHeight = 28;
    static constexpr float kPopupMenuFontHeight = 14.0f;
    static constexpr float kTooltipFontHeight = 13.0f;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    /** A caret that blinks only while its editor has the focus (see FocusCaret). */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    /** The base options, with the menu inside the nearest enclosing editor (or
        the top-level component), so that it scales with the editor. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** Beside and below the mouse, or left of / above it where the parent area
        ends; always inside the parent area. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The shadow is drawn into the box's cached image once, on the first call. */
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image& cachedImage) override;
};

} // namespace sorvane
