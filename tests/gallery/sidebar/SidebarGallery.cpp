// SidebarComponent over a small library: folders open and closed, a row with
// its delete spot hovered, the delete dialog over the window, an empty
// library, the library still being read, and the panel folded to its strip.

#include "gallery/Gallery.h"
#include "core/document/LibraryHub.h"
#include "ui/sidebar/SidebarComponent.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/support/FakeMouse.h"

namespace sorvane::gallery
{
namespace
{

// Height of every sidebar picture except the delete dialog's; it is below kWindowSidebarHeight, so
// resized gives the sidebar the whole picture.
constexpr int kSidebarHeight = 640;
// resized caps the sidebar at this height and pins it to the bottom edge, so in the 860-high
// delete-dialog picture it starts at y = 52.
constexpr int kWindowSidebarHeight = 808; // below the 52-pixel toolbar of a window 860 high

// Each pair is a root and a pointer to a quality string, which is dereferenced and so must not be
// null; each entry gets a fresh Uuid as its id.
SavedProgression entry (const char* name, const char* folder, std::vector<std::pair<const char*, const juce::String*>> chords)
{
    SavedProgression e;
    e.id = juce::Uuid().toString();
    e.name = name;
    e.folder = folder;
    for (const auto& [root, quality] : chords)
        e.chords.emplace_back (root, *quality, juce::StringArray(), juce::String());
    return e;
}

// Replaces the folder list and saved progressions wholesale; only Film Cues takes its third field
// from filmCuesFolded. Every progression names one of these four folders, and Sketches holds one
// with no chords.
void fillLibrary (AppState& state, bool filmCuesFolded)
{
    state.savedFolders = { { "Default", 0, false }, { "Neo-Soul", 5, false }, { "Film Cues", 7, filmCuesFolded }, { "Sketches", 12, false } };
    state.savedProgressions = {
        entry ("Axis Loop", "Default", { { "C", &qual::maj }, { "G", &qual::maj }, { "A", &qual::min }, { "F", &qual::maj } }),
        // Stored with sharps, as a picker on a sharp key leaves them: the row spells them in the key.
        entry ("Autumn Leaves (reharmonised for the second chorus)", "Default",
               { { "C", &qual::min7 }, { "F", &qual::dom7 }, { "A#", &qual::maj7 }, { "D#", &qual::maj7 },
                 { "A", &qual::m7b5 }, { "D", &qual::dom7 }, { "G", &qual::min } }),
        entry ("Sunday Morning", "Neo-Soul", { { "D", &qual::min7 }, { "G", &qual::dom7 }, { "C", &qual::maj7 } }),
        entry ("Late Set", "Neo-Soul", { { "F#", &qual::min7 }, { "B", &qual::dom7 }, { "E", &qual::maj7 }, { "C#", &qual::dom7 } }),
        entry ("Chase", "Film Cues", { { "D", &qual::min }, { "Bb", &qual::maj }, { "E", &qual::dim } }),
        entry ("Reveal", "Film Cues", { { "C", &qual::sus4 }, { "C", &qual::maj } }),
        entry ("Untitled idea", "Sketches", {}),
    };
}

/** A sidebar over its own document, sized as the editor places it. */
class SidebarPicture : public juce::Component
{
public:
    // The state is constructed with the load mode before the sidebar, which is declared after it
    // and built over it. addAndMakeVisible comes before setSize so that the resized call setSize
    // triggers places the sidebar.
    SidebarPicture (int width, int height, AppState::LibraryLoad load = AppState::LibraryLoad::now) : state (load)
    {
        state.progression = { Chord ("D", qual::min7, {}, {}), Chord ("G", qual::dom7, {}, {}), Chord ("C", qual::maj7, {}, {}) };
        addAndMakeVisible (sidebar);
        setSize (width, height);
    }

    // Closes any dialog opened over this component, such as the one deleteDialog's click shows,
    // while the sidebar still exists.
    ~SidebarPicture() override { SorvaneDialogOverlay::closeAllInWindow (*this); }

    // Call after changing the state, the collapsed flag or expandedWidth directly: the list is
    // rebuilt and the width recomputed.
    void update()
    {
        sidebar.rebuildList();
        resized();
    }

    void resized() override
    {
        const int width = sidebar.collapsed ? SidebarComponent::kCollapsedWidth : sidebar.expandedWidth;
        // With a 640-high picture the height is 640 at y 0; with 860 it is 808 at y 52.
        const int height = juce::jmin (getHeight(), kWindowSidebarHeight);
        sidebar.setBounds (0, getHeight() - height, width, height);
    }

    // The declaration order matters: the state is built before the sidebar that reads it and
    // destroyed after it.
    AppState state;
    SidebarComponent sidebar { state };
};

/** The first saved row named `name`. */
SidebarComponent::SavedItem* savedRow (SidebarComponent& sidebar, const juce::String& name)
{
    // Scans every row; rows that are not SavedItem are skipped by the dynamic_cast. Returns
    // nullptr when none matches, and callers then skip the mouse steps.
    for (int i = 0; i < sidebar.itemList.getNumRows(); ++i)
        if (auto* row = dynamic_cast<SidebarComponent::SavedItem*> (sidebar.itemList.getRow (i)); row != nullptr && row->name == name)
            return row;
    return nullptr;
}

std::unique_ptr<SidebarPicture> pictureOf (bool filmCuesFolded, int width = SidebarComponent::kDefaultWidth)
{
    // The constructor's sidebar first sees an unfilled library, so the library is filled
    // afterwards and update rebuilds the list.
    auto picture = std::make_unique<SidebarPicture> (width, kSidebarHeight);
    fillLibrary (picture->state, filmCuesFolded);
    picture->update();
    return picture;
}

const Registration folders { "sidebar", "folders", [] { return pictureOf (true); } };

const Registration allClosed { "sidebar", "all-closed", []
{
    auto picture = pictureOf (true);
    // Folds every folder, not only Film Cues, then rebuilds so the list drops their rows.
    for (auto& folder : picture->state.savedFolders)
        folder.collapsed = true;
    picture->update();
    return picture;
} };

const Registration wide { "sidebar", "wide", []
{
    // pictureOf's update ran with the default expandedWidth, so the width is set here and update
    // is called again to apply it.
    auto picture = pictureOf (false, 320);
    picture->sidebar.expandedWidth = 320;
    picture->update();
    return picture;
} };

const Registration trashHover { "sidebar", "trash-hover", []
{
    auto picture = pictureOf (true);
    if (auto* row = savedRow (picture->sidebar, "Sunday Morning"))
    {
        test::FakeMouse mouse;
        // The same point deleteDialog clicks, here only entered, so the row shows its hovered
        // delete spot.
        mouse.enter (*row, { 16.0f, 24.0f });
    }
    return picture;
} };

const Registration rowHover { "sidebar", "row-hover", []
{
    auto picture = pictureOf (true);
    if (auto* row = savedRow (picture->sidebar, "Axis Loop"))
    {
        test::FakeMouse mouse;
        // A point well right of the delete spot, hovering the row itself.
        mouse.enter (*row, { 120.0f, 20.0f });
    }
    return picture;
} };

const Registration deleteDialog { "sidebar", "delete-dialog", []
{
    // The whole window at zoom 1, the dialog over it.
    auto picture = std::make_unique<SidebarPicture> (1280, 860);
    fillLibrary (picture->state, true);
    picture->update();
    // The longest name in the library, so the dialog shows a long title.
    if (auto* row = savedRow (picture->sidebar, "Autumn Leaves (reharmonised for the second chorus)"))
    {
        test::FakeMouse mouse;
        // Entering before clicking mirrors a real pointer arriving at the spot before it presses.
        mouse.enter (*row, { 16.0f, 24.0f });
        mouse.click (*row, { 16.0f, 24.0f });
    }
    return picture;
} };

const Registration empty { "sidebar", "empty", []
{
    auto picture = std::make_unique<SidebarPicture> (SidebarComponent::kDefaultWidth, kSidebarHeight);
    // No fillLibrary here; the constructor's current progression is cleared too.
    picture->state.savedProgressions.clear();
    picture->state.progression.clear();
    picture->update();
    return picture;
} };

const Registration loading { "sidebar", "loading", []
{
    // The read is kept from running: the panel as it is while a large library is read.
    LibraryHub::runStartUpReadsWith ([] (std::function<void()>) {});
    auto picture = std::make_unique<SidebarPicture> (SidebarComponent::kDefaultWidth, kSidebarHeight, AppState::LibraryLoad::inBackground);
    // Restores the default runner right after construction, so later pictures read their libraries
    // normally.
    LibraryHub::runStartUpReadsWith ({});
    picture->update();
    return picture;
} };

const Registration folded { "sidebar", "folded-strip-hover", []
{
    // With collapsed set, resized uses kCollapsedWidth whatever the width given here; update must
    // follow applyCollapsedVisibility for that.
    auto picture = pictureOf (true, 60);
    picture->sidebar.collapsed = true;
    picture->sidebar.applyCollapsedVisibility();
    picture->update();
    test::FakeMouse mouse;
    auto& strip = picture->sidebar.splitter;
    // Four pixels in and at half the strip's height; the enter is followed by a move so the strip
    // sees the pointer in motion over it.
    const auto handle = juce::Point<float> (4.0f, static_cast<float> (strip.getHeight() / 2));
    mouse.enter (strip, handle);
    mouse.move (strip, handle);
    return picture;
} };

} // namespace
} // namespace sorvane::gallery
