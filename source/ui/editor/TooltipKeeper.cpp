#include "ui/editor/TooltipKeeper.h"

namespace sorvane
{

TooltipKeeper::TooltipKeeper (juce::Component& ownerToUse, int delayMilliseconds)
    : owner (ownerToUse), delay (delayMilliseconds)
{
    owner.addComponentListener (this);
    listenToTopLevel();
    // The mouse may already be over the window when it opens.
    keepAlive();
}

TooltipKeeper::~TooltipKeeper()
{
    stopTimer();
    owner.removeComponentListener (this);
    if (listenedTo != nullptr)
        listenedTo->removeMouseListener (this);
    tooltipWindow.reset();
}

void TooltipKeeper::listenToTopLevel()
{
    auto* top = owner.getTopLevelComponent();
    if (top == listenedTo.getComponent())
        return;
    if (listenedTo != nullptr)
        listenedTo->removeMouseListener (this);
    listenedTo = top;
    top->addMouseListener (this, true);
}

void TooltipKeeper::keepAlive()
{
    if (tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (&owner, delay);
        tooltipWindow->setOpaque (false);
    }
    startTimer (lingerMilliseconds());
}

void TooltipKeeper::settle()
{
    // A tip on show is looked at again after another linger.
    if (tooltipWindow != nullptr && tooltipWindow->isVisible())
        return;
    stopTimer();
    tooltipWindow.reset();
}

} // namespace sorvane
