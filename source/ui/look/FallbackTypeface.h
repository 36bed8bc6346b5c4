#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace sorvane
{

/** A typeface that takes each character from its face when the face has it and
    from a fallback face otherwise. JUCE 7 on Linux has no per-glyph font
    fallback, so a face without ♯ ♭ ⁺ ♪ draws them as its missing-glyph box;
    wrapped with DejaVu, every music sign is drawn.

    Fallback glyphs are scaled so that both faces share one em size, and each
    glyph's advance comes from the face that draws it. Kerning applies between
    neighbours drawn by the same face. Ascent, descent, name and style are the
    face's. Message thread only, like all text drawing. */
class FallbackTypeface final : public juce::Typeface
{
public:
    /** Reads both font files (copied; the data need not outlive the call).
        Returns null when the face cannot be read. When only the fallback cannot
        be read, every character comes from the face. */
    static juce::Typeface::Ptr create (const void* faceData, size_t faceSize,
                                       const void* fallbackData, size_t fallbackSize);

    /** True when the face itself maps `character` (so it is not taken from the
        fallback). */
    bool faceHasCharacter (juce::juce_wchar character) const;

    /** The typeface that draws `character`: the face or the fallback. */
    juce::Typeface::Ptr typefaceFor (juce::juce_wchar character) const;

    /** The size of the fallback's glyphs relative to their own normalised
        height, chosen so both faces share one em (1 when there is none). */
    float fallbackScale() const noexcept { return scale; }

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

private:
    FallbackTypeface (juce::Typeface::Ptr face, std::vector<juce::juce_wchar> faceCharacters,
                      juce::Typeface::Ptr fallback, float fallbackScale);

    template <typename Visitor>
    void forEachRun (const juce::String& text, Visitor&& visit) const;

    juce::Typeface::Ptr face, fallback;
    std::vector<juce::juce_wchar> faceCharacters; // sorted
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};

} // namespace sorvane
