// Automatic mode by the chord model: the run's notes, bars and keys in force
// handed to core/midi/model, and its chosen spans turned into the chords of
// each bar.

#include "core/midi/SegmentationRun.h"
#include "core/midi/model/ChordModel.h"
#include "core/midi/model/ModelWeights.h"

#include <algorithm>

namespace sorvane::segmentation
{

std::vector<std::vector<std::pair<Chord, int>>> SegmentationRun::modelChordsByBar()
{
    using namespace chordmodel;
    // No more bars are read than the chord limit can reach: every bar gives
    // one card at least, and a card lasts 8 eighths at most (one kept whole
    // for the shortest chord asked for may last longer; the run is then cut
    // sooner, and says so).
    const int bar = std::max (1, barEighths);
    const int barsRead = std::min ({ barCount, MidiSegmentation::kMaxChords + 1, (MidiSegmentation::kMaxChords + 1) * 8 / bar + 2 });
    ModelInput input;
    const int count = std::min (sliceCount(), barsRead * bar);
    for (const auto& note : notes)
        if (! note.ignored && note.lastSlice >= 0 && note.start / sliceTicks < (double) count)
            input.notes.push_back ({ note.note, note.start / sliceTicks, std::min (note.end / sliceTicks, (double) count) });
    input.layout.sliceCount = count;
    input.layout.barSlices = barEighths;
    input.layout.beatSlices = beatEighths;
    input.layout.strongPositions = strongPositions;
    // Music may first sound inside a later bar, after silent bars kept whole.
    input.layout.pickupSlice = pickupBin > 0 && pickupBin < count ? pickupBin : -1;
    for (int b = 0; b < barsRead; ++b)
    {
        const auto key = keyInForce (b * barEighths);
        input.barKeys.push_back ({ key.tonic, key.major });
    }
    input.precision = params.precision;
    input.minSlices = std::max (1, params.minNoteEighths);
    input.originQuarters = origin / params.ticksPerQuarter;
    showInput (input);

    std::vector<std::vector<std::pair<Chord, int>>> bars ((size_t) std::max (0, barsRead));
    const Reading reading (input);
    const auto spans = reading.search.best (activeWeights());
    std::vector<SpanSummary> summaries;
    std::vector<int> names;
    summaries.reserve (spans.size());
    names.reserve (spans.size());
    for (const auto& span : spans)
    {
        // A span that names no chord needs no summary.
        summaries.push_back (span.label == kNoChord ? SpanSummary {} : reading.table.summary (span.start, span.end));
        names.push_back (span.label == kNoChord ? kNoChord : namedLabel (span.label, summaries.back()));
    }
    for (size_t i = 0; i + 1 < spans.size(); ++i)
        if (spans[i].end - spans[i].start == 1 && spans[i].end % bar == 0 && spans[i + 1].start == spans[i].end)
            names[i] = pushedAsNext (names[i], summaries[i].heard, names[i + 1]);

    int labelBefore = kNoChord;
    for (size_t i = 0; i < spans.size(); ++i)
    {
        const auto& span = spans[i];
        const int at = span.start / bar;
        if (at < 0 || at >= barsRead)
            continue;
        Chord chord;
        if (span.label != kNoChord)
        {
            const auto& summary = summaries[i];
            const int label = names[i];
            const int root = rootOf (label);
            const int tones = toneMask (label);
            // The chord's tones, then the tensions its voicing sounds, which name it (C7(9,13)).
            const int tensions = voicedTensions (summary, label);
            std::vector<int> pcs { root };
            for (int i = 1; i < 12; ++i)
                if (((tones | tensions) >> ((root + i) % 12)) & 1)
                    pcs.push_back ((root + i) % 12);
            int lowest = -1;
            for (int s = span.start; s < span.end && lowest < 0; ++s)
                lowest = slices[(size_t) s].lowest;
            if (lowest >= 0 && ! ((tones >> (lowest % 12)) & 1))
                lowest = -1;
            chord = chordFromPitchClasses (pcs, lowest, std::make_pair (root, shapeOf (qualityOf (label)).id),
                                           span.start);
        }
        chord.duration = (float) (span.end - span.start) * 0.5f;
        // Two chords the model told apart that are named alike (G, then a G7
        // whose F never sounds) are one chord.
        auto& inBar = bars[(size_t) at];
        const bool toldApart = span.label != labelBefore;
        labelBefore = span.label;
        if (toldApart && ! chord.isRest() && ! inBar.empty() && sameChordText (inBar.back().first, chord)
            && inBar.back().first.extensions == chord.extensions && inBar.back().first.inversion == chord.inversion)
        {
            inBar.back().first.duration += chord.duration;
            continue;
        }
        inBar.emplace_back (std::move (chord), span.start);
    }
    return bars;
}

} // namespace sorvane::segmentation
