/*
 * Builds the content of the Confirm Pattern dialog. warningsFor turns a captured pattern and its
 * reference chord into up to two warning texts, and the constructor sizes the component from how
 * many of them are non-empty. paint stacks the preview button, the warnings, the Strict Mode row
 * and a hint at fixed offsets. A click on the preview button reports through onPreviewToggled,
 * while Strict Mode only flips a local flag. While previewing, a 50 ms timer polls isPreviewing
 * and returns the button to play once it reports false.
 */
#include "ui/pattern/ConfirmPatternContent.h"

#include "ui/pattern/CreatePatternContent.h"
#include "ui/controls/ImportDialogControls.h"
#include "ui/look/Theme.h"

#include "engine/playback/PlaybackEngine.h"

#include <set>

namespace sorvane
{
namespace
{
constexpr juce::uint32 kExclusionColour = 0xffc0392b;       // both themes
constexpr ColourPair kUnplayedColour { 0xff5aaff5, 0xff5194d5 };

constexpr int kWarningsTop = 52;
constexpr int kStrictRowHeight = 28;
constexpr int kStrictCheckTop = 6;
constexpr int kRowLabelX = 24;
constexpr int kPreviewLabelX = 52;
constexpr int kHintHeight = 40;
constexpr int kWarningMaxLines = 2;
constexpr int kHintMaxLines = 3;
constexpr float kLabelFontHeight = 15.0f;
constexpr float kWarningFontHeight = 18.0f;

// Wraps negative notes into 0..11: -1 gives ((-1 % 12) + 12) % 12 = 11.
int pitchClassOf (int note) { return ((note % 12) + 12) % 12; }
} // namespace

ConfirmPatternContent::Warnings ConfirmPatternContent::warningsFor (const CapturedPattern& pattern,
                                                                    const std::optional<Chord>& referenceChord,
                                                                    bool openVoicing)
{
    const auto name = referenceChord.has_value() ? referenceChord->display : juce::String();

    Warnings w;
    // The exclusion warning depends only on the count the capture recorded, not on the chord.
    if (pattern.excludedNoteCount > 0)
        w.exclusion = "Some notes excluded. Pattern must contain only notes from " + name + ".";

    // Compares pitch classes, so a chord tone counts as played in any octave; for example, C4 (60)
    // covers C3 (48).
    if (referenceChord.has_value() && ! pattern.notes.empty())
    {
        std::set<int> played;
        for (const auto& n : pattern.notes)
            played.insert (pitchClassOf (n.midi));

        // The first chord tone never played sets the message and ends the scan, so one message
        // stands for any number of missing tones.
        for (const int note : PlaybackEngine::chordToMidiNotes (*referenceChord, openVoicing))
            if (played.count (pitchClassOf (note)) == 0)
            {
                w.unplayed = "Some notes from " + name + " were not played.";
                break;
            }
    }
    return w;
}

ConfirmPatternContent::ConfirmPatternContent (Warnings warnings, bool strict)
    : exclusionWarning (std::move (warnings.exclusion)),
      unplayedWarning (std::move (warnings.unplayed)),
      strictMode (strict)
{
    // Example: with both warnings the content is 412 x (132 + 2*32) = 196.
    setSize (kWidth, kBaseHeight + kWarningHeight * warningCount());
}

ConfirmPatternContent::~ConfirmPatternContent()
{
    // Stops the poll before the rest of the object is destroyed.
    stopTimer();
}

int ConfirmPatternContent::warningCount() const noexcept
{
    return (exclusionWarning.isNotEmpty() ? 1 : 0) + (unplayedWarning.isNotEmpty() ? 1 : 0);
}

// The strict row moves down 32 px per warning: 52 with none, 84 with one, 116 with two.
int ConfirmPatternContent::strictRowY() const noexcept { return kWarningsTop + kWarningHeight * warningCount(); }

void ConfirmPatternContent::setPreviewing (bool on)
{
    previewing = on;
    if (on)
        startTimer (kPollMs);
    else
        stopTimer();
    repaint();
}

void ConfirmPatternContent::timerCallback()
{
    // Without an isPreviewing callback the first tick returns the button to play.
    if (isPreviewing && isPreviewing())
        return;
    setPreviewing (false);
}

bool ConfirmPatternContent::overPreviewButton (juce::Point<int> p) const { return previewButtonArea().contains (p); }

bool ConfirmPatternContent::overStrictRow (juce::Point<int> p) const
{
    // The row is clickable across the full width and 28 px down from strictRowY.
    return p.x >= 0 && p.x < getWidth() && p.y >= strictRowY() && p.y < strictRowY() + kStrictRowHeight;
}

void ConfirmPatternContent::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    setMouseCursor (overPreviewButton (p) || overStrictRow (p) ? juce::MouseCursor::PointingHandCursor
                                                               : juce::MouseCursor::NormalCursor);
}

void ConfirmPatternContent::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (overPreviewButton (p))
    {
        // The owner hears the new state first; the button then follows it whatever the callback
        // did.
        const bool wanted = ! previewing;
        if (onPreviewToggled)
            onPreviewToggled (wanted);
        setPreviewing (wanted);
    }
    else if (overStrictRow (p))
    {
        strictMode = ! strictMode;
        repaint();
    }
}

void ConfirmPatternContent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    // The preview button and its label.
    g.setColour (Theme::accentGreen);
    g.fillEllipse (previewButtonArea().toFloat());
    g.setColour (Theme::textOnAccent);
    if (previewing)
    {
        // The two pause bars and the play triangle are drawn in fixed coordinates inside the 40x40
        // circle at the origin.
        g.fillRect (14, 14, 4, 12);
        g.fillRect (22, 14, 4, 12);
    }
    else
    {
        juce::Path triangle;
        triangle.addTriangle (16.0f, 12.0f, 16.0f, 28.0f, 28.0f, 20.0f);
        g.fillPath (triangle);
    }
    importDialog::paintRowLabel (g, previewing ? "Stop preview" : "Preview pattern",
                                 { kPreviewLabelX, 0, w - kPreviewLabelX, previewButtonArea().getHeight() });

    // The warnings, the first one on top.
    int y = kWarningsTop;
    g.setFont (Theme::sans (kWarningFontHeight, juce::Font::bold));
    if (exclusionWarning.isNotEmpty())
    {
        g.setColour (juce::Colour (kExclusionColour));
        g.drawFittedText (exclusionWarning, 0, y, w, kWarningHeight, juce::Justification::topLeft, kWarningMaxLines);
        y += kWarningHeight;
    }
    // y advances only after a drawn exclusion warning, so an unplayed warning on its own takes the
    // first slot.
    if (unplayedWarning.isNotEmpty())
    {
        g.setColour (kUnplayedColour);
        g.drawFittedText (unplayedWarning, 0, y, w, kWarningHeight, juce::Justification::topLeft, kWarningMaxLines);
    }

    // Strict Mode.
    const int rowY = strictRowY();
    // Uses the same check box as the toggle rows of CreatePatternContent.
    CreatePatternContent::drawCheckBox (g, { 0.0f, static_cast<float> (rowY + kStrictCheckTop) }, strictMode);
    importDialog::paintRowLabel (g, "Strict Mode: use only played voices",
                                 { kRowLabelX, rowY, w - kRowLabelX, kStrictRowHeight });

    g.setFont (Theme::sans (kLabelFontHeight));
    // The hint is pinned to the bottom 40 px, which moves down as warnings add height.
    g.drawFittedText ("Preview your pattern, then Confirm to save.", 0, h - kHintHeight, w, kHintHeight,
                      juce::Justification::centredLeft, kHintMaxLines);
}

} // namespace sorvane
