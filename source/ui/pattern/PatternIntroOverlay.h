#pragma once

#include "ui/controls/OverlayKeys.h"
#include "ui/look/RoundedShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** The one-time introduction to pattern mode: a card with a title, a
    picture and a caption over the dimmed window, closed by "Got it!". Clicks
    beside the card do nothing. It keeps the size of its parent (the window's
    top-level component). While it is up it holds the keys: Tab reaches
    "Got it!", Return presses it and Escape closes the card. Message thread
    only. */
class PatternIntroOverlay : public juce::Component
{
public:
    /** `picture` may be invalid: the card then has no picture. */
    explicit PatternIntroOverlay (juce::Image picture);

    /** Called by "Got it!" (or Return), once. */
    std::function<void()> onDismiss;
    /** Called by Escape instead of onDismiss when set; the card is then
        closed without what "Got it!" leads on to. */
    std::function<void()> onCancel;

    /** The introduction picture of the theme in force (dark or light). */
    static juce::Image themePicture();

    /** The caption, laid out `width` wide. */
    juce::TextLayout makeCaptionLayout (float width) const;

    juce::Rectangle<int> getCard() const noexcept { return card; }
    int getImageHeight() const noexcept { return imageHeight; }
    juce::TextButton& getGotItButton() noexcept { return gotItButton; }

    static constexpr int kCardWidth = 520;
    static constexpr int kInnerWidth = 472; // the card less its 24-px margins

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    juce::Image image;
    int imageHeight = 0;
    juce::Rectangle<int> card;
    RoundedShadow cardShadow; // kept while the card's size stays
    juce::TextButton gotItButton { "Got it!" };
    bool dismissed = false;
    OverlayKeys::FocusHold focusHold { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternIntroOverlay)
};

} // namespace sorvane
