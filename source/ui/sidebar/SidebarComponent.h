#pragma once

#include "core/document/AppState.h"
#include "ui/controls/NextLoopPass.h"
#include "ui/controls/Splitter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sorvane
{

/** The library sidebar on the window's left edge: the saved progressions
    grouped in folders that fold and unfold, loaded by a click and deleted
    through their trash icon; a button that starts a new, empty progression;
    two counters; and on the right edge a strip that resizes the panel by
    dragging and folds it by a click on its centre handle.

    It holds the document and nothing else of the processor. Library changes
    go through the document's library operations, which write the file, merge
    it with other instances' changes and tell the user, by toast, when the
    write failed. Every action ends with a change message; the panel rebuilds
    its rows from the document only when what they show changed (the library,
    the active entry), so held notes and chord edits cost it nothing but the
    counters. Only the rows in view, and a margin about them, exist as
    components; they are reused as the list scrolls and rebuilds, and an
    entry's summary is joined again only when its chords changed.

    The editor places the panel: `expandedWidth` wide, or kCollapsedWidth
    while `collapsed`. Message thread only. */
class SidebarComponent : public juce::Component,
                         public juce::ChangeListener
{
public:
    static constexpr int kDefaultWidth = 208;
    static constexpr int kMinWidth = 140;     // limits of dragging the edge
    static constexpr int kMaxWidth = 400;
    static constexpr int kCollapsedWidth = 8; // the strip alone

    explicit SidebarComponent (AppState& state);
    ~SidebarComponent() override;

    /** Filled by the editor: lays the window out again after the width or
        the folding changed. */
    std::function<void()> onLayoutChanged;

    /** Folded to the strip. The editor reads it for its layout and restores
        it from the interface state; after setting it, it calls
        applyCollapsedVisibility() and resized(). */
    bool collapsed = false;
    /** The width while not folded. */
    int expandedWidth = kDefaultWidth;

    /** Rebuilds the rows, the link text and the counters from the document. */
    void rebuildList();
    /** Whether entries are still being taken in, a slice per pass of the
        message loop (many arrived at once). */
    bool isTakingInEntries() const noexcept { return nextSlice.isPending(); }
    /** Shows the children for the current `collapsed` flag (only the strip
        when folded; the header link only when the library has entries). */
    void applyCollapsedVisibility();
    /** Re-applies the theme's colours and fonts after Theme::darkMode changed. */
    void applyTheme();

    /** The row text of an entry's chords: their names joined with " · ". */
    static juce::String summaryOf (const std::vector<Chord>& chords);
    /** An entry's row text: its chords' names as its cards show them, in their keys. */
    static juce::String summaryOf (const SavedProgression& entry);

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Rebuilds the rows when the library or the active entry changed, and
        brings the counters up to date. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==========================================================================
    /** The strip on the right edge: a drag reports horizontal deltas in the
        sidebar's pixels, a click on the centre handle folds or unfolds the
        panel. */
    class VerticalSplitter : public Splitter
    {
    public:
        static constexpr int kHandleHalfHeight = 16;

        VerticalSplitter();

        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalSplitter)
    };

    /** "Collapse all" or "Expand all" beside the "SAVED" caption. */
    class HeaderLink : public juce::Component
    {
    public:
        HeaderLink();

        std::function<void()> onClick;
        juce::String text;

        bool isHovered() const noexcept { return hovered; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool hovered = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderLink)
    };

    /** A folder's header row: chevron, colour swatch, name and entry count.
        A click folds or unfolds the folder in the library. The list shows
        other folders in it as it scrolls. */
    class FolderItem : public juce::Component
    {
    public:
        FolderItem (AppState& state, const SavedFolder& folder, int count);

        // What the row shows, set by show().
        juce::String name;     // as stored
        int colourIndex = 0;   // any value: the palette wraps it
        bool collapsed = false; // the folder's flag when the row was shown
        int count = 0;         // entries listed under it

        /** Shows `folder`, repainting when anything differs. */
        void show (const SavedFolder& folder, int count);
        /** Lit when the pointer lies over it, unlit otherwise: the list shows
            another row in it, or puts it away. */
        void followPointer();

        bool isHovered() const noexcept { return hovered; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        AppState* state;
        bool hovered = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderItem)
    };

    /** A saved progression's row: its name and chords. A click loads it
        (asking first when the document holds chords); while hovered a trash
        icon at its left deletes it after asking. A right-click opens its
        menu (Load, Delete). By keys it is a Tab stop: Return loads it,
        Delete or Backspace deletes it after asking, and Shift+F10 opens
        its menu. The list shows other entries in it as it
        scrolls. */
    class SavedItem : public juce::Component
    {
    public:
        explicit SavedItem (AppState& state);

        // What the row shows, set by show().
        juce::String id;
        juce::String name;
        juce::String summary;

        /** Shows an entry, repainting when anything differs. */
        void show (const juce::String& id, const juce::String& name, const juce::String& summary);
        /** Lit when the pointer lies over it, unlit otherwise: the list shows
            another row in it, or puts it away. */
        void followPointer();

        bool isHovered() const noexcept { return hovered; }
        bool isTrashHovered() const noexcept { return trashHovered; }
        /** The trash icon's click zone for a row `height` high, in row
            coordinates: x 7 to 26, 20 rows about the middle. */
        static bool inTrashZone (juce::Point<int> position, int height) noexcept;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void paint (juce::Graphics&) override;

        /** The row's menu; its item ids are kMenuLoad and kMenuDelete. */
        static juce::PopupMenu contextMenu();
        static constexpr int kMenuLoad = 1;
        static constexpr int kMenuDelete = 2;

    private:
        void showContextMenu();
        void promptDelete();
        void promptLoad();
        void updateTrashHover (const juce::MouseEvent&);

        AppState* state;
        bool hovered = false;
        bool trashHovered = false;
        bool menuPress = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavedItem)
    };

private:
    /** What the rows showed of the document at the last rebuild: a change
        message that leaves it as it was does not rebuild them. An entry
        refers to the document's shared entry it shows, whose text it
        does not copy. */
    struct ShownLibrary
    {
        struct Entry
        {
            // The document's entry it was last taken from: immutable, so the
            // same one again has nothing new to take, and what it shows
            // stays as it was until the next one is taken.
            std::shared_ptr<const SavedProgression> source;
            int group = -1; // the first folder of its folder's name, or -1

            // Its chords' names joined for its row, once it shows.
            juce::String summary;
            bool summaryJoined = false;

            const juce::String& id() const noexcept { return source->id; }
            const juce::String& name() const noexcept { return source->name; }
        };

        std::vector<SavedFolder> folders;
        std::vector<int> groups; // of each folder: the first folder of its name
        std::unordered_map<juce::String, int> groupByName;
        std::vector<Entry> entries;
        juce::String activeId;

        /** Takes what changed of the document's first `limit` entries,
            keeping the rest (summaries joined, folders found); false when
            nothing changed. */
        bool update (const AppState&, size_t limit);
        /** Adds the document's entries after those shown, up to `limit`,
            for a document known unchanged since the last update; false
            when there were none. */
        bool append (const AppState&, size_t limit);

        /** The entry's chords joined for its row, on first use (most entries
            are never scrolled into view) and again after they changed. */
        static const juce::String& summaryOf (Entry&);

    private:
        /** Takes `entry` into `e` (all of it when `fresh`), finding its folder
            again when it changed or `regroup`; true when anything shown differed. */
        bool adoptEntry (Entry& e, const LibraryEntry& entry, bool fresh, bool regroup);
        /** The group of a folder name, or -1. */
        int groupOf (const juce::String& folder) const;
        /** Whether the entry shows the document's entry of the same id. */
        static bool sameEntry (const Entry& e, const LibraryEntry& entry);
        /** Whether two versions of an entry show the same chords, spelled in the same keys. */
        static bool sameSummary (const SavedProgression&, const SavedProgression&);
    };

public:
    /** The scrolled list: folder rows 26 high, entry rows 48 high, 2 apart,
        with a guide line left of each open folder's entries. Only the rows
        that lie in the view, or within kRealisedMargin of it, exist as
        components; a row scrolled out gives its component to one scrolled in. */
    class ItemList : public juce::Component
    {
    public:
        static constexpr int kFolderRowHeight = 26;
        static constexpr int kSavedRowHeight = 48;
        static constexpr int kRowGap = 2;
        static constexpr int kRealisedMargin = 150;

        /** A row: a folder's header or an entry. It points into the shown
            library, which outlives it until the next setRows(). */
        struct Row
        {
            const SavedFolder* folder = nullptr; // a folder row, or null
            int count = 0;                       // a folder row's entries
            ShownLibrary::Entry* entry = nullptr; // an entry row, or null
        };

        explicit ItemList (AppState& state);
        ~ItemList() override;

        /** Replaces the rows and lays them out. `newRows` gets the old ones,
            whose storage the next rows reuse: a large library's rows are
            not allocated anew at every change. */
        void setRows (std::vector<Row>& newRows);

        int getNumRows() const noexcept { return static_cast<int> (rows.size()); }
        /** The component showing row `index`: a FolderItem or a SavedItem, or
            null while the row lies outside the view and its margin. */
        juce::Component* getRow (int index) const;
        bool isFolderRow (int index) const;
        /** Counts the calls of setRows(): a change message that left the rows
            alone leaves it. */
        int getRowsVersion() const noexcept { return rowsVersion; }
        /** (top, bottom) of each folder's run of entry rows. */
        const std::vector<std::pair<int, int>>& getGuides() const noexcept { return guides; }

        void paint (juce::Graphics&) override;
        void resized() override;
        void moved() override;
        void parentSizeChanged() override;

    private:
        int heightOf (size_t index) const noexcept;
        /** Gives every row near the view a component, and takes them from
            the rows that left it. */
        void showRowsInView();
        juce::Component* spareFor (const Row&);
        static void followPointer (juce::Component&);
        void showContent (juce::Component&, const Row&) const;

        AppState& state;
        std::vector<Row> rows;
        std::vector<int> tops;
        std::vector<std::pair<int, int>> guides;
        int listHeight = 1;
        int rowsVersion = 0;
        bool rowsReplaced = false; // the shown components still show the old rows

        // Every row component, shown or spare (spares are hidden).
        std::vector<std::unique_ptr<FolderItem>> folderItems;
        std::vector<std::unique_ptr<SavedItem>> savedItems;
        // The components of rows firstShown, firstShown + 1, ...
        std::vector<juce::Component*> shownItems;
        size_t firstShown = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemList)
    };

private:
    AppState& state;
    ShownLibrary shown;

public:
    //==========================================================================
    // The children, bottom to top; destroyed in reverse, the list before its
    // viewport. Public for the editor's tour, which points at the button, and
    // for tests.
    VerticalSplitter splitter;
    juce::TextButton newProgressionButton;
    juce::Label savedLabel;
    juce::Label statsLabel;
    HeaderLink headerLink;
    juce::Viewport viewport;
    ItemList itemList { state };

private:
    bool showedUnsaved = false; // whether the rows were last painted with library changes unsaved
    // showLibrary()'s working lists, kept for their storage.
    std::vector<size_t> groupStart, groupNext;
    std::vector<ShownLibrary::Entry*> grouped;
    std::vector<ItemList::Row> rows;
    std::optional<juce::uint64> shownRevision; // the document's revision at the last change message
    juce::uint64 takenAtRevision = 0;           // the document's revision at the last update of `shown`

    /** When many entries arrive at once they are taken in slices, one per
        pass of the message loop (the window's input and paints are handled
        between): steps of kEntriesPerStep, until the slice has taken
        kSliceBudgetMs. The rows are laid out again after the first slice,
        then at most every kRowsIntervalMs, and after the last: laying out a
        large list costs more than a slice. */
    static constexpr size_t kEntriesPerStep = 1000;
    static constexpr double kSliceBudgetMs = 6.0;
    static constexpr double kRowsIntervalMs = 250.0;
    /** How many of the document's entries the next step takes: all, or
        one step more than shown. */
    size_t nextLimit() const;
    /** Asks for the next slice while entries are left to take. */
    void scheduleNextSlice();
    void takeNextSlice();
    NextLoopPass nextSlice { [this] { takeNextSlice(); } };
    double rowsLaidOutAt = 0.0; // when the rows were last laid out while slices were due

    /** Lays the rows, the link text and the counters out from `shown`. */
    void showLibrary();
    void refreshStatistics();
    void toggleAllFolders();
    void startNewProgression();
    void dragWidth (int delta);
    void toggleCollapsed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidebarComponent)
};

} // namespace sorvane
