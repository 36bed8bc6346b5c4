#pragma once

#include "core/document/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** Shows the document's short notices ("Progression saved", "Modulated to D
    major") as a pill near the bottom of the editor for 1600 ms. Nobody calls
    it: a notice is the AppState's pendingToast, which this overlay takes and
    clears on every change message. It lies over every panel and lets every
    click through to what is below. Message thread only. */
class ToastOverlay : public juce::Component,
                     private juce::ChangeListener,
                     private juce::Timer
{
public:
    static constexpr int kShowMilliseconds = 1600;

    explicit ToastOverlay (AppState& state);
    ~ToastOverlay() override;

    /** The notice on display; empty when none is. */
    const juce::String& getText() const noexcept { return text; }

    /** The notices this overlay has put on display, oldest first: the last
        kShownRecordSize of them. What the user has been told stays readable
        after its pill is gone (a busy machine can outrun the time a notice
        shows). */
    const juce::StringArray& getShownTexts() const noexcept { return shown; }

    static constexpr int kShownRecordSize = 32;

    /** When the notice on display went up (Time::getMillisecondCounter); it
        goes kShowMilliseconds after that. */
    juce::uint32 getShownAt() const noexcept { return shownAt; }

    /** Pill width for a text `textWidth` pixels wide: at least 160, else the
        text plus 16 on each side. */
    static int pillWidthFor (float textWidth);

    /** Where the pill of `text` lies in an overlay of `width` x `height`. */
    static juce::Rectangle<int> pillBounds (const juce::String& text, int width, int height);

    void paint (juce::Graphics&) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void repaintPill();

    AppState& state;
    juce::String text;
    juce::StringArray shown;
    juce::uint32 shownAt = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastOverlay)
};

} // namespace sorvane
