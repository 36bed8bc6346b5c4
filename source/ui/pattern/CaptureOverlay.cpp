/*
 * Draws and drives the panel that covers the editor during capture. cover places it over a host
 * and takes the focus, and paint stacks the backdrop, the frame, the countdown or status text and
 * the beat dots. timerCallback advances the metronome by the real time elapsed and repaints only
 * the band of dots. The owner writes the public fields. Each tick measures its step from
 * lastTickMs, so the first tick's step depends on what the owner stored there before starting the
 * timer.
 */
#include "ui/pattern/CaptureOverlay.h"

#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{
namespace
{
constexpr ColourPair kBackdrop { 0x8c22242e, 0xe6ffffff };
constexpr ColourPair kStopText { 0xff122505, 0xffffffff };
constexpr juce::uint8 kFrameAlpha = 0xe6;
constexpr juce::uint8 kAccentRingAlpha = 0x8c;

constexpr int kFrameInset = 8;
constexpr float kFrameCorner = 3.0f;
constexpr float kFrameThickness = 3.0f;

constexpr int kStopWidth = 120, kStopHeight = 40;
constexpr int kStopBelowCentre = 20;

constexpr float kCountdownScale = 0.3f;     // of the smaller side
constexpr float kCountdownReserveScale = 0.55f;
constexpr int kCountdownMinReserve = 240;
constexpr float kStatusFontHeight = 20.0f;
constexpr int kStatusBottomMargin = 72;
constexpr int kStatusMaxLines = 2;

constexpr int kDot = 26, kAccentDot = 34, kDotGap = 18;
constexpr int kDotsAboveCentre = 80;        // the dots' centre line
constexpr float kAccentRingThickness = 2.5f;
constexpr float kRestingDotOpacity = 0.2f;
constexpr double kLitDotBase = 0.3, kLitDotPulse = 0.7;
constexpr int kLastAccentBit = 30;

constexpr double kPulseDecayMs = 70.0;
constexpr int kBandAbove = 24, kBandBelow = 36; // the repainted band around the dots
constexpr int kBandTopLimit = 25;

// Beats past bit 30 all read bit 30, so the shift stays inside an int; for example, beat 40 reads
// bit 30.
bool isAccented (int i, int mask) { return ((mask >> std::min (i, kLastAccentBit)) & 1) != 0; }
} // namespace

CaptureOverlay::CaptureOverlay()
    : statusText (juce::CharPointer_UTF8 ("Capturing MIDI\xe2\x80\xa6"))
{
    stopButton.setColour (juce::TextButton::buttonColourId, accent());
    stopButton.setColour (juce::TextButton::textColourOffId, kStopText);
    stopButton.getProperties().set ("useMediumFont", true);
    stopButton.onClick = [this]
    {
        // The call may delete this overlay and with it the button.
        if (auto stop = onStop)
            stop();
    };
    addAndMakeVisible (stopButton);
    // Together with the empty mouseDown, this consumes clicks on the overlay and its children so
    // they go no further.
    setInterceptsMouseClicks (true, true);

    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // A click on Stop leaves the focus on the overlay, so Escape still works afterwards.
    stopButton.setMouseClickGrabsKeyboardFocus (false);
    SorvaneLookAndFeel::ringFocusableControls (*this);
}

std::unique_ptr<CaptureOverlay> CaptureOverlay::cover (juce::Component& host, std::function<void()> onStop)
{
    auto overlay = std::make_unique<CaptureOverlay>();
    overlay->onStop = std::move (onStop);
    overlay->setBounds (host.getLocalBounds());
    host.addAndMakeVisible (*overlay);
    // The focus must not stay with the window under it while it shows.
    // JUCE refuses the focus to a component that is not on screen.
    overlay->toFront (overlay->isShowing());
    return overlay;
}

juce::Colour CaptureOverlay::accent() { return Theme::overlayAccent; }

// Swallows the press; a click on the backdrop does nothing.
void CaptureOverlay::mouseDown (const juce::MouseEvent&) {}

bool CaptureOverlay::keyPressed (const juce::KeyPress& key)
{
    // Return stays here: Stop takes it only when Tab has reached it.
    return OverlayKeys::handle (*this, key, {}, [this]
                                {
                                    if (auto cancel = onCancel)
                                        cancel();
                                });
}

void CaptureOverlay::resized()
{
    // Stop is centred horizontally with its top 20 px below the middle; a 600x400 overlay puts it
    // at x 240, y 220.
    stopButton.setBounds (getWidth() / 2 - kStopWidth / 2, getHeight() / 2 + kStopBelowCentre, kStopWidth, kStopHeight);
}

void CaptureOverlay::parentSizeChanged()
{
    // Follows the parent's size, so the overlay keeps covering the whole host after it is resized.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

juce::Rectangle<int> CaptureOverlay::dotBounds (int i, int n, bool accented, int w, int h)
{
    // With n = 4 the row is 3*18 + 4*26 = 158 wide, so at w 600 dot 0 starts at x 221 and dot 1 at
    // 265; at h 400 the centre line is y 120.
    const int total = (n - 1) * kDotGap + n * kDot;
    const int x = (w - total) / 2 + (kDot + kDotGap) * i;
    const int centreY = h / 2 - kDotsAboveCentre;
    // An accented dot is 34 wide, grown 4 px on each side around the same centre, so its top is at
    // 120 - 17 = 103.
    if (accented)
        return { x - (kAccentDot - kDot) / 2, centreY - kAccentDot / 2, kAccentDot, kAccentDot };
    return { x, centreY - kDot / 2, kDot, kDot };
}

juce::Rectangle<int> CaptureOverlay::dotBand() const
{
    const int h = getHeight();
    const int v = h / 2 - kDotsAboveCentre;
    // When the centre line is under 25 the band starts at 0 rather than 24 above it. The bottom is
    // clamped to the height and the band's height is never negative. At h 400 the band is y 96 to
    // 156, which covers the 34 px accented dots.
    const int top = v < kBandTopLimit ? 0 : v - kBandAbove;
    const int bottom = std::min (h, v + kBandBelow);
    return { 0, top, getWidth(), std::max (bottom - top, 0) };
}

void CaptureOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto colour = accent();

    g.fillAll (kBackdrop);
    g.setColour (colour.withAlpha (kFrameAlpha));
    // The frame is inset 8 px on each side, and its size clamps to zero on an overlay smaller than
    // 16 px.
    g.drawRoundedRectangle (juce::Rectangle<int> (kFrameInset, kFrameInset, std::max (0, w - 2 * kFrameInset),
                                                  std::max (0, h - 2 * kFrameInset)).toFloat(),
                            kFrameCorner, kFrameThickness);

    const juce::Rectangle<int> statusArea (0, 0, w, std::max (0, h - kStatusBottomMargin));
    g.setColour (colour);
    if (countdown > 0)
    {
        const int smaller = std::min (w, h);
        // At 600x400: smaller 400, 400*0.55 = 220 is raised to the 240 minimum, so the number is
        // centred in the top 160 px in a 120 px font.
        const int reserved = std::min (h, std::max (kCountdownMinReserve, static_cast<int> (smaller * kCountdownReserveScale)));
        g.setFont (Theme::serif (static_cast<float> (smaller) * kCountdownScale));
        g.drawText (juce::String (countdown), 0, 0, w, h - reserved, juce::Justification::centred, false);

        if (statusText.isNotEmpty())
        {
            g.setFont (Theme::sans (kStatusFontHeight, juce::Font::bold));
            // With a countdown the status text may wrap to two lines inside the area above the
            // bottom 72 px margin.
            g.drawFittedText (statusText, statusArea, juce::Justification::centred, kStatusMaxLines);
        }
    }
    else
    {
        g.setFont (Theme::sans (kStatusFontHeight, juce::Font::bold));
        // Without a countdown the status is a single centred line, shortened with an ellipsis if
        // it is too wide.
        g.drawText (statusText, statusArea, juce::Justification::centred, true);
    }

    if (! showMetronome || beatsPerBar <= 0)
        return;

    for (int i = 0; i < beatsPerBar; ++i)
    {
        const bool accented = isAccented (i, accentMask);
        const auto dot = dotBounds (i, beatsPerBar, accented, w, h).toFloat();
        // The lit dot's opacity is pulse*0.7 + 0.3, so it is full on the beat and fades toward
        // 0.3; the other dots stay at 0.2.
        const float opacity = i == currentBeat ? juce::jlimit (0.0f, 1.0f, static_cast<float> (pulse * kLitDotPulse + kLitDotBase))
                                               : kRestingDotOpacity;
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (std::lround (opacity * 255.0f))));
        g.fillEllipse (dot);

        if (accented)
        {
            g.setColour (colour.withAlpha (kAccentRingAlpha));
            g.drawEllipse (dot, kAccentRingThickness);
        }
    }
}

void CaptureOverlay::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // Clamped so a clock reading earlier than the previous tick never moves the phase backwards.
    const double dt = std::max (0.0, now - lastTickMs);
    lastTickMs = now;

    beatPhaseMs += dt;
    // At most one beat advances per tick, and the remainder carries over; with a 500 ms beat, a
    // phase of 490 plus a 16 ms step becomes beat+1 with a phase of 6.
    if (beatPhaseMs >= msPerBeat)
    {
        beatPhaseMs -= msPerBeat;
        // The max keeps the modulo away from zero when beatsPerBar is 0 or negative.
        currentBeat = (currentBeat + 1) % std::max (1, beatsPerBar);
        pulse = 1.0;
    }
    // The pulse falls to 1/e (about 0.37) every 70 ms; a 16 ms tick multiplies it by about 0.80.
    pulse *= std::exp (-dt / kPulseDecayMs);

    // Repaints only the dots' band, and nothing when the overlay is too small to have one.
    if (const auto band = dotBand(); ! band.isEmpty())
        repaint (band);
}

} // namespace sorvane
