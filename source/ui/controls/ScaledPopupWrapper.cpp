#include "ui/controls/ScaledPopupWrapper.h"

namespace sorvane
{

namespace
{
// How often a launch looks again while a mouse button is held. Re-posting a
// message instead would keep the Linux message queue busy, and JUCE reads
// window events (the release among them) only once the queue is empty.
constexpr int kReleasePollMilliseconds = 10;

bool anyMouseButtonDown()
{
    // The state of the last mouse event processed, which is what matters: the
    // pop-up must open after the release has been handled.
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}

/** One pending launch: looks at the next pass of the message loop, then
    every few milliseconds until no button is down, launches and deletes
    itself. Deleted unrun when JUCE shuts down first. */
class ReleaseWaiter : private juce::AsyncUpdater,
                      private juce::Timer,
                      private juce::DeletedAtShutdown
{
public:
    explicit ReleaseWaiter (std::function<void()> launchToRun) : launch (std::move (launchToRun))
    {
        triggerAsyncUpdate();
    }

    ~ReleaseWaiter() override
    {
        cancelPendingUpdate();
        stopTimer();
    }

private:
    void handleAsyncUpdate() override { check(); }
    void timerCallback() override { check(); }

    void check()
    {
        if (anyMouseButtonDown())
        {
            if (! isTimerRunning())
                startTimer (kReleasePollMilliseconds);
            return;
        }

        auto toRun = std::move (launch);
        delete this;
        toRun();
    }

    std::function<void()> launch;
};
} // namespace

//== ScaledPopupWrapper =======================================================

ScaledPopupWrapper::ScaledPopupWrapper (std::unique_ptr<juce::Component> contentToShow, float scale)
    : content (std::move (contentToShow))
{
    jassert (content != nullptr);
    if (content == nullptr)
        return;

    content->setTransform (juce::AffineTransform::scale (scale));
    addAndMakeVisible (*content);
    setSize (juce::roundToInt (static_cast<float> (content->getWidth()) * scale),
             juce::roundToInt (static_cast<float> (content->getHeight()) * scale));
}

ScaledPopupWrapper::~ScaledPopupWrapper()
{
    if (focusToRestore == nullptr)
        return;
    juce::MessageManager::callAsync ([target = focusToRestore]
    {
        if (target == nullptr || ! target->isShowing())
            return;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || focused->isParentOf (target) || ! focused->isShowing())
            target->grabKeyboardFocus();
    });
}

//== Editor and scale =========================================================

//== Deferred launches ========================================================

void launchWhenMouseReleased (std::function<void()> launch)
{
    jassert (launch != nullptr);
    if (launch != nullptr)
        new ReleaseWaiter (std::move (launch)); // deletes itself once run
}

void launchWhenMouseReleased (juce::Component& editor, juce::Component& anchor,
                              std::function<void (juce::Component&, juce::Component&)> launch)
{
    jassert (launch != nullptr);
    if (launch == nullptr)
        return;

    launchWhenMouseReleased ([editorRef = juce::Component::SafePointer<juce::Component> (&editor),
                              anchorRef = juce::Component::SafePointer<juce::Component> (&anchor),
                              launch = std::move (launch)]
                             {
                                 if (editorRef != nullptr && anchorRef != nullptr)
                                     launch (*editorRef, *anchorRef);
                             });
}

void showScaledCallOut (std::unique_ptr<juce::Component> content, juce::Component& anchor, CallOutAnchor pointAt)
{
    showScaledCallOut (std::move (content), anchor, anchor.getLocalBounds(), pointAt);
}

void showScaledCallOut (std::unique_ptr<juce::Component> content, juce::Component& anchor,
                        juce::Rectangle<int> areaInAnchor, CallOutAnchor pointAt)
{
    auto& editor = popupHostOf (anchor);
    auto wrapper = std::make_shared<std::unique_ptr<juce::Component>> (
        std::make_unique<ScaledPopupWrapper> (std::move (content), popupScaleOf (anchor)));
    const auto anchorOnScreen = anchor.localAreaToGlobal (areaInAnchor);

    launchWhenMouseReleased (editor, anchor, [wrapper, anchorOnScreen, pointAt] (juce::Component& host, juce::Component&)
    {
        auto area = host.getLocalArea (nullptr, anchorOnScreen);
        if (pointAt == CallOutAnchor::bottomEdge)
            area = { area.getX(), area.getBottom() - 1, area.getWidth(), 1 };
        if (auto* scaled = dynamic_cast<ScaledPopupWrapper*> (wrapper->get()))
            scaled->focusToRestore = juce::Component::getCurrentlyFocusedComponent();
        juce::CallOutBox::launchAsynchronously (std::move (*wrapper), area, &host);
    });
}

} // namespace sorvane
