/*
 * Draws the tour over the editor: a dim veil, a green outline around the target area, and a card
 * holding the step counter, title, wrapped body and the Previous, Next and Skip buttons, joined to
 * the target by a triangular arrow. showStep stores the texts and area and decides which buttons
 * show; layoutCard then places the card, arrow paths and buttons, and resized repeats that layout.
 * paint only draws from the stored card, arrow and highlight. Button clicks and Escape leave
 * through onPrevious, onNext and onSkip, any of which may delete the overlay.
 */
#include "ui/editor/TourOverlay.h"

#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

// The steps in the order they are shown; each row's target names the control whose area the
// outline goes around.
const std::array<TourStep, 9> kTourSteps { {
    { "Welcome to Sorvane!",
      "This tour will briefly guide you through important parts of the interface. This is where you can create new "
      "progressions and where you will see your saved progressions.",
      TourStep::newProgressionButton },
    { "Your Progression",
      "This is where you will see your current harmonic progression. You can edit chords by clicking on them and remove "
      "them by clicking the X button on each cell. You can also toggle between open and closed voicing and enable "
      "automatic voice leading. Click between chords to insert new ones or modulate to a new key.",
      TourStep::progressionTitle },
    { "Chord Suggestions",
      "This is where Sorvane will show you chord suggestions that could come next in your progression. They are "
      "color-coded based on how they might fit after the last chord. Click to add them to the progression or use the "
      "pencil icon to edit them.",
      TourStep::suggestionsTitle },
    { "Build A Chord",
      "You can use this area to edit chords or construct your own. You can even play chords in from your keyboard and "
      "add them to your progression.",
      TourStep::chordNameLabel },
    { "MIDI Input",
      "When enabled, this allows you to use your MIDI keyboard to play chords and notes into Sorvane.",
      TourStep::midiListenButton },
    { "Capture MIDI",
      "Capture MIDI from your DAW timeline and then use Sorvane to harmonize melodies or detect the chords.",
      TourStep::captureButton },
    { "Pattern Mode",
      "This allows you to record a short pattern using the chord tones from the first chord in your progression. That "
      "pattern will then be automatically applied to all chords in the progression.",
      TourStep::patternButton },
    { "Key Trigger Mode",
      "Enable key trigger mode so you can trigger each chord cell in your progression using your MIDI keyboard, with one "
      "key corresponding to one chord cell.",
      TourStep::keyTriggerButton },
    { "Options",
      "This menu contains important options like capturing or importing MIDI, changing the UI scaling, changing the "
      "theme, and changing playback sounds. You can also replay this tour anytime.",
      TourStep::menuButton },
} };

namespace
{
constexpr juce::uint32 kDim = 0x73000000; // black at 45 %, over the outlined control too
constexpr juce::uint8 kOutlineAlpha = 0xf2;
constexpr int kOutlineSpread = 5;         // the outline runs this far outside the control
constexpr float kOutlineCorner = 8.0f;
constexpr float kOutlineThickness = 2.5f;

constexpr juce::uint32 kCardShadow = 0x4c000000;
constexpr int kShadowRadius = 16;
constexpr int kShadowOffsetY = 4;
constexpr float kCardCorner = 12.0f;
constexpr float kCardBorder = 1.5f;

constexpr int kPadding = 18;
constexpr int kCounterHeight = 16;
constexpr int kTitleHeight = 30;
constexpr int kTitleGap = 6;
constexpr int kButtonZone = 42; // the gap above the buttons and their row
constexpr int kButtonHeight = 30;
constexpr int kNextWidth = 86, kPreviousWidth = 92, kSkipWidth = 84;

constexpr int kArrowInset = 16; // the arrow stays this far from the card's corners
constexpr float kArrowBaseSpread = 1.25f;

constexpr float kCounterFontHeight = 12.0f;
constexpr float kTitleFontHeight = 23.0f;
constexpr float kBodyFontHeight = 16.0f;
constexpr float kBodyLineSpacing = 2.0f;

// The card's fixed height outside the body must match what paint and layoutCard take from it: 18 +
// 18 of padding, 16 for the counter, 30 for the title, 6 of gap and 42 for the button zone, which
// comes to 130.
static_assert (TourOverlay::kCardChrome == 2 * kPadding + kCounterHeight + kTitleHeight + kTitleGap + kButtonZone);
// The body is measured at kBodyWidth and painted into the inner area, so the two widths must agree
// or the measured height would not fit the text.
static_assert (TourOverlay::kBodyWidth == TourOverlay::kCardWidth - 2 * kPadding);
} // namespace

// The shadow is black at 0x4c alpha, with a radius of 16, shifted 4 px down.
TourOverlay::TourOverlay() : cardShadow (juce::Colour (kCardShadow), kShadowRadius, { 0, kShadowOffsetY })
{
    const auto wire = [] (juce::TextButton& button, std::function<void()>& callback)
    {
        // The lambda holds a reference to the member callback, not a copy, so a callback assigned
        // after construction is still the one that runs.
        button.onClick = [&callback]
        {
            // The call may delete this overlay and with it the button.
            if (auto call = callback)
                call();
        };
    };
    wire (previousButton, onPrevious);
    wire (nextButton, onNext);
    wire (skipButton, onSkip);

    // Previous and Skip start hidden; showStep sets their visibility for each step.
    addChildComponent (previousButton);
    addAndMakeVisible (nextButton);
    addChildComponent (skipButton);
    applyButtonTheme();
    // The overlay takes focus so that keyPressed receives Escape.
    setWantsKeyboardFocus (true);
}

void TourOverlay::showStep (const juce::String& newTitle, const juce::String& newBody, juce::Rectangle<int> area,
                            int index, int count)
{
    title = newTitle;
    body = newBody;
    highlight = area;
    stepIndex = index;
    stepCount = count;

    // Previous shows only after the first step and Skip only on it; with a count of 9, index 8
    // turns Next into Finish.
    previousButton.setVisible (index > 0);
    skipButton.setVisible (index == 0);
    nextButton.setButtonText (index < count - 1 ? "Next" : "Finish");

    applyButtonTheme();
    // Layout has to follow the visibility changes above, because layoutCard places only the
    // buttons that are visible.
    layoutCard();
    repaint();

    // Keys go to the focused component: take the focus from whatever lies
    // under the tour. JUCE refuses it to a component that is not on screen.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

bool TourOverlay::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false, so they carry on to the parent components.
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    // The call may delete this overlay.
    if (auto skip = onSkip)
        skip();
    return true;
}

juce::String TourOverlay::counterText() const
{
    // The counter is shown 1-based: index 0 of 9 reads "1 / 9".
    return juce::String (stepIndex + 1) + " / " + juce::String (stepCount);
}

// The colours are read from Theme when this is called, and it runs again on each step.
void TourOverlay::applyButtonTheme()
{
    nextButton.setColour (juce::TextButton::buttonColourId, Theme::accentGreen);
    nextButton.setColour (juce::TextButton::textColourOffId, Theme::textOnAccent);
    nextButton.getProperties().set ("useMediumFont", true);

    previousButton.setColour (juce::TextButton::buttonColourId, Theme::buttonFill);
    previousButton.setColour (juce::TextButton::textColourOffId, Theme::textPrimary);

    skipButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    skipButton.setColour (juce::TextButton::textColourOffId, Theme::textSecondary);
}

// The same layout is built for measuring in layoutCard and for drawing in paint, at the same
// width, so the card's height matches the text drawn.
juce::TextLayout TourOverlay::makeBodyLayout (float width) const
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (kBodyLineSpacing);
    text.append (body, Theme::sans (kBodyFontHeight), Theme::textSecondary);

    juce::TextLayout layout;
    layout.createLayout (text, width);
    return layout;
}

juce::Rectangle<int> TourOverlay::innerArea() const
{
    // The card minus its padding, at a fixed body width; its height is clamped at 0 for a card
    // smaller than its padding.
    return { card.getX() + kPadding, card.getY() + kPadding, kBodyWidth, std::max (card.getHeight() - 2 * kPadding, 0) };
}

void TourOverlay::resized()
{
    layoutCard();
}

void TourOverlay::layoutCard()
{
    const int w = getWidth(), h = getHeight();
    // Until the overlay has a size, the card and arrow keep what they had before.
    if (w < 1 || h < 1)
        return;

    // The body's height is rounded up before the chrome is added: a body of 62.3 becomes 63, which
    // gives a card 193 high.
    const int bodyHeight = static_cast<int> (std::ceil (makeBodyLayout (static_cast<float> (kBodyWidth)).getHeight()));
    const int cardHeight = bodyHeight + kCardChrome;

    // An empty highlight, as when the target control is hidden or cut off, centres the card with
    // no arrow.
    if (highlight.getWidth() <= 0 || highlight.getHeight() <= 0)
    {
        card = { w / 2 - kCardWidth / 2, h / 2 - cardHeight / 2, kCardWidth, cardHeight };
        arrowSide = noArrow;
    }
    else
    {
        const int hx = highlight.getX(), hy = highlight.getY(), hw = highlight.getWidth(), hh = highlight.getHeight();
        // The room a card needs on each side of the target: its own height or width, plus the gap
        // to the target and the margin to the overlay's edge.
        const int roomAcross = cardHeight + kTargetGap + kEdgeMargin; // a card above or below, with its gap and margin
        const int roomBeside = kCardWidth + kTargetGap + kEdgeMargin; // a card to one side
        // Below when there is room, else above, else to the right or left;
        // where nothing has room, below anyway and pushed back inside.
        arrowSide = h - (hy + hh) >= roomAcross  ? cardBelow
                  : hy >= roomAcross             ? cardAbove
                  : w - (hx + hw) >= roomBeside  ? cardRight
                  : hx >= roomBeside             ? cardLeft
                                                 : cardBelow;

        // These centre the card on the target's middle along the other axis; the clamp below may
        // then shift it.
        const int besideY = hy + hh / 2 - cardHeight / 2;
        const int acrossX = hx + hw / 2 - kCardWidth / 2;
        const auto position = arrowSide == cardAbove ? juce::Point<int> (acrossX, hy - cardHeight - kTargetGap)
                            : arrowSide == cardRight ? juce::Point<int> (hx + hw + kTargetGap, besideY)
                            : arrowSide == cardLeft  ? juce::Point<int> (hx - kCardWidth - kTargetGap, besideY)
                                                     : juce::Point<int> (acrossX, hy + hh + kTargetGap);

        // Within the margins; where the card cannot fit, the left and top ones win.
        const int x = std::max (kEdgeMargin, std::min (position.x, w - kEdgeMargin - kCardWidth));
        const int y = std::max (kEdgeMargin, std::min (position.y, h - kEdgeMargin - cardHeight));
        card = { x, y, kCardWidth, cardHeight };
    }

    // The paths are rebuilt on every layout, so a centred card with no arrow draws none from an
    // earlier step.
    arrowFill.clear();
    arrowOutline.clear();
    arrowBase = {};
    if (arrowSide != noArrow)
    {
        const auto c = card.toFloat();
        const auto target = highlight.getCentre().toFloat();
        // The arrow's point along the edge follows the target's centre but stays 16 px from the
        // card's corners: for a card starting at x 100, a target centred at x 50 gives ax 116.
        const float ax = juce::jlimit (c.getX() + kArrowInset, c.getRight() - kArrowInset, target.x);
        const float ay = juce::jlimit (c.getY() + kArrowInset, c.getBottom() - kArrowInset, target.y);

        juce::Point<float> a, b, tip;
        switch (arrowSide)
        {
            // For a card below the target, the base lies on the card's top edge and the tip points
            // up toward the target by kArrowSize; the other sides mirror this.
            case cardBelow: a = { ax - kArrowSize, c.getY() }; b = { ax + kArrowSize, c.getY() }; tip = { ax, c.getY() - kArrowSize }; break;
            case cardAbove: a = { ax - kArrowSize, c.getBottom() }; b = { ax + kArrowSize, c.getBottom() }; tip = { ax, c.getBottom() + kArrowSize }; break;
            case cardRight: a = { c.getX(), ay - kArrowSize }; b = { c.getX(), ay + kArrowSize }; tip = { c.getX() - kArrowSize, ay }; break;
            default:        a = { c.getRight(), ay - kArrowSize }; b = { c.getRight(), ay + kArrowSize }; tip = { c.getRight() + kArrowSize, ay }; break;
        }

        // The fill closes the triangle, while the outline leaves it open across the base and
        // strokes only the two slanted sides.
        arrowFill.startNewSubPath (a);
        arrowFill.lineTo (tip);
        arrowFill.lineTo (b);
        arrowFill.closeSubPath();
        arrowOutline.startNewSubPath (a);
        arrowOutline.lineTo (tip);
        arrowOutline.lineTo (b);

        const bool acrossTopOrBottom = arrowSide == cardBelow || arrowSide == cardAbove;
        // The strip over the base is thickened across the edge by 1.25 on each side, which covers
        // the card's 1.5-wide border, since that border straddles the edge by 0.75 either way.
        arrowBase = juce::Rectangle<float> (a, b).expanded (acrossTopOrBottom ? 0.0f : kArrowBaseSpread,
                                                             acrossTopOrBottom ? kArrowBaseSpread : 0.0f);
    }

    auto row = innerArea();
    // The button row sits at the bottom of the inner area, with Next on the right and Previous or
    // Skip on the left; the min calls keep each button within a card too small to hold it.
    row = row.removeFromBottom (std::min (row.getHeight(), kButtonHeight));
    nextButton.setBounds (row.removeFromRight (std::min (row.getWidth(), kNextWidth)));
    if (previousButton.isVisible())
        previousButton.setBounds (row.removeFromLeft (std::min (row.getWidth(), kPreviousWidth)));
    if (skipButton.isVisible())
        skipButton.setBounds (row.removeFromLeft (std::min (row.getWidth(), kSkipWidth)));
}

void TourOverlay::mouseDown (const juce::MouseEvent&) {}

void TourOverlay::paint (juce::Graphics& g)
{
    // The veil also covers the outlined control; only the outline marks it.
    g.fillAll (juce::Colour (kDim));

    if (! highlight.isEmpty())
    {
        g.setColour (Theme::accentGreen.get().withAlpha (kOutlineAlpha));
        const auto outline = highlight.expanded (kOutlineSpread).toFloat();
        g.drawRoundedRectangle (outline, kOutlineCorner, kOutlineThickness);
    }

    if (card.isEmpty())
        return;

    juce::Path shape;
    shape.addRoundedRectangle (card.toFloat(), kCardCorner);
    // The shadow is drawn first so that the card covers it.
    cardShadow.draw (g, card, kCardCorner);

    g.setColour (Theme::panelBackground);
    g.fillPath (arrowFill);
    g.fillPath (shape);
    g.setColour (Theme::popupOutline);
    g.strokePath (shape, juce::PathStrokeType (kCardBorder));

    if (! arrowFill.isEmpty())
    {
        // The arrow joins the card without the card's outline across its base.
        g.setColour (Theme::panelBackground);
        // The arrow is filled again after the card's border is stroked, so that together with
        // arrowBase it paints over the border where the arrow meets the card.
        g.fillPath (arrowFill);
        g.fillRect (arrowBase);
        g.setColour (Theme::popupOutline);
        g.strokePath (arrowOutline, juce::PathStrokeType (kCardBorder));
    }

    auto inner = innerArea();
    g.setColour (Theme::textSecondary);
    g.setFont (Theme::sans (kCounterFontHeight));
    // The inner area is used from the top: counter, title and gap, with the rest less the button
    // zone left for the body.
    g.drawText (counterText(), inner.removeFromTop (std::min (inner.getHeight(), kCounterHeight)),
                juce::Justification::centredRight, false);

    g.setColour (Theme::textPrimary);
    g.setFont (Theme::serif (kTitleFontHeight));
    g.drawText (title, inner.removeFromTop (std::min (inner.getHeight(), kTitleHeight)), juce::Justification::centredLeft, true);

    inner.removeFromTop (std::min (inner.getHeight(), kTitleGap));
    const auto text = inner.withHeight (std::max (inner.getHeight() - kButtonZone, 0)).toFloat();
    // The body is laid out again here at the width layoutCard measured, so it fills the height
    // that was reserved for it.
    makeBodyLayout (static_cast<float> (kBodyWidth)).draw (g, text);
}

} // namespace sorvane
