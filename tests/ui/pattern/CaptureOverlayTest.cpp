/*
 * Checks CaptureOverlay, the card laid over the window while MIDI is captured. The tests cover its
 * starting state, a stop button that stays centred as the window resizes, and a stop handler that
 * may delete the overlay. They also check the geometry of the metronome's beat dots, the band
 * those dots repaint in, and how timerCallback advances the beat. The fixture puts the overlay
 * over a 1280 by 860 parent and resets the global Theme::darkMode before and after, since the
 * pixel checks depend on the theme.
 */
#include "ui/pattern/CaptureOverlay.h"

#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

class CaptureOverlayTest : public ::testing::Test
{
protected:
    CaptureOverlayTest()
    {
        // Theme::darkMode is shared global state; resetting it keeps a dark test from leaking into
        // the next.
        Theme::darkMode = false;
        window.setSize (1280, 860);
        window.addAndMakeVisible (overlay);
        overlay.setBounds (window.getLocalBounds());
    }
    ~CaptureOverlayTest() override { Theme::darkMode = false; }

    juce::Component window;
    CaptureOverlay overlay;
};

TEST_F (CaptureOverlayTest, startsAsTheCaptureCardAndKeepsTheWindowsSize)
{
    // CharPointer_UTF8 makes the escaped bytes read as a single UTF-8 character rather than as
    // separate ones.
    EXPECT_EQ (overlay.statusText, juce::String (juce::CharPointer_UTF8 ("Capturing MIDI\xe2\x80\xa6")));
    EXPECT_EQ (overlay.countdown, 0);
    EXPECT_FALSE (overlay.showMetronome);
    EXPECT_FALSE (overlay.isTimerRunning());
    // The 120 by 40 button is centred across at (1280 − 120) / 2 = 580 and sits 20 below the
    // middle at 430 + 20 = 450. At 900 by 600 the same rule gives 390 and 320.
    EXPECT_EQ (overlay.stopButton.getBounds(), juce::Rectangle<int> (580, 450, 120, 40));

    window.setSize (900, 600);
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
    EXPECT_EQ (overlay.stopButton.getBounds(), juce::Rectangle<int> (390, 320, 120, 40));
}

TEST_F (CaptureOverlayTest, stopCallsItsHandlerWhichMayDeleteTheOverlay)
{
    auto owned = std::make_unique<CaptureOverlay>();
    window.addAndMakeVisible (*owned);
    owned->setBounds (window.getLocalBounds());
    int stops = 0;
    // The handler deletes the overlay from inside its own button's click; the test passes only if
    // the click returns without touching it again.
    owned->onStop = [&] { ++stops; owned.reset(); };

    test::FakeMouse mouse;
    auto& button = owned->stopButton;
    mouse.click (button, button.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (stops, 1);
    EXPECT_EQ (owned, nullptr);
}

TEST_F (CaptureOverlayTest, beatDotsAreSpacedEvenlyWithAccentsRinged)
{
    // 4 beats, the first accented: 3 gaps of 18 and 4 dots of 26 are 158 wide.
    const int x0 = (1280 - 158) / 2;
    // The accented dot is 8 larger, a 4-pixel ring each side, yet shares centre row 350 with the
    // others (333 + 17 and 337 + 13). Dots sit 26 + 18 = 44 apart.
    EXPECT_EQ (CaptureOverlay::dotBounds (0, 4, true, 1280, 860), juce::Rectangle<int> (x0 - 4, 430 - 97, 34, 34));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (CaptureOverlay::dotBounds (i, 4, false, 1280, 860), juce::Rectangle<int> (x0 + 44 * i, 430 - 93, 26, 26));

    // The band runs from 24 above the dots' centre row to 36 below it. At 200 high it would start
    // at −4, and clipping to the component leaves 56 rows.
    EXPECT_EQ (overlay.dotBand(), juce::Rectangle<int> (0, 326, 1280, 60));
    overlay.setBounds (0, 0, 400, 200); // the dots' line lies near the top: the band starts at 0
    EXPECT_EQ (overlay.dotBand(), juce::Rectangle<int> (0, 0, 400, 56));
}

TEST_F (CaptureOverlayTest, theLitDotIsDrawnFullyOpaqueAndTheOthersFaint)
{
    // The fields are set directly to freeze a state with beat 0 lit at full pulse.
    overlay.showMetronome = true;
    overlay.beatsPerBar = 4;
    overlay.accentMask = 1;
    overlay.currentBeat = 0;
    overlay.pulse = 1.0;

    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        // A snapshot runs paint without the overlay being on screen.
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), false, 1.0f);
        const auto lit = CaptureOverlay::dotBounds (0, 4, true, 1280, 860).getCentre();
        const auto faint = CaptureOverlay::dotBounds (2, 4, false, 1280, 860).getCentre();
        EXPECT_EQ (image.getPixelAt (lit.x, lit.y).getARGB(), CaptureOverlay::accent().getARGB());
        EXPECT_NE (image.getPixelAt (faint.x, faint.y).getARGB(), CaptureOverlay::accent().getARGB());
    }
}

TEST_F (CaptureOverlayTest, eachTickAdvancesThePhaseAndABeatLightsTheNextDot)
{
    overlay.beatsPerBar = 3;
    overlay.currentBeat = 2;
    overlay.pulse = 1.0;

    // A tick at least 20 ms after the last one (a busy machine makes it
    // more), short of the beat: the phase grows by the time passed, the
    // pulse fades.
    overlay.msPerBeat = 60000.0;
    overlay.beatPhaseMs = 100.0;
    // The callback reads the real clock, so the time that passed is read back from the updated
    // lastTickMs rather than assumed to be 20.
    auto lastTick = juce::Time::getMillisecondCounterHiRes() - 20.0;
    overlay.lastTickMs = lastTick;
    overlay.timerCallback();
    auto passed = overlay.lastTickMs - lastTick;
    EXPECT_GE (passed, 20.0);
    EXPECT_EQ (overlay.currentBeat, 2);
    EXPECT_NEAR (overlay.beatPhaseMs, 100.0 + passed, 1.0e-6);
    EXPECT_LT (overlay.pulse, 1.0);

    // Past the beat: the next dot (wrapping to the first) lights up and the
    // phase counts from the beat.
    overlay.msPerBeat = 500.0;
    overlay.beatPhaseMs = 495.0;
    overlay.pulse = 0.0; // only a beat brings it back
    lastTick = juce::Time::getMillisecondCounterHiRes() - 16.0;
    overlay.lastTickMs = lastTick;
    overlay.timerCallback();
    passed = overlay.lastTickMs - lastTick;
    EXPECT_EQ (overlay.currentBeat, 0);
    // With three beats a bar, beat 2 wraps to 0. The phase keeps the overshoot: 495 + about 16 −
    // 500, roughly 11 ms into the new beat.
    EXPECT_NEAR (overlay.beatPhaseMs, 495.0 + passed - 500.0, 1.0e-6);
    EXPECT_GT (overlay.pulse, 0.0);
}

} // namespace
} // namespace sorvane
