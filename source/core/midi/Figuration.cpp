// Figuration over one harmony: the passing and neighbour notes of a run, a
// broken chord or a melody, which move by step between the harmony's tones
// and are heard as its decoration, not as tones of other chords.

#include "core/midi/SegmentationRun.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>

namespace sorvane::segmentation
{
namespace
{
// One voice moving by step: to another pitch a semitone or a tone away.
bool isStepBetween (int x, int y)
{
    return x != y && std::abs (x - y) <= 2;
}

// Voices moving together through a bar: four attacks or more, the first on its downbeat.
bool chainFromTheDownbeat (const std::vector<Attack>& attacks, double downbeat, double tolerance)
{
    constexpr size_t kLeastAttacks = 4;
    return attacks.size() >= kLeastAttacks && std::abs (attacks.front().start - downbeat) <= tolerance;
}
} // namespace

void SegmentationRun::markEmbellishingNotes()
{
    // A note no longer than half a beat, struck off the beat (one of a
    // quarter of a beat or less, as in a run of sixteenths: anywhere but on
    // the bar line), that a line reaches by step and leaves by step or by
    // striking it again: it passes between two tones, turns around one or
    // anticipates the next harmony's. Which of its neighbours is the
    // harmony's tone only the chord tells, so its neighbours are kept with
    // it. A note struck with a chord (two other pitch classes or more at
    // once) is part of that chord.
    const int beatSlices = beatEighths == 3 ? 3 : (int) std::clamp<std::int64_t> (beatUnit, 1, barEighths);
    const double beatTicks = beatSlices * sliceTicks;
    const double barTicks = barEighths * sliceTicks;
    // Detailed keeps every tone: there every note is harmony.
    const bool figuration = coverageThreshold > 0.0;
    for (auto& note : notes)
    {
        note.stepNeighbours = 0;
        if (! figuration || note.ignored || note.resolves || note.lastSlice < 0 || note.end - note.start > 0.5 * beatTicks + tolerance)
            continue;
        const bool quick = note.end - note.start <= 0.25 * beatTicks + tolerance;
        const double unit = quick ? barTicks : beatTicks;
        const double inBar = note.start - std::floor ((note.start + tolerance) / barTicks) * barTicks;
        const double position = inBar / unit;
        if (std::abs (position - std::round (position)) * unit <= tolerance)
            continue;

        int before = 0, after = 0, struckWith = 0;
        for (const double edge : { note.start, note.end })
        {
            const double bar = std::floor (edge / barTicks);
            if (! (bar >= 0.0 && bar < barCount))
                continue;
            for (const int index : barNotes[(size_t) bar])
            {
                const auto& other = notes[(size_t) index];
                if (&other == &note || other.ignored)
                    continue;
                if (std::abs (other.start - note.start) <= tolerance && other.pc != note.pc)
                    struckWith |= 1 << other.pc;
                // It anticipates the note it is struck again as.
                const bool again = other.note == note.note;
                if (! isStepBetween (other.note, note.note) && ! again)
                    continue;
                if (std::abs (other.end - note.start) <= tolerance && other.start < note.start && ! again)
                    before |= 1 << other.pc;
                if (std::abs (other.start - note.end) <= tolerance)
                    after |= 1 << other.pc;
            }
        }
        const bool inChord = (struckWith & (struckWith - 1)) != 0;
        if (before != 0 && after != 0 && ! inChord)
            note.stepNeighbours = before | after;
    }

    // Per slice, a pitch class embellishes only where every note of it does.
    for (auto& slice : slices)
        slice.embellishing.assign (slice.pcs.size(), -1);
    for (const auto& note : notes)
    {
        if (note.ignored || note.lastSlice < 0)
            continue;
        for (int c = (int) note.firstSlice; c <= note.lastSlice && c < sliceCount(); ++c)
        {
            auto& slice = slices[(size_t) c];
            const double overlap = std::min (note.end, (c + 1) * sliceTicks) - std::max (note.start, c * sliceTicks);
            if (overlap <= 0.0)
                continue;
            for (size_t k = 0; k < slice.pcs.size(); ++k)
            {
                auto& mask = slice.embellishing[k];
                if (slice.pcs[k] == note.pc && mask != 0)
                    mask = note.stepNeighbours == 0 ? 0 : (mask < 0 ? 0 : mask) | note.stepNeighbours;
            }
        }
    }
    for (auto& slice : slices)
        for (auto& mask : slice.embellishing)
            mask = std::max (mask, 0);
}

bool SegmentationRun::scaleInThirds (int start, int end, std::vector<Chord>& result)
{
    // A scale in thirds, sixths or tenths: two voices alone, struck together
    // and moving together by step through the whole bar from its downbeat.
    // It decorates one harmony, the one its first two tones belong to: the
    // primary chord of the key in force that holds them (F and A flat falling
    // in sixths from the downbeat in E flat are the dominant seventh's, not
    // the supertonic's, whatever tones the run passes through).
    if (coverageThreshold <= 0.0)
        return false;
    const auto attacks = attacksIn (start, end);
    if (! chainFromTheDownbeat (attacks, start * sliceTicks, tolerance))
        return false;
    for (size_t i = 0; i < attacks.size(); ++i)
    {
        const auto& pitches = attacks[i].pitches;
        if (pitches.size() != 2)
            return false;
        const int interval = wrapPc (pitches[1] - pitches[0]);
        if (interval != 3 && interval != 4 && interval != 8 && interval != 9)
            return false;
        if (i > 0)
        {
            const auto& before = attacks[i - 1].pitches;
            if (! isStepBetween (before[0], pitches[0]) || ! isStepBetween (before[1], pitches[1])
                || (pitches[0] > before[0]) != (pitches[1] > before[1]))
                return false;
        }
    }
    // Nothing else sounds: no note held into the bar, no third voice.
    for (int c = start; c < end; ++c)
        if (slices[(size_t) c].pcs.size() > 2)
            return false;
    for (const int index : notesNearBar (start / barEighths))
    {
        const auto& note = notes[(size_t) index];
        if (! note.ignored && note.start < start * sliceTicks - tolerance && note.end > start * sliceTicks + tolerance)
            return false;
    }

    const auto& first = attacks.front().pitches;
    const std::vector<int> dyad { wrapPc (first[0]), wrapPc (first[1]) };
    auto chord = primaryTriadHolding (dyad, first[0], start);
    if (chord.isRest())
    {
        const auto key = keyInForce (start);
        const int dominant = wrapPc (key.tonic + 7);
        const int tones = (1 << dominant) | (1 << wrapPc (dominant + 4)) | (1 << wrapPc (dominant + 7)) | (1 << wrapPc (dominant + 10));
        if (((tones >> dyad[0]) & 1) == 0 || ((tones >> dyad[1]) & 1) == 0)
            return false;
        chord = MusicTheory::respellForKey (Chord (MusicTheory::notes()[dominant], "7", {}, {}), params.key);
        chord.id = juce::Uuid();
        finishChord (chord, first[0]);
    }
    chord.duration = (end - start) * 0.5f;
    appendWithTieRule (std::move (chord), start, result);
    return true;
}

bool SegmentationRun::parallelSixthChords (int start, int end, std::vector<Chord>& result)
{
    // Sixth chords moving together by step (a triad over its third, each
    // voice a step from the last), four or more in the bar: the chain passes
    // through one harmony, the one it leans on at a strong beat. Of the
    // chords struck on the downbeat and the half bar, the one that is a
    // primary triad of the key in force names the bar: E G C#, D F# B,
    // C# E A, D F# B in D major is the dominant, A C# F#, G B E, F# A D,
    // G B E the tonic. A melody above the three lowest voices may go its
    // own way.
    if (coverageThreshold <= 0.0 || barEighths % 4 != 0)
        return false;
    const auto attacks = attacksIn (start, end);
    if (! chainFromTheDownbeat (attacks, start * sliceTicks, tolerance))
        return false;
    const double half = (start + barEighths / 2) * sliceTicks;
    std::vector<const Attack*> strong;
    for (size_t i = 0; i < attacks.size(); ++i)
    {
        const auto& pitches = attacks[i].pitches;
        if (pitches.size() < 3)
            return false;
        // Over the bass a third and a sixth: a major, minor or diminished
        // triad over its third (never augmented).
        const int third = pitches[1] - pitches[0], sixth = pitches[2] - pitches[0];
        if (! ((third == 3 && sixth == 8) || (third == 4 && sixth == 9) || (third == 3 && sixth == 9)))
            return false;
        if (i > 0)
        {
            const auto& before = attacks[i - 1].pitches;
            for (size_t v = 0; v < 3; ++v)
                if (! isStepBetween (before[v], pitches[v]) || (pitches[v] > before[v]) != (pitches[0] > before[0]))
                    return false;
        }
        if (std::abs (attacks[i].start - start * sliceTicks) <= tolerance || std::abs (attacks[i].start - half) <= tolerance)
            strong.push_back (&attacks[i]);
    }
    if (strong.size() != 2)
        return false;
    for (const int index : notesNearBar (start / barEighths))
    {
        const auto& note = notes[(size_t) index];
        if (! note.ignored && note.start < start * sliceTicks - tolerance && note.end > start * sliceTicks + tolerance)
            return false;
    }

    Chord chord;
    int found = 0;
    for (const auto* attack : strong)
    {
        const auto& p = attack->pitches;
        auto triad = primaryTriadHolding ({ wrapPc (p[0]), wrapPc (p[1]), wrapPc (p[2]) }, p[0], start);
        if (! triad.isRest())
        {
            chord = std::move (triad);
            ++found;
        }
    }
    if (found != 1)
        return false;
    chord.duration = (end - start) * 0.5f;
    appendWithTieRule (std::move (chord), start, result);
    return true;
}

int SegmentationRun::runInto (int a, int b) const
{
    // The line's notes by the moment they are struck: a run may be quicker
    // than the tolerance that groups a chord's notes, so only notes struck
    // at the same moment go together.
    if (b >= sliceCount() || a < 0)
        return -1;
    const double from = a * sliceTicks, to = b * sliceTicks, same = tolerance / 8.0;
    struct Struck
    {
        double start, end;
        int lowest, tones;
    };
    std::vector<Struck> line;
    int next = -1;
    for (const int bar : { a / barEighths, b / barEighths })
        for (const int index : notesNearBar (bar))
        {
            const auto& note = notes[(size_t) index];
            if (note.ignored)
                continue;
            if (std::abs (note.start - to) <= same)
                next = next < 0 ? note.note : std::min (next, note.note);
            else if (note.start >= from - tolerance && note.start < to - same && bar == a / barEighths)
                line.push_back ({ note.start, note.end, note.note, 1 << note.pc });
            else if (note.start < from - tolerance && note.end > from + tolerance && bar == a / barEighths)
                return -1; // held into the bar: more than a line
        }
    if (next < 0 || line.empty())
        return -1;
    std::sort (line.begin(), line.end(), [] (const Struck& x, const Struck& y) { return x.start < y.start; });
    std::vector<Struck> attacks;
    for (const auto& note : line)
    {
        if (! attacks.empty() && note.start - attacks.back().start <= same)
        {
            attacks.back().lowest = std::min (attacks.back().lowest, note.lowest);
            attacks.back().tones |= note.tones;
            attacks.back().end = std::max (attacks.back().end, note.end);
        }
        else
            attacks.push_back (note);
    }
    for (size_t i = 0; i < attacks.size(); ++i)
        if ((attacks[i].tones & (attacks[i].tones - 1)) != 0
            || attacks[i].end > (i + 1 < attacks.size() ? attacks[i + 1].start : to) + tolerance)
            return -1; // two tones at once: more than a line
    const int beatSlices = beatEighths == 3 ? 3 : (int) std::clamp<std::int64_t> (beatUnit, 1, barEighths);
    const double quick = 0.25 * beatSlices * sliceTicks + same;
    constexpr size_t kLeastRun = 3;
    if (attacks.size() < kLeastRun)
        return -1;
    int lowest = next;
    double until = to;
    for (size_t i = attacks.size(); i-- > attacks.size() - kLeastRun;)
    {
        const int pitch = attacks[i].lowest;
        if (until - attacks[i].start > quick || pitch == lowest || std::abs (pitch - lowest) > 2)
            return -1;
        lowest = pitch;
        until = attacks[i].start;
    }
    return next % 12;
}

} // namespace sorvane::segmentation
