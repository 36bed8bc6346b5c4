#include "ui/controls/ChipField.h"

#include "ui/look/SorvaneLookAndFeel.h"

namespace sorvane
{
namespace
{
// JUCE's text editor registers a global mouse listener for its whole life,
// only to learn whether a click outside should hide a virtual keyboard (which
// it does only when asked to, and no field here asks). The listener is a
// private member: an explicit instantiation may name it, and hands it over
// through a friend found by its tag.
struct GlobalListenerTag
{
};
template <auto member>
struct GlobalListenerOf
{
    friend constexpr auto memberFor (GlobalListenerTag) { return member; }
};
constexpr auto memberFor (GlobalListenerTag);
template struct GlobalListenerOf<&juce::TextEditor::globalMouseListener>;
} // namespace

ChipField::ChipField()
{
    const auto& listener = this->*memberFor (GlobalListenerTag {});
    // A private base: only this cast reaches it.
    juce::Desktop::getInstance().removeGlobalMouseListener ((juce::MouseListener*) &listener);
}

void ChipField::paintRing (juce::Graphics& g, const juce::Component& chip, const juce::TextEditor& field)
{
    paintRing (g, chip.getLocalBounds(), field);
}

void ChipField::paintRing (juce::Graphics& g, juce::Rectangle<int> frame, const juce::TextEditor& field)
{
    if (field.hasKeyboardFocus (true))
        SorvaneLookAndFeel::drawFocusRing (g, frame.toFloat());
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
