#pragma once

#include "core/document/AppState.h"
#include "core/suggest/Suggestions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sorvane
{

/** One suggestion card: a rounded pill with a play zone on the left, the
    chord name and numeral, a pencil (edit) zone on the right and, when
    the suggestion has variants of another quality, a chevron strip that
    opens a menu of variant rows below the card. A click anywhere else
    commits the chord; a drag of 10 px or more carries it to the
    progression strip. Cards are rebuilt with their list. */
class SuggestionCard : public juce::Component,
                       public juce::TooltipClient
{
public:
    /** What keeps the document the card edits alive, when the card sits in
        one: the suggestions panel. An answer to a card's question that
        arrives after it is gone changes nothing. */
    class DocumentHolder
    {
    public:
        virtual ~DocumentHolder() = default;
    };

    static constexpr int kRowHeight = 34;
    static constexpr int kPlayZoneWidth = 32;
    static constexpr int kEditZoneWidth = 32;
    static constexpr int kChevronWidth = 22;
    static constexpr int kDragThreshold = 10;
    /** The play zone and the gap before the name, the gap between name
        and numeral, and the edit zone: a card's width beside its texts. */
    static constexpr int kTextlessWidth = 80;

    /** `onCommitOverride`, when set, receives the built chord instead of
        the normal commit (outside replace mode). */
    SuggestionCard (AppState& state, ChordSuggestion suggestion,
                    std::function<void (const Chord&)> onPreview,
                    std::function<void (const ChordSuggestion&)> onEdit,
                    std::function<void (const Chord&)> onCommitOverride);
    ~SuggestionCard() override;

    /** Installed by the list: after the chevron toggled the menu, and on
        every press. */
    std::function<void()> onMenuToggled;
    std::function<void()> onPressed;

    const ChordSuggestion& getSuggestion() const noexcept { return suggestion; }

    /** Why the suggestion is offered, when it says (the melody notes it holds). */
    juce::String getTooltip() override { return suggestion.reason; }
    bool isMenuOpen() const noexcept { return menuOpen; }
    int getHoveredRow() const noexcept { return hoveredRow; }
    bool isHovered() const noexcept { return hovered; }

    /** Indices of the variants whose quality differs from the
        suggestion's own; the menu has one row for each. */
    std::vector<int> menuRows() const;
    /** The suggestion as variant `index` (unchanged for an index out of
        range), without variants. */
    ChordSuggestion variantSuggestion (int index) const;
    /** The chord committing `s` adds: name, type, inversion, bass and
        upper triad of `s`, the numeral in the new key for a pivot
        ("ii → vi" keeps "vi"), and the Chord defaults otherwise. */
    Chord buildChord (const ChordSuggestion& s) const;
    /** Whether a release at `p` (card coordinates) would commit. */
    bool isAddZoneAt (juce::Point<int> p) const;

    /** Puts the chord of `s` into the progression: replace mode first,
        then the commit override, then by the suggestion's kind. May ask
        through a dialog; returns at once. */
    void commit (const ChordSuggestion& s);

    /** The suggestion a drag pressed at `pressPosition` carries: a menu
        row's variant when the press lies on one, else the card's own. */
    ChordSuggestion dragSourceFor (juce::Point<float> pressPosition) const;
    /** The drag object the progression strip reads, made from `chord`. */
    static juce::var dragDescription (const Chord& chord);
    /** The picture under the pointer while dragging `s` (60 % opaque): the
        card as drawn now, or, while the menu is open, `s` drawn as a card
        of its own. */
    juce::Image dragImageFor (const ChordSuggestion& s);

    /** The card's colours for a score: its strength band's accent and fill. */
    struct BandColours
    {
        juce::Colour accent;
        juce::Colour fill;
    };
    static BandColours bandColoursFor (double score);

    /** The chord name's font; the numeral's, which is smaller for a
        polychord's long numeral; and a variant row's numeral font. */
    static juce::Font nameFont();
    static juce::Font numeralFontFor (const ChordSuggestion& s);
    static juce::Font variantNumeralFont();

    /** The shared "+" cursor of the add zone. */
    const juce::MouseCursor& getAddCursor() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    /** The arrows move to the list's other cards; Return commits the
        card's chord as a click does. */
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

private:
    friend class SuggestionsList;
    struct AddCursor;

    int editZoneEnd() const;
    /** The chevron strip at the card's right end; empty without variants. */
    juce::Rectangle<int> chevronBounds() const;
    void updateHoveredRow (juce::Point<int> p);
    void updateCursor (juce::Point<int> p);
    void setMenuOpen (bool open);
    void promptReplaceOrAdd (Chord chord, int index);
    void promptReplaceOrInterpolate (Chord chord);
    /** What an answer checks before it edits the document: the holder of
        the document, when the card sits in one. Outside one the card's
        owner keeps the document alive. */
    struct DocumentWatch
    {
        juce::Component::SafePointer<juce::Component> panel;
        bool inPanel = false;

        bool isGone() const { return inPanel && panel == nullptr; }
    };
    DocumentWatch watchDocument();

    AppState& appState;
    ChordSuggestion suggestion;
    std::function<void (const Chord&)> onPreview;
    std::function<void (const ChordSuggestion&)> onEdit;
    std::function<void (const Chord&)> onCommitOverride;
    bool hovered = false;
    bool dragStarted = false;
    bool menuOpen = false;
    int hoveredRow = -1;
    int naturalWidth = -1; // the list's measure of the card's contents, taken once; -1 before
    juce::SharedResourcePointer<AddCursor> addCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuggestionCard)
};

} // namespace sorvane
