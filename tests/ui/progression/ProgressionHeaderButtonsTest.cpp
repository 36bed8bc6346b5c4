// The progression header's icon buttons and drag pill: their looks in both
// themes and the pill's one drag-out per gesture.

#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

// Theme::darkMode and the current modifier keys are process-wide, so each test starts in the light
// theme and both are reset afterwards for the tests that follow.
class HeaderButtonsTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override
    {
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    // Scale 1 keeps snapshot pixels at the component's own coordinates; children are included.
    static juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

    /** Whether any pixel of `area` has exactly `colour`. */
    static bool showsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    }

    /** The mean brightness of the nearly opaque pixels of `image`. */
    static float inkBrightness (const juce::Image& image)
    {
        float sum = 0.0f;
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 200)
                {
                    sum += c.getBrightness();
                    ++count;
                }
        return count > 0 ? sum / (float) count : -1.0f;
    }
};

TEST_F (HeaderButtonsTest, ScaledChannelsAreTruncatedAndOpaque)
{
    EXPECT_EQ (withScaledChannels (juce::Colour (0xffb682ed), 0.8f), juce::Colour (0xff9168bd)); // 145.6, 104, 189.6
    // 0x64 = 100 halves to 50 = 0x32, and the half alpha 0x80 comes back as 0xff.
    EXPECT_EQ (withScaledChannels (juce::Colour (0x80646464), 0.5f), juce::Colour (0xff323232));
}

// Runs every state in both themes. Pressing divides each channel by 1.08, and hovering a
// highlighted cog divides by 1.05, so a channel of 200 pressed becomes 200 / 1.08 = 185.2,
// truncated to 185. Neutral hover uses Theme::buttonHover instead of a scaled colour.
TEST_F (HeaderButtonsTest, CogIsPurpleWhileAVoicingOptionIsOnAndDarkensWhenPressed)
{
    for (const bool dark : { false, true })
    {
        Theme::darkMode = dark;
        VoicingOptionsIconButton cog;
        cog.setSize (24, 22);
        bool highlighted = false;
        cog.isHighlighted = [&highlighted] { return highlighted; };
        const juce::Rectangle<int> iconArea (4, 4, 16, 14);

        struct Case
        {
            const char* label;
            bool highlighted;
            juce::Button::ButtonState buttonState;
            juce::Colour fill;
        };
        const auto purple = Theme::accentPurple.get();
        const Case cases[] = {
            { "neutral", false, juce::Button::buttonNormal, Theme::buttonFill },
            { "neutral, hovered", false, juce::Button::buttonOver, Theme::buttonHover },
            { "neutral, pressed", false, juce::Button::buttonDown, withScaledChannels (Theme::buttonHover, 1.0f / 1.08f) },
            { "highlighted", true, juce::Button::buttonNormal, purple },
            { "highlighted, hovered", true, juce::Button::buttonOver, withScaledChannels (purple, 1.0f / 1.05f) },
            { "highlighted, pressed", true, juce::Button::buttonDown,
              withScaledChannels (withScaledChannels (purple, 1.0f / 1.05f), 1.0f / 1.08f) },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.label) + (dark ? " dark" : " light"));
            highlighted = c.highlighted;
            cog.setState (c.buttonState);
            const auto image = snapshot (cog);
            // (2, 11) lies left of the icon area, so it samples the button's fill alone.
            EXPECT_EQ (image.getPixelAt (2, 11), c.fill);
            // The icon is white only when highlighted, and textSecondary only when not.
            EXPECT_EQ (showsColour (image, iconArea, juce::Colours::white), c.highlighted);
            EXPECT_EQ (showsColour (image, iconArea, Theme::textSecondary), ! c.highlighted);
        }
        // The left corners are square, so the cog joins the toggle on its left.
        cog.setState (juce::Button::buttonNormal);
        highlighted = false;
        // A rounded corner would leave (0, 0) transparent or blended; the border colour there
        // shows the corner is square.
        EXPECT_EQ (snapshot (cog).getPixelAt (0, 0), Theme::border.get());
    }
}

TEST_F (HeaderButtonsTest, InvertedIconKeepsAlphaAndInvertsColour)
{
    juce::Image source (juce::Image::ARGB, 3, 1, true);
    source.setPixelAt (0, 0, juce::Colour (0xff0a141e));
    source.setPixelAt (1, 0, juce::Colour (0x80c86432));
    // pixel 2 stays fully transparent

    const auto inverted = SaveIconButton::invertColours (source);
    // Each colour channel becomes 255 minus itself: 0x0a, 0x14 and 0x1e give 0xf5, 0xeb and 0xe1.
    EXPECT_EQ (inverted.getPixelAt (0, 0), juce::Colour (0xfff5ebe1));
    // The half-transparent pixel keeps alpha 128, and its channels 200, 100 and 50 invert to 55,
    // 155 and 205. Being 2 off is allowed because a JUCE ARGB image stores premultiplied values
    // and loses precision at half alpha.
    const auto half = inverted.getPixelAt (1, 0);
    EXPECT_EQ (half.getAlpha(), 128);
    EXPECT_NEAR (half.getRed(), 55, 2);
    EXPECT_NEAR (half.getGreen(), 155, 2);
    EXPECT_NEAR (half.getBlue(), 205, 2);
    EXPECT_EQ (inverted.getPixelAt (2, 0).getARGB(), 0u);
    // An invalid source gives an invalid result rather than a blank image.
    EXPECT_FALSE (SaveIconButton::invertColours ({}).isValid());
}

TEST_F (HeaderButtonsTest, SaveIconIsInvertedInTheDarkTheme)
{
    SaveIconButton save;
    save.setSize (26, 26);
    ASSERT_EQ (save.getIcon().getWidth(), 512);
    EXPECT_EQ (save.getInvertedIcon().getBounds(), save.getIcon().getBounds());

    Theme::darkMode = false;
    // The brightness thresholds show which picture is drawn: ink below 0.35 on the light theme,
    // above 0.65 on the dark one.
    EXPECT_LT (inkBrightness (snapshot (save)), 0.35f) << "a dark picture on the light theme";
    Theme::darkMode = true;
    EXPECT_GT (inkBrightness (snapshot (save)), 0.65f) << "the inverted, light picture on the dark theme";

    // Hovered: a background over the whole button.
    save.setState (juce::Button::buttonOver);
    // (13, 1) sits at the top centre, outside the picture, so it shows the hover background.
    EXPECT_EQ (snapshot (save).getPixelAt (13, 1), Theme::buttonHover.get());
}

TEST_F (HeaderButtonsTest, SaveIconsAreDecodedOnceForAllButtonsAtATime)
{
    // Every window open at a time shows the same pictures, not copies.
    SaveIconButton first, second;
    // juce::Image's == asks whether both refer to the same shared pixel data, so these checks show
    // the buttons share one decoded picture of each kind.
    EXPECT_TRUE (first.getIcon() == second.getIcon());
    EXPECT_TRUE (first.getInvertedIcon() == second.getInvertedIcon());
    EXPECT_FALSE (first.getIcon() == first.getInvertedIcon());
}

TEST_F (HeaderButtonsTest, CycleIconIsMadeOncePerColourAndDrawnInTextPrimary)
{
    // Drawables are cached per colour: the same colour gives back the same pointer, and another
    // colour a different one.
    const auto* red = getCycleDrawable (juce::Colours::red);
    ASSERT_NE (red, nullptr);
    EXPECT_EQ (getCycleDrawable (juce::Colours::red), red);
    EXPECT_NE (getCycleDrawable (juce::Colours::blue), red);

    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        ReanalyzeIconButton reanalyze;
        reanalyze.setSize (26, 26);
        const auto image = snapshot (reanalyze);
        int inked = 0, maxAlpha = 0;
        const auto ink = Theme::textPrimary.get();
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 0)
                {
                    maxAlpha = std::max (maxAlpha, (int) c.getAlpha());
                    // Every visible pixel must lie in the 14-pixel square from 6 to 19 on both
                    // axes, inset 6 from each edge of the 26-pixel button.
                    const bool inArea = x >= 6 && x < 20 && y >= 6 && y < 20;
                    EXPECT_TRUE (inArea) << x << ", " << y;
                    // A pixel counts as ink when each channel is within 3 of textPrimary.
                    if (std::abs (c.getRed() - ink.getRed()) <= 3 && std::abs (c.getGreen() - ink.getGreen()) <= 3
                        && std::abs (c.getBlue() - ink.getBlue()) <= 3)
                        ++inked;
                }
        EXPECT_GT (inked, 20) << "the arrows in textPrimary";
        // 0.85 × 255 = 216.75.
        EXPECT_NEAR (maxAlpha, 0.85 * 255, 2) << "drawn at 85 % at rest";
    }
}

TEST_F (HeaderButtonsTest, PillDragsOutOncePerGesture)
{
    MidiDragHandle pill;
    pill.setSize (62, 22);
    int dragOuts = 0;
    pill.onDragOut = [&dragOuts] { ++dragOuts; };
    test::FakeMouse mouse;
    const juce::Point<float> from (20.0f, 10.0f);

    // A move within JUCE's drag threshold is not a drag.
    mouse.press (pill, from);
    // The move from (20, 10) to (22, 11) is about 2.2 pixels. The event is built by hand with the
    // press position and times, so the pill measures the move from the press.
    const auto now = juce::Time::getCurrentTime();
    pill.mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 22.0f, 11.0f },
                                      juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                      juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                      juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &pill, &pill,
                                      now, from, now, 1, false));
    EXPECT_EQ (dragOuts, 0);

    // Every move of the gesture after the first leaves it alone.
    for (const float x : { 40.0f, 50.0f, 60.0f })
        pill.mouseDrag (test::FakeMouse::event (pill, { x, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, from));
    EXPECT_EQ (dragOuts, 1);
    EXPECT_TRUE (pill.isDragInProgress());
    mouse.release (pill, { 60.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, from);
    // The release ends the gesture, so the next full drag starts a second drag-out.
    EXPECT_FALSE (pill.isDragInProgress());

    mouse.drag (pill, from, { 60.0f, 10.0f });
    EXPECT_EQ (dragOuts, 2);

    // A release the platform's drag swallowed: the next press starts afresh.
    mouse.press (pill, from);
    pill.mouseDrag (test::FakeMouse::event (pill, { 50.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, from));
    EXPECT_EQ (dragOuts, 3);
    mouse.press (pill, from);
    pill.mouseDrag (test::FakeMouse::event (pill, { 50.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, from));
    EXPECT_EQ (dragOuts, 4);
    mouse.release (pill, { 50.0f, 10.0f });

    // Without a drag-out nothing happens.
    pill.onDragOut = nullptr;
    // With onDragOut null the drag completes without a call, and the count stays at 4.
    mouse.drag (pill, from, { 60.0f, 10.0f });
    EXPECT_EQ (dragOuts, 4);
}

TEST_F (HeaderButtonsTest, PillShowsItsHoverAndOutline)
{
    MidiDragHandle pill;
    pill.setSize (62, 22);
    EXPECT_EQ (pill.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    // (31, 0) is at the top centre, on the outline; (3, 11), near the left edge inside, is
    // transparent at rest and takes the hover colour once the mouse enters.
    EXPECT_EQ (snapshot (pill).getPixelAt (31, 0), Theme::border.get());
    EXPECT_EQ (snapshot (pill).getPixelAt (3, 11).getAlpha(), 0);

    test::FakeMouse mouse;
    mouse.enter (pill, { 5.0f, 5.0f });
    EXPECT_TRUE (pill.isHovered());
    EXPECT_EQ (snapshot (pill).getPixelAt (3, 11), Theme::buttonHover.get());
    // x 70 is beyond the 62-pixel width, so this exit clears the hover.
    mouse.exit (pill, { 70.0f, 5.0f });
    EXPECT_FALSE (pill.isHovered());
}

} // namespace
} // namespace sorvane
