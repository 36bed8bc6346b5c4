#include "core/midi/ImportComputations.h"

#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace sorvane
