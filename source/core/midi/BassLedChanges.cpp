// Automatic mode: where a harmony starts under a bass-and-chord accompaniment.
// In a boom-chuck (a bass stroke on the strong beat, the chord struck after
// it) the new harmony arrives with its bass: a musician writes D | A7 with
// the A7 on the bass's A, not on the chord stroke a beat later, although the
// bass alone under the melody fits the old chord as well.

#include "core/midi/SegmentationRun.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane::segmentation
{
namespace
{
    // The chord lengths a bar is cut into, in eighths.
    bool isBassLedLength (int eighths)
    {
        return eighths == 1 || eighths == 2 || eighths == 3 || eighths == 4 || eighths == 6 || eighths == 8;
    }
} // namespace

int SegmentationRun::metricStrength (int offset) const
{
    if (offset == 0)
        return 3;
    const bool strong = std::find (strongPositions.begin(), strongPositions.end(), offset) != strongPositions.end();
    // A bar of one group and an even count of beats is strong in its middle too.
    const int beats = beatEighths > 0 ? barEighths / beatEighths : 0;
    const bool middle = groups.size() < 2 && beats >= 2 && beats % 2 == 0 && barEighths % beatEighths == 0
                     && offset * 2 == barEighths;
    if (strong || middle)
        return 2;
    return beatEighths > 0 && offset % beatEighths == 0 ? 1 : 0;
}

int SegmentationRun::bassStrokeOf (int bar, int at, int until, int chordEnd) const
{
    const double from = at * sliceTicks, to = until * sliceTicks, last = chordEnd * sliceTicks;

    // The bar's notes in the order they are struck.
    std::vector<const RunNote*> near;
    for (const int index : notesNearBar (bar))
        if (! notes[(size_t) index].ignored)
            near.push_back (&notes[(size_t) index]);
    std::sort (near.begin(), near.end(), [] (const RunNote* x, const RunNote* y) { return x->start < y->start; });

    // The lowest note struck on the stroke.
    const RunNote* bass = nullptr;
    for (const auto* note : near)
        if (std::abs (note->start - from) <= tolerance && (bass == nullptr || note->note < bass->note))
            bass = note;
    if (bass == nullptr)
        return -1;

    // Over it, up to the change, nothing lower and a single line at most: no
    // chord is struck or held with it, so it is the bass of what follows,
    // not a chord's inversion.
    double lineEnd = -std::numeric_limits<double>::infinity();
    for (const auto* note : near)
    {
        if (note == bass || std::min (note->end, to) - std::max (note->start, from) <= tolerance)
            continue;
        if (note->note <= bass->note || std::min (note->end, lineEnd) - note->start > tolerance)
            return -1;
        lineEnd = std::max (lineEnd, note->end);
    }

    // It is a bass when the chord struck next (two notes or more at once,
    // before `chordEnd`) lies above it; a line alone may be a melody's.
    for (size_t i = 0; i < near.size();)
    {
        const double start = near[i]->start;
        size_t j = i;
        int lowest = 128;
        while (j < near.size() && near[j]->start - start <= tolerance)
            lowest = std::min (lowest, near[j++]->note);
        if (start > from + tolerance && start < last - tolerance && j - i >= 2)
            return lowest > bass->note ? bass->pc : -1;
        i = j;
    }
    return -1;
}

void SegmentationRun::moveChangesOntoTheirBass (int barStart, size_t startIndex, std::vector<Chord>& result) const
{
    const int bar = barStart / std::max (1, barEighths);
    int at = barStart;
    for (size_t i = startIndex; i + 1 < result.size(); ++i)
    {
        auto& before = result[i];
        auto& after = result[i + 1];
        at += (int) std::lround (before.duration * 2.0f);
        const int change = at - barStart;
        if (before.isRest() || after.isRest() || change <= 0 || change >= barEighths)
            continue;
        const int rootBefore = MusicTheory::noteIndex (before.root);
        const int rootAfter = MusicTheory::noteIndex (after.root);
        if (rootBefore == rootAfter)
            continue;

        // The stroke: the last beat before the change, stronger than where it is.
        const int stroke = (change - 1) / beatEighths * beatEighths;
        const int beforeLength = (int) std::lround (before.duration * 2.0f) - (change - stroke);
        const int afterLength = (int) std::lround (after.duration * 2.0f) + (change - stroke);
        if (stroke >= change || metricStrength (stroke) <= metricStrength (change) || beforeLength < 1
            || ! isBassLedLength (beforeLength) || ! isBassLedLength (afterLength))
            continue;
        if (bassStrokeOf (bar, barStart + stroke, at, at + (int) std::lround (after.duration * 2.0f)) != rootAfter)
            continue;

        before.duration = beforeLength * 0.5f;
        after.duration = afterLength * 0.5f;
        after.tied = false;
        after.inversion = 0; // its bass is its root
        at = barStart + stroke;
    }
}

} // namespace sorvane::segmentation
