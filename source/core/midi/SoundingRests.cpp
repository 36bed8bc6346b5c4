// Where notes sound but no chord was chosen (a line alone, a bare third),
// the chord the notes fit best in context: the chord before or after, the
// chord they make, or the key's chord that holds them.

#include "core/midi/SegmentationRun.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <array>
#include <limits>

namespace sorvane::segmentation
{
namespace
{
    bool contains (const std::vector<int>& pcs, int pc)
    {
        return std::find (pcs.begin(), pcs.end(), pc) != pcs.end();
    }

    // A chord of the key that the fallback may choose: root above the tonic,
    // quality, and a priority among rows that fit the bass equally well
    // (smaller wins).
    struct Candidate
    {
        int semitones;
        const char* quality;
        int priority;
        std::vector<int> intervals;
    };

    std::vector<Candidate> withIntervals (std::vector<Candidate> rows)
    {
        for (auto& row : rows)
            row.intervals = MusicTheory::intervalsFor (row.quality, {});
        return rows;
    }

    const std::vector<Candidate>& majorCands()
    {
        static const auto rows = withIntervals ({
            { 0, "maj", 1, {} },  { 0, "maj7", 1, {} }, { 0, "7", 3, {} },
            { 2, "min", 1, {} },  { 2, "min7", 1, {} }, { 2, "7", 4, {} },
            { 3, "maj", 2, {} },  { 3, "maj7", 2, {} },
            { 4, "min", 1, {} },  { 4, "min7", 1, {} }, { 4, "7", 4, {} },
            { 5, "maj", 1, {} },  { 5, "maj7", 1, {} }, { 5, "min", 2, {} },
            { 7, "maj", 1, {} },  { 7, "7", 1, {} },    { 7, "min", 2, {} },
            { 8, "maj", 2, {} },  { 8, "maj7", 2, {} },
            { 9, "min", 1, {} },  { 9, "min7", 1, {} }, { 9, "7", 4, {} },
            { 10, "maj", 3, {} }, { 10, "7", 3, {} },
            { 11, "dim", 1, {} }, { 11, "m7b5", 1, {} }, { 11, "7", 4, {} },
        });
        return rows;
    }

    const std::vector<Candidate>& minorCands()
    {
        static const auto rows = withIntervals ({
            { 0, "min", 1, {} },  { 0, "min7", 1, {} }, { 0, "maj", 2, {} },
            { 2, "dim", 1, {} },  { 2, "m7b5", 1, {} }, { 2, "min", 2, {} },
            { 3, "maj", 1, {} },  { 3, "maj7", 1, {} },
            { 5, "min", 1, {} },  { 5, "min7", 1, {} }, { 5, "maj", 2, {} },
            { 7, "min", 1, {} },  { 7, "min7", 1, {} }, { 7, "maj", 1, {} }, { 7, "7", 1, {} },
            { 8, "maj", 1, {} },  { 8, "maj7", 1, {} },
            { 10, "maj", 1, {} }, { 10, "7", 1, {} },
            { 11, "dim", 2, {} }, { 11, "dim7", 2, {} },
            // Dominant sevenths on other degrees, as a last resort.
            { 2, "7", 4, {} },    { 3, "7", 4, {} },    { 5, "7", 4, {} }, { 8, "7", 4, {} }, { 10, "7", 4, {} },
        });
        return rows;
    }

    // How well the bass suits a chord: root 4, third 3, fifth 2, a later tone 1, no tone 0.
    int bassScore (const std::vector<int>& tones, int bass)
    {
        if (bass < 0)
            return 1;
        for (size_t i = 0; i < tones.size(); ++i)
            if (tones[i] == bass)
                return i < 3 ? 4 - (int) i : 1;
        return 0;
    }
} // namespace

Chord SegmentationRun::keyChordHolding (const std::vector<int>& pcs, int lowest, int at) const
{
    if (pcs.empty())
        return {};

    const auto key = keyInForce (at);
    const int tonic = key.tonic;
    const auto& table = key.major ? majorCands() : minorCands();
    const int bass = lowest >= 0 ? lowest % 12 : -1;

    const Candidate* best = nullptr;
    int bestRoot = 0, bestScore = -1, bestPriority = 999;
    std::vector<int> tones;
    for (const auto& row : table)
    {
        const int root = wrapPc (tonic + row.semitones);
        tones.clear();
        for (const int interval : row.intervals)
            tones.push_back (wrapPc (root + interval));
        if (! std::all_of (pcs.begin(), pcs.end(), [&] (int pc) { return contains (tones, pc); }))
            continue;

        const int score = bassScore (tones, bass);
        if (score > bestScore || (score == bestScore && row.priority < bestPriority))
        {
            best = &row;
            bestRoot = root;
            bestScore = score;
            bestPriority = row.priority;
        }
    }

    if (best == nullptr)
        return {};

    auto chord = MusicTheory::respellForKey (Chord (MusicTheory::notes()[bestRoot], best->quality, {}, {}), params.key);
    if (lowest >= 0)
        chord.inversion = inversionForBass (bestRoot, best->intervals, bass);
    chord.display = MusicTheory::formatChord (chord.root, chord.quality, {});
    return chord;
}

void SegmentationRun::fillSoundingRests (std::vector<Chord>& chords, const std::vector<std::pair<int, int>>& spans)
{
    for (size_t i = 0; i < chords.size() && i < spans.size(); ++i)
    {
        if (! chords[i].isRest())
            continue;

        // What sounds in the rest, weighted by the slices each pitch class is heard in.
        std::array<int, 12> heard {};
        std::vector<int> pcs;
        int lowest = -1;
        bool line = true;
        for (int c = spans[i].first; c < spans[i].second && c < sliceCount(); ++c)
        {
            const auto& s = slices[(size_t) c];
            line = line && s.pcs.size() <= 1;
            for (const int pc : s.pcs)
                if (heard[(size_t) pc]++ == 0)
                    pcs.push_back (pc);
            if (s.lowest >= 0 && (lowest < 0 || s.lowest < lowest))
                lowest = s.lowest;
        }
        if (pcs.empty())
            continue; // silence stays a rest

        const auto fit = [&heard] (const Chord& chord)
        {
            const int tones = toneMaskOf (chord);
            int score = 0;
            for (int pc = 0; pc < 12; ++pc)
                score += ((tones >> pc) & 1) != 0 ? heard[(size_t) pc] : -heard[(size_t) pc];
            return tones == 0 ? std::numeric_limits<int>::min() : score;
        };

        const Chord* before = i > 0 && ! chords[i - 1].isRest() ? &chords[i - 1] : nullptr;
        const auto after = std::find_if (chords.begin() + (std::ptrdiff_t) i + 1, chords.end(),
                                         [] (const Chord& c) { return ! c.isRest(); });
        const int bass = lowest >= 0 ? lowest % 12 : -1;
        Chord made = pcs.size() >= 2 ? MusicTheory::respellForKey (detect (pcs, bass), params.key) : Chord();
        const Chord ofKey = keyChordHolding (pcs, lowest, spans[i].first);
        // A line's notes one after another make a triad at most: a line over
        // B flat E flat D E flat C flat E flat is no B major seventh chord
        // where a plain harmony around it can take it.
        static const juce::StringArray triads { "maj", "min", "dim", "aug" };
        const auto plain = [] (const Chord* c) { return c != nullptr && ! c->isRest() && c->extensions.isEmpty(); };
        const bool context = plain (before) || (after != chords.end() && plain (&*after)) || ! ofKey.isRest();
        if (line && context && ! (triads.contains (made.quality) && made.extensions.isEmpty()))
            made = Chord();

        // A line whose notes, its steps aside, are the three tones of a
        // triad outlines that triad, in the key or not: C E flat D E flat A
        // E flat is A diminished, with D a neighbour.
        Chord outlined;
        if (line && made.isRest() && pcs.size() >= 4)
        {
            int heardMask = 0;
            for (const int pc : pcs)
                heardMask |= 1 << pc;
            int bestOutline = std::numeric_limits<int>::min();
            for (int root = 0; root < 12; ++root)
                for (const char* quality : { "maj", "min", "dim" })
                {
                    int tones = 0;
                    for (const int interval : MusicTheory::intervalsFor (quality, {}))
                        tones |= 1 << wrapPc (root + interval);
                    if ((heardMask & tones) != tones)
                        continue;
                    bool steps = true;
                    for (const int pc : pcs)
                        if (((tones >> pc) & 1) == 0)
                            steps = steps && (((tones >> wrapPc (pc + 1)) | (tones >> wrapPc (pc + 2))
                                               | (tones >> wrapPc (pc - 1)) | (tones >> wrapPc (pc - 2))) & 1) != 0;
                    auto candidate = MusicTheory::respellForKey (Chord (MusicTheory::notes()[root], quality, {}, {}), params.key);
                    if (! steps || fit (candidate) <= bestOutline)
                        continue;
                    bestOutline = fit (candidate);
                    outlined = candidate;
                }
        }

        // In order of preference (the context, then the key): a later
        // candidate must fit strictly better.
        const Chord* candidates[] = { before, after != chords.end() ? &*after : nullptr, &ofKey, &made, &outlined };
        const Chord* best = nullptr;
        int bestFit = std::numeric_limits<int>::min();
        for (const auto* candidate : candidates)
        {
            if (candidate == nullptr || candidate->isRest())
                continue;
            const int f = fit (*candidate);
            if (best == nullptr || f > bestFit)
            {
                best = candidate;
                bestFit = f;
            }
        }
        if (best == nullptr)
            continue;

        auto chord = *best;
        chord.id = juce::Uuid();
        chord.duration = chords[i].duration;
        chord.tied = best == before;
        chord.type = {};
        chord.numeral = {};
        if (best == &made || best == &ofKey || best == &outlined)
            finishChord (chord, lowest);
        chords[i] = std::move (chord);
    }
}

} // namespace sorvane::segmentation
