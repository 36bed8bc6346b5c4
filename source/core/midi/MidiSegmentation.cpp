#include "core/midi/MidiSegmentation.h"

#include "core/midi/ChordQuality.h"
#include "core/midi/MeterGroupings.h"
#include "core/midi/SegmentationRun.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace sorvane
{

std::vector<Chord> MidiSegmentation::segmentNotes (const std::vector<DetectedNote>& notes, const Params& params)
{
    return segment (notes, params).chords;
}

MidiSegmentation::Outcome MidiSegmentation::segment (const std::vector<DetectedNote>& notes, const Params& params)
{
    segmentation::SegmentationRun run (notes, params);
    Outcome outcome;
    outcome.chords = run.run();
    outcome.barsKept = run.barsKept();
    outcome.barsInMusic = run.barsInMusic();
    return outcome;
}

double MidiSegmentation::originTick (double firstNoteTick, const Params& params)
{
    const double ticksPerQuarter = params.ticksPerQuarter;
    const double barTicks = quarterNotesPerBar (params.tsNum, params.tsDen) * ticksPerQuarter;
    const double barOrigin = std::isfinite (params.barOriginTick) ? params.barOriginTick : 0.0;
    // A note struck a thirty-second early still belongs to the bar it leads into.
    const double from = params.autoTrim ? firstNoteTick + ticksPerQuarter * segmentation::kToleranceQuarters : 0.0;
    double first = barOrigin + std::floor ((from - barOrigin) / barTicks) * barTicks;
    if (! std::isfinite (first))
        first = firstNoteTick;
    return first + (double) params.offsetBeats * ticksPerQuarter;
}

bool MidiSegmentation::trimsSilence (double firstNoteTick, const Params& params)
{
    if (! params.autoTrim || params.ticksPerQuarter < 1 || ! std::isfinite (firstNoteTick))
        return false;
    auto untrimmed = params;
    untrimmed.autoTrim = false;
    return originTick (firstNoteTick, params) > originTick (firstNoteTick, untrimmed);
}

double MidiSegmentation::fixedSliceCount (double firstNoteTick, double lastNoteOffTick, const Params& params)
{
    if (params.ticksPerQuarter < 1 || segmentation::isAutomatic (params))
        return 0.0;

    // A note counts in a slice only when it sounds there for more than the
    // tolerance, so a release just after a slice boundary opens no slice.
    const double tolerance = params.ticksPerQuarter * segmentation::kToleranceQuarters;
    const double sounding = lastNoteOffTick - originTick (firstNoteTick, params) - tolerance;
    const double sliceTicks = (double) params.chordBeats * params.ticksPerQuarter;
    if (! (sounding > 0.0 && sliceTicks > 0.0))
        return 0.0;
    return std::ceil (sounding / sliceTicks);
}

namespace segmentation
{
namespace
{
    constexpr int kMaxChords = MidiSegmentation::kMaxChords;
    constexpr double kEighthQuarters = 0.5;
    // The eighths one automatic run reads at most: 3,000 bars of 4/4 (as
    // many as the chord limit keeps at one chord a bar). Each eighth costs
    // a search over the chords that could start there, whatever the file
    // holds, so a small file whose notes are held for thousands of long
    // bars would cost seconds; the bars past this are left out, and the
    // import dialog says which.
    constexpr int kMaxSlices = kMaxChords * 8;

    // A file of a few notes held for thousands of bars describes far more
    // than it holds: its analysis is bounded by its notes, and the bars past
    // that are left out as above. Music of a chord a bar is never cut short
    // by this, nor any of a note every four bars of 4/4.
    constexpr int kSlicesWithoutNotes = MidiSegmentation::kEighthsWithoutNotes;
    constexpr int kSlicesPerNote = MidiSegmentation::kEighthsPerNote;

    // Anything else is not a note a MIDI source can hold.
    bool isUsable (const MidiSegmentation::DetectedNote& note)
    {
        return note.note >= 0 && note.note <= 127 && std::isfinite (note.startTick) && std::isfinite (note.endTick);
    }

    // Eighths per bar, truncated toward zero. Bars longer than a meter of
    // 255/1 (the longest a MIDI file can state) are cut to that length so
    // that the work per bar stays bounded.
    int barEighthsOf (int numerator, int denominator)
    {
        constexpr std::int64_t longestBar = 8 * 255;
        const std::int64_t den = denominator == 0 ? 1 : denominator;
        const std::int64_t eighths = (8 * (std::int64_t) numerator) / den;
        return (int) std::clamp<std::int64_t> (eighths, 1, longestBar);
    }

    // Union-find over slice indexes: find (i) is the first slice at or after i
    // that is still free, so every slice is written once per pitch class.
    class FreeSlices
    {
    public:
        explicit FreeSlices (int count) : next ((size_t) count + 1) { reset(); }

        void reset() { std::iota (next.begin(), next.end(), 0); }

        int find (int i)
        {
            while (next[(size_t) i] != i)
            {
                next[(size_t) i] = next[(size_t) next[(size_t) i]];
                i = next[(size_t) i];
            }
            return i;
        }

        void take (int i) { next[(size_t) i] = i + 1; }

    private:
        std::vector<int> next;
    };
} // namespace

SegmentationRun::SegmentationRun (const std::vector<DetectedNote>& notesIn, const Params& paramsIn)
    : input (notesIn), params (paramsIn)
{
}

std::vector<Chord> SegmentationRun::run()
{
    if (! prepare())
        return {};
    return automatic ? runAutomatic() : runFixed();
}

bool SegmentationRun::prepare()
{
    if (params.ticksPerQuarter < 1)
        return false;

    const double ticksPerQuarter = params.ticksPerQuarter;
    automatic = segmentation::isAutomatic (params);

    bool anyNote = false;
    double first = 0.0;
    double usableNotes = 0.0;
    for (const auto& note : input)
    {
        if (! isUsable (note))
            continue;
        first = anyNote ? std::min (first, note.startTick) : note.startTick;
        anyNote = true;
        ++usableNotes;
    }

    origin = MidiSegmentation::originTick (first, params);
    double length = params.endTick - origin;
    if (! (length > 0.0)) // also catches a NaN from hostile settings
        length = 0.0;
    tolerance = ticksPerQuarter * kToleranceQuarters;

    // Counts are compared as doubles: a huge end or a tiny chord length gives
    // counts no int can hold.
    double fullSliceCount = 0.0;
    int keptSlices = 0;
    if (automatic)
    {
        sliceTicks = ticksPerQuarter * kEighthQuarters;
        fullSliceCount = std::ceil (length / sliceTicks);
        if (! (fullSliceCount > 0.0))
            return false;

        // Every processed bar adds a chord and the run stops at the chord
        // limit, so no slice after that many bars is ever read; long bars
        // are bounded further by the eighths a run may read.
        barEighths = barEighthsOf (params.tsNum, params.tsDen);
        const double heldFor = std::max ((double) kSlicesWithoutNotes, kSlicesPerNote * usableNotes);
        const double usefulSlices = std::min ({ (double) kMaxChords * barEighths, (double) kMaxSlices, heldFor });
        keptSlices = (int) std::min (fullSliceCount, usefulSlices);
        fullSlices = fullSliceCount;
    }
    else
    {
        sliceTicks = (double) params.chordBeats * ticksPerQuarter;
        fullSliceCount = std::ceil (length / sliceTicks);
        if (! (fullSliceCount >= 1.0 && fullSliceCount <= kMaxChords))
            return false;
        keptSlices = (int) fullSliceCount;
    }

    assignNotes (fullSliceCount, keptSlices);
    if (automatic)
        prepareBars();
    return true;
}

void SegmentationRun::assignNotes (double fullCount, int keptCount)
{
    notes.clear();
    sortedStarts.clear();
    for (const auto& in : input)
    {
        if (! isUsable (in))
            continue;

        RunNote note;
        note.note = in.note;
        note.pc = wrapPc (in.note);
        note.start = std::max (0.0, in.startTick - origin);
        note.end = in.endTick - origin;
        note.ignored = in.endTick <= origin + tolerance;
        note.firstSlice = std::clamp (std::floor ((note.start + tolerance) / sliceTicks), 0.0, fullCount - 1.0);
        note.lastSlice = -1;

        if (! note.ignored && note.firstSlice < keptCount)
        {
            // The note counts in every following slice it sounds in for more
            // than the tolerance; estimate the last one, then settle it with
            // the exact comparison.
            const double first = note.firstSlice;
            const double highest = keptCount - 1.0;
            const auto soundsIn = [&] (double b) { return b * sliceTicks + tolerance < note.end; };
            double last = std::clamp (std::ceil ((note.end - tolerance) / sliceTicks) - 1.0, first, highest);
            if (std::isnan (last))
                last = first;
            while (last + 1.0 <= highest && soundsIn (last + 1.0))
                last += 1.0;
            while (last > first && ! soundsIn (last))
                last -= 1.0;
            note.lastSlice = (int) last;
        }

        sortedStarts.push_back (in.startTick - origin);
        notes.push_back (note);
    }
    std::sort (sortedStarts.begin(), sortedStarts.end());

    slices.assign ((size_t) keptCount, BinData {});

    // The pitch classes of a slice keep the order of the notes that first
    // reach it: paint each pitch class's slices with its notes in input
    // order, so every slice is written once per pitch class, and keep only
    // the slices actually heard.
    struct Heard
    {
        int slice, firstNote, pc;
    };
    std::vector<Heard> heard;
    FreeSlices free (keptCount);
    for (int pc = 0; pc < 12; ++pc)
    {
        free.reset();
        for (size_t i = 0; i < notes.size(); ++i)
        {
            const auto& note = notes[i];
            if (note.pc != pc || note.lastSlice < 0)
                continue;
            for (int b = free.find ((int) note.firstSlice); b <= note.lastSlice; b = free.find (b + 1))
            {
                heard.push_back ({ b, (int) i, pc });
                free.take (b);
            }
        }
    }
    std::sort (heard.begin(), heard.end(), [] (const Heard& x, const Heard& y)
               { return x.slice != y.slice ? x.slice < y.slice : x.firstNote < y.firstNote; });
    for (const auto& h : heard)
        slices[(size_t) h.slice].pcs.push_back (h.pc);

    // How long each pitch class sounds in each slice it is heard in.
    for (auto& slice : slices)
        slice.heard.assign (slice.pcs.size(), 0.0f);
    for (const auto& note : notes)
    {
        if (note.lastSlice < 0)
            continue;
        for (int b = (int) note.firstSlice; b <= note.lastSlice; ++b)
        {
            auto& slice = slices[(size_t) b];
            const auto at = std::find (slice.pcs.begin(), slice.pcs.end(), note.pc);
            if (at == slice.pcs.end())
                continue;
            const double overlap = std::min (note.end, (b + 1) * sliceTicks) - std::max (note.start, b * sliceTicks);
            auto& share = slice.heard[(size_t) (at - slice.pcs.begin())];
            share = (float) std::clamp (share + std::max (overlap, 0.0) / sliceTicks, 0.0, 1.0);
        }
    }

    // The lowest note: paint with the notes from the lowest up.
    std::vector<size_t> byPitch (notes.size());
    std::iota (byPitch.begin(), byPitch.end(), 0);
    std::stable_sort (byPitch.begin(), byPitch.end(), [this] (size_t x, size_t y) { return notes[x].note < notes[y].note; });
    free.reset();
    for (const size_t i : byPitch)
    {
        const auto& note = notes[i];
        if (note.lastSlice < 0)
            continue;
        for (int b = free.find ((int) note.firstSlice); b <= note.lastSlice; b = free.find (b + 1))
        {
            slices[(size_t) b].lowest = note.note;
            free.take (b);
        }
    }
}

Chord SegmentationRun::detect (const std::vector<int>& pcs, int bass)
{
    // The detected chord depends only on the set of pitch classes and the
    // bass, and the same few sets come back span after span.
    int mask = 0;
    for (const int pc : pcs)
        mask |= 1 << wrapPc (pc);
    const int key = mask * 13 + (bass < 0 ? 0 : wrapPc (bass) + 1);

    if (const auto found = detectMemo.find (key); found != detectMemo.end())
        return found->second;
    return detectMemo.emplace (key, MusicTheory::detectChord (pcs, bass)).first->second;
}

Chord SegmentationRun::chordFromPitchClasses (const std::vector<int>& pcs, int lowest,
                                              std::optional<std::pair<int, const char*>> heardAs, int at)
{
    if (pcs.size() < 2)
        return {};

    const int bass = lowest >= 0 ? lowest % 12 : -1;
    auto detected = detect (pcs, bass);
    if (heardAs.has_value() && (detected.root.isEmpty() || MusicTheory::noteIndex (detected.root) != heardAs->first))
    {
        // Named as heard, with the tensions given beside its tones: a
        // suspended dominant's ninth and thirteenth (B♭sus4(9,13)) are no
        // less its own where no symbol on its root holds all it sounds.
        const juce::String quality (heardAs->second);
        const auto root = MusicTheory::notes()[heardAs->first];
        const auto extensions = MusicTheory::extensionsAbove (heardAs->first, pcs, quality);
        detected = Chord (root, quality, extensions, MusicTheory::formatChord (root, quality, extensions));
    }
    // A triad with its sixth added is, in tonal music, the seventh chord on
    // that sixth, whichever of its tones is in the bass (F A C D over F is
    // the supertonic seventh Dm7 over its third, over C over its seventh;
    // not F with an added sixth).
    // (A reading that heard a sixth chord by its root keeps it.)
    const bool heardSixth = heardAs.has_value() && juce::String (heardAs->second) == "6";
    if (bass >= 0 && ! heardSixth && detected.extensions.isEmpty() && (chordQualityOf (detected) == ChordQuality::majorSixth || chordQualityOf (detected) == ChordQuality::minorSixth))
    {
        const auto root = MusicTheory::notes()[wrapPc (MusicTheory::noteIndex (detected.root) + 9)];
        const juce::String quality (chordQualityName (chordQualityOf (detected) == ChordQuality::majorSixth ? ChordQuality::minorSeventh
                                                                                                            : ChordQuality::halfDiminishedSeventh));
        detected = Chord (root, quality, {}, MusicTheory::formatChord (root, quality, {}));
    }
    auto chord = MusicTheory::respellForKey (detected, params.key);
    chord.id = juce::Uuid();
    if (chord.root.isEmpty())
        return chord;

    // A diminished seventh divides the octave evenly, so any of its tones can
    // be named its root; in a key whose leading tone it holds (the key in
    // force), it is the leading-tone chord (B°7 in C minor, not D°7 or F°7).
    if (chordQualityOf (chord) == ChordQuality::diminishedSeventh && chord.extensions.isEmpty())
    {
        const auto key = keyInForce (at);
        const int leadingTone = wrapPc (key.tonic + 11);
        const int shift = wrapPc (leadingTone - MusicTheory::noteIndex (chord.root));
        if (shift % 3 == 0)
        {
            // Spelled as that key's leading tone (B°7 in C minor, E°7 in a
            // passage in F within B flat), plainly where that would take two
            // accidentals (G°7, not F double sharp°7, in G sharp minor).
            auto name = MusicTheory::spellByFunction (MusicTheory::keyTonicName (key.tonic, key.major), 11, 7);
            if (name.isEmpty() || name.length() > 2 || name.containsChar ('x'))
                name = MusicTheory::notes()[leadingTone];
            chord = Chord (name, "dim7", {}, MusicTheory::formatChord (name, "dim7", {}));
        }
    }

    if (lowest >= 0)
    {
        chord.pitchClasses.push_back (bass);
        for (const int pc : pcs)
            if (pc != bass)
                chord.pitchClasses.push_back (pc);
    }
    else
    {
        chord.pitchClasses = pcs;
    }

    finishChord (chord, lowest);
    return chord;
}

void SegmentationRun::finishChord (Chord& chord, int lowest) const
{
    if (params.ignoreExtensions)
    {
        chord.extensions.clear();
        chord.display = MusicTheory::formatChord (chord.root, chord.quality, {});
    }

    if (lowest >= 0)
        chord.inversion = inversionForBass (MusicTheory::noteIndex (chord.root),
                                            MusicTheory::intervalsFor (chord.quality, {}), lowest % 12);
}

int inversionForBass (int rootPc, const std::vector<int>& intervals, int bass)
{
    for (size_t i = 1; i < intervals.size(); ++i)
        if (wrapPc (rootPc + intervals[i]) == bass)
            return (int) i;
    return 0;
}

std::vector<Chord> SegmentationRun::runFixed()
{
    std::vector<Chord> chords;
    for (const auto& slice : slices)
    {
        auto chord = chordFromPitchClasses (slice.pcs, slice.lowest);
        chord.duration = params.chordBeats;
        chords.push_back (std::move (chord));
    }

    // A slice in which notes sound is no rest, whatever chord they make.
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < (int) chords.size(); ++i)
        spans.emplace_back (i, i + 1);
    fillSoundingRests (chords, spans);

    // Only whole bars of silence are trimmed, and the chords after a silent
    // slice keep their beat in the bar.
    if (params.autoTrim)
    {
        size_t silent = 0;
        while (silent < chords.size() && chords[silent].isRest() && slices[silent].pcs.empty())
            ++silent;
        const double barBeats = quarterNotesPerBar (params.tsNum, params.tsDen);
        const auto wholeBars = [&] (size_t count)
        {
            const double bars = (double) count * params.chordBeats / barBeats;
            return std::abs (bars - std::round (bars)) < 1.0e-6;
        };
        while (silent > 0 && ! wholeBars (silent))
            --silent;
        chords.erase (chords.begin(), chords.begin() + (std::ptrdiff_t) silent);
    }
    while (! chords.empty() && chords.back().isRest())
        chords.pop_back();

    ContextNames (params.key, notes, slices, {}, sliceTicks, 1).nameDiminishedSevenths (chords);
    // Labels only the next chord reveals: secondary dominants, and in minor
    // keys augmented sixths (from the heard pitch classes) and Neapolitans.
    if (chords.size() >= 2)
        MusicTheory::tagSecondaryDominants (chords, params.key);
    return chords;
}

} // namespace segmentation
} // namespace sorvane
