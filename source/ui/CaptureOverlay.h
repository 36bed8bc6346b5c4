#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** The panel over the whole editor while host MIDI is captured or a pattern
    is recorded: a dimmed backdrop in a coloured frame, a status line, a Stop
    button, and for a recording a large countdown number and a row of beat
    dots that pulse with the metronome.

    The owner writes the public members and repaints; an owner that shows the
    metronome runs the timer at 16 ms, which advances the beat animation and
    repaints only the band of the dots. Clicks never reach what lies below.
    Message thread only. */
class CaptureOverlay : public juce::Component,
                       public juce::Timer
{
public:
    static constexpr int kTimerMilliseconds = 16;

    CaptureOverlay();
    ~CaptureOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    std::function<void()> onStop;      // the Stop button
    juce::String statusText;           // the line in the middle
    int countdown = 0;                 // drawn large above the line when above 0
    juce::TextButton stopButton { "Stop" };
    bool showMetronome = false;        // the beat dots are drawn
    int beatsPerBar = 4;               // one dot per beat
    int accentMask = 1;                // bit n set: dot n is accented
    int currentBeat = 0;               // the dot that lights up
    double msPerBeat = 500.0;          // from one beat of the animation to the next
    double beatPhaseMs = 0.0;          // since the last beat
    double pulse = 0.0;                // brightness of the current dot: 1 at a beat, then decaying
    double lastTickMs = 0.0;           // high-resolution time of the previous tick

    /** The area the timer repaints: the band of the dots. */
    juce::Rectangle<int> dotBand() const;

    /** The box of dot `index` (an accented dot is larger and ringed). */
    juce::Rectangle<float> dotBounds (int index) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureOverlay)
};

} // namespace sorvane
