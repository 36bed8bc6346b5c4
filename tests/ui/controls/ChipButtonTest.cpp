/*
 * Checks ChipButton's layout arithmetic and its painting against LabeledFieldChip. A chip's value
 * area starts 22 pixels right of its measured caption and ends 27 pixels short of its right edge.
 * The suffix is placed 6 pixels after the value text's measured width. The field chip's editor
 * fills the room right of its caption, and both chips paint the same fill and outline in either
 * theme. The fixture resets the theme to light before and after each test.
 */
#include "ui/controls/ChipButton.h"
#include "ui/controls/LabeledFieldChip.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

class ChipButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }

    static int captionWidthOf (const juce::String& caption)
    {
        // This is the caption's width rounded up, in the 12-point bold sans that the expected
        // edges are computed with.
        return static_cast<int> (std::ceil (Theme::sans (12.0f, juce::Font::bold).getStringWidthFloat (caption)));
    }
};

TEST_F (ChipButtonTest, TheValueNeedsItsCaptionPlus49PixelsAndTheSuffixOnePixelBeforeTheChevron)
{
    ChipButton chip;
    chip.caption = "KEY";
    chip.value = "C major";
    chip.suffix = "(auto)";
    const int cw = captionWidthOf ("KEY");
    // The value's text width in 14-point bold mono sets where the suffix starts.
    const int valueWidth = static_cast<int> (std::ceil (Theme::mono (14.0f, juce::Font::bold).getStringWidthFloat ("C major")));

    // At cw + 49 the value has zero width: the 22 before it plus the 27 after it reach the right
    // edge.
    chip.setSize (cw + 49, 30);
    EXPECT_TRUE (chip.valueArea().isEmpty());
    EXPECT_EQ (chip.valueArea().getX(), cw + 22);

    chip.setSize (176, 30);
    // At 176 the value area runs from cw + 22 to 176 - 27 = 149.
    EXPECT_EQ (chip.valueArea(), juce::Rectangle<int> (cw + 22, 0, 176 - 27 - (cw + 22), 30));
    // The suffix starts 6 pixels past the value text, not past the value's area.
    const int suffixX = cw + 22 + valueWidth + 6;
    EXPECT_EQ (chip.suffixArea(), juce::Rectangle<int> (suffixX, 0, 176 - 27 - suffixX, 30));

    // Exactly no room left before the chevron: no suffix; one pixel: a suffix.
    chip.setSize (suffixX + 27, 30);
    EXPECT_TRUE (chip.suffixArea().isEmpty());
    chip.setSize (suffixX + 28, 30);
    EXPECT_EQ (chip.suffixArea().getWidth(), 1);

    // A value cut short puts the suffix right after the room it had.
    chip.setSize (cw + 49 + 20, 30);
    EXPECT_EQ (chip.valueArea().getWidth(), 20);
    EXPECT_TRUE (chip.suffixArea().isEmpty());

    // An empty suffix gets no area even with room to spare.
    chip.suffix = "";
    chip.setSize (176, 30);
    EXPECT_TRUE (chip.suffixArea().isEmpty());
}

TEST_F (ChipButtonTest, PaintsTheSameFrameAsTheFieldChipInBothThemes)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        ChipButton chip;
        chip.caption = "OUTPUT";
        chip.value = "Both";
        chip.setSize (160, 30);
        LabeledFieldChip field;
        field.caption = "TRIGGER";
        field.setSize (100, 30);

        const auto chipImage = chip.createComponentSnapshot (chip.getLocalBounds(), false);
        const auto fieldImage = field.createComponentSnapshot (field.getLocalBounds(), false);
        // Inside, away from the texts: the fill; on the left edge halfway down: the outline.
        EXPECT_EQ (chipImage.getPixelAt (6, 25), Theme::buttonFill.get());
        EXPECT_EQ (fieldImage.getPixelAt (6, 25), Theme::buttonFill.get());
        // The outlines are compared by their red channel, and the outline must differ from the
        // fill, so a real edge is drawn.
        EXPECT_EQ (chipImage.getPixelAt (0, 15).getRed(), fieldImage.getPixelAt (0, 15).getRed());
        EXPECT_NE (chipImage.getPixelAt (0, 15), Theme::buttonFill.get());
    }
}

TEST_F (ChipButtonTest, TheFieldChipsEditorFillsTheRoomRightOfItsCaption)
{
    LabeledFieldChip field;
    field.labelWidth = 52;
    field.setSize (100, 30);
    // The 52-pixel caption plus 20 puts the editor at x 72; its 16 pixels end at 88, 12 short of
    // the 100 edge.
    EXPECT_EQ (field.editor.getBounds(), juce::Rectangle<int> (72, 0, 16, 30));
    field.setSize (60, 30);
    // At 60 the room would be 60 - 12 - 72, below zero; the editor ends at width zero but stays
    // visible.
    EXPECT_EQ (field.editor.getWidth(), 0);
    EXPECT_TRUE (field.editor.isVisible());
}

} // namespace
} // namespace sorvane
