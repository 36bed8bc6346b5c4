#include "core/midi/CompositionSearch.h"

#include <algorithm>
#include <limits>
#include <map>

namespace sorvane::segmentation
{
namespace
{
    constexpr int kImpossible = std::numeric_limits<int>::min();
    constexpr int kExtension = -2;   // one extension = -0.1

    bool coversPickup (const CompositionProblem& problem, int offset, int size)
    {
        return offset < problem.pickupOffset && problem.pickupOffset < offset + size;
    }

    // Whether some sequence of sizes adds up to `length`, ignoring the pickup.
    bool anyComposition (int length, const std::vector<int>& sizes)
    {
        std::vector<char> reachable ((size_t) length + 1, 0);
        reachable[0] = 1;
        for (int p = 0; p < length; ++p)
            if (reachable[(size_t) p])
                for (const int s : sizes)
                    if (s > 0 && s <= length - p)
                        reachable[(size_t) (p + s)] = 1;
        return reachable[(size_t) length] != 0;
    }
} // namespace

std::vector<int> bestComposition (const CompositionProblem& problem)
{
    const int length = problem.length;
    if (length <= 0)
        return {};

    if (! anyComposition (length, problem.sizes))
    {
        if (coversPickup (problem, 0, length))
            return {};
        return { length };
    }

    const auto& sizes = problem.sizes;
    const size_t sizeCount = sizes.size();
    const auto fits = [&] (int p, size_t k)
    {
        const int s = sizes[k];
        return s > 0 && s <= length - p && ! coversPickup (problem, p, s) && (! problem.allowed || problem.allowed (p, s));
    };

    // Only positions that a composition can pass through are worth a chord:
    // reachable from the bar start and able to reach the bar end.
    std::vector<char> fromStart ((size_t) length + 1, 0), toEnd ((size_t) length + 1, 0);
    fromStart[0] = 1;
    for (int p = 0; p < length; ++p)
        if (fromStart[(size_t) p])
            for (size_t k = 0; k < sizeCount; ++k)
                if (fits (p, k))
                    fromStart[(size_t) (p + sizes[k])] = 1;
    toEnd[(size_t) length] = 1;
    for (int p = length - 1; p >= 0; --p)
        for (size_t k = 0; k < sizeCount && ! toEnd[(size_t) p]; ++k)
            if (fits (p, k) && toEnd[(size_t) (p + sizes[k])])
                toEnd[(size_t) p] = 1;

    if (! toEnd[0])
        return {};

    // The chord of every usable segment, and a dense state number per root
    // (state 0: no chord with a root yet).
    std::vector<SegmentFacts> facts ((size_t) length * sizeCount);
    std::vector<char> usable ((size_t) length * sizeCount, 0);
    std::map<int, int> stateOfRoot;
    for (int p = 0; p < length; ++p)
    {
        if (! fromStart[(size_t) p])
            continue;
        for (size_t k = 0; k < sizeCount; ++k)
        {
            if (! fits (p, k) || ! toEnd[(size_t) (p + sizes[k])])
                continue;
            const size_t cell = (size_t) p * sizeCount + k;
            usable[cell] = 1;
            facts[cell] = problem.segment (p, sizes[k]);
            if (facts[cell].rootId >= 0)
                stateOfRoot.emplace (facts[cell].rootId, (int) stateOfRoot.size() + 1);
        }
    }

    const size_t stateCount = stateOfRoot.size() + 1;
    const auto stateAfter = [&] (const SegmentFacts& f, int state)
    {
        return f.rootId >= 0 ? stateOfRoot.at (f.rootId) : state;
    };

    // best[p][state]: the highest score of the rest of the bar from p on,
    // given the last root so far.
    std::vector<int> best (((size_t) length + 1) * stateCount, kImpossible);
    for (size_t state = 0; state < stateCount; ++state)
        best[(size_t) length * stateCount + state] = 0;

    const auto valueOf = [&] (int p, size_t k, int state) -> int
    {
        const size_t cell = (size_t) p * sizeCount + k;
        if (! usable[cell])
            return kImpossible;
        const auto& f = facts[cell];
        const int next = stateAfter (f, state);
        const int end = p + sizes[k];
        const int rest = best[(size_t) end * stateCount + (size_t) next];
        if (rest == kImpossible)
            return kImpossible;
        const bool rootChanges = f.rootId >= 0 && (state == 0 || stateOfRoot.at (f.rootId) != state);
        return problem.segmentWeight + f.fit
             + (rootChanges ? problem.rootChangeBonus : 0)
             + kExtension * f.extensionCount
             + (end < length && problem.boundaryBonus ? problem.boundaryBonus (end) : 0)
             + rest;
    };

    for (int p = length - 1; p >= 0; --p)
    {
        if (! fromStart[(size_t) p] || ! toEnd[(size_t) p])
            continue;
        for (size_t state = 0; state < stateCount; ++state)
        {
            int value = kImpossible;
            for (size_t k = 0; k < sizeCount; ++k)
                value = std::max (value, valueOf (p, k, (int) state));
            best[(size_t) p * stateCount + state] = value;
        }
    }

    // Walking forward and taking the first size that keeps the best score
    // gives the best composition that a depth-first listing meets first.
    std::vector<int> chosen;
    int p = 0, state = 0;
    while (p < length)
    {
        const int target = best[(size_t) p * stateCount + (size_t) state];
        size_t k = 0;
        while (k < sizeCount && valueOf (p, k, state) != target)
            ++k;
        if (k == sizeCount)
            return {}; // unreachable: every position on the way has a best size
        chosen.push_back (sizes[k]);
        state = stateAfter (facts[(size_t) p * sizeCount + k], state);
        p += sizes[k];
    }
    return chosen;
}

} // namespace sorvane::segmentation
