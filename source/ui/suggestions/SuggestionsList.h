#pragma once

#include "ui/suggestions/SuggestionCard.h"

#include <functional>
#include <vector>

namespace sorvane
{

/** The sections and cards inside the panel's viewport: the current
    suggestions grouped by category under headers, in a fixed section
    order (or, when every section is a church mode, by how strongly each
    mode is represented), laid out as rows that wrap at the list's width.
    It coordinates the cards' variant menus: at most one is open, and a
    press anywhere outside it closes it. Never edits the AppState. */
class SuggestionsList : public juce::Component
{
public:
    using Item = SuggestionCard;

    /** A section key and its header text. */
    struct GroupMeta
    {
        juce::String key;
        juce::String title;
    };

    /** The 28 sections in display order. */
    static const std::vector<GroupMeta>& sectionTable();

    SuggestionsList();
    ~SuggestionsList() override;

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
        explicit OutsideClickWatcher (SuggestionsList& owner) : list (owner) {}
        void mouseDown (const juce::MouseEvent&) override;

    private:
        SuggestionsList& list;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuggestionsList)
};

} // namespace sorvane
