/*
 * Scores one span against every label at once: the constructor folds the weights into per-key
 * label scores and per-quality bass scores, and score adds what sounds in the span. Each pitch
 * class gets a worth for every role a chord could give it. A role table maps each quality's
 * intervals to roles, so a label sums the worth of its twelve pitch classes plus penalties for its
 * unheard tones. A span in a silent bar allows only no chord. Spans where nothing sounds reuse one
 * cached result per length row and key, which score fills as it goes.
 */
#include "core/midi/model/SpanScores.h"

#include <algorithm>
#include <limits>

namespace sorvane::chordmodel
{

namespace
{
    /** What a pitch class is to a chord, as far as its evidence goes. */
    enum Role : std::uint8_t { root, third, seventh, tone, tension, altered, foreign, kRoles };

    /** Per quality and interval above the root: the tone's role. */
    struct QualityTables
    {
        // roles[q][above] is the role of the tone `above` semitones over the root for quality q;
        // an interval in none of the shape, tension or altered sets is foreign.
        std::array<std::array<Role, 12>, kQualities> roles {};
    };

    const QualityTables& qualityTables()
    {
        // Built on the first call and kept for the process, as a function-local static.
        static const QualityTables tables = []
        {
            QualityTables t;
            for (int q = 0; q < kQualities; ++q)
            {
                const auto quality = (Quality) q;
                const auto& shape = shapeOf (quality);
                for (int above = 0; above < 12; ++above)
                {
                    Role role = foreign;
                    // The root comes first, then the shape's tones (third and seventh by the
                    // shape's own positions), then tension, then altered: a tone of the shape
                    // never counts as tension.
                    if (above == 0)
                        role = root;
                    else if (evidence::has (shape.tones, above))
                        role = above == shape.third ? third : above == shape.seventh ? seventh : tone;
                    else if (evidence::isTension (quality, above))
                        role = tension;
                    else if (evidence::isAltered (quality, above))
                        role = altered;
                    t.roles[(size_t) q][(size_t) above] = role;
                }
            }
            return t;
        }();
        return tables;
    }
} // namespace

SpanScorer::SpanScorer (const Weights& weights, const BarLayout& barLayout)
    : w (weights), layout (barLayout), silent (4 * 24), silentMade (4 * 24, false)
{
    using namespace evidence;
    // Keys 0–11 are major and 12–23 minor, tonic k % 12; score derives the same index from
    // span.key, so the two layouts must agree.
    for (int k = 0; k < 24; ++k)
    {
        const KeyAt key { k % 12, k < 12 };
        const int scale = scaleOf (key);
        auto& scores = keyScores[(size_t) k];
        for (int label = 0; label < kChordLabels; ++label)
        {
            const int r = rootOf (label);
            const auto q = qualityOf (label);
            float s = 0.0f;
            if (has (scale, r))
                s += w[fRootInKey];
            if ((toneMask (label) & ~scale) == 0)
                s += w[fChordInKey];
            // The tonic chord counts only for major, major7 or major6 in a major key, and for
            // minor or minor7 in a minor one.
            if (r == key.tonic && (key.major ? q == Quality::major || q == Quality::major7 || q == Quality::major6
                                             : q == Quality::minor || q == Quality::minor7))
                s += w[fTonicChord];
            // Dominant: a major-like chord whose root is a fifth above the tonic, e.g. tonic D (2)
            // gives root 9.
            if (r == (key.tonic + 7) % 12 && isMajorLike (q))
                s += w[fDominantChord];
            s += w[(size_t) (fQualityFirst + (int) q)];
            // The double modulo keeps the degree in 0..11 when the root lies below the tonic: root
            // 2 and tonic 9 give (-7 % 12 + 12) % 12 = 5.
            const int degree = ((r - key.tonic) % 12 + 12) % 12;
            // Degree rows: twelve per mode, minor after major, each with four slots picked by
            // kindOf.
            s += w[(size_t) (fDegreeFirst + ((key.major ? 0 : 12) + degree) * 4 + kindOf (q))];
            scores[(size_t) label] = s;
        }
    }
    for (int q = 0; q < kQualities; ++q)
        for (int above = 0; above < 12; ++above)
        {
            const int position = bassPosition (shapeOf ((Quality) q), above);
            // A bass's interval above the root maps to one of five positions, scored by a shared
            // row plus a per-quality row.
            bassScores[(size_t) q][(size_t) above] = w[(size_t) (fBassRoot + position)] + w[(size_t) (fBassByQualityFirst + 5 * q + position)];
        }
}

void SpanScorer::score (const SpanSummary& span, Scores& out) const noexcept
{
    using namespace evidence;
    const auto& tables = qualityTables();

    // Length row: a beat or less, else the whole bar, else up to half the bar, else longer; the
    // beat test comes first, so a one-beat bar counts as a beat.
    const Feature lengthRow = span.length <= layout.beatSlices ? fSpanBeat
                            : span.wholeBar                    ? fSpanBar
                            : 2 * span.length <= layout.barSlices ? fSpanHalfBar
                                                                  : fSpanLonger;
    const float lengthScore = w[lengthRow];
    const auto keyIndex = (size_t) (span.key.tonic % 12 + (span.key.major ? 0 : 12));

    // Nothing sounds when there is no bass and every sound value is zero.
    const bool nothingSounds = span.bass < 0 && std::all_of (span.sound.begin(), span.sound.end(), [] (float s) { return s == 0.0f; });
    const auto lengthIndex = (size_t) (lengthRow - fSpanBeat);
    const size_t silentIndex = lengthIndex * 24 + keyIndex;
    if (span.silentBar)
    {
        // A bar where nothing sounds is a rest, whatever goes on around it
        // (a span of a silent bar has nothing sounding either).
        out.fill (-std::numeric_limits<float>::infinity());
        out[(size_t) kNoChord] = lengthScore + w[fNoChord];
        return;
    }
    // Whatever was stored first for this slot is returned for every later silent span with the
    // same length row and key.
    if (nothingSounds && silentMade[silentIndex])
    {
        out = silent[silentIndex];
        return;
    }

    // Each pitch class's worth in each role a chord can give it, twice over
    // so that a root's tones read on without wrapping; and 1 where a pitch
    // class is not heard.
    std::array<std::array<float, 24>, kRoles> worth {};
    std::array<float, 24> unheard {};
    float total = 0.0f;
    for (size_t pc = 0; pc < 12; ++pc)
    {
        const float s = span.sound[pc];
        total += s;
        const float bass = span.bassTime[pc], beats = span.bassOnBeats[pc], weak = span.bassOnWeakBeats[pc];

        worth[root][pc] = w[fChordTones] * s + w[fRootSounding] * s + w[fBassOnRoot] * bass + w[fBassRootOnBeats] * beats
                        + w[fBassRootOnWeakBeats] * weak;
        const float asTone = w[fChordTones] * s + w[fBassOnChordTone] * bass + w[fBassToneOnBeats] * beats
                           + w[fBassToneOnWeakBeats] * weak;
        const float opening = span.opening[pc];
        worth[root][pc] += w[fOpeningTones] * opening + w[fOpeningRoot] * opening;
        const float asToneOpening = asTone + w[fOpeningTones] * opening;
        worth[tone][pc] = asToneOpening;
        worth[third][pc] = asToneOpening + w[fThirdSounding] * s;
        worth[seventh][pc] = asToneOpening + w[fSeventhSounding] * s;

        static constexpr Feature ornamentRows[] { fStepwiseTones, fLeaningTones, fEarlyTones, fPedalTones };
        // The share of a pitch class that ornaments explain is weighed per kind; only the rest, s
        // minus that total, counts as tension, altered or foreign.
        const auto decoration = explainedOf (span, (int) pc);
        float asOther = 0.0f;
        for (size_t k = 0; k < (size_t) kOrnaments; ++k)
            asOther += w[ornamentRows[k]] * decoration.byKind[k];
        const float rest = s - decoration.total;
        asOther += w[fOpeningForeign] * opening + w[fBassForeignOnBeats] * beats + w[fBassAloofOnBeats] * span.plainBassOnBeats[pc] + w[fBassForeignOnWeakBeats] * weak;
        worth[tension][pc] = asOther + w[fTensionTones] * rest;
        worth[altered][pc] = asOther + w[fAlteredTones] * rest;
        // The voiced foreign weight applies at most to the unexplained rest.
        worth[foreign][pc] = asOther + w[fForeignTones] * rest + w[fForeignVoiced] * std::min (span.voiced[pc], rest);
        unheard[pc] = has (span.heard, (int) pc) ? 0.0f : 1.0f;
    }
    // Copies 0–11 into 12–23, so reading row + above at r gives pitch class r + above without
    // wrapping: above 7 and root 10 read index 17, pitch class 5.
    for (auto& row : worth)
        std::copy (row.begin(), row.begin() + 12, row.begin() + 12);
    std::copy (unheard.begin(), unheard.begin() + 12, unheard.begin() + 12);

    // No chord ignores roles and pays a weight per unit of total sound instead.
    out[(size_t) kNoChord] = lengthScore + w[fNoChord] + w[fNoChordSounding] * total;

    float shared = lengthScore;
    // heard is a bit mask: zero means nothing heard, and x & (x - 1) == 0 holds when one bit is
    // set, e.g. 0b100 & 0b011 = 0.
    if (span.heard == 0)
        shared += w[fChordOnSilence];
    else if ((span.heard & (span.heard - 1)) == 0)
        shared += w[fChordOnOneTone];
    const auto& keyed = keyScores[keyIndex];

    // Per quality, all twelve roots at once: the tone `above` semitones over
    // root r is pitch class r + above.
    for (int q = 0; q < kQualities; ++q)
    {
        const auto& roles = tables.roles[(size_t) q];
        const auto& shape = shapeOf ((Quality) q);
        std::array<float, 12> sum {};
        for (size_t above = 0; above < 12; ++above)
        {
            // Each interval adds its role's worth row, shifted by the interval, to all twelve
            // roots at once.
            const float* row = worth[roles[above]].data() + above;
            for (size_t r = 0; r < 12; ++r)
                sum[r] += row[r];
        }
        const auto addMissing = [&] (int above, Feature f, int k)
        {
            // Each missing tone weighs a general feature plus this quality's slot k of four (root,
            // third, fifth, seventh).
            const float weight = w[f] + w[(size_t) (fMissingByQualityFirst + 4 * q + k)];
            const float* row = unheard.data() + above;
            for (size_t r = 0; r < 12; ++r)
                sum[r] += weight * row[r];
        };
        addMissing (0, fRootMissing, 0);
        // A shape without a third or seventh marks it below zero and skips that penalty; the root
        // and fifth are always checked.
        if (shape.third >= 0)
            addMissing (shape.third, fThirdMissing, 1);
        addMissing (shape.fifth, fFifthMissing, 2);
        if (shape.seventh >= 0)
            addMissing (shape.seventh, fSeventhMissing, 3);

        for (int r = 0; r < 12; ++r)
        {
            const int label = labelOf (r, (Quality) q);
            float s = shared + keyed[(size_t) label] + sum[(size_t) r];
            // The bass's interval above the root: bass E (4) over root C (0) reads (4 - 0 + 12) %
            // 12 = 4; with no bass this score is left out.
            if (span.bass >= 0)
                s += bassScores[(size_t) q][(size_t) ((span.bass - r + 12) % 12)];
            out[(size_t) label] = s;
        }
    }
    // Stores the result for the next silent span with the same length row and key.
    if (nothingSounds)
    {
        silent[silentIndex] = out;
        silentMade[silentIndex] = true;
    }
}

} // namespace sorvane::chordmodel
