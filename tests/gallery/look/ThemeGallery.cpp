// Theme: every colour role and folder colour, every face with music signs,
// and the four icon painters.

#include "gallery/Gallery.h"
#include "ui/look/Theme.h"

namespace sorvane::gallery
{
namespace
{

// juce::String built from a plain char pointer is meant for ASCII, so the literal is wrapped as
// UTF-8 to keep music signs such as ♯ and ♭ whole.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Pairs the label printed in the gallery with the role's ColourPair, which is passed straight to
// setColour and read through get() for the hex text.
struct Role { const char* name; ColourPair pair; };

// There are 23 roles, shown in this order, row by row, four to a row.
const Role kRoles[] = {
    { "textPrimary", Theme::textPrimary }, { "textSecondary", Theme::textSecondary },
    { "textMuted", Theme::textMuted }, { "panelBackground", Theme::panelBackground },
    { "surface", Theme::surface }, { "raisedFill", Theme::raisedFill },
    { "buttonFill", Theme::buttonFill }, { "buttonHover", Theme::buttonHover },
    { "border", Theme::border }, { "popupOutline", Theme::popupOutline },
    { "accentGreen", Theme::accentGreen }, { "accentGreenText", Theme::accentGreenText },
    { "accentGreenFill", Theme::accentGreenFill }, { "textOnAccent", Theme::textOnAccent },
    { "accentPurple", Theme::accentPurple }, { "accentOrange", Theme::accentOrange },
    { "accentBlue", Theme::accentBlue }, { "accentGold", Theme::accentGold },
    { "accentRed", Theme::accentRed }, { "warningRed", Theme::warningRed },
    { "dialogHeader", Theme::dialogHeader }, { "menuHighlight", Theme::menuHighlight },
    { "overlayAccent", Theme::overlayAccent },
};

const Registration colours { "theme", "colours", []
{
    constexpr int columns = 4, cellWidth = 230, cellHeight = 44;
    // This is ceiling division: 23 roles in 4 columns give (23 + 3) / 4 = 6 rows. The painting is
    // then 6 * 44 + 70 = 334 high, and the extra 70 holds the folder-colour row.
    const int rows = (static_cast<int> (std::size (kRoles)) + columns - 1) / columns;
    // The lambda captures the layout constants and the row count by value, so painting can use
    // them after the factory returns.
    return std::make_unique<Painting> (columns * cellWidth, rows * cellHeight + 70, [=] (juce::Graphics& g, Painting&)
    {
        for (int i = 0; i < static_cast<int> (std::size (kRoles)); ++i)
        {
            // Role i goes to column i % 4 and row i / 4. For example, i = 5 lands at x 230, y 44,
            // and reduced(4) leaves a 4-pixel margin inside each cell.
            auto cell = juce::Rectangle<int> ((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight).reduced (4);
            // The swatch is cut from the cell, so `cell` afterwards holds only the area to the
            // right of the 36-pixel swatch, where the text goes.
            const auto swatch = cell.removeFromLeft (36).toFloat();
            g.setColour (kRoles[i].pair);
            g.fillRoundedRectangle (swatch, 6.0f);
            g.setColour (Theme::border);
            // The outline is inset by half a pixel so that the 1-pixel stroke falls inside the
            // swatch's edge.
            g.drawRoundedRectangle (swatch.reduced (0.5f), 6.0f, 1.0f);
            g.setColour (Theme::textPrimary);
            g.setFont (Theme::sans (13.0f));
            // The role name takes the top 18 pixels of the text area, 8 pixels right of the
            // swatch.
            g.drawText (kRoles[i].name, cell.withTrimmedLeft (8).removeFromTop (18), juce::Justification::centredLeft);
            g.setColour (Theme::textMuted);
            g.setFont (Theme::mono (11.0f));
            // The colour's value fills the rest of the text area below the name;
            // toDisplayString(true) includes the alpha channel.
            g.drawText (kRoles[i].pair.get().toDisplayString (true), cell.withTrimmedLeft (8).withTrimmedTop (18), juce::Justification::centredLeft);
        }

        // The ten folder colours.
        const int top = rows * cellHeight + 10;
        // The folder label sits 10 pixels under the last role row.
        g.setColour (Theme::textSecondary);
        g.setFont (Theme::sans (13.0f));
        g.drawText ("folderColour 0-9", 4, top, 200, 18, juce::Justification::centredLeft);
        // Squares are 26 pixels wide, spaced every 34, and drawn 24 pixels under the label, so the
        // last one, index 9, starts at x 310.
        for (int i = 0; i < 10; ++i)
        {
            g.setColour (Theme::folderColour (i));
            g.fillRoundedRectangle (static_cast<float> (4 + i * 34), static_cast<float> (top + 24), 26.0f, 26.0f, 5.0f);
        }
    });
} };

// The font is made by a function pointer, so each sample lambda below must capture nothing to
// convert to it.
struct Sample { const char* label; juce::Font (*font)(); };

const Registration faces { "theme", "faces", []
{
    const Sample samples[] = {
        { "sans 14", [] { return Theme::sans (14.0f); } },
        { "sans 14 medium", [] { return Theme::sans (14.0f, juce::Font::bold); } },
        { "sans 18", [] { return Theme::sans (18.0f); } },
        { "mono 13", [] { return Theme::mono (13.0f); } },
        { "mono 21", [] { return Theme::mono (21.0f); } },
        { "mono 17 medium", [] { return Theme::mono (17.0f, juce::Font::bold); } },
        { "serif 13", [] { return Theme::serif (13.0f); } },
        { "serif 26", [] { return Theme::serif (26.0f); } },
    };
    // The same line of chord symbols, arrows and signs is drawn in every face, so glyphs missing
    // from one face show up side by side.
    const auto text = utf8 ("C♯m7♭5  B♭maj7  ♭9 ♯11  It⁺⁶  ♭VII → I  V⁷/ii  F♯ø  E°7  ½ beat  ♪  ↑↓");
    // Fonts are built once when the factory runs and copied into the painting's lambda, not
    // rebuilt on every paint.
    std::vector<std::pair<juce::String, juce::Font>> lines;
    for (const auto& s : samples)
        lines.emplace_back (s.label, s.font());

    // Each sample gets a 40-pixel row, so the 8 samples make a painting 320 high.
    return std::make_unique<Painting> (820, static_cast<int> (lines.size()) * 40, [lines, text] (juce::Graphics& g, Painting&)
    {
        int y = 0;
        for (const auto& [label, font] : lines)
        {
            g.setColour (Theme::textMuted);
            g.setFont (Theme::mono (11.0f));
            g.drawText (label, 0, y, 120, 40, juce::Justification::centredLeft);
            g.setColour (Theme::textPrimary);
            g.setFont (font);
            // The final false turns off ellipses, so a line wider than 700 pixels is cut at the
            // edge rather than shortened with "...".
            g.drawText (text, 120, y, 700, 40, juce::Justification::centredLeft, false);
            y += 40;
        }
    });
} };

// Each of the four painters is drawn at three small sizes, in three colourings, and into a wide
// area.
const Registration icons { "theme", "icons", []
{
    return std::make_unique<Painting> (560, 150, [] (juce::Graphics& g, Painting&)
    {
        using Painter = void (*) (juce::Graphics&, juce::Rectangle<float>, juce::Colour);
        // Each painter takes the graphics context, the area to fill and the colour, and sets no
        // state the loop relies on.
        const std::pair<const char*, Painter> painters[] = {
            { "play", Theme::paintPlayTriangle }, { "tie", Theme::paintTieMark },
            { "cog", Theme::paintCogIcon }, { "trash", Theme::paintTrashIcon },
        };
        // The sizes step through 9, 14 and 28 pixels, drawn side by side from the column's left
        // edge.
        const float sizes[] = { 9.0f, 14.0f, 28.0f };
        // Each painter gets a 140-pixel column; four columns fill the painting's 560 width.
        for (size_t i = 0; i < std::size (painters); ++i)
        {
            const float x = static_cast<float> (i) * 140.0f;
            g.setColour (Theme::textMuted);
            g.setFont (Theme::mono (11.0f));
            g.drawText (painters[i].first, static_cast<int> (x), 0, 120, 16, juce::Justification::centredLeft);
            float cx = x;
            for (const auto size : sizes)
            {
                painters[i].second (g, { cx, 24.0f, size, size }, Theme::textPrimary);
                // The 10-pixel gaps put the three icons at x, x+19 and x+43, ending at x+71.
                cx += size + 10.0f;
            }
            // Coloured as the panels use them: secondary, an accent, on a fill.
            painters[i].second (g, { x, 70.0f, 28.0f, 28.0f }, Theme::textSecondary);
            // This is the second variant: the same icon in the red accent, 10 pixels right of the
            // secondary-coloured one.
            painters[i].second (g, { x + 38.0f, 70.0f, 28.0f, 28.0f }, Theme::accentRed);
            g.setColour (Theme::accentGreen);
            // The 36-pixel disc starts at (x+76, 66), and the 18-pixel icon at (x+85, 75) is 9
            // pixels in from each side, so it is centred on the disc.
            g.fillEllipse (x + 76.0f, 66.0f, 36.0f, 36.0f);
            painters[i].second (g, { x + 85.0f, 75.0f, 18.0f, 18.0f }, Theme::textOnAccent);
            // A wide area: the icon fills its height, centred across.
            g.setColour (Theme::border);
            // The frame marks the 76x28 area handed to the painter, so its placement inside the
            // area can be seen.
            g.drawRect (juce::Rectangle<float> (x, 112.0f, 76.0f, 28.0f), 1.0f);
            painters[i].second (g, { x, 112.0f, 76.0f, 28.0f }, Theme::textPrimary);
        }
    });
} };

} // namespace
} // namespace sorvane::gallery
