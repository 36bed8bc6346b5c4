/*
 * Draws a dimmed layer the size of its parent with a centred card: a title, an optional picture
 * scaled to the inner width, a word-wrapped caption and a "Got it!" button. resized measures the
 * card from the picture's scaled height and the caption layout's height; paint walks the same
 * constants down the card, so the two must agree. The dismissed flag lets "Got it!", Return and
 * Escape fire at most one of onDismiss and onCancel, once. Keys go through OverlayKeys::handle,
 * Return reaching the button's click handler.
 */
#include "ui/pattern/PatternIntroOverlay.h"

#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/look/Theme.h"

#include <BinaryData.h>

#include <cmath>

namespace sorvane
{
namespace
{
constexpr juce::uint32 kDim = 0x73000000;       // black at 45 %
constexpr juce::uint32 kCardShadow = 0x4c000000;
constexpr int kShadowRadius = 18;
constexpr int kShadowOffsetY = 5;
constexpr float kCardCorner = 12.0f;
constexpr float kCardBorder = 1.5f;

constexpr int kMargin = 24;
constexpr int kTitleHeight = 34;
constexpr int kTitleGap = 14;
constexpr int kPictureGap = 16;
constexpr int kButtonZone = 56;                 // the button and the margins around it
// With a picture the content starts 24 + 34 + 14 + 16 = 88 below the card's top; without one, 72.
constexpr int kTopWithPicture = kMargin + kTitleHeight + kTitleGap + kPictureGap;
constexpr int kTopWithoutPicture = kMargin + kTitleHeight + kTitleGap;
// 56 + 24 = 80 below the caption.
constexpr int kBelowCaption = kButtonZone + kMargin;
constexpr int kButtonWidth = 120, kButtonHeight = 38;
constexpr int kButtonGapAboveCaption = 18;

constexpr float kTitleFontHeight = 25.0f;
constexpr float kCaptionFontHeight = 15.5f;
constexpr float kCaptionLineSpacing = 3.0f;
} // namespace

PatternIntroOverlay::PatternIntroOverlay (juce::Image picture)
    : image (std::move (picture)), cardShadow (juce::Colour (kCardShadow), kShadowRadius, { 0, kShadowOffsetY })
{
    gotItButton.setColour (juce::TextButton::buttonColourId, Theme::accentGreen);
    gotItButton.setColour (juce::TextButton::textColourOffId, Theme::textOnAccent);
    gotItButton.getProperties().set ("useMediumFont", true);
    gotItButton.onClick = [this]
    {
        // Repeated clicks, or Return after Escape, do nothing.
        if (dismissed)
            return;
        dismissed = true;
        // The call may delete this card.
        if (auto dismiss = onDismiss)
            dismiss();
    };
    addAndMakeVisible (gotItButton);

    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // A click on the button leaves focus on the overlay, so keyPressed keeps receiving keys.
    gotItButton.setMouseClickGrabsKeyboardFocus (false);
    SorvaneLookAndFeel::ringFocusableControls (*this);
}

juce::Image PatternIntroOverlay::themePicture()
{
    // The picture follows Theme::darkMode at the time of the call; a later theme change does not
    // swap it.
    return Theme::darkMode ? juce::ImageCache::getFromMemory (BinaryData::pattern_tour_dark_png, BinaryData::pattern_tour_dark_pngSize)
                           : juce::ImageCache::getFromMemory (BinaryData::pattern_tour_light_png, BinaryData::pattern_tour_light_pngSize);
}

juce::TextLayout PatternIntroOverlay::makeCaptionLayout (float width) const
{
    const auto plain = Theme::sans (kCaptionFontHeight);
    const auto bold = Theme::sans (kCaptionFontHeight, juce::Font::bold);

    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.setLineSpacing (kCaptionLineSpacing);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append ("Music often consists of patterns, especially for harmony parts. Sequences of notes and rhythms that repeat "
                 "over chord changes. Pattern mode allows you to emulate that within Sorvane for your chord progression.\n\n",
                 plain, Theme::textSecondary);
    text.append ("You can record 1 or 2 bars of a pattern consisting of ", plain, Theme::textSecondary);
    text.append ("the notes from the first chord in your progression", bold, Theme::textPrimary);
    text.append (" Sorvane will then automatically apply that pattern to the rest of the chords in the progression, even if "
                 "they have fewer or more notes. Try it out!",
                 plain, Theme::textSecondary);

    juce::TextLayout layout;
    // The laid-out height depends on the width, which resized and paint both pass as 472.
    layout.createLayout (text, width);
    return layout;
}

// Clicks anywhere on the overlay land here and do nothing, so the components it covers don't
// receive them.
void PatternIntroOverlay::mouseDown (const juce::MouseEvent&) {}

bool PatternIntroOverlay::keyPressed (const juce::KeyPress& key)
{
    // Return runs the button's own click handler, so the dismissed guard applies to it as well.
    const auto gotIt = [this]
    {
        if (auto click = gotItButton.onClick)
            click();
    };
    return OverlayKeys::handle (
        *this, key, gotIt,
        [this, gotIt]
        {
            // Without onCancel, Escape acts as "Got it!".
            if (onCancel == nullptr)
            {
                gotIt();
                return;
            }
            if (dismissed)
                return;
            dismissed = true;
            // Copied for the same reason as onDismiss: the call may delete this card.
            if (auto cancel = onCancel)
                cancel();
        });
}

void PatternIntroOverlay::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void PatternIntroOverlay::resized()
{
    const int w = getWidth(), h = getHeight();
    // A zero size skips layout; the card stays empty and paint draws only the dim.
    if (w <= 0 || h <= 0)
        return;

    // A 944 x 600 picture gives 600 * 472 / 944 = 300; an invalid or zero-width picture gives 0,
    // so no picture is shown.
    imageHeight = image.isValid() && image.getWidth() > 0
                      ? juce::roundToInt (static_cast<double> (image.getHeight()) * kInnerWidth / image.getWidth())
                      : 0;
    // Rounded up so a fractional caption height does not clip its last line.
    const int caption = static_cast<int> (std::ceil (makeCaptionLayout (static_cast<float> (kInnerWidth)).getHeight()));
    // With imageHeight 300, top is 388; a caption of 120 then gives a card 388 + 120 + 80 = 588
    // high.
    const int top = imageHeight > 0 ? imageHeight + kTopWithPicture : kTopWithoutPicture;
    const int cardHeight = top + caption + kBelowCaption;

    card = { w / 2 - kCardWidth / 2, h / 2 - cardHeight / 2, kCardWidth, cardHeight };
    // The button sits 18 below the caption and is 38 high, filling the 56-px button zone.
    gotItButton.setBounds (w / 2 - kButtonWidth / 2, card.getY() + top + caption + kButtonGapAboveCaption, kButtonWidth, kButtonHeight);
}

void PatternIntroOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kDim));
    // The card is empty until the first resized with a real size.
    if (card.isEmpty())
        return;

    juce::Path shape;
    shape.addRoundedRectangle (card.toFloat(), kCardCorner);
    // The shadow goes first so the card's fill covers its inner part.
    cardShadow.draw (g, card, kCardCorner);
    g.setColour (Theme::panelBackground);
    g.fillPath (shape);
    g.setColour (Theme::popupOutline);
    g.strokePath (shape, juce::PathStrokeType (kCardBorder));

    auto inner = card.reduced (kMargin);
    g.setColour (Theme::textPrimary);
    g.setFont (Theme::serif (kTitleFontHeight));
    g.drawText ("A Brief Intro to Pattern Mode", inner.removeFromTop (kTitleHeight), juce::Justification::centredLeft, true);
    inner.removeFromTop (kTitleGap);

    if (imageHeight > 0)
    {
        // Clamped to the space left, so in a short window the picture shrinks inside its strip
        // instead of spilling past the card; centred placement keeps its proportions.
        const auto strip = inner.removeFromTop (std::min (imageHeight, inner.getHeight()));
        g.drawImage (image, strip.toFloat(), juce::RectanglePlacement::centred);
        inner.removeFromTop (kPictureGap);
    }

    // card.reduced (24) is 520 - 48 = 472 wide, so the caption wraps exactly as resized measured
    // it.
    const auto captionArea = inner.withTrimmedBottom (kButtonZone).toFloat();
    makeCaptionLayout (captionArea.getWidth()).draw (g, captionArea);
}

} // namespace sorvane
