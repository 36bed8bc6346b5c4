/*
 * Builds the tempo chip. The constructor sets up the embedded ChipField as a borderless,
 * transparent, digits-only field and themes it. paint draws the rounded frame and the "BPM"
 * caption under the field, and paintOverChildren adds the focus ring once the field is drawn.
 * resized keeps the field right of the caption.
 */
#include "ui/controls/BpmChip.h"

#include "ui/look/Theme.h"

namespace sorvane
{

namespace
{
constexpr float kCorner = 8.0f;
constexpr float kFieldFontHeight = 14.0f;
constexpr float kCaptionFontHeight = 12.0f;
constexpr int kCaptionX = 12, kCaptionWidth = 32;
constexpr int kTextIndentLeft = 2;
} // namespace

BpmChip::BpmChip()
{
    // Only digits get through, at most kMaxDigits of them, so the text is never negative or longer
    // than three characters.
    editor.setInputRestrictions (kMaxDigits, "0123456789");
    // The field always shows a tempo: a new one typed replaces it instead of being refused past three digits.
    editor.setSelectAllWhenFocused (true);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setBorder (juce::BorderSize<int> (0));
    editor.setIndents (kTextIndentLeft, 0);
    // The chip draws the field's background and outline itself.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    applyTheme();
    addAndMakeVisible (editor);
}

void BpmChip::applyTheme()
{
    editor.applyFontToAllText (Theme::mono (kFieldFontHeight));
    editor.applyColourToAllText (Theme::textPrimary);
}

void BpmChip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Theme::buttonFill);
    g.fillRoundedRectangle (bounds, kCorner);

    g.setColour (Theme::border);
    // The stroke is inset by half a pixel and made one pixel shorter, so the 1-pixel line falls on
    // whole pixels inside the bounds. jmax keeps the size from going negative on a chip under a
    // pixel wide.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                            juce::jmax (bounds.getHeight() - 1.0f, 0.0f), kCorner, 1.0f);

    g.setColour (Theme::textMuted);
    g.setFont (Theme::sans (kCaptionFontHeight, juce::Font::bold));
    g.drawText ("BPM", juce::Rectangle<int> (kCaptionX, 0, kCaptionWidth, getHeight()), juce::Justification::centredLeft, true);
}

void BpmChip::paintOverChildren (juce::Graphics& g)
{
    ChipField::paintRing (g, *this, editor);
}

void BpmChip::resized()
{
    // For a 100-pixel chip the field runs from x 52 and is 36 wide. Below 64 pixels its width is
    // clamped to zero.
    editor.setBounds (kEditorX, 0, juce::jmax (getWidth() - kEditorX - kEditorRightMargin, 0), getHeight());
}

} // namespace sorvane
