/*
 * Draws the capture panel and animates its beat dots. paint fills the backdrop and frame, then
 * draws either a large countdown number above the status line or the status line alone, then one
 * dot per beat, with the current beat lit by a decaying pulse. timerCallback advances beatPhaseMs
 * by the real time that has passed, steps currentBeat once a beat's worth has built up, decays
 * pulse, and repaints only dotBand. That band must therefore cover every box dotBounds can return.
 */
#include "ui/CaptureOverlay.h"

#include "ui/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
constexpr ColourPair kBackdrop { 0x8c22242e, 0xe6ffffff };
constexpr ColourPair kStopText { 0xff122505, 0xffffffff };
constexpr juce::uint8 kFrameAlpha = 0xe6;
constexpr juce::uint8 kRingAlpha = 0x8c;

constexpr int kFrameInset = 8;
constexpr float kFrameCorner = 3.0f, kFrameThickness = 3.0f;
constexpr int kStopWidth = 120, kStopHeight = 40, kStopBelowMiddle = 20;

constexpr float kCountdownScale = 0.3f;     // of the shorter side
constexpr int kMinCountdownReserve = 240;   // kept free below the number
constexpr float kCountdownReserveScale = 0.55f;
constexpr float kStatusFontHeight = 20.0f;
constexpr int kStatusBottomReserve = 72;    // the status line sits this much above the middle
constexpr int kStatusMaxLines = 2;

constexpr float kDot = 26.0f, kAccentDot = 34.0f, kDotGap = 18.0f;
constexpr int kDotCentreAboveMiddle = 80;
constexpr float kRingThickness = 2.5f;
constexpr int kMaxAccentBit = 30;
constexpr double kIdleOpacity = 0.2, kBeatOpacityFloor = 0.3, kBeatOpacityRange = 0.7;
constexpr double kPulseDecayMs = 70.0;
constexpr int kBandAbove = 24, kBandBelow = 36, kBandMinTop = 25;
} // namespace

CaptureOverlay::CaptureOverlay()
    : statusText (juce::CharPointer_UTF8 ("Capturing MIDI\xe2\x80\xa6"))
{
    stopButton.setColour (juce::TextButton::buttonColourId, Theme::overlayAccent);
    stopButton.setColour (juce::TextButton::textColourOffId, kStopText);
    stopButton.getProperties().set ("useMediumFont", true);
    // onStop is copied before it is called, so the function that runs lives on the stack and not
    // in an overlay the call may have freed.
    stopButton.onClick = [this]
    {
        if (auto stop = onStop) // the call may delete this overlay
            stop();
    };
    addAndMakeVisible (stopButton);
    setInterceptsMouseClicks (true, true);
}

CaptureOverlay::~CaptureOverlay()
{
    stopTimer();
}

void CaptureOverlay::mouseDown (const juce::MouseEvent&) {}

void CaptureOverlay::resized()
{
    stopButton.setBounds (getWidth() / 2 - kStopWidth / 2, getHeight() / 2 + kStopBelowMiddle, kStopWidth, kStopHeight);
}

juce::Rectangle<float> CaptureOverlay::dotBounds (int index) const
{
    // With no beats, the row is still laid out as one dot. For 4 beats, total = 3 * 18 + 4 * 26 =
    // 158, so on a 400-wide overlay the first dot starts at x = 121. An accented dot grows by 4 on
    // each side around the same slot.
    const int n = juce::jmax (beatsPerBar, 1);
    const float total = (float) (n - 1) * kDotGap + (float) n * kDot;
    const float x = ((float) getWidth() - total) / 2.0f + (kDot + kDotGap) * (float) index;
    const float centreY = (float) (getHeight() / 2 - kDotCentreAboveMiddle);
    // The shift is capped at bit 30 so it stays inside an int. Dots past the 31st all read bit 30.
    const bool accented = ((accentMask >> juce::jmin (index, kMaxAccentBit)) & 1) != 0;
    const float side = accented ? kAccentDot : kDot;
    const float grow = (side - kDot) / 2.0f;
    return { x - grow, centreY - side / 2.0f, side, side };
}

void CaptureOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto accent = Theme::overlayAccent.get();

    g.fillAll (kBackdrop);
    g.setColour (accent.withAlpha (kFrameAlpha));
    g.drawRoundedRectangle ((float) kFrameInset, (float) kFrameInset, (float) juce::jmax (0, w - 2 * kFrameInset),
                            (float) juce::jmax (0, h - 2 * kFrameInset), kFrameCorner, kFrameThickness);

    // Text centred here lands at (h - 72) / 2, for example 264 when h = 600.
    const juce::Rectangle<int> statusArea (0, 0, w, juce::jmax (0, h - kStatusBottomReserve));
    g.setColour (accent);
    if (countdown > 0)
    {
        const int shorter = juce::jmin (w, h);
        g.setFont (Theme::serif ((float) shorter * kCountdownScale));
        // The number is centred in the space above a reserve of at least 240 pixels and 55% of the
        // shorter side, capped at h. For 800 by 600, the font is 180 high, the reserve is 330, and
        // the number sits in the top 270 rows.
        const int reserved = juce::jmin (h, juce::jmax (kMinCountdownReserve, (int) ((float) shorter * kCountdownReserveScale)));
        g.drawText (juce::String (countdown), juce::Rectangle<int> (0, 0, w, h - reserved), juce::Justification::centred, false);

        if (statusText.isNotEmpty())
        {
            g.setFont (Theme::sans (kStatusFontHeight, juce::Font::bold));
            g.drawFittedText (statusText, statusArea, juce::Justification::centred, kStatusMaxLines);
        }
    }
    else
    {
        g.setFont (Theme::sans (kStatusFontHeight, juce::Font::bold));
        g.drawText (statusText, statusArea, juce::Justification::centred, true);
    }

    if (showMetronome && beatsPerBar > 0)
    {
        for (int i = 0; i < beatsPerBar; ++i)
        {
            const auto box = dotBounds (i);
            // The current dot's opacity is 0.3 + 0.7 * pulse, clamped to 0..1, so it is fully
            // opaque just after a beat. The other dots stay at 0.2.
            const double opacity = i == currentBeat ? juce::jlimit (0.0, 1.0, pulse * kBeatOpacityRange + kBeatOpacityFloor)
                                                    : kIdleOpacity;
            g.setColour (accent.withAlpha ((juce::uint8) juce::roundToInt (opacity * 255.0)));
            g.fillEllipse (box);

            if (((accentMask >> juce::jmin (i, kMaxAccentBit)) & 1) != 0)
            {
                g.setColour (accent.withAlpha (kRingAlpha));
                g.drawEllipse (box, kRingThickness);
            }
        }
    }
}

juce::Rectangle<int> CaptureOverlay::dotBand() const
{
    const int h = getHeight();
    // v is the dots' centre. The band runs 24 above and 36 below it, which covers an accented
    // dot's half-height of 17 plus its ring. Near the top, the band starts at 0.
    const int v = (int) ((double) h * 0.5 - kDotCentreAboveMiddle);
    const int top = v < kBandMinTop ? 0 : v - kBandAbove;
    const int bottom = juce::jmin (h, v + kBandBelow);
    return { 0, top, getWidth(), juce::jmax (0, bottom - top) };
}

void CaptureOverlay::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // A negative gap counts as no time passing.
    const double dt = juce::jmax (0.0, now - lastTickMs);
    lastTickMs = now;

    beatPhaseMs += dt;
    // At most one beat advances per tick; any surplus stays in beatPhaseMs for the next tick.
    if (beatPhaseMs >= msPerBeat)
    {
        beatPhaseMs -= msPerBeat;
        currentBeat = (currentBeat + 1) % juce::jmax (1, beatsPerBar);
        pulse = 1.0;
    }
    // Over 70 ms the pulse falls to about 0.37 of its value. Each 16 ms tick scales it by about
    // 0.80.
    pulse *= std::exp (-dt / kPulseDecayMs);

    if (const auto band = dotBand(); ! band.isEmpty())
        repaint (band);
}

} // namespace sorvane
