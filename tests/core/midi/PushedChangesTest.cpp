// A band's comp that pushes its changes an eighth before the bar line.

#include "core/midi/SegmentationRun.h"

#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace sorvane::test;

struct Comp
{
    std::vector<int> chord;
    int bass;
    bool pushed; // struck on the last eighth of the bar before
};

/** A bar per entry of 4/4: the chord struck (at the push or on the bar line) and again on
    beat 3, held to the next change, or struck on every eighth; the bass on beats 1 and 3,
    with the push or on the beat. */
std::vector<DetectedNote> comp (const std::vector<Comp>& bars, bool bassPushes, bool eighths = false)
{
    std::vector<DetectedNote> notes;
    const double end = 4.0 * (double) bars.size();
    for (size_t bar = 0; bar < bars.size(); ++bar)
    {
        const double line = 4.0 * (double) bar;
        const double start = bars[bar].pushed ? line - 0.5 : line;
        const double next = bar + 1 < bars.size() ? (bars[bar + 1].pushed ? line + 3.5 : line + 4.0) : end;
        for (const int note : bars[bar].chord)
        {
            if (eighths)
            {
                for (double at = start; at < next - 0.01; at += 0.5)
                    notes.push_back ({ note, ticks (at), ticks (at + 0.4) });
                continue;
            }
            notes.push_back ({ note, ticks (start), ticks (line + 1.5) });
            notes.push_back ({ note, ticks (line + 2.0), ticks (next) });
        }
        notes.push_back ({ bars[bar].bass, ticks (bassPushes ? start : line), ticks (line + 2.0) });
        notes.push_back ({ bars[bar].bass, ticks (line + 2.0), ticks (std::min (next, line + 3.5)) });
    }
    return notes;
}

TEST (PushedChanges, APushedChangeIsOneCardFromThePush)
{
    const std::vector<int> c { 60, 64, 67 }, f { 60, 65, 69 }, g { 59, 62, 67 };
    const struct
    {
        const char* label;
        std::vector<DetectedNote> notes;
        double endBeats;
        std::string expected;
    } cases[] = {
        { "changes pushed, the bass with them",
          comp ({ { c, 36, false }, { f, 41, true }, { g, 43, true }, { f, 41, false } }, true), 16.0,
          "C:maj 3.5 | F:maj 4 | G:maj 4.5 | F:maj 4" },
        { "changes pushed over a bass that comes on the bar line: the chord is over its root",
          comp ({ { c, 36, false }, { f, 41, true }, { g, 43, true }, { c, 36, true }, { f, 41, false } }, false), 20.0,
          "C:maj 3.5 | F:maj 4 | G:maj 4 | C:maj 4.5 | F:maj 4" },
        { "changes on the bar line stay as they are",
          comp ({ { c, 36, false }, { f, 41, false }, { g, 43, false }, { c, 36, false }, { f, 41, false } }, false), 20.0,
          "C:maj 4 | F:maj 4 | G:maj 4 | C:maj 4 | F:maj 4" },
        { "a comp on every eighth: the chord before a push is one card up to it",
          comp ({ { c, 36, false }, { f, 41, false }, { g, 43, true }, { f, 41, false } }, true, true), 16.0,
          "C:maj 4 | F:maj 3.5 | G:maj 4.5 | F:maj 4" },
        { "a comp on every eighth: a pushed chord held up to the next push is one card",
          comp ({ { c, 36, false }, { f, 41, true }, { g, 43, true }, { f, 41, false } }, true, true), 16.0,
          "C:maj 3.5 | F:maj 4 | G:maj 4.5 | F:maj 4" },
        { "a chord held over two bars and struck again stays two bars",
          comp ({ { c, 36, false }, { c, 36, false }, { g, 43, true }, { c, 36, true }, { f, 41, false } }, false), 20.0,
          "C:maj 4 | C:maj 3.5~ | G:maj 4 | C:maj 4.5 | F:maj 4" },
    };
    ReadingSet set;
    for (const auto& c : cases)
        set.check (c.label, describe (MidiSegmentation::segmentNotes (c.notes, automaticParams (4, 4, c.endBeats))), c.expected);
    set.expectAtLeast (6);
}
} // namespace
} // namespace sorvane
