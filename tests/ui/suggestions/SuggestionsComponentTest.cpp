/*
 * Checks the suggestions panel as the user sees it. It covers the header texts and their layout,
 * the tab rows, list and legend placement, and which category tabs are shown. It also covers the
 * fallback to diatonic when a selected tab is withdrawn, the switch between the type and strength
 * views, pivot chords after a key change, and which state changes rebuild the list. The fixture
 * puts one panel of fixed size into a TestWindow. show() swaps in a progression and replace index,
 * sends a change message and then delivers it, so every check sees the panel after its refresh.
 */
#include "ui/suggestions/SuggestionsComponent.h"
#include "ui/look/Theme.h"

#include "core/midi/ImportComputations.h"
#include "ui/suggestions/SuggestionsTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/Keys.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

using Item = SuggestionsComponent::Item;

// Every layout figure below is derived from this size, for example the viewport width 1072 - 56 =
// 1016.
constexpr int kWidth = 1072;
constexpr int kHeight = 360;

using test::keyOf;

/** "C Am G7 - ?": chords by name ("-" a rest, "?" a placeholder under a
    melody), each labelled in C major as the picker would. */
std::vector<Chord> progressionOf (const char* names)
{
    // "-" is a four-beat rest, "?" a rest marked as a placeholder, a name ending in 7 a dominant
    // seventh ("G7" is G with quality 7), one ending in m a minor chord, and anything else major.
    std::vector<Chord> chords;
    for (const auto& name : test::splitNames (names))
    {
        if (name == "-")
            chords.push_back (test::restOf (4.0f));
        else if (name == "?")
        {
            chords.push_back (test::restOf (4.0f));
            chords.back().type = kPlaceholderType;
        }
        else if (name.endsWith ("7"))
            chords.push_back (test::chordOf (name.dropLastCharacters (1).toRawUTF8(), "7", name.toRawUTF8()));
        else if (name.endsWith ("m"))
            chords.push_back (test::chordOf (name.dropLastCharacters (1).toRawUTF8(), "min", name.toRawUTF8()));
        else
            chords.push_back (test::chordOf (name.toRawUTF8(), "maj", name.toRawUTF8()));
    }
    return chords;
}

class SuggestionsComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Theme::darkMode = false;
        // The panel is owned by the window; the pointer is only for reading it back.
        panel = &window.add (std::make_unique<SuggestionsComponent> (state, nullptr, nullptr), { 0, 0, kWidth, kHeight });
        deliver();
    }

    void TearDown() override
    {
        test::runMessageLoopFor (5);
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    /** Delivers the change messages posted so far (and those they post). */
    void deliver()
    {
        // Three passes, because handling one change message can post another.
        for (int i = 0; i < 3; ++i)
            state.dispatchPendingMessages();
    }

    void show (const char* names, std::optional<int> replaceIndex = {})
    {
        state.progression = progressionOf (names);
        // An empty optional leaves replace mode.
        state.replaceIndex = replaceIndex;
        state.sendChangeMessage();
        deliver();
    }

    void keyChangeAfter (int index, const KeyInfo& key)
    {
        // Ties the key change to the chord's id, so index must name an existing chord.
        state.keyChanges.push_back ({ state.progression[(size_t) index].id.toString(), key });
        state.sendChangeMessage();
        deliver();
    }

    void click (juce::Component& c) { mouse.click (c, c.getLocalBounds().getCentre().toFloat()); }

    juce::StringArray headerTexts() const
    {
        // Subtitle, chord and suffix, in the order they sit after the title.
        return { panel->getSubtitleLabel().getText(), panel->getChordLabel().getText(), panel->getSuffixLabel().getText() };
    }

    juce::StringArray visibleTypeTabs()
    {
        juce::StringArray visible;
        // The result keeps this fixed order, so it can be compared with an expected list.
        for (const auto* id : { "diatonic", "secondary", "modal", "chromatic", "tritone", "deceptive", "polychord", "pivot" })
            if (panel->getTypeTabs().isSegmentVisible (id))
                visible.add (id);
        return visible;
    }

    AppState state;
    test::TestWindow window;
    SuggestionsComponent* panel = nullptr;
    test::FakeMouse mouse;
};

//== Header ====================================================================

TEST_F (SuggestionsComponentTest, TheHeaderNamesWhatTheSuggestionsFollow)
{
    struct Case { const char* label; const char* progression; std::optional<int> replaceIndex; juce::StringArray texts; };
    // Example: "C Am G" replacing index 2 shows "from ", "Am", " (replacing G)", naming the chord
    // before the target and the target. Replacing index 0, which has nothing before it, shows
    // "replacing ", "", "C".
    const Case cases[] = {
        { "nothing yet", "", {}, { "add a chord to get started", "", "" } },
        { "after the last chord", "C Am G", {}, { "from ", "", "G" } },
        { "replacing the first chord", "C Am G", 0, { "replacing ", "", "C" } },
        { "replacing a later chord", "C Am G", 2, { "from ", "Am", " (replacing G)" } },
        { "replacing a rest", "C - G", 1, { "from ", "C", " (replacing rest)" } },
        { "replacing the first chord, a rest", "- C", 0, { "replacing ", "", "rest" } },
        { "a replace index past the end counts as none", "C Am", 2, { "from ", "", "Am" } },
        // Rests and placeholders are passed over, as the suggestions pass them over.
        { "after placeholders", "C Am ? ?", {}, { "from ", "", "Am" } },
        { "after a rest", "C G -", {}, { "from ", "", "G" } },
        { "only placeholders", "? ? ?", {}, { "add a chord to get started", "", "" } },
        { "replacing a placeholder after placeholders", "F ? ? ?", 2, { "from ", "F", " (replacing placeholder)" } },
        { "replacing the first placeholder", "? ? C", 0, { "replacing ", "", "placeholder" } },
        { "replacing after nothing but placeholders", "? ? C", 1, { "replacing ", "", "placeholder" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        show (c.progression, c.replaceIndex);
        EXPECT_EQ (headerTexts(), c.texts);
    }
    EXPECT_EQ (panel->getTitleLabel().getText(), "What could come next");
}

TEST_F (SuggestionsComponentTest, TheHeaderRowLaysItsPartsOutFromBothEnds)
{
    show ("C Am G", 2);
    // Text width rounded up, as the layout sizes its labels.
    const auto width = [] (const juce::Label& l) { return (int) std::ceil (l.getFont().getStringWidthFloat (l.getText())); };

    const auto& title = panel->getTitleLabel();
    // The title sits 28 in from the left, 14 wider than its text.
    EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (28, 20, width (title) + 14, 36));

    int x = title.getRight();
    // The three labels follow the title left to right, each 6 wider than its text, so each starts
    // where the one before ends.
    for (const auto* label : { &panel->getSubtitleLabel(), &panel->getChordLabel(), &panel->getSuffixLabel() })
    {
        SCOPED_TRACE (label->getText());
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (x, 28, width (*label) + 6, 28));
        x = label->getRight();
    }
    EXPECT_EQ (panel->getChordTonesButton().getBounds(), juce::Rectangle<int> (x + 10, 27, 112, 22));
    // The view switch is anchored 28 from the right edge, 156 wide.
    EXPECT_EQ (panel->getGroupTabs().getBounds(), juce::Rectangle<int> (kWidth - 28 - 156, 23, 156, 30));

    // An empty text takes no room.
    show ("C Am G");
    EXPECT_TRUE (panel->getChordLabel().getBounds().isEmpty());
    EXPECT_EQ (panel->getSuffixLabel().getX(), panel->getSubtitleLabel().getRight());

    // A long name is cut where the view switch's gap begins.
    state.progression.back().display = juce::String::repeatedString ("Gmaj13", 80);
    state.sendChangeMessage();
    deliver();
    EXPECT_EQ (panel->getSuffixLabel().getRight(), kWidth - 28 - 156 - 12);
}

TEST_F (SuggestionsComponentTest, TheTabRowsTheListAndTheLegendSitBelowTheHeader)
{
    EXPECT_EQ (panel->getTypeTabs().getBounds(), juce::Rectangle<int> (28, 68, 620, 32));
    EXPECT_EQ (panel->getStrengthTabs().getBounds(), juce::Rectangle<int> (28, 68, 300, 32));
    // 24 + 36 + 12 + 32 + 12 = 116 is taken above the list, so the viewport is 360 - 116 = 244
    // high, starting at y 112.
    EXPECT_EQ (panel->getViewport().getBounds(), juce::Rectangle<int> (28, 112, kWidth - 56, kHeight - 24 - 36 - 12 - 32 - 12));
    EXPECT_EQ (panel->getList().getWidth(), kWidth - 56);
    // The legend is 220 wide and right-aligned in the content width, at x 28 + 1016 - 220 = 824,
    // on the tab row.
    EXPECT_EQ (panel->getLegendArea(), juce::Rectangle<int> (28 + kWidth - 56 - 220, 68, 220, 32));
}

//== Tabs ======================================================================

TEST_F (SuggestionsComponentTest, ConditionalTabsFollowTheChordBeingWrittenAndAWithdrawnOneFallsBackToDiatonic)
{
    // The first four tabs always show; tritone, deceptive and polychord appear only after the
    // right chord, and pivot needs a key change, which no case here has.
    const juce::StringArray always { "diatonic", "secondary", "modal", "chromatic" };
    struct Case { const char* label; const char* progression; std::optional<int> replaceIndex; juce::StringArray extra; };
    const Case cases[] = {
        { "nothing yet", "", {}, {} },
        { "after a tonic chord", "C Am", {}, {} },
        { "after the dominant seventh", "C G7", {}, { "tritone", "deceptive", "polychord" } },
        { "after IV, which polychords stack on", "C F", {}, { "polychord" } },
        { "replacing the dominant: tritone and polychord include it, deceptive does not",
          "C G7 Am", 1, { "tritone", "polychord" } },
        { "replacing the chord after it: deceptive follows the dominant, rests left out",
          "C G7 - Am", 3, { "deceptive" } },
    };

    // Each conditional tab is selected in turn; if the case does not show it, the filter must fall
    // back to diatonic.
    for (const auto& c : cases)
        for (const auto* selected : { "tritone", "deceptive", "polychord", "pivot" })
        {
            SCOPED_TRACE (juce::String (c.label) + ", " + selected);
            state.filter = selected;
            show (c.progression, c.replaceIndex);

            auto expected = always;
            expected.addArray (c.extra);
            EXPECT_EQ (visibleTypeTabs(), expected);
            EXPECT_EQ (state.filter, c.extra.contains (selected) ? juce::String (selected) : juce::String ("diatonic"));
            EXPECT_TRUE (panel->getTypeTabs().isSelected (state.filter));
        }
}

// Appending C after G7 withdraws the selected tritone tab; the fallback and the refresh together
// must rebuild the list once, not twice.
TEST_F (SuggestionsComponentTest, AFallbackRebuildsTheListOnce)
{
    show ("C G7");
    state.setFilter ("tritone");
    deliver();
    ASSERT_EQ (state.filter, "tritone");

    const int before = panel->getRebuildCount();
    state.progression.push_back (test::chordOf ("C", "maj", "C"));
    state.sendChangeMessage();
    deliver();
    EXPECT_EQ (state.filter, "diatonic");
    EXPECT_EQ (panel->getRebuildCount(), before + 1);
}

// The type row is 620 wide with 2 pixels inset on each side, so 616 inner pixels give 154 per
// segment for four and 77 for eight, each 28 high.
TEST_F (SuggestionsComponentTest, TabSegmentsShareTheRowWidth)
{
    struct Case { const char* label; const char* progression; bool pivot; int visible; int width; };
    const Case cases[] = {
        { "four categories", "C Am", false, 4, 154 },
        { "all eight", "C G7", true, 8, 77 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.keyChanges.clear();
        show (c.progression);
        if (c.pivot) // into C minor, where G7 is still the dominant
            keyChangeAfter ((int) state.progression.size() - 1, keyOf ("C", "minor"));

        ASSERT_EQ (visibleTypeTabs().size(), c.visible);
        int x = 2;
        for (const auto& id : visibleTypeTabs())
        {
            SCOPED_TRACE (id);
            const auto* segment = panel->getTypeTabs().getSegment (id);
            EXPECT_EQ (segment->getBounds(), juce::Rectangle<int> (x, 2, c.width, 28));
            x += c.width;
        }
    }

    // The view switch: 152 inner pixels for two segments.
    EXPECT_EQ (panel->getGroupTabs().getSegment ("strength")->getBounds(), juce::Rectangle<int> (78, 2, 76, 26));
}

TEST_F (SuggestionsComponentTest, ASegmentClickSelectsItsCategory)
{
    click (*panel->getTypeTabs().getSegment ("modal"));
    // The tab shows the selection itself, before the state's change message comes back.
    EXPECT_TRUE (panel->getTypeTabs().isSelected ("modal")); // at once, before the refresh
    EXPECT_FALSE (panel->getTypeTabs().isSelected ("diatonic"));
    deliver();
    EXPECT_EQ (state.filter, "modal");

    // A release off the segment is no click.
    auto& segment = *panel->getTypeTabs().getSegment ("chromatic");
    mouse.press (segment, { 5.0f, 5.0f });
    // The press is on the segment but the release lands outside it, so the filter must stay on
    // modal.
    mouse.release (segment, { -5.0f, 5.0f });
    deliver();
    EXPECT_EQ (state.filter, "modal");
}

//== Views =====================================================================

TEST_F (SuggestionsComponentTest, TheViewSwitchChoosesTheTabsAndTheFirstBandOrCategory)
{
    // Switching to the strength view selects the first band, hides the category tabs and the
    // legend.
    click (*panel->getGroupTabs().getSegment ("strength"));
    deliver();
    EXPECT_EQ (state.viewMode, "strength");
    EXPECT_EQ (state.filter, "strong");
    EXPECT_TRUE (panel->getStrengthTabs().isVisible());
    EXPECT_FALSE (panel->getTypeTabs().isVisible());
    EXPECT_TRUE (panel->getStrengthTabs().isSelected ("strong"));
    EXPECT_TRUE (panel->getGroupTabs().isSelected ("strength"));
    EXPECT_TRUE (panel->getLegendArea().isEmpty());

    // Every card of the strong band is strong.
    ASSERT_FALSE (panel->getList().getItems().isEmpty());
    for (const auto* item : panel->getList().getItems())
        EXPECT_GT (item->getSuggestion().score, 0.75);

    // The view already shown: nothing changes, nothing is rebuilt.
    click (*panel->getStrengthTabs().getSegment ("medium"));
    deliver();
    const int rebuilds = panel->getRebuildCount();
    // Clicking the view already shown keeps the chosen band (medium) and rebuilds nothing.
    click (*panel->getGroupTabs().getSegment ("strength"));
    deliver();
    EXPECT_EQ (state.filter, "medium");
    EXPECT_EQ (panel->getRebuildCount(), rebuilds);

    click (*panel->getGroupTabs().getSegment ("type"));
    deliver();
    EXPECT_EQ (state.viewMode, "type");
    // Going back to the type view resets the filter to the first category, not to what it was
    // before.
    EXPECT_EQ (state.filter, "diatonic");
    EXPECT_TRUE (panel->getTypeTabs().isVisible());
    EXPECT_FALSE (panel->getStrengthTabs().isVisible());
    EXPECT_FALSE (panel->getLegendArea().isEmpty());
}

TEST_F (SuggestionsComponentTest, AKeyChangeAfterTheLastChordOffersPivotChords)
{
    show ("C Am F");
    keyChangeAfter (2, keyOf ("G", "major"));
    EXPECT_TRUE (panel->getTypeTabs().isSegmentVisible ("pivot"));

    state.setFilter ("pivot");
    // A chord-tone filter that no pivot chord meets must not empty the pivot list.
    state.chordToneFilter = { "C#" }; // no pivot into G holds C#; the pivot view ignores the filter
    deliver();
    EXPECT_EQ (headerTexts(), (juce::StringArray { test::utf8 ("C major \xe2\x86\x92 G major"), "", "" }));

    juce::StringArray titles;
    size_t cards = 0;
    // The list must show the same category titles in the same order, with as many cards as the
    // categories hold between them.
    for (const auto& category : MusicTheory::pivotCategories (keyOf ("C", "major"), keyOf ("G", "major")))
    {
        titles.add (category.title);
        cards += category.items.size();
    }
    EXPECT_EQ (test::headerTitles (panel->getList()), titles);
    EXPECT_EQ ((size_t) panel->getList().getItems().size(), cards);

    // A pivot card appends its chord with the new key's numeral.
    auto& first = *panel->getList().getItems()[0];
    // The pivot card commits at once and appends.
    mouse.click (first, { 40.0f, 17.0f });
    ASSERT_EQ (state.progression.size(), 4u);
    EXPECT_EQ (state.progression.back().display, first.getSuggestion().display);
    EXPECT_EQ (state.pendingToast, first.getSuggestion().display + " added");

    // The key change no longer follows the last chord.
    deliver();
    EXPECT_FALSE (panel->getTypeTabs().isSegmentVisible ("pivot"));
    EXPECT_EQ (state.filter, "diatonic");
    EXPECT_EQ (headerTexts()[0], "from ");
}

TEST_F (SuggestionsComponentTest, PivotsStartFromTheKeyInForceAtTheLastChord)
{
    struct Case { const char* label; const char* progression; std::optional<KeyInfo> override; int changeAfter; const char* subtitle; };
    // The starting key is the override if there is one, otherwise the detected key, otherwise a
    // key change earlier in the progression. A key change that is not after the last chord offers
    // no pivots, and the subtitle stays "from ".
    const Case cases[] = {
        { "one chord with a key override", "Am", keyOf ("F", "major"), 0, "F major \xe2\x86\x92 G major" },
        { "one chord, detected key", "Am", {}, 0, "A minor \xe2\x86\x92 G major" },
        { "after an earlier key change", "C F D", {}, 2, "D major \xe2\x86\x92 G major" },
        { "a key change inside the progression offers none", "C Am F", {}, 1, "from " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.keyChanges.clear();
        state.keyOverride = c.override;
        show (c.progression);
        if (juce::String (c.label).startsWith ("after an earlier"))
            keyChangeAfter (1, keyOf ("D", "major"));
        keyChangeAfter (c.changeAfter, keyOf ("G", "major"));
        state.setFilter ("pivot");
        deliver();
        EXPECT_EQ (headerTexts()[0], test::utf8 (c.subtitle));
    }
}

//== Refreshing ================================================================

TEST_F (SuggestionsComponentTest, ChangesThatLeaveTheShownInputsAloneRebuildNothing)
{
    show ("C Am");
    // The card is looked up again on every use, since a rebuild would replace it and leave a stale
    // pointer.
    const auto card = [this]() -> Item* {
        for (auto* item : panel->getList().getItems())
            if (! item->menuRows().empty())
                return item;
        return nullptr;
    };
    // The modal filter is set before a card with menu rows is looked for.
    state.setFilter ("modal");
    deliver();
    ASSERT_NE (card(), nullptr);
    // 10 pixels in from the right edge opens the card's menu, which a rebuild would close.
    mouse.click (*card(), { (float) card()->getWidth() - 10.0f, 17.0f });
    ASSERT_TRUE (card()->isMenuOpen());
    const int rebuilds = panel->getRebuildCount();

    struct Case { const char* label; std::function<void()> change; };
    const Case cases[] = {
        { "held notes", [this] { state.setHeldPitchClasses ({ 0, 4, 7 }); } },
        { "a toast", [this] { state.pendingToast = "Saved"; } },
        { "voicings written by voice leading", [this] { state.progression[0].voicing = { 48, 52, 55 }; } },
        { "a chord's length and melody note", [this] { state.progression[1].duration = 2.0f; state.progression[1].melodyNote = "E"; } },
        { "playback", [this] { state.playingIndex = 1; } },
        { "options", [this] { state.voiceLeading = true; state.chordVelocity = 90; } },
    };
    // None of these touch what the panel shows, so the rebuild count stays put and the open menu
    // survives.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.change();
        state.sendChangeMessage();
        deliver();
        EXPECT_EQ (panel->getRebuildCount(), rebuilds);
        ASSERT_NE (card(), nullptr);
        EXPECT_TRUE (card()->isMenuOpen());
    }

    // What the panel shows does rebuild it.
    const Case shown[] = {
        { "a chord's quality", [this] { state.progression[1].quality = "7"; } },
        { "a key override", [this] { state.setKeyOverride (keyOf ("A", "minor")); } },
        { "the chord-tone filter", [this] { state.chordToneFilter = { "C" }; } },
        { "the replace index", [this] { state.setReplaceIndex (0); } },
        { "the theme", [] { Theme::darkMode = true; } },
    };
    // Each of these changes something the panel shows and must cost exactly one rebuild.
    for (const auto& c : shown)
    {
        SCOPED_TRACE (c.label);
        const int before = panel->getRebuildCount();
        c.change();
        state.sendChangeMessage();
        deliver();
        EXPECT_EQ (panel->getRebuildCount(), before + 1);
    }
}

// applyTheme alone must rebuild once and recolour the title, the subtitle and the list headers.
TEST_F (SuggestionsComponentTest, ApplyThemeRebuildsInTheNewTheme)
{
    const int before = panel->getRebuildCount();
    Theme::darkMode = true;
    panel->applyTheme();
    EXPECT_EQ (panel->getRebuildCount(), before + 1);
    EXPECT_EQ (panel->getTitleLabel().findColour (juce::Label::textColourId), Theme::textPrimary.get());
    EXPECT_EQ (panel->getSubtitleLabel().findColour (juce::Label::textColourId), Theme::textMuted.get());
    ASSERT_FALSE (panel->getList().getHeaders().isEmpty());
    EXPECT_EQ (panel->getList().getHeaders()[0]->findColour (juce::Label::textColourId), Theme::textPrimary.get());
}

TEST_F (SuggestionsComponentTest, ThePanelPaintsItsBackgroundRuleAndLegend)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        panel->applyTheme();
        const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), false, 1.0f);
        // Row 0 is the top rule in the border colour; row 5 is the panel background.
        EXPECT_EQ (image.getPixelAt (500, 0), Theme::border.get());
        EXPECT_EQ (image.getPixelAt (500, 5), Theme::panelBackground.get());

        // The "Classic" dot: the strong band's colour.
        const auto legend = panel->getLegendArea();
        const auto font = Theme::sans (12.0f);
        // The legend entries are laid out leftward from its right edge; stepping back past
        // "Explore" and "Color" with the test's gaps lands on the "Classic" dot.
        int dotX = legend.getRight() - (int) std::ceil (font.getStringWidthFloat ("Explore")) - 13;
        dotX -= (int) std::ceil (font.getStringWidthFloat ("Color")) + 25;
        dotX -= (int) std::ceil (font.getStringWidthFloat ("Classic")) + 25;
        // The dot takes the accent that a score of 0.9 gets, the strong band's colour.
        EXPECT_EQ (image.getPixelAt (dotX + 4, legend.getCentreY()), Item::bandColoursFor (0.9).accent);
    }
}

} // namespace
} // namespace sorvane
