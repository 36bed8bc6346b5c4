// Automatic mode: where a harmony starts under a bass-and-chord accompaniment.
// In a boom-chuck (a bass stroke on the strong beat, the chord struck after
// it) the new harmony arrives with its bass: a musician writes D | A7 with
// the A7 on the bass's A, not on the chord stroke a beat later, although the
// bass alone under the melody fits the old chord as well. So too where the
// melody alone opens the strong beat and the accompaniment comes in after it.
// Over the dominant held as a pedal, the bass tells the harmony too: the
// tonic six-four or the dominant, the voices above passing between them.

#include "core/midi/SegmentationRun.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <array>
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

bool SegmentationRun::lineLeadsInto (int bar, int from, int to, const Chord& chord) const
{
    const double start = from * sliceTicks, change = to * sliceTicks;
    std::vector<const RunNote*> line, struck;
    for (const int index : notesNearBar (bar))
    {
        const auto& note = notes[(size_t) index];
        if (note.ignored)
            continue;
        if (std::abs (note.start - change) <= tolerance)
            struck.push_back (&note);
        else if (std::min (note.end, change) - std::max (note.start, start) > 0.0)
            line.push_back (&note); // however short: a quick broken chord is no line
    }
    if (line.empty() || struck.size() < 2)
        return false;
    std::sort (line.begin(), line.end(), [] (const RunNote* x, const RunNote* y) { return x->start < y->start; });

    // A line alone: struck from the strong beat on, one note at a time, none
    // held into the chord.
    if (std::abs (line.front()->start - start) > tolerance)
        return false;
    // The accompaniment comes in under the line, an octave or more below it.
    int lowestStruck = 128;
    for (const auto* note : struck)
        lowestStruck = std::min (lowestStruck, note->note);
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i]->start < start - tolerance || line[i]->end > change + tolerance || line[i]->note < lowestStruck + 12
            || (i + 1 < line.size() && (line[i]->end > line[i + 1]->start + tolerance
                                        || line[i + 1]->start - line[i]->start < 0.5 * tolerance)))
            return false;

    // Each of its notes is a tone of the chord or moves by step to the next,
    // the last to a tone of the chord struck with it.
    const int tones = toneMaskOf (chord);
    const auto isTone = [tones] (int pc) { return ((tones >> pc) & 1) != 0; };
    const auto step = [] (int x, int y) { return std::abs (x - y) == 1 || std::abs (x - y) == 2; };
    for (size_t i = 0; i + 1 < line.size(); ++i)
        if (! isTone (line[i]->pc) && ! step (line[i]->note, line[i + 1]->note))
            return false;
    if (isTone (line.back()->pc))
        return true;
    return std::any_of (struck.begin(), struck.end(),
                        [&] (const RunNote* n) { return isTone (n->pc) && step (n->note, line.back()->note); });
}

void SegmentationRun::moveChangesOntoTheStrongBeat (int barStart, size_t startIndex, std::vector<Chord>& result) const
{
    // Where the accompaniment rests on a strong beat and the melody alone
    // leads into a chord struck on a weaker beat after it, the harmony
    // changes with the melody: F alone on the downbeat, falling to E as C G
    // are struck on the next beat, is the dominant's appoggiatura, not the
    // tonic going on for a beat.
    const int bar = barStart / std::max (1, barEighths);
    int at = barStart;
    for (size_t i = startIndex; i + 1 < result.size(); ++i)
    {
        auto& before = result[i];
        auto& after = result[i + 1];
        const int beforeStart = at;
        at += (int) std::lround (before.duration * 2.0f);
        const int change = at - barStart;
        // A rest before is the line's own beat where the search found no harmony in it.
        if (after.isRest() || change <= 0 || change >= barEighths
            || (! before.isRest() && MusicTheory::noteIndex (before.root) == MusicTheory::noteIndex (after.root)))
            continue;

        int strong = change - 1;
        while (strong > 0 && metricStrength (strong) < 2)
            --strong;
        const int beforeLength = (beforeStart - barStart < strong ? strong - (beforeStart - barStart) : 0);
        const int afterLength = (int) std::lround (after.duration * 2.0f) + (change - strong);
        if (beforeStart - barStart > strong || change - strong > beatEighths
            || metricStrength (strong) <= metricStrength (change) || ! isBassLedLength (afterLength)
            || (beforeLength > 0 && ! isBassLedLength (beforeLength))
            || ! lineLeadsInto (bar, barStart + strong, at, after))
            continue;

        after.duration = afterLength * 0.5f;
        after.tied = false;
        at = barStart + strong;
        if (beforeLength > 0)
        {
            before.duration = beforeLength * 0.5f;
        }
        else
        {
            // The line was all of the chord before: the chord after takes its place.
            result.erase (result.begin() + (std::ptrdiff_t) i);
            at += afterLength;
        }
    }
}

bool SegmentationRun::dominantPedalBar (int start, int end, size_t startIndex, std::vector<Chord>& result) const
{
    // Over the dominant held as a pedal through a whole bar, the harmony is
    // the tonic six-four or the dominant (seventh) above its own bass, or
    // the one and then the other at the half bar; the voices moving over it
    // pass between their tones.
    if (end - start != barEighths || neighbourChordsIn (start, end))
        return false;
    const int pedal = slices[(size_t) start].pedal;
    if (pedal < 0)
        return false;
    for (int c = start; c < end; ++c)
        if (slices[(size_t) c].pedal != pedal)
            return false;
    const auto key = keyInForce (start);
    if (wrapPc (key.tonic + 7) != pedal)
        return false;

    // The pedal is held through the bar, not struck again under it.
    std::array<double, 12> weight {};
    std::vector<std::array<double, 12>> beats ((size_t) ((end - start + harmonicBeatSlices() - 1) / harmonicBeatSlices()));
    double total = 0.0;
    int lowest = -1;
    const double from = start * sliceTicks, to = end * sliceTicks;
    // What is struck from the half bar on, without what is held into it.
    const double half = from + harmonicBeatSlices() * sliceTicks;
    std::array<double, 12> struckLate {};
    for (const int index : notesNearBar (start / barEighths))
    {
        const auto& note = notes[(size_t) index];
        if (! note.ignored && note.pc == pedal && note.start <= from + tolerance && note.end >= to - tolerance)
            lowest = lowest < 0 ? note.note : std::min (lowest, note.note);
    }
    if (lowest < 0)
        return false;
    for (const int index : notesNearBar (start / barEighths))
    {
        const auto& note = notes[(size_t) index];
        const double overlap = std::min (note.end, to) - std::max (note.start, from);
        if (note.ignored || overlap <= tolerance || note.pc == pedal)
            continue;
        for (size_t beat = 0; beat < beats.size(); ++beat)
        {
            const double beatStart = from + (double) beat * harmonicBeatSlices() * sliceTicks;
            const double inBeat = std::min ({ note.end, to, beatStart + harmonicBeatSlices() * sliceTicks }) - std::max (note.start, beatStart);
            if (inBeat > 0.0)
                beats[beat][(size_t) note.pc] += inBeat;
        }
        weight[(size_t) note.pc] += overlap;
        total += overlap;
        if (note.start >= half - tolerance)
            struckLate[(size_t) note.pc] += std::min (note.end, to) - note.start;
    }
    if (total <= 0.0)
        return false;
    const int tonicThird = wrapPc (key.tonic + (key.major ? 4 : 3));
    const int leadingTone = wrapPc (pedal + 4), second = wrapPc (pedal + 7), seventh = wrapPc (pedal + 10);
    const auto tonicOf = [&] (const std::array<double, 12>& w) { return w[(size_t) key.tonic] + w[(size_t) tonicThird]; };
    const auto dominantOf = [&] (const std::array<double, 12>& w)
    { return w[(size_t) leadingTone] + w[(size_t) second] + w[(size_t) seventh]; };
    const double tonic = tonicOf (weight), dominant = dominantOf (weight);
    // Through every harmonic beat: the other never outweighs it there (the
    // tonic arriving over the pedal in the second half bar is a change).
    const auto holdsEveryBeat = [&] (bool asTonic)
    {
        return std::all_of (beats.begin(), beats.end(), [&] (const std::array<double, 12>& w)
                            { return asTonic ? tonicOf (w) >= dominantOf (w) : dominantOf (w) >= tonicOf (w); });
    };
    constexpr double kMost = 0.6;
    Chord chord;
    // Every tone it names sounds: the root and third of the six-four over
    // the pedal its fifth, the dominant's third and any seventh named.
    if (tonic >= kMost * total && tonic > dominant && weight[(size_t) key.tonic] > 0.0 && weight[(size_t) tonicThird] > 0.0
        && holdsEveryBeat (true))
        chord = Chord (MusicTheory::notes()[key.tonic], key.major ? "maj" : "min", {}, {});
    else if (dominant >= kMost * total && dominant > tonic && weight[(size_t) leadingTone] > 0.0 && holdsEveryBeat (false))
        chord = Chord (MusicTheory::notes()[pedal], weight[(size_t) seventh] > 0.0 ? "7" : "maj", {}, {});
    else if (beats.size() == 2 && end - start == 2 * harmonicBeatSlices())
    {
        // The dominant through the first half bar, then the tonic six-four
        // struck over the pedal at the half bar, the dominant's tones held
        // into it as suspensions: two harmonies (C#7, then F# minor over
        // the held C#).
        const auto& first = beats[0];
        double firstTotal = 0.0, lateTotal = 0.0;
        for (size_t pc = 0; pc < 12; ++pc)
        {
            firstTotal += first[pc];
            lateTotal += struckLate[pc];
        }
        if (! (dominantOf (first) >= kMost * firstTotal && dominantOf (first) > tonicOf (first) && first[(size_t) leadingTone] > 0.0
               && tonicOf (struckLate) >= kMost * lateTotal && tonicOf (struckLate) > dominantOf (struckLate)
               && struckLate[(size_t) key.tonic] > 0.0 && struckLate[(size_t) tonicThird] > 0.0))
            return false;
        result.resize (startIndex);
        for (auto half : { Chord (MusicTheory::notes()[pedal], first[(size_t) seventh] > 0.0 ? "7" : "maj", {}, {}),
                           Chord (MusicTheory::notes()[key.tonic], key.major ? "maj" : "min", {}, {}) })
        {
            half = MusicTheory::respellForKey (half, params.key);
            half.id = juce::Uuid();
            finishChord (half, lowest);
            half.duration = (end - start) * 0.25f;
            appendWithTieRule (std::move (half), start + (result.size() > startIndex ? harmonicBeatSlices() : 0), result);
        }
        return true;
    }
    else
        return false;
    chord = MusicTheory::respellForKey (chord, params.key);
    chord.id = juce::Uuid();
    finishChord (chord, lowest);
    chord.duration = (end - start) * 0.5f;
    result.resize (startIndex);
    appendWithTieRule (std::move (chord), start, result);
    return true;
}

} // namespace sorvane::segmentation
