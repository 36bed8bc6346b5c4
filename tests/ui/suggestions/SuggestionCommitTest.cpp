/*
 * Checks that clicking a suggestion card's add zone puts the chord where it belongs in AppState's
 * progression. The chord can go straight in (append, insert before, polychord replace) or pass
 * through a dialog whose answers are treated here as 0 Cancel, 1 Add, 2 Replace and -1 dismissed.
 * Pivot cards can go through a commit override. Later tests ask the question, then rebuild the
 * list, delete the panel or change the document, and check that the answer still acts on the
 * progression, or is dropped once the panel is gone. The fixture's TearDown pumps messages so
 * self-deleting dialogs go, then checks that no overlay is left.
 */
#include "ui/suggestions/SuggestionsComponent.h"
#include "ui/look/Theme.h"

#include "ui/editor/EditorTestSupport.h"
#include "ui/suggestions/SuggestionsTestSupport.h"
#include "ui/support/DialogButtons.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/Keys.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using Item = SuggestionsComponent::Item;

// Each kind sends a card down a different commit path in the case table below.
enum class Kind { plain, insertBefore, tritone, polychord, pivot };

// Builds the card's suggestion for a kind; plain falls through the switch to an F major IV card.
ChordSuggestion suggestionOfKind (Kind kind)
{
    switch (kind)
    {
        case Kind::insertBefore:
        {
            auto s = test::suggestionOf ("D", "min7", "Dm7", "ii7", "related_ii7", 0.85);
            // With this flag the chord goes before the last chord, or before the replace target in
            // replace mode, instead of after it.
            s.insertBefore = true;
            return s;
        }
        case Kind::tritone:
        {
            auto s = test::suggestionOf ("Db", "7", "Db7", "SubV7", "tritone_sub", 0.85);
            // Outside replace mode the table expects a card of this type to ask Add/Replace/Cancel
            // rather than append.
            s.type = "tritone_sub";
            return s;
        }
        case Kind::polychord:
        {
            auto s = test::suggestionOf ("G", "7", "Abm | G7", "\xe2\x99\xadii|V7", "polychord", 0.85);
            s.type = "polychord";
            // The upper root and quality make the committed chord show as "Abm | G7"; the table
            // expects it to replace the last chord without asking.
            s.upperRoot = "Ab";
            s.upperQuality = "min";
            return s;
        }
        case Kind::pivot:
            return test::suggestionOf ("E", "min", "Em", "iii \xe2\x86\x92 vi", "pivot_chord", 0.8);
        case Kind::plain:
            break;
    }
    return test::suggestionOf ("F", "maj", "F", "IV");
}

/** G7 lasts two beats under the melody note B; the rest lasts three under E. */
std::vector<Chord> progressionOf (const char* names)
{
    // Turns a space-separated list into chords: "-" is a three-beat rest under E, "G7" is a
    // two-beat tied G7 under B, and any other name is a triad.
    std::vector<Chord> chords;
    for (const auto& name : test::splitNames (names))
    {
        if (name == "-")
        {
            // The rest is what the "replace mode: a rest without asking" case fills.
            auto rest = test::restOf (3.0f);
            rest.melodyNote = "E";
            chords.push_back (rest);
        }
        else if (name == "G7")
        {
            auto g7 = test::chordOf ("G", "7", "G7");
            // Non-default length, melody note and tie give the replaced-chord check at the end of
            // the table test something to compare.
            g7.duration = 2.0f;
            g7.melodyNote = "B";
            g7.tied = true;
            chords.push_back (g7);
        }
        else
        {
            // One letter means major and more than one means minor, so "C" gives C maj and "Am"
            // gives A min.
            chords.push_back (test::chordOf (name.substring (0, 1).toRawUTF8(), name.length() > 1 ? "min" : "maj",
                                             name.toRawUTF8()));
        }
    }
    return chords;
}

class SuggestionCommitTest : public ::testing::Test
{
protected:
    // Fixes the light theme so no earlier test's dark mode leaks into this one.
    void SetUp() override { Theme::darkMode = false; }

    void TearDown() override
    {
        // The window goes first so its cards are gone before the loop runs and the overlay check
        // looks.
        window.reset();
        test::runMessageLoopFor (10); // dialogs delete themselves on a later pass
        EXPECT_TRUE (liveOverlays().isEmpty());
        // Clears held modifier keys so the next test starts with none pressed.
        juce::ModifierKeys::currentModifiers = {};
    }

    // Puts an Item bound to the fixture's state into the window, one row high, with the given
    // commit override (or none).
    Item& card (ChordSuggestion s, std::function<void (const Chord&)> commitOverride = nullptr)
    {
        return window->add (std::make_unique<Item> (state, std::move (s), nullptr, nullptr, std::move (commitOverride)),
                            { 10, 10, 220, Item::kRowHeight });
    }

    // A point in the middle of the single row, away from the play zone at the left and the menu at
    // the right.
    void clickAdd (Item& item) { mouse.click (item, { 100.0f, 17.0f }); }

    AppState state;
    std::unique_ptr<test::TestWindow> window = std::make_unique<test::TestWindow>();
    test::FakeMouse mouse;
};

//==============================================================================

TEST_F (SuggestionCommitTest, EveryCommitPathPutsTheChordWhereItBelongs)
{
    // Both sentinels lie outside the answers (-1 to 2) and outside any real index, so neither can
    // be mistaken for one.
    constexpr int none = -2; // no replace index; -1 as an answer is a dismissal
    constexpr int noDialog = -3;
    struct Case
    {
        const char* label;
        const char* progression;
        int replaceIndex;
        Kind kind;
        int answer;                // the button pressed in the dialog that must appear, or noDialog
        const char* expected;      // the progression afterwards
        const char* toast;
        int replaceIndexAfter;     // none when cleared
    };
    // Example: "tritone: Replace" on "C G7" answers 2, so Db7 takes G7's place, giving "C Db7" and
    // the toast "Db7 updated". A replace index past the end (5 on two chords) still asks; Add then
    // appends, while Replace changes nothing but leaving replace mode.
    const Case cases[] = {
        { "append", "C Am", none, Kind::plain, noDialog, "C Am F", "F added", none },
        { "insert before the last chord", "C G7", none, Kind::insertBefore, noDialog, "C Dm7 G7", "Dm7 added", none },
        { "insert before a single chord", "C", none, Kind::insertBefore, noDialog, "Dm7 C", "Dm7 added", none },
        { "insert before into nothing", "", none, Kind::insertBefore, noDialog, "Dm7", "Dm7 added", none },
        { "polychord replaces the last chord", "C G7", none, Kind::polychord, noDialog, "C Abm|G7", "Abm | G7 updated", none },
        { "polychord on nothing", "", none, Kind::polychord, noDialog, "", "", none },
        { "tritone: Add", "C G7", none, Kind::tritone, 1, "C G7 Db7", "Db7 added", none },
        { "tritone: Replace", "C G7", none, Kind::tritone, 2, "C Db7", "Db7 updated", none },
        { "tritone: Cancel", "C G7", none, Kind::tritone, 0, "C G7", "", none },
        { "tritone: dismissed", "C G7", none, Kind::tritone, -1, "C G7", "", none },
        { "tritone: Replace on nothing", "", none, Kind::tritone, 2, "", "", none },
        { "pivot card appends through its override", "C G", none, Kind::pivot, noDialog, "C G Em", "Em added", none },
        { "replace mode: a rest without asking", "C - G", 1, Kind::plain, noDialog, "C F G", "F updated", none },
        { "replace mode: insert before the chosen chord", "C Am G", 2, Kind::insertBefore, noDialog, "C Am Dm7 G", "Dm7 added", none },
        { "replace mode: Add puts it after the chosen chord", "C Am G", 1, Kind::plain, 1, "C Am F G", "F added", none },
        { "replace mode: Replace", "C G7 Am", 1, Kind::plain, 2, "C F Am", "F updated", none },
        { "replace mode: Cancel keeps replace mode", "C Am G", 1, Kind::plain, 0, "C Am G", "", 1 },
        { "replace mode: dismissed keeps replace mode", "C Am G", 1, Kind::plain, -1, "C Am G", "", 1 },
        { "replace mode: a polychord asks too", "C G7 Am", 1, Kind::polychord, 2, "C Abm|G7 Am", "Abm | G7 updated", none },
        { "replace mode: a tritone card asks the replace question", "C G7 Am", 1, Kind::tritone, 1, "C G7 Db7 Am", "Db7 added", none },
        { "replace mode: a pivot card follows replace mode", "C G7 Am", 1, Kind::pivot, 2, "C Em Am", "Em updated", none },
        { "replace mode past the end: Add appends", "C Am", 5, Kind::plain, 1, "C Am F", "F added", none },
        { "replace mode past the end: Replace only ends replace mode", "C Am", 5, Kind::plain, 2, "C Am", "", none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case resets the progression, the replace index and the toast, so nothing carries
        // over from the case before.
        state.progression = progressionOf (c.progression);
        state.replaceIndex = c.replaceIndex == none ? std::optional<int>() : std::optional<int> (c.replaceIndex);
        state.pendingToast.clear();
        // Kept for the replaced-chord check below.
        const auto before = state.progression;

        int overrides = 0;
        // Only pivot cards get an override, which counts its calls and appends like a plain add.
        auto& item = card (suggestionOfKind (c.kind), c.kind == Kind::pivot ? std::function<void (const Chord&)> (
                                                                                  [this, &overrides] (const Chord& chord) {
                                                                                      ++overrides;
                                                                                      state.addChord (chord);
                                                                                  })
                                                                            : nullptr);
        clickAdd (item);

        auto* dialog = test::newestDialog();
        if (c.answer == noDialog)
        {
            // A path that should not ask must leave no dialog behind.
            EXPECT_EQ (dialog, nullptr);
        }
        else
        {
            ASSERT_NE (dialog, nullptr);
            // Answers as if that button were pressed, or closes the dialog when the answer is -1.
            dialog->dismiss (c.answer);
        }

        // Names without blanks, so that "Abm | G7" is one entry.
        auto names = test::namesOf (state.progression);
        for (auto& name : names)
            name = name.removeCharacters (" ");
        EXPECT_EQ (names, test::splitNames (c.expected));
        EXPECT_EQ (state.pendingToast, c.toast);
        // A cleared replace index reads as none, so it compares with replaceIndexAfter.
        EXPECT_EQ (state.replaceIndex.value_or (none), c.replaceIndexAfter);
        if (c.kind == Kind::pivot)
        {
            // The override runs once outside replace mode; in replace mode the commit takes the
            // replace path and the override is never called.
            EXPECT_EQ (overrides, c.replaceIndex == none ? 1 : 0);
        }

        // A replaced chord keeps its place in time: id, tie, length and melody note.
        for (size_t i = 0; i < before.size() && i < state.progression.size(); ++i)
        {
            const auto& was = before[i];
            const auto& now = state.progression[i];
            // Only slots whose id stayed the same but whose name changed were replaced; new or
            // shifted chords and untouched chords are skipped. Example: "C G7 Am" replacing index
            // 1 with F keeps G7's id, so F must still be two beats, tied, under B.
            if (was.id != now.id || was.display == now.display)
                continue;
            SCOPED_TRACE ("replaced " + was.display);
            EXPECT_EQ (now.duration, was.duration);
            EXPECT_EQ (now.melodyNote, was.melodyNote);
            EXPECT_EQ (now.tied, was.tied);
        }

        // Takes the card out before the next case and pumps messages so the dialog it asked
        // through can finish going away.
        window->removeChildComponent (&item);
        delete &item;
        test::runMessageLoopFor (5);
    }
}

// The card's numeral has two parts; the chord committed after a key change must carry only the new
// key's "vi".
TEST_F (SuggestionCommitTest, APivotChordKeepsItsNumeralInTheNewKey)
{
    state.progression = progressionOf ("C G");
    auto& item = card (suggestionOfKind (Kind::pivot), [this] (const Chord& chord) { state.addChord (chord); });
    clickAdd (item);
    ASSERT_EQ (state.progression.size(), 3u);
    EXPECT_EQ (state.progression.back().numeral, "vi");
}

// A card with variants opens a menu, and choosing a variant row commits that variant (Fm7 here)
// instead of the card's own chord.
TEST_F (SuggestionCommitTest, AVariantRowCommitsTheVariant)
{
    state.progression = progressionOf ("C Am");
    auto s = test::suggestionOf ("F", "min", "Fm", "iv", "aeolian", 0.7);
    s.variants = { { "min6", "Fm6", "iv6" }, { "min7", "Fm7", "iv7" } };
    auto& item = card (s);
    // The right end of the row opens the variant menu.
    mouse.click (item, { 210.0f, 17.0f });
    // The card grows to three rows so that the menu rows fall inside its bounds and a click can
    // reach them.
    item.setSize (220, 3 * Item::kRowHeight);
    mouse.click (item, { 100.0f, 80.0f });

    ASSERT_EQ (state.progression.size(), 3u);
    EXPECT_EQ (state.progression.back().quality, "min7");
    EXPECT_EQ (state.progression.back().numeral, "iv7");
    EXPECT_FALSE (item.isMenuOpen());
}

// Deleting the panel while its question is open must drop the later answer instead of acting on
// it.
TEST_F (SuggestionCommitTest, AnAnswerArrivingAfterThePanelIsGoneIsDropped)
{
    state.progression = progressionOf ("C G7");
    // The tritone filter makes the first card a tritone substitution, which asks before
    // committing.
    state.filter = "tritone";
    auto panel = std::make_unique<SuggestionsComponent> (state, nullptr, nullptr);
    panel->setBounds (0, 0, 1072, 360);
    window->addAndMakeVisible (*panel);
    // Lets the panel take in the state before its list is read.
    state.dispatchPendingMessages();
    panel->applyTheme();

    const auto& items = panel->getList().getItems();
    ASSERT_FALSE (items.isEmpty());
    ASSERT_EQ (items[0]->getSuggestion().category, "tritone_sub");
    mouse.click (*items[0], { 40.0f, 17.0f }); // just right of the play zone
    auto* dialog = test::newestDialog();
    ASSERT_NE (dialog, nullptr);

    // The panel and its cards are gone before the Add answer arrives, so the progression must stay
    // "C G7".
    panel.reset();
    dialog->dismiss (1);
    EXPECT_EQ (test::namesOf (state.progression).joinIntoString (" "), "C G7");
}

// In replace mode the first card asks; applyTheme then rebuilds every card, and the Replace answer
// must still replace index 1, end replace mode and post "<new chord> updated".
TEST_F (SuggestionCommitTest, TheAnswerStillCountsAfterTheListWasRebuilt)
{
    state.progression = progressionOf ("C G7 Am");
    state.replaceIndex = 1;
    auto panel = std::make_unique<SuggestionsComponent> (state, nullptr, nullptr);
    panel->setBounds (0, 0, 1072, 360);
    window->addAndMakeVisible (*panel);

    mouse.click (*panel->getList().getItems()[0], { 40.0f, 17.0f });
    auto* dialog = test::newestDialog();
    ASSERT_NE (dialog, nullptr);

    panel->applyTheme(); // every card is new
    dialog->dismiss (2);
    EXPECT_EQ (state.progression.size(), 3u);
    EXPECT_FALSE (state.replaceIndex.has_value());
    EXPECT_EQ (state.pendingToast, state.progression[1].display + " updated");
    // Removed from the window before the unique_ptr destroys the panel at the end of the scope.
    window->removeChildComponent (panel.get());
}

// Each case takes the first card that is not an insert-before card, and in tritone cases it must
// also be a tritone substitution. After the question opens, the case rebuilds the list, which must
// delete that card. The answer must still act on the progression, and every case leaves replace
// mode.
TEST_F (SuggestionCommitTest, AnAnswerActsOnTheDocumentWhateverBecameOfTheCard)
{
    // The list on its own, without the panel around it: nothing but the
    // document is left for the answer to rely on once the list refills.
    struct Case
    {
        const char* label;
        const char* progression;
        int replaceIndex; // -1: outside replace mode, so the tritone card asks
        int answer;
        const char* expected; // "+" is the committed chord
    };
    const Case cases[] = {
        { "tritone: Add", "C G7", -1, 1, "C G7 +" },
        { "tritone: Replace", "C G7", -1, 2, "C +" },
        { "replace mode: Add", "C G7 Am", 1, 1, "C G7 + Am" },
        { "replace mode: Replace", "C G7 Am", 1, 2, "C + Am" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.progression = progressionOf (c.progression);
        state.replaceIndex = c.replaceIndex < 0 ? std::optional<int>() : std::optional<int> (c.replaceIndex);
        // Outside replace mode only the tritone filter offers a card that asks; in replace mode
        // any diatonic card asks.
        state.filter = c.replaceIndex < 0 ? "tritone" : "diatonic";

        auto& list = window->add (std::make_unique<SuggestionsComponent::List>(), { 0, 0, 1000, 400 });
        list.rebuild (state, nullptr, nullptr);
        Item* card = nullptr;
        for (auto* item : list.getItems())
            if (card == nullptr && ! item->getSuggestion().insertBefore
                && (c.replaceIndex >= 0 || item->getSuggestion().category == "tritone_sub"))
                card = item;
        ASSERT_NE (card, nullptr);
        const auto committed = card->getSuggestion().display;
        mouse.click (*card, { 40.0f, 17.0f }); // just right of the play zone
        auto* dialog = test::newestDialog();
        ASSERT_NE (dialog, nullptr);

        const juce::Component::SafePointer<juce::Component> asked (card);
        list.rebuild (state, nullptr, nullptr);
        // The card that asked must be gone, so the answer can rely on nothing but the document.
        ASSERT_EQ (asked, nullptr);

        dialog->dismiss (c.answer);
        auto expected = test::splitNames (c.expected);
        // Swaps "+" for the committed chord's display so one table fits whatever chord the card
        // held.
        for (auto& name : expected)
            if (name == "+")
                name = committed;
        EXPECT_EQ (test::namesOf (state.progression).joinIntoString (" "), expected.joinIntoString (" "));
        EXPECT_FALSE (state.replaceIndex.has_value());

        window->removeChildComponent (&list);
        delete &list;
        test::runMessageLoopFor (5);
    }
}

//== In the window ==============================================================

/** A question asked in the real editor, the document changed while it waits
    (so the panel rebuilds its list and deletes the card that asked), then
    answered: the answer still does what it says. */
class SuggestionAnswerInEditorTest : public test::EditorTest
{
protected:
    // Returns the first card in the editor's suggestion list with that category, or nullptr if
    // none has it.
    SuggestionsComponent::Item* cardOf (SorvaneAudioProcessorEditor& e, const juce::String& category)
    {
        for (auto* card : e.suggestionsPanel.getList().getItems())
            if (card->getSuggestion().category == category)
                return card;
        return nullptr;
    }

    test::FakeMouse mouse;
};

// Each case opens a fresh processor and editor and asks through a card. It then changes the
// filter, the key or the progression so the panel rebuilds its list, and answers with a real mouse
// click on the dialog button. In "a chord added: Add" the tritone chord lands after the newly
// added Em, at the end of the progression as it stands when the answer comes.
TEST_F (SuggestionAnswerInEditorTest, anAnswerGivenAfterTheListWasRebuiltActsOnTheDocument)
{
    enum class Change { filter, chordAdded, key };
    struct Case
    {
        const char* label;
        const char* progression;
        int replaceIndex;     // -1: outside replace mode (the tritone question)
        Change change;        // what changes the document while the question waits
        int answer;
        const char* expected; // the progression afterwards, "+" being the committed chord
        bool replaceModeAfter;
    };
    const Case cases[] = {
        { "tritone, filter changed: Add", "C G7", -1, Change::filter, 1, "C G7 +", false },
        { "tritone, key changed: Replace", "C G7", -1, Change::key, 2, "C +", false },
        { "tritone, a chord added: Add", "C G7", -1, Change::chordAdded, 1, "C G7 Em +", false },
        { "tritone, filter changed: Cancel", "C G7", -1, Change::filter, 0, "C G7", false },
        { "replace mode, filter changed: Replace", "C G7 Am", 1, Change::filter, 2, "C + Am", false },
        { "replace mode, key changed: Add", "C G7 Am", 1, Change::key, 1, "C G7 + Am", false },
        { "replace mode, filter changed: Cancel", "C G7 Am", 1, Change::filter, 0, "C G7 Am", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor();
        auto& state = processor->state;
        state.progression = progressionOf (c.progression);
        state.filter = c.replaceIndex < 0 ? "tritone" : "diatonic";
        state.replaceIndex = c.replaceIndex < 0 ? std::optional<int>() : std::optional<int> (c.replaceIndex);
        auto& e = openEditor();
        e.suggestionsPanel.setSize (1000, 400);

        // Outside replace mode the tritone card asks; in it any card does, so
        // take one that builds F.
        SuggestionsComponent::Item* card = nullptr;
        if (c.replaceIndex < 0)
        {
            card = cardOf (e, "tritone_sub");
        }
        else
        {
            // No break, so the last card showing F is taken.
            for (auto* item : e.suggestionsPanel.getList().getItems())
                if (item->getSuggestion().display == "F")
                    card = item;
        }
        ASSERT_NE (card, nullptr);
        const auto committed = card->getSuggestion().display;
        mouse.click (*card, { 40.0f, 17.0f }); // just right of the play zone
        ASSERT_NE (test::newestDialog(), nullptr);

        const juce::Component::SafePointer<juce::Component> asked (card);
        switch (c.change)
        {
            // Switching to another category forces a rebuild without touching the progression.
            case Change::filter:     state.setFilter (c.replaceIndex < 0 ? "diatonic" : "secondary"); break;
            case Change::key:        state.setKeyOverride (test::keyOf ("G", "major")); break;
            case Change::chordAdded: state.addChord (test::chordOf ("E", "min", "Em")); break;
        }
        deliver();
        // The check only means something if the asking card really was deleted.
        ASSERT_EQ (asked, nullptr) << "the list was not rebuilt";

        // A real click on the button, not a direct dismiss, so the dialog's own button handling is
        // part of the test.
        test::clickNewestDialogButton (mouse, c.answer);
        deliver();

        auto expected = test::splitNames (c.expected);
        for (auto& name : expected)
            if (name == "+")
                name = committed;
        EXPECT_EQ (test::namesOf (state.progression).joinIntoString (" "), expected.joinIntoString (" "));
        EXPECT_EQ (state.replaceIndex.has_value(), c.replaceModeAfter);
        // Each case closes its editor so the next one starts clean.
        closeEditor();
    }
}

} // namespace
} // namespace sorvane
