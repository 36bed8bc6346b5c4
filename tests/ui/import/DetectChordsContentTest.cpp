/*
 * Drives DetectChordsContent through gtest cases covering the static overlap check, the chord
 * count with the status and trim lines built from it, mouse hits on the painted controls, field
 * clamping, run-settings capture, the key picker call-out, proposed offsets and keyboard stops.
 * The fixture fills the shared controls at 120 BPM and a zero offset, and appends every count
 * passed to onChordCountChanged to reported. It also resets dark mode and the global modifier keys
 * after each test. Most tests set the MIDI extent fields directly through material() rather than
 * reading a file. They then call computeChordCount, updateChordCount or a FakeMouse action and
 * read the public state back.
 */
#include "ui/import/DetectChordsContent.h"

#include "core/midi/MeterGroupings.h"

#include "ui/controls/KeyChangePopup.h"
#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

// Both strings hold an em dash as raw UTF-8 bytes, so they are turned into juce::String through
// utf8(); JUCE reads a plain char pointer as ASCII, which would not hold the dash.
const char* const kMonophonic = "The MIDI is monophonic \xe2\x80\x94 chord detection needs at least one moment with two or more notes playing together.";
const char* const kAuto = "Auto \xe2\x80\x94 chord count determined by detection.";

class DetectChordsContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Dark mode is a static shared by every component, so it is set before and after each test
        // to keep one test's theme from reaching another.
        Theme::darkMode = false;
        // Puts 120 into the BPM chip and 0 into the offset field; the cases below that never touch
        // the offset rely on this starting text.
        content.initSharedControls (120.0f, 0.0f);
        // Every reported count is appended, so a test can check both the value and how many
        // reports one action caused.
        content.onChordCountChanged = [this] (int count) { reported.push_back (count); };
    }

    void TearDown() override
    {
        Theme::darkMode = false;
        // Resets JUCE's global modifier state so a press held in one test is not seen by the next.
        juce::ModifierKeys::currentModifiers = {};
    }

    /** 480 ticks per quarter, notes from `first` to `last`. */
    void material (double first, double last, double end = -1.0)
    {
        content.ticksPerQuarter = 480;
        content.firstNoteOn = first;
        content.lastNoteOff = last;
        // With no explicit end, the file ends at the last note-off; a case passes end to put the
        // file's end elsewhere.
        content.endTick = end >= 0.0 ? end : last;
    }

    void setOffset (const juce::String& text)
    {
        content.offsetEditor.setText (text, false);
        // Runs the same handler the editor runs when the user leaves it, which is where the
        // content clamps the text and recomputes the count.
        content.offsetEditor.onFocusLost();
    }

    // Coordinates are in the content's own space, not the screen's.
    void click (int x, int y) { mouse.click (content, { (float) x, (float) y }); }

    static juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    DetectChordsContent content;
    std::vector<int> reported;
    test::FakeMouse mouse;
};

//== The overlap test ===========================================================

TEST (DetectChordsContentOverlap, NotesSoundTogetherOnlyBeyondAThirtySecondNote)
{
    using Intervals = std::vector<std::pair<double, double>>;
    struct Case
    {
        const char* label;
        Intervals intervals;
        int ticksPerQuarter;
        bool expected;
    };
    // At 480 ticks per quarter, a thirty-second note is 60 ticks, so an overlap of exactly 60
    // (0-540 against 480-960) does not count and 61 does. With zero resolution there is no
    // tolerance: any positive overlap counts, but ends that only touch do not.
    const Case cases[] = {
        { "no notes", {}, 480, false },
        { "one note", { { 0, 960 } }, 480, false },
        { "overlap of exactly 60 ticks at 480", { { 0, 540 }, { 480, 960 } }, 480, false },
        { "one tick more", { { 0, 541 }, { 480, 960 } }, 480, true },
        { "two notes starting together", { { 0, 480 }, { 0, 480 } }, 480, true },
        { "notes that touch", { { 0, 480 }, { 480, 960 }, { 960, 1440 } }, 480, false },
        { "given out of order", { { 960, 1440 }, { 0, 1000 } }, 480, false },
        { "a long note under later ones", { { 0, 4000 }, { 480, 500 }, { 2000, 2100 } }, 480, true },
        { "the running end, not the last end, counts", { { 0, 2000 }, { 100, 110 }, { 1900, 2500 } }, 480, true },
        { "no resolution: any overlap counts", { { 0, 481 }, { 480, 960 } }, 0, true },
        { "no resolution: touching still does not", { { 0, 480 }, { 480, 960 } }, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The out-of-order case overlaps by only 40 ticks (960 to 1000) and expects false, so
        // overlap is judged after ordering by start. The running-end case needs the latest end so
        // far (2000), not the previous note's end (110), to find the 100-tick overlap at 1900.
        EXPECT_EQ (DetectChordsContent::anyOverlap (c.intervals, c.ticksPerQuarter), c.expected);
    }
}

//== Count and status line ======================================================

TEST_F (DetectChordsContentTest, CountsFixedChordsFromTheRunsOriginToTheLastNoteOff)
{
    struct Case
    {
        const char* label;
        int ticksPerQuarter;
        double first, last, end;
        float rhythm;
        const char* offset;
        int expected;
        bool autoTrim = true;
        int tsNum = 4;
    };
    // The count is the beats from the origin to the last note-off, less the offset, divided by the
    // rhythm and rounded up. The origin is the bar line at or before the first note when autoTrim
    // is on: a first note at 2400 in 4/4 (1920-tick bars) gives origin 1920, so (7680 - 1920) /
    // 480 = 12 one-beat chords. An offset of 2 with 4-beat chords gives (16 - 2) / 4 = 3.5,
    // rounded up to 4.
    const Case cases[] = {
        { "16 beats in 4-beat chords", 480, 0, 7680, 7680, 4.0f, "0", 4 },
        { "16 beats in eighths", 480, 0, 7680, 7680, 0.5f, "0", 32 },
        { "an offset of 2 beats", 480, 0, 7680, 7680, 4.0f, "2", 4 },
        { "counting starts at the bar line before the first note", 480, 960, 7680, 7680, 1.0f, "0", 16 },
        { "the offset counts from that bar line", 480, 960, 7680, 7680, 1.0f, "1", 15 },
        { "a whole silent bar before goes", 480, 2400, 7680, 7680, 1.0f, "0", 12 },
        { "offset at the last note-off", 480, 0, 7680, 7680, 4.0f, "16", 0 },
        { "offset beyond it", 480, 0, 7680, 7680, 4.0f, "20", 0 },
        { "no notes: up to the end of the file", 480, -1, -1, 1920, 1.0f, "0", 4 },
        { "no resolution", 0, 0, 7680, 7680, 4.0f, "0", -1 },
        { "time code", -6360, 0, 7680, 7680, 4.0f, "0", -1 },
        { "no end", 480, -1, -1, 0, 4.0f, "0", -1 },
        { "a partial chord counts", 480, 0, 7741, 7741, 4.0f, "0", 5 },
        { "a release up to a thirty-second late makes no chord", 480, 0, 7740, 7740, 4.0f, "0", 4 },
        { "untrimmed: from the start of the file", 480, 2400, 7680, 7680, 1.0f, "0", 16, false },
        { "untrimmed in 3/4", 480, 2400, 7680, 7680, 1.0f, "0", 16, false, 3 },
    };

    // Fixed mode is set once for every case; Auto is checked separately at the end.
    content.autoMode = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        content.ticksPerQuarter = c.ticksPerQuarter;
        content.firstNoteOn = c.first;
        content.lastNoteOff = c.last;
        content.endTick = c.end;
        content.harmonicRhythmBeats = c.rhythm;
        content.offsetEditor.setText (c.offset, false);
        content.autoTrim = c.autoTrim;
        content.tsNum = c.tsNum;
        // A release 61 ticks past the 16th beat (7741) is more than a thirty-second and adds a
        // fifth chord, while 60 past (7740) does not. Zero resolution, a negative time-code
        // resolution, or no notes with an end tick of 0 give -1. With no notes the count runs to
        // endTick, so 1920 ticks give 4 beats.
        EXPECT_EQ (content.computeChordCount(), c.expected);
    }
    // autoTrim and tsNum are restored because the same content is used for the Auto check below.
    content.autoTrim = true;
    content.tsNum = 4;

    content.autoMode = true;
    // Auto mode gives -2 whatever the material, matching the status text that leaves the count to
    // detection.
    EXPECT_EQ (content.computeChordCount(), -2);
}

TEST_F (DetectChordsContentTest, TheStatusLineSaysWhatTheDetectionWillDo)
{
    struct Case
    {
        const char* label;
        bool monophonic, autoMode;
        double last;
        juce::String expected;
        bool warning;
    };
    // 3000 is the highest count accepted; 3001 turns the line into a warning that still shows the
    // number. Monophonic material overrides the line in both modes, and a last note-off of 0
    // leaves the line empty with no warning.
    const Case cases[] = {
        { "monophonic material, in either mode", true, true, 7680, utf8 (kMonophonic), true },
        { "monophonic in Fixed mode too", true, false, 7680, utf8 (kMonophonic), true },
        { "Auto", false, true, 7680, utf8 (kAuto), false },
        { "one chord", false, false, 480, "Will create 1 chord.", false },
        { "as many chords as the editor holds", false, false, 480.0 * 3000, "Will create 3000 chords.", false },
        { "one more", false, false, 480.0 * 3001, "Too many chords (3001). Try a shorter MIDI clip or a wider rhythm.", true },
        { "no chords", false, false, 0, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // jmax keeps the end tick at 1 or more, so the no-chords case still has a file end.
        material (0, c.last, juce::jmax (c.last, 1.0));
        content.harmonicRhythmBeats = 1.0f;
        content.monophonic = c.monophonic;
        content.autoMode = c.autoMode;
        // updateChordCount is called so that the stored count, and the text derived from it, are
        // refreshed for each case.
        content.updateChordCount();
        EXPECT_EQ (content.statusText(), c.expected);
        EXPECT_EQ (content.statusIsWarning(), c.warning);
    }
}

TEST_F (DetectChordsContentTest, TheTrimLineSaysSoOnlyWhenSilenceIsLeftOut)
{
    const juce::String trimmed ("(Silence has been trimmed from start of MIDI)");
    const juce::String disabled ("(Auto-trim silence from start of MIDI is disabled)");
    struct Case
    {
        const char* label;
        double first;
        bool autoTrim;
        int tsNum;
        juce::String expected;
    };
    // With autoTrim on, the line appears only when at least a whole bar of silence comes before
    // the first note. 960 ticks is half of a 1920-tick 4/4 bar and is kept, 1920 is a full bar,
    // and in 3/4 one bar is 1440 ticks. With autoTrim off, the disabled notice shows for any
    // material.
    const Case cases[] = {
        { "music from tick 0: nothing to trim, nothing said", 0, true, 4, {} },
        { "a rest inside the first bar is kept", 960, true, 4, {} },
        { "a whole silent bar is trimmed", 1920, true, 4, trimmed },
        { "in 3/4 a bar is three beats", 1440, true, 3, trimmed },
        { "no notes", -1, true, 4, {} },
        { "trimming off, said whatever the file", 0, false, 4, disabled },
        { "trimming off before silence", 1920, false, 4, disabled },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        material (c.first, 7680);
        content.autoTrim = c.autoTrim;
        content.tsNum = c.tsNum;
        EXPECT_EQ (content.trimText(), c.expected);
    }
}

TEST_F (DetectChordsContentTest, AHugeFileReportsItsWholeCountAsTooMany)
{
    // A crafted file: billions of ticks at the smallest resolution.
    content.autoMode = false;
    // One tick per quarter over a 5e12-tick span gives 5e12 beats; at half-beat chords that is
    // 1e13 chords, far past the range of int.
    content.ticksPerQuarter = 1;
    content.firstNoteOn = 0;
    content.lastNoteOff = 5.0e12;
    content.endTick = 5.0e12;
    content.harmonicRhythmBeats = 0.5f;
    content.updateChordCount();

    // The stored count saturates at INT_MAX, yet the status line prints the full 10000000000000
    // rather than the clamped value.
    EXPECT_EQ (content.chordCount, std::numeric_limits<int>::max());
    EXPECT_EQ (content.statusText(), "Too many chords (10000000000000). Try a shorter MIDI clip or a wider rhythm.");
    ASSERT_FALSE (reported.empty());
    // Only a large reported count is required here, not its exact value.
    EXPECT_GT (reported.back(), 60);
}

//== Pointer ====================================================================

TEST_F (DetectChordsContentTest, TheModeSegmentsSwitchModeAndReportTheNewCount)
{
    material (0, 7680);
    // Leaving Auto reports the Fixed count once: 16 beats of material give 4 chords at the opening
    // rhythm.
    click (160, 140); // Fixed
    EXPECT_FALSE (content.autoMode);
    EXPECT_EQ (reported, std::vector<int> { 4 });

    // Clicking the segment already selected reports nothing, so reports come only on a change of
    // mode.
    click (160, 140); // unchanged: nothing reported
    EXPECT_EQ (reported.size(), 1u);

    click (50, 130); // Auto
    EXPECT_TRUE (content.autoMode);
    EXPECT_EQ (reported.back(), -2);

    // x 230 is past the mode control, so the mode stays Auto.
    click (230, 140); // right of the control
    EXPECT_TRUE (content.autoMode);
}

TEST_F (DetectChordsContentTest, NoteValueCellsSetTheValueOfTheModeInBothModes)
{
    const float values[] = { 4.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.5f };
    // Six cells share the width less 30 px, with 6 px between them; x below is the centre of cell
    // i.
    const int cell = (DetectChordsContent::kWidth - 30) / 6;
    material (0, 7680);

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        // In Auto mode a cell sets the shortest note value, and in Fixed mode it sets the chord
        // length; each mode leaves the other's value untouched. The expected count is 16 beats
        // over the value, rounded up: 16 / 1.5 = 10.67, so 11.
        const int x = (cell + 6) * i + cell / 2;

        content.autoMode = true;
        content.harmonicRhythmBeats = 4.0f;
        click (x, 260);
        EXPECT_EQ (content.minNoteBeats, values[i]);
        EXPECT_EQ (content.harmonicRhythmBeats, 4.0f);

        content.autoMode = false;
        content.minNoteBeats = 0.5f;
        click (x, 260);
        EXPECT_EQ (content.harmonicRhythmBeats, values[i]);
        EXPECT_EQ (content.minNoteBeats, 0.5f);
        EXPECT_EQ (reported.back(), (int) std::ceil (16.0 / values[i]));
    }

    // A gap between two cells does nothing.
    content.harmonicRhythmBeats = 2.0f;
    // cell + 3 is in the middle of the 6 px gap after the first cell.
    click (cell + 3, 260);
    EXPECT_EQ (content.harmonicRhythmBeats, 2.0f);
}

TEST_F (DetectChordsContentTest, PrecisionAndMeterReactOnlyInAutoMode)
{
    // Three precision segments share the width less 12 px, with 6 px gaps; (p + 6) * 2 + 10 is 10
    // px into the third segment.
    const int p = (DetectChordsContent::kWidth - 12) / 3;

    // In Fixed mode, precision clicks and the hover on the meter chip and on the precision
    // segments are all ignored.
    content.autoMode = false;
    content.precision = 1;
    click ((p + 6) * 2 + 10, 360);
    EXPECT_EQ (content.precision, 1);
    mouse.move (content, { 100.0f, 180.0f });
    EXPECT_FALSE (content.meterChipHovered);
    mouse.move (content, { 10.0f, 360.0f });
    EXPECT_EQ (content.hoveredPrecision, -1);

    content.autoMode = true;
    click ((p + 6) * 2 + 10, 360);
    EXPECT_EQ (content.precision, 2);
    click (10, 360);
    EXPECT_EQ (content.precision, 0);
    mouse.move (content, { 100.0f, 180.0f });
    EXPECT_TRUE (content.meterChipHovered);
    // Neither precision nor meter hover changes the chord count, so nothing is reported.
    EXPECT_TRUE (reported.empty()); // neither changes the count
}

TEST_F (DetectChordsContentTest, TheIgnoreExtensionsBandTogglesAnywhereAcrossTheWidth)
{
    // The band is hit from x 2 to 411 and y 452 to 473; each click flips the flag.
    const juce::Point<int> points[] = { { 2, 452 }, { 200, 460 }, { 411, 473 } };
    bool expected = false;
    for (auto point : points)
    {
        click (point.x, point.y);
        expected = ! expected;
        EXPECT_EQ (content.ignoreExtensions, expected);
    }
    // y 474 equals the content's height, so this click falls outside the band.
    click (200, 474); // below the band
    EXPECT_EQ (content.ignoreExtensions, expected);
}

TEST_F (DetectChordsContentTest, HoverFollowsTheMouseAndLeavesWithIt)
{
    // 7/8 is one of the meters that shows a grouping chip, so that chip can be hovered.
    content.tsNum = 7;
    content.tsDen = 8;
    const auto chip = content.keyChipBounds();

    struct Case
    {
        const char* label;
        juce::Point<float> at;
        bool key, meter, grouping;
        int mode, cell, precision;
    };
    // Each point sets at most one hover field; the index fields read -1 when nothing of their kind
    // is under the mouse.
    const Case cases[] = {
        { "key chip", chip.getCentre().toFloat(), true, false, false, -1, -1, -1 },
        { "Auto segment", { 20, 130 }, false, false, false, 0, -1, -1 },
        { "Fixed segment", { 150, 130 }, false, false, false, 1, -1, -1 },
        { "meter chip", { 100, 180 }, false, true, false, -1, -1, -1 },
        { "grouping chip of 7/8", { 200, 180 }, false, false, true, -1, -1, -1 },
        { "third cell", { (float) ((DetectChordsContent::kWidth - 30) / 6 + 6) * 2 + 5, 250 }, false, false, false, -1, 2, -1 },
        { "second precision segment", { 200, 350 }, false, false, false, -1, -1, 1 },
        { "nothing", { 300, 60 }, false, false, false, -1, -1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        mouse.move (content, c.at);
        EXPECT_EQ (content.keyChipHovered, c.key);
        EXPECT_EQ (content.meterChipHovered, c.meter);
        EXPECT_EQ (content.groupingChipHovered, c.grouping);
        EXPECT_EQ (content.hoveredMode, c.mode);
        EXPECT_EQ (content.hoveredNoteCell, c.cell);
        EXPECT_EQ (content.hoveredPrecision, c.precision);
    }

    mouse.move (content, chip.getCentre().toFloat());
    // Leaving the component clears the hover that was on the key chip.
    mouse.exit (content, { -5.0f, -5.0f });
    EXPECT_FALSE (content.keyChipHovered);

    content.tsNum = 4;
    content.tsDen = 4;
    mouse.move (content, { 200.0f, 180.0f });
    EXPECT_FALSE (content.groupingChipHovered); // 4/4 has no grouping chip
}

TEST_F (DetectChordsContentTest, OnlyMetersWithAChoiceOfGroupingShowTheGroupingChip)
{
    for (const auto& meter : kTimeSigChoices)
    {
        // Among the listed meter choices, only 5/4, 7/4, 5/8, 7/8 and 9/8 offer a grouping chip.
        const bool expected = (meter.denominator == 4 && (meter.numerator == 5 || meter.numerator == 7))
                              || (meter.denominator == 8 && (meter.numerator == 5 || meter.numerator == 7 || meter.numerator == 9));
        EXPECT_EQ (DetectChordsContent::hasGroupingChip (meter.numerator, meter.denominator), expected)
            << meter.numerator << "/" << meter.denominator;
    }
}

TEST_F (DetectChordsContentTest, TheKeyChipIsAsWideAsItsTextPlusPadding)
{
    const KeyInfo keys[] = { { "C", "major", 0.0 }, { "F#", "minor", 0.0 }, { "A", "", 0.0 } };
    for (const auto& key : keys)
    {
        content.key = key;
        const float text = Theme::sans (14.0f).getStringWidthFloat (key.root + " " + key.mode);
        // The chip's width is the text width rounded up, never under 48, plus 32 px of padding; it
        // sits at x 78 with height 36. A key with no mode still measures the root plus a trailing
        // space.
        EXPECT_EQ (content.keyChipBounds(), juce::Rectangle<int> (78, 0, juce::jmax (48, (int) std::ceil (text)) + 32, 36));
    }
}

//== Fields and settings ========================================================

TEST_F (DetectChordsContentTest, FieldsShowTheirValuesAndClampWhatIsTyped)
{
    DetectChordsContent fresh;
    // A fresh instance shows that initSharedControls can be called again: the BPM is rounded to a
    // whole number (96.6 to 97) and the offset prints without trailing zeros.
    fresh.initSharedControls (96.6f, 2.5f);
    EXPECT_EQ (fresh.bpmChip.editor.getText(), "97");
    EXPECT_EQ (fresh.offsetEditor.getText(), "2.5");
    fresh.initSharedControls (300.0f, 3.0f);
    EXPECT_EQ (fresh.bpmChip.editor.getText(), "300");
    EXPECT_EQ (fresh.offsetEditor.getText(), "3");
    EXPECT_EQ (fresh.getWidth(), 412);
    EXPECT_EQ (fresh.getHeight(), 474);

    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // When the field is left, the BPM is clamped to 20..300, and an empty field becomes 20.
    const Case bpm[] = { { "", "20" }, { "7", "20" }, { "350", "300" }, { "128", "128" } };
    for (const auto& c : bpm)
    {
        SCOPED_TRACE (c.typed);
        content.bpmChip.editor.setText (c.typed, false);
        content.bpmChip.editor.onFocusLost();
        EXPECT_EQ (content.bpmChip.editor.getText(), c.shown);
    }

    material (0, 7680);
    content.autoMode = false;
    // The offset is capped at 999 and rounded to one decimal (1.26 to 1.3); empty text or text
    // that is no number, such as "..", reads as 0.
    const Case offset[] = { { "", "0" }, { "2.50", "2.5" }, { "3.0", "3" }, { "1200", "999" }, { "1.26", "1.3" }, { "..", "0" } };
    for (const auto& c : offset)
    {
        SCOPED_TRACE (c.typed);
        reported.clear();
        setOffset (c.typed);
        EXPECT_EQ (content.offsetEditor.getText(), c.shown);
        EXPECT_EQ (reported.size(), 1u); // the count is recomputed when the field is left
    }
}

TEST_F (DetectChordsContentTest, TheRunSettingsAreReadFromTheControlsAsTheyStand)
{
    struct Case
    {
        const char* bpm;
        float tempo;
    };
    // The raw text is read: an emptied field still focused gives 120.
    const Case tempos[] = { { "", 120.0f }, { "0", 120.0f }, { "15", 20.0f }, { "350", 300.0f }, { "96", 96.0f } };
    for (const auto& c : tempos)
    {
        SCOPED_TRACE (c.bpm);
        content.bpmChip.editor.setText (c.bpm, false);
        EXPECT_EQ (content.captureRunSettings ({}).tempo, c.tempo);
    }

    // minNoteEighths is the beat value times two; for example, 1.5 beats gives 3 eighths.
    const std::pair<float, int> eighths[] = { { 4.0f, 8 }, { 3.0f, 6 }, { 2.0f, 4 }, { 1.5f, 3 }, { 1.0f, 2 }, { 0.5f, 1 } };
    for (auto [beats, expected] : eighths)
    {
        content.minNoteBeats = beats;
        EXPECT_EQ (content.captureRunSettings ({}).minNoteEighths, expected);
    }

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.mid");
    content.key = { "Bb", "minor", 1.0 };
    content.autoMode = false;
    content.harmonicRhythmBeats = 2.0f;
    content.ignoreExtensions = true;
    content.offsetEditor.setText ("1200", false);
    content.tsNum = 7;
    content.tsDen = 8;
    // The grouping holds groups of 3, 2 and 2 with a count of 3; only the count and the first
    // group are checked.
    content.grouping = { { 3, 2, 2, 0 }, 3 };
    content.precision = 2;
    const auto settings = content.captureRunSettings (file);
    EXPECT_EQ (settings.file, file);
    EXPECT_EQ (settings.key.displayName(), "Bb minor");
    EXPECT_EQ (settings.chordBeats, 2.0f);
    EXPECT_TRUE (settings.ignoreExtensions);
    // 1200 in the raw text is capped at 999 on capture even though the field was never left.
    EXPECT_EQ (settings.offsetBeats, 999.0f);
    EXPECT_EQ (settings.tsNum, 7);
    EXPECT_EQ (settings.tsDen, 8);
    EXPECT_EQ (settings.grouping.count, 3);
    EXPECT_EQ (settings.grouping.groups[0], 3);
    EXPECT_EQ (settings.precision, 2);

    content.autoMode = true;
    // Auto mode captures 0 chord beats, leaving the chord length to detection.
    EXPECT_EQ (content.captureRunSettings (file).chordBeats, 0.0f);
}

//== Key picker =================================================================

TEST_F (DetectChordsContentTest, TheKeyChipOpensThePickerBelowItAndResetReturnsTheOpeningKey)
{
    // The call-out box takes the keyboard focus: it needs a window on screen.
    test::TestWindow window (1280, 860);
    const test::OnDesktop onDesktop (window);
    // The content sits at (200, 100) in the window, so window coordinates are its own shifted by
    // that origin.
    auto& shown = window.add (std::make_unique<DetectChordsContent>(), { 200, 100, 412, 474 });
    shown.initSharedControls (120.0f, 0.0f);
    // key and initialKey both hold D minor, so Reset has a key to return to after the picker
    // changes it.
    shown.key = shown.initialKey = { "D", "minor", 0.4 };

    const auto chip = shown.keyChipBounds();
    mouse.click (shown, chip.getCentre().toFloat());

    const auto findBox = [&window] { return test::childOfType<juce::CallOutBox> (window); };
    // The call-out may appear only after pending messages are handled, so the loop runs until it
    // is found.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return findBox() != nullptr; }));
    auto* box = findBox();
    // The box's centre is in window coordinates, so it is compared with the chip's bottom shifted
    // by the content's 100 px top.
    EXPECT_GT (box->getBounds().getCentreY(), 100 + chip.getBottom()); // below the chip

    // The picker is wrapped: the box's first child is a ScaledPopupWrapper whose content is the
    // KeyChangePopup.
    auto* wrapper = dynamic_cast<ScaledPopupWrapper*> (box->getChildComponent (0));
    ASSERT_NE (wrapper, nullptr);
    auto* popup = dynamic_cast<KeyChangePopup*> (wrapper->getContent());
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (popup->isDetectMode());

    // The popup's callbacks are called directly, standing for a pick and a press on reset.
    popup->onKeySelected ({ "Eb", "major", 1.0 });
    EXPECT_EQ (shown.key.displayName(), "Eb major");
    popup->onReset();
    EXPECT_EQ (shown.key.displayName(), "D minor");
    // Reset restores the opening confidence of 0.4 as well as the name.
    EXPECT_EQ (shown.key.confidence, 0.4);

    // The SafePointer becomes null once the box is deleted, which tells the loop that the
    // dismissal has finished.
    juce::Component::SafePointer<juce::Component> boxRef (box);
    box->exitModalState (0);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return boxRef == nullptr; }));
}

//== The music's own bars =======================================================

TEST_F (DetectChordsContentTest, AProposedOffsetIsSaidAndSetBackWithOneClick)
{
    material (0.0, 480.0 * 32);
    // proposeOffset writes the beats into the field and replaces the status with a notice; 1 beat
    // prints as "1".
    content.proposeOffset (1.0f);
    EXPECT_EQ (content.offsetEditor.getText(), "1");
    EXPECT_EQ (content.statusText(), "The music's bars start 1 beat later; offset set to 1 beat.");
    EXPECT_FALSE (content.statusIsWarning());

    // setBackBounds gives where the set-back link sits; a click 10 px inside its right edge
    // returns the offset to 0 and the status to the Auto text.
    const auto link = content.setBackBounds();
    click (link.getRight() - 10, link.getCentreY());
    EXPECT_EQ (content.offsetEditor.getText(), "0");
    EXPECT_EQ (content.statusText(), utf8 (kAuto));
    EXPECT_EQ (content.captureRunSettings ({}).offsetBeats, 0.0f);

    // Gone for good once set back or changed: the same place is no link any more.
    click (link.getRight() - 10, link.getCentreY());
    EXPECT_EQ (content.offsetEditor.getText(), "0");

    struct Case
    {
        float beats;
        const char* said;
    };
    // Half a beat is written in words, other values print with a decimal, and a proposal of 0
    // gives no notice at all.
    for (const auto& c : { Case { 0.5f, "The music's bars start half a beat later; offset set to half a beat." },
                           Case { 2.5f, "The music's bars start 2.5 beats later; offset set to 2.5 beats." },
                           Case { 0.0f, kAuto } })
    {
        content.proposeOffset (c.beats);
        EXPECT_EQ (content.statusText(), utf8 (c.said)) << c.beats;
    }

    content.proposeOffset (1.5f);
    // Typing a new offset after a proposal also drops the notice.
    setOffset ("2");
    EXPECT_EQ (content.statusText(), utf8 (kAuto));
}

//== Keys ========================================================================

// The names of the Tab stops of `content` in the order Tab visits them.
juce::StringArray tabOrder (juce::Component& content)
{
    // The content is made a keyboard focus container so that the traverser built from it lists the
    // stops inside it.
    content.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    juce::StringArray names;
    const auto traverser = content.createKeyboardFocusTraverser();
    for (auto* c : traverser->getAllComponents (&content))
        names.add (c->getName());
    return names;
}

TEST_F (DetectChordsContentTest, TabReachesEveryControlInReadingOrder)
{
    // The field inside the BPM chip is its stop; the offset field its own.
    content.bpmChip.editor.setName ("BPM");
    content.offsetEditor.setName ("Offset");
    material (0.0, 4.0 * 480);

    // Auto mode in 7/8 shows every stop, Meter and Beat Grouping included.
    content.autoMode = true;
    content.tsNum = 7;
    content.tsDen = 8;
    content.updateChordCount();
    EXPECT_EQ (tabOrder (content).joinIntoString (", "),
               "Key, BPM, Detection Mode, Meter, Beat Grouping, Note Value, Precision, Offset, Ignore extensions");

    // Fixed mode: the meter and precision are not offered, so they are no stops.
    content.modeStop.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_FALSE (content.autoMode);
    EXPECT_EQ (tabOrder (content).joinIntoString (", "), "Key, BPM, Detection Mode, Note Value, Offset, Ignore extensions");
}

TEST_F (DetectChordsContentTest, ThePaintedControlsAreUsedByKeys)
{
    material (0.0, 16.0 * 480);
    // Returns whether the stop used the key.
    const auto press = [] (juce::Component& stop, int code) { return stop.keyPressed (juce::KeyPress (code)); };

    content.autoMode = true;
    // Return, the arrow keys and Space each change the mode.
    EXPECT_TRUE (press (content.modeStop, juce::KeyPress::returnKey));
    EXPECT_FALSE (content.autoMode);
    EXPECT_TRUE (press (content.modeStop, juce::KeyPress::leftKey));
    EXPECT_TRUE (content.autoMode);
    EXPECT_TRUE (press (content.modeStop, juce::KeyPress::spaceKey));
    EXPECT_FALSE (content.autoMode);

    // Fixed: the note values set the chords' length, a cell at a time, kept in the row.
    content.harmonicRhythmBeats = 4.0f;
    // Right moves to the next, shorter value (4 to 3). Left stops at the longest value, so two
    // Lefts from 3 end on 4, and eight Downs from 4 stop at the last cell, 0.5.
    EXPECT_TRUE (press (content.noteStop, juce::KeyPress::rightKey));
    EXPECT_EQ (content.harmonicRhythmBeats, 3.0f);
    EXPECT_TRUE (press (content.noteStop, juce::KeyPress::leftKey));
    EXPECT_TRUE (press (content.noteStop, juce::KeyPress::leftKey));
    EXPECT_EQ (content.harmonicRhythmBeats, 4.0f);
    for (int i = 0; i < 8; ++i)
        press (content.noteStop, juce::KeyPress::downKey);
    EXPECT_EQ (content.harmonicRhythmBeats, 0.5f);

    content.precision = 1;
    // Precision stops at 2 going right; Up steps back one, to 1.
    EXPECT_TRUE (press (content.precisionStop, juce::KeyPress::rightKey));
    EXPECT_TRUE (press (content.precisionStop, juce::KeyPress::rightKey));
    EXPECT_EQ (content.precision, 2);
    EXPECT_TRUE (press (content.precisionStop, juce::KeyPress::upKey));
    EXPECT_EQ (content.precision, 1);

    EXPECT_FALSE (content.ignoreExtensions);
    EXPECT_TRUE (press (content.extensionsStop, juce::KeyPress::spaceKey));
    EXPECT_TRUE (content.ignoreExtensions);

    // Keys a stop does not use stay with the dialog (Escape, Tab, letters).
    for (auto* stop : { &content.modeStop, &content.noteStop, &content.extensionsStop, &content.keyStop })
    {
        EXPECT_FALSE (press (*stop, juce::KeyPress::escapeKey));
        EXPECT_FALSE (press (*stop, juce::KeyPress::tabKey));
        // A plain letter goes unused by every stop.
        EXPECT_FALSE (stop->keyPressed (juce::KeyPress ('a', {}, 'a')));
    }
    EXPECT_FALSE (press (content.extensionsStop, juce::KeyPress::rightKey)) << "a check box has no steps";
}

TEST_F (DetectChordsContentTest, ReturnOnTheKeyStopOpensTheKeyPickerWhichTheKeysWork)
{
    test::TestWindow window (1280, 860);
    window.addAndMakeVisible (content);
    const test::OnDesktop onDesktop (window);
    // initialKey is set along with key so the picker has a key to reset to.
    content.key = content.initialKey = KeyInfo { "C", "major", 1.0 };
    // resized lays the stops out over the painted chips, which the ring check below compares
    // against.
    content.resized();

    EXPECT_TRUE (content.keyStop.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return test::callOutContentIn<KeyChangePopup> (window) != nullptr; }));
    auto* popup = test::callOutContentIn<KeyChangePopup> (window);
    // Typing "d" then "m" and pressing Return picks D minor in the popup.
    for (const auto c : { 'd', 'm' })
        popup->keyPressed (juce::KeyPress (c, {}, c));
    popup->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (content.key.root, "D");
    EXPECT_EQ (content.key.mode, "minor");
    EXPECT_EQ (content.keyStop.getBounds(), content.keyChipBounds()) << "the ring follows the chip's new width";
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return test::callOutContentIn<KeyChangePopup> (window) == nullptr; }));
    // The content belongs to the fixture, not the window, so it is detached before the window goes
    // out of scope.
    window.removeChildComponent (&content);
}

} // namespace
} // namespace sorvane
