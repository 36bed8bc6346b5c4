#pragma once

#include "core/document/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** The content of the "Voicing Options" dialog: the two voicing options the
    strip has no toggle for. "Equal Voice Mode" gives every chord as many
    voices as the fullest one; "Double bass" adds the bass again one or two
    octaves lower, chosen in the box behind it. A click or a choice is written
    into the document at once, with its change message, so playback, the
    strip and the export follow; there is nothing to apply. 412 x 82.
    Message thread only. */
class VoicingOptionsContent : public juce::Component
{
public:
    static constexpr int kWidth = 412;
    static constexpr int kHeight = 82;

    static constexpr const char* kEqualVoicesText = "Equal Voice Mode: all chords have same number of voices";
    static constexpr const char* kDoubleBassText = "Double bass";

    explicit VoicingOptionsContent (AppState& state);
    ~VoicingOptionsContent() override;

    /** The octave distance of the doubled bass: "-1" (id 1) and "-2" (id 2);
        enabled while "Double bass" is on. */
    juce::ComboBox bassOctaveBox;

    // Where a click toggles an option, in the content's coordinates: the
    // first row spans the whole width, the second ends before the box.
    juce::Rectangle<int> equalVoicesArea() const { return { 0, kEqualVoicesRowY, getWidth(), kHitHeight }; }
    static juce::Rectangle<int> doubleBassArea() { return { 0, kDoubleBassRowY, kDoubleBassHitWidth, kHitHeight }; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    static constexpr int kEqualVoicesRowY = 0;
    static constexpr int kDoubleBassRowY = 38;
    static constexpr int kHitHeight = 28;
    static constexpr int kDoubleBassHitWidth = 120;

    /** A check box and its label on the row whose top is `y`. */
    void drawCheckRow (juce::Graphics& g, int y, bool ticked, const juce::String& text);

    AppState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicingOptionsContent)
};

} // namespace sorvane
