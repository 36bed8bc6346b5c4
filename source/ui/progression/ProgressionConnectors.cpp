/*
 * Draws and handles the small controls at the joints of the progression strip. ArrowConnector
 * works out each clickable zone from its size and its state (tied, canTie, existingChange,
 * menuOpen). hitTest and mouseUp both ask those same zone functions, so a zone that returns an
 * empty rectangle cannot be clicked. Opening the menu registers an OutsideClickWatcher with the
 * desktop and closing it removes the watcher again, so openMenu and closeMenu must stay paired.
 * InsertChoicePopup is a fixed-height component sized to its labels and hosted in a
 * juce::CallOutBox; it reports the chosen row through onChoice and then dismisses the box.
 */
#include "ui/progression/ProgressionConnectors.h"

#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
// Built once on the first call and returned by reference, so painting does not rebuild the string
// on every frame.
const juce::String& multiplicationSign()
{
    static const auto sign = juce::String (juce::CharPointer_UTF8 ("\xc3\x97")); // ×
    return sign;
}

const juce::String& rightArrow()
{
    static const auto arrow = juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")); // →
    return arrow;
}

// Zone sizes of the connector (it is 113 x 98 in the strip).
constexpr int kTieZoneWidth = 40, kTieZoneHeight = 16;
// In a 98-tall connector the badge spans y 32..60 and the remove button y 64..80.
constexpr int kBadgeWidth = 72, kBadgeHeight = 28, kBadgeTop = 32;
constexpr int kRemoveSize = 16, kRemoveTop = 64;
constexpr int kPlusSize = 30;
constexpr int kPillWidth = 100, kPillHeight = 22;
// With H = 98, m = 30: the "+" spans y 38..68, the Key Change pill y 10..32 and the Insert Chord
// pill y 74..96, so the two pills bracket the button.
constexpr int kMiddleOffset = 38; // m = (H - 38) / 2 centres the "+" button on the cards' middle

// Pill labels in the dark theme: dark ink on the light pills.
constexpr juce::uint32 kDarkPillLabelHighlighted = 0xff122505;
constexpr juce::uint32 kDarkPillLabel = 0xff06070b;

// The insert pop-up's rows and width.
constexpr int kInsertRestTop = 8, kDuplicateTop = 44, kRowsBottom = 80;
constexpr int kNarrowWidth = 150;
constexpr int kNarrowLabelLimit = 114;  // labels narrower than this fit the narrow pop-up
constexpr int kWidestLabel = 224;       // longer labels are shortened with an ellipsis
constexpr int kLabelPadding = 36;
} // namespace

//== ArrowConnector ============================================================

ArrowConnector::ArrowConnector()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The watcher only ever closes the menu, and it is registered with the desktop only while the
    // menu is open.
    watcher.onOutsideClick = [this] { closeMenu(); };
}

ArrowConnector::~ArrowConnector()
{
    // Never leave the watcher registered with the desktop.
    closeMenu();
}

ArrowConnector::OutsideClickWatcher::~OutsideClickWatcher() = default;

void ArrowConnector::OutsideClickWatcher::mouseDown (const juce::MouseEvent& e)
{
    // Walks up from the pressed component. A press on the connector or on anything inside it
    // returns early, so clicks on the pills and the "+" reach mouseUp instead of closing the menu
    // first.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (c == owner)
            return;

    if (onOutsideClick)
        onOutsideClick();
}

juce::Rectangle<int> ArrowConnector::tieZone() const
{
    if (! tieZoneExists())
        return {};
    // Centred across the top 16 px; for a width of 113 that is x 36..76.
    return { (getWidth() - kTieZoneWidth) / 2, 0, kTieZoneWidth, kTieZoneHeight };
}

juce::Rectangle<int> ArrowConnector::keyBadge() const
{
    if (! existingChange.has_value())
        return {};
    return { (getWidth() - kBadgeWidth) / 2, kBadgeTop, kBadgeWidth, kBadgeHeight };
}

juce::Rectangle<int> ArrowConnector::removeButton() const
{
    if (! existingChange.has_value())
        return {};
    return { (getWidth() - kRemoveSize) / 2, kRemoveTop, kRemoveSize, kRemoveSize };
}

juce::Rectangle<int> ArrowConnector::plusButton() const
{
    // The "+" and the badge/remove pair never exist together: existingChange alone decides which
    // set is present.
    if (existingChange.has_value())
        return {};
    const int m = (getHeight() - kMiddleOffset) / 2;
    return { (getWidth() - kPlusSize) / 2, m + 8, kPlusSize, kPlusSize };
}

juce::Rectangle<int> ArrowConnector::keyChangePill() const
{
    // The pills exist only while the menu is open and no key change is anchored.
    if (existingChange.has_value() || ! menuOpen)
        return {};
    const int m = (getHeight() - kMiddleOffset) / 2;
    return { (getWidth() - kPillWidth) / 2, m - 20, kPillWidth, kPillHeight };
}

juce::Rectangle<int> ArrowConnector::insertChordPill() const
{
    if (existingChange.has_value() || ! menuOpen)
        return {};
    const int m = (getHeight() - kMiddleOffset) / 2;
    return { (getWidth() - kPillWidth) / 2, m + 44, kPillWidth, kPillHeight };
}

bool ArrowConnector::inTieZone (juce::Point<int> p) const
{
    return tieZone().contains (p);
}

juce::String ArrowConnector::badgeText (const KeyInfo& change)
{
    // Any mode other than "major" is shown as minor, so root "B" with mode "dorian" gives "B min".
    return change.root + (change.mode == "major" ? " maj" : " min");
}

void ArrowConnector::openMenu()
{
    // The guard keeps a second open from adding the global listener twice. closeMenu has the same
    // guard, so the destructor can call it unconditionally.
    if (menuOpen)
        return;
    menuOpen = true;
    watcher.owner = this;
    juce::Desktop::getInstance().addGlobalMouseListener (&watcher);
    repaint();
}

void ArrowConnector::closeMenu()
{
    if (! menuOpen)
        return;
    menuOpen = false;
    // Clearing the hovered item keeps a stale pill highlight from showing when the menu reopens.
    hoveredMenuItem = 0;
    juce::Desktop::getInstance().removeGlobalMouseListener (&watcher);
    repaint();
}

bool ArrowConnector::hitTest (int x, int y)
{
    const juce::Point<int> p (x, y);
    // Points outside every zone return false, so those clicks fall through to the cards and the
    // strip behind. Empty zones contain no point.
    return tieZone().contains (p) || keyBadge().contains (p) || removeButton().contains (p)
        || plusButton().contains (p) || keyChangePill().contains (p) || insertChordPill().contains (p);
}

void ArrowConnector::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    tieHovered = inTieZone (e.getPosition());
    repaint();
}

void ArrowConnector::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    int item = 0;
    // Menu items can be hovered only while the menu is open.
    if (menuOpen)
        item = keyChangePill().contains (p) ? 1 : insertChordPill().contains (p) ? 2 : 0;
    const bool onTie = inTieZone (p);

    // Repaints only when the hovered item or the tie hover actually changes, not on every mouse
    // move.
    if (item != hoveredMenuItem || onTie != tieHovered)
    {
        hoveredMenuItem = item;
        tieHovered = onTie;
        repaint();
    }
}

void ArrowConnector::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    hoveredMenuItem = 0;
    tieHovered = false;
    repaint();
}

void ArrowConnector::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // The tie zone lies over the top of the "Key Change" pill and wins there.
    if (inTieZone (p))
    {
        // Asks the owner to flip the tie; tied itself is left for the owner to set.
        if (onTieToggled)
            onTieToggled (! tied);
        return;
    }

    if (existingChange.has_value())
    {
        // The badge itself has no action: a key change is changed by removing it.
        if (removeButton().contains (p) && onRemoveKeyChange)
            onRemoveKeyChange();
        return;
    }

    // Each pill calls closeMenu before its handler, so the global listener is already removed and
    // the menu state settled when control leaves the component. A click on the "+" simply closes
    // the menu again.
    if (menuOpen)
    {
        if (keyChangePill().contains (p))
        {
            closeMenu();
            if (onKeyChange)
                onKeyChange (this);
        }
        else if (insertChordPill().contains (p))
        {
            closeMenu();
            if (onInsert)
                onInsert (this);
        }
        else if (plusButton().contains (p))
        {
            closeMenu();
        }
        return;
    }

    // With the menu closed, only the "+" opens it; clicks anywhere else are ignored.
    if (plusButton().contains (p))
        openMenu();
}

void ArrowConnector::paint (juce::Graphics& g)
{
    if (existingChange.has_value())
        paintKeyChange (g);
    else
        paintAsArrow (g);

    // The tie mark shows muted as a preview while hovering the tie zone of a tieable pair. A tied
    // pair shows it in primary ink, dimmed to secondary while hovered.
    const bool previewTie = ! tied && canTie && tieHovered;
    if (tied || previewTie)
    {
        const juce::Colour colour = tied ? (tieHovered ? Theme::textSecondary : Theme::textPrimary) : Theme::textMuted;
        // The 28-wide mark starts 6 px into the 40-wide tie zone, which centres it: for width 113
        // it spans x 42..70.
        const juce::Rectangle<float> markArea ((float) ((getWidth() - kTieZoneWidth) / 2 + 6), 1.0f, 28.0f, 12.0f);
        Theme::paintTieMark (g, markArea, colour);
    }
}

void ArrowConnector::paintKeyChange (juce::Graphics& g) const
{
    const int w = getWidth();

    g.setColour (Theme::textMuted);
    g.setFont (Theme::mono (9.0f, juce::Font::bold));
    g.drawText ("MODULATE", 0, 16, w, 12, juce::Justification::centred, false);

    const auto badge = keyBadge().toFloat();
    g.setColour (Theme::accentBlue);
    // A radius of 14 is half the 28 px badge height, which gives fully rounded ends.
    g.fillRoundedRectangle (badge, 14.0f);
    g.setColour (juce::Colours::white);
    g.setFont (Theme::sans (12.0f, juce::Font::bold));
    g.drawText (badgeText (*existingChange), badge, juce::Justification::centred, false);

    // The "×" is drawn only while hovered, although removeButton stays clickable whenever a change
    // exists.
    if (hovered)
    {
        const auto remove = removeButton().toFloat();
        g.setColour (Theme::buttonHover);
        g.fillEllipse (remove);
        g.setColour (Theme::textSecondary);
        g.setFont (Theme::sans (9.0f));
        g.drawText (multiplicationSign(), remove, juce::Justification::centred, false);
    }
}

void ArrowConnector::paintAsArrow (juce::Graphics& g) const
{
    const int w = getWidth();
    const int h = getHeight();

    // Hovering the tie zone hides the "+" so the tie mark is the only target shown. An open menu
    // keeps the "+" visible regardless.
    if ((hovered && ! tieHovered) || menuOpen)
    {
        const auto plus = plusButton().toFloat();
        g.setColour (Theme::accentBlue);
        g.fillEllipse (plus);
        g.setColour (juce::Colours::white);
        g.setFont (Theme::sans (18.0f, juce::Font::bold));
        g.drawText ("+", plus, juce::Justification::centred, false);
    }
    else
    {
        g.setColour (Theme::textMuted);
        g.setFont (Theme::sans (10.5f));
        // A 16 x 12 box centred horizontally, with its top at (h - 8) / 2 + 2; for h = 98 that is
        // 47.
        g.drawText (rightArrow(), w / 2 - 8, (h - 8) / 2 + 2, 16, 12, juce::Justification::centred, false);
    }

    if (menuOpen)
    {
        paintPill (g, keyChangePill(), "Key Change", hoveredMenuItem == 1);
        paintPill (g, insertChordPill(), "Insert Chord", hoveredMenuItem == 2);
    }
}

void ArrowConnector::paintPill (juce::Graphics& g, juce::Rectangle<int> zone, const juce::String& label, bool highlighted) const
{
    // Highlighted pills turn green. Labels are white except in the dark theme, where the light
    // pills need dark ink.
    g.setColour (highlighted ? Theme::accentGreen : Theme::textPrimary);
    g.fillRoundedRectangle (zone.toFloat(), 4.0f);

    juce::Colour labelColour = juce::Colours::white;
    if (Theme::darkMode)
        labelColour = juce::Colour (highlighted ? kDarkPillLabelHighlighted : kDarkPillLabel);
    g.setColour (labelColour);
    g.setFont (Theme::sans (11.0f));
    g.drawText (label, zone, juce::Justification::centred, false);
}

//== InsertChoicePopup =========================================================

InsertChoicePopup::InsertChoicePopup (const juce::String& chordDisplay, bool duplicable)
    : duplicateLabel (duplicable ? "Duplicate " + chordDisplay : juce::String ("Duplicate")),
      canDuplicate (duplicable),
      popupWidth (widthFor (duplicateLabel))
{
    // popupWidth is computed in the initializer list from duplicateLabel. This works because the
    // header declares duplicateLabel before popupWidth.
    setSize (popupWidth, kHeight);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

InsertChoicePopup::~InsertChoicePopup() = default;

int InsertChoicePopup::widthFor (const juce::String& label)
{
    const auto font = Theme::sans (14.0f);
    // t is the wider of the fixed "Insert Rest" label and the duplicate label, so the first row is
    // never narrower than its own text.
    const int t = juce::jmax (roundedUpWidth (font, "Insert Rest"), roundedUpWidth (font, label));
    // For example, a widest label of 100 px gives 150, one of 180 px gives 216, and one of 300 px
    // is clamped to 224 and gives 260.
    return t < kNarrowLabelLimit ? kNarrowWidth : juce::jmin (t, kWidestLabel) + kLabelPadding;
}

int InsertChoicePopup::rowAt (int y)
{
    // Bands are half-open: y 8..43 is row 0 and y 44..79 is row 1. The padding at y 0..7 and y
    // 80..87 returns -1.
    if (y >= kInsertRestTop && y < kDuplicateTop)
        return 0;
    if (y >= kDuplicateTop && y < kRowsBottom)
        return 1;
    return -1;
}

void InsertChoicePopup::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition().y);
    if (row != hoveredRow)
    {
        hoveredRow = row;
        repaint();
    }
}

void InsertChoicePopup::mouseExit (const juce::MouseEvent&)
{
    hoveredRow = -1;
    repaint();
}

void InsertChoicePopup::mouseUp (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition().y);
    // A click on the greyed duplicate row is swallowed, so onChoice never receives 1 when
    // duplication is off.
    if (row < 0 || (row == 1 && ! canDuplicate))
        return;

    // onChoice may destroy this popup. The SafePointer detects that, so the box lookup below is
    // skipped instead of running on a deleted object.
    juce::Component::SafePointer<InsertChoicePopup> self (this);
    if (onChoice)
        onChoice (row);
    if (self == nullptr)
        return;

    // exitModalState dismisses the enclosing CallOutBox; nothing happens when the popup has no
    // such parent.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void InsertChoicePopup::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panelBackground);

    // The hover fill leaves 3 px on each side and is clamped at zero for very small widths.
    const auto fillWidth = (float) juce::jmax (popupWidth - 6, 0);
    // Labels start at x 14 and stop 14 px short of the right edge, and drawText adds an ellipsis
    // if they still do not fit.
    const auto labelWidth = popupWidth - 28;
    g.setFont (Theme::sans (14.0f));

    if (hoveredRow == 0)
    {
        g.setColour (Theme::buttonHover);
        g.fillRoundedRectangle (3.0f, 10.0f, fillWidth, 32.0f, 6.0f);
    }
    g.setColour (Theme::textPrimary);
    g.drawText ("Insert Rest", 14, kInsertRestTop, labelWidth, 36, juce::Justification::centredLeft, true);

    // An unusable duplicate row gets no hover fill and muted text, matching mouseUp, which ignores
    // it.
    if (hoveredRow == 1 && canDuplicate)
    {
        g.setColour (Theme::buttonHover);
        g.fillRoundedRectangle (3.0f, 46.0f, fillWidth, 32.0f, 6.0f);
    }
    g.setColour (canDuplicate ? Theme::textPrimary : Theme::textMuted);
    g.drawText (duplicateLabel, 14, kDuplicateTop, labelWidth, 36, juce::Justification::centredLeft, true);
}

} // namespace sorvane
