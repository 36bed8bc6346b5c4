#pragma once

#include "ui/controls/OverlayKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sorvane
{

/** The panel that covers the whole editor while MIDI is captured from the
    host or a pattern is recorded: a tinted backdrop and frame, a line of
    status text, a large pre-count number while `countdown` is above 0, the
    metronome's beat dots while `showMetronome` is on, and a Stop button.

    Its owner writes the public members directly and repaints; a recording
    that shows the metronome runs the timer at 16 ms, which advances the lit
    dot beat by beat. Clicks never reach the window below, and neither do
    keys: it holds the keyboard focus while it is up (Tab reaches Stop,
    Escape calls onCancel). It keeps the size of its parent. Message thread
    only. */
class CaptureOverlay : public juce::Component,
                       public juce::Timer
{
public:
    CaptureOverlay();

    /** A new overlay over the whole of `host`, in front of its other
        children and with the keyboard focus, its Stop button calling `onStop`. */
    static std::unique_ptr<CaptureOverlay> cover (juce::Component& host, std::function<void()> onStop);

    /** Called by the Stop button. The call may delete the overlay. */
    std::function<void()> onStop;
    /** Called by Escape: the capture is dropped. Without it Escape does
        nothing. The call may delete the overlay. */
    std::function<void()> onCancel;

    juce::String statusText;
    int countdown = 0;         // drawn large when above 0
    juce::TextButton stopButton { "Stop" };

    bool showMetronome = false;
    int beatsPerBar = 4;       // number of dots
    int accentMask = 1;        // bit n: dot n is accented
    int currentBeat = 0;       // the lit dot
    double msPerBeat = 500.0;
    double beatPhaseMs = 0.0;  // since the last beat
    double pulse = 0.0;        // brightness of the lit dot: 1 on the beat, then decaying
    double lastTickMs = 0.0;   // high-resolution time of the previous tick

    /** The colour of the text, frame and dots. */
    static juce::Colour accent();

    /** The band the beat dots occupy, which each tick repaints. */
    juce::Rectangle<int> dotBand() const;

    /** Where dot i of n is drawn in an overlay of width w and height h. */
    static juce::Rectangle<int> dotBounds (int i, int n, bool accented, int w, int h);

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    void timerCallback() override;

private:
    OverlayKeys::FocusHold focusHold { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureOverlay)
};

} // namespace sorvane
