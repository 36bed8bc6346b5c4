/*
 * Builds HarmonizeMelodyContent from MIDI files written with the SmfFile fixture and checks
 * several things: what it reads, the key and harmonic rhythm it proposes, the window count and
 * status line, the melody overlap rule, mouse and keyboard use, the drums option and run-settings
 * capture. open() writes the fixture to melody.mid before building the content and appends every
 * count passed to onChordCountChanged to reported. melody() lays down one 400-tick note per beat,
 * so neighbouring notes never overlap.
 */
#include "ui/import/HarmonizeMelodyContent.h"

#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

using test::SmfFile;

// The key handed to the content; the tests expect it kept only when the file has no notes to
// judge.
const KeyInfo kCMajor { "C", "major", 0.5 };

class HarmonizeMelodyContentTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }

    /** A content over `smf`, reporting its counts into `reported`. */
    std::unique_ptr<HarmonizeMelodyContent> open (const SmfFile& smf, const KeyInfo& key = kCMajor)
    {
        // The file is written first because the content reads it while it is being built.
        auto content = std::make_unique<HarmonizeMelodyContent> (smf.write ("melody.mid"), key);
        content->onChordCountChanged = [this] (int count) { reported.push_back (count); };
        return content;
    }

    static void setOffset (HarmonizeMelodyContent& content, const juce::String& text)
    {
        content.offsetEditor.setText (text, false);
        content.offsetEditor.onFocusLost();
    }

    std::vector<int> reported;
    test::FakeMouse mouse;
};

/** One note per beat from `firstBeat`, the file ending at `endBeat`. */
SmfFile melody (double firstBeat, double endBeat, int notes = 4)
{
    SmfFile smf;
    auto& track = smf.track();
    // 87.6 BPM shows as 88 in the chip, as checked below.
    track.tempoBpm (0, 87.6);
    for (int i = 0; i < notes; ++i)
    {
        // At 480 ticks a beat, note i starts at (firstBeat + i) * 480 and lasts 400 ticks, with
        // pitches rising by a semitone.
        const auto start = (juce::uint32) ((firstBeat + i) * 480);
        track.note (start, start + 400, 60 + i);
    }
    track.endTick = (std::int64_t) (endBeat * 480);
    return smf;
}

TEST_F (HarmonizeMelodyContentTest, ReadsTheFileWhenBuilt)
{
    const auto content = open (melody (1, 9));
    EXPECT_EQ (content->ticksPerQuarter, 480);
    // The end and note times come back in ticks as doubles: the first note, at beat 1, spans 480
    // to 880.
    EXPECT_EQ (content->endTick, 9.0 * 480);
    ASSERT_EQ (content->notes.size(), 4u);
    EXPECT_EQ (content->notes[0].note, 60);
    EXPECT_EQ (content->notes[0].start, 480.0);
    EXPECT_EQ (content->notes[0].end, 880.0);
    EXPECT_EQ (content->bpmChip.editor.getText(), "88");
    EXPECT_EQ (content->offsetEditor.getText(), "0");
    EXPECT_FALSE (content->polyphonic);
    EXPECT_EQ (content->getWidth(), 412);
    // A height of 256 is the layout without the drums row.
    EXPECT_EQ (content->getHeight(), 256);
}

TEST_F (HarmonizeMelodyContentTest, ProposesTheKeyOfTheMelodysOwnNotes)
{
    struct Case
    {
        const char* label;
        std::vector<int> notes; // one a beat
        bool drumsUnder;
        const char* expected;
    };
    // The same E flat tune over a kick and hi-hat must still give E flat major, and a file with no
    // notes keeps the key it was given.
    const Case cases[] = {
        { "C sharp minor", { 61, 64, 68, 66, 64, 63, 61, 60, 61, 68, 61 }, false, "C# minor" },
        { "E flat major", { 63, 65, 67, 68, 70, 72, 74, 75, 70, 67, 63 }, false, "Eb major" },
        { "E flat major over drums", { 63, 65, 67, 68, 70, 72, 74, 75, 70, 67, 63 }, true, "Eb major" },
        { "no notes: the key it was given", {}, false, "C major" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf;
        auto& track = smf.track();
        for (size_t i = 0; i < c.notes.size(); ++i)
            track.note ((juce::uint32) i * 480, (juce::uint32) i * 480 + 400, c.notes[i]);
        if (c.drumsUnder)
            for (juce::uint32 beat = 0; beat < 11; ++beat)
                track.note (beat * 480, beat * 480 + 60, beat % 2 == 0 ? 36 : 42, 100, 10);
        track.endTick = 12 * 480;
        const auto content = open (smf);
        EXPECT_EQ (content->key.displayName(), c.expected);
        EXPECT_EQ (content->initialKey.displayName(), c.expected); // "Reset to auto-detect" comes back to it
        EXPECT_EQ (content->captureRunSettings().key.displayName(), c.expected);
    }
}

TEST_F (HarmonizeMelodyContentTest, TheHarmonicRhythmOpensOnTheBarsOfTheFilesMeter)
{
    struct Case
    {
        const char* label;
        int numerator, power; // no time signature when 0
        float expected;
        int placeholders;     // over twelve quarters of melody
    };
    // The proposed value fills a bar where one note value can: a dotted half for 3/4, 6/8 and
    // 12/8, and a half note for 3/2. Placeholders are the 12 quarters over that value, so 12 / 3 =
    // 4 and 12 / 2 = 6.
    const Case cases[] = {
        { "no meter: a whole note", 0, 0, 4.0f, 3 },
        { "4/4", 4, 2, 4.0f, 3 },
        { "3/4: a dotted half a bar", 3, 2, 3.0f, 4 },
        { "2/4", 2, 2, 2.0f, 6 },
        { "6/8", 6, 3, 3.0f, 4 },
        { "12/8: two dotted halves a bar", 12, 3, 3.0f, 4 },
        { "3/2: a half note a beat, not a dotted half across the middle beat", 3, 1, 2.0f, 6 },
        { "5/4 has no value that fills it: a whole note", 5, 2, 4.0f, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf;
        auto& track = smf.track();
        // A numerator of 0 writes no time signature event at all.
        if (c.numerator > 0)
            track.timeSignature (0, c.numerator, c.power);
        for (juce::uint32 beat = 0; beat < 12; ++beat)
            track.note (beat * 480, beat * 480 + 400, 60 + (int) beat % 5);
        const auto content = open (smf);
        EXPECT_EQ (content->harmonicRhythmBeats, c.expected);
        EXPECT_EQ (content->chordCount, c.placeholders);
        EXPECT_EQ (content->captureRunSettings().harmonicRhythmBeats, c.expected);
    }
}

TEST_F (HarmonizeMelodyContentTest, AFileThatCannotBeReadOpensWithNothingToHarmonize)
{
    // An unread file gives the 120 BPM default, a count of -1 and an empty status line.
    HarmonizeMelodyContent content (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("gone.mid"), kCMajor);
    EXPECT_EQ (content.bpmChip.editor.getText(), "120");
    EXPECT_EQ (content.chordCount, -1);
    EXPECT_TRUE (content.statusText().isEmpty());
    EXPECT_FALSE (content.polyphonic);
}

TEST_F (HarmonizeMelodyContentTest, CountsWindowsFromTheBarLineBeforeTheFirstNotePlusTheOffsetToTheEnd)
{
    struct Case
    {
        const char* label;
        double firstBeat, endBeat;
        float rhythm;
        const char* offset;
        int expected;
    };
    // The first note at beat 1 has its bar line at 0, so 9 / 4 = 2.25 rounds up to 3 windows. An
    // offset of 1 gives 8 / 4 = 2, and an offset of 5 gives 1. 1500 beats at 0.5 give 3000
    // windows, and 1500.5 beats give 3001.
    const Case cases[] = {
        { "first note at beat 1, end at beat 9, 4-beat windows from the bar line", 1, 9, 4.0f, "0", 3 },
        { "eighths", 1, 9, 0.5f, "0", 18 },
        { "an offset of 1 beat", 1, 9, 4.0f, "1", 2 },
        { "an offset of 5 beats", 1, 9, 4.0f, "5", 1 },
        { "an offset to the end", 1, 9, 4.0f, "9", 0 },
        { "an offset past the end", 1, 9, 4.0f, "20", 0 },
        { "3,000 windows", 0, 1500, 0.5f, "0", 3000 },
        { "3,001 windows", 0, 1500.5, 0.5f, "0", 3001 },
        // Some writers end the track a few ticks after the last note: no empty window for that.
        { "the file ends 24 ticks past a bar line", 1, 8.05, 4.0f, "0", 2 },
        { "the file ends a sixteenth past a bar line", 1, 8.25, 4.0f, "0", 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto content = open (melody (c.firstBeat, c.endBeat));
        content->harmonicRhythmBeats = c.rhythm;
        reported.clear();
        setOffset (*content, c.offset);
        // An end at 8.05 beats is 3864 ticks, 24 past the bar at 3840 and within a thirty-second
        // (60 ticks), so no third window. At 8.25 the end is 120 past and adds one.
        EXPECT_EQ (content->chordCount, c.expected);
        // Leaving the offset field reports exactly one count.
        EXPECT_EQ (reported, std::vector<int> { c.expected });
    }
}

TEST_F (HarmonizeMelodyContentTest, TheStatusLineAnnouncesThePlaceholdersOrWhyThereAreNone)
{
    struct Case
    {
        const char* label;
        double endBeat;
        bool polyphonic;
        juce::String expected;
        bool warning;
    };
    const Case cases[] = {
        { "one chord", 4, false, "Will create 1 chord.", false },
        { "as many as the editor holds", 1500, false, "Will create 3000 chords.", false },
        { "one more", 1500.5, false, "Too many chords (3001). Try a shorter MIDI clip or a wider rhythm.", true },
        { "overlapping notes replace the count", 1500, true,
          "The MIDI must be a monophonic melody. Multiple simultaneous notes detected.", true },
        { "nothing to count", 0, false, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto content = open (melody (0, c.endBeat, c.endBeat > 0 ? 4 : 0));
        // The rhythm is 0.5 beats for long files and 4 beats otherwise, so 4 beats give 1 chord
        // and 1500 beats give 3000.
        content->harmonicRhythmBeats = c.endBeat > 4 ? 0.5f : 4.0f;
        // polyphonic is forced after loading to show the warning that replaces the count.
        content->polyphonic = c.polyphonic;
        content->updateChordCount();
        EXPECT_EQ (content->statusText(), c.expected);
        EXPECT_EQ (content->statusIsWarning(), c.warning);
    }
}

TEST_F (HarmonizeMelodyContentTest, OverlapsUpToAThirtySecondNoteStillMakeAMelody)
{
    using Note = HarmonizeMelodyContent::NoteInterval;
    struct Case
    {
        const char* label;
        std::vector<Note> notes;
        int ticksPerQuarter;
        bool expected;
    };
    // The same 60-tick tolerance at 480 ticks per quarter applies, and zero resolution allows no
    // overlap at all.
    const Case cases[] = {
        { "overlap of exactly a thirty-second", { { 60, 0, 540 }, { 62, 480, 960 } }, 480, false },
        { "one tick more", { { 60, 0, 541 }, { 62, 480, 960 } }, 480, true },
        { "one note", { { 60, 0, 540 } }, 480, false },
        { "no resolution", { { 60, 0, 481 }, { 62, 480, 960 } }, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (HarmonizeMelodyContent::computeIsPolyphonic (c.notes, c.ticksPerQuarter), c.expected);
    }

    SmfFile chords;
    // Two notes that share 0 to 960 overlap completely, so the loaded file is flagged as
    // polyphonic.
    chords.track().note (0, 960, 60).note (0, 960, 64);
    EXPECT_TRUE (open (chords)->polyphonic);
}

TEST_F (HarmonizeMelodyContentTest, CellsSetTheHarmonicRhythmAndHoverFollowsTheMouse)
{
    auto content = open (melody (0, 16));
    const int cell = (HarmonizeMelodyContent::kWidth - 30) / 6;
    const float values[] = { 4.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.5f };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        // x is 3 px inside the left edge of cell i, in the cell row at y 130; 16 beats give
        // ceil(16 / value) windows.
        const float x = (float) ((cell + 6) * i + 3);
        mouse.move (*content, { x, 130.0f });
        EXPECT_EQ (content->hoveredNoteCell, i);
        mouse.click (*content, { x, 130.0f });
        EXPECT_EQ (content->harmonicRhythmBeats, values[i]);
        EXPECT_EQ (reported.back(), (int) std::ceil (16.0 / values[i]));
    }

    reported.clear();
    // cell + 2 falls in the 6 px gap, and y 161 is below the cell row; neither click reports a
    // count.
    mouse.click (*content, { (float) cell + 2.0f, 130.0f }); // a gap
    mouse.click (*content, { 10.0f, 161.0f });               // below the cells
    EXPECT_TRUE (reported.empty());

    const auto chip = content->keyChipBounds();
    // Here the key chip starts at x 58, sized by the same rule of text width, at least 48, plus
    // 32.
    EXPECT_EQ (chip.getX(), 58);
    EXPECT_EQ (chip.getWidth(), juce::jmax (48, (int) std::ceil (Theme::sans (14.0f).getStringWidthFloat ("C major"))) + 32);
    mouse.move (*content, chip.getCentre().toFloat());
    EXPECT_TRUE (content->keyChipHovered);
    EXPECT_EQ (content->hoveredNoteCell, -1);
    mouse.exit (*content, { -1.0f, -1.0f });
    EXPECT_FALSE (content->keyChipHovered);
}

TEST_F (HarmonizeMelodyContentTest, DrumsOnChannelTenAreNoMelodyUnlessIncluded)
{
    // A tune of four beats over a kick and a hi-hat that sound with it.
    SmfFile smf;
    auto& track = smf.track();
    track.timeSignature (0, 4, 2);
    for (juce::uint32 beat = 0; beat < 4; ++beat)
    {
        track.note (beat * 480, beat * 480 + 400, 67 + (int) beat);
        // A kick and a hi-hat on channel 10, 240 ticks each, sound with every tune note.
        track.note (beat * 480, beat * 480 + 240, 36, 100, 10).note (beat * 480, beat * 480 + 240, 42, 80, 10);
    }
    auto content = open (smf);
    EXPECT_EQ (content->drumNoteCount(), 8);
    EXPECT_EQ (content->notes.size(), 4u);
    EXPECT_FALSE (content->polyphonic);
    // The drums row is added under the normal layout only because the file holds drum notes.
    EXPECT_EQ (content->getHeight(), HarmonizeMelodyContent::kHeight + HarmonizeMelodyContent::kDrumsRowHeight);
    EXPECT_EQ (content->statusText(), "Will create 1 chord.");

    // y 297 lies within the drums row below the normal layout.
    mouse.click (*content, { 60.0f, 297.0f }); // "Include drums"
    EXPECT_TRUE (content->includeDrums);
    // Including drums adds the 8 drum notes to the 4 tune notes; since they sound together, the
    // melody becomes polyphonic.
    EXPECT_EQ (content->notes.size(), 12u);
    EXPECT_TRUE (content->polyphonic);
    EXPECT_TRUE (content->captureRunSettings().includeDrums);

    mouse.click (*content, { 60.0f, 297.0f });
    EXPECT_FALSE (content->includeDrums);
    EXPECT_FALSE (content->polyphonic);
}

TEST_F (HarmonizeMelodyContentTest, TheRunSettingsAreCopiedFromTheControls)
{
    auto content = open (melody (0, 8));
    content->key = { "F", "major", 1.0 }; // as the key picker sets it
    content->harmonicRhythmBeats = 1.5f;
    content->offsetEditor.setText ("1000", false);

    struct Case
    {
        const char* bpm;
        float expected;
    };
    // Capture clamps the tempo to 20..300, while an empty field or 0 gives 120.
    const Case cases[] = { { "", 120.0f }, { "0", 120.0f }, { "10", 20.0f }, { "999", 300.0f }, { "132", 132.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        content->bpmChip.editor.setText (c.bpm, false);
        const auto settings = content->captureRunSettings();
        EXPECT_EQ (settings.bpm, c.expected);
        EXPECT_EQ (settings.harmonicRhythmBeats, 1.5f);
        // The raw offset text of 1000 is capped at 999 on capture.
        EXPECT_EQ (settings.offsetBeats, 999.0f);
        EXPECT_EQ (settings.key.displayName(), "F major");
        EXPECT_EQ (settings.file.getFileName(), "melody.mid");
    }

    // Leaving the emptied field shows 20 first.
    content->bpmChip.editor.setText ("", false);
    content->bpmChip.editor.onFocusLost();
    EXPECT_EQ (content->bpmChip.editor.getText(), "20");
}

TEST_F (HarmonizeMelodyContentTest, TabReachesEveryControlInReadingOrderAndTheRhythmStepsByKeys)
{
    const auto content = open (melody (1, 9));
    content->bpmChip.editor.setName ("BPM");
    content->offsetEditor.setName ("Offset");
    // The content is made a keyboard focus container so that the traverser lists its stops.
    content->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    juce::StringArray names;
    const auto traverser = content->createKeyboardFocusTraverser();
    for (auto* c : traverser->getAllComponents (content.get()))
        names.add (c->getName());
    EXPECT_EQ (names.joinIntoString (", "), "Key, BPM, Harmonic Rhythm, Offset");

    content->harmonicRhythmBeats = 2.0f;
    // Left moves toward longer values (2 to 3); Right moves toward shorter ones, so twice from 3
    // gives 2 and then 1.5.
    EXPECT_TRUE (content->rhythmStop.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (content->harmonicRhythmBeats, 3.0f);
    EXPECT_TRUE (content->rhythmStop.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (content->rhythmStop.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (content->harmonicRhythmBeats, 1.5f);
    EXPECT_FALSE (content->rhythmStop.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "Return is the dialog's action";
}

} // namespace
} // namespace sorvane
