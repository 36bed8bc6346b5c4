#pragma once

// The rows of evidence, as templates so that the search scores with the
// same code that the fitting tool reads rows with. Included by Evidence.h.

namespace sorvane::chordmodel
{

namespace evidence
{
    constexpr int kMajorScale = 0b101010110101;   // bits from the tonic
    constexpr int kMinorScale = 0b110110101101;   // natural and harmonic minor together

    constexpr int rotate (int bits, int by) noexcept
    {
        by = ((by % 12) + 12) % 12;
        return ((bits << by) | (bits >> (12 - by))) & 0xfff;
    }

    constexpr bool has (int bits, int pc) noexcept { return ((bits >> (((pc % 12) + 12) % 12)) & 1) != 0; }

    constexpr int scaleOf (KeyAt key) noexcept { return rotate (key.major ? kMajorScale : kMinorScale, key.tonic); }

    /** 0 major, 1 minor, 2 diminished, 3 dominant. */
    constexpr int kindOf (Quality q) noexcept
    {
        switch (q)
        {
            case Quality::minor:
            case Quality::minor7: return 1;
            case Quality::diminished:
            case Quality::halfDiminished7:
            case Quality::diminished7: return 2;
            case Quality::dominant7:
            case Quality::suspended7: return 3;
            case Quality::major:
            case Quality::augmented:
            case Quality::major7:
            case Quality::suspended4:
            case Quality::major6: break;
        }
        return 0;
    }

    /** Whether a tone `interval` semitones above the root is a tension the
        quality takes: the ninth and thirteenth of a seventh chord, a minor
        seventh's eleventh, the ninth of a sixth chord. */
    constexpr bool isTension (Quality q, int interval) noexcept
    {
        interval = ((interval % 12) + 12) % 12;
        if (q == Quality::major6)
            return interval == 2;
        if (q == Quality::minor7)
            return interval == 2 || interval == 5 || interval == 9;
        if (q == Quality::dominant7 || q == Quality::suspended7 || q == Quality::major7)
            return interval == 2 || interval == 9;
        return false;
    }

    /** Whether it is an altered tension of a dominant: its flat or sharp
        ninth, its flat thirteenth. Apart from the natural ones, so that a
        dominant a tone off does not explain the real one's tensions. */
    constexpr bool isAltered (Quality q, int interval) noexcept
    {
        interval = ((interval % 12) + 12) % 12;
        return q == Quality::dominant7 && (interval == 1 || interval == 3 || interval == 8);
    }

    /** Where a bass `above` semitones over the root lies in the chord:
        0 root, 1 third, 2 fifth, 3 seventh (a sixth chord's sixth), 4 none of them. */
    constexpr int bassPosition (const QualityShape& shape, int above) noexcept
    {
        return above == 0 ? 0 : above == shape.third ? 1 : above == shape.fifth ? 2 : above == shape.seventh ? 3 : 4;
    }

    constexpr bool isMajorLike (Quality q) noexcept
    {
        return q == Quality::major || q == Quality::dominant7;
    }
} // namespace evidence

static_assert (fBassOther == fBassRoot + 4, "the bass's rows in the order of evidence::bassPosition");

template <typename Sink>
void spanEvidence (const SpanSummary& span, int label, const BarLayout& layout, Sink& sink)
{
    using namespace evidence;
    float total = 0.0f;
    for (const float s : span.sound)
        total += s;

    if (span.length <= layout.beatSlices)
        sink.add (fSpanBeat, 1.0f);
    else if (span.wholeBar)
        sink.add (fSpanBar, 1.0f);
    else if (2 * span.length <= layout.barSlices)
        sink.add (fSpanHalfBar, 1.0f);
    else
        sink.add (fSpanLonger, 1.0f);

    if (label == kNoChord)
    {
        sink.add (fNoChord, 1.0f);
        sink.add (fNoChordSounding, total);
        return;
    }

    const int tones = toneMask (label);
    const int root = rootOf (label);
    const auto quality = qualityOf (label);
    const auto& shape = shapeOf (quality);

    float chordTones = 0.0f, foreign = 0.0f, voiced = 0.0f, tension = 0.0f, altered = 0.0f;
    std::array<float, kOrnaments> ornaments {};
    for (int pc = 0; pc < 12; ++pc)
    {
        const float s = span.sound[(size_t) pc];
        if (has (tones, pc))
        {
            chordTones += s;
            continue;
        }
        const auto decoration = explainedOf (span, pc);
        for (size_t k = 0; k < (size_t) kOrnaments; ++k)
            ornaments[k] += decoration.byKind[k];
        const float explained = decoration.total;
        if (isTension (quality, pc - root))
            tension += s - explained;
        else if (isAltered (quality, pc - root))
            altered += s - explained;
        else
        {
            foreign += s - explained;
            voiced += std::min (span.voiced[(size_t) pc], s - explained);
        }
    }
    sink.add (fChordTones, chordTones);
    sink.add (fForeignTones, foreign);
    // Where a harmony begins its tones are struck: what sounds as the span
    // opens weighs again.
    float openingTones = 0.0f, openingForeign = 0.0f;
    for (int pc = 0; pc < 12; ++pc)
        (has (tones, pc) ? openingTones : openingForeign) += span.opening[(size_t) pc];
    sink.add (fOpeningTones, openingTones);
    sink.add (fOpeningForeign, openingForeign);
    sink.add (fOpeningRoot, span.opening[(size_t) root]);
    sink.add (fForeignVoiced, voiced);
    sink.add (fStepwiseTones, ornaments[(size_t) Ornament::stepwise]);
    sink.add (fLeaningTones, ornaments[(size_t) Ornament::leaning]);
    sink.add (fEarlyTones, ornaments[(size_t) Ornament::early]);
    sink.add (fPedalTones, ornaments[(size_t) Ornament::pedal]);
    sink.add (fTensionTones, tension);
    sink.add (fAlteredTones, altered);

    sink.add (fRootSounding, span.sound[(size_t) root]);
    if (shape.third >= 0)
        sink.add (fThirdSounding, span.sound[(size_t) ((root + shape.third) % 12)]);
    if (shape.seventh >= 0)
        sink.add (fSeventhSounding, span.sound[(size_t) ((root + shape.seventh) % 12)]);
    float bassOnTones = 0.0f;
    for (int pc = 0; pc < 12; ++pc)
        if (pc != root && has (tones, pc))
            bassOnTones += span.bassTime[(size_t) pc];
    sink.add (fBassOnRoot, span.bassTime[(size_t) root]);
    sink.add (fBassOnChordTone, bassOnTones);
    // The bass on the strong beats names the root under a voicing that
    // leaves it out; a walking bass's passing notes fall between them.
    float beatsOnTones = 0.0f, beatsOff = 0.0f, beatsAloof = 0.0f;
    for (int pc = 0; pc < 12; ++pc)
        if (pc != root)
        {
            (has (tones, pc) ? beatsOnTones : beatsOff) += span.bassOnBeats[(size_t) pc];
            if (! has (tones, pc))
                beatsAloof += span.plainBassOnBeats[(size_t) pc];
        }
    sink.add (fBassRootOnBeats, span.bassOnBeats[(size_t) root]);
    sink.add (fBassToneOnBeats, beatsOnTones);
    sink.add (fBassForeignOnBeats, beatsOff);
    sink.add (fBassAloofOnBeats, beatsAloof);
    // The other beats apart: a walking bass's approach notes fall there.
    float weakOnTones = 0.0f, weakOff = 0.0f;
    for (int pc = 0; pc < 12; ++pc)
        if (pc != root)
            (has (tones, pc) ? weakOnTones : weakOff) += span.bassOnWeakBeats[(size_t) pc];
    sink.add (fBassRootOnWeakBeats, span.bassOnWeakBeats[(size_t) root]);
    sink.add (fBassToneOnWeakBeats, weakOnTones);
    sink.add (fBassForeignOnWeakBeats, weakOff);

    const auto missing = [&] (Feature f, int k)
    {
        sink.add (f, 1.0f);
        sink.add ((Feature) (fMissingByQualityFirst + 4 * (int) quality + k), 1.0f);
    };
    if (! has (span.heard, root))
        missing (fRootMissing, 0);
    if (shape.third >= 0 && ! has (span.heard, root + shape.third))
        missing (fThirdMissing, 1);
    if (! has (span.heard, root + shape.fifth))
        missing (fFifthMissing, 2);
    if (shape.seventh >= 0 && ! has (span.heard, root + shape.seventh))
        missing (fSeventhMissing, 3);

    if (span.bass >= 0)
    {
        // Each quality has its usual inversions (a diminished triad's is
        // the first), so the bass's place weighs per quality as well as
        // for all.
        const int position = bassPosition (shape, ((span.bass - root) % 12 + 12) % 12);
        sink.add ((Feature) (fBassRoot + position), 1.0f);
        sink.add ((Feature) (fBassByQualityFirst + 5 * (int) quality + position), 1.0f);
    }

    const int scale = scaleOf (span.key);
    if (has (scale, root))
        sink.add (fRootInKey, 1.0f);
    if ((tones & ~scale) == 0)
        sink.add (fChordInKey, 1.0f);
    if (root == span.key.tonic && (span.key.major ? quality == Quality::major || quality == Quality::major7 || quality == Quality::major6
                                                  : quality == Quality::minor || quality == Quality::minor7))
        sink.add (fTonicChord, 1.0f);
    if (root == (span.key.tonic + 7) % 12 && isMajorLike (quality))
        sink.add (fDominantChord, 1.0f);

    sink.add ((Feature) (fQualityFirst + (int) quality), 1.0f);
    const int degree = ((root - span.key.tonic) % 12 + 12) % 12;
    sink.add ((Feature) (fDegreeFirst + ((span.key.major ? 0 : 12) + degree) * 4 + kindOf (quality)), 1.0f);

    if (span.heard == 0)
        sink.add (fChordOnSilence, 1.0f);
    else if ((span.heard & (span.heard - 1)) == 0)
        sink.add (fChordOnOneTone, 1.0f);
}

/** What the music does where a chord changes: harmony changes where the
    bass moves and the accompaniment strikes. Any change, whatever its labels. */
template <typename Sink>
void cueEvidence (PlaceCue cue, Sink& sink)
{
    if (cue.bassMoves)
        sink.add (fChangeWithBass, 1.0f);
    if (cue.struck)
        sink.add (fChangeWithStrike, 1.0f);
    if (cue.bassLeaps)
        sink.add (fChangeWithBassLeap, 1.0f);
    sink.add (fChangeSameUpper, cue.upperShared);
}

template <typename Sink>
void stepEvidence (int from, int to, int at, KeyAt key, PlaceCue cue, const BarLayout& layout, Sink& sink)
{
    const float strength = metricStrength (at, layout);
    if (from == to)
    {
        sink.add (strength >= 1.0f ? fHeldOverBarLine : fRepeatedInBar, 1.0f);
        return;
    }
    if (strength >= 1.0f)
        sink.add (fChangeOnDownbeat, 1.0f);
    else if (strength >= 0.75f)
        sink.add (fChangeOnStrongBeat, 1.0f);
    else if (strength >= 0.5f)
        sink.add (fChangeOnBeat, 1.0f);
    else
        sink.add (fChangeOffBeat, 1.0f);
    cueEvidence (cue, sink);

    if (from == kNoChord || to == kNoChord)
    {
        sink.add (to == kNoChord ? fIntoNoChord : fOutOfNoChord, 1.0f);
        return;
    }
    const int a = rootOf (from), b = rootOf (to);
    if (a == b)
        sink.add (fSameRootChange, 1.0f);
    sink.add ((Feature) (fMotionFirst + ((b - a) % 12 + 12) % 12), 1.0f);
    if (evidence::isMajorLike (qualityOf (from)) && (b - a + 12) % 12 == 5)
    {
        sink.add (fDominantResolves, 1.0f);
        if (a == (key.tonic + 7) % 12 && b == key.tonic)
            sink.add (fCadence, 1.0f);
    }
}

} // namespace sorvane::chordmodel
