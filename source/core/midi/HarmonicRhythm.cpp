// Where the rhythm of the playing is not the rhythm of the harmony: a band
// strikes a chord again on every bar (a walking bass, a comping or strumming
// pulse) while the harmony goes on.

#include "core/midi/SegmentationRun.h"
#include "core/midi/ChordQuality.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvane::segmentation
{

bool SegmentationRun::rhythmRunsOverBarLine (int startSlice, double previousBeats) const
{
    // A chord struck once and struck again is played again; struck again
    // while it lasted as well, its strike on the bar line is the pulse
    // running on, not a new chord.
    if (barEighths < 2 || startSlice < barEighths || startSlice % barEighths != 0 || ! (previousBeats > 0.0))
        return false;
    const double previousStart = startSlice * sliceTicks - previousBeats * 2.0 * sliceTicks;
    const auto from = std::lower_bound (sortedStarts.begin(), sortedStarts.end(), previousStart + tolerance);
    return from != sortedStarts.end() && *from < startSlice * sliceTicks - tolerance;
}

bool SegmentationRun::onWeakBeat (double tick) const
{
    // Not the downbeat, nor the middle of a bar of an even count of beats
    // (the third beat of 4/4), nor a group's start in a grouped meter.
    const double position = tick / sliceTicks;
    const double nearest = std::round (position);
    if (std::abs (position - nearest) * sliceTicks > tolerance)
        return true; // off the eighth grid
    const int inBar = (int) std::fmod (nearest, (double) barEighths);
    if (inBar == 0 || std::find (strongPositions.begin(), strongPositions.end(), inBar) != strongPositions.end())
        return false;
    const int beats = barEighths / std::max (1, beatEighths);
    return ! (beats % 2 == 0 && barEighths % 2 == 0 && inBar == barEighths / 2);
}

void SegmentationRun::markPassingBassNotes()
{
    // A bass line that moves on every beat (a walking bass) states the
    // harmony on its strong beats; a note on a weak beat that moves by step
    // into the next bass note passes between chord tones or approaches the
    // next root. It is no chord tone and no chord's foundation. The beat is
    // the denominator's note (a quarter at least), the dotted quarter of a
    // compound meter.
    const int beat = beatEighths == 3 ? 3 : (int) std::max<std::int64_t> (2, beatUnit);
    const double beatTicks = beat * sliceTicks;
    const auto inBass = [this] (const RunNote& note)
    {
        return ! note.ignored && note.lastSlice >= 0 && slices[(size_t) note.firstSlice].lowest == note.note;
    };
    const double barTicks = barEighths * sliceTicks;
    // A walking bar: the bass strikes every beat and nothing between, each
    // note sounding half a beat to a beat.
    std::vector<char> walking ((size_t) barCount, 0);
    for (int bar = 0; bar < barCount; ++bar)
    {
        const int beats = barEighths / beat;
        std::vector<char> struck ((size_t) std::max (0, beats), 0);
        bool steady = beats >= 2 && barEighths % beat == 0;
        for (const int index : notesNearBar (bar))
        {
            const auto& note = notes[(size_t) index];
            if (! inBass (note) || note.start < bar * barTicks - tolerance || note.start >= (bar + 1) * barTicks - tolerance)
                continue;
            const double at = (note.start - bar * barTicks) / beatTicks;
            const double nearest = std::round (at);
            const double length = note.end - note.start;
            if (std::abs (at - nearest) * beatTicks > tolerance || nearest >= beats || length < 0.5 * beatTicks
                || length > beatTicks + tolerance)
                steady = false;
            else
                struck[(size_t) nearest] = 1;
        }
        walking[(size_t) bar] = steady && std::all_of (struck.begin(), struck.end(), [] (char c) { return c != 0; });
    }
    walkingBars = walking;
    for (auto& note : notes)
    {
        const double noteBar = std::floor (note.start / barTicks);
        if (! (noteBar >= 0.0 && noteBar < barCount) || walking[(size_t) noteBar] == 0)
            continue;
        if (! inBass (note) || note.end - note.start > beatTicks + tolerance || ! onWeakBeat (note.start))
            continue;
        const double bar = std::floor (note.end / barTicks);
        for (const int b : { (int) bar, (int) bar + 1 })
        {
            for (const int index : notesNearBar (b))
            {
                const auto& next = notes[(size_t) index];
                const int step = std::abs (next.note - note.note);
                const bool follows = next.start > note.start + tolerance
                                  && (std::abs (next.start - note.end) <= tolerance
                                      || std::abs (next.start - (note.start + beatTicks)) <= tolerance);
                if (follows && (step == 1 || step == 2) && inBass (next))
                    note.passing = true;
            }
            if (note.passing)
                break;
        }
        if (! note.passing)
            continue;

        // Its slices hear it only in passing; where it was their lowest note,
        // the lowest other note sounding there is, and where none sounds
        // they have no bass (no chord is built on a passing note).
        for (int c = (int) note.firstSlice; c <= note.lastSlice && c < sliceCount(); ++c)
        {
            auto& slice = slices[(size_t) c];
            const auto at = std::find (slice.pcs.begin(), slice.pcs.end(), note.pc);
            if (at != slice.pcs.end() && slice.heard.size() == slice.pcs.size())
            {
                const double overlap = std::min (note.end, (c + 1) * sliceTicks) - std::max (note.start, c * sliceTicks);
                // What is left is rounding, or another note of the pitch class.
                auto& share = slice.heard[(size_t) (at - slice.pcs.begin())];
                const double left = share - std::max (overlap, 0.0) / sliceTicks;
                share = left > 1.0e-4 ? (float) left : 0.0f;
            }
            if (slice.lowest != note.note)
                continue;
            int lowest = -1;
            for (const int index : notesNearBar (c / barEighths))
            {
                const auto& other = notes[(size_t) index];
                if (&other != &note && ! other.passing && ! other.ignored && other.lastSlice >= c && other.firstSlice <= c
                    && (lowest < 0 || other.note < lowest))
                    lowest = other.note;
            }
            slice.lowest = lowest;
        }
    }
}

bool SegmentationRun::passingBassStruckAt (int slice) const
{
    // Where a walking bass passes, the harmony does not change.
    const auto& near = notesNearBar (slice / std::max (1, barEighths));
    return std::any_of (near.begin(), near.end(), [&] (int index)
                        {
                            const auto& note = notes[(size_t) index];
                            return note.passing && std::abs (note.start - slice * sliceTicks) <= tolerance;
                        });
}

int SegmentationRun::sixFourResolvingAt (int slice) const
{
    // The six-four is the dominant's appoggiatura only where it resolves: the
    // sixth falls to the fifth and the fourth to the third over one bass, so
    // the change belongs where they fall, not where the bass was struck.
    if (slice < 1 || slice >= sliceCount())
        return -1;
    const auto& after = slices[(size_t) slice];
    if (after.lowest < 0)
        return -1;
    const int bass = after.lowest % 12;
    const auto bits = [bass] (const BinData& s)
    {
        // A quick note that only grazes the slice belongs to its neighbour.
        int mask = 0;
        for (size_t i = 0; i < s.pcs.size(); ++i)
            if (i >= s.heard.size() || s.heard[i] >= 0.25f)
                mask |= 1 << wrapPc (s.pcs[i] - bass);
        return mask;
    };
    constexpr int kFourth = 1 << 5, kSixths = (1 << 8) | (1 << 9), kThird = 1 << 4, kFifth = 1 << 7;
    const int resolved = bits (after);
    if ((resolved & ~(1 | kThird | kFifth | (1 << 10))) != 0 || (resolved & (kThird | kFifth)) == 0)
        return -1;
    // The six-four may be struck up to a beat before and thin out over its bass.
    int before = 0;
    for (int c = slice - 1; c >= std::max (0, slice - beatEighths); --c)
    {
        const auto& s = slices[(size_t) c];
        if (s.lowest < 0 || s.lowest % 12 != bass)
            return -1;
        before |= bits (s);
        if ((before & ~(1 | kFourth | kSixths)) != 0)
            return -1;
        if ((before & kFourth) != 0 && (before & kSixths) != 0)
            return c;
    }
    return -1;
}

bool SegmentationRun::sixFourCutAt (int slice) const
{
    // Both ends of a resolving six-four are changes: it is a harmony of its own.
    if (sixFourResolvingAt (slice) >= 0)
        return true;
    for (int r = slice + 1; r <= std::min (sliceCount() - 1, slice + beatEighths); ++r)
        if (sixFourResolvingAt (r) == slice)
            return true;
    return false;
}

int SegmentationRun::struckWithGuideTones (int a, int b, const Chord& chord) const
{
    // A pianist's voicing strikes its tensions together with the chord's
    // third and seventh; a tone that only meets them while it is held (the
    // root of a six-four, a suspension) is no tension of the chord.
    if (chord.isRest())
        return 0;
    const int root = MusicTheory::noteIndex (chord.root);
    const auto intervals = MusicTheory::intervalsFor (chord.quality, {});
    int guides = 0;
    for (size_t i = 1; i < intervals.size(); i += 2)
        guides |= 1 << wrapPc (root + intervals[i]); // the third and the seventh
    int mask = 0;
    for (const auto& attack : attacksIn (a, b))
        if ((attack.tones & guides) == guides)
            mask |= attack.tones;
    return mask;
}


int SegmentationRun::compingOf (int bar, bool withoutWalkingBass) const
{
    // The tones a bar's comping strikes: every attack of three notes or
    // more; if asked, a walking bass's notes struck with it aside.
    if (bar < 0 || bar >= barCount)
        return 0;
    const auto& near = notesNearBar (bar);
    const bool walking = withoutWalkingBass && bar < (int) walkingBars.size() && walkingBars[(size_t) bar] != 0;
    const auto bassAt = [&] (double start, int pitch)
    {
        return std::any_of (near.begin(), near.end(), [&] (int index)
                            {
                                const auto& note = notes[(size_t) index];
                                const bool bassLine = walking && (note.passing
                                                   || (note.lastSlice >= 0
                                                       && slices[(size_t) note.firstSlice].lowest == note.note));
                                return bassLine && note.note == pitch && std::abs (note.start - start) <= tolerance;
                            });
    };
    int mask = 0;
    for (const auto& attack : attacksIn (bar * barEighths, (bar + 1) * barEighths))
    {
        int tones = 0, struck = 0;
        for (const int pitch : attack.pitches)
            if (! bassAt (attack.start, pitch))
            {
                tones |= 1 << (pitch % 12);
                ++struck;
            }
        if (struck >= 3)
            mask |= tones;
    }
    return mask;
}

bool SegmentationRun::bassLeavesChordMidBar (int start, int end, const Chord& chord, std::vector<Chord>& result)
{
    // A bass held through each half of a bar of an even count of beats
    // that moves at the middle to a note no tone of the bar's chord (a
    // tension at most), under a new voicing struck there, changes the
    // harmony there: F then B♭ under A♭ C E♭ G and A♭ C E♭ F is Fm9, then
    // B♭9sus4, not one Fm11. Each half's chord is appended.
    const int length = end - start;
    if (chord.isRest() || length != barEighths || length % 2 != 0 || params.tsNum % 2 != 0)
        return false;
    const int middle = start + length / 2;
    const int firstBass = slices[(size_t) start].lowest, secondBass = slices[(size_t) middle].lowest;
    if (firstBass < 0 || secondBass < 0 || firstBass % 12 == secondBass % 12
        || ((toneMaskOf (chord) >> (secondBass % 12)) & 1) != 0)
        return false;
    const double halfTicks = length / 2 * sliceTicks;
    const auto& near = notesNearBar (start / barEighths);
    const auto heldFrom = [&] (int slice, int pitch)
    {
        return std::any_of (near.begin(), near.end(), [&] (int index)
                            {
                                const auto& note = notes[(size_t) index];
                                return ! note.ignored && note.note == pitch
                                    && std::abs (note.start - slice * sliceTicks) <= tolerance
                                    && note.end - note.start >= 0.75 * halfTicks;
                            });
    };
    if (! heldFrom (start, firstBass) || ! heldFrom (middle, secondBass))
        return false;
    // The voicing struck at the middle leaves out a tone of the last one
    // struck before it (its bass aside): a voice moved.
    const auto before = attacksIn (start, middle);
    const auto last = std::find_if (before.rbegin(), before.rend(), [] (const Attack& attack) { return attack.pitches.size() >= 4; });
    const auto attacks = attacksIn (middle, middle + 1);
    const bool revoiced = last != before.rend() && std::any_of (attacks.begin(), attacks.end(), [&] (const Attack& attack)
    {
        if (attack.pitches.size() < 4 || std::abs (attack.start - middle * sliceTicks) > tolerance)
            return false;
        return std::any_of (last->pitches.begin() + 1, last->pitches.end(), [&attack] (int pitch)
                            { return std::find (attack.pitches.begin(), attack.pitches.end(), pitch) == attack.pitches.end(); });
    });
    if (! revoiced)
        return false;
    auto first = spanChord (start, middle);
    auto second = spanChord (middle, end);
    if (first.isRest() || second.isRest())
        return false;
    first.duration = second.duration = length / 2 * 0.5f;
    appendWithTieRule (std::move (first), start, result);
    appendWithTieRule (std::move (second), middle, result);
    return true;
}

bool SegmentationRun::bassBeatKeepsItsChord (int start, int end, std::vector<Chord>& result)
{
    // A polka or march in 2/4 plays its bass alone on the first beat and the
    // chord on the second; where the chord changes every beat (G C | G D),
    // the G under a melody on G and D is the G chord, although the C struck
    // after it holds the G and would make one C six-four of the bar. The
    // bass keeps its beat where its own chord explains what sounds over it
    // better than the chord struck after it; a six-four the melody sits in
    // stays one chord.
    const int length = end - start;
    if (length != barEighths || length % 2 != 0 || params.tsNum != 2 || beatEighths <= 0
        || length / 2 % beatEighths != 0)
        return false;
    const int middle = start + length / 2;
    const int bassNote = slices[(size_t) start].lowest;
    const int bass = bassStrokeOf (start / barEighths, start, middle, end);
    if (bass < 0 || bassNote % 12 != bass)
        return false;
    // The chord is struck on the second beat itself, above the bass.
    const auto attacks = attacksIn (middle, middle + 1);
    if (std::none_of (attacks.begin(), attacks.end(), [&] (const Attack& attack)
                      { return attack.pitches.size() >= 3 && std::abs (attack.start - middle * sliceTicks) <= tolerance; }))
        return false;
    auto second = spanChord (middle, end);
    if (second.isRest() || MusicTheory::noteIndex (second.root) == bass)
        return false;
    // The bass's chord: the one its beat's notes make, else the key's on it.
    auto first = spanChord (start, middle);
    if (first.isRest() || MusicTheory::noteIndex (first.root) != bass)
        first = keyChordHolding ({ bass }, bassNote, start);
    if (first.isRest() || MusicTheory::noteIndex (first.root) != bass
        || fitOf (start, middle, first) <= fitOf (start, middle, second))
        return false;
    first.duration = second.duration = length / 2 * 0.5f;
    appendWithTieRule (std::move (first), start, result);
    appendWithTieRule (std::move (second), middle, result);
    return true;
}

int modeTensionsOf (const Chord& chord)
{
    // The ninth and thirteenth a seventh chord's mode gives it (dorian,
    // mixolydian, lydian or ionian), and the minor chord's eleventh.
    if (chord.isRest() || chord.root.isEmpty())
        return 0;
    int intervals = 0;
    if (chordQualityOf (chord) == ChordQuality::minorSeventh)
        intervals = (1 << 2) | (1 << 5) | (1 << 9);
    else if (chordQualityOf (chord) == ChordQuality::dominantSeventh || chordQualityOf (chord) == ChordQuality::majorSeventh)
        intervals = (1 << 2) | (1 << 9);
    const int root = MusicTheory::noteIndex (chord.root);
    return ((intervals << root) | (intervals >> (12 - root))) & 0xFFF;
}

bool SegmentationRun::compingGoesOn (int start, int end, std::vector<Chord>& result)
{
    // The harmony changes where the comping changes: a bar whose chords
    // strike the tones of the bar before again, or only tones and tensions
    // of its chord, over a bass on a tone of that chord, goes on with it (a
    // walking bass's downbeat on the fifth under the same voicing is no new
    // root). The bar before was one chord.
    if (result.empty() || result.back().isRest() || start < barEighths || end - start != barEighths
        || std::lround (result.back().duration * 2.0f) != barEighths)
        return false;
    const int bar = start / barEighths;
    int comping = compingOf (bar);
    const int bass = slices[(size_t) start].lowest;
    const auto& previous = result.back();
    if (comping == 0 || bass < 0)
        return false;
    // A new bass under the same voicing that is no tone of its chord (F
    // A♭ C E♭ G over B♭) makes another chord of it (B♭13sus).
    int tones = toneMaskOf (previous) | extensionMaskOf (previous);
    // Fourths struck over a tone of the chord colour it with the tones of
    // its mode: a vamp voiced in fourths (F B♭ E♭ A♭ C over E♭m7, its
    // bass on the root or the fifth) is the same harmony whatever its
    // ninth, eleventh or thirteenth, and the walking bass struck with it
    // passes or states the chord.
    if (comping != compingOf (bar - 1) && (comping & ~tones) != 0 && fourthsStruck (attacksIn (start, end)))
    {
        tones |= modeTensionsOf (previous);
        comping = compingOf (bar, true);
    }
    if (((toneMaskOf (previous) >> (bass % 12)) & 1) == 0 || (comping != compingOf (bar - 1) && (comping & ~tones) != 0))
        return false;
    // A chord struck once, after the downbeat, is no comping of the bar:
    // where the bar's own notes make a harmony that explains them better
    // (voices exchanging D and B flat under E flat A struck on the last
    // beat, after D minor), the bar is heard in it.
    int chordAttacks = 0;
    bool onDownbeat = false;
    for (const auto& attack : attacksIn (start, end))
        if (attack.pitches.size() >= 3)
        {
            ++chordAttacks;
            onDownbeat = onDownbeat || std::abs (attack.start - start * sliceTicks) <= tolerance;
        }
    if (chordAttacks == 1 && ! onDownbeat)
    {
        const auto own = spanChord (start, end);
        if (! own.isRest() && own.root != previous.root && fitOf (start, end, own) > fitOf (start, end, previous) + 1.0e-9)
            return false;
    }
    auto chord = previous;
    chord.type = {};
    chord.numeral = {};
    finishChord (chord, bass);
    appendWithTieRule (std::move (chord), start, result);
    return true;
}


bool fourthsStruck (const std::vector<Attack>& attacks)
{
    // A voicing in fourths: three notes or more struck together, each a
    // perfect fourth above the one below (E A D, D G C F).
    for (const auto& attack : attacks)
        for (size_t i = 0; i + 2 < attack.pitches.size(); ++i)
            if (attack.pitches[i + 1] - attack.pitches[i] == 5 && attack.pitches[i + 2] - attack.pitches[i + 1] == 5)
                return true;
    return false;
}

std::vector<Attack> SegmentationRun::attacksIn (int a, int b) const
{
    // The notes struck from slice a to slice b (a thirty-second early still
    // counting), grouped by the moment they are struck.
    const double from = a * sliceTicks - tolerance, to = b * sliceTicks - tolerance;
    std::vector<const RunNote*> struck;
    for (const int index : notesNearBar (a / barEighths))
    {
        const auto& note = notes[(size_t) index];
        if (! note.ignored && note.start >= from && note.start < to)
            struck.push_back (&note);
    }
    std::sort (struck.begin(), struck.end(), [] (const RunNote* x, const RunNote* y) { return x->start < y->start; });
    std::vector<Attack> attacks;
    for (const auto* note : struck)
    {
        if (attacks.empty() || note->start - attacks.back().start > tolerance)
            attacks.push_back ({ note->start, 0, {} });
        attacks.back().tones |= 1 << note->pc;
        attacks.back().pitches.push_back (note->note);
    }
    for (auto& attack : attacks)
        std::sort (attack.pitches.begin(), attack.pitches.end());
    return attacks;
}

} // namespace sorvane::segmentation
