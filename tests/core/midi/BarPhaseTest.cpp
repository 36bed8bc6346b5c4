// Where the music's bars fall in files that write a tune's upbeat as if it
// were a whole first bar, the way abc2midi and many sequencers do.

#include "core/midi/BarPhase.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane
{
namespace
{

constexpr int kTicksPerBeat = 480;

struct Tune
{
    TimeSignature meter;
    double upbeat = 0.0;      // quarters of melody before the first downbeat
    double fileShift = 0.0;   // quarters the whole tune starts after the file's first bar line
    bool bandInUpbeat = false; // the accompaniment plays under the upbeat too
    std::vector<int> leadIn {};  // struck for an eighth under the upbeat's first note
};

/** A melody over a band's accompaniment: the bass on every beat (the
    chord's root), the chord after it, each bar one chord of I I V V I IV V I
    in G, the melody running in eighths over the chord's tones. */
std::vector<ImportedNote> tuneNotes (const Tune& tune)
{
    const int roots[] = { 7, 7, 2, 2, 7, 0, 2, 7 };
    const double bar = quarterNotesPerBar (tune.meter.numerator, tune.meter.denominator);
    const bool compound = tune.meter.denominator == 8;
    const double beat = compound ? 1.5 : 1.0;
    std::vector<ImportedNote> notes;
    const auto add = [&] (int note, double from, double length, int channel)
    {
        const double start = (tune.fileShift + from) * kTicksPerBeat;
        notes.push_back ({ note, start, start + length * kTicksPerBeat, 90, channel, channel });
    };

    // The upbeat: the melody alone, in eighths, rising to the first downbeat.
    for (const int note : tune.leadIn)
        add (note, 0.0, 0.5, 1);
    for (double at = 0.0; at < tune.upbeat - 1e-9; at += 0.5)
    {
        add (74 + 2 * (int) (at * 2.0), at, 0.5, 0);
        if (tune.bandInUpbeat)
            add (60, at, 0.5, 2);
    }

    for (int b = 0; b < 8; ++b)
    {
        const double downbeat = tune.upbeat + b * bar;
        const int root = roots[b];
        const int tones[] = { 72 + root, 76 + root, 79 + root };
        for (double at = 0.0; at < bar - 1e-9; at += 0.5)
            add (tones[(int) (at * 2.0) % 3], downbeat + at, 0.5, 0);
        for (double at = 0.0; at < bar - 1e-9; at += beat)
        {
            add (36 + root, downbeat + at, 0.5, 1);
            for (const int interval : { 0, 4, 7 })
                add (48 + root + interval, downbeat + at + beat - 0.5, 0.5, 2);
        }
    }
    return notes;
}

TEST (BarPhase, TheMusicsDownbeatsPlaceTheBarsOfAFileThatHidesItsUpbeat)
{
    struct Case
    {
        const char* name;
        Tune tune;
        double expected;
    };
    const Case cases[] = {
        { "a jig with an eighth's upbeat", { { 6, 8 }, 0.5, 0.0 }, 0.5 },
        { "a reel with a beat's upbeat", { { 4, 4 }, 1.0, 0.0 }, 1.0 },
        { "a waltz with two beats' upbeat", { { 3, 4 }, 2.0, 0.0 }, 2.0 },
        { "a reel that starts on its downbeat", { { 4, 4 }, 0.0, 0.0 }, 0.0 },
        { "a jig that starts on its downbeat", { { 6, 8 }, 0.0, 0.0 }, 0.0 },
        // The file places its upbeat at the end of a bar itself: its bars are the music's.
        { "a reel whose file shows its upbeat", { { 4, 4 }, 1.0, 3.0 }, 0.0 },
        // Chords before the downbeat: the music starts with a bar, however its harmony moves.
        { "a band that plays from the first beat", { { 4, 4 }, 1.0, 0.0, true }, 0.0 },
        { "a band's chord under the first note", { { 4, 4 }, 1.0, 0.0, false, { 38, 54, 57, 60 } }, 0.0 },
        // A bass under the upbeat's first note leads into the first bar (the dominant's root).
        { "a reel whose upbeat starts over a bass", { { 4, 4 }, 1.0, 0.0, false, { 38 } }, 1.0 },
        { "a jig whose upbeat starts over a bass", { { 6, 8 }, 0.5, 0.0, false, { 38 } }, 0.5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (musicBarOffsetQuarters (tuneNotes (c.tune), kTicksPerBeat, c.tune.meter, 0.0), c.expected) << c.name;
}

TEST (BarPhase, DrumsAndUnusableInputProposeNothing)
{
    auto notes = tuneNotes ({ { 4, 4 }, 1.0, 0.0 });
    for (auto& note : notes)
        note.channel = kDrumChannel;
    EXPECT_EQ (musicBarOffsetQuarters (notes, kTicksPerBeat, { 4, 4 }, 0.0), 0.0);

    const auto tune = tuneNotes ({ { 4, 4 }, 1.0, 0.0 });
    EXPECT_EQ (musicBarOffsetQuarters ({}, kTicksPerBeat, { 4, 4 }, 0.0), 0.0);
    EXPECT_EQ (musicBarOffsetQuarters (tune, 0, { 4, 4 }, 0.0), 0.0);
    EXPECT_EQ (musicBarOffsetQuarters (tune, kTicksPerBeat, { 0, 4 }, 0.0), 0.0);
    EXPECT_EQ (musicBarOffsetQuarters (tune, kTicksPerBeat, { 4, 4 }, std::numeric_limits<double>::quiet_NaN()), 0.0);
    // A bar too long to search.
    EXPECT_EQ (musicBarOffsetQuarters (tune, kTicksPerBeat, { 255, 4 }, 0.0), 0.0);
}

} // namespace
} // namespace sorvane
