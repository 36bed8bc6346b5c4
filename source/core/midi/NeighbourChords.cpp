// Neighbour chords: the dominant struck for an eighth, a beat or half a bar
// between chords of its tonic (I–V4/2–I over a held tonic, I6–V6/5–I in
// block chords). The harmony changes there though the bass holds or the
// change falls off the beat, and the bar is cut around it.

#include "core/midi/SegmentationRun.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>

namespace sorvane::segmentation
{
namespace
{
    int bitOf (int pc) noexcept { return 1 << wrapPc (pc); }

    /** The tones of the dominant seventh (with its minor ninth) of `tonic`. */
    int dominantTonesOf (int tonic) noexcept
    {
        return bitOf (tonic + 7) | bitOf (tonic + 11) | bitOf (tonic + 2) | bitOf (tonic + 5) | bitOf (tonic + 8);
    }

    int bitCount (int mask) noexcept
    {
        int count = 0;
        for (; mask != 0; mask &= mask - 1)
            ++count;
        return count;
    }
} // namespace

void SegmentationRun::markNeighbourChords()
{
    // A musician hears the dominant between two chords of its tonic as a
    // chord of its own, however short: over a held or repeated tonic, the
    // tones struck above it are the dominant's (its leading tone with its
    // seventh or fifth: G E C# over a held D is A7); where the bass moves
    // with them, every tone sounding is the dominant seventh's, its leading
    // tone and seventh among them (E C Bb between two F chords is C7). The
    // tonic returns right after it, with its third and without the leading
    // tone, or the dominant goes on over the held tonic. Decoration
    // (passing and neighbour notes, appoggiaturas and suspensions) does not
    // count; what is held over from before is no tone of it.
    neighbourChords.clear();
    if (sliceCount() == 0 || params.minNoteEighths > 1 || coverageThreshold <= 0.0)
        return;

    // A tone struck again as it ends and falling by step right after is
    // held over, a suspension struck again (C# C# B in the tune over the
    // dominant). The notes by pitch, and by start, find both at once.
    std::vector<size_t> byPitch (notes.size()), byStart (notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        byPitch[i] = byStart[i] = i;
    std::sort (byPitch.begin(), byPitch.end(), [this] (size_t x, size_t y)
               { return notes[x].note != notes[y].note ? notes[x].note < notes[y].note : notes[x].start < notes[y].start; });
    std::sort (byStart.begin(), byStart.end(), [this] (size_t x, size_t y) { return notes[x].start < notes[y].start; });
    std::vector<char> restruck (notes.size(), 0);
    for (size_t k = 1; k < byPitch.size(); ++k)
    {
        const auto& before = notes[byPitch[k - 1]];
        const auto& note = notes[byPitch[k]];
        if (before.ignored || note.ignored || before.note != note.note || std::abs (before.end - note.start) > tolerance)
            continue;
        auto next = std::lower_bound (byStart.begin(), byStart.end(), note.end - tolerance,
                                      [this] (size_t x, double at) { return notes[x].start < at; });
        for (; next != byStart.end() && notes[*next].start <= note.end + tolerance; ++next)
            if (const int step = note.note - notes[*next].note; (step == 1 || step == 2) && ! notes[*next].ignored)
                restruck[byPitch[k]] = 1;
    }

    // Per slice: the pitch classes struck in it, decoration aside, and with it.
    std::vector<int> struck ((size_t) sliceCount(), 0), struckAll ((size_t) sliceCount(), 0);
    for (const auto& note : notes)
        if (! note.ignored && note.lastSlice >= 0 && note.firstSlice < sliceCount()
            && note.start + tolerance >= note.firstSlice * sliceTicks)
        {
            struckAll[(size_t) note.firstSlice] |= 1 << note.pc;
            if (! note.resolves && note.stepNeighbours == 0 && restruck[(size_t) (&note - notes.data())] == 0)
                struck[(size_t) note.firstSlice] |= 1 << note.pc;
        }
    const auto heard = [this] (int c) { return heardIn (c, c + 1, -1); };
    const auto bassOf = [this] (int c) { return c >= 0 && c < sliceCount() && slices[(size_t) c].lowest >= 0 ? slices[(size_t) c].lowest % 12 : -1; };
    // The bass held or struck again, or a pedal struck on the beat under a broken chord.
    const auto overBass = [&] (int c, int pc) { return bassOf (c) == pc || (c >= 0 && c < sliceCount() && slices[(size_t) c].pedal == pc); };

    // The tones sounding in slice c, its decoration aside.
    const auto plain = [this] (int c)
    {
        int tones = 0;
        const auto& slice = slices[(size_t) c];
        for (size_t k = 0; k < slice.pcs.size(); ++k)
            if ((k >= slice.heard.size() || slice.heard[k] > 0.0f) && (k >= slice.embellishing.size() || slice.embellishing[k] == 0))
                tones |= 1 << slice.pcs[k];
        return tones;
    };
    // Whether slice c belongs to a dominant of `tonic`; `tones` gathers its tones.
    const auto dominantSlice = [&] (int c, int tonic, bool heldBass, int& tones)
    {
        const int bass = bassOf (c);
        const int dominant = dominantTonesOf (tonic);
        if (bass < 0)
            return false;
        if (heldBass)
        {
            if (! overBass (c, tonic))
                return false;
            // Struck above the bass; where nothing is, what it holds on.
            const int above = struck[(size_t) c] & ~bitOf (tonic);
            const int held = heard (c) & ~bitOf (tonic);
            if ((above == 0 && tones == 0) || ((above != 0 ? above : held) & ~dominant) != 0)
                return false;
            // It starts with a tone foreign to the tonic's triad (the fifth alone
            // is the tonic's).
            if (tones == 0 && (above & ~(bitOf (tonic + 7) | bitOf (tonic + 3) | bitOf (tonic + 4))) == 0)
                return false;
            tones |= above;
            return true;
        }
        const int all = heard (c), own = plain (c);
        if ((bitOf (bass) & dominant) == 0 || bitCount (all) < 3 || (own & ~dominant) != 0)
            return false;
        tones |= all & dominant;
        return true;
    };
    // The tonic back right after it: over the bass given (-1: any of the
    // tonic triad's), with its third, without the leading tone, nothing
    // foreign to the tonic triad struck.
    const auto tonicReturns = [&] (int c, int tonic, int bass)
    {
        if (c >= sliceCount())
            return false;
        // Its own tones, not the decoration around them (a turn through
        // the leading tone); a suspension stands for its resolution.
        const int tones = plain (c);
        const int triad = bitOf (tonic) | bitOf (tonic + 3) | bitOf (tonic + 4) | bitOf (tonic + 7);
        const bool third = ((tones | slices[(size_t) c].announced) & (bitOf (tonic + 3) | bitOf (tonic + 4))) != 0;
        const bool onBass = bass >= 0 ? overBass (c, bass) : bassOf (c) >= 0 && (bitOf (bassOf (c)) & triad) != 0;
        return onBass && third && (tones & bitOf (tonic - 1)) == 0 && (tones & bitOf (tonic)) != 0
            && (struck[(size_t) c] & ~triad) == 0;
    };

    // ... or the dominant goes on past the bar line, over the held tonic or
    // its own root: struck early over the tonic, it is the harmony from there.
    const auto dominantArrives = [&] (int c, int tonic)
    {
        return c < sliceCount() && (bassOf (c) == wrapPc (tonic + 7) || overBass (c, tonic))
            && (plain (c) & ~dominantTonesOf (tonic) & ~bitOf (tonic)) == 0 && (plain (c) & bitOf (tonic - 1)) != 0;
    };

    const int longest = std::max (1, barEighths / 2);
    for (int bar = 0; bar < barCount; ++bar)
    {
        const int barStart = bar * barEighths;
        const int barEnd = std::min (barStart + barEighths, sliceCount());
        for (int s = barStart; s < barEnd;)
        {
            int found = 0;
            for (const bool heldBass : { true, false })
            {
                if (s == 0)
                    break;
                const int tonic = heldBass ? bassOf (s) : keyInForce (s).tonic;
                if (tonic < 0)
                    continue;
                // Before it, the same bass (held or struck again), or the tonic without its leading tone.
                const int before = heard (s - 1);
                if (heldBass ? ! overBass (s - 1, tonic) : ((before & bitOf (tonic)) == 0 || (before & bitOf (tonic - 1)) != 0))
                    continue;
                int tones = 0, e = s;
                while (e < barEnd && e - s <= longest && dominantSlice (e, tonic, heldBass, tones))
                    ++e;
                const bool leading = (tones & bitOf (tonic - 1)) != 0;
                const bool seventhOrFifth = heldBass ? (tones & (bitOf (tonic + 2) | bitOf (tonic + 5))) != 0
                                                     : (tones & bitOf (tonic + 5)) != 0;
                if (e == s || e - s > longest || ! leading || ! seventhOrFifth
                    || ! (tonicReturns (e, tonic, heldBass ? tonic : -1) || (heldBass && dominantArrives (e, tonic))))
                    continue;

                // Two tones alone are completed by the dominant's tones its
                // decoration sounds (D and G sharp over A, with B an
                // anticipation in the tune, are the leading tone's triad).
                int named = tones;
                if (bitCount (tones & ~bitOf (tonic)) == 2)
                    for (int c = s; c < e; ++c)
                        named |= struckAll[(size_t) c] & dominantTonesOf (tonic) & ~bitOf (tonic);
                // Named by the tones that sound: the dominant where its root
                // does; a diminished seventh or a bare tritone (A and E flat
                // over B flat) by the leading tone; the leading tone's triad
                // over the held tonic, or a third of the dominant without its
                // seventh, as the dominant without its root only where that
                // root is heard, near it in the bass or as the dominant goes
                // on: no named tone is one never heard.
                const auto has = [named, tonic] (int interval) { return (named & bitOf (tonic + interval)) != 0; };
                const bool rootless = ! has (5) || (heldBass && has (2) && ! has (8));
                const bool rootHeard = rootHeardNear (wrapPc (tonic + 7), s, e)
                                    || (heldBass && dominantArrives (e, tonic) && (plain (e) & bitOf (tonic + 7)) != 0);
                const bool dominantRoot = has (7) || (rootless && rootHeard);
                const int root = wrapPc (dominantRoot ? tonic + 7 : tonic - 1);
                const char* quality = dominantRoot ? (has (5) ? "7" : "maj") : (has (2) && has (8) ? "dim7" : "dim");
                auto chord = MusicTheory::respellForKey (Chord (MusicTheory::notes()[root], quality, {}, {}), params.key);
                chord.display = MusicTheory::formatChord (chord.root, chord.quality, {});
                const int bass = slices[(size_t) s].lowest;
                chord.pitchClasses.push_back (bass % 12);
                for (int pc = 0; pc < 12; ++pc)
                    if (((named >> pc) & 1) != 0 && pc != bass % 12)
                        chord.pitchClasses.push_back (pc);
                finishChord (chord, bass);
                neighbourChords.push_back ({ s, e, std::move (chord) });
                found = e - s;
                break;
            }
            s += std::max (1, found);
        }
    }

    // The dominant triad struck whole over its root between its own
    // diminished seventh (its third, fifth, seventh and minor ninth) is a
    // harmony however short: B D F A flat, G B D struck for an eighth, B D
    // F A flat again is vii°4/2 – V – vii°7, not one diminished seventh.
    const auto dimTonesMostly = [this] (int c, int root)
    {
        const int dim = bitOf (root + 4) | bitOf (root + 7) | bitOf (root + 10) | bitOf (root + 1);
        const int tones = heardIn (c, c + 1, -1);
        return bitCount (tones & dim) >= 2 && bitCount (tones & ~dim) <= 1 && (tones & (bitOf (root + 1) | bitOf (root + 10))) != 0;
    };
    const size_t found = neighbourChords.size();
    for (int c = 1; c + 1 < sliceCount(); ++c)
    {
        const int bass = slices[(size_t) c].lowest;
        const int triad = bass < 0 ? 0 : bitOf (bass) | bitOf (bass + 4) | bitOf (bass + 7);
        if (bass < 0 || heard (c) != triad || (struckAll[(size_t) c] & triad) != triad
            || ! dimTonesMostly (c - 1, bass % 12) || ! dimTonesMostly (c + 1, bass % 12)
            || std::any_of (neighbourChords.begin(), neighbourChords.end(),
                            [c] (const NeighbourChord& n) { return n.start < c + 2 && n.end > c - 1; }))
            continue;
        auto chord = MusicTheory::respellForKey (Chord (MusicTheory::notes()[bass % 12], "maj", {}, {}), params.key);
        chord.display = MusicTheory::formatChord (chord.root, chord.quality, {});
        chord.pitchClasses = { bass % 12, wrapPc (bass + 4), wrapPc (bass + 7) };
        finishChord (chord, bass);
        neighbourChords.push_back ({ c, c + 1, std::move (chord) });
    }
    if (neighbourChords.size() > found)
        std::sort (neighbourChords.begin(), neighbourChords.end(),
                   [] (const NeighbourChord& x, const NeighbourChord& y) { return x.start < y.start; });
}

std::vector<SegmentationRun::NeighbourChord>::const_iterator SegmentationRun::firstNeighbourEndingAfter (int a) const
{
    // In order and apart, they end in order too.
    return std::partition_point (neighbourChords.begin(), neighbourChords.end(), [a] (const NeighbourChord& n) { return n.end <= a; });
}

const SegmentationRun::NeighbourChord* SegmentationRun::neighbourChordAt (int a, int b) const
{
    const auto found = firstNeighbourEndingAfter (a);
    return found != neighbourChords.end() && found->start == a && found->end == b ? &*found : nullptr;
}

bool SegmentationRun::neighbourChordsIn (int a, int b) const
{
    const auto found = firstNeighbourEndingAfter (a);
    return found != neighbourChords.end() && found->start < b;
}

bool SegmentationRun::cutsNoNeighbourChord (int a, int b) const
{
    // A segment holds a neighbour chord whole and alone, or none of it.
    const auto found = firstNeighbourEndingAfter (a);
    return found == neighbourChords.end() || found->start >= b || (found->start == a && found->end == b);
}

} // namespace sorvane::segmentation
