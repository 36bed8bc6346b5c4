#pragma once

// The choice of how to cut one bar into chord segments. Every way of writing
// the bar length as a sequence of allowed segment sizes is a candidate; the
// best-scoring one wins and, among equal scores, the one met first when the
// candidates are listed depth first with the sizes in the given order.
//
// Scores are counted in twentieths so that equal scores compare equal: every
// term of the score is a multiple of 0.05.

#include <functional>
#include <vector>

namespace sorvane::segmentation
{

/** What the score needs to know of the chord of one segment. */
struct SegmentFacts
{
    int rootId = -1;        // equal ids for equal root texts; -1 for a rest
    int extensionCount = 0;
    int fit = 0;            // how well the chord explains the segment's notes (twentieths)
};

struct CompositionProblem
{
    int length = 0;                // the bar, in eighths
    std::vector<int> sizes;        // allowed segment sizes in search order
    int pickupOffset = -1;         // a slice no segment may cover without starting at it; -1 for none
    int segmentWeight = 0;         // added once per segment (twentieths, negative)
    int rootChangeBonus = 20;      // for a chord whose root differs from the previous one (twentieths)
    std::function<int (int offset)> boundaryBonus;                // for a cut inside the bar (twentieths)
    std::function<bool (int offset, int size)> allowed;           // whether a segment may be (none: every one); a
                                                                  // bar no allowed sizes fill gets no composition
    std::function<SegmentFacts (int offset, int size)> segment;   // the chord of [offset, offset + size)
};

/** The segment sizes of the winning composition, in order. When no sequence of
    sizes adds up to the length the only candidate is the whole bar; the result
    is empty only when that single segment covers the pickup.

    Score of a composition: segmentWeight per segment, its fit,
    rootChangeBonus for the first chord with a root and for every later one
    whose root differs from the previous chord with a root, -2 per extension,
    and the bonus of every inner cut.
    The search is exact and runs in time linear in the length. */
std::vector<int> bestComposition (const CompositionProblem& problem);

} // namespace sorvane::segmentation
