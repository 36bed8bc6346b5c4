/*
 * Checks how chord durations are shown and changed in the progression strip. Free functions map a
 * beat count to a note glyph, compare beats within float precision, tint SVG black, and cache
 * parsed glyphs per resource and colour, which drawNoteSymbol draws through. The strip's
 * NoteValueIndicator paints the glyph, leaving room for a melody note name, and reports clicks.
 * makeDurationPopup builds a NoteValuePopup whose eight 40-pixel rows turn a click into a new
 * duration. A choice writes one undo snapshot and is dropped when the chord it was made for has
 * moved or gone.
 */
#include "ui/progression/ProgressionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane
{
namespace
{

using test::chordOf;
using Strip = ProgressionStrip;

class ProgressionDurationsTest : public test::ProgressionStripFixture
{
protected:
    /** Left and right edge of the ink (alpha above a quarter) in an image. */
    static juce::Range<int> inkColumns (const juce::Image& image, int fromX = 0, int toX = -1)
    {
        if (toX < 0)
            toX = image.getWidth();
        int left = -1, right = -1;
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                {
                    if (left < 0)
                        left = x;
                    right = x + 1;
                    // One inked pixel is enough for a column, so the rest of that column is
                    // skipped.
                    break;
                }
        return { left, right };
    }

    test::StripHarness h;
};

//== Glyphs ====================================================================

TEST_F (ProgressionDurationsTest, EachDurationGetsTheGlyphOfTheFirstNoteValueItMatches)
{
    struct Case { float beats; int resource; bool centred; float factor; };
    // Values between the listed note values take a shorter one's glyph: 2.5 shares 2's, 1.25
    // shares 1's, and 0.75, 0.25 and 0 share 0.5's. Only centred glyphs carry a non-zero factor.
    const Case cases[] = {
        { 8.0f, 0, true, 3.0f },   { 12.0f, 2, true, 2.2f }, { 6.0f, 1, true, 3.0f },
        { 5.0f, 2, true, 2.2f },   // an imported length: the whole note
        { 4.0f, 2, true, 2.2f },   { 3.0f, 3, false, 0.0f }, { 2.5f, 4, false, 0.0f },
        { 2.0f, 4, false, 0.0f },  { 1.5f, 5, false, 0.0f }, { 1.25f, 6, false, 0.0f },
        { 1.0f, 6, false, 0.0f },  { 0.75f, 7, false, 0.0f }, { 0.5f, 7, false, 0.0f },
        { 0.25f, 7, false, 0.0f }, { 0.0f, 7, false, 0.0f },
        { 3.0f + 1.0e-7f, 3, false, 0.0f }, // equal within float precision
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.beats);
        const auto glyph = noteGlyphFor (c.beats);
        EXPECT_EQ (glyph.resource, c.resource);
        EXPECT_EQ (glyph.centred, c.centred);
        EXPECT_FLOAT_EQ (glyph.factor, c.factor);
    }
}

TEST_F (ProgressionDurationsTest, BeatValuesCompareWithinFloatPrecision)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float a, b; bool equal; };
    // Values one float step apart count as equal while 4 and 4.001 do not; zero matches a
    // denormal, infinity matches only itself, and NaN matches nothing, not even NaN.
    const Case cases[] = {
        { 4.0f, 4.0f, true },       { 4.0f, 4.0000004f, true }, { 4.0f, 4.001f, false },
        { 0.0f, 1.0e-39f, true },   { 0.5f, 1.5f, false },      { inf, inf, true },
        { inf, 4.0f, false },       { nan, nan, false },        { 1.5f, 1.5000001f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " " + juce::String (c.b));
        EXPECT_EQ (beatsApproximatelyEqual (c.a, c.b), c.equal);
    }
}

TEST_F (ProgressionDurationsTest, TintingReplacesBlackStrokesAndGivesEvenOddShapesAFill)
{
    // Three paths: an evenodd path with no fill gains the tint as a new fill placed before
    // fill-rule; a black stroke on an unfilled path takes the tint while fill="none" stays; a
    // black fill is tinted, but a stroke attribute written with spaces around its "=" is left as
    // it was.
    const juce::String svg ("<svg><path fill-rule=\"evenodd\" d=\"M0 0\"/>"
                            "<path fill=\"none\" stroke=\"#000\" d=\"M1 1\"/>"
                            "<path fill=\"#000000\" stroke = \"#000\" d=\"M2 2\"/></svg>");
    const auto tinted = tintSvgBlack (svg, juce::Colour (0xff0a1bc2));
    EXPECT_EQ (tinted, "<svg><path fill=\"#0a1bc2\" fill-rule=\"evenodd\" d=\"M0 0\"/>"
                       "<path fill=\"none\" stroke=\"#0a1bc2\" d=\"M1 1\"/>"
                       "<path fill=\"#0a1bc2\" stroke = \"#000\" d=\"M2 2\"/></svg>");
}

TEST_F (ProgressionDurationsTest, GlyphsAreParsedOncePerResourceAndColour)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    const auto colour = juce::Colour (0xff123457);
    // The glyph cache is shared by the whole test process, so its growth is measured from the size
    // before.
    const auto before = noteGlyphCacheSize();

    drawNoteSymbol (g, 20, 20, 4.0f, colour, {}, 4.5f, 3.2f, 11.0f);
    EXPECT_EQ (noteGlyphCacheSize(), before + 1);
    for (const float beats : { 5.0f, 7.0f, 4.5f, 4.0f }) // all drawn as a whole note
        drawNoteSymbol (g, 20, 20, beats, colour, {}, 4.5f, 3.2f, 11.0f);
    EXPECT_EQ (noteGlyphCacheSize(), before + 1);

    // A different alpha makes a different colour and 1 beat a different resource, so each adds one
    // entry, three in all.
    drawNoteSymbol (g, 20, 20, 4.0f, colour.withAlpha (0.5f), {}, 4.5f, 3.2f, 11.0f);
    drawNoteSymbol (g, 20, 20, 1.0f, colour, {}, 4.5f, 3.2f, 11.0f);
    EXPECT_EQ (noteGlyphCacheSize(), before + 3);
}

TEST_F (ProgressionDurationsTest, EveryGlyphParsesAndPutsItsHeadOnThePoint)
{
    // Each glyph drawn large with its head at (60, 100): the head's ink (an
    // outline for the hollow values) lies on all four sides of that point.
    for (const auto& row : Strip::NoteValuePopup::kRows)
    {
        SCOPED_TRACE (row.name);
        juce::Image image (juce::Image::ARGB, 120, 200, true);
        {
            juce::Graphics g (image);
            drawNoteSymbol (g, 60, 100, row.beats, juce::Colours::red, {}, 16.0f, 11.0f, 50.0f);
        }
        const auto inkAt = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 64; };
        // Walks up to 24 pixels from the point in one direction and stops at the first inked
        // pixel; a hollow head passes because its outline lies within that reach.
        const auto anyInk = [&] (int x0, int y0, int dx, int dy)
        {
            for (int step = 0; step < 24; ++step)
                if (inkAt (x0 + dx * step, y0 + dy * step))
                    return true;
            return false;
        };
        EXPECT_TRUE (anyInk (60, 100, -1, 0));
        EXPECT_TRUE (anyInk (60, 100, 1, 0));
        EXPECT_TRUE (anyInk (60, 100, 0, -1));
        EXPECT_TRUE (anyInk (60, 100, 0, 1));
    }
}

//== Indicator =================================================================

TEST_F (ProgressionDurationsTest, TheIndicatorCentresItsGlyphAndMakesRoomForAMelodyNote)
{
    // Both chords are one beat long; only the second carries a melody note.
    auto plain = chordOf ("C", "maj", 1.0f);
    auto annotated = chordOf ("F", "maj", 1.0f);
    annotated.melodyNote = "A";
    h.setChords ({ plain, annotated });

    EXPECT_TRUE (h.indicator (0).text.isEmpty());
    EXPECT_EQ (h.indicator (1).text, "A");
    EXPECT_FLOAT_EQ (h.indicator (1).beats, 1.0f);

    // Without a note, the glyph's ink is centred near 113 × 0.5 = 56.5. With one, only columns 0
    // to 54 are searched, left of the name, and the glyph's centre must sit near 113 × 0.3 = 33.9.
    const auto centred = inkColumns (test::paintOnce (h.indicator (0)));
    EXPECT_NEAR ((centred.getStart() + centred.getEnd()) / 2.0, 113 * 0.5, 4.0);
    const auto glyph = inkColumns (test::paintOnce (h.indicator (1)), 0, 54); // left of the note name at 0.48 w
    EXPECT_NEAR ((glyph.getStart() + glyph.getEnd()) / 2.0, 113 * 0.3, 4.0);
}

TEST_F (ProgressionDurationsTest, AClickOnTheIndicatorHandsItsBeatsAndItselfToTheLauncher)
{
    Strip::NoteValueIndicator indicator;
    indicator.setSize (113, 20);
    indicator.beats = 3.0f;
    std::vector<std::pair<float, juce::Component*>> calls;
    indicator.onClick = [&calls] (float beats, juce::Component* anchor) { calls.emplace_back (beats, anchor); };

    // The click counts once. The second press, released 20 pixels below the 20-high indicator,
    // adds no call, so a call needs a release on the indicator and a press alone never makes one.
    h.mouse.click (indicator, { 50, 10 });
    h.mouse.press (indicator, { 50, 10 });
    h.mouse.release (indicator, { 50, 30 }, juce::ModifierKeys::leftButtonModifier, juce::Point<float> (50, 10)); // released below it
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_FLOAT_EQ (calls[0].first, 3.0f);
    EXPECT_EQ (calls[0].second, &indicator);
}

//== Pop-up ====================================================================

TEST_F (ProgressionDurationsTest, ThePopUpListsEightValuesInFortyPixelBands)
{
    EXPECT_EQ (Strip::NoteValuePopup::kRows.size(), 8u);
    struct Case { int y; int row; };
    // Rows start 8 pixels down and are 40 high, so row = (y - 8) / 40 for y from 8 to 327: y 48
    // gives (48 - 8) / 40 = 1, and y 288 gives 7. Above 8, or from 328 on, there is no row (-1).
    const Case cases[] = { { 0, -1 }, { 4, -1 }, { 7, -1 }, { 8, 0 }, { 47, 0 }, { 48, 1 },
                           { 287, 6 }, { 288, 7 }, { 327, 7 }, { 328, -1 }, { 330, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        EXPECT_EQ (Strip::NoteValuePopup::rowAt (c.y), c.row);
    }

    Strip::NoteValuePopup popup (4.0f);
    // 336 = 8 + 8 × 40 + 8: the eight rows with 8 pixels of padding above and below.
    EXPECT_EQ (popup.getWidth(), 170);
    EXPECT_EQ (popup.getHeight(), 336);
    // y 100 is (100 - 8) / 40 = 2.3, row 2; moving into the top padding clears the hover, and
    // leaving the popup clears it even from row 7.
    h.mouse.enter (popup, { 50, 100 });
    h.mouse.move (popup, { 50, 100 });
    EXPECT_EQ (popup.getHoverRow(), 2);
    h.mouse.move (popup, { 50, 4 });
    EXPECT_EQ (popup.getHoverRow(), -1);
    h.mouse.move (popup, { 50, 300 });
    h.mouse.exit (popup, { 50, 400 });
    EXPECT_EQ (popup.getHoverRow(), -1);
}

TEST_F (ProgressionDurationsTest, ChoosingAValueSetsTheDurationWithOneSnapshot)
{
    auto annotated = chordOf ("G", "maj", 4.0f);
    h.setChords ({ chordOf ("C"), annotated });
    h.state.replaceIndex = 0;
    // replaceIndex and the tone filter are set beforehand to show that a duration change leaves
    // them as they were.
    h.state.chordToneFilter = { "G" };
    // Note 64 sounds from beat 0 to 3 and note 67 from 3 to 8; once the first chord is 2 beats
    // long, the second starts at beat 2, under note 64, hence "E".
    std::vector<SavedMelodyEvent> melody { { 0.0, true, 64, 100 }, { 3.0, false, 64, 0 }, { 3.0, true, 67, 100 }, { 8.0, false, 67, 0 } };
    h.state.getMelodyHook = [&melody] { return melody; };

    auto popup = h.strip->makeDurationPopup (0, 4.0f);
    // y 180 falls in row (180 - 8) / 40 = 4, the half note.
    h.mouse.click (*popup, { 50, 4 * 40 + 20 }); // "Half"
    EXPECT_FLOAT_EQ (h.state.progression[0].duration, 2.0f);
    EXPECT_FLOAT_EQ (popup->getSelectedBeats(), 2.0f);
    // One choice, one undo snapshot.
    EXPECT_EQ (h.state.undoStack.size(), 1u);
    EXPECT_EQ (h.state.progression[1].melodyNote, "E"); // the melody moved under the shorter chord
    EXPECT_EQ (h.state.replaceIndex, std::optional<int> (0));
    EXPECT_EQ (h.state.chordToneFilter, juce::StringArray ("G"));
    EXPECT_TRUE (h.state.pendingToast.isEmpty());

    h.refresh();
    EXPECT_FLOAT_EQ (h.indicator (0).beats, 2.0f);
    EXPECT_EQ (h.card (1).getX(), 131);
}

TEST_F (ProgressionDurationsTest, TheCurrentValueAndReleasesOutsideTheRowsChangeNothing)
{
    h.setChords ({ chordOf ("C", "maj", 3.0f) });
    auto popup = h.strip->makeDurationPopup (0, 3.0f);
    int choices = 0;
    // Wraps the strip's own handler so calls are counted while its effect is kept.
    const auto choose = popup->onChoose;
    popup->onChoose = [&] (float beats) { ++choices; choose (beats); };

    // y 140 is row 3, the current 3-beat value: onChoose still runs once, yet no snapshot is taken
    // and the duration is untouched. The clicks at y 4 and 330 fall outside the rows and call
    // nothing.
    h.mouse.click (*popup, { 50, 3 * 40 + 20 }); // "Dotted Half", the current value
    EXPECT_EQ (choices, 1);
    h.mouse.click (*popup, { 50, 4 });
    h.mouse.click (*popup, { 50, 330 });
    EXPECT_EQ (choices, 1);
    EXPECT_TRUE (h.state.undoStack.empty());
    EXPECT_FLOAT_EQ (h.state.progression[0].duration, 3.0f);
}

TEST_F (ProgressionDurationsTest, AChoiceForAChordThatMovedOrWentIsIgnored)
{
    struct Case { const char* label; std::function<void (AppState&)> change; };
    // Each case changes the progression after the popup for index 0 opens; in the swap case index
    // 0 still exists but holds another chord, so the guard must check more than the index.
    const Case cases[] = {
        { "removed", [] (AppState& s) { s.progression.erase (s.progression.begin()); } },
        { "another chord in its place", [] (AppState& s) { std::swap (s.progression[0], s.progression[1]); } },
        { "progression emptied", [] (AppState& s) { s.progression.clear(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        h.setChords ({ chordOf ("C"), chordOf ("G", "maj", 2.0f) });
        auto popup = h.strip->makeDurationPopup (0, 4.0f);
        c.change (h.state);
        const auto before = h.state.progression;

        // y 260 falls in row 6.
        h.mouse.click (*popup, { 50, 6 * 40 + 20 }); // "Quarter"
        EXPECT_TRUE (h.state.undoStack.empty());
        ASSERT_EQ (h.state.progression.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_FLOAT_EQ (h.state.progression[i].duration, before[i].duration);
    }
}

TEST_F (ProgressionDurationsTest, AnImportedLengthMarksNoRowAsCurrent)
{
    // No row matches 5 beats, so an imported 5-beat chord has no row marked as current.
    for (const auto& row : Strip::NoteValuePopup::kRows)
        EXPECT_FALSE (beatsApproximatelyEqual (row.beats, 5.0f)) << row.name;

    // The value texts use the fraction sign, which every face can draw.
    EXPECT_EQ (juce::String::fromUTF8 (Strip::NoteValuePopup::kRows[5].valueText),
               juce::String (juce::CharPointer_UTF8 ("1\xc2\xbd beats")));
}

} // namespace
} // namespace sorvane
