#pragma once

// A stand-in for the editor's window: a plain, unshown parent component of the
// editor's size at zoom 1 (1280 x 860), with the look-and-feel installed as
// the editor installs it. Components under test are added to it, so that
// parent walks (top-level component, dialog attachment) find a window.

#include "ui/look/SorvaneLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane::test
{

class TestWindow : public juce::Component
{
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 860;

    explicit TestWindow (int width = kWidth, int height = kHeight)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        setSize (width, height);
    }

    ~TestWindow() override
    {
        deleteAllChildren();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Adds `child` (owned by the window from here) visible at `bounds`. */
    template <typename ComponentType>
    ComponentType& add (std::unique_ptr<ComponentType> child, juce::Rectangle<int> bounds)
    {
        auto& ref = *child;
        child->setBounds (bounds);
        addAndMakeVisible (child.release());
        return ref;
    }

    SorvaneLookAndFeel lookAndFeel;
};

} // namespace sorvane::test
