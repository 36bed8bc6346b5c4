// The chord of a candidate segment of automatic mode: pooled slices, late
// bass notes and brief pitch classes left out by precision, the key-relative
// fallback when no sounding root is found, and the check that the slices
// inside the segment agree with the root.

#include "core/midi/SegmentationRun.h"
#include "core/midi/ChordQuality.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

namespace sorvane::segmentation
{
namespace
{
    bool contains (const std::vector<int>& pcs, int pc)
    {
        return std::find (pcs.begin(), pcs.end(), pc) != pcs.end();
    }

    int maskOf (const std::vector<int>& pcs)
    {
        int mask = 0;
        for (const int pc : pcs)
            mask |= 1 << pc;
        return mask;
    }

    /** Whether every tone of the chord on `root` sounds (has weight), a
        perfect fifth aside. */
    bool allButFifthSound (const std::array<double, 12>& weight, int root, const std::vector<int>& intervals)
    {
        for (const int interval : intervals)
            if (interval != 7 && weight[(size_t) wrapPc (root + interval)] <= 0.0)
                return false;
        return true;
    }

    bool nearlyEqual (double x, double y)
    {
        const double difference = std::abs (x - y);
        return difference <= DBL_MIN || difference <= DBL_EPSILON * std::max (std::abs (x), std::abs (y));
    }

    // A chord of the key that the fallback may choose: root above the tonic,
    // quality, and a priority among rows that fit the bass equally well
    // (smaller wins).
    struct Candidate
    {
        int semitones;
        const char* quality;
        int priority;
        std::vector<int> intervals;
    };

    std::vector<Candidate> withIntervals (std::vector<Candidate> rows)
    {
        for (auto& row : rows)
            row.intervals = MusicTheory::intervalsFor (row.quality, {});
        return rows;
    }

    const std::vector<Candidate>& majorCands()
    {
        static const auto rows = withIntervals ({
            { 0, "maj", 1, {} },  { 0, "maj7", 1, {} }, { 0, "7", 3, {} },
            { 2, "min", 1, {} },  { 2, "min7", 1, {} }, { 2, "7", 4, {} },
            { 3, "maj", 2, {} },  { 3, "maj7", 2, {} },
            { 4, "min", 1, {} },  { 4, "min7", 1, {} }, { 4, "7", 4, {} },
            { 5, "maj", 1, {} },  { 5, "maj7", 1, {} }, { 5, "min", 2, {} },
            { 7, "maj", 1, {} },  { 7, "7", 1, {} },    { 7, "min", 2, {} },
            { 8, "maj", 2, {} },  { 8, "maj7", 2, {} },
            { 9, "min", 1, {} },  { 9, "min7", 1, {} }, { 9, "7", 4, {} },
            { 10, "maj", 3, {} }, { 10, "7", 3, {} },
            { 11, "dim", 1, {} }, { 11, "m7b5", 1, {} }, { 11, "7", 4, {} },
        });
        return rows;
    }

    const std::vector<Candidate>& minorCands()
    {
        static const auto rows = withIntervals ({
            { 0, "min", 1, {} },  { 0, "min7", 1, {} }, { 0, "maj", 2, {} },
            { 2, "dim", 1, {} },  { 2, "m7b5", 1, {} }, { 2, "min", 2, {} },
            { 3, "maj", 1, {} },  { 3, "maj7", 1, {} },
            { 5, "min", 1, {} },  { 5, "min7", 1, {} }, { 5, "maj", 2, {} },
            { 7, "min", 1, {} },  { 7, "min7", 1, {} }, { 7, "maj", 1, {} }, { 7, "7", 1, {} },
            { 8, "maj", 1, {} },  { 8, "maj7", 1, {} },
            { 10, "maj", 1, {} }, { 10, "7", 1, {} },
            { 11, "dim", 2, {} }, { 11, "dim7", 2, {} },
            // Dominant sevenths on other degrees, as a last resort.
            { 2, "7", 4, {} },    { 3, "7", 4, {} },    { 5, "7", 4, {} }, { 8, "7", 4, {} }, { 10, "7", 4, {} },
        });
        return rows;
    }

    // How well the bass suits a chord: root 4, third 3, fifth 2, a later tone 1, no tone 0.
    int bassScore (const std::vector<int>& tones, int bass)
    {
        if (bass < 0)
            return 1;
        for (size_t i = 0; i < tones.size(); ++i)
            if (tones[i] == bass)
                return i < 3 ? 4 - (int) i : 1;
        return 0;
    }
} // namespace

Chord SegmentationRun::keyFallbackChord (const std::vector<int>& pcs, int lowest, int at) const
{
    if (pcs.size() < 2)
        return {};
    return keyChordHolding (pcs, lowest, at);
}

Chord SegmentationRun::keyChordHolding (const std::vector<int>& pcs, int lowest, int at) const
{
    if (pcs.empty())
        return {};

    const auto key = keyInForce (at);
    const int tonic = key.tonic;
    const auto& table = key.major ? majorCands() : minorCands();
    const int bass = lowest >= 0 ? lowest % 12 : -1;

    const Candidate* best = nullptr;
    int bestRoot = 0, bestScore = -1, bestPriority = 999;
    std::vector<int> tones;
    for (const auto& row : table)
    {
        const int root = wrapPc (tonic + row.semitones);
        tones.clear();
        for (const int interval : row.intervals)
            tones.push_back (wrapPc (root + interval));
        if (! std::all_of (pcs.begin(), pcs.end(), [&] (int pc) { return contains (tones, pc); }))
            continue;

        const int score = bassScore (tones, bass);
        if (score > bestScore || (score == bestScore && row.priority < bestPriority))
        {
            best = &row;
            bestRoot = root;
            bestScore = score;
            bestPriority = row.priority;
        }
    }

    if (best == nullptr)
        return {};

    auto chord = MusicTheory::respellForKey (Chord (MusicTheory::notes()[bestRoot], best->quality, {}, {}), params.key);
    if (lowest >= 0)
        chord.inversion = inversionForBass (bestRoot, best->intervals, bass);
    chord.display = MusicTheory::formatChord (chord.root, chord.quality, {});
    return chord;
}

Chord SegmentationRun::primaryTriadHolding (const std::vector<int>& pcs, int lowest, int at) const
{
    // A bare third, sixth or fifth is heard as part of a triad the ear
    // completes, and the primary triads (I, V, IV) of the key in force come
    // first: E G in C major is the tonic over its third, D F in F major the
    // subdominant.
    const auto key = keyInForce (at);
    const int tonic = key.tonic;
    const bool major = key.major;
    const std::pair<int, const char*> primaries[] = { { 0, major ? "maj" : "min" }, { 7, "maj" }, { 5, major ? "maj" : "min" } };
    for (const auto& [degree, quality] : primaries)
    {
        const int root = wrapPc (tonic + degree);
        int tones = 0;
        for (const int interval : MusicTheory::intervalsFor (quality, {}))
            tones |= 1 << wrapPc (root + interval);
        if ((maskOf (pcs) & ~tones) != 0)
            continue;
        auto chord = MusicTheory::respellForKey (Chord (MusicTheory::notes()[root], quality, {}, {}), params.key);
        chord.id = juce::Uuid();
        finishChord (chord, lowest);
        return chord;
    }
    return {};
}

Chord SegmentationRun::lineChord (int a, int b, bool& explainsAll, int goal) const
{
    explainsAll = false;
    std::array<double, 12> weight {};
    double total = 0.0;
    int first = -1, lowest = -1;
    for (int c = a; c < b && c < sliceCount(); ++c)
    {
        const auto& s = slices[(size_t) c];
        for (size_t k = 0; k < s.pcs.size(); ++k)
        {
            const double w = k < s.heard.size() ? (double) s.heard[k] : 1.0;
            weight[(size_t) s.pcs[k]] += w;
            total += w;
            if (first < 0 && w > 0.0)
                first = s.pcs[k];
        }
        if (s.lowest >= 0 && (lowest < 0 || s.lowest < lowest))
            lowest = s.lowest;
    }
    if (first < 0 || total <= 0.0)
        return {};

    // Only a line that stays in the key in force speaks for one of its
    // triads: a tone foreign to it that the line leaps to or from (F Ab C in
    // D major) points to another key. One that passes by semitone between
    // its neighbours (A A# B) is chromatic colour, and is left out.
    const auto key = keyInForce (a);
    const int tonic = key.tonic;
    const bool major = key.major;
    const int scale = major ? 0xAB5 : 0xFAD; // major; minor with both sixths and sevenths
    std::vector<int> line;
    for (int c = a; c < b && c < sliceCount(); ++c)
        for (const int pc : slices[(size_t) c].pcs)
            if (line.empty() || line.back() != pc)
                line.push_back (pc);
    for (size_t i = 0; i < line.size(); ++i)
    {
        const int pc = line[i];
        if (((scale >> wrapPc (pc - tonic)) & 1) != 0)
            continue;
        const bool passing = i > 0 && i + 1 < line.size() && (wrapPc (pc - line[i - 1]) == 1 || wrapPc (line[i - 1] - pc) == 1)
                          && wrapPc (line[i + 1] - line[i - 1]) == 2 * wrapPc (pc - line[i - 1]) % 12;
        // A run into its goal names the goal's harmony, whatever key it
        // leaves: there the foreign tone only counts against it.
        if (! passing && goal >= 0)
            continue;
        if (! passing)
            return {};
        total -= weight[(size_t) pc];
        weight[(size_t) pc] = 0.0;
    }
    if (total <= 1.0e-9)
        return {};
    const auto& table = major ? majorCands() : minorCands();
    const Candidate* best = nullptr;
    int bestRoot = -1;
    double bestScore = 0.0, bestOut = 0.0;
    for (const auto& row : table)
    {
        // Triads only: a line's passing sevenths do not make seventh chords.
        if (row.intervals.size() != 3)
            continue;
        const int root = wrapPc (tonic + row.semitones);
        if (goal >= 0 ? root != goal : weight[(size_t) root] <= 0.0)
            continue;
        int tones = 0;
        for (const int interval : row.intervals)
            tones |= 1 << wrapPc (root + interval);
        double in = 0.0;
        for (int pc = 0; pc < 12; ++pc)
            if (((tones >> pc) & 1) != 0)
                in += weight[(size_t) pc];
        // Chord tones fill at least half the line, the rest passing between them.
        const double score = 2.0 * in - total;
        if (score < -1.0e-9)
            continue;
        const bool better = best == nullptr || score > bestScore + 1.0e-9
                         || (nearlyEqual (score, bestScore)
                             && ((root == first && bestRoot != first)
                                 || ((root == first) == (bestRoot == first) && row.priority < best->priority)));
        if (better)
        {
            best = &row;
            bestRoot = root;
            bestScore = score;
            bestOut = total - in;
        }
    }
    if (best == nullptr)
        return {};

    explainsAll = bestOut <= 1.0e-9;
    auto chord = MusicTheory::respellForKey (Chord (MusicTheory::notes()[bestRoot], best->quality, {}, {}), params.key);
    if (lowest >= 0)
        chord.inversion = inversionForBass (bestRoot, best->intervals, lowest % 12);
    chord.display = MusicTheory::formatChord (chord.root, chord.quality, {});
    return chord;
}

bool SegmentationRun::rootConsistent (int a, int b, const std::vector<int>& usedPcs, const juce::String& root,
                                      int chordTones)
{
    if (root.isEmpty())
        return true;

    const std::int64_t minEighths = params.minNoteEighths;
    if (minEighths > 1)
    {
        // Too short to hold two chords anyway.
        const int spanLength = b - a;
        if (spanLength <= minEighths)
            return true;
        if (spanLength == barEighths && barEighths < 2 * minEighths)
            return true;
    }

    const int rootPc = MusicTheory::noteIndex (root);
    const int usedMask = maskOf (usedPcs);
    int counted = 0, mismatches = 0;
    std::vector<int> sub;
    // A pedal point under a harmony that leaves it out is not heard as part of it.
    const int spanPedal = pedalUnder (a, b);
    const int pedal = chordTones != 0 && spanPedal >= 0 && ((chordTones >> spanPedal) & 1) == 0 ? spanPedal : -1;
    const int dominantSeventhTones = (1 << rootPc) | (1 << wrapPc (rootPc + 4)) | (1 << wrapPc (rootPc + 7))
                                   | (1 << wrapPc (rootPc + 10));
    for (int c = a; c < b && c < sliceCount(); ++c)
    {
        const auto& s = slices[(size_t) c];
        sub.clear();
        // A grace note struck just before the slice and ended at its start
        // is counted in it, but it is not heard there.
        for (size_t k = 0; k < s.pcs.size(); ++k)
            if (((usedMask >> s.pcs[k]) & 1) != 0 && (k >= s.heard.size() || s.heard[k] > 0.0f) && s.pcs[k] != pedal)
                sub.push_back (s.pcs[k]);
        if (sub.size() < 3)
            continue;

        ++counted;
        if (chordTones != 0 && (maskOf (sub) & ~chordTones) == 0 && contains (sub, rootPc))
            continue;
        // The leading-tone triad is the dominant seventh without its root.
        if (chordTones == dominantSeventhTones && maskOf (sub) == (chordTones & ~(1 << rootPc)))
            continue;
        const int sliceBass = s.lowest >= 0 && contains (sub, s.lowest % 12) ? s.lowest % 12 : -1;
        const auto heard = detect (sub, sliceBass);
        // A diminished seventh may be named on any of its tones.
        const bool sameDim7 = chordQualityOf (heard) == ChordQuality::diminishedSeventh && ((toneMaskOf (heard) >> rootPc) & 1) != 0;
        if (heard.root.isNotEmpty() && MusicTheory::noteIndex (heard.root) != rootPc && ! sameDim7)
            ++mismatches;
    }

    // The notes of a beat (of two where beats pair: a half bar of 4/4; in
    // 2/4, as in 3/4, each beat) that make the three tones of a triad and
    // nothing else, as a broken chord or parallel thirds do, are that
    // triad's harmony: a span that joins them to a chord with a tone foreign
    // to it, or cuts through them into one, is two harmonies (C Eb C G
    // before A flat C F sharp is C minor, then the augmented sixth; D F# A
    // F#, then D F# B F# in 2/4 is I, then vi6). A diminished triad counts
    // where its three tones are struck there: G Bb, E G in thirds is E
    // diminished, not G minor; but A flat held over B D is a suspension.
    if (chordTones != 0)
    {
        const int beat = std::max (1, beatEighths);
        const int window = barEighths == 2 * beat ? beat : harmonicBeatSlices();
        const int firstWindow = a - (a % barEighths) % window;
        for (int w = firstWindow; w < b && w + window <= sliceCount(); w += window)
        {
            const int mask = heardIn (w, w + window, pedal);
            sub.clear();
            for (int pc = 0; pc < 12; ++pc)
                if (((mask >> pc) & 1) != 0)
                    sub.push_back (pc);
            if (sub.size() != 3 || (mask & ~chordTones) == 0)
                continue;
            const auto heard = detect (sub, -1);
            if ((chordQualityOf (heard) == ChordQuality::major || chordQualityOf (heard) == ChordQuality::minor || (chordQualityOf (heard) == ChordQuality::diminished && struckIn (w, w + window, mask)))
                && heard.extensions.isEmpty() && heard.root.isNotEmpty() && MusicTheory::noteIndex (heard.root) != rootPc)
            {
                ++counted;
                ++mismatches;
            }
        }
    }

    if (counted == 0)
        return true;
    if (params.precision == 0) // Broad: a minority of disagreeing slices is tolerated
        return mismatches < counted / 2 + 1;
    return mismatches < 1;
}

bool SegmentationRun::seventhHeard (int a, int b, int root, const std::vector<int>& intervals) const
{
    if (intervals.size() < 4)
        return true;
    const int seventh = wrapPc (root + intervals[3]), third = wrapPc (root + intervals[1]);
    for (int c = a; c < b && c < sliceCount(); ++c)
    {
        const auto& s = slices[(size_t) c];
        if (contains (s.pcs, seventh) && (contains (s.pcs, root) || contains (s.pcs, third)))
            return true;
    }
    return false;
}

int SegmentationRun::harmonicBeatSlices() const
{
    const int beat = std::max (1, beatEighths);
    return beat >= 3 || barEighths % (2 * beat) != 0 ? beat : 2 * beat;
}

int SegmentationRun::heardIn (int a, int b, int leftOut) const
{
    // Asked of every candidate span: each slice's pitch classes are gathered once.
    if (heardMasks.size() != slices.size())
    {
        heardMasks.assign (slices.size(), 0);
        for (size_t c = 0; c < slices.size(); ++c)
        {
            const auto& s = slices[c];
            for (size_t k = 0; k < s.pcs.size(); ++k)
                if (k >= s.heard.size() || s.heard[k] > 0.0f)
                    heardMasks[c] |= 1 << s.pcs[k];
        }
    }
    int mask = 0;
    for (int c = std::max (0, a); c < b && c < sliceCount(); ++c)
        mask |= heardMasks[(size_t) c];
    return leftOut >= 0 ? mask & ~(1 << leftOut) : mask;
}

bool SegmentationRun::struckIn (int a, int b, int tones) const
{
    // Every one of the tones struck anew in the slices a..b-1: a tone held
    // over from before may be a suspension, no tone of what is struck.
    int struck = 0;
    const double from = a * sliceTicks - tolerance, to = b * sliceTicks - tolerance;
    for (const int bar : { a / barEighths, (b - 1) / barEighths })
        for (const int index : notesNearBar (bar))
            if (const auto& note = notes[(size_t) index]; ! note.ignored && note.start >= from && note.start < to)
                struck |= 1 << note.pc;
    return (struck & tones) == tones;
}

bool SegmentationRun::tonesSoundTogether (int a, int b, int tones) const
{
    for (int c = a; c < b && c < sliceCount(); ++c)
        if ((maskOf (slices[(size_t) c].pcs) & tones) == tones)
            return true;
    // ... or broken through a beat with nothing else.
    const int window = harmonicBeatSlices();
    for (int w = a - (a % barEighths) % window; w + window <= b && w + window <= sliceCount(); w += window)
        if (w >= a && heardIn (w, w + window, -1) == tones)
            return true;
    return false;
}

int SegmentationRun::pedalUnder (int a, int b) const
{
    // The pedal point under the whole span, if one is; a harmony above it
    // lasts a beat at least.
    if (b - a < beatEighths || a < 0 || b > sliceCount())
        return -1;
    const int pedal = slices[(size_t) a].pedal;
    for (int c = a + 1; c < b; ++c)
        if (slices[(size_t) c].pedal != pedal)
            return -1;
    return pedal;
}

void SegmentationRun::poolSlices (int a, int b, std::vector<int>& pcs, int& lowest, bool& anyTwoPcs) const
{
    pcs.clear();
    lowest = -1;
    anyTwoPcs = false;
    int seen = 0;
    for (int c = a; c < b && c < sliceCount(); ++c)
    {
        const auto& s = slices[(size_t) c];
        for (const int pc : s.pcs)
        {
            if (((seen >> pc) & 1) == 0)
                pcs.push_back (pc);
            seen |= 1 << pc;
        }
        if (s.lowest >= 0 && (lowest < 0 || s.lowest < lowest))
            lowest = s.lowest;
        anyTwoPcs = anyTwoPcs || s.pcs.size() >= 2;
    }
}

const std::vector<int>& SegmentationRun::notesNearBar (int bar) const
{
    static const std::vector<int> none;
    return bar >= 0 && bar < (int) barNotes.size() ? barNotes[(size_t) bar] : none;
}

void SegmentationRun::dropLateBass (int a, int b, std::vector<int>& pcs, int& lowest) const
{
    const double spanStart = a * sliceTicks, spanEnd = b * sliceTicks;
    const double spanLength = std::max (1.0, spanEnd - spanStart);

    int lowestKept = -1, keptMask = 0;
    for (const int index : notesNearBar (a / barEighths))
    {
        const auto& note = notes[(size_t) index];
        const bool inSpan = ! note.ignored && note.firstSlice < b && note.end > spanStart + tolerance;
        if (! inSpan)
            continue;

        // A note struck in the last slice and ringing on belongs to the next chord.
        const double overlap = std::min (spanEnd, note.end) - std::max (spanStart, note.start);
        const bool late = note.firstSlice == b - 1 && note.end > spanEnd
                       && overlap > 0.0 && overlap < coverageThreshold * spanLength;
        if (late)
            continue;

        keptMask |= 1 << note.pc;
        lowestKept = lowestKept < 0 ? note.note : std::min (lowestKept, note.note);
    }

    if (lowestKept <= lowest)
        return;

    std::vector<int> narrowed;
    for (const int pc : pcs)
        if ((keptMask >> pc) & 1)
            narrowed.push_back (pc);
    if (narrowed.size() >= 2)
        pcs = std::move (narrowed);
    lowest = lowestKept;
}

void SegmentationRun::dropAnticipations (int a, int b, std::vector<int>& pcs, int lowest) const
{
    // A tone struck on the last slice before the bar line and held over it
    // longer than it sounded before anticipates the next bar's harmony: F
    // struck on the last eighth of an A flat bar and tied into the F chord
    // of the next leaves the bar A flat, not F minor. The bass keeps its
    // own rule.
    if (b % barEighths != 0 || b - a < 2 || pcs.size() < 3)
        return;
    const double spanStart = a * sliceTicks, spanEnd = b * sliceTicks;
    int early = 0, late = 0;
    for (const int index : notesNearBar (a / barEighths))
    {
        const auto& note = notes[(size_t) index];
        if (note.ignored || note.lastSlice < 0 || note.end <= spanStart + tolerance || note.start >= spanEnd - tolerance)
            continue;
        const bool anticipates = note.firstSlice == b - 1 && note.start > spanStart + tolerance && note.note != lowest
                              && note.end - spanEnd > spanEnd - note.start + tolerance;
        (anticipates ? late : early) |= 1 << note.pc;
    }
    late &= ~early;
    if (late == 0)
        return;
    std::vector<int> kept;
    for (const int pc : pcs)
        if (((late >> pc) & 1) == 0)
            kept.push_back (pc);
    if (kept.size() >= 2)
        pcs = std::move (kept);
}

void SegmentationRun::dropBriefPitchClasses (int a, int b, std::vector<int>& pcs, int lowest)
{
    const double spanStart = a * sliceTicks, spanEnd = b * sliceTicks;
    const double spanLength = std::max (1.0, spanEnd - spanStart);
    const int pcsMask = maskOf (pcs);

    std::array<double, 12> weight {};
    for (const int index : notesNearBar (a / barEighths))
    {
        const auto& note = notes[(size_t) index];
        if (((pcsMask >> note.pc) & 1) == 0)
            continue;
        const double overlap = std::min (spanEnd, note.end) - std::max (spanStart, note.start);
        if (overlap > 0.0)
            weight[(size_t) note.pc] += overlap;
    }

    const int bass = lowest >= 0 ? lowest % 12 : -1;
    std::vector<int> keep, remaining;
    for (const int pc : pcs)
    {
        if (pc == bass || weight[(size_t) pc] / spanLength >= coverageThreshold)
            keep.push_back (pc);
        else
            remaining.push_back (pc);
    }

    // Too few left for a chord: take back the heaviest, a whole group of
    // equal weights at a time.
    const size_t target = std::min<size_t> (3, pcs.size());
    std::stable_sort (remaining.begin(), remaining.end(),
                      [&] (int x, int y) { return weight[(size_t) x] > weight[(size_t) y]; });
    for (size_t i = 0; keep.size() < target && i < remaining.size();)
    {
        const double groupWeight = weight[(size_t) remaining[i]];
        while (i < remaining.size() && nearlyEqual (weight[(size_t) remaining[i]], groupWeight))
            keep.push_back (remaining[i++]);
    }

    if (keep.size() >= pcs.size())
        return;

    // Leave the brief tones out only when that reveals another chord with a
    // fifth (diminished, perfect or augmented) above its root.
    const auto full = detect (pcs, bass);
    const auto reduced = detect (keep, bass);
    if (reduced.root.isEmpty())
        return;
    const int reducedRoot = MusicTheory::noteIndex (reduced.root);
    const bool otherRoot = full.root.isEmpty() || MusicTheory::noteIndex (full.root) != reducedRoot;
    const bool hasFifth = contains (keep, wrapPc (reducedRoot + 6)) || contains (keep, wrapPc (reducedRoot + 7))
                       || contains (keep, wrapPc (reducedRoot + 8));
    if (otherRoot && hasFifth)
        pcs = std::move (keep);
}

std::optional<std::pair<int, const char*>> SegmentationRun::keepWeightedChordTones (int a, int b, std::vector<int>& pcs,
                                                                                    int lowest)
{
    const int bass = lowest >= 0 ? lowest % 12 : -1;
    const auto full = detect (pcs, bass);

    // How long each pitch class sounds in the span, resolving dissonances
    // aside; the bass, which the ear takes as the foundation, counts twice.
    const double spanStart = a * sliceTicks, spanEnd = b * sliceTicks;
    const int pcsMask = maskOf (pcs);
    std::array<double, 12> weight {};
    std::array<double, 12> passing {}; // of the weight, the time of passing and neighbour notes
    std::array<int, 12> passingBetween {}; // the pitch classes those notes move between
    for (const int index : notesNearBar (a / barEighths))
    {
        const auto& note = notes[(size_t) index];
        if (note.ignored || note.passing || ((pcsMask >> note.pc) & 1) == 0)
            continue;
        // A resolving note is harmony only before it clashes (a suspension's preparation).
        const double harmonyEnd = note.resolves ? note.resolvesFrom : note.end;
        const double overlap = std::min (spanEnd, harmonyEnd) - std::max (spanStart, note.start);
        if (overlap > 0.0)
        {
            weight[(size_t) note.pc] += overlap;
            if (note.stepNeighbours != 0)
            {
                passing[(size_t) note.pc] += overlap;
                passingBetween[(size_t) note.pc] |= note.stepNeighbours;
            }
        }
    }
    // A pedal point is the foundation only of a harmony built on it, one
    // tone among others of those that hold it, and no wrong note in those
    // above it that leave it out.
    const int pedal = bass >= 0 && pedalUnder (a, b) == bass ? bass : -1;
    const double pedalWeight = pedal >= 0 ? weight[(size_t) pedal] : 0.0;
    if (bass >= 0)
        weight[(size_t) bass] *= 2.0;

    // The triad or seventh chord that the sounding time supports most: its
    // tones for it, every other tone against it. Its root must sound, and
    // its third or fifth with it.
    struct Template
    {
        const char* quality;
        std::vector<int> intervals;
        bool seventhOftenForeign; // the major or minor seventh over a major or minor triad
    };
    static const auto templates = []
    {
        std::vector<Template> rows;
        for (const auto* quality : { "maj", "min", "dim", "aug", "7", "maj7", "min7", "m7b5", "dim7" })
            rows.push_back ({ quality, MusicTheory::intervalsFor (quality, {}),
                              juce::String (quality) == "maj7" || juce::String (quality) == "min7" });
        return rows;
    }();
    double bestScore = 0.0;
    int bestTones = 0, bestRoot = -1;
    size_t bestSize = 0;
    bool bestComplete = false;
    const char* bestQuality = nullptr;
    for (int root = 0; root < 12; ++root)
    {
        if (weight[(size_t) root] <= 0.0)
            continue;
        for (const auto& row : templates)
        {
            const auto& intervals = row.intervals;
            int tones = 0;
            for (const int interval : intervals)
                tones |= 1 << wrapPc (root + interval);
            const bool thirdOrFifth = weight[(size_t) wrapPc (root + intervals[1])] > 0.0
                                   || weight[(size_t) wrapPc (root + intervals[2])] > 0.0;
            if (! thirdOrFifth)
                continue;
            // A seventh chord is heard by its third; the fifth may be left out.
            if (intervals.size() > 3 && weight[(size_t) wrapPc (root + intervals[1])] <= 0.0)
                continue;
            // A diminished or augmented fifth is what names the chord: it sounds.
            if (intervals[2] != 7 && weight[(size_t) wrapPc (root + intervals[2])] <= 0.0)
                continue;
            // A chord is named by tones that sound: only a perfect fifth
            // may be missing (C D A over a pedal C is no D major chord).
            if (! allButFifthSound (weight, root, intervals))
                continue;
            // A root or a seventh heard only in passing is no tone of the chord.
            const auto onlyPassing = [&] (int pc) { return pc != bass && weight[(size_t) pc] <= passing[(size_t) pc] + 1.0e-9; };
            if (onlyPassing (root) || (intervals.size() > 3 && onlyPassing (wrapPc (root + intervals[3]))))
                continue;
            // A seventh is heard against its chord's root or third: one that
            // sounds only after they have stopped is a tone of the next
            // harmony (A flat C, then G alone before E flat's chord).
            if (intervals.size() > 3 && ! seventhHeard (a, b, root, intervals))
                continue;
            // An augmented triad is heard only where its three tones sound
            // together; apart, the one foreign to the key's harmony is a
            // chromatic neighbour or appoggiatura (E natural after C and A
            // flat over an E flat pedal is no C augmented).
            if (intervals.size() == 3 && intervals[2] == 8 && ! tonesSoundTogether (a, b, tones))
                continue;
            // A passing or neighbour note between the chord's tones decorates
            // it and counts neither for nor against it.
            double score = 0.0;
            for (int pc = 0; pc < 12; ++pc)
            {
                const bool decorates = (passingBetween[(size_t) pc] & tones) != 0;
                score += ((tones >> pc) & 1) != 0 ? weight[(size_t) pc]
                                                  : -(weight[(size_t) pc] - (decorates ? passing[(size_t) pc] : 0.0));
            }
            if (pedal >= 0 && pedal != root)
                score += ((tones >> pedal) & 1) != 0 ? -pedalWeight : 2.0 * pedalWeight;
            // The major or minor seventh over a major or minor triad, in an
            // upper voice, is more often a suspension or a passing tone than
            // a chord tone.
            const int seventh = intervals.size() > 3 ? wrapPc (root + intervals[3]) : -1;
            if (row.seventhOftenForeign && seventh >= 0 && seventh != bass)
                score -= 0.5 * weight[(size_t) seventh];
            // Equal support: the chord whose every tone sounds (B D F is B°,
            // not a diminished seventh on D missing its A flat), then the
            // root in the bass, then the smaller chord.
            bool complete = true;
            for (const int interval : intervals)
                complete = complete && weight[(size_t) wrapPc (root + interval)] > 0.0;
            const bool better = bestRoot < 0 || score > bestScore + 1.0e-9
                             || (nearlyEqual (score, bestScore)
                                 && ((complete && ! bestComplete)
                                     || (complete == bestComplete
                                         && ((root == bass && bestRoot != bass)
                                             || ((root == bass) == (bestRoot == bass) && intervals.size() < bestSize)))));
            if (better)
            {
                bestScore = score;
                bestTones = tones;
                bestRoot = root;
                bestSize = intervals.size();
                bestQuality = row.quality;
                bestComplete = complete;
            }
        }
    }
    // A set that makes a plain chord keeps every tone unless the time its
    // tones sound makes another chord of them.
    if (bestRoot < 0 || (full.root.isNotEmpty() && full.extensions.isEmpty() && toneMaskOf (full) == bestTones))
        return std::nullopt;

    std::vector<int> keep;
    for (const int pc : pcs)
        if (((bestTones >> pc) & 1) != 0)
            keep.push_back (pc);
    // Every tone kept: the set is named as heard only where the detection
    // would name a chord with a tone that does not sound (B D F over D is
    // B°, not a diminished seventh on D without its A flat).
    const bool incomplete = full.root.isNotEmpty() && (toneMaskOf (full) & ~maskOf (pcs)) != 0 && bestTones == maskOf (pcs);
    if (keep.size() < 2 || (keep.size() >= pcs.size() && ! incomplete))
        return std::nullopt;
    pcs = std::move (keep);
    return std::make_pair (bestRoot, bestQuality);
}

namespace
{
    /** The seventh chord whose root is the bass, when the tones above it hold
        its third and its seventh: a rootless voicing (A D E♭ G) over the bass
        that plays its root (F) is F13, whatever the upper tones make alone.
        The quality and the other tones as extensions; none otherwise. */
    std::optional<std::pair<juce::String, juce::StringArray>> seventhChordOverBass (const std::vector<int>& pcs, int bass,
                                                                                   int voiced = 0)
    {
        int rel = 0;
        for (const int pc : pcs)
            rel |= 1 << wrapPc (pc - bass);
        const auto has = [rel] (int interval) { return ((rel >> interval) & 1) != 0; };
        if (has (10) && has (11))
            return std::nullopt; // two sevenths: no one chord
        const int third = has (4) ? 4 : has (3) ? 3 : -1;
        const int seventh = has (10) ? 10 : has (11) ? 11 : -1;
        if (third < 0 || seventh < 0 || (third == 3 && seventh == 11))
            return std::nullopt;

        const bool halfDiminished = third == 3 && seventh == 10 && has (6) && ! has (7);
        const juce::String quality = third == 4 ? (seventh == 10 ? "7" : "maj7") : halfDiminished ? "m7b5" : "min7";
        const int chordTones = (1 << 0) | (1 << third) | (1 << seventh) | (1 << (halfDiminished ? 6 : 7));
        struct Extension
        {
            int interval;
            const char* id;
        };
        static constexpr Extension ordered[] {
            { 1, "b9" }, { 2, "9" }, { 3, "#9" }, { 5, "11" }, { 6, "#11" }, { 8, "b13" }, { 9, "13" },
        };
        juce::StringArray extensions;
        for (const auto& extension : ordered)
            if (has (extension.interval) && ((chordTones >> extension.interval) & 1) == 0)
            {
                // Ninths colour any seventh chord; the sharp ninth (a minor
                // third beside the major one), elevenths and thirteenths are
                // a dominant's. Over another chord's bass they are more often
                // that chord's tones (a six-four, a seventh's inversion).
                // The eleventh of a minor seventh chord struck with its third
                // and seventh (`voiced`: pitch classes so struck) is one of
                // its tensions, as a pianist voices it.
                const bool minorEleventh = extension.interval == 5 && chordQualityOf (quality) == ChordQuality::minorSeventh
                                        && ((voiced >> wrapPc (bass + 5)) & 1) != 0;
                if (extension.interval != 1 && extension.interval != 2 && chordQualityOf (quality) != ChordQuality::dominantSeventh && ! minorEleventh)
                    return std::nullopt;
                // The flat ninth is a dominant's tension; the fourth over a
                // major third is no tension at all but a suspension or the
                // root of a six-four.
                if ((extension.interval == 1 && chordQualityOf (quality) != ChordQuality::dominantSeventh) || (extension.interval == 5 && third == 4))
                    return std::nullopt;
                extensions.add (extension.id);
            }
        return std::make_pair (quality, extensions);
    }

    /** A voicing in fourths (E A D G over D) names no root of its own: it
        colours the bass's chord, whose third and seventh the other parts
        sound (a melody's F and C make it Dm7, the fourths its ninth,
        eleventh and thirteenth). The quality and the voicing's tensions;
        none when the voicing holds no stack of three fourths or the third
        is not plain. */
    std::optional<std::pair<juce::String, juce::StringArray>> quartalOverBass (const std::vector<int>& voicing,
                                                                              const std::vector<int>& heard, int bass,
                                                                              int scale)
    {
        int upper = 0, all = 0;
        for (const int pc : voicing)
            upper |= 1 << wrapPc (pc - bass);
        for (const int pc : heard)
            all |= 1 << wrapPc (pc - bass);
        // Where no other part sounds them, the key's scale gives the bass
        // its third and seventh (D dorian's F and C in F major or D minor).
        const int relScale = ((scale >> bass) | (scale << (12 - bass))) & 0xFFF;
        if (((all >> 3) & 1) == 0 && ((all >> 4) & 1) == 0)
            all |= relScale & ((1 << 3) | (1 << 4));
        if (((all >> 10) & 1) == 0 && ((all >> 11) & 1) == 0)
            all |= relScale & ((1 << 10) | (1 << 11));
        const auto in = [] (int mask, int interval) { return ((mask >> wrapPc (interval)) & 1) != 0; };
        bool stacked = false;
        for (int x = 0; x < 12 && ! stacked; ++x)
            stacked = in (upper, x) && in (upper, x + 5) && in (upper, x + 10);
        if (! stacked)
            return std::nullopt;
        const int third = in (all, 3) && ! in (all, 4) ? 3 : in (all, 4) && ! in (all, 3) ? 4 : -1;
        const int seventh = in (all, 10) && ! in (all, 11) ? 10 : in (all, 11) && ! in (all, 10) ? 11 : -1;
        if (third < 0 || seventh < 0 || (third == 3 && seventh == 11))
            return std::nullopt;
        const juce::String quality = third == 4 ? (seventh == 10 ? "7" : "maj7") : "min7";
        juce::StringArray extensions;
        for (int interval = 1; interval < 12; ++interval)
        {
            if (! in (upper, interval) || interval == third || interval == seventh || interval == 7)
                continue;
            // The fourths' tones over the root: its ninth, eleventh and
            // thirteenth; the eleventh not over a major third.
            const char* id = interval == 2 ? "9" : interval == 5 && third == 3 ? "11" : interval == 9 ? "13" : nullptr;
            if (id == nullptr)
                return std::nullopt;
            extensions.add (id);
        }
        return std::make_pair (quality, extensions);
    }

    /** Over the bass that leaves the third out, a voicing of its fourth and
        seventh is the suspended chord (E♭ A♭ C F over B♭ is B♭9sus4, the
        seventh unnamed); over a major key's tonic, a voicing of the major
        third, fifth and sixth without a seventh is the tonic's sixth chord
        (E G A D over C is C6/9; A♭ C F without E♭ is F minor over its
        third). The tones named are struck together, in one of the span's
        attacks (`attacksOfSpan`, asked for only then). A piece closes on its
        tonic: there (`closing`) the shell of root, third and sixth is the
        sixth chord without its fifth (C E A over C at the end is C6, not A
        minor). */
    template <typename Attacks>
    std::optional<std::pair<juce::String, juce::StringArray>>
        sixthOrSuspendedOverBass (const std::vector<int>& voicing, int bassNote, bool tonic, bool closing,
                                  Attacks&& attacksOfSpan)
    {
        const int bass = wrapPc (bassNote);
        int rel = 0;
        for (const int pc : voicing)
            rel |= 1 << wrapPc (pc - bass);
        const auto has = [rel] (int interval) { return ((rel >> interval) & 1) != 0; };
        // Struck together above the bass (`bassNote`), not over a bass of its own.
        const auto struckTogether = [&] (int x, int y)
        {
            const int both = (1 << wrapPc (bass + x)) | (1 << wrapPc (bass + y));
            const std::vector<Attack>& attacks = attacksOfSpan();
            return std::any_of (attacks.begin(), attacks.end(), [both, bassNote] (const auto& attack)
                                { return (attack.tones & both) == both && attack.pitches.front() >= bassNote; });
        };
        juce::StringArray extensions;
        if (! has (3) && ! has (4) && has (5) && has (10) && ! has (11) && struckTogether (5, 10))
        {
            for (int interval : { 1, 2, 6, 8, 9 })
                if (has (interval) && interval != 2 && interval != 9)
                    return std::nullopt;
            if (has (2))
                extensions.add ("9");
            if (has (9))
                extensions.add ("13");
            return std::make_pair (juce::String ("sus4"), extensions);
        }
        if (tonic && has (4) && (has (7) || closing) && has (9) && ! has (10) && ! has (11) && ! has (3) && struckTogether (4, 9))
        {
            for (int interval : { 1, 5, 6, 8 })
                if (has (interval))
                    return std::nullopt;
            if (has (2))
                extensions.add ("9");
            return std::make_pair (juce::String ("6"), extensions);
        }
        return std::nullopt;
    }

    // A tone of a voicing sounds through a good part of its harmony: a third of it at least.
    constexpr double kVoicingShare = 1.0 / 3.0;
} // namespace

Chord SegmentationRun::unisonGoingOn (int a, int b, const std::vector<int>& pcs, int lowest) const
{
    // A tone alone, in octaves or not, through the bar's last harmonic beat,
    // whose line goes on alone into the next bar: it belongs to the harmony
    // that line outlines there (C, then C B C A before the dominant in G
    // major, is the supertonic), not to the chord before it.
    if (pcs.size() != 1 || b % barEighths != 0 || b - a < harmonicBeatSlices() || b >= sliceCount())
        return {};
    for (int c = a; c < b; ++c)
        if (slices[(size_t) c].pcs.size() != 1)
            return {};
    // The line goes on through the next bar's first harmonic beat, each
    // note sounding alone (its octaves aside).
    const auto& next = notesNearBar (b / barEighths);
    const double from = b * sliceTicks;
    double until = std::min (b + harmonicBeatSlices(), sliceCount()) * sliceTicks;
    for (const int index : next)
    {
        const auto& note = notes[(size_t) index];
        if (note.ignored || note.end <= from + tolerance)
            continue;
        for (const int other : next)
        {
            const auto& o = notes[(size_t) other];
            if (! o.ignored && o.pc != note.pc && o.start < note.end - tolerance && o.end > note.start + tolerance)
                until = std::min (until, std::max (from, std::max (note.start, o.start)));
        }
    }
    const int stop = (int) std::floor (until / sliceTicks + 1.0e-9);
    int moves = 0;
    for (const int index : next)
        if (const auto& note = notes[(size_t) index]; ! note.ignored && note.start >= from - tolerance && note.start < until - tolerance)
            moves |= 1 << note.pc;
    if (stop - b < beatEighths || (moves & ~(1 << pcs.front())) == 0)
        return {};
    bool explainsAll = false;
    auto chord = lineChord (a, stop, explainsAll);
    if (chord.isRest() || ((toneMaskOf (chord) >> pcs.front()) & 1) == 0)
        return {};
    chord.id = juce::Uuid();
    if (lowest >= 0)
        chord.inversion = inversionForBass (MusicTheory::noteIndex (chord.root), MusicTheory::intervalsFor (chord.quality, {}), lowest % 12);
    return chord;
}

Chord SegmentationRun::computeSpanChord (int a, int b)
{
    std::vector<int> pcs;
    int lowest = -1;
    bool anyTwoPcs = false;
    poolSlices (a, b, pcs, lowest, anyTwoPcs);
    if (! anyTwoPcs)
        return unisonGoingOn (a, b, pcs, lowest); // single notes only: a melody, not a chord of its own
    const int soundingMask = maskOf (pcs);

    if (coverageThreshold > 0.0 && lowest >= 0)
        dropLateBass (a, b, pcs, lowest);
    if (coverageThreshold > 0.0)
        dropAnticipations (a, b, pcs, lowest);
    if (coverageThreshold > 0.0 && pcs.size() >= 3)
        dropBriefPitchClasses (a, b, pcs, lowest);
    std::optional<std::pair<int, const char*>> heardAs;
    if (coverageThreshold > 0.0 && pcs.size() >= 3)
        heardAs = keepWeightedChordTones (a, b, pcs, lowest);

    // Two tones alone imply the primary triad of the key in force that holds
    // them; a note that resolves (a suspension, an appoggiatura) counts as
    // the tone it resolves to (E held over B and falling to D sharp is B's).
    auto tones = pcs;
    if (coverageThreshold > 0.0 && pcs.size() == 2)
    {
        int heard = 0, announced = 0;
        for (int c = a; c < b && c < sliceCount(); ++c)
        {
            const auto& s = slices[(size_t) c];
            announced |= s.announced;
            for (size_t k = 0; k < s.pcs.size(); ++k)
                if (k >= s.heard.size() || s.heard[k] > 0.0f)
                    heard |= 1 << s.pcs[k];
        }
        tones.clear();
        for (int pc = 0; pc < 12; ++pc)
            if ((((heard & maskOf (pcs)) | announced) >> pc & 1) != 0)
                tones.push_back (pc);
    }
    if (coverageThreshold > 0.0 && pcs.size() == 2 && tones.size() == 2)
    {
        if (auto primary = primaryTriadHolding (tones, lowest, a); ! primary.isRest())
            return primary;
        // Two tones a second apart through a beat are no chord: over a bass,
        // the tone above passes or neighbours it, and the bass's tone is the
        // harmony's (G with A above it in A flat is the dominant over its
        // third, not Gsus2).
        const int step = wrapPc (tones[1] - tones[0]);
        if (lowest >= 0 && b - a >= beatEighths && (step <= 2 || step >= 10))
            if (auto primary = primaryTriadHolding ({ lowest % 12 }, lowest, a); ! primary.isRest())
                return primary;
    }
    // ... and one that resolves to the other tone leaves that tone alone.
    if (coverageThreshold > 0.0 && pcs.size() == 2 && tones.size() == 1 && b - a >= beatEighths)
        if (auto primary = primaryTriadHolding (tones, lowest, a); ! primary.isRest())
            return primary;

    auto chord = chordFromPitchClasses (pcs, lowest, heardAs, a);

    // The bass struck on the harmony's downbeat names the root of a voicing
    // above it that leaves the root out, as a band's pianist plays over the
    // bass: read from the tones that sound through a good part of the span,
    // not a walking bass's passing notes nor an appoggiatura.
    const int downbeatBass = coverageThreshold > 0.0 && a < sliceCount() ? slices[(size_t) a].lowest : -1;
    const auto voicingTones = [&]
    {
        std::array<int, 12> slicesHeard {};
        int sounding = 0;
        for (int c = a; c < b && c < sliceCount(); ++c)
        {
            const auto& s = slices[(size_t) c];
            if (! s.pcs.empty())
                ++sounding;
            for (size_t k = 0; k < s.pcs.size(); ++k)
                if (k >= s.heard.size() || s.heard[k] > 0.0f)
                    ++slicesHeard[(size_t) s.pcs[k]];
        }
        std::vector<int> voicing;
        for (int pc = 0; pc < 12; ++pc)
            if (sounding > 0 && slicesHeard[(size_t) pc] >= kVoicingShare * sounding)
                voicing.push_back (pc);
        return voicing;
    };
    if (downbeatBass >= 0 && (chord.root.isEmpty() || MusicTheory::noteIndex (chord.root) != downbeatBass % 12))
    {
        const int bassPc = downbeatBass % 12;
        // A chord named on the bass: the bass first among its sounding tones.
        const auto namedOnTheBass = [&] (Chord named, const std::vector<int>& tones)
        {
            named.id = juce::Uuid();
            named.pitchClasses.push_back (bassPc);
            for (const int pc : tones)
                if (pc != bassPc)
                    named.pitchClasses.push_back (pc);
            finishChord (named, downbeatBass);
            return named;
        };
        // Any tone of a diminished seventh can be named its root; over a
        // walking bass the band reads it from the bass's downbeat (B°7 in
        // a blues in F, whichever of its tones the pianist puts lowest).
        const int bar = a / std::max (1, barEighths);
        if (chordQualityOf (chord) == ChordQuality::diminishedSeventh && chord.extensions.isEmpty() && ((toneMaskOf (chord) >> bassPc) & 1) != 0
            && bar < (int) walkingBars.size() && walkingBars[(size_t) bar] != 0)
        {
            auto named = MusicTheory::respellForKey (Chord (MusicTheory::notes()[bassPc], "dim7", {}, {}), params.key);
            // Spelled in the key where that is a plain name (B°7, not C♭°7 in E♭).
            static const juce::StringArray plainNames { "C", "C#", "Db", "D", "D#", "Eb", "E", "F", "F#",
                                                        "Gb", "G", "G#", "Ab", "A", "A#", "Bb", "B" };
            if (! plainNames.contains (named.root))
            {
                const auto root = MusicTheory::notes()[bassPc];
                named = Chord (root, "dim7", {}, MusicTheory::formatChord (root, "dim7", {}));
            }
            return namedOnTheBass (named, pcs);
        }
        const auto voicing = voicingTones();
        const int minorVoiced = struckWithGuideTones (a, b, Chord (MusicTheory::notes()[bassPc], "min7", {}, {}));
        auto overBass = seventhChordOverBass (voicing, bassPc, minorVoiced);
        const bool quartal = ! overBass.has_value();
        if (! overBass)
        {
            std::optional<std::vector<Attack>> attacks;
            const auto attacksOfSpan = [&]() -> const std::vector<Attack>&
            {
                if (! attacks)
                    attacks = attacksIn (a, b);
                return *attacks;
            };
            const int tonic = MusicTheory::noteIndex (params.key.root);
            if (fourthsStruck (attacksOfSpan()))
            {
                std::vector<int> heard;
                for (int c = a; c < b && c < sliceCount(); ++c)
                {
                    const auto& s = slices[(size_t) c];
                    for (size_t k = 0; k < s.pcs.size(); ++k)
                        if ((k >= s.heard.size() || s.heard[k] > 0.0f) && ! contains (heard, s.pcs[k]))
                            heard.push_back (s.pcs[k]);
                }
                const int steps = params.key.mode == "major" ? 0xAB5 : 0x5AD; // major; natural minor
                overBass = quartalOverBass (voicing, heard, bassPc, ((steps << tonic) | (steps >> (12 - tonic))) & 0xFFF);
            }
            if (! overBass)
            {
                // Nothing is struck after the span: the piece's last harmony.
                bool closing = true;
                for (int c = b; c < sliceCount() && closing; ++c)
                    closing = slices[(size_t) c].pcs.empty();
                overBass = sixthOrSuspendedOverBass (voicing, downbeatBass, params.key.mode == "major" && bassPc == tonic,
                                                     closing, attacksOfSpan);
            }
        }
        if (overBass)
        {
            const auto root = MusicTheory::notes()[bassPc];
            auto named = MusicTheory::respellForKey (
                Chord (root, overBass->first, overBass->second, MusicTheory::formatChord (root, overBass->first, overBass->second)),
                params.key);
            (quartal ? fourthsSpans : voicedSpans).insert (spanKey (a, b));
            return namedOnTheBass (named, voicing);
        }
    }
    else if (downbeatBass >= 0)
    {
        // A chord over its own root keeps the tensions its voicing sounds
        // (C Eb G Bb D over C is Cm9, a triad voiced with its seventh and
        // ninth the seventh chord, C E G# Bb Db the dominant with its flat
        // ninth and thirteenth), as the rootless one does.
        const auto overBass = seventhChordOverBass (voicingTones(), downbeatBass % 12,
                                                    chordQualityOf (chord) == ChordQuality::minorSeventh || chordQualityOf (chord) == ChordQuality::minor
                                                        ? struckWithGuideTones (a, b, Chord (chord.root, "min7", {}, {}))
                                                        : 0);
        const bool sameTriad = chord.extensions.isEmpty()
                            && ((chordQualityOf (chord) == ChordQuality::major && (overBass && (chordQualityOf (overBass->first) == ChordQuality::dominantSeventh || chordQualityOf (overBass->first) == ChordQuality::majorSeventh)))
                                || (chordQualityOf (chord) == ChordQuality::minor && (overBass && chordQualityOf (overBass->first) == ChordQuality::minorSeventh))
                                || (chordQualityOf (chord) == ChordQuality::augmented && (overBass && chordQualityOf (overBass->first) == ChordQuality::dominantSeventh)));
        auto voiced = chord;
        if (overBass && (overBass->first == chord.quality || sameTriad) && contains (pcs, downbeatBass % 12))
        {
            // Only tensions struck with the third and seventh: a tone that
            // meets them on its own is the next chord's or a melody's.
            voiced.quality = overBass->first;
            const int struck = struckWithGuideTones (a, b, voiced);
            const int bassPc = downbeatBass % 12;
            for (const auto& extension : overBass->second)
            {
                const auto tone = MusicTheory::intervalsFor ("maj", juce::StringArray (extension)).back();
                if (((struck >> wrapPc (bassPc + tone)) & 1) != 0)
                    voiced.extensions.add (extension);
            }
        }
        if (! voiced.extensions.isEmpty())
        {
            chord = std::move (voiced);
            chord.display = MusicTheory::formatChord (chord.root, chord.quality, chord.extensions);
            finishChord (chord, lowest);
            // Like a rootless voicing, it is one harmony though its slices
            // without the bass make another chord of its upper tones.
            voicedSpans.insert (spanKey (a, b));
            return chord;
        }
    }

    // A chord is named by tones that sound in the span; only a perfect
    // fifth may be missing (G♭ D♭ C is no G♭ major chord without its B♭).
    const auto sounds = [this, a, b, soundingMask] (const Chord& named)
    {
        const int root = MusicTheory::noteIndex (named.root);
        const int fifth = 1 << wrapPc (root + 7);
        return (toneMaskOf (named) & ~fifth & ~soundingMask) == 0
            && seventhHeard (a, b, root, MusicTheory::intervalsFor (named.quality, {}));
    };
    if (chord.root.isNotEmpty() && ! sounds (chord))
        chord = Chord();

    if (chord.root.isNotEmpty() && contains (pcs, MusicTheory::noteIndex (chord.root)))
        return rootConsistent (a, b, pcs, chord.root, toneMaskOf (chord)) ? chord : Chord();

    // No root, or one that does not sound: the key's own chords decide.
    auto fallback = keyFallbackChord (pcs, lowest, a);
    if (fallback.root.isNotEmpty() && sounds (fallback) && rootConsistent (a, b, pcs, fallback.root, toneMaskOf (fallback)))
        return fallback;
    return {};
}

int extensionMaskOf (const Chord& chord)
{
    if (chord.isRest() || chord.extensions.isEmpty())
        return 0;
    const int root = MusicTheory::noteIndex (chord.root);
    int mask = 0;
    for (const int interval : MusicTheory::intervalsFor (chord.quality, chord.extensions))
        mask |= 1 << wrapPc (root + interval);
    return mask & ~toneMaskOf (chord);
}

int toneMaskOf (const Chord& chord)
{
    if (chord.isRest())
        return 0;
    const int root = MusicTheory::noteIndex (chord.root);
    int mask = 0;
    for (const int interval : MusicTheory::intervalsFor (chord.quality, {}))
        mask |= 1 << wrapPc (root + interval);
    return mask;
}

namespace
{
    // The time before a chord's root is heard is only half its own.
    constexpr double kBeforeRootWeight = 0.5;
    // The least weight of a tone heard in a slice, as a share of the slice.
    constexpr double kLeastShare = 0.125;
} // namespace

double SegmentationRun::fitOf (int a, int b, const Chord& chord) const
{
    // The tensions of a voicing over the bass, struck with its third and
    // seventh, are its tones; the altered ninths only colour a dominant.
    int tones = toneMaskOf (chord);
    if (! chord.isRest() && voicedSpans.count (spanKey (a, b)) != 0)
    {
        const int root = MusicTheory::noteIndex (chord.root);
        const int alteredNinths = (1 << wrapPc (root + 1)) | (1 << wrapPc (root + 3));
        tones |= extensionMaskOf (chord) & struckWithGuideTones (a, b, chord) & ~alteredNinths;
    }
    // A suspended chord's seventh, struck with its fourth, is its tone too.
    if (! chord.isRest() && chordQualityOf (chord) == ChordQuality::suspendedFourth && voicedSpans.count (spanKey (a, b)) != 0)
        tones |= (1 << wrapPc (MusicTheory::noteIndex (chord.root) + 10)) & struckWithGuideTones (a, b, chord);
    // A voicing in fourths is all tensions: they are its chord's tones.
    if (! chord.isRest() && fourthsSpans.count (spanKey (a, b)) != 0)
        tones |= extensionMaskOf (chord);
    const int root = chord.isRest() ? -1 : MusicTheory::noteIndex (chord.root);
    double fit = 0.0;
    bool rootHeard = false;
    const int pedal = pedalUnder (a, b);
    for (int c = a; c < b && c < sliceCount(); ++c)
    {
        const auto& pcs = slices[(size_t) c].pcs;
        // A walking bass's passing note sounding alone says nothing of the harmony.
        if (pcs.empty() || slices[(size_t) c].lowest < 0)
            continue;
        if (tones == 0)
        {
            fit -= 1.0;
            continue;
        }
        // Each tone by how long it sounds here; a tone heard only at the
        // edge of the slice still counts a little.
        const auto& heard = slices[(size_t) c].heard;
        const auto& embellishing = slices[(size_t) c].embellishing;
        double in = 0.0, all = 0.0;
        for (size_t k = 0; k < pcs.size(); ++k)
        {
            if (pcs[k] == pedal && ((tones >> pedal) & 1) == 0)
                continue; // a pedal point under a harmony that leaves it out
            // A passing or neighbour note between the harmony's tones is
            // explained by it as its own tones are.
            const bool decorates = k < embellishing.size() && (embellishing[(size_t) k] & tones) != 0;
            const double weight = std::max (k < heard.size() ? (double) heard[k] : 1.0, kLeastShare);
            all += weight;
            if (((tones >> pcs[k]) & 1) != 0 || decorates)
                in += weight;
            rootHeard = rootHeard || pcs[k] == root;
        }
        if (all > 0.0)
            fit += (2.0 * in - all) / all;
        // An appoggiatura or suspension announces the tone it resolves to:
        // a root it delays is heard from it on.
        rootHeard = rootHeard || (root >= 0 && ((slices[(size_t) c].announced >> root) & 1) != 0);
        if (! rootHeard)
            fit -= kBeforeRootWeight;
    }
    return fit;
}

void SegmentationRun::fillSoundingRests (std::vector<Chord>& chords, const std::vector<std::pair<int, int>>& spans)
{
    for (size_t i = 0; i < chords.size() && i < spans.size(); ++i)
    {
        if (! chords[i].isRest())
            continue;

        // What sounds in the rest, weighted by the slices each pitch class is heard in.
        std::array<int, 12> heard {};
        std::vector<int> pcs;
        int lowest = -1;
        bool line = true;
        for (int c = spans[i].first; c < spans[i].second && c < sliceCount(); ++c)
        {
            const auto& s = slices[(size_t) c];
            line = line && s.pcs.size() <= 1;
            for (const int pc : s.pcs)
                if (heard[(size_t) pc]++ == 0)
                    pcs.push_back (pc);
            if (s.lowest >= 0 && (lowest < 0 || s.lowest < lowest))
                lowest = s.lowest;
        }
        if (pcs.empty())
            continue; // silence stays a rest

        const auto fit = [&heard] (const Chord& chord)
        {
            const int tones = toneMaskOf (chord);
            int score = 0;
            for (int pc = 0; pc < 12; ++pc)
                score += ((tones >> pc) & 1) != 0 ? heard[(size_t) pc] : -heard[(size_t) pc];
            return tones == 0 ? std::numeric_limits<int>::min() : score;
        };

        const Chord* before = i > 0 && ! chords[i - 1].isRest() ? &chords[i - 1] : nullptr;
        const auto after = std::find_if (chords.begin() + (std::ptrdiff_t) i + 1, chords.end(),
                                         [] (const Chord& c) { return ! c.isRest(); });
        const int bass = lowest >= 0 ? lowest % 12 : -1;
        Chord made = pcs.size() >= 2 ? MusicTheory::respellForKey (detect (pcs, bass), params.key) : Chord();
        const Chord ofKey = keyChordHolding (pcs, lowest, spans[i].first);
        // A line's notes one after another make a triad at most: a line over
        // B flat E flat D E flat C flat E flat is no B major seventh chord
        // where a plain harmony around it can take it.
        static const juce::StringArray triads { "maj", "min", "dim", "aug" };
        const auto plain = [] (const Chord* c) { return c != nullptr && ! c->isRest() && c->extensions.isEmpty(); };
        const bool context = plain (before) || (after != chords.end() && plain (&*after)) || ! ofKey.isRest();
        if (line && context && ! (triads.contains (made.quality) && made.extensions.isEmpty()))
            made = Chord();

        // A line whose notes, its steps aside, are the three tones of a
        // triad outlines that triad, in the key or not: C E flat D E flat A
        // E flat is A diminished, with D a neighbour.
        Chord outlined;
        if (line && made.isRest() && pcs.size() >= 4)
        {
            int heardMask = 0;
            for (const int pc : pcs)
                heardMask |= 1 << pc;
            int bestOutline = std::numeric_limits<int>::min();
            for (int root = 0; root < 12; ++root)
                for (const char* quality : { "maj", "min", "dim" })
                {
                    int tones = 0;
                    for (const int interval : MusicTheory::intervalsFor (quality, {}))
                        tones |= 1 << wrapPc (root + interval);
                    if ((heardMask & tones) != tones)
                        continue;
                    bool steps = true;
                    for (const int pc : pcs)
                        if (((tones >> pc) & 1) == 0)
                            steps = steps && (((tones >> wrapPc (pc + 1)) | (tones >> wrapPc (pc + 2))
                                               | (tones >> wrapPc (pc - 1)) | (tones >> wrapPc (pc - 2))) & 1) != 0;
                    auto candidate = MusicTheory::respellForKey (Chord (MusicTheory::notes()[root], quality, {}, {}), params.key);
                    if (! steps || fit (candidate) <= bestOutline)
                        continue;
                    bestOutline = fit (candidate);
                    outlined = candidate;
                }
        }

        // In order of preference (the context, then the key): a later
        // candidate must fit strictly better.
        const Chord* candidates[] = { before, after != chords.end() ? &*after : nullptr, &ofKey, &made, &outlined };
        const Chord* best = nullptr;
        int bestFit = std::numeric_limits<int>::min();
        for (const auto* candidate : candidates)
        {
            if (candidate == nullptr || candidate->isRest())
                continue;
            const int f = fit (*candidate);
            if (best == nullptr || f > bestFit)
            {
                best = candidate;
                bestFit = f;
            }
        }
        if (best == nullptr)
            continue;

        auto chord = *best;
        chord.id = juce::Uuid();
        chord.duration = chords[i].duration;
        chord.tied = best == before;
        chord.type = {};
        chord.numeral = {};
        if (best == &made || best == &ofKey || best == &outlined)
            finishChord (chord, lowest);
        chords[i] = std::move (chord);
    }
}

Chord SegmentationRun::spanChord (int a, int b)
{
    const auto key = spanKey (a, b);
    if (const auto found = spanCache.find (key); found != spanCache.end())
        return found->second;
    return spanCache.emplace (key, computeSpanChord (a, b)).first->second;
}

} // namespace sorvane::segmentation
