/*
 * Paints a chip frame with a muted bold caption at its left and gives the rest of the width to the
 * editor. The owner sets labelWidth; captionWidth gives the caption's text width, rounded up.
 */
#include "ui/LabeledFieldChip.h"

#include "ui/ChipButton.h"
#include "ui/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
constexpr float kCaptionFontHeight = 12.0f;
constexpr int kCaptionX = 12;
constexpr int kEditorGap = 20;        // from the caption's room to the editor, with the caption's inset
constexpr int kEditorRightMargin = 12;

juce::Font captionFont() { return Theme::sans (kCaptionFontHeight, juce::Font::bold); }
} // namespace

LabeledFieldChip::LabeledFieldChip()
{
    addAndMakeVisible (editor);
}

void LabeledFieldChip::paint (juce::Graphics& g)
{
    ChipButton::paintFrame (g, getWidth(), getHeight());
    g.setColour (Theme::textMuted);
    g.setFont (captionFont());
    g.drawText (caption, kCaptionX, 0, labelWidth, getHeight(), juce::Justification::centredLeft, false);
}

int LabeledFieldChip::captionWidth() const
{
    return static_cast<int> (std::ceil (captionFont().getStringWidthFloat (caption)));
}

void LabeledFieldChip::resized()
{
    // The editor starts 20 past labelWidth and stops 12 short of the right edge. For example,
    // width 200 and labelWidth 60 give x = 80 and width 108. The width is never negative.
    editor.setBounds (labelWidth + kEditorGap, 0, juce::jmax (getWidth() - labelWidth - kEditorGap - kEditorRightMargin, 0), getHeight());
}

} // namespace sorvane
