/*
 * Lays out and runs the content of the Create Pattern dialog: a BPM text chip, Length, Meter and
 * Grouping chips, toggle rows, a hint and a help button, all at fixed coordinates. chosenSettings
 * collects the choices. Row positions and the height are fixed at construction from whether it
 * runs as a plug-in. While hostSynced is true the meter and the later toggle rows neither draw nor
 * respond, so isClickable, mouseMove, mouseUp and paint each test it. Pickers run asynchronously
 * and write back through a SafePointer, so content deleted while a menu is open is left alone.
 */
#include "ui/pattern/CreatePatternContent.h"

#include "ui/controls/ImportDialogControls.h"
#include "ui/controls/MeterMenus.h"
#include "ui/look/Theme.h"

namespace sorvane
{
namespace
{
constexpr int kBpmDefault = 120;
constexpr int kBpmMin = 20, kBpmMax = 300;

// Rows: the toggles sit lower in the plug-in, which has "Record from DAW" on top.
constexpr int kRowDawY = 156;
// Worked rows: in the plug-in Soft Quantize 188, Metronome 220, Pre-Count 252, hint at 292, height
// 400; as a program 150, 182, 214, hint at 254, height 314.
constexpr int kRowSoftQuantizePluginY = 188, kRowSoftQuantizeProgramY = 150;
constexpr int kRowStep = 32;
constexpr int kHintBelowSoftQuantize = 104;
constexpr int kHintHeightPlugin = 108, kHintHeightProgram = 60;

constexpr int kLabelWidth = 80, kLabelHeight = 36;
constexpr int kBpmRowY = 0, kLengthRowY = 50, kMeterRowY = 100;
constexpr float kChipFontHeight = 15.0f;
constexpr float kChipCorner = 6.0f;
constexpr float kDimmedChipAlpha = 0.55f;
constexpr float kHintFontHeight = 18.0f;
constexpr float kHelpStroke = 1.2f;
constexpr float kHelpFontHeight = 13.0f;

constexpr float kCheckSide = 16.0f;
constexpr float kCheckCorner = 3.0f;
constexpr float kCheckStroke = 1.5f;
constexpr int kCheckTopInRow = 3;
constexpr int kRowLabelX = 24;

void drawChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool hovered)
{
    const auto box = area.toFloat();
    g.setColour (hovered ? Theme::buttonHover : Theme::buttonFill);
    g.fillRoundedRectangle (box, kChipCorner);
    g.setColour (Theme::textSecondary);
    g.drawRoundedRectangle (box.reduced (0.5f), kChipCorner, 1.0f);
    g.setColour (Theme::textPrimary);
    g.setFont (Theme::sans (kChipFontHeight));
    g.drawText (text, area, juce::Justification::centred, true);
}

void drawRowLabel (juce::Graphics& g, const juce::String& text, int y)
{
    importDialog::paintRowLabel (g, text, { 0, y, kLabelWidth, kLabelHeight });
}

/** The tempo as typed, clamped; none when the field holds no number. */
std::optional<int> typedTempo (const juce::String& text)
{
    // Blank text stays blank; any other text is clamped, so "400" becomes 300 and text without
    // digits reads as 0 and becomes 20.
    if (text.trim().isEmpty())
        return std::nullopt;
    return juce::jlimit (kBpmMin, kBpmMax, text.getIntValue());
}
} // namespace

CreatePatternContent::CreatePatternContent (float bpm, int num, int den, const juce::String& chordName, bool plugin,
                                            bool meterFixed)
    : tsNum (num),
      tsDen (den),
      isPlugin (plugin),
      meterFromProgression (meterFixed),
      firstChordName (chordName),
      rowDawY (kRowDawY),
      rowSoftQuantizeY (plugin ? kRowSoftQuantizePluginY : kRowSoftQuantizeProgramY),
      rowMetronomeY (rowSoftQuantizeY + kRowStep),
      rowPreCountY (rowSoftQuantizeY + 2 * kRowStep),
      hintY (rowSoftQuantizeY + kHintBelowSoftQuantize),
      hintHeight (plugin ? kHintHeightPlugin : kHintHeightProgram)
{
    bpmChip.editor.setText (juce::String (juce::roundToInt (bpm)), false);
    // Giving away the focus triggers onFocusLost, so Return also clamps the typed tempo.
    bpmChip.editor.onReturnKey = [this] { bpmChip.editor.giveAwayKeyboardFocus(); };
    bpmChip.editor.onFocusLost = [this]
    {
        // Rewrites the field with the clamped value, so the shown tempo matches the range 20..300.
        if (const auto tempo = typedTempo (bpmChip.editor.getText()))
            bpmChip.editor.setText (juce::String (*tempo), false);
    };
    addAndMakeVisible (bpmChip);
    // The height ends at the bottom of the hint, which depends on the plug-in choice.
    setSize (kWidth, hintY + hintHeight);
}

bool CreatePatternContent::meterHasGroupingChoice (int num, int den)
{
    return hasGroupingChoice (num, den);
}

juce::PopupMenu CreatePatternContent::lengthMenu (int bars)
{
    juce::PopupMenu menu;
    // The item ids equal the bar counts, which the handler in showLengthPicker relies on; the tick
    // marks the current length.
    menu.addItem (1, "1 Bar", true, bars < 2);
    menu.addItem (2, "2 Bars", true, bars >= 2);
    return menu;
}

PatternRecordSettings CreatePatternContent::chosenSettings() const
{
    PatternRecordSettings s;
    const int typed = bpmChip.editor.getText().getIntValue();
    // A blank, zero or non-numeric field gives 120, and a typed value is clamped; 350 gives 300.
    s.bpm = static_cast<float> (typed <= 0 ? kBpmDefault : juce::jlimit (kBpmMin, kBpmMax, typed));
    s.tsNum = tsNum;
    s.tsDen = tsDen;
    s.metronome = metronome;
    s.preCount = preCount;
    s.softQuantize = softQuantize;
    s.grouping = grouping;
    // The DAW choice counts only in the plug-in, whatever the flag holds.
    s.recordFromDaw = isPlugin && recordFromDaw;
    // Any length of 2 or more becomes 2, and anything else becomes 1.
    s.bars = lengthBars >= 2 ? 2 : 1;
    return s;
}

void CreatePatternContent::resized()
{
    // The chip sits 8 px right of the 80 px label column.
    bpmChip.setBounds (88, kBpmRowY, 110, 36);
}

//== Mouse ====================================================================

bool CreatePatternContent::isClickable (juce::Point<int> p) const
{
    // Help and Length always respond, and the DAW row responds only in the plug-in; the rest
    // respond only while not synced.
    if (helpArea().contains (p) || lengthChipArea().contains (p))
        return true;
    if (isPlugin && rowArea (rowDawY).contains (p))
        return true;
    if (hostSynced())
        return false;
    // A meter fixed by the progression makes the meter chip inert, while a shown grouping chip
    // still responds.
    return (! meterFromProgression && meterChipArea().contains (p))
           || (groupingChipShown() && groupingChipArea().contains (p))
           || rowArea (rowSoftQuantizeY).contains (p) || rowArea (rowMetronomeY).contains (p)
           || rowArea (rowPreCountY).contains (p);
}

void CreatePatternContent::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool synced = hostSynced();
    // Repaints only when a hover flag changes, not on every move.
    const auto update = [this] (bool& flag, bool value)
    {
        if (flag != value)
        {
            flag = value;
            repaint();
        }
    };
    update (helpHovered, helpArea().contains (p));
    update (lengthHovered, lengthChipArea().contains (p));
    update (meterHovered, ! synced && ! meterFromProgression && meterChipArea().contains (p));
    update (groupingHovered, ! synced && groupingChipShown() && groupingChipArea().contains (p));

    setMouseCursor (isClickable (p) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void CreatePatternContent::mouseExit (const juce::MouseEvent&)
{
    // Leaving the content clears every hover highlight, with a repaint for each that was set.
    for (auto* flag : { &groupingHovered, &meterHovered, &lengthHovered, &helpHovered })
    {
        if (*flag)
        {
            *flag = false;
            repaint();
        }
    }
}

void CreatePatternContent::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto toggle = [this] (bool& flag)
    {
        flag = ! flag;
        repaint();
    };

    if (helpArea().contains (p))
    {
        if (onHelp)
            onHelp();
        return;
    }
    if (lengthChipArea().contains (p))
        return showLengthPicker();
    // The DAW row is tested before the synced check, so it stays clickable while the other rows
    // are hidden.
    if (isPlugin && rowArea (rowDawY).contains (p))
        return toggle (recordFromDaw);
    if (hostSynced())
        return;
    if (rowArea (rowSoftQuantizeY).contains (p))
        return toggle (softQuantize);
    // A click on a fixed meter chip is consumed and does nothing.
    if (meterChipArea().contains (p))
    {
        if (! meterFromProgression)
            showTimeSigPicker();
        return;
    }
    if (groupingChipShown() && groupingChipArea().contains (p))
        return showGroupingPicker();
    if (rowArea (rowMetronomeY).contains (p))
        return toggle (metronome);
    if (rowArea (rowPreCountY).contains (p))
        return toggle (preCount);
}

void CreatePatternContent::showLengthPicker()
{
    lengthMenu (lengthBars).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                               .withTargetScreenArea (localAreaToGlobal (lengthChipArea())),
        [self = juce::Component::SafePointer<CreatePatternContent> (this)] (int result)
        {
            // Ignores a dismissed menu (0) and unknown ids, and does nothing if the content is
            // gone.
            if (self == nullptr || (result != 1 && result != 2))
                return;
            self->lengthBars = result;
            self->repaint();
        });
}

void CreatePatternContent::showTimeSigPicker()
{
    showTimeSigMenu (*this, meterChipArea(), tsNum, tsDen,
        [self = juce::Component::SafePointer<CreatePatternContent> (this)] (int num, int den)
        {
            if (self == nullptr)
                return;
            self->tsNum = num;
            self->tsDen = den;
            // A new meter clears the grouping, so paint shows the default grouping for that meter
            // until one is picked.
            self->grouping = TimeSigGrouping::unset();
            self->repaint();
        });
}

void CreatePatternContent::showGroupingPicker()
{
    showGroupingMenu (*this, groupingChipArea(), tsNum, tsDen, grouping,
        [self = juce::Component::SafePointer<CreatePatternContent> (this)] (TimeSigGrouping chosen)
        {
            if (self == nullptr)
                return;
            self->grouping = chosen;
            self->repaint();
        });
}

//== Drawing ==================================================================

void CreatePatternContent::drawCheckBox (juce::Graphics& g, juce::Point<float> topLeft, bool on)
{
    const juce::Rectangle<float> box (topLeft.x, topLeft.y, kCheckSide, kCheckSide);
    if (on)
    {
        g.setColour (Theme::accentGreen);
        g.fillRoundedRectangle (box, kCheckCorner);

        juce::Path tick;
        // The tick's three points are offsets inside the 16 px box.
        tick.startNewSubPath (topLeft + juce::Point<float> (2.88f, 8.0f));
        tick.lineTo (topLeft + juce::Point<float> (6.72f, 11.52f));
        tick.lineTo (topLeft + juce::Point<float> (13.12f, 4.48f));
        g.setColour (Theme::textOnAccent);
        g.strokePath (tick, juce::PathStrokeType (kCheckStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return;
    }

    g.setColour (Theme::buttonFill);
    g.fillRoundedRectangle (box, kCheckCorner);
    g.setColour (Theme::textSecondary);
    g.drawRoundedRectangle (box.reduced (0.5f), kCheckCorner, 1.0f);
}

void CreatePatternContent::drawToggleRow (juce::Graphics& g, int y, bool on, const juce::String& label) const
{
    drawCheckBox (g, { 0.0f, static_cast<float> (y + kCheckTopInRow) }, on);
    // The label runs from x 24 to the right edge, one row high.
    importDialog::paintRowLabel (g, label, { kRowLabelX, y, getWidth() - kRowLabelX, kRowHeight });
}

juce::AttributedString CreatePatternContent::hintText() const
{
    const auto plain = Theme::sans (kHintFontHeight);
    const auto bold = Theme::sans (kHintFontHeight, juce::Font::bold);

    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::topLeft);
    // The synced text names the captured length, one bar or two, before the chord phrase.
    if (hostSynced())
        text.append (juce::String ("Choose Record to arm the plugin, then start the DAW transport. Recording begins at the next bar "
                                   "and captures exactly ")
                         + (lengthBars >= 2 ? "two bars" : "one bar") + " of ",
                     plain, Theme::textSecondary);
    else
        text.append ("When ready, choose Record and play your pattern using the ", plain, Theme::textSecondary);

    // Falls back to "the first chord" when no chord name was given.
    text.append ("chord tones from " + (firstChordName.isNotEmpty() ? firstChordName : juce::String ("the first chord")),
                 bold, Theme::textPrimary);
    text.append (".", plain, Theme::textSecondary);
    return text;
}

void CreatePatternContent::paint (juce::Graphics& g)
{
    const bool synced = hostSynced();

    drawRowLabel (g, "BPM", kBpmRowY);
    drawRowLabel (g, "Length", kLengthRowY);
    drawChip (g, lengthChipArea(), lengthBars >= 2 ? "2 Bars" : "1 Bar", lengthHovered);

    if (! synced)
    {
        drawRowLabel (g, "Meter", kMeterRowY);
        // The layer dims both the meter and the grouping chip to 55% while the meter comes from
        // the progression.
        if (meterFromProgression)
            g.beginTransparencyLayer (kDimmedChipAlpha);
        drawChip (g, meterChipArea(), juce::String (tsNum) + "/" + juce::String (tsDen), meterHovered);
        if (groupingChipShown())
        {
            // An unset grouping shows the meter's default grouping.
            const auto shown = grouping.isSet() ? grouping : MeterGroupings::defaultFor (tsNum, tsDen);
            drawChip (g, groupingChipArea(), groupingLabel (shown), groupingHovered);
        }
        if (meterFromProgression)
            g.endTransparencyLayer();
    }

    if (isPlugin)
        drawToggleRow (g, rowDawY, recordFromDaw, "Record from DAW");
    if (! synced)
    {
        drawToggleRow (g, rowSoftQuantizeY, softQuantize, "Soft Quantize");
        drawToggleRow (g, rowMetronomeY, metronome, "Metronome ON");
        drawToggleRow (g, rowPreCountY, preCount, "Pre-Count ON (2 bars)");
    }

    hintText().draw (g, juce::Rectangle<int> (0, hintY, getWidth(), hintHeight).toFloat());

    const auto helpColour = helpHovered ? Theme::accentGreen.get() : Theme::textSecondary.get();
    const float w = static_cast<float> (getWidth());
    g.setColour (helpColour);
    // A 19 px ring in the top-right corner, offset 0.5 px so the stroke lands on pixel centres.
    g.drawEllipse (w - 19.5f, 0.5f, 19.0f, 19.0f, kHelpStroke);
    g.setFont (Theme::sans (kHelpFontHeight, juce::Font::bold));
    g.drawText ("?", helpArea(), juce::Justification::centred, false);
}

} // namespace sorvane
