/*
 * Checks bestComposition, which splits a bar of length slots into segments drawn from a list of
 * sizes, against exhaustiveBest, a brute-force search that lists every composition and scores it.
 * Random problems draw roots, extensions and bonuses from few values so scores often tie, which
 * pins down which tied composition wins: the first in depth-first order with sizes tried in list
 * order. Further tests add a pickup offset no segment may straddle, an allowed predicate that
 * forces one segment to stand alone, the single-segment fallback when no sizes fit, and a bar of
 * 2040 slots.
 */
#include "core/midi/CompositionSearch.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>

namespace sorvane::segmentation
{
namespace
{
// Every composition listed depth first, the sizes tried in order, and the
// first one with the highest score: the search the exact one must match.
std::vector<int> exhaustiveBest (const CompositionProblem& problem)
{
    std::vector<std::vector<int>> all;
    std::vector<int> current;
    // The lambda is held in a std::function so that it can call itself by name.
    const std::function<void (int)> list = [&] (int remaining)
    {
        if (remaining == 0)
        {
            all.push_back (current);
            return;
        }
        for (const int size : problem.sizes)
        {
            // Sizes longer than what remains are skipped; with sizes {8} and length 5 nothing fits
            // and all stays empty.
            if (size > remaining)
                continue;
            current.push_back (size);
            list (remaining - size);
            current.pop_back();
        }
    };
    list (problem.length);
    // When no sizes compose the length, the whole bar becomes one segment, scored like any other
    // below.
    if (all.empty())
        all.push_back ({ problem.length });

    std::vector<int> best;
    // The start lies far below any reachable score, so the first composition that passes the
    // pickup check becomes best.
    long bestScore = -1000000000L;
    for (const auto& composition : all)
    {
        long score = 0;
        int offset = 0, lastRoot = -1;
        bool coversPickup = false;
        for (size_t i = 0; i < composition.size(); ++i)
        {
            const int size = composition[i];
            // Once set, the flag stays set: a segment that strictly straddles pickupOffset (at 0
            // of size 3 with pickup 2) or that allowed rejects disqualifies the whole composition;
            // a pickup of -1 is never straddled.
            coversPickup = coversPickup || (offset < problem.pickupOffset && problem.pickupOffset < offset + size)
                        || (problem.allowed && ! problem.allowed (offset, size));
            const auto facts = problem.segment (offset, size);
            // Each segment adds segmentWeight less 2 per extension; with a negative weight fewer,
            // longer segments score higher.
            score += problem.segmentWeight - 2 * facts.extensionCount;
            // A root change earns 20, but an unknown root (-1) neither earns it nor resets
            // lastRoot, so C, unknown, C counts one change.
            if (facts.rootId >= 0 && facts.rootId != lastRoot)
                score += 20;
            if (facts.rootId >= 0)
                lastRoot = facts.rootId;
            offset += size;
            // The boundary bonus is paid only at offsets between segments, never at the bar's end.
            if (i + 1 < composition.size())
                score += problem.boundaryBonus (offset);
        }
        // The strict comparison keeps the earliest of tied compositions, the tie rule the exact
        // search must match.
        if (! coversPickup && score > bestScore)
        {
            bestScore = score;
            best = composition;
        }
    }
    return best;
}

// Random chords for every segment, drawn from few values so that equal
// scores are common.
CompositionProblem randomProblem (int length, std::vector<int> sizes, int pickup, std::mt19937& random)
{
    // The table sits behind a shared_ptr so the copied lambdas share it; root ids fall in -1..1
    // and extension counts in 0..1.
    auto facts = std::make_shared<std::map<std::pair<int, int>, SegmentFacts>>();
    for (int offset = 0; offset < length; ++offset)
        for (const int size : sizes)
            (*facts)[{ offset, size }] = { (int) (random() % 3) - 1, (int) (random() % 2) };
    // The bonus vector has length + 1 entries so it can be indexed at every offset from 0 to
    // length; its values are 0, 3 or 6.
    auto bonus = std::make_shared<std::vector<int>> ((size_t) length + 1);
    for (auto& b : *bonus)
        b = (int) (random() % 3) * 3;

    CompositionProblem problem;
    problem.length = length;
    problem.sizes = std::move (sizes);
    problem.pickupOffset = pickup;
    problem.segmentWeight = std::vector<int> { -12, -10, -5 }[random() % 3];
    problem.boundaryBonus = [bonus] (int offset) { return (*bonus)[(size_t) offset]; };
    problem.segment = [facts] (int offset, int size)
    {
        const auto found = facts->find ({ offset, size });
        // Pairs outside the table, such as the whole-bar fallback whose size is the length itself,
        // get an unknown root and no extensions.
        return found != facts->end() ? found->second : SegmentFacts { -1, 0 }; // the whole-bar fallback
    };
    return problem;
}

TEST (CompositionSearch, MatchesTheExhaustiveSearchOnEveryMenuBarLength)
{
    // The lists lose their smallest size one at a time, so lengths the sizes cannot compose
    // exercise the fallback.
    const std::vector<std::vector<int>> sizeLists { { 8, 6, 4, 3, 2, 1 }, { 8, 6, 4, 3, 2 }, { 8, 6, 4, 3 },
                                                    { 8, 6, 4 }, { 8, 6 }, { 8 } };
    // A fixed seed makes each trial's problem the same on every run.
    std::mt19937 random (20240611);

    // 7/4 is the longest bar of the meter menu: 14 eighths.
    for (int length = 1; length <= 14; ++length)
    {
        for (const auto& sizes : sizeLists)
        {
            for (int trial = 0; trial < 8; ++trial)
            {
                SCOPED_TRACE ("length " + std::to_string (length) + ", smallest size " + std::to_string (sizes.back())
                              + ", trial " + std::to_string (trial));
                // A pickup of -1 lies outside the bar, so no segment can straddle it.
                const auto problem = randomProblem (length, sizes, -1, random);
                ASSERT_EQ (bestComposition (problem), exhaustiveBest (problem));
            }
        }

        // A pickup bar uses every size; no segment may cover the pickup slice.
        for (int pickup = 1; pickup < length; ++pickup)
        {
            SCOPED_TRACE ("length " + std::to_string (length) + ", pickup " + std::to_string (pickup));
            const auto problem = randomProblem (length, sizeLists.front(), pickup, random);
            const auto chosen = bestComposition (problem);
            ASSERT_EQ (chosen, exhaustiveBest (problem));
            // The chosen composition must contain no segment of size 0.
            EXPECT_TRUE (std::find (chosen.begin(), chosen.end(), 0) == chosen.end());
        }

        // A segment that must stand alone (a neighbour chord): no other
        // segment covers part of it.
        for (int first = 0; first < length; ++first)
            for (int size = 1; size <= 2 && first + size <= length; ++size)
            {
                SCOPED_TRACE ("length " + std::to_string (length) + ", segment alone at " + std::to_string (first)
                              + " of " + std::to_string (size));
                auto problem = randomProblem (length, sizeLists.front(), -1, random);
                // Segments are compared as half-open spans: with first 3 and size 2, a segment at
                // 2 of size 2 overlaps (2 < 5 and 4 > 3) and is rejected, while 3 of size 2 itself
                // is accepted.
                problem.allowed = [first, size] (int offset, int span)
                {
                    const bool overlaps = offset < first + size && offset + span > first;
                    return ! overlaps || (offset == first && span == size);
                };
                const auto chosen = bestComposition (problem);
                ASSERT_EQ (chosen, exhaustiveBest (problem));
                // Walking the chosen sizes rebuilds each segment's offset, to confirm the lone
                // segment appears exactly as given.
                int at = 0;
                bool alone = false;
                for (const int piece : chosen)
                {
                    alone = alone || (at == first && piece == size);
                    at += piece;
                }
                EXPECT_TRUE (alone);
            }
    }
}

TEST (CompositionSearch, WithoutAnyCompositionTheBarIsOneSegment)
{
    CompositionProblem problem;
    // Every segment reports root 0 and no extensions, so the cases turn only on which compositions
    // exist.
    problem.segment = [] (int, int) { return SegmentFacts { 0, 0 }; };

    struct Case
    {
        int length;
        std::vector<int> sizes;
        int pickup;
        std::vector<int> expected;
    };
    // 5 cannot be made from 8, 6, 4, 3, so both first cases give {5}; 16 is 8 + 8; with a pickup
    // at 2 the fallback {5} straddles it and nothing is chosen.
    const Case cases[] = {
        { 5, { 8 }, -1, { 5 } },
        { 5, { 8, 6, 4, 3 }, -1, { 5 } },
        { 16, { 8 }, -1, { 8, 8 } },
        { 5, { 8 }, 2, {} }, // the single segment would cover the pickup
    };
    for (const auto& c : cases)
    {
        problem.length = c.length;
        problem.sizes = c.sizes;
        problem.pickupOffset = c.pickup;
        EXPECT_EQ (bestComposition (problem), c.expected) << "length " << c.length;
    }
}

TEST (CompositionSearch, LongBarsAreSearchedExactly)
{
    // A bar of 255/1 (2040 eighths) with a new root every 8 eighths: the
    // exact search finds the cut at every root change.
    CompositionProblem problem;
    problem.length = 2040;
    problem.sizes = { 8, 6, 4, 3, 2, 1 };
    problem.segmentWeight = -10;
    // A bonus of 6 at every even offset rewards cutting on any even slot, not only at the root
    // changes.
    problem.boundaryBonus = [] (int offset) { return offset % 2 == 0 ? 6 : 0; };
    problem.segment = [] (int offset, int size)
    {
        // A segment has a root only when its first and last slots lie in the same group of 8; at 6
        // of size 4 it spans groups 0 and 1 and reads as unknown.
        const bool oneChord = offset / 8 == (offset + size - 1) / 8;
        return SegmentFacts { oneChord ? offset / 8 : -1, 0 };
    };

    const auto chosen = bestComposition (problem);
    // 2040 / 8 gives 255 segments of 8, each on one root.
    EXPECT_EQ (chosen, std::vector<int> (255, 8));
}

} // namespace
} // namespace sorvane::segmentation
