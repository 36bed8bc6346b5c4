#pragma once

// The small controls of the progression panel's header besides its two
// toggles: the voicing-options cog, the save icon, the "MIDI" drag pill and
// the re-analyze icon. The panel creates, places and wires them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** `colour` with its red, green and blue each multiplied by `factor` and
    truncated, fully opaque: how the header darkens its accent fills. */
juce::Colour withScaledChannels (juce::Colour colour, float factor);

/** The cog at the right end of the voicing toggles: rounded on its right side
    only, so that it joins the "Voice Leading" toggle on its left. Purple with
    a white cog while `isHighlighted` says a voicing option is on. */
class VoicingOptionsIconButton : public juce::Button
{
public:
    VoicingOptionsIconButton();
    ~VoicingOptionsIconButton() override;

    /** True when equal voices or bass doubling is on; unset counts as false. */
    std::function<bool()> isHighlighted;

    void paintButton (juce::Graphics&, bool over, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicingOptionsIconButton)
};

/** The save icon: the embedded picture, colour-inverted in the dark theme. */
class SaveIconButton : public juce::Button
{
public:
    SaveIconButton();
    ~SaveIconButton() override;

    /** The picture as embedded (drawn in the light theme). */
    const juce::Image& getIcon() const noexcept { return icon; }
    /** The picture with red, green and blue inverted (drawn in the dark theme). */
    const juce::Image& getInvertedIcon() const noexcept { return invertedIcon; }

    /** An ARGB copy of `image` with every pixel's red, green and blue inverted
        and its alpha kept. */
    static juce::Image invertColours (const juce::Image& image);

    void paintButton (juce::Graphics&, bool over, bool down) override;

private:
    struct Pictures;
    juce::SharedResourcePointer<Pictures> pictures;
    juce::Image icon;
    juce::Image invertedIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveIconButton)
};

/** The re-analyze icon: two circular arrows. Shown only while the last MIDI
    import can be analysed again. */
class ReanalyzeIconButton : public juce::Button
{
public:
    ReanalyzeIconButton();
    ~ReanalyzeIconButton() override;

    void paintButton (juce::Graphics&, bool over, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReanalyzeIconButton)
};

/** The circular arrows of the re-analyze icon in `colour`, made once per
    colour and kept for the process (until JUCE shuts down); null when the
    picture does not parse. Message thread only. */
const juce::Drawable* getCycleDrawable (juce::Colour colour);

/** The "MIDI" pill: dragging it carries the progression out of the window as
    a MIDI file (onDragOut). One drag-out per mouse gesture: the platform's
    file drag starts asynchronously on X11, so the drags that follow within
    the same gesture are ignored until the button is released (or pressed
    again, should the release go to the drag instead of the pill). */
class MidiDragHandle : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    MidiDragHandle();
    ~MidiDragHandle() override;

    std::function<void()> onDragOut;

    bool isHovered() const noexcept { return hovered; }
    bool isDragInProgress() const noexcept { return dragInProgress; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool hovered = false;
    bool dragInProgress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragHandle)
};

} // namespace sorvane
