/*
 * Draws the program's standard controls (buttons, toggles, text editors, pop-up menus, focus
 * rings, combo boxes, tooltips and call-out boxes) through LookAndFeel_V4's callbacks, which JUCE
 * calls while painting or laying out each control. Colours come from Theme or from the control's
 * own colour ids, and some sizes from per-button properties such as "borderWidth" and
 * "symbolFontSize". Text editors get a FocusCaret, and combo-box menus are parented to popupHostOf
 * so they share the editor's zoom. Focus outlines read focusRingsShown at each paint, and
 * ringFocusableControls must be run over a component tree to turn them on.
 */
#include "ui/look/SorvaneLookAndFeel.h"

#include "ui/look/FocusCaret.h"
#include "ui/look/PopupHost.h"
#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
constexpr double kDefaultBorderWidth = 0.5;
constexpr int kPopupMenuBorder = 6;
constexpr int kTooltipPadding = 14;       // left and right of the text
constexpr int kTooltipTopPadding = 8;
constexpr int kTooltipOffsetRight = 14;   // from the mouse, when it fits
constexpr int kTooltipOffsetBelow = 22;
constexpr int kTooltipGapOpposite = 6;    // left of or above the mouse otherwise

// Reads a named value from the button's property set; an absent property gives `otherwise`, so
// buttons that set nothing keep the defaults used below.
double buttonProperty (const juce::Button& button, const char* name, double otherwise)
{
    const auto& value = button.getProperties()[name];
    return value.isVoid() ? otherwise : static_cast<double> (value);
}

bool buttonFlag (const juce::Button& button, const char* name)
{
    // An absent property converts to false, so a flag is off unless the button sets it.
    return static_cast<bool> (button.getProperties()[name]);
}

// Insets by half a pixel so a 1-pixel stroke falls on pixel centres inside the bounds; a side
// under 1 pixel is clamped to 0 rather than going negative.
juce::Rectangle<float> insetOutline (int width, int height)
{
    return { 0.5f, 0.5f, juce::jmax (static_cast<float> (width) - 1.0f, 0.0f), juce::jmax (static_cast<float> (height) - 1.0f, 0.0f) };
}

// Rounds the font height up and adds 2; getTooltipBounds and drawTooltip both use it, so the
// measured box and the drawn lines agree.
int tooltipLineHeight (const juce::Font& font)
{
    return static_cast<int> (std::ceil (font.getHeight())) + 2;
}

// Places a span of `size` after `position + after` when it ends by `limitEnd`,
// else before `position - before`; then clamps it into [limitStart, limitEnd].
int placeBeside (int position, int size, int after, int before, int limitStart, int limitEnd)
{
    // Example with position 100, size 50, after 14, before 6 and limits 0..140: 164 passes 140, so
    // start is 100 - 50 - 6 = 44, which already lies inside. A span longer than the whole range
    // ends up at limitStart and runs past limitEnd.
    auto start = position + size + after <= limitEnd ? position + after : position - size - before;
    return start < limitStart ? limitStart : juce::jmin (start, limitEnd - size);
}
} // namespace

//== Buttons ==================================================================

void SorvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                               bool isHighlighted, bool isDown)
{
    const float alpha = button.isEnabled() ? 1.0f : 0.5f;
    // A button without a "borderWidth" property gets a half-pixel border.
    const auto borderWidth = static_cast<float> (buttonProperty (button, "borderWidth", kDefaultBorderWidth));

    juce::Path shape;
    const bool squareLeft = button.isConnectedOnLeft();
    const bool squareRight = button.isConnectedOnRight();
    // The shape is inset by half the border so the stroke stays inside the button. Sides joined to
    // a neighbour get square corners, so grouped buttons meet flush.
    shape.addRoundedRectangle (borderWidth / 2.0f, borderWidth / 2.0f,
                               juce::jmax (static_cast<float> (button.getWidth()) - borderWidth, 0.0f),
                               juce::jmax (static_cast<float> (button.getHeight()) - borderWidth, 0.0f),
                               kCornerSize, kCornerSize,
                               ! squareLeft, ! squareRight, ! squareLeft, ! squareRight);

    auto fill = backgroundColour;
    // Pressing darkens the fill; hover changes it only on buttons flagged "hoverHighlight". The
    // theme's button fill swaps to the theme's hover colour, and any other fill is darkened
    // slightly.
    if (isDown)
        fill = backgroundColour.darker (0.08f);
    else if (isHighlighted && buttonFlag (button, "hoverHighlight"))
        fill = backgroundColour == Theme::buttonFill.get() ? Theme::buttonHover.get() : backgroundColour.darker (0.05f);

    g.setColour (fill.withMultipliedAlpha (alpha));
    g.fillPath (shape);

    // The outline uses the button's own buttonOnColourId when one is set, else the theme border; a
    // disabled button draws both fill and outline at half alpha.
    const auto outline = button.isColourSpecified (juce::TextButton::buttonOnColourId)
                             ? button.findColour (juce::TextButton::buttonOnColourId)
                             : Theme::border.get();
    g.setColour (outline.withMultipliedAlpha (alpha));
    g.strokePath (shape, juce::PathStrokeType (borderWidth));
}

juce::Font SorvaneLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // A positive "symbolFontSize" overrides the height-based size and the bold flag.
    const auto symbolSize = buttonProperty (button, "symbolFontSize", 0.0);
    if (symbolSize > 0.0)
        return Theme::sans (static_cast<float> (symbolSize));

    // Otherwise the font is 48% of the button height but at least 14: a 40-pixel button gets 19.2,
    // a 24-pixel one gets 14.
    return Theme::sans (juce::jmax (0.48f * static_cast<float> (buttonHeight), 14.0f),
                        buttonFlag (button, "useMediumFont") ? juce::Font::bold : juce::Font::plain);
}

void SorvaneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const auto height = static_cast<float> (button.getHeight());
    // Text is three quarters of the height, capped at 15, and the tick box is 1.1 times that,
    // centred vertically. For a 16-pixel toggle the text is 12 and the box 13.2.
    const auto textHeight = juce::jmin (0.75f * height, 15.0f);
    const auto box = 1.1f * textHeight;

    drawTickBox (g, button, 4.0f, (height - box) / 2.0f, box, box,
                 button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (Theme::mono (textHeight, juce::Font::bold));
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The label starts 10 pixels past the rounded box width and keeps a 2-pixel margin on the
    // right; its width never goes below 0.
    const auto textX = juce::roundToInt (box) + 10;
    g.drawFittedText (button.getButtonText(),
                      textX, 0, juce::jmax (button.getWidth() - textX, 2) - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

//== Text editors =============================================================

juce::CaretComponent* SorvaneLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caret blinks only while this editor has the keyboard focus.
    return new FocusCaret (keyFocusOwner);
}

void SorvaneLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), kCornerSize);
}

void SorvaneLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // Focus inside the editor or any child counts, but a read-only editor never shows the focused
    // colour or the thicker 1.5 stroke.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (insetOutline (width, height), kCornerSize, focused ? 1.5f : 1.0f);
}

//== Pop-up menus =============================================================

void SorvaneLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Theme::panelBackground);
    g.setColour (Theme::popupOutline);
    g.drawRect (0, 0, width, height, 1);
}

int SorvaneLookAndFeel::getPopupMenuBorderSize()
{
    return kPopupMenuBorder;
}

juce::Font SorvaneLookAndFeel::getPopupMenuFont()
{
    return Theme::sans (kPopupMenuFontHeight);
}

// The tick column is reserved on every row, so ticked and unticked labels line up.
void SorvaneLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable*, const juce::Colour*)
{
    // A negative height is treated as 0 so none of the sizes below go negative.
    const int h = juce::jmax (area.getHeight(), 0);
    const auto areaX = static_cast<float> (area.getX());
    const auto areaY = static_cast<float> (area.getY());

    if (isSeparator)
    {
        g.setColour (Theme::border);
        // The separator is a 1-pixel line through the row's middle, 10 pixels in from each side.
        g.fillRect (areaX + 10.0f, areaY + static_cast<float> (h) / 2.0f - 0.5f,
                    static_cast<float> (juce::jmax (area.getWidth() - 20, 0)), 1.0f);
        return;
    }

    if (isActive && isHighlighted)
    {
        g.setColour (Theme::menuHighlight);
        g.fillRoundedRectangle (areaX + 4.0f, areaY + 1.0f,
                                static_cast<float> (juce::jmax (area.getWidth() - 8, 0)),
                                static_cast<float> (juce::jmax (h - 2, 0)), kCornerSize);
    }

    // Disabled rows are muted, the highlighted row is green, and all others use the primary text
    // colour.
    const juce::Colour colour = ! isActive ? Theme::textMuted.get()
                              : isHighlighted ? Theme::accentGreenText.get()
                                              : Theme::textPrimary.get();
    g.setColour (colour);
    g.setFont (getPopupMenuFont());

    // The content spans the row minus 12 pixels each side, with the first 18 kept for the tick. In
    // a 200-wide row, w is 176 and the label starts 30 pixels in.
    const int w = juce::jmax (area.getWidth() - 24, 0);
    const int tickWidth = juce::jmin (w, 18);
    const int x0 = area.getX() + 12;
    const int cy = area.getY() + h / 2;
    const auto fx0 = static_cast<float> (x0);
    const auto fcy = static_cast<float> (cy);
    const juce::PathStrokeType rounded (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (isTicked)
    {
        juce::Path tick;
        tick.startNewSubPath (fx0 + 4.0f, fcy + 0.5f);
        tick.lineTo (fx0 + 8.0f, fcy + 4.5f);
        tick.lineTo (fx0 + 15.0f, fcy - 4.0f);
        g.strokePath (tick, rounded);
    }

    int arrowWidth = 0;
    if (hasSubMenu)
    {
        // The submenu chevron takes up to 18 pixels at the right end, never more than is left
        // after the tick column, and is drawn at 65% alpha.
        arrowWidth = juce::jmin (w - tickWidth, 18);
        const auto centreX = static_cast<float> (x0 + w - arrowWidth + arrowWidth / 2);
        juce::Path chevron;
        chevron.startNewSubPath (centreX - 2.5f, fcy - 4.0f);
        chevron.lineTo (centreX + 3.0f, fcy);
        chevron.lineTo (centreX - 2.5f, fcy + 4.0f);
        g.setColour (colour.withMultipliedAlpha (0.65f));
        g.strokePath (chevron, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour);
    }

    int keyWidth = 0;
    // A shortcut is drawn only on rows without a submenu, right-aligned at its rounded-up width.
    // That width is capped by the space after the tick column, and the colour is reset for the
    // label afterwards.
    if (shortcutKeyText.isNotEmpty() && ! hasSubMenu)
    {
        keyWidth = juce::jmin (w - tickWidth, roundedUpWidth (getPopupMenuFont(), shortcutKeyText));
        g.setColour (isActive ? Theme::textMuted.get() : colour);
        g.drawFittedText (shortcutKeyText, x0 + w - keyWidth, area.getY(), keyWidth, h, juce::Justification::centredRight, 1);
        g.setColour (colour);
    }

    // The label gets whatever width the tick column, chevron and shortcut leave, on one line.
    g.drawFittedText (text, x0 + tickWidth, area.getY(), w - tickWidth - arrowWidth - keyWidth, h,
                      juce::Justification::centredLeft, 1);
}

void SorvaneLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Separators take half the standard item height, or 10 when that height is not positive.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // The 52 covers the 24 pixels of side insets and the 18-pixel tick column, with 10 to spare;
    // the height is fixed, not taken from the font.
    idealWidth = roundedUpWidth (getPopupMenuFont(), text) + 52;
    idealHeight = kPopupMenuItemHeight;
}

//== Focus ring ===============================================================

void SorvaneLookAndFeel::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (Theme::accentBlue);
    // Reducing the area by half the stroke keeps the ring inside the outline window; its corners
    // are 2 pixels rounder than the controls' so they follow them from the outside.
    g.drawRoundedRectangle (area.reduced (kFocusRingThickness / 2.0f), kCornerSize + 2.0f, kFocusRingThickness);
}

std::unique_ptr<juce::FocusOutline> SorvaneLookAndFeel::createFocusOutlineForComponent (juce::Component& focused)
{
    // Made at every focus change; whether it shows is asked at each paint,
    // so a click can hide it without moving the focus. It asks the focused
    // component for its look-and-feel rather than keeping a reference to
    // one, which the editor's own look-and-feel would outlive badly: it goes
    // with the editor, while a focused child's outline may still hold it.
    struct Ring : juce::FocusOutline::OutlineWindowProperties
    {
        explicit Ring (juce::Component& c) : owner (&c) {}

        juce::Rectangle<int> getOutlineBounds (juce::Component& c) override
        {
            // The outline window is the component's screen area grown by the ring gap on every
            // side.
            return c.getScreenBounds().expanded (kFocusRingGap);
        }

        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            // The SafePointer becomes null once the focused component is deleted, and then nothing
            // is drawn.
            if (owner == nullptr)
                return;
            if (auto* l = dynamic_cast<SorvaneLookAndFeel*> (&owner->getLookAndFeel()); l != nullptr && l->focusRingsShown)
                drawFocusRing (g, juce::Rectangle<int> (width, height).toFloat());
        }

        // Held through a SafePointer so that a deleted component never leaves a dangling pointer
        // behind.
        juce::Component::SafePointer<juce::Component> owner;
    };
    return std::make_unique<juce::FocusOutline> (std::make_unique<Ring> (focused));
}

void SorvaneLookAndFeel::ringFocusableControls (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        // Walks the whole tree depth-first and only switches outlines on, never off. Text editors
        // are skipped, since their focus shows in the outline drawTextEditorOutline draws.
        if (child->getWantsKeyboardFocus() && dynamic_cast<juce::TextEditor*> (child) == nullptr)
            child->setHasFocusOutline (true);
        ringFocusableControls (*child);
    }
}

//== Combo boxes ==============================================================

void SorvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                       int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), kCornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (insetOutline (width, height), kCornerSize, 1.0f);

    const auto right = static_cast<float> (width);
    // The arrow is a 12-pixel-wide chevron ending 8 pixels from the right edge, centred on the
    // integer half height.
    const auto cy = static_cast<float> (height / 2);
    juce::Path arrow;
    arrow.startNewSubPath (right - 20.0f, cy - 2.0f);
    arrow.lineTo (right - 14.0f, cy + 3.0f);
    arrow.lineTo (right - 8.0f, cy - 2.0f);
    // A disabled box draws its arrow at 20% alpha.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));
}

juce::PopupMenu::Options SorvaneLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);
    // Parenting the menu to the editor keeps it inside the editor's window and at the editor's
    // zoom.
    auto& parent = popupHostOf (box);
    // A box that is not inside anything keeps the menu on the desktop.
    return &parent != &box ? options.withParentComponent (&parent) : options;
}

//== Tooltips =================================================================

juce::Rectangle<int> SorvaneLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> position,
                                                           juce::Rectangle<int> parentArea)
{
    const auto font = Theme::mono (kTooltipFontHeight);
    const auto lines = juce::StringArray::fromLines (tipText);

    int widest = 0;
    for (const auto& line : lines)
        widest = juce::jmax (widest, roundedUpWidth (font, line));

    // Width is the widest line plus 14 pixels on each side, and height is one line height per line
    // plus 8 above and below. Two lines at a 13-pixel font give 2 × 15 + 16 = 46.
    const int width = widest + 2 * kTooltipPadding;
    const int height = lines.size() * tooltipLineHeight (font) + 2 * kTooltipTopPadding;

    // The tip goes 14 pixels right of and 22 below the mouse when it fits, otherwise 6 pixels to
    // the left or above, and is then clamped into the parent area.
    return { placeBeside (position.x, width, kTooltipOffsetRight, kTooltipGapOpposite, parentArea.getX(), parentArea.getRight()),
             placeBeside (position.y, height, kTooltipOffsetBelow, kTooltipGapOpposite, parentArea.getY(), parentArea.getBottom()),
             width, height };
}

void SorvaneLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (Theme::panelBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), kCornerSize);
    g.setColour (Theme::border);
    g.drawRoundedRectangle (insetOutline (width, height), kCornerSize, 1.0f);

    // The font, line height and paddings must match getTooltipBounds, or lines would spill out of
    // the box or leave it half empty.
    const auto font = Theme::mono (kTooltipFontHeight);
    const int lineHeight = tooltipLineHeight (font);
    g.setColour (Theme::textPrimary);
    g.setFont (font);

    int y = kTooltipTopPadding;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        g.drawText (line, kTooltipPadding, y, width - 2 * kTooltipPadding, lineHeight, juce::Justification::centredLeft, true);
        y += lineHeight;
    }
}

//== Call-out boxes ===========================================================

void SorvaneLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                                   const juce::Path& path, juce::Image& cachedImage)
{
    // The shadow is drawn into the caller's image only while that image is null; later paints
    // reuse it.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        // A black shadow of radius 12, offset 3 pixels down, cast by the call-out's own path.
        juce::DropShadow (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x40)), 12, { 0, 3 })
            .drawForPath (shadowGraphics, path);
    }

    // The shadow goes first so the fill covers the part under the box, and the outline last so it
    // stays on top.
    g.drawImageAt (cachedImage, 0, 0);
    g.setColour (Theme::panelBackground);
    g.fillPath (path);
    g.setColour (Theme::popupOutline);
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

} // namespace sorvane
