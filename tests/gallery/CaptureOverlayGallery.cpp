// The capture overlay over a window of the editor's size: a host capture, and
// a pattern recording counting in with its beat dots (7/8 grouped 2+2+3, the
// second dot lit).

#include "gallery/Gallery.h"
#include "ui/CaptureOverlay.h"
#include "ui/Theme.h"

namespace sorvane::gallery
{
namespace
{

class EditorPicture : public Row
{
public:
    EditorPicture() : Row (1280, 860) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Theme::panelBackground);
        g.setColour (Theme::raisedFill);
        for (int i = 0; i < 8; ++i)
            g.fillRoundedRectangle (juce::Rectangle<float> (240.0f + (float) i * 124.0f, 80.0f, 113.0f, 90.0f), 8.0f);
    }
};

const Registration capturing { "capture-overlay", "capturing", []
{
    auto picture = std::make_unique<EditorPicture>();
    picture->add (std::make_unique<CaptureOverlay>(), picture->getLocalBounds());
    return picture;
} };

const Registration recording { "capture-overlay", "recording", []
{
    auto picture = std::make_unique<EditorPicture>();
    auto& overlay = picture->add (std::make_unique<CaptureOverlay>(), picture->getLocalBounds());
    overlay.statusText = "Recording starts after the count-in";
    overlay.countdown = 3;
    overlay.showMetronome = true;
    overlay.beatsPerBar = 7;
    overlay.accentMask = 0b0010101; // 2+2+3
    overlay.currentBeat = 1;
    overlay.pulse = 0.6;
    return picture;
} };

} // namespace
} // namespace sorvane::gallery
