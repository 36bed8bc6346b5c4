#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** A colour that depends on the theme: one ARGB value for the dark theme and
    one for the light theme, resolved from Theme::darkMode at the moment of use
    (in paint, or in applyTheme for colours handed to child widgets). Converts
    to juce::Colour implicitly, so `g.setColour (Theme::textPrimary)` works;
    `Theme::textPrimary.get().withAlpha (0.5f)` for derived colours. A pair
    used by one panel only is written in place: `ColourPair { dark, light }`. */
struct ColourPair
{
    juce::uint32 dark;
    juce::uint32 light;

    juce::Colour get() const noexcept;
    operator juce::Colour() const noexcept { return get(); }
};

/** The interface's look: the process-wide dark-mode flag, the colour roles,
    the three font functions, the library-folder palette and four small icon
    painters. Static only. Message thread only.

    Fonts come from embedded faces that take every character they lack (the
    music signs ♯ ♭ ⁺ ♪, arrows, fractions) from embedded DejaVu, so text never
    shows a missing-glyph box. A face's font is `juce::Font (face).withHeight
    (h)`: never call boldened() or withStyle() on it, which would drop the
    embedded face; ask for the Medium face with a style flag instead. */
class Theme
{
public:
    Theme() = delete;

    /** True for the dark theme, false (the default) for the light one.
        Process-wide: shared by every editor and plug-in instance. Setting it
        notifies nobody; the editor re-applies and repaints after a change. */
    static inline bool darkMode = false;

    //== Colour roles (dark, light) ============================================
    static constexpr ColourPair textPrimary     { 0xfff1f0ec, 0xff281c13 }; // titles, main text, button labels
    static constexpr ColourPair textSecondary   { 0xffb0b2bc, 0xff564b42 }; // body text, captions, inactive icons
    static constexpr ColourPair textMuted       { 0xff7b7e8a, 0xff8d847d }; // field labels, numerals, inactive menu rows
    static constexpr ColourPair panelBackground { 0xff22242e, 0xfffaf6ee }; // panels, pop-ups, tooltips, toast pill
    static constexpr ColourPair surface         { 0xff282a34, 0xfff5efe6 }; // dialog panel, library sidebar
    static constexpr ColourPair raisedFill      { 0xff323542, 0xfffcfaf4 }; // picker grid buttons, chord cards, suggestion rows
    static constexpr ColourPair buttonFill      { 0xff2c2e39, 0xfff7f3eb }; // neutral buttons, chips, text fields
    static constexpr ColourPair buttonHover     { 0xff464859, 0xfff3eadd }; // hovered neutral buttons and rows
    static constexpr ColourPair border          { 0xff4a4d5a, 0xffddd6cf }; // outlines and separator lines
    static constexpr ColourPair popupOutline    { 0xff5c5f70, 0xffc4bcb4 }; // pop-up menus, call-outs, floating cards
    static constexpr ColourPair accentGreen     { 0xff92f271, 0xff519160 }; // primary actions, selection, Play
    static constexpr ColourPair accentGreenText { 0xff70c855, 0xff3f724e }; // text of selected buttons, highlighted menu row
    static constexpr ColourPair accentGreenFill { 0xff253829, 0xffc5ddcb }; // fill of selected buttons
    static constexpr ColourPair textOnAccent    { 0xff122505, 0xffffffff }; // text and glyphs on accentGreen
    static constexpr ColourPair accentPurple    { 0xffb682ed, 0xff8559b2 }; // active toggles, accent dialog buttons
    static constexpr ColourPair accentOrange    { 0xffd37040, 0xffcc6633 }; // dialog icon, meter-length warnings
    static constexpr ColourPair accentBlue      { 0xff88a7fd, 0xff5194d5 }; // key changes, modulation targets
    static constexpr ColourPair accentGold      { 0xffefb146, 0xffbc6b3d }; // the key in force in the key picker
    static constexpr ColourPair accentRed       { 0xffe86552, 0xffce5342 }; // avoid tensions, invalid text, destructive hover
    static constexpr ColourPair warningRed      { 0xffff7b7b, 0xffc0392b }; // warning lines of the import dialogs
    static constexpr ColourPair dialogHeader    { 0xff522814, 0xfffde8d8 }; // header band of the dialog overlay
    static constexpr ColourPair menuHighlight   { 0xff1e2e20, 0xffe2f0e5 }; // highlighted pop-up menu row
    static constexpr ColourPair overlayAccent   { 0xff92f271, 0xff5b3b99 }; // file-drop highlight, capture overlay

    //== Fonts ==================================================================
    /** The text face: IBM Plex Sans (dark) or Geist (light); `height` in
        pixels; plain selects Regular, any other style Medium. */
    static juce::Font sans (float height, int style = juce::Font::plain);

    /** The monospaced face for numbers and fields: IBM Plex Mono (dark) or
        JetBrains Mono (light); same height and style rule as sans. */
    static juce::Font mono (float height, int style = juce::Font::plain);

    /** The display face for titles: Space Grotesk Medium (dark) or Instrument
        Serif Italic (light). The flag has no effect. */
    static juce::Font serif (float height, bool unused = false);

    /** The embedded faces, each created on first use and kept until JUCE shuts
        down. */
    enum class Face
    {
        ibmPlexSansRegular,
        ibmPlexSansMedium,
        sansRegular,          // Geist Regular
        sansMedium,           // Geist Medium
        ibmPlexMonoRegular,
        ibmPlexMonoMedium,
        monoRegular,          // JetBrains Mono Regular
        monoMedium,           // JetBrains Mono Medium
        spaceGroteskMedium,
        serifItalic           // Instrument Serif Italic
    };

    /** The face with its DejaVu fallback, or null when the embedded font could
        not be read (creation is not retried). */
    static juce::Typeface::Ptr typeface (Face face);

    /** A font of `face` at `height`, or, when `face` is null, of the installed
        family `family` with `style`. The face's font carries no style of its
        own: styling a typeface-based font would drop the face. */
    static juce::Font fontFrom (juce::Typeface::Ptr face, float height, const juce::String& family, int style);

    /** Installed families used when an embedded face is missing, each looked
        up once: "Geist" or empty, "Instrument Serif" or "Georgia",
        "JetBrains Mono" or the default monospaced family. */
    static juce::String sansFontName();
    static juce::String serifFontName();
    static juce::String monoFontName();

    //== Library folders =======================================================
    /** The colour of a folder's colour index; any index is taken modulo 10. */
    static juce::Colour folderColour (int index);

    //== Icons: drawn fitted and centred into `area`, in `colour` ==============
    static void paintPlayTriangle (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
    static void paintTieMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
    static void paintCogIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
    static void paintTrashIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
};

inline juce::Colour ColourPair::get() const noexcept
{
    return juce::Colour (Theme::darkMode ? dark : light);
}

} // namespace sorvane
