/*
 * Draws text with a main font and, for each character the main font lacks, with a second font.
 * create reads both fonts with FreeType for their character maps and em-to-height ratios, then
 * builds JUCE typefaces from the same data. Text is split into runs drawn by one face; widths and
 * glyph positions are computed run by run, fallback runs scaled to the main face's em size.
 * Fallback glyph numbers carry a high bit so outlines and edge tables go back to the face that
 * made them, while ascent, descent and the points factor come from the main face.
 */
#include "ui/look/FallbackTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace sorvane
{

namespace
{
// Glyph numbers are character codes (as in JUCE's FreeType typeface); this bit,
// above every Unicode code point, marks a glyph taken from the fallback.
constexpr int kFallbackGlyphBit = 1 << 30;

// What create needs from a font's data; readable stays false when FreeType cannot open it or it
// reports no height or em size.
struct FontFileFacts
{
    bool readable = false;
    std::vector<juce::juce_wchar> characters; // sorted
    float emPerHeight = 1.0f; // em size in JUCE's units (ascent + descent = 1)
};

// JUCE normalises a FreeType face by ascender - descender, so that is the
// height unit here too.
FontFileFacts readFontFile (const void* data, size_t size)
{
    FontFileFacts facts;
    if (data == nullptr || size == 0)
        return facts;

    // A FreeType library of its own for each read, freed before returning, so nothing of it
    // outlives the call.
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return facts;

    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0, &face) == 0)
    {
        const auto height = static_cast<float> (face->ascender - face->descender);
        if (height > 0.0f && face->units_per_EM > 0)
        {
            facts.readable = true;
            // Em size over ascender - descender: an em of 2048 with ascender 1900 and descender
            // -500 gives 2048 / 2400 = 0.853.
            facts.emPerHeight = static_cast<float> (face->units_per_EM) / height;

            FT_UInt index = 0;
            // Walks the character map until FreeType reports glyph index 0.
            for (auto code = FT_Get_First_Char (face, &index); index != 0; code = FT_Get_Next_Char (face, code, &index))
                facts.characters.push_back (static_cast<juce::juce_wchar> (code));
            // Sorted so faceHasCharacter can binary-search it.
            std::sort (facts.characters.begin(), facts.characters.end());
        }
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    return facts;
}
} // namespace

juce::Typeface::Ptr FallbackTypeface::create (const void* faceData, size_t faceSize,
                                              const void* fallbackData, size_t fallbackSize)
{
    auto faceFacts = readFontFile (faceData, faceSize);
    // An unreadable main face gives no typeface; an unreadable fallback only leaves the fallback
    // out.
    if (! faceFacts.readable)
        return nullptr;

    auto face = juce::Typeface::createSystemTypefaceFor (faceData, faceSize);
    if (face == nullptr)
        return nullptr;

    const auto fallbackFacts = readFontFile (fallbackData, fallbackSize);
    juce::Typeface::Ptr fallback;
    if (fallbackFacts.readable)
        fallback = juce::Typeface::createSystemTypefaceFor (fallbackData, fallbackSize);

    // Brings the fallback's em to the main face's: main 1.0 over fallback 0.853 gives 1.17,
    // enlarging fallback glyphs. Without a fallback the scale is never used.
    const auto scale = fallback != nullptr ? faceFacts.emPerHeight / fallbackFacts.emPerHeight : 1.0f;
    return new FallbackTypeface (face, std::move (faceFacts.characters), fallback, scale);
}

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr faceToUse, std::vector<juce::juce_wchar> characters,
                                    juce::Typeface::Ptr fallbackToUse, float fallbackScale)
    : juce::Typeface (faceToUse->getName(), faceToUse->getStyle()),
      face (std::move (faceToUse)),
      fallback (std::move (fallbackToUse)),
      faceCharacters (std::move (characters)),
      scale (fallbackScale)
{
}

bool FallbackTypeface::faceHasCharacter (juce::juce_wchar character) const
{
    return std::binary_search (faceCharacters.begin(), faceCharacters.end(), character);
}

juce::Typeface::Ptr FallbackTypeface::typefaceFor (juce::juce_wchar character) const
{
    // Without a fallback every character goes to the main face, even one it lacks.
    return fallback == nullptr || faceHasCharacter (character) ? face : fallback;
}

// Calls visit (run, fromFallback) for each longest run of characters drawn by
// one face, in order.
template <typename Visitor>
void FallbackTypeface::forEachRun (const juce::String& text, Visitor&& visit) const
{
    auto runStart = text.getCharPointer();
    bool runFromFallback = false;
    int runLength = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // With no fallback every character counts as the main face's, so the whole text is one
        // run.
        const bool fromFallback = fallback != nullptr && ! faceHasCharacter (*p);
        // The run is flushed when the face changes: "aXb" with only X missing from the main face
        // gives three runs.
        if (runLength > 0 && fromFallback != runFromFallback)
        {
            visit (juce::String (runStart, static_cast<size_t> (runLength)), runFromFallback);
            runStart = p;
            runLength = 0;
        }
        runFromFallback = fromFallback;
        ++runLength;
    }

    // The last run is flushed after the loop; empty text visits nothing.
    if (runLength > 0)
        visit (juce::String (runStart, static_cast<size_t> (runLength)), runFromFallback);
}

float FallbackTypeface::getAscent() const { return face->getAscent(); }
float FallbackTypeface::getDescent() const { return face->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return face->getHeightToPointsFactor(); }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;
    forEachRun (text, [&] (const juce::String& run, bool fromFallback)
    {
        width += fromFallback ? fallback->getStringWidth (run) * scale : face->getStringWidth (run);
    });
    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // xOffsets holds one entry more than glyphs: a leading 0, then each glyph's right edge.
    xOffsets.add (0.0f);
    float x = 0.0f;

    forEachRun (text, [&] (const juce::String& run, bool fromFallback)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        (fromFallback ? fallback : face)->getGlyphPositions (run, runGlyphs, runOffsets);
        const float runScale = fromFallback ? scale : 1.0f;

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            // Marks fallback glyphs so getOutlineForGlyph sends them back to the fallback.
            glyphs.add (fromFallback ? (runGlyphs[i] | kFallbackGlyphBit) : runGlyphs[i]);
            // runOffsets[i + 1] is glyph i's right edge within its run; scaled, then shifted by
            // the width of the runs before it.
            xOffsets.add (x + runOffsets[i + 1] * runScale);
        }
        x += runOffsets.getLast() * runScale;
    });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // An unmarked glyph, or any glyph when there is no fallback, goes to the main face with the
    // bit cleared.
    if ((glyphNumber & kFallbackGlyphBit) == 0 || fallback == nullptr)
        return face->getOutlineForGlyph (glyphNumber & ~kFallbackGlyphBit, path);

    if (! fallback->getOutlineForGlyph (glyphNumber & ~kFallbackGlyphBit, path))
        return false;
    // The fallback's outline is scaled to the main face's em size, matching the widths in
    // getGlyphPositions.
    path.applyTransform (juce::AffineTransform::scale (scale));
    return true;
}

// Unhinted, like JUCE's own FreeType typeface, so that both faces render alike.
juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float)
{
    juce::Path path;
    // A glyph with no outline, or an empty one, gives no edge table.
    if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
        return nullptr;

    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                path, transform);
}

} // namespace sorvane
