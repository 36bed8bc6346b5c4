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
#include <unordered_set>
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
    int announced = 0;        // bits: the pitch classes a resolving note in the slice stands for
    int pedal = -1;           // the pitch class of a pedal point sounding under the slice, -1 for none
    std::vector<int> embellishing; // per entry of pcs: when every note of it here embellishes, its neighbours' pitch classes (bits), else 0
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
    bool resolves = false;    // automatic mode: a dissonance that resolves by step (not the harmony)
    int resolvesTo = -1;      // the pitch class it resolves to
    double resolvesFrom = 0.0; // where it stops being harmony: its start, or where a suspension's clash is struck
    bool passing = false;     // automatic mode: a bass line's passing or approach note on a weak beat
    int stepNeighbours = 0;   // automatic mode: a short note off the beat reached and left by step (a passing or
                              // neighbour note): the pitch classes it moves between, as bits; 0 otherwise
};

/** Where the chords of one processed bar lie in the result. */
struct AutoBarRange
{
    size_t startIndex = 0;
    size_t endIndex = 0;
    bool fullBar = false;
};

/** Notes struck together (within the tolerance). */
struct Attack
{
    double start = 0.0;
    int tones = 0;            // pitch classes struck, as bits
    std::vector<int> pitches; // ascending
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

    bool isAutomatic() const noexcept { return automatic; }
    int sliceCount() const noexcept { return (int) slices.size(); }
    int eighthsPerBar() const noexcept { return barEighths; }
    double originTick() const noexcept { return origin; }
    const BinData& slice (int index) const { return slices[(size_t) index]; }

    /** Drops the extensions when asked to and sets the inversion for the
        lowest note (a MIDI note or -1). */
    void finishChord (Chord& chord, int lowest) const;

    /** After run(): the whole bars the chords cover, and the bars from the
        first kept to the last in which a note sounds (equal unless the
        chord limit cut the music short; 0 outside automatic mode). */
    int barsKept() const noexcept { return keptBars; }
    int barsInMusic() const noexcept { return musicBars; }

    /** The chord of one set of pitch classes (`lowest` a MIDI note or -1);
        `heardAs` (root pitch class, quality), when given, is the chord the
        pitch classes were chosen as and names them when the detection
        would put the root elsewhere. */
    Chord chordFromPitchClasses (const std::vector<int>& pcs, int lowest,
                                 std::optional<std::pair<int, const char*>> heardAs = std::nullopt, int at = -1);
    /** The chord of the eighth-note slices a..b-1 of one bar; cached per bar. */
    Chord spanChord (int a, int b);
    /** The best chord of the key in force at slice `at` (the piece's key
        when `at` is negative) holding every given pitch class. */
    Chord keyFallbackChord (const std::vector<int>& pcs, int lowest, int at = -1) const;
    /** The same without the two-note minimum: a single pitch class gets the key's chord on it. */
    Chord keyChordHolding (const std::vector<int>& pcs, int lowest, int at = -1) const;
    /** The tonic, dominant or subdominant triad of the key in force at
        slice `at` that holds every given pitch class (`lowest` a MIDI note
        or -1); a rest when none does. */
    Chord primaryTriadHolding (const std::vector<int>& pcs, int lowest, int at) const;

    /** A key: its tonic's pitch class and mode. */
    struct KeyInForce
    {
        int tonic = 0;
        bool major = true;
    };
    /** The key in force at a slice: the piece's, or a closely related key
        its notes around the slice's bar move to. */
    KeyInForce keyInForce (int slice) const;
    /** The key's triad a single line in the key implies over the slices a..b-1: the one
        whose tones fill most of the line's sounding time, at least half,
        with its root among the line's notes; equal ones go to the root the
        line starts on. A rest when none; `explainsAll` tells whether every
        note of the line is a tone of it. With a `goal`, only the triad on
        that pitch class is considered (the line need not sound it). */
    Chord lineChord (int a, int b, bool& explainsAll, int goal = -1) const;
    /** The pitch class a single line in the slices a..b-1 leads into at b
        by a quick run of three notes or more, each a step from the one
        before, ending a step from the first note struck at b; -1 when none. */
    int runInto (int a, int b) const;
    /** Whether the slices a..b-1, reduced to the pitch classes used, agree
        with the root. A slice that holds the root and otherwise only tones of
        `chordTones` (bits; 0 for none known) is the chord, incomplete. */
    bool rootConsistent (int a, int b, const std::vector<int>& usedPcs, const juce::String& root, int chordTones = 0);

    /** How well `chord` explains the slices a..b-1, in slices: each sounding
        slice adds the share of its sounding time that chord tones fill less
        the share that other tones fill (a passing sixteenth weighs half a
        held tone); the slices heard before the chord's root first
        sounds, or a note resolving to it announces it, count half against
        it; a rest counts every sounding slice
        against it. */
    double fitOf (int a, int b, const Chord& chord) const;

    /** Gives every rest of `chords` in which notes sound (chord i covers the
        slices spans[i].first .. spans[i].second - 1) the chord those notes
        fit best in context: the chord before it when they belong to it (as
        its tied continuation), else the chord after it, else the chord they
        make, else the key's chord that holds them. */
    void fillSoundingRests (std::vector<Chord>& chords, const std::vector<std::pair<int, int>>& spans);

    /** Names every diminished seventh on its tone a semitone below the
        root of the harmony after it, when it holds one, and spells a
        diminished triad on that tone as its leading tone (F#°, not Gb°). */
    void nameDiminishedSevenths (std::vector<Chord>& chords) const;

    /** Names every diminished triad in root position as the dominant
        seventh it is without its root (B° as G7) where that root is heard
        near it; the chords lie in order from slice `firstSlice`. */
    void nameLeadingToneTriads (std::vector<Chord>& chords, int firstSlice) const;
    /** Sets each chord's inversion from the lowest note sounding as it is
        struck, where that is one of its tones; the chords lie in order from
        slice `firstSlice`. */
    void invertOverSoundingBass (std::vector<Chord>& chords, int firstSlice) const;
    /** Names a diminished triad over a bass a whole step above its root,
        before that bass's tonic, as the dominant minor ninth (E° over F# before B
        as F#7(b9)); `next` is the chord after it or null. Whether it did. */
    bool nameAsMinorNinth (Chord& chord, int a, int b, const Chord* next) const;
    /** Whether pitch class `pc` sounds in the slices a..b-1 or is the
        lowest note within a bar of them. */
    bool rootHeardNear (int pc, int a, int b) const;

    /** Forgets the span chords of the previous bar. */
    void startBar()
    {
        spanCache.clear();
        voicedSpans.clear();
        fourthsSpans.clear();
    }

private:
    // Preparation and fixed mode (MidiSegmentation.cpp)
    void assignNotes (double fullSliceCount, int keptSliceCount);
    std::vector<Chord> runFixed();
    Chord detect (const std::vector<int>& pcs, int bass);

    // Automatic mode (AutomaticSegmentation.cpp)
    void prepareBars();
    void markResolvingNotes();
    void markPedalPoints();
    void markEmbellishingNotes(); // Figuration.cpp
    /** A bar that is a scale in two voices a third, sixth or tenth apart
        takes the key's primary chord holding its first two tones (appended);
        false, appending nothing, for any other bar. Figuration.cpp */
    bool scaleInThirds (int start, int end, std::vector<Chord>& result);
    /** A bar of sixth chords moving together by step takes the one primary
        triad among those struck on its strong beats (appended); false,
        appending nothing, for any other bar. Figuration.cpp */
    bool parallelSixthChords (int start, int end, std::vector<Chord>& result);
    void markKeysInForce();       // KeyInForce.cpp
    void markNeighbourChords();   // NeighbourChords.cpp
    /** A dominant struck between chords of its tonic: the slices start..end-1 and its chord. */
    struct NeighbourChord
    {
        int start = 0;
        int end = 0;
        Chord chord;
    };
    /** The neighbour chord on exactly the slices a..b-1, if one is. */
    const NeighbourChord* neighbourChordAt (int a, int b) const;
    /** Whether a neighbour chord lies in the slices a..b-1, in part or whole. */
    bool neighbourChordsIn (int a, int b) const;
    /** Whether the slices a..b-1 hold a neighbour chord whole and alone, or none of it. */
    bool cutsNoNeighbourChord (int a, int b) const;
    std::vector<NeighbourChord>::const_iterator firstNeighbourEndingAfter (int a) const;
    std::vector<Chord> runAutomatic();
    /** The chords of the slices start..end-1 of one bar by the rules, appended to `result`
        (whose chords of this bar start at `first`). */
    void readBarByRules (int start, int end, bool pickupInside, size_t first, std::vector<Chord>& result);
    /** The chord model's chords of every bar, each with the slice it starts on. */
    std::vector<std::vector<std::pair<Chord, int>>> modelChordsByBar();
    bool wholeBarChord (int start, int end, std::vector<Chord>& result);
    bool monophonicBar (int start, int end, std::vector<Chord>& result);
    void searchBar (int start, int end, size_t startIndex, std::vector<Chord>& result);
    bool noteStartsNear (double tick) const;
    int lastSoundingBar() const;
    void appendWithTieRule (Chord chord, int startSlice, std::vector<Chord>& result) const;
    /** A chord of the model's, in pieces of the lengths a card may have:
        cut where the bar's beat groups start, neighbours joined while they
        make an allowed length; merged into the same chord before it in the
        bar where together they do. */
    void appendInAllowedLengths (const Chord& chord, int startSlice, size_t barStartIndex, std::vector<Chord>& result) const;
    bool chordStruckNear (double tick) const;   // two notes or more begin there

    // Changes led by the bass (BassLedChanges.cpp)
    /** 3 for the downbeat, 2 for a strong place of the bar, 1 for a beat, 0 for the rest (eighths from the bar line). */
    int metricStrength (int offset) const;
    /** The pitch class of a bass struck on slice `at` of `bar`: nothing lower
        sounds and at most a single line over it up to slice `until`, and the
        chord struck next, before slice `chordEnd`, lies above it; -1 when
        there is none. */
    int bassStrokeOf (int bar, int at, int until, int chordEnd) const;
    /** Moves each change of harmony inside the bar back to the stronger beat
        before it where the new harmony's root is struck as a bass under a
        single line (a boom-chuck's bass stroke before its chord stroke). */
    void moveChangesOntoTheirBass (int barStart, size_t startIndex, std::vector<Chord>& result) const;
    /** Whether the slices from..to-1 of `bar` hold a line alone, struck on
        `from` and held into nothing, whose notes are tones of `chord` (struck
        at `to`) or move by step to the next, the last to one of its tones. */
    bool lineLeadsInto (int bar, int from, int to, const Chord& chord) const;
    /** Moves each change of harmony inside the bar back to the strong beat
        before it where a line alone there leads into the new harmony. */
    void moveChangesOntoTheStrongBeat (int barStart, size_t startIndex, std::vector<Chord>& result) const;
    /** Replaces the chords of a whole bar over a dominant pedal with the
        tonic six-four or the dominant seventh where one of them holds most
        of what sounds above the pedal held through it, or with the dominant
        for the first half bar and the tonic six-four struck at the second;
        false, changing nothing, otherwise. */
    bool dominantPedalBar (int start, int end, size_t startIndex, std::vector<Chord>& result) const;

    // Harmonic rhythm against the rhythm of the playing (HarmonicRhythm.cpp)
    /** Whether a chord struck again on the bar line at `startSlice` only
        continues the pulse of the one before (`previousBeats` long). */
    bool rhythmRunsOverBarLine (int startSlice, double previousBeats) const;
    /** Marks a walking bass's passing and approach notes on the weak beats. */
    void markPassingBassNotes();
    /** The pitch classes struck in slices a..b-1 together with the chord's third and seventh. */
    int struckWithGuideTones (int a, int b, const Chord& chord) const;
    /** The pitch classes of the bar's attacks of three notes or more (a walking bass's notes aside, if asked). */
    int compingOf (int bar, bool withoutWalkingBass = false) const;
    /** The notes struck in slices a..b-1, grouped by the moment they are struck. */
    std::vector<Attack> attacksIn (int a, int b) const;
    /** Appends a chord for each half of a bar whose held bass moves at the middle off the
        bar's chord under a new voicing; false, appending nothing, where it does not. */
    bool bassLeavesChordMidBar (int start, int end, const Chord& chord, std::vector<Chord>& result);
    /** A bar of two beats whose bass is struck alone on the first and a chord
        of another root on the second (an oom-pah with a chord a beat): where
        the bass's own chord explains what sounds over it better than the
        chord struck after it, each beat's chord is appended; false,
        appending nothing, otherwise. */
    bool bassBeatKeepsItsChord (int start, int end, std::vector<Chord>& result);
    /** Whether a walking bass's passing note is struck at the slice's start. */
    bool passingBassStruckAt (int slice) const;
    /** Where a six-four over a bass (its fourth and sixth, nothing else),
        struck up to a beat before the slice, moves at the slice's start to
        the bass's own major triad or dominant seventh over the same bass (the
        cadential six-four resolving): the slice it was struck on; -1 when
        none resolves there. */
    int sixFourResolvingAt (int slice) const;
    /** Whether a resolving six-four is struck or resolves at the slice's start. */
    bool sixFourCutAt (int slice) const;
    /** Appends the chord before again for a bar whose comping goes on with it. */
    bool compingGoesOn (int start, int end, std::vector<Chord>& result);
    bool onWeakBeat (double tick) const;

    // Span chords (SpanChord.cpp)
    int pedalUnder (int a, int b) const;
    /** Whether the seventh of the chord on `root` (a triad: true) sounds
        with its root or third in one of the slices a..b-1. */
    bool seventhHeard (int a, int b, int root, const std::vector<int>& intervals) const;
    /** Whether every pitch class of `tones` (bits) sounds in one slice of
        a..b-1, or they alone sound through one of its harmonic beats. */
    bool tonesSoundTogether (int a, int b, int tones) const;
    /** The slices of a harmonic beat: the beat, or two where beats pair
        (a half bar of 4/4, a bar of 2/4). */
    int harmonicBeatSlices() const;
    /** Whether every one of the pitch classes `tones` (bits) is struck in the slices a..b-1. */
    bool struckIn (int a, int b, int tones) const;
    /** The pitch classes (bits) heard in the slices a..b-1, `leftOut` aside (-1 for none). */
    int heardIn (int a, int b, int leftOut) const;
    void poolSlices (int a, int b, std::vector<int>& pcs, int& lowest, bool& anyTwoPcs) const;
    const std::vector<int>& notesNearBar (int bar) const;
    void dropLateBass (int a, int b, std::vector<int>& pcs, int& lowest) const;
    /** Leaves out of `pcs` the tones struck on the last slice before the bar line b and held over it longer. */
    void dropAnticipations (int a, int b, std::vector<int>& pcs, int lowest) const;
    void dropBriefPitchClasses (int a, int b, std::vector<int>& pcs, int lowest);
    std::optional<std::pair<int, const char*>> keepWeightedChordTones (int a, int b, std::vector<int>& pcs, int lowest);
    Chord computeSpanChord (int a, int b);
    /** The chord of a tone alone (`pcs`, one pitch class) through the last
        harmonic beat of a bar, from slice a to the bar line b, whose line
        goes on alone into the next bar: the triad that line outlines
        through the next bar's first harmonic beat; a rest otherwise. */
    Chord unisonGoingOn (int a, int b, const std::vector<int>& pcs, int lowest) const;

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
    mutable std::vector<int> heardMasks;              // per slice: the pitch classes heard in it (bits)
    std::unordered_map<std::uint64_t, Chord> spanCache;
    std::unordered_set<std::uint64_t> voicedSpans;    // spans named as a voicing over the bass, tensions and all
    std::unordered_set<std::uint64_t> fourthsSpans;   // spans named as a voicing in fourths over the bass
    std::vector<char> walkingBars;                    // by bar: the bass strikes every beat and nothing between
    std::vector<KeyInForce> barKeys;                  // by bar: the key in force
    std::vector<NeighbourChord> neighbourChords;      // in order
    static std::uint64_t spanKey (int a, int b) noexcept { return ((std::uint64_t) (std::uint32_t) a << 32) | (std::uint32_t) b; }

    // Bar model of automatic mode
    int barEighths = 1;
    int barCount = 0;
    int beatEighths = 2;
    std::int64_t beatUnit = 1;   // one beat of the denominator, in eighths
    std::vector<int> groups;
    std::vector<int> strongPositions;
    std::vector<int> sizes;
    int chordWeight = -10;   // twentieths
    double coverageThreshold = 0.25;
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

/** The pitch classes its extensions add to a chord's own tones, as bits. */
int extensionMaskOf (const Chord& chord);

/** Whether one of the attacks is a voicing in fourths. */
bool fourthsStruck (const std::vector<Attack>& attacks);

/** The pitch classes of the natural ninth and thirteenth over a seventh chord's root (and a minor one's eleventh). */
int modeTensionsOf (const Chord& chord);

/** Rebuilds the chords of automatic mode range by range: inside a bar, a run
    of rests followed by a chord becomes that chord, lengthened by the rests,
    when the joined length is allowed. The rests at the start of the pickup
    bar (range index `pickupBar`, -1 for none) stay. Returns the new ranges. */
std::vector<AutoBarRange> absorbRests (std::vector<Chord>& chords, const std::vector<AutoBarRange>& ranges, int pickupBar);

} // namespace sorvane::segmentation
