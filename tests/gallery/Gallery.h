#pragma once

// The gallery: components in named states, rendered in both themes into
// <output>/<component>-<state>-<light|dark>.png by SorvaneGallery (run by
// scripts/screens and by CTest, where painting that throws or trips a JUCE
// assertion fails the run).
//
// To add a picture, register an entry in the file of its component area:
//
//     static const gallery::Registration cardSelected { "card", "selected", []
//     {
//         auto card = std::make_unique<ProgressionComponent::Card> (...);
//         card->setSize (113, 90);
//         return card;
//     } };
//
// The maker runs once per theme, after Theme::darkMode is set, inside a
// window with the look-and-feel installed; it returns the component at the
// size to picture. Component and state names are lower-case words joined
// with '-'.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sorvane::gallery
{

struct Entry
{
    juce::String component;
    juce::String state;
    std::function<std::unique_ptr<juce::Component>()> make;
};

std::vector<Entry>& entries();

struct Registration
{
    Registration (juce::String component, juce::String state, std::function<std::unique_ptr<juce::Component>()> make)
    {
        entries().push_back ({ std::move (component), std::move (state), std::move (make) });
    }
};

/** A pop-up menu drawn row by row as the look-and-feel draws it when shown
    (keys included), in columns where the menu breaks. */
std::unique_ptr<juce::Component> menuPicture (const juce::PopupMenu& menu);

/** A component that paints with a function: for pictures of drawing code
    (look-and-feel calls, icon painters) that is not a component itself. */
class Painting : public juce::Component
{
public:
    Painting (int width, int height, std::function<void (juce::Graphics&, Painting&)> paintFunction)
        : paintWith (std::move (paintFunction))
    {
        setSize (width, height);
    }

    void paint (juce::Graphics& g) override { paintWith (g, *this); }

private:
    std::function<void (juce::Graphics&, Painting&)> paintWith;
};

/** A plain holder of child components, for pictures of several widgets. */
class Row : public juce::Component
{
public:
    Row (int width, int height) { setSize (width, height); }
    ~Row() override { deleteAllChildren(); }

    template <typename ComponentType>
    ComponentType& add (std::unique_ptr<ComponentType> child, juce::Rectangle<int> bounds)
    {
        auto& ref = *child;
        child->setBounds (bounds);
        addAndMakeVisible (child.release());
        return ref;
    }
};

} // namespace sorvane::gallery
