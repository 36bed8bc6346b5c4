#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** A value chip of the toolbar (KEY, METER, OUTPUT): a rounded field with a
    small caption, the value in the monospaced face, an optional suffix in
    small type ("(auto)") and a chevron at the right edge that says a click
    opens a choice. It looks the same in every mouse state. The owner sets
    the three texts, repaints, and handles `onClick`. Message thread only. */
class ChipButton : public juce::Button
{
public:
    ChipButton();

    juce::String caption;
    juce::String value;
    juce::String suffix;

    static constexpr float kCorner = 8.0f;

    /** The chip's rounded fill and its one-pixel outline over `width` x `height`. */
    static void paintFrame (juce::Graphics& g, int width, int height);
    /** The face of a chip's caption, shared with the text-field chips. */
    static juce::Font captionFont();
    /** The width of `text` in the caption font, rounded up. */
    static int captionWidthOf (const juce::String& text);

    /** The caption's width, rounded up, in its font. */
    int captionWidth() const;
    /** Where the value is drawn: (cw + 22, 0, vw, h); empty when there is no room. */
    juce::Rectangle<int> valueArea() const;
    /** Where the suffix is drawn; empty when not even one pixel remains before the chevron. */
    juce::Rectangle<int> suffixArea() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChipButton)
};

} // namespace sorvane
