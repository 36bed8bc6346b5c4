/*
 * Tests the suggestions list, which groups suggestions into titled sections and lays them out as
 * cards. Sections follow the section table, and modes go last, ordered by how strongly each mode
 * is represented. Cards flow in rows that wrap at the list width and share one roving tab stop.
 * Variant menus make a card taller, and an outside-click watcher closes them. The fixture places a
 * 700-wide List in a test window over a C Am progression; each test either rebuilds from the app
 * state or fills the list with hand-made suggestions, then checks headers, items and bounds.
 */
#include "ui/suggestions/SuggestionsComponent.h"
#include "ui/look/Theme.h"

#include "ui/suggestions/SuggestionsTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/Keys.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvane
{
namespace
{

using Item = SuggestionsComponent::Item;
using List = SuggestionsComponent::List;

using test::keyOf;

/** The section titles of the table rows whose keys occur in `suggestions`, in table order. */
juce::StringArray tableTitlesFor (const std::vector<ChordSuggestion>& suggestions)
{
    // Categories are gathered in a set, so a category shared by several suggestions yields its
    // title only once.
    std::set<juce::String> present;
    for (const auto& s : suggestions)
        present.insert (s.category);
    juce::StringArray titles;
    // Walking the table rather than the suggestions gives table order and drops any category with
    // no table row, as the list itself does.
    for (const auto& row : List::sectionTable())
        if (present.count (row.key) > 0)
            titles.add (row.title);
    return titles;
}

// Returns a default-constructed String when no row of the section table has this key.
juce::String titleOf (const juce::String& key)
{
    for (const auto& row : List::sectionTable())
        if (row.key == key)
            return row.title;
    return {};
}

class SuggestionsListTest : public ::testing::Test
{
protected:
    // The list starts 1 pixel tall because rebuild and fill set its height; the 700 width is the
    // basis of the layout test's row limit.
    void SetUp() override
    {
        Theme::darkMode = false;
        state.progression = { test::chordOf ("C", "maj"), test::chordOf ("A", "min") };
        list = &window.add (std::make_unique<List>(), { 0, 0, 700, 1 });
    }

    void TearDown() override
    {
        // Theme::darkMode and the current modifier keys are globals, so they are reset here or
        // they would leak into the next test.
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    // rebuild derives the suggestions from `state`, while fill lays out exactly the suggestions it
    // is given.
    void rebuild() { list->rebuild (state, nullptr, nullptr); }

    void fill (const std::vector<ChordSuggestion>& suggestions) { list->fill (state, suggestions, nullptr, nullptr); }

    /** The displays of each section's cards, sections joined by " / ". */
    juce::String sectionsAsText() const
    {
        // The items form one flat array across all sections, so a running cursor walks it while
        // getSectionCounts gives each section's length; counts {1, 2, 1} over C F Dm G give "C / F
        // Dm / G".
        juce::StringArray sections;
        int cursor = 0;
        for (const int count : list->getSectionCounts())
        {
            juce::StringArray names;
            for (int i = 0; i < count; ++i)
                names.add (list->getItems()[cursor++]->getSuggestion().display);
            sections.add (names.joinIntoString (" "));
        }
        return sections.joinIntoString (" / ");
    }

    // Aims 10 pixels in from the card's right edge, where the chevron strip is; 17 is half of the
    // 34-pixel card height.
    void clickChevron (Item& item) { mouse.click (item, { (float) item.getWidth() - 10.0f, 17.0f }); }

    // The list's items are built over this state, so a committed card shows up in
    // state.progression.
    AppState state;
    test::TestWindow window;
    List* list = nullptr;
    test::FakeMouse mouse;
};

//== Sections ==================================================================

TEST_F (SuggestionsListTest, TheStrengthViewListsItsCategoriesInTableOrderWithTheModesLast)
{
    // Each strength band is checked against the same rule: titles in table order, one card per
    // suggestion, and modes after every other section.
    state.viewMode = "strength";
    for (const auto* band : { "strong", "medium", "distant" })
    {
        SCOPED_TRACE (band);
        state.filter = band;
        const auto suggestions = state.currentSuggestions();
        rebuild();

        const auto titles = test::headerTitles (*list);
        EXPECT_EQ (titles, tableTitlesFor (suggestions));
        EXPECT_EQ (list->getItems().size(), (int) suggestions.size());

        // Every mode section comes after every other section.
        int firstMode = titles.size();
        for (const auto& mode : MusicTheory::modes())
            if (titles.contains (mode.name))
                firstMode = juce::jmin (firstMode, titles.indexOf (mode.name));
        for (int i = firstMode; i < titles.size(); ++i)
            EXPECT_TRUE (MusicTheory::modes().end()
                         != std::find_if (MusicTheory::modes().begin(), MusicTheory::modes().end(),
                                          [&] (const auto& m) { return m.name == titles[i]; }))
                << titles[i];
    }

    // The medium band after C Am mixes diatonic, secondary, chromatic and modal sections.
    state.filter = "medium";
    rebuild();
    const auto titles = test::headerTitles (*list);
    EXPECT_LT (titles.indexOf ("Tonic"), titles.indexOf ("Dominant"));
    EXPECT_LT (titles.indexOf ("Dominant"), titles.indexOf ("Secondary Dominants"));
    EXPECT_LT (titles.indexOf ("Hybrid V7 Chords"), titles.indexOf ("Dorian"));
}

// The expected order comes from MusicTheory::orderModalSections, with each category mapped to its
// table title, and is checked in both a major and a minor key.
TEST_F (SuggestionsListTest, ModalSuggestionsAreOrderedByHowStronglyEachModeIsRepresented)
{
    state.filter = "modal";
    for (const auto& key : { keyOf ("C", "major"), keyOf ("A", "minor") })
    {
        SCOPED_TRACE (key.displayName());
        state.keyOverride = key;
        const auto suggestions = state.currentSuggestions();
        rebuild();

        juce::StringArray expected;
        for (const auto& category : MusicTheory::orderModalSections (suggestions, key))
            expected.add (titleOf (category));
        EXPECT_EQ (test::headerTitles (*list), expected);
    }

    // Without an override the modes are ordered in the key detected from the
    // whole progression, not in the key a key change leads to.
    state.keyOverride.reset();
    // Keys the change to the last chord's id so that a key change exists; the expectation then
    // uses detectKey over the whole progression.
    state.keyChanges = { { state.progression.back().id.toString(), keyOf ("E", "minor") } };
    const auto suggestions = state.currentSuggestions();
    rebuild();
    juce::StringArray expected;
    for (const auto& category : MusicTheory::orderModalSections (suggestions, MusicTheory::detectKey (state.progression)))
        expected.add (titleOf (category));
    EXPECT_EQ (test::headerTitles (*list), expected);
}

TEST_F (SuggestionsListTest, CategoriesAreGroupedInScoreOrderAndUnknownOnesAreLeftOut)
{
    // `titles` joins the header texts with "|", and `cards` uses the format of sectionsAsText.
    struct Case { const char* label; std::vector<ChordSuggestion> suggestions; const char* titles; const char* cards; };
    const auto s = [] (const char* display, const char* category, double score) {
        return test::suggestionOf ("C", "maj", display, "I", category, score);
    };
    // In the first case, Tonic comes first although C scores lowest, because sections follow the
    // table; F and Dm share one section in score order even though G comes between them.
    const Case cases[] = {
        { "a category split by others is one section",
          { s ("F", "subdominant", 0.9), s ("G", "dominant", 0.8), s ("Dm", "subdominant", 0.7), s ("C", "tonic", 0.6) },
          "Tonic|Subdominant|Dominant", "C / F Dm / G" },
        { "the two keys written with a blank",
          { s ("Fm", "modal subdominant", 0.9), s ("Bb7", "modal dominant", 0.8), s ("F", "subdominant", 0.7) },
          "Subdominant|Modal Subdominant|Modal Dominant", "F / Fm / Bb7" },
        { "a category outside the table is not shown",
          { s ("X", "mystery", 0.9), s ("G", "dominant", 0.8) }, "Dominant", "G" },
        { "modes alone follow the modal order",
          { s ("Bb", "mixolydian", 0.6), s ("Fm", "aeolian", 0.8), s ("Ab", "aeolian", 0.8) }, "Aeolian|Mixolydian",
          "Fm Ab / Bb" },
        { "a mode among other sections follows the table", { s ("Bb", "mixolydian", 0.9), s ("G", "dominant", 0.6) },
          "Dominant|Mixolydian", "G / Bb" },
        { "nothing", {}, "", "" },
    };

    // Every case fills the same list, so each fill must replace the previous case's cards and
    // headers.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        fill (c.suggestions);
        EXPECT_EQ (test::headerTitles (*list).joinIntoString ("|"), c.titles);
        EXPECT_EQ (sectionsAsText(), c.cards);
        // Exactly one header is expected per section count.
        EXPECT_EQ (list->getHeaders().size(), (int) list->getSectionCounts().size());
    }

    // No sections: the list is only its bottom margin.
    EXPECT_EQ (list->getHeight(), 8);
}

TEST_F (SuggestionsListTest, TheChordToneFilterCanEmptyTheList)
{
    // Requiring C, C# and D leaves no suggestion, so the list shrinks to its 8-pixel bottom
    // margin, the same height as an empty fill.
    state.chordToneFilter = { "C", "C#", "D" };
    rebuild();
    EXPECT_TRUE (list->getItems().isEmpty());
    EXPECT_TRUE (list->getHeaders().isEmpty());
    EXPECT_EQ (list->getHeight(), 8);
}

TEST_F (SuggestionsListTest, TheCardsAreOneTabStopWalkedByArrowsAndReturnAddsTheChord)
{
    rebuild();
    const auto& items = list->getItems();
    ASSERT_GE (items.size(), 3);
    // Collects the indices of the cards that currently take keyboard focus; a single roving tab
    // stop gives exactly one index.
    const auto stops = [&]
    {
        juce::Array<int> at;
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->getWantsKeyboardFocus())
                at.add (i);
        return at;
    };
    EXPECT_EQ (stops(), juce::Array<int> { 0 }) << "Tab enters the list at its first card, across every section";

    // Down from card 0 and right from card 1 move the stop to 2, and up from 2 moves it back to 1;
    // a true result means the key was consumed.
    EXPECT_TRUE (items[0]->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (items[1]->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (stops(), juce::Array<int> { 2 });
    EXPECT_TRUE (items[2]->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (stops(), juce::Array<int> { 1 });

    // Return commits the card's chord, as a click on it does.
    const auto before = state.progression.size();
    const auto display = items[1]->getSuggestion().display;
    EXPECT_TRUE (items[1]->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Return on card 1 appends exactly one chord to the shared progression, carrying that card's
    // display.
    ASSERT_EQ (state.progression.size(), before + 1);
    EXPECT_EQ (state.progression.back().display, display);
}

//== Layout ====================================================================

TEST_F (SuggestionsListTest, CardsFlowInRowsThatWrapAtTheListWidth)
{
    // Nine identical tonic cards fill the first section over more than one row, and one dominant
    // card forms a second section.
    std::vector<ChordSuggestion> first, second;
    for (int i = 0; i < 9; ++i)
        first.push_back (test::suggestionOf ("C", "maj", "Cmaj7", "Imaj7", "tonic", 0.9));
    second.push_back (test::suggestionOf ("G", "7", "G7", "V7", "dominant", 0.8));
    auto all = first;
    all.insert (all.end(), second.begin(), second.end());
    fill (all);

    const auto& items = list->getItems();
    // No card is narrower than 64 pixels, even if its natural width is smaller.
    const int card = juce::jmax (64, List::naturalWidthOf (*items[0]));
    // 12-pixel margins on both sides leave 676, the same width as a header.
    const int limit = 700 - 24;
    // If a card is 80 wide, (676 + 8) / 88 gives 7 cards per row, and 7 × 80 + 6 × 8 = 608 fits.
    const int perRow = (limit + 8) / (card + 8); // x + width <= limit for each card of a row

    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        // The column and row step is the card plus an 8-pixel gap; 42 is the 34-pixel card height
        // plus 8.
        EXPECT_EQ (items[i]->getX(), 12 + (i % perRow) * (card + 8));
        EXPECT_EQ (items[i]->getY(), 32 + (i / perRow) * 42);
        EXPECT_EQ (items[i]->getWidth(), card);
        EXPECT_EQ (items[i]->getHeight(), 34);
    }

    // Card 8 is the last card of the first section, so its row is that section's last row.
    const int lastRowTop = 32 + (8 / perRow) * 42;
    ASSERT_EQ (list->getHeaderTops().size(), 2u);
    EXPECT_EQ (list->getHeaderTops()[0], 0);
    EXPECT_EQ (list->getHeaderTops()[1], lastRowTop + 48);
    EXPECT_EQ (list->getHeaders()[1]->getBounds(), juce::Rectangle<int> (12, lastRowTop + 48, 676, 28));
    EXPECT_EQ (items[9]->getPosition(), juce::Point<int> (12, lastRowTop + 48 + 32));
    // The height adds the second header's offset of 32 to its cards, one 48-pixel row and the
    // 8-pixel margin; with 7 per row this gives 74 + 48 + 32 + 48 + 8 = 210.
    EXPECT_EQ (list->getHeight(), lastRowTop + 48 + 32 + 48 + 8);
}

TEST_F (SuggestionsListTest, ACardWiderThanTheRowKeepsItsWidthOnARowOfItsOwn)
{
    // At width 150 the usable row is 126, narrower than the long middle card.
    list->setSize (150, 1);
    fill ({ test::suggestionOf ("C", "maj", "C", "I", "tonic", 0.9),
            test::suggestionOf ("C", "maj", "Cmaj7(add9, #11, 13) over everything", "Imaj7", "tonic", 0.8),
            test::suggestionOf ("C", "maj", "C", "I", "tonic", 0.7) });

    const auto& items = list->getItems();
    const int wide = List::naturalWidthOf (*items[1]);
    ASSERT_GT (wide, 150);
    EXPECT_EQ (items[0]->getY(), 32);
    // The wide card keeps its natural width, is not clipped to the row, and sits alone on the
    // second row; the next card moves down 42 to y = 116.
    EXPECT_EQ (items[1]->getBounds(), juce::Rectangle<int> (12, 74, wide, 34));
    EXPECT_EQ (items[2]->getPosition(), juce::Point<int> (12, 116));
}

TEST_F (SuggestionsListTest, ACardIsAsWideAsItsTextsTheChevronAndItsWidestVariantNeed)
{
    // Text widths are rounded up, matching the whole-pixel sizes that naturalWidthOf returns.
    const auto width = [] (const juce::Font& f, const juce::String& t) { return (int) std::ceil (f.getStringWidthFloat (t)); };

    auto plain = test::suggestionOf ("F", "maj", "F", "IV");
    auto withMenu = test::suggestionOf ("F", "maj", "F", "IV");
    withMenu.variants = { { "maj7", "Fmaj7", "IVmaj7" } };
    auto sameQuality = test::suggestionOf ("F", "maj", "F", "IV");
    sameQuality.variants = { { "maj", "F(add everything at once)", "IV" } };
    auto polychord = test::suggestionOf ("G", "7", "Abm | G7", "\xe2\x99\xadii|V7", "polychord");
    polychord.upperRoot = "Ab";

    const auto name = Item::nameFont();
    const auto serif = Item::variantNumeralFont();
    // A plain card is its name plus its numeral in the serif variant face, plus 80 fixed pixels.
    const int plainWidth = width (name, "F") + width (serif, "IV") + 80;

    struct Case { const char* label; ChordSuggestion s; int expected; };
    const Case cases[] = {
        { "texts and zones", plain, plainWidth },
        { "the chevron strip", withMenu, juce::jmax (plainWidth + 22, width (name, "Fmaj7") + width (serif, "IVmaj7") + 80) },
        { "a variant of the same quality still counts", sameQuality,
          juce::jmax (plainWidth, width (name, "F(add everything at once)") + width (serif, "IV") + 80) },
        { "a polychord's numeral in the small mono face", polychord,
          width (name, "Abm | G7") + width (Theme::mono (11.0f), test::utf8 ("\xe2\x99\xadii|V7")) + 80 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A standalone Item is enough for naturalWidthOf; it needs no list or window.
        Item item (state, c.s, nullptr, nullptr, nullptr);
        EXPECT_EQ (List::naturalWidthOf (item), c.expected);
    }
}

//== Variant menus =============================================================

class SuggestionsListMenuTest : public SuggestionsListTest
{
protected:
    // Card a has two variants and card b has one, so their open menus are 3 and 2 card heights
    // tall; card c has none.
    void SetUp() override
    {
        SuggestionsListTest::SetUp();
        auto a = test::suggestionOf ("F", "min", "Fm", "iv", "aeolian", 0.7);
        a.variants = { { "min6", "Fm6", "iv6" }, { "min7", "Fm7", "iv7" } };
        auto b = test::suggestionOf ("Ab", "maj", "Ab", "\xe2\x99\xadVI", "aeolian", 0.7);
        b.variants = { { "maj7", "Abmaj7", test::utf8 ("\xe2\x99\xadVImaj7") } };
        auto c = test::suggestionOf ("G", "7", "G7", "V7", "aeolian", 0.6);
        fill ({ a, b, c });
    }

    Item& item (int i) { return *list->getItems()[i]; }
};

TEST_F (SuggestionsListMenuTest, OpeningAMenuMakesTheCardTallerAndBringsItToTheFront)
{
    clickChevron (item (0));
    EXPECT_TRUE (item (0).isMenuOpen());
    EXPECT_EQ (item (0).getHeight(), 3 * 34);
    // Being the list's last child puts the taller card in front of the cards it now overlaps.
    EXPECT_EQ (list->getChildren().getLast(), &item (0));
    // The watcher is registered only while a menu is open, and a second chevron click removes it
    // again.
    EXPECT_TRUE (list->isWatcherRegistered());

    clickChevron (item (0));
    EXPECT_FALSE (item (0).isMenuOpen());
    EXPECT_EQ (item (0).getHeight(), 34);
    EXPECT_FALSE (list->isWatcherRegistered());
}

TEST_F (SuggestionsListMenuTest, AtMostOneMenuIsOpenAndPressingAnotherCardClosesIt)
{
    clickChevron (item (0));
    clickChevron (item (1));
    EXPECT_FALSE (item (0).isMenuOpen());
    EXPECT_EQ (item (0).getHeight(), 34);
    EXPECT_TRUE (item (1).isMenuOpen());
    EXPECT_EQ (item (1).getHeight(), 2 * 34);

    // The press alone closes card b's menu, before any release; card c has no variants, so the
    // press lands on its body.
    mouse.press (item (2), { 10.0f, 17.0f });
    EXPECT_FALSE (item (1).isMenuOpen());
    EXPECT_EQ (item (1).getHeight(), 34);
    mouse.release (item (2), { 10.0f, 17.0f });
}

TEST_F (SuggestionsListMenuTest, APressOutsideTheOpenCardClosesItAndOneInsideDoesNot)
{
    clickChevron (item (0));
    // The test calls the watcher directly with synthetic events rather than dispatching them
    // through the window.
    auto& watcher = list->getOutsideClickWatcher();

    // On the open card's menu rows: the card's own business.
    watcher.mouseDown (test::FakeMouse::event (item (0), { 20.0f, 80.0f }));
    EXPECT_TRUE (item (0).isMenuOpen());
    EXPECT_TRUE (list->isWatcherRegistered());

    // Anywhere else in the window, another panel included.
    auto& elsewhere = window.add (std::make_unique<juce::Component>(), { 800, 400, 100, 100 });
    watcher.mouseDown (test::FakeMouse::event (elsewhere, { 10.0f, 10.0f }));
    EXPECT_FALSE (item (0).isMenuOpen());
    EXPECT_EQ (item (0).getHeight(), 34);
    EXPECT_FALSE (list->isWatcherRegistered());
}

TEST_F (SuggestionsListMenuTest, ARefillClosesEveryMenuAndStopsWatching)
{
    clickChevron (item (0));
    ASSERT_TRUE (list->isWatcherRegistered());
    // A rebuild must close every menu and unregister the watcher.
    rebuild();
    EXPECT_FALSE (list->isWatcherRegistered());
    for (const auto* card : list->getItems())
        EXPECT_FALSE (card->isMenuOpen());
}

} // namespace
} // namespace sorvane
