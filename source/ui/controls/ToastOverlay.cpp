#include "ui/controls/ToastOverlay.h"

#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
constexpr float kFontHeight = 14.0f;
constexpr int kMinTextWidth = 128;       // a short notice still gets a pill 160 wide
constexpr int kHorizontalPadding = 16;   // each side
constexpr int kPillHeight = 32;
constexpr int kBottomOffset = 56;        // from the overlay's bottom to the pill's top
constexpr float kPillCorner = 16.0f;

constexpr juce::uint32 kShadowColour = 0x33000000;
constexpr int kShadowRadius = 10;
constexpr int kShadowOffsetY = 6;

juce::Font toastFont() { return Theme::sans (kFontHeight); }

/** What the pill and its shadow cover, with a pixel to spare. */
juce::Rectangle<int> reachOfPill (juce::Rectangle<int> pill)
{
    return pill.getUnion (pill.translated (0, kShadowOffsetY)).expanded (kShadowRadius + 2);
}
} // namespace

ToastOverlay::ToastOverlay (AppState& s) : state (s)
{
    setInterceptsMouseClicks (false, false);
    state.addChangeListener (this);
}

ToastOverlay::~ToastOverlay()
{
    state.removeChangeListener (this);
    stopTimer();
}

int ToastOverlay::pillWidthFor (float textWidth)
{
    return juce::jmax (static_cast<int> (std::ceil (textWidth)), kMinTextWidth) + 2 * kHorizontalPadding;
}

juce::Rectangle<int> ToastOverlay::pillBounds (const juce::String& notice, int width, int height)
{
    const int pillWidth = pillWidthFor (toastFont().getStringWidthFloat (notice));
    return { (width - pillWidth) / 2, height - kBottomOffset, pillWidth, kPillHeight };
}

void ToastOverlay::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto taken = state.pendingToast;
    state.pendingToast = {};

    // A change without a notice leaves the one on display and its time alone.
    if (taken.isEmpty())
        return;

    repaintPill();
    text = taken;
    shownAt = juce::Time::getMillisecondCounter();
    shown.add (taken);
    if (shown.size() > kShownRecordSize)
        shown.remove (0);

    startTimer (kShowMilliseconds);
    repaintPill();
}

void ToastOverlay::repaintPill()
{
    // The overlay spans the window: repainting all of it would repaint every panel.
    if (text.isNotEmpty())
        repaint (reachOfPill (pillBounds (text, getWidth(), getHeight())));
}

void ToastOverlay::timerCallback()
{
    // The time counts from when the notice went up; a timer that comes early waits out the rest.
    const auto elapsed = juce::Time::getMillisecondCounter() - shownAt;
    if (elapsed < static_cast<juce::uint32> (kShowMilliseconds))
    {
        startTimer (kShowMilliseconds - static_cast<int> (elapsed));
        return;
    }

    repaintPill();
    text = {};
    stopTimer();
}

void ToastOverlay::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;

    const auto pill = pillBounds (text, getWidth(), getHeight());

    // The shadow is blended through a mask as large as the clip: a repaint of
    // the whole window would pay for every pixel of it.
    g.reduceClipRegion (reachOfPill (pill));

    juce::Path shape;
    shape.addRoundedRectangle (pill.toFloat(), kPillCorner);
    juce::DropShadow (juce::Colour (kShadowColour), kShadowRadius, { 0, kShadowOffsetY }).drawForPath (g, shape);

    // Inverted colours, so the notice stands out against the panels.
    g.setColour (Theme::textPrimary);
    g.fillPath (shape);
    g.setColour (Theme::panelBackground);
    g.setFont (toastFont());
    g.drawText (text, pill, juce::Justification::centred, true);
}

} // namespace sorvane
