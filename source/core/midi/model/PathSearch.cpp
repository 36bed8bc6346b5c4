#include "core/midi/model/PathSearch.h"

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
    return end - start >= table.input().minSlices || (forced (start) && forced (end));
}

std::vector<SpanChoice> PathSearch::best (const Weights& weights) const
{
    return grid.empty() ? std::vector<SpanChoice> {} : best (weights, grid.front(), grid.back());
}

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

    // The steps' scores depend only on where the step falls and the key: one table per kind.
    std::map<int, std::vector<float>> stepTables;
    const auto stepsAt = [&] (int place) -> const std::vector<float>&
    {
        const auto key = keyAt (input, place);
        const float strength = metricStrength (place, input.layout);
        const int kind = ((int) (strength * 4.0f) * 12 + key.tonic) * 2 + (key.major ? 1 : 0);
        auto& steps = stepTables[kind];
        if (steps.empty())
        {
            steps.resize ((size_t) kLabels * kLabels);
            for (int from = 0; from < kLabels; ++from)
                for (int to = 0; to < kLabels; ++to)
                {
                    ScoreSink sink { weights };
                    stepEvidence (from, to, place, key, {}, input.layout, sink);
                    // Detailed makes a change cheaper, down to nothing, never a
                    // gain of itself: else a held triad would alternate with a
                    // label its tones fit nearly as well (C, C7, C, ...).
                    const float step = sink.total;
                    steps[(size_t) (from * kLabels + to)] = from != to ? std::min (step + bias, std::max (step, 0.0f)) : step;
                }
        }
        return steps;
    };

    // ending[i][l]: the best path up to place i whose last span has label l;
    // entering[i][l]: the best way into a span starting at place i with label l.
    std::vector<float> ending (count * kLabels, kNone), entering (count * kLabels, kNone);
    std::vector<int> cameFrom (count * kLabels, -1), labelBefore (count * kLabels, kNoChord);
    for (int l = 0; l < kLabels; ++l)
        entering[(size_t) l] = 0.0f;

    for (size_t j = 1; j < count; ++j)
    {
        const int end = places[j];
        for (size_t i = j; i-- > 0;)
        {
            const int start = places[i];
            if (! allows (start, end))
            {
                if ((end - 1) / std::max (1, input.layout.barSlices) != start / std::max (1, input.layout.barSlices))
                    break;
                continue;
            }
            if (entering[i * kLabels] == kNone && i > 0)
                continue;
            const auto span = table.summary (start, end);
            for (int l = 0; l < kLabels; ++l)
            {
                const float in = entering[i * kLabels + (size_t) l];
                if (in == kNone)
                    continue;
                ScoreSink sink { weights };
                spanEvidence (span, l, input.layout, sink);
                const float total = in + sink.total;
                auto& slot = ending[j * kLabels + (size_t) l];
                if (total > slot)
                {
                    slot = total;
                    cameFrom[j * kLabels + (size_t) l] = (int) i;
                }
            }
        }

        if (j + 1 == count)
            break;
        bool reached = false;
        for (int l = 0; l < kLabels && ! reached; ++l)
            reached = ending[j * kLabels + (size_t) l] != kNone;
        if (! reached)
            continue;
        const auto& steps = stepsAt (end);
        // What the music does at the place weighs on every change alike.
        ScoreSink cue { weights };
        cueEvidence (table.cueAt (end), cue);
        for (int to = 0; to < kLabels; ++to)
        {
            float top = kNone;
            int arg = kNoChord;
            for (int from = 0; from < kLabels; ++from)
            {
                const float before = ending[j * kLabels + (size_t) from];
                if (before == kNone)
                    continue;
                const float total = before + steps[(size_t) (from * kLabels + to)] + (from != to ? cue.total : 0.0f);
                if (total > top)
                {
                    top = total;
                    arg = from;
                }
            }
            entering[j * kLabels + (size_t) to] = top;
            labelBefore[j * kLabels + (size_t) to] = arg;
        }
    }

    // Back from the end.
    const size_t last = count - 1;
    int label = kNoChord;
    float top = kNone;
    for (int l = 0; l < kLabels; ++l)
        if (ending[last * kLabels + (size_t) l] > top)
        {
            top = ending[last * kLabels + (size_t) l];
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
        const int before = labelBefore[(size_t) i * kLabels + (size_t) label];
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
