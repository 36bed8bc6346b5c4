#pragma once

// A stand-in for the editor's window at zoom 1 (1280 x 860) under an overlay:
// the panel background, the sidebar's 208-pixel column and a row of
// chord-card shapes, so that the dimming of a dialog or a card shows.

#include "gallery/Gallery.h"
#include "ui/look/Theme.h"

namespace sorvane::gallery
{

class MockWindow : public Row
{
public:
    MockWindow() : Row (1280, 860) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Theme::panelBackground);
        g.setColour (Theme::surface);
        g.fillRect (0, 0, 208, getHeight());
        g.setColour (Theme::raisedFill);
        for (int i = 0; i < 6; ++i)
            g.fillRoundedRectangle (juce::Rectangle<float> (240.0f + static_cast<float> (i) * 124.0f, 80.0f, 113.0f, 90.0f), 8.0f);
    }
};

} // namespace sorvane::gallery
