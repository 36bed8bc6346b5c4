/*
 * Builds running sums over a run's slices so that any span's summary, and any change point's cue,
 * costs a fixed amount of work however long the span is. The constructor fills prefix arrays one
 * slice at a time. summary subtracts the arrays at a span's two ends, and cueAt compares the sound
 * above the bass in windows on each side of a place. The table holds a reference to its input,
 * which must outlive it.
 */
#include "core/midi/model/Evidence.h"

#include <algorithm>
#include <cmath>

namespace sorvane::chordmodel
{

SpanTable::SpanTable (const std::vector<Slice>& slices, const ModelInput& input)
    : in (input)
{
    const size_t n = slices.size();
    sums.assign (n + 1, {});
    heardSums.assign (n + 1, {});
    upperSums.assign (n + 1, {});
    bassAt.assign (n, -1);
    nextBass.assign (n + 1, -1);
    for (size_t s = 0; s < n; ++s)
    {
        // Each slice counts by its metric strength plus a half, so a slice of strength 1 weighs
        // 1.5 and one of strength 0 weighs 0.5. heardSums and upperSums stay unweighted.
        const float weight = 0.5f + metricStrength ((double) s, input.layout);
        auto& row = sums[s + 1];
        // Each prefix row starts as a copy of the one before, so sums[e] - sums[s] covers slices s
        // through e - 1.
        row = sums[s];
        heardSums[s + 1] = heardSums[s];
        upperSums[s + 1] = upperSums[s];
        for (size_t pc = 0; pc < 12; ++pc)
        {
            row[pc] += weight * slices[s].sound[pc];
            heardSums[s + 1][pc] += slices[s].sound[pc];
            float decoration = 0.0f;
            for (size_t k = 0; k < (size_t) kOrnaments; ++k)
            {
                // Rows are laid out in blocks of 12: sound at block 0, ornament kind k at block k
                // + 1, then bass time, bass on strong beats, bass on weak beats, plain bass on
                // strong beats, and voiced sound.
                row[12 * (k + 1) + pc] += weight * slices[s].ornament[k][pc];
                decoration += slices[s].ornament[k][pc];
            }
            // The sound above the bass leaves out the bass's own pitch class and whatever the
            // ornaments explain, floored at zero.
            if (slices[s].bass < 0 || (size_t) (slices[s].bass % 12) != pc)
                upperSums[s + 1][pc] += std::max (0.0f, slices[s].sound[pc] - decoration);
            row[12 * (5 + kOrnaments) + pc] += weight * slices[s].voiced[pc];
        }
        if (slices[s].bass >= 0)
        {
            row[12 * (1 + kOrnaments) + (size_t) (slices[s].bass % 12)] += weight;
            const float strength = metricStrength ((double) s, input.layout);
            // Strong beats (strength 0.75 or more) add their strength, beats from 0.5 up add one
            // each, and weaker slices add nothing to the beat blocks. Only a bass that does not
            // decorate feeds the plain block.
            if (strength >= 0.75f)
            {
                row[12 * (2 + kOrnaments) + (size_t) (slices[s].bass % 12)] += strength;
                if (! slices[s].bassDecorates)
                    row[12 * (4 + kOrnaments) + (size_t) (slices[s].bass % 12)] += strength;
            }
            else if (strength >= 0.5f)
                row[12 * (3 + kOrnaments) + (size_t) (slices[s].bass % 12)] += 1.0f;
        }
        bassAt[s] = slices[s].bass;
    }
    // This pass runs backward: each slice takes its own bass or the next one found later, with -1
    // past the last.
    for (size_t s = n; s-- > 0;)
        nextBass[s] = bassAt[s] >= 0 ? bassAt[s] : nextBass[s + 1];
    soundingSums.assign (n + 1, 0);
    for (size_t s = 0; s < n; ++s)
    {
        // A slice with a bass but no other sound still counts as sounding.
        const bool sounds = slices[s].bass >= 0 || std::any_of (slices[s].sound.begin(), slices[s].sound.end(), [] (float x) { return x != 0.0f; });
        soundingSums[s + 1] = soundingSums[s] + (sounds ? 1 : 0);
    }
    onsets.assign (n + 1, 0);
    for (const auto& note : input.notes)
    {
        // Onsets snap to the nearest slice when they fall within a quarter of it. A start at 3.2
        // lands at floor(3.45) = 3, one at 3.8 lands at 4, and one at 3.5 is 0.5 away and is not
        // counted.
        const double at = std::floor (note.start + 0.25);
        if (at >= 0.0 && at <= (double) n && std::abs (note.start - at) <= 0.25)
            ++onsets[(size_t) at];
    }
}

PlaceCue SpanTable::cueAt (int place) const noexcept
{
    PlaceCue cue;
    // Place 0 and places past the run get the default cue, since they have no slice before them.
    if (place <= 0 || (size_t) place >= bassAt.size())
        return cue;
    const int before = bassAt[(size_t) place - 1], now = bassAt[(size_t) place];
    // A bass moving by an octave keeps its pitch class, so it is no move. A leap is measured on
    // the raw pitches and needs three semitones or more.
    cue.bassMoves = before >= 0 && now >= 0 && before % 12 != now % 12;
    cue.struck = onsets[(size_t) place] >= 3;
    cue.bassLeaps = cue.bassMoves && std::abs (now - before) >= 3;

    // A comping hand or a figuration that goes on over a moving bass: the
    // beat on each side sounds the same tones above it.
    const int reach = std::max (2, in.layout.beatSlices);
    // The windows reach at least two slices on each side and are clipped to the run.
    const auto from = (size_t) std::max (0, place - reach), to = std::min (bassAt.size(), (size_t) (place + reach));
    std::array<float, 12> early {}, late {};
    float earlyTotal = 0.0f, lateTotal = 0.0f;
    for (size_t pc = 0; pc < 12; ++pc)
    {
        early[pc] = upperSums[(size_t) place][pc] - upperSums[from][pc];
        late[pc] = upperSums[to][pc] - upperSums[(size_t) place][pc];
        earlyTotal += early[pc];
        lateTotal += late[pc];
    }
    if (earlyTotal >= 0.25f && lateTotal >= 0.25f)
    {
        float shared = 0.0f;
        for (size_t pc = 0; pc < 12; ++pc)
            shared += std::min (early[pc] / earlyTotal, late[pc] / lateTotal);
        cue.upperShared = std::clamp (shared, 0.0f, 1.0f);
    }
    return cue;
}

SpanSummary SpanTable::summary (int start, int end) const
{
    SpanSummary span;
    const int bar = std::max (1, in.layout.barSlices);
    span.length = end - start;
    // wholeBar needs the span to start on a bar line and last exactly one bar.
    span.wholeBar = start % bar == 0 && span.length == bar;
    span.key = keyAt (in, start);
    // Where nothing sounds every sum is nothing (long silences are common).
    if (soundingSums[(size_t) end] == soundingSums[(size_t) start])
    {
        // For a silent span, the whole bar holding its start is checked too, with the bar's end
        // clipped to the run. All the sound sums stay zero.
        const int barStart = start / bar * bar;
        const int barEnd = std::min ((int) soundingSums.size() - 1, barStart + bar);
        span.silentBar = soundingSums[(size_t) barEnd] == soundingSums[(size_t) barStart];
        return span;
    }

    const auto& a = sums[(size_t) start];
    const auto& b = sums[(size_t) end];
    // The first beat ends one beat after start or at end, whichever comes first.
    const auto& firstBeat = sums[(size_t) std::min (end, start + std::max (1, in.layout.beatSlices))];
    for (size_t pc = 0; pc < 12; ++pc)
    {
        span.sound[pc] = b[pc] - a[pc];
        span.opening[pc] = firstBeat[pc] - a[pc];
        for (size_t k = 0; k < (size_t) kOrnaments; ++k)
            span.ornament[k][pc] = b[12 * (k + 1) + pc] - a[12 * (k + 1) + pc];
        span.bassTime[pc] = b[12 * (1 + kOrnaments) + pc] - a[12 * (1 + kOrnaments) + pc];
        span.bassOnBeats[pc] = b[12 * (2 + kOrnaments) + pc] - a[12 * (2 + kOrnaments) + pc];
        span.bassOnWeakBeats[pc] = b[12 * (3 + kOrnaments) + pc] - a[12 * (3 + kOrnaments) + pc];
        span.plainBassOnBeats[pc] = b[12 * (4 + kOrnaments) + pc] - a[12 * (4 + kOrnaments) + pc];
        span.voiced[pc] = b[12 * (5 + kOrnaments) + pc] - a[12 * (5 + kOrnaments) + pc];
        // heard uses unweighted sound, so a quarter of a slice's sound anywhere in the bar makes a
        // pitch class heard.
        if (heardSums[(size_t) end][pc] - heardSums[(size_t) start][pc] >= 0.25f)
            span.heard |= 1 << pc;
    }
    // The first bass at or after the span's start may lie past its end, and the loop below drops
    // it then. Values outside 0..127 give no bass.
    const int bass = nextBass[(size_t) start];
    span.bass = bass >= 0 && bass < 128 ? bass % 12 : -1;
    // The bass must sound inside the span to count.
    if (span.bass >= 0)
    {
        bool inside = false;
        for (int s = start; s < end && ! inside; ++s)
            inside = bassAt[(size_t) s] >= 0;
        if (! inside)
            span.bass = -1;
    }
    return span;
}

} // namespace sorvane::chordmodel
