#pragma once

#include "core/document/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sorvane
{

/** The progression area of the editor: the strip of chord cards in a viewport
    that scrolls sideways. It holds no progression data of its own: it listens
    to the AppState and has the strip rebuild itself on every change message
    (the strip skips a message that leaves what it shows unchanged).

    The nested classes live in their own files: Strip in ProgressionStrip.h,
    Card in ProgressionCard.h, the strip's duration indicator and pop-up in
    ProgressionDurations.h, its connectors and insert pop-up in
    ProgressionConnectors.h. Message thread only. */
class ProgressionComponent : public juce::Component,
                             public juce::ChangeListener
{
public:
    class Strip;
    class Card;

    /** `onChordClicked` auditions a chord (a card's play spot, inversion and
        octave controls); `onChordSelected` loads a chord into the chord picker
        (a card's body). Either may be empty. */
    ProgressionComponent (AppState& state,
                          std::function<void (const Chord&)> onChordClicked,
                          std::function<void (const Chord&)> onChordSelected);
    ~ProgressionComponent() override;

    Strip& getStrip() noexcept { return *strip; }
    juce::Viewport& getViewport() noexcept { return *viewport; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    /** Gives the strip the viewport's size; its own layout then sets its
        final size. */
    void layoutStrip();

    AppState& state;
    std::function<void (const Chord&)> onChordClicked;
    std::function<void (const Chord&)> onChordSelected;

    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<Strip> strip; // shown by the viewport, owned here

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressionComponent)
};

} // namespace sorvane
