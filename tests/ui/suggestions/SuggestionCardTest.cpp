/*
 * Tests the suggestion card: each test builds a card in a test window through the fixture, drives
 * it with a fake mouse or with raw peer events, and checks three things. These are what reaches
 * the preview and edit callbacks, what the card appends to the shared AppState progression, and
 * how the card draws. The progression starts with two chords, and committed() strips them, so any
 * name it returns was added by the card. TearDown destroys the window, runs the message loop
 * briefly and resets the static theme flag and modifier keys, which would otherwise leak into the
 * next test. Menu tests go through openMenu, which clicks the chevron and then grows the card so
 * its variant rows lie inside its bounds.
 */
#include "ui/suggestions/SuggestionsComponent.h"
#include "ui/look/Theme.h"

#include "ui/suggestions/SuggestionsTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

using Item = SuggestionsComponent::Item;
using test::utf8;

// One row's height. The coordinates in the cases below assume the main row and each variant row
// stacked from the top at this height.
constexpr int kRow = Item::kRowHeight;

/** Fm with a menu of two variants of other qualities (Fm6 and Fm7) and one
    of its own quality, which the menu leaves out. */
ChordSuggestion withVariants()
{
    auto s = test::suggestionOf ("F", "min", "Fm", "iv", "aeolian", 0.7);
    s.type = "modal";
    // The first variant has the card's own quality "min", so the menu skips index 0 and lists only
    // indices 1 and 2.
    s.variants = { { "min", "Fm", "iv" }, { "min6", "Fm6", "iv6" }, { "min7", "Fm7", "iv7" } };
    return s;
}

class SuggestionCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // darkMode is a static flag shared by all tests, so it is fixed to light mode before any
        // colour is read.
        Theme::darkMode = false;
        // committed() relies on exactly these two chords being first in the progression.
        state.progression = { test::chordOf ("C", "maj"), test::chordOf ("A", "min") };
    }

    void TearDown() override
    {
        window.reset();
        // Gives messages queued while the window was alive a chance to run before the statics
        // below are reset.
        test::runMessageLoopFor (5);
        Theme::darkMode = false;
        // Mouse events leave a button in the global modifiers, which the next test would otherwise
        // inherit.
        juce::ModifierKeys::currentModifiers = {};
    }

    /** A card in a window, recording what its callbacks receive. */
    Item& card (ChordSuggestion s, int width = 220, bool withCallbacks = true)
    {
        // The callbacks record only the display names they receive, in order. With withCallbacks
        // false both are null, which the no-callback test relies on; the last callback is always
        // null.
        auto item = std::make_unique<Item> (
            state, std::move (s),
            withCallbacks ? std::function<void (const Chord&)> ([this] (const Chord& c) { previews.add (c.display); }) : nullptr,
            withCallbacks ? std::function<void (const ChordSuggestion&)> ([this] (const ChordSuggestion& e) { edits.add (e.display); })
                          : nullptr,
            nullptr);
        // Counts every open and every close of the menu.
        item->onMenuToggled = [this] { ++toggles; };
        // The card is placed at (10, 10) in window coordinates; the reference stays valid while
        // the window holds the card.
        return window->add (std::move (item), { 10, 10, width, kRow });
    }

    /** Opens the card's menu with the chevron and gives it its open height. */
    void openMenu (Item& item)
    {
        // Ten pixels from the right edge is inside the chevron, e.g. x = 210 on a 220-wide card,
        // whose chevron spans 198 to 220.
        mouse.click (item, { (float) item.getWidth() - 10.0f, 17.0f });
        // ASSERT_TRUE only returns from this helper, so the calling test carries on even when the
        // menu did not open.
        ASSERT_TRUE (item.isMenuOpen());
        // With the two variant rows of withVariants() the card becomes 3 * kRow tall.
        item.setSize (item.getWidth(), kRow * (1 + (int) item.menuRows().size()));
    }

    juce::StringArray committed() const
    {
        auto names = test::namesOf (state.progression);
        names.removeRange (0, 2); // the two chords every test starts with
        return names;
    }

    AppState state;
    std::unique_ptr<test::TestWindow> window = std::make_unique<test::TestWindow>();
    test::FakeMouse mouse;
    juce::StringArray previews, edits;
    int toggles = 0;
};

//== What a card offers ========================================================

TEST_F (SuggestionCardTest, MenuRowsAreTheVariantsOfAnotherQualityAndAVariantDropsTheList)
{
    auto& item = card (withVariants());
    EXPECT_EQ (item.menuRows(), (std::vector<int> { 1, 2 }));

    struct Case { int index; const char* quality; const char* display; const char* numeral; };
    // An in-range index takes quality, display and numeral from that variant. Out-of-range indices
    // such as -1 and 3 fall back to the card's own chord, and the root and category are kept in
    // every case.
    const Case cases[] = {
        { 2, "min7", "Fm7", "iv7" },
        { 0, "min", "Fm", "iv" },
        { -1, "min", "Fm", "iv" },  // out of range: the card's own chord
        { 3, "min", "Fm", "iv" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto v = item.variantSuggestion (c.index);
        EXPECT_EQ (v.quality, c.quality);
        EXPECT_EQ (v.display, c.display);
        EXPECT_EQ (v.numeral, c.numeral);
        EXPECT_EQ (v.root, "F");
        EXPECT_EQ (v.category, "aeolian");
        // A variant suggestion carries no variants of its own, so it can't open a nested menu.
        EXPECT_TRUE (v.variants.empty());
    }

    auto plain = withVariants();
    plain.variants = { { "min", "Fm", "iv" } };
    // With a single variant of the card's own quality there is nothing to list.
    EXPECT_TRUE (card (plain).menuRows().empty());
}

TEST_F (SuggestionCardTest, BuildChordKeepsTheNewKeyNumeralTheTypeAndTheStackedParts)
{
    auto pivot = test::suggestionOf ("E", "min", "Em", "iii \xe2\x86\x92 vi", "pivot_chord", 0.8);
    auto polychord = test::suggestionOf ("G", "7", "Abm | G7", "\xe2\x99\xadii|V7", "polychord", 0.85);
    polychord.type = "polychord";
    polychord.upperRoot = "Ab";
    polychord.upperQuality = "min";
    auto slash = test::suggestionOf ("F", "maj", "", "IV", "subdominant", 0.9);
    slash.inversion = 1;
    slash.bass = "A";

    // The two suggestions whose type this test leaves as suggestionOf made it come out as
    // "diatonic", while the polychord keeps its type.
    struct Case { const char* label; ChordSuggestion s; const char* display; juce::String numeral; const char* type; };
    const Case cases[] = {
        { "pivot keeps the numeral after the arrow", pivot, "Em", "vi", "diatonic" },
        { "polychord", polychord, "Abm | G7", utf8 ("\xe2\x99\xadii|V7"), "polychord" },
        { "an empty name is formatted", slash, "F", "IV", "diatonic" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case adds a fresh card to the window; none is removed during the test.
        const auto chord = card (c.s).buildChord (c.s);
        EXPECT_EQ (chord.root, c.s.root);
        EXPECT_EQ (chord.quality, c.s.quality);
        EXPECT_TRUE (chord.extensions.isEmpty());
        EXPECT_EQ (chord.display, c.display);
        EXPECT_EQ (chord.numeral, c.numeral);
        EXPECT_EQ (chord.type, c.type);
        EXPECT_EQ (chord.inversion, c.s.inversion);
        EXPECT_EQ (chord.bass, c.s.bass);
        EXPECT_EQ (chord.upperRoot, c.s.upperRoot);
        EXPECT_EQ (chord.upperQuality, c.s.upperQuality);
        // Every built chord gets a four-beat duration, octave 0, no melody note and no tie,
        // whatever the suggestion holds.
        EXPECT_EQ (chord.duration, 4.0f);
        EXPECT_EQ (chord.octave, 0);
        EXPECT_TRUE (chord.melodyNote.isEmpty());
        EXPECT_FALSE (chord.tied);
    }
}

TEST_F (SuggestionCardTest, TheDragObjectHoldsExactlyWhatTheStripReads)
{
    auto s = test::suggestionOf ("E", "min", "Em", "iii \xe2\x86\x92 vi", "pivot_chord", 0.8);
    s.inversion = 2;
    s.bass = "B";
    auto& item = card (s);

    const auto description = Item::dragDescription (item.buildChord (s));
    auto* object = description.getDynamicObject();
    ASSERT_NE (object, nullptr);

    struct Property { const char* name; juce::var value; };
    const Property expected[] = {
        { "sorvaneSuggestion", true }, { "root", "E" }, { "quality", "min" }, { "display", "Em" },
        { "type", "diatonic" }, { "numeral", "vi" }, { "inversion", 2 }, { "bass", "B" },
        { "upperRoot", "" }, { "upperQuality", "" },
    };
    const auto& properties = object->getProperties();
    // The size check and the index-by-index comparison make the count and the order of the
    // properties part of what is checked, not just their values.
    ASSERT_EQ (properties.size(), (int) std::size (expected));
    for (int i = 0; i < properties.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (properties.getName (i).toString(), expected[i].name);
        EXPECT_EQ (properties.getValueAt (i), expected[i].value);
    }
    // juce::var equality does not require matching types, so the types of a few values are checked
    // separately.
    EXPECT_TRUE (properties["sorvaneSuggestion"].isBool());
    EXPECT_TRUE (properties["inversion"].isInt());
    EXPECT_TRUE (properties["root"].isString());
}

//== Zones =====================================================================

TEST_F (SuggestionCardTest, AReleaseActsByTheZoneItFallsIn)
{
    // none strips the variants, so the card has no chevron. closed keeps them but leaves the menu
    // shut, and open opens it with openMenu.
    enum class Menu { none, closed, open };
    struct Case
    {
        const char* label;
        Menu menu;
        juce::Point<float> at;
        const char* preview;
        const char* edit;
        const char* commit;
        bool menuOpenAfter;
        int toggles;
    };
    // The card is 220 wide: with a menu its edit zone is 166..198 and the chevron 198..220.
    const Case cases[] = {
        { "play zone", Menu::none, { 10, 17 }, "Fm", "", "", false, 0 },
        { "edit zone at the right edge", Menu::none, { 200, 17 }, "", "Fm", "", false, 0 },
        { "add zone", Menu::none, { 100, 17 }, "", "", "Fm", false, 0 },
        { "just off the card still adds", Menu::none, { 100, 50 }, "", "", "Fm", false, 0 },
        { "chevron opens the menu", Menu::closed, { 210, 17 }, "", "", "", true, 1 },
        { "edit zone ends before the chevron", Menu::closed, { 180, 17 }, "", "Fm", "", false, 0 },
        { "198 is the chevron", Menu::closed, { 198, 17 }, "", "", "", true, 1 },
        { "the chevron of an open menu closes it", Menu::open, { 210, 17 }, "", "", "", false, 2 },
        { "main row of an open menu", Menu::open, { 100, 17 }, "", "", "Fm", true, 1 },
        { "a variant's play zone keeps the menu open", Menu::open, { 10, 40 }, "Fm6", "", "", true, 1 },
        { "a variant's edit zone reaches the edge", Menu::open, { 210, 80 }, "", "Fm7", "", false, 2 },
        { "a variant's add zone commits it", Menu::open, { 100, 80 }, "", "", "Fm7", false, 2 },
        { "below the last row does nothing", Menu::open, { 100, 105 }, "", "", "", true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from the two seed chords and empty records, so commits and callbacks
        // from earlier cases don't count.
        state.progression.resize (2);
        previews.clear();
        edits.clear();
        toggles = 0;

        auto s = withVariants();
        if (c.menu == Menu::none)
            s.variants.clear();
        // Every case gets its own card; the previous case's card is taken out of the window and
        // destroyed at the end of its iteration.
        auto& item = card (s);
        if (c.menu == Menu::open)
            openMenu (item);

        mouse.click (item, c.at);

        EXPECT_EQ (previews.joinIntoString (","), c.preview);
        EXPECT_EQ (edits.joinIntoString (","), c.edit);
        EXPECT_EQ (committed().joinIntoString (","), c.commit);
        EXPECT_EQ (item.isMenuOpen(), c.menuOpenAfter);
        EXPECT_EQ (toggles, c.toggles);
        window->removeChildComponent (&item);
        delete &item;
    }
}

TEST_F (SuggestionCardTest, WithoutCallbacksThePlayAndEditZonesDoNothingButAnEditRowStillClosesTheMenu)
{
    auto& item = card (withVariants(), 220, false);
    mouse.click (item, { 10, 17 });
    mouse.click (item, { 180, 17 });
    EXPECT_TRUE (committed().isEmpty());

    openMenu (item);
    mouse.click (item, { 10, 40 });
    EXPECT_TRUE (item.isMenuOpen());
    // At y = 40 this is the first variant row's edit zone: with no edit callback nothing is
    // recorded, yet the menu still closes.
    mouse.click (item, { 210, 40 });
    EXPECT_FALSE (item.isMenuOpen());
    EXPECT_TRUE (committed().isEmpty());
}

TEST_F (SuggestionCardTest, AddZonesAreWhereAReleaseWouldCommit)
{
    auto& item = card (withVariants());
    struct Case { juce::Point<int> at; bool closed; bool open; };
    // When closed, any point below the main row counts as an add zone, matching a release just off
    // the card. When open, variant rows have their own play and edit zones, and no point past the
    // last row is an add zone.
    const Case cases[] = {
        { { 0, 0 }, false, false },      // play
        { { 31, 33 }, false, false },
        { { 32, 17 }, true, true },
        { { 165, 17 }, true, true },
        { { 166, 17 }, false, false },   // edit, before the chevron
        { { 197, 17 }, false, false },
        { { 198, 17 }, false, false },   // chevron
        { { 219, 0 }, false, false },
        { { 10, 40 }, true, false },     // a variant's play zone when open
        { { 100, 40 }, true, true },
        { { 180, 40 }, true, true },     // a variant's edit zone starts at 188
        { { 188, 40 }, true, false },
        { { 219, 101 }, true, false },
        { { 100, 102 }, true, false },   // below the last row
    };

    // The same card is checked closed, then open, because openMenu only runs in the second pass
    // and also grows the card.
    for (const bool open : { false, true })
    {
        if (open)
            openMenu (item);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (open ? "open " : "closed ") + c.at.toString());
            EXPECT_EQ (item.isAddZoneAt (c.at), open ? c.open : c.closed);
        }
    }
}

TEST_F (SuggestionCardTest, HoverMarksTheRowUnderTheMouseAndTheCursorShowsTheAddZone)
{
    auto& item = card (withVariants());
    mouse.enter (item, { 100, 17 });
    EXPECT_TRUE (item.isHovered());
    // This row is -1 even over the main row, because rows are only tracked while the menu is open.
    EXPECT_EQ (item.getHoveredRow(), -1); // rows are tracked only with the menu open
    // x = 100 lies in the add zone, which is the only zone that shows the add cursor; the play
    // zone at x = 10 shows the normal cursor.
    EXPECT_TRUE (item.getMouseCursor() == item.getAddCursor());
    mouse.move (item, { 10, 17 });
    EXPECT_TRUE (item.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    openMenu (item);
    struct Case { float y; int row; };
    // With three rows the open card is 3 * kRow tall. So y = 101 is still row 2 and y = 103 is
    // none, while a point 20 above the top still maps to the main row and one 34 above does not.
    const Case cases[] = { { 17, 0 }, { 40, 1 }, { 80, 2 }, { 101, 2 }, { 103, -1 }, { -20, 0 }, { -34, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        mouse.move (item, { 100, c.y });
        EXPECT_EQ (item.getHoveredRow(), c.row);
    }

    // Leaving the card clears both the hover flag and the hovered row.
    mouse.exit (item, { 300, 17 });
    EXPECT_FALSE (item.isHovered());
    EXPECT_EQ (item.getHoveredRow(), -1);
}

//== Dragging ==================================================================

TEST_F (SuggestionCardTest, AMoveBelowTenPixelsIsStillAClick)
{
    auto& item = card (test::suggestionOf ("F", "maj", "F", "IV"));
    // The release after a 9-pixel move lands in the add zone and commits, exactly as a click
    // would.
    mouse.drag (item, { 100, 17 }, { 109, 17 });
    EXPECT_EQ (committed().joinIntoString (","), "F");

    // Without a drag container even a longer move ends as a click.
    mouse.drag (item, { 100, 17 }, { 100, 40 });
    EXPECT_EQ (committed().joinIntoString (","), "F,F");
}

TEST_F (SuggestionCardTest, ADragFromAMenuRowCarriesThatVariant)
{
    auto& item = card (withVariants());
    // While the menu is closed, the chord under the pointer is always the card's own, even at a
    // variant row's height.
    EXPECT_EQ (item.dragSourceFor ({ 100, 40 }).display, "Fm"); // menu closed
    openMenu (item);

    struct Case { float y; const char* display; };
    // The pairs 33.4/33.5, 67/68 and 101/102 pin where each row begins for dragging; below the
    // last row the card's own chord is dragged.
    const Case cases[] = { { 17, "Fm" }, { 33.4f, "Fm" }, { 33.5f, "Fm6" }, { 67, "Fm6" }, { 68, "Fm7" }, { 101, "Fm7" }, { 102, "Fm" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        EXPECT_EQ (item.dragSourceFor ({ 100, c.y }).display, c.display);
    }
}

TEST_F (SuggestionCardTest, TheDragImageIsTheCardAtSixtyPercentOrTheDraggedChordDrawnAlone)
{
    auto& item = card (withVariants());
    // The card under test scores 0.7, so its fill comes from that score's band.
    const auto fill = Item::bandColoursFor (0.7).fill;

    // With the menu closed the image is the whole card; the pixel near the top, clear of texts and
    // icons, shows 60% opacity over the band fill.
    const auto closed = item.dragImageFor (item.getSuggestion());
    ASSERT_EQ (closed.getBounds(), item.getLocalBounds());
    const auto pixel = closed.getPixelAt (120, 4); // the card's fill, clear of texts and icons
    EXPECT_NEAR (pixel.getAlpha(), 0.6 * 255, 2);
    EXPECT_NEAR (pixel.getRed(), fill.getRed(), 2);

    openMenu (item);
    const auto variant = item.variantSuggestion (2);
    const auto open = item.dragImageFor (variant);
    // With the menu open only the dragged chord is drawn: its name width plus its numeral width,
    // each rounded up, plus 80 pixels, at one row's height.
    const int expectedWidth = (int) std::ceil (Item::nameFont().getStringWidthFloat ("Fm7"))
                            + (int) std::ceil (Item::numeralFontFor (variant).getStringWidthFloat ("iv7")) + 80;
    EXPECT_EQ (open.getWidth(), expectedWidth);
    EXPECT_EQ (open.getHeight(), kRow);
    EXPECT_NEAR (open.getPixelAt (expectedWidth / 2, 4).getAlpha(), 0.6 * 255, 2);
}

// A real pointer on the virtual display: JUCE starts a drag only while its
// mouse source is dragging.
class DragWindow : public juce::Component, public juce::DragAndDropContainer
{
public:
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
    {
        // Keeps the description handed over when JUCE starts a drag, so the test can read what the
        // card offered.
        started = details.description;
    }

    juce::var started;
};

TEST_F (SuggestionCardTest, DraggingTenPixelsHandsTheChordToTheContainerAndTheReleaseDoesNothingMore)
{
    DragWindow dragWindow;
    dragWindow.setSize (400, 200);
    // No callbacks, so nothing can commit except the card's own release handling, which the final
    // check covers.
    auto item = std::make_unique<Item> (state, withVariants(), nullptr, nullptr, nullptr);
    item->setBounds (10, 10, 220, kRow);
    dragWindow.addAndMakeVisible (*item);
    // The component needs a peer on the desktop for the raw events sent below.
    test::OnDesktop desktop (dragWindow);

    auto* peer = dragWindow.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto send = [peer] (juce::Point<float> at, juce::ModifierKeys modifiers) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    // Hover, then press, then move 9 pixels: no drag starts yet. The tenth pixel starts one.
    send ({ 110, 27 }, {});
    send ({ 110, 27 }, left);
    send ({ 119, 27 }, left);
    EXPECT_TRUE (dragWindow.started.isVoid()); // 9 px
    send ({ 120, 27 }, left);
    ASSERT_TRUE (dragWindow.started.isObject());
    EXPECT_EQ (dragWindow.started["display"], "Fm");
    // The description carries the suggestion's own type, "modal", which withVariants() sets.
    EXPECT_EQ (dragWindow.started["type"], "modal");
    // The release comes with no buttons held and far from the card. The message loop runs
    // afterwards so any delayed handling has time to act before the progression is checked.
    send ({ 200, 120 }, {});
    test::runMessageLoopFor (20);

    EXPECT_EQ (test::namesOf (state.progression).joinIntoString (","), "C,Am");
    // The peer events set the global modifiers; they are cleared here as well as in TearDown.
    juce::ModifierKeys::currentModifiers = {};
}

//== Drawing ===================================================================

TEST_F (SuggestionCardTest, CardsAreTintedByTheirStrengthBand)
{
    // The cases pin the band edges: 0.76 is in the top band, 0.75 and 0.51 share the middle one,
    // and 0.5 and 0.0 the lowest. Each band has its own light and dark colours.
    struct Case { double score; juce::uint32 darkAccent, lightAccent, darkFill, lightFill; };
    const Case cases[] = {
        { 0.76, 0xff62d286, 0xff438c60, 0xff1e3528, 0xffe6f4e7 },
        { 0.75, 0xff48bbd9, 0xff318ea2, 0xff1d2b33, 0xffeef8f9 },
        { 0.51, 0xff48bbd9, 0xff318ea2, 0xff1d2b33, 0xffeef8f9 },
        { 0.5, 0xffaf9db8, 0xffc2b5c9, 0xff26252d, 0xfffaf7f5 },
        { 0.0, 0xffaf9db8, 0xffc2b5c9, 0xff26252d, 0xfffaf7f5 },
    };
    for (const bool dark : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.score) + (dark ? " dark" : " light"));
            // The static theme flag is changed per pass; TearDown restores light mode afterwards.
            Theme::darkMode = dark;
            const auto band = Item::bandColoursFor (c.score);
            EXPECT_EQ (band.accent.getARGB(), dark ? c.darkAccent : c.lightAccent);
            EXPECT_EQ (band.fill.getARGB(), dark ? c.darkFill : c.lightFill);

            auto& item = card (test::suggestionOf ("F", "maj", "F", "IV", "subdominant", c.score));
            const auto image = item.createComponentSnapshot (item.getLocalBounds(), true, 1.0f);
            // At y = 4 the card shows its band fill, and at y = 1 the top edge of its outline in
            // the band accent.
            EXPECT_EQ (image.getPixelAt (120, 4).getARGB(), band.fill.getARGB());
            EXPECT_EQ (image.getPixelAt (120, 1).getARGB(), band.accent.getARGB());
        }
}

TEST_F (SuggestionCardTest, SubstitutesPolychordsAndInsertBeforeCardsHaveADashedOutline)
{
    // Counts the pixels along the top outline, between x = 30 and 190, that are not the accent
    // colour; a solid outline gives 0.
    const auto gapsInTopEdge = [this] (ChordSuggestion s) {
        auto& item = card (std::move (s));
        const auto accent = Item::bandColoursFor (item.getSuggestion().score).accent;
        const auto image = item.createComponentSnapshot (item.getLocalBounds(), true, 1.0f);
        int gaps = 0;
        for (int x = 30; x < 190; ++x)
            gaps += image.getPixelAt (x, 1) != accent ? 1 : 0;
        return gaps;
    };

    // A tritone substitute, a polychord and an insert-before suggestion, one for each kind that
    // gets a dashed outline.
    auto tritone = test::suggestionOf ("Db", "7", "Db7", "SubV7", "tritone_sub", 0.85);
    auto polychord = test::suggestionOf ("G", "7", "Abm | G7", "V7", "polychord", 0.85);
    auto before = test::suggestionOf ("D", "min7", "Dm7", "ii7", "related_ii7", 0.85);
    before.insertBefore = true;

    EXPECT_EQ (gapsInTopEdge (test::suggestionOf ("F", "maj", "F", "IV")), 0);
    for (auto& s : { tritone, polychord, before })
    {
        SCOPED_TRACE (s.display);
        // 160 sampled pixels at 3 gaps in every 7 give about 68, well above this bound.
        EXPECT_GT (gapsInTopEdge (s), 20); // 3 of every 7 pixels
    }
}

TEST_F (SuggestionCardTest, HoverTintsTheCardAtHalfOpacity)
{
    auto& item = card (test::suggestionOf ("F", "maj", "F", "IV"));
    const auto fill = Item::bandColoursFor (0.9).fill;
    mouse.enter (item, { 100, 17 });
    const auto image = item.createComponentSnapshot (item.getLocalBounds(), true, 1.0f);
    // The expected colour is the band fill blended 128/255 of the way toward the hover colour. The
    // 2-unit tolerance per channel absorbs rounding in the blend.
    const auto expected = fill.interpolatedWith (Theme::buttonHover.get(), 128.0f / 255.0f);
    const auto pixel = image.getPixelAt (120, 4);
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 2);
}

} // namespace
} // namespace sorvane
