#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace sorvane
{

/** The duration above a card: a note glyph for the chord's length in beats
    and, beside it, the chord's melody annotation. A click opens the
    note-value pop-up for its chord (the strip's launcher). */
class NoteValueIndicator : public juce::Component
{
public:
    NoteValueIndicator();
    ~NoteValueIndicator() override;

    /** The pop-up launcher of the indicator's chord: its beats, and the
        indicator as the anchor. */
    std::function<void (float beats, juce::Component* anchor)> onClick;
    float beats = 4.0f;
    juce::String text; // the melody annotation: a note name, or empty

    bool isHovered() const noexcept { return hovered; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteValueIndicator)
};

/** The list of eight note values from double whole to eighth, shown in a
    call-out box; a choice calls onChoose and closes the box. */
class NoteValuePopup : public juce::Component
{
public:
    struct Row
    {
        float beats;
        const char* name;
        const char* valueText; // UTF-8
    };

    static constexpr int kWidth = 170;
    static constexpr int kHeight = 336;
    static constexpr int kRowTop = 8;     // the first row's band starts here
    static constexpr int kRowHeight = 40;
    static const std::array<Row, 8> kRows;

    explicit NoteValuePopup (float selectedBeats);
    ~NoteValuePopup() override;

    std::function<void (float beats)> onChoose;

    float getSelectedBeats() const noexcept { return selectedBeats; }
    int getHoverRow() const noexcept { return hoverRow; }
    /** The row whose band holds `y`, or -1. */
    static int rowAt (int y);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    float selectedBeats;
    int hoverRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteValuePopup)
};

//==============================================================================
// Note glyphs

/** Beat values are equal when they differ by at most the smallest normal
    float or by at most the larger magnitude times the float epsilon; when
    either is not finite, only when exactly equal. */
bool beatsApproximatelyEqual (float a, float b) noexcept;

/** The embedded glyph for a note value, and how it is placed. */
struct NoteGlyph
{
    int resource;        // index into the glyph resources, 0..7
    bool centred;        // values without a stem: centred, scaled by factor
    float factor;        // centred glyphs: head size multiple
    float anchorX, anchorY; // stemmed glyphs: the middle of the note head, as fractions of the bounds
};

/** The glyph drawn for `beats`: the first of double whole (8), dotted whole
    (6), whole (4 or more), dotted half (3), half (2 or more), dotted quarter
    (1.5), quarter (1 or more), else eighth. */
NoteGlyph noteGlyphFor (float beats);

/** The glyph for `beats` in `colour` with its note head at (x, y). Glyphs
    are parsed once per resource and colour and kept for the process. The
    second colour has no effect. */
void drawNoteSymbol (juce::Graphics& g, float x, float y, float beats, juce::Colour colour, juce::Colour,
                     float headWidth, float headHeight, float stemLength);

/** Re-colours black SVG text: "#000000" and stroke="#000" become `colour`,
    and every fill-rule="evenodd" shape gets an explicit fill of `colour`. */
juce::String tintSvgBlack (juce::String svg, juce::Colour colour);

/** The black SVG text `svg` (`size` bytes) tinted by tintSvgBlack and
    parsed, made once per text and colour and kept for the process (until
    JUCE shuts down); null when it does not parse. Message thread only. */
const juce::Drawable* tintedSvgDrawable (const char* svg, int size, juce::Colour colour);

/** How many tinted drawables are cached, glyphs and others (for tests). */
size_t noteGlyphCacheSize();

} // namespace sorvane
