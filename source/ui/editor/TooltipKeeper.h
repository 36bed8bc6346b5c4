#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sorvane
{

/** The editor's tooltips: JUCE's tooltip window, kept only while it can have
    something to show. For as long as it exists it polls the mouse about
    eight times a second and keeps the desktop's own mouse poll running, even
    with nobody at the computer; so once the mouse has been still for
    kLingerMilliseconds with no tip on show, the window goes, and the next
    mouse event anywhere in the editor's window brings it back. A tip due
    under a still mouse shows within the tooltip delay, well inside the
    linger, and keeps its window for as long as it shows.

    It listens to the mouse through the top-level component's own listener
    list (the program's window, or the editor itself in a host), which also
    reaches the pop-ups and dialogs laid over the editor there: its tips
    show wherever they did before. Message thread only. */
class TooltipKeeper : private juce::MouseListener,
                      private juce::ComponentListener,
                      private juce::Timer
{
public:
    TooltipKeeper (juce::Component& owner, int delayMilliseconds);
    ~TooltipKeeper() override;

    /** Past the tooltip delay and JUCE's poll of the mouse, with room to spare. */
    int lingerMilliseconds() const noexcept { return delay + 1000; }

    /** The tooltip window, a child of the owner; null at rest. */
    juce::TooltipWindow* window() const noexcept { return tooltipWindow.get(); }

    /** What the end of the linger does: the window goes unless its tip
        shows. Called by the linger's timer; public for tests. */
    void settle();

private:
    void keepAlive();
    void listenToTopLevel();

    void mouseEnter (const juce::MouseEvent&) override { keepAlive(); }
    void mouseExit (const juce::MouseEvent&) override { keepAlive(); }
    void mouseMove (const juce::MouseEvent&) override { keepAlive(); }
    void mouseDown (const juce::MouseEvent&) override { keepAlive(); }
    void mouseUp (const juce::MouseEvent&) override { keepAlive(); }
    void mouseDrag (const juce::MouseEvent&) override { keepAlive(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { keepAlive(); }

    void componentParentHierarchyChanged (juce::Component&) override { listenToTopLevel(); }
    void timerCallback() override { settle(); }

    juce::Component& owner;
    const int delay;
    juce::Component::SafePointer<juce::Component> listenedTo;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipKeeper)
};

} // namespace sorvane
