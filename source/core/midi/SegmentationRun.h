#pragma once

// The working state of one segmentation run, shared by the files that make up
// MidiSegmentation. Internal to source/core/midi and its tests.

#include "core/midi/MidiSegmentation.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <unordered_map>
#include <vector>

namespace sorvane::segmentation
{

/** A note shorter than this (in quarters, a thirty-second) is not heard in
    a slice. */
inline constexpr double kToleranceQuarters = 0.125;

/** A chord length of zero asks for automatic slicing. */
inline bool isAutomatic (const MidiSegmentation::Params& params) noexcept
{
    return std::abs (params.chordBeats) <= std::numeric_limits<float>::min();
}

/** One time slice: the distinct pitch classes heard in it, in the order the
    notes were given, and the lowest note heard (-1 when none). */
struct BinData
{
    std::vector<int> pcs;
    int lowest = -1;
    std::vector<float> heard; // per entry of pcs: the share of the slice it sounds for, 0..1
};

/** An input note with its times measured from the origin. */
struct RunNote
{
    int note = 0;
    int pc = 0;
    double start = 0.0;       // max(0, note-on - origin)
    double end = 0.0;         // note-off - origin
    bool ignored = false;     // ends within the tolerance after the origin
    double firstSlice = 0.0;  // the first slice it counts in, clamped into the full slice range
    int lastSlice = -1;       // the last slice it counts in; -1 when it lies beyond the slices kept
};

/** Where the chords of one processed bar lie in the result. */
struct AutoBarRange
{
    size_t startIndex = 0;
    size_t endIndex = 0;
    bool fullBar = false;
};

/** A duration in eighths, halves away from zero; -1 for durations no bar holds. */
inline long roundedEighths (double beats)
{
    const double eighths = beats * 2.0;
    return std::abs (eighths) < 1.0e9 ? std::lround (eighths) : -1;
}

/** The lengths a card of automatic mode may have, in eighths. */
inline bool isAllowedMergeLength (long eighths)
{
    return eighths == 1 || eighths == 2 || eighths == 3 || eighths == 4 || eighths == 6 || eighths == 8;
}

/** Whether two chords have the same root and quality. */
inline bool sameChordText (const Chord& x, const Chord& y)
{
    return x.root == y.root && x.quality == y.quality;
}

/** Cuts the chord model's chords into cards of the lengths a card may
    have (CardLengths.cpp). */
class CardCutter
{
public:
    /** The bar as cards are cut in it. */
    struct Meter
    {
        int barEighths = 1;
        int beatEighths = 2;
        std::int64_t beatUnit = 1;   // one beat of the denominator, in eighths
        std::vector<int> groups;     // the beat groups, in beats of the denominator
    };

    /** `starts`: every note-on in ticks from the run's origin, ascending. */
    CardCutter (const std::vector<double>& starts, double sliceTicks, double tolerance, Meter meter, int minNoteEighths);

    /** Appends a chord in pieces of the lengths a card may have: cut where
        the bar's beat groups start, neighbours joined while they make an
        allowed length, later pieces tied unless the chord is struck again;
        merged into the same chord before it in the bar (from
        `barStartIndex`) where together they make such a length. */
    void append (const Chord& chord, int startSlice, size_t barStartIndex, std::vector<Chord>& result) const;

private:
    void appendWithTieRule (Chord chord, int startSlice, std::vector<Chord>& result) const;
    bool noteStartsNear (double tick) const;
    bool chordStruckNear (double tick) const;   // two notes or more begin there
    /** Whether a chord struck again on the bar line at `startSlice` only
        continues the pulse of the one before (`previousBeats` long). */
    bool rhythmRunsOverBarLine (int startSlice, double previousBeats) const;

    const std::vector<double>& starts;
    double sliceTicks = 0.0;
    double tolerance = 0.0;
    Meter meter;
    int minNoteEighths = 1;
};

/** Names only the chords around a chord tell (ContextNames.cpp). */
class ContextNames
{
public:
    /** The run's notes and slices, each bar's notes (none in fixed mode),
        and the slices' length in ticks. */
    ContextNames (const KeyInfo& key, const std::vector<RunNote>& notes, const std::vector<BinData>& slices,
                  const std::vector<std::vector<int>>& barNotes, double sliceTicks, int barEighths);

    /** Names every diminished seventh on its tone a semitone below the
        root of the harmony after it, when it holds one, and spells a
        diminished triad on that tone as its leading tone (F#°, not Gb°). */
    void nameDiminishedSevenths (std::vector<Chord>& chords) const;
    /** Names every diminished triad in root position as the dominant
        seventh it is without its root (B° as G7) where that root is heard
        near it; the chords lie in order from slice `firstSlice`. */
    void nameLeadingToneTriads (std::vector<Chord>& chords, int firstSlice) const;

private:
    /** Names a diminished triad over a bass a whole step above its root,
        before that bass's tonic, as the dominant minor ninth (E° over F# before B
        as F#7(b9)); `next` is the chord after it or null. Whether it did. */
    bool nameAsMinorNinth (Chord& chord, int a, int b, const Chord* next) const;
    /** Whether pitch class `pc` sounds in the slices a..b-1 or is the
        lowest note within a bar of them. */
    bool rootHeardNear (int pc, int a, int b) const;

    const KeyInfo& key;
    const std::vector<RunNote>& notes;
    const std::vector<BinData>& slices;
    const std::vector<std::vector<int>>& barNotes;
    double sliceTicks = 0.0;
    int barEighths = 1;
};

class SegmentationRun
{
public:
    using DetectedNote = MidiSegmentation::DetectedNote;
    using Params = MidiSegmentation::Params;

    SegmentationRun (const std::vector<DetectedNote>& notes, const Params& params);

    /** The whole analysis: what MidiSegmentation::segmentNotes returns. */
    std::vector<Chord> run();

    //-- Steps, reachable by the tests once prepare() succeeded -----------------

    /** Origin, slices and assignment of the notes; false when the result is empty. */
    bool prepare();

    int sliceCount() const noexcept { return (int) slices.size(); }
    int eighthsPerBar() const noexcept { return barEighths; }

    /** After run(): the whole bars the chords cover, and the bars from the
        first kept to the last in which a note sounds (equal unless the
        chord limit cut the music short; 0 outside automatic mode). */
    int barsKept() const noexcept { return keptBars; }
    int barsInMusic() const noexcept { return musicBars; }

    /** A key: its tonic's pitch class and mode. */
    struct KeyInForce
    {
        int tonic = 0;
        bool major = true;
    };
    /** The key in force at a slice: the piece's, or a closely related key
        its notes around the slice's bar move to. */
    KeyInForce keyInForce (int slice) const;

private:
    // Preparation and fixed mode (MidiSegmentation.cpp)
    void assignNotes (double fullSliceCount, int keptSliceCount);
    std::vector<Chord> runFixed();
    Chord detect (const std::vector<int>& pcs, int bass);
    /** The chord of one set of pitch classes (`lowest` a MIDI note or -1);
        `heardAs` (root pitch class, quality), when given, is the chord the
        pitch classes were chosen as and names them when the detection
        would put the root elsewhere. */
    Chord chordFromPitchClasses (const std::vector<int>& pcs, int lowest,
                                 std::optional<std::pair<int, const char*>> heardAs = std::nullopt, int at = -1);
    /** Drops the extensions when asked to and sets the inversion for the
        lowest note (a MIDI note or -1). */
    void finishChord (Chord& chord, int lowest) const;

    // Automatic mode (AutomaticSegmentation.cpp)
    void prepareBars();
    void markKeysInForce();       // KeyInForce.cpp
    std::vector<Chord> runAutomatic();
    /** The chord model's chords of every bar, each with the slice it starts on. ModelBars.cpp */
    std::vector<std::vector<std::pair<Chord, int>>> modelChordsByBar();
    int lastSoundingBar() const;
    /** Sets each chord's inversion from the lowest note sounding as it is
        struck, where that is one of its tones; the chords lie in order from
        slice `firstSlice`. */
    void invertOverSoundingBass (std::vector<Chord>& chords, int firstSlice) const;

    // Rests where notes sound (SoundingRests.cpp)
    /** Gives every rest of `chords` in which notes sound (chord i covers the
        slices spans[i].first .. spans[i].second - 1) the chord those notes
        fit best in context: the chord before it when they belong to it (as
        its tied continuation), else the chord after it, else the chord they
        make, else the key's chord that holds them. */
    void fillSoundingRests (std::vector<Chord>& chords, const std::vector<std::pair<int, int>>& spans);
    /** The best chord of the key in force at slice `at` (the piece's key
        when `at` is negative) holding every given pitch class. */
    Chord keyChordHolding (const std::vector<int>& pcs, int lowest, int at = -1) const;

    const std::vector<DetectedNote>& input;
    const Params& params;

    bool automatic = false;
    double origin = 0.0;
    double tolerance = 0.0;
    double sliceTicks = 0.0;

    std::vector<RunNote> notes;
    std::vector<BinData> slices;
    std::vector<double> sortedStarts;                 // note-on - origin of every note, ascending
    std::unordered_map<int, Chord> detectMemo;        // by pitch-class mask and bass
    std::vector<KeyInForce> barKeys;                  // by bar: the key in force

    // Bar model of automatic mode
    int barEighths = 1;
    int barCount = 0;
    int beatEighths = 2;
    std::int64_t beatUnit = 1;   // one beat of the denominator, in eighths
    std::vector<int> groups;
    std::vector<int> strongPositions;
    int pickupBin = -1;
    double fullSlices = 0.0;   // the slices the whole material needs; more than are kept when cut
    int keptBars = 0;
    int musicBars = 0;
    std::vector<std::vector<int>> barNotes;           // indexes into notes, per processed bar
};

/** Joins each chord pushed an eighth before a bar line and held over it into
    one card from the push (with the chord before it, held up to the push);
    `chords` fill the slices in order from `firstSlice`. */
void joinPushedChanges (std::vector<Chord>& chords, int firstSlice, int barEighths);

/** The inversion that puts `bass` lowest: the first tone after the root
    whose pitch class it is; 0 when it is the root or no tone. */
int inversionForBass (int rootPc, const std::vector<int>& intervals, int bass);

/** The pitch classes of a chord's own tones (extensions aside), as bits; 0 for a rest. */
int toneMaskOf (const Chord& chord);

/** Rebuilds the chords of automatic mode range by range: inside a bar, a run
    of rests followed by a chord becomes that chord, lengthened by the rests,
    when the joined length is allowed. The rests at the start of the pickup
    bar (range index `pickupBar`, -1 for none) stay. Returns the new ranges. */
std::vector<AutoBarRange> absorbRests (std::vector<Chord>& chords, const std::vector<AutoBarRange>& ranges, int pickupBar);

} // namespace sorvane::segmentation
