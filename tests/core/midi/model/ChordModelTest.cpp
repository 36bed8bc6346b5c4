#include "core/midi/model/ChordModel.h"
#include "core/midi/MidiSegmentation.h"
#include "core/midi/model/ModelWeights.h"
#include "core/midi/model/SpanScores.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <random>

namespace sorvane::chordmodel
{
namespace
{
// Notes in beats (quarters) of 4/4 bars; slices are eighths.
struct Score
{
    std::vector<ModelNote> notes;
    int bars = 1;

    Score& note (int pitch, double startBeat, double beats)
    {
        notes.push_back ({ pitch, startBeat * 2.0, (startBeat + beats) * 2.0 });
        return *this;
    }
    Score& chord (std::initializer_list<int> pitches, double startBeat, double beats)
    {
        for (const int p : pitches)
            note (p, startBeat, beats);
        return *this;
    }

    ModelInput input (KeyAt key = { 0, true }) const
    {
        ModelInput in;
        in.notes = notes;
        in.layout.sliceCount = bars * 8;
        in.layout.barSlices = 8;
        in.layout.beatSlices = 2;
        in.layout.strongPositions = { 4 };
        in.barKeys.assign ((size_t) bars, key);
        return in;
    }
};

std::vector<NoteRole> rolesOf (const Score& score)
{
    const auto input = score.input();
    std::vector<NoteRole> roles;
    for (const auto& mark : markNotes (input.notes, input.layout))
        roles.push_back (mark.role);
    return roles;
}

/** The labels chosen at the start of each beat. */
std::vector<int> labelsByBeat (const ModelInput& input, const Weights& weights = activeWeights())
{
    const auto path = readChords (input, weights);
    std::vector<int> labels;
    for (int slice = 0; slice < input.layout.sliceCount; slice += 2)
        for (const auto& span : path)
            if (span.start <= slice && slice < span.end)
                labels.push_back (span.label);
    return labels;
}

constexpr int C = 60;

//== Marked notes ==============================================================

TEST (ChordModelMarks, DecorationIsToldByHowANoteIsReachedAndLeft)
{
    struct Case
    {
        const char* what;
        Score score;
        size_t note;
        NoteRole role;
    };
    const Case cases[] = {
        { "a passing D between C and E", Score().note (C + 12, 0, 1).note (C + 14, 1, 0.5).note (C + 16, 1.5, 1), 1, NoteRole::passing },
        { "an upper neighbour", Score().note (C + 16, 0, 1).note (C + 17, 1, 0.5).note (C + 16, 1.5, 1), 1, NoteRole::neighbour },
        { "an anticipation", Score().note (C + 16, 0, 1.5).note (C + 14, 1.5, 0.5).note (C + 14, 2, 2), 1, NoteRole::anticipation },
        { "a suspension held over the beat", Score().note (C + 17, 0.5, 1.5).note (C + 16, 2, 2), 0, NoteRole::suspension },
        { "an appoggiatura struck after a leap", Score().note (C + 7, 0, 1).note (C + 14, 2, 1).note (C + 12, 3, 1), 1, NoteRole::appoggiatura },
        { "a tone struck again on the beat and rising by step is prepared, no appoggiatura",
          Score().note (C + 4, 0, 1).note (C + 4, 1, 1).note (C + 5, 2, 1), 1, NoteRole::harmony },
        { "a held bass under two bars", Score().note (C - 24, 0, 8), 0, NoteRole::pedal },
        { "a chord tone struck on the beat", Score().chord ({ C, C + 4, C + 7 }, 0, 4), 1, NoteRole::harmony },
    };
    for (const auto& c : cases)
    {
        auto score = c.score;
        score.bars = 2;
        const auto roles = rolesOf (score);
        ASSERT_LT (c.note, roles.size()) << c.what;
        EXPECT_EQ (roles[c.note], c.role) << c.what;
    }
}

TEST (ChordModelMarks, ASuspensionIsDecorationOnlyFromTheBeatOn)
{
    Score score;
    score.note (C + 17, 0.5, 1.5).note (C + 16, 2, 2);
    const auto input = score.input();
    const auto marks = markNotes (input.notes, input.layout);
    EXPECT_DOUBLE_EQ (marks[0].from, 2.0);   // slices: the second beat
}

/** Two bars of many kinds of material at once: a bass line with a pedal,
    passing and neighbour notes, a suspension, a struck voicing, a rest. */
ModelInput busyInput (int precision)
{
    Score score;
    score.bars = 2;
    score.note (C - 24, 0, 3).note (C - 20, 3, 1).note (C - 19, 4, 2).note (C - 17, 6, 2);
    score.chord ({ C + 4, C + 7, C + 10 }, 0, 2).note (C + 12, 0, 1).note (C + 14, 1, 0.5).note (C + 16, 1.5, 1);
    score.note (C + 17, 2.5, 1.5).note (C + 16, 4, 1).note (C + 17, 5, 0.5).note (C + 16, 5.5, 0.5);
    score.chord ({ C + 5, C + 9, C + 12, C + 14 }, 4, 1.5).chord ({ C + 7, C + 11, C + 14 }, 6, 1);
    auto input = score.input();
    input.precision = precision;
    input.barKeys = { { 0, true }, { 9, false } };
    return input;
}

/** Weights drawn at random, a third of them nothing, so that ties come up. */
Weights randomWeights (unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-2.0f, 2.0f);
    Weights w {};
    for (auto& x : w)
        x = random() % 3 == 0 ? 0.0f : value (random);
    return w;
}

/** The rows of evidence of a one-bar score's whole bar under a label. */
Weights barRowOf (const Score& score, int label)
{
    const auto input = score.input();
    const Reading reading (input);
    Weights row {};
    RowSink sink { row };
    spanEvidence (reading.table.summary (0, 8), label, input.layout, sink);
    return row;
}

//== Slices and evidence =======================================================

TEST (ChordModelEvidence, APassingToneIsExplainedNotForeign)
{
    Score score;
    score.chord ({ C - 12, C + 4, C + 7 }, 0, 4).note (C + 12, 0, 1).note (C + 14, 1, 0.5).note (C + 16, 1.5, 2.5);
    const auto input = score.input();
    const Reading reading (input);
    const auto span = reading.table.summary (0, 8);
    Weights triad {}, seventh {};
    RowSink a { triad }, b { seventh };
    spanEvidence (span, labelOf (0, Quality::major), input.layout, a);
    spanEvidence (span, labelOf (0, Quality::dominant7), input.layout, b);
    EXPECT_GT (triad[fStepwiseTones], 0.0f);
    EXPECT_FLOAT_EQ (seventh[fSeventhMissing], 1.0f);   // the D passes: no seventh sounds
    EXPECT_FLOAT_EQ (triad[fForeignTones], 0.0f);
    EXPECT_FLOAT_EQ (triad[fBassRoot], 1.0f);
}

TEST (ChordModelEvidence, WhatSoundsInTheFirstBeatIsWeighedAgain)
{
    // C E G for the bar with an F: struck with them, or on the last beat.
    for (const double at : { 0.0, 3.0 })
    {
        Score score;
        score.chord ({ C - 12, C + 4, C + 7 }, 0, 4).note (C + 5, at, 1);
        const auto row = barRowOf (score, labelOf (0, Quality::major));
        EXPECT_GT (row[fOpeningTones], 0.0f);
        EXPECT_GT (row[fOpeningRoot], 0.0f);
        EXPECT_LT (row[fOpeningRoot], row[fOpeningTones]);
        if (at == 0.0)
            EXPECT_GT (row[fOpeningForeign], 0.0f) << "F struck with the chord opens the span";
        else
            EXPECT_FLOAT_EQ (row[fOpeningForeign], 0.0f) << "F on the last beat is not in the first";
    }
}

TEST (ChordModelEvidence, TheSearchScoresEverySpanAsItsRowsWeighIt)
{
    const auto input = busyInput (1);
    const Reading reading (input);
    for (const unsigned seed : { 1u, 2u, 3u })
    {
        const auto w = randomWeights (seed);
        const SpanScorer scorer (w, input.layout);
        SpanScorer::Scores scores;
        for (int start = 0; start < 16; ++start)
            for (int end = start + 1; end <= 16; ++end)
            {
                const auto span = reading.table.summary (start, end);
                scorer.score (span, scores);
                for (int label = 0; label < kLabels; ++label)
                {
                    ScoreSink sink { w };
                    spanEvidence (span, label, input.layout, sink);
                    ASSERT_NEAR (scores[(size_t) label], sink.total, 1e-4f * (1.0f + std::abs (sink.total)))
                        << "span " << start << "-" << end << ", label " << label << ", seed " << seed;
                }
            }
    }
}

TEST (ChordModelEvidence, ASeventhChordWithoutItsSeventhIsMarked)
{
    Score score;
    score.chord ({ C - 5, C + 2, C + 7, C + 11 }, 0, 4);   // G B D, no F
    const auto row = barRowOf (score, labelOf (7, Quality::dominant7));
    EXPECT_FLOAT_EQ (row[fSeventhMissing], 1.0f);
    EXPECT_FLOAT_EQ (row[fRootMissing], 0.0f);
}

TEST (ChordModelEvidence, TheBassOnTheStrongBeatsNamesTheRootUnderARootlessVoicing)
{
    // F7 as A Eb G D over a walking bass F G A C: the voicing spells Am7b5,
    // the bass on the downbeat and the third beat names F.
    Score score;
    score.chord ({ C - 3, C + 3, C + 7, C + 14 }, 0, 4);
    score.note (C - 31, 0, 1).note (C - 29, 1, 1).note (C - 27, 2, 1).note (C - 24, 3, 1);
    const auto input = score.input();
    const Reading reading (input);
    const auto span = reading.table.summary (0, 8);
    Weights dominant {}, halfDiminished {};
    RowSink a { dominant }, b { halfDiminished };
    spanEvidence (span, labelOf (5, Quality::dominant7), input.layout, a);
    spanEvidence (span, labelOf (9, Quality::halfDiminished7), input.layout, b);
    EXPECT_FLOAT_EQ (dominant[fBassRootOnBeats], 1.0f);            // F on the downbeat
    EXPECT_FLOAT_EQ (dominant[fBassForeignOnBeats], 0.0f);
    EXPECT_GT (dominant[fTensionTones], 0.0f);                      // D, the thirteenth
    EXPECT_FLOAT_EQ (halfDiminished[fBassRootOnBeats], 0.75f);      // A on the strong third beat only
    EXPECT_FLOAT_EQ (halfDiminished[fBassForeignOnBeats], 1.0f);    // F is no tone of Am7b5
    EXPECT_FLOAT_EQ (halfDiminished[fBassAloofOnBeats], 1.0f);      // nor does it pass or lean
    // The other beats apart: G leads on the second, C the fifth on the fourth.
    EXPECT_FLOAT_EQ (dominant[fBassRootOnWeakBeats], 0.0f);
    EXPECT_FLOAT_EQ (dominant[fBassForeignOnWeakBeats], 1.0f);
    EXPECT_FLOAT_EQ (dominant[fBassToneOnWeakBeats], 1.0f);
}

TEST (ChordModelEvidence, AToneStruckWithTheChordIsToldFromALinesTone)
{
    // A seventh struck in the voicing belongs to the chord as a line's note does not.
    Score voicing, line;
    voicing.chord ({ C, C + 4, C + 7, C + 11 }, 0, 4);
    line.chord ({ C, C + 4, C + 7 }, 0, 4).note (C + 23, 1, 2);
    for (const auto* score : { &voicing, &line })
    {
        const auto row = barRowOf (*score, labelOf (0, Quality::major));
        EXPECT_GT (row[fForeignTones], 0.0f);
        EXPECT_FLOAT_EQ (row[fForeignVoiced], score == &voicing ? row[fForeignTones] : 0.0f);
    }
}

TEST (ChordModelEvidence, APlaceTellsWhereTheBassMovesAndAChordIsStruck)
{
    Score score;
    score.chord ({ C - 24, C, C + 4, C + 7 }, 0, 2).note (C + 12, 1, 1).chord ({ C - 19, C + 5, C + 9, C + 12 }, 2, 2)
        .chord ({ C - 17, C + 7, C + 11, C + 14 }, 4, 2);
    score.bars = 2;
    const auto input = score.input();
    const Reading reading (input);
    const auto middle = reading.table.cueAt (4), inside = reading.table.cueAt (2), stepped = reading.table.cueAt (8);
    EXPECT_TRUE (middle.bassMoves);
    EXPECT_TRUE (middle.bassLeaps);    // C to F
    EXPECT_TRUE (middle.struck);
    EXPECT_FALSE (inside.bassMoves);   // a melody note alone on the second beat
    EXPECT_FALSE (inside.struck);
    EXPECT_TRUE (stepped.bassMoves);
    EXPECT_FALSE (stepped.bassLeaps);  // F to G: a bass that steps may pass
}

TEST (ChordModelEvidence, AVoicingHeldOverAMovingBassIsToldFromANewOne)
{
    // Dm7 comped as F A C E over a bass walking D, G; then G7 as F B D.
    // (The bass's pitch class is left out above it, doubled or not.)
    Score score;
    score.chord ({ C + 5, C + 9, C + 12, C + 16 }, 0, 4).note (C - 22, 0, 2).note (C - 29, 2, 2);
    score.chord ({ C + 5, C + 11, C + 14 }, 4, 4).note (C - 29, 4, 4);
    score.bars = 2;
    const Reading reading (score.input());
    const auto held = reading.table.cueAt (4), changed = reading.table.cueAt (8);
    EXPECT_TRUE (held.bassMoves);
    EXPECT_FLOAT_EQ (held.upperShared, 1.0f);
    EXPECT_FLOAT_EQ (changed.upperShared, 0.25f);   // only the F goes on
}

TEST (ChordModelEvidence, TheBassWeighsItsPlaceInTheChordForEachQualityApart)
{
    // B D F over D: the leading-tone triad in its usual first inversion, or
    // G7 without its root over its fifth, or Dm over its root.
    Score score;
    score.chord ({ C - 10, C + 2, C + 5, C + 11 }, 0, 4);
    const struct
    {
        int label;
        Feature place;
        int position;
    } cases[] {
        { labelOf (11, Quality::diminished), fBassThird, 1 },
        { labelOf (7, Quality::dominant7), fBassFifth, 2 },
        { labelOf (2, Quality::minor), fBassRoot, 0 },
        { labelOf (5, Quality::major6), fBassSeventh, 3 },   // F6: D is its sixth
        { labelOf (0, Quality::major), fBassOther, 4 },
    };
    for (const auto& c : cases)
    {
        const auto row = barRowOf (score, c.label);
        EXPECT_FLOAT_EQ (row[c.place], 1.0f) << c.label;
        for (int q = 0; q < kQualities; ++q)
            for (int position = 0; position < 5; ++position)
                EXPECT_FLOAT_EQ (row[(size_t) (fBassByQualityFirst + 5 * q + position)],
                                 q == (int) qualityOf (c.label) && position == c.position ? 1.0f : 0.0f)
                    << c.label << " " << q << " " << position;
    }
}

TEST (ChordModelEvidence, AMinorSeventhTakesItsEleventhAsATension)
{
    // Dm11 voiced D F A C G: the G is the minor seventh's eleventh, but
    // foreign to a D minor triad and to a dominant on D.
    Score score;
    score.chord ({ C - 10, C + 5, C + 9, C + 12, C + 19 }, 0, 4);
    const auto minorSeventh = barRowOf (score, labelOf (2, Quality::minor7));
    EXPECT_GT (minorSeventh[fTensionTones], 0.0f);
    EXPECT_FLOAT_EQ (minorSeventh[fForeignTones], 0.0f);
    for (const auto quality : { Quality::minor, Quality::dominant7 })
    {
        const auto row = barRowOf (score, labelOf (2, quality));
        EXPECT_FLOAT_EQ (row[fTensionTones], 0.0f);
        EXPECT_GT (row[fForeignTones], 0.0f);
    }
}

TEST (ChordModelEvidence, AlteredTensionsAreWeighedApartFromNaturalOnes)
{
    // C13(9) as E A Bb D over C: read as C7 the D and A are its ninth and
    // thirteenth; read as D7 the E is a ninth but the Bb a flat thirteenth.
    Score score;
    score.chord ({ C + 4, C + 9, C + 10, C + 14 }, 0, 4).note (C - 24, 0, 4);
    const auto input = score.input();
    const Reading reading (input);
    const auto span = reading.table.summary (0, 8);
    Weights onC {}, onD {};
    RowSink a { onC }, b { onD };
    spanEvidence (span, labelOf (0, Quality::dominant7), input.layout, a);
    spanEvidence (span, labelOf (2, Quality::dominant7), input.layout, b);
    EXPECT_GT (onC[fTensionTones], 0.0f);
    EXPECT_FLOAT_EQ (onC[fAlteredTones], 0.0f);
    EXPECT_FLOAT_EQ (onD[fTensionTones], onC[fTensionTones] / 2.0f);
    EXPECT_FLOAT_EQ (onD[fAlteredTones], onC[fTensionTones] / 2.0f);
}

TEST (ChordModelEvidence, ANewQualityOverTheSameRootIsAChangeOfItsOwn)
{
    const auto input = Score().input();
    Weights split {}, moved {};
    RowSink a { split }, b { moved };
    stepEvidence (labelOf (0, Quality::major), labelOf (0, Quality::dominant7), 4, input.barKeys[0], {}, input.layout, a);
    stepEvidence (labelOf (0, Quality::major), labelOf (5, Quality::major), 4, input.barKeys[0], {}, input.layout, b);
    EXPECT_FLOAT_EQ (split[fSameRootChange], 1.0f);
    EXPECT_FLOAT_EQ (moved[fSameRootChange], 0.0f);
    EXPECT_FLOAT_EQ (split[fChangeOnStrongBeat], 1.0f);
}

//== The search ================================================================

/** Every path over a tiny layout, scored as the search scores it, for comparison. */
float bestByHand (const PathSearch& search, const Weights& w, int precision)
{
    float best = -std::numeric_limits<float>::infinity();
    const auto score = [&] (const std::vector<SpanChoice>& path)
    {
        const auto row = search.rowOf (path);
        float total = 0.0f;
        for (size_t f = 0; f < row.size(); ++f)
            total += w[f] * row[f];
        for (size_t k = 1; k < path.size(); ++k)
            total += path[k].label != path[k - 1].label ? PathSearch::changeBias (precision) : 0.0f;
        return total;
    };
    for (int a = 0; a < kLabels; ++a)
    {
        best = std::max (best, score ({ { 0, 4, a } }));
        for (int b = 0; b < kLabels; ++b)
            best = std::max (best, score ({ { 0, 2, a }, { 2, 4, b } }));
    }
    return best;
}

TEST (ChordModelSearch, FindsTheBestPathOfATinyTable)
{
    // One bar of two beats: C major, then G with its seventh in the bass.
    ModelInput input;
    input.notes = { { 48, 0, 2 }, { 64, 0, 2 }, { 67, 0, 2 }, { 53, 2, 4 }, { 59, 2, 4 }, { 62, 2, 4 }, { 67, 2, 4 } };
    input.layout.sliceCount = 4;
    input.layout.barSlices = 4;
    input.layout.beatSlices = 2;
    input.barKeys = { { 0, true } };
    input.precision = 0;   // changes on the two beats only
    const Reading reading (input);
    for (const auto* weights : { &fittedWeights(), &activeWeights() })
    {
        const auto path = reading.search.best (*weights);
        ASSERT_FALSE (path.empty());
        const auto row = reading.search.rowOf (path);
        float total = 0.0f;
        for (size_t f = 0; f < row.size(); ++f)
            total += (*weights)[f] * row[f];
        for (size_t k = 1; k < path.size(); ++k)
            total += path[k].label != path[k - 1].label ? PathSearch::changeBias (0) : 0.0f;
        EXPECT_NEAR (total, bestByHand (reading.search, *weights, 0), 1e-3f);
    }

    // With chord tones alone weighed against foreign ones, the two chords are plain.
    Weights plain {};
    plain[fChordTones] = 1.0f;
    plain[fForeignTones] = -2.0f;
    plain[fChangeOnBeat] = -0.5f - PathSearch::changeBias (0);
    plain[fSeventhMissing] = -1.0f;
    const auto path = reading.search.best (plain);
    ASSERT_EQ (path.size(), 2u);
    EXPECT_EQ (path[0], (SpanChoice { 0, 2, labelOf (0, Quality::major) }));
    EXPECT_EQ (path[1], (SpanChoice { 2, 4, labelOf (7, Quality::dominant7) }));
}

/** The best score over a run by a search that weighs every step from every
    label to every label, as the search's objective scores them. */
float bestWeighingEveryStep (const Reading& reading, const Weights& w)
{
    const auto& input = reading.input;
    const auto& places = reading.search.places();
    const float bias = PathSearch::changeBias (input.precision);
    constexpr float none = -std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> ending (places.size(), std::vector<float> (kLabels, none));
    for (size_t j = 1; j < places.size(); ++j)
        for (size_t i = 0; i < j; ++i)
        {
            if (! reading.search.allows (places[i], places[j]))
                continue;
            const auto span = reading.table.summary (places[i], places[j]);
            for (int to = 0; to < kLabels; ++to)
            {
                const bool holdsOnly = heardNothing (span) && to != kNoChord;
                if (holdsOnly && span.silentBar)
                    continue;
                ScoreSink own { w };
                spanEvidence (span, to, input.layout, own);
                float into = i == 0 && ! holdsOnly ? 0.0f : none;
                for (int from = 0; i > 0 && from < kLabels; ++from)
                {
                    if (ending[i][(size_t) from] == none || (holdsOnly && from != to))
                        continue;
                    ScoreSink step { w }, cue { w };
                    stepEvidence (from, to, places[i], keyAt (input, places[i]), {}, input.layout, step);
                    cueEvidence (reading.table.cueAt (places[i]), cue);
                    const float cost = from == to ? step.total : std::min (step.total + bias, std::max (step.total, 0.0f)) + cue.total;
                    into = std::max (into, ending[i][(size_t) from] + cost);
                }
                ending[j][(size_t) to] = std::max (ending[j][(size_t) to], into + own.total);
            }
        }
    return *std::max_element (ending.back().begin(), ending.back().end());
}

/** A path's score as the search's objective scores it. */
float scoreOf (const Reading& reading, const std::vector<SpanChoice>& path, const Weights& w)
{
    const auto& input = reading.input;
    const float bias = PathSearch::changeBias (input.precision);
    float total = 0.0f;
    for (size_t k = 0; k < path.size(); ++k)
    {
        ScoreSink own { w };
        spanEvidence (reading.table.summary (path[k].start, path[k].end), path[k].label, input.layout, own);
        total += own.total;
        if (k == 0)
            continue;
        ScoreSink step { w }, cue { w };
        stepEvidence (path[k - 1].label, path[k].label, path[k].start, keyAt (input, path[k].start), {}, input.layout, step);
        cueEvidence (reading.table.cueAt (path[k].start), cue);
        total += path[k - 1].label == path[k].label ? step.total
                                                     : std::min (step.total + bias, std::max (step.total, 0.0f)) + cue.total;
    }
    return total;
}

/** The search finds, under random weights, what one weighing every step finds. */
void expectSearchWeighsEveryStep (const Reading& reading, std::initializer_list<unsigned> seeds)
{
    for (const unsigned seed : seeds)
    {
        const auto w = randomWeights (seed);
        const auto path = reading.search.best (w);
        ASSERT_FALSE (path.empty());
        const float expected = bestWeighingEveryStep (reading, w);
        EXPECT_NEAR (scoreOf (reading, path, w), expected, 1e-3f * (1.0f + std::abs (expected)))
            << "precision " << reading.input.precision << ", seed " << seed;
    }
}

TEST (ChordModelSearch, FindsWhatASearchWeighingEveryStepFinds)
{
    for (const int precision : { 0, 1, 2 })
    {
        const Reading reading (busyInput (precision));
        expectSearchWeighsEveryStep (reading, { 3u, 9u, 13u });
    }
}

TEST (ChordModelSearch, OverSilenceAChordOnlyGoesOn)
{
    // C for two beats, silence to the bar's end and for a whole bar, then a
    // bar that is silent for two beats before G sounds. A span where nothing
    // is heard holds the chord before or is none; a silent bar is none.
    Score score;
    score.bars = 3;
    score.chord ({ C - 12, C + 4, C + 7 }, 0, 2).chord ({ C - 5, C + 2, C + 11 }, 10, 2);
    auto input = score.input();
    // Weights that would name a chord over every silence.
    Weights loud {};
    loud[fChordTones] = 1.0f;
    loud[fForeignTones] = -1.0f;
    loud[fChordOnSilence] = 5.0f;
    loud[fNoChord] = -5.0f;
    loud[fChangeOnDownbeat] = loud[fChangeOnStrongBeat] = loud[fChangeOnBeat] = 1.0f;
    for (const int precision : { 0, 1, 2 })
    {
        input.precision = precision;
        const Reading reading (input);
        const auto labels = labelsByBeat (input, loud);
        ASSERT_EQ (labels.size(), 12u);
        EXPECT_EQ (labels[1], labels[0]) << "the silence after C goes on with it, or is none";
        EXPECT_TRUE (labels[2] == labels[0] || labels[2] == kNoChord);
        EXPECT_TRUE (labels[3] == labels[0] || labels[3] == kNoChord);
        for (const int beat : { 4, 5, 6, 7 })
            EXPECT_EQ (labels[(size_t) beat], kNoChord) << "beat " << beat;
        // Before G the silence is none, or G's span reaching back over it.
        EXPECT_NE (labels[10], kNoChord);
        for (const int beat : { 8, 9 })
            EXPECT_TRUE (labels[(size_t) beat] == kNoChord || labels[(size_t) beat] == labels[10]) << "beat " << beat;
        expectSearchWeighsEveryStep (reading, { 5u, 21u });
    }
}

TEST (ChordModelSearch, PrecisionMovesTheCostOfAChange)
{
    EXPECT_LT (PathSearch::changeBias (0), PathSearch::changeBias (1));
    EXPECT_LT (PathSearch::changeBias (1), PathSearch::changeBias (2));

    // Broad changes on beats only, Balanced also between them.
    Score score;
    ModelInput input = score.input();
    input.precision = 0;
    const Reading broad (input);
    EXPECT_EQ (broad.search.places(), (std::vector<int> { 0, 2, 4, 6, 8 }));
    input.precision = 1;
    const Reading balanced (input);
    EXPECT_EQ (balanced.search.places(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
}

//== Readings with the shipped weights =========================================

TEST (ChordModelReading, AiiVIIsNamedWithItsSevenths)
{
    Score score;
    score.bars = 3;
    score.chord ({ C - 10, C + 5, C + 9, C + 12 }, 0, 4);    // D  F A C
    score.chord ({ C - 5, C + 5, C + 11, C + 14 }, 4, 4);    // G  F B D
    score.chord ({ C - 12, C + 4, C + 11, C + 7 }, 8, 4);    // C  E B G
    const auto labels = labelsByBeat (score.input());
    ASSERT_EQ (labels.size(), 12u);
    EXPECT_EQ (labels[0], labelOf (2, Quality::minor7));
    EXPECT_EQ (labels[4], labelOf (7, Quality::dominant7));
    EXPECT_EQ (labels[8], labelOf (0, Quality::major7));
}

TEST (ChordModelReading, ASixFourAndItsResolutionAreTwoChords)
{
    Score score;
    score.bars = 2;
    score.note (C - 17, 0, 4);                                // G in the bass all bar
    score.chord ({ C, C + 4, C + 7 }, 0, 2);                  // C E G over it
    score.chord ({ C - 1, C + 2, C + 5 }, 2, 2);              // B D F over it
    score.chord ({ C - 24, C, C + 4, C + 7 }, 4, 4);          // C
    const auto labels = labelsByBeat (score.input());
    ASSERT_EQ (labels.size(), 8u);
    EXPECT_NE (labels[0], labels[2]);
    EXPECT_EQ (rootOf (labels[2]), 7);
    EXPECT_EQ (labels[4], labelOf (0, Quality::major));
}

TEST (ChordModelReading, ATriadHeldOrStruckAgainIsOneChordAtEveryPrecision)
{
    // C E G, then A C E, two bars each, held or struck again each bar: a
    // change cheaper at Detailed never alternates C with a C7 nobody plays.
    for (const bool struck : { false, true })
        for (const int precision : { 0, 1, 2 })
        {
            SCOPED_TRACE (juce::String (struck ? "struck" : "held") + ", precision " + juce::String (precision));
            Score score;
            score.bars = 4;
            for (int half = 0; half < 2; ++half)
                for (int bar = 0; bar < (struck ? 2 : 1); ++bar)
                    score.chord (half == 0 ? std::initializer_list<int> { C - 12, C + 4, C + 7 } : std::initializer_list<int> { C - 15, C, C + 4 },
                                 8.0 * half + 4.0 * bar, struck ? 4.0 : 8.0);
            auto input = score.input();
            input.precision = precision;
            const auto path = readChords (input, activeWeights());
            ASSERT_EQ (path.size(), 4u); // a span per bar: no span crosses a bar line
            for (size_t bar = 0; bar < path.size(); ++bar)
                EXPECT_EQ (path[bar].label, bar < 2 ? labelOf (0, Quality::major) : labelOf (9, Quality::minor)) << bar;
        }
}

TEST (ChordModelReading, ChordsChangeOverAPedal)
{
    Score score;
    score.bars = 3;
    score.note (C - 24, 0, 12);                               // C held under three bars
    score.chord ({ C + 4, C + 7, C + 12 }, 0, 4);             // C
    score.chord ({ C + 5, C + 9, C + 12 }, 4, 4);             // F over C
    score.chord ({ C + 4, C + 7, C + 12 }, 8, 4);             // C
    const auto labels = labelsByBeat (score.input());
    ASSERT_EQ (labels.size(), 12u);
    EXPECT_EQ (labels[0], labelOf (0, Quality::major));
    EXPECT_EQ (labels[4], labelOf (5, Quality::major));
    EXPECT_EQ (labels[8], labelOf (0, Quality::major));
}

TEST (ChordModelReading, AUnisonMotifNamesNoSeventhOrForeignChord)
{
    // G in octaves, struck on every beat: one pitch class implies at most its own triad.
    Score score;
    for (int beat = 0; beat < 4; ++beat)
        score.chord ({ C - 5, C + 7 }, beat, 0.5);
    const auto labels = labelsByBeat (score.input());
    ASSERT_EQ (labels.size(), 4u);
    for (const int label : labels)
        EXPECT_TRUE (label == kNoChord || (toneMask (label) & (1 << 7)) != 0) << label;
}

/** Automatic mode by the model, at 960 ticks a quarter, in a major key. */
MidiSegmentation::Params modelParams (const char* tonic, double endTick)
{
    MidiSegmentation::Params params;
    params.key.root = tonic;
    params.key.mode = "major";
    params.ticksPerQuarter = 960;
    params.endTick = endTick;
    return params;
}

TEST (ChordModelReading, AChoraleChangesChordOnEveryBeatOverItsOwnBass)
{
    // C, Am over C, F, G | Em, Am, Dm over F, G | C: four voices, a chord a beat.
    const std::vector<std::vector<int>> beats { { 48, 64, 67, 72 }, { 48, 64, 69, 72 }, { 41, 65, 69, 72 }, { 43, 62, 67, 71 },
                                                { 40, 64, 67, 71 }, { 45, 64, 69, 72 }, { 41, 62, 69, 74 }, { 43, 62, 67, 71 } };
    std::vector<MidiSegmentation::DetectedNote> notes;
    for (size_t beat = 0; beat < beats.size(); ++beat)
        for (const int pitch : beats[beat])
            notes.push_back ({ pitch, beat * 960.0, (beat + 1) * 960.0 - 10.0 });
    for (const int pitch : { 48, 64, 67, 72 })
        notes.push_back ({ pitch, 8 * 960.0, 12 * 960.0 });
    auto params = modelParams ("C", 12 * 960.0);
    const auto chords = MidiSegmentation::segmentNotes (notes, params);
    std::string read;
    for (const auto& chord : chords)
        read += (read.empty() ? "" : " ") + chord.root.toStdString() + (chord.quality == "min" ? "m" : "")
              + (chord.inversion > 0 ? "/" + std::to_string (chord.inversion) : "");
    EXPECT_EQ (read, "C Am/1 F G Em Am Dm/1 G C");
}

TEST (ChordModelReading, AVoicingNamesItsTensionsAndALineItsChordAlone)
{
    // A bar each at 960 ticks a quarter: C under a struck voicing E Bb D A;
    // then C under E G Bb with a melody passing D E F on the beats.
    std::vector<MidiSegmentation::DetectedNote> notes;
    for (const int pitch : { 36, 64, 70, 74, 81 })
        notes.push_back ({ pitch, 0.0, 3840.0 });
    for (const int pitch : { 36, 64, 67, 70 })
        notes.push_back ({ pitch, 3840.0, 7680.0 });
    for (int beat = 0; beat < 4; ++beat)
        notes.push_back ({ 72 + std::array<int, 4> { 0, 2, 4, 5 }[(size_t) beat], 3840.0 + beat * 960.0, 3840.0 + (beat + 1) * 960.0 });
    auto params = modelParams ("F", 7680.0);
    const auto chords = MidiSegmentation::segmentNotes (notes, params);
    ASSERT_GE (chords.size(), 2u);
    EXPECT_EQ (chords[0].root, "C");
    EXPECT_EQ (chords[0].quality, "7");
    EXPECT_TRUE (chords[0].extensions.contains ("9") && chords[0].extensions.contains ("13")) << chords[0].display;
    EXPECT_EQ (chords[1].root, "C");
    EXPECT_TRUE (chords[1].extensions.isEmpty()) << chords[1].display;

    // Ignore extensions leaves the seventh chord bare.
    params.ignoreExtensions = true;
    const auto plain = MidiSegmentation::segmentNotes (notes, params);
    ASSERT_FALSE (plain.empty());
    EXPECT_TRUE (plain[0].extensions.isEmpty()) << plain[0].display;
}

TEST (ChordModelReading, ALongBarChangesChordWhereItsHarmonyDoes)
{
    // One bar of 4/1 (32 eighths): C struck for ten beats, then F for six.
    std::vector<MidiSegmentation::DetectedNote> notes;
    for (const int pitch : { 48, 64, 67, 72 })
        notes.push_back ({ pitch, 0.0, 10 * 960.0 });
    for (const int pitch : { 41, 65, 69, 72 })
        notes.push_back ({ pitch, 10 * 960.0, 16 * 960.0 });
    auto params = modelParams ("C", 16 * 960.0);
    params.tsNum = 4;
    params.tsDen = 1;
    params.precision = 2;
    std::map<std::string, float> beats;
    for (const auto& chord : MidiSegmentation::segmentNotes (notes, params))
        beats[chord.root.toStdString() + chord.quality.toStdString()] += chord.duration;
    EXPECT_EQ (beats, (std::map<std::string, float> { { "Cmaj", 10.0f }, { "Fmaj", 6.0f } }));
}

TEST (ChordModelReading, AutomaticModeReadsByTheModel)
{
    // ii7 V7 Imaj7, a bar each, at 960 ticks a quarter.
    std::vector<MidiSegmentation::DetectedNote> notes;
    const int bars[3][4] = { { 50, 65, 69, 72 }, { 43, 65, 71, 74 }, { 48, 64, 71, 67 } };
    for (int bar = 0; bar < 3; ++bar)
        for (const int pitch : bars[bar])
            notes.push_back ({ pitch, bar * 3840.0, (bar + 1) * 3840.0 });
    auto params = modelParams ("C", 3 * 3840.0);
    const auto chords = MidiSegmentation::segmentNotes (notes, params);
    ASSERT_EQ (chords.size(), 3u);
    EXPECT_EQ (chords[0].root, "D");
    EXPECT_EQ (chords[0].quality, "min7");
    EXPECT_EQ (chords[1].root, "G");
    EXPECT_EQ (chords[1].quality, "7");
    EXPECT_EQ (chords[2].root, "C");
    EXPECT_EQ (chords[2].quality, "maj7");
    for (const auto& chord : chords)
        EXPECT_FLOAT_EQ (chord.duration, 4.0f);
}

//== Labels ====================================================================

TEST (ChordModelLabels, TheNearestLabelOfAnAnalysedChord)
{
    EXPECT_EQ (nearestLabel (7, (1 << 7) | (1 << 11) | (1 << 2) | (1 << 5)), labelOf (7, Quality::dominant7));
    EXPECT_EQ (nearestLabel (9, (1 << 9) | (1 << 0) | (1 << 4)), labelOf (9, Quality::minor));
    EXPECT_EQ (nearestLabel (11, (1 << 11) | (1 << 2) | (1 << 5) | (1 << 8)), labelOf (11, Quality::diminished7));
    EXPECT_EQ (toneMask (labelOf (2, Quality::minor7)), (1 << 2) | (1 << 5) | (1 << 9) | (1 << 0));
    EXPECT_EQ (toneMask (kNoChord), 0);
    // A chart's sixth chords and suspended dominants have labels of their own.
    EXPECT_EQ (nearestLabel (0, (1 << 0) | (1 << 4) | (1 << 7) | (1 << 9)), labelOf (0, Quality::major6));
    EXPECT_EQ (nearestLabel (9, (1 << 0) | (1 << 4) | (1 << 7) | (1 << 9)), labelOf (9, Quality::minor7));
    EXPECT_EQ (nearestLabel (10, (1 << 10) | (1 << 3) | (1 << 5) | (1 << 8) | (1 << 0)), labelOf (10, Quality::suspended7));
    EXPECT_EQ (nearestLabel (0, (1 << 0) | (1 << 4) | (1 << 7)), labelOf (0, Quality::major));
}

/** A span sounding the given pitch classes, each for the time given (4 when none), in a key. */
SpanSummary spanSounding (std::initializer_list<std::pair<int, float>> tones, KeyAt key = { 0, true }, int bass = -1)
{
    SpanSummary span;
    for (const auto& [pc, time] : tones)
    {
        span.sound[(size_t) pc] = time;
        span.heard |= 1 << pc;
    }
    span.key = key;
    span.bass = bass;
    return span;
}

TEST (ChordModelLabels, AChosenChordIsNamedByTheTonesItsSpanSounds)
{
    const KeyAt fMajor { 5, true }, aMinor { 9, false }, bFlatMajor { 10, true };
    const struct
    {
        const char* what;
        int label;
        SpanSummary span;
        int named;
    } cases[] = {
        // A seventh (a sixth chord's sixth) that never sounds names nothing.
        { "G7 without F is G", labelOf (7, Quality::dominant7), spanSounding ({ { 7, 4 }, { 11, 4 }, { 2, 4 } }), labelOf (7, Quality::major) },
        { "G7 without D stays", labelOf (7, Quality::dominant7), spanSounding ({ { 7, 4 }, { 11, 4 }, { 5, 4 } }), labelOf (7, Quality::dominant7) },
        { "F#°7 without D# is F#°", labelOf (6, Quality::diminished7), spanSounding ({ { 6, 4 }, { 9, 4 }, { 0, 4 } }), labelOf (6, Quality::diminished) },
        { "Bø without A is B°", labelOf (11, Quality::halfDiminished7), spanSounding ({ { 11, 4 }, { 2, 4 }, { 5, 4 } }), labelOf (11, Quality::diminished) },
        { "Dm7 without C is Dm", labelOf (2, Quality::minor7), spanSounding ({ { 2, 4 }, { 5, 4 }, { 9, 4 } }), labelOf (2, Quality::minor) },
        { "C6 without A is C", labelOf (0, Quality::major6), spanSounding ({ { 0, 4 }, { 4, 4 }, { 7, 4 } }), labelOf (0, Quality::major) },
        { "G7sus without F is Gsus4", labelOf (7, Quality::suspended7), spanSounding ({ { 7, 4 }, { 0, 4 }, { 2, 4 } }), labelOf (7, Quality::suspended4) },
        // A root that never sounds: the triad above it, where all of it sounds.
        { "G7 without G is B°", labelOf (7, Quality::dominant7), spanSounding ({ { 11, 4 }, { 2, 4 }, { 5, 4 } }), labelOf (11, Quality::diminished) },
        { "B°7 without B is D°", labelOf (11, Quality::diminished7), spanSounding ({ { 2, 4 }, { 5, 4 }, { 8, 4 } }), labelOf (2, Quality::diminished) },
        { "Am7 without A is C", labelOf (9, Quality::minor7), spanSounding ({ { 0, 4 }, { 4, 4 }, { 7, 4 } }), labelOf (0, Quality::major) },
        { "Cmaj7 without C is Em", labelOf (0, Quality::major7), spanSounding ({ { 4, 4 }, { 7, 4 }, { 11, 4 } }), labelOf (4, Quality::minor) },
        { "Bø without B is Dm", labelOf (11, Quality::halfDiminished7), spanSounding ({ { 2, 4 }, { 5, 4 }, { 9, 4 } }), labelOf (2, Quality::minor) },
        { "G7 with only B and F stays", labelOf (7, Quality::dominant7), spanSounding ({ { 11, 4 }, { 5, 4 } }), labelOf (7, Quality::dominant7) },
        // A diminished fifth outside the key that hardly sounds names no half-diminished chord.
        { "Cø with a passing G flat in B flat is Cm7", labelOf (0, Quality::halfDiminished7),
          spanSounding ({ { 0, 4 }, { 3, 4 }, { 10, 4 }, { 6, 1 } }, bFlatMajor), labelOf (0, Quality::minor7) },
        { "Cø whose G flat sounds in B flat stays", labelOf (0, Quality::halfDiminished7),
          spanSounding ({ { 0, 4 }, { 3, 4 }, { 10, 4 }, { 6, 4 } }, bFlatMajor), labelOf (0, Quality::halfDiminished7) },
        { "Bø with little F in C stays (the key's own)", labelOf (11, Quality::halfDiminished7),
          spanSounding ({ { 11, 4 }, { 2, 4 }, { 9, 4 }, { 5, 1 } }), labelOf (11, Quality::halfDiminished7) },
        // Two tones alone: the key's primary triad that holds them.
        { "E G in C is C", labelOf (4, Quality::minor), spanSounding ({ { 4, 4 }, { 7, 4 } }), labelOf (0, Quality::major) },
        { "D F in F is B flat", labelOf (2, Quality::minor), spanSounding ({ { 2, 4 }, { 5, 4 } }, fMajor), labelOf (10, Quality::major) },
        { "B D in C is G", labelOf (11, Quality::diminished), spanSounding ({ { 11, 4 }, { 2, 4 } }), labelOf (7, Quality::major) },
        { "C E in A minor is Am", labelOf (0, Quality::major), spanSounding ({ { 0, 4 }, { 4, 4 } }, aMinor), labelOf (9, Quality::minor) },
        { "D F# in C stays", labelOf (2, Quality::major), spanSounding ({ { 2, 4 }, { 6, 4 } }), labelOf (2, Quality::major) },
        { "Em7 of E G alone in C is C", labelOf (4, Quality::minor7), spanSounding ({ { 4, 4 }, { 7, 4 } }), labelOf (0, Quality::major) },
        // A triad without its fifth whose sixth sounds: the triad on the sixth.
        { "F A D is Dm", labelOf (5, Quality::major), spanSounding ({ { 5, 4 }, { 9, 4 }, { 2, 4 } }), labelOf (2, Quality::minor) },
        { "E G C is C", labelOf (4, Quality::minor), spanSounding ({ { 4, 4 }, { 7, 4 }, { 0, 3 } }), labelOf (0, Quality::major) },
        { "C E flat A flat is A flat", labelOf (0, Quality::minor), spanSounding ({ { 0, 4 }, { 3, 4 }, { 8, 4 } }), labelOf (8, Quality::major) },
        { "F A D with C heard stays F", labelOf (5, Quality::major), spanSounding ({ { 5, 4 }, { 9, 4 }, { 2, 4 }, { 0, 1 } }), labelOf (5, Quality::major) },
        { "a sixth struck late and held on stays C", labelOf (0, Quality::major), spanSounding ({ { 0, 8 }, { 4, 8 }, { 9, 1 } }), labelOf (0, Quality::major) },
        { "Fmaj7 over D stays", labelOf (5, Quality::major7), spanSounding ({ { 5, 4 }, { 9, 4 }, { 2, 4 }, { 4, 4 } }), labelOf (5, Quality::major7) },
        // A voicing over a bass a third below its root is the bass's chord.
        { "Gm7 over E flat is E flat major seventh (its ninth the voicing's seventh)", labelOf (7, Quality::minor7),
          spanSounding ({ { 3, 4 }, { 7, 4 }, { 10, 4 }, { 2, 4 }, { 5, 4 } }, { 3, true }, 3), labelOf (3, Quality::major7) },
        { "Cmaj7 over A is Am7", labelOf (0, Quality::major7), spanSounding ({ { 9, 4 }, { 0, 4 }, { 4, 4 }, { 7, 4 }, { 11, 4 } }, { 0, true }, 9),
          labelOf (9, Quality::minor7) },
        { "Bø over G is G7", labelOf (11, Quality::halfDiminished7), spanSounding ({ { 7, 4 }, { 11, 4 }, { 2, 4 }, { 5, 4 }, { 9, 4 } }, { 0, true }, 7),
          labelOf (7, Quality::dominant7) },
        { "Abmaj7 over B flat is B flat 7sus4 (the voicing its seventh to thirteenth)", labelOf (8, Quality::major7),
          spanSounding ({ { 10, 4 }, { 8, 4 }, { 0, 4 }, { 3, 4 }, { 7, 4 } }, { 3, true }, 10), labelOf (10, Quality::suspended7) },
        { "Gm7 over its root stays", labelOf (7, Quality::minor7), spanSounding ({ { 7, 4 }, { 10, 4 }, { 2, 4 }, { 5, 4 } }, { 5, true }, 7),
          labelOf (7, Quality::minor7) },
        // What sounds whole keeps its name.
        { "Em of E G B stays", labelOf (4, Quality::minor), spanSounding ({ { 4, 4 }, { 7, 4 }, { 11, 4 } }), labelOf (4, Quality::minor) },
        { "no chord", kNoChord, spanSounding ({ { 0, 4 } }), kNoChord },
    };
    for (const auto& c : cases)
        EXPECT_EQ (namedLabel (c.label, c.span), c.named) << c.what;
}

TEST (ChordModelLabels, AnEighthBeforeTheBarOfTheChordAfterItIsThatChordPushed)
{
    const auto bits = [] (std::initializer_list<int> pcs)
    {
        int heard = 0;
        for (const int pc : pcs)
            heard |= 1 << pc;
        return heard;
    };
    const int g = labelOf (7, Quality::major), em = labelOf (4, Quality::minor), c = labelOf (0, Quality::major);
    const struct
    {
        const char* what;
        int label, heard, next, named;
    } cases[] = {
        { "E G B named G before Em is Em", g, bits ({ 4, 7, 11 }), em, em },
        { "E B named G before Em is Em", g, bits ({ 4, 11 }), em, em },
        { "G B, the tones of both, stays G", g, bits ({ 7, 11 }), em, g },
        { "E G B D, a tone outside Em, stays", g, bits ({ 4, 7, 11, 2 }), em, g },
        { "C E G before Em stays C", c, bits ({ 0, 4, 7 }), em, c },
        { "nothing heard stays", g, 0, em, g },
        { "no chord after stays", g, bits ({ 4, 7, 11 }), kNoChord, g },
    };
    for (const auto& t : cases)
        EXPECT_EQ (pushedAsNext (t.label, t.heard, t.next), t.named) << t.what;
}

} // namespace
} // namespace sorvane::chordmodel
