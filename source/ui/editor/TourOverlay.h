#pragma once

#include "ui/look/RoundedShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace sorvane
{

/** One step of the interface tour: the card's title and text and the
    control it outlines. */
struct TourStep
{
    /** The controls a step can point at; any other number points at none. */
    enum Target
    {
        newProgressionButton = 0, // the sidebar's "+  New progression"
        progressionTitle,         // the strip's title
        suggestionsTitle,         // the suggestions panel's title
        chordNameLabel,           // the picker's chord name
        midiListenButton,         // toolbar
        captureButton,            // toolbar, plug-in only
        patternButton,            // toolbar
        keyTriggerButton,         // toolbar
        menuButton                // toolbar, the three dots
    };

    const char* title;
    const char* body;
    int target;
};

/** Every step, in the order the tour shows them; the program leaves out the
    one about its missing capture button. */
extern const std::array<TourStep, 9> kTourSteps;

/** The tour over the whole window: the window dimmed, one control outlined,
    and a card beside it (with a small arrow pointing at it) holding the step
    counter, the step's title and text, and the navigation buttons: "Skip
    tour" on the first step, "Previous" on the others, and "Next", or
    "Finish" on the last.

    The card goes below the control when there is room, else above it, else
    to its right or left, else below anyway; it keeps 14 pixels from every
    edge of the overlay (the left and top margins win in a window too small
    for it). Without an outline it sits in the middle, without an arrow.
    Clicks beside the card do nothing and reach nothing underneath. It takes
    the keyboard focus while it is on screen, so that Escape ends the tour as
    "Skip tour" does. The editor places the overlay over itself and fills the
    callbacks. Message thread only. */
class TourOverlay : public juce::Component
{
public:
    TourOverlay();

    /** The buttons' calls; each may delete the overlay. */
    std::function<void()> onNext, onPrevious, onSkip;

    /** Shows step `index` of `count`: `area` is the outlined control in the
        overlay's coordinates, empty for none. */
    void showStep (const juce::String& title, const juce::String& body, juce::Rectangle<int> area, int index, int count);

    /** Where the card sits relative to the outlined control. */
    enum ArrowSide
    {
        noArrow = 0,
        cardBelow,
        cardAbove,
        cardRight,
        cardLeft
    };

    static constexpr int kCardWidth = 320;
    static constexpr int kBodyWidth = 284;     // the card less its 18-px padding on each side
    static constexpr int kCardChrome = 130;    // the card's height besides its text: padding, counter, title, buttons
    static constexpr int kTargetGap = 17;      // between the control and the card, where the arrow sits
    static constexpr int kEdgeMargin = 14;     // between the card and the overlay's edges
    static constexpr float kArrowSize = 11.0f; // the arrow's half base and its length

    /** The step's text as the card lays it out, `width` wide. */
    juce::TextLayout makeBodyLayout (float width) const;

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getBody() const noexcept { return body; }
    juce::Rectangle<int> getHighlight() const noexcept { return highlight; }
    int getStepIndex() const noexcept { return stepIndex; }
    int getStepCount() const noexcept { return stepCount; }
    juce::Rectangle<int> getCard() const noexcept { return card; }
    int getArrowSide() const noexcept { return arrowSide; }
    const juce::Path& getArrow() const noexcept { return arrowFill; }
    /** The step counter as drawn: "3 / 8". */
    juce::String counterText() const;

    juce::TextButton& getPreviousButton() noexcept { return previousButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getSkipButton() noexcept { return skipButton; }

    /** Escape skips the tour, on any step. */
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void applyButtonTheme();
    void layoutCard();
    /** The card less its padding: counter, title, text and button row. */
    juce::Rectangle<int> innerArea() const;

    juce::String title, body;
    juce::Rectangle<int> highlight;
    int stepIndex = 0, stepCount = 1;
    juce::Rectangle<int> card;
    RoundedShadow cardShadow; // kept while the card's size stays
    int arrowSide = noArrow;
    juce::Path arrowFill, arrowOutline;
    juce::Rectangle<float> arrowBase; // covers the card's outline between the arrow's base points
    juce::TextButton previousButton { "Previous" };
    juce::TextButton nextButton { "Next" };
    juce::TextButton skipButton { "Skip tour" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TourOverlay)
};

} // namespace sorvane
