// Automatic mode: chord lengths chosen bar by bar. A bar becomes one chord,
// a monophonic bar is split along its beat groups, or the best way of cutting
// it into segments of whole eighths is searched; then rests are absorbed and
// silent bars trimmed.

#include "core/midi/CompositionSearch.h"
#include "core/midi/MeterGroupings.h"
#include "core/midi/SegmentationRun.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace sorvane::segmentation
{
namespace
{
    constexpr auto kMaxChords = static_cast<size_t> (MidiSegmentation::kMaxChords);
    constexpr std::array<int, 6> kAllSizes { 8, 6, 4, 3, 2, 1 };
    constexpr int kLastStrongPosition = 63;

    // Twentieths of a point (see CompositionSearch.h).
    constexpr int kStrongCutBonus = 6;   // 0.3
    constexpr int kBeatCutBonus = 3;     // 0.15
    constexpr int kSingleGroupCutBonus = 6; // 0.3
    constexpr int kOffBeatCutCost = 10;     // 0.5
    constexpr double kFitWeight = 20.0;  // a slice the chord explains wholly = 1.0
    constexpr int kRootChangeBonus = 0;
    constexpr int kSixFourCutBonus = 20; // a six-four resolving over its bass: a slice's fit
    constexpr int kPassingCutPenalty = 20; // a walking bass's passing note starts no chord: a slice's fit

    // A duration in eighths, halves away from zero; -1 for durations no bar holds.
    long roundedEighths (double beats)
    {
        const double eighths = beats * 2.0;
        return std::abs (eighths) < 1.0e9 ? std::lround (eighths) : -1;
    }

    // The lengths two neighbours may be merged into.
    bool isAllowedMergeLength (long eighths)
    {
        return eighths == 1 || eighths == 2 || eighths == 3 || eighths == 4 || eighths == 6 || eighths == 8;
    }

    bool sameChordText (const Chord& x, const Chord& y)
    {
        return x.root == y.root && x.quality == y.quality;
    }

    /** Whether the pitch classes (bits) are a seventh chord: a root, its
        seventh (minor, or diminished over a diminished triad) and a third,
        the fifth there or not. */
    bool isSeventhChord (int tones)
    {
        for (int root = 0; root < 12; ++root)
        {
            const auto has = [&] (int interval) { return ((tones >> wrapPc (root + interval)) & 1) != 0; };
            int chord = 0;
            for (const int interval : { 0, 3, 4, 6, 7, 9, 10 })
                if (has (interval))
                    chord |= 1 << wrapPc (root + interval);
            if (chord != tones || ! has (0))
                continue;
            const bool dominantOrMinor = has (10) && (has (3) != has (4)) && ! has (6) && ! has (9);
            const bool halfDiminished = has (10) && has (3) && has (6) && ! has (4) && ! has (7) && ! has (9);
            const bool diminished = has (9) && has (3) && has (6) && ! has (4) && ! has (7) && ! has (10);
            if (dominantOrMinor || halfDiminished || diminished)
                return true;
        }
        return false;
    }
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

    // Each chord costs most in Broad and least in Detailed; Broad and Balanced
    // also leave out notes heard for only part of a segment.
    switch (params.precision)
    {
        case 0: chordWeight = -12; coverageThreshold = 0.5; break;
        case 1: chordWeight = -10; coverageThreshold = 0.25; break;
        case 2: chordWeight = -5; coverageThreshold = 0.0; break;
        default: chordWeight = -10; coverageThreshold = 0.0; break;
    }

    sizes.clear();
    for (const int size : kAllSizes)
        if (size >= params.minNoteEighths)
            sizes.push_back (size);
    if (sizes.empty())
        sizes.push_back (8);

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
    // The chord model marks its own decoration; these marks serve the rules.
    if (params.modelReading)
        return;
    markPedalPoints();
    markResolvingNotes();
    markPassingBassNotes();
    markEmbellishingNotes();
    markNeighbourChords();
}

void SegmentationRun::markPedalPoints()
{
    // A pedal point: one bass note held or struck again as the lowest note
    // of every beat across a bar line, for more than a bar and four beats at
    // least. Harmonies may change above it; it belongs to those that hold
    // it and is no wrong note in those that do not.
    constexpr int kLeastBeats = 4;
    struct Beat
    {
        int start, end, lowest;
    };
    std::vector<Beat> beats;
    for (int bar = 0; bar < barCount; ++bar)
        for (int at = bar * barEighths; at < std::min ((bar + 1) * barEighths, sliceCount()); at += beatEighths)
        {
            Beat beat { at, std::min ({ at + beatEighths, (bar + 1) * barEighths, sliceCount() }), -1 };
            for (int c = beat.start; c < beat.end; ++c)
                if (const int low = slices[(size_t) c].lowest; low >= 0 && (beat.lowest < 0 || low < beat.lowest))
                    beat.lowest = low;
            beats.push_back (beat);
        }
    for (size_t i = 0; i < beats.size();)
    {
        size_t j = i + 1;
        while (j < beats.size() && beats[i].lowest >= 0 && beats[j].lowest == beats[i].lowest)
            ++j;
        const int length = beats[j - 1].end - beats[i].start;
        if (beats[i].lowest >= 0 && j - i >= (size_t) kLeastBeats && length > barEighths)
            for (int c = beats[i].start; c < beats[j - 1].end; ++c)
                slices[(size_t) c].pedal = wrapPc (beats[i].lowest);
        i = j;
    }
}

void SegmentationRun::markResolvingNotes()
{
    // An appoggiatura, a suspension or a passing tone: a note a second or a
    // seventh against a note held through it, which moves by step to a
    // note, at least as long, that clashes with none of the held notes. It
    // colours the harmony but is not part of it.
    const auto clashes = [] (int x, int y)
    {
        const int interval = wrapPc (x - y);
        return interval == 1 || interval == 2 || interval == 10 || interval == 11;
    };
    // The pedal point in any of its octaves: E flat doubled an octave above
    // the pedal is no lower note for a dominant's seventh to lean on.
    const auto isPedal = [this] (const RunNote& held)
    {
        return held.lastSlice >= 0 && slices[(size_t) held.firstSlice].pedal == held.pc;
    };
    // Struck and released with it, a clashing tone is of one chord with it
    // (a voicing's seventh over its root), and so is the same tone doubled
    // in the bass: not the accompaniment it leans on.
    const auto blockOf = [this] (const RunNote& x, const std::vector<int>& near)
    {
        int mask = 0;
        for (const int index : near)
        {
            const auto& y = notes[(size_t) index];
            if (&y != &x && ! y.ignored && std::abs (x.start - y.start) <= tolerance && std::abs (x.end - y.end) <= tolerance)
                mask |= 1 << y.pc;
        }
        return mask;
    };
    const double barTicks = barEighths * sliceTicks;
    for (auto& note : notes)
    {
        if (note.ignored || note.lastSlice < 0)
            continue;
        // What sounds with it lies in its own last bar; the note it moves to
        // may open the next (an appoggiatura on the bar's last beat).
        const double bar = std::floor ((note.end - tolerance) / barTicks);
        if (! (bar >= 0.0 && bar < barCount))
            continue;
        const auto& near = barNotes[(size_t) bar];
        const double nextBar = std::floor (note.end / barTicks);
        const auto& onwards = nextBar > bar && nextBar < barCount ? barNotes[(size_t) nextBar] : near;
        // A tone against a pedal point is no suspension: the pedal is the dissonance.
        const auto heldThrough = [&] (const RunNote& other)
        {
            return &other != &note && ! other.ignored && other.start <= note.start + tolerance
                && other.end >= note.end + tolerance && ! isPedal (other);
        };
        bool dissonant = false;
        for (const int index : near)
            dissonant = dissonant || (heldThrough (notes[(size_t) index]) && clashes (note.pc, notes[(size_t) index].pc));

        // A suspension: a note sounding an eighth or more before a note
        // struck against it on a beat (its preparation), held into the clash
        // and then falling by step. It belonged to the harmony before; from
        // the clash on it is not part of the new one. A fourth above a new
        // bass clashes with it too (the 4-3 suspension: E held over B,
        // falling to D sharp).
        const double beatTicks = beatEighths * sliceTicks;
        const auto onBeat = [&] (double tick)
        {
            const double position = tick / beatTicks;
            return std::abs (position - std::round (position)) * beatTicks <= tolerance;
        };
        const auto fourthOverBass = [&] (const RunNote& bass)
        {
            const auto slice = (size_t) std::floor ((bass.start + tolerance) / sliceTicks);
            return bass.note < note.note && wrapPc (note.pc - bass.pc) == 5 && slice < slices.size()
                && slices[slice].lowest == bass.note;
        };
        const auto struckAgainst = [&] (const RunNote& other)
        {
            return &other != &note && ! other.ignored && ! isPedal (other) && other.start >= note.start + sliceTicks - tolerance
                && other.start < note.end - tolerance && other.end >= note.end - tolerance && onBeat (other.start)
                && (clashes (note.pc, other.pc) || fourthOverBass (other));
        };
        double from = note.start;
        bool suspended = false;
        if (! dissonant)
        {
            from = note.end;
            for (const int index : near)
                if (struckAgainst (notes[(size_t) index]))
                    from = std::min (from, notes[(size_t) index].start);
            suspended = from < note.end;
        }

        // An appoggiatura over a broken accompaniment: a note struck on a
        // beat and held an eighth or more, a second or a seventh against a
        // lower note sounding with it, need not be held against; it may
        // resolve to a shorter note, half its length at least.
        // A quick passing note of a run below (a sixteenth or less, between
        // steps the same way) is no tone of the harmony to lean on: A sharp
        // over F sharp, G sharp, A sharp in triplets is the dominant's third,
        // not an appoggiatura to B. A trill's notes turn back, and stay.
        const double runTicks = 0.25 * beatEighths * sliceTicks + tolerance;
        const auto passesInRun = [&] (const RunNote& other)
        {
            if (other.end - other.start > runTicks)
                return false;
            int from = 0, to = 0; // bits: 1 from below, 2 from above
            for (const int index : near)
            {
                const auto& y = notes[(size_t) index];
                const int step = y.note - other.note;
                if (&y == &other || y.ignored || (std::abs (step) != 1 && std::abs (step) != 2))
                    continue;
                if (std::abs (y.end - other.start) <= tolerance && y.start < other.start)
                    from |= step < 0 ? 1 : 2;
                if (std::abs (y.start - other.end) <= tolerance)
                    to |= step > 0 ? 1 : 2;
            }
            return (from & to) != 0;
        };
        const int block = blockOf (note, near);
        const auto under = [&] (const RunNote& other)
        {
            return &other != &note && ! other.ignored && ! isPedal (other) && other.note < note.note
                && other.start < note.end - tolerance && other.end > note.start + tolerance
                && ((block >> other.pc) & 1) == 0;
        };
        const bool accented = onBeat (note.start) && note.end - note.start >= sliceTicks - tolerance;
        bool overAccompaniment = false;
        if (! dissonant && ! suspended && accented)
            for (const int index : near)
                overAccompaniment = overAccompaniment
                                 || (under (notes[(size_t) index]) && clashes (note.pc, notes[(size_t) index].pc)
                                     && ! passesInRun (notes[(size_t) index]));
        // The sixth above the bass of one of the key's primary triads (I, IV,
        // V), struck on the beat over its held bass and third and falling to
        // the fifth, is a 6-5 appoggiatura though it clashes with neither (F
        // sharp over A and C sharp in E major, falling to E, leaves the
        // subdominant, not F sharp minor). Over another triad the sixth is
        // the root of the harmony (E flat over G and B flat is I6 in E flat).
        int sixthOverBass = -1;
        if (! dissonant && ! suspended && ! overAccompaniment && accented)
        {
            const auto first = (size_t) std::floor ((note.start + tolerance) / sliceTicks);
            const int lowest = first < slices.size() ? slices[first].lowest : -1;
            int third = -1;
            bool bassHeld = false;
            for (const int index : near)
            {
                const auto& other = notes[(size_t) index];
                if (&other == &note || other.ignored || lowest < 0 || other.start > note.start + tolerance
                    || other.end < note.end + tolerance)
                    continue;
                bassHeld = bassHeld || other.note == lowest;
                if (const int interval = wrapPc (other.pc - lowest); interval == 3 || interval == 4)
                    third = interval;
            }
            const auto key = keyInForce ((int) first);
            const int degree = lowest >= 0 ? wrapPc (lowest - key.tonic) : -1;
            const bool primary = (degree == 7 && third == 4) || ((degree == 0 || degree == 5) && third == (key.major ? 4 : 3));
            const int sixth = lowest >= 0 ? wrapPc (note.pc - lowest) : -1;
            if (bassHeld && primary && note.note > lowest && (sixth == 8 || sixth == 9))
                sixthOverBass = lowest;
        }
        if (! dissonant && ! suspended && ! overAccompaniment && sixthOverBass < 0)
            continue;
        if (overAccompaniment || sixthOverBass >= 0)
            from = note.start;

        for (const int index : onwards)
        {
            const auto& next = notes[(size_t) index];
            const int step = suspended || sixthOverBass >= 0 ? note.note - next.note : std::abs (next.note - note.note);
            if ((step != 1 && step != 2) || std::abs (next.start - note.end) > tolerance
                || next.end - next.start < (overAccompaniment || sixthOverBass >= 0 ? 0.5 : 1.0) * (note.end - from) - tolerance
                || (sixthOverBass >= 0 && wrapPc (next.pc - sixthOverBass) != 7))
                continue;
            bool consonant = true;
            for (const int held : near)
            {
                const auto& other = notes[(size_t) held];
                if (! clashes (next.pc, other.pc))
                    continue;
                if (heldThrough (other) || (suspended && struckAgainst (other))
                    || (overAccompaniment && under (other) && other.end > note.end + tolerance && ! passesInRun (other)))
                    consonant = false;
            }
            // A seventh chord's seventh clashes with its root by nature: E flat
            // over G B flat D flat rising to F completes G half-diminished.
            if (! consonant)
            {
                int heldTones = 1 << next.pc;
                for (const int held : near)
                {
                    const auto& other = notes[(size_t) held];
                    if (heldThrough (other) || (suspended && struckAgainst (other))
                        || (overAccompaniment && under (other) && other.end > note.end + tolerance && ! passesInRun (other)))
                        heldTones |= 1 << other.pc;
                }
                consonant = (heldTones >> note.pc & 1) == 0 && isSeventhChord (heldTones);
            }
            if (consonant)
            {
                note.resolves = true;
                note.resolvesTo = next.pc;
                note.resolvesFrom = from;
                break;
            }
        }
    }

    // What a resolving note adds to its slices is not heard as harmony; it
    // stands for the tone it resolves to.
    for (const auto& note : notes)
    {
        if (! note.resolves)
            continue;
        for (int b = (int) note.firstSlice; b <= note.lastSlice && b < sliceCount(); ++b)
        {
            auto& slice = slices[(size_t) b];
            const double overlap = std::min (note.end, (b + 1) * sliceTicks) - std::max (note.resolvesFrom, b * sliceTicks);
            if (note.resolvesFrom > note.start && overlap <= tolerance)
                continue; // a suspension's preparation is harmony
            slice.announced |= 1 << note.resolvesTo;
            const auto at = std::find (slice.pcs.begin(), slice.pcs.end(), note.pc);
            if (at == slice.pcs.end() || slice.heard.size() != slice.pcs.size())
                continue;
            auto& share = slice.heard[(size_t) (at - slice.pcs.begin())];
            share = (float) std::max (0.0, share - std::max (overlap, 0.0) / sliceTicks);
        }
    }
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

bool SegmentationRun::noteStartsNear (double tick) const
{
    const auto from = std::lower_bound (sortedStarts.begin(), sortedStarts.end(), tick - 2.0 * tolerance);
    for (auto it = from; it != sortedStarts.end() && *it <= tick + 2.0 * tolerance; ++it)
        if (std::abs (*it - tick) <= tolerance)
            return true;
    return false;
}

void SegmentationRun::appendWithTieRule (Chord chord, int startSlice, std::vector<Chord>& result) const
{
    // The same chord again continues the previous one unless it is struck anew.
    if (! result.empty() && ! chord.isRest() && sameChordText (result.back(), chord))
        chord.tied = ! noteStartsNear (startSlice * sliceTicks) || rhythmRunsOverBarLine (startSlice, result.back().duration);
    chord.id = juce::Uuid();
    result.push_back (std::move (chord));
}

void SegmentationRun::appendInAllowedLengths (const Chord& chord, int startSlice, size_t barStartIndex, std::vector<Chord>& result) const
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
    const long bar = std::max (1, barEighths);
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
    for (size_t g = 0; g <= groups.size(); ++g)
    {
        const long groupEnd = g < groups.size() ? groupStart + (long) groups[g] * beatUnit : barStart + bar;
        const long from = std::max<long> (startSlice, groupStart), to = std::min<long> (startSlice + length, groupEnd);
        if (from < to)
        {
            std::vector<long> beats;
            for (long at = from; at < to;)
            {
                const long next = std::min (to, at - (at - groupStart) % beatEighths + beatEighths);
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
    if (pieces.empty() || *std::min_element (pieces.begin(), pieces.end()) < params.minNoteEighths)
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

bool SegmentationRun::chordStruckNear (double tick) const
{
    const auto from = std::lower_bound (sortedStarts.begin(), sortedStarts.end(), tick - tolerance);
    int struck = 0;
    for (auto it = from; it != sortedStarts.end() && *it <= tick + tolerance && struck < 2; ++it)
        ++struck;
    return struck >= 2;
}

bool SegmentationRun::wholeBarChord (int start, int end, std::vector<Chord>& result)
{
    // A line alone whose quick run leads into the next bar's first note is
    // an upbeat to it: E, then E D C# B falling to A in A major, is the
    // tonic's bar, where the line's tones fill half its time or more.
    if (const int goal = runInto (start, end); goal >= 0)
    {
        bool explained = false;
        if (auto toGoal = lineChord (start, end, explained, goal); ! toGoal.isRest())
        {
            toGoal.duration = (end - start) * 0.5f;
            appendWithTieRule (std::move (toGoal), start, result);
            return true;
        }
    }
    const int length = end - start;
    auto chord = spanChord (start, end);

    std::vector<int> pcs;
    int lowest = -1;
    bool anyTwoPcs = false;
    poolSlices (start, end, pcs, lowest, anyTwoPcs);

    // A polka's bass beat keeps its chord whatever the bar's span makes of
    // the two beats (no one chord, where each beat holds its own triad).
    if (bassBeatKeepsItsChord (start, end, result))
        return true;
    if (! chord.isRest())
    {
        // Only when the chord explains every pitch class of the bar, from
        // its first sounding slice on; otherwise the bar may hold a change.
        int sounding = 0;
        for (int c = start; c < end; ++c)
            sounding += slices[(size_t) c].pcs.empty() ? 0 : 1;
        if (fitOf (start, end, chord) < sounding - 1.0e-9)
            return false;
        if (bassLeavesChordMidBar (start, end, chord, result))
            return true;
        const auto heard = detect (pcs, -1);
        const auto& extensions = heard.root.isNotEmpty() ? heard.extensions : chord.extensions;
        const int root = MusicTheory::noteIndex (chord.root);
        int toneMask = 0;
        for (const int interval : MusicTheory::intervalsFor (chord.quality, extensions))
            toneMask |= 1 << wrapPc (root + interval);
        if (! std::all_of (pcs.begin(), pcs.end(), [toneMask] (int pc) { return ((toneMask >> pc) & 1) != 0; }))
            return false;

        chord.duration = length * 0.5f;
        appendWithTieRule (std::move (chord), start, result);
        return true;
    }

    // A melody on the notes of the chord before continues that chord.
    const int before = result.empty() ? 0 : toneMaskOf (result.back());
    if (before != 0 && ! pcs.empty()
        && std::all_of (pcs.begin(), pcs.end(), [before] (int pc) { return ((before >> pc) & 1) != 0; }))
    {
        auto continued = result.back();
        continued.duration = length * 0.5f;
        continued.tied = true;
        continued.id = juce::Uuid();
        result.push_back (std::move (continued));
        return true;
    }

    // The key's chord for a bar of single notes; a bar where notes sound
    // together is searched, as it may hold a change.
    if (pcs.size() < 2 || anyTwoPcs)
        return false;

    // A line implies the triad it outlines; where the middle of the bar is
    // a strong beat (an even count of beats) it may outline one on each half
    // (D F# | A C# is I then V), as the harmony moves by the strong beat.
    bool wholeExplained = false;
    auto implied = lineChord (start, end, wholeExplained);
    const int half = length / 2;
    const bool strongMiddle = length == barEighths && length % 2 == 0 && params.tsNum % 2 == 0;
    // A tone alone on the second half that goes on into the next bar takes
    // the harmony of the line it goes on with (G | C, then C B C A, is I
    // then ii).
    std::vector<int> secondPcs;
    int secondLowest = -1;
    bool secondTwo = false;
    if (strongMiddle)
        poolSlices (start + half, end, secondPcs, secondLowest, secondTwo);
    const auto goingOn = strongMiddle ? unisonGoingOn (start + half, end, secondPcs, secondLowest) : Chord();
    if (strongMiddle && (! wholeExplained || ! goingOn.isRest()))
    {
        bool firstExplained = false, secondExplained = ! goingOn.isRest();
        auto first = lineChord (start, start + half, firstExplained);
        auto second = goingOn.isRest() ? lineChord (start + half, end, secondExplained) : goingOn;
        if (firstExplained && secondExplained && ! first.isRest() && ! second.isRest() && ! sameChordText (first, second))
        {
            first.duration = second.duration = half * 0.5f;
            appendWithTieRule (std::move (first), start, result);
            appendWithTieRule (std::move (second), start + half, result);
            return true;
        }
    }
    if (! implied.isRest())
    {
        implied.duration = length * 0.5f;
        appendWithTieRule (std::move (implied), start, result);
        return true;
    }
    auto fallback = keyFallbackChord (pcs, lowest, start);
    if (fallback.isRest())
        return false;
    fallback.duration = length * 0.5f;
    fallback.id = juce::Uuid();
    result.push_back (std::move (fallback));
    return true;
}

bool SegmentationRun::monophonicBar (int start, int end, std::vector<Chord>& result)
{
    for (int c = start; c < end; ++c)
        if (slices[(size_t) c].pcs.size() > 1)
            return false;

    std::vector<int> pcs;
    int lowest = -1;
    bool anyTwoPcs = false;
    poolSlices (start, end, pcs, lowest, anyTwoPcs);
    // A melody on the notes of the chord before continues that chord.
    const int before = result.empty() ? 0 : toneMaskOf (result.back());
    const bool continues = before != 0 && ! pcs.empty()
                        && std::all_of (pcs.begin(), pcs.end(), [before] (int pc) { return ((before >> pc) & 1) != 0; });
    if (pcs.size() < 2 && ! continues)
        return false;
    const auto chord = continues ? result.back() : keyFallbackChord (pcs, lowest, start);
    if (chord.isRest())
        return false;

    // Neighbouring beat groups join while they still make an allowed length.
    std::vector<std::int64_t> pieces;
    for (const int group : groups)
    {
        const std::int64_t eighths = group * beatUnit;
        if (! pieces.empty() && isAllowedMergeLength ((long) std::clamp<std::int64_t> (pieces.back() + eighths, -1, 9)))
            pieces.back() += eighths;
        else
            pieces.push_back (eighths);
    }

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        auto piece = chord;
        piece.id = juce::Uuid();
        piece.duration = (float) pieces[i] * 0.5f;
        piece.tied = i > 0 || continues;
        result.push_back (std::move (piece));
    }
    return true;
}

void SegmentationRun::searchBar (int start, int end, size_t startIndex, std::vector<Chord>& result)
{
    const bool pickupInside = start < pickupBin && pickupBin < end;

    std::map<juce::String, int> rootIds;
    CompositionProblem problem;
    problem.length = end - start;
    problem.sizes = pickupInside ? std::vector<int> (kAllSizes.begin(), kAllSizes.end()) : sizes;
    problem.pickupOffset = pickupInside ? pickupBin - start : -1;
    problem.segmentWeight = chordWeight;
    // A new name is no merit of its own: a harmony changes where the notes change it.
    problem.rootChangeBonus = kRootChangeBonus;
    problem.boundaryBonus = [this, start] (int offset)
    {
        const bool onBeat = offset % beatEighths == 0;
        // A harmony changes on a beat (an eighth of 3/8 is one); between
        // beats only where the notes insist. (A longer shortest chord already
        // keeps changes apart, and its cuts fall where the sizes allow,
        // nearest the notes' change.)
        const int changeBeat = beatEighths == 3 ? 3 : (int) std::min<std::int64_t> (beatEighths, beatUnit);
        if (offset % changeBeat != 0)
            return params.minNoteEighths <= 1 ? -kOffBeatCutCost : 0;
        const int sixFour = sixFourCutAt (start + offset) ? kSixFourCutBonus : 0;
        if (groups.size() < 2)
            return (onBeat ? kSingleGroupCutBonus : 0) + sixFour;
        const bool strong = std::find (strongPositions.begin(), strongPositions.end(), offset) != strongPositions.end();
        return (strong ? kStrongCutBonus : 0) + (onBeat ? kBeatCutBonus : 0)
             - (passingBassStruckAt (start + offset) ? kPassingCutPenalty : 0) + sixFour;
    };
    // A neighbour chord is a segment of its own.
    if (neighbourChordsIn (start, end))
        problem.allowed = [this, start] (int offset, int size) { return cutsNoNeighbourChord (start + offset, start + offset + size); };
    const auto chordOf = [this] (int a, int b)
    {
        const auto* neighbour = neighbourChordAt (a, b);
        return neighbour != nullptr ? neighbour->chord : spanChord (a, b);
    };
    problem.segment = [&] (int offset, int size)
    {
        const auto chord = chordOf (start + offset, start + offset + size);
        SegmentFacts facts;
        if (! chord.isRest())
            facts.rootId = rootIds.emplace (chord.root, (int) rootIds.size()).first->second;
        facts.extensionCount = chord.extensions.size();
        facts.fit = (int) std::lround (kFitWeight * fitOf (start + offset, start + offset + size, chord));
        return facts;
    };

    auto composition = bestComposition (problem);
    if (composition.empty() && problem.allowed)
    {
        problem.allowed = nullptr;
        composition = bestComposition (problem);
    }
    int offset = 0;
    for (const int size : composition)
    {
        auto chord = chordOf (start + offset, start + offset + size);
        chord.duration = size * 0.5f;

        // Equal neighbours inside the bar become one chord when the joined length is allowed;
        // never across the pickup, which starts where it sounds.
        if (result.size() > startIndex && offset != problem.pickupOffset && sameChordText (result.back(), chord)
            && isAllowedMergeLength (roundedEighths ((double) result.back().duration + chord.duration)))
        {
            result.back().duration += chord.duration;
        }
        else
        {
            appendWithTieRule (std::move (chord), start + offset, result);
        }
        offset += size;
    }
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

        // The held chord before the push, struck within its bar.
        while (joined.size() >= 2 && joined.back().tied && sameChordAs (joined[joined.size() - 2], joined.back()))
        {
            const long heldFrom = start - roundedEighths (joined.back().duration) - roundedEighths (joined[joined.size() - 2].duration);
            if (heldFrom < (start / barEighths) * barEighths)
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

void SegmentationRun::readBarByRules (int start, int end, bool pickupInside, size_t first, std::vector<Chord>& result)
{
    const int length = end - start;
    // A bar with a neighbour chord is cut around it.
    const bool whole = ! pickupInside && ! neighbourChordsIn (start, end);
    bool done = whole && length == barEighths && parallelSixthChords (start, end, result);
    if (! done && whole && length == barEighths)
        done = compingGoesOn (start, end, result);
    if (! done && whole && length == barEighths)
        done = scaleInThirds (start, end, result);
    if (! done && whole && (length <= 4 || length == 6 || length == 8))
        done = wholeBarChord (start, end, result);
    else if (! done && whole && length == barEighths && length >= 5)
        done = monophonicBar (start, end, result);
    if (! done)
        searchBar (start, end, first, result);
    moveChangesOntoTheirBass (start, first, result);
    moveChangesOntoTheStrongBeat (start, first, result);
    dominantPedalBar (start, end, first, result);
}

std::vector<Chord> SegmentationRun::runAutomatic()
{
    std::vector<Chord> result;
    std::vector<AutoBarRange> ranges;
    bool cut = sliceCount() < fullSlices;
    const auto modelBars = params.modelReading ? modelChordsByBar() : std::vector<std::vector<std::pair<Chord, int>>> {};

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
        const bool pickupInside = start < pickupBin && pickupBin < end;
        startBar();

        if (params.modelReading)
        {
            // The model read as far as the chord limit can reach; past that the run is cut.
            if ((size_t) bar >= modelBars.size())
            {
                cut = true;
                break;
            }
            for (const auto& [chord, at] : modelBars[(size_t) bar])
                appendInAllowedLengths (chord, at, range.startIndex, result);
        }
        else
            readBarByRules (start, end, pickupInside, range.startIndex, result);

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

    nameDiminishedSevenths (result);
    nameLeadingToneTriads (result, (int) first * barEighths);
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
            for (const int index : notesNearBar ((int) c / barEighths))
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
