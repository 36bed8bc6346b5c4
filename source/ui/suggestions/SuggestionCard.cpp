// The suggestion card: its zones, hover and cursor, the variant menu rows,
// the drag onto the progression strip and the drawing. Committing is in
// SuggestionCommit.cpp.

#include "ui/suggestions/SuggestionCard.h"

#include "ui/controls/RovingFocus.h"
#include "core/document/CurrentSuggestions.h"
#include "ui/look/ProcessWide.h"
#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"
#include "ui/look/TintedIcon.h"

#include <cmath>

namespace sorvane
{

namespace
{
using Item = SuggestionCard;

// Every zone and menu row is a multiple of this height; menu row k starts at kRow * (k + 1).
constexpr int kRow = Item::kRowHeight;
constexpr float kCorner = 17.0f;         // a pill: half the row height
// The inner rectangle is inset 1.5 px more than the fill, so 17 - 1.5 = 15.5 keeps both curves
// concentric.
constexpr float kInnerCorner = 15.5f;
constexpr float kOutlineThickness = 1.5f;
constexpr float kDashOn = 4.0f, kDashOff = 3.0f;
constexpr juce::uint8 kHalfOpacity = 0x80;
constexpr juce::uint8 kRowSeparatorAlpha = 0x59;
constexpr float kRowSeparatorThickness = 0.6f;
constexpr float kDragImageOpacity = 0.6f;

// Where the texts and icons sit inside a row (x offsets from the card's left,
// or from the edit zone's end for the pencil).
constexpr int kNameX = 36;
// The name is drawn with ellipsis enabled, so a box exactly as wide as the measured text could cut
// its last glyph.
constexpr int kNameSlack = 4;            // the name's box is a little wider than its text
constexpr int kNumeralX = 44;            // after the name's text width: the name's x and an 8 px gap
constexpr float kPencilFromEnd = 28.0f;
constexpr float kIconTop = 9.0f, kIconSize = 16.0f;
const juce::Rectangle<float> kPlayTriangle { 16.5f, 13.5f, 7.0f, 7.0f }; // inside the 16 x 16 icon box at (12, 9)

// A pencil at 45 degrees with its ferrule lines and point, drawn in lines
// only; re-tinted from black.
const char* const kPencilSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="black" stroke-width="1.3" )svg"
    R"svg(stroke-linecap="round" stroke-linejoin="round"><g transform="rotate(-45 12 12)">)svg"
    R"svg(<rect x="9" y="3" width="6" height="13.5" rx="1.4"/>)svg"
    R"svg(<line x1="11" y1="4.2" x2="11" y2="15.2"/><line x1="13" y1="4.2" x2="13" y2="15.2"/>)svg"
    R"svg(<path d="M9 16.5 L12 21 L15 16.5 Z"/><path d="M11.2 19.8 L12 21 L12.8 19.8"/></g></svg>)svg";

/** The drawings every card shares, parsed once per process. */
struct CardArt
{
    // The pencil is stored in black and tinted at paint time, so one parsed copy serves every
    // colour.
    TintedIcon pencil { kPencilSvg };
    // Both chevrons sit in a 10 x 10 box, mirrored about y = 5, which paintFace relies on when it
    // centres them.
    juce::Path chevronDown = juce::Drawable::parseSVGPath ("M2 3.5 L5 6.5 L8 3.5");
    juce::Path chevronUp = juce::Drawable::parseSVGPath ("M2 6.5 L5 3.5 L8 6.5");
};

// Used for both the main row and each variant row, so the pencil inset is the same everywhere.
void drawPencilIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // The icon's strokes stay clear of the edit zone's edges.
    constexpr float kPadding = 4.0f;
    ProcessWide<CardArt>::get().pencil.paint (g, area.reduced (kPadding), colour);
}

// Any other category with insertBefore false gets the solid outline.
bool hasDashedOutline (const ChordSuggestion& s)
{
    // Chords that replace or precede another instead of simply following it.
    return s.category == "polychord" || s.category == "tritone_sub" || s.insertBefore;
}

/** How a card face is drawn: its size, state and menu. */
struct Face
{
    int width = 0;
    int height = kRow;
    bool hovered = false;
    bool showMenu = false;
    // Zero is the main row, and k + 1 is menu row k; -1 means no row is tinted.
    int hoveredRow = -1;
    std::vector<int> menuRows; // empty: no chevron strip and no rows
};

// Draws the name at kNameX, then the numeral right after the name's measured width. For a name 40
// px wide, the name box is 36..80 and the numeral starts at 84. The numeral box width is clamped
// at zero so a long name never gives a negative rectangle.
void drawTexts (juce::Graphics& g, const juce::String& name, const juce::String& numeral,
                const juce::Font& numeralFont, float top, int editEnd)
{
    const auto nameFont = Item::nameFont();
    const int nameWidth = roundedUpWidth (nameFont, name);

    g.setColour (Theme::textPrimary);
    g.setFont (nameFont);
    g.drawText (name, juce::Rectangle<float> ((float) kNameX, top, (float) (nameWidth + kNameSlack), (float) kRow),
                juce::Justification::centredLeft, true);

    g.setColour (Theme::textSecondary);
    g.setFont (numeralFont);
    const int numeralX = nameWidth + kNumeralX;
    g.drawText (numeral,
                juce::Rectangle<float> ((float) numeralX, top, (float) juce::jmax (0, editEnd - nameWidth - Item::kTextlessWidth), (float) kRow),
                juce::Justification::centredLeft, true);
}

// Paints one card in layers: the band fill, the hover tint, the solid or dashed outline, the
// hovered-row tint, the chevron strip, the main row's icons and texts, and then one row per
// variant when the menu shows. It serves both the live card in paint and the standalone drag image
// in dragImageFor.
void paintFace (juce::Graphics& g, const ChordSuggestion& s, const Face& face)
{
    const auto w = (float) face.width, h = (float) face.height;
    const auto band = Item::bandColoursFor (s.score);
    const bool withChevron = ! face.menuRows.empty();
    // The menu needs both the open flag and at least one row; an open card without rows draws as
    // closed.
    const bool showMenu = face.showMenu && withChevron;
    // The pencil and numeral stop before the chevron strip when there is one.
    const int editEnd = withChevron ? face.width - Item::kChevronWidth : face.width;
    const auto hoverTint = Theme::buttonHover.get().withAlpha (kHalfOpacity);

    g.setColour (band.fill);
    // The fill is inset by 1 px; the jmax guards keep a card narrower than a few pixels from
    // giving negative sizes.
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), kCorner);

    const juce::Rectangle<float> inner (2.5f, 2.5f, juce::jmax (0.0f, w - 5.0f), juce::jmax (0.0f, h - 5.0f));
    // With the menu open, the whole-card tint is dropped, and only the hovered row is tinted
    // further down.
    if (face.hovered && ! showMenu)
    {
        g.setColour (hoverTint);
        g.fillRoundedRectangle (inner, kInnerCorner);
    }

    g.setColour (band.accent);
    // A 1.5 px stroke centred on this 1.5 px inset spans 0.75..2.25 px, so it covers the fill's
    // edge at 1.0.
    const juce::Rectangle<float> outline (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f));
    if (hasDashedOutline (s))
    {
        juce::Path shape, dashed;
        shape.addRoundedRectangle (outline, kCorner);
        const float dashes[] { kDashOn, kDashOff };
        // This yields 4 px dashes with 3 px gaps as an outline shape, which is why it is filled
        // rather than stroked.
        juce::PathStrokeType (kOutlineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, shape, dashes, 2);
        g.fillPath (dashed);
    }
    else
    {
        g.drawRoundedRectangle (outline, kCorner, kOutlineThickness);
    }

    if (showMenu && face.hoveredRow >= 0)
    {
        // Restores the clip afterwards, so the chevron, icons and texts drawn later are not cut to
        // the inner shape.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (inner, kInnerCorner);
        g.reduceClipRegion (clip);
        g.setColour (hoverTint);
        // With hoveredRow 2, this tints y = 2 * kRow to 3 * kRow, the second variant row, clipped
        // to the rounded corners.
        g.fillRect (0, kRow * face.hoveredRow, face.width, kRow);
    }

    if (withChevron)
    {
        g.setColour (band.accent);
        // A 1 px divider at the strip's left edge, from y = 6 to 28.
        g.fillRect (face.width - Item::kChevronWidth, 6, 1, 22);

        const auto& art = ProcessWide<CardArt>::get();
        // The 10 x 10 drawing, centred on its middle, scaled a little and put
        // in the middle of the strip.
        constexpr float kChevronScale = 1.15f;
        // Moving by -5 centres the 10 x 10 drawing on the origin, so the 1.15 scale grows it
        // evenly. Its centre then lands 11 px from the right edge and at y = 17, half the row.
        const auto placement = juce::AffineTransform::translation (-5.0f, -5.0f)
                                   .scaled (kChevronScale)
                                   .translated (w - 11.0f, 17.0f);
        g.setColour (Theme::textSecondary);
        // The chevron points up while the menu shows and down when it is closed.
        g.strokePath (showMenu ? art.chevronUp : art.chevronDown,
                      juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), placement);
    }

    Theme::paintPlayTriangle (g, kPlayTriangle, band.accent);
    // The 16 px icon box starts 28 px before editEnd, so it ends 12 px short of the chevron strip
    // or card edge.
    drawPencilIcon (g, { (float) editEnd - kPencilFromEnd, kIconTop, kIconSize, kIconSize }, Theme::textMuted);
    drawTexts (g, s.display, s.numeral, Item::numeralFontFor (s), 0.0f, editEnd);

    if (! showMenu)
        return;

    // menuRows holds indices into s.variants, not positions, so the variant drawn in row k can be
    // any entry.
    for (size_t k = 0; k < face.menuRows.size(); ++k)
    {
        const auto& variant = s.variants[(size_t) face.menuRows[k]];
        // Gives the top of menu row k: k = 0 gives kRow, k = 1 gives 2 * kRow.
        const auto t = (float) (kRow + kRow * (int) k);

        g.setColour (band.accent.withAlpha (kRowSeparatorAlpha));
        // A thin separator on each variant row's top edge, inset 8 px from both sides.
        g.fillRect (juce::Rectangle<float> (8.0f, t, juce::jmax (0.0f, w - 16.0f), kRowSeparatorThickness));
        Theme::paintPlayTriangle (g, kPlayTriangle.translated (0.0f, t), band.accent);
        drawPencilIcon (g, { w - kPencilFromEnd, t + kIconTop, kIconSize, kIconSize }, Theme::textMuted);
        // Variant rows have no chevron strip: their edit zone ends at the card's edge.
        drawTexts (g, variant.display, variant.numeral, Item::variantNumeralFont(), t, face.width);
    }
}
} // namespace

//==============================================================================
/** The arrow with a "+" that shows over a card's add zone; one for all cards. */
struct SuggestionCard::AddCursor
{
    // The hotspot is the arrow's tip at (1, 1), and the 2.0 factor matches the doubled drawing.
    AddCursor() : cursor (makeImage(), 1, 1, 2.0f) {}

    static juce::Image makeImage()
    {
        // Drawn at twice the size for sharp edges on high-density screens.
        constexpr int kPixels = 44;
        // 44 pixels hold 22 logical pixels at the scale set below.
        juce::Image image (juce::Image::ARGB, kPixels, kPixels, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));

        juce::Path arrowShape;
        arrowShape.startNewSubPath (1.0f, 1.0f);
        arrowShape.lineTo (1.0f, 15.0f);
        arrowShape.lineTo (4.6f, 11.6f);
        arrowShape.lineTo (7.0f, 17.0f);
        arrowShape.lineTo (9.0f, 16.2f);
        arrowShape.lineTo (6.6f, 10.9f);
        arrowShape.lineTo (11.2f, 10.9f);
        arrowShape.closeSubPath();
        g.setColour (juce::Colours::white);
        // The white stroke goes first and the black fill over it, leaving a white rim about 1 px
        // wide outside the arrow.
        g.strokePath (arrowShape, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::black);
        g.fillPath (arrowShape);

        // A plus sign about 6.4 units wide, centred at (16.5, 15.5), below and right of the
        // arrow's tip.
        const juce::Line<float> across (13.3f, 15.5f, 19.7f, 15.5f), down (16.5f, 12.3f, 16.5f, 18.7f);
        // A white halo first, so the sign reads on dark and light cards alike.
        for (const auto& [colour, thickness] : { std::pair { juce::Colours::white, 3.5f }, std::pair { juce::Colours::black, 1.5f } })
        {
            g.setColour (colour);
            g.drawLine (across, thickness);
            g.drawLine (down, thickness);
        }
        return image;
    }

    juce::MouseCursor cursor;
};

//==============================================================================
SuggestionCard::SuggestionCard (AppState& state, ChordSuggestion s,
                                std::function<void (const Chord&)> previewCallback,
                                std::function<void (const ChordSuggestion&)> editCallback,
                                std::function<void (const Chord&)> commitOverride)
    : appState (state),
      suggestion (std::move (s)),
      onPreview (std::move (previewCallback)),
      onEdit (std::move (editCallback)),
      onCommitOverride (std::move (commitOverride))
{
}

SuggestionCard::~SuggestionCard() = default;

bool SuggestionCard::keyPressed (const juce::KeyPress& key)
{
    // The arrow keys walk the cards of the list in their order, which is
    // the order the list holds them as children.
    if (auto* parent = getParentComponent())
    {
        // Only SuggestionCard siblings take part; other children of the list are skipped.
        juce::Array<juce::Component*> cards;
        for (auto* child : parent->getChildren())
            if (dynamic_cast<SuggestionCard*> (child) != nullptr)
                cards.add (child);
        // If the roving focus consumes an arrow key, nothing else runs for that press.
        if (RovingFocus::move (cards, *this, key))
            return true;
    }
    // Only a bare Return commits; with any modifier held, the key is left for other handlers.
    if (! key.isKeyCode (juce::KeyPress::returnKey) || key.getModifiers().isAnyModifierKeyDown())
        return false;
    // Commits the card's own suggestion, even while its menu is open.
    commit (suggestion);
    return true;
}

juce::Font SuggestionCard::nameFont()
{
    return Theme::mono (15.0f, juce::Font::bold);
}

juce::Font SuggestionCard::numeralFontFor (const ChordSuggestion& s)
{
    // A polychord's numeral names both triads and needs the narrower face.
    return s.upperRoot.isNotEmpty() ? Theme::mono (11.0f) : Theme::serif (14.0f);
}

juce::Font SuggestionCard::variantNumeralFont()
{
    return Theme::serif (14.0f);
}

// The score passes through strengthBucket: "strong" and "medium" get their own pairs, and every
// other bucket name falls to the distant colours.
SuggestionCard::BandColours SuggestionCard::bandColoursFor (double score)
{
    static constexpr ColourPair strongAccent { 0xff62d286, 0xff438c60 }, strongFill { 0xff1e3528, 0xffe6f4e7 };
    static constexpr ColourPair mediumAccent { 0xff48bbd9, 0xff318ea2 }, mediumFill { 0xff1d2b33, 0xffeef8f9 };
    static constexpr ColourPair distantAccent { 0xffaf9db8, 0xffc2b5c9 }, distantFill { 0xff26252d, 0xfffaf7f5 };

    const auto band = strengthBucket (score);
    if (band == "strong")
        return { strongAccent, strongFill };
    if (band == "medium")
        return { mediumAccent, mediumFill };
    return { distantAccent, distantFill };
}

const juce::MouseCursor& SuggestionCard::getAddCursor() const
{
    return addCursor->cursor;
}

//==============================================================================
std::vector<int> SuggestionCard::menuRows() const
{
    // Keeps only variants whose quality differs from the card's own, since a matching one would
    // repeat the main row. For variants A, B, C where only B matches the card's quality, the
    // result is {0, 2}.
    std::vector<int> rows;
    for (size_t i = 0; i < suggestion.variants.size(); ++i)
        if (suggestion.variants[i].quality != suggestion.quality)
            rows.push_back ((int) i);
    return rows;
}

ChordSuggestion SuggestionCard::variantSuggestion (int index) const
{
    auto s = suggestion;
    // An out-of-range index returns the main suggestion unchanged, apart from its cleared
    // variants.
    if (index >= 0 && index < (int) s.variants.size())
    {
        const auto& variant = s.variants[(size_t) index];
        s.quality = variant.quality;
        s.display = variant.display;
        s.numeral = variant.numeral;
    }
    // Clearing the variants leaves the returned suggestion with no menu of its own.
    s.variants.clear();
    return s;
}

Chord SuggestionCard::buildChord (const ChordSuggestion& s) const
{
    // A pivot's numeral reads "<old key> → <new key>"; the chord lives in the new key.
    static const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));

    Chord chord (s.root, s.quality, {}, s.display);
    chord.type = s.type;
    // A numeral "X → Y" becomes "Y"; a numeral without the arrow is kept whole.
    chord.numeral = s.numeral.contains (arrow) ? s.numeral.fromFirstOccurrenceOf (arrow, false, false).trim() : s.numeral;
    chord.inversion = s.inversion;
    chord.bass = s.bass;
    chord.upperRoot = s.upperRoot;
    chord.upperQuality = s.upperQuality;
    return chord;
}

int SuggestionCard::editZoneEnd() const
{
    return menuRows().empty() ? getWidth() : getWidth() - kChevronWidth;
}

juce::Rectangle<int> SuggestionCard::chevronBounds() const
{
    // With no menu rows, the empty rectangle never contains a point, so mouseUp skips straight to
    // the row handling.
    return menuRows().empty() ? juce::Rectangle<int>() : juce::Rectangle<int> (getWidth() - kChevronWidth, 0, kChevronWidth, kRow);
}

// Tells whether a point commits on click, meaning it lies outside the play and edit zones of the
// row under it. With the menu closed, points above or below the main row also count, because inRow
// is then false.
bool SuggestionCard::isAddZoneAt (juce::Point<int> p) const
{
    const auto rows = menuRows();
    const int w = getWidth();
    // The chevron strip on the main row only toggles the menu, so it never shows the add cursor.
    if (! rows.empty() && p.x >= w - kChevronWidth && p.y < kRow)
        return false;

    int top = 0, end = editZoneEnd();
    if (p.y >= kRow && menuOpen)
    {
        const int k = (p.y - kRow) / kRow;
        // Points below the last variant row of an open menu are not an add zone, matching mouseUp,
        // which ignores them.
        if (k >= (int) rows.size())
            return false;
        top = kRow + kRow * k;
        // Variant rows have no chevron strip, so their edit zone runs to the card's right edge.
        end = w;
    }

    const bool inRow = p.y >= top && p.y < top + kRow;
    const bool play = p.x >= 0 && p.x < kPlayZoneWidth && inRow;
    const bool edit = p.x >= end - kEditZoneWidth && p.x < end && inRow;
    return ! play && ! edit;
}

//==============================================================================
void SuggestionCard::setMenuOpen (bool open)
{
    // Unlike the chevron click in mouseUp, this does not call onMenuToggled.
    menuOpen = open;
    repaint();
}

void SuggestionCard::updateHoveredRow (juce::Point<int> p)
{
    int row = -1;
    if (menuOpen)
    {
        row = p.y / kRow; // toward zero: just above the card still counts as its own row
        // Rows 0..size() are valid: the main row plus one per variant. With a 34 px row, y = -10
        // still gives row 0, while y = -40 gives -1.
        if (p.y < -(kRow - 1) || row > (int) menuRows().size())
            row = -1;
    }
    // Repaints only when the hovered row changes, so plain movement inside a row costs nothing.
    if (row != hoveredRow)
    {
        hoveredRow = row;
        repaint();
    }
}

void SuggestionCard::updateCursor (juce::Point<int> p)
{
    setMouseCursor (isAddZoneAt (p) ? addCursor->cursor : juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

void SuggestionCard::mouseMove (const juce::MouseEvent& e)
{
    updateHoveredRow (e.getPosition());
    updateCursor (e.getPosition());
}

void SuggestionCard::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    updateHoveredRow (e.getPosition());
    updateCursor (e.getPosition());
    // Always repaints because the whole-card hover tint depends on hovered.
    repaint();
}

void SuggestionCard::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    // Clears the row tint too, so a menu left open shows no stale highlight.
    hoveredRow = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void SuggestionCard::mouseDown (const juce::MouseEvent&)
{
    // Each press starts undragged, so mouseUp can tell a click from a finished drag.
    dragStarted = false;
    if (onPressed)
        onPressed();
}

void SuggestionCard::mouseUp (const juce::MouseEvent& e)
{
    if (dragStarted)
    {
        dragStarted = false; // the drag took this press
        return;
    }

    const auto p = e.getPosition();
    const auto rows = menuRows();

    // The chevron is tested first, so a click there never previews, edits or commits.
    if (chevronBounds().contains (p))
    {
        menuOpen = ! menuOpen;
        repaint();
        if (onMenuToggled)
            onMenuToggled();
        return;
    }

    if (p.y >= kRow && menuOpen)
    {
        const int k = (p.y - kRow) / kRow;
        // A click below the last variant row does nothing and leaves the menu open.
        if (k >= (int) rows.size())
            return;

        const auto variant = variantSuggestion (rows[(size_t) k]);
        if (p.x >= 0 && p.x < kPlayZoneWidth)
        {
            // Auditioning a variant keeps the menu open to compare the others.
            if (onPreview)
                onPreview (buildChord (variant));
            return;
        }

        // Variant rows measure the edit zone from the card's full width, matching isAddZoneAt.
        if (p.x >= getWidth() - kEditZoneWidth && p.x < getWidth())
        {
            if (onEdit)
                onEdit (variant);
        }
        else
        {
            commit (variant);
        }

        // Editing or committing a variant closes the menu and reports the change, unlike
        // previewing.
        menuOpen = false;
        repaint();
        if (onMenuToggled)
            onMenuToggled();
        return;
    }

    const int end = editZoneEnd();
    const bool onRow = p.y >= 0 && p.y < kRow;
    if (onRow && p.x >= end - kEditZoneWidth && p.x < end)
    {
        if (onEdit)
            onEdit (suggestion);
    }
    else if (onRow && p.x >= 0 && p.x < kPlayZoneWidth)
    {
        if (onPreview)
            onPreview (buildChord (suggestion));
    }
    else
    {
        // Anywhere else, a release just off the card included (the press did not become a drag).
        commit (suggestion);
    }
}

//==============================================================================
ChordSuggestion SuggestionCard::dragSourceFor (juce::Point<float> pressPosition) const
{
    const int y = juce::roundToInt (pressPosition.y);
    if (menuOpen && y >= kRow)
    {
        const auto rows = menuRows();
        // A press at y = 2.5 * kRow gives r = 1, the second menu row; an out-of-range r falls back
        // to the main suggestion.
        const int r = y / kRow - 1;
        if (r >= 0 && r < (int) rows.size())
            return variantSuggestion (rows[(size_t) r]);
    }
    return suggestion;
}

juce::var SuggestionCard::dragDescription (const Chord& chord)
{
    // The var takes over the object through JUCE's reference counting, so there is no matching
    // delete here.
    auto* object = new juce::DynamicObject();
    // A marker key by which a drop target can tell a suggestion drag from other drag descriptions.
    object->setProperty ("sorvaneSuggestion", true);
    object->setProperty ("root", chord.root);
    object->setProperty ("quality", chord.quality);
    object->setProperty ("display", chord.display);
    object->setProperty ("type", chord.type);
    object->setProperty ("numeral", chord.numeral);
    object->setProperty ("inversion", chord.inversion);
    object->setProperty ("bass", chord.bass);
    object->setProperty ("upperRoot", chord.upperRoot);
    object->setProperty ("upperQuality", chord.upperQuality);
    return juce::var (object);
}

juce::Image SuggestionCard::dragImageFor (const ChordSuggestion& s)
{
    juce::Image card;
    if (! menuOpen)
    {
        card = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    }
    else
    {
        // The open menu would come along in a snapshot: draw the dragged chord as a card of its own.
        const int width = roundedUpWidth (nameFont(), s.display) + roundedUpWidth (numeralFontFor (s), s.numeral) + Item::kTextlessWidth;
        // jmax keeps the image at least 1 px wide.
        card = juce::Image (juce::Image::ARGB, juce::jmax (1, width), kRow, true);
        juce::Graphics g (card);
        // A default Face has no menu rows and no hover, so it draws closed, without a chevron or
        // tint.
        Face face;
        face.width = width;
        paintFace (g, s, face);
    }

    // Redrawn into a fresh image because the opacity has to apply to the whole card.
    juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
    juce::Graphics g (image);
    g.setOpacity (kDragImageOpacity);
    g.drawImageAt (card, 0, 0);
    return image;
}

void SuggestionCard::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted)
        return;

    // Moves shorter than kDragThreshold stay clicks, so a slightly shaky click still previews or
    // commits.
    if (juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position)) < kDragThreshold)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return; // the release then acts as a click

    // Set before dragging starts, so the following mouseDrag calls return early and mouseUp knows
    // the press was used.
    dragStarted = true;
    // Uses the press position, so the dragged item is the row first pressed, not the one under the
    // pointer now.
    const auto dragged = dragSourceFor (e.mouseDownPosition);
    const auto image = dragImageFor (dragged);
    // The false flag keeps the drag inside this application's windows.
    container->startDragging (dragDescription (buildChord (dragged)), this, juce::ScaledImage (image, 1.0), false);
}

//==============================================================================
void SuggestionCard::paint (juce::Graphics& g)
{
    // Builds the face from the card's live state; paintFace ignores the open flag when menuRows is
    // empty.
    Face face;
    face.width = getWidth();
    face.height = getHeight();
    face.hovered = hovered;
    face.showMenu = menuOpen;
    face.hoveredRow = hoveredRow;
    face.menuRows = menuRows();
    paintFace (g, suggestion, face);
}

} // namespace sorvane
