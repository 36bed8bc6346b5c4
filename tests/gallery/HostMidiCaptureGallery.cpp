// A host MIDI capture running over a window of the editor's size, started
// through the capture itself: the overlay with "Capturing MIDI…" and Stop.

#include "engine/PluginProcessor.h"
#include "gallery/Gallery.h"
#include "ui/HostMidiCapture.h"
#include "ui/ImportWorkflow.h"
#include "ui/Theme.h"

namespace sorvane::gallery
{
namespace
{

class CapturePicture : public Row
{
public:
    CapturePicture() : Row (1280, 860), processor (Deliverable::plugin), workflow (processor, *this), capture (processor, *this, workflow)
    {
        capture.begin();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Theme::panelBackground);
        g.setColour (Theme::raisedFill);
        for (int i = 0; i < 8; ++i)
            g.fillRoundedRectangle (juce::Rectangle<float> (240.0f + (float) i * 124.0f, 80.0f, 113.0f, 90.0f), 8.0f);
    }

    SorvaneAudioProcessor processor;
    ImportWorkflow workflow;
    HostMidiCapture capture; // abandoned with the picture
};

const Registration capturing { "capture-overlay", "capturing", [] { return std::make_unique<CapturePicture>(); } };

} // namespace
} // namespace sorvane::gallery
