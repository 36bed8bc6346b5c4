#pragma once

// Chords under a melody, as a musician writes them: each chord holds the
// notes that last and fall on strong beats, lets notes that move by step to
// one of its tones pass, follows the chord before it and goes where the
// phrase goes (a cadence at phrase ends, the tonic at the tune's end). Pure
// functions of their arguments.

#include "core/suggest/Suggestions.h"

#include <optional>
#include <vector>

namespace sorvane
{

/** The type of the placeholders Harmonize Melody lays under a melody: rests
    (no root) that stand for chords still to be chosen. */
inline constexpr const char* kPlaceholderType = "placeholder";

/** Whether `chord` is such a placeholder; a chord given to it is not. */
inline bool isPlaceholder (const Chord& chord) { return chord.isRest() && chord.type == kPlaceholderType; }


/** One melody note, in beats from the progression's start. Melodies are
    passed in start order. */
struct MelodyTone
{
    double start = 0.0;
    double end = 0.0;
    int note = 0; // MIDI note number
};

/** The bars a melody is heard in: bars of `barBeats` from beat 0, counted in
    beats of `beatBeats` (a dotted quarter in 6/8, a quarter in 3/4). */
struct MelodyMeter
{
    double barBeats = 4.0;
    double beatBeats = 1.0;

    /** The meter of `numerator`/`denominator`; compound meters beat in dotted
        quarters. A free meter (0/0) reads as 4/4. */
    static MelodyMeter of (int numerator, int denominator);
};

/** How one chord fits the melody of a span. */
struct MelodyFitResult
{
    double score = 0.0;              // -1..1: the weighed share held, minus what clashes
    std::vector<int> heldNotes;      // pitch classes of the chord heard in the melody, first heard first
    std::vector<int> passingNotes;   // pitch classes that only pass by step to a chord tone
    bool anyNote = false;            // the span holds melody at all
};

/** How the chord of pitch classes `chordPcs` fits the melody (in start
    order) sounding in [start, end): every note counts by how long it sounds there and how
    strong its beat is; a short note that moves by step to a chord tone
    counts little against the chord: off the span's first beat it passes (a
    passing or neighbour tone), on it it leans on the tone a step below it
    that it resolves to within the span (an appoggiatura). */
MelodyFitResult melodyFit (const std::vector<int>& chordPcs, const std::vector<MelodyTone>& melody, double start,
                           double end, const MelodyMeter& meter);

/** The chord every placeholder of `progression` gets: the chord of the key
    (its triads, the dominant seventh at a cadence, the dominant of the
    dominant and the flat seventh when the melody asks for them) that best
    fits its melody, with the chords around it and its place in the phrase;
    the progression's other chords stay and are followed. Entries for
    anything but a placeholder, or a placeholder with no melody, are empty. */
std::vector<std::optional<Chord>> harmonizePlaceholders (const std::vector<Chord>& progression,
                                                         const std::vector<MelodyTone>& melody, const KeyInfo& key,
                                                         const MelodyMeter& meter);

/** Puts first, for the placeholder at `index`, the suggestions that best fit
    its melody with the chords around it and its place in the phrase (the
    chord harmonizePlaceholders gives it first of all), keeping the order of
    equals, and says in each suggestion's `reason` which melody notes it
    holds. Nothing changes when `index` is no placeholder or it holds no
    melody. */
void rankForMelody (std::vector<ChordSuggestion>& suggestions, const std::vector<Chord>& progression, int index,
                    const std::vector<MelodyTone>& melody, const KeyInfo& key, const MelodyMeter& meter);

/** Whether a melody outlines two harmonies in enough of its bars that a
    chord every half bar serves it better than one a bar: harmonized in half
    bars (a change at the half bar costs, so a bar changes only where its
    halves ask for it), at least one of sixteen bars holding melody changes
    there, each half holding two tones of its chord or more, or more than
    one note held well by its chord. Judges the first 64 bars. False when a
    bar has no even halves of at least a beat. */
bool melodyWantsHalfBars (const std::vector<MelodyTone>& melody, const KeyInfo& key, const MelodyMeter& meter);

/** Where the bars of a melody written without its pickup bar begin, in
    beats from its first note: the place within a bar, on the grid of the
    beat's halves (thirds in compound meters), at which its notes, weighed
    by their length, fall on the strongest beats (its long notes, those
    longer than most, judged once more on their own so that a run of even
    notes does not drown them), when clearly stronger than
    the first note's own, and each bar's notes fit one triad best; an
    upbeat of half a bar or more must be clearly better still, unless it is
    half a bar and its long notes fall on clearly stronger beats than with
    none (not in a compound meter, whose beats are alike); a reading whose
    strains close on strong beats gains a little; else 0
    (the melody starts on a downbeat, or is too short to tell: under four
    bars or sixteen beats). */
double impliedDownbeat (const std::vector<MelodyTone>& melody, const MelodyMeter& meter);

/** One cue a chord is weighed by (see MelodyChoice.h): where its weight
    sits in the table, and its value. */
struct MelodyCue
{
    int index = 0;
    double value = 0.0;
};

/** A span as the search of harmonizePlaceholders sees it: the chords it may
    take (their roots above the tonic, -1 for a rest, and their cues; one
    option for a chord that stands or a rest), whether a change of chord
    into it costs, whether the dominant resolves into it at a bar line
    the melody steps into the tonic across, and whether a change into it
    falls on the second bar of a waltz's pair of bars. */
struct MelodySpanCues
{
    struct Option
    {
        int semitones = -1;
        bool major = true;
        std::vector<MelodyCue> cues;
    };
    bool placeholder = false;
    bool changeCosts = false;
    bool resolvesAtBarLine = false;
    bool changeMidPairOfBars = false;
    std::vector<Option> options;
};

/** Every span of `progression` as the search scores it, for measuring its
    weights: the search adds, for each span, the weighed cues of its chord,
    and the follow and change weights between neighbours. */
std::vector<MelodySpanCues> melodyChoiceCues (const std::vector<Chord>& progression, const std::vector<MelodyTone>& melody,
                                              const KeyInfo& key, const MelodyMeter& meter);

} // namespace sorvane
