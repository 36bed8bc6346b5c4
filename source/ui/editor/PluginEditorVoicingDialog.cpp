// The "Voicing Options" dialog behind the strip's cog.

#include "ui/editor/PluginEditor.h"

#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/toolbar/VoicingOptionsContent.h"

namespace sorvane
{

void SorvaneAudioProcessorEditor::showVoicingOptionsDialog()
{
    // Every change is in the document as it is made, so "Done" only closes;
    // the editor's teardown closes a dialog still open.
    SorvaneDialogOverlay::showWithContent (this, "Voicing Options", std::make_unique<VoicingOptionsContent> (processorRef.state),
                                           { { "Done", true, false } }, [] (int) {});
}

} // namespace sorvane
