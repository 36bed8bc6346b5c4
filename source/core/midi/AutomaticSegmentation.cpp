// Automatic mode: the meter's bars and beat groups, the keys in force, the
// chord model's chords cut into cards bar by bar; then rests are filled and
// absorbed, silent bars trimmed, and the chords named as their context tells.

#include "core/midi/SegmentationRun.h"
#include "core/midi/MeterGroupings.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sorvane::segmentation
{
namespace
{
    constexpr auto kMaxChords = static_cast<size_t> (MidiSegmentation::kMaxChords);
    constexpr int kLastStrongPosition = 63;
} // namespace

void SegmentationRun::prepareBars()
{
    const int E = barEighths;
    barCount = (sliceCount() + E - 1) / E;
    beatEighths = params.tsDen == 8 && (params.tsNum == 6 || params.tsNum == 9 || params.tsNum == 12) ? 3 : 2;

    const auto grouping = params.grouping.count >= 1 ? params.grouping
                                                     : MeterGroupings::defaultFor (params.tsNum, params.tsDen);
    groups.assign (grouping.groups, grouping.groups + std::min (grouping.count, 4));

    // One beat of the denominator in eighths; the cuts where a group ends are strong.
    const int denominator = params.tsDen == 0 ? 1 : params.tsDen;
    beatUnit = std::max (1, 8 / denominator);
    strongPositions.clear();
    if (groups.size() >= 2)
    {
        std::int64_t offset = 0;
        for (size_t i = 0; i + 1 < groups.size(); ++i)
        {
            offset += groups[i] * beatUnit;
            if (offset >= 1 && offset <= kLastStrongPosition)
                strongPositions.push_back ((int) offset);
        }
    }

    // Music that starts inside a bar is a pickup: the run starts on a bar line.
    pickupBin = -1;
    {
        const auto first = std::find_if (slices.begin(), slices.end(), [] (const BinData& s) { return ! s.pcs.empty(); });
        const int index = (int) (first - slices.begin());
        if (first != slices.end() && index % E != 0)
            pickupBin = index;
    }

    // Each bar keeps the notes that can matter to its spans: those it hears
    // and those overlapping it in time.
    barNotes.assign ((size_t) barCount, {});
    const double barTicks = E * sliceTicks;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        double first = std::floor (note.start / barTicks);
        double last = std::ceil (note.end / barTicks) - 1.0;
        if (note.lastSlice >= 0)
        {
            first = std::min (first, std::floor (note.firstSlice / E));
            last = std::max (last, (double) (note.lastSlice / E));
        }
        first = std::max (first, 0.0);
        last = std::min (last, barCount - 1.0);
        if (! (first <= last))
            continue;
        for (int k = (int) first; k <= (int) last; ++k)
            barNotes[(size_t) k].push_back ((int) i);
    }

    markKeysInForce();
}

int SegmentationRun::lastSoundingBar() const
{
    // The bar in which the last note still sounds for more than the tolerance.
    double lastEnd = 0.0;
    for (const auto& note : notes)
        if (! note.ignored)
            lastEnd = std::max (lastEnd, note.end);
    const double barTicks = barEighths * sliceTicks;
    const double bar = std::ceil ((lastEnd - tolerance) / barTicks) - 1.0;
    return (int) std::clamp (bar, 0.0, (double) std::numeric_limits<int>::max() / 2);
}

std::vector<Chord> SegmentationRun::runAutomatic()
{
    std::vector<Chord> result;
    std::vector<AutoBarRange> ranges;
    bool cut = sliceCount() < fullSlices;
    const auto modelBars = modelChordsByBar();
    const CardCutter cards (sortedStarts, sliceTicks, tolerance, { barEighths, beatEighths, beatUnit, groups }, params.minNoteEighths);

    for (int bar = 0; bar < barCount; ++bar)
    {
        const int start = bar * barEighths;
        const int end = std::min (start + barEighths, sliceCount());
        const int length = end - start;
        if (length <= 0)
            break;

        AutoBarRange range;
        range.fullBar = length == barEighths;
        range.startIndex = result.size();
        // The model read as far as the chord limit can reach; past that the run is cut.
        if ((size_t) bar >= modelBars.size())
        {
            cut = true;
            break;
        }
        for (const auto& [chord, at] : modelBars[(size_t) bar])
            cards.append (chord, at, range.startIndex, result);

        // Only whole bars are kept, so the chords end on a bar line.
        if (result.size() > kMaxChords)
        {
            result.resize (range.startIndex);
            cut = true;
            break;
        }
        range.endIndex = result.size();
        ranges.push_back (range);
        if (result.size() == kMaxChords)
        {
            cut = cut || bar + 1 < barCount;
            break;
        }
    }

    const bool lastBarFull = ! ranges.empty() && ranges.back().fullBar;

    // Where each chord lies, in slices: the chords of a bar fill it in order.
    std::vector<std::pair<int, int>> spans (result.size());
    for (size_t bar = 0; bar < ranges.size(); ++bar)
    {
        int at = (int) bar * barEighths;
        for (size_t i = ranges[bar].startIndex; i < ranges[bar].endIndex; ++i)
        {
            const int length = (int) roundedEighths (result[i].duration);
            spans[i] = { at, at + std::max (0, length) };
            at += std::max (0, length);
        }
    }
    fillSoundingRests (result, spans);
    ranges = absorbRests (result, ranges, pickupBin >= 0 ? pickupBin / barEighths : -1);

    // Full bars of rests go: at the back always, at the front only when
    // trimming and only where no note sounds. A sounding bar that gives no
    // chord stays as a rest, so every later chord keeps its bar.
    const auto silent = [&result] (const AutoBarRange& r)
    {
        return r.fullBar && r.endIndex > r.startIndex
            && std::all_of (result.begin() + (std::ptrdiff_t) r.startIndex, result.begin() + (std::ptrdiff_t) r.endIndex,
                           std::mem_fn (&Chord::isRest));
    };
    const auto nothingSounds = [this] (size_t bar)
    {
        const auto start = slices.begin() + (std::ptrdiff_t) bar * barEighths;
        const auto end = slices.begin() + std::min ((std::ptrdiff_t) (bar + 1) * barEighths, (std::ptrdiff_t) slices.size());
        return std::all_of (start, end, [] (const BinData& s) { return s.pcs.empty(); });
    };
    size_t first = 0, last = ranges.size();
    if (params.autoTrim)
        while (first < last && silent (ranges[first]) && nothingSounds (first))
            ++first;
    while (last > first && silent (ranges[last - 1]))
        --last;
    if (first >= last)
        return {};
    // Rests before a pickup are one rest: the pickup's bar stays whole.
    const auto& opening = ranges[first];
    size_t leadingRests = opening.startIndex;
    while (leadingRests < opening.endIndex && result[leadingRests].isRest())
        ++leadingRests;
    for (size_t i = opening.startIndex + 1; i < leadingRests; ++i)
        result[opening.startIndex].duration += result[i].duration;
    const auto merged = (std::ptrdiff_t) (leadingRests > opening.startIndex ? leadingRests - opening.startIndex - 1 : 0);

    result.erase (result.begin() + (std::ptrdiff_t) ranges[last - 1].endIndex, result.end());
    result.erase (result.begin() + (std::ptrdiff_t) opening.startIndex + 1,
                  result.begin() + (std::ptrdiff_t) opening.startIndex + 1 + merged);
    result.erase (result.begin(), result.begin() + (std::ptrdiff_t) opening.startIndex);

    keptBars = (int) (last - first);
    musicBars = cut ? std::max (keptBars, lastSoundingBar() + 1 - (int) first) : keptBars;

    if (! lastBarFull)
        while (! result.empty() && result.back().isRest())
            result.pop_back();

    const ContextNames names (params.key, notes, slices, barNotes, sliceTicks, barEighths);
    names.nameDiminishedSevenths (result);
    names.nameLeadingToneTriads (result, (int) first * barEighths);
    joinPushedChanges (result, (int) first * barEighths, barEighths);
    invertOverSoundingBass (result, (int) first * barEighths);
    // Labels only the next chord reveals: secondary dominants, and in minor
    // keys augmented sixths (from the heard pitch classes) and Neapolitans.
    if (result.size() >= 2)
        MusicTheory::tagSecondaryDominants (result, params.key);
    return result;
}

void SegmentationRun::invertOverSoundingBass (std::vector<Chord>& chords, int firstSlice) const
{
    // A span may hold more than one bass (I then I6 in one card, a bass that
    // leaps down to its fifth) and the slices' lowest notes leave a bass
    // line's passing notes out; the card is the chord as it begins, over the
    // note that sounds lowest then, in a chorale a bass that moves by step.
    // A tied continuation keeps the chord it continues, and a lone note is a
    // line, no bass under a chord.
    long at = firstSlice;
    for (auto& chord : chords)
    {
        const long from = at;
        at += std::max (0L, roundedEighths (chord.duration));
        if (chord.isRest() || chord.tied || chord.bass.isNotEmpty())
            continue;
        // A push's bass comes with the bar line it anticipates.
        const long heardFrom = barEighths > 1 && (from + 1) % barEighths == 0 && at > from + 1 ? from + 1 : from;
        int bass = -1, sounding = 0;
        for (long c = std::max (0L, heardFrom); c < at && c < sliceCount() && bass < 0; ++c)
            for (const int index : barNotes[(size_t) c / (size_t) barEighths])
            {
                const auto& note = notes[(size_t) index];
                if (note.ignored || note.firstSlice > (double) c || note.lastSlice < c)
                    continue;
                ++sounding;
                bass = bass < 0 ? note.note : std::min (bass, note.note);
            }
        if (bass < 0 || sounding < 2)
            continue;
        const int root = MusicTheory::noteIndex (chord.root);
        const auto intervals = MusicTheory::intervalsFor (chord.quality, {});
        for (size_t i = 0; i < intervals.size(); ++i)
            if (wrapPc (root + intervals[i]) == wrapPc (bass))
            {
                chord.inversion = (int) i;
                break;
            }
    }
}

} // namespace sorvane::segmentation
