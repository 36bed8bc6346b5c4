/*
 * Builds a pop-up of twelve pitch-class toggles plus Clear and Done buttons. The popup's
 * `selected` array is the only selection state. Each NoteButton keeps a reference to the popup,
 * flips entries through toggle(), and paints itself from that array. Done hands the array to
 * onApply, then dismisses the enclosing CallOutBox if the popup still exists.
 */
#include "ui/picker/LowerStructurePopup.h"

#include "core/theory/MusicTheory.h"
#include "ui/picker/PickerTiles.h"
#include "ui/look/Theme.h"

namespace sorvane
{

LowerStructurePopup::LowerStructurePopup (const juce::StringArray& initialSelection) : selected (initialSelection)
{
    // Buttons are added in pitch-class order 0..11, and resized() relies on that order to lay out
    // the two rows of six.
    for (int pc = 0; pc < 12; ++pc)
    {
        const auto& name = MusicTheory::notes()[pc];
        // A name containing "#" counts as a black key. Its label adds the flat spelling from
        // noteNameForPc (flats = true). The button's key stays the sharp name so it matches the
        // entries in `selected`.
        const bool black = name.contains ("#");
        const auto shown = black ? name + "/" + MusicTheory::noteNameForPc (pc, true) : name;
        addAndMakeVisible (noteButtons.add (new NoteButton (*this, name, shown)));
    }

    clearButton.setColour (juce::TextButton::buttonColourId, Theme::raisedFill);
    clearButton.setColour (juce::TextButton::textColourOffId, Theme::textPrimary);
    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);

    doneButton.setColour (juce::TextButton::buttonColourId, Theme::accentGreen);
    doneButton.setColour (juce::TextButton::textColourOffId, Theme::textOnAccent);
    doneButton.onClick = [this] { done(); };
    addAndMakeVisible (doneButton);

    setSize (kWidth, kHeight);
}

LowerStructurePopup::~LowerStructurePopup() = default;

void LowerStructurePopup::toggle (const juce::String& key)
{
    // removeString drops every copy, so a key that appears twice in initialSelection is unticked
    // by a single click.
    if (selected.contains (key))
        selected.removeString (key); // every occurrence
    else
        selected.add (key);
    // Repainting the popup also redraws the child buttons inside its area, so the toggled button
    // shows its new state.
    repaint();
}

void LowerStructurePopup::clear()
{
    selected.clear();
    for (auto* button : noteButtons)
        button->repaint();
}

void LowerStructurePopup::done()
{
    // onApply may delete this popup. The SafePointer then becomes null and the dismiss step is
    // skipped instead of touching a deleted component.
    juce::Component::SafePointer<LowerStructurePopup> self (this);
    if (onApply)
        onApply (selected);

    // The box closes itself on its next message, after this click is handled.
    if (self != nullptr)
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
}

void LowerStructurePopup::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panelBackground);

    constexpr int titleTop = 12;
    constexpr int titleBottom = 40; // where the note buttons start
    g.setColour (Theme::textPrimary);
    g.setFont (Theme::sans (14.0f, juce::Font::bold));
    // The title band runs from y 12 to 40, clamped to zero height when the popup is too short. At
    // height 162: jmin(162, 40) - 12 = 28.
    g.drawText ("Set Lower Structure",
                juce::Rectangle<int> (0, titleTop, getWidth(), juce::jmax (0, juce::jmin (getHeight(), titleBottom) - titleTop)),
                juce::Justification::centred, true);
}

void LowerStructurePopup::resized()
{
    // Two rows of six, 14 from the edges with 4 between them.
    constexpr int edge = 14, gap = 4, perRow = 6, buttonHeight = 32;
    constexpr int firstRowY = 40, secondRowY = 77, actionsY = 119;

    // At kWidth 340: (340 - 28 - 20) / 6 = 48 after integer division. Column is i % 6, and the
    // first six go on the top row. jmax keeps the width from going negative on a very narrow
    // popup.
    const int width = (getWidth() - 2 * edge - (perRow - 1) * gap) / perRow;
    for (int i = 0; i < noteButtons.size(); ++i)
        noteButtons[i]->setBounds (edge + (i % perRow) * (width + gap), i < perRow ? firstRowY : secondRowY,
                                   juce::jmax (0, width), buttonHeight);

    clearButton.setBounds (edge, actionsY, 70, 28);
    // Done is right-aligned 14 from the edge: 340 - 94 = 246, and 246 + 80 = 326.
    doneButton.setBounds (getWidth() - 94, actionsY, 80, 28);
}

//== NoteButton ===============================================================

LowerStructurePopup::NoteButton::NoteButton (LowerStructurePopup& owner, juce::String sharpName, juce::String shownLabel)
    : key (std::move (sharpName)), label (std::move (shownLabel)), popup (owner)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

bool LowerStructurePopup::NoteButton::isSelected() const
{
    // The button reads the owner's array, so its look can never differ from the selection that
    // Done reports.
    return popup.selected.contains (key);
}

void LowerStructurePopup::NoteButton::mouseUp (const juce::MouseEvent&)
{
    popup.toggle (key);
}

void LowerStructurePopup::NoteButton::paint (juce::Graphics& g)
{
    // The tile turns green while the sharp name is in the popup's selection.
    paintTile (g, getLocalBounds(), toggleLook (isSelected()), 6.0f, Theme::mono (12.0f), label);
}

} // namespace sorvane
