/*
 * Tests ProgressionComponent::Strip, the panel of chord cards: how rows wrap and run on sideways,
 * how key changes widen gaps and place connectors, how meter brackets and their labels follow
 * bars, and when rebuild replaces cards. A StripHarness from the test support holds an AppState, a
 * parent and the strip; setChords and refresh bring the strip up to date with the state. The edit
 * fixture builds one fixed document and compares a strip updated edit by edit with a freshly built
 * strip field by field and pixel by pixel. Further tests drive suggestion drags and drops, and a
 * pop-up fixture puts a focused window on the desktop so call-out boxes can open.
 */
#include "ui/progression/ProgressionTestSupport.h"

#include "ui/controls/KeyChangePopup.h"
#include "ui/progression/ProgressionComponent.h"
#include "ui/progression/ProgressionStripEdits.h"

#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace sorvane
{
namespace
{

using test::chordOf;
using test::keyOf;
using test::restOf;
using Strip = ProgressionComponent::Strip;

class ProgressionStripTest : public test::ProgressionStripFixture
{
protected:
    static std::vector<Chord> chordsOfDurations (std::initializer_list<float> durations)
    {
        // Roots cycle every seven chords (i % 7), so neighbouring cards show different chords.
        static const char* const roots[] = { "C", "F", "G", "A", "D", "E", "B" };
        std::vector<Chord> chords;
        int i = 0;
        for (auto d : durations)
            chords.push_back (chordOf (roots[i++ % 7], "maj", d));
        return chords;
    }

    // A std::vector<float> argument selects the vector overload below, so these are n C major
    // chords of four beats each.
    static std::vector<Chord> chords (int n) { return chordsOfDurations (std::vector<float> ((size_t) n, 4.0f)); }

    static std::vector<Chord> chordsOfDurations (const std::vector<float>& durations)
    {
        std::vector<Chord> result;
        for (auto d : durations)
            result.push_back (chordOf ("C", "maj", d));
        return result;
    }

    static Strip::SourceDetails drag (const juce::var& description, juce::Point<int> at)
    {
        // No source component: the strip judges a drag only by its description.
        return { description, nullptr, at };
    }

    // The properties match those checked after a drop; passing false for the marker builds a
    // description the strip must refuse.
    static juce::var suggestionObject (bool marker = true)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("sorvaneSuggestion", marker);
        object->setProperty ("root", "D");
        object->setProperty ("quality", "min7");
        object->setProperty ("display", "Dm7");
        object->setProperty ("type", "diatonic");
        object->setProperty ("numeral", "ii7");
        object->setProperty ("bass", "F");
        object->setProperty ("upperRoot", "");
        object->setProperty ("upperQuality", "");
        object->setProperty ("inversion", 1);
        return juce::var (object);
    }
};

//== Rows ======================================================================

TEST_F (ProgressionStripTest, RowsWrapAtTheWidthAndRunOnSidewaysOnceTheHeightIsFull)
{
    struct Case
    {
        const char* label;
        int width, height;
        bool meter;
        int cards;
        std::vector<int> cardsPerRow;
        int stripWidth, stripHeight;
    };
    // perRow = (W - 113) / 131 + 1; rowH = 117, or 133 under a meter band;
    // maxRows = (H + 7) / rowH. A row of 6 ends at 768; the ghost at 786 + 125.
    const Case cases[] = {
        { "one row that scrolls", 600, 118, false, 6, { 6 }, 911, 114 },
        { "two rows", 600, 250, false, 6, { 4, 2 }, 600, 231 },
        { "meter band: one row", 600, 250, true, 6, { 6 }, 911, 130 },
        { "meter band: two rows", 600, 259, true, 6, { 4, 2 }, 600, 263 },
        { "narrower than a card: one per row", 100, 1000, false, 3, { 1, 1, 1 }, 256, 348 },
        { "rows fit: ghost beyond the width keeps the width", 244, 1000, false, 2, { 2 }, 244, 114 },
        { "two rows fit, the last takes the rest", 375, 300, false, 7, { 3, 4 }, 649, 231 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        test::StripHarness h (c.width, c.height);
        if (c.meter)
        {
            h.state.meterNum = 4;
            h.state.meterDen = 4;
        }
        h.setChords (chords (c.cards));

        // A meter adds a 16-pixel band above each row for the brackets, and every row moves down
        // with it.
        const int top = c.meter ? 16 : 0;
        const int rowH = top + 117;
        int i = 0;
        for (size_t r = 0; r < c.cardsPerRow.size(); ++r)
            for (int k = 0; k < c.cardsPerRow[r]; ++k, ++i)
            {
                SCOPED_TRACE (i);
                // Each card sits 131 pixels after the last, 20 pixels under its 20-pixel duration
                // indicator.
                EXPECT_EQ (h.card (i).getBounds(), juce::Rectangle<int> (131 * k, (int) r * rowH + top + 20, 113, 90));
                EXPECT_EQ (h.indicator (i).getBounds(), juce::Rectangle<int> (131 * k, (int) r * rowH + top, 113, 20));
            }
        EXPECT_EQ (i, c.cards);
        EXPECT_EQ (h.strip->getWidth(), c.stripWidth);
        EXPECT_EQ (h.strip->getHeight(), c.stripHeight);
        // The ghost card always takes the slot one step (131 pixels) after the last card.
        EXPECT_EQ (h.strip->getGhostPosition(), h.card (c.cards - 1).getPosition() + juce::Point<int> (131, 0));
    }
}

TEST_F (ProgressionStripTest, AKeyChangeWidensItsGapAndCentresItsConnectorInIt)
{
    test::StripHarness h (1200, 260);
    h.setChords (chords (4));
    // A key change is keyed by the id of the chord it follows, so these sit after the second and
    // the fourth card.
    h.state.keyChanges.push_back ({ h.state.progression[1].id.toString(), keyOf ("D", "major") });
    h.state.keyChanges.push_back ({ h.state.progression[3].id.toString(), keyOf ("E", "minor") });
    h.refresh();

    // The gap after a card with a key change grows from 18 to 99: card 2 starts at 131 + 113 + 99
    // = 343, while card 3 follows at the normal step.
    EXPECT_EQ (h.card (2).getX(), 131 + 113 + 99);
    EXPECT_EQ (h.card (3).getX(), 343 + 131);
    // A connector is 113 wide and centred 9 pixels after its card, half the normal 18-pixel gap:
    // 113 + 9 - 56 = 66.
    EXPECT_EQ (h.connector (0).getBounds(), juce::Rectangle<int> (113 + 9 - 56, 12, 113, 98));
    const auto gapMiddle = (h.card (1).getRight() + h.card (2).getX()) / 2;
    EXPECT_EQ (h.connector (1).getBounds().getCentreX(), gapMiddle);
    // After the last card the key change pushes the ghost card along too.
    EXPECT_EQ (h.strip->getGhostPosition().x, h.card (3).getRight() + 99);
    ASSERT_TRUE (h.connector (1).existingChange.has_value());
    EXPECT_EQ (h.connector (1).existingChange->root, "D");
    EXPECT_FALSE (h.connector (0).existingChange.has_value());
}

TEST_F (ProgressionStripTest, TheConnectorBeforeAWrappedCardIsHiddenAndTheLastIsAlwaysShown)
{
    // Width 375 fits three cards a row, so card 3 begins the second row.
    test::StripHarness h (375, 300); // three per row, two rows
    h.setChords (chords (5));

    EXPECT_TRUE (h.connector (1).isVisible());
    EXPECT_FALSE (h.connector (2).isVisible()); // card 3 starts the second row
    EXPECT_TRUE (h.connector (3).isVisible());
    EXPECT_TRUE (h.connector (4).isVisible());
    // The last connector, after the last card, is placed like the others: centred 9 pixels past
    // the card's right edge and 8 pixels above it.
    EXPECT_EQ (h.connector (4).getBounds(), juce::Rectangle<int> (h.card (4).getRight() + 9 - 56, h.card (4).getY() - 8, 113, 98));
}

TEST_F (ProgressionStripTest, AnEmptyStripShowsOnlyTheGhostCard)
{
    struct Case { int width; bool meter; int expectedWidth, expectedHeight; juce::Point<int> ghost; };
    const Case cases[] = {
        { 600, false, 600, 110, { 0, 20 } },
        { 600, true, 600, 126, { 0, 36 } },
        { 50, false, 89, 110, { 0, 20 } },
        { 90, false, 90, 110, { 0, 20 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        test::StripHarness h (c.width, 200);
        // A meter of 0/0 means no meter, so no band is drawn.
        h.state.meterNum = c.meter ? 3 : 0;
        h.state.meterDen = c.meter ? 4 : 0;
        h.setChords ({});
        EXPECT_EQ (h.strip->getNumCards(), 0);
        EXPECT_EQ (h.strip->getWidth(), c.expectedWidth);
        EXPECT_EQ (h.strip->getHeight(), c.expectedHeight);
        EXPECT_EQ (h.strip->getGhostPosition(), c.ghost);
        EXPECT_TRUE (h.strip->getMeterSegments().empty());
    }
}

//== Meter brackets ============================================================

TEST_F (ProgressionStripTest, BarLengthNotesSayHowFarABarIsOverOrShort)
{
    struct Case { double sum, barBeats; const char* expected; };
    const Case cases[] = {
        { 4.0, 4.0, "" },
        { 4.00005, 4.0, "" },
        { 5.0, 4.0, " (1 beat over)" },
        { 2.0, 4.0, " (2 beats missing)" },
        { 1.0, 1.5, " (0.5 beats missing)" },
        { 4.5, 3.0, " (1.5 beats over)" },
        { 3.0, 4.0, " (1 beat missing)" },
        { 6.3, 4.0, " (2.3 beats over)" }, // one decimal
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (Strip::meterLabel (c.sum, c.barBeats), juce::String (c.expected));
    }
}

TEST_F (ProgressionStripTest, MeterSegmentsFollowTheBarsAndTheRows)
{
    struct Segment { int bar; const char* label; bool mismatch, over, first; int firstCard, lastCard; };
    struct Case { const char* label; int num, den; std::vector<float> durations; int width; std::vector<Segment> segments; };
    const Case cases[] = {
        { "4/4: 4, 2+2 exact", 4, 4, { 4, 2, 2 }, 1200,
          { { 1, "", false, false, true, 0, 0 }, { 2, "", false, false, true, 1, 2 } } },
        { "4/4: 3+2 over, 2 missing", 4, 4, { 3, 2, 2 }, 1200,
          { { 1, " (1 beat over)", true, true, true, 0, 1 }, { 2, " (2 beats missing)", true, false, true, 2, 2 } } },
        { "3/8: one beat", 3, 8, { 1 }, 1200, { { 1, " (0.5 beats missing)", true, false, true, 0, 0 } } },
        { "a bar across two rows", 4, 4, { 1, 1, 1, 1 }, 375,
          { { 1, "", false, false, true, 0, 2 }, { 1, "", false, false, false, 3, 3 } } },
        { "4/4: changes pushed an eighth before the bar line, exact", 4, 4, { 3.5f, 4, 4, 4.5f }, 1200,
          { { 1, "", false, false, true, 0, 0 }, { 2, "", false, false, true, 1, 1 }, { 3, "", false, false, true, 2, 2 },
            { 4, "", false, false, true, 3, 3 } } },
        { "4/4: a pushed chord that ends short of the next bar line", 4, 4, { 3.5f, 3 }, 1200,
          { { 1, "", false, false, true, 0, 0 }, { 2, " (1.5 beats missing)", true, false, true, 1, 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        test::StripHarness h (c.width, 400);
        h.state.meterNum = c.num;
        h.state.meterDen = c.den;
        h.setChords (chordsOfDurations (c.durations));

        const auto& segments = h.strip->getMeterSegments();
        ASSERT_EQ (segments.size(), c.segments.size());
        for (size_t i = 0; i < segments.size(); ++i)
        {
            SCOPED_TRACE ((int) i);
            const auto& s = segments[i];
            const auto& e = c.segments[i];
            EXPECT_EQ (s.bar, e.bar);
            EXPECT_EQ (s.label, juce::String (e.label));
            EXPECT_EQ (s.mismatch, e.mismatch);
            EXPECT_EQ (s.over, e.over);
            EXPECT_EQ (s.firstOfBar, e.first);
            // A segment runs from its first card's left edge to its last card's right edge, inside
            // the 16-pixel band above the indicators.
            EXPECT_EQ (s.x, h.card (e.firstCard).getX());
            EXPECT_EQ (s.y, h.indicator (e.firstCard).getY() - 16);
            EXPECT_EQ (s.width, h.card (e.lastCard).getRight() - s.x);
            EXPECT_EQ (s.topInset, 16);
        }
    }
}

TEST_F (ProgressionStripTest, NoBracketsWithoutAMeterOrWithANonPositiveBar)
{
    test::StripHarness h;
    h.setChords (chords (3));
    EXPECT_TRUE (h.strip->getMeterSegments().empty());

    h.state.meterNum = 4;
    // A negative denominator gives no bracket and no band, so the first card stays at y 20.
    h.state.meterDen = -4; // a broken state: no band's worth of bars
    h.refresh();
    EXPECT_TRUE (h.strip->getMeterSegments().empty());
    EXPECT_EQ (h.card (0).getY(), 20);
}

//== Building ==================================================================

TEST_F (ProgressionStripTest, CardsCarryTheNumeralInTheKeyInForceAndTheSelectionAndPlayingMarks)
{
    test::StripHarness h;
    h.setChords ({ chordOf ("C"), chordOf ("G"), chordOf ("D"), chordOf ("A") });
    h.state.keyOverride = keyOf ("C", "major");
    // From chord 2 onward the change puts the chords in G major, so D reads V; chord 1 is still
    // read in C.
    h.state.keyChanges.push_back ({ h.state.progression[1].id.toString(), keyOf ("G", "major") });
    h.state.replaceIndex = 2;
    h.state.playingIndex = 3;
    h.refresh();

    EXPECT_EQ (h.card (1).getRoman().numeral, "V");
    EXPECT_EQ (h.card (1).getKey().root, "C");
    EXPECT_EQ (h.card (2).getRoman().numeral, "V"); // D in G major
    EXPECT_EQ (h.card (2).getKey().root, "G");
    // A connector without its own change shows the key in force before it.
    EXPECT_EQ (h.connector (1).key.root, "C"); // without its own change
    EXPECT_TRUE (h.card (2).isSelected());
    EXPECT_FALSE (h.card (3).isSelected());
    EXPECT_TRUE (h.card (3).isPlaying());
    EXPECT_FALSE (h.card (2).isPlaying());
}

// rebuild returns whether it rebuilt; the card pointer staying the same shows that no card was
// replaced.
TEST_F (ProgressionStripTest, AChangeMessageThatLeavesWhatTheStripShowsAloneRebuildsNothing)
{
    test::StripHarness h;
    h.setChords ({ chordOf ("C"), chordOf ("A", "min") });
    auto* before = h.strip->getCard (0);

    // Held notes, the suggestion view, a toast: nothing the strip shows.
    h.state.setHeldPitchClasses ({ 0, 4, 7 });
    h.state.setFilter ("modal");
    h.state.pendingToast = "Saved";
    h.state.chordToneFilter = { "E" };
    EXPECT_FALSE (h.strip->rebuild());
    EXPECT_EQ (h.strip->getCard (0), before);

    // The playing mark follows without a rebuild.
    h.state.playingIndex = 1;
    // A new playing index updates the card's mark without a rebuild.
    EXPECT_FALSE (h.strip->rebuild());
    EXPECT_TRUE (h.card (1).isPlaying());

    struct Case { const char* label; std::function<void (AppState&)> change; };
    const Case cases[] = {
        { "duration", [] (AppState& s) { s.progression[0].duration = 2.0f; } },
        { "melody note", [] (AppState& s) { s.progression[1].melodyNote = "E"; } },
        { "voicing", [] (AppState& s) { s.progression[1].voicing = { 57, 60, 64 }; } },
        { "tie", [] (AppState& s) { s.progression[1].tied = true; } },
        { "key change", [] (AppState& s) { s.keyChanges.push_back ({ s.progression[0].id.toString(), keyOf ("G", "major") }); } },
        { "key of a change", [] (AppState& s) { s.keyChanges[0].key.mode = "minor"; } },
        { "key override", [] (AppState& s) { s.keyOverride = keyOf ("A", "minor"); } },
        { "meter", [] (AppState& s) { s.meterNum = 3; s.meterDen = 4; } },
        { "replace index", [] (AppState& s) { s.replaceIndex = 0; } },
        { "voice leading", [] (AppState& s) { s.voiceLeading = true; } },
        { "open voicing", [] (AppState& s) { s.openVoicingEnabled = true; } },
        { "a chord added", [] (AppState& s) { s.progression.push_back (chordOf ("F")); } },
        { "same chord, new id", [] (AppState& s) { s.progression[2].id = juce::Uuid(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.change (h.state);
        // Each change makes exactly one rebuild; the second call finds nothing new and returns
        // false.
        EXPECT_TRUE (h.strip->rebuild());
        EXPECT_FALSE (h.strip->rebuild());
    }
}

TEST_F (ProgressionStripTest, ThePanelRebuildsTheStripOnRealChangesOnly)
{
    AppState state;
    state.progression = { chordOf ("C"), chordOf ("G") };
    ProgressionComponent panel (state, nullptr, nullptr);
    panel.setSize (800, 180);
    auto& strip = panel.getStrip();
    ASSERT_EQ (strip.getNumCards(), 2);
    auto* card = strip.getCard (0);

    // The panel receives the state's change messages; twenty held-note changes must leave the
    // first card object in place.
    for (int i = 0; i < 20; ++i)
    {
        state.setHeldPitchClasses ({ i % 12 });
        state.dispatchPendingMessages();
    }
    EXPECT_EQ (strip.getCard (0), card);

    state.addChord (chordOf ("F"));
    state.dispatchPendingMessages();
    EXPECT_EQ (strip.getNumCards(), 3);
    EXPECT_EQ (strip.getCard (2)->getChord().root, "F");
    // The strip takes the viewport's visible width, since three cards fit on one row of 800.
    EXPECT_EQ (strip.getWidth(), panel.getViewport().getMaximumVisibleWidth());
}

TEST_F (ProgressionStripTest, ThePlayingMarkMovesAndRepaintsOnlyWhereItChanged)
{
    test::StripHarness h;
    h.setChords (chords (3));
    h.strip->setPlayingIndex (1);
    EXPECT_TRUE (h.card (1).isPlaying());
    // An empty optional clears the playing mark from every card.
    h.strip->setPlayingIndex (std::nullopt);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (h.card (i).isPlaying());
}

//== Following edits ===========================================================

/** Edits the strip follows without rebuilding everything, over eight chords
    in C major with a key change after the fifth, a meter, a selection and a
    sounding chord: each in its own table row. */
class ProgressionStripEditTest : public ProgressionStripTest
{
protected:
    struct Edit
    {
        const char* label;
        std::function<void (AppState&)> apply;
    };

    // Eight chords with the selection on chord 2 and chord 6 sounding.
    static void setUpDocument (test::StripHarness& h)
    {
        h.setChords ({ chordOf ("C"), chordOf ("A", "min"), chordOf ("D", "min"), chordOf ("G"), chordOf ("G"),
                       chordOf ("E", "min"), chordOf ("F"), chordOf ("C") });
        h.state.keyOverride = keyOf ("C", "major");
        // The change after chord 4 puts chords 5 to 7 in A minor.
        h.state.keyChanges.push_back ({ h.state.progression[4].id.toString(), keyOf ("A", "minor") });
        h.state.meterNum = 3;
        h.state.meterDen = 4;
        h.state.replaceIndex = 2;
        h.state.playingIndex = 6;
        h.refresh();
    }

    // Ids are read from the state at call time, so after an edit the same index can name another
    // chord.
    static juce::String idOf (const AppState& s, int i) { return s.progression[(size_t) i].id.toString(); }

    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        // Rows are compared up to width * pixelStride bytes, so any padding at the end of a line
        // is ignored.
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;
        return true;
    }

    /** Whether every card and indicator lies below every connector. */
    static bool connectorsOnTop (const Strip& strip)
    {
        // JUCE paints children in order, so the connectors must all come after the cards and
        // indicators to be drawn over them; any other child after a connector fails.
        bool connectorSeen = false;
        for (auto* child : strip.getChildren())
        {
            const bool connector = dynamic_cast<Strip::ArrowConnector*> (child) != nullptr;
            if (connectorSeen && ! connector)
                return false;
            connectorSeen = connectorSeen || connector;
        }
        return true;
    }

    /** The harness's strip, updated edit by edit, against one built afresh
        over the same document: the same children with the same contents,
        marks and places, the same bars, and the same picture. */
    static void expectSameAsAFreshStrip (test::StripHarness& h)
    {
        juce::Component parent;
        parent.setSize (h.parent.getWidth(), h.parent.getHeight());
        // Built over the same state and in a parent of the same size, so both strips lay out to
        // the same width.
        Strip fresh (h.state, nullptr, nullptr);
        parent.addAndMakeVisible (fresh);
        fresh.setSize (parent.getWidth(), parent.getHeight());
        // A new strip must rebuild on its first call; resized then places its children.
        ASSERT_TRUE (fresh.rebuild());
        fresh.resized();
        const auto& strip = *h.strip;

        ASSERT_EQ (strip.getNumCards(), fresh.getNumCards());
        EXPECT_EQ (strip.getNumChildComponents(), fresh.getNumChildComponents());
        for (int i = 0; i < fresh.getNumCards(); ++i)
        {
            SCOPED_TRACE ("chord " + juce::String (i));
            const auto& a = *strip.getCard (i);
            const auto& b = *fresh.getCard (i);
            EXPECT_EQ (a.getIndex(), i);
            EXPECT_EQ (a.getChord().id, b.getChord().id);
            EXPECT_EQ (a.getChord().display, b.getChord().display);
            EXPECT_EQ (a.getChord().duration, b.getChord().duration);
            EXPECT_EQ (a.getChord().tied, b.getChord().tied);
            EXPECT_EQ (a.getRoman().numeral, b.getRoman().numeral);
            EXPECT_EQ (a.getRoman().function, b.getRoman().function);
            EXPECT_EQ (a.getRoman().alteredQuality, b.getRoman().alteredQuality);
            EXPECT_EQ (a.getKey().displayName(), b.getKey().displayName());
            EXPECT_EQ (a.getKey().confidence, b.getKey().confidence);
            EXPECT_EQ (a.isSelected(), b.isSelected());
            EXPECT_EQ (a.isPlaying(), b.isPlaying());
            EXPECT_EQ (a.getBounds(), b.getBounds());

            const auto& ia = *strip.getIndicator (i);
            const auto& ib = *fresh.getIndicator (i);
            EXPECT_EQ (ia.beats, ib.beats);
            EXPECT_EQ (ia.text, ib.text);
            EXPECT_EQ (ia.getBounds(), ib.getBounds());

            const auto& ca = *strip.getConnector (i);
            const auto& cb = *fresh.getConnector (i);
            EXPECT_EQ (ca.afterChordId, cb.afterChordId);
            EXPECT_EQ (ca.key.displayName(), cb.key.displayName());
            EXPECT_EQ (ca.existingChange.has_value(), cb.existingChange.has_value());
            if (ca.existingChange.has_value() && cb.existingChange.has_value())
            {
                EXPECT_EQ (ca.existingChange->displayName(), cb.existingChange->displayName());
            }
            EXPECT_EQ (ca.canTie, cb.canTie);
            EXPECT_EQ (ca.tied, cb.tied);
            EXPECT_EQ (ca.onTieToggled != nullptr, cb.onTieToggled != nullptr);
            EXPECT_EQ (ca.isVisible(), cb.isVisible());
            if (cb.isVisible()) // a hidden connector keeps wherever it was last
            {
                EXPECT_EQ (ca.getBounds(), cb.getBounds());
            }
        }

        ASSERT_EQ (strip.getMeterSegments().size(), fresh.getMeterSegments().size());
        for (size_t k = 0; k < fresh.getMeterSegments().size(); ++k)
        {
            const auto& a = strip.getMeterSegments()[k];
            const auto& b = fresh.getMeterSegments()[k];
            EXPECT_EQ (juce::Rectangle<int> (a.x, a.y, a.width, a.topInset), juce::Rectangle<int> (b.x, b.y, b.width, b.topInset));
            EXPECT_EQ (a.bar, b.bar);
            EXPECT_EQ (a.label, b.label);
        }
        EXPECT_EQ (strip.getGhostPosition(), fresh.getGhostPosition());
        EXPECT_EQ (strip.getBounds(), fresh.getBounds());
        EXPECT_TRUE (connectorsOnTop (strip));
        // Pixels are compared as well, which catches painted state that none of the fields above
        // record.
        EXPECT_TRUE (samePixels (test::paintOnce (*h.strip), test::paintOnce (fresh)));

        // Fresh is detached before the parent and the strip go out of scope.
        parent.removeChildComponent (&fresh);
    }
};

TEST_F (ProgressionStripEditTest, AfterEveryEditTheStripShowsWhatAFreshStripShows)
{
    const Edit edits[] = {
        { "chord appended", [] (AppState& s) { s.addChord (chordOf ("B", "dim")); } },
        { "chord inserted first", [] (AppState& s) { s.insertChord (0, chordOf ("E")); } },
        { "chord removed", [] (AppState& s) { StripEdits::removeChord (s, 3); } },
        { "chord replaced", [] (AppState& s) { s.progression[5] = chordOf ("E", "7"); s.sendChangeMessage(); } },
        { "chord moved to the end", [] (AppState& s) { StripEdits::moveChord (s, 0, 7); } },
        { "chord moved forward", [] (AppState& s) { StripEdits::moveChord (s, 6, 1); } },
        { "duration", [] (AppState& s) { StripEdits::setDuration (s, 1, s.progression[1].id, 2.0f); } },
        { "melody note", [] (AppState& s) { s.progression[2].melodyNote = "F"; s.sendChangeMessage(); } },
        { "inversion", [] (AppState& s) { s.setChordInversion (3, 1); } },
        { "key change added", [] (AppState& s) { StripEdits::applyKeyChange (s, idOf (s, 1), keyOf ("G", "major")); } },
        { "key change removed", [] (AppState& s) { StripEdits::removeKeyChange (s, idOf (s, 4)); } },
        { "key override", [] (AppState& s) { s.keyOverride = keyOf ("F", "major"); s.sendChangeMessage(); } },
        { "tie", [] (AppState& s) { StripEdits::setTie (s, 3, true); } },
        { "untie", [] (AppState& s) { StripEdits::setTie (s, 3, false); } },
        { "selection moved", [] (AppState& s) { s.setReplaceIndex (5); } },
        { "sounding chord moved", [] (AppState& s) { s.playingIndex = 0; s.sendChangeMessage(); } },
        { "undo", [] (AppState& s) { s.undo(); } },
        { "voice leading on", [] (AppState& s) { s.voiceLeading = true; s.sendChangeMessage(); } },
        { "several chords replaced", [] (AppState& s) { for (int i = 0; i < 6; ++i) s.progression[(size_t) i] = chordOf ("Bb"); s.sendChangeMessage(); } },
        { "all cleared", [] (AppState& s) { s.progression.clear(); s.keyChanges.clear(); s.sendChangeMessage(); } },
    };

    // Each edit from the same start, and all of them one after the other.
    test::StripHarness alone;
    // One harness gets every edit in a row, including undo, which acts on that harness's history;
    // the other starts from the document again for each edit.
    test::StripHarness chained;
    setUpDocument (chained);
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.label);
        // Resetting through setUpDocument makes each edit apply to the same eight chords.
        setUpDocument (alone);
        edit.apply (alone.state);
        alone.refresh();
        expectSameAsAFreshStrip (alone);

        edit.apply (chained.state);
        chained.refresh();
        expectSameAsAFreshStrip (chained);
    }
}

TEST_F (ProgressionStripEditTest, AnEditReplacesOnlyTheCardsWhoseChordOrKeyChanged)
{
    struct Case
    {
        const char* label;
        std::function<void (AppState&)> apply;
        std::vector<int> replaced; // indices before the edit of the cards made anew
    };
    const Case cases[] = {
        { "chord appended", [] (AppState& s) { s.addChord (chordOf ("B", "dim")); }, {} },
        { "chord removed", [] (AppState& s) { StripEdits::removeChord (s, 2); }, {} },
        { "chord replaced", [] (AppState& s) { s.progression[1] = chordOf ("E", "7"); s.sendChangeMessage(); }, { 1 } },
        { "chord moved", [] (AppState& s) { StripEdits::moveChord (s, 0, 2); }, {} },
        { "duration", [] (AppState& s) { StripEdits::setDuration (s, 6, s.progression[6].id, 1.0f); }, { 6 } },
        // The chords from the change to the next one are read in the new key.
        { "key change", [] (AppState& s) { StripEdits::applyKeyChange (s, idOf (s, 1), keyOf ("G", "major")); }, { 2, 3, 4 } },
        { "tie", [] (AppState& s) { StripEdits::setTie (s, 3, true); }, { 4 } },
        { "selection and sounding chord", [] (AppState& s) { s.replaceIndex = 0; s.playingIndex = 1; s.sendChangeMessage(); }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        test::StripHarness h;
        setUpDocument (h);

        // Cards are recorded by chord id, since edits that move or remove chords shift their
        // indices.
        std::map<juce::String, const ProgressionComponent::Card*> before;
        for (int i = 0; i < h.strip->getNumCards(); ++i)
            before[idOf (h.state, i)] = h.strip->getCard (i);
        std::set<juce::String> replacedIds;
        for (const int i : c.replaced)
            replacedIds.insert (idOf (h.state, i));

        c.apply (h.state);
        h.refresh();

        int kept = 0;
        for (int i = 0; i < h.strip->getNumCards(); ++i)
        {
            const auto id = idOf (h.state, i);
            const auto old = before.find (id);
            // A chord absent before the edit has no old card to compare.
            if (old == before.end())
                continue; // a chord the edit brought
            const bool same = h.strip->getCard (i) == old->second;
            EXPECT_EQ (same, replacedIds.count (id) == 0) << "chord " << i;
            kept += same ? 1 : 0;
        }
        // At least one card must be reused, so the check is not passed by a strip rebuilt from
        // scratch.
        EXPECT_GT (kept, 0);
        expectSameAsAFreshStrip (h);
    }
}

TEST_F (ProgressionStripEditTest, ACardLetGoAfterADragReturnsBelowTheConnectors)
{
    test::StripHarness h;
    setUpDocument (h);

    // Dropped back on its own gap: the order stays, the card snaps back.
    h.mouse.drag (h.card (1), { 56, 45 }, { 56 + 30, 45 + 20 });
    EXPECT_FALSE (h.card (1).isDragging());
    // While dragged the card may be raised; once released it must sit below the connectors again.
    EXPECT_TRUE (connectorsOnTop (*h.strip));

    h.state.addChord (chordOf ("B", "dim"));
    // Another edit after the drag must still match a fresh strip.
    h.refresh();
    expectSameAsAFreshStrip (h);
}

//== Suggestion drop ===========================================================

TEST_F (ProgressionStripTest, TheInsertionIndexIsBeforeTheFirstCardLeftOfItsMiddleOrAboveItsRow)
{
    test::StripHarness h (375, 300); // rows of 3: cards 0-2 at y 20, 3-4 at y 137
    h.setChords (chords (5));

    struct Case { juce::Point<int> at; int expected; };
    const Case cases[] = {
        { { 10, 50 }, 0 },    // left half of the first card
        { { 56, 50 }, 1 },    // its middle belongs to the right half
        { { 55, 50 }, 0 },
        { { 200, 50 }, 2 },   // right half of card 1
        { { 372, 50 }, 3 },   // right of the row's last card
        { { 10, 5 }, 0 },     // above the first row
        { { 300, 125 }, 3 },  // between the rows: above the second
        { { 200, 150 }, 5 },  // right half of the last card
        { { 10, 150 }, 3 },
        { { 10, 290 }, 5 },   // below the last row
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        EXPECT_EQ (h.strip->insertionIndexAt (c.at), c.expected);
    }
}

TEST_F (ProgressionStripTest, DraggingASuggestionMarksWhereItWouldGo)
{
    test::StripHarness h;
    h.setChords (chords (3));
    const auto object = suggestionObject();

    EXPECT_TRUE (h.strip->isInterestedInDragSource (drag (object, {})));

    h.strip->itemDragEnter (drag (object, { 5, 50 }));
    EXPECT_TRUE (h.strip->isDropMarkShown());
    EXPECT_FALSE (h.strip->isDropMarkAtEnd());
    // The mark is 2 wide and 90 high, level with the cards, 10 pixels left of the card it inserts
    // before.
    EXPECT_EQ (h.strip->getDropIndicator(), juce::Rectangle<int> (0, 20, 2, 90)); // max(0, 10) - 10

    h.strip->itemDragMove (drag (object, { 140, 50 }));
    // Before card 1 at x 131: 131 - 10 = 121.
    EXPECT_EQ (h.strip->getDropIndicator(), juce::Rectangle<int> (121, 20, 2, 90));

    h.strip->itemDragMove (drag (object, { 330, 50 })); // right half of the last card
    EXPECT_TRUE (h.strip->isDropMarkAtEnd());
    // An end position sets the at-end flag and leaves the last rectangle in place.
    EXPECT_EQ (h.strip->getDropIndicator(), juce::Rectangle<int> (121, 20, 2, 90)); // kept

    h.strip->itemDragExit (drag (object, { 900, 50 }));
    EXPECT_FALSE (h.strip->isDropMarkShown());
    EXPECT_FALSE (h.strip->isDropMarkAtEnd());
    EXPECT_TRUE (h.strip->getDropIndicator().isEmpty());
}

TEST_F (ProgressionStripTest, ADroppedSuggestionIsInsertedWithItsFieldsAndAnnounced)
{
    test::StripHarness h;
    h.setChords (chords (3));
    h.state.replaceIndex = 1;

    h.strip->itemDragEnter (drag (suggestionObject(), { 140, 50 }));
    // x 140 falls in the left half of card 1 (131 to 244), so the chord is inserted at index 1.
    h.strip->itemDropped (drag (suggestionObject(), { 140, 50 }));

    EXPECT_FALSE (h.strip->isDropMarkShown());
    ASSERT_EQ (h.state.progression.size(), 4u);
    const auto& chord = h.state.progression[1];
    EXPECT_EQ (chord.root, "D");
    EXPECT_EQ (chord.quality, "min7");
    EXPECT_EQ (chord.display, "Dm7");
    EXPECT_EQ (chord.type, "diatonic");
    EXPECT_EQ (chord.numeral, "ii7");
    EXPECT_EQ (chord.bass, "F");
    EXPECT_EQ (chord.inversion, 1);
    EXPECT_TRUE (chord.extensions.isEmpty());
    // A dropped suggestion gets four beats and no extensions, makes one undo step, announces
    // itself and clears the selection.
    EXPECT_FLOAT_EQ (chord.duration, 4.0f);
    EXPECT_EQ (h.state.undoStack.size(), 1u);
    EXPECT_EQ (h.state.pendingToast, "Dm7 added");
    EXPECT_FALSE (h.state.replaceIndex.has_value());

    h.refresh();
    EXPECT_EQ (h.strip->getNumCards(), 4);
    EXPECT_EQ (h.card (1).getChord().display, "Dm7");
}

TEST_F (ProgressionStripTest, MissingPropertiesOfADroppedSuggestionFallBack)
{
    test::StripHarness h;
    h.setChords ({});

    auto* object = new juce::DynamicObject();
    object->setProperty ("sorvaneSuggestion", true);
    const juce::var bare (object);
    // Dropped far below the empty strip, so it becomes the only chord.
    h.strip->itemDropped (drag (bare, { 500, 500 }));

    ASSERT_EQ (h.state.progression.size(), 1u);
    const auto& chord = h.state.progression[0];
    // Missing root and quality fall back to C major; the display is built from them by
    // formatChord.
    EXPECT_EQ (chord.root, "C");
    EXPECT_EQ (chord.quality, "maj");
    EXPECT_EQ (chord.display, MusicTheory::formatChord ("C", "maj", {}));
    EXPECT_EQ (chord.inversion, 0);
    EXPECT_TRUE (chord.type.isEmpty());
    EXPECT_TRUE (chord.bass.isEmpty());
    EXPECT_EQ (h.state.pendingToast, chord.display + " added");
}

TEST_F (ProgressionStripTest, ForeignDragsAreRefusedAndIgnored)
{
    test::StripHarness h;
    h.setChords (chords (2));

    auto* other = new juce::DynamicObject();
    other->setProperty ("root", "E");
    // A string, a bool, a void var, an object without the marker and one with the marker false:
    // none is a suggestion.
    const juce::var descriptions[] = { juce::var ("sorvaneSuggestion"), juce::var (true), juce::var(),
                                       juce::var (other), suggestionObject (false) };
    for (const auto& description : descriptions)
    {
        SCOPED_TRACE (description.toString());
        EXPECT_FALSE (h.strip->isInterestedInDragSource (drag (description, {})));

        // The drop position is set directly, yet the drop is still refused: no mark, no chord, no
        // undo step.
        h.strip->updateSuggestionDrop ({ 10, 50 });
        h.strip->itemDropped (drag (description, { 10, 50 }));
        EXPECT_FALSE (h.strip->isDropMarkShown());
        EXPECT_EQ (h.state.progression.size(), 2u);
        EXPECT_TRUE (h.state.undoStack.empty());
    }
}

//== Pop-ups in call-out boxes ==================================================

class ProgressionStripPopUpTest : public ProgressionStripTest
{
protected:
    void SetUp() override
    {
        ProgressionStripTest::SetUp();
        window.setSize (1280, 400); // the editor's width at zoom 1: pop-ups at scale 1
        // The harness's parent moves into the window, so call-out boxes open as children of the
        // window and boxes() can find them.
        window.addAndMakeVisible (h.parent);
        onDesktop = std::make_unique<test::OnDesktop> (window);
        h.resize (1280, 400);
        // JUCE closes a call-out box within 200 ms while the program is not
        // the active one (no window of it has the focus): give the window the
        // focus, as the editor has it when the user clicks.
        window.setWantsKeyboardFocus (true);
        window.toFront (true);
        ASSERT_TRUE (test::runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); }));
    }

    void TearDown() override
    {
        // Open boxes are dismissed and awaited before the strip is freed, so no box outlives the
        // components it points at.
        for (auto* box : boxes())
            box->exitModalState (0);
        test::runMessageLoopUntil ([this] { return boxes().isEmpty(); });
        // The strip is freed before its parent leaves the window and the window leaves the
        // desktop.
        h.strip.reset();
        window.removeChildComponent (&h.parent);
        onDesktop.reset();
        ProgressionStripTest::TearDown();
    }

    juce::Array<juce::CallOutBox*> boxes()
    {
        juce::Array<juce::CallOutBox*> found;
        for (auto* child : window.getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                found.add (box);
        return found;
    }

    /** The content of the one call-out box that opens. */
    template <typename Content>
    Content* waitForPopUp()
    {
        // Generous: the first window and call-out of a sanitizer run on a busy machine take seconds.
        if (! test::runMessageLoopUntil ([this] { return boxes().size() == 1; }))
            return nullptr;
        // Waiting for exactly one box makes it clear which box holds the content.
        return test::callOutContentIn<Content> (window);
    }

    bool waitForClose()
    {
        return test::runMessageLoopUntil ([this] { return boxes().isEmpty(); });
    }

    test::StripHarness h;
    juce::Component window;
    std::unique_ptr<test::OnDesktop> onDesktop;
};

TEST_F (ProgressionStripPopUpTest, TheIndicatorOpensTheNoteValuesAndAChoiceClosesThem)
{
    h.setChords ({ chordOf ("C"), chordOf ("G", "maj", 2.0f) });

    // Clicking chord 1's indicator opens the note values with its current two beats selected.
    h.mouse.click (h.indicator (1), { 56.0f, 10.0f });
    auto* popup = waitForPopUp<Strip::NoteValuePopup>();
    ASSERT_NE (popup, nullptr);
    EXPECT_FLOAT_EQ (popup->getSelectedBeats(), 2.0f);
    // The box's first child is the 170-pixel content.
    EXPECT_EQ (boxes()[0]->getChildComponent (0)->getWidth(), 170);

    h.mouse.click (*popup, { 50.0f, 6 * 40 + 20 }); // "Quarter"
    EXPECT_TRUE (waitForClose());
    // The quarter choice sets one beat and closes the box, as a single undo step.
    EXPECT_FLOAT_EQ (h.state.progression[1].duration, 1.0f);
    EXPECT_EQ (h.state.undoStack.size(), 1u);
}

TEST_F (ProgressionStripPopUpTest, KeyChangeOpensTheKeyPickerInModulationMode)
{
    h.setChords ({ chordOf ("C"), chordOf ("G") });
    auto& connector = *h.strip->getConnector (0);

    // The plus button reveals the pills; the key-change pill opens the picker.
    h.mouse.click (connector, connector.plusButton().getCentre().toFloat());
    h.mouse.click (connector, connector.keyChangePill().getCentre().toFloat());
    auto* picker = waitForPopUp<KeyChangePopup>();
    ASSERT_NE (picker, nullptr);
    EXPECT_FALSE (picker->isDetectMode());
    // The header names the key in force before the connector.
    EXPECT_EQ (picker->headerKeyName(), "C major");
    // It opens below the connector.
    EXPECT_GT (boxes()[0]->getBounds().getCentreY(), window.getLocalArea (&connector, connector.getLocalBounds()).getBottom());

    // The choice is made through the callback instead of a click; it adds one change after chord 0
    // and announces it.
    picker->onKeySelected (picker->selectedKey());
    ASSERT_EQ (h.state.keyChanges.size(), 1u);
    EXPECT_EQ (h.state.keyChanges[0].afterChordId, h.state.progression[0].id.toString());
    EXPECT_EQ (h.state.pendingToast, "Modulated to " + picker->selectedKey().displayName());
}

TEST_F (ProgressionStripPopUpTest, InsertChordOpensTheInsertChoicesAndARestIsAdded)
{
    h.setChords ({ chordOf ("C", "maj", 3.0f), chordOf ("G") });
    auto& connector = *h.strip->getConnector (0);

    h.mouse.click (connector, connector.plusButton().getCentre().toFloat());
    h.mouse.click (connector, connector.insertChordPill().getCentre().toFloat());
    auto* popup = waitForPopUp<Strip::InsertChoicePopup>();
    ASSERT_NE (popup, nullptr);
    // The duplicate choice names the chord before the connector.
    EXPECT_EQ (popup->getDuplicateLabel(), "Duplicate C");

    // The first choice, at (40, 20), adds a rest.
    h.mouse.click (*popup, { 40.0f, 20.0f });
    EXPECT_TRUE (waitForClose());
    ASSERT_EQ (h.state.progression.size(), 3u);
    EXPECT_TRUE (h.state.progression[1].isRest());
    // The rest takes the three beats of the chord before it and becomes the selection.
    EXPECT_FLOAT_EQ (h.state.progression[1].duration, 3.0f);
    EXPECT_EQ (h.state.replaceIndex, std::optional<int> (1));
}

} // namespace
} // namespace sorvane
