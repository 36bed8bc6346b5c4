// The focus ring where Tab now reaches: a dialog's own button, "Got it!" on
// the pattern introduction, Stop on the recording panel, the tempo and
// trigger fields (their chip rings itself), a picker root and a suggestion,
// and a library entry. A component out of the desktop's reach cannot take
// the focus itself, so each picture draws the ring with the ring's own
// drawing code around the control that Tab would reach.

#include "gallery/Gallery.h"
#include "gallery/MockWindow.h"
#include "gallery/WindowPicture.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/pattern/CaptureOverlay.h"
#include "ui/pattern/PatternIntroOverlay.h"
#include "ui/pattern/PatternRecorder.h"

namespace sorvane::gallery
{
namespace
{

/** `picture` with the ring around the control `pick` finds in it: the
    outline a focused control gets, or, for a chip's field, the ring the
    chip draws inside its own edge. */
class Ringed : public juce::Component
{
public:
    enum class Kind { outline, chip };

    Ringed (std::unique_ptr<juce::Component> shown, std::function<juce::Component& (juce::Component&)> pick, Kind ringKind)
        : picture (std::move (shown)), kind (ringKind)
    {
        addAndMakeVisible (*picture);
        setSize (picture->getWidth(), picture->getHeight());
        target = &pick (*picture);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        auto area = getLocalArea (target, target->getLocalBounds());
        if (kind == Kind::outline)
            area = area.expanded (SorvaneLookAndFeel::kFocusRingGap);
        SorvaneLookAndFeel::drawFocusRing (g, area.toFloat());
    }

private:
    std::unique_ptr<juce::Component> picture;
    juce::Component* target = nullptr;
    Kind kind;
};

SorvaneDialogOverlay& newestDialog() { return *liveOverlays().getLast(); }

const Registration dialogButton { "focus-ring", "dialog-cancel", []
{
    auto window = std::make_unique<MockWindow>();
    SorvaneDialogOverlay::show (window.get(), "Delete Progression", "Delete \"Autumn Leaves (reharm)\"? This cannot be undone.",
                                { { "Cancel", false, false }, { "Delete", true, false } }, nullptr);
    auto& dialog = newestDialog();
    dialog.resized();
    auto* cancel = dialog.getButton (0);
    return std::make_unique<Ringed> (std::move (window), [cancel] (juce::Component&) -> juce::Component& { return *cancel; },
                                     Ringed::Kind::outline);
} };

const Registration introGotIt { "focus-ring", "pattern-intro-got-it", []
{
    auto window = std::make_unique<MockWindow>();
    auto& card = window->add (std::make_unique<PatternIntroOverlay> (PatternIntroOverlay::themePicture()), window->getLocalBounds());
    auto* button = &card.getGotItButton();
    return std::make_unique<Ringed> (std::move (window), [button] (juce::Component&) -> juce::Component& { return *button; },
                                     Ringed::Kind::outline);
} };

const Registration recordingStop { "focus-ring", "recording-stop", []
{
    auto window = std::make_unique<MockWindow>();
    auto& overlay = window->add (std::make_unique<CaptureOverlay>(), window->getLocalBounds());
    overlay.statusText = PatternRecorder::recordingText();
    auto* stop = &overlay.stopButton;
    return std::make_unique<Ringed> (std::move (window), [stop] (juce::Component&) -> juce::Component& { return *stop; },
                                     Ringed::Kind::outline);
} };

/** The program's window with the ring around the control `pick` finds;
    only its toolbar when `toolbarOnly`. */
std::unique_ptr<juce::Component> inWindow (juce::Component& (*pick) (SorvaneAudioProcessorEditor&),
                                           Ringed::Kind kind = Ringed::Kind::outline, bool toolbarOnly = false)
{
    auto window = std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    auto* target = &pick (window->getEditor());
    const int toolbarHeight = window->getEditor().toolbar.getBottom() + 8;
    auto ringed = std::make_unique<Ringed> (std::move (window), [target] (juce::Component&) -> juce::Component& { return *target; }, kind);
    if (toolbarOnly)
        ringed->setSize (ringed->getWidth(), toolbarHeight);
    return ringed;
}

const Registration tempoField { "focus-ring", "tempo-field", []
{
    return inWindow ([] (SorvaneAudioProcessorEditor& e) -> juce::Component& { return e.toolbar.bpmChip; }, Ringed::Kind::chip, true);
} };

const Registration triggerField { "focus-ring", "trigger-field", []
{
    return inWindow ([] (SorvaneAudioProcessorEditor& e) -> juce::Component& { return e.toolbar.triggerField; }, Ringed::Kind::chip, true);
} };

const Registration pickerRoot { "focus-ring", "picker-root", []
{
    return inWindow ([] (SorvaneAudioProcessorEditor& e) -> juce::Component& { return *e.chordPicker.rootButtons[2]; });
} };

const Registration pickerQuality { "focus-ring", "picker-quality", []
{
    return inWindow ([] (SorvaneAudioProcessorEditor& e) -> juce::Component& { return *e.chordPicker.qualityButtons[4]; });
} };

} // namespace
} // namespace sorvane::gallery
