// Inversions read from the bass that sounds as each chord of a chorale is struck.

#include "core/midi/SegmentationRun.h"

#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace sorvane::test;

/** Four voices struck together, bass first, each chord lasting its beats. */
std::vector<DetectedNote> chorale (std::initializer_list<std::pair<std::vector<int>, double>> chords)
{
    // Chords are laid end to end: each chord's notes all start where the previous chord's beats
    // ended and all end together, so a chord of 1 beat then one of 4 gives notes over 0–1 and 1–5.
    std::vector<DetectedNote> notes;
    double at = 0.0;
    // Each pair holds the voices, bass first, and the chord's length in beats.
    for (const auto& [voices, beats] : chords)
    {
        for (const int note : voices)
            notes.push_back ({ note, ticks (at), ticks (at + beats) });
        at += beats;
    }
    return notes;
}

TEST (ChoraleBass, TheInversionIsTheBassThatSoundsAsTheChordIsStruck)
{
    // Each case gives the notes, the piece's length in beats, and the expected text: per chord its
    // name, "/1" when in first inversion, and its beats, joined by " | ".
    const struct
    {
        const char* label;
        std::vector<DetectedNote> notes;
        double endBeats;
        std::string expected;
    } cases[] = {
        { "E G B over E is in root position", chorale ({ { { 40, 59, 64, 67 }, 4 } }), 4.0, "E:min 4" },
        { "D F A over F is the first inversion", chorale ({ { { 41, 57, 62, 69 }, 4 } }), 4.0, "D:min/1 4" },
        { "a bass moving by step under each chord (C D C# D# G#) is each chord's bass",
          chorale ({ { { 48, 55, 64, 72 }, 1 }, { { 50, 53, 62, 69 }, 1 }, { { 49, 57, 64, 73 }, 1 }, { { 51, 55, 63, 70 }, 1 },
                     { { 44, 56, 63, 71 }, 4 } }),
          8.0, "C:maj 1 | D:min 1 | A:maj/1 1 | Eb:maj 1 | Ab:min 4" },
        { "a card that holds the chord over two basses names the first",
          chorale ({ { { 48, 55, 64, 72 }, 2 }, { { 52, 55, 60, 72 }, 2 } }), 4.0, "C:maj 4" },
        { "... and over its third first, the first inversion",
          chorale ({ { { 52, 55, 60, 72 }, 2 }, { { 48, 55, 64, 72 }, 2 } }), 4.0, "C:maj/1 4" },
        { "a quarter-note chorale in C",
          chorale ({ { { 48, 55, 64, 72 }, 1 }, { { 45, 60, 64, 69 }, 1 }, { { 41, 60, 65, 69 }, 1 }, { { 43, 59, 62, 67 }, 1 },
                     { { 40, 59, 64, 67 }, 1 }, { { 45, 60, 64, 69 }, 1 }, { { 41, 57, 62, 69 }, 1 }, { { 43, 59, 62, 67 }, 1 },
                     { { 48, 55, 64, 72 }, 4 } }),
          12.0, "C:maj 1 | A:min 1 | F:maj 1 | G:maj 1 | E:min 1 | A:min 1 | D:min/1 1 | G:maj 1 | C:maj 4" },
    };
    for (const auto& c : cases)
    {
        // The trace names the failing case, since all cases share one loop.
        SCOPED_TRACE (c.label);
        // In the two-bass cases C E G sounds for four beats over C then E, or over E then C; the
        // single 4-beat C:maj takes its inversion from the bass at the strike, root position in
        // the first and /1 in the second.
        EXPECT_EQ (describe (MidiSegmentation::segmentNotes (c.notes, automaticParams (4, 4, c.endBeats))), c.expected);
    }
}
} // namespace
} // namespace sorvane
