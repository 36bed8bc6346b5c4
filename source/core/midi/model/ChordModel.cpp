/*
 * Runs the chord model from start to finish and renames what it picks. A Reading builds each stage
 * from the one before, in member order: the moved input's notes are marked and cut into slices, a
 * SpanTable sums those slices, and a PathSearch is made over that table, so readChords only asks
 * the search for its best path under the weights. The renaming functions never touch the search's
 * scores. namedLabel chains them over one chosen span's summary, and pushedAsNext and
 * voicedTensions look further at a chosen span. One process-wide watcher slot lets a tool see each
 * input that showInput is given.
 */
#include "core/midi/model/ChordModel.h"

#include "core/midi/model/ModelWeights.h"

#include <bitset>

namespace sorvane::chordmodel
{

// The table keeps a reference to this Reading's own input member, which a copied Reading would
// leave pointing at the original. That is why the stages are built from input rather than from in.
Reading::Reading (ModelInput in)
    : input (std::move (in)),
      slices (slicesOf (input.notes, markNotes (input.notes, input.layout), input.layout)),
      table (slices, input),
      search (table)
{
}

std::vector<SpanChoice> readChords (const ModelInput& input, const Weights& weights)
{
    // A Reading is built afresh for each call, copying the input, and is dropped once the path is
    // returned.
    const Reading reading (input);
    return reading.search.best (weights);
}

std::vector<SpanChoice> readChords (const ModelInput& input)
{
    return readChords (input, activeWeights());
}

namespace
{
    /** Whether a tone sounds, apart from what decorates it, half as much as
        a chord's root and third do: as a tone of the harmony, not one that
        passes, anticipates or approaches. */
    bool soundsAsHarmony (const SpanSummary& span, int pc, int root, int third)
    {
        // Example: with root and third each sounding 2, the tone needs 1 of undecorated sound,
        // which is half their mean.
        const float plain = span.sound[(size_t) pc] - explainedOf (span, pc).total;
        return plain >= 0.25f * (span.sound[(size_t) root] + span.sound[(size_t) third]);
    }
} // namespace

int withoutUnheardSeventh (int label, int heard)
{
    if (label == kNoChord)
        return label;
    const auto quality = qualityOf (label);
    const int seventh = shapeOf (quality).seventh;
    // Example: G7 (root 7) with no F heard becomes G major. Triads carry a seventh of -1 and pass
    // through unchanged.
    if (seventh < 0 || evidence::has (heard, rootOf (label) + seventh))
        return label;
    Quality triad = Quality::major;
    switch (quality)
    {
        case Quality::minor7: triad = Quality::minor; break;
        case Quality::halfDiminished7:
        case Quality::diminished7: triad = Quality::diminished; break;
        case Quality::suspended7: triad = Quality::suspended4; break;
        // Dominant, major seventh and sixth chords fall to the major triad through the default.
        default: break;
    }
    return labelOf (rootOf (label), triad);
}

int withoutUnheardRoot (int label, int heard)
{
    if (label == kNoChord || evidence::has (heard, rootOf (label)))
        return label;
    const auto quality = qualityOf (label);
    const auto& shape = shapeOf (quality);
    // Only chords with both a third and a seventh qualify, and the sixth chord is kept out even
    // though its shape has both.
    if (shape.seventh < 0 || shape.third < 0 || quality == Quality::major6)
        return label;
    // The tones above the root make a triad on the third.
    Quality triad = Quality::diminished;
    switch (quality)
    {
        case Quality::major7:
        case Quality::halfDiminished7: triad = Quality::minor; break;
        case Quality::minor7: triad = Quality::major; break;
        default: break;
    }
    const int upper = labelOf ((rootOf (label) + shape.third) % 12, triad);
    // Example: G7 without G gives root (7 + 4) % 12 = 11, B diminished (B D F). It is returned
    // only when every one of its tones is heard; otherwise the seventh chord stands.
    return (toneMask (upper) & ~heard) == 0 ? upper : label;
}

int withoutPassingDiminishedFifth (int label, const SpanSummary& span)
{
    if (label == kNoChord || qualityOf (label) != Quality::halfDiminished7)
        return label;
    const int root = rootOf (label), fifth = (root + 6) % 12;
    // Example: Cø has root 0 and fifth pc 6. When pc 6 lies outside the key's scale and does not
    // sound as harmony, the label becomes Cm7.
    if (evidence::has (evidence::scaleOf (span.key), fifth) || soundsAsHarmony (span, fifth, root, (root + 3) % 12))
        return label;
    return labelOf (root, Quality::minor7);
}

int twoTonesAsPrimaryTriad (int label, int heard, KeyAt key)
{
    const bool triad = label != kNoChord && shapeOf (qualityOf (label)).seventh < 0;
    // The bitset counts the heard pitch classes. Exactly two are required, and the label must hold
    // both.
    const bool twoTones = std::bitset<12> ((unsigned) heard).count() == 2;
    if (! triad || ! twoTones || (toneMask (label) & heard) != heard)
        return label;
    const Quality home = key.major ? Quality::major : Quality::minor;
    // Candidates are tried as tonic, dominant (always major), then subdominant, and the first that
    // holds both tones wins. In C major with E and G heard (bits 4 and 7), the C major mask holds
    // both, so C is returned before G or F is tried.
    for (const int primary : { labelOf (key.tonic, home), labelOf ((key.tonic + 7) % 12, Quality::major),
                               labelOf ((key.tonic + 5) % 12, home) })
        if ((toneMask (primary) & heard) == heard)
            return primary;
    return label;
}

int sixthForUnheardFifth (int label, const SpanSummary& span)
{
    const int heard = span.heard;
    if (label == kNoChord)
        return label;
    const auto quality = qualityOf (label);
    if (quality != Quality::major && quality != Quality::minor)
        return label;
    const int root = rootOf (label);
    // Example: F major has root 5, so the sixth is (5 + 9) % 12 = 2 (D) and the result is D minor.
    // A minor triad's sixth lies 8 above, giving the major triad there.
    const int sixth = (root + (quality == Quality::major ? 9 : 8)) % 12;
    // The sixth must sound as a tone of the harmony: a tone struck late and
    // held into the next chord anticipates it.
    if (evidence::has (heard, root + 7) || ! evidence::has (heard, sixth)
        || ! soundsAsHarmony (span, sixth, root, (root + shapeOf (quality).third) % 12))
        return label;
    return labelOf (sixth, quality == Quality::major ? Quality::minor : Quality::major);
}

int voicingOverItsBass (int label, const SpanSummary& span)
{
    if (label == kNoChord || span.bass < 0)
        return label;
    const int root = rootOf (label);
    // This is the root's distance above the bass, kept in 0..11 because % can be negative. Gm7
    // over E flat gives 7 - 3 = 4, so E flat major seventh. Cmaj7 over A gives (0 - 9) mod 12 = 3,
    // so A minor seventh.
    const int below = ((root - span.bass) % 12 + 12) % 12;
    switch (qualityOf (label))
    {
        case Quality::minor7: return below == 4 ? labelOf (span.bass, Quality::major7) : label;
        case Quality::major7:
            if (below == 3)
                return labelOf (span.bass, Quality::minor7);
            // A tone below the bass: the bass's suspended dominant, the
            // voicing its seventh, ninth, eleventh and thirteenth.
            return below == 10 ? labelOf (span.bass, Quality::suspended7) : label;
        case Quality::halfDiminished7: return below == 4 ? labelOf (span.bass, Quality::dominant7) : label;
        default: return label;
    }
}

int namedLabel (int label, const SpanSummary& span)
{
    // Bass voicings are renamed first, and the root test runs on that result. The seventh is
    // dropped before the two-tone rule because that rule takes triads only, and the sixth rule
    // comes last so it sees the triads the earlier steps leave.
    const int rooted = withoutPassingDiminishedFifth (withoutUnheardRoot (voicingOverItsBass (label, span), span.heard), span);
    const int named = twoTonesAsPrimaryTriad (withoutUnheardSeventh (rooted, span.heard), span.heard, span.key);
    return sixthForUnheardFifth (named, span);
}

int pushedAsNext (int label, int heard, int nextLabel)
{
    // An empty heard set would be a subset of both chords, so it keeps the label.
    if (label == kNoChord || nextLabel == kNoChord || heard == 0)
        return label;
    const bool next = (toneMask (nextLabel) & heard) == heard;
    const bool own = (toneMask (label) & heard) == heard;
    // Example: heard E G B with Em next: Em's mask holds all three, G major lacks E, so Em is
    // returned.
    return next && ! own ? nextLabel : label;
}

int voicedTensions (const SpanSummary& span, int label)
{
    if (label == kNoChord)
        return 0;
    const int root = rootOf (label), tones = toneMask (label);
    const auto quality = qualityOf (label);
    float toneSound = 0.0f;
    int toneCount = 0;
    for (int pc = 0; pc < 12; ++pc)
        if (evidence::has (tones, pc))
        {
            toneSound += span.sound[(size_t) pc];
            ++toneCount;
        }
    // least is half the mean sound of the chord's own tones; for example, tones summing 6 over 3
    // tones give 1. When those tones are silent, least is 0 and no tension is reported.
    const float least = 0.5f * toneSound / (float) std::max (1, toneCount);
    int found = 0;
    for (int pc = 0; pc < 12; ++pc)
    {
        if (evidence::has (tones, pc) || ! (evidence::isTension (quality, pc - root) || evidence::isAltered (quality, pc - root)))
            continue;
        // A tension must reach least both in voiced sound and in sound that decoration leaves
        // unexplained. A decorating tone, or one never struck in a voicing, falls short.
        const float rest = span.sound[(size_t) pc] - explainedOf (span, pc).total;
        if (least > 0.0f && std::min (span.voiced[(size_t) pc], rest) >= least)
            found |= 1 << pc;
    }
    return found;
}

namespace
{
    std::function<void (const ModelInput&)>& watcherSlot()
    {
        // This slot is constructed on first use. watchInputs replaces it, and an empty function
        // turns showing off.
        static std::function<void (const ModelInput&)> watcher;
        return watcher;
    }
} // namespace

void watchInputs (std::function<void (const ModelInput&)> watcher)
{
    watcherSlot() = std::move (watcher);
}

void showInput (const ModelInput& input)
{
    // Nothing happens while no watcher is set.
    if (watcherSlot())
        watcherSlot() (input);
}

} // namespace sorvane::chordmodel
