// Figuration over one harmony (scale runs, neighbour notes, broken chords)
// is one chord, and every chord named holds only tones that sound: Detect
// Chords read by the bar-by-bar rules, with the dialog's other defaults, on
// small hand-made pieces.

#include "core/midi/ImportComputations.h"

#include "support/MidiFixtures.h"
#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane::figuration_cases
{

constexpr int kTicks = 480;

/** Notes struck together and held, in beats. */
struct Block
{
    std::vector<int> notes;
    double from, to;
};

using Piece = std::vector<Block>;

Piece operator+ (Piece a, const Piece& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** Single notes of `length` beats each from `from`. */
Piece line (std::initializer_list<int> notes, double from, double length)
{
    Piece blocks;
    for (const int note : notes)
    {
        blocks.push_back ({ { note }, from, from + length });
        from += length;
    }
    return blocks;
}

/** Single notes of `length` beats each from `from`, the pattern `times` times over. */
Piece repeated (std::initializer_list<int> pattern, double from, double length, int times)
{
    Piece blocks;
    for (int i = 0; i < times; ++i)
        for (const int note : pattern)
        {
            blocks.push_back ({ { note }, from, from + length });
            from += length;
        }
    return blocks;
}

/** Held notes from `from` to `to`. */
Piece held (std::vector<int> notes, double from, double to)
{
    return { { std::move (notes), from, to } };
}

/** The chords the dialog's defaults detect (the key it proposes, Auto, an
    eighth the shortest chord, Balanced) in a file of the piece and, on a
    track of its own, a tune: display names, "~" marking a tied
    continuation, "rest" a rest. */
juce::String importOf (const Piece& piece, int numerator = 4, int denominatorPower = 2, const Piece& tune = {})
{
    test::SmfFile smf (kTicks);
    auto& track = smf.track();
    track.tempoBpm (0, 96);
    track.timeSignature (0, numerator, denominatorPower);
    for (const auto& block : piece)
        for (const int note : block.notes)
            track.note ((juce::uint32) (block.from * kTicks), (juce::uint32) (block.to * kTicks), note);
    if (! tune.empty())
    {
        auto& tuneTrack = smf.track();
        for (const auto& block : tune)
            for (const int note : block.notes)
                tuneTrack.note ((juce::uint32) (block.from * kTicks), (juce::uint32) (block.to * kTicks), note, 100, 2);
    }
    const auto reading = readMidiForImport (smf.bytes(), OpenNotesEnd::wholeFile);

    DetectRunSettings settings;
    settings.key = keyOfNotes (reading.notes, reading.ticksPerQuarter, reading.keySignature).value_or (KeyInfo {});
    if (reading.meter.has_value())
    {
        settings.tsNum = reading.meter->numerator;
        settings.tsDen = reading.meter->denominator;
    }
    juce::StringArray names;
    if (const auto detected = detectChords (reading, settings, true))
        for (const auto& chord : detected->chords)
            names.add (chord.isRest() ? juce::String ("rest") : chord.display + (chord.tied ? "~" : ""));
    return names.joinIntoString (" ");
}

struct Case
{
    const char* label;
    Piece piece;
    const char* chords; // space-separated display names
    int numerator = 4, denominatorPower = 2;
    Piece tune = {};    // a melody on a track of its own
};

void expectImports (const Case& c, test::ReadingSet& set)
{
    SCOPED_TRACE (c.label);
    set.check (c.label, importOf (c.piece, c.numerator, c.denominatorPower, c.tune).toStdString(), c.chords);
}

TEST (Figuration, RunsAndNeighbourNotesOverOneHarmonyAreOneChord)
{
    const Case cases[] = {
        // A melody running in sixteenths over an Alberti bass, F then C7
        // then F: the run's notes between the chord tones on the beats pass.
        { "scale runs over an Alberti bass",
          repeated ({ 41, 48, 45, 48 }, 0.0, 0.5, 2) + repeated ({ 43, 48, 46, 48 }, 4.0, 0.5, 2)
              + repeated ({ 41, 48, 45, 48 }, 8.0, 0.5, 2)
              + line ({ 72, 74, 76, 77, 79, 77, 76, 74, 72, 70, 69, 67, 65, 67, 69, 70 }, 0.0, 0.25)
              + line ({ 72, 70, 69, 67, 64, 65, 67, 69, 70, 72, 74, 72, 70, 69, 67, 64 }, 4.0, 0.25)
              + held ({ 65 }, 8.0, 12.0),
          "F C7 F" },
        { "the same over an Alberti bass in sixteenths",
          repeated ({ 41, 48, 45, 48 }, 0.0, 0.25, 4) + repeated ({ 43, 48, 46, 48 }, 4.0, 0.25, 4)
              + repeated ({ 41, 48, 45, 48 }, 8.0, 0.25, 4)
              + line ({ 77, 76, 77, 79, 81, 79, 77, 76, 74, 72, 74, 76, 77, 76, 74, 72 }, 0.0, 0.25)
              + line ({ 70, 72, 70, 69, 67, 69, 70, 72, 76, 74, 72, 70, 69, 67, 65, 64 }, 4.0, 0.25)
              + held ({ 65 }, 8.0, 12.0),
          "F C7 F" },
        // Upper and lower neighbours around a held chord's fifth, an eighth
        // each, in D flat: no other chord on every other eighth.
        // A line alone that arpeggiates a dominant seventh in 7/8: one
        // harmony, cut 4 + 3 and tied.
        { "a dominant seventh arpeggio in 7/8", line ({ 52, 56, 59, 62, 59, 56, 52 }, 0.0, 0.5), "E7 E7~", 7, 3 },
        // The same of a major triad in 5/4: one harmony, cut 3 + 2.
        { "a triad's arpeggio in 5/4", line ({ 60, 64, 67, 72, 64, 67, 60, 64, 67, 72 }, 0.0, 0.5), "C C~", 5, 2 },
        // A chromatic line that no chord of the key holds is one chord,
        // named from the tones on its beats, cut 4 + 3 and tied.
        { "a chromatic line in 7/8", line ({ 60, 61, 62, 63, 64, 65, 66 }, 0.0, 0.5), "C C~", 7, 3 },
        { "neighbour notes around a held chord",
          held ({ 37, 56, 65 }, 0.0, 4.0) + repeated ({ 68, 67, 68, 70 }, 0.0, 0.5, 2) + held ({ 44, 60, 66 }, 4.0, 8.0)
              + repeated ({ 72, 71, 72, 73 }, 4.0, 0.5, 2) + held ({ 37, 56, 65, 68 }, 8.0, 12.0),
          "Db Ab7 Db" },
        // The same around the fifth of a G flat minor chord broken below
        // it: not G flat minor and C°7 by turns.
        { "neighbour notes over a broken chord",
          repeated ({ 42, 49, 57, 49 }, 0.0, 0.5, 2) + line ({ 73, 72, 73, 75, 73, 72, 73, 73 }, 0.0, 0.5)
              + held ({ 44, 54, 60, 63 }, 4.0, 8.0) + held ({ 37, 53, 56, 65 }, 8.0, 12.0),
          "Gbm Ab7 Db" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (4);
}

TEST (Figuration, EveryNamedToneSounds)
{
    const Case cases[] = {
        // The opening of a prelude in C: each bar one harmony broken in
        // sixteenths over a held bass. D F A C over C is the supertonic
        // seventh over its seventh, no D major chord (F sharp never sounds).
        { "broken chords over held basses",
          held ({ 48 }, 0.0, 2.0) + held ({ 48 }, 2.0, 4.0) + held ({ 52 }, 0.25, 2.0) + held ({ 52 }, 2.25, 4.0)
              + repeated ({ 55, 60, 64 }, 0.5, 0.25, 1) + repeated ({ 55, 60, 64 }, 1.25, 0.25, 1)
              + repeated ({ 55, 60, 64 }, 2.5, 0.25, 1) + repeated ({ 55, 60, 64 }, 3.25, 0.25, 1)
              + held ({ 48 }, 4.0, 6.0) + held ({ 48 }, 6.0, 8.0) + held ({ 50 }, 4.25, 6.0) + held ({ 50 }, 6.25, 8.0)
              + repeated ({ 57, 62, 65 }, 4.5, 0.25, 1) + repeated ({ 57, 62, 65 }, 5.25, 0.25, 1)
              + repeated ({ 57, 62, 65 }, 6.5, 0.25, 1) + repeated ({ 57, 62, 65 }, 7.25, 0.25, 1)
              + held ({ 47 }, 8.0, 10.0) + held ({ 47 }, 10.0, 12.0) + held ({ 50 }, 8.25, 10.0) + held ({ 50 }, 10.25, 12.0)
              + repeated ({ 55, 62, 65 }, 8.5, 0.25, 1) + repeated ({ 55, 62, 65 }, 9.25, 0.25, 1)
              + repeated ({ 55, 62, 65 }, 10.5, 0.25, 1) + repeated ({ 55, 62, 65 }, 11.25, 0.25, 1)
              + held ({ 48 }, 12.0, 14.0) + held ({ 48 }, 14.0, 16.0) + held ({ 52 }, 12.25, 14.0) + held ({ 52 }, 14.25, 16.0)
              + repeated ({ 55, 60, 64 }, 12.5, 0.25, 1) + repeated ({ 55, 60, 64 }, 13.25, 0.25, 1)
              + repeated ({ 55, 60, 64 }, 14.5, 0.25, 1) + repeated ({ 55, 60, 64 }, 15.25, 0.25, 1),
          "C Dm7 G7 C" },
        // A band's tune alone for a bar while the chords rest: its notes sound,
        // so the bar takes the harmony they outline, not a rest.
        { "a bar of the tune alone",
          held ({ 48, 52, 55 }, 0.0, 4.0) + held ({ 43, 50, 53, 59 }, 4.0, 8.0) + held ({ 41, 53, 57, 60 }, 12.0, 16.0),
          "C G7 C F", 4, 2,
          line ({ 72, 74, 76, 77 }, 0.0, 1.0) + line ({ 79, 77, 74, 71 }, 4.0, 1.0) + line ({ 72, 76, 79, 76 }, 8.0, 1.0)
              + held ({ 72 }, 12.0, 16.0) },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (2);
}

TEST (Figuration, ASeventhIsHeardWithItsChord)
{
    const Case cases[] = {
        // Over an accompaniment on the off-beats the melody falls from A flat
        // to G at the half bar, where the harmony turns to the dominant: G,
        // heard after A flat's chord has stopped, is no major seventh of it.
        { "the melody moves to the next harmony before the accompaniment",
          held ({ 44, 60, 63, 68 }, 0.0, 4.0) + held ({ 68 }, 4.0, 6.0) + held ({ 51, 56, 60 }, 5.0, 6.0) + held ({ 67 }, 6.0, 7.5)
              + held ({ 51, 58, 61 }, 7.0, 8.0) + held ({ 75 }, 7.5, 8.0) + held ({ 44, 60, 63, 68 }, 8.0, 12.0),
          "Ab Ab Eb7 Ab" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (1);
}

} // namespace sorvane::figuration_cases
