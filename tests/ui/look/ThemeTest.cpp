/*
 * Checks Theme's colour pairs, which resolve from the global darkMode flag when read, along with
 * the wrapping folder palette, the embedded face each font function picks per theme and style, the
 * family-name fallbacks, and the icon painters. Fonts are expected to wrap each embedded face in a
 * FallbackTypeface that takes characters the face lacks from a fallback face, scaled to the face's
 * em. The music-sign tests compare glyph outlines and rendered pixels against each face's .notdef
 * box, to show those characters never appear as missing-glyph boxes. The icon tests paint into
 * blank images and inspect opacity, colour and ink extent.
 */
#include "ui/look/FallbackTypeface.h"
#include "ui/look/Theme.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

// darkMode is global, so each test starts and ends in light mode, whatever it switched to.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }
};

// Decodes the literal as UTF-8 so that the music signs become single code points.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

juce::Typeface::Ptr rawFace (const char* data, int size)
{
    // Loads the embedded font bytes as a plain typeface with no fallback; each test compares
    // against this reference.
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

//== Colour roles ==============================================================

TEST_F (ThemeTest, ColourPairsResolveFromTheFlagAtTheMomentOfUse)
{
    // Converting to juce::Colour reads darkMode at that moment, so the light and dark values are
    // captured on either side of the switch.
    const juce::Colour light = Theme::textPrimary;
    Theme::darkMode = true;
    const juce::Colour dark = Theme::textPrimary;

    EXPECT_EQ (light.getARGB(), 0xff281c13u);
    EXPECT_EQ (dark.getARGB(), 0xfff1f0ecu);
    EXPECT_EQ ((ColourPair { 0xff000001, 0xff000002 }.get().getARGB()), 0xff000001u);
}

//== Folder colours ============================================================

TEST_F (ThemeTest, FolderColourTakesAnyIndexModuloTen)
{
    struct Case { int index; bool dark; juce::uint32 expected; };
    // Ten entries, each with a light and a dark value. The first rows pin entries 0 and 9 in both
    // themes, and the rest check that out-of-range indices land on them.
    const Case cases[] = {
        { 0, false, 0xffd45c36 }, { 0, true, 0xfff77c56 },
        { 9, false, 0xff8e8479 }, { 9, true, 0xffada397 },
        { 10, true, 0xfff77c56 },  // wraps to entry 0
        { -1, true, 0xffada397 },  // negative remainder plus 10: entry 9
        { -10, false, 0xffd45c36 }, // entry 0
        { 23, false, 0xff429c5a },  // entry 3
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + (c.dark ? " dark" : " light"));
        Theme::darkMode = c.dark;
        EXPECT_EQ (Theme::folderColour (c.index).getARGB(), c.expected);
    }
}

//== Faces =====================================================================

enum class FontFunction { sans, mono, serif };

// Maps the enum to Theme's font functions. serif takes a single flag in place of a style, so any
// non-plain style turns it on.
juce::Font fontOf (FontFunction function, float height, int style)
{
    switch (function)
    {
        case FontFunction::sans: return Theme::sans (height, style);
        case FontFunction::mono: return Theme::mono (height, style);
        case FontFunction::serif: return Theme::serif (height, style != juce::Font::plain);
    }
    return {};
}

// One expected face: the theme, the font function with its style, and the embedded bytes the face
// must be loaded from.
struct FaceCase
{
    const char* label;
    bool dark;
    FontFunction function;
    int style;
    const char* data; // the embedded file the face must come from
    int size;
};

// Every face of both themes, with the file each must be made from.
const FaceCase kFaceCases[] = {
    { "dark sans plain", true, FontFunction::sans, juce::Font::plain, BinaryData::IBMPlexSansRegular_ttf, BinaryData::IBMPlexSansRegular_ttfSize },
    { "dark sans bold", true, FontFunction::sans, juce::Font::bold, BinaryData::IBMPlexSansMedium_ttf, BinaryData::IBMPlexSansMedium_ttfSize },
    { "dark sans italic", true, FontFunction::sans, juce::Font::italic, BinaryData::IBMPlexSansMedium_ttf, BinaryData::IBMPlexSansMedium_ttfSize },
    { "light sans plain", false, FontFunction::sans, juce::Font::plain, BinaryData::GeistRegular_ttf, BinaryData::GeistRegular_ttfSize },
    { "light sans bold", false, FontFunction::sans, juce::Font::bold, BinaryData::GeistMedium_ttf, BinaryData::GeistMedium_ttfSize },
    { "light sans italic", false, FontFunction::sans, juce::Font::italic, BinaryData::GeistMedium_ttf, BinaryData::GeistMedium_ttfSize },
    { "dark mono plain", true, FontFunction::mono, juce::Font::plain, BinaryData::IBMPlexMonoRegular_ttf, BinaryData::IBMPlexMonoRegular_ttfSize },
    { "dark mono bold", true, FontFunction::mono, juce::Font::bold, BinaryData::IBMPlexMonoMedium_ttf, BinaryData::IBMPlexMonoMedium_ttfSize },
    { "light mono plain", false, FontFunction::mono, juce::Font::plain, BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize },
    { "light mono bold", false, FontFunction::mono, juce::Font::bold, BinaryData::JetBrainsMonoMedium_ttf, BinaryData::JetBrainsMonoMedium_ttfSize },
    { "dark serif", true, FontFunction::serif, juce::Font::plain, BinaryData::SpaceGroteskMedium_ttf, BinaryData::SpaceGroteskMedium_ttfSize },
    { "dark serif flag", true, FontFunction::serif, juce::Font::bold, BinaryData::SpaceGroteskMedium_ttf, BinaryData::SpaceGroteskMedium_ttfSize },
    { "light serif", false, FontFunction::serif, juce::Font::plain, BinaryData::InstrumentSerifItalic_ttf, BinaryData::InstrumentSerifItalic_ttfSize },
};

TEST_F (ThemeTest, EachFontFunctionPicksTheFaceOfTheThemeAndStyle)
{
    for (const auto& c : kFaceCases)
    {
        SCOPED_TRACE (c.label);
        Theme::darkMode = c.dark;
        const auto font = fontOf (c.function, 14.0f, c.style);
        // Loaded fresh from the same bytes, this is a separate object, so name and style are
        // compared rather than pointers.
        const auto expected = rawFace (c.data, c.size);

        ASSERT_NE (font.getTypefacePtr(), nullptr);
        // Each font's typeface must be the fallback wrapper, not the raw face.
        EXPECT_NE (dynamic_cast<FallbackTypeface*> (font.getTypefacePtr().get()), nullptr);
        EXPECT_EQ (font.getTypefacePtr()->getName(), expected->getName());
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), expected->getStyle());
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f); // a height in pixels, not points
        // No style on top of the face: only the face's own.
        EXPECT_EQ (font.getStyleFlags(), juce::Font (expected).getStyleFlags());
        // Bold rows map to the Medium file instead of setting the bold flag, so no synthetic
        // emboldening is layered on.
        EXPECT_FALSE (font.isBold());
    }
}

TEST_F (ThemeTest, AFaceIsCreatedOnceAndSharedByEveryFont)
{
    // Heights differ but the typeface pointer is the same: one face object serves every size.
    EXPECT_EQ (Theme::sans (12.0f).getTypefacePtr(), Theme::sans (30.0f).getTypefacePtr());
    EXPECT_EQ (Theme::typeface (Theme::Face::sansRegular), Theme::sans (12.0f).getTypefacePtr());
    // Bold picks a different face, and so a different shared object.
    EXPECT_NE (Theme::sans (12.0f).getTypefacePtr(), Theme::sans (12.0f, juce::Font::bold).getTypefacePtr());
}

TEST_F (ThemeTest, AMissingFaceFallsBackToTheFamilyWithTheStyle)
{
    struct Case { const char* family; int style; bool bold; bool italic; };
    const Case cases[] = {
        { "IBM Plex Sans", juce::Font::plain, false, false },
        { "IBM Plex Mono", juce::Font::bold, true, false },
        { "Georgia", juce::Font::italic, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        // A null face makes fontFrom fall back to the named family, carrying the style as font
        // flags.
        const auto font = Theme::fontFrom (nullptr, 17.0f, c.family, c.style);
        EXPECT_EQ (font.getTypefaceName(), c.family);
        EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_EQ (font.isItalic(), c.italic);
    }

    const auto face = Theme::typeface (Theme::Face::ibmPlexSansMedium);
    // When a face is given, the family name and the bold style are both ignored, and the font uses
    // that face as it is.
    const auto withFace = Theme::fontFrom (face, 17.0f, "ignored", juce::Font::bold);
    EXPECT_EQ (withFace.getTypefacePtr(), face);
    EXPECT_FALSE (withFace.isBold());
}

TEST_F (ThemeTest, FallbackFamilyNamesFollowWhatIsInstalled)
{
    // The expected names depend on the fonts installed where the test runs, so they are computed
    // from the same list instead of being fixed.
    const auto installed = juce::Font::findAllTypefaceNames();
    // Without its preferred family the sans name is empty, while serif and mono fall back to other
    // families.
    EXPECT_EQ (Theme::sansFontName(), installed.contains ("Geist") ? "Geist" : "");
    EXPECT_EQ (Theme::serifFontName(), installed.contains ("Instrument Serif") ? "Instrument Serif" : "Georgia");
    EXPECT_EQ (Theme::monoFontName(), installed.contains ("JetBrains Mono") ? juce::String ("JetBrains Mono")
                                                                              : juce::Font::getDefaultMonospacedFontName());
}

//== Music signs ===============================================================

// A code point no font maps: FreeType draws the face's .notdef glyph for it.
constexpr juce::juce_wchar kUnmapped = 0x10fffd;

juce::Path outlineOf (juce::Typeface& typeface, juce::juce_wchar character)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);
    juce::Path path;
    if (glyphs.size() == 1)
        typeface.getOutlineForGlyph (glyphs[0], path);
    return path;
}

juce::Image render (const juce::Font& font, const juce::String& text)
{
    // A 160 × 60 transparent image with the text in black from x 10 on a baseline at y 45, leaving
    // room for a 24-pixel glyph.
    juce::Image image (juce::Image::ARGB, 160, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawSingleLineText (text, 10, 45);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Expects images of equal size, as render always makes, and stops at the first differing
    // pixel.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool hasInk (const juce::Image& image)
{
    // Returns true as soon as any pixel has non-zero alpha.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}

TEST_F (ThemeTest, MusicSignsAreDrawnInEveryFaceOfBothThemesWithoutMissingGlyphBoxes)
{
    // Each string mixes characters a face may lack (flat, sharp, superscript plus, note) with ones
    // it has, so both the face and the fallback path are exercised.
    const char* const texts[] = { "♭9", "♯11", "It⁺⁶", "→", "½", "♪" };
    const auto dejaVuSans = rawFace (BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize);
    const auto dejaVuMono = rawFace (BinaryData::DejaVuSansMono_ttf, BinaryData::DejaVuSansMono_ttfSize);
    const auto dejaVuSerif = rawFace (BinaryData::DejaVuSerifItalic_ttf, BinaryData::DejaVuSerifItalic_ttfSize);
    // These are the .notdef outlines of the three fallback faces, so a character drawn as a
    // fallback's own missing box is caught too.
    const auto fallbackBoxes = { outlineOf (*dejaVuSans, kUnmapped).toString(),
                                 outlineOf (*dejaVuMono, kUnmapped).toString(),
                                 outlineOf (*dejaVuSerif, kUnmapped).toString() };

    for (const auto& c : kFaceCases)
    {
        Theme::darkMode = c.dark;
        const auto font = fontOf (c.function, 24.0f, c.style);
        auto* wrapped = dynamic_cast<FallbackTypeface*> (font.getTypefacePtr().get());
        ASSERT_NE (wrapped, nullptr) << c.label;

        const auto raw = rawFace (c.data, c.size);
        const auto faceBox = outlineOf (*raw, kUnmapped);
        // The same box rendered to pixels, for the image comparison below.
        const auto faceBoxImage = render (juce::Font (raw).withHeight (24.0f), juce::String::charToString (kUnmapped));
        // An empty box would make the inequality checks below pass for any outline.
        ASSERT_FALSE (faceBox.isEmpty()) << c.label;
        // The check can see a box: every face on its own draws ♪ as one.
        EXPECT_EQ (outlineOf (*raw, utf8 ("♪")[0]).toString(), faceBox.toString()) << c.label;

        for (const auto* text : texts)
        {
            // Iterating a juce::String yields whole code points, so each sign is tested as one
            // character.
            for (const auto character : utf8 (text))
            {
                SCOPED_TRACE (juce::String (c.label) + " " + juce::String::charToString (character));
                // typefaceFor returns whichever face, primary or fallback, the wrapper draws this
                // character with.
                const auto drawer = wrapped->typefaceFor (character);
                const auto outline = outlineOf (*drawer, character);

                EXPECT_FALSE (outline.isEmpty());
                EXPECT_NE (outline.toString(), faceBox.toString());
                for (const auto& box : fallbackBoxes)
                    EXPECT_NE (outline.toString(), box);

                // Rendering through the wrapped font checks the full drawing path, not just the
                // chosen face's outline.
                const auto image = render (font, juce::String::charToString (character));
                EXPECT_TRUE (hasInk (image));
                EXPECT_FALSE (sameImage (image, faceBoxImage));
            }
        }
    }
}

TEST_F (ThemeTest, CharactersTheFaceHasStayInTheFace)
{
    Theme::darkMode = true;
    auto* plex = dynamic_cast<FallbackTypeface*> (Theme::sans (14.0f).getTypefacePtr().get());
    ASSERT_NE (plex, nullptr);

    struct Case { const char* text; bool inFace; };
    const Case cases[] = { { "I", true }, { "9", true }, { "→", true }, { "½", true },
                           { "♭", false }, { "♯", false }, { "⁺", false }, { "♪", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // For the dark sans face, digits, the arrow and ½ are in the face itself, while the music
        // signs and the superscript plus are not and go to the fallback.
        EXPECT_EQ (plex->faceHasCharacter (utf8 (c.text)[0]), c.inFace);
    }
}

TEST_F (ThemeTest, WidthsComeFromTheFaceThatDrawsEachGlyph)
{
    Theme::darkMode = true;
    const auto font = Theme::sans (20.0f);
    auto* wrapped = dynamic_cast<FallbackTypeface*> (font.getTypefacePtr().get());
    ASSERT_NE (wrapped, nullptr);

    const auto plex = juce::Font (rawFace (BinaryData::IBMPlexSansRegular_ttf, BinaryData::IBMPlexSansRegular_ttfSize)).withHeight (20.0f);
    const auto dejaVu = juce::Font (rawFace (BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize)).withHeight (20.0f);
    const auto flat = utf8 ("♭");

    // Characters the face has measure exactly as they do in the raw face.
    EXPECT_NEAR (font.getStringWidthFloat ("It"), plex.getStringWidthFloat ("It"), 1.0e-3f);
    // A fallback glyph's advance is the raw fallback width scaled by fallbackScale.
    EXPECT_NEAR (font.getStringWidthFloat (flat), dejaVu.getStringWidthFloat (flat) * wrapped->fallbackScale(), 1.0e-3f);
    // Mixed text sums the two parts: the scaled fallback width for the flat plus the face's width
    // for VII.
    EXPECT_NEAR (font.getStringWidthFloat (flat + "VII"),
                 dejaVu.getStringWidthFloat (flat) * wrapped->fallbackScale() + plex.getStringWidthFloat ("VII"), 1.0e-3f);

    // The glyph positions add up to the same width.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, flat + "VII", 0.0f, 0.0f);
    // The right edge of the laid-out glyphs must equal the measured string width, so layout and
    // measurement agree.
    EXPECT_NEAR (glyphs.getBoundingBox (0, -1, false).getRight(), font.getStringWidthFloat (flat + "VII"), 1.0e-3f);
}

TEST_F (ThemeTest, FallbackGlyphsShareTheFacesEmSize)
{
    // Both faces draw "1" at nearly one size once the fallback is scaled: the
    // figures of text faces are within a few per cent of each other per em.
    Theme::darkMode = true;
    auto* wrapped = dynamic_cast<FallbackTypeface*> (Theme::sans (100.0f).getTypefacePtr().get());
    ASSERT_NE (wrapped, nullptr);
    const auto dejaVu = rawFace (BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize);

    // outlineOf works on the typefaces directly, so both heights are in the typefaces' own units,
    // and only their ratio is compared.
    const auto faceDigit = outlineOf (*wrapped, '1').getBounds().getHeight();
    const auto fallbackDigit = outlineOf (*dejaVu, '1').getBounds().getHeight() * wrapped->fallbackScale();
    // A 10 per cent tolerance: for example, a scaled fallback digit of 0.75 against a face digit
    // of 0.72 gives about 1.04, which passes.
    EXPECT_NEAR (fallbackDigit / faceDigit, 1.0f, 0.1f);
}

TEST_F (ThemeTest, AFaceThatCannotBeReadGivesNoTypeface)
{
    const char garbage[] = "not a font";
    // A face that cannot be read yields nullptr, even when the fallback is valid.
    EXPECT_EQ (FallbackTypeface::create (garbage, sizeof (garbage), BinaryData::DejaVuSans_ttf,
                                         static_cast<size_t> (BinaryData::DejaVuSans_ttfSize)), nullptr);

    // Without a readable fallback every character comes from the face.
    const auto alone = FallbackTypeface::create (BinaryData::GeistRegular_ttf, static_cast<size_t> (BinaryData::GeistRegular_ttfSize),
                                                 garbage, sizeof (garbage));
    ASSERT_NE (alone, nullptr);
    auto* wrapped = dynamic_cast<FallbackTypeface*> (alone.get());
    // With the fallback unreadable, the note and a plain letter resolve to the same typeface,
    // which is the face itself.
    EXPECT_EQ (wrapped->typefaceFor (utf8 ("♪")[0]), wrapped->typefaceFor ('A'));
}

} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{

//== Icon painters =============================================================

struct InkExtent
{
    // A value of -1 means no ink was found; a blank image leaves all four fields at -1.
    int left = -1, right = -1, top = -1, bottom = -1;
};

InkExtent inkOf (const juce::Image& image)
{
    InkExtent ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                // left keeps the smallest column seen and right the largest. top is set once, on
                // the first inked row, and bottom ends as the last inked row, since rows are
                // scanned top-down.
                ink.left = ink.left < 0 ? x : juce::jmin (ink.left, x);
                ink.right = juce::jmax (ink.right, x);
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
            }
    return ink;
}

TEST_F (ThemeTest, EveryIconDrawsWhollyInTheRequestedColour)
{
    using Painter = void (*) (juce::Graphics&, juce::Rectangle<float>, juce::Colour);
    struct Case { const char* label; Painter paint; };
    const Case cases[] = {
        { "play", Theme::paintPlayTriangle }, { "tie", Theme::paintTieMark },
        { "cog", Theme::paintCogIcon }, { "trash", Theme::paintTrashIcon },
    };
    // Each painter runs in more than one colour, so a painter ignoring the colour argument would
    // fail.
    const juce::Colour colours[] = { juce::Colour (0xff3366cc), juce::Colour (0xffe86552), juce::Colour (0xff3366cc) };

    for (const auto& c : cases)
        for (const auto colour : colours)
        {
            SCOPED_TRACE (juce::String (c.label) + " " + colour.toDisplayString (true));
            juce::Image image (juce::Image::ARGB, 64, 64, true);
            {
                juce::Graphics g (image);
                c.paint (g, { 0, 0, 64, 64 }, colour);
            }
            int opaque = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    // Only fully opaque pixels are checked, because partly covered edge pixels
                    // come back un-premultiplied and their channels can drift.
                    if (pixel.getAlpha() == 255)
                    {
                        ++opaque;
                        // Overlapping anti-aliased edges may round a channel by one.
                        ASSERT_NEAR (pixel.getRed(), colour.getRed(), 1) << x << "," << y;
                        ASSERT_NEAR (pixel.getGreen(), colour.getGreen(), 1) << x << "," << y;
                        ASSERT_NEAR (pixel.getBlue(), colour.getBlue(), 1) << x << "," << y;
                    }
                }
            // More than 20 opaque pixels ensures the icon drew something solid, rather than the
            // colour check passing on an empty image.
            EXPECT_GT (opaque, 20);
        }
}

TEST_F (ThemeTest, PlayTriangleFillsTheHeightOfAWideAreaCentredAcross)
{
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        Theme::paintPlayTriangle (g, { 0, 0, 200, 100 }, juce::Colours::red);
    }
    // The ink (480 x 450 units) scales to 106.7 x 100, from x 46.7 to 153.3.
    const auto ink = inkOf (image);
    EXPECT_EQ (ink.top, 0);
    EXPECT_EQ (ink.bottom, 99);
    EXPECT_EQ (ink.left, 46);
    EXPECT_NEAR (ink.right, 152, 1); // the apex covers almost nothing of its pixel
    // (48, 2) sits just inside the left edge near the top, and (140, 50) lies on the middle row
    // right of centre; both pixels are fully covered.
    EXPECT_EQ (image.getPixelAt (48, 2), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (140, 50), juce::Colours::red);
}

TEST_F (ThemeTest, CogHasAHollowHub)
{
    juce::Image image (juce::Image::ARGB, 66, 66, true);
    {
        juce::Graphics g (image);
        Theme::paintCogIcon (g, { 0, 0, 66, 66 }, juce::Colours::black);
    }
    // (33, 33) is the centre of the 66 × 66 icon, inside the hub's hole, so it must stay
    // transparent.
    EXPECT_EQ (image.getPixelAt (33, 33).getAlpha(), 0);
}

} // namespace
} // namespace sorvane
