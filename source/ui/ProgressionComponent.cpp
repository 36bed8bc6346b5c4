/*
 * Wraps the chord strip in a viewport and keeps it current. The constructor subscribes to the
 * AppState and runs the change callback once, so the strip is built straight away. Each later
 * change message asks the strip to rebuild, and only a rebuild that reports a change lays it out
 * again and repaints.
 */
#include "ui/ProgressionComponent.h"

#include "ui/ProgressionStrip.h"
#include "ui/Theme.h"

namespace sorvane
{

ProgressionComponent::ProgressionComponent (AppState& s,
                                            std::function<void (const Chord&)> chordClicked,
                                            std::function<void (const Chord&)> chordSelected)
    : state (s),
      onChordClicked (std::move (chordClicked)),
      onChordSelected (std::move (chordSelected))
{
    state.addChangeListener (this);

    strip = std::make_unique<Strip> (state, onChordClicked, onChordSelected);

    viewport = std::make_unique<juce::Viewport>();
    viewport->setViewedComponent (strip.get(), false);
    // Rows wrap at the viewport's width and run on sideways once they fill its
    // height, so only horizontal scrolling is ever needed.
    viewport->setScrollBarsShown (false, true, false, true);
    addAndMakeVisible (*viewport);

    changeListenerCallback (nullptr);
}

ProgressionComponent::~ProgressionComponent()
{
    state.removeChangeListener (this);
    // The viewport does not own the strip, so the strip is detached before it is destroyed; the
    // listener is removed first so no message reaches a component being torn down.
    viewport->setViewedComponent (nullptr, false);
    strip.reset();
    viewport.reset();
}

void ProgressionComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panelBackground);
}

void ProgressionComponent::resized()
{
    viewport->setBounds (getLocalBounds());
    layoutStrip();
}

void ProgressionComponent::layoutStrip()
{
    strip->setSize (viewport->getMaximumVisibleWidth(), viewport->getMaximumVisibleHeight());
    // Called directly because setSize runs resized only when the size actually changes.
    strip->resized();
}

void ProgressionComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (strip->rebuild())
    {
        strip->resized();
        repaint();
    }
}

} // namespace sorvane
