/*
 * Builds the dialog content that switches two voicing options on the shared document and picks how
 * far below the bass is doubled. The constructor fills the octave box from the document's
 * dupBassOct. It wires the box's onChange to write the choice back and post a change message.
 * paint draws both check rows from the document's flags on every call. mouseUp flips a flag when a
 * click lands in a row's hit area, posts the change, keeps the box's enabled state in step and
 * repaints. The flags live only in the document; nothing here keeps its own copy of them.
 */
#include "ui/toolbar/VoicingOptionsContent.h"

#include "ui/pattern/CreatePatternContent.h"
#include "ui/controls/ImportDialogControls.h"
#include "ui/look/Theme.h"

namespace sorvane
{
namespace
{
constexpr int kOneOctaveId = 1, kTwoOctavesId = 2;
// The box's fixed place; paint also starts the word "octave" from its right edge, at 128 + 64 + 8
// = 200, so moving the box moves the word with it.
const juce::Rectangle<int> kBoxBounds { 128, 40, 64, 24 };

constexpr int kRowHeight = 28;
constexpr int kCheckTopInRow = 6; // the 16-pixel box centred in the row
constexpr int kLabelX = 24;

constexpr int kOctaveWordGap = 8, kOctaveWordWidth = 80;
constexpr float kOctaveWordFontHeight = 15.0f;
constexpr juce::uint8 kDimmedAlpha = 0x80; // the word "octave" while the box is disabled
} // namespace

VoicingOptionsContent::VoicingOptionsContent (AppState& documentState) : state (documentState)
{
    bassOctaveBox.addItem ("-1", kOneOctaveId);
    bassOctaveBox.addItem ("-2", kTwoOctavesId);
    // A stored value below 2, including 0 or a negative one, shows as "-1", and 2 or more shows as
    // "-2", so the box never opens with nothing selected.
    bassOctaveBox.setSelectedId (state.dupBassOct < 2 ? kOneOctaveId : kTwoOctavesId, juce::dontSendNotification);

    bassOctaveBox.setColour (juce::ComboBox::backgroundColourId, Theme::buttonFill);
    bassOctaveBox.setColour (juce::ComboBox::outlineColourId, Theme::textSecondary);
    bassOctaveBox.setColour (juce::ComboBox::arrowColourId, Theme::textSecondary);
    bassOctaveBox.setColour (juce::ComboBox::textColourId, Theme::textPrimary);
    bassOctaveBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    bassOctaveBox.onChange = [this]
    {
        // An id of 0 (nothing selected) also reads as one octave here.
        const int octaves = bassOctaveBox.getSelectedId() < kTwoOctavesId ? 1 : 2;
        // Re-picking the item already in force neither writes nor posts.
        if (octaves == state.dupBassOct)
            return;
        state.dupBassOct = octaves;
        state.sendChangeMessage();
    };

    // The box starts enabled only while doubling is on; after that, mouseUp keeps it in step.
    bassOctaveBox.setEnabled (state.dupBass);
    addAndMakeVisible (bassOctaveBox);
    setSize (kWidth, kHeight);
}

VoicingOptionsContent::~VoicingOptionsContent() = default;

void VoicingOptionsContent::resized()
{
    bassOctaveBox.setBounds (kBoxBounds);
}

//== Painting ==================================================================

void VoicingOptionsContent::drawCheckRow (juce::Graphics& g, int y, bool ticked, const juce::String& text)
{
    // The box sits kCheckTopInRow below the row's top: for the bass row at 38 its top is 44.
    CreatePatternContent::drawCheckBox (g, { 0.0f, static_cast<float> (y + kCheckTopInRow) }, ticked);
    importDialog::paintRowLabel (g, text, { kLabelX, y, getWidth() - kLabelX, kRowHeight });
}

void VoicingOptionsContent::paint (juce::Graphics& g)
{
    drawCheckRow (g, kEqualVoicesRowY, state.equalVoices, kEqualVoicesText);
    drawCheckRow (g, kDoubleBassRowY, state.dupBass, kDoubleBassText);

    // The unit after the box, faded with it while the bass is not doubled.
    const auto secondary = Theme::textSecondary.get();
    g.setColour (state.dupBass ? secondary : secondary.withAlpha (kDimmedAlpha));
    g.setFont (Theme::sans (kOctaveWordFontHeight, juce::Font::bold));
    g.drawText ("octave", kBoxBounds.getRight() + kOctaveWordGap, kDoubleBassRowY, kOctaveWordWidth, kRowHeight,
                juce::Justification::centredLeft, true);
}

//== Mouse =====================================================================

void VoicingOptionsContent::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool overRow = equalVoicesArea().contains (p) || doubleBassArea().contains (p);
    setMouseCursor (overRow ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void VoicingOptionsContent::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (equalVoicesArea().contains (p))
    {
        state.equalVoices = ! state.equalVoices;
        state.sendChangeMessage();
        repaint();
    }
    else if (doubleBassArea().contains (p))
    {
        // The hit area is only 120 wide and ends before the box at x = 128, so a click on the box
        // never toggles doubling.
        state.dupBass = ! state.dupBass;
        state.sendChangeMessage();
        bassOctaveBox.setEnabled (state.dupBass);
        repaint();
    }
}

} // namespace sorvane
