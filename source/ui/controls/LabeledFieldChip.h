#pragma once

#include "ui/controls/ChipField.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** A text field in the shape of a value chip: a caption at the left and a
    public text editor filling the rest. The owner configures and reads
    `editor` directly (restrictions, handlers, colours). Message thread only. */
class LabeledFieldChip : public juce::Component
{
public:
    LabeledFieldChip();

    ChipField editor;
    juce::String caption;
    int labelWidth = 52; // room kept for the caption, from x = 12

    /** The caption's width in its font, rounded up. */
    int captionWidth() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledFieldChip)
};

} // namespace sorvane
