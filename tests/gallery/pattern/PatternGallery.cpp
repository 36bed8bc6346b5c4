// Pattern mode: the introduction card, the Create Pattern and Confirm Pattern
// dialogs over a window at zoom 1, and the recording overlay in its count-in,
// recording and host-waiting states.

#include "gallery/MockWindow.h"
#include "ui/pattern/CaptureOverlay.h"
#include "ui/pattern/ConfirmPatternContent.h"
#include "ui/pattern/CreatePatternContent.h"
#include "ui/pattern/PatternIntroOverlay.h"
#include "ui/pattern/PatternRecorder.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"

namespace sorvane::gallery
{
namespace
{

// Builds a window with a dialog overlay holding the given title, content and buttons; the trailing
// nullptr is passed as the last argument to showWithContent.
std::unique_ptr<juce::Component> dialogPicture (const juce::String& title, std::unique_ptr<juce::Component> content,
                                                std::vector<SorvaneDialogOverlay::ButtonDef> buttons)
{
    auto window = std::make_unique<MockWindow>();
    // The window deletes the overlay with its other children.
    SorvaneDialogOverlay::showWithContent (window.get(), title, std::move (content), std::move (buttons), nullptr);
    return window;
}

std::unique_ptr<juce::Component> createPicture (std::unique_ptr<CreatePatternContent> content)
{
    // The three Create Pattern buttons; only Record has its first flag set.
    return dialogPicture ("Create Pattern", std::move (content),
                          { { "Cancel", false, false }, { "Clear", false, false }, { "Record", true, false } });
}

std::unique_ptr<juce::Component> confirmPicture (ConfirmPatternContent::Warnings warnings, bool strict, bool previewing)
{
    // The warnings are moved into the content together with the strict flag.
    auto content = std::make_unique<ConfirmPatternContent> (std::move (warnings), strict);
    // This must happen before the move below, after which `content` is empty and can no longer be
    // reached from here.
    content->setPreviewing (previewing);
    return dialogPicture ("Confirm Pattern", std::move (content),
                          { { "Clear", false, false }, { "Re-Record", false, false }, { "Confirm", true, false } });
}

// Builds a window whose whole area is a capture overlay with its display fields set directly.
// `accents` is a bit mask, and `litBeat` is stored as the current beat.
std::unique_ptr<juce::Component> overlayPicture (const juce::String& status, int countdown, int beats, int accents, int litBeat)
{
    auto window = std::make_unique<MockWindow>();
    // add returns a reference to the overlay the window now holds, and the overlay is sized to the
    // window's full local bounds.
    auto& overlay = window->add (std::make_unique<CaptureOverlay>(), window->getLocalBounds());
    overlay.statusText = status;
    overlay.countdown = countdown;
    // A beat count of 0 hides the metronome, as the host-waiting picture uses.
    overlay.showMetronome = beats > 0;
    overlay.beatsPerBar = beats;
    overlay.accentMask = accents;
    overlay.currentBeat = litBeat;
    // The pulse is fixed at 1.0 so each picture shows one steady frame.
    overlay.pulse = 1.0;
    return window;
}

const Registration intro { "pattern-intro", "card", []
{
    auto window = std::make_unique<MockWindow>();
    // The introduction card covers the whole window and shows the theme's picture.
    window->add (std::make_unique<PatternIntroOverlay> (PatternIntroOverlay::themePicture()), window->getLocalBounds());
    return window;
} };

const Registration createProgram { "create-pattern", "program", []
{
    return createPicture (std::make_unique<CreatePatternContent> (96.0f, 4, 4, "Cmaj7", false, false));
} };

const Registration createPlugin { "create-pattern", "plugin-grouping", []
{
    // Fields set after construction, before the content is handed to the dialog, put the form in
    // states the constructor arguments do not reach.
    auto content = std::make_unique<CreatePatternContent> (128.0f, 7, 8, "F#m7b5", true, false);
    content->lengthBars = 2;
    content->softQuantize = false;
    content->lengthHovered = true;
    return createPicture (std::move (content));
} };

const Registration createFromHost { "create-pattern", "plugin-record-from-daw", []
{
    auto content = std::make_unique<CreatePatternContent> (120.0f, 4, 4, "", true, false);
    content->recordFromDaw = true;
    content->lengthBars = 2;
    return createPicture (std::move (content));
} };

const Registration createFixedMeter { "create-pattern", "meter-from-progression", []
{
    return createPicture (std::make_unique<CreatePatternContent> (84.0f, 5, 4, "Bb", false, true));
} };

const Registration confirmPlain { "confirm-pattern", "plain", []
{
    // An empty warnings value gives the dialog with no warning text.
    return confirmPicture ({}, false, false);
} };

const Registration confirmWarnings { "confirm-pattern", "both-warnings-strict", []
{
    // Two warnings with strict set shows both kinds of message at once.
    return confirmPicture ({ "Some notes excluded. Pattern must contain only notes from Cmaj7.",
                             "Some notes from Cmaj7 were not played." },
                           true, false);
} };

const Registration confirmPreviewing { "confirm-pattern", "previewing", []
{
    return confirmPicture ({ "", "Some notes from Dm were not played." }, false, true);
} };

const Registration overlayCountIn { "recording-overlay", "count-in", []
{
    PatternRecordSettings s;
    // The count-in status comes from default record settings and Cmaj7. The overlay shows
    // countdown 2 and a 4-beat metronome, with only bit 0 of the mask set and beat 0 lit.
    return overlayPicture (PatternRecorder::preCountText (s, Chord ("C", "maj7", {}, {})), 2, 4, 1, 0);
} };

const Registration overlayRecording { "recording-overlay", "recording-7-8", []
{
    // In 7 beats, mask 0b10101 sets bits 0, 2 and 4, and beat 2 is lit; the countdown is 0.
    return overlayPicture (PatternRecorder::recordingText(), 0, 7, 0b10101, 2);
} };

const Registration overlayWaiting { "recording-overlay", "waiting-for-daw", []
{
    // Zero beats hide the metronome (see overlayPicture), so only the waiting text shows.
    return overlayPicture (PatternRecorder::waitingText(), 0, 0, 1, 0);
} };

} // namespace
} // namespace sorvane::gallery
