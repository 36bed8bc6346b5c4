#pragma once

#include "ui/look/NoteGlyphs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace sorvane
{

/** The duration above a card: a note glyph for the chord's length in beats
    and, beside it, the chord's melody annotation. A click opens the
    note-value pop-up for its chord (the strip's launcher). */
class NoteValueIndicator : public juce::Component
{
public:
    NoteValueIndicator();
    ~NoteValueIndicator() override;

    /** The pop-up launcher of the indicator's chord: its beats, and the
        indicator as the anchor. */
    std::function<void (float beats, juce::Component* anchor)> onClick;
    float beats = 4.0f;
    juce::String text; // the melody annotation: a note name, or empty

    bool isHovered() const noexcept { return hovered; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteValueIndicator)
};

/** The list of eight note values from double whole to eighth, shown in a
    call-out box; a choice calls onChoose and closes the box. */
class NoteValuePopup : public juce::Component
{
public:
    struct Row
    {
        float beats;
        const char* name;
        const char* valueText; // UTF-8
    };

    static constexpr int kWidth = 170;
    static constexpr int kHeight = 336;
    static constexpr int kRowTop = 8;     // the first row's band starts here
    static constexpr int kRowHeight = 40;
    static const std::array<Row, 8> kRows;

    explicit NoteValuePopup (float selectedBeats);
    ~NoteValuePopup() override;

    std::function<void (float beats)> onChoose;

    float getSelectedBeats() const noexcept { return selectedBeats; }
    int getHoverRow() const noexcept { return hoverRow; }
    /** The row whose band holds `y`, or -1. */
    static int rowAt (int y);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    float selectedBeats;
    int hoverRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteValuePopup)
};

} // namespace sorvane
