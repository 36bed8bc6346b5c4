/*
 * Draws one progression card and handles its mouse input. controls() works out the hit rectangles
 * from the hover and voice-leading state. partAt, paint and mouseUp all use it, so a control
 * disappears and stops being clickable at the same moment. A press either drags the card,
 * reporting its centre through onCardDragged, or on release routes to remove, play, inversion,
 * octave or selection. Edits go through AppState and StripEdits, and only after chordStandsHere
 * confirms the card's snapshot chord is still at its index.
 */
#include "ui/progression/ProgressionCard.h"

#include "core/midi/ImportComputations.h"
#include "engine/playback/PlaybackEngine.h"
#include "ui/progression/ProgressionStripEdits.h"
#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
constexpr float kCorner = 12.0f;
constexpr int kControlSize = 20;
constexpr int kControlInset = 7;   // play and remove spots from the card's top corners
constexpr int kControlTop = 5;
// The lower controls' top edge is 27 above the bottom. On a 90-tall card they span y 63 to 83.
constexpr int kLowerControlsFromBottom = 27;
constexpr int kOctaveDownLeft = 6;

// Card looks by state (dark, light): selection in amber, playback in blue.
constexpr ColourPair kSelectedFill { 0xff543700, 0xfffde8d8 };
constexpr ColourPair kSelectedBorder { 0xffefb146, 0xffcc6633 };
constexpr ColourPair kPlayingFill { 0xff263769, 0xffd6e8f5 };
constexpr juce::uint32 kSelectedNameDark = 0xffefb146;
// The light theme's control outlines and play triangle.
constexpr juce::uint32 kLightControlOutline = 0xffddd6cf;
constexpr juce::uint32 kLightPlayTriangle = 0xff281c13;

constexpr juce::uint8 kStackedBracketAlpha = 0xbf;

juce::String downArrow() { return juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x93")); }   // ↓
juce::String upArrow() { return juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x91")); }     // ↑
juce::String multiplySign() { return juce::String (juce::CharPointer_UTF8 ("\xc3\x97")); }  // ×

juce::Colour controlOutlineColour (bool emphasised)
{
    // In light mode the outline is fixed whatever the emphasis. In dark mode an emphasised control
    // gets the brighter text colour.
    if (! Theme::darkMode)
        return juce::Colour (kLightControlOutline);
    return emphasised ? Theme::textPrimary : Theme::textSecondary;
}

/** The rank of an extension in the stacked name, lowest drawn on top. */
int extensionRank (const juce::String& id)
{
    static const juce::StringArray order { "b9", "9", "#9", "11", "#11", "13", "b13" };
    const int rank = order.indexOf (id);
    // Unknown ids all share rank order.size(), so they sort after the known ones, and the stable
    // sort keeps their order. Example: {"13", "x", "9"} ranks 5, 7, 1 and becomes "9", "13", "x".
    return rank >= 0 ? rank : order.size();
}
} // namespace

using Card = ProgressionCard;

ProgressionCard::ProgressionCard (AppState& s, int cardIndex, Chord cardChord, RomanResult cardRoman, KeyInfo cardKey,
                                  std::function<void (const Chord&)> chordClicked,
                                  DragCallback cardDragged,
                                  std::function<void (const Chord&)> chordSelected)
    : state (s),
      index (cardIndex),
      chord (std::move (cardChord)),
      roman (std::move (cardRoman)),
      key (std::move (cardKey)),
      named (MusicTheory::spelledByNumeral (chord, key)),
      onChordClicked (std::move (chordClicked)),
      onChordSelected (std::move (chordSelected)),
      onCardDragged (std::move (cardDragged))
{
    setSize (kWidth, kHeight);
}

ProgressionCard::~ProgressionCard() = default;

//== Controls ==================================================================

bool Card::showsVoicingControls() const
{
    // Voice leading chooses every later chord's voicing from the first one.
    return ! chord.isRest() && (! state.voiceLeading || index == 0);
}

Card::Controls Card::controls() const
{
    const int w = getWidth();
    const int h = getHeight();

    Controls c;
    c.play = { kControlInset, kControlTop, kControlSize, kControlSize };
    // Without hover, remove keeps its default empty rectangle, so contains() is false and it can't
    // be hit.
    if (hovered)
        c.remove = { w - kControlInset - kControlSize, kControlTop, kControlSize, kControlSize };
    if (showsVoicingControls())
    {
        // The inversion spot is centred: (113 - 20) / 2 = 46. Octave up mirrors octave down at 113
        // - 6 - 20 = 87.
        c.inversion = { (w - kControlSize) / 2, h - kLowerControlsFromBottom, kControlSize, kControlSize };
        c.octaveDown = { kOctaveDownLeft, h - kLowerControlsFromBottom, kControlSize, kControlSize };
        c.octaveUp = { w - kOctaveDownLeft - kControlSize, h - kLowerControlsFromBottom, kControlSize, kControlSize };
    }
    return c;
}

Card::HoverPart Card::partAt (juce::Point<int> position) const
{
    const auto c = controls();
    // The rectangles are tested in a fixed order and the first hit wins.
    if (c.remove.contains (position))
        return HoverPart::remove;
    if (c.play.contains (position))
        return HoverPart::play;
    if (c.inversion.contains (position))
        return HoverPart::inversion;
    if (c.octaveDown.contains (position))
        return HoverPart::octaveDown;
    if (c.octaveUp.contains (position))
        return HoverPart::octaveUp;
    return HoverPart::none;
}

void Card::updateHoverPart (juce::Point<int> position)
{
    const auto part = partAt (position);
    // Repainting only on a change keeps ordinary mouse moves from redrawing the card.
    if (part != hoverPart)
    {
        hoverPart = part;
        repaint();
    }
}

juce::String Card::inversionLabel() const
{
    // An inversion of 0 reads "i" and 2 reads "i2".
    return chord.inversion > 0 ? "i" + juce::String (chord.inversion) : juce::String ("i");
}

juce::String Card::octaveDownLabel() const
{
    // juce::String(int) already carries the minus sign, so -1 reads "-1". Positive octaves need an
    // explicit "+".
    return chord.octave < 0 ? juce::String (chord.octave) : downArrow();
}

juce::String Card::octaveUpLabel() const
{
    return chord.octave > 0 ? "+" + juce::String (chord.octave) : upArrow();
}

juce::String Card::restText (const Chord& c)
{
    return isPlaceholder (c) ? "?" : "Rest";
}

juce::StringArray Card::stackedExtensionLabels (const juce::StringArray& extensions)
{
    juce::StringArray ids (extensions);
    std::stable_sort (ids.begin(), ids.end(),
                      [] (const juce::String& a, const juce::String& b) { return extensionRank (a) < extensionRank (b); });

    juce::StringArray labels;
    for (const auto& id : ids)
    {
        juce::String label = id;
        // The label falls back to the raw id when no extension definition matches. The loop
        // doesn't stop, so the last matching symbol is used.
        for (const auto& def : MusicTheory::extensions())
            if (def.id == id)
                label = def.symbol;
        labels.add (label);
    }
    return labels;
}

juce::String Card::getTooltip()
{
    if (hoverPart != HoverPart::none || chord.isRest())
        return {};

    // Tooltip notes are spelled with flats or sharps according to the card's key.
    const bool flats = MusicTheory::keyUsesFlats (key);
    const auto namesHighestFirst = [flats] (const std::vector<int>& notes)
    {
        juce::StringArray names;
        for (auto note = notes.rbegin(); note != notes.rend(); ++note)
            names.add (MusicTheory::noteNameForPc (*note % 12, flats));
        return names;
    };

    juce::StringArray names;
    // Precedence: a stored voicing comes first. Next is the engine's open voicing, used only when
    // open voicing is on and there is no bass or upper root. Otherwise the tooltip falls back to
    // the spelled tones of `named`.
    if (! chord.voicing.empty())
        names = namesHighestFirst (chord.voicing);
    else if (state.openVoicingEnabled && chord.bass.isEmpty() && chord.upperRoot.isEmpty())
        names = namesHighestFirst (PlaybackEngine::chordToMidiNotes (chord, true));
    else
        names = MusicTheory::chordNoteNames (named);

    return names.joinIntoString ("\n");
}

//== Mouse =====================================================================

juce::Point<int> Card::centreInParent() const
{
    // getX/getY are parent-relative, so this is the centre in the strip's coordinates, as
    // DragCallback expects.
    return { getX() + getWidth() / 2, getY() + getHeight() / 2 };
}

void Card::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    updateHoverPart (e.getPosition());
    // An unconditional repaint is needed because `hovered` changes the remove spot and the numeral
    // even when the hovered part does not.
    repaint();
}

void Card::mouseMove (const juce::MouseEvent& e)
{
    updateHoverPart (e.getPosition());
}

void Card::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    // Clearing the part stops a control staying highlighted after the pointer leaves.
    hoverPart = HoverPart::none;
    repaint();
}

void Card::mouseDown (const juce::MouseEvent&)
{
    // Each drag offset is added to this press-time position to place the card.
    dragStart = getPosition();
    dragging = false;
}

void Card::mouseDrag (const juce::MouseEvent& e)
{
    const auto offset = (e.position - e.mouseDownPosition).roundToInt();

    if (! dragging)
    {
        // A press on a control never moves the card.
        if (partAt (e.mouseDownPosition.roundToInt()) != HoverPart::none)
            return;

        // Example: an offset of (3, -4) stays a press, while (5, 0) starts a drag.
        if (std::abs (offset.x) <= kDragThreshold && std::abs (offset.y) <= kDragThreshold)
            return;

        dragging = true;
        // Raising the card without taking focus keeps the dragged card above its neighbours.
        toFront (false);
        setAlpha (0.55f);
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }

    setTopLeftPosition (dragStart + offset);
    if (onCardDragged)
        onCardDragged (index, centreInParent(), false);
}

void Card::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragging = false;
        setAlpha (1.0f);
        setMouseCursor (juce::MouseCursor::NormalCursor);
        // A drag release reports the final centre with released = true and skips click handling.
        if (onCardDragged)
            onCardDragged (index, centreInParent(), true);
        return;
    }

    const auto at = e.getPosition();
    switch (partAt (at))
    {
        case HoverPart::remove:
            removeChord();
            break;
        case HoverPart::play:
            if (onChordClicked)
                onChordClicked (chord);
            break;
        case HoverPart::inversion:
            stepInversion();
            break;
        case HoverPart::octaveDown:
            moveOctave (-1);
            break;
        case HoverPart::octaveUp:
            moveOctave (1);
            break;
        case HoverPart::none:
            // With no control hit, the release must still fall inside the card to select it.
            if (getLocalBounds().contains (at))
                selectOrDeselect();
            break;
    }
}

bool Card::chordStandsHere() const
{
    // Checking both the index range and the chord id keeps a card built before an edit from acting
    // on whichever chord now sits at its index.
    return index >= 0 && index < (int) state.progression.size() && state.progression[(size_t) index].id == chord.id;
}

void Card::removeChord()
{
    if (chordStandsHere())
        StripEdits::removeChord (state, index);
}

void Card::auditionStoredChord()
{
    // Auditions the chord now stored at the index rather than the card's snapshot, so the new
    // inversion or octave is what plays.
    if (onChordClicked && chordStandsHere())
        onChordClicked (state.progression[(size_t) index]);
}

void Card::stepInversion()
{
    const bool polychord = chord.upperRoot.isNotEmpty();
    // A polychord counts the tones of its upper chord without extensions. Any other chord counts
    // its quality plus extensions.
    const auto n = (int) MusicTheory::intervalsFor (polychord ? chord.upperQuality : chord.quality,
                                                    polychord ? juce::StringArray() : chord.extensions)
                       .size();
    // A chord of one tone has no other tone to put in the bass.
    if (n <= 1 || ! chordStandsHere())
        return;

    // The step wraps at n: with n = 3, inversion 2 goes to 0. The added n keeps the result
    // non-negative even for a negative inversion.
    const int next = ((chord.inversion + 1) % n + n) % n;
    state.setChordInversion (index, next);
    auditionStoredChord();
}

void Card::moveOctave (int step)
{
    if (! chordStandsHere())
        return;

    // The AppState clamps to -2..2; at a limit the chord is still auditioned.
    state.setChordOctave (index, chord.octave + step);
    auditionStoredChord();
}

void Card::selectOrDeselect()
{
    if (! chordStandsHere())
        return;

    // A second click on the selected card ends the selection.
    if (state.replaceIndex == index)
    {
        state.setReplaceIndex (std::nullopt);
        return;
    }

    // StripEdits selects the chord and passes onChordSelected along.
    StripEdits::selectChord (state, index, onChordSelected);
}

//== Painting ==================================================================

juce::Colour Card::nameColour() const
{
    // Light mode ignores state for the name colour. In dark mode, selected amber wins over playing
    // blue.
    if (! Theme::darkMode)
        return Theme::textPrimary;
    if (selected)
        return juce::Colour (kSelectedNameDark);
    return playing ? Theme::accentBlue : Theme::textPrimary;
}

void Card::paintBackground (juce::Graphics& g) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    juce::Colour fill = Theme::raisedFill;
    juce::Colour outline = Theme::border;
    // Selection takes precedence over playback for the fill and outline.
    if (selected)
    {
        fill = kSelectedFill;
        outline = kSelectedBorder;
    }
    else if (playing)
    {
        fill = kPlayingFill;
        outline = Theme::accentBlue;
    }

    g.setColour (fill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, kCorner);
    g.setColour (outline);
    // The 0.5 outline is inset by half its width so the stroke stays inside the card.
    g.drawRoundedRectangle (0.25f, 0.25f, w - 0.5f, h - 0.5f, kCorner, 0.5f);
}

void Card::paintPlayControl (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const bool onPlay = hoverPart == HoverPart::play;

    if (hovered)
    {
        // The play spot is fully opaque under the pointer and dimmer otherwise, more so in light
        // mode.
        const float opacity = onPlay ? 1.0f : (Theme::darkMode ? 0.7f : 0.4f);
        g.setColour (Theme::buttonFill.get().withMultipliedAlpha (opacity));
        g.fillEllipse (area.toFloat());
        g.setColour (controlOutlineColour (onPlay).withMultipliedAlpha (opacity));
        g.drawEllipse (area.toFloat().reduced (0.25f), 0.5f);
    }

    // A small triangle centred in the spot.
    const juce::Rectangle<float> triangle ((float) area.getX() + 6.8f, (float) area.getY() + 6.85f, 6.4f, 6.4f);
    juce::Colour colour;
    if (Theme::darkMode)
        colour = onPlay ? Theme::textPrimary : Theme::textSecondary.get().withMultipliedAlpha (hovered ? 0.85f : 1.0f);
    else
        colour = juce::Colour (kLightPlayTriangle).withMultipliedAlpha (onPlay ? 1.0f : 0.4f);
    Theme::paintPlayTriangle (g, triangle, colour);
}

void Card::paintNumeral (juce::Graphics& g) const
{
    const int w = getWidth();
    // A polychord's numeral uses a smaller mono font.
    const auto font = chord.upperRoot.isNotEmpty() ? Theme::mono (11.0f) : Theme::serif (13.0f);

    // While the pointer is over the card the remove control takes its place.
    g.setColour (Theme::textSecondary.get().withAlpha (hovered ? 0.0f : 1.0f));
    g.setFont (font);
    // The numeral is right-aligned in a 60-wide box from w - 67 to w - 7. On a 113-wide card that
    // is 46 to 106.
    g.drawText (roman.numeral, w - 67, 5, 60, 14, juce::Justification::centredRight, true);

    if (roman.alteredQuality && roman.numeral.isNotEmpty() && ! hovered)
    {
        const auto textWidth = font.getStringWidthFloat (roman.numeral);
        // The underline starts at the text's left edge, clamped to the box. A 20-wide numeral at w
        // 113 gives x = max(86, 46) = 86, a line from 86 to 106 at y 18.
        const auto x = juce::jmax ((float) w - 7.0f - textWidth, (float) w - 67.0f);
        g.setColour (Theme::textSecondary.get().withMultipliedAlpha (0.5f));
        g.fillRect (x, 18.0f, (float) w - 7.0f - x, 1.0f);
    }
}

void Card::paintName (juce::Graphics& g) const
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (nameColour());

    if (chord.upperRoot.isNotEmpty())
    {
        g.setFont (Theme::mono (15.0f));
        // The upper chord is drawn above and the lower chord below, with a 1-pixel divider at h /
        // 2 - 5 between them.
        g.drawText (MusicTheory::formatChord (chord.upperRoot, chord.upperQuality, {}), 0, h / 2 - 23, w, 15,
                    juce::Justification::centred, true);
        g.drawText (MusicTheory::formatChord (chord.root, chord.quality, chord.extensions), 0, h / 2 - 1, w, 15,
                    juce::Justification::centred, true);

        // The divider's width is min(w, 90) - 24: 66 on a 113-wide card, starting at x 23.
        const int m = juce::jmin (w, 90) - 24;
        g.setColour (Theme::textPrimary);
        g.fillRect ((w - m) / 2, h / 2 - 5, m, 1);
        return;
    }

    // The stacked layout is used only for two or more extensions with no slash bass. Everything
    // else gets one line.
    if (chord.extensions.size() >= 2 && chord.bass.isEmpty())
    {
        paintStackedName (g);
        return;
    }

    g.setFont (Theme::mono (21.0f));
    g.drawText (named.display, 0, h / 2 - 10, w, 21, juce::Justification::centred, true);
}

void Card::paintStackedName (juce::Graphics& g) const
{
    const int w = getWidth();
    const float halfHeight = (float) (getHeight() / 2);
    constexpr int kLabelLine = 11;

    const auto base = MusicTheory::formatChord (named.root, chord.quality, {});
    const auto labels = stackedExtensionLabels (chord.extensions);
    const int k = labels.size();
    const int stackHeight = kLabelLine * k;
    // The brackets grow with the stack they enclose.
    const int s = juce::jlimit (12, 28, 4 + stackHeight);

    const auto baseFont = Theme::mono (21.0f);
    const auto bracketFont = Theme::mono ((float) s);
    const auto labelFont = Theme::mono (10.0f);

    const int bw = roundedUpWidth (baseFont, base);
    const int pw = roundedUpWidth (bracketFont, "(");
    int ew = 0;
    for (const auto& label : labels)
        ew = juce::jmax (ew, roundedUpWidth (labelFont, label));

    // Widths left to right are a 3-pixel gap, base name, "(", the widest label plus 2, then ")".
    // x0 centres that run, and it goes negative if the run is wider than the card.
    const int total = 3 + bw + pw + ew + 2 + pw;
    const int x0 = (w - total) / 2;
    const int bracketTop = (int) (halfHeight - (float) s / 2.0f);

    const auto colour = nameColour();
    g.setColour (colour);
    g.setFont (baseFont);
    g.drawText (base, x0, (int) halfHeight - 10, bw + 2, 21, juce::Justification::centredLeft, false);

    g.setColour (colour.withAlpha (kStackedBracketAlpha));
    g.setFont (bracketFont);
    g.drawText ("(", x0 + bw + 3, bracketTop, pw + 2, s, juce::Justification::centredLeft, false);

    const int xl = x0 + bw + 3 + pw;
    g.setFont (labelFont);
    for (int i = 0; i < k; ++i)
    {
        // The labels are centred as a block around halfHeight. With two labels and halfHeight 45,
        // they sit at y 34 and 45.
        const int y = (int) (halfHeight - (float) stackHeight / 2.0f + (float) (kLabelLine * i));
        g.drawText (labels[i], xl, y, ew + 2, kLabelLine, juce::Justification::centred, false);
    }

    g.setFont (bracketFont);
    g.drawText (")", xl + ew + 2, bracketTop, pw + 2, s, juce::Justification::centredLeft, false);
}

void Card::paintRemoveControl (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const bool onRemove = hoverPart == HoverPart::remove;
    const float opacity = onRemove ? 1.0f : 0.7f;

    g.setColour (Theme::buttonFill.get().withMultipliedAlpha (opacity));
    g.fillEllipse (area.toFloat());
    g.setColour (controlOutlineColour (onRemove).withMultipliedAlpha (opacity));
    g.drawEllipse (area.toFloat().reduced (0.25f), 0.5f);

    // The × is dimmed unless the pointer is on it.
    g.setColour (onRemove ? Theme::textPrimary.get() : Theme::textSecondary.get().withMultipliedAlpha (0.85f));
    g.setFont (Theme::sans (14.0f));
    g.drawText (multiplySign(), area, juce::Justification::centred, false);
}

void Card::paintSmallControl (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label,
                              bool active, bool isHoveredPart) const
{
    // An idle, unhovered control draws only its label, with no circle.
    if (active || isHoveredPart)
    {
        g.setColour (active ? Theme::accentGreen : Theme::buttonFill);
        g.fillEllipse (area.toFloat());
        juce::Colour outline = active ? Theme::accentGreenText.get()
                                      : (Theme::darkMode ? Theme::textPrimary.get() : juce::Colour (kLightControlOutline));
        g.setColour (outline);
        g.drawEllipse (area.toFloat().reduced (0.25f), 0.5f);
    }

    juce::Colour text;
    if (active)
        text = Theme::textOnAccent;
    else if (Theme::darkMode)
        text = isHoveredPart ? Theme::textPrimary : Theme::textSecondary;
    else
        text = isHoveredPart ? Theme::textPrimary.get() : Theme::textSecondary.get().withMultipliedAlpha (0.5f);

    g.setColour (text);
    g.setFont (Theme::mono (10.0f, juce::Font::bold));
    g.drawText (label, area, juce::Justification::centred, true);
}

void Card::paint (juce::Graphics& g)
{
    paintBackground (g);

    const auto c = controls();
    paintPlayControl (g, c.play);

    // A rest or placeholder shows only its text, with no numeral or name.
    if (chord.isRest())
    {
        g.setColour (Theme::textMuted);
        g.setFont (Theme::mono (21.0f));
        g.drawText (restText (chord), 0, getHeight() / 2 - 10, getWidth(), 21, juce::Justification::centred, false);
    }
    else
    {
        paintNumeral (g);
        paintName (g);
    }

    // The remove spot is painted after the name and numeral so it sits on top of the numeral's
    // corner.
    if (! c.remove.isEmpty())
        paintRemoveControl (g, c.remove);

    // controls() sets all three voicing rectangles together, so checking inversion is enough to
    // cover the octave controls.
    if (! c.inversion.isEmpty())
    {
        paintSmallControl (g, c.inversion, inversionLabel(), chord.inversion > 0, hoverPart == HoverPart::inversion);
        paintSmallControl (g, c.octaveDown, octaveDownLabel(), chord.octave < 0, hoverPart == HoverPart::octaveDown);
        paintSmallControl (g, c.octaveUp, octaveUpLabel(), chord.octave > 0, hoverPart == HoverPart::octaveUp);
    }
}

} // namespace sorvane
