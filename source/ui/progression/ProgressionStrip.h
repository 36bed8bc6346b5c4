#pragma once

#include "core/document/AppState.h"
#include "ui/progression/ProgressionCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane
{

class KeyChangePopup;
class ArrowConnector;     // ProgressionConnectors.h
class InsertChoicePopup;  // ProgressionConnectors.h
class NoteValueIndicator; // ProgressionDurations.h
class NoteValuePopup;     // ProgressionDurations.h

/** The content of the progression panel's viewport: per chord of the
    progression one duration indicator, one chord card and one connector,
    laid out in rows that wrap at the viewport's width and, once the rows fill
    its height, run on sideways in the last row. Above each row the bar
    brackets of the meter, after the last card a dashed ghost card, and while
    a suggestion or a card is dragged over it an orange insertion mark. It is
    the drop target of suggestions dragged from the suggestions panel.

    rebuild() brings the children up to date with the AppState. An edit that
    touches a few chords replaces the cards whose chord or key in force
    changed and keeps the others (their index and marks follow); indicators
    and connectors follow their chord and are updated in place. What changes
    everything (a load, a transposition, voice leading or open voicing
    switched) recreates every child. Either way the strip shows exactly what
    a strip built afresh would. Message thread only. */
class ProgressionStrip : public juce::Component,
                         public juce::DragAndDropTarget
{
public:
    // Its parts, by the names they have within the strip.
    using Card = ProgressionCard;
    using ArrowConnector = sorvane::ArrowConnector;
    using InsertChoicePopup = sorvane::InsertChoicePopup;
    using NoteValueIndicator = sorvane::NoteValueIndicator;
    using NoteValuePopup = sorvane::NoteValuePopup;

    /** One stretch of a bar within one row. */
    struct MeterSegment
    {
        int bar = 1;             // from 1
        juce::String label;      // " (1 beat over)"; empty when the bar is exact
        bool mismatch = false;   // the bar's chords do not add up to one bar
        bool over = false;       // they add up to more
        bool firstOfBar = false; // the segment where the bar begins
        int x = 0, y = 0, width = 0; // strip coordinates: left edge, row top, width
        int topInset = 0;        // height of the bracket band
    };

    static constexpr int kCardWidth = Card::kWidth;
    static constexpr int kCardHeight = Card::kHeight;
    static constexpr int kIndicatorHeight = 20;
    static constexpr int kConnectorHeight = 98;
    static constexpr int kMeterBand = 16;          // bracket band above each row when a meter is set
    static constexpr int kCardGap = 18;
    static constexpr int kKeyChangeGap = 99;       // room for a key-change badge between two cards
    static constexpr juce::uint32 kDropMarkColour = 0xffec8a2e; // the same in both themes

    ProgressionStrip (AppState& state,
                      std::function<void (const Chord&)> onChordClicked,
                      std::function<void (const Chord&)> onChordSelected);
    ~ProgressionStrip() override;

    /** Updates the cards, connectors and indicators from the AppState when
        what the strip shows changed since the last rebuild (the progression,
        its key changes and key override, the meter, the replace index and
        the options the cards read). Otherwise nothing changes but the
        playing highlight, which follows the AppState. Returns whether it
        updated; the caller then lays the strip out (resized). */
    bool rebuild();

    /** The key the progression starts in (the key override or the detected
        key), as of the last update. */
    const KeyInfo& getStartingKey() const noexcept { return startingKey; }

    /** Marks the card at `index` as the sounding one (none when empty) and
        repaints the cards whose mark changed. */
    void setPlayingIndex (std::optional<int> index);

    int getNumCards() const noexcept { return cards.size(); }
    Card* getCard (int index) const noexcept { return cards[index]; }
    ArrowConnector* getConnector (int index) const noexcept { return connectors[index]; }
    NoteValueIndicator* getIndicator (int index) const noexcept { return indicators[index]; }

    const std::vector<MeterSegment>& getMeterSegments() const noexcept { return meterSegments; }
    juce::Point<int> getGhostPosition() const noexcept { return ghostPosition; }
    juce::Rectangle<int> getGhostBounds() const noexcept { return { ghostPosition.x, ghostPosition.y, kCardWidth, kCardHeight }; }

    /** The insertion mark shared by suggestion drops and card reordering. */
    bool isDropMarkShown() const noexcept { return dropHover; }
    bool isDropMarkAtEnd() const noexcept { return dropAtEnd; }
    juce::Rectangle<int> getDropIndicator() const noexcept { return dropIndicator; }

    /** Where a drop at `position` (strip coordinates) inserts: before the
        first card it lies above or left of the middle of, else at the end. */
    int insertionIndexAt (juce::Point<int> position) const;
    /** Moves the insertion mark to where a drop at `position` would insert. */
    void updateSuggestionDrop (juce::Point<int> position);

    /** The length note of a bar whose chords add up to `sum` beats:
        " (1 beat over)", " (0.5 beats missing)", empty when it is exact. */
    static juce::String meterLabel (double sum, double barBeats);

    //== Pop-ups ================================================================
    // Each is built apart from showing it, so that it can be used without a
    // call-out box. A choice made in one acts only while the chord it was
    // opened for still stands where it stood (same index, same id).

    /** The note-value list for chord `index`, `beats` marked as current. */
    std::unique_ptr<NoteValuePopup> makeDurationPopup (int index, float beats);
    /** The "Insert Rest" / "Duplicate" choice after chord `index`. */
    std::unique_ptr<InsertChoicePopup> makeInsertPopup (int index);
    /** The key picker in modulation mode for a key change after the chord
        with this id. */
    std::unique_ptr<KeyChangePopup> makeKeyChangePopup (const juce::String& afterChordId, const KeyInfo& currentKey);

    void showDurationPopup (int index, float beats, juce::Component& anchor);
    void showInsertPopup (int index, juce::Component& anchor);
    void showKeyChangePopup (const juce::String& afterChordId, const KeyInfo& currentKey, juce::Component* anchor);

    //== juce::Component, juce::DragAndDropTarget ==============================
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    /** What the strip shows of the AppState besides the chords (the cards
        hold those), kept to skip rebuilds that would change nothing. */
    struct Inputs
    {
        std::vector<KeyChange> keyChanges;
        std::optional<KeyInfo> keyOverride;
        int meterNum = 0, meterDen = 0;
        std::optional<int> replaceIndex;
        bool voiceLeading = false;
        bool openVoicing = false;

        /** Whether the document still holds exactly these inputs. */
        bool matches (const AppState&) const;
    };

    Inputs currentInputs() const;
    /** Whether the cards hold exactly the document's chords. */
    bool cardsShowProgression() const;

    void updateChildren (bool everything);
    void recreateChildren (const std::vector<const KeyInfo*>& keys, const std::vector<const KeyInfo*>& anchored);
    NoteValueIndicator* makeIndicator (const Chord&);
    Card* makeCard (int index, const Chord&, const KeyInfo& key);
    /** Marks the card playing and selected as the document says; true when that changed. */
    bool markCard (Card&, int index) const;
    ArrowConnector* makeConnector (const Chord&);
    /** Gives a connector what it shows after chord `index`; true when that changed. */
    bool bindConnector (ArrowConnector&, int index, const KeyInfo& key, const KeyInfo* anchored);
    /** Detaches these children in one pass over the child list and deletes them. */
    void discardChildren (std::vector<std::unique_ptr<juce::Component>> children);
    void layoutMeterSegments (int top);
    void paintMeterSegments (juce::Graphics&) const;
    void paintGhostCard (juce::Graphics&) const;
    void paintDropMark (juce::Graphics&) const;

    /** The reorder callback of every card: `centre` is the dragged card's
        centre in strip coordinates. */
    void cardDragged (int from, juce::Point<int> centre, bool released);
    void showDropMark (juce::Rectangle<int> mark, bool atEnd);
    void clearDropMark();

    AppState& state;
    std::function<void (const Chord&)> onChordClicked;
    std::function<void (const Chord&)> onChordSelected;

    juce::OwnedArray<Card> cards;
    juce::OwnedArray<ArrowConnector> connectors;
    juce::OwnedArray<NoteValueIndicator> indicators;
    std::vector<MeterSegment> meterSegments;
    juce::Point<int> ghostPosition;

    bool dropHover = false;
    bool dropAtEnd = false;
    juce::Rectangle<int> dropIndicator;

    std::optional<Inputs> builtFrom; // empty until the first rebuild
    KeyInfo startingKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressionStrip)
};

} // namespace sorvane
