#pragma once

#include "core/document/AppState.h"
#include "core/suggest/Suggestions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane
{

class FilterSegment;

/** The panel that proposes the next chord: a header naming what the
    suggestions follow, the "Chord Tones" filter button, the category or
    strength tabs with the view switch, and a scrolling list of sections of
    suggestion cards. Every card auditions, opens in the chord picker, adds
    its chord or is dragged onto the progression strip.

    The panel shows the AppState and writes only the suggestion filter, the
    view mode and the chord-tone filter; the cards edit the progression. It
    listens to the AppState and refreshes on change messages, but rebuilds
    only when something it shows changed: held notes, playback and voicings
    leave an open variant menu open and cost one comparison. Message thread
    only. */
class SuggestionsComponent : public juce::Component,
                             public juce::ChangeListener
{
public:
    class Item;
    class List;
    class FilterTabGroup;
    class ChordTonesButton;

    /** `onPreview` auditions a chord, `onEdit` opens a suggestion in the
        chord picker; both are handed to every card. Ends with a first
        refresh. */
    SuggestionsComponent (AppState& state,
                          std::function<void (const Chord&)> onPreview,
                          std::function<void (const ChordSuggestion&)> onEdit);
    ~SuggestionsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The refresh; the argument is never read. Rebuilds header, tabs and
        list when the document's shown inputs differ from the last refresh. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Re-applies the labels' fonts and colours and rebuilds everything in
        the current theme. */
    void applyTheme();

    /** The "Filter by Chord Tones" dialog: twelve pitch-class toggles; OK
        stores the ticked names in the AppState's chordToneFilter. */
    void showChordTonesDialog();

    static constexpr int kChordTonesButtonWidth = 112;
    static constexpr int kChordTonesButtonHeight = 22;

    // What the panel shows, for the editor's tour and for tests.
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getSubtitleLabel() const noexcept { return subtitleLabel; }
    const juce::Label& getChordLabel() const noexcept { return chordLabel; }
    const juce::Label& getSuffixLabel() const noexcept { return suffixLabel; }
    FilterTabGroup& getTypeTabs() noexcept { return *typeTabs; }
    FilterTabGroup& getStrengthTabs() noexcept { return *strengthTabs; }
    FilterTabGroup& getGroupTabs() noexcept { return *groupTabs; }
    ChordTonesButton& getChordTonesButton() noexcept { return *chordTonesButton; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    List& getList() noexcept { return *list; }
    juce::Rectangle<int> getLegendArea() const noexcept { return legendArea; }
    /** How many times the list has been refilled (for tests and benchmarks). */
    int getRebuildCount() const noexcept { return rebuilds; }

    //==========================================================================
    /** One suggestion card: a rounded pill with a play zone on the left, the
        chord name and numeral, a pencil (edit) zone on the right and, when
        the suggestion has variants of another quality, a chevron strip that
        opens a menu of variant rows below the card. A click anywhere else
        commits the chord; a drag of 10 px or more carries it to the
        progression strip. Cards are rebuilt with their list. */
    class Item : public juce::Component
    {
    public:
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
        Item (AppState& state, ChordSuggestion suggestion,
              std::function<void (const Chord&)> onPreview,
              std::function<void (const ChordSuggestion&)> onEdit,
              std::function<void (const Chord&)> onCommitOverride);
        ~Item() override;

        /** Installed by the list: after the chevron toggled the menu, and on
            every press. */
        std::function<void()> onMenuToggled;
        std::function<void()> onPressed;

        const ChordSuggestion& getSuggestion() const noexcept { return suggestion; }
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
        void paint (juce::Graphics&) override;

    private:
        friend class List;
        struct AddCursor;

        int editZoneEnd() const;
        /** The chevron strip at the card's right end; empty without variants. */
        juce::Rectangle<int> chevronBounds() const;
        void updateHoveredRow (juce::Point<int> p);
        void updateCursor (juce::Point<int> p);
        void setMenuOpen (bool open);
        void promptReplaceOrAdd (Chord chord, int index);
        void promptReplaceOrInterpolate (Chord chord);
        /** What an answer checks before it edits the document: the panel
            that holds the document, when the card sits in one. Outside a
            panel the card's owner keeps the document alive. */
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

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
    };

    //==========================================================================
    /** The sections and cards inside the panel's viewport: the current
        suggestions grouped by category under headers, in a fixed section
        order (or, when every section is a church mode, by how strongly each
        mode is represented), laid out as rows that wrap at the list's width.
        It coordinates the cards' variant menus: at most one is open, and a
        press anywhere outside it closes it. Never edits the AppState. */
    class List : public juce::Component
    {
    public:
        /** A section key and its header text. */
        struct GroupMeta
        {
            juce::String key;
            juce::String title;
        };

        /** The 28 sections in display order. */
        static const std::vector<GroupMeta>& sectionTable();

        List();
        ~List() override;

        /** Refills the list from the AppState's current suggestions. */
        void rebuild (AppState& state, std::function<void (const Chord&)> onPreview,
                      std::function<void (const ChordSuggestion&)> onEdit);
        /** Refills the list with `suggestions` (sorted by score) in sections;
            the cards commit into `state`. */
        void fill (AppState& state, const std::vector<ChordSuggestion>& suggestions,
                   const std::function<void (const Chord&)>& onPreview,
                   const std::function<void (const ChordSuggestion&)>& onEdit);

        /** Deletes every card and header; no menu stays open. */
        void clear();
        /** Appends a header and one card per suggestion, wired; lays nothing
            out (call resized() after the last section). */
        void addSection (AppState& state, const juce::String& title, const std::vector<ChordSuggestion>& suggestions,
                         const std::function<void (const Chord&)>& onPreview,
                         const std::function<void (const ChordSuggestion&)>& onEdit,
                         const std::function<void (const Chord&)>& onCommitOverride);
        /** Installs the card's menu coordination. */
        void wireItem (Item* item);

        const juce::OwnedArray<Item>& getItems() const noexcept { return items; }
        const juce::OwnedArray<juce::Label>& getHeaders() const noexcept { return headers; }
        const std::vector<int>& getSectionCounts() const noexcept { return sectionCounts; }
        const std::vector<int>& getHeaderTops() const noexcept { return headerTops; }
        bool isWatcherRegistered() const noexcept { return watcherRegistered; }
        /** The desktop-wide press listener that closes an open menu. */
        juce::MouseListener& getOutsideClickWatcher() noexcept { return outsideClickWatcher; }

        /** A card's width before wrapping: its texts, the play and edit
            zones and the chevron strip; at least as wide as each variant's
            texts need. */
        static int naturalWidthOf (const Item& item);

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        class OutsideClickWatcher : public juce::MouseListener
        {
        public:
            explicit OutsideClickWatcher (List& owner) : list (owner) {}
            void mouseDown (const juce::MouseEvent&) override;

        private:
            List& list;
        };

        /** Closes every open menu but `keep`'s; true when one was open. */
        bool closeMenusExcept (const Item* keep);
        void registerWatcher();
        void unregisterWatcher();

        juce::OwnedArray<Item> items;
        juce::OwnedArray<juce::Label> headers;
        std::vector<int> sectionCounts;
        std::vector<int> headerTops;
        OutsideClickWatcher outsideClickWatcher { *this };
        bool watcherRegistered = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (List)
    };

    //==========================================================================
    /** A row of segments of which one is marked selected; a click marks its
        segment and reports the segment's id. */
    class FilterTabGroup : public juce::Component
    {
    public:
        /** {label, id} pairs in order. */
        FilterTabGroup (std::initializer_list<std::pair<juce::String, juce::String>> labelsAndIds);
        ~FilterTabGroup() override;

        std::function<void (const juce::String&)> onChange;

        /** Shows or hides the first segment with this id and lays the row out
            again when that changed. */
        void setSegmentVisible (const juce::String& id, bool visible);
        /** Marks the segment with this id (none when no id matches). */
        void selectId (const juce::String& id);

        juce::Component* getSegment (const juce::String& id) const;
        bool isSelected (const juce::String& id) const;
        bool isSegmentVisible (const juce::String& id) const;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        juce::OwnedArray<FilterSegment> segments;
        juce::StringArray ids;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTabGroup)
    };

    //==========================================================================
    /** The header button of the chord-tone filter: purple while a filter is
        set, neutral otherwise. */
    class ChordTonesButton : public juce::Component,
                             public juce::SettableTooltipClient
    {
    public:
        ChordTonesButton() = default;
        ~ChordTonesButton() override;

        std::function<void()> onClick;

        /** Repaints when the value changes. */
        void setActive (bool shouldBeActive);
        bool isActive() const noexcept { return active; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool active = false;
        bool hovered = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordTonesButton)
    };

private:
    /** What a refresh reads of the document: when a change message leaves
        all of it as it was, the panel shows the same and rebuilds nothing. */
    struct ShownInputs
    {
        std::vector<Chord> chords;  // compared by what the suggestions and the header read
        std::vector<KeyChange> keyChanges;
        std::optional<KeyInfo> keyOverride;
        juce::String filter;
        juce::String viewMode;
        juce::StringArray chordToneFilter;
        std::optional<int> replaceIndex;
        bool darkMode = false;
        juce::uint64 revision = 0; // the document's, when these were taken

        static ShownInputs of (const AppState& state);
        bool matches (const AppState& state) const;
    };

    void refresh();
    void switchView (const juce::String& newViewMode);
    void applyLabelLook();
    void paintLegend (juce::Graphics& g) const;

    AppState& state;
    std::function<void (const Chord&)> onPreview;
    std::function<void (const ChordSuggestion&)> onEdit;
    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::Label chordLabel;
    juce::Label suffixLabel;
    std::unique_ptr<FilterTabGroup> typeTabs;
    std::unique_ptr<FilterTabGroup> strengthTabs;
    std::unique_ptr<FilterTabGroup> groupTabs;
    std::unique_ptr<ChordTonesButton> chordTonesButton;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<List> list;
    juce::Rectangle<int> legendArea;
    std::optional<ShownInputs> shown; // empty: the next refresh rebuilds
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuggestionsComponent)
};

} // namespace sorvane
