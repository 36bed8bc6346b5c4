/*
 * Paints and handles the controls for chord durations. NoteValueIndicator draws a note glyph for
 * its beats with optional text beside it. When a click is released inside it, it passes its beats
 * and itself to onClick so the caller can open a chooser. NoteValuePopup draws the fixed kRows
 * table as 40 px rows and marks the row matching the selected beats. On a click it stores that
 * row's beats, calls onChoose and dismisses its enclosing CallOutBox.
 */
#include "ui/progression/ProgressionDurations.h"

#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
//== The pop-up's rows =========================================================

constexpr int kRowFillInset = 3;
// A fill 164 wide starting at x 3 leaves 3 px free on the right of the 170-wide pop-up.
constexpr int kRowFillWidth = 164;
constexpr int kRowFillTopOffset = 10; // from the row top (40 i): the band's inner 36 px
constexpr int kRowFillHeight = 36;
constexpr float kRowCorner = 6.0f;
constexpr juce::uint8 kCurrentRowAlpha = 0x26;
} // namespace

//== NoteValueIndicator ========================================================

NoteValueIndicator::NoteValueIndicator()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

NoteValueIndicator::~NoteValueIndicator() = default;

void NoteValueIndicator::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NoteValueIndicator::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NoteValueIndicator::mouseUp (const juce::MouseEvent& e)
{
    // Checking the bounds means a press that is dragged off the indicator and released outside
    // does not fire.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick (beats, this);
}

void NoteValueIndicator::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const bool hasText = text.isNotEmpty();

    if (hovered)
    {
        constexpr float kCorner = 4.0f;
        // With text, the hover box spans the full width. Without text, a box 4 px wider than the
        // height is centred on the glyph, for example 24 wide for h = 20.
        const auto bw = hasText ? w : h + 4.0f;
        const auto left = (w - bw) / 2.0f;
        g.setColour (Theme::buttonHover);
        g.fillRoundedRectangle (left, 0.0f, bw, h - 1.0f, kCorner);
        g.setColour (Theme::border);
        g.drawRoundedRectangle (left + 0.5f, 0.5f, juce::jmax (0.0f, bw - 1.0f), juce::jmax (0.0f, h - 2.0f), kCorner, 1.0f);
    }

    // A small glyph: head 4.5 x 3.2, stem 11.
    drawNoteSymbol (g, w * (hasText ? 0.3f : 0.5f), h * 0.72f, beats, Theme::textPrimary, {}, 4.5f, 3.2f, 11.0f);

    if (hasText)
    {
        g.setColour (Theme::textSecondary);
        g.setFont (Theme::sans (10.0f));
        // The text starts at 48% of the width, after the glyph at 30%, and is clipped to the
        // remaining 52% less 1 px.
        const auto left = (int) (0.48f * w);
        g.drawText (text, left, 0, (int) (0.52f * w) - 1, getHeight(), juce::Justification::centredLeft, true);
    }
}

//== NoteValuePopup ============================================================

const std::array<NoteValuePopup::Row, 8> NoteValuePopup::kRows { {
    { 8.0f, "Double Whole", "8 beats" },
    { 4.0f, "Whole", "4 beats" },
    { 6.0f, "Dotted Whole", "6 beats" },
    { 3.0f, "Dotted Half", "3 beats" },
    { 2.0f, "Half", "2 beats" },
    { 1.5f, "Dotted Qtr", "1\xc2\xbd beats" },
    { 1.0f, "Quarter", "1 beat" },
    { 0.5f, "Eighth", "\xc2\xbd beat" },
} };

NoteValuePopup::NoteValuePopup (float beats) : selectedBeats (beats)
{
    // kHeight 336 is 8 px of top padding, eight 40 px rows and 8 px below them.
    setSize (kWidth, kHeight);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

NoteValuePopup::~NoteValuePopup() = default;

int NoteValuePopup::rowAt (int y)
{
    // For example, y 8 and y 47 give row 0, y 48 gives row 1 and y 327 gives row 7. From y 328 on
    // the computed row is 8, past the table, so the result is -1.
    if (y < kRowTop)
        return -1;
    const int row = (y - kRowTop) / kRowHeight;
    return row < (int) kRows.size() ? row : -1;
}

void NoteValuePopup::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition().y);
    if (row != hoverRow)
    {
        hoverRow = row;
        repaint();
    }
}

void NoteValuePopup::mouseExit (const juce::MouseEvent&)
{
    hoverRow = -1;
    repaint();
}

void NoteValuePopup::mouseUp (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition().y);
    if (row < 0)
        return;

    // selectedBeats is stored before the callback, so getSelectedBeats already returns the chosen
    // value inside onChoose.
    selectedBeats = kRows[(size_t) row].beats;

    // onChoose may destroy this popup; the SafePointer check then skips the box lookup below.
    juce::Component::SafePointer<NoteValuePopup> self (this);
    if (onChoose)
        onChoose (selectedBeats);
    if (self == nullptr)
        return;

    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void NoteValuePopup::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panelBackground);

    for (size_t i = 0; i < kRows.size(); ++i)
    {
        const auto& row = kRows[i];
        // Row tops are 40 * i without kRowTop, and the fill begins 10 px below that, so row i's
        // fill covers y 10 + 40i to 46 + 40i.
        const int rowTop = kRowHeight * (int) i;
        const auto fill = juce::Rectangle<int> (kRowFillInset, rowTop + kRowFillTopOffset, kRowFillWidth, kRowFillHeight).toFloat();

        juce::Colour labelColour = Theme::textPrimary;
        auto nameFont = Theme::sans (14.0f);

        // The selected row takes precedence over hover: it gets a tinted fill, an accent label and
        // a bold name, and never the hover fill.
        if (beatsApproximatelyEqual (row.beats, selectedBeats))
        {
            g.setColour (Theme::accentBlue.get().withAlpha (kCurrentRowAlpha));
            g.fillRoundedRectangle (fill, kRowCorner);
            labelColour = Theme::accentBlue;
            nameFont = Theme::sans (14.0f, juce::Font::bold);
        }
        else if ((int) i == hoverRow)
        {
            g.setColour (Theme::buttonHover);
            g.fillRoundedRectangle (fill, kRowCorner);
        }

        // Stemless values sit higher: their glyph is a head only.
        const float glyphY = (float) rowTop + (row.beats >= 4.0f ? 28.0f : 33.0f);
        drawNoteSymbol (g, 22.0f, glyphY, row.beats, labelColour, {}, 8.0f, 5.5f, 17.0f);

        g.setColour (labelColour);
        g.setFont (nameFont);
        g.drawText (row.name, 44, rowTop + 8, 90, 40, juce::Justification::centredLeft, true);

        g.setColour (Theme::textSecondary);
        g.setFont (Theme::mono (11.0f));
        // valueText holds UTF-8, hence fromUTF8. The right edge at 162 keeps the text inside the
        // 3..167 fill.
        g.drawText (juce::String::fromUTF8 (row.valueText), 0, rowTop + 8, 162, 40, juce::Justification::centredRight, true);
    }
}

} // namespace sorvane
