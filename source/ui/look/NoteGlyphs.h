#pragma once

// The note-value glyphs the strip, its pop-up and the dialogs draw, and the
// tinted SVG pictures they are made from.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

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
