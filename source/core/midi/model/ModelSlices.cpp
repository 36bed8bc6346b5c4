/*
 * Turns timed notes and their decoration marks into per-slice shares. For each slice it records
 * how long each pitch class sounds, how much of that is struck together with two or more other
 * notes, and how much lies in the decorated part of a marked note, by kind. It also records the
 * lowest pitch held at least a quarter of the slice. slicesOf runs each note over the whole slices
 * it touches, and ornamentOf maps a note's mark to the ornament row it fills, or to -1 for a
 * harmony tone.
 */
#include "core/midi/model/ModelSlices.h"

#include <algorithm>
#include <cmath>

namespace sorvane::chordmodel
{

namespace
{
    int ornamentOf (NoteRole role) noexcept
    {
        switch (role)
        {
            case NoteRole::passing:
            case NoteRole::neighbour: return (int) Ornament::stepwise;
            case NoteRole::suspension:
            case NoteRole::appoggiatura: return (int) Ornament::leaning;
            case NoteRole::anticipation: return (int) Ornament::early;
            case NoteRole::pedal: return (int) Ornament::pedal;
            case NoteRole::harmony: break;
        }
        return -1;
    }
} // namespace

std::vector<Slice> slicesOf (const std::vector<ModelNote>& notes, const std::vector<NoteMark>& marks,
                             const BarLayout& layout)
{
    std::vector<Slice> slices ((size_t) std::max (0, layout.sliceCount));
    const int count = (int) slices.size();
    // Notes struck together with two others or more: a voicing, not a line.
    std::vector<double> starts;
    for (const auto& note : notes)
        starts.push_back (note.start);
    std::sort (starts.begin(), starts.end());
    const auto strikesWith = [&starts] (double at)
    {
        // Counts the starts within a quarter slice either side, less the note itself: starts at
        // 0.0, 0.1 and 0.2 give 2 for each note, so all three count as voiced.
        return std::upper_bound (starts.begin(), starts.end(), at + 0.25) - std::lower_bound (starts.begin(), starts.end(), at - 0.25) - 1;
    };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        const bool voiced = strikesWith (note.start) >= 2;
        const int pc = ((note.pitch % 12) + 12) % 12;
        const int kind = i < marks.size() ? ornamentOf (marks[i].role) : -1;
        const double decoratedFrom = i < marks.size() ? marks[i].from : note.end;
        const int first = std::max (0, (int) std::floor (note.start));
        // A note from 1.5 to 3.0 touches slices 1 and 2; the ceiling keeps a note that ends
        // exactly on a slice line out of the next slice.
        const int last = std::min (count - 1, (int) std::ceil (note.end) - 1);
        for (int s = first; s <= last; ++s)
        {
            const double overlap = std::min (note.end, s + 1.0) - std::max (note.start, (double) s);
            if (overlap <= 0.0)
                continue;
            auto& slice = slices[(size_t) s];
            // Notes of the same pitch class add into one share, capped at 1, so overlapping
            // doublings never count for more than the whole slice.
            slice.sound[(size_t) pc] = std::min (1.0f, slice.sound[(size_t) pc] + (float) overlap);
            if (voiced)
                slice.voiced[(size_t) pc] = std::min (1.0f, slice.voiced[(size_t) pc] + (float) overlap);
            if (kind >= 0)
            {
                const double decorated = std::min (note.end, s + 1.0) - std::max (decoratedFrom, (double) s);
                if (decorated > 0.0)
                {
                    auto& share = slice.ornament[(size_t) kind][(size_t) pc];
                    share = std::min (1.0f, share + (float) decorated);
                }
            }
            // Of the notes sounding a quarter of the slice or more, the lowest wins, whatever
            // order the notes come in.
            if (overlap >= 0.25 && (slice.bass < 0 || note.pitch < slice.bass))
            {
                slice.bass = note.pitch;
                // A bass passes, neighbours or holds as a pedal; one that
                // merely leans onto its next note still names the harmony.
                slice.bassDecorates = (kind == (int) Ornament::stepwise || kind == (int) Ornament::pedal) && decoratedFrom < s + 1.0;
            }
        }
    }
    return slices;
}

} // namespace sorvane::chordmodel
