// Chord voicing: the one road from a Chord to MIDI notes, shared by playback,
// previews, voice leading, pattern application and MIDI export.

#include "engine/playback/PlaybackEngine.h"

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

/** Appends a chord's tones placed above a floor to `out`: the inversion's
    bass tone first, at the lowest note of its pitch class above the floor,
    then either the open stack (when open and no wider than two octaves) or
    the close fill, which keeps every tone in the octave above the first one. */
void placeAbove (int rootPc, const MusicTheory::ChordTones& tones, int inversion, int floor, bool open,
                 std::vector<int>& out)
{
    const int n = tones.count;
    if (n == 0)
        return;

    const auto& intervals = tones.semitones;
    const size_t start = out.size();
    const int k = clampedInversion (inversion, n);
    const int bassPc = wrapPc (rootPc + intervals[(size_t) k]);
    const int first = lowestAbove (bassPc, floor);

    if (open)
    {
        forEachOpenTone (n, k, [&] (int idx)
        {
            const int pc = wrapPc (rootPc + intervals[(size_t) idx]);
            out.push_back (out.size() == start ? first : lowestAbove (pc, out.back()));
        });

        if (out.back() - first <= kMaxOpenPlacementSpan)
            return;
        out.resize (start);
    }

    out.push_back (first);
    for (int step = 1; step < n; ++step)
    {
        const int pc = wrapPc (rootPc + intervals[(size_t) ((k + step) % n)]);
        const int d = wrapPc (pc - bassPc);
        out.push_back (first + (d == 0 ? 12 : d));
    }
}

void appendPlainClose (int rootPc, MusicTheory::ChordTones tones, int inversion, std::vector<int>& out)
{
    auto& intervals = tones.semitones;
    const int n = tones.count;
    const int k = clampedInversion (inversion, n);
    // Each inversion raises one more of the lowest tones by an octave.
    for (int i = 0; i < k; ++i)
        intervals[(size_t) i] += 12;
    std::sort (intervals.begin(), intervals.begin() + n);

    for (int i = 0; i < n; ++i)
        out.push_back (rootPc + kMiddleC + intervals[(size_t) i]);
}

void appendPlainOpen (int rootPc, const MusicTheory::ChordTones& tones, int inversion, std::vector<int>& out)
{
    const int n = tones.count;
    forEachOpenTone (n, clampedInversion (inversion, n), [&] (int idx)
    {
        const int pc = wrapPc (rootPc + tones.semitones[(size_t) idx]);
        out.push_back (out.empty() ? kMiddleC + pc : lowestAbove (pc, out.back()));
    });
}

void transpose (std::vector<int>& notes, int semitones) noexcept
{
    for (auto& note : notes)
        note += semitones;
}
} // namespace

std::vector<int> PlaybackEngine::chordToMidiNotes (const Chord& chord, bool openVoicing)
{
    std::vector<int> notes;
    chordToMidiNotesInto (chord, openVoicing, notes);
    return notes;
}

void PlaybackEngine::chordToMidiNotesInto (const Chord& chord, bool openVoicing, std::vector<int>& notes)
{
    notes.clear();

    // Voice leading stored these notes on purpose: nothing moves them.
    if (! chord.voicing.empty())
    {
        notes.assign (chord.voicing.begin(), chord.voicing.end());
        return;
    }

    if (chord.root.isEmpty() && chord.bass.isEmpty() && chord.upperRoot.isEmpty())
        return;

    const auto tones = MusicTheory::chordTonesFor (chord.quality, chord.extensions);
    const int rootPc = MusicTheory::noteIndex (chord.root);
    int anchor = 0; // first note of an upper triad, which sets the register

    if (chord.bass.isNotEmpty())
    {
        // The chord sits above its bass: its lowest tone lands in 72..83.
        constexpr int floorAboveBass = 71;
        notes.push_back (MusicTheory::noteIndex (chord.bass) + kMiddleC);
        placeAbove (rootPc, tones, chord.inversion, floorAboveBass, openVoicing, notes);
    }
    else if (chord.upperRoot.isNotEmpty())
    {
        int top = rootPc + kMiddleC;
        for (int interval : tones)
        {
            notes.push_back (rootPc + kMiddleC + interval);
            top = std::max (top, notes.back());
        }

        const size_t upperStart = notes.size();
        placeAbove (MusicTheory::noteIndex (chord.upperRoot),
                    MusicTheory::chordTonesFor (chord.upperQuality, {}),
                    chord.inversion, top, openVoicing, notes);
        if (notes.size() > upperStart)
            anchor = notes[upperStart];
    }
    else if (openVoicing)
    {
        appendPlainOpen (rootPc, tones, chord.inversion, notes);
    }
    else
    {
        appendPlainClose (rootPc, tones, chord.inversion, notes);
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
}

std::vector<int> PlaybackEngine::thickenVoicing (std::vector<int> notes, int targetCount)
{
    thickenVoicingInPlace (notes, targetCount);
    return notes;
}

void PlaybackEngine::thickenVoicingInPlace (std::vector<int>& notes, int targetCount)
{
    if (notes.empty() || targetCount <= (int) notes.size())
        return;

    std::sort (notes.begin(), notes.end());
    // The original notes stay the first baseCount entries: copies are only appended.
    const size_t baseCount = notes.size();
    const auto present = [&notes] (int note) { return std::find (notes.begin(), notes.end(), note) != notes.end(); };

    // Octave copies of every note, the nearest octave first, up to 10 octaves.
    for (int shift = 12; shift <= 120; shift += 12)
    {
        for (size_t i = 0; i < baseCount; ++i)
        {
            if ((int) notes.size() >= targetCount)
            {
                std::sort (notes.begin(), notes.end());
                return;
            }

            const int candidate = notes[i] + shift;
            if (candidate <= 127 && ! present (candidate))
                notes.push_back (candidate);
        }
    }

    std::sort (notes.begin(), notes.end());
}

std::vector<int> PlaybackEngine::addBassDouble (std::vector<int> notes, int octaves)
{
    addBassDoubleInPlace (notes, octaves);
    return notes;
}

void PlaybackEngine::addBassDoubleInPlace (std::vector<int>& notes, int octaves)
{
    if (notes.empty())
        return;

    const int candidate = *std::min_element (notes.begin(), notes.end()) - 12 * octaves;
    if (candidate < 0)
        return;

    notes.push_back (candidate);
    std::sort (notes.begin(), notes.end());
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
