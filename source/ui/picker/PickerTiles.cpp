/*
 * Turns an on/off state into a TileLook and paints a tile from one. The fill goes first, then an
 * outline inset by half its width, then centred text. Callers get the look from toggleLook and
 * pass it to paintTile.
 */
#include "ui/picker/PickerTiles.h"

#include "ui/look/Theme.h"

namespace sorvane
{

TileLook toggleLook (bool selected)
{
    if (selected)
        return { Theme::accentGreenFill, Theme::accentGreen, Theme::accentGreenText, 1.5f };
    return { Theme::raisedFill, Theme::border, Theme::textPrimary, 0.5f };
}

void paintTile (juce::Graphics& g, juce::Rectangle<int> bounds, const TileLook& look, float corner,
                const juce::Font& font, const juce::String& text)
{
    const auto area = bounds.toFloat();
    g.setColour (look.fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (look.outline);
    // The stroke is centred on its path, so insetting by half the line width keeps it inside
    // bounds: a 1.5 line is inset by 0.75.
    g.drawRoundedRectangle (area.reduced (look.line / 2.0f), corner, look.line);
    g.setColour (look.text);
    g.setFont (font);
    g.drawText (text, bounds, juce::Justification::centred, true);
}

} // namespace sorvane
