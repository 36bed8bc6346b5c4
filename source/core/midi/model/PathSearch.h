#pragma once

// The chosen path: the best sequence of spans and labels through a whole
// run, by dynamic programming over the places a chord may change (a
// semi-Markov search: each span scored whole, each step from the chord
// before).

#include "core/midi/model/Evidence.h"

#include <vector>

namespace sorvane::chordmodel
{

struct SpanChoice
{
    int start = 0;   // slices
    int end = 0;
    int label = kNoChord;
    bool operator== (const SpanChoice& o) const noexcept { return start == o.start && end == o.end && label == o.label; }
};

class PathSearch
{
public:
    explicit PathSearch (const SpanTable& table);

    /** The path that scores highest with these weights, over the whole run
        or between two of its places (a fitting tool learns from a few bars
        at a time). */
    std::vector<SpanChoice> best (const Weights& weights) const;
    std::vector<SpanChoice> best (const Weights& weights, int from, int to) const;

    /** The evidence of a whole path, summed over its spans and steps. */
    Weights rowOf (const std::vector<SpanChoice>& path) const;

    /** Where a chord may change, ascending, from 0 to the slice count. */
    const std::vector<int>& places() const noexcept { return grid; }

    /** Whether one span may run from `start` to `end` (both places): inside
        one bar, the pickup not inside it, no shorter than the shortest chord
        asked for and no longer than `longestSpan()`, unless it runs from
        bar line to bar line (or from the pickup). */
    bool allows (int start, int end) const noexcept;

    /** Slices: in a bar longer than 4/1 (bars of hundreds of beats come
        from damaged files) a span lasts the whole bar or this at most,
        which keeps the search linear in the length of such a bar. */
    static constexpr int kLongestSpan = 16;
    static constexpr int kLongestUnlimitedBar = 32;

    /** The longest span inside a bar of this layout (the whole bar aside). */
    int longestSpan() const noexcept;

    /** What a change of chord costs beyond its evidence at a precision: Broad
        changes least readily, Detailed most (a change it makes cheaper costs
        nothing at least, and never gains of itself). */
    static float changeBias (int precision) noexcept;

private:
    bool forced (int place) const noexcept;

    const SpanTable& table;
    std::vector<int> grid;
};

} // namespace sorvane::chordmodel
