#pragma once

#include "core/document/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** One chord of the progression in the strip: its Roman numeral in the key
    in force at its position, its name (stacked for polychords and for chords
    with several tensions), and small round controls to audition it, remove it
    (while the pointer is over it), step its inversion and move its octave.
    A click on the body selects the chord as the one the next suggestion
    replaces and loads it into the chord picker; dragging the card moves the
    chord. Every edit goes through the AppState, whose change message makes
    the strip replace the cards whose chord or key changed: a card never edits
    itself. Its chord, numeral and key are a snapshot taken when it was made;
    a card the strip keeps only moves to another index. Message thread only. */
class ProgressionCard : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    enum class HoverPart
    {
        none,
        play,
        inversion,
        octaveDown,
        octaveUp,
        remove
    };

    /** The strip's reorder callback: the card's index, the centre of its
        bounds in the strip, and whether the mouse was released. */
    using DragCallback = std::function<void (int index, juce::Point<int> centre, bool released)>;

    /** A press must move further than this in x or y to start a card drag. */
    static constexpr int kDragThreshold = 4;

    static constexpr int kWidth = 113;
    static constexpr int kHeight = 90;

    ProgressionCard (AppState& state, int index, Chord chord, RomanResult roman, KeyInfo key,
                     std::function<void (const Chord&)> onChordClicked,
                     DragCallback onCardDragged,
                     std::function<void (const Chord&)> onChordSelected);
    ~ProgressionCard() override;

    int getIndex() const noexcept { return index; }
    const Chord& getChord() const noexcept { return chord; }
    const RomanResult& getRoman() const noexcept { return roman; }
    /** The chord as its name and tones show it: the root on its numeral's degree in the key. */
    const Chord& getNamedChord() const noexcept { return named; }
    const KeyInfo& getKey() const noexcept { return key; }

    bool isPlaying() const noexcept { return playing; }
    bool isSelected() const noexcept { return selected; }
    bool isDragging() const noexcept { return dragging; }
    bool isHovered() const noexcept { return hovered; }
    HoverPart getHoverPart() const noexcept { return hoverPart; }

    void setPlaying (bool isPlaying) noexcept { playing = isPlaying; }
    void setSelected (bool isSelected) noexcept { selected = isSelected; }
    /** For the strip, when it keeps the card through an edit: its chord moved
        to `newIndex`, or the key in force differs only in what no numeral
        reads (the detection's confidence). */
    void setIndex (int newIndex) noexcept { index = newIndex; }
    void setKey (KeyInfo newKey) { key = std::move (newKey); }

    /** Where the controls are in the card's present state (card
        coordinates). A control that is not drawn has an empty rectangle, so
        it cannot be hit: remove shows only while the pointer is over the
        card; inversion and octave only on a chord (not a rest) and, while
        voice leading is on, only on the first card. */
    struct Controls
    {
        juce::Rectangle<int> play, remove, inversion, octaveDown, octaveUp;
    };
    Controls controls() const;
    /** The control at `position` (card coordinates), or none. */
    HoverPart partAt (juce::Point<int> position) const;

    /** Sets the hovered control from a position; repaints when it changed. */
    void updateHoverPart (juce::Point<int> position);

    /** The control labels: "i", "i1", "i2"; "↓" or "-1"; "↑" or "+1". */
    juce::String inversionLabel() const;
    juce::String octaveDownLabel() const;
    juce::String octaveUpLabel() const;

    /** The stacked-name labels of the extensions: sorted b9, 9, #9, 11, #11,
        13, b13 (others after these, in their order), each as its symbol. */
    static juce::StringArray stackedExtensionLabels (const juce::StringArray& extensions);

    /** What a card without a chord reads: "?" for a placeholder still to be
        chosen, "Rest" for a rest. */
    static juce::String restText (const Chord& chord);

    /** The chord's note names, one per line, highest first; empty for a rest
        and while a control is hovered. */
    juce::String getTooltip() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool showsVoicingControls() const;
    /** Whether the card's chord is still the one at its index: a card acts
        only on the chord it shows. */
    bool chordStandsHere() const;
    juce::Point<int> centreInParent() const;

    void removeChord();
    void stepInversion();
    void moveOctave (int step);
    void selectOrDeselect();
    void auditionStoredChord();

    juce::Colour nameColour() const;
    void paintBackground (juce::Graphics&) const;
    void paintPlayControl (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintNumeral (juce::Graphics&) const;
    void paintName (juce::Graphics&) const;
    void paintStackedName (juce::Graphics&) const;
    void paintRemoveControl (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintSmallControl (juce::Graphics&, juce::Rectangle<int> area, const juce::String& label,
                            bool active, bool isHoveredPart) const;

    AppState& state;
    int index;
    Chord chord;
    RomanResult roman;
    KeyInfo key;
    Chord named; // the chord with its root spelled on its numeral's degree in the key: what the name shows
    std::function<void (const Chord&)> onChordClicked;
    std::function<void (const Chord&)> onChordSelected;
    DragCallback onCardDragged;

    bool hovered = false;
    bool playing = false;
    bool selected = false;
    bool dragging = false;
    juce::Point<int> dragStart; // the card's position in its parent at mouse-down
    HoverPart hoverPart = HoverPart::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressionCard)
};

} // namespace sorvane
