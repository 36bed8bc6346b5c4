#pragma once

// Candidates and their evidence: a candidate is a span of slices between two
// places of the metric grid and a label (root and quality, or no chord). Its
// evidence is a row of numbers a musician weighs; the score is the weights
// times those numbers, for each span and for each step from one chord to the
// next.

#include "core/midi/model/ChordLabel.h"
#include "core/midi/model/ModelSlices.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sorvane::chordmodel
{

enum Feature : int
{
    // What sounds in the span, weighted by duration and metric strength.
    fChordTones,        // chord tones sounding
    fForeignTones,      // other tones no context explains
    fForeignVoiced,     // ... of which struck together with two other notes or more, as in a voicing
    fStepwiseTones,     // other tones explained as passing or neighbour notes
    fLeaningTones,      // ... as suspensions or appoggiaturas
    fEarlyTones,        // ... as anticipations
    fPedalTones,        // ... as a pedal
    fTensionTones,      // other tones a seventh or sixth chord takes as its ninth or thirteenth
    fAlteredTones,      // ... a dominant takes as its altered ninths or thirteenth
    fRootSounding,      // the root's own share of the chord tones
    fThirdSounding,
    fSeventhSounding,
    fBassOnRoot,        // how long the bass sounds the root
    fBassOnChordTone,   // ... another chord tone
    fBassRootOnBeats,   // the bass on the root at strong beats, weighted by their strength
    fBassToneOnBeats,   // ... on another chord tone
    fBassForeignOnBeats,// ... on a tone outside the chord
    fBassAloofOnBeats,  // ... on a tone outside the chord that no context marks as decoration
    fBassRootOnWeakBeats,   // the bass on the root at the other beats
    fBassToneOnWeakBeats,   // ... on another chord tone
    fBassForeignOnWeakBeats,// ... on a tone outside the chord
    // The chord's own tones.
    fRootMissing,
    fThirdMissing,
    fFifthMissing,
    fSeventhMissing,    // a seventh chord whose seventh never sounds
    // The bass where the span starts.
    fBassRoot,
    fBassThird,
    fBassFifth,
    fBassSeventh,
    fBassOther,
    // The key in force.
    fRootInKey,
    fChordInKey,
    fTonicChord,
    fDominantChord,
    // How often each quality is met.
    fQualityFirst,
    fQualityLast = fQualityFirst + kQualities - 1,
    // How often each chord of a key is met: by mode, degree above the tonic
    // (0..11) and kind (major, minor, diminished, dominant).
    fDegreeFirst,
    fDegreeLast = fDegreeFirst + 2 * 12 * 4 - 1,
    // How long the span is.
    fSpanBeat,          // a beat or less
    fSpanHalfBar,       // more than a beat, up to half the bar
    fSpanLonger,        // more than half the bar, not all of it
    fSpanBar,           // the whole bar
    // Spans that hardly name a chord.
    fChordOnSilence,
    fChordOnOneTone,    // one pitch class sounds, as in a line in unison
    fNoChord,
    fNoChordSounding,   // what sounds where no chord is named
    // Steps from one span to the next.
    fHeldOverBarLine,   // the same chord on across a bar line
    fRepeatedInBar,     // the same chord struck again inside a bar
    fChangeOnDownbeat,
    fChangeOnStrongBeat,
    fChangeOnBeat,
    fChangeOffBeat,
    fMotionFirst,       // the root moves up by 0..11 semitones
    fMotionLast = fMotionFirst + 11,
    fDominantResolves,  // a major or dominant chord to the chord a fifth below
    fCadence,           // the key's dominant to its tonic
    fIntoNoChord,
    fOutOfNoChord,
    fSameRootChange,    // a new quality over the same root, as a chord that splits
    fChangeWithBass,    // a change where the bass moves to another pitch class
    fChangeWithStrike,  // a change where several notes are struck together
    fOpeningTones,      // chord tones sounding in the span's first beat
    fOpeningForeign,    // other tones sounding there
    fOpeningRoot,       // the root sounding there
    fChangeWithBassLeap, // a change where the bass leaps a third or more (a bass that steps may pass)
    fBassByQualityFirst, // per quality: the bass on its root, third, fifth, seventh, another tone
    fBassByQualityLast = fBassByQualityFirst + 5 * kQualities - 1,
    fChangeSameUpper,   // a change where the tones above the bass go on as they were (only the bass moves)
    fMissingByQualityFirst, // per quality: its root, third, fifth, seventh never heard (a dominant lacks its fifth more freely than a triad)
    fMissingByQualityLast = fMissingByQualityFirst + 4 * kQualities - 1,
    kFeatures
};

using Weights = std::array<float, kFeatures>;

/** What the evidence of a span needs, from the slices it covers. */
struct SpanSummary
{
    std::array<float, 12> sound {};                             // weighted by metric strength
    std::array<std::array<float, 12>, kOrnaments> ornament {};  // weighted likewise
    std::array<float, 12> voiced {};                            // weighted likewise
    std::array<float, 12> opening {};                           // sound in the span's first beat, weighted likewise
    std::array<float, 12> bassTime {};                          // how long each pitch class is the bass, weighted
    std::array<float, 12> bassOnBeats {};                       // the bass at strong beats, by their strength
    std::array<float, 12> bassOnWeakBeats {};                   // the bass at the other beats, one each
    std::array<float, 12> plainBassOnBeats {};                  // the bass at strong beats where it is no decoration
    int heard = 0;       // bits: pitch classes sounding a quarter of a slice or more
    int bass = -1;       // pitch class of the bass where it first sounds in the span
    int length = 0;      // slices
    bool wholeBar = false;
    bool silentBar = false;   // nothing sounds anywhere in the span's bar
    KeyAt key;
};

/** How much of a pitch class's sound in a span decoration explains, by
    kind: each kind in order takes what the kinds before it left, so no
    sound is explained twice. */
struct Explained
{
    std::array<float, kOrnaments> byKind {};
    float total = 0.0f;
};

/** Nothing is heard in the span, bass included: there a chord may only go
    on from the span before (the search), or be none. */
inline bool heardNothing (const SpanSummary& span) noexcept { return span.heard == 0 && span.bass < 0; }

inline Explained explainedOf (const SpanSummary& span, int pc) noexcept
{
    Explained e;
    const float s = span.sound[(size_t) pc];
    for (size_t k = 0; k < (size_t) kOrnaments; ++k)
    {
        e.byKind[k] = std::min (span.ornament[k][(size_t) pc], s - e.total);
        e.total += e.byKind[k];
    }
    return e;
}

/** What the music does at a place where a chord may change. */
struct PlaceCue
{
    bool bassMoves = false;   // the bass takes another pitch class there
    bool struck = false;      // three notes or more begin there together
    bool bassLeaps = false;   // the bass moves there by a third or more
    float upperShared = 0.0f; // how much of the beat after's tones above the bass the beat before sounded, 0..1
};

/** Adds value times the weight of a feature to a score. */
struct ScoreSink
{
    const Weights& weights;
    float total = 0.0f;
    void add (Feature f, float value) noexcept { total += weights[(size_t) f] * value; }
};

/** Adds the feature's value to a row of evidence. */
struct RowSink
{
    Weights& row;
    void add (Feature f, float value) noexcept { row[(size_t) f] += value; }
};

/** The evidence of one span read as one label. */
template <typename Sink>
void spanEvidence (const SpanSummary& span, int label, const BarLayout& layout, Sink& sink);

/** The evidence of a step from `from` to `to` at slice `at`. */
template <typename Sink>
void stepEvidence (int from, int to, int at, KeyAt key, PlaceCue cue, const BarLayout& layout, Sink& sink);

/** The slices of a run with what spans over them need, summed once. */
class SpanTable
{
public:
    SpanTable (const std::vector<Slice>& slices, const ModelInput& input);

    SpanSummary summary (int start, int end) const;
    PlaceCue cueAt (int place) const noexcept;
    const ModelInput& input() const noexcept { return in; }

private:
    const ModelInput& in;
    std::vector<std::array<float, 12 * (6 + kOrnaments)>> sums;   // running, weighted: sound, ornaments, bass, bass on strong, weak, plain beats, voiced
    std::vector<std::array<float, 12>> heardSums;                 // running, unweighted
    std::vector<int> nextBass;                                    // per slice: the first bass at or after it, -1
    std::vector<int> bassAt;
    std::vector<int> onsets;                                      // per slice: notes beginning there
    std::vector<std::array<float, 12>> upperSums;                 // running, unweighted: sound but the bass's pitch class, decoration aside
    std::vector<int> soundingSums;                                // running count of slices where anything sounds
};

} // namespace sorvane::chordmodel

#include "core/midi/model/EvidenceRows.h"
