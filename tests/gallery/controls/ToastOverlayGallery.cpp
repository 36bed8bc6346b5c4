// ToastOverlay showing a notice near the bottom of a small window.

#include "gallery/Gallery.h"
#include "ui/editor/PluginEditor.h"
#include "ui/controls/ToastOverlay.h"
#include "ui/progression/ProgressionDragOut.h"

namespace sorvane::gallery
{
namespace
{

class ToastPicture : public juce::Component
{
public:
    explicit ToastPicture (const juce::String& notice, bool error = false)
    {
        addAndMakeVisible (toast);
        setSize (640, 160);
        state.pendingToast = notice;
        state.pendingToastIsError = error;
        state.sendChangeMessage();
        state.dispatchPendingMessages();
    }

    void resized() override { toast.setBounds (getLocalBounds()); }

private:
    AppState state;
    ToastOverlay toast { state };
};

const Registration notice { "toast", "notice", [] { return std::make_unique<ToastPicture> ("Modulated to D major"); } };

const Registration shortNotice { "toast", "short", [] { return std::make_unique<ToastPicture> ("Saved"); } };

// The longest notice the program gives on its own: "Play" without an audio output.
const Registration nothingCanSound { "toast", "nothing-can-sound", []
{
    return std::make_unique<ToastPicture> (SorvaneAudioProcessorEditor::kNothingCanSoundToast);
} };

// An error of eight words, which stays until clicked.
const Registration error { "toast", "error", []
{
    return std::make_unique<ToastPicture> ("song.mid could not be read as a MIDI file", true);
} };

// An export onto a card mounted read-only: the notice says so rather than blaming permissions.
const Registration readOnlyExport { "toast", "export-read-only", []
{
    return std::make_unique<ToastPicture> (exportFailedNotice (juce::File ("/media/card/Sorvane-progression.mid"),
                                                               MidiExport::Failure::readOnlyDisk),
                                           true);
} };

} // namespace
} // namespace sorvane::gallery
