// The first-run tour: which steps each product shows, the controls they
// outline, and the overlay's life from start to skip or finish.

#include "ui/editor/PluginEditor.h"

#include "ui/controls/OnceMarkers.h"

namespace sorvane
{

void SorvaneAudioProcessorEditor::maybeStartFirstRunTour()
{
    if (wasShownOnce (kTourMarker, kTourPreference))
        return;

    // Shown from the moment it starts: a window closed during the tour does
    // not bring it back.
    startTour();
    markShownOnce (kTourMarker, kTourPreference);
}

void SorvaneAudioProcessorEditor::startTour()
{
    // The program's toolbar has no capture button, so its tour has no step for it.
    tourSteps.clear();
    for (int row = 0; row < static_cast<int> (kTourSteps.size()); ++row)
        if (! (isStandalone() && kTourSteps[static_cast<size_t> (row)].target == TourStep::captureButton))
            tourSteps.push_back (row);

    if (tourOverlay == nullptr)
    {
        tourOverlay = std::make_unique<TourOverlay>();
        tourOverlay->onNext = [this]
        {
            const int next = tourStepIndex + 1;
            if (next < static_cast<int> (tourSteps.size()))
                showTourStep (next);
            else
                endTour();
        };
        tourOverlay->onPrevious = [this]
        {
            if (tourStepIndex > 0)
                showTourStep (tourStepIndex - 1);
        };
        tourOverlay->onSkip = [this] { endTour(); };
        SorvaneLookAndFeel::ringFocusableControls (*tourOverlay);
        addAndMakeVisible (*tourOverlay);
    }

    // Over the scaled content, at the window's own scale.
    tourOverlay->setBounds (getLocalBounds());
    tourOverlay->toFront (false);
    showTourStep (0);
}

void SorvaneAudioProcessorEditor::showTourStep (int index)
{
    if (tourOverlay == nullptr || tourSteps.empty())
        return;

    const int count = static_cast<int> (tourSteps.size());
    tourStepIndex = juce::jlimit (0, count - 1, index);
    const auto& step = kTourSteps[static_cast<size_t> (tourSteps[static_cast<size_t> (tourStepIndex)])];
    tourOverlay->showStep (step.title, step.body, tourTargetArea (step.target), tourStepIndex, count);
}

void SorvaneAudioProcessorEditor::endTour()
{
    if (tourOverlay != nullptr)
    {
        removeChildComponent (tourOverlay.get());
        tourOverlay.reset();
    }
    markShownOnce (kTourMarker, kTourPreference);
}

const juce::Component* SorvaneAudioProcessorEditor::tourTarget (int target)
{
    switch (target)
    {
        case TourStep::newProgressionButton: return &sidebar.newProgressionButton;
        case TourStep::progressionTitle:     return &progressionPanel.getTitleLabel();
        case TourStep::suggestionsTitle:     return &suggestionsPanel.getTitleLabel();
        case TourStep::chordNameLabel:       return &chordPicker.previewLabel;
        case TourStep::midiListenButton:     return &toolbar.midiListenButton;
        case TourStep::captureButton:        return &toolbar.captureButton;
        case TourStep::patternButton:        return &toolbar.patternButton;
        case TourStep::keyTriggerButton:     return &toolbar.keyTriggerButton;
        case TourStep::menuButton:           return &toolbar.menuButton;
        default:                             return nullptr;
    }
}

juce::Rectangle<int> SorvaneAudioProcessorEditor::tourTargetArea (int target)
{
    const auto* control = tourTarget (target);
    if (control == nullptr || tourOverlay == nullptr)
        return {};

    // The control as drawn at the current zoom, and only what is drawn: a
    // hidden control, or the part of one that a folded or squeezed panel
    // cuts off, is not outlined.
    auto area = control->getLocalBounds();
    for (const auto* c = control; c != this; c = c->getParentComponent())
    {
        const auto* parent = c->getParentComponent();
        if (parent == nullptr || ! c->isVisible())
            return {};
        area = parent->getLocalArea (c, area).getIntersection (parent->getLocalBounds());
    }

    if (area.getWidth() < 1 || area.getHeight() < 1)
        return {};
    return tourOverlay->getLocalArea (this, area);
}

} // namespace sorvane
