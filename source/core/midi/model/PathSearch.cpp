#include "core/midi/model/PathSearch.h"
#include "core/midi/model/SpanScores.h"

#include <algorithm>
#include <limits>
#include <map>

namespace sorvane::chordmodel
{

float PathSearch::changeBias (int precision) noexcept
{
    switch (precision)
    {
        case 0: return -3.0f;
        case 2: return 1.5f;
        default: return 0.0f;
    }
}

PathSearch::PathSearch (const SpanTable& t)
    : table (t)
{
    const auto& input = table.input();
    const auto& layout = input.layout;
    // Broad changes chord on beats only; the other levels also between them.
    const float least = input.precision == 0 ? 0.5f : 0.25f;
    for (int place = 0; place <= layout.sliceCount; ++place)
        if (forced (place) || metricStrength (place, layout) >= least)
            grid.push_back (place);
}

bool PathSearch::forced (int place) const noexcept
{
    const auto& layout = table.input().layout;
    return place % std::max (1, layout.barSlices) == 0 || place == layout.sliceCount || place == layout.pickupSlice;
}

bool PathSearch::allows (int start, int end) const noexcept
{
    const auto& layout = table.input().layout;
    const int bar = std::max (1, layout.barSlices);
    if (end <= start || (end - 1) / bar != start / bar)
        return false;
    if (layout.pickupSlice > start && layout.pickupSlice < end)
        return false;
    const bool fromLineToLine = forced (start) && forced (end);
    return (end - start >= table.input().minSlices || fromLineToLine) && (end - start <= longestSpan() || fromLineToLine);
}

int PathSearch::longestSpan() const noexcept
{
    const int bar = std::max (1, table.input().layout.barSlices);
    return bar <= kLongestUnlimitedBar ? bar : kLongestSpan;
}

std::vector<SpanChoice> PathSearch::best (const Weights& weights) const
{
    return grid.empty() ? std::vector<SpanChoice> {} : best (weights, grid.front(), grid.back());
}

namespace
{
    // A step's evidence depends on the chord before only through its root and
    // whether it is major or dominant (or no chord), and on the chord after
    // only through its root: the chords before fall into groups that step
    // alike, and each chord after weighs the best of every group.
    constexpr int kStepGroups = 12 * 2 + 1;
    constexpr int kNoChordGroup = kStepGroups - 1;
    constexpr int kStepTargets = 13;   // roots, then no chord

    int groupOf (int label) noexcept
    {
        return label == kNoChord ? kNoChordGroup : rootOf (label) * 2 + (evidence::isMajorLike (qualityOf (label)) ? 1 : 0);
    }

    int targetOf (int label) noexcept { return label == kNoChord ? 12 : rootOf (label); }

    /** The two best chords of a group before a step, so that a chord after
        can leave itself out (held is not a step). Ties go to the lower label,
        as a scan in label order would have them. */
    struct GroupBest
    {
        float value[2];
        int label[2];

        void offer (float v, int l) noexcept
        {
            if (v > value[0])
            {
                value[1] = value[0];
                label[1] = label[0];
                value[0] = v;
                label[0] = l;
            }
            else if (v > value[1])
            {
                value[1] = v;
                label[1] = l;
            }
        }
    };
} // namespace

std::vector<SpanChoice> PathSearch::best (const Weights& weights, int from, int to) const
{
    const auto& input = table.input();
    const auto first = std::lower_bound (grid.begin(), grid.end(), from);
    const auto past = std::upper_bound (grid.begin(), grid.end(), to);
    const std::vector<int> places (first, past);
    if (places.size() < 2)
        return {};
    const size_t count = places.size();
    constexpr float kNone = -std::numeric_limits<float>::infinity();
    const float bias = changeBias (input.precision);

    // The steps' scores depend only on where the step falls and the key: one
    // table per kind, from each group to each root (or no chord), and the
    // same chord held.
    struct Steps
    {
        std::array<float, (size_t) kStepGroups * kStepTargets> change {};
        float held = 0.0f;
    };
    std::map<int, Steps> stepTables;
    const auto stepsAt = [&] (int place) -> const Steps&
    {
        const auto key = keyAt (input, place);
        const float strength = metricStrength (place, input.layout);
        const int kind = ((int) (strength * 4.0f) * 12 + key.tonic) * 2 + (key.major ? 1 : 0);
        const auto [slot, isNew] = stepTables.try_emplace (kind);
        auto& steps = slot->second;
        if (isNew)
        {
            // One chord of each group, stepping to a chord of another quality on each root.
            const auto stepScore = [&] (int a, int b)
            {
                ScoreSink sink { weights };
                stepEvidence (a, b, place, key, {}, input.layout, sink);
                return sink.total;
            };
            for (int group = 0; group < kStepGroups; ++group)
            {
                const int a = group == kNoChordGroup ? kNoChord : labelOf (group / 2, group % 2 == 1 ? Quality::major : Quality::minor);
                for (int target = 0; target < kStepTargets; ++target)
                {
                    const int b = target == 12 ? kNoChord : labelOf (target, Quality::diminished);
                    // Detailed makes a change cheaper, down to nothing, never a
                    // gain of itself: else a held triad would alternate with a
                    // label its tones fit nearly as well (C, C7, C, ...).
                    const float step = stepScore (a, b);
                    steps.change[(size_t) (group * kStepTargets + target)] = std::min (step + bias, std::max (step, 0.0f));
                }
            }
            steps.held = stepScore (labelOf (0, Quality::major), labelOf (0, Quality::major));
        }
        return steps;
    };

    // ending[l]: the best path up to the place reached whose last span has
    // label l; entering[i][l]: the best way into a span starting at place i
    // with label l, and enteringHeld[i][l] the way that holds l on from the
    // span before (a span where nothing sounds names no new chord: it only
    // goes on with the one before, or is none); cameFrom, heldOn and
    // labelBefore lead back.
    std::array<float, kLabels> ending {};
    std::vector<float> entering (count * kLabels, kNone);
    std::vector<float> enteringHeld (count * kLabels, kNone);
    std::vector<int> cameFrom (count * kLabels, -1);
    std::vector<std::uint8_t> heldOn (count * kLabels, 0);
    std::vector<std::uint8_t> labelBefore (count * kLabels, (std::uint8_t) kNoChord);
    static_assert (kLabels <= 256);
    for (int l = 0; l < kLabels; ++l)
        entering[(size_t) l] = 0.0f;

    const SpanScorer scorer (weights, input.layout);
    SpanScorer::Scores scores;
    for (size_t j = 1; j < count; ++j)
    {
        const int end = places[j];
        ending.fill (kNone);
        // The spans ending here: the near starts, then the bar line and the
        // pickup further back (a long bar's other starts are too far).
        const int bar = std::max (1, input.layout.barSlices);
        const int longest = longestSpan();
        for (size_t i = j; i-- > 0;)
        {
            const int start = places[i];
            if ((end - 1) / bar != start / bar)
                break;
            if (end - start > longest && ! forced (start))
            {
                // Only the pickup and the bar line further back may still start one.
                const int barLine = (end - 1) / bar * bar;
                size_t next = i;
                for (const int line : { input.layout.pickupSlice, barLine })
                {
                    const auto at = std::lower_bound (places.begin(), places.begin() + (std::ptrdiff_t) i, line);
                    if (line >= barLine && line < start && at != places.begin() + (std::ptrdiff_t) i && *at == line)
                    {
                        next = (size_t) (at - places.begin());
                        break;
                    }
                }
                if (next == i)
                    break;
                i = next + 1;
                continue;
            }
            if (! allows (start, end))
                continue;
            if (entering[i * kLabels] == kNone && i > 0)
                continue;
            const auto summary = table.summary (start, end);
            scorer.score (summary, scores);
            // A label no path enters stays out: minus infinity plus a score never wins.
            const bool silent = heardNothing (summary);
            const float* in = &entering[i * kLabels];
            const float* held = &enteringHeld[i * kLabels];
            float* slot = ending.data();
            int* came = &cameFrom[j * kLabels];
            std::uint8_t* wasHeld = &heldOn[j * kLabels];
            for (size_t l = 0; l < (size_t) kLabels; ++l)
            {
                const bool holds = silent && l != (size_t) kNoChord;
                const float total = (holds ? held[l] : in[l]) + scores[l];
                const bool better = total > slot[l];
                slot[l] = better ? total : slot[l];
                came[l] = better ? (int) i : came[l];
                wasHeld[l] = better ? (std::uint8_t) holds : wasHeld[l];
            }
        }

        if (j + 1 == count)
            break;
        const float* endingHere = ending.data();
        std::array<GroupBest, kStepGroups> groups;
        groups.fill ({ { kNone, kNone }, { kNoChord, kNoChord } });
        bool reached = false;
        for (int l = 0; l < kLabels; ++l)
            if (endingHere[l] != kNone)
            {
                groups[(size_t) groupOf (l)].offer (endingHere[l], l);
                reached = true;
            }
        if (! reached)
            continue;
        const auto& steps = stepsAt (end);
        // What the music does at the place weighs on every change alike.
        ScoreSink cue { weights };
        cueEvidence (table.cueAt (end), cue);
        // Per root after the step, the best and second best group's best.
        struct Candidate
        {
            float total = kNone;
            int label = kNoChord;
            int group = -1;
            bool beats (const Candidate& o) const noexcept { return total > o.total || (total == o.total && label < o.label); }
        };
        std::array<std::array<Candidate, 2>, kStepTargets> topTwo {};
        for (int target = 0; target < kStepTargets; ++target)
            for (int group = 0; group < kStepGroups; ++group)
            {
                const auto& g = groups[(size_t) group];
                if (g.value[0] == kNone)
                    continue;
                const Candidate c { g.value[0] + steps.change[(size_t) (group * kStepTargets + target)] + cue.total, g.label[0], group };
                auto& two = topTwo[(size_t) target];
                if (c.beats (two[0]))
                {
                    two[1] = two[0];
                    two[0] = c;
                }
                else if (c.beats (two[1]))
                    two[1] = c;
            }
        for (int to = 0; to < kLabels; ++to)
        {
            // The best chord before but itself, held or not; ties to the lower label.
            const int target = targetOf (to), own = groupOf (to);
            const auto& two = topTwo[(size_t) target];
            const auto& g = groups[(size_t) own];
            Candidate best = two[0];
            if (g.label[0] == to)
            {
                best = two[0].group == own ? two[1] : two[0];
                const Candidate second { g.value[1] == kNone ? kNone : g.value[1] + steps.change[(size_t) (own * kStepTargets + target)] + cue.total,
                                         g.label[1], own };
                if (second.beats (best))
                    best = second;
            }
            if (endingHere[to] != kNone)
            {
                const Candidate held { endingHere[to] + steps.held, to, own };
                enteringHeld[j * kLabels + (size_t) to] = held.total;
                if (held.beats (best))
                    best = held;
            }
            const float top = best.total;
            const int arg = best.total == kNone ? kNoChord : best.label;
            entering[j * kLabels + (size_t) to] = top;
            labelBefore[j * kLabels + (size_t) to] = (std::uint8_t) arg;
        }
    }

    // Back from the end.
    const size_t last = count - 1;
    int label = kNoChord;
    float top = kNone;
    for (int l = 0; l < kLabels; ++l)
        if (ending[(size_t) l] > top)
        {
            top = ending[(size_t) l];
            label = l;
        }
    if (top == kNone)
        return {};
    std::vector<SpanChoice> path;
    size_t j = last;
    while (j > 0)
    {
        const int i = cameFrom[j * kLabels + (size_t) label];
        if (i < 0)
            return {};
        path.push_back ({ places[(size_t) i], places[j], label });
        const int before = heldOn[j * kLabels + (size_t) label] != 0 ? label : labelBefore[(size_t) i * kLabels + (size_t) label];
        j = (size_t) i;
        label = before;
    }
    std::reverse (path.begin(), path.end());
    return path;
}

Weights PathSearch::rowOf (const std::vector<SpanChoice>& path) const
{
    Weights row {};
    RowSink sink { row };
    const auto& input = table.input();
    for (size_t k = 0; k < path.size(); ++k)
    {
        spanEvidence (table.summary (path[k].start, path[k].end), path[k].label, input.layout, sink);
        if (k > 0)
            stepEvidence (path[k - 1].label, path[k].label, path[k].start, keyAt (input, path[k].start), table.cueAt (path[k].start),
                          input.layout, sink);
    }
    return row;
}

} // namespace sorvane::chordmodel
