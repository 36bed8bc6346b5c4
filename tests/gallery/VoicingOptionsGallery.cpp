// The "Voicing Options" dialog over a window at zoom 1: both options off (the
// octave box disabled, its unit faded) and both on with the bass doubled two
// octaves down.

#include "gallery/Gallery.h"
#include "ui/SorvaneDialogOverlay.h"
#include "ui/Theme.h"
#include "ui/VoicingOptionsContent.h"

namespace sorvane::gallery
{
namespace
{

class VoicingOptionsPicture : public Row
{
public:
    explicit VoicingOptionsPicture (bool on) : Row (1280, 860)
    {
        state.equalVoices = on;
        state.dupBass = on;
        state.dupBassOct = on ? 2 : 1;
        // The window deletes the overlay with its other children.
        SorvaneDialogOverlay::showWithContent (this, "Voicing Options", std::make_unique<VoicingOptionsContent> (state),
                                               { { "Done", true, false } }, nullptr);
    }

    // The dialog goes before the document it edits.
    ~VoicingOptionsPicture() override { deleteAllChildren(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Theme::panelBackground);
        g.setColour (Theme::raisedFill);
        for (int i = 0; i < 4; ++i)
            g.fillRoundedRectangle (juce::Rectangle<float> (240.0f + static_cast<float> (i) * 131.0f, 80.0f, 113.0f, 90.0f), 12.0f);
    }

private:
    AppState state;
};

const Registration off { "voicing-options", "off", [] { return std::make_unique<VoicingOptionsPicture> (false); } };

const Registration on { "voicing-options", "on", [] { return std::make_unique<VoicingOptionsPicture> (true); } };

} // namespace
} // namespace sorvane::gallery
