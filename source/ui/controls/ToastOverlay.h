#pragma once

#include "core/document/AppState.h"
#include "ui/look/RoundedShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>

namespace sorvane
{

/** Shows the document's short notices ("Progression saved", "Modulated to D
    major") as a pill near the bottom of the editor, each as long as it takes
    to read it. Nobody calls it: a notice is the AppState's pendingToast
    (with pendingToastIsError for one that reports a failure), which this
    overlay takes and clears on every change message. An error stays until
    it is clicked away or a later notice takes its place, and a notice that
    comes while an error has been up for less than kErrorHoldMilliseconds
    waits until it has. The overlay lies over every panel and lets every click
    through to what is below, except on an error's pill. Message thread only. */
class ToastOverlay : public juce::Component,
                     private juce::ChangeListener,
                     private juce::Timer
{
public:
    static constexpr int kShowMilliseconds = 1600;        // the shortest time a notice shows
    static constexpr int kReadingMilliseconds = 1000;     // reading time: this ...
    static constexpr int kReadingPerCharacter = 60;       // ... plus this for each character
    static constexpr int kErrorHoldMilliseconds = 1000;   // no other notice replaces an error sooner

    /** How long a notice of `text` that reports no failure stays up: the
        time it takes to read it, at least kShowMilliseconds. */
    static int showMillisecondsFor (const juce::String& text);

    /** Whether a new notice may take the place of the one on display, which
        went up `shownFor` milliseconds ago. */
    static bool mayReplace (bool showingError, juce::uint32 shownFor) noexcept;

    explicit ToastOverlay (AppState& state);
    ~ToastOverlay() override;

    /** The notice on display; empty when none is. */
    const juce::String& getText() const noexcept { return text; }

    /** The notices this overlay has been given to show (on display, gone, or
        waiting behind an error), oldest first: the last kShownRecordSize of them. What the user has been told stays readable
        after its pill is gone (a busy machine can outrun the time a notice
        shows). */
    const juce::StringArray& getShownTexts() const noexcept { return shown; }

    static constexpr int kShownRecordSize = 32;

    /** Whether the notice on display reports a failure. */
    bool isShowingError() const noexcept { return error; }

    /** When the notice on display went up (by `clock`); unless it is an
        error it goes showMillisecondsFor its text after that. */
    juce::uint32 getShownAt() const noexcept { return shownAt; }

    /** The notices waiting for an error's first second to pass. */
    int getWaitingCount() const noexcept { return (int) waiting.size(); }

    /** Takes down the notice whose time is over and puts up the next that
        waits, when it may. The overlay's timer calls it; tests that set
        `clock` call it themselves. */
    void refresh();

    /** Milliseconds from an arbitrary start; Time::getMillisecondCounter
        unless a test sets its own. */
    std::function<juce::uint32()> clock { [] { return juce::Time::getMillisecondCounter(); } };

    /** Pill width for a text `textWidth` pixels wide: at least 160, else the
        text plus 16 on each side. */
    static int pillWidthFor (float textWidth);

    /** Where the pill of `text` lies in an overlay of `width` x `height`;
        never wider than the overlay less a margin on each side. */
    static juce::Rectangle<int> pillBounds (const juce::String& text, int width, int height);

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    struct Notice
    {
        juce::String text;
        bool error = false;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void put (const Notice&, juce::uint32 now);
    void takeDown();
    void repaintPill();

    AppState& state;
    juce::String text;
    bool error = false;
    int showFor = kShowMilliseconds;
    std::deque<Notice> waiting;
    juce::StringArray shown;
    juce::uint32 shownAt = 0;
    RoundedShadow shadow; // the pill's, kept while its width stays

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastOverlay)
};

} // namespace sorvane
