/*
 * Tests the toolbar's small button widgets one by one, outside a toolbar: a click against a moved
 * release, hover and disabled tints, the MIDI listen button's red fill, glyph sizing with its SVG
 * retint cache, and the muted speaker's strike. Each test drives the widgets through FakeMouse and
 * reads their public state or a painted snapshot. The fixture resets the global Theme::darkMode
 * around every test. paint() parents a widget under the TestWindow only long enough for a
 * snapshot, so the window's default look-and-feel draws its background.
 */
#include "ui/toolbar/ToolbarComponent.h"

#include "ui/look/Theme.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using Toolbar = ToolbarComponent;

class ToolbarButtonsTest : public ::testing::Test
{
protected:
    // Theme::darkMode is a global that several tests flip. Resetting it in both hooks keeps a test
    // that fails in dark mode from tinting the next one.
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }

    /** Paints `c` into an image (the window's look-and-feel draws the backgrounds). */
    juce::Image paint (juce::Component& c)
    {
        window.addAndMakeVisible (c);
        auto image = c.createComponentSnapshot (c.getLocalBounds(), false);
        // The widget lives on the test's stack, while TestWindow's destructor deletes all its
        // children. Detaching it here keeps the window from deleting a stack object.
        window.removeChildComponent (&c);
        return image;
    }

    test::TestWindow window;
    test::FakeMouse mouse;
};

TEST_F (ToolbarButtonsTest, ClickableWidgetsReactToAClickButNotToADrag)
{
    Toolbar::TitleLabel title;
    Toolbar::IconButton arrow (false);
    Toolbar::KebabButton kebab;
    int clicks = 0;
    title.onClick = arrow.onClick = kebab.onClick = [&] { ++clicks; };

    // The three widget types share only Component as a base, so each needs a cast to build the
    // initializer list.
    for (juce::Component* c : { static_cast<juce::Component*> (&title), static_cast<juce::Component*> (&arrow),
                                static_cast<juce::Component*> (&kebab) })
    {
        c->setSize (28, 30);
        clicks = 0;
        mouse.click (*c, { 14.0f, 15.0f });
        EXPECT_EQ (clicks, 1);
        mouse.press (*c, { 14.0f, 15.0f });
        // The release point differs from the down position, so FakeMouse marks the event as
        // dragged. The unchanged count shows that a moved release is not taken as a click.
        mouse.release (*c, { 20.0f, 15.0f }, juce::ModifierKeys::leftButtonModifier, juce::Point<float> { 14.0f, 15.0f });
        EXPECT_EQ (clicks, 1);
    }

    EXPECT_EQ (kebab.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // The arrow's own enabled field is what matters here. While it is false, a click does nothing
    // and the cursor falls back to the normal one.
    arrow.enabled = false;
    mouse.click (arrow, { 14.0f, 15.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (arrow.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (ToolbarButtonsTest, TheArrowIsTintedByItsStateAndTheTheme)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        // A fresh button for each theme, so hover state from the previous pass cannot carry over.
        Toolbar::IconButton redo (true);
        redo.setSize (28, 30);
        EXPECT_EQ (redo.glyphColour(), Theme::textSecondary.get());
        mouse.enter (redo, { 14.0f, 15.0f });
        EXPECT_TRUE (redo.hovered);
        EXPECT_EQ (redo.glyphColour(), Theme::textPrimary.get());
        // The exit point lies outside the 28-pixel-wide button.
        mouse.exit (redo, { 40.0f, 15.0f });
        EXPECT_FALSE (redo.hovered);
        redo.enabled = false;
        // The disabled tint is compared with a literal colour for each theme, not with a Theme
        // entry.
        EXPECT_EQ (redo.glyphColour(), juce::Colour (dark ? 0x407b7e8a : 0x408d847d));
    }
}

TEST_F (ToolbarButtonsTest, TheMidiListenDotFillsItsButtonRedWhileActive)
{
    Toolbar::RecordButton button;
    button.setSize (34, 30);
    // Pixel (17,4) is on the button's vertical centre line, 4 pixels from the top, away from the
    // centred dot, so it samples the fill. Pixel (17,15) is the centre of the 34x30 button, where
    // the dot sits.
    EXPECT_EQ (paint (button).getPixelAt (17, 4), Theme::buttonFill.get());

    button.active = true;
    const auto image = paint (button);
    EXPECT_EQ (image.getPixelAt (17, 4), juce::Colour (0xffe70000));
    EXPECT_EQ (image.getPixelAt (17, 15), juce::Colours::white); // the dot
}

TEST_F (ToolbarButtonsTest, GlyphsAreFittedIntoTheirSquareAndRetintedWhenTheThemeChanges)
{
    Toolbar::CaptureButton capture;
    Toolbar::PatternButton pattern;
    Toolbar::KbdTriggerButton keyboard;
    Toolbar::SyncButton sync;
    Toolbar::VolumeButton volume;

    // Capture fills a 22-pixel square. The others scale 20 by 0.85 (17) or 0.9 (18). All are
    // centred at (17,15) in a 34x30 button.
    struct Case { const char* name; Toolbar::GlyphButton& button; float side; };
    const Case cases[] = {
        { "capture", capture, 22.0f }, { "pattern", pattern, 20.0f * 0.85f }, { "keyboard", keyboard, 20.0f * 0.9f },
        { "sync", sync, 20.0f * 0.85f }, { "volume", volume, 20.0f * 0.85f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.button.setSize (34, 30);
        const auto area = c.button.glyphArea();
        EXPECT_FLOAT_EQ (area.getWidth(), c.side);
        EXPECT_FLOAT_EQ (area.getHeight(), c.side);
        EXPECT_EQ (area.getCentre(), juce::Point<float> (17.0f, 15.0f));
        ASSERT_NE (c.button.icon.drawable(), nullptr); // the SVG parses

        Theme::darkMode = false;
        paint (c.button);
        // The count is taken after the first light paint, whether or not that paint retinted. A
        // second paint in the same theme must not add to it, and switching theme must add exactly
        // one.
        const int light = c.button.icon.retintCount();
        paint (c.button);
        EXPECT_EQ (c.button.icon.retintCount(), light); // cached while the tint holds
        Theme::darkMode = true;
        paint (c.button);
        EXPECT_EQ (c.button.icon.retintCount(), light + 1);
    }

    // Toggles turn their glyph white while active.
    Theme::darkMode = false;
    EXPECT_EQ (pattern.glyphColour(), Theme::textSecondary.get());
    pattern.active = true;
    EXPECT_EQ (pattern.glyphColour(), juce::Colours::white);
}

TEST_F (ToolbarButtonsTest, TheMutedSpeakerIsStruckThrough)
{
    Toolbar::VolumeButton volume;
    volume.setColour (juce::TextButton::buttonColourId, Theme::buttonFill);
    volume.setSize (60, 60);
    // The probe sits one eighth of the glyph's side in from its top-right corner, down and to the
    // left. That point is on the strike's line but off the speaker's waves, so only the strike can
    // change its colour.
    const auto area = volume.glyphArea().toNearestInt();
    // The strike runs from the bottom-left to the top-right of the glyph square:
    // near its top-right end the speaker's waves are not drawn.
    const auto probe = area.getTopRight() + juce::Point<int> (-area.getWidth() / 8, area.getWidth() / 8);

    const auto plain = paint (volume);
    volume.muted = true;
    const auto muted = paint (volume);
    EXPECT_NE (plain.getPixelAt (probe.x, probe.y), muted.getPixelAt (probe.x, probe.y));
}

} // namespace
} // namespace sorvane
