#pragma once

#include "core/document/AppState.h"
#include "core/suggest/Suggestions.h"
#include "ui/suggestions/SuggestionCard.h"
#include "ui/suggestions/SuggestionsList.h"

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
                             public juce::ChangeListener,
                             public SuggestionCard::DocumentHolder
{
public:
    // The list and its cards, by the names they have within the panel.
    using Item = SuggestionCard;
    using List = SuggestionsList;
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
