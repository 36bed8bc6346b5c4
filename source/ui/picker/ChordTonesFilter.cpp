// The chord-tone filter: the header button that shows whether one is set,
// and the dialog of twelve pitch-class toggles whose OK stores the ticked
// notes. Nothing reaches the document before OK.

#include "ui/suggestions/SuggestionsComponent.h"

#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"


namespace sorvane
{

namespace
{
constexpr float kButtonCorner = 5.0f;
constexpr float kButtonFontHeight = 14.0f;
constexpr int kButtonTextInset = 4;

// The content is 412 by 64 px, split into 6 columns and 2 rows, so each toggle cell is 68 by 32 px
// after integer division.
constexpr int kContentWidth = 412;
constexpr int kContentHeight = 64;
constexpr int kColumns = 6;
constexpr int kRows = 2;

//==============================================================================
/** Toggles whose box and caption grow and shrink with their cell. */
class ScaledToggleLF : public juce::LookAndFeel_V4
{
public:
    ~ScaledToggleLF() override = default;

    // Box and caption are sized from the cell width. For a 68 px cell the font is 0.19 × 68 =
    // 12.92 px, under the 15 px cap. The box side is then 1.1 × 12.92 ≈ 14.2 px, centred
    // vertically at y ≈ 8.9 in a 32 px cell.
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool /*down*/) override
    {
        const auto w = (float) button.getWidth(), h = (float) button.getHeight();
        constexpr float kBoxX = 4.0f;
        // The caption scales with the cell (about five letters fit), up to a
        // comfortable 15 px; the box follows the caption.
        const float fontHeight = juce::jmin (0.19f * w, 15.0f);
        const float side = 1.1f * fontHeight;
        const float corner = 0.22f * side;
        const float boxY = (h - side) / 2.0f;
        const juce::Rectangle<float> box (kBoxX, boxY, side, side);

        // A ticked box is filled green, and a three-point tick is stroked over it. The tick's
        // points and stroke width are fractions of the side, so it scales with the box.
        if (button.getToggleState())
        {
            g.setColour (highlighted ? Theme::accentGreenText : Theme::accentGreen);
            g.fillRoundedRectangle (box, corner);

            const float d = 0.2f * side;
            juce::Path tick;
            tick.startNewSubPath (kBoxX + d, boxY + side / 2.0f);
            tick.lineTo (kBoxX + 0.42f * side, boxY + side - d);
            tick.lineTo (kBoxX + side - d, boxY + d);
            g.setColour (Theme::textOnAccent);
            g.strokePath (tick, juce::PathStrokeType (0.14f * side, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            g.setColour (highlighted ? Theme::buttonHover : Theme::buttonFill);
            g.fillRoundedRectangle (box, corner);
            g.setColour (Theme::popupOutline);
            // The half-pixel inset keeps the 1 px outline inside the box. jmax stops a negative
            // size when the box is under a pixel wide.
            g.drawRoundedRectangle (kBoxX + 0.5f, boxY + 0.5f, juce::jmax (0.0f, side - 1.0f), juce::jmax (0.0f, side - 1.0f),
                                    corner, 1.0f);
        }

        constexpr int kCaptionGap = 10;
        constexpr int kCaptionRightMargin = 2;
        constexpr int kNarrowestCaption = 3;
        // The caption starts 10 px right of the box. With a 14 px box that is x = 24, and in a 68
        // px cell it gets 68 − 24 − 2 = 42 px. If fewer than 3 px would remain, the width is 0 and
        // no caption is drawn.
        const int x = juce::roundToInt (side) + kCaptionGap;
        const int width = button.getWidth() - x >= kNarrowestCaption ? button.getWidth() - x - kCaptionRightMargin : 0;

        // A disabled toggle draws its caption at half alpha.
        g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
        g.setFont (Theme::sans (fontHeight));
        g.drawFittedText (button.getButtonText(), x, 0, width, button.getHeight(), juce::Justification::centredLeft, 1);
    }
};

//==============================================================================
/** The dialog's content: twelve toggles in two rows of six. */
class ChordTonesContent : public juce::Component
{
public:
    // Each toggle is detached from toggleLF before the array deletes it, so no toggle still refers
    // to the look-and-feel while it is destroyed.
    ~ChordTonesContent() override
    {
        for (auto* toggle : toggles)
            toggle->setLookAndFeel (nullptr);
        toggles.clear();
    }

    void resized() override
    {
        // Integer division leaves any remainder empty at the right and bottom (412 − 6 × 68 = 4
        // px). Toggle i goes to column i % 6 and row i / 6, so toggle 7 lands at column 1, row 1.
        const int cellWidth = getWidth() / kColumns;
        const int cellHeight = getHeight() / kRows;
        for (int i = 0; i < toggles.size(); ++i)
            toggles[i]->setBounds (i % kColumns * cellWidth, i / kColumns * cellHeight, cellWidth, cellHeight);
    }

    // Toggle index i stands for pitch class i, because showChordTonesDialog adds the toggles in
    // order 0..11. The names returned are the sharp spellings from notes().
    juce::StringArray tickedNames() const
    {
        juce::StringArray names;
        for (int i = 0; i < toggles.size(); ++i)
            if (toggles[i]->getToggleState())
                names.add (MusicTheory::notes()[i]);
        return names;
    }

    ScaledToggleLF toggleLF;
    juce::OwnedArray<juce::ToggleButton> toggles;
};
} // namespace

//==============================================================================
SuggestionsComponent::ChordTonesButton::~ChordTonesButton() = default;

void SuggestionsComponent::ChordTonesButton::setActive (bool shouldBeActive)
{
    // Repaints only when the state actually changes, so repeated calls with the same value cost
    // nothing.
    if (active == shouldBeActive)
        return;
    active = shouldBeActive;
    repaint();
}

void SuggestionsComponent::ChordTonesButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SuggestionsComponent::ChordTonesButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SuggestionsComponent::ChordTonesButton::mouseUp (const juce::MouseEvent& e)
{
    // A release outside the button's bounds does nothing, so dragging off the button cancels the
    // click.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

void SuggestionsComponent::ChordTonesButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // When active, the purple fill and border take precedence over the hover state.
    g.setColour (active ? Theme::accentPurple : hovered ? Theme::buttonHover : Theme::buttonFill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, kButtonCorner);
    g.setColour (active ? Theme::accentPurple : Theme::border);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), kButtonCorner, 1.0f);

    g.setColour (active ? juce::Colours::white : Theme::textSecondary.get());
    g.setFont (Theme::sans (kButtonFontHeight));
    // The text gets a 4 px inset on each side, with its width clamped at zero for very narrow
    // buttons.
    g.drawText ("Chord Tones", juce::Rectangle<int> (kButtonTextInset, 0, juce::jmax (0, getWidth() - 2 * kButtonTextInset), getHeight()),
                juce::Justification::centred, true);
}

//==============================================================================
void SuggestionsComponent::showChordTonesDialog()
{
    auto content = std::make_unique<ChordTonesContent>();
    for (int pc = 0; pc < 12; ++pc)
    {
        // The filter stores sharp names, as the document keeps them; a black
        // key's caption shows both names ("C#/Db").
        const auto& name = MusicTheory::notes()[pc];
        // For a white key the flat name equals the sharp name, giving a caption like "C". For a
        // black key both names are shown, as in "C#/Db".
        const auto flat = MusicTheory::noteNameForPc (pc, true);
        auto* toggle = content->toggles.add (new juce::ToggleButton (flat == name ? name : name + "/" + flat));
        // A stored name outside the twelve (a flat spelling) ticks nothing.
        toggle->setToggleState (state.chordToneFilter.contains (name), juce::dontSendNotification);
        toggle->setColour (juce::ToggleButton::textColourId, Theme::textPrimary);
        toggle->setLookAndFeel (&content->toggleLF);
        content->addAndMakeVisible (toggle);
    }
    content->setSize (kContentWidth, kContentHeight);

    // Both pointers are SafePointers because the dialog's callback can run after the panel or the
    // content has been deleted. In that case the callback returns without writing anything.
    juce::Component::SafePointer<ChordTonesContent> toggles (content.get());
    juce::Component::SafePointer<SuggestionsComponent> panel (this);

    SorvaneDialogOverlay::showWithContent (this, "Filter by Chord Tones", std::move (content),
                                           { { "Cancel", false, false }, { "OK", true, false } },
                                           [panel, toggles] (int answer) {
                                               // The answer is the index of the pressed button in
                                               // the list above, so 1 means OK.
                                               constexpr int kOk = 1;
                                               if (answer != kOk || panel == nullptr || toggles == nullptr)
                                                   return;

                                               auto& document = panel->state;
                                               const auto ticked = toggles->tickedNames();
                                               // If nothing is ticked and no filter was set, there
                                               // is nothing to clear, so no change message is sent.
                                               if (ticked.isEmpty() && document.chordToneFilter.isEmpty())
                                                   return;

                                               // Written even when unchanged: OK always refreshes the list.
                                               document.chordToneFilter = ticked;
                                               // Listeners, including this panel's own list, learn
                                               // of the new filter through the document's change
                                               // message.
                                               document.sendChangeMessage();
                                           });
}

} // namespace sorvane
