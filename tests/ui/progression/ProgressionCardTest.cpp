/*
 * Tests a progression strip card through StripHarness. The areas covered are the hover-only
 * controls (remove, inversion, octave down and up), body clicks that select a chord, the play spot
 * that only auditions, dragging to reorder with the strip's drop mark, and the name, extension
 * order and tooltip a card shows. Tests load chords with h.setChords and call h.refresh after
 * changing h.state directly, so the cards are read against current state. Edits land in h.state
 * (progression, undoStack, replaceIndex, keyChanges, chordToneFilter). Auditioned chords are
 * recorded in h.clicked and selection notices in h.selected.
 */
#include "ui/progression/ProgressionTestSupport.h"

#include "core/midi/ImportComputations.h"
#include "engine/playback/PlaybackEngine.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::chordOf;
using test::keyOf;
using test::restOf;
using Card = ProgressionCard;

class ProgressionCardTest : public test::ProgressionStripFixture
{
protected:
    // Controls are clicked at their centre so the click lands well inside their 20 px square.
    static juce::Point<float> centreOf (juce::Rectangle<int> r) { return r.getCentre().toFloat(); }

    // Hover comes first because a card's control rects are empty unless the pointer is over it.
    // The assert stops the test instead of letting an empty rect turn the click into a body click.
    void clickControl (int card, juce::Rectangle<int> Card::Controls::*control)
    {
        h.hoverCard (card);
        const auto area = h.card (card).controls().*control;
        ASSERT_FALSE (area.isEmpty());
        h.mouse.click (h.card (card), centreOf (area));
    }

    test::StripHarness h;
};

//== Remove ====================================================================

TEST_F (ProgressionCardTest, RemoveTakesOneSnapshotUntiesTheNextChordAndDropsItsKeyChange)
{
    // g2 is a copy of G with a new id, so it is a separate chord that sounds the same and is tied
    // to the G before it.
    auto c = chordOf ("C"), g = chordOf ("G"), g2 = g;
    g2.id = juce::Uuid();
    g2.tied = true; // held over from the removed G
    h.setChords ({ c, g, g2, chordOf ("F") });
    // One key change hangs on the G that will be removed and one on C; only C's is expected to
    // survive.
    h.state.keyChanges = { { g.id.toString(), keyOf ("G", "major") }, { c.id.toString(), keyOf ("F", "major") } };
    h.state.replaceIndex = 3;
    h.state.chordToneFilter = { "E" };
    h.refresh();

    // Card 1 is the G, so g2 then follows C directly.
    clickControl (1, &Card::Controls::remove);

    ASSERT_EQ (h.state.progression.size(), 3u);
    EXPECT_EQ (h.state.progression[1].id, g2.id);
    // g2 has lost the chord it was held over from, so it must no longer be tied.
    EXPECT_FALSE (h.state.progression[1].tied);
    ASSERT_EQ (h.state.keyChanges.size(), 1u);
    EXPECT_EQ (h.state.keyChanges[0].afterChordId, c.id.toString());
    // The removal, the untie and the dropped key change together make a single undo snapshot.
    EXPECT_EQ (h.state.undoStack.size(), 1u);
    EXPECT_FALSE (h.state.replaceIndex.has_value());
    EXPECT_TRUE (h.state.chordToneFilter.isEmpty());
    EXPECT_TRUE (h.state.pendingToast.isEmpty());
    // Removing a chord does not audition anything.
    EXPECT_TRUE (h.clicked.empty());
}

TEST_F (ProgressionCardTest, TheRemoveControlShowsAndActsOnlyWhileThePointerIsOverTheCard)
{
    h.setChords ({ chordOf ("C"), chordOf ("G") });
    EXPECT_TRUE (h.card (0).controls().remove.isEmpty());

    h.hoverCard (0);
    const auto remove = h.card (0).controls().remove;
    // The remove control sits at the top right of a 113-wide card: x = 113 - 27 = 86, 5 px from
    // the top.
    EXPECT_EQ (remove, juce::Rectangle<int> (113 - 27, 5, 20, 20));

    h.mouse.exit (h.card (0), { 200.0f, 45.0f });
    EXPECT_TRUE (h.card (0).controls().remove.isEmpty());
    // After the exit the remove rect is empty, so the same point is a body click: it selects card
    // 0 and removes nothing.
    h.mouse.click (h.card (0), centreOf (remove)); // the body, now
    EXPECT_EQ (h.state.progression.size(), 2u);
    EXPECT_EQ (h.state.replaceIndex, std::optional<int> (0));
}

TEST_F (ProgressionCardTest, ACardWhoseChordMovedBeforeTheStripRebuiltEditsNothing)
{
    h.setChords ({ chordOf ("C"), chordOf ("G"), chordOf ("F") });
    h.hoverCard (0);
    // The progression changes without a refresh, so card 0 still holds C while index 0 of the
    // progression is now G. Every click below must notice the mismatch rather than edit G.
    h.state.progression.erase (h.state.progression.begin()); // G now stands at 0

    // Each of these controls gets a click even though the card no longer matches its slot.
    for (auto control : { &Card::Controls::remove, &Card::Controls::inversion, &Card::Controls::octaveUp })
        h.mouse.click (h.card (0), centreOf (h.card (0).controls().*control));
    h.mouse.click (h.card (0), { 56.0f, 45.0f });

    EXPECT_EQ (h.state.progression.size(), 2u);
    EXPECT_EQ (h.state.progression[0].inversion, 0);
    EXPECT_EQ (h.state.progression[0].octave, 0);
    EXPECT_TRUE (h.state.undoStack.empty());
    EXPECT_FALSE (h.state.replaceIndex.has_value());
    EXPECT_TRUE (h.clicked.empty());
    EXPECT_TRUE (h.selected.empty());
}

//== Inversion and octave ======================================================

TEST_F (ProgressionCardTest, InversionCyclesThroughTheChordsTonesAndAuditionsTheChangedChord)
{
    // poly is C carrying an upper D major triad; its inversion counts over the upper triad's three
    // tones.
    auto poly = chordOf ("C");
    poly.upperRoot = "D";
    poly.upperQuality = "maj";
    h.setChords ({ chordOf ("C"), chordOf ("G", "7"), poly });

    // Each step holds the card, its inversion before the click, the label it shows for that
    // inversion, and the inversion after. A triad wraps 0, 1, 2, 0, while G7's four tones wrap 0,
    // 1, 2, 3, 0.
    struct Step { int card; int before; const char* label; bool active; int after; };
    const Step steps[] = {
        { 0, 0, "i", false, 1 }, { 0, 1, "i1", true, 2 }, { 0, 2, "i2", true, 0 },
        { 1, 0, "i", false, 1 }, { 1, 1, "i1", true, 2 }, { 1, 2, "i2", true, 3 }, { 1, 3, "i3", true, 0 },
        { 2, 2, "i2", true, 0 }, // the upper triad's three tones count, not the lower chord's
    };
    // The polychord starts at inversion 2, so a single click shows the wrap back to 0.
    h.state.progression[2].inversion = 2;
    h.refresh();

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.card) + " from " + juce::String (s.before));
        ASSERT_EQ (h.card (s.card).getChord().inversion, s.before);
        EXPECT_EQ (h.card (s.card).inversionLabel(), s.label);
        // Every click is expected to add one snapshot and one audition, and the audition carries
        // the new inversion.
        const auto undos = h.state.undoStack.size();
        h.clicked.clear();

        clickControl (s.card, &Card::Controls::inversion);
        EXPECT_EQ (h.state.progression[(size_t) s.card].inversion, s.after);
        EXPECT_EQ (h.state.undoStack.size(), undos + 1);
        ASSERT_EQ (h.clicked.size(), 1u);
        EXPECT_EQ (h.clicked[0].inversion, s.after);
        h.refresh();
    }
}

TEST_F (ProgressionCardTest, OctaveStopsAtItsLimitsAndStillAuditions)
{
    h.setChords ({ chordOf ("C") });

    // down and up are the labels the octave-down and octave-up controls show after the click. Each
    // control shows the signed octave only when the octave lies on its side, and otherwise a fixed
    // symbol.
    struct Step { juce::Rectangle<int> Card::Controls::*control; int after; const char* down; const char* up; };
    const Step steps[] = {
        { &Card::Controls::octaveUp, 1, "\xe2\x86\x93", "+1" },
        { &Card::Controls::octaveUp, 2, "\xe2\x86\x93", "+2" },
        { &Card::Controls::octaveUp, 2, "\xe2\x86\x93", "+2" }, // at +2: no change, still heard
        { &Card::Controls::octaveDown, 1, "\xe2\x86\x93", "+1" },
        { &Card::Controls::octaveDown, 0, "\xe2\x86\x93", "\xe2\x86\x91" },
        { &Card::Controls::octaveDown, -1, "-1", "\xe2\x86\x91" },
        { &Card::Controls::octaveDown, -2, "-2", "\xe2\x86\x91" },
        { &Card::Controls::octaveDown, -2, "-2", "\xe2\x86\x91" },
    };
    // A snapshot is only expected when the octave really changed. At the +2 and -2 limits a click
    // adds none but is still auditioned.
    size_t expectedSnapshots = 0;
    int previous = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.after);
        h.clicked.clear();
        clickControl (0, s.control);
        if (s.after != previous)
            ++expectedSnapshots;
        previous = s.after;

        EXPECT_EQ (h.state.progression[0].octave, s.after);
        EXPECT_EQ (h.state.undoStack.size(), expectedSnapshots);
        ASSERT_EQ (h.clicked.size(), 1u);
        EXPECT_EQ (h.clicked[0].octave, s.after);
        // The refresh rebuilds the labels from the updated chord before they are read.
        h.refresh();
        EXPECT_EQ (h.card (0).octaveDownLabel(), juce::String (juce::CharPointer_UTF8 (s.down)));
        EXPECT_EQ (h.card (0).octaveUpLabel(), juce::String (juce::CharPointer_UTF8 (s.up)));
    }
}

TEST_F (ProgressionCardTest, VoicingControlsShowOnChordsOnlyAndUnderVoiceLeadingOnTheFirstCardOnly)
{
    // The third chord is a rest, which gets no voicing controls.
    h.setChords ({ chordOf ("C"), chordOf ("G"), test::restOf() });

    const auto shows = [this] (int i) { return ! h.card (i).controls().inversion.isEmpty(); };
    EXPECT_TRUE (shows (0));
    EXPECT_TRUE (shows (1));
    EXPECT_FALSE (shows (2)); // a rest
    // The bottom control row sits at y 63: octave down at the left, inversion centred and octave
    // up at the right of the 113-wide card.
    EXPECT_EQ (h.card (0).controls().inversion, juce::Rectangle<int> (46, 63, 20, 20));
    EXPECT_EQ (h.card (0).controls().octaveDown, juce::Rectangle<int> (6, 63, 20, 20));
    EXPECT_EQ (h.card (0).controls().octaveUp, juce::Rectangle<int> (87, 63, 20, 20));

    h.state.voiceLeading = true;
    h.refresh();
    EXPECT_TRUE (shows (0));
    EXPECT_FALSE (shows (1));

    // Where a control is not shown, a click is a click on the body.
    h.mouse.click (h.card (1), { 56.0f, 73.0f });
    EXPECT_EQ (h.state.progression[1].inversion, 0);
    EXPECT_EQ (h.state.replaceIndex, std::optional<int> (1));
}

//== Play, selection ===========================================================

TEST_F (ProgressionCardTest, ThePlaySpotAuditionsTheCardsChordWithoutSelectingIt)
{
    h.setChords ({ chordOf ("C"), chordOf ("E", "min") });
    // (17, 15) is the play spot at the card's top left. It auditions without selecting or taking a
    // snapshot.
    h.mouse.click (h.card (1), { 17.0f, 15.0f });
    ASSERT_EQ (h.clicked.size(), 1u);
    EXPECT_EQ (h.clicked[0].id, h.state.progression[1].id);
    EXPECT_FALSE (h.state.replaceIndex.has_value());
    EXPECT_TRUE (h.selected.empty());
    EXPECT_TRUE (h.state.undoStack.empty());
}

TEST_F (ProgressionCardTest, ABodyClickSelectsAndLoadsTheChordAndASecondClickEndsTheSelection)
{
    h.setChords ({ chordOf ("C"), chordOf ("G") });

    h.mouse.click (h.card (1), { 56.0f, 45.0f });
    EXPECT_EQ (h.state.replaceIndex, std::optional<int> (1));
    ASSERT_EQ (h.selected.size(), 1u);
    EXPECT_EQ (h.selected[0].id, h.state.progression[1].id);
    EXPECT_TRUE (h.state.undoStack.empty());

    h.refresh();
    EXPECT_TRUE (h.card (1).isSelected());
    // h.selected records each selection notice, so selecting a second card adds a second entry.
    h.mouse.click (h.card (0), { 56.0f, 45.0f }); // another card: selected instead
    EXPECT_EQ (h.state.replaceIndex, std::optional<int> (0));
    EXPECT_EQ (h.selected.size(), 2u);

    h.refresh();
    // Deselecting loads nothing and sends no notice, so the count stays at 2.
    h.mouse.click (h.card (0), { 56.0f, 45.0f }); // the selected card: deselected, nothing loaded
    EXPECT_FALSE (h.state.replaceIndex.has_value());
    EXPECT_EQ (h.selected.size(), 2u);
}

TEST_F (ProgressionCardTest, SelectingAChordWithAMelodyNoteFiltersBySoundingThatNoteWhenTheOptionIsOn)
{
    struct Case { const char* melody; bool option; juce::StringArray expected; };
    // The melody note becomes the filter only while autoChordToneFilter is on. Its spelling is
    // normalised (Bb to A#, E# to F), and an empty melody note gives no filter.
    const Case cases[] = {
        { "E", true, { "E" } },
        { "E", false, {} },
        // Named in its key, kept as the filter's dialog names it.
        { "Bb", true, { "A#" } },
        { "E#", true, { "F" } },
        { "", true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.melody) + (c.option ? " on" : " off"));
        auto chord = chordOf ("C");
        chord.melodyNote = c.melody;
        h.state.autoChordToneFilter = c.option;
        // The selection is cleared each case so the click selects rather than deselects.
        h.state.replaceIndex.reset();
        h.setChords ({ chord });

        h.mouse.click (h.card (0), { 56.0f, 45.0f });
        EXPECT_EQ (h.state.replaceIndex, std::optional<int> (0));
        EXPECT_EQ (h.state.chordToneFilter, c.expected);
    }
}

TEST_F (ProgressionCardTest, AReleaseOutsideTheCardDoesNothing)
{
    h.setChords ({ chordOf ("C") });
    h.mouse.press (h.card (0), { 56.0f, 45.0f });
    // The button is pressed inside the card and released at y 120, below it; the last argument is
    // the press position.
    h.mouse.release (h.card (0), { 58.0f, 120.0f }, juce::ModifierKeys::leftButtonModifier, juce::Point<float> (56.0f, 45.0f));
    EXPECT_FALSE (h.state.replaceIndex.has_value());
    EXPECT_TRUE (h.selected.empty());
}

//== Dragging ==================================================================

TEST_F (ProgressionCardTest, ACardDragStartsOnlyPastFourPixelsAndNeverFromAControl)
{
    struct Case { const char* label; juce::Point<float> from, to; bool drags; };
    // A move of 4 px on both axes does not drag, although its straight-line length is about 5.7
    // px, while 5 px on one axis does. So each axis is held to 4 px, not the distance. Presses on
    // the play or octave spot never drag, however far they go.
    const Case cases[] = {
        { "body, 4 px", { 56, 45 }, { 60, 49 }, false },
        { "body, 5 px across", { 56, 45 }, { 61, 45 }, true },
        { "body, 5 px down", { 56, 45 }, { 56, 40 }, true },
        { "play spot, far", { 17, 15 }, { 300, 15 }, false },
        { "octave spot, far", { 16, 73 }, { 300, 73 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto first = chordOf ("C");
        h.setChords ({ first, chordOf ("G") });
        auto& card = h.card (0);
        const auto home = card.getPosition();
        h.mouse.press (card, c.from);
        // mouseDrag is called directly with a built event so the press stays active between moves;
        // the last argument is the press position.
        card.mouseDrag (test::FakeMouse::event (card, c.to, juce::ModifierKeys::leftButtonModifier, 1, c.from));
        EXPECT_EQ (card.isDragging(), c.drags);
        EXPECT_EQ (card.getPosition() != home, c.drags);
        // A dragged card is drawn at 55% opacity and moves with the pointer.
        EXPECT_NEAR (card.getAlpha(), c.drags ? 0.55f : 1.0f, 0.01f);

        // Back over the start and released there: the order stays.
        card.mouseDrag (test::FakeMouse::event (card, c.from, juce::ModifierKeys::leftButtonModifier, 1, c.from));
        h.mouse.release (card, c.from, juce::ModifierKeys::leftButtonModifier, c.from);
        EXPECT_FALSE (card.isDragging());
        EXPECT_FLOAT_EQ (card.getAlpha(), 1.0f);
        EXPECT_EQ (card.getPosition(), home);
        // Dropping on the start leaves the order unchanged.
        EXPECT_EQ (h.state.progression[0].id, first.id);
    }
}

TEST_F (ProgressionCardTest, DroppingACardOnTheRightHalfOfItsNeighbourMovesItOnePlace)
{
    // g2 is again a tied copy of G, placed last to check that a move elsewhere leaves its tie
    // alone.
    auto c = chordOf ("C"), f = chordOf ("F"), g = chordOf ("G"), g2 = g;
    g2.id = juce::Uuid();
    g2.tied = true;
    h.setChords ({ c, f, g, g2 });
    h.state.replaceIndex = 0;
    h.state.chordToneFilter = { "C" };
    h.refresh();

    // Card C's centre (56, 65) dragged to just right of F's centre (187, 65).
    h.mouse.drag (h.card (0), { 56, 45 }, { 56 + 140, 45 });
    ASSERT_EQ (h.state.progression.size(), 4u);
    EXPECT_EQ (h.state.progression[0].id, f.id);
    EXPECT_EQ (h.state.progression[1].id, c.id);
    EXPECT_EQ (h.state.undoStack.size(), 1u);
    EXPECT_FALSE (h.state.replaceIndex.has_value());
    // Like removal, a move clears the selection and the tone filter and is one undo snapshot; the
    // drop mark is hidden once it ends.
    EXPECT_TRUE (h.state.chordToneFilter.isEmpty());
    EXPECT_FALSE (h.strip->isDropMarkShown());
    EXPECT_TRUE (h.state.pendingToast.isEmpty());
    EXPECT_TRUE (h.state.progression[3].tied); // untouched

    // The tied G moved to the front is held over from nothing any more.
    h.refresh();
    // The drag moves card 3 (g2) left by three card steps of 131 px plus 20 more, past the first
    // card's left half, so it lands first.
    h.mouse.drag (h.card (3), { 56, 45 }, { 56 - 3 * 131 - 20, 45 });
    EXPECT_EQ (h.state.progression[0].id, g2.id);
    EXPECT_EQ (h.state.progression[1].id, f.id);
    // Taken away from its G, g2 is untied, and no other chord is tied either.
    for (const auto& chord : h.state.progression)
        EXPECT_FALSE (chord.tied);
}

TEST_F (ProgressionCardTest, WhileACardIsDraggedTheStripMarksTheGapItWouldLandIn)
{
    h.setChords ({ chordOf ("C"), chordOf ("F"), chordOf ("G") });
    auto& card = h.card (0);
    h.mouse.press (card, { 56, 45 });
    // The pointer at 196 is right of F's centre at 187, so the gap after F is marked.
    card.mouseDrag (test::FakeMouse::event (card, { 56 + 140, 45 }, juce::ModifierKeys::leftButtonModifier, 1,
                                            juce::Point<float> (56, 45)));
    EXPECT_TRUE (h.strip->isDropMarkShown());
    EXPECT_FALSE (h.strip->isDropMarkAtEnd());
    // F spans 131 to 244 and the gap after it runs 244 to 262. x = 131 + 113 + 9 - 1 = 252 puts
    // the 2 px line on the gap's middle.
    EXPECT_EQ (h.strip->getDropIndicator(), juce::Rectangle<int> (131 + 113 + 9 - 1, 20, 2, 90));

    card.mouseDrag (test::FakeMouse::event (card, { 56 + 100, 45 }, juce::ModifierKeys::leftButtonModifier, 1,
                                            juce::Point<float> (56, 45)));
    // At 156, left of F's centre, the mark moves to the gap before F: 131 - 9 - 1 = 121, the
    // middle of the gap from 113 to 131.
    EXPECT_EQ (h.strip->getDropIndicator(), juce::Rectangle<int> (131 - 9 - 1, 20, 2, 90));
    // The release ends the drag so the fixture is left with no card held.
    h.mouse.release (card, { 56 + 100, 45 }, juce::ModifierKeys::leftButtonModifier, juce::Point<float> (56, 45));
}

TEST_F (ProgressionCardTest, DroppingACardNearItsOwnSlotSnapsItBack)
{
    h.setChords ({ chordOf ("C"), chordOf ("F"), chordOf ("G") });
    const auto home = h.card (1).getBounds();

    h.mouse.drag (h.card (1), { 56, 45 }, { 56 + 30, 45 + 20 }); // nearest is still its own gap
    // The card returns to its old bounds, and no snapshot is taken or drop mark left.
    EXPECT_EQ (h.card (1).getBounds(), home);
    EXPECT_TRUE (h.state.undoStack.empty());
    EXPECT_FALSE (h.strip->isDropMarkShown());

    h.setChords ({ chordOf ("C") }); // alone: nowhere to go
    const auto alone = h.card (0).getBounds();
    // A single card has no other gap, so even a 200 px drag snaps it back.
    h.mouse.drag (h.card (0), { 56, 45 }, { 256, 45 });
    EXPECT_EQ (h.card (0).getBounds(), alone);
    EXPECT_TRUE (h.state.undoStack.empty());
}

//== Names and tooltip =========================================================

TEST_F (ProgressionCardTest, StackedExtensionsAreOrderedFlatNinthFirst)
{
    struct Case { juce::StringArray extensions; juce::StringArray expected; };
    // Known ids are sorted into a fixed order: b9 before 13, and 9, #11, b13 in that order. Their
    // accidental is shown as a UTF-8 symbol rather than a letter. Unknown ids follow in their
    // given order, so x stays ahead of y.
    const Case cases[] = {
        { { "13", "b9" }, { juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xad" "9")), "13" } },
        { { "#11", "9", "b13" }, { "9", juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaf" "11")),
                                    juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xad" "13")) } },
        { { "x", "11", "y" }, { "11", "x", "y" } }, // unknown ids last, shown as they are
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extensions.joinIntoString (","));
        EXPECT_EQ (Card::stackedExtensionLabels (c.extensions), c.expected);
    }
}

TEST_F (ProgressionCardTest, TheTooltipListsTheSoundingNotesHighestFirst)
{
    auto voiced = chordOf ("C");
    // Pitch classes 48, 55, 64, 70 are C, G, E and B flat. In F major the 70 is spelled Bb, and
    // the tooltip lists the notes from the top down.
    voiced.voicing = { 48, 55, 64, 70 };
    h.setChords ({ chordOf ("C"), voiced, test::restOf(), chordOf ("F") });
    h.state.keyOverride = keyOf ("F", "major"); // flats
    h.refresh();

    // A chord with no explicit voicing lists MusicTheory::chordNoteNames, joined one per line.
    EXPECT_EQ (h.card (0).getTooltip(), MusicTheory::chordNoteNames (h.state.progression[0]).joinIntoString ("\n"));
    EXPECT_EQ (h.card (1).getTooltip(), "Bb\nE\nG\nC");
    EXPECT_TRUE (h.card (2).getTooltip().isEmpty());

    h.state.openVoicingEnabled = true;
    h.refresh();
    juce::StringArray open;
    // With open voicing on, the tooltip follows the MIDI notes playback would send, read from the
    // highest down and named by pitch class.
    const auto notes = PlaybackEngine::chordToMidiNotes (h.state.progression[3], true);
    for (auto n = notes.rbegin(); n != notes.rend(); ++n)
        open.add (MusicTheory::noteNameForPc (*n % 12, true));
    EXPECT_EQ (h.card (3).getTooltip(), open.joinIntoString ("\n"));

    h.mouse.enter (h.card (3), { 17.0f, 15.0f }); // over the play spot
    // Over the play spot the card gives no tooltip.
    EXPECT_EQ (h.card (3).getHoverPart(), Card::HoverPart::play);
    EXPECT_TRUE (h.card (3).getTooltip().isEmpty());
}

TEST_F (ProgressionCardTest, TheNameIsSpelledInTheKeyItsNumeralUses)
{
    struct Case
    {
        const char *keyRoot, *mode, *root, *quality, *name, *tones;
    };
    // Each case stores root and quality and expects the name and tones spelled in the key. For
    // example, E maj7 in Ab major reads Fbmaj7 with tones Eb, Cb, Ab, Fb, while G# in C major
    // reads Ab.
    const Case cases[] = {
        { "Ab", "major", "E", "maj7", "Fbmaj7", "Eb\nCb\nAb\nFb" },
        { "Ab", "major", "Fb", "maj7", "Fbmaj7", "Eb\nCb\nAb\nFb" },
        { "C", "major", "E", "7", "E7", "D\nB\nG#\nE" },
        { "C", "major", "G#", "maj", "Ab", "Eb\nC\nAb" },
        { "C", "major", "A#", "maj", "Bb", "F\nD\nBb" },
        { "C", "major", "Gb", "dim", "F#°", "C\nA\nF#" },
        { "Eb", "minor", "B", "maj", "Cb", "Gb\nEb\nCb" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.keyRoot) + " " + c.mode + " " + c.root + c.quality);
        const auto stored = chordOf (c.root, c.quality);
        h.setChords ({ stored });
        h.state.keyOverride = keyOf (c.keyRoot, c.mode);
        h.refresh();

        EXPECT_EQ (h.card (0).getNamedChord().display, juce::String::fromUTF8 (c.name));
        EXPECT_EQ (h.card (0).getTooltip(), juce::String (c.tones));
        // Only the card's name changes: the document keeps the chord as it was stored.
        EXPECT_EQ (h.state.progression[0].root, juce::String (c.root));
        EXPECT_EQ (h.card (0).getChord().display, stored.display);
    }
}

TEST_F (ProgressionCardTest, HoverPartsFollowThePointer)
{
    h.setChords ({ chordOf ("C") });
    auto& card = h.card (0);
    struct Case { juce::Point<float> at; Card::HoverPart part; };
    // (56, 40) lies between the top and bottom control rows, so it is over no part.
    const Case cases[] = {
        { { 17, 15 }, Card::HoverPart::play },
        { { 96, 15 }, Card::HoverPart::remove },
        { { 56, 73 }, Card::HoverPart::inversion },
        { { 16, 73 }, Card::HoverPart::octaveDown },
        { { 97, 73 }, Card::HoverPart::octaveUp },
        { { 56, 40 }, Card::HoverPart::none },
    };
    // Entering first makes the card hovered, so its controls exist for the moves below.
    h.mouse.enter (card, { 56, 40 });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        h.mouse.move (card, c.at);
        EXPECT_EQ (card.getHoverPart(), c.part);
    }
    h.mouse.exit (card, { 200, 40 });
    EXPECT_EQ (card.getHoverPart(), Card::HoverPart::none);
    // Leaving clears both the hover part and the hovered state.
    EXPECT_FALSE (card.isHovered());
}

TEST_F (ProgressionCardTest, ACardWithoutAChordSaysWhetherItIsARestOrAPlaceholder)
{
    // A chordless placeholder under a melody reads "?", while a rest reads "Rest" even when it has
    // another type.
    auto placeholder = restOf();
    placeholder.type = kPlaceholderType;
    placeholder.melodyNote = "E";
    auto restWithAType = restOf();
    restWithAType.type = "diatonic";

    struct Case { const char* label; Chord chord; const char* text; };
    const Case cases[] = {
        { "a placeholder under a melody", placeholder, "?" },
        { "a rest", restOf(), "Rest" },
        { "a rest of another type", restWithAType, "Rest" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (Card::restText (c.chord), c.text);
    }

    // A chord given to the placeholder is a chord, whatever its type says.
    auto chosen = chordOf ("C");
    chosen.type = kPlaceholderType;
    EXPECT_FALSE (isPlaceholder (chosen));
}

} // namespace
} // namespace sorvane
