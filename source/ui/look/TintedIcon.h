#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sorvane
{

/** A small vector icon, parsed once from black SVG text and drawn in any
    colour: the drawable is re-tinted only when the requested colour differs
    from the one it has. Text that does not parse draws nothing, silently.
    Message thread only (re-tinting changes the shared drawable). */
class TintedIcon
{
public:
    explicit TintedIcon (const char* svgText);

    /** Draws the icon fitted into `area` (scaled uniformly, centred) in
        `colour`, at full opacity. */
    void paint (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

    /** The drawable re-tinted to `colour`, for callers that place it
        themselves; null when the text did not parse or the colour is
        transparent. */
    const juce::Drawable* drawableIn (juce::Colour colour);

    /** The transform that places a drawing with ink bounds `bounds` centred in
        `area` at the largest uniform scale that fits; the identity when the
        bounds have no width or height. */
    static juce::AffineTransform placement (juce::Rectangle<float> bounds, juce::Rectangle<float> area);

    /** How many times the drawable has been re-coloured (for tests). */
    int retintCount() const noexcept { return retints; }

    /** The parsed drawable, or null when the text did not parse (for tests). */
    const juce::Drawable* drawable();

private:
    void parseOnce();

    const char* svg;
    bool parsed = false;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour current { juce::Colours::black }; // the SVG texts are black
    int retints = 0;
};

} // namespace sorvane
