// A host MIDI capture running over a window of the editor's size, started
// through the capture itself: the overlay with "Capturing MIDI…" and Stop.

#include "engine/processor/PluginProcessor.h"
#include "gallery/MockWindow.h"
#include "ui/pattern/HostMidiCapture.h"
#include "ui/import/ImportWorkflow.h"
#include "ui/look/Theme.h"

namespace sorvane::gallery
{
namespace
{

class CapturePicture : public MockWindow
{
public:
    CapturePicture() : processor (Deliverable::plugin), workflow (processor, *this), capture (processor, *this, workflow)
    {
        capture.begin();
    }

    SorvaneAudioProcessor processor;
    ImportWorkflow workflow;
    HostMidiCapture capture; // abandoned with the picture
};

const Registration capturing { "capture-overlay", "capturing", [] { return std::make_unique<CapturePicture>(); } };

} // namespace
} // namespace sorvane::gallery
