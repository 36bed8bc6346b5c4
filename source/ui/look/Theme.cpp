/*
 * Implements the static parts of Theme: embedded fonts, fallback family names, the folder palette
 * and the icon painters. Each face is built on first request from its embedded font plus a DejaVu
 * fallback, then cached in a process-wide Typefaces array. The cached result is reused even when
 * it is null. sans, mono and serif pick a face from darkMode and the style. Only when that face is
 * null do they fall back to an installed family, whose name is looked up once and cached beside
 * the faces. The icons are SVG texts held in a shared Icons object and drawn tinted in the
 * caller's colour.
 */
#include "ui/look/Theme.h"

#include "ui/look/FallbackTypeface.h"
#include "ui/look/ProcessWide.h"
#include "ui/look/TintedIcon.h"

#include <BinaryData.h>

#include <array>
#include <optional>

namespace sorvane
{

namespace
{
//== Icons: black SVG texts, re-tinted when drawn ===========================

const char* const kPlayTriangleSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 550 512">)"
    R"(<path fill="#000000" d="M0 0 L0 450 L480 225 Z"/></svg>)";

const char* const kTieMarkSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">)"
    R"(<path fill="#000000" d="M 20,120 Q 100,50 180,120 Q 100,75 20,120 Z"/></svg>)";

// Eight rounded teeth on a ring, and a small ring at the hub (even-odd fill).
const char* const kCogSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
    R"(<path fill="#000000" fill-rule="evenodd" d=")"
    R"(M9.99 3.95 L10.40 2.03 Q10.37 1.12 10.95 1.05 A11 11 0 0 1 13.05 1.05 Q13.63 1.12 13.60 2.03 L14.01 3.95 A8.3 8.3 0 0 1 16.27 4.89 )"
    R"(L17.92 3.82 Q18.54 3.16 19.00 3.51 A11 11 0 0 1 20.49 5.00 Q20.84 5.46 20.18 6.08 L19.11 7.73 A8.3 8.3 0 0 1 20.05 9.99 )"
    R"(L21.97 10.40 Q22.88 10.37 22.95 10.95 A11 11 0 0 1 22.95 13.05 Q22.88 13.63 21.97 13.60 L20.05 14.01 A8.3 8.3 0 0 1 19.11 16.27 )"
    R"(L20.18 17.92 Q20.84 18.54 20.49 19.00 A11 11 0 0 1 19.00 20.49 Q18.54 20.84 17.92 20.18 L16.27 19.11 A8.3 8.3 0 0 1 14.01 20.05 )"
    R"(L13.60 21.97 Q13.63 22.88 13.05 22.95 A11 11 0 0 1 10.95 22.95 Q10.37 22.88 10.40 21.97 L9.99 20.05 A8.3 8.3 0 0 1 7.73 19.11 )"
    R"(L6.08 20.18 Q5.46 20.84 5.00 20.49 A11 11 0 0 1 3.51 19.00 Q3.16 18.54 3.82 17.92 L4.89 16.27 A8.3 8.3 0 0 1 3.95 14.01 )"
    R"(L2.03 13.60 Q1.12 13.63 1.05 13.05 A11 11 0 0 1 1.05 10.95 Q1.12 10.37 2.03 10.40 L3.95 9.99 A8.3 8.3 0 0 1 4.89 7.73 )"
    R"(L3.82 6.08 Q3.16 5.46 3.51 5.00 A11 11 0 0 1 5.00 3.51 Q5.46 3.16 6.08 3.82 L7.73 4.89 A8.3 8.3 0 0 1 9.99 3.95 Z )"
    R"(M17.4 12 A5.4 5.4 0 1 0 6.6 12 A5.4 5.4 0 1 0 17.4 12 Z M15 12 A3 3 0 1 0 9 12 A3 3 0 1 0 15 12 Z M14 12 A2 2 0 1 0 10 12 A2 2 0 1 0 14 12 Z"/></svg>)";

// A tapered can with three ribs, its lid and the handle on the lid; stroked only.
const char* const kTrashSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">)"
    R"(<g fill="none" stroke="#000" stroke-width="3" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M15 18 L19 55 Q19.4 58 22.5 58 L41.5 58 Q44.6 58 45 55 L49 18"/>)"
    R"(<path d="M9 17 L55 17"/>)"
    R"(<path d="M25 17 L25 10.5 Q25 8 27.5 8 L36.5 8 Q39 8 39 10.5 L39 17"/>)"
    R"(<path d="M25.5 25 L26.5 50 M32 25 L32 50 M38.5 25 L37.5 50"/>)"
    R"(</g></svg>)";

// The four tinted icons, each made from its SVG text; every painter below reaches the same Icons
// object through ProcessWide<Icons>::get().
struct Icons
{
    TintedIcon playTriangle { kPlayTriangleSvg };
    TintedIcon tieMark { kTieMarkSvg };
    TintedIcon cog { kCogSvg };
    TintedIcon trash { kTrashSvg };
};

//== Typefaces ==============================================================

struct EmbeddedFont
{
    // Start of an embedded font's bytes, as generated into BinaryData.
    const char* data;
    // Byte count; it is an int here and is cast to size_t before it reaches
    // FallbackTypeface::create.
    int size;
};

// Each face with the DejaVu face that supplies the characters it lacks:
// Sans for the sans faces, Sans Mono for the mono faces, Serif Italic for the
// italic display face.
struct FaceSource
{
    EmbeddedFont face;
    EmbeddedFont fallback;
};

// Maps each Face to its embedded font and the DejaVu font for its kind: sans faces and Space
// Grotesk take DejaVu Sans, mono faces DejaVu Sans Mono, the serif italic DejaVu Serif Italic.
FaceSource sourceOf (Theme::Face face)
{
    const EmbeddedFont dejaVuSans { BinaryData::DejaVuSans_ttf, BinaryData::DejaVuSans_ttfSize };
    const EmbeddedFont dejaVuMono { BinaryData::DejaVuSansMono_ttf, BinaryData::DejaVuSansMono_ttfSize };
    const EmbeddedFont dejaVuSerifItalic { BinaryData::DejaVuSerifItalic_ttf, BinaryData::DejaVuSerifItalic_ttfSize };

    switch (face)
    {
        case Theme::Face::ibmPlexSansRegular: return { { BinaryData::IBMPlexSansRegular_ttf, BinaryData::IBMPlexSansRegular_ttfSize }, dejaVuSans };
        case Theme::Face::ibmPlexSansMedium:  return { { BinaryData::IBMPlexSansMedium_ttf, BinaryData::IBMPlexSansMedium_ttfSize }, dejaVuSans };
        case Theme::Face::sansRegular:        return { { BinaryData::GeistRegular_ttf, BinaryData::GeistRegular_ttfSize }, dejaVuSans };
        case Theme::Face::sansMedium:         return { { BinaryData::GeistMedium_ttf, BinaryData::GeistMedium_ttfSize }, dejaVuSans };
        case Theme::Face::ibmPlexMonoRegular: return { { BinaryData::IBMPlexMonoRegular_ttf, BinaryData::IBMPlexMonoRegular_ttfSize }, dejaVuMono };
        case Theme::Face::ibmPlexMonoMedium:  return { { BinaryData::IBMPlexMonoMedium_ttf, BinaryData::IBMPlexMonoMedium_ttfSize }, dejaVuMono };
        case Theme::Face::monoRegular:        return { { BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize }, dejaVuMono };
        case Theme::Face::monoMedium:         return { { BinaryData::JetBrainsMonoMedium_ttf, BinaryData::JetBrainsMonoMedium_ttfSize }, dejaVuMono };
        case Theme::Face::spaceGroteskMedium: return { { BinaryData::SpaceGroteskMedium_ttf, BinaryData::SpaceGroteskMedium_ttfSize }, dejaVuSans };
        case Theme::Face::serifItalic:        return { { BinaryData::InstrumentSerifItalic_ttf, BinaryData::InstrumentSerifItalic_ttfSize }, dejaVuSerifItalic };
    }
    // Reached only for a value outside the listed enumerators; it yields null pointers and zero
    // sizes for both fonts.
    return {};
}

// Counts on serifItalic being the last enumerator. A face added after it must move this bound, or
// typeface() would index past the faces array.
constexpr size_t kFaceCount = static_cast<size_t> (Theme::Face::serifItalic) + 1;

struct Typefaces
{
    // An empty optional is a face not yet asked for; a null pointer in it, a
    // face that could not be read (not retried).
    std::array<std::optional<juce::Typeface::Ptr>, kFaceCount> faces;
    // Each name stays empty until first asked for, so the scan in installedOr runs at most once
    // per family.
    std::optional<juce::String> sansName, serifName, monoName;
};

// Scans the full list of installed typeface names on every call, which is why its results are
// cached in Typefaces.
juce::String installedOr (const juce::String& family, const juce::String& otherwise)
{
    return juce::Font::findAllTypefaceNames().contains (family) ? family : otherwise;
}

// Only exactly plain counts as plain: bold, italic or any combination selects a Medium face.
bool isPlain (int style) { return style == juce::Font::plain; }

} // namespace

//== Fonts ====================================================================

juce::Typeface::Ptr Theme::typeface (Face face)
{
    // The enum value is the array index, so the slots follow the order of Theme::Face.
    auto& slot = ProcessWide<Typefaces>::get().faces[static_cast<size_t> (face)];
    // Creation happens only on the first request. A null result is stored too, so a face that
    // fails to load is not retried.
    if (! slot.has_value())
    {
        const auto source = sourceOf (face);
        slot = FallbackTypeface::create (source.face.data, static_cast<size_t> (source.face.size),
                                         source.fallback.data, static_cast<size_t> (source.fallback.size));
    }
    // May be null; callers pass it to fontFrom, which then uses the installed family instead.
    return *slot;
}

// With a face, height is the only setting applied and style is ignored. Without one, family and
// style define the font.
juce::Font Theme::fontFrom (juce::Typeface::Ptr face, float height, const juce::String& family, int style)
{
    if (face != nullptr)
        return juce::Font (face).withHeight (height);
    return juce::Font (family, height, style);
}

juce::String Theme::sansFontName()
{
    auto& name = ProcessWide<Typefaces>::get().sansName;
    if (! name.has_value())
        name = installedOr ("Geist", {});
    return *name;
}

juce::String Theme::serifFontName()
{
    auto& name = ProcessWide<Typefaces>::get().serifName;
    if (! name.has_value())
        name = installedOr ("Instrument Serif", "Georgia");
    return *name;
}

juce::String Theme::monoFontName()
{
    auto& name = ProcessWide<Typefaces>::get().monoName;
    if (! name.has_value())
        name = installedOr ("JetBrains Mono", juce::Font::getDefaultMonospacedFontName());
    return *name;
}

juce::Font Theme::sans (float height, int style)
{
    const auto plain = isPlain (style);
    // In the dark theme the family name "IBM Plex Sans" is used only when the embedded face is
    // null; no installed-family lookup is made.
    if (darkMode)
        return fontFrom (typeface (plain ? Face::ibmPlexSansRegular : Face::ibmPlexSansMedium), height, "IBM Plex Sans", style);

    // The installed families are looked up only when a face is missing.
    const auto face = typeface (plain ? Face::sansRegular : Face::sansMedium);
    // An empty family means the face was found, so sansFontName's lookup is skipped.
    auto family = face != nullptr ? juce::String() : sansFontName();
    // sansFontName can be empty ("Geist" not installed). For example, a light theme with no face
    // and no Geist ends with the default sans-serif family.
    if (face == nullptr && family.isEmpty())
        family = juce::Font::getDefaultSansSerifFontName();
    return fontFrom (face, height, family, style);
}

juce::Font Theme::mono (float height, int style)
{
    const auto plain = isPlain (style);
    if (darkMode)
        return fontFrom (typeface (plain ? Face::ibmPlexMonoRegular : Face::ibmPlexMonoMedium), height, "IBM Plex Mono", style);

    const auto face = typeface (plain ? Face::monoRegular : Face::monoMedium);
    // No empty-name check is needed here, since monoFontName falls back to the default monospaced
    // family rather than an empty string.
    return fontFrom (face, height, face != nullptr ? juce::String() : monoFontName(), style);
}

juce::Font Theme::serif (float height, bool)
{
    // The dark theme's display font is always plain; the light fallback at the end asks for italic
    // to match Instrument Serif Italic.
    if (darkMode)
        return fontFrom (typeface (Face::spaceGroteskMedium), height, "Space Grotesk", juce::Font::plain);

    const auto face = typeface (Face::serifItalic);
    return fontFrom (face, height, face != nullptr ? juce::String() : serifFontName(), juce::Font::italic);
}

//== Folders ==================================================================

juce::Colour Theme::folderColour (int index)
{
    static constexpr juce::uint32 kDark[] = { 0xfff77c56, 0xfff5ae4b, 0xffc0be46, 0xff62bb78, 0xff4cbbbb,
                                              0xff44a8e7, 0xff7382e6, 0xffa975e0, 0xffdb6baf, 0xffada397 };
    static constexpr juce::uint32 kLight[] = { 0xffd45c36, 0xffd38e22, 0xffa19e1a, 0xff429c5a, 0xff229c9c,
                                               0xff1a89c5, 0xff5763c4, 0xff8b57be, 0xffb94c90, 0xff8e8479 };
    // The % result keeps the sign of index, so negatives are shifted up: -3 gives -3, then 7; 23
    // gives 3.
    auto i = index % 10;
    if (i < 0)
        i += 10;
    // Both tables hold ten entries, matching the modulo above.
    return juce::Colour (darkMode ? kDark[i] : kLight[i]);
}

//== Icons ====================================================================

void Theme::paintPlayTriangle (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // Each painter fits the shared icon into area and tints it with colour; the SVGs are drawn in
    // black so any colour can replace it.
    ProcessWide<Icons>::get().playTriangle.paint (g, area, colour);
}

void Theme::paintTieMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    ProcessWide<Icons>::get().tieMark.paint (g, area, colour);
}

void Theme::paintCogIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    ProcessWide<Icons>::get().cog.paint (g, area, colour);
}

void Theme::paintTrashIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    ProcessWide<Icons>::get().trash.paint (g, area, colour);
}

} // namespace sorvane
