/*
 * Checks that SegmentationRun's keyInForce names the key governing a chosen bar of held block
 * chords, given a starting key in the params. Each case builds a passage with heldChordsOfBars,
 * constructs a run over it, requires prepare to succeed, and then asks for the key at that bar's
 * start. A last check gives no key and expects the middle of a modulating passage to report the
 * same key as its opening.
 */
#include "core/midi/SegmentationRun.h"

#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace sorvane::test;

/** One chord a bar of 4/4, struck and held for the bar. */
std::vector<DetectedNote> heldChordsOfBars (std::initializer_list<std::vector<int>> bars)
{
    std::vector<DetectedNote> notes;
    // Position in quarters: each bar adds 4, so bar n holds its chord from quarter 4n to 4n+4,
    // converted through ticks.
    double at = 0.0;
    for (const auto& bar : bars)
    {
        for (const int note : bar)
            notes.push_back ({ note, ticks (at), ticks (at + 4.0) });
        at += 4.0;
    }
    return notes;
}

TEST (KeyInForce, APassageIsInTheRelatedKeyItsNotesFit)
{
    const std::vector<int> kC { 48, 55, 60, 64 }, kF { 41, 57, 60, 65 }, kG7 { 43, 59, 62, 65 }, kG { 43, 59, 62, 67 },
        kD7 { 50, 54, 60, 66 }, kAm { 45, 57, 60, 64 }, kDm { 50, 57, 62, 65 }, kE7 { 40, 56, 62, 64 },
        kCm { 48, 55, 60, 63 }, kFm { 41, 56, 60, 65 }, kAb { 44, 56, 60, 63 };

    struct Case
    {
        const char* label;
        const char* root;
        const char* mode;
        std::vector<DetectedNote> notes;
        int bar;
        int tonic;
        bool major;
    };
    // Bars 4 to 11 alternate D7 and G, so bar 8 sits in G's stretch while bar 0 is still C.
    const auto toG = heldChordsOfBars ({ kC, kG7, kC, kF, kD7, kG, kD7, kG, kD7, kG, kD7, kG, kC, kG7, kC });
    const auto toC = heldChordsOfBars ({ kAm, kE7, kAm, kDm, kE7, kAm, kC, kG7, kC, kF, kG7, kC, kG7, kC, kAm, kE7, kAm });
    const auto toMinor = heldChordsOfBars ({ kC, kF, kG7, kC, kCm, kFm, kG7, kCm, kAb, kFm, kG7, kCm, kC, kG7, kC });
    const auto oneApplied = heldChordsOfBars ({ kC, kF, kG7, kC, kAm, kD7, kG, kC, kF, kG7, kC });
    // The expected tonic is a pitch class with C as 0, so 7 is G; major is false only for the C
    // minor stretch.
    const Case cases[] = {
        { "the dominant's key in the middle", "C", "major", toG, 8, 7, true },
        { "the opening stays home", "C", "major", toG, 0, 0, true },
        { "the relative major of a minor piece", "A", "minor", toC, 9, 0, true },
        { "the parallel minor", "C", "major", toMinor, 8, 0, false },
        // One applied dominant tonicizes a chord; it changes no key.
        { "an applied dominant", "C", "major", oneApplied, 5, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto params = automaticParams (4, 4, 4.0 * 17);
        params.key = { c.root, c.mode, 0.0 };
        const auto notes = c.notes;
        segmentation::SegmentationRun run (notes, params);
        ASSERT_TRUE (run.prepare());
        // Bars are turned into positions in eighths, the unit keyInForce takes.
        const auto key = run.keyInForce (c.bar * run.eighthsPerBar());
        EXPECT_EQ (key.tonic, c.tonic);
        EXPECT_EQ (key.major, c.major);
    }

    // Without a key there is nothing to move from.
    auto params = automaticParams (4, 4, 4.0 * 15);
    // Empty root and mode leave no starting key, so only agreement between opening and middle is
    // checked, not a particular key.
    params.key = { "", "", 0.0 };
    segmentation::SegmentationRun run (toG, params);
    ASSERT_TRUE (run.prepare());
    const auto opening = run.keyInForce (0), middle = run.keyInForce (8 * run.eighthsPerBar());
    EXPECT_EQ (middle.tonic, opening.tonic);
    EXPECT_EQ (middle.major, opening.major);
}

} // namespace
} // namespace sorvane
