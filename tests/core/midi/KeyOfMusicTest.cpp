// The key proposed for a file: small pieces in which how long the pitch
// classes sound names a neighbouring key, and the key signature, the
// opening or the final cadence names the one a musician would.

#include "core/midi/MidiImportReading.h"

#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{

constexpr int kKeyTestTicks = 480;

/** One bar of 4/4: a bass note and the chord above it, both held for the bar. */
struct KeyTestBar
{
    int bass;
    std::vector<int> chord;
};

/** The bars as a file, with a key signature when `sharps` is given. */
MidiImportReading keyTestReading (const std::vector<KeyTestBar>& bars, std::optional<KeySignature> signature)
{
    test::SmfFile smf (kKeyTestTicks);
    auto& track = smf.track();
    track.timeSignature (0, 4, 2);
    if (signature.has_value())
        track.keySignature (0, signature->sharps, signature->minor);
    juce::uint32 at = 0;
    for (const auto& bar : bars)
    {
        const juce::uint32 end = at + 4 * kKeyTestTicks;
        track.note (at, end, bar.bass);
        for (const int note : bar.chord)
            track.note (at, end, note);
        at = end;
    }
    return readMidiForImport (smf.bytes(), OpenNotesEnd::wholeFile);
}

/** The key the pitch classes' sounding time alone gives, a note's weight
    halving every 24 quarter notes from the start (the pieces start at 0). */
juce::String keyOfDurationsAlone (const MidiImportReading& reading)
{
    const double halfLife = 24.0 * kKeyTestTicks;
    std::array<double, 12> weights {};
    for (const auto& note : reading.notes)
        weights[(size_t) (note.note % 12)] += std::exp2 (-note.start / halfLife) - std::exp2 (-note.end / halfLife);
    return MusicTheory::detectKeyFromPitchClassWeights (weights).displayName();
}

TEST (KeyOfMusic, TheSignatureTheOpeningAndTheCloseNameTheKeyAmongThoseThatSoundAlike)
{
    // Chords over their bass, in the octave above middle C.
    const std::vector<int> aMinor { 57, 60, 64 }, fMajor { 57, 60, 65 }, cMajor { 55, 60, 64 }, gMajor { 55, 59, 62 },
        e7 { 56, 59, 62, 64 }, d7 { 54, 57, 60, 62 }, g7 { 53, 55, 59, 62 }, cSharpMinor { 56, 61, 64 },
        gSharpMinor { 56, 59, 63 }, aMajor { 57, 61, 64 }, b7 { 57, 59, 63, 66 }, eMajor { 56, 59, 64 },
        fSharpMinor { 57, 61, 66 }, gFlat { 58, 61, 66 }, cFlat { 59, 63, 66 }, dFlat7 { 56, 60, 63, 65 },
        dMinor { 57, 62, 65 }, a7 { 55, 57, 61, 64 };

    struct Case
    {
        const char* label;
        std::vector<KeyTestBar> bars;
        std::optional<KeySignature> signature;
        const char* durationsAlone; // what the sounding time alone says: the fault the piece shows
        const char* expected;
    };
    const Case cases[] = {
        { "a pop song in A minor: Am first and last, E7 to Am, its signature A minor",
          { { 45, aMinor }, { 41, fMajor }, { 48, cMajor }, { 43, gMajor }, { 45, aMinor }, { 41, fMajor }, { 48, cMajor },
            { 43, gMajor }, { 41, fMajor }, { 48, cMajor }, { 40, e7 }, { 45, aMinor } },
          KeySignature { 0, true }, "C major", "A minor" },
        { "the same song without a signature",
          { { 45, aMinor }, { 41, fMajor }, { 48, cMajor }, { 43, gMajor }, { 45, aMinor }, { 41, fMajor }, { 48, cMajor },
            { 43, gMajor }, { 41, fMajor }, { 48, cMajor }, { 40, e7 }, { 45, aMinor } },
          std::nullopt, "C major", "A minor" },
        { "E major as the signature says, though C# minor sounds longest, closing B7 to E",
          { { 49, cSharpMinor }, { 45, aMajor }, { 49, cSharpMinor }, { 44, gSharpMinor }, { 42, fSharpMinor }, { 47, b7 },
            { 40, eMajor }, { 49, cSharpMinor }, { 42, fSharpMinor }, { 47, b7 }, { 40, eMajor } },
          KeySignature { 4, false }, "C# minor", "E major" },
        { "a movement in C that spends its middle in G, opening and closing in C",
          { { 48, cMajor }, { 43, g7 }, { 48, cMajor }, { 50, d7 }, { 43, gMajor }, { 50, d7 }, { 43, gMajor }, { 50, d7 },
            { 43, gMajor }, { 50, d7 }, { 43, gMajor }, { 43, g7 }, { 48, cMajor } },
          std::nullopt, "G major", "C major" },
        { "a signature written with six flats spells the key with flats",
          { { 42, gFlat }, { 47, cFlat }, { 44, dFlat7 }, { 42, gFlat } }, KeySignature { -6, false }, "F# major",
          "Gb major" },
        // A minor signature does not make a song minor that opens and closes on its major tonic.
        { "a song in C with an A minor signature",
          { { 48, cMajor }, { 45, aMinor }, { 41, fMajor }, { 43, g7 }, { 48, cMajor } }, KeySignature { 0, true },
          "C major", "C major" },
        // A piece that sets out in one key and comes home to another is in one
        // of them, never in a third that only sounds longest.
        { "opening on C, dwelling on Dm and A7, closing E7 to Am: iv, V of iv and V in A minor",
          { { 48, cMajor }, { 50, dMinor }, { 45, a7 }, { 50, dMinor }, { 45, a7 }, { 50, dMinor }, { 40, e7 }, { 45, aMinor } },
          std::nullopt, "D minor", "A minor" },
        // A signature the notes leave (a C major signature left on music in G) counts for nothing.
        { "music in G under a C major signature",
          { { 43, gMajor }, { 50, d7 }, { 43, gMajor }, { 48, cMajor }, { 50, d7 }, { 43, gMajor } }, KeySignature { 0, false },
          "G major", "G major" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto reading = keyTestReading (c.bars, c.signature);
        EXPECT_EQ (keyOfDurationsAlone (reading), juce::String (c.durationsAlone));
        const auto key = keyOfNotes (reading.notes, reading.ticksPerQuarter, reading.keySignature);
        ASSERT_TRUE (key.has_value());
        EXPECT_EQ (key->displayName(), juce::String (c.expected));
    }
}

TEST (KeyOfMusic, TheDialogProposesTheKeyOfTheFileWithItsSignature)
{
    const std::vector<int> aMinor { 57, 60, 64 }, cMajor { 55, 60, 64 }, e7 { 56, 59, 62, 64 };
    const auto reading = keyTestReading ({ { 45, aMinor }, { 48, cMajor }, { 40, e7 }, { 45, aMinor } }, KeySignature { 0, true });
    AppState state;
    EXPECT_EQ (startingDetectKey (state, reading).displayName(), "A minor");
}

TEST (KeyOfMusic, DrumsAndEmptyFilesNameNoKey)
{
    EXPECT_FALSE (keyOfNotes ({}, kKeyTestTicks).has_value());
    const std::vector<ImportedNote> drums { { 36, 0.0, 480.0, 100, kDrumChannel, 0 }, { 38, 480.0, 960.0, 100, kDrumChannel, 0 } };
    EXPECT_FALSE (keyOfNotes (drums, kKeyTestTicks).has_value());
    const std::vector<ImportedNote> notes { { 60, 0.0, 480.0, 100, 0, 0 } };
    EXPECT_FALSE (keyOfNotes (notes, 0).has_value());
}

/** A melody of (MIDI note, quarters) in 4/4, with a key signature when given. */
MidiImportReading melodyTestReading (const std::vector<std::pair<int, double>>& tune, std::optional<KeySignature> signature)
{
    test::SmfFile smf (kKeyTestTicks);
    auto& track = smf.track();
    track.timeSignature (0, 4, 2);
    if (signature.has_value())
        track.keySignature (0, signature->sharps, signature->minor);
    double at = 0.0;
    for (const auto& [note, quarters] : tune)
    {
        const double end = at + quarters * kKeyTestTicks;
        track.note ((juce::uint32) at, (juce::uint32) end, note);
        at = end;
    }
    return readMidiForImport (smf.bytes(), OpenNotesEnd::wholeFile);
}

TEST (KeyOfMusic, ALoneMelodyIsNamedByItsDeclaredModeAndItsClose)
{
    constexpr int a3 = 57, b3 = 59, c4 = 60, d4 = 62, e4 = 64, fs4 = 66, f4 = 65, g4 = 67, a4 = 69;
    struct Case
    {
        const char* label;
        std::vector<std::pair<int, double>> tune;
        std::optional<KeySignature> signature;
        const char* asMusic; // the key the same notes get as music in parts: the fault a melody shows
        const char* expected;
    };
    const Case cases[] = {
        { "a tune in A minor, so declared, that dwells on the notes of C major and ends on A",
          { { c4, 2 }, { e4, 2 }, { g4, 2 }, { e4, 2 }, { c4, 2 }, { g4, 2 }, { e4, 2 }, { c4, 2 },
            { d4, 2 }, { f4, 2 }, { a4, 2 }, { f4, 2 }, { e4, 2 }, { d4, 2 }, { c4, 2 }, { b3, 2 },
            { c4, 2 }, { e4, 2 }, { g4, 2 }, { e4, 2 }, { d4, 2 }, { b3, 2 }, { c4, 2 }, { b3, 2 }, { a3, 8 } },
          KeySignature { 0, true }, "C major", "A minor" },
        { "a tune in G from an upbeat on its fifth that sounds D major's notes as long as G's, home on G at its end",
          { { d4, 1 }, { g4, 2 }, { b3, 2 }, { a4, 1 }, { fs4, 1 }, { d4, 1 }, { fs4, 1 }, { a4, 2 }, { fs4, 2 }, { e4, 1 },
            { d4, 1 }, { c4, 1 }, { b3, 1 }, { a3, 2 }, { d4, 2 }, { fs4, 1 }, { a4, 1 }, { g4, 1 }, { fs4, 1 }, { e4, 2 },
            { c4, 2 }, { b3, 1 }, { a3, 1 }, { fs4, 1 }, { a3, 1 }, { g4, 4 } },
          std::nullopt, "D major", "G major" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto reading = melodyTestReading (c.tune, c.signature);
        const auto music = keyOfNotes (reading.notes, reading.ticksPerQuarter, reading.keySignature);
        const auto melody = keyOfMelody (reading.notes, reading.ticksPerQuarter, reading.keySignature);
        ASSERT_TRUE (music.has_value() && melody.has_value());
        EXPECT_EQ (music->displayName(), juce::String (c.asMusic));
        EXPECT_EQ (melody->displayName(), juce::String (c.expected));
    }
}

} // namespace
} // namespace sorvane
