#pragma once

#include "core/theory/MusicTheory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace sorvane
{

/** The joint after a chord card: a small transparent component that offers
    a tie toggle at its top edge (between two identical chords), a "+" button
    with a two-item menu ("Key Change", "Insert Chord"), or, when a key change
    is anchored at the chord, a key badge under "MODULATE" with a "×" that
    removes it. Everywhere else it lets the mouse through to the cards and the
    strip. The strip creates it with the edit operations bound to its chord. */
class ArrowConnector : public juce::Component
{
public:
    ArrowConnector();
    ~ArrowConnector() override;

    juce::String afterChordId;               // the chord's id as text
    KeyInfo key;                             // the key in force at the chord, without a change anchored at it
    std::optional<KeyInfo> existingChange;   // the key of the first change anchored at the chord
    std::function<void (ArrowConnector*)> onKeyChange;
    std::function<void (ArrowConnector*)> onInsert;
    std::function<void()> onRemoveKeyChange;
    bool canTie = false;                     // the next chord is the same chord, sounding the same
    bool tied = false;                       // canTie, and the next chord is tied to this one
    std::function<void (bool)> onTieToggled; // only when the chord has a successor

    /** The zones in connector coordinates; an empty rectangle where the zone
        does not exist in the present state. */
    juce::Rectangle<int> tieZone() const;
    juce::Rectangle<int> keyBadge() const;
    juce::Rectangle<int> removeButton() const;
    juce::Rectangle<int> plusButton() const;
    juce::Rectangle<int> keyChangePill() const;
    juce::Rectangle<int> insertChordPill() const;

    bool isMenuOpen() const noexcept { return menuOpen; }
    bool isHovered() const noexcept { return hovered; }
    bool isTieHovered() const noexcept { return tieHovered; }
    int getHoveredMenuItem() const noexcept { return hoveredMenuItem; }

    void openMenu();
    void closeMenu();

    /** The badge text: "D maj", "B min". */
    static juce::String badgeText (const KeyInfo& change);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    /** Closes the menu on a press anywhere outside the connector. */
    class OutsideClickWatcher : public juce::MouseListener
    {
    public:
        ~OutsideClickWatcher() override;
        void mouseDown (const juce::MouseEvent&) override;

        ArrowConnector* owner = nullptr;
        std::function<void()> onOutsideClick;
    };

    void paintAsArrow (juce::Graphics&) const;
    void paintKeyChange (juce::Graphics&) const;
    void paintPill (juce::Graphics&, juce::Rectangle<int> zone, const juce::String& label, bool highlighted) const;
    bool tieZoneExists() const noexcept { return tied || canTie; }
    bool inTieZone (juce::Point<int>) const;

    bool hovered = false;
    bool menuOpen = false;
    bool tieHovered = false;
    int hoveredMenuItem = 0; // 0 none, 1 "Key Change", 2 "Insert Chord"
    OutsideClickWatcher watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowConnector)
};

/** The two choices after a chord: "Insert Rest" and "Duplicate <name>"
    (greyed out after a rest), shown in a call-out box; a choice calls
    onChoice (0 rest, 1 duplicate) and closes the box. */
class InsertChoicePopup : public juce::Component
{
public:
    static constexpr int kHeight = 88;

    /** `chordDisplay` is the chord's name, empty for a rest or a chord that
        does not exist (which cannot be duplicated). */
    InsertChoicePopup (const juce::String& chordDisplay, bool canDuplicate);
    ~InsertChoicePopup() override;

    std::function<void (int choice)> onChoice;

    const juce::String& getDuplicateLabel() const noexcept { return duplicateLabel; }
    bool getCanDuplicate() const noexcept { return canDuplicate; }
    int getPopupWidth() const noexcept { return popupWidth; }
    int getHoveredRow() const noexcept { return hoveredRow; }

    /** 150 for short labels, else the wider label plus 36, at most 260. */
    static int widthFor (const juce::String& duplicateLabel);
    /** 0 for "Insert Rest", 1 for the duplicate row, -1 outside both. */
    static int rowAt (int y);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::String duplicateLabel;
    bool canDuplicate;
    int popupWidth;
    int hoveredRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsertChoicePopup)
};

} // namespace sorvane
