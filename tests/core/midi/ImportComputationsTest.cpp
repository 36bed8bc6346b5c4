#include "core/midi/ImportComputations.h"
#include "core/midi/model/ChordModel.h"

#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace sorvane
{
namespace
{

using test::SmfFile;

constexpr int kTicks = 480;

MidiImportReading readingOf (const SmfFile& smf) { return readMidiForImport (smf.bytes(), OpenNotesEnd::wholeFile); }

HarmonizeRunSettings harmonizeSettings (float rhythm, float offset = 0.0f)
{
    HarmonizeRunSettings settings;
    settings.key = { "C", "major", 1.0 };
    settings.harmonicRhythmBeats = rhythm;
    settings.offsetBeats = offset;
    return settings;
}

juce::StringArray melodyNotesOf (const std::vector<Chord>& chords)
{
    juce::StringArray notes;
    for (const auto& c : chords)
        notes.add (c.melodyNote.isEmpty() ? "-" : c.melodyNote);
    return notes;
}

TEST (ImportComputations, HarmonizeWindowsFollowTheOffsetAndTheThirtySecondNoteTolerance)
{
    SmfFile smf (kTicks);
    auto& track = smf.track();
    // Bb lasts into the second window by more than a thirty-second; the G that
    // starts inside that window does not name it. The A ends within a
    // thirty-second of the third window's start and leaves it to the C.
    track.note (0, 1100, 70).note (1200, 1900, 67).note (1900, 1980, 69).note (2000, 2200, 72);
    track.endTick = 3840;
    const auto reading = readingOf (smf);

    struct Case
    {
        const char* label;
        KeyInfo key;
        float offset;
        const char* notes;
        double firstOnBeat;
    };
    const Case cases[] = {
        { "C major spells A#", { "C", "major", 1.0 }, 0.0f, "A# A# C -", 0.0 },
        { "F major spells Bb", { "F", "major", 1.0 }, 0.0f, "Bb Bb C -", 0.0 },
        // The origin at beat 1.5 (tick 720): Bb began before it and starts at
        // beat 0; the windows then run from tick 720 in steps of 960.
        { "an offset cuts into the first note", { "C", "major", 1.0 }, 1.5f, "A# G - -", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto settings = harmonizeSettings (2.0f, c.offset);
        settings.key = c.key;
        const auto result = harmonizeMelody (reading, settings, 0.0);
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ (melodyNotesOf (result->placeholders).joinIntoString (" "), c.notes);
        EXPECT_EQ (result->notes.front().startBeat, c.firstOnBeat);
        // Silent chords still to be chosen, told apart from rests.
        for (const auto& placeholder : result->placeholders)
            EXPECT_TRUE (placeholder.isRest() && isPlaceholder (placeholder));
    }

    // A note that ends at or before the origin is left out of the melody.
    const auto late = harmonizeMelody (reading, harmonizeSettings (1.0f, 2.5f), 0.0);
    ASSERT_TRUE (late.has_value());
    for (const auto& n : late->notes)
        EXPECT_NE (n.note, 70);
}

TEST (ImportComputations, SixtyWindowsAreStillHarmonized)
{
    // C (beat 0-1), D (1-2), E (2-4), rest, F (5-8); the file ends at beat 30.
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.tempoBpm (0, 84);
    track.note (0, 480, 60, 100).note (480, 960, 62, 64).note (960, 1920, 64, 127).note (2400, 3840, 65, 30);
    track.endTick = 30 * kTicks;

    const auto result = harmonizeMelody (readingOf (smf), harmonizeSettings (0.5f), 0.0);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->placeholders.size(), 60u);
}

TEST (ImportComputations, ATrackThatEndsAFewTicksAfterItsLastBarGetsNoEmptyPlaceholder)
{
    // Two bars of quarters, as abc2midi writes them: each note a tick late,
    // the end of the track 26 ticks after the last note.
    SmfFile smf (kTicks);
    auto& track = smf.track();
    for (juce::uint32 beat = 0; beat < 8; ++beat)
        track.note (beat * kTicks + 1, (beat + 1) * kTicks, 60 + (int) beat % 5);
    track.endTick = 8 * kTicks + 26;

    const auto result = harmonizeMelody (readingOf (smf), harmonizeSettings (4.0f), 0.0);
    ASSERT_TRUE (result.has_value());
    ASSERT_EQ (result->placeholders.size(), 2u);
    for (const auto& placeholder : result->placeholders)
        EXPECT_TRUE (placeholder.melodyNote.isNotEmpty());
}

//== Drums and files from DAWs ==================================================

constexpr int kBar = 4 * kTicks;

/** C F G7 C, a bar each, as a DAW exports a band: bass, pad, a melody of
    chord tones with a passing note, and a drum kit (kick 36 shares its
    number with the bass's low C), each with its program, under a tempo
    map. Format 1 puts each instrument on its own track; format 0 puts
    every channel into one. */
SmfFile band (int format, bool withDrums = true)
{
    SmfFile smf (kTicks);
    smf.format = format;
    auto& conductor = smf.track();
    conductor.timeSignature (0, 4, 2).tempoBpm (0, 96).tempoBpm (2 * kBar, 104);
    const auto part = [&] () -> test::SmfTrack& { return format == 0 ? conductor : smf.track(); };

    const int bass[] { 36, 41, 43, 36 };
    const std::vector<int> pads[] { { 60, 64, 67 }, { 60, 65, 69 }, { 59, 62, 65 }, { 60, 64, 67 } };
    // The tune: chord tones on the beats, a passing eighth in each bar.
    struct TuneNote
    {
        juce::uint32 eighth, length;
        int note;
    };
    const std::vector<TuneNote> tune[] {
        { { 0, 2, 72 }, { 2, 1, 76 }, { 3, 1, 74 }, { 4, 2, 72 }, { 6, 2, 67 } },
        { { 0, 2, 77 }, { 2, 2, 72 }, { 4, 1, 69 }, { 5, 1, 70 }, { 6, 2, 72 } },
        { { 0, 2, 71 }, { 2, 2, 74 }, { 4, 1, 77 }, { 5, 1, 76 }, { 6, 2, 74 } },
        { { 0, 4, 72 }, { 4, 1, 67 }, { 5, 1, 69 }, { 6, 2, 72 } },
    };

    auto& bassTrack = part().program (0, 33, 2);
    auto& padTrack = part().program (0, 89, 3);
    auto& tuneTrack = part().program (0, 73, 4);
    auto& drums = part();
    for (juce::uint32 bar = 0; bar < 4; ++bar)
    {
        const auto at = bar * kBar;
        bassTrack.note (at, at + kBar - 10, bass[bar], 100, 2);
        for (const int note : pads[bar])
            padTrack.note (at, at + kBar, note, 70, 3);
        for (const auto& n : tune[bar])
            tuneTrack.note (at + n.eighth * kTicks / 2, at + (n.eighth + n.length) * kTicks / 2 - 20, n.note, 90, 4);
        if (withDrums)
            for (juce::uint32 eighth = 0; eighth < 8; ++eighth)
            {
                const auto hit = at + eighth * kTicks / 2;
                drums.note (hit, hit + 60, 42, 80, 10);
                if (eighth % 4 == 0)
                    drums.note (hit, hit + 120, 36, 110, 10);
                if (eighth % 4 == 2)
                    drums.note (hit, hit + 120, 38, 100, 10);
            }
    }
    return smf;
}

juce::String displaysOf (const std::vector<Chord>& chords)
{
    juce::StringArray names;
    for (const auto& chord : chords)
        names.add (chord.isRest() ? "rest" : chord.display);
    return names.joinIntoString (" ");
}

DetectRunSettings detectSettings()
{
    DetectRunSettings settings;
    settings.key = { "C", "major", 1.0 };
    return settings;
}

TEST (ImportComputations, ChordsComeFromTheHarmonyInstrumentsOfADawFile)
{
    struct Case
    {
        const char* label;
        SmfFile smf;
        bool includeDrums;
        const char* expected;
    };
    const Case cases[] = {
        { "a track per instrument", band (1), false, "C F G7 C" },
        { "every channel in one track (format 0)", band (0), false, "C F G7 C" },
        { "without drums", band (0, false), false, "C F G7 C" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto reading = readingOf (c.smf);
        auto settings = detectSettings();
        settings.includeDrums = c.includeDrums;
        const auto detected = detectChords (reading, settings, true);
        ASSERT_TRUE (detected.has_value());
        EXPECT_EQ (displaysOf (detected->chords), c.expected);
        EXPECT_EQ (detected->barsKept, 4);
        EXPECT_EQ (detected->barsInMusic, 4);
    }
}

TEST (ImportComputations, AMelodyLineAboveTheChordsIsHeardOverTheHarmony)
{
    const auto reading = readingOf (band (1, false));
    const auto kept = harmonyNotes (reading, false);
    const auto tuneNotes = (size_t) std::count_if (reading.notes.begin(), reading.notes.end(),
                                                   [] (const ImportedNote& n) { return n.channel == 3; });
    EXPECT_EQ (kept.size(), reading.notes.size() - tuneNotes);
    EXPECT_TRUE (std::none_of (kept.begin(), kept.end(), [] (const ImportedNote& n) { return n.channel == 3; }));

    // Without a part that plays chords, the lines are the harmony: all stay.
    SmfFile lines (kTicks);
    lines.track().note (0, 1920, 36, 100, 2);
    lines.track().note (0, 480, 64, 100, 4).note (480, 960, 67, 100, 4).note (960, 1920, 72, 100, 4);
    const auto linesReading = readingOf (lines);
    EXPECT_EQ (harmonyNotes (linesReading, false).size(), linesReading.notes.size());
}

TEST (ImportComputations, DrumNotesAreLeftOutUnlessIncluded)
{
    const auto reading = readingOf (band (0));
    EXPECT_EQ (drumNoteCount (reading), 4 * (8 + 2 + 2));
    EXPECT_EQ (importedNotes (reading, false).size(), reading.notes.size() - 48u);
    EXPECT_EQ (importedNotes (reading, true).size(), reading.notes.size());

    // Included, the drums reach the chord model as notes of their own.
    size_t notesRead = 0;
    chordmodel::watchInputs ([&notesRead] (const chordmodel::ModelInput& input) { notesRead += input.notes.size(); });
    auto settings = detectSettings();
    const auto without = detectChords (reading, settings, true);
    const auto notesReadWithout = std::exchange (notesRead, 0);
    settings.includeDrums = true;
    const auto with = detectChords (reading, settings, true);
    chordmodel::watchInputs ({});
    ASSERT_TRUE (without.has_value() && with.has_value());
    EXPECT_GT (notesRead, notesReadWithout + 40u);   // a kick struck with the bass's own note is one note
    // The harmony's notes and the drums are kept apart, whichever the run took.
    EXPECT_EQ (without->notes.size(), harmonyNotes (reading, false).size());
    EXPECT_EQ (with->notes.size(), without->notes.size());
    EXPECT_EQ (without->drumNotes.size(), 48u);
    EXPECT_EQ (with->drumNotes.size(), 48u);
    EXPECT_EQ (harmonyNotes (reading, true).size() - harmonyNotes (reading, false).size(), 48u);

    // A melody over drums: the drums are no melody notes.
    SmfFile smf (kTicks);
    auto& tune = smf.track();
    tune.note (0, 480, 67).note (480, 960, 64).note (960, 1920, 60);
    smf.track().note (0, 60, 36, 100, 10).note (480, 540, 38, 100, 10).note (960, 1020, 36, 100, 10);
    auto melody = harmonizeSettings (1.0f);
    const auto harmonized = harmonizeMelody (readingOf (smf), melody, 0.0);
    ASSERT_TRUE (harmonized.has_value());
    EXPECT_EQ (melodyNotesOf (harmonized->placeholders).joinIntoString (" "), "G E C C");
    EXPECT_EQ (harmonized->notes.size(), 3u);
    melody.includeDrums = true;
    const auto drummed = harmonizeMelody (readingOf (smf), melody, 0.0);
    ASSERT_TRUE (drummed.has_value());
    EXPECT_EQ (drummed->notes.size(), 6u);
}

TEST (ImportComputations, HarmonizeWindowsStartOnTheBarLineBeforeTheFirstNote)
{
    // A one-beat pickup bar (1/4) before 4/4: G on the pickup, C on the downbeat.
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.timeSignature (0, 1, 2).timeSignature (kTicks, 4, 2);
    track.note (0, kTicks, 67).note (kTicks, 5 * kTicks, 60);
    auto settings = harmonizeSettings (4.0f);
    settings.meter = { 4, 4 };
    const auto result = harmonizeMelody (readingOf (smf), settings, 0.0);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (melodyNotesOf (result->placeholders).joinIntoString (" "), "G C");
    EXPECT_EQ (result->notes.front().startBeat, 3.0); // the pickup on the fourth beat
    EXPECT_EQ (result->notes[1].startBeat, 4.0);     // the downbeat on a bar line
}

//== The file's bars ============================================================

/** One bar of a fixture: its meter (the denominator as a power of two),
    and the chords that share it equally (empty: a silent bar). A bar
    `heldOver` goes on sounding the chord before it instead of striking its
    first chord anew. */
struct FileBar
{
    int numerator = 4, power = 2;
    std::vector<std::vector<int>> chords;
    bool heldOver = false;
};

/** A file of held chords in `bars`, a time signature where the meter
    changes; with `pickupEighths`, a short first bar of that many eighths
    holding the first bar's first chord. */
SmfFile barsFile (const std::vector<FileBar>& bars, int pickupEighths = 0)
{
    SmfFile smf (kTicks);
    auto& track = smf.track();
    juce::uint32 at = 0;
    if (pickupEighths > 0)
    {
        track.timeSignature (0, pickupEighths, 3);
        const auto end = (juce::uint32) (pickupEighths * kTicks / 2);
        for (const int note : bars.front().chords.front())
            track.note (0, end - 10, note);
        at = end;
    }
    std::pair<int, int> meter { 0, 0 };
    struct Open
    {
        juce::uint32 start;
        std::vector<int> notes;
    };
    std::optional<Open> open;
    const auto close = [&] (juce::uint32 end)
    {
        if (open.has_value())
            for (const int note : open->notes)
                track.note (open->start, end, note);
        open.reset();
    };
    for (const auto& bar : bars)
    {
        if (meter != std::pair { bar.numerator, bar.power })
            track.timeSignature (at, bar.numerator, bar.power);
        meter = { bar.numerator, bar.power };
        const auto barTicks = (juce::uint32) (bar.numerator * 4 * kTicks >> bar.power);
        const auto share = bar.chords.empty() ? barTicks : barTicks / (juce::uint32) bar.chords.size();
        if (! bar.heldOver)
            close (at);
        for (size_t i = 0; i < bar.chords.size(); ++i)
        {
            if (i == 0 && bar.heldOver)
                continue;
            close (at + (juce::uint32) i * share);
            open = Open { at + (juce::uint32) i * share, bar.chords[i] };
        }
        at += barTicks;
    }
    close (at);
    return smf;
}

/** Each chord as "name@start" in beats from the first, "~" for a tied one. */
juce::String layoutOf (const std::vector<Chord>& chords)
{
    juce::StringArray names;
    double beat = 0.0;
    for (const auto& chord : chords)
    {
        names.add ((chord.isRest() ? juce::String ("-") : chord.display) + (chord.tied ? "~" : "") + "@" + juce::String (beat));
        beat += chord.duration;
    }
    return names.joinIntoString (" ");
}

const std::vector<int> kC { 48, 60, 64, 67 }, kF { 53, 60, 65, 69 }, kG7 { 43, 59, 62, 65, 67 }, kAm { 45, 60, 64, 69 };

TEST (ImportComputations, ChordsKeepTheFilesBarsWhenItsMeterChanges)
{
    struct Case
    {
        const char* label;
        SmfFile smf;
        const char* expected;
    };
    const Case cases[] = {
        { "4/4, then 3/4 from bar 3", barsFile ({ { 4, 2, { kC } }, { 4, 2, { kF } }, { 3, 2, { kG7 } }, { 3, 2, { kC } },
                                                  { 3, 2, { kF } } }),
          "C@0 F@4 G7@8 C@11 F@14" },
        { "3/4, a 4/4 bar of two chords, 3/4 again",
          barsFile ({ { 3, 2, { kC } }, { 3, 2, { kAm } }, { 4, 2, { kF, kG7 } }, { 3, 2, { kC } }, { 3, 2, { kAm } } }),
          "C@0 Am@3 F@6 G7@8 C@10 Am@13" },
        { "a silent bar before the change stays a rest",
          barsFile ({ { 4, 2, { kC } }, { 4, 2, {} }, { 3, 2, { kG7 } }, { 3, 2, { kC } } }), "C@0 -@4 G7@8 C@11" },
        { "a chord held over the change goes on tied",
          barsFile ({ { 4, 2, { kC } }, { 3, 2, { kC }, true }, { 3, 2, { kG7 } }, { 3, 2, { kC } } }),
          "C@0 C~@4 G7@7 C@10" },
        { "a 3/8 pickup, 12/8, then 6/8", barsFile ({ { 12, 3, { kC } }, { 12, 3, { kF } }, { 6, 3, { kG7 } }, { 6, 3, { kC } } }, 3),
          "-@0 C@4.5 C@6 F@12 G7@18 C@21" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto reading = readingOf (c.smf);
        auto settings = detectSettings();
        settings.tsNum = reading.meter->numerator;
        settings.tsDen = reading.meter->denominator;
        const auto detected = detectChords (reading, settings, true);
        ASSERT_TRUE (detected.has_value());
        EXPECT_EQ (layoutOf (detected->chords), c.expected);
        EXPECT_EQ (detected->barsKept, detected->barsInMusic);
    }
}

TEST (ImportComputations, AMelodicPickupStartsWhereItSounds)
{
    // A tune's upbeat alone before the first full bar, in eighths; then C F G7 C a bar each.
    struct Case
    {
        const char* label;
        int pickupEighths, numerator, power;
        std::vector<int> upbeat;
        const char* starts; // in beats from the first chord
    };
    const Case cases[] = {
        { "three eighths before 12/8", 3, 12, 3, { 67, 69, 71 }, "0 4.5 6 12 18 24" },
        { "two eighths before 4/4", 2, 4, 2, { 67, 71 }, "0 3 4 8 12 16" },
        { "three eighths before 6/8", 3, 6, 3, { 67, 69, 71 }, "0 1.5 3 6 9 12" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf (kTicks);
        auto& track = smf.track();
        const auto pickup = (juce::uint32) (c.pickupEighths * kTicks / 2);
        track.timeSignature (0, c.pickupEighths, 3).timeSignature (pickup, c.numerator, c.power);
        for (size_t i = 0; i < c.upbeat.size(); ++i)
            track.note ((juce::uint32) i * kTicks / 2, (juce::uint32) (i + 1) * kTicks / 2 - 10, c.upbeat[i]);
        const auto bar = (juce::uint32) (c.numerator * 4 * kTicks >> c.power);
        const std::vector<int> harmony[] { kC, kF, kG7, kC };
        for (juce::uint32 b = 0; b < 4; ++b)
            for (const int note : harmony[b])
                track.note (pickup + b * bar, pickup + (b + 1) * bar - 10, note);

        const auto reading = readingOf (smf);
        auto settings = detectSettings();
        settings.tsNum = c.numerator;
        settings.tsDen = 1 << c.power;
        const auto detected = detectChords (reading, settings, true);
        ASSERT_TRUE (detected.has_value());
        juce::StringArray starts;
        double beat = 0.0;
        for (const auto& chord : detected->chords)
        {
            starts.add (juce::String (beat));
            beat += chord.duration;
        }
        EXPECT_EQ (starts.joinIntoString (" "), c.starts) << layoutOf (detected->chords);
        EXPECT_TRUE (detected->chords.front().isRest());
    }
}

TEST (ImportComputations, OneHarmonyOverACompoundBarIsOneChord)
{
    struct Case
    {
        const char* label;
        int numerator, power;
        std::vector<FileBar> bars;
        const char* expected;
    };
    const Case cases[] = {
        { "12/8, a chord a bar", 12, 3, { { 12, 3, { kC } }, { 12, 3, { kF } }, { 12, 3, { kG7 } } }, "C@0 F@6 G7@12" },
        { "12/8, struck on every beat", 12, 3,
          { { 12, 3, { kC, kC, kC, kC } }, { 12, 3, { kF, kF, kF, kF } } }, "C@0 F@6" },
        { "12/8, a change in the middle stays", 12, 3, { { 12, 3, { kC, kG7 } }, { 12, 3, { kC } } }, "C@0 G7@3 C@6" },
        { "6/4, a chord a bar", 6, 2, { { 6, 2, { kF } }, { 6, 2, { kC } } }, "F@0 C@6" },
        { "4/4 stays as it was", 4, 2, { { 4, 2, { kC } }, { 4, 2, { kC, kC } } }, "C@0 C@4" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto reading = readingOf (barsFile (c.bars));
        auto settings = detectSettings();
        settings.tsNum = c.numerator;
        settings.tsDen = 1 << c.power;
        const auto detected = detectChords (reading, settings, true);
        ASSERT_TRUE (detected.has_value());
        EXPECT_EQ (layoutOf (detected->chords), c.expected);
    }
}

TEST (ImportComputations, TheNoteOfMeterChangesSaysWhatTheStripCannotShow)
{
    const std::vector<MeterChange> one { { 16 * kTicks, { 3, 4 } } };
    EXPECT_EQ (meterChangeNote (one, { 4, 4 }, 0.0, kTicks, { 4, 4 }), "3/4 from bar 5: the strip's bars stay 4/4");
    // After a one-bar pickup; and a change inside a bar ends that bar short.
    EXPECT_EQ (meterChangeNote (one, { 4, 4 }, 4.0 * kTicks, kTicks, { 4, 4 }), "3/4 from bar 4: the strip's bars stay 4/4");
    EXPECT_EQ (meterChangeNote (one, { 4, 4 }, 2.0 * kTicks, kTicks, { 4, 4 }), "3/4 from bar 5: the strip's bars stay 4/4");
    const std::vector<MeterChange> three { { 8 * kTicks, { 3, 4 } }, { 14 * kTicks, { 6, 8 } }, { 17 * kTicks, { 4, 4 } } };
    EXPECT_EQ (meterChangeNote (three, { 4, 4 }, 0.0, kTicks, { 4, 4 }),
               "3/4 from bar 3, 6/8 from bar 5 and 1 more change: the strip's bars stay 4/4");
    EXPECT_EQ (meterChangeNote ({}, { 4, 4 }, 0.0, kTicks, { 4, 4 }), "");
}

TEST (ImportComputations, TheCutNoticeSaysWhatWasKeptOfHowMuch)
{
    EXPECT_EQ (cutNotice (2998, 1250, 1400), juce::String (juce::CharPointer_UTF8 ("first 2,998 chords kept: bars 1\xe2\x80\x93" "1,250 of 1,400")));
    EXPECT_EQ (cutNotice (3000, 3000, 3100), juce::String (juce::CharPointer_UTF8 ("first 3,000 chords kept: bars 1\xe2\x80\x93" "3,000 of 3,100")));
    EXPECT_EQ (cutNotice (40, 20, 20), "");
    EXPECT_EQ (groupedNumber (1234567), "1,234,567");
    EXPECT_EQ (groupedNumber (999), "999");
}

TEST (ImportComputations, AFileOfAFewNotesHeldForThousandsOfBarsIsReadAsFarAsItsNotesGo)
{
    // A few dozen bytes describing 3,000 bars: each chord's notes held for a
    // thousand bars of a long meter. The analysis is bounded by what the
    // file holds: the first bars are read, and the cut says what was left.
    struct Case
    {
        const char* label;
        int numerator, denominatorPower, barsPerChord;
        bool cut;
    };
    const Case cases[] = {
        { "three chords held for 1,000 bars of 4/1 each", 4, 0, 1000, true },
        { "three chords held for 1,000 bars of 15/4 each", 15, 2, 1000, true },
        { "three chords held for 1,000 bars of 4/4 each", 4, 2, 1000, true },
        { "three chords of a bar each", 4, 0, 1, false },
    };
    const std::vector<std::vector<int>> chords { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf (kTicks);
        auto& track = smf.track();
        track.timeSignature (0, c.numerator, c.denominatorPower);
        const auto barTicks = (juce::uint32) (4 * kTicks * c.numerator / (1 << c.denominatorPower));
        const auto held = (juce::uint32) c.barsPerChord * barTicks;
        for (size_t i = 0; i < chords.size(); ++i)
            for (const int pitch : chords[i])
                track.note ((juce::uint32) i * held, (juce::uint32) (i + 1) * held, pitch);
        const auto reading = readingOf (smf);

        auto settings = detectSettings();
        settings.tsNum = c.numerator;
        settings.tsDen = 1 << c.denominatorPower;
        const auto detected = detectChords (reading, settings, true);
        ASSERT_TRUE (detected.has_value());
        EXPECT_EQ (detected->barsKept < detected->barsInMusic, c.cut);
        EXPECT_EQ (detected->barsInMusic, 3 * c.barsPerChord);
        EXPECT_EQ (cutNotice ((int) detected->chords.size(), detected->barsKept, detected->barsInMusic).isNotEmpty(), c.cut);
        EXPECT_EQ (detected->chords.front().root, "C");
        if (! c.cut)
        {
            EXPECT_EQ (detected->chords.back().root, "F");
        }
    }

    // The same notes under forty meter changes (a bar of 15/1 or 14/1 for
    // 24 bars each): what the notes buy is shared by the meters' sections.
    {
        SmfFile smf (kTicks);
        auto& track = smf.track();
        juce::uint32 tick = 0;
        for (int i = 0; i < 40; ++i)
        {
            const int numerator = 15 - i % 2;
            track.timeSignature (tick, numerator, 0);
            tick += (juce::uint32) (24 * numerator * 4 * kTicks);
        }
        track.note (0, tick, 60).note (0, tick, 64).note (0, tick, 67);
        auto settings = detectSettings();
        settings.tsNum = 15;
        settings.tsDen = 1;
        const auto detected = detectChords (readingOf (smf), settings, true);
        ASSERT_TRUE (detected.has_value());
        EXPECT_EQ (detected->barsInMusic, 40 * 24);
        EXPECT_LE (detected->barsKept, 2 * 24) << "no more than the notes pay for, and the section under way";
    }

    // Music that holds a chord a bar is read to its end, even in long bars:
    // five hundred bars of 7/4.
    SmfFile dense (kTicks);
    auto& track = dense.track();
    track.timeSignature (0, 7, 2);
    for (juce::uint32 bar = 0; bar < 500; ++bar)
        for (const int pitch : chords[bar % chords.size()])
            track.note (bar * 7 * kTicks, (bar + 1) * 7 * kTicks, pitch);
    auto settings = detectSettings();
    settings.tsNum = 7;
    const auto detected = detectChords (readingOf (dense), settings, true);
    ASSERT_TRUE (detected.has_value());
    EXPECT_EQ (detected->barsKept, 500);
    EXPECT_EQ (detected->barsInMusic, 500);
}

//== The melody's own bars ======================================================

namespace
{
/** A 4/4 file whose melody starts at its first tick with a one-beat upbeat
    and no pickup bar: G | C E G E | F A C A | G B D B | C (three beats). */
SmfFile upbeatMelody()
{
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.timeSignature (0, 4, 2);
    const int notes[] = { 67, 60, 64, 67, 64, 65, 69, 72, 69, 67, 71, 74, 71 };
    int tick = 0;
    for (const int note : notes)
    {
        track.note (tick, tick + kTicks, note);
        tick += kTicks;
    }
    track.note (tick, tick + 3 * kTicks, 60);
    return smf;
}
} // namespace

TEST (ImportComputations, AnUpbeatWithoutItsPickupBarLeadsToTheFirstPlaceholderOnTheDownbeat)
{
    const auto reading = readingOf (upbeatMelody());
    const auto notes = importedNotes (reading, false);
    EXPECT_DOUBLE_EQ (melodyBarOriginTick (reading, notes, { 4, 4 }), kTicks);

    auto settings = harmonizeSettings (4.0f);
    settings.meter = { 4, 4 };
    const auto result = harmonizeMelody (reading, settings, 0.0);
    ASSERT_TRUE (result.has_value());
    ASSERT_EQ (result->placeholders.size(), 5u);
    EXPECT_FALSE (isPlaceholder (result->placeholders[0])); // the upbeat's bar: a rest
    EXPECT_TRUE (result->placeholders[0].isRest());
    EXPECT_TRUE (isPlaceholder (result->placeholders[1]));
    EXPECT_EQ (result->placeholders[1].melodyNote, "C");
    EXPECT_EQ (result->notes.front().startBeat, 3.0); // the upbeat before the first downbeat
}

TEST (ImportComputations, TheProposedHarmonicRhythmFollowsTheTune)
{
    // One harmony a bar (the upbeat tune), then two a bar: C E G E B D G D.
    const auto oneABar = readingOf (upbeatMelody());
    SmfFile twoABar (kTicks);
    auto& track = twoABar.track();
    track.timeSignature (0, 4, 2);
    const int notes[] = { 60, 64, 67, 64, 59, 62, 67, 62, 65, 69, 72, 69, 67, 71, 74, 71 };
    int tick = 0;
    for (const int note : notes)
    {
        track.note (tick, tick + kTicks / 2, note);
        tick += kTicks / 2;
    }
    const auto split = readingOf (twoABar);
    const KeyInfo cMajor { "C", "major", 1.0 };
    EXPECT_EQ (proposedHarmonicRhythm (importedNotes (oneABar, false), kTicks, kTicks, { 4, 4 }, cMajor, 4.0f), 4.0f);
    EXPECT_EQ (proposedHarmonicRhythm (importedNotes (split, false), kTicks, 0.0, { 4, 4 }, cMajor, 4.0f), 2.0f);
    // A waltz keeps its bar.
    EXPECT_EQ (proposedHarmonicRhythm (importedNotes (split, false), kTicks, 0.0, { 3, 4 }, cMajor, 3.0f), 3.0f);
}

} // namespace
} // namespace sorvane
