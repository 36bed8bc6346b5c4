#include "ui/controls/ChipField.h"

#include "ui/look/SorvaneLookAndFeel.h"

namespace sorvane
{

void ChipField::paintRing (juce::Graphics& g, const juce::Component& chip, const juce::TextEditor& field)
{
    if (field.hasKeyboardFocus (true))
        SorvaneLookAndFeel::drawFocusRing (g, chip.getLocalBounds().toFloat());
}

void ChipField::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    if (auto* chip = getParentComponent())
        chip->repaint();
}

void ChipField::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setHighlightedRegion ({});
    if (auto* chip = getParentComponent())
        chip->repaint();
}

} // namespace sorvane
