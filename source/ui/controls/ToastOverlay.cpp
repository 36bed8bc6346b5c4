#include "ui/controls/ToastOverlay.h"

#include "ui/look/RoundedShadow.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
constexpr float kFontHeight = 14.0f;
constexpr int kMinTextWidth = 128;       // a short notice still gets a pill 160 wide
constexpr int kHorizontalPadding = 16;   // each side
constexpr int kSideMargin = 8;           // between a long pill and the overlay's edge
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

ToastOverlay::ToastOverlay (AppState& s)
    : state (s), shadow (juce::Colour (kShadowColour), kShadowRadius, { 0, kShadowOffsetY })
{
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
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
    const int pillWidth = juce::jmin (pillWidthFor (toastFont().getStringWidthFloat (notice)),
                                      juce::jmax (0, width - 2 * kSideMargin));
    return { (width - pillWidth) / 2, height - kBottomOffset, pillWidth, kPillHeight };
}

int ToastOverlay::showMillisecondsFor (const juce::String& notice)
{
    const int reading = kReadingMilliseconds + kReadingPerCharacter * notice.length();
    return juce::jmax (reading, kShowMilliseconds);
}

bool ToastOverlay::mayReplace (bool showingError, juce::uint32 shownFor) noexcept
{
    return ! showingError || shownFor >= static_cast<juce::uint32> (kErrorHoldMilliseconds);
}

void ToastOverlay::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const Notice taken { state.pendingToast, state.pendingToastIsError };
    state.pendingToast = {};
    state.pendingToastIsError = false;

    // A change without a notice leaves the one on display and its time alone.
    if (taken.text.isEmpty())
        return;

    // Recorded as told, even while it waits behind an error.
    shown.add (taken.text);
    if (shown.size() > kShownRecordSize)
        shown.remove (0);

    waiting.push_back (taken);
    refresh();
}

void ToastOverlay::put (const Notice& notice, juce::uint32 now)
{
    repaintPill();
    text = notice.text;
    error = notice.error;
    shownAt = now;
    showFor = showMillisecondsFor (text);
    repaintPill();
}

void ToastOverlay::takeDown()
{
    repaintPill();
    text = {};
    error = false;
}

void ToastOverlay::refresh()
{
    const auto now = clock();

    // The time counts from when the notice went up; a timer that comes early
    // waits out the rest. An error has no time: it waits to be dismissed.
    if (text.isNotEmpty() && ! error && now - shownAt >= static_cast<juce::uint32> (showFor))
        takeDown();

    // Notices that came together replace each other at once, but none replaces an error before its first second.
    while (! waiting.empty() && (text.isEmpty() || mayReplace (error, now - shownAt)))
    {
        put (waiting.front(), now);
        waiting.pop_front();
    }

    // An error with nothing behind it needs no timer: only a click takes it down.
    if (text.isEmpty() || (error && waiting.empty()))
    {
        stopTimer();
        return;
    }

    const auto elapsed = static_cast<int> (now - shownAt);
    auto due = error ? kErrorHoldMilliseconds - elapsed : showFor - elapsed;
    if (! waiting.empty())
        due = juce::jmin (due, kErrorHoldMilliseconds - elapsed);
    startTimer (juce::jmax (1, due));
}

void ToastOverlay::repaintPill()
{
    // The overlay spans the window: repainting all of it would repaint every panel.
    if (text.isNotEmpty())
        repaint (reachOfPill (pillBounds (text, getWidth(), getHeight())));
}

void ToastOverlay::timerCallback()
{
    refresh();
}

bool ToastOverlay::hitTest (int x, int y)
{
    // Only an error's pill takes a click (which puts it away); everything else reaches the panels.
    return error && text.isNotEmpty() && pillBounds (text, getWidth(), getHeight()).contains (x, y);
}

void ToastOverlay::mouseUp (const juce::MouseEvent& e)
{
    if (! error || ! hitTest (e.x, e.y))
        return;

    takeDown();
    refresh();
}

void ToastOverlay::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;

    const auto pill = pillBounds (text, getWidth(), getHeight());

    // A repaint of the whole window paints nothing of it beyond the pill's reach.
    g.reduceClipRegion (reachOfPill (pill));

    juce::Path shape;
    shape.addRoundedRectangle (pill.toFloat(), kPillCorner);
    shadow.draw (g, pill, kPillCorner);

    // Inverted colours, so the notice stands out against the panels.
    g.setColour (Theme::textPrimary);
    g.fillPath (shape);
    g.setColour (Theme::panelBackground);
    g.setFont (toastFont());
    g.drawText (text, pill, juce::Justification::centred, true);
}

} // namespace sorvane
