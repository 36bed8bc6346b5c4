/*
 * Shows a modal dialog over a window. It draws a dimmed backdrop and a centred panel with a header
 * (icon and title), a body holding either a message or a supplied content component, and a band of
 * right-aligned buttons. show and showWithContent build an overlay and attach it to the window's
 * overlay host. Each overlay registers itself in liveOverlays so closeAllInWindow can find it. A
 * button, Return, Escape or a click outside the panel leads to dismiss, which calls onResult at
 * most once with a button index or -1 and deletes the overlay on a later pass of the message loop.
 * layoutFor derives every size from the overlay's width, and resized and paint each recompute it.
 */
#include "ui/controls/SorvaneDialogOverlay.h"

#include "ui/look/EditorLayout.h"
#include "ui/look/RoundedShadow.h"
#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
// Sizes in the units of a window at zoom 1; multiplied by the window scale.
constexpr float kPanelWidth = 460.0f;
constexpr float kHeaderHeight = 74.0f;
constexpr float kButtonBandHeight = 60.0f;
constexpr float kSideInset = 24.0f;
constexpr float kButtonHeight = 36.0f;
constexpr float kButtonGap = 10.0f;
constexpr float kMinButtonWidth = 100.0f;
constexpr float kPanelCorner = 16.0f;
constexpr float kIconSide = 34.0f;
constexpr float kIconCorner = 6.0f;
constexpr float kIconGap = 12.0f;        // between the icon and the title
constexpr float kIconFontHeight = 20.0f;
constexpr float kTitleFontHeight = 26.0f;
constexpr float kMessageFontHeight = 18.0f;
constexpr float kButtonFontHeight = 16.0f;
constexpr float kButtonCorner = 8.0f;

// Body height in units for a text message; a content component sets its own height instead.
constexpr int kMessageBodyHeight = 80;
constexpr int kContentPadding = 24;      // body height beyond the content's own height
constexpr int kMinContentSide = 20;
constexpr int kMaxMessageLines = 4;

constexpr juce::uint32 kBackdrop = 0x73000000;     // black at 45 %
constexpr juce::uint32 kPanelShadow = 0x47000000;
constexpr int kPanelShadowRadius = 18;
constexpr int kPanelShadowOffsetY = 6;

constexpr float kDisabledButtonAlpha = 0.38f;
constexpr float kAccentHoverDarkening = 0.12f;    // each channel x 1/1.12

// Primary and accent buttons pass true and get the bold face.
juce::Font buttonFont (float scale, bool medium)
{
    return Theme::sans (kButtonFontHeight * scale, medium ? juce::Font::bold : juce::Font::plain);
}
} // namespace

// Every overlay that exists, added by the constructor and removed by the destructor.
juce::Array<SorvaneDialogOverlay*>& liveOverlays()
{
    static juce::Array<SorvaneDialogOverlay*> overlays;
    return overlays;
}

//== Showing ==================================================================

void SorvaneDialogOverlay::show (juce::Component* anyInWindow, const juce::String& title, const juce::String& message,
                                 std::vector<ButtonDef> buttons, std::function<void (int)> onResult)
{
    // The overlay is not returned, so its result reaches the caller only through onResult.
    attach (new SorvaneDialogOverlay (title, message, nullptr, std::move (buttons), std::move (onResult)), anyInWindow);
}

SorvaneDialogOverlay* SorvaneDialogOverlay::showWithContent (juce::Component* anyInWindow, const juce::String& title,
                                                             std::unique_ptr<juce::Component> content,
                                                             std::vector<ButtonDef> buttons,
                                                             std::function<void (int)> onResult)
{
    auto* overlay = new SorvaneDialogOverlay (title, {}, std::move (content), std::move (buttons), std::move (onResult));
    // Read before attach, because attach deletes the overlay when there is no window; the caller
    // then gets nullptr instead of a dangling pointer.
    const bool hasWindow = anyInWindow != nullptr;
    attach (overlay, anyInWindow);
    return hasWindow ? overlay : nullptr;
}

void SorvaneDialogOverlay::attach (SorvaneDialogOverlay* overlay, juce::Component* anyInWindow)
{
    if (overlay == nullptr)
        return;

    if (anyInWindow == nullptr)
    {
        // Nowhere to show it: the caller hears "cancelled" and nothing stays behind.
        std::unique_ptr<SorvaneDialogOverlay> doomed (overlay);
        // onResult hears -1 here. The deletion that dismiss posts later finds its SafePointer
        // already cleared when doomed deletes the overlay.
        doomed->dismiss (-1);
        return;
    }

    auto& target = overlayHostOf (*anyInWindow);
    // Kept so closeAllInWindow can also find overlays shown from a component inside the window
    // being closed.
    overlay->origin = anyInWindow;
    target.addAndMakeVisible (overlay);
    // Covering the whole host lets the backdrop dim everything, and lets mouseDown see clicks
    // outside the panel.
    overlay->setBounds (target.getLocalBounds());

    // JUCE refuses focus to a component that is not on screen.
    if (overlay->isShowing())
        overlay->grabKeyboardFocus();
}

void SorvaneDialogOverlay::closeAllInWindow (juce::Component& anyInWindow)
{
    const auto* window = anyInWindow.getTopLevelComponent();

    juce::Array<SorvaneDialogOverlay*> doomed;
    for (auto* overlay : liveOverlays())
    {
        // An overlay taken out of its host has no parent and counts only through its origin.
        const bool inWindow = overlay->getParentComponent() != nullptr && overlay->getTopLevelComponent() == window;
        const auto* from = overlay->origin.getComponent();
        // Matches overlays opened from anyInWindow or from any component inside it, wherever they
        // were attached.
        const bool shownFromHere = from != nullptr && (from == &anyInWindow || anyInWindow.isParentOf (from));
        if (inWindow || shownFromHere)
            doomed.add (overlay);
    }

    // Deleting one overlay may delete others (a content owning a dialog's owner).
    for (auto* overlay : doomed)
        if (liveOverlays().contains (overlay))
            delete overlay;
}

//== Lifetime =================================================================

SorvaneDialogOverlay::SorvaneDialogOverlay (const juce::String& titleText, const juce::String& messageText,
                                            std::unique_ptr<juce::Component> contentComponent,
                                            std::vector<ButtonDef> buttonDefinitions,
                                            std::function<void (int)> resultCallback)
    : title (titleText),
      message (contentComponent != nullptr ? juce::String() : messageText),
      content (std::move (contentComponent)),
      definitions (std::move (buttonDefinitions)),
      onResult (std::move (resultCallback)),
      shadow (juce::Colour (kPanelShadow), kPanelShadowRadius, { 0, kPanelShadowOffsetY })
{
    liveOverlays().add (this);
    setWantsKeyboardFocus (true);
    // Tab stays among the dialog's own fields: the window under it waits.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // What a screen reader announces.
    setTitle (title);
    setDescription (message);

    if (content != nullptr)
    {
        // Each side is at least kMinContentSide. Example: a 0 x 0 content becomes 20 x 20, with a
        // body of 20 + 24 = 44 units.
        contentSize = { juce::jmax (content->getWidth(), kMinContentSide), juce::jmax (content->getHeight(), kMinContentSide) };
        bodyHeight = contentSize.getHeight() + kContentPadding;
        addAndMakeVisible (*content);
    }
    else
    {
        bodyHeight = kMessageBodyHeight;
    }

    for (int i = 0; i < static_cast<int> (definitions.size()); ++i)
    {
        // Each button captures its own index, so clicking it reports that index through dismiss.
        auto* button = buttons.add (new DialogButton (definitions[static_cast<size_t> (i)], [this, i] { dismiss (i); }));
        addAndMakeVisible (button);
    }

    SorvaneLookAndFeel::ringFocusableControls (*this);
    // The SafePointer turns an Escape that arrives after the overlay is gone into a no-op.
    OverlayKeys::escapeFromFields (*this, [self = juce::Component::SafePointer<SorvaneDialogOverlay> (this)]
                                   {
                                       if (self != nullptr)
                                           self->dismiss (-1);
                                   });
}

SorvaneDialogOverlay::~SorvaneDialogOverlay()
{
    liveOverlays().removeFirstMatchingValue (this);
}

void SorvaneDialogOverlay::dismiss (int index)
{
    // Makes every path after the first one a no-op, so for example a click followed by Escape
    // calls onResult only once.
    if (dismissed)
        return;
    dismissed = true;

    // The callback may delete this overlay (an editor closing): hold the
    // callback locally and look again before touching the overlay.
    juce::Component::SafePointer<SorvaneDialogOverlay> self (this);
    // Moved out and cleared before the call, so the callback cannot run twice and outlives the
    // overlay if the callback deletes it.
    const auto callback = std::move (onResult);
    onResult = nullptr;

    if (callback)
        callback (index);

    // Deleting later lets the button or key handler that started this return before its owner is
    // destroyed.
    if (self != nullptr)
        self->deleteLater();
}

void SorvaneDialogOverlay::deleteLater()
{
    // The SafePointer yields null if something else deleted the overlay first, and deleting null
    // does nothing.
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<SorvaneDialogOverlay> (this)]
                                     { delete self.getComponent(); });
}

void SorvaneDialogOverlay::parentHierarchyChanged()
{
    // Only a removal that is not already part of a dismissal needs handling.
    if (getParentComponent() != nullptr || dismissed)
        return;

    // Taken out of its window: go quietly, unless it is put back before the
    // message loop comes round again.
    dismissed = true;
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<SorvaneDialogOverlay> (this)]
                                     {
                                         if (self == nullptr)
                                             return;
                                         // Re-checked on the next pass: an overlay moved to a new
                                         // parent in the meantime survives and can be dismissed
                                         // again.
                                         if (self->getParentComponent() == nullptr)
                                             delete self.getComponent();
                                         else
                                             self->dismissed = false;
                                     });
}

//== Buttons ==================================================================

juce::Component* SorvaneDialogOverlay::getButton (int index) const
{
    // OwnedArray's operator[] gives nullptr for an index out of range, which setButtonEnabled
    // relies on.
    return buttons[index];
}

void SorvaneDialogOverlay::setButtonEnabled (int index, bool enabled)
{
    if (auto* button = buttons[index])
        button->setEnabled (enabled);
}

//== Layout ===================================================================

SorvaneDialogOverlay::Layout SorvaneDialogOverlay::layoutFor (int width, int height, int bodyHeightUnits, bool hasButtons)
{
    Layout layout;
    // Sizes follow the overlay's width relative to the editor's logical width; a width of 0 falls
    // back to scale 1.
    layout.scale = width > 0 ? static_cast<float> (width) / static_cast<float> (EditorLayout::kLogicalWidth) : 1.0f;
    const auto scaled = [s = layout.scale] (float units) { return juce::roundToInt (units * s); };

    layout.headerHeight = scaled (kHeaderHeight);
    layout.bandHeight = hasButtons ? scaled (kButtonBandHeight) : 0;
    layout.sideInset = scaled (kSideInset);
    layout.buttonHeight = scaled (kButtonHeight);
    layout.buttonGap = scaled (kButtonGap);
    layout.minButtonWidth = scaled (kMinButtonWidth);

    const int panelWidth = scaled (kPanelWidth);
    // Example at scale 1 for a message with buttons: 74 + 80 + 60 = 214 pixels.
    const int panelHeight = layout.headerHeight + scaled (static_cast<float> (bodyHeightUnits)) + layout.bandHeight;
    // Centred. In a window smaller than the panel the offsets go negative and the panel overhangs
    // the edges.
    layout.panel = { (width - panelWidth) / 2, (height - panelHeight) / 2, panelWidth, panelHeight };
    return layout;
}

void SorvaneDialogOverlay::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight(), bodyHeight, ! buttons.isEmpty());
    const auto s = layout.scale;
    const auto& panel = layout.panel;
    panelBounds = panel;

    if (content != nullptr)
    {
        // The content keeps its own size and is scaled as a whole; its bounds
        // are in unscaled units, so divide the on-screen position by the scale.
        const float m = juce::jmax (s, 0.01f);
        content->setTransform (juce::AffineTransform::scale (s));
        // The position is divided by the scale because the transform multiplies it again. Example:
        // at scale 2, panel x 100 and inset 48 give 148 / 2 = 74 units.
        content->setBounds (juce::roundToInt (static_cast<float> (panel.getX() + layout.sideInset) / m),
                            juce::roundToInt ((static_cast<float> (panel.getY() + layout.headerHeight)
                                               + static_cast<float> (layout.sideInset) / 2.0f) / m),
                            contentSize.getWidth(), contentSize.getHeight());
    }

    // Right-aligned, in the given order: lay out from the rightmost.
    const auto font = buttonFont (s, false);
    int right = panel.getRight() - layout.sideInset;
    // Centres the buttons in the band. Example at scale 1: band 60 and button 36 put the buttons
    // 12 below the band's top.
    const int top = panel.getBottom() - layout.bandHeight + (layout.bandHeight - layout.buttonHeight) / 2;
    // Walking from the last button keeps the given order while packing the row against the right
    // edge.
    for (int i = buttons.size(); --i >= 0;)
    {
        auto* button = buttons.getUnchecked (i);
        button->setScale (s);
        const auto& label = definitions[static_cast<size_t> (i)].label;
        // Each button is as wide as its label plus an inset on each side, but never narrower than
        // minButtonWidth.
        const int width = juce::jmax (layout.minButtonWidth, roundedUpWidth (font, label) + 2 * layout.sideInset);
        button->setBounds (right - width, top, width, layout.buttonHeight);
        right -= width + layout.buttonGap;
    }
}

//== Painting =================================================================

void SorvaneDialogOverlay::paint (juce::Graphics& g)
{
    const auto layout = layoutFor (getWidth(), getHeight(), bodyHeight, ! buttons.isEmpty());
    const auto s = layout.scale;
    const auto& panel = layout.panel;
    const float corner = kPanelCorner * s;

    g.fillAll (juce::Colour (kBackdrop));

    juce::Path panelShape;
    panelShape.addRoundedRectangle (panel.toFloat(), corner);
    // The shadow is drawn first so the panel fill covers its inner part.
    shadow.draw (g, panel, corner);
    g.setColour (Theme::surface);
    g.fillPath (panelShape);

    juce::Path header;
    // Only the top two corners are rounded, so the header meets the body with a straight edge.
    header.addRoundedRectangle (static_cast<float> (panel.getX()), static_cast<float> (panel.getY()),
                                static_cast<float> (panel.getWidth()), static_cast<float> (layout.headerHeight),
                                corner, corner, true, true, false, false);
    g.setColour (Theme::dialogHeader);
    g.fillPath (header);

    const int iconSide = juce::roundToInt (kIconSide * s);
    const juce::Rectangle<int> icon (panel.getX() + layout.sideInset, panel.getY() + (layout.headerHeight - iconSide) / 2,
                                     iconSide, iconSide);
    g.setColour (Theme::accentOrange);
    g.fillRoundedRectangle (icon.toFloat(), kIconCorner * s);
    g.setColour (juce::Colours::white);
    g.setFont (Theme::sans (kIconFontHeight * s));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaa")), icon, juce::Justification::centred, false); // ♪

    const int titleX = icon.getRight() + juce::roundToInt (kIconGap * s);
    g.setColour (Theme::textPrimary);
    g.setFont (Theme::serif (kTitleFontHeight * s));
    g.drawText (title, juce::Rectangle<int> (titleX, panel.getY(), panel.getRight() - layout.sideInset - titleX, layout.headerHeight),
                juce::Justification::centredLeft, true);

    const int headerBottom = panel.getY() + layout.headerHeight;
    const int bandTop = panel.getBottom() - layout.bandHeight;
    g.setColour (Theme::border);
    // A one-pixel divider under the header; a second one above the band only when buttons exist.
    g.fillRect (panel.getX(), headerBottom, panel.getWidth(), 1);
    if (layout.bandHeight > 0)
        g.fillRect (panel.getX(), bandTop, panel.getWidth(), 1);

    if (content == nullptr && message.isNotEmpty())
    {
        g.setColour (Theme::textSecondary);
        g.setFont (Theme::sans (kMessageFontHeight * s));
        const juce::Rectangle<int> area (panel.getX() + layout.sideInset,
                                         headerBottom + layout.sideInset / 2,
                                         panel.getWidth() - 2 * layout.sideInset,
                                         bandTop - headerBottom - layout.sideInset);
        // The message is shrunk or cut to fit at most kMaxMessageLines lines inside the body.
        g.drawFittedText (message, area, juce::Justification::centredLeft, kMaxMessageLines);
    }
}

//== Input ====================================================================

bool SorvaneDialogOverlay::keyPressed (const juce::KeyPress& key)
{
    // Arrow walking comes first; OverlayKeys::handle is given a Return action and an Escape
    // action.
    if (walkButtons (key))
        return true;
    return OverlayKeys::handle (
        *this, key,
        [this]
        {
            // The rightmost button is the default; a disabled one makes Return do nothing.
            if (auto* last = buttons.getLast(); last != nullptr && last->isEnabled())
                dismiss (buttons.size() - 1);
        },
        [this] { dismiss (-1); });
}

bool SorvaneDialogOverlay::walkButtons (const juce::KeyPress& key)
{
    const bool left = key.isKeyCode (juce::KeyPress::leftKey), right = key.isKeyCode (juce::KeyPress::rightKey);
    if ((! left && ! right) || key.getModifiers().isAnyModifierKeyDown() || buttons.isEmpty())
        return false;

    // Only from the row itself, or from the dialog before any control has
    // the focus: a field or a stop of the content keeps its arrows.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // A focused component that is not a DialogButton casts to nullptr, which indexOf reports as
    // -1.
    const int at = buttons.indexOf (dynamic_cast<DialogButton*> (focused));
    if (at < 0 && focused != this)
        return false;

    // From the dialog itself the walk starts at the default button: Right
    // shows it, Left the one before it.
    const int step = left ? -1 : 1;
    const int last = buttons.size() - 1;
    // Example with three buttons, starting from the dialog itself: Right gives 2 and Left gives 1.
    // With one button, Left clamps to 0.
    int next = at >= 0 ? at + step : juce::jmax (0, left ? last - 1 : last);
    // Disabled buttons are skipped. If the walk runs off either end, the focus stays where it is,
    // but the key is still consumed.
    while (next >= 0 && next <= last && ! buttons.getUnchecked (next)->isEnabled())
        next += step;
    if (next >= 0 && next <= last)
        OverlayKeys::focusWithRing (*this, *buttons.getUnchecked (next));
    return true;
}

void SorvaneDialogOverlay::mouseDown (const juce::MouseEvent& e)
{
    // A click anywhere outside the panel cancels the dialog with -1.
    if (! panelBounds.contains (e.getEventRelativeTo (this).getPosition()))
        dismiss (-1);
}

//== DialogButton =============================================================

SorvaneDialogOverlay::DialogButton::DialogButton (const ButtonDef& definition, std::function<void()> clicked)
    : label (definition.label), primary (definition.primary), accent (definition.accent), onClick (std::move (clicked))
{
    setWantsKeyboardFocus (true);
    // A click does not move the focus; buttons get it from Tab and the arrow walk.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (label);
}

bool SorvaneDialogOverlay::DialogButton::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::returnKey) || key.getModifiers().isAnyModifierKeyDown())
        return false;
    // A disabled button takes Return and does nothing: the default must not act for it.
    if (auto click = onClick; click != nullptr && isEnabled())
        click();
    // Every Return is consumed, so the overlay's default action never runs in place of this
    // button.
    return true;
}

void SorvaneDialogOverlay::DialogButton::setScale (float newScale)
{
    scale = newScale;
    repaint();
}

void SorvaneDialogOverlay::DialogButton::mouseEnter (const juce::MouseEvent&)
{
    // A disabled button never shows hover, which keeps its fill at the dimmed rest colour.
    if (! isEnabled())
        return;
    hovered = true;
    repaint();
}

void SorvaneDialogOverlay::DialogButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SorvaneDialogOverlay::DialogButton::mouseUp (const juce::MouseEvent& e)
{
    const auto at = e.getEventRelativeTo (this).position;
    // A press released outside the button's bounds does nothing, so dragging off the button
    // cancels the click.
    const bool inside = at.x >= 0.0f && at.x < static_cast<float> (getWidth()) && at.y >= 0.0f
                        && at.y < static_cast<float> (getHeight());
    if (! isEnabled() || ! inside)
        return;

    // The click may end the dialog and delete this button: run a copy.
    if (auto click = onClick)
        click();
}

void SorvaneDialogOverlay::DialogButton::enablementChanged()
{
    repaint();
}

void SorvaneDialogOverlay::DialogButton::paint (juce::Graphics& g)
{
    // Disabled buttons draw both fill and text at 38 % of their opacity.
    const float alpha = isEnabled() ? 1.0f : kDisabledButtonAlpha;
    const auto bounds = getLocalBounds().toFloat();
    const float corner = kButtonCorner * scale;

    juce::Colour fill, text;
    if (primary)
    {
        fill = hovered ? Theme::accentGreenText.get() : Theme::accentGreen.get();
        text = Theme::textOnAccent;
    }
    else if (accent)
    {
        fill = hovered ? Theme::accentPurple.get().darker (kAccentHoverDarkening) : Theme::accentPurple.get();
        text = juce::Colours::white;
    }
    else
    {
        fill = hovered ? Theme::buttonHover.get() : Theme::buttonFill.get();
        text = Theme::textPrimary;
    }

    g.setColour (fill.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (bounds, corner);

    // Only the plain button gets an outline, since its fill is close to the panel's.
    if (! primary && ! accent)
    {
        g.setColour (Theme::border);
        g.drawRoundedRectangle (bounds.reduced (0.5f), corner, 1.0f);
    }

    g.setColour (text.withMultipliedAlpha (alpha));
    g.setFont (buttonFont (scale, primary || accent));
    g.drawText (label, getLocalBounds(), juce::Justification::centred, true);
}

} // namespace sorvane
