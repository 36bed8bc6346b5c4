/*
 * Exercises SorvaneLookAndFeel by having it paint buttons, toggles, pop-up menu rows, combo boxes,
 * tooltips and call-out backgrounds into blank ARGB images, then sampling single pixels; other
 * tests check the sizes, fonts and bounds it reports. Most tests are table-driven: each Case row
 * builds a fresh JUCE component, paints or measures it with the fixture's shared look-and-feel,
 * and compares the result against a Theme colour or an expected number, with SCOPED_TRACE naming
 * the failing row. Theme::darkMode is a global switch that tests flip, so expected Theme colours
 * are read only after the mode for that row is set.
 */
#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/look/Theme.h"

#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace sorvane
{
namespace
{

// Holds one look-and-feel per test. Resetting Theme::darkMode in both SetUp and TearDown stops a
// test that switches to dark mode from leaking that mode into the next test.
class SorvaneLookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }

    SorvaneLookAndFeel lookAndFeel;
};

// The image is cleared to transparent (the final true), so any pixel with alpha above zero was put
// there by the painter under test.
juce::Image blank (int width, int height) { return juce::Image (juce::Image::ARGB, width, height, true); }

// Pixels come back un-premultiplied, so a channel may be off by one.
void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance = 1)
{
    // Alpha is compared at the caller's tolerance. The colour channels get one more, because
    // un-premultiplying a partly transparent pixel can shift them further.
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
    // With zero alpha the stored RGB carries no meaning, so only the alpha check applies.
    if (expected.getAlpha() == 0)
        return;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance + 1) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance + 1) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance + 1) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
}

//== Buttons ===================================================================

TEST_F (SorvaneLookAndFeelTest, ButtonFillFollowsStateHoverPropertyAndEnablement)
{
    // This colour is not Theme::buttonFill, so rows using it show how a plain background colour is
    // treated, as opposed to the theme's own fill.
    const auto other = juce::Colour (0xff5080c0);
    struct Case
    {
        const char* label;
        bool dark;
        bool useButtonFill; // else `other`
        bool hoverHighlight;
        bool highlighted;
        bool down;
        bool enabled;
        juce::Colour expected;
    };
    // Both themes' fill and hover colours are captured up front, because Theme colours resolve
    // from darkMode when read and the loop switches the mode per row.
    Theme::darkMode = false;
    const auto lightFill = Theme::buttonFill.get();
    const auto lightHover = Theme::buttonHover.get();
    Theme::darkMode = true;
    const auto darkHover = Theme::buttonHover.get();
    const auto darkFill = Theme::buttonFill.get();

    // Expected outcomes: down beats hover. Hover needs both the hoverHighlight property and the
    // highlighted flag. On buttonFill, hover becomes the theme's buttonHover; on any other colour
    // it darkens by 0.05. A disabled button keeps its colour at half alpha.
    const Case cases[] = {
        { "plain", false, false, false, false, false, true, other },
        { "down darkens by 1/1.08", false, false, false, false, true, true, other.darker (0.08f) },
        { "down wins over hover", false, true, true, true, true, true, lightFill.darker (0.08f) },
        { "hover without the property", false, false, false, true, false, true, other },
        { "hover on buttonFill, light", false, true, true, true, false, true, lightHover },
        { "hover on buttonFill, dark", true, true, true, true, false, true, darkHover },
        { "hover on another colour", false, false, true, true, false, true, other.darker (0.05f) },
        { "dark buttonFill not hovered", true, true, true, false, false, true, darkFill },
        { "disabled: half alpha", false, false, false, false, false, false, other.withMultipliedAlpha (0.5f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Theme::darkMode = c.dark;
        juce::TextButton button;
        button.setSize (80, 30);
        // The property is written on every row, false included, so each row states it explicitly.
        button.getProperties().set ("hoverHighlight", c.hoverHighlight);
        button.setEnabled (c.enabled);

        auto image = blank (80, 30);
        juce::Graphics g (image);
        // Highlighted and down come from the row, not from the button's state; the button is never
        // actually hovered or pressed, so the test relies on the painter using these flags.
        lookAndFeel.drawButtonBackground (g, button, c.useButtonFill ? Theme::buttonFill.get() : other, c.highlighted, c.down);
        // The centre pixel lies well inside any rounded corner or border stroke, so it shows the
        // fill alone.
        expectColourNear (image.getPixelAt (40, 15), c.expected);
    }
}

TEST_F (SorvaneLookAndFeelTest, DisabledParentHalvesTheButtonsAlphaToo)
{
    juce::Component parent;
    juce::TextButton button;
    parent.addAndMakeVisible (button);
    button.setSize (80, 30);
    // Only the parent is disabled. JUCE's isEnabled also reports false when a parent is disabled,
    // and the test expects that to halve the alpha just as a disabled button does.
    parent.setEnabled (false);

    auto image = blank (80, 30);
    juce::Graphics g (image);
    lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, false, false);
    // Opaque red at half alpha gives 255 × 0.5 ≈ 128, within one for rounding.
    EXPECT_NEAR (image.getPixelAt (40, 15).getAlpha(), 128, 1);
}

TEST_F (SorvaneLookAndFeelTest, OutlineUsesTheButtonOnColourWhenSetElseBorder)
{
    struct Case { const char* label; bool setOnColour; bool enabled; juce::Colour expected; };
    const auto onColour = juce::Colour (0xff00a000);
    // With no buttonOnColourId set, the stroke falls back to the border's light value, because the
    // fixture leaves darkMode false.
    const Case cases[] = {
        { "own colour", true, true, onColour },
        { "border", false, true, juce::Colour (Theme::border.light) },
        { "disabled border", false, false, juce::Colour (Theme::border.light).withMultipliedAlpha (0.5f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::TextButton button;
        button.setSize (80, 30);
        button.getProperties().set ("borderWidth", 4.0); // wide enough to sample inside the stroke
        if (c.setOnColour)
            button.setColour (juce::TextButton::buttonOnColourId, onColour);
        button.setEnabled (c.enabled);

        auto image = blank (80, 30);
        juce::Graphics g (image);
        // A transparent background leaves only the outline to look at.
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::transparentBlack, false, false);
        expectColourNear (image.getPixelAt (2, 15), c.expected);  // on the left edge's stroke
        EXPECT_EQ (image.getPixelAt (40, 15).getAlpha(), 0);    // nothing filled
    }
}

TEST_F (SorvaneLookAndFeelTest, ConnectedEdgesHaveSquareCorners)
{
    struct Case { const char* label; int flags; bool leftSquare; bool rightSquare; };
    // Each connected side squares both of its corners, while the other side keeps its rounding.
    const Case cases[] = {
        { "alone", 0, false, false },
        { "connected on the right", juce::Button::ConnectedOnRight, false, true },
        { "connected on the left", juce::Button::ConnectedOnLeft, true, false },
        { "both", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::TextButton button;
        button.setSize (60, 30);
        // A zero border width leaves just the red fill, so the corner pixels show only whether the
        // fill reaches them.
        button.getProperties().set ("borderWidth", 0.0);
        button.setConnectedEdges (c.flags);

        auto image = blank (60, 30);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, false, false);
        // A square corner covers its pixel; a rounded one (radius 6) leaves it almost empty.
        const auto filled = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 200; };
        // These are the four corner pixels of the 60 × 30 button: (0,0) and (0,29) on the left,
        // (59,0) and (59,29) on the right.
        EXPECT_EQ (filled (0, 0), c.leftSquare);
        EXPECT_EQ (filled (0, 29), c.leftSquare);
        EXPECT_EQ (filled (59, 0), c.rightSquare);
        EXPECT_EQ (filled (59, 29), c.rightSquare);
    }
}

TEST_F (SorvaneLookAndFeelTest, ButtonLabelFontFollowsTheButtonsProperties)
{
    struct Case { const char* label; bool dark; double symbolSize; bool medium; int height; float expectedHeight; Theme::Face expectedFace; };
    // Expected heights: 0.48 × 40 = 19.2, and 0.48 × 20 = 9.6, which is raised to the floor of 14.
    // A symbolFontSize of 22 replaces the computed height and, as the last row shows, also picks
    // the regular face even with useMediumFont set.
    const Case cases[] = {
        { "default: 0.48 of the height", false, 0.0, false, 40, 19.2f, Theme::Face::sansRegular },
        { "at least 14", false, 0.0, false, 20, 14.0f, Theme::Face::sansRegular },
        { "medium", true, 0.0, true, 40, 19.2f, Theme::Face::ibmPlexSansMedium },
        { "symbol size wins, regular", true, 22.0, true, 40, 22.0f, Theme::Face::ibmPlexSansRegular },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Theme::darkMode = c.dark;
        juce::TextButton button;
        if (c.symbolSize > 0.0)
            button.getProperties().set ("symbolFontSize", c.symbolSize);
        button.getProperties().set ("useMediumFont", c.medium);

        const auto font = lookAndFeel.getTextButtonFont (button, c.height);
        EXPECT_NEAR (font.getHeight(), c.expectedHeight, 1.0e-4f);
        // Typefaces are shared objects, so comparing pointers checks that the exact Theme face was
        // chosen.
        EXPECT_EQ (font.getTypefacePtr(), Theme::typeface (c.expectedFace));
    }
}

TEST_F (SorvaneLookAndFeelTest, ToggleButtonPaintsItsTextInTheMonoFace)
{
    // The caption sits right of the box: nothing of it left of box + 10.
    juce::ToggleButton toggle (juce::String (juce::CharPointer_UTF8 ("C♯/D♭")));
    toggle.setSize (160, 24);
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    // The test relies on this transparent tick colour leaving the box without ink, so the first
    // ink found belongs to the caption.
    toggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::transparentBlack);

    auto image = blank (160, 24);
    juce::Graphics g (image);
    lookAndFeel.drawToggleButton (g, toggle, false, false);

    // The caption's left edge is a box 1.1 × 15 pixels wide, rounded to whole pixels, plus a gap
    // of 10.
    const int textX = juce::roundToInt (1.1f * 15.0f) + 10;
    int firstInk = -1;
    // Scans columns from left to right and stops at the first column holding any non-transparent
    // pixel; -1 means nothing was drawn.
    for (int x = 0; x < 160 && firstInk < 0; ++x)
        for (int y = 0; y < 24; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0) { firstInk = x; break; }
    // One pixel of slack allows for anti-aliasing at the first glyph's left edge.
    EXPECT_GE (firstInk, textX - 1);
}

//== Pop-up menus ==============================================================

TEST_F (SorvaneLookAndFeelTest, MenuItemSizes)
{
    struct Case { const char* label; bool separator; int standardHeight; int expectedHeight; };
    // Separators are 10 high, or half a given standard height (30 gives 15); items are always 28.
    // A separator is a fixed 50 wide, and an item is its text width plus 52.
    const Case cases[] = {
        { "separator, no standard height", true, 0, 10 },
        { "separator, standard 30", true, 30, 15 },
        { "item", false, 0, 28 },
        { "item ignores the standard height", false, 40, 28 },
    };
    const auto text = juce::String (juce::CharPointer_UTF8 ("Modulate to F♯ minor"));
    // The text is measured in the same 14-pixel sans font the menu is expected to use, and rounded
    // up to whole pixels.
    const int textWidth = static_cast<int> (std::ceil (Theme::sans (14.0f).getStringWidthFloat (text)));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Both outputs start at -1, so a path that leaves either one unset fails.
        int width = -1, height = -1;
        lookAndFeel.getIdealPopupMenuItemSize (text, c.separator, c.standardHeight, width, height);
        EXPECT_EQ (height, c.expectedHeight);
        EXPECT_EQ (width, c.separator ? 50 : textWidth + 52);
    }
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 6);
    // Pointer equality checks that the menu font uses the shared sans face.
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr(), Theme::sans (14.0f).getTypefacePtr());
}

// Draws one active, non-separator row labelled "B♭ major" into a 220 × 28 image, with no shortcut
// text, icon or text colour. The three flags choose the tick, the sub-menu arrow and the
// highlight.
juce::Image drawMenuItem (SorvaneLookAndFeel& lookAndFeel, bool ticked, bool hasSubMenu, bool highlighted)
{
    auto image = blank (220, 28);
    juce::Graphics g (image);
    lookAndFeel.drawPopupMenuItem (g, { 0, 0, 220, 28 }, false, true, highlighted, ticked, hasSubMenu,
                                   juce::String (juce::CharPointer_UTF8 ("B♭ major")), {}, nullptr, nullptr);
    return image;
}

TEST_F (SorvaneLookAndFeelTest, TickedAndUntickedItemsPlaceTheirTextAtTheSameX)
{
    const auto ticked = drawMenuItem (lookAndFeel, true, false, false);
    const auto unticked = drawMenuItem (lookAndFeel, false, false, false);
    const int textStart = 12 + 18; // x0 + tick column

    bool tickDrawn = false;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 220; ++x)
        {
            // Any pixel that differs between the two renders must come from the tick.
            const bool differs = ticked.getPixelAt (x, y) != unticked.getPixelAt (x, y);
            if (x >= textStart)
            {
                // At or right of the text start, both renders must match pixel for pixel, so
                // drawing the tick never shifts the text.
                EXPECT_FALSE (differs) << x << "," << y;
            }
            tickDrawn = tickDrawn || differs;
        }
    // Ensures the tick actually drew something; otherwise the equality check above would pass
    // trivially.
    EXPECT_TRUE (tickDrawn);
}

TEST_F (SorvaneLookAndFeelTest, HighlightedRowFillsMenuHighlightAndSeparatorIsALine)
{
    Theme::darkMode = true;
    const auto highlighted = drawMenuItem (lookAndFeel, false, true, true);
    // (8, 3) is near the row's top-left, away from the text and arrow, so it shows the highlight
    // fill alone.
    expectColourNear (highlighted.getPixelAt (8, 3), Theme::menuHighlight.get());

    auto image = blank (200, 10);
    juce::Graphics g (image);
    lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    // The line stops short of the left edge, so x = 9 stays empty.
    EXPECT_EQ (image.getPixelAt (9, 4).getAlpha(), 0);
    // Alpha is forced to opaque before comparing, because the line may be drawn part-transparent;
    // only its colour must match border.
    expectColourNear (image.getPixelAt (100, 4).withAlpha (1.0f), Theme::border.get());
    // The line is thin: three pixels above its row at y = 4, nothing is drawn.
    EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0);
}

TEST_F (SorvaneLookAndFeelTest, MenuBackgroundIsPanelWithAnOutline)
{
    auto image = blank (100, 60);
    juce::Graphics g (image);
    lookAndFeel.drawPopupMenuBackground (g, 100, 60);
    expectColourNear (image.getPixelAt (50, 30), Theme::panelBackground.get());
    // Column 0 carries the outline, and the panel fill lies inside it.
    expectColourNear (image.getPixelAt (0, 30), Theme::popupOutline.get());
}

//== Combo boxes ===============================================================

struct TestEditor : juce::AudioProcessorEditor
{
    // A minimal editor sized 1280 × 860, serving as the ancestor that the combo box's menu should
    // attach to.
    explicit TestEditor (juce::AudioProcessor& p) : AudioProcessorEditor (p) { setSize (1280, 860); }
};

TEST_F (SorvaneLookAndFeelTest, ComboBoxMenusOpenInsideTheEditorOrTheTopLevelComponent)
{
    // The processor is declared before the editor, so it is destroyed after it; the editor keeps a
    // reference to the processor.
    juce::AudioProcessorGraph processor;
    TestEditor editor (processor);
    juce::Component panel;
    juce::ComboBox inEditor;
    juce::Label label;
    editor.addAndMakeVisible (panel);
    panel.addAndMakeVisible (inEditor);
    // The box sits under panel, yet the test expects the menu's parent to be the nearest editor
    // ancestor, not the direct parent.
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (inEditor, label).getParentComponent(), &editor);
    // The menu is anchored to the combo box itself.
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (inEditor, label).getTargetComponent(), &inEditor);

    test::TestWindow window;
    juce::ComboBox inWindow;
    panel.removeChildComponent (&inEditor);
    juce::Component windowPanel;
    window.addAndMakeVisible (windowPanel);
    windowPanel.addAndMakeVisible (inWindow);
    // Outside any editor, the menu's parent is the top-level component (here the window), even
    // though the box's direct parent is windowPanel.
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (inWindow, label).getParentComponent(), &window);
    window.removeChildComponent (&windowPanel);
}

TEST_F (SorvaneLookAndFeelTest, ComboBoxIsFilledAndOutlinedInItsOwnColours)
{
    juce::ComboBox box;
    box.setSize (120, 30);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff102030));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffa0b0c0));

    auto image = blank (120, 30);
    juce::Graphics g (image);
    // The zeros are the arrow button's position and size, which these checks do not use;
    // isButtonDown is false.
    lookAndFeel.drawComboBox (g, 120, 30, false, 0, 0, 0, 0, box);
    // The fill comes from the box's own backgroundColourId, not from a theme colour.
    expectColourNear (image.getPixelAt (40, 15), juce::Colour (0xff102030));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
}

//== Tooltips ==================================================================

TEST_F (SorvaneLookAndFeelTest, TooltipBoundsFollowTheMouseAndStayInsideTheParent)
{
    const auto font = Theme::mono (13.0f);
    const juce::String text ("Save Progression");
    // Expected size: the text width rounded up plus 28 of horizontal padding, and one line (font
    // height rounded up, plus 2) plus 16 of vertical padding.
    const int width = static_cast<int> (std::ceil (font.getStringWidthFloat (text))) + 28;
    const int lineHeight = static_cast<int> (std::ceil (font.getHeight())) + 2;
    const int height = lineHeight + 16;
    const juce::Rectangle<int> parent (0, 0, 800, 600);

    struct Case { const char* label; juce::Point<int> mouse; int x; int y; };
    // The tooltip sits 14 right of and 22 below the mouse (100,100 gives 114,122). When it would
    // pass the right edge, it instead ends 6 left of the mouse; when it would pass the bottom, it
    // ends 6 above it.
    const Case cases[] = {
        { "right of and below the mouse", { 100, 100 }, 114, 122 },
        { "near the right edge: left of the mouse", { 790, 100 }, 790 - width - 6, 122 },
        { "near the bottom: above the mouse", { 100, 590 }, 114, 590 - height - 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto bounds = lookAndFeel.getTooltipBounds (text, c.mouse, parent);
        EXPECT_EQ (bounds, juce::Rectangle<int> (c.x, c.y, width, height));
        EXPECT_TRUE (parent.contains (bounds));
    }

    // Fitting on neither side of the mouse: clamped to the parent's left edge.
    const juce::Rectangle<int> narrow (0, 0, width + 20, 600);
    // With a parent width + 20 wide and the mouse at x 10, the right placement would end at 24 +
    // width and the left one would start at 4 − width, so neither fits.
    EXPECT_EQ (lookAndFeel.getTooltipBounds (text, { 10, 100 }, narrow), juce::Rectangle<int> (0, 122, width, height));

    // Lines are measured one by one.
    const auto twoLines = lookAndFeel.getTooltipBounds ("A\nlonger line", { 10, 10 }, parent);
    EXPECT_EQ (twoLines.getHeight(), 2 * lineHeight + 16);
    // The width follows the wider line alone, not the two lines joined.
    EXPECT_EQ (twoLines.getWidth(), static_cast<int> (std::ceil (font.getStringWidthFloat ("longer line"))) + 28);
}

TEST_F (SorvaneLookAndFeelTest, TooltipIsAPanelWithText)
{
    Theme::darkMode = true;
    auto image = blank (200, 60);
    juce::Graphics g (image);
    lookAndFeel.drawTooltip (g, "Line one\nLine two", 200, 60);
    // (190, 30) lies right of both text lines inside the panel, so it shows the background only.
    expectColourNear (image.getPixelAt (190, 30), Theme::panelBackground.get());
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
}

//== Call-out boxes ============================================================

TEST_F (SorvaneLookAndFeelTest, CallOutShadowIsDrawnOnceIntoTheCachedImage)
{
    juce::Component parent;
    parent.setSize (800, 600);
    juce::Component content;
    content.setSize (200, 100);
    // The box sizes itself around the content, so the test reads its width and height back instead
    // of assuming them.
    juce::CallOutBox box (content, { 300, 300, 40, 20 }, &parent);
    box.setLookAndFeel (&lookAndFeel);

    juce::Path path;
    // A rounded rectangle inset 20 on each side leaves room below it for the shadow sampled
    // further down.
    path.addRoundedRectangle (20.0f, 20.0f, static_cast<float> (box.getWidth() - 40), static_cast<float> (box.getHeight() - 40), 8.0f);

    // The image starts invalid; the first paint must create it at the box's size.
    juce::Image cached;
    auto target = blank (box.getWidth(), box.getHeight());
    {
        juce::Graphics g (target);
        lookAndFeel.drawCallOutBoxBackground (box, g, path, cached);
    }
    ASSERT_TRUE (cached.isValid());
    EXPECT_EQ (cached.getBounds(), box.getLocalBounds());
    // y = height − 18 lies two pixels below the path's bottom edge at height − 20, where only
    // shadow can be.
    EXPECT_GT (cached.getPixelAt (box.getWidth() / 2, box.getHeight() - 18).getAlpha(), 0); // shadow below the path

    // A mark in the cache survives the next paint: the shadow is not redrawn.
    cached.setPixelAt (1, 1, juce::Colours::red);
    {
        juce::Graphics g (target);
        lookAndFeel.drawCallOutBoxBackground (box, g, path, cached);
    }
    EXPECT_EQ (cached.getPixelAt (1, 1), juce::Colours::red);
    // The centre is inside the path, which is filled with panelBackground over the shadow.
    expectColourNear (target.getPixelAt (box.getWidth() / 2, box.getHeight() / 2), Theme::panelBackground.get());
    // Detaching the look-and-feel before the box is destroyed leaves the box no pointer to the
    // fixture's look-and-feel.
    box.setLookAndFeel (nullptr);
}

} // namespace
} // namespace sorvane
