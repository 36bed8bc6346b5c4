// The cards of automatic mode: a chord cut into the lengths a card may
// have along the bar's beat groups and tied where it is held on, pushed
// changes joined into one card from the push, rests absorbed into the chord
// after them.

#include "core/midi/SegmentationRun.h"

#include <algorithm>
#include <cmath>

namespace sorvane::segmentation
{

CardCutter::CardCutter (const std::vector<double>& startsIn, double sliceTicksIn, double toleranceIn, Meter meterIn, int minNoteEighthsIn)
    : starts (startsIn), sliceTicks (sliceTicksIn), tolerance (toleranceIn), meter (std::move (meterIn)), minNoteEighths (minNoteEighthsIn)
{
}

bool CardCutter::rhythmRunsOverBarLine (int startSlice, double previousBeats) const
{
    // A chord struck once and struck again is played again; struck again
    // while it lasted as well, its strike on the bar line is the pulse
    // running on, not a new chord.
    if (meter.barEighths < 2 || startSlice < meter.barEighths || startSlice % meter.barEighths != 0 || ! (previousBeats > 0.0))
        return false;
    const double previousStart = startSlice * sliceTicks - previousBeats * 2.0 * sliceTicks;
    const auto from = std::lower_bound (starts.begin(), starts.end(), previousStart + tolerance);
    return from != starts.end() && *from < startSlice * sliceTicks - tolerance;
}

bool CardCutter::noteStartsNear (double tick) const
{
    const auto from = std::lower_bound (starts.begin(), starts.end(), tick - 2.0 * tolerance);
    for (auto it = from; it != starts.end() && *it <= tick + 2.0 * tolerance; ++it)
        if (std::abs (*it - tick) <= tolerance)
            return true;
    return false;
}

void CardCutter::appendWithTieRule (Chord chord, int startSlice, std::vector<Chord>& result) const
{
    // The same chord again continues the previous one unless it is struck anew.
    if (! result.empty() && ! chord.isRest() && sameChordText (result.back(), chord))
        chord.tied = ! noteStartsNear (startSlice * sliceTicks) || rhythmRunsOverBarLine (startSlice, result.back().duration);
    chord.id = juce::Uuid();
    result.push_back (std::move (chord));
}

void CardCutter::append (const Chord& chord, int startSlice, size_t barStartIndex, std::vector<Chord>& result) const
{
    const long length = roundedEighths (chord.duration);
    if (result.size() > barStartIndex && sameChordText (result.back(), chord)
        && isAllowedMergeLength (roundedEighths (result.back().duration) + length))
    {
        result.back().duration += chord.duration;
        return;
    }

    // Pieces joined while they make an allowed length: first the beats of
    // each beat group the chord covers, then the groups.
    const long bar = std::max (1, meter.barEighths);
    const long barStart = startSlice - startSlice % bar;
    const auto joined = [] (const std::vector<long>& parts)
    {
        std::vector<long> pieces;
        for (const long eighths : parts)
            if (! pieces.empty() && isAllowedMergeLength (pieces.back() + eighths))
                pieces.back() += eighths;
            else
                pieces.push_back (eighths);
        return pieces;
    };
    std::vector<long> groupParts;
    long groupStart = barStart;
    for (size_t g = 0; g <= meter.groups.size(); ++g)
    {
        const long groupEnd = g < meter.groups.size() ? groupStart + (long) meter.groups[g] * meter.beatUnit : barStart + bar;
        const long from = std::max<long> (startSlice, groupStart), to = std::min<long> (startSlice + length, groupEnd);
        if (from < to)
        {
            std::vector<long> beats;
            for (long at = from; at < to;)
            {
                const long next = std::min (to, at - (at - groupStart) % meter.beatEighths + meter.beatEighths);
                beats.push_back (next - at);
                at = next;
            }
            for (const long piece : joined (beats))
                groupParts.push_back (piece);
        }
        groupStart = groupEnd;
    }
    auto pieces = joined (groupParts);
    // A chord whose pieces would be shorter than the shortest chord asked for stays whole.
    if (pieces.empty() || *std::min_element (pieces.begin(), pieces.end()) < minNoteEighths)
        pieces = { length };

    long at = startSlice;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        auto piece = chord;
        piece.duration = (float) pieces[i] * 0.5f;
        if (i == 0)
            appendWithTieRule (std::move (piece), (int) at, result);
        else
        {
            // One harmony held on, unless the chord is struck again there.
            piece.tied = ! piece.isRest() && ! chordStruckNear ((double) at * sliceTicks);
            piece.id = juce::Uuid();
            result.push_back (std::move (piece));
        }
        at += pieces[i];
    }
}

bool CardCutter::chordStruckNear (double tick) const
{
    const auto from = std::lower_bound (starts.begin(), starts.end(), tick - tolerance);
    int struck = 0;
    for (auto it = from; it != starts.end() && *it <= tick + tolerance && struck < 2; ++it)
        ++struck;
    return struck >= 2;
}

namespace
{
bool sameChordAs (const Chord& x, const Chord& y)
{
    return ! x.isRest() && sameChordText (x, y) && x.extensions == y.extensions;
}

/** Whether `chord` (from slice `start`) is a push: a chord struck on the
    last eighth of a bar, after another chord, that the next card holds over
    the bar line (tied, or struck again there by a bass that comes on the beat). */
bool isPush (const std::vector<Chord>& chords, size_t i, long start, int barEighths)
{
    return i >= 1 && i + 1 < chords.size() && ! chords[i].isRest() && ! chords[i].tied && roundedEighths (chords[i].duration) == 1
        && barEighths > 1 && (start + 1) % barEighths == 0 && ! sameChordAs (chords[i - 1], chords[i])
        && sameChordAs (chords[i], chords[i + 1]);
}
} // namespace

void joinPushedChanges (std::vector<Chord>& chords, int firstSlice, int barEighths)
{
    // A band that pushes its changes strikes each chord an eighth before the
    // bar line and holds it over: one chord from the push, a card starting
    // an eighth early, not an eighth's card tied to the bar after. The chord
    // before it, cut where the bar's lengths allow, is one card up to the push.
    std::vector<Chord> joined;
    joined.reserve (chords.size());
    long at = firstSlice;
    for (size_t i = 0; i < chords.size(); ++i)
    {
        const long start = at;
        at += std::max (0L, roundedEighths (chords[i].duration));
        if (! isPush (chords, i, start, barEighths))
        {
            joined.push_back (chords[i]);
            continue;
        }

        // The held chord before the push, within its bar (or pushed into it
        // itself): one card up to the push, whether its cut fell where the
        // band's pulse strikes it again or not.
        while (joined.size() >= 2 && sameChordAs (joined[joined.size() - 2], joined.back()))
        {
            const long heldFrom = start - roundedEighths (joined.back().duration) - roundedEighths (joined[joined.size() - 2].duration);
            const long barStart = (start / barEighths) * barEighths;
            if (heldFrom < barStart - 1 || (heldFrom < barStart && joined[joined.size() - 2].tied))
                break;
            joined[joined.size() - 2].duration += joined.back().duration;
            joined.pop_back();
        }

        // The push and what holds it on through the bar after the bar line.
        auto push = chords[i];
        const long barEnd = start + 1 + barEighths;
        for (bool first = true; i + 1 < chords.size() && (first || chords[i + 1].tied) && sameChordAs (push, chords[i + 1])
                                && at + roundedEighths (chords[i + 1].duration) <= barEnd;
             first = false)
        {
            push.duration += chords[i + 1].duration;
            at += roundedEighths (chords[i + 1].duration);
            ++i;
        }
        joined.push_back (std::move (push));
    }
    chords = std::move (joined);
}

std::vector<AutoBarRange> absorbRests (std::vector<Chord>& chords, const std::vector<AutoBarRange>& ranges, int pickupBar)
{
    std::vector<Chord> out;
    std::vector<AutoBarRange> outRanges;

    for (size_t bar = 0; bar < ranges.size(); ++bar)
    {
        const auto& range = ranges[bar];
        AutoBarRange outRange;
        outRange.startIndex = out.size();
        outRange.fullBar = range.fullBar;

        for (size_t i = range.startIndex; i < range.endIndex;)
        {
            if (! chords[i].isRest())
            {
                out.push_back (chords[i++]);
                continue;
            }

            size_t next = i;
            double restBeats = 0.0;
            while (next < range.endIndex && chords[next].isRest())
                restBeats += chords[next++].duration;

            // The rests before a pickup stay: they keep the pickup in its place.
            const bool startsPickupBar = (int) bar == pickupBar && i == range.startIndex;
            if (next < range.endIndex && ! startsPickupBar
                && isAllowedMergeLength (roundedEighths (restBeats + chords[next].duration)))
            {
                auto chord = chords[next];
                chord.duration = (float) (restBeats + chord.duration);
                out.push_back (std::move (chord));
                i = next + 1;
            }
            else
            {
                out.insert (out.end(), chords.begin() + (std::ptrdiff_t) i, chords.begin() + (std::ptrdiff_t) next);
                i = next;
            }
        }

        outRange.endIndex = out.size();
        outRanges.push_back (outRange);
    }

    chords = std::move (out);
    return outRanges;
}

} // namespace sorvane::segmentation
