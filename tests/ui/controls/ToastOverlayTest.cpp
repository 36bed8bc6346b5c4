/*
 * Tests the overlay that shows short notices from the shared AppState as a pill near the bottom of
 * its bounds. A notice reaches it the way notify sends it: pendingToast and its error flag are
 * set, then a change message is dispatched. The overlay takes the text and clears the pending one.
 * The first fixture times real notices against the millisecond counter, so it checks only lower
 * bounds. ToastOverlayClockTest swaps in a clock moved by hand and calls refresh, so it can check
 * the exact moment a notice goes or a waiting one takes its place. The sizing and timing rules
 * themselves are checked through the static pillWidthFor, pillBounds, showMillisecondsFor and
 * mayReplace.
 */
#include "ui/controls/ToastOverlay.h"
#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

class ToastOverlayTest : public ::testing::Test
{
protected:
    // Theme::darkMode is static and shared by every test, so it is reset at both ends; otherwise a
    // test that paints in dark mode would change the colours the next one sees.
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }

    // Drives the overlay as the application does. dispatchPendingMessages delivers the change
    // synchronously, so the overlay has already reacted when notify returns and the checks after
    // it need no message loop.
    void notify (const juce::String& text, bool error = false)
    {
        state.pendingToast = text;
        state.pendingToastIsError = error;
        state.sendChangeMessage();
        state.dispatchPendingMessages();
    }

    /** Returns once at least 300 ms have passed since `ms`: time enough
        for a notice's time counted from the wrong moment to show. */
    static void waitPast (juce::uint32 ms)
    {
        // Unsigned subtraction, so the elapsed time still comes out right if the 32-bit counter
        // wraps between the two reads.
        while (juce::Time::getMillisecondCounter() - ms < 300u)
            juce::Thread::sleep (5);
    }

    /** The notice on display goes, and never before its time: a busy
        machine may make it late, not early. */
    void expectGoesOnTime()
    {
        // The bound is kShowMilliseconds, which is the whole reading time only for texts short
        // enough to fall to that floor, as every text these tests pass here does.
        const auto shownAt = toast.getShownAt();
        ASSERT_TRUE (test::runMessageLoopUntil ([this] { return toast.getText().isEmpty(); }));
        EXPECT_GE (juce::Time::getMillisecondCounter() - shownAt, (juce::uint32) ToastOverlay::kShowMilliseconds);
    }

    AppState state;
    // Declared after state, so state is built before the overlay that is given it.
    ToastOverlay toast { state };
};

TEST_F (ToastOverlayTest, PillIsTheTextPlusPaddingButAtLeast160Wide)
{
    // Width is the text width plus 32, rounded up, but never under 160: 128 + 32 = 160 stays 160,
    // while 128.2 + 32 = 160.2 rounds up to 161, and 300 gives 332.
    struct Case { float textWidth; int expected; };
    const Case cases[] = { { 0.0f, 160 }, { 40.0f, 160 }, { 128.0f, 160 }, { 128.2f, 161 }, { 300.0f, 332 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.textWidth);
        EXPECT_EQ (ToastOverlay::pillWidthFor (c.textWidth), c.expected);
    }

    const juce::String text ("Modulated to D major, and then a good deal further than that");
    const int width = ToastOverlay::pillWidthFor (Theme::sans (14.0f).getStringWidthFloat (text));
    // The pill is centred across the width, its top 56 px above the bottom edge, and 32 px high.
    EXPECT_EQ (ToastOverlay::pillBounds (text, 1280, 860), juce::Rectangle<int> ((1280 - width) / 2, 860 - 56, width, 32));
}

TEST_F (ToastOverlayTest, TakesAndClearsThePendingText)
{
    notify ("Progression saved");
    EXPECT_EQ (toast.getText(), "Progression saved");
    // The pending text is emptied so a later change message without new text cannot show it a
    // second time.
    EXPECT_TRUE (state.pendingToast.isEmpty());
}

TEST_F (ToastOverlayTest, AChangeWithoutTextLeavesTheNoticeAndItsTimeAlone)
{
    notify ("C added");
    const auto shownAt = toast.getShownAt();
    // Waits long enough that, had the empty change restarted the notice's time, the new shownAt
    // would differ measurably.
    waitPast (shownAt);
    notify ({});
    EXPECT_EQ (toast.getText(), "C added");
    EXPECT_EQ (toast.getShownAt(), shownAt);
    expectGoesOnTime();
}

TEST_F (ToastOverlayTest, ANewTextReplacesTheOldOneAndGetsTheFullTime)
{
    notify ("C added");
    const auto firstShownAt = toast.getShownAt();
    waitPast (firstShownAt);
    notify ("G added");
    EXPECT_EQ (toast.getText(), "G added");
    // The new text restarts the time, so it gets its full showing rather than what is left of the
    // old one.
    EXPECT_GT (toast.getShownAt() - firstShownAt, 0u);
    expectGoesOnTime();
}

TEST_F (ToastOverlayTest, KeepsARecordOfTheLatestNoticesShown)
{
    notify ("C added");
    notify ({});
    notify ("G added");
    notify ("G added");
    // The change without text adds no record, while the same text told twice is recorded twice.
    EXPECT_EQ (toast.getShownTexts(), juce::StringArray ({ "C added", "G added", "G added" }));

    // A notice's pill going leaves its record.
    expectGoesOnTime();
    // The record does not shrink when the pill goes; it holds what was shown, not what is showing.
    EXPECT_EQ (toast.getShownTexts().size(), 3);

    // Only the latest are kept, so a long session costs no more than a few strings.
    for (int i = 0; i < ToastOverlay::kShownRecordSize + 5; ++i)
        notify ("Notice " + juce::String (i));
    // After 3 + kShownRecordSize + 5 notices only the last kShownRecordSize stay. That drops the
    // three earlier records and Notice 0 to 4, leaving Notice 5 through Notice kShownRecordSize +
    // 4.
    ASSERT_EQ (toast.getShownTexts().size(), ToastOverlay::kShownRecordSize);
    EXPECT_EQ (toast.getShownTexts()[0], "Notice 5");
    EXPECT_EQ (toast.getShownTexts().strings.getLast(), "Notice " + juce::String (ToastOverlay::kShownRecordSize + 4));

    ToastOverlay other (state);
    // The record belongs to each overlay instance, not to the shared state.
    EXPECT_TRUE (other.getShownTexts().isEmpty()); // each overlay records its own
}

TEST_F (ToastOverlayTest, ClicksReachTheComponentBelow)
{
    test::TestWindow window;
    window.setVisible (true);
    auto& panel = window.add (std::make_unique<juce::Component>(), window.getLocalBounds());
    window.addAndMakeVisible (toast);
    // The overlay covers the whole window, so only its own hit test can let a click through to the
    // panel below.
    toast.setBounds (window.getLocalBounds());
    notify ("Saved");

    const auto pillCentre = ToastOverlay::pillBounds ("Saved", toast.getWidth(), toast.getHeight()).getCentre();
    // A plain notice's pill takes no hits: the point at its centre is found on the panel
    // underneath.
    EXPECT_EQ (window.getComponentAt (pillCentre), &panel);
    // toast belongs to the fixture and outlives this local window, so it is taken out before the
    // window goes.
    window.removeChildComponent (&toast);
}

TEST_F (ToastOverlayTest, PaintsAnInvertedPillOnlyWhileANoticeIsShown)
{
    toast.setSize (640, 400);
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        notify ("Saved");
        const auto pill = ToastOverlay::pillBounds ("Saved", 640, 400);
        // Scale 1.0 keeps snapshot pixels on the component's own coordinates, so pillBounds can be
        // used to pick the pixel.
        auto image = toast.createComponentSnapshot (toast.getLocalBounds(), false, 1.0f);
        // Beside the centred text, clear of the rounded ends.
        EXPECT_EQ (image.getPixelAt (pill.getX() + 20, pill.getCentreY()).getARGB(), Theme::textPrimary.get().getARGB());
    }

    // Built after the notice was taken, so the shared pendingToast is already empty and this
    // overlay has nothing to paint.
    ToastOverlay idle (state);
    idle.setSize (640, 400);
    auto empty = idle.createComponentSnapshot (idle.getLocalBounds(), false, 1.0f);
    const auto pill = ToastOverlay::pillBounds ("Saved", 640, 400);
    // Alpha 0: with no notice the overlay leaves every pixel it covers transparent.
    EXPECT_EQ (empty.getPixelAt (pill.getX() + 20, pill.getCentreY()).getAlpha(), 0);
}

//== How long notices stay ======================================================

TEST_F (ToastOverlayTest, ANoticeStaysAsLongAsItTakesToReadIt)
{
    // Forty characters, so its time is 1000 + 60 × 40 = 3400 ms.
    const juce::String eightWords ("The file could not be read as MIDI data");
    struct Case { const char* label; juce::String text; int expected; };
    const Case cases[] = {
        { "a short notice keeps the shortest time", "C added", ToastOverlay::kShowMilliseconds },
        { "ten characters read in 1.6 s", "0123456789", 1600 },
        { "a sentence: 1 s plus 60 ms a character", eightWords, 1000 + 60 * eightWords.length() },
        { "a long notice longer still", juce::String::repeatedString ("x", 150), 1000 + 60 * 150 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The time is 1000 ms plus 60 ms per character, with kShowMilliseconds as the floor. Ten
        // characters give 1000 + 600 = 1600, while "C added" falls back to the floor.
        EXPECT_EQ (ToastOverlay::showMillisecondsFor (c.text), c.expected);
    }
}

TEST_F (ToastOverlayTest, OnlyAnErrorUpForLessThanASecondHoldsItsPlace)
{
    struct Case { bool error; juce::uint32 shownFor; bool mayReplace; };
    const Case cases[] = {
        { false, 0, true }, { false, 500, true }, { true, 0, false }, { true, 999, false }, { true, 1000, true }, { true, 5000, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.error ? "error " : "notice ") + juce::String (c.shownFor));
        // Only an error shown for under 1000 ms refuses; 999 still holds its place and 1000 gives
        // way. A plain notice always gives way, even at 0 ms.
        EXPECT_EQ (ToastOverlay::mayReplace (c.error, c.shownFor), c.mayReplace);
    }
}

/** The overlay on a clock the test moves by hand: no timing on a busy machine. */
class ToastOverlayClockTest : public ToastOverlayTest
{
protected:
    // The clock is swapped in the constructor, before any notify, so every shownAt is read from
    // now, which starts at 10000.
    ToastOverlayClockTest() { toast.clock = [this] { return now; }; }

    void at (juce::uint32 ms)
    {
        now = ms;
        // Moving now alone changes nothing; refresh makes the overlay read the clock and act on
        // it.
        toast.refresh();
    }

    juce::uint32 now = 10000;
};

TEST_F (ToastOverlayClockTest, ANoticeGoesOnceItsReadingTimeIsOver)
{
    const juce::String text ("Modulated to F# minor from the second bar");
    notify (text);
    // With the clock at 10000 the notice goes at 10000 plus its reading time. For a 42-character
    // text that is 10000 + 1000 + 2520 = 13520.
    const auto goesAt = 10000u + (juce::uint32) ToastOverlay::showMillisecondsFor (text);
    at (goesAt - 1);
    EXPECT_EQ (toast.getText(), text);
    // The end is inclusive: at goesAt - 1 the text is still there, and at goesAt exactly it is
    // gone.
    at (goesAt);
    EXPECT_TRUE (toast.getText().isEmpty());
}

TEST_F (ToastOverlayClockTest, AnErrorStaysUntilClickedAway)
{
    toast.setSize (640, 400);
    notify ("Couldn't save MIDI", true);
    EXPECT_TRUE (toast.isShowingError());
    // An hour on the clock does not remove an error; it has no reading time.
    at (10000 + 60 * 60 * 1000);
    EXPECT_EQ (toast.getText(), "Couldn't save MIDI");

    // A click on its pill puts it away at once.
    notify ("Couldn't save library", true);
    const auto pill = ToastOverlay::pillBounds ("Couldn't save library", 640, 400);
    test::FakeMouse mouse;
    // The click lands on the error's pill, which takes hits, and clears it without waiting.
    mouse.click (toast, pill.getCentre().toFloat());
    EXPECT_TRUE (toast.getText().isEmpty());
}

TEST_F (ToastOverlayClockTest, ANoticeWaitsUntilTheErrorWasUpForASecond)
{
    notify ("Couldn't save library", true);
    // The error has been up 400 ms, under its second, so the two notices told now wait instead of
    // showing.
    at (10400);
    notify ("C added");
    notify ("G added");
    EXPECT_EQ (toast.getText(), "Couldn't save library");
    EXPECT_EQ (toast.getWaitingCount(), 2);
    // Told, and so recorded, in the order they came.
    EXPECT_EQ (toast.getShownTexts(), juce::StringArray ({ "Couldn't save library", "C added", "G added" }));

    at (10999);
    EXPECT_EQ (toast.getText(), "Couldn't save library");
    // At 11000 the error has had exactly 1000 ms. "C added" then shows and is replaced at once by
    // "G added", since a plain notice may always be replaced, so both waiting ones are used up.
    at (11000);
    EXPECT_EQ (toast.getText(), "G added"); // notices that came together replace each other at once
    EXPECT_EQ (toast.getWaitingCount(), 0);
    EXPECT_EQ (toast.getShownAt(), 11000u);

    // After its first second an error gives way at once; a second error waits its turn like any notice.
    notify ("Couldn't save MIDI", true);
    at (12500);
    // By 12500 the first error has been up 1500 ms, so this second error replaces it immediately.
    notify ("Couldn't save library", true);
    EXPECT_EQ (toast.getText(), "Couldn't save library");
    notify ("E added");
    EXPECT_EQ (toast.getText(), "Couldn't save library");
    // This error was shown at 12500, so 13500 is its first full second, and the waiting "E added"
    // takes its place.
    at (13500);
    EXPECT_EQ (toast.getText(), "E added");
    EXPECT_FALSE (toast.isShowingError());
}

TEST_F (ToastOverlayTest, OnlyAnErrorsPillTakesAClick)
{
    test::TestWindow window;
    window.setVisible (true);
    auto& panel = window.add (std::make_unique<juce::Component>(), window.getLocalBounds());
    window.addAndMakeVisible (toast);
    toast.setBounds (window.getLocalBounds());

    notify ("Couldn't save MIDI", true);
    const auto pill = ToastOverlay::pillBounds ("Couldn't save MIDI", toast.getWidth(), toast.getHeight());
    // An error's pill catches hits so it can be clicked away; a point 20 px above and left of it
    // still reaches the panel.
    EXPECT_EQ (window.getComponentAt (pill.getCentre()), &toast);
    EXPECT_EQ (window.getComponentAt (pill.getTopLeft() - juce::Point<int> (20, 20)), &panel);
    window.removeChildComponent (&toast);
}

TEST_F (ToastOverlayTest, ALongNoticeStaysInsideTheOverlay)
{
    const auto path = "Couldn't save MIDI: no permission to write chords.mid in " + juce::String::repeatedString ("/folder", 40);
    const auto pill = ToastOverlay::pillBounds (path, 640, 400);
    // A text far wider than 640 px is clamped so the pill stays inside the overlay, still centred
    // at 640 / 2 = 320.
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 640, 400).contains (pill));
    EXPECT_EQ (pill.getCentreX(), 320);
}

} // namespace
} // namespace sorvane
