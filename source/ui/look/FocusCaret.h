#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** A text editor's caret that blinks only while its editor has the keyboard
    focus. JUCE's own starts blinking the first time it is placed and goes on
    for as long as its editor lives, focused or not, waking the program about
    three times a second per text field. Shown and blinking exactly as
    JUCE's otherwise. Message thread only. */
class FocusCaret : public juce::CaretComponent
{
public:
    static constexpr int kBlinkMilliseconds = 380; // JUCE's

    explicit FocusCaret (juce::Component* keyFocusOwner);

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    bool isBlinking() const noexcept { return blink.isTimerRunning(); }

private:
    bool ownerHasFocus() const;
    bool shouldBeShown() const;
    void tick();

    struct Blink : juce::Timer
    {
        explicit Blink (FocusCaret& c) : caret (c) {}
        void timerCallback() override { caret.tick(); }
        FocusCaret& caret;
    };

    juce::Component* const owner;
    Blink blink { *this };

    JUCE_DECLARE_NON_COPYABLE (FocusCaret)
};

} // namespace sorvane
