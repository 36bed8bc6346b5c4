/*
 * Builds the library sidebar: a new-progression button, a SAVED header with a fold-all link, a
 * scrolling list of folder and saved-progression rows, two lines of statistics, and a splitter at
 * the right edge that drags the width and folds the panel. The panel listens to the AppState and
 * keeps in shown a copy of just what the rows display. A change message that leaves that copy
 * matching only refreshes the statistics and unsaved marks; otherwise rebuildList replaces every
 * row. Rows keep their own copies of what they draw and act on the AppState directly, so a rebuild
 * can delete them at any moment.
 */
#include "ui/SidebarComponent.h"

#include "ui/SorvaneDialogOverlay.h"
#include "ui/Theme.h"

#include <unordered_map>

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
// The fold-all link takes at most this width, and never more than half the content width.
constexpr int kMaxLinkWidth = 90;
constexpr int kGapBelowHeader = 8;
constexpr int kStatisticsHeight = 38;      // two lines of 12-pixel text
constexpr int kBorderFromRight = 9;        // the 1-pixel line left of the splitter

constexpr float kCaptionFontHeight = 12.0f;
constexpr float kRowCorner = 6.0f;

// Built once on first use and returned by reference, since every summary and statistics line
// appends it.
const juce::String& middleDot()
{
    static const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 ")); // " · "
    return dot;
}

constexpr const char* kReplaceTitle = "Replace Progression";
constexpr const char* kReplaceMessage = "This will replace your current progression. Continue?";

// kOverwrite and kDelete are the positions of Overwrite here and of Delete in promptDelete's list,
// and are compared against the dialog's result.
std::vector<SorvaneDialogOverlay::ButtonDef> overwriteOrCancel()
{
    return { { "Overwrite", true, false }, { "Cancel", false, false } };
}

constexpr int kOverwrite = 0;
constexpr int kDelete = 1;

/** The entries of each folder name, in library order: a folder lists the
    entries whose folder equals its name exactly. */
using EntriesByFolder = std::unordered_map<juce::String, std::vector<const SavedProgression*>>;

// The pointers aim into entries, so the map is only usable while that vector is left unchanged.
EntriesByFolder entriesByFolder (const std::vector<SavedProgression>& entries)
{
    EntriesByFolder byFolder;
    for (const auto& entry : entries)
        byFolder[entry.folder].push_back (&entry);
    return byFolder;
}

/** True when some folder holds entries and every such folder is folded:
    then the header link offers "Expand all", otherwise "Collapse all". */
bool allFilledFoldersCollapsed (const std::vector<SavedFolder>& folders, const EntriesByFolder& byFolder)
{
    // Folders without entries are ignored: with A folded holding two entries and B open but empty,
    // the result is true; with no filled folder at all, it is false.
    bool anyFilled = false;

    for (const auto& folder : folders)
    {
        if (byFolder.count (folder.name) == 0)
            continue;

        anyFilled = true;
        if (! folder.collapsed)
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
    // The captured pointer becomes null once its component is deleted. The sidebar is preferred
    // because rebuilds replace rows while a dialog may be open, and the answer needs only the
    // AppState and a copied id.
    if (auto* sidebar = row.findParentComponentOfClass<SidebarComponent>())
        return sidebar;
    return &row;
}
} // namespace

//== What the rows show =======================================================

SidebarComponent::ShownLibrary SidebarComponent::ShownLibrary::of (const AppState& state)
{
    // Keeps only the fields the rows draw, with chords reduced to their display text, so matches
    // can tell whether a rebuild would change anything.
    ShownLibrary shown;
    shown.folders = state.savedFolders;
    shown.activeId = state.activeId;
    shown.entries.reserve (state.savedProgressions.size());

    for (const auto& entry : state.savedProgressions)
    {
        Entry e { entry.id, entry.name, entry.folder, {} };
        e.chords.ensureStorageAllocated (static_cast<int> (entry.chords.size()));
        for (const auto& chord : entry.chords)
            e.chords.add (chord.display);
        shown.entries.push_back (std::move (e));
    }

    return shown;
}

bool SidebarComponent::ShownLibrary::matches (const AppState& state) const
{
    // Compared in place, without copying: this runs on every change message.
    // The texts kept share the document's storage, which juce::String
    // compares first.
    if (activeId != state.activeId || folders.size() != state.savedFolders.size()
        || entries.size() != state.savedProgressions.size())
        return false;

    // Order counts: the same folders or entries in another order do not match, since the rows
    // would be listed differently.
    for (size_t i = 0; i < folders.size(); ++i)
    {
        const auto& a = folders[i];
        const auto& b = state.savedFolders[i];
        if (a.name != b.name || a.color != b.color || a.collapsed != b.collapsed)
            return false;
    }

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& a = entries[i];
        const auto& b = state.savedProgressions[i];
        if (a.id != b.id || a.name != b.name || a.folder != b.folder
            || a.chords.size() != static_cast<int> (b.chords.size()))
            return false;

        for (int c = 0; c < a.chords.size(); ++c)
            if (a.chords.getReference (c) != b.chords[static_cast<size_t> (c)].display)
                return false;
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
    // The viewport has no width yet at this point, so rebuildList sizes the rows from
    // expandedWidth.
    rebuildList();
}

SidebarComponent::~SidebarComponent()
{
    // Without this, the AppState would keep calling a deleted listener.
    state.removeChangeListener (this);
}

// Joins display names with a middle dot, with none before the first: C, Am, F gives "C · Am · F",
// and no chords give an empty string.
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
    // The splitter always takes the right edge at full height, folded or not, so the panel can be
    // reopened from it.
    splitter.setBounds (getWidth() - kSplitterWidth, 0, kSplitterWidth, getHeight());
    applyCollapsedVisibility();
    if (collapsed)
        return;

    // Each band takes what is left, so a short panel squeezes from the top down.
    const int cw = juce::jmax (getWidth(), kHorizontalInsets) - kHorizontalInsets;
    int rem = juce::jmax (getHeight() - kVerticalInsets, 0);

    // Worked through for a height of 200: rem starts at 168, the button takes 30, the gap 18, the
    // header 16 at y 64, the second gap 8, the statistics 38 at the bottom from y 146 to 184, and
    // the list gets 58 pixels from y 88.
    const int bh = juce::jmin (rem, kButtonHeight);
    rem -= bh;
    newProgressionButton.setBounds (kContentX, kContentTop, cw, bh);

    const int g1 = juce::jmin (rem, kGapBelowButton);
    rem -= g1;

    const int y1 = kContentTop + bh + g1;
    const int rh = juce::jmin (rem, kHeaderRowHeight);
    rem -= rh;
    // The link gets half the width, up to 90 pixels, and the SAVED label gets the rest; at a
    // content width of 211, that is 90 and 121.
    const int lw = juce::jmin (cw / 2, kMaxLinkWidth);
    headerLink.setBounds (kContentX + cw - lw, y1, lw, rh);
    savedLabel.setBounds (kContentX, y1, cw - lw, rh);

    const int g2 = juce::jmin (rem, kGapBelowHeader);
    rem -= g2;
    const int y2 = y1 + rh + g2;

    const int sh = juce::jmin (rem, kStatisticsHeight);
    // The statistics sit at the bottom of what is left, so the list between them and the header
    // absorbs all spare height.
    statsLabel.setBounds (kContentX, y2 + rem - sh, cw, sh);
    rem -= sh;

    viewport.setBounds (kContentX, y2, cw, rem);

    // Only the width is set from outside, since ItemList::resized sets its own height; resized is
    // called directly because setSize does nothing when the width is unchanged.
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
    // The fold-all link hides while the library has no saved progressions.
    headerLink.setVisible (! collapsed && ! state.savedProgressions.empty());
    viewport.setVisible (! collapsed);
}

void SidebarComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A match means no row would look different, so the rows stay; the statistics are refreshed
    // anyway because the session chord count is not part of shown.
    if (shown.matches (state))
    {
        refreshStatistics();
        // A save that went through after one that failed changes only the rows' marks.
        if (state.hasUnsavedLibraryChanges() != showedUnsaved)
            itemList.repaint();
        showedUnsaved = state.hasUnsavedLibraryChanges();
        return;
    }

    showedUnsaved = state.hasUnsavedLibraryChanges();
    rebuildList();
    repaint();
}

void SidebarComponent::rebuildList()
{
    // Before the first layout the viewport is zero wide, so the width is derived as resized would
    // derive it: an expandedWidth of 240 gives 211, and the result is at least 1.
    const int listWidth = viewport.getWidth() >= 1 ? viewport.getWidth()
                                                   : juce::jmax (expandedWidth, kHorizontalInsets + 1) - kHorizontalInsets;
    // Read before the rows are replaced, so the old scroll position can be restored below.
    const int viewY = viewport.getViewPositionY();

    std::vector<std::unique_ptr<juce::Component>> rows;
    const auto byFolder = entriesByFolder (state.savedProgressions);

    // Entries whose folder is no folder's name are not listed, and a folder
    // without entries gets no row.
    for (const auto& folder : state.savedFolders)
    {
        const auto found = byFolder.find (folder.name);
        if (found == byFolder.end())
            continue;

        // Rows follow the order of savedFolders, and within a folder the library order; a folded
        // folder shows only its own row with its entry count.
        rows.push_back (std::make_unique<FolderItem> (state, folder, static_cast<int> (found->second.size())));
        if (folder.collapsed)
            continue;

        for (const auto* entry : found->second)
            rows.push_back (std::make_unique<SavedItem> (state, *entry));
    }

    itemList.setRows (std::move (rows));
    itemList.setSize (listWidth, itemList.getHeight());
    itemList.resized();

    // A rebuild (a folder folded, an entry loaded or deleted) keeps the list
    // where the user scrolled it, as far as the new list reaches.
    const int maxViewY = juce::jmax (0, itemList.getHeight() - viewport.getViewHeight());
    // For example, a list scrolled to 400 that shrinks to 300 pixels in a 200-pixel view ends at
    // 100.
    viewport.setViewPosition (0, juce::jlimit (0, maxViewY, viewY));

    const juce::String linkText (allFilledFoldersCollapsed (state.savedFolders, byFolder) ? "Expand all" : "Collapse all");
    if (linkText != headerLink.text)
    {
        headerLink.text = linkText;
        headerLink.repaint();
    }

    // Whether the link shows depends on the library too.
    applyCollapsedVisibility();
    refreshStatistics();
    // Taken last, after the rows exist, so the next change message compares against what is now on
    // screen.
    shown = ShownLibrary::of (state);
}

void SidebarComponent::refreshStatistics()
{
    // Two lines, such as "chords in session · 4" over "saved · 12".
    statsLabel.setText ("chords in session" + middleDot() + juce::String (state.progression.size()) + "\n"
                            + "saved" + middleDot() + juce::String (state.savedProgressions.size()),
                        juce::dontSendNotification);
}

void SidebarComponent::toggleAllFolders()
{
    // "Collapse all" folds every folder, "Expand all" unfolds every folder,
    // those without entries included. The document writes once, and only
    // when a flag changes.
    if (state.savedFolders.empty())
        return;

    // Computed the same way as the link text, so a click does what the link says.
    const bool expand = allFilledFoldersCollapsed (state.savedFolders, entriesByFolder (state.savedProgressions));
    state.setAllFoldersCollapsed (! expand);
}

void SidebarComponent::startNewProgression()
{
    // With no chords in the session there is nothing to replace, and no dialog is shown.
    if (state.progression.empty())
        return;

    SorvaneDialogOverlay::show (this, kReplaceTitle, kReplaceMessage, overwriteOrCancel(),
                                [sidebar = SafePointer<SidebarComponent> (this)] (int result)
                                {
                                    // The panel may be gone by the time the dialog answers, which
                                    // the SafePointer catches; any answer but Overwrite leaves the
                                    // session alone.
                                    if (sidebar == nullptr || result != kOverwrite)
                                        return;

                                    // Undoable like any progression edit; the key, meter, filters
                                    // and options stay, and no toast is due.
                                    auto& s = sidebar->state;
                                    // The snapshot is taken before anything is cleared, so an undo
                                    // brings back the whole progression.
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
                                    // Sent once, after every field is cleared, so listeners never
                                    // see a half-cleared session.
                                    s.sendChangeMessage();
                                });
}

void SidebarComponent::dragWidth (int delta)
{
    // Clamped between kMinWidth and kMaxWidth; the panel's bounds are left to whoever handles
    // onLayoutChanged.
    expandedWidth = juce::jlimit (kMinWidth, kMaxWidth, expandedWidth + delta);
    if (onLayoutChanged)
        onLayoutChanged();
}

void SidebarComponent::toggleCollapsed()
{
    // expandedWidth is not touched here, so it still holds the dragged width after a fold.
    collapsed = ! collapsed;
    applyCollapsedVisibility();
    // Laid out at once, so the children match the new flag before the owner is told.
    resized();
    if (onLayoutChanged)
        onLayoutChanged();
}

//== Item list ================================================================

void SidebarComponent::ItemList::setRows (std::vector<std::unique_ptr<juce::Component>> newRows)
{
    // Detached all at once: removing children one by one searches the child
    // list each time, which a library of a thousand entries would feel.
    removeAllChildren();
    // The old rows are destroyed here, after they have stopped being children.
    rows = std::move (newRows);

    folderRowFlags.clear();
    folderRowFlags.reserve (rows.size());
    for (auto& row : rows)
    {
        // The flags are worked out once per rebuild, so resized and isFolderRow need no cast.
        folderRowFlags.push_back (dynamic_cast<FolderItem*> (row.get()) != nullptr);
        addAndMakeVisible (*row);
    }
}

juce::Component* SidebarComponent::ItemList::getRow (int index) const
{
    // Out-of-range indices, negative ones included, give nullptr rather than failing.
    return juce::isPositiveAndBelow (index, getNumRows()) ? rows[static_cast<size_t> (index)].get() : nullptr;
}

bool SidebarComponent::ItemList::isFolderRow (int index) const
{
    return juce::isPositiveAndBelow (index, getNumRows()) && folderRowFlags[static_cast<size_t> (index)];
}

void SidebarComponent::ItemList::resized()
{
    guides.clear();
    const int width = getWidth();
    int y = 0;
    int segmentStart = -1;

    // A guide runs beside a folder's entry rows: only when the folder has some.
    const auto closeGuide = [&]
    {
        // Right after a folder row, y equals segmentStart. One entry row moves y past segmentStart
        // plus kRowGap, so a folder with no entry rows after it draws no guide.
        if (segmentStart >= 0 && segmentStart < y - kRowGap)
            guides.emplace_back (segmentStart, y);
    };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (folderRowFlags[i])
        {
            closeGuide();
            rows[i]->setBounds (0, y, width, kFolderRowHeight);
            y += kFolderRowHeight + kRowGap;
            // The guide starts at the top of the first entry row and runs to the end of the last
            // entry row's gap.
            segmentStart = y;
        }
        else
        {
            rows[i]->setBounds (0, y, width, kSavedRowHeight);
            y += kSavedRowHeight + kRowGap;
        }
    }
    closeGuide();

    // Setting the height lays the list out again, finding every row in place.
    setSize (width, y < 2 ? 1 : y);
}

void SidebarComponent::ItemList::paint (juce::Graphics& g)
{
    g.setColour (Theme::border);
    // Each guide is a 1-pixel line at x 7, inset 2 pixels at each end: a guide from 40 to 140
    // fills 42 to 138.
    for (const auto& [top, bottom] : guides)
        g.fillRect (7, top + 2, 1, bottom - top - 4);
}

//== Folder row ===============================================================

SidebarComponent::FolderItem::FolderItem (AppState& s, const SavedFolder& folder, int entryCount)
    : name (folder.name), colourIndex (folder.color), collapsed (folder.collapsed), count (entryCount), state (&s)
{
    // Every field is copied from the folder, so paint never touches the AppState; the whole row is
    // clickable, hence the hand cursor.
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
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
    // Folded shows a triangle pointing right, open one pointing down. Across the row, the chevron
    // takes x 3 to 11, the colour swatch 16 to 26, the name starts at 32, and the count takes the
    // 28 pixels ending 8 short of the right edge.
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

SidebarComponent::SavedItem::SavedItem (AppState& s, const SavedProgression& entry)
    : id (entry.id), name (entry.name), summary (summaryOf (entry.chords)), state (&s)
{
}

// The zone is x 7 to 26 and 20 pixels around the middle: a 48-pixel row accepts y 14 to 33.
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

void SidebarComponent::SavedItem::mouseUp (const juce::MouseEvent& e)
{
    // The release decides, also when it lies outside the row.
    if (inTrashZone (e.getPosition(), getHeight()))
        promptDelete();
    else
        promptLoad();
}

void SidebarComponent::SavedItem::promptDelete()
{
    const auto message = "Delete \"" + name + "\"? This cannot be undone.";

    // Cancel comes first and Delete second, so Delete is answer 1, which is kDelete. The callback
    // copies the state pointer and the id, so it still works after a rebuild has deleted this row.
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
    // An empty session has nothing to lose, so the entry loads without asking.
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
    // Text and hover fill take the width less 38 pixels and start at x 28, so the trash icon at x
    // 10 stays outside the fill: a 211-pixel row gives 173, with the fill ending at 201.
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
    // The name gives up 12 pixels when the dot shows, so the dot never overlaps it.
    constexpr int kMarkRoom = 12;
    if (unsaved)
    {
        constexpr float kMarkSize = 7.0f;
        g.setColour (Theme::accentOrange);
        // The dot ends 4 pixels inside the fill's right edge and is centred at y 15, the middle of
        // the name line drawn from 6 to 24.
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
    // Fires only when released inside, so a press dragged off the link does nothing.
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

// Draws the same hover states as the editor's horizontal bar, turned on its side: the band spans
// kHandleHalfHeight above and below the centre across the full width.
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
    // Folded, the triangle points right with its tip at cx + 2; open, it points left with its tip
    // at cx - 2.
    g.fillPath (collapsed ? triangle (cx + 2.0f, cy, cx - 2.0f, cy - 3.5f, cx - 2.0f, cy + 3.5f)
                          : triangle (cx - 2.0f, cy, cx + 2.0f, cy - 3.5f, cx + 2.0f, cy + 3.5f));

    g.setColour (secondary.withAlpha (hovered ? 1.0f : 0.55f));
    // Three dots below the triangle, 11, 17 and 23 pixels under the centre.
    for (const float dy : { 11.0f, 17.0f, 23.0f })
        g.fillEllipse (cx - 1.0f, cy + dy, 2.0f, 2.0f);
}

} // namespace sorvane
