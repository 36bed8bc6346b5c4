/*
 * Draws a chip frame with a muted caption at its left and lays the public editor over the rest of
 * the chip. The editor's ring is painted over the children, so it stays on top of the editor. The
 * editor's place depends on labelWidth, so a new labelWidth takes effect at the next resized call.
 */
#include "ui/controls/LabeledFieldChip.h"

#include "ui/controls/ChipButton.h"
#include "ui/look/Theme.h"

namespace sorvane
{

namespace
{
constexpr int kCaptionX = 12;
constexpr int kEditorGap = 20;        // from the caption's room to the editor, with the caption's inset
constexpr int kEditorRightMargin = 12;
} // namespace

LabeledFieldChip::LabeledFieldChip()
{
    editor.setSelectAllWhenFocused (true); // typing replaces the value shown
    addAndMakeVisible (editor);
}

void LabeledFieldChip::paint (juce::Graphics& g)
{
    ChipButton::paintFrame (g, getWidth(), getHeight());
    g.setColour (Theme::textMuted);
    g.setFont (ChipButton::captionFont());
    g.drawText (caption, kCaptionX, 0, labelWidth, getHeight(), juce::Justification::centredLeft, false);
}

int LabeledFieldChip::captionWidth() const
{
    return ChipButton::captionWidthOf (caption);
}

void LabeledFieldChip::paintOverChildren (juce::Graphics& g)
{
    ChipField::paintRing (g, *this, editor);
}

void LabeledFieldChip::resized()
{
    // The editor starts 20 past the caption's room and stops 12 short of the right edge. With the
    // default labelWidth of 52 on a chip 200 wide, it spans x 72 to 188, a width of 116. jmax
    // keeps a chip that is too narrow from getting a negative width.
    editor.setBounds (labelWidth + kEditorGap, 0, juce::jmax (getWidth() - labelWidth - kEditorGap - kEditorRightMargin, 0), getHeight());
}

} // namespace sorvane
