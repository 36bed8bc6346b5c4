/*
 * Tests the arrow connectors between chord cards in a progression strip. The tests cover their hit
 * zones and geometry, tying identical neighbours, the "+" menu with its key-change and insert
 * pills, key-change badges and their removal, and the insert pop-up with its width rule. Each test
 * drives the harness `h`, which owns the strip, the shared state (progression, undo stack, toast,
 * replace index, key changes) and a simulated mouse. Tests rebuild the connectors from that state
 * with setChords or refresh before they read them. Several tests keep a connector or pop-up while
 * the progression changes under it, and check that a stale callback then leaves the state
 * untouched.
 */
#include "ui/progression/ProgressionTestSupport.h"

#include "ui/controls/KeyChangePopup.h"

#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::chordOf;
using test::keyOf;
using test::restOf;
using Strip = ProgressionStrip;
using Connector = Strip::ArrowConnector;

// Every test works through the harness member `h` and never builds a strip of its own.
class ProgressionConnectorsTest : public test::ProgressionStripFixture
{
protected:
    // The strip is destroyed before the base fixture's teardown runs, not after it.
    void TearDown() override
    {
        // No connector may leave its watcher on the desktop.
        h.strip.reset();
        test::ProgressionStripFixture::TearDown();
    }

    // Mouse helpers take float points, so zone rectangles become float centres; the standard plus
    // button (41, 38, 30, 30) gives (56, 53).
    static juce::Point<float> centreOf (juce::Rectangle<int> r) { return r.getCentre().toFloat(); }

    // On a 113-wide connector the tie zone is (36, 0, 40, 16), so the point (56, 8) lies inside
    // it: x 36..76, y 0..16.
    void clickTie (int i) { h.mouse.click (h.connector (i), { 56.0f, 8.0f }); }

    test::StripHarness h;
};

//== Zones =====================================================================

TEST_F (ProgressionConnectorsTest, ZonesOfTheStandardConnector)
{
    // A bare connector with no strip; 113 x 98 is the size all the zone numbers below assume.
    Connector connector;
    connector.setSize (113, 98);

    // With no tie allowed and no key change, only the "+" is live, centred on x 56 like every zone
    // here.
    EXPECT_TRUE (connector.tieZone().isEmpty());
    EXPECT_EQ (connector.plusButton(), juce::Rectangle<int> (41, 38, 30, 30));
    EXPECT_TRUE (connector.keyChangePill().isEmpty());
    EXPECT_TRUE (connector.keyBadge().isEmpty());

    connector.canTie = true;
    // The tie zone only appears once canTie is set: a 40 x 16 strip along the top edge.
    EXPECT_EQ (connector.tieZone(), juce::Rectangle<int> (36, 0, 40, 16));
    connector.openMenu();
    // The menu pills span x 6..106, with key change at y 10..32 and insert chord at y 74..96,
    // above and below the "+".
    EXPECT_EQ (connector.keyChangePill(), juce::Rectangle<int> (6, 10, 100, 22));
    EXPECT_EQ (connector.insertChordPill(), juce::Rectangle<int> (6, 74, 100, 22));
    connector.closeMenu();

    connector.existingChange = keyOf ("D", "major");
    // A stored key change swaps the "+" for a 72 x 28 badge, with a 16 x 16 remove button just
    // below it at y 64..80.
    EXPECT_EQ (connector.keyBadge(), juce::Rectangle<int> (20, 32, 72, 28));
    EXPECT_EQ (connector.removeButton(), juce::Rectangle<int> (48, 64, 16, 16));
    EXPECT_TRUE (connector.plusButton().isEmpty());
    // The badge text abbreviates the mode to three letters and keeps the root as written, flats
    // included.
    EXPECT_EQ (Connector::badgeText (keyOf ("D", "major")), "D maj");
    EXPECT_EQ (Connector::badgeText (keyOf ("Bb", "minor")), "Bb min");
}

TEST_F (ProgressionConnectorsTest, TheConnectorCatchesTheMouseOnlyInItsZones)
{
    Connector connector;
    connector.setSize (113, 98);

    // Each case gives one point and the expected hitTest result in three setups: plain (no tie, no
    // change), tieable (canTie only) and withChange (a key change plus a stored tie).
    struct Case { juce::Point<int> at; bool plain, tieable, withChange; };
    // A false result means the click falls through to whatever lies beneath, so anything outside
    // the zones must answer false in every setup.
    const Case cases[] = {
        { { 56, 8 }, false, true, true },     // tie zone
        { { 56, 50 }, true, true, true },     // "+" button, or the key badge
        { { 56, 62 }, true, true, false },    // "+" below the badge, above the remove button
        { { 56, 70 }, false, false, true },   // remove button
        { { 5, 50 }, false, false, false },   // beside: through to the cards
        { { 56, 90 }, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        // All three fields are reset before every check, so no setup leaks into the next one or
        // into the next case.
        connector.canTie = false;
        connector.existingChange.reset();
        EXPECT_EQ (connector.hitTest (c.at.x, c.at.y), c.plain);
        connector.canTie = true;
        EXPECT_EQ (connector.hitTest (c.at.x, c.at.y), c.tieable);
        connector.canTie = false;
        connector.existingChange = keyOf ("E", "minor");
        connector.tied = true; // a stored tie keeps its zone too
        EXPECT_EQ (connector.hitTest (c.at.x, c.at.y), c.withChange);
        connector.tied = false;
    }
}

//== Ties ======================================================================

TEST_F (ProgressionConnectorsTest, IdenticalNeighboursCanBeTiedAndUntied)
{
    // The copy differs only in id, name and duration, which must not block a tie.
    auto c = chordOf ("C", "maj7"), c2 = c;
    c2.id = juce::Uuid();
    c2.display = "Cmaj7 (again)"; // names, durations and melody notes do not matter
    c2.duration = 2.0f;
    h.setChords ({ c, c2 });
    // A replace target is set here so the test can show that tying leaves it alone.
    h.state.replaceIndex = 1;
    h.refresh();

    auto& connector = h.connector (0);
    EXPECT_TRUE (connector.canTie);
    EXPECT_FALSE (connector.tied);
    // The hover flag follows the simulated mouse entering the tie zone.
    h.mouse.enter (connector, { 56.0f, 8.0f });
    EXPECT_TRUE (connector.isTieHovered());

    // A tie is stored on the second chord of the pair, not on the connector, and it adds one undo
    // step without a toast.
    clickTie (0);
    EXPECT_TRUE (h.state.progression[1].tied);
    EXPECT_EQ (h.state.undoStack.size(), 1u);
    EXPECT_EQ (h.state.replaceIndex, std::optional<int> (1));
    EXPECT_TRUE (h.state.pendingToast.isEmpty());

    // The connector only reflects the stored tie after it is rebuilt from the state.
    h.refresh();
    EXPECT_TRUE (h.connector (0).tied);
    // A second click on a tied pair unties it, which is a separate undo step.
    clickTie (0);
    EXPECT_FALSE (h.state.progression[1].tied);
    EXPECT_EQ (h.state.undoStack.size(), 2u);
}

TEST_F (ProgressionConnectorsTest, ChordsThatSoundDifferentOrRestsCannotBeTied)
{
    // Each case starts from a copy of the first chord and changes only the second; restFirst makes
    // both of them rests.
    struct Case { const char* label; std::function<void (Chord&)> change; bool restFirst; };
    const Case cases[] = {
        { "inversion", [] (Chord& c) { c.inversion = 1; }, false },
        { "octave", [] (Chord& c) { c.octave = -1; }, false },
        { "bass", [] (Chord& c) { c.bass = "E"; }, false },
        { "voicing", [] (Chord& c) { c.voicing = { 48, 52, 55 }; }, false },
        { "extension", [] (Chord& c) { c.extensions = { "9" }; }, false },
        { "rest after", [] (Chord& c) { c.root = {}; }, false },
        { "rests both", [] (Chord& c) { c.root = {}; }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto first = c.restFirst ? restOf() : chordOf ("C");
        auto second = first;
        // The new id keeps the two chords distinct, so only `change` makes them sound different.
        second.id = juce::Uuid();
        c.change (second);
        h.setChords ({ first, second });

        auto& connector = h.connector (0);
        EXPECT_FALSE (connector.canTie);
        EXPECT_TRUE (connector.tieZone().isEmpty());
        EXPECT_FALSE (connector.hitTest (56, 8)); // clicks there reach the strip
        // Clicking the spot anyway must neither store a tie nor push an undo step.
        clickTie (0);
        EXPECT_FALSE (h.state.progression[1].tied);
        EXPECT_TRUE (h.state.undoStack.empty());
    }
}

// A tie flag on chords that now differ is hidden by the connector but left in the progression.
TEST_F (ProgressionConnectorsTest, AStoredTieThatNoLongerFitsIsNotShownButKept)
{
    auto c = chordOf ("C"), g = chordOf ("G");
    g.tied = true;
    h.setChords ({ c, g });
    EXPECT_FALSE (h.connector (0).canTie);
    EXPECT_FALSE (h.connector (0).tied);
    EXPECT_TRUE (h.state.progression[1].tied);
}

// With two chords there are two connectors, and index 1 sits after the last chord.
TEST_F (ProgressionConnectorsTest, TheLastConnectorOffersKeyChangeAndInsertButNoTie)
{
    h.setChords ({ chordOf ("C"), chordOf ("C") });
    auto& last = h.connector (1);
    EXPECT_FALSE (last.canTie);
    // The last connector gets no tie callback at all, not just a false canTie.
    EXPECT_EQ (last.onTieToggled, nullptr);
    EXPECT_FALSE (last.plusButton().isEmpty());
}

//== Menu ======================================================================

TEST_F (ProgressionConnectorsTest, ThePlusButtonOpensTheMenuAndItsPillsCallTheOperations)
{
    h.setChords ({ chordOf ("C"), chordOf ("F") });
    auto& connector = h.connector (0);
    int keyChanges = 0, inserts = 0;
    // Both callbacks check that they receive the connector that was clicked.
    connector.onKeyChange = [&] (Connector* c) { ++keyChanges; EXPECT_EQ (c, &connector); };
    connector.onInsert = [&] (Connector* c) { ++inserts; EXPECT_EQ (c, &connector); };

    h.mouse.click (connector, centreOf (connector.plusButton()));
    EXPECT_TRUE (connector.isMenuOpen());
    h.mouse.move (connector, centreOf (connector.keyChangePill()));
    // Hovered menu items are numbered from 1: key change is 1 and insert is 2.
    EXPECT_EQ (connector.getHoveredMenuItem(), 1);
    h.mouse.move (connector, centreOf (connector.insertChordPill()));
    EXPECT_EQ (connector.getHoveredMenuItem(), 2);

    // A click on a pill fires its callback and closes the menu in the same step.
    h.mouse.click (connector, centreOf (connector.insertChordPill()));
    EXPECT_FALSE (connector.isMenuOpen());
    EXPECT_EQ (inserts, 1);

    h.mouse.click (connector, centreOf (connector.plusButton()));
    h.mouse.click (connector, centreOf (connector.keyChangePill()));
    EXPECT_EQ (keyChanges, 1);
    EXPECT_FALSE (connector.isMenuOpen());

    h.mouse.click (connector, centreOf (connector.plusButton()));
    h.mouse.click (connector, centreOf (connector.plusButton())); // "+" again closes it
    EXPECT_FALSE (connector.isMenuOpen());
    // Two opens without a pick, so the counts stay at one each.
    EXPECT_EQ (keyChanges + inserts, 2);
}

TEST_F (ProgressionConnectorsTest, APressOutsideClosesTheMenuWithoutAnyOtherEffect)
{
    // Presses reach the menu's watcher through the desktop: a real window.
    juce::Component window;
    window.setSize (900, 300);
    window.addAndMakeVisible (h.parent);
    // The window stays on the desktop only while this guard is alive, so it is declared before any
    // press.
    const test::OnDesktop onDesktop (window);
    h.resize (900, 300);
    h.setChords ({ chordOf ("C"), chordOf ("F"), chordOf ("G") });

    // Sends a real left-button down and then an up 10 ms later through the window's peer, in
    // window coordinates, so the event takes the same path as a user press.
    const auto press = [&window] (juce::Component& target, juce::Point<int> at)
    {
        auto* peer = window.getPeer();
        const auto inWindow = window.getLocalPoint (&target, at).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 10);
    };

    auto& connector = h.connector (0);
    int inserts = 0;
    connector.onInsert = [&inserts] (Connector*) { ++inserts; };

    press (connector, connector.plusButton().getCentre());
    ASSERT_TRUE (connector.isMenuOpen());

    // The point lies inside the strip but outside every connector.
    press (*h.strip, { 400, 200 }); // the empty strip below the cards
    EXPECT_FALSE (connector.isMenuOpen());
    EXPECT_EQ (inserts, 0);
    EXPECT_TRUE (h.state.undoStack.empty());
    // A press outside only closes the menu: no insert, no undo step and no replace target.
    EXPECT_FALSE (h.state.replaceIndex.has_value());

    press (connector, connector.plusButton().getCentre());
    ASSERT_TRUE (connector.isMenuOpen());
    // A press inside the open menu acts on release, like a normal click.
    press (connector, connector.insertChordPill().getCentre()); // inside: the release acts
    EXPECT_EQ (inserts, 1);
    EXPECT_FALSE (connector.isMenuOpen());

    press (connector, connector.plusButton().getCentre());
    // Opening one connector's menu closes any other that is open.
    press (h.connector (1), h.connector (1).plusButton().getCentre()); // another connector's "+"
    EXPECT_FALSE (connector.isMenuOpen());
    EXPECT_TRUE (h.connector (1).isMenuOpen());

    h.strip.reset(); // its connectors take their watchers off the desktop
    // The harness parent outlives this local window, so it is detached before the window goes.
    window.removeChildComponent (&h.parent);
}

TEST_F (ProgressionConnectorsTest, OverTheTopOfTheKeyChangePillTheTieWins)
{
    auto c = chordOf ("C"), c2 = c;
    c2.id = juce::Uuid();
    h.setChords ({ c, c2 });
    auto& connector = h.connector (0);
    int keyChanges = 0;
    connector.onKeyChange = [&keyChanges] (Connector*) { ++keyChanges; };

    // The menu must be open first, so that the key-change pill overlaps the tie zone.
    h.mouse.click (connector, centreOf (connector.plusButton()));
    ASSERT_TRUE (connector.isMenuOpen());
    h.mouse.click (connector, { 56.0f, 12.0f }); // in the pill (y 10..32) and the tie zone (y < 16)
    EXPECT_TRUE (h.state.progression[1].tied);
    EXPECT_EQ (keyChanges, 0);
    // The tie click leaves the menu open, so the test closes it itself.
    EXPECT_TRUE (connector.isMenuOpen());
    connector.closeMenu();
}

//== Key changes ===============================================================

TEST_F (ProgressionConnectorsTest, WithAKeyChangeTheBadgeRemovesButDoesNothingElse)
{
    h.setChords ({ chordOf ("C"), chordOf ("D") });
    const auto id = h.state.progression[0].id.toString();
    // Key changes are keyed by the id of the chord they follow, so connector 0 shows D major and
    // connector 1 holds E minor.
    h.state.keyChanges = { { id, keyOf ("D", "major") }, { h.state.progression[1].id.toString(), keyOf ("E", "minor") } };
    h.refresh();

    auto& connector = h.connector (0);
    ASSERT_TRUE (connector.existingChange.has_value());
    int opened = 0;
    connector.onKeyChange = [&] (Connector*) { ++opened; };
    connector.onInsert = [&] (Connector*) { ++opened; };

    // Clicks on the badge, or where the "+" used to be, open nothing and change nothing.
    h.mouse.click (connector, centreOf (connector.keyBadge()));
    h.mouse.click (connector, { 56.0f, 50.0f }); // where the "+" would be
    EXPECT_FALSE (connector.isMenuOpen());
    EXPECT_EQ (opened, 0);
    EXPECT_EQ (h.state.keyChanges.size(), 2u);
    EXPECT_TRUE (h.state.undoStack.empty());

    // The mouse enters first, so the remove button is hovered when the click lands.
    h.mouse.enter (connector, centreOf (connector.removeButton()));
    h.mouse.click (connector, centreOf (connector.removeButton()));
    // Only the change after chord 0 is removed; the E minor change after chord 1 stays.
    ASSERT_EQ (h.state.keyChanges.size(), 1u);
    EXPECT_EQ (h.state.keyChanges[0].key.root, "E");
    EXPECT_EQ (h.state.undoStack.size(), 1u);
    EXPECT_TRUE (h.state.pendingToast.isEmpty());

    // A second removal through the stale connector finds nothing to remove.
    h.mouse.click (connector, centreOf (connector.removeButton()));
    EXPECT_EQ (h.state.keyChanges.size(), 1u);
    EXPECT_EQ (h.state.undoStack.size(), 1u);
}

TEST_F (ProgressionConnectorsTest, AKeyChangeIsAddedOrReplacedAndAnnounced)
{
    h.setChords ({ chordOf ("C"), chordOf ("A", "min"), chordOf ("D") });
    const auto id = h.state.progression[1].id.toString();

    // The picker is built straight from the strip for chord 1's id, seeded with that connector's
    // key.
    auto picker = h.strip->makeKeyChangePopup (id, h.connector (1).key);
    EXPECT_FALSE (picker->isDetectMode());

    // The first pick adds a change after chord 1, announces it and pushes one undo step.
    picker->onKeySelected (keyOf ("D", "major"));
    ASSERT_EQ (h.state.keyChanges.size(), 1u);
    EXPECT_EQ (h.state.keyChanges[0].afterChordId, id);
    EXPECT_EQ (h.state.pendingToast, "Modulated to D major");
    EXPECT_EQ (h.state.undoStack.size(), 1u);

    auto minor = keyOf ("B", "minor");
    minor.confidence = 1.0;
    picker->onKeySelected (minor); // the same chord again: replaced, not added
    ASSERT_EQ (h.state.keyChanges.size(), 1u);
    EXPECT_EQ (h.state.keyChanges[0].key.root, "B");
    EXPECT_EQ (h.state.keyChanges[0].key.mode, "minor");
    // The confidence value is stored with the rest of the key, not just the root and mode.
    EXPECT_DOUBLE_EQ (h.state.keyChanges[0].key.confidence, 1.0);
    EXPECT_EQ (h.state.pendingToast, "Modulated to B minor");
    EXPECT_EQ (h.state.undoStack.size(), 2u);

    h.refresh();
    // Card 2 follows the change after chord 1, so its key is now B.
    EXPECT_EQ (h.card (2).getKey().root, "B");
    EXPECT_TRUE (h.connector (1).existingChange.has_value());
    EXPECT_TRUE (h.connector (1).plusButton().isEmpty());
}

TEST_F (ProgressionConnectorsTest, AKeyChangeForAChordThatIsGoneDoesNothing)
{
    h.setChords ({ chordOf ("C"), chordOf ("G") });
    const auto id = h.state.progression[1].id.toString();
    auto popup = h.strip->makeKeyChangePopup (id, keyOf ("C", "major"));
    // The chord is removed after the pop-up has taken its id.
    h.state.progression.pop_back();

    popup->onKeySelected (keyOf ("D", "major"));
    EXPECT_TRUE (h.state.keyChanges.empty());
    EXPECT_TRUE (h.state.undoStack.empty());
    EXPECT_TRUE (h.state.pendingToast.isEmpty());
}

//== Insert ====================================================================

TEST_F (ProgressionConnectorsTest, InsertRestAddsARestAsLongAsTheChordAndMakesItTheReplaceTarget)
{
    // `after` is the chord the pop-up was opened from; `restIndex` is where the rest must land.
    struct Case { int after; size_t restIndex; };
    const Case cases[] = { { 0, 1 }, { 1, 2 } }; // after the last chord: appended
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.after);
        auto next = chordOf ("G", "maj", 4.0f);
        next.tied = true;
        h.setChords ({ chordOf ("C", "maj", 2.0f), chordOf ("F", "maj", 1.5f) });
        // A chord-tone filter is set so the test can show that inserting clears it.
        h.state.chordToneFilter = { "C" };

        auto popup = h.strip->makeInsertPopup (c.after);
        // y 20 lies in the first row, Insert Rest.
        h.mouse.click (*popup, { 40.0f, 20.0f });

        ASSERT_EQ (h.state.progression.size(), 3u);
        const auto& rest = h.state.progression[c.restIndex];
        EXPECT_TRUE (rest.isRest());
        EXPECT_TRUE (rest.display.isEmpty() && rest.quality.isEmpty() && rest.type.isEmpty());
        // The rest takes the length of the chord it follows: 2.0 after index 0 and 1.5 after index
        // 1.
        EXPECT_FLOAT_EQ (rest.duration, c.after == 0 ? 2.0f : 1.5f);
        // The new rest becomes the replace target, so the next chord picked goes into it.
        EXPECT_EQ (h.state.replaceIndex, std::optional<int> ((int) c.restIndex));
        EXPECT_EQ (h.state.pendingToast, "Rest added");
        EXPECT_EQ (h.state.undoStack.size(), 1u);
        EXPECT_TRUE (h.state.chordToneFilter.isEmpty());
    }
}

TEST_F (ProgressionConnectorsTest, DuplicateInsertsACopyThatCanBeTiedToItsSource)
{
    auto chord = chordOf ("D", "min7");
    // A melody note and an inversion show which fields the copy keeps and which it drops.
    chord.melodyNote = "F";
    chord.inversion = 1;
    h.setChords ({ chord, chordOf ("G", "7") });

    auto popup = h.strip->makeInsertPopup (0);
    EXPECT_TRUE (popup->getCanDuplicate());
    EXPECT_EQ (popup->getDuplicateLabel(), "Duplicate " + chord.display);
    // y 60 lies in the second row, Duplicate.
    h.mouse.click (*popup, { 40.0f, 60.0f });

    ASSERT_EQ (h.state.progression.size(), 3u);
    const auto& copy = h.state.progression[1];
    EXPECT_NE (copy.id, chord.id);
    // The copy drops the melody note and any tie but keeps the voicing, here the inversion.
    EXPECT_TRUE (copy.melodyNote.isEmpty());
    EXPECT_FALSE (copy.tied);
    EXPECT_EQ (copy.display, chord.display);
    EXPECT_EQ (copy.inversion, 1);
    EXPECT_EQ (h.state.pendingToast, chord.display + " added");
    EXPECT_EQ (h.state.undoStack.size(), 1u);

    h.refresh();
    // The copy sounds the same as its source, so the connector between them can tie.
    EXPECT_TRUE (h.connector (0).canTie);
}

TEST_F (ProgressionConnectorsTest, DuplicateIsGreyedAfterARestAndIgnored)
{
    // The chord before the connector is a rest, so there is nothing to duplicate.
    h.setChords ({ restOf (2.0f), chordOf ("C") });
    auto popup = h.strip->makeInsertPopup (0);
    EXPECT_FALSE (popup->getCanDuplicate());
    EXPECT_EQ (popup->getDuplicateLabel(), "Duplicate");

    h.mouse.move (*popup, { 40.0f, 60.0f });
    // A greyed row still reports hover, but clicking it does nothing.
    EXPECT_EQ (popup->getHoveredRow(), 1);
    h.mouse.click (*popup, { 40.0f, 60.0f });
    // y 84 and y 4 fall outside both rows of the 88-high pop-up, so these clicks are ignored too.
    h.mouse.click (*popup, { 40.0f, 84.0f }); // below the rows
    h.mouse.click (*popup, { 40.0f, 4.0f });
    EXPECT_EQ (h.state.progression.size(), 2u);
    EXPECT_TRUE (h.state.undoStack.empty());
}

TEST_F (ProgressionConnectorsTest, InsertChoicesForAChordThatMovedOrWentDoNothing)
{
    for (const int choice : { 0, 1 })
    {
        SCOPED_TRACE (choice);
        h.setChords ({ chordOf ("C"), chordOf ("G") });
        // The pop-up is opened for the chord at index 1, which is G at this point.
        auto popup = h.strip->makeInsertPopup (1);
        h.state.progression.erase (h.state.progression.begin()); // G now stands at 0
        // Both choices, rest (0) and duplicate (1), are tried on the stale pop-up, and neither may
        // touch the state.
        popup->onChoice (choice);
        EXPECT_EQ (h.state.progression.size(), 1u);
        EXPECT_TRUE (h.state.undoStack.empty());
        EXPECT_TRUE (h.state.pendingToast.isEmpty());
        EXPECT_FALSE (h.state.replaceIndex.has_value());
    }
}

TEST_F (ProgressionConnectorsTest, TheInsertPopUpIsNarrowForShortNamesAndNeverWiderThan260)
{
    const auto font = Theme::sans (14.0f);
    struct Case { const char* display; };
    const Case cases[] = { { "C" }, { "Cmaj7" }, { "A moderately long chord name" },
                           { "An extraordinarily long chord name that no card could ever show whole" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.display);
        const Strip::InsertChoicePopup popup (c.display, true);
        const int t = (int) std::ceil (juce::jmax (font.getStringWidthFloat ("Insert Rest"),
                                                   font.getStringWidthFloat (popup.getDuplicateLabel())));
        // t is the wider of the two labels; under 114 the pop-up stays at 150, otherwise t is
        // capped at 224 and 36 is added, so t = 120 gives 156 and anything over 224 gives 260.
        const int expected = t < 114 ? 150 : juce::jmin (t, 224) + 36;
        EXPECT_EQ (popup.getPopupWidth(), expected);
        EXPECT_EQ (popup.getWidth(), expected);
        EXPECT_EQ (popup.getHeight(), 88);
        EXPECT_GE (popup.getWidth(), 150);
        EXPECT_LE (popup.getWidth(), 260);
    }
    // "Duplicate C" is short, so the minimum width holds.
    EXPECT_EQ (Strip::InsertChoicePopup ("C", true).getWidth(), 150);
    // Eighty characters pass the 224 cap, so the width reaches the 260 maximum.
    EXPECT_EQ (Strip::InsertChoicePopup (juce::String::repeatedString ("x", 80), true).getWidth(), 260);
}

} // namespace
} // namespace sorvane
