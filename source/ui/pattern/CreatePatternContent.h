#pragma once

#include "ui/controls/BpmChip.h"

#include "core/document/PatternRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** The content of the "Create Pattern" dialog: tempo, length, meter and
    beat grouping, the toggles (Record from DAW in the plug-in, Soft
    Quantize, Metronome, Pre-Count) and a hint naming the chord to play.
    412 wide; 314 high in the program, 400 in the plug-in. A progression
    with its own meter shows that meter dimmed and fixed. With "Record from
    DAW" on, the host's meter and tempo count: the Meter row and the other
    toggles are hidden and the hint explains the bar-synced start.
    Message thread only. */
class CreatePatternContent : public juce::Component
{
public:
    CreatePatternContent (float bpm, int tsNum, int tsDen, const juce::String& firstChordName, bool isPlugin,
                          bool meterFromProgression);

    /** The help corner "?". */
    std::function<void()> onHelp;

    /** The settings the dialog's "Record" starts a recording with. */
    PatternRecordSettings chosenSettings() const;

    /** Whether the meter offers a choice of groupings (5/4, 7/4, 5/8, 7/8, 9/8). */
    static bool meterHasGroupingChoice (int tsNum, int tsDen);

    /** The Length chip's menu: "1 Bar" (id 1) and "2 Bars" (id 2), the current one ticked. */
    static juce::PopupMenu lengthMenu (int lengthBars);

    /** A check box of a toggle row, 16 x 16 with its top-left corner at `topLeft`. */
    static void drawCheckBox (juce::Graphics& g, juce::Point<float> topLeft, bool on);

    /** The hint under the rows: how to record, naming the chord to play. */
    juce::AttributedString hintText() const;

    bool hostSynced() const noexcept { return isPlugin && recordFromDaw; }
    bool groupingChipShown() const { return meterHasGroupingChoice (tsNum, tsDen); }

    // Hit areas, in the content's coordinates.
    static juce::Rectangle<int> lengthChipArea() { return { 88, 50, 90, 36 }; }
    static juce::Rectangle<int> meterChipArea() { return { 88, 100, 80, 36 }; }
    static juce::Rectangle<int> groupingChipArea() { return { 176, 100, 86, 36 }; }
    juce::Rectangle<int> helpArea() const { return { getWidth() - kHelpSide, 0, kHelpSide, kHelpSide }; }
    juce::Rectangle<int> rowArea (int rowY) const { return { 0, rowY, getWidth(), kRowHeight }; }

    BpmChip bpmChip;
    int tsNum = 4, tsDen = 4;
    int lengthBars = 1;
    bool metronome = true;
    bool preCount = true;
    bool softQuantize = true;
    bool recordFromDaw = false;
    const bool isPlugin;
    const bool meterFromProgression;
    TimeSigGrouping grouping = TimeSigGrouping::unset();
    const juce::String firstChordName;

    const int rowDawY, rowSoftQuantizeY, rowMetronomeY, rowPreCountY;
    const int hintY, hintHeight;

    bool groupingHovered = false, meterHovered = false, lengthHovered = false, helpHovered = false;

    static constexpr int kWidth = 412;
    static constexpr int kRowHeight = 22;
    static constexpr int kHelpSide = 20;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool isClickable (juce::Point<int>) const;
    void showLengthPicker();
    void showTimeSigPicker();
    void showGroupingPicker();
    void drawToggleRow (juce::Graphics&, int y, bool on, const juce::String& label) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreatePatternContent)
};

} // namespace sorvane
