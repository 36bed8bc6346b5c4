/*
 * Tests for the capture overlay: its starting state and themed stop button, the stop callback,
 * where the button and the beat dots sit, how the lit dot is painted, and how the timer advances
 * the beat and picks the band to repaint. Most checks set public fields such as beatsPerBar,
 * accentMask, currentBeat and pulse directly, then read dotBounds, dotBand or painted pixels.
 * Theme::darkMode is global, so the fixture puts it back to light around every test.
 */
#include "ui/CaptureOverlay.h"

#include "ui/Theme.h"

#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

class CaptureOverlayTest : public ::testing::Test
{
protected:
    // Resetting in both SetUp and TearDown keeps a test that flips darkMode, as the themed loop
    // below does, from leaking dark mode into the next test.
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }
};

TEST_F (CaptureOverlayTest, StartsAsTheCapturePanelWithAStopButton)
{
    CaptureOverlay overlay;
    EXPECT_EQ (overlay.statusText, juce::String (juce::CharPointer_UTF8 ("Capturing MIDI\xe2\x80\xa6")));
    EXPECT_EQ (overlay.countdown, 0);
    EXPECT_FALSE (overlay.showMetronome);
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_TRUE (overlay.stopButton.isVisible());
    EXPECT_EQ (overlay.stopButton.getParentComponent(), &overlay);
    EXPECT_EQ (overlay.stopButton.getButtonText(), "Stop");
    EXPECT_TRUE ((bool) overlay.stopButton.getProperties()["useMediumFont"]);

    // Both flags true: the overlay takes clicks on itself, and its children, the stop button among
    // them, still get their own.
    bool self = false, children = false;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_TRUE (children);

    // A new overlay is built after each flip because the button's colours are read from
    // Theme::darkMode when the overlay is constructed.
    for (bool dark : { false, true })
    {
        Theme::darkMode = dark;
        CaptureOverlay themed;
        EXPECT_EQ (themed.stopButton.findColour (juce::TextButton::buttonColourId), juce::Colour (dark ? 0xff92f271 : 0xff5b3b99));
        EXPECT_EQ (themed.stopButton.findColour (juce::TextButton::textColourOffId), juce::Colour (dark ? 0xff122505 : 0xffffffff));
    }
}

TEST_F (CaptureOverlayTest, TheStopButtonCallsOnStopWhenSet)
{
    CaptureOverlay overlay;
    overlay.setSize (640, 430);
    test::FakeMouse mouse;
    // The centre is in the button's own coordinates, which FakeMouse::click takes relative to the
    // component it is given.
    const auto centre = overlay.stopButton.getLocalBounds().getCentre().toFloat();

    mouse.click (overlay.stopButton, centre); // nothing set: nothing happens
    // The second click must reach onStop exactly once, so a double call would show up as 2.
    int stops = 0;
    overlay.onStop = [&stops] { ++stops; };
    mouse.click (overlay.stopButton, centre);
    EXPECT_EQ (stops, 1);
}

TEST_F (CaptureOverlayTest, TheStopButtonSitsCentredBelowTheMiddle)
{
    const juce::Point<int> sizes[] = { { 1280, 860 }, { 641, 431 }, { 100, 60 } };
    for (auto size : sizes)
    {
        CaptureOverlay overlay;
        overlay.setSize (size.x, size.y);
        // The button is 120 by 40, so width / 2 - 60 centres it and height / 2 + 20 puts its top
        // 20 below the middle. For 641 by 431, integer halving gives 320 - 60 = 260 and 215 + 20 =
        // 235.
        EXPECT_EQ (overlay.stopButton.getBounds(), juce::Rectangle<int> (size.x / 2 - 60, size.y / 2 + 20, 120, 40));
    }
}

TEST_F (CaptureOverlayTest, BeatDotsAreSpacedAndAccentedAsTheMaskSays)
{
    CaptureOverlay overlay;
    overlay.setSize (1280, 860);
    overlay.beatsPerBar = 4;
    overlay.accentMask = 1;

    // total 3 x 18 + 4 x 26 = 158, so the first dot's left edge is (1280 - 158) / 2 = 561.
    EXPECT_EQ (overlay.dotBounds (0), juce::Rectangle<float> (557.0f, 333.0f, 34.0f, 34.0f));
    // Dots step by 26 + 18 = 44, so dot 1 starts at 561 + 44 = 605 and dot 3 at 561 + 3 x 44 =
    // 693.
    EXPECT_EQ (overlay.dotBounds (1), juce::Rectangle<float> (605.0f, 337.0f, 26.0f, 26.0f));
    EXPECT_EQ (overlay.dotBounds (3), juce::Rectangle<float> (693.0f, 337.0f, 26.0f, 26.0f));

    overlay.accentMask = 1 << 30; // beats past 30 take bit 30
    // A width of 34 means beat 40 read the accent from bit 30.
    EXPECT_EQ (overlay.dotBounds (40).getWidth(), 34.0f);
}

TEST_F (CaptureOverlayTest, TheLitDotIsOpaqueAtABeatAndTheOthersFaint)
{
    CaptureOverlay overlay;
    overlay.setSize (400, 400);
    overlay.showMetronome = true;
    overlay.beatsPerBar = 3;
    overlay.accentMask = 0;
    overlay.currentBeat = 1;
    // A pulse of 1.0 paints the current beat at full strength, so its centre pixel should equal
    // the accent colour exactly, while the other dots stay faint.
    overlay.pulse = 1.0;

    // The image starts fully transparent, so the only colour at the dot centres is what the
    // overlay paints there.
    juce::Image image (juce::Image::ARGB, 400, 400, true);
    {
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, false);
    }
    const auto accent = Theme::overlayAccent.get();
    const auto lit = overlay.dotBounds (1).getCentre().toInt();
    const auto faint = overlay.dotBounds (0).getCentre().toInt();
    EXPECT_EQ (image.getPixelAt (lit.x, lit.y), accent);
    EXPECT_NE (image.getPixelAt (faint.x, faint.y), accent);
}

TEST_F (CaptureOverlayTest, TheTimerAdvancesTheBeatAndRepaintsOnlyTheDots)
{
    const std::pair<int, juce::Rectangle<int>> bands[] = {
        { 860, { 0, 326, 800, 60 } }, // v = 350
        { 100, { 0, 0, 800, 6 } },    // v < 25: from the top
        { 40, { 0, 0, 800, 0 } },     // nothing left to repaint
    };
    // dotBand depends only on the height here; the width of 800 comes back unchanged in every
    // band.
    for (auto [height, expected] : bands)
    {
        CaptureOverlay overlay;
        overlay.setSize (800, height);
        EXPECT_EQ (overlay.dotBand(), expected) << height;
    }

    CaptureOverlay overlay;
    overlay.setSize (800, 600);
    overlay.beatsPerBar = 4;
    overlay.currentBeat = 3;
    overlay.msPerBeat = 500.0;
    overlay.beatPhaseMs = 450.0;
    overlay.lastTickMs = juce::Time::getMillisecondCounterHiRes() - 100.0;
    // The phase goes 450 + 100 = 550, past the 500 ms beat, leaving 50 ms into the next beat; beat
    // 3 + 1 = 4 wraps to 0 in a four-beat bar. The tolerances leave room for timer jitter.
    overlay.timerCallback();
    EXPECT_EQ (overlay.currentBeat, 0); // wrapped to the bar's first beat
    EXPECT_NEAR (overlay.beatPhaseMs, 50.0, 20.0);
    EXPECT_NEAR (overlay.pulse, std::exp (-100.0 / 70.0), 0.1);

    const double pulse = overlay.pulse;
    // With almost no time since the last tick no beat boundary is crossed, so the pulse can only
    // decay or hold.
    overlay.timerCallback(); // no time passed to speak of: no beat
    EXPECT_EQ (overlay.currentBeat, 0);
    EXPECT_LE (overlay.pulse, pulse);
}

} // namespace
} // namespace sorvane
