#include "core/midi/model/Decoration.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sorvane::chordmodel
{

namespace
{
    constexpr double kJoin = 0.26;   // slices: how close one note's end must be to the next one's start

    /** The notes that follow `note` closely: indexes of notes starting at its end. */
    template <typename Visit>
    void following (const std::vector<ModelNote>& notes, const std::vector<size_t>& byStart, double at, Visit visit)
    {
        const auto first = std::lower_bound (byStart.begin(), byStart.end(), at - kJoin,
                                             [&notes] (size_t i, double t) { return notes[i].start < t; });
        for (auto it = first; it != byStart.end() && notes[*it].start <= at + kJoin; ++it)
            visit (notes[*it]);
    }

    template <typename Visit>
    void preceding (const std::vector<ModelNote>& notes, const std::vector<size_t>& byEnd, double at, Visit visit)
    {
        const auto first = std::lower_bound (byEnd.begin(), byEnd.end(), at - kJoin,
                                             [&notes] (size_t i, double t) { return notes[i].end < t; });
        for (auto it = first; it != byEnd.end() && notes[*it].end <= at + kJoin; ++it)
            visit (notes[*it]);
    }

    /** -1 or 1 for the nearest step (one or two semitones) among the candidates, 0 when none is a step. */
    struct Steps
    {
        int up = 0, down = 0, same = 0;
        void see (int from, int to)
        {
            const int d = to - from;
            if (d == 0)
                ++same;
            else if (d >= 1 && d <= 2)
                ++up;
            else if (d <= -1 && d >= -2)
                ++down;
        }
        bool any() const { return up + down > 0; }
    };

    /** Whether another note sounding where `note` begins is a second or a
        seventh from it; `longest` is the longest note's length. */
    bool clashesAsStruck (const std::vector<ModelNote>& notes, const std::vector<size_t>& byStart, double longest,
                          const ModelNote& note)
    {
        const auto first = std::lower_bound (byStart.begin(), byStart.end(), note.start - longest - 1e-6,
                                             [&notes] (size_t i, double t) { return notes[i].start < t; });
        const auto past = std::upper_bound (first, byStart.end(), note.start + 1e-6,
                                            [&notes] (double t, size_t i) { return t < notes[i].start; });
        for (auto it = first; it != past; ++it)
        {
            const auto& other = notes[*it];
            if (&other == &note || other.end <= note.start + 1e-6)
                continue;
            const int interval = ((other.pitch - note.pitch) % 12 + 12) % 12;
            if (interval == 1 || interval == 2 || interval == 10 || interval == 11)
                return true;
        }
        return false;
    }
} // namespace

std::vector<NoteMark> markNotes (const std::vector<ModelNote>& notes, const BarLayout& layout)
{
    std::vector<NoteMark> marks (notes.size());
    std::vector<size_t> byStart (notes.size()), byEnd (notes.size());
    std::iota (byStart.begin(), byStart.end(), 0);
    std::iota (byEnd.begin(), byEnd.end(), 0);
    std::sort (byStart.begin(), byStart.end(), [&notes] (size_t a, size_t b) { return notes[a].start < notes[b].start; });
    std::sort (byEnd.begin(), byEnd.end(), [&notes] (size_t a, size_t b) { return notes[a].end < notes[b].end; });

    const double beat = std::max (1, layout.beatSlices);
    double longest = 0.0;
    for (const auto& note : notes)
        longest = std::max (longest, note.end - note.start);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        const double length = note.end - note.start;
        auto& mark = marks[i];
        mark.from = note.start;

        if (length >= 2.0 * layout.barSlices)
        {
            mark.role = NoteRole::pedal;
            continue;
        }

        Steps in, out;
        preceding (notes, byEnd, note.start, [&] (const ModelNote& p) { if (p.start < note.start) in.see (p.pitch, note.pitch); });
        following (notes, byStart, note.end, [&] (const ModelNote& q) { if (q.start > note.start) out.see (note.pitch, q.pitch); });

        const float strength = metricStrength (note.start, layout);
        const bool short_ = length <= beat + 1e-6;
        const bool offBeat = strength < 0.5f;

        if (short_ && in.any() && out.any())
        {
            // Reached by step and left by step: in one direction it passes, back it neighbours.
            const bool onward = (in.up > 0 && out.up > 0) || (in.down > 0 && out.down > 0);
            if (offBeat || length <= 1.0 + 1e-6)
                mark.role = onward ? NoteRole::passing : NoteRole::neighbour;
            continue;
        }
        if (short_ && offBeat && out.same > 0 && length <= 1.0 + 1e-6)
        {
            mark.role = NoteRole::anticipation;
            continue;
        }
        if (out.down > 0 && ! out.up)
        {
            // Held over a beat and resolving down by step: the clash is struck on the beat.
            const double nextBeat = std::ceil ((note.start + 1e-6) / beat) * beat;
            if (nextBeat < note.end - 1e-6 && note.end - nextBeat <= 2.0 * beat + 1e-6 && strength < 1.0f
                && metricStrength (nextBeat, layout) >= 0.5f)
            {
                mark.role = NoteRole::suspension;
                mark.from = nextBeat;
                continue;
            }
        }
        // Struck after a leap or a rest; a tone that repeats the one before
        // it is prepared, and leans only where it clashes as it is struck.
        if (strength >= 0.5f && ! in.any() && (in.same == 0 || clashesAsStruck (notes, byStart, longest, note)) && out.any()
            && length <= 2.0 * beat + 1e-6)
            mark.role = NoteRole::appoggiatura;
    }
    return marks;
}

} // namespace sorvane::chordmodel
