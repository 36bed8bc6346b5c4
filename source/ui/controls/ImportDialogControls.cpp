/*
 * Draws and wires the parts of the MIDI import dialog. Note-value cells are laid out as equal
 * widths with fixed gaps and hit-tested with the same arithmetic. The dialog also has a key chip
 * that opens a key picker in a call-out, row labels, and the offset and drums rows. The tempo and
 * offset field helpers clamp the typed text when the focus leaves and write the clamped value back
 * into the field. The count helpers turn double counts into text or ints without overflowing.
 */
#include "ui/controls/ImportDialogControls.h"

#include "ui/controls/KeyChangePopup.h"
#include "core/midi/MidiImportReading.h"
#include "ui/look/NoteGlyphs.h"
#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane::importDialog
{

namespace
{
constexpr float kChipCorner = 6.0f;
constexpr int kChipHeight = 36;
constexpr int kChipMinTextWidth = 48;
constexpr int kChipPadding = 32;       // both sides together
constexpr float kChipMeasureHeight = 14.0f, kChipTextHeight = 15.0f;
constexpr float kLabelHeight = 15.0f; // also the unit after the offset field
constexpr int kRowHeight = 36;
constexpr int kRowGap = 8;            // between a row's label, field and unit
constexpr float kOffsetFontHeight = 14.0f;
constexpr int kOffsetMaxLength = 6;
constexpr int kOffsetIndentLeft = 2;

// kRunDefaultTempo is used only when no positive tempo was typed.
constexpr float kMinTempo = 20.0f, kMaxTempo = 300.0f, kRunDefaultTempo = 120.0f;
constexpr float kMaxOffsetBeats = 999.0f;

// The cells' note symbols as the strip draws them (drawNoteSymbol): the whole
// note's head 5.5 x 4 (drawn 12.1 x 8.8), the stemmed notes' stem 13 long.
constexpr float kHeadWidth = 5.5f, kHeadHeight = 4.0f, kStemLength = 13.0f;
} // namespace

//== Note-value cells ===========================================================

int noteCellWidth (int rowWidth) noexcept
{
    // Each cell gets an equal share of the row left after the gaps between cells. The division
    // truncates, so a few pixels may stay unused at the right end.
    return (rowWidth - kCellGap * ((int) kNoteValues.size() - 1)) / (int) kNoteValues.size();
}

int noteCellAt (int x, int rowWidth) noexcept
{
    // This uses the same cell width and stride as paintNoteCells, so a point maps onto the cell
    // drawn there. A point in a gap, before the row or past the last cell gives -1.
    const int cell = noteCellWidth (rowWidth);
    for (int i = 0; i < (int) kNoteValues.size(); ++i)
    {
        const int left = (cell + kCellGap) * i;
        if (x >= left && x < left + cell)
            return i;
    }
    return -1;
}

void paintNoteCells (juce::Graphics& g, int top, int rowWidth, float selected, int hovered,
                     int wholeAnchorOffset, int anchorOffset)
{
    const int cell = noteCellWidth (rowWidth);
    for (int i = 0; i < (int) kNoteValues.size(); ++i)
    {
        const float value = kNoteValues[(size_t) i];
        const int x = (cell + kCellGap) * i;
        const juce::Rectangle<int> box (x, top, cell, kCellHeight);
        // The selection is matched approximately because it arrives as a float note value.
        const bool isSelected = approximatelyEqualFloat (value, selected);

        juce::Colour symbolColour;
        if (isSelected)
        {
            g.setColour (Theme::accentGreen);
            g.fillRoundedRectangle (box.toFloat(), kChipCorner);
            symbolColour = Theme::textOnAccent;
        }
        else
        {
            // Hover tints only unselected cells; the selected cell keeps its green fill.
            g.setColour (i == hovered ? Theme::buttonHover : Theme::buttonFill);
            g.fillRoundedRectangle (box.toFloat(), kChipCorner);
            g.setColour (Theme::border);
            g.drawRoundedRectangle ((float) x + 0.5f, (float) top + 0.5f, (float) juce::jmax (cell - 1, 0),
                                    (float) kCellHeight - 1.0f, kChipCorner, 1.0f);
            symbolColour = Theme::textPrimary;
        }

        // The first cell's symbol takes its own vertical anchor; every other cell shares
        // anchorOffset.
        const int anchor = top + (i == 0 ? wholeAnchorOffset : anchorOffset);
        drawNoteSymbol (g, (float) x + (float) cell / 2.0f, (float) anchor, value, symbolColour, {}, kHeadWidth,
                        kHeadHeight, kStemLength);
    }
}

//== Key chip, labels, field box ================================================

juce::Rectangle<int> keyChipBounds (const KeyInfo& key, int x)
{
    // The width is the text width or 48, whichever is wider, plus 32 of padding. A text measuring
    // 70 gives 102, and a short one gives 80.
    const int textWidth = roundedUpWidth (Theme::sans (kChipMeasureHeight), key.root + " " + key.mode);
    return { x, 0, juce::jmax (kChipMinTextWidth, textWidth) + kChipPadding, kChipHeight };
}

void paintKeyChip (juce::Graphics& g, juce::Rectangle<int> chip, const KeyInfo& key, bool hovered)
{
    g.setColour (hovered ? Theme::buttonHover : Theme::buttonFill);
    g.fillRoundedRectangle (chip.toFloat(), kChipCorner);
    g.setColour (Theme::textSecondary);
    g.drawRoundedRectangle ((float) chip.getX() + 0.5f, (float) chip.getY() + 0.5f, (float) chip.getWidth() - 1.0f,
                            (float) chip.getHeight() - 1.0f, kChipCorner, 1.0f);
    // Measured at 14 and drawn at 15, so the chip keeps a little air.
    g.setColour (Theme::textPrimary);
    g.setFont (Theme::sans (kChipTextHeight));
    g.drawText (key.root + " " + key.mode, chip, juce::Justification::centred, false);
}

void paintRowLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (Theme::textSecondary);
    g.setFont (Theme::sans (kLabelHeight, juce::Font::bold));
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

void paintFieldBox (juce::Graphics& g, juce::Rectangle<int> box)
{
    g.setColour (Theme::buttonFill);
    g.fillRoundedRectangle (box.toFloat(), kChipCorner);
    g.setColour (Theme::textSecondary);
    g.drawRoundedRectangle ((float) box.getX() + 0.5f, (float) box.getY() + 0.5f, (float) box.getWidth() - 1.0f,
                            (float) box.getHeight() - 1.0f, kChipCorner, 1.0f);
}

void paintOffsetRow (juce::Graphics& g, int fieldX, int top, int rowWidth)
{
    paintRowLabel (g, "Offset", { 0, top, fieldX - kRowGap, kRowHeight });
    paintFieldBox (g, { fieldX, top, kOffsetFieldWidth, kRowHeight });

    // The unit text starts one gap after the fixed-width field and runs to the end of the row,
    // truncated if it does not fit.
    const int unitX = fieldX + kOffsetFieldWidth + kRowGap;
    g.setColour (Theme::textSecondary);
    g.setFont (Theme::sans (kLabelHeight));
    g.drawText ("quarter note beats", juce::Rectangle<int> (unitX, top, rowWidth - unitX, kRowHeight),
                juce::Justification::centredLeft, true);
}

void paintDrumsRow (juce::Graphics& g, int noteY, int noteHeight, int bandY, int bandHeight, int rowWidth, int drumNotes,
                    bool included, const CheckBoxPainter& drawCheckBox)
{
    // "note" is singular only for exactly one note; zero reads "0 drum notes".
    const auto notes = groupedNumber (drumNotes) + (drumNotes == 1 ? " drum note" : " drum notes");
    g.setColour (Theme::textSecondary);
    g.setFont (Theme::sans (kLabelHeight));
    g.drawText ("(" + notes + " on channel 10 " + (included ? "read as pitches)" : "left out)"),
                juce::Rectangle<int> (0, noteY, rowWidth, noteHeight), juce::Justification::centredLeft, true);

    constexpr float kBoxSize = 16.0f;
    constexpr int kLabelX = 24;
    // The 16-pixel box is centred vertically in the band: a band 36 high puts it at bandY + 10.
    drawCheckBox (g, { 0.0f, (float) bandY + ((float) bandHeight - kBoxSize) * 0.5f }, included);
    paintRowLabel (g, "Include drums", { kLabelX, bandY, rowWidth - kLabelX, bandHeight });
}

//== Key picker =================================================================

void showKeyPicker (juce::Component& content, juce::Rectangle<int> chip, KeyInfo& key, const KeyInfo& initialKey,
                    std::function<void()> afterChange)
{
    auto popup = std::make_unique<KeyChangePopup> (key, true);
    const juce::Component::SafePointer<juce::Component> owner (&content);
    // key and initialKey are captured by reference, so the caller's KeyInfo objects must outlive
    // the popup. The SafePointer drops a choice made after the content component is gone.
    const auto set = [owner, &key, afterChange] (const KeyInfo& chosen)
    {
        if (owner == nullptr)
            return;
        key = chosen;
        if (afterChange)
            afterChange();
        owner->repaint();
    };
    popup->onKeySelected = set;
    // Reset goes through the same path as a choice, so afterChange and the repaint run for it too.
    popup->onReset = [set, &initialKey] { set (initialKey); };
    showScaledCallOut (std::move (popup), content, chip, CallOutAnchor::bottomEdge);
}

//== Fields =====================================================================

float steppedNoteValue (float value, int step) noexcept
{
    // The lookup is an exact float match against the table, and a value not in it counts as index
    // 0. The stepped index is clamped, so stepping past either end stays on the first or last
    // value.
    const auto at = std::find (kNoteValues.begin(), kNoteValues.end(), value);
    const int index = at == kNoteValues.end() ? 0 : (int) (at - kNoteValues.begin());
    return kNoteValues[(size_t) juce::jlimit (0, (int) kNoteValues.size() - 1, index + step)];
}

int leadingInteger (const juce::String& text)
{
    // Digits only (the fields allow no others); at most a few, so no overflow.
    return text.initialSectionContainingOnly ("0123456789").getIntValue();
}

float tempoForRun (const juce::String& bpmText)
{
    const int typed = leadingInteger (bpmText);
    // A blank, zero or non-numeric tempo runs at 120. Other values are clamped to 20 to 300, so
    // "5" gives 20 and "999" gives 300.
    return typed <= 0 ? kRunDefaultTempo : juce::jlimit (kMinTempo, kMaxTempo, (float) typed);
}

float offsetFromText (const juce::String& text)
{
    const auto value = (float) text.getDoubleValue();
    // Values are clamped to 0 to 999 beats; a non-finite parse gives 0.
    return std::isfinite (value) ? juce::jlimit (0.0f, kMaxOffsetBeats, value) : 0.0f;
}

juce::String offsetText (float offsetBeats)
{
    // Whole numbers print without decimals, so 4.0 gives "4". Other values show one decimal place,
    // so 2.5 gives "2.5".
    if (std::floor (offsetBeats) == offsetBeats)
        return juce::String ((int) offsetBeats);
    return juce::String (offsetBeats, 1);
}

void setUpBpmField (BpmChip& chip, float bpm)
{
    auto& field = chip.editor;
    field.setText (juce::String (juce::roundToInt (bpm)), false);
    // Return only gives the focus away. The value is settled in onFocusLost, so Return, Tab and a
    // click elsewhere all commit the same way.
    field.onReturnKey = [&field] { field.giveAwayKeyboardFocus(); };
    field.onFocusLost = [&field]
    {
        // Here an empty field becomes 20, not the 120 that tempoForRun uses, because 0 is clamped
        // up to the minimum.
        const int value = juce::jlimit ((int) kMinTempo, (int) kMaxTempo, leadingInteger (field.getText()));
        field.setText (juce::String (value), false);
    };
}

void setUpOffsetField (juce::TextEditor& field, float offsetBeats, std::function<void()> onCommitted)
{
    field.setFont (Theme::sans (kOffsetFontHeight));
    field.setJustification (juce::Justification::centred);
    field.setBorder (juce::BorderSize<int> (0));
    field.setIndents (kOffsetIndentLeft, 0);
    field.setColour (juce::TextEditor::textColourId, Theme::textPrimary);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // Only digits and dots, at most six characters. offsetFromText then turns whatever was typed
    // into a clamped number.
    field.setInputRestrictions (kOffsetMaxLength, "0123456789.");
    field.setSelectAllWhenFocused (true); // typing replaces the offset shown
    field.setText (offsetText (offsetBeats), false);
    field.applyColourToAllText (Theme::textPrimary);

    field.onReturnKey = [&field] { field.giveAwayKeyboardFocus(); };
    field.onFocusLost = [&field, onCommitted = std::move (onCommitted)]
    {
        // The text is rewritten to the clamped value before the owner is told. So "1000" becomes
        // "999" and ".5" becomes "0.5", and onCommitted sees a normalised field.
        field.setText (offsetText (offsetFromText (field.getText())), false);
        if (onCommitted)
            onCommitted();
    };
}

//== Counts =====================================================================

juce::String countText (double count)
{
    // Any count a file can give fits in 64 bits; larger values are cut there.
    constexpr double kLargest = 9.0e18;
    // Negative counts become 0 and fractions are dropped. The cap keeps the conversion to int64 in
    // range.
    return juce::String ((juce::int64) juce::jlimit (0.0, kLargest, std::floor (count)));
}

juce::String tooManyChordsText (double count)
{
    return "Too many chords (" + countText (count) + "). Try a shorter MIDI clip or a wider rhythm.";
}

juce::String willCreateText (int count)
{
    // Gives "Will create 1 chord." for one chord and "Will create 3 chords." for three.
    return "Will create " + juce::String (count) + " chord" + (count == 1 ? "" : "s") + ".";
}

int saturatedCount (double count) noexcept
{
    // NaN maps to kNoCount. Counts at or above the int maximum saturate to it, and smaller ones
    // are truncated toward zero.
    if (std::isnan (count))
        return kNoCount;
    if (count >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) count;
}

} // namespace sorvane::importDialog
