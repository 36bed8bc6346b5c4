#include "ui/sidebar/SidebarComponent.h"

#include "core/document/KeyChangeAnchors.h"

#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace sorvane
{

namespace
{
// Panel geometry, in unscaled pixels.
constexpr int kSplitterWidth = SidebarComponent::kCollapsedWidth;
constexpr int kContentX = 10;
constexpr int kContentTop = 16;
constexpr int kHorizontalInsets = 29;      // 10 left, 19 right: the splitter and a gap
constexpr int kVerticalInsets = 32;        // 16 above, 16 below
constexpr int kButtonHeight = 30;
constexpr int kGapBelowButton = 18;
constexpr int kHeaderRowHeight = 16;
constexpr int kMaxLinkWidth = 90;
constexpr int kGapBelowHeader = 8;
constexpr int kStatisticsHeight = 38;      // two lines of 12-pixel text
constexpr int kBorderFromRight = 9;        // the 1-pixel line left of the splitter

constexpr float kCaptionFontHeight = 12.0f;
constexpr float kRowCorner = 6.0f;

const juce::String& middleDot()
{
    static const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 ")); // " · "
    return dot;
}

constexpr const char* kReplaceTitle = "Replace Progression";
constexpr const char* kReplaceMessage = "This will replace your current progression. Continue?";

std::vector<SorvaneDialogOverlay::ButtonDef> overwriteOrCancel()
{
    return { { "Overwrite", true, false }, { "Cancel", false, false } };
}

constexpr int kOverwrite = 0;
constexpr int kDelete = 1;

/** The entries of each folder name, in library order: a folder lists the
    entries whose folder equals its name exactly. */
std::unordered_map<juce::String, std::vector<const SavedProgression*>> entriesByFolder (const std::vector<LibraryEntry>& entries)
{
    std::unordered_map<juce::String, std::vector<const SavedProgression*>> byFolder;
    for (const auto& entry : entries)
        byFolder[entry->folder].push_back (entry.get().get());
    return byFolder;
}

/** True when some folder holds entries and every such folder is folded:
    then the header link offers "Expand all", otherwise "Collapse all". */
template <typename IsFilled>
bool allFilledFoldersCollapsed (const std::vector<SavedFolder>& folders, IsFilled isFilled)
{
    bool anyFilled = false;

    for (size_t f = 0; f < folders.size(); ++f)
    {
        if (! isFilled (f))
            continue;

        anyFilled = true;
        if (! folders[f].collapsed)
            return false;
    }

    return anyFilled;
}

juce::Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path path;
    path.addTriangle (x1, y1, x2, y2, x3, y3);
    return path;
}

/** The sidebar a row lies in, or the row itself outside one: what a dialog's
    answer checks is still there before it acts. */
juce::Component::SafePointer<juce::Component> guardFor (juce::Component& row)
{
    if (auto* sidebar = row.findParentComponentOfClass<SidebarComponent>())
        return sidebar;
    return &row;
}
/** A list's size with room to grow: an eighth more, and a few for a small
    list, as the document keeps its own. */
size_t withRoom (size_t size)
{
    return size + size / 8 + 16;
}
} // namespace

//== What the rows show =======================================================

const juce::String& SidebarComponent::ShownLibrary::summaryOf (Entry& e)
{
    if (! e.summaryJoined)
    {
        // Spelled in the entry's key as its cards spell them, only for the
        // rows shown: naming every chord of a large library up front would
        // cost more than building the whole panel.
        const auto& from = *e.source;
        const auto names = chordNamesInKey (from.chords, from.key, from.keyChanges);
        e.summary = juce::StringArray (names.data(), static_cast<int> (names.size())).joinIntoString (middleDot());
        e.summaryJoined = true;
    }
    return e.summary;
}

bool SidebarComponent::ShownLibrary::sameSummary (const SavedProgression& a, const SavedProgression& b)
{
    if (a.chords.size() != b.chords.size())
        return false;
    for (size_t c = 0; c < a.chords.size(); ++c)
        if (a.chords[c].display != b.chords[c].display)
            return false;

    const auto same = [] (const KeyInfo& x, const KeyInfo& y) { return x.root == y.root && x.mode == y.mode; };
    if (a.key.has_value() != b.key.has_value() || (a.key.has_value() && ! same (*a.key, *b.key))
        || a.keyChanges.size() != b.keyChanges.size())
        return false;
    for (size_t i = 0; i < a.keyChanges.size(); ++i)
        if (a.keyChanges[i].afterChordId != b.keyChanges[i].afterChordId || ! same (a.keyChanges[i].key, b.keyChanges[i].key))
            return false;
    return true;
}

bool SidebarComponent::ShownLibrary::sameEntry (const Entry& e, const LibraryEntry& entry)
{
    // The same shared entry has the same id: its text is not looked at.
    return e.source == entry.get() || e.id() == entry->id;
}

int SidebarComponent::ShownLibrary::groupOf (const juce::String& folder) const
{
    const auto found = groupByName.find (folder);
    return found != groupByName.end() ? found->second : -1;
}

bool SidebarComponent::ShownLibrary::adoptEntry (Entry& e, const LibraryEntry& entry, bool fresh, bool regroup)
{
    // The document's entries are immutable: the one shown last time is as it was.
    if (! fresh && entry.get() == e.source)
    {
        if (regroup)
            e.group = groupOf (e.source->folder);
        return false;
    }

    const auto before = std::exchange (e.source, entry.get());
    const SavedProgression& from = *entry;
    if (fresh || before == nullptr)
    {
        e.group = groupOf (from.folder);
        e.summaryJoined = false;
        return true;
    }

    bool differs = false;
    if (before->folder != from.folder)
        differs = true;
    if (differs || regroup)
        e.group = groupOf (from.folder);
    if (before->name != from.name)
        differs = true;
    if (! sameSummary (*before, from))
    {
        e.summaryJoined = false;
        differs = true;
    }
    return differs;
}

bool SidebarComponent::ShownLibrary::append (const AppState& state, size_t limit)
{
    const auto& source = state.savedProgressions;
    const auto end = std::min (source.size(), limit);
    if (end <= entries.size())
        return false;

    // Room for the whole library at the first step, and for entries saved
    // after it: later steps and the next Save New move nothing.
    if (entries.capacity() < source.size())
        entries.reserve (withRoom (source.size()));
    for (size_t i = entries.size(); i < end; ++i)
    {
        Entry e;
        adoptEntry (e, source[i], true, false);
        entries.push_back (std::move (e));
    }
    return true;
}

bool SidebarComponent::ShownLibrary::update (const AppState& state, size_t limit)
{
    // Compared before anything is copied: this runs on every change message.
    // The texts kept share the document's storage, which juce::String
    // compares first.
    bool changed = activeId != state.activeId;
    activeId = state.activeId;

    const auto& sourceFolders = state.savedFolders;
    bool foldersRenamed = folders.size() != sourceFolders.size();
    bool foldersChanged = foldersRenamed;
    for (size_t i = 0; ! foldersRenamed && i < folders.size(); ++i)
    {
        foldersRenamed = folders[i].name != sourceFolders[i].name;
        foldersChanged = foldersChanged || folders[i].color != sourceFolders[i].color
                         || folders[i].collapsed != sourceFolders[i].collapsed;
    }

    if (foldersRenamed || foldersChanged)
    {
        folders = sourceFolders;
        changed = true;
    }

    // An entry finds its folder by name once, and again only when the names changed.
    if (foldersRenamed)
    {
        groupByName.clear();
        groups.resize (folders.size());
        for (size_t i = 0; i < folders.size(); ++i)
            groups[i] = groupByName.emplace (folders[i].name, static_cast<int> (i)).first->second;
    }

    const auto adopt = [this, foldersRenamed] (Entry& e, const LibraryEntry& from, bool fresh)
    {
        return adoptEntry (e, from, fresh, foldersRenamed);
    };

    // Usually the same entries in the same order, one of them changed:
    // updated in place.
    const auto& source = state.savedProgressions;
    const auto newSize = std::min (source.size(), limit);
    bool sameIds = entries.size() == newSize;
    for (size_t i = 0; sameIds && i < newSize; ++i)
        sameIds = sameEntry (entries[i], source[i]);

    if (sameIds)
    {
        for (size_t i = 0; i < newSize; ++i)
            changed = adopt (entries[i], source[i], false) || changed;
        return changed;
    }

    // Entries added, deleted or moved: those before and after the change keep
    // their places and what they had; only those between are matched by id,
    // so one entry saved or deleted in a large library costs a pass of
    // comparisons, not a lookup of every id.
    const auto oldSize = entries.size();
    const auto shorter = std::min (oldSize, newSize);
    size_t head = 0;
    while (head < shorter && sameEntry (entries[head], source[head]))
        ++head;
    size_t tail = 0;
    while (tail < shorter - head && sameEntry (entries[oldSize - 1 - tail], source[newSize - 1 - tail]))
        ++tail;

    for (size_t i = 0; i < head; ++i)
        adopt (entries[i], source[i], false);
    for (size_t t = 0; t < tail; ++t)
        adopt (entries[oldSize - 1 - t], source[newSize - 1 - t], false);

    // An entry added past the room left moves every entry: room is made
    // for more than this one.
    if (newSize > entries.capacity())
        entries.reserve (withRoom (newSize));

    const auto oldFirst = entries.begin() + static_cast<std::ptrdiff_t> (head);
    const auto oldLast = entries.begin() + static_cast<std::ptrdiff_t> (oldSize - tail);

    // One entry moved (a copy kept beside another window's save goes last):
    // the span between turns by one place, its entries kept as they are.
    const auto span = oldSize - tail - head;
    if (span > 1 && span == newSize - tail - head)
    {
        const auto movedBy = [&] (size_t from, size_t to)
        {
            for (size_t i = 0; i < span; ++i)
                if (! sameEntry (entries[head + (i + from) % span], source[head + (i + to) % span]))
                    return false;
            return true;
        };
        const bool forward = movedBy (1, 0); // the first of the span went last
        if (forward || movedBy (0, 1))
        {
            if (forward)
                std::rotate (oldFirst, oldFirst + 1, oldLast);
            else
                std::rotate (oldFirst, oldLast - 1, oldLast);
            for (size_t i = head; i < head + span; ++i)
                adopt (entries[i], source[i], false);
            return true;
        }
    }

    std::vector<Entry> previous (std::make_move_iterator (oldFirst), std::make_move_iterator (oldLast));
    std::unordered_map<juce::String, size_t> previousById;
    previousById.reserve (previous.size());
    for (size_t i = previous.size(); i-- > 0;)
        previousById[previous[i].id()] = i; // the first of equal ids wins
    std::vector<bool> taken (previous.size(), false);

    std::vector<Entry> between;
    between.reserve (newSize - tail - head);
    for (size_t i = head; i < newSize - tail; ++i)
    {
        const auto& from = source[i];
        Entry e;
        const auto found = previousById.find (from->id);
        const bool kept = found != previousById.end() && ! taken[found->second];
        if (kept)
        {
            // Its summary stays, unless its chords changed.
            taken[found->second] = true;
            e = std::move (previous[found->second]);
        }
        adopt (e, from, ! kept);
        between.push_back (std::move (e));
    }
    // The changed span replaced in place: the others move along, uncopied.
    if (between.size() == previous.size())
    {
        std::move (between.begin(), between.end(), oldFirst);
    }
    else
    {
        const auto at = entries.erase (oldFirst, oldLast);
        entries.insert (at, std::make_move_iterator (between.begin()), std::make_move_iterator (between.end()));
    }
    return true;
}

//== The panel ================================================================

SidebarComponent::SidebarComponent (AppState& s) : state (s)
{
    state.addChangeListener (this);

    splitter.onDrag = [this] (int delta) { dragWidth (delta); };
    splitter.onToggle = [this] { toggleCollapsed(); };
    addAndMakeVisible (splitter);

    newProgressionButton.setButtonText ("+  New progression");
    newProgressionButton.onClick = [this] { startNewProgression(); };
    addAndMakeVisible (newProgressionButton);

    savedLabel.setText ("SAVED", juce::dontSendNotification);
    addAndMakeVisible (savedLabel);

    headerLink.onClick = [this] { toggleAllFolders(); };
    addAndMakeVisible (headerLink);

    addAndMakeVisible (statsLabel);

    viewport.setViewedComponent (&itemList, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    applyTheme();
    applyCollapsedVisibility();
    rebuildList();
}

SidebarComponent::~SidebarComponent()
{
    state.removeChangeListener (this);
}

juce::String SidebarComponent::summaryOf (const SavedProgression& entry)
{
    const auto names = chordNamesInKey (entry.chords, entry.key, entry.keyChanges);
    return juce::StringArray (names.data(), static_cast<int> (names.size())).joinIntoString (middleDot());
}

juce::String SidebarComponent::summaryOf (const std::vector<Chord>& chords)
{
    juce::String summary;
    for (size_t i = 0; i < chords.size(); ++i)
    {
        if (i > 0)
            summary << middleDot();
        summary << chords[i].display;
    }
    return summary;
}

void SidebarComponent::applyTheme()
{
    newProgressionButton.setColour (juce::TextButton::buttonColourId, Theme::raisedFill);
    newProgressionButton.setColour (juce::TextButton::textColourOffId, Theme::textPrimary);
    savedLabel.setFont (Theme::sans (kCaptionFontHeight, juce::Font::bold));
    savedLabel.setColour (juce::Label::textColourId, Theme::textMuted);
    statsLabel.setFont (Theme::mono (kCaptionFontHeight));
    statsLabel.setColour (juce::Label::textColourId, Theme::textMuted);
    repaint();
}

void SidebarComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::surface);
    g.setColour (Theme::border);
    g.fillRect (getWidth() - kBorderFromRight, 0, 1, getHeight());
}

void SidebarComponent::resized()
{
    splitter.setBounds (getWidth() - kSplitterWidth, 0, kSplitterWidth, getHeight());
    applyCollapsedVisibility();
    if (collapsed)
        return;

    // Each band takes what is left, so a short panel squeezes from the top down.
    const int cw = juce::jmax (getWidth(), kHorizontalInsets) - kHorizontalInsets;
    int rem = juce::jmax (getHeight() - kVerticalInsets, 0);

    const int bh = juce::jmin (rem, kButtonHeight);
    rem -= bh;
    newProgressionButton.setBounds (kContentX, kContentTop, cw, bh);

    const int g1 = juce::jmin (rem, kGapBelowButton);
    rem -= g1;

    const int y1 = kContentTop + bh + g1;
    const int rh = juce::jmin (rem, kHeaderRowHeight);
    rem -= rh;
    const int lw = juce::jmin (cw / 2, kMaxLinkWidth);
    headerLink.setBounds (kContentX + cw - lw, y1, lw, rh);
    savedLabel.setBounds (kContentX, y1, cw - lw, rh);

    const int g2 = juce::jmin (rem, kGapBelowHeader);
    rem -= g2;
    const int y2 = y1 + rh + g2;

    const int sh = juce::jmin (rem, kStatisticsHeight);
    statsLabel.setBounds (kContentX, y2 + rem - sh, cw, sh);
    rem -= sh;

    viewport.setBounds (kContentX, y2, cw, rem);

    itemList.setSize (cw, itemList.getHeight());
    itemList.resized();
    repaint();
}

void SidebarComponent::applyCollapsedVisibility()
{
    splitter.collapsed = collapsed;
    splitter.repaint();

    newProgressionButton.setVisible (! collapsed);
    savedLabel.setVisible (! collapsed);
    statsLabel.setVisible (! collapsed);
    headerLink.setVisible (! collapsed && ! state.savedProgressions.empty());
    viewport.setVisible (! collapsed);
}

void SidebarComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Held notes post without a new revision, several times a second.
    if (shownRevision == state.getRevision())
        return;
    shownRevision = state.getRevision();

    const bool unsaved = state.hasUnsavedLibraryChanges();
    const bool marksChanged = unsaved != showedUnsaved;
    showedUnsaved = unsaved;

    takenAtRevision = state.getRevision();
    const bool changed = shown.update (state, nextLimit());
    scheduleNextSlice();
    rowsLaidOutAt = juce::Time::getMillisecondCounterHiRes();
    if (! changed)
    {
        refreshStatistics();
        // A save that went through after one that failed changes only the rows' marks.
        if (marksChanged)
            itemList.repaint();
        return;
    }

    showLibrary();
    repaint();
}

void SidebarComponent::rebuildList()
{
    takenAtRevision = state.getRevision();
    shown.update (state, nextLimit());
    scheduleNextSlice();
    showLibrary();
}

size_t SidebarComponent::nextLimit() const
{
    // Many entries arriving at once (the start-up read landing, a library
    // merged in from elsewhere) are taken in a slice per pass of the message
    // loop, the rows showing as they come, so the window answers meanwhile.
    return std::min (state.savedProgressions.size(), shown.entries.size() + kEntriesPerStep);
}

void SidebarComponent::scheduleNextSlice()
{
    if (shown.entries.size() < state.savedProgressions.size())
        nextSlice.request();
    else
        nextSlice.cancel();
}

void SidebarComponent::takeNextSlice()
{
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    const auto deadline = now() + kSliceBudgetMs;
    const auto* entriesBefore = shown.entries.data();
    bool changed = false;
    bool onlyAppended = true;
    do
    {
        // With no change message since the last step, the entries shown are
        // as the document has them: the next step is only added after them.
        const bool unchanged = takenAtRevision == state.getRevision();
        takenAtRevision = state.getRevision();
        onlyAppended = onlyAppended && unchanged;
        const auto limit = nextLimit();
        changed = (unchanged ? shown.append (state, limit) : shown.update (state, limit)) || changed;
    } while (shown.entries.size() < state.savedProgressions.size() && now() < deadline);

    // The rows point into the entries and folders shown: they are laid out
    // again at once when those moved, and otherwise may wait.
    const bool rowsStillValid = onlyAppended && shown.entries.data() == entriesBefore;
    scheduleNextSlice();
    if (changed && (! rowsStillValid || ! nextSlice.isPending() || now() >= rowsLaidOutAt + kRowsIntervalMs))
    {
        showLibrary();
        repaint();
        rowsLaidOutAt = now();
    }
}

void SidebarComponent::showLibrary()
{
    const int listWidth = viewport.getWidth() >= 1 ? viewport.getWidth()
                                                   : juce::jmax (expandedWidth, kHorizontalInsets + 1) - kHorizontalInsets;
    const int viewY = viewport.getViewPositionY();

    // The entries grouped by folder, in library order: `grouped` from
    // groupStart[g] to groupStart[g + 1] are those of folder group g.
    const auto numGroups = shown.folders.size();
    groupStart.assign (numGroups + 1, 0);
    for (const auto& entry : shown.entries)
        if (entry.group >= 0)
            ++groupStart[static_cast<size_t> (entry.group) + 1];
    for (size_t g = 0; g < numGroups; ++g)
        groupStart[g + 1] += groupStart[g];

    // These lists, and the rows' tops, keep room for entries saved later: a
    // Save New grew each by one, and moving 100,000 pointers and rows to
    // fresh memory held the window for as long as the rest of the pass.
    if (grouped.capacity() < groupStart.back())
        grouped.reserve (withRoom (groupStart.back()));
    grouped.resize (groupStart.back());
    groupNext = groupStart;
    for (auto& entry : shown.entries)
        if (entry.group >= 0)
            grouped[groupNext[static_cast<size_t> (entry.group)]++] = &entry;

    const auto entriesOf = [&] (size_t folderIndex)
    {
        const auto g = static_cast<size_t> (shown.groups[folderIndex]);
        return std::make_pair (grouped.begin() + static_cast<std::ptrdiff_t> (groupStart[g]),
                               grouped.begin() + static_cast<std::ptrdiff_t> (groupStart[g + 1]));
    };

    // Entries whose folder is no folder's name are not listed, and a folder
    // without entries gets no row.
    rows.clear();
    if (rows.capacity() < grouped.size() + numGroups)
        rows.reserve (withRoom (grouped.size() + numGroups));
    for (size_t f = 0; f < numGroups; ++f)
    {
        const auto [first, last] = entriesOf (f);
        if (first == last)
            continue;

        const auto& folder = shown.folders[f];
        rows.push_back ({ &folder, static_cast<int> (last - first), nullptr });
        if (folder.collapsed)
            continue;

        for (auto e = first; e != last; ++e)
            rows.push_back ({ nullptr, 0, *e });
    }

    itemList.setRows (rows);
    itemList.setSize (listWidth, itemList.getHeight());
    itemList.resized();

    // A rebuild (a folder folded, an entry loaded or deleted) keeps the list
    // where the user scrolled it, as far as the new list reaches.
    const int maxViewY = juce::jmax (0, itemList.getHeight() - viewport.getViewHeight());
    viewport.setViewPosition (0, juce::jlimit (0, maxViewY, viewY));

    const bool allCollapsed = allFilledFoldersCollapsed (shown.folders, [&] (size_t f)
                                                         {
                                                             const auto [first, last] = entriesOf (f);
                                                             return first != last;
                                                         });
    const juce::String linkText (allCollapsed ? "Expand all" : "Collapse all");
    if (linkText != headerLink.text)
    {
        headerLink.text = linkText;
        headerLink.repaint();
    }

    // Whether the link shows depends on the library too.
    applyCollapsedVisibility();
    refreshStatistics();
}

void SidebarComponent::refreshStatistics()
{
    // A large library is read after the window is up: until it lands there is no count to give.
    const auto saved = state.isLibraryLoaded() ? juce::String (state.savedProgressions.size()) : juce::String ("loading...");
    statsLabel.setText ("chords in session" + middleDot() + juce::String (state.progression.size()) + "\n"
                            + "saved" + middleDot() + saved,
                        juce::dontSendNotification);
}

void SidebarComponent::toggleAllFolders()
{
    // "Collapse all" folds every folder, "Expand all" unfolds every folder,
    // those without entries included. The document writes once, and only
    // when a flag changes.
    if (state.savedFolders.empty())
        return;

    const auto byFolder = entriesByFolder (state.savedProgressions);
    const bool expand = allFilledFoldersCollapsed (state.savedFolders, [&] (size_t f) { return byFolder.count (state.savedFolders[f].name) > 0; });
    state.setAllFoldersCollapsed (! expand);
}

void SidebarComponent::startNewProgression()
{
    if (state.progression.empty())
        return;

    SorvaneDialogOverlay::show (this, kReplaceTitle, kReplaceMessage, overwriteOrCancel(),
                                [sidebar = SafePointer<SidebarComponent> (this)] (int result)
                                {
                                    if (sidebar == nullptr || result != kOverwrite)
                                        return;

                                    // Undoable like any progression edit; the key, meter, filters
                                    // and options stay, and no toast is due.
                                    auto& s = sidebar->state;
                                    s.pushUndoSnapshot();
                                    s.replaceIndex.reset();
                                    s.chordToneFilter.clear();
                                    s.progression.clear();
                                    s.keyChanges.clear();
                                    s.activeId.clear();
                                    if (s.setMelodyHook)
                                        s.setMelodyHook ({});
                                    if (s.onSavedLoaded)
                                        s.onSavedLoaded();
                                    s.sendChangeMessage();
                                });
}

void SidebarComponent::dragWidth (int delta)
{
    expandedWidth = juce::jlimit (kMinWidth, kMaxWidth, expandedWidth + delta);
    if (onLayoutChanged)
        onLayoutChanged();
}

void SidebarComponent::toggleCollapsed()
{
    collapsed = ! collapsed;
    applyCollapsedVisibility();
    resized();
    if (onLayoutChanged)
        onLayoutChanged();
}

//== Item list ================================================================

SidebarComponent::ItemList::ItemList (AppState& s) : state (s) {}

SidebarComponent::ItemList::~ItemList()
{
    // Detached all at once: removing children one by one searches the child
    // list each time.
    removeAllChildren();
}

void SidebarComponent::ItemList::setRows (std::vector<Row>& newRows)
{
    rows.swap (newRows);
    rowsReplaced = true;
    ++rowsVersion;

    if (tops.capacity() < rows.size())
        tops.reserve (withRoom (rows.size()));
    tops.resize (rows.size());
    guides.clear();
    int y = 0;
    int segmentStart = -1;

    // A guide runs beside a folder's entry rows: only when the folder has some.
    const auto closeGuide = [&]
    {
        if (segmentStart >= 0 && segmentStart < y - kRowGap)
            guides.emplace_back (segmentStart, y);
    };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].folder != nullptr)
            closeGuide();

        tops[i] = y;
        y += heightOf (i) + kRowGap;

        if (rows[i].folder != nullptr)
            segmentStart = y;
    }
    closeGuide();

    listHeight = y < 2 ? 1 : y;
    resized();
}

juce::Component* SidebarComponent::ItemList::getRow (int index) const
{
    if (rowsReplaced || index < static_cast<int> (firstShown))
        return nullptr;

    const auto offset = static_cast<size_t> (index) - firstShown;
    return offset < shownItems.size() ? shownItems[offset] : nullptr;
}

bool SidebarComponent::ItemList::isFolderRow (int index) const
{
    return juce::isPositiveAndBelow (index, getNumRows()) && rows[static_cast<size_t> (index)].folder != nullptr;
}

int SidebarComponent::ItemList::heightOf (size_t index) const noexcept
{
    return rows[index].folder != nullptr ? kFolderRowHeight : kSavedRowHeight;
}

void SidebarComponent::ItemList::resized()
{
    const int width = getWidth();
    if (! rowsReplaced)
        for (size_t i = 0; i < shownItems.size(); ++i)
            shownItems[i]->setBounds (0, tops[firstShown + i], width, heightOf (firstShown + i));

    // Setting the height lays the list out again, finding every row in place.
    setSize (width, listHeight);
    showRowsInView();
}

void SidebarComponent::ItemList::moved()
{
    showRowsInView();
}

void SidebarComponent::ItemList::parentSizeChanged()
{
    showRowsInView();
}

void SidebarComponent::ItemList::showRowsInView()
{
    // The viewport moves the list within a holder as large as the view.
    const auto* holder = getParentComponent();
    const int viewTop = -getY() - kRealisedMargin;
    const int viewBottom = -getY() + (holder != nullptr ? holder->getHeight() : getHeight()) + kRealisedMargin;

    // The first row reaching below the view's top, the first starting below its bottom.
    auto first = static_cast<size_t> (std::upper_bound (tops.begin(), tops.end(), viewTop) - tops.begin());
    if (first > 0 && tops[first - 1] + heightOf (first - 1) > viewTop)
        --first;
    const auto last = juce::jmax (first, static_cast<size_t> (std::lower_bound (tops.begin(), tops.end(), viewBottom) - tops.begin()));

    const bool replaced = std::exchange (rowsReplaced, false);
    if (! replaced && first == firstShown && last - first == shownItems.size())
        return;

    std::vector<juce::Component*> next (last - first, nullptr);

    if (replaced)
    {
        // New rows: a component keeps showing the same folder or entry where
        // it can, so the row under the pointer stays lit.
        for (size_t i = first; i < last; ++i)
        {
            for (auto& old : shownItems)
            {
                if (old == nullptr)
                    continue;

                const auto* folderItem = dynamic_cast<FolderItem*> (old);
                const bool same = rows[i].folder != nullptr ? folderItem != nullptr && folderItem->name == rows[i].folder->name
                                                            : folderItem == nullptr && static_cast<SavedItem*> (old)->id == rows[i].entry->id();
                if (same)
                {
                    next[i - first] = std::exchange (old, nullptr);
                    break;
                }
            }
        }
    }
    else
    {
        for (size_t i = juce::jmax (first, firstShown); i < juce::jmin (last, firstShown + shownItems.size()); ++i)
            next[i - first] = std::exchange (shownItems[i - firstShown], nullptr);
    }

    for (auto* old : shownItems)
        if (old != nullptr)
            old->setVisible (false); // hidden, it is a spare; it follows the pointer again when it next shows

    const int width = getWidth();
    for (size_t i = first; i < last; ++i)
    {
        auto*& item = next[i - first];
        const bool kept = item != nullptr;
        if (! kept)
            item = spareFor (rows[i]);

        if (replaced || ! kept)
            showContent (*item, rows[i]);

        item->setBounds (0, tops[i], width, heightOf (i));
        item->setVisible (true);

        // The pointer lies over the same component when it shows another
        // row in the same place: that row is lit as the one before was.
        if (! kept)
            followPointer (*item);
    }

    shownItems = std::move (next);
    firstShown = first;
}

juce::Component* SidebarComponent::ItemList::spareFor (const Row& row)
{
    if (row.folder != nullptr)
    {
        for (auto& item : folderItems)
            if (! item->isVisible())
                return item.get();

        folderItems.push_back (std::make_unique<FolderItem> (state, *row.folder, row.count));
        addChildComponent (*folderItems.back());
        return folderItems.back().get();
    }

    for (auto& item : savedItems)
        if (! item->isVisible())
            return item.get();

    savedItems.push_back (std::make_unique<SavedItem> (state));
    addChildComponent (*savedItems.back());
    return savedItems.back().get();
}

void SidebarComponent::ItemList::followPointer (juce::Component& item)
{
    if (auto* folderItem = dynamic_cast<FolderItem*> (&item))
        folderItem->followPointer();
    else
        static_cast<SavedItem&> (item).followPointer();
}

void SidebarComponent::ItemList::showContent (juce::Component& item, const Row& row) const
{
    if (row.folder != nullptr)
        static_cast<FolderItem&> (item).show (*row.folder, row.count);
    else
        static_cast<SavedItem&> (item).show (row.entry->id(), row.entry->name(), ShownLibrary::summaryOf (*row.entry));
}

void SidebarComponent::ItemList::paint (juce::Graphics& g)
{
    g.setColour (Theme::border);
    for (const auto& [top, bottom] : guides)
        g.fillRect (7, top + 2, 1, bottom - top - 4);
}

//== Folder row ===============================================================

SidebarComponent::FolderItem::FolderItem (AppState& s, const SavedFolder& folder, int entryCount)
    : name (folder.name), colourIndex (folder.color), collapsed (folder.collapsed), count (entryCount), state (&s)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SidebarComponent::FolderItem::show (const SavedFolder& folder, int entryCount)
{
    if (name == folder.name && colourIndex == folder.color && collapsed == folder.collapsed && count == entryCount)
        return;

    name = folder.name;
    colourIndex = folder.color;
    collapsed = folder.collapsed;
    count = entryCount;
    repaint();
}

void SidebarComponent::FolderItem::followPointer()
{
    const bool over = isVisible() && isMouseOver();
    if (over != hovered)
    {
        hovered = over;
        repaint();
    }
}

void SidebarComponent::FolderItem::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SidebarComponent::FolderItem::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SidebarComponent::FolderItem::mouseUp (const juce::MouseEvent& e)
{
    // A press dragged off the row and released elsewhere is no click.
    if (! getLocalBounds().contains (e.getPosition()))
        return;

    // The document finds the folder by its trimmed name ignoring case, and
    // writes only when the flag changes.
    state->setFolderCollapsed (name, ! collapsed);
}

void SidebarComponent::FolderItem::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float cy = static_cast<float> (h) / 2.0f;

    if (hovered)
    {
        g.setColour (Theme::buttonHover);
        g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h), kRowCorner);
    }

    g.setColour (Theme::textSecondary.get().withAlpha (hovered ? 1.0f : 0.7f));
    g.fillPath (collapsed ? triangle (4.75f, cy - 4.0f, 4.75f, cy + 4.0f, 9.25f, cy)
                          : triangle (3.0f, cy - 2.25f, 11.0f, cy - 2.25f, 7.0f, cy + 2.25f));

    g.setColour (Theme::folderColour (colourIndex));
    g.fillRoundedRectangle (16.0f, cy - 5.0f, 10.0f, 10.0f, 2.5f);

    g.setColour (Theme::textMuted);
    g.setFont (Theme::sans (12.0f));
    g.drawText (juce::String (count), w - 36, 0, 28, h, juce::Justification::centredRight, true);

    g.setColour (Theme::textPrimary);
    g.setFont (Theme::sans (13.0f, juce::Font::bold));
    g.drawText (name, 32, 0, w - 72, h, juce::Justification::centredLeft, true);
}

//== Saved progression row ====================================================

SidebarComponent::SavedItem::SavedItem (AppState& s) : state (&s)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setHasFocusOutline (true);
}

void SidebarComponent::SavedItem::show (const juce::String& entryId, const juce::String& entryName, const juce::String& entrySummary)
{
    // Assigned even when equal: the row then shares the entry's texts.
    const bool changed = name != entryName || summary != entrySummary;
    id = entryId;
    name = entryName;
    summary = entrySummary;
    if (changed)
        repaint();
}

void SidebarComponent::SavedItem::followPointer()
{
    const bool over = isVisible() && isMouseOver();
    const bool overTrash = over && inTrashZone (getMouseXYRelative(), getHeight());
    if (over == hovered && overTrash == trashHovered)
        return;

    hovered = over;
    trashHovered = overTrash;
    setMouseCursor (overTrash ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

bool SidebarComponent::SavedItem::inTrashZone (juce::Point<int> position, int height) noexcept
{
    const int middle = height / 2;
    return position.x >= 7 && position.x <= 26 && position.y >= middle - 10 && position.y < middle + 10;
}

void SidebarComponent::SavedItem::updateTrashHover (const juce::MouseEvent& e)
{
    const bool inZone = inTrashZone (e.getPosition(), getHeight());
    if (inZone == trashHovered)
        return;

    trashHovered = inZone;
    setMouseCursor (inZone ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void SidebarComponent::SavedItem::mouseMove (const juce::MouseEvent& e)
{
    updateTrashHover (e);
}

void SidebarComponent::SavedItem::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    updateTrashHover (e);
    repaint();
}

void SidebarComponent::SavedItem::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    trashHovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void SidebarComponent::SavedItem::mouseDown (const juce::MouseEvent& e)
{
    // The menu opens on the press, as menus do; its release loads nothing.
    menuPress = e.mods.isPopupMenu();
    if (menuPress)
        showContextMenu();
}

void SidebarComponent::SavedItem::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (menuPress, false))
        return;

    // The release decides, also when it lies outside the row.
    if (inTrashZone (e.getPosition(), getHeight()))
        promptDelete();
    else
        promptLoad();
}

bool SidebarComponent::SavedItem::keyPressed (const juce::KeyPress& key)
{
    const bool plain = ! key.getModifiers().isAnyModifierKeyDown();
    if (plain && key.isKeyCode (juce::KeyPress::returnKey))
        promptLoad();
    else if (plain && (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey)))
        promptDelete();
    else if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
        showContextMenu();
    else
        return false;
    return true;
}

void SidebarComponent::SavedItem::focusGained (FocusChangeType)
{
    // A row reached by Tab is scrolled into sight.
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    auto* list = getParentComponent();
    if (viewport == nullptr || list == nullptr || viewport->getViewedComponent() != list)
        return;
    const auto view = viewport->getViewArea();
    if (getY() < view.getY())
        viewport->setViewPosition (view.getX(), getY());
    else if (getBottom() > view.getBottom())
        viewport->setViewPosition (view.getX(), getBottom() - view.getHeight());
}

juce::PopupMenu SidebarComponent::SavedItem::contextMenu()
{
    juce::PopupMenu menu;
    menu.addItem (kMenuLoad, "Load");
    menu.addItem (kMenuDelete, "Delete...");
    return menu;
}

void SidebarComponent::SavedItem::showContextMenu()
{
    contextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                 [self = juce::Component::SafePointer<SavedItem> (this)] (int result)
                                 {
                                     // 0: dismissed. The row may show another entry by now, or be gone.
                                     if (self == nullptr || ! self->isVisible())
                                         return;
                                     if (result == kMenuLoad)
                                         self->promptLoad();
                                     else if (result == kMenuDelete)
                                         self->promptDelete();
                                 });
}

void SidebarComponent::SavedItem::promptDelete()
{
    const auto message = "Delete \"" + name + "\"? This cannot be undone.";

    SorvaneDialogOverlay::show (this, "Delete Progression", message, { { "Cancel", false, false }, { "Delete", true, false } },
                                [guard = guardFor (*this), s = state, entryId = id] (int result)
                                {
                                    // The document removes the entry, clears the active id when
                                    // it was this one, writes, and tells the user "... deleted"
                                    // or "Couldn't save library". An id already gone does nothing.
                                    if (guard != nullptr && result == kDelete)
                                        s->deleteSaved (entryId);
                                });
}

void SidebarComponent::SavedItem::promptLoad()
{
    if (state->progression.empty())
    {
        state->loadSaved (id);
        return;
    }

    SorvaneDialogOverlay::show (this, kReplaceTitle, kReplaceMessage, overwriteOrCancel(),
                                [guard = guardFor (*this), s = state, entryId = id] (int result)
                                {
                                    if (guard != nullptr && result == kOverwrite)
                                        s->loadSaved (entryId);
                                });
}

void SidebarComponent::SavedItem::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int tw = juce::jmax (w - 38, 0);

    auto nameColour = Theme::textPrimary.get();
    if (hovered)
    {
        g.setColour (Theme::accentGreenFill);
        g.fillRoundedRectangle (28.0f, 0.0f, static_cast<float> (tw), static_cast<float> (juce::jmax (h, 0)), kRowCorner);
        Theme::paintTrashIcon (g, juce::Rectangle<int> (10, h / 2 - 7, 14, 14).toFloat(),
                               trashHovered ? Theme::accentRed.get() : Theme::textSecondary.get());
        nameColour = Theme::accentGreenText;
    }

    // An entry whose last save failed must not look saved: a dot at the end of its name.
    const bool unsaved = state != nullptr && state->isEntryUnsaved (id);
    constexpr int kMarkRoom = 12;
    if (unsaved)
    {
        constexpr float kMarkSize = 7.0f;
        g.setColour (Theme::accentOrange);
        g.fillEllipse (static_cast<float> (28 + tw) - 4.0f - kMarkSize, 15.0f - kMarkSize / 2.0f, kMarkSize, kMarkSize);
    }

    g.setColour (nameColour);
    g.setFont (Theme::sans (14.0f, juce::Font::bold));
    g.drawText (name, 32, 6, tw - 8 - (unsaved ? kMarkRoom : 0), 18, juce::Justification::centredLeft, true);

    g.setColour (Theme::textMuted.get().withAlpha (static_cast<juce::uint8> (0xcc)));
    g.setFont (Theme::mono (12.0f));
    g.drawText (summary, 32, 26, tw - 8, 16, juce::Justification::centredLeft, true);
}

//== Header link ==============================================================

SidebarComponent::HeaderLink::HeaderLink()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SidebarComponent::HeaderLink::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SidebarComponent::HeaderLink::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SidebarComponent::HeaderLink::mouseUp (const juce::MouseEvent& e)
{
    if (onClick && getLocalBounds().contains (e.getPosition()))
        onClick();
}

void SidebarComponent::HeaderLink::paint (juce::Graphics& g)
{
    g.setColour (hovered ? Theme::textSecondary : Theme::textMuted);
    g.setFont (Theme::sans (kCaptionFontHeight));
    g.drawText (text, getLocalBounds(), juce::Justification::centredRight, true);
}

//== Splitter strip ===========================================================

SidebarComponent::VerticalSplitter::VerticalSplitter() : Splitter (Orientation::vertical, kHandleHalfHeight) {}

void SidebarComponent::VerticalSplitter::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float cx = static_cast<float> (w) / 2.0f;
    const float cy = static_cast<float> (h) / 2.0f;
    const auto accent = Theme::accentGreen.get();

    const bool hovered = isHovered(), overHandle = isOverHandle();
    if (overHandle)
    {
        const float bandTop = cy - static_cast<float> (kHandleHalfHeight);
        const float bandBottom = cy + static_cast<float> (kHandleHalfHeight);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x47)));
        g.fillRect (0.0f, bandTop, static_cast<float> (w), bandBottom - bandTop);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1f)));
        g.fillRect (0.0f, 0.0f, static_cast<float> (w), bandTop);
        g.fillRect (0.0f, bandBottom, static_cast<float> (w), static_cast<float> (h) - bandBottom);
    }
    else if (hovered)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x2e)));
        g.fillRect (getLocalBounds());
    }

    const auto secondary = Theme::textSecondary.get();
    g.setColour (secondary.withAlpha (static_cast<juce::uint8> (overHandle ? 0xff : hovered ? 0xcc : 0x8c)));
    g.fillPath (collapsed ? triangle (cx + 2.0f, cy, cx - 2.0f, cy - 3.5f, cx - 2.0f, cy + 3.5f)
                          : triangle (cx - 2.0f, cy, cx + 2.0f, cy - 3.5f, cx + 2.0f, cy + 3.5f));

    g.setColour (secondary.withAlpha (hovered ? 1.0f : 0.55f));
    for (const float dy : { 11.0f, 17.0f, 23.0f })
        g.fillEllipse (cx - 1.0f, cy + dy, 2.0f, 2.0f);
}

} // namespace sorvane
