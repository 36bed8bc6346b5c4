// Chord voicing: the one road from a Chord to MIDI notes, shared by playback,
// previews, voice leading, pattern application and MIDI export.

#include "engine/PlaybackEngine.h"

#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <array>

namespace sorvane
{

namespace
{
// The octave of middle C: chords are built upwards from here.
constexpr int kMiddleC = 60;

// Open voicing stacks the tones in this order of tone indices: for triads and
// sevenths the fifth, the root and the third first, then the rest in order.
constexpr std::array<int, 11> kHarmPriority { 2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10 };

// An open-voiced slash or upper part wider than two octaves falls back to the
// close fill, so the part stays in one hand above its bass.
constexpr int kMaxOpenPlacementSpan = 24;

/** The inversion actually used: negative means root position, and anything
    past the last tone means the last inversion. */
int clampedInversion (int inversion, int toneCount) noexcept
{
    if (inversion < 0)
        return 0;
    return std::min (toneCount < 2 ? 0 : toneCount - 1, inversion);
}

/** The lowest note of pitch class pc strictly above `floor`. */
int lowestAbove (int pc, int floor) noexcept
{
    return floor + 1 + wrapPc (pc - (floor + 1));
}

/** Open stacking order: the bass tone k, then every priority tone below n but k. */
template <typename Fn>
void forEachOpenTone (int n, int k, Fn&& fn)
{
    fn (k);
    for (int idx : kHarmPriority)
        if (idx < n && idx != k)
            fn (idx);
}

/** Places a chord's tones above a floor: the inversion's bass tone first, at
    the lowest note of its pitch class above the floor, then either the open
    stack (when open and no wider than two octaves) or the close fill, which
    keeps every tone in the octave above the first one. */
std::vector<int> placeAbove (int rootPc, const std::vector<int>& intervals, int inversion, int floor, bool open)
{
    std::vector<int> notes;
    const int n = (int) intervals.size();
    if (n == 0)
        return notes;

    const int k = clampedInversion (inversion, n);
    const int bassPc = wrapPc (rootPc + intervals[(size_t) k]);
    const int first = lowestAbove (bassPc, floor);
    notes.reserve ((size_t) n);

    if (open)
    {
        forEachOpenTone (n, k, [&] (int idx)
        {
            const int pc = wrapPc (rootPc + intervals[(size_t) idx]);
            notes.push_back (notes.empty() ? first : lowestAbove (pc, notes.back()));
        });

        if (notes.back() - first <= kMaxOpenPlacementSpan)
            return notes;
        notes.clear();
    }

    notes.push_back (first);
    for (int step = 1; step < n; ++step)
    {
        const int pc = wrapPc (rootPc + intervals[(size_t) ((k + step) % n)]);
        const int d = wrapPc (pc - bassPc);
        notes.push_back (first + (d == 0 ? 12 : d));
    }
    return notes;
}

std::vector<int> plainClose (int rootPc, std::vector<int> intervals, int inversion)
{
    const int n = (int) intervals.size();
    const int k = clampedInversion (inversion, n);
    // Each inversion raises one more of the lowest tones by an octave.
    for (int i = 0; i < k; ++i)
        intervals[(size_t) i] += 12;
    std::sort (intervals.begin(), intervals.end());

    std::vector<int> notes;
    notes.reserve (intervals.size());
    for (int interval : intervals)
        notes.push_back (rootPc + kMiddleC + interval);
    return notes;
}

std::vector<int> plainOpen (int rootPc, const std::vector<int>& intervals, int inversion)
{
    const int n = (int) intervals.size();
    std::vector<int> notes;
    notes.reserve ((size_t) n);
    forEachOpenTone (n, clampedInversion (inversion, n), [&] (int idx)
    {
        const int pc = wrapPc (rootPc + intervals[(size_t) idx]);
        notes.push_back (notes.empty() ? kMiddleC + pc : lowestAbove (pc, notes.back()));
    });
    return notes;
}

void transpose (std::vector<int>& notes, int semitones) noexcept
{
    for (auto& note : notes)
        note += semitones;
}
} // namespace

std::vector<int> PlaybackEngine::chordToMidiNotes (const Chord& chord, bool openVoicing)
{
    // Voice leading stored these notes on purpose: nothing moves them.
    if (! chord.voicing.empty())
        return chord.voicing;

    if (chord.root.isEmpty() && chord.bass.isEmpty() && chord.upperRoot.isEmpty())
        return {};

    const auto intervals = MusicTheory::intervalsFor (chord.quality, chord.extensions);
    const int rootPc = MusicTheory::noteIndex (chord.root);

    std::vector<int> notes;
    int anchor = 0; // first note of an upper triad, which sets the register

    if (chord.bass.isNotEmpty())
    {
        // The chord sits above its bass: its lowest tone lands in 72..83.
        constexpr int floorAboveBass = 71;
        notes.push_back (MusicTheory::noteIndex (chord.bass) + kMiddleC);
        const auto upper = placeAbove (rootPc, intervals, chord.inversion, floorAboveBass, openVoicing);
        notes.insert (notes.end(), upper.begin(), upper.end());
    }
    else if (chord.upperRoot.isNotEmpty())
    {
        int top = rootPc + kMiddleC;
        for (int interval : intervals)
        {
            notes.push_back (rootPc + kMiddleC + interval);
            top = std::max (top, notes.back());
        }

        const auto upper = placeAbove (MusicTheory::noteIndex (chord.upperRoot),
                                       MusicTheory::intervalsFor (chord.upperQuality, {}),
                                       chord.inversion, top, openVoicing);
        if (! upper.empty())
            anchor = upper.front();
        notes.insert (notes.end(), upper.begin(), upper.end());
    }
    else
    {
        notes = openVoicing ? plainOpen (rootPc, intervals, chord.inversion)
                            : plainClose (rootPc, intervals, chord.inversion);
    }

    if (anchor > 0)
    {
        // The upper triad's first note goes to the octave above middle C.
        transpose (notes, kMiddleC + wrapPc (anchor - kMiddleC) - anchor);
    }
    else if (chord.numeral.startsWith ("Hyb"))
    {
        // Hybrid chords sit an octave lower so the slash bass is a real bass.
        transpose (notes, -12);
    }

    if (chord.octave != 0)
        transpose (notes, 12 * chord.octave);

    return notes;
}

std::vector<int> PlaybackEngine::thickenVoicing (std::vector<int> notes, int targetCount)
{
    if (notes.empty() || targetCount <= (int) notes.size())
        return notes;

    std::sort (notes.begin(), notes.end());
    const std::vector<int> base = notes;
    const auto present = [&notes] (int note) { return std::find (notes.begin(), notes.end(), note) != notes.end(); };

    // Octave copies of every note, the nearest octave first, up to 10 octaves.
    for (int shift = 12; shift <= 120; shift += 12)
    {
        for (int note : base)
        {
            if ((int) notes.size() >= targetCount)
            {
                std::sort (notes.begin(), notes.end());
                return notes;
            }

            const int candidate = note + shift;
            if (candidate <= 127 && ! present (candidate))
                notes.push_back (candidate);
        }
    }

    std::sort (notes.begin(), notes.end());
    return notes;
}

std::vector<int> PlaybackEngine::addBassDouble (std::vector<int> notes, int octaves)
{
    if (notes.empty())
        return notes;

    const int candidate = *std::min_element (notes.begin(), notes.end()) - 12 * octaves;
    if (candidate < 0)
        return notes;

    notes.push_back (candidate);
    std::sort (notes.begin(), notes.end());
    return notes;
}

int PlaybackEngine::equalVoiceTargetFor (const std::vector<Chord>& chords, bool openVoicing)
{
    int target = 0;
    for (const auto& chord : chords)
        if (chord.root.isNotEmpty())
            target = std::max (target, (int) chordToMidiNotes (chord, openVoicing).size());
    return target;
}

} // namespace sorvane
