#pragma once

#include "ui/controls/ChipField.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The tempo field: a rounded chip with the caption "BPM" and a text editor
    that takes up to three digits. The chip holds no value and has no
    callbacks of its own: its owner reads and writes `editor`'s text and sets
    its Return and focus-lost handlers. Message thread only. */
class BpmChip : public juce::Component
{
public:
    static constexpr int kEditorX = 52;          // the caption lies left of it
    static constexpr int kEditorRightMargin = 12;
    static constexpr int kMaxDigits = 3;

    BpmChip();

    /** Re-applies the theme's text colour and face to the editor's text. */
    void applyTheme();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    ChipField editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BpmChip)
};

} // namespace sorvane
