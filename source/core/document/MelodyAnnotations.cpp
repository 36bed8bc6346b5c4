// Melody annotations: each chord shows the melody note heard over it.

#include "core/document/AppState.h"
#include "core/suggest/MelodyHarmony.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
    struct Interval
    {
        double start = 0.0, end = 0.0;
        int note = 0;
    };

    /** Pairs note-ons with note-offs into completed notes, in the order their
        ends are met. A repeated pitch pairs last-in, first-out; an off with no
        open note of its pitch is ignored, and notes still open at the end
        complete nothing. */
    std::vector<Interval> pairNotes (std::vector<SavedMelodyEvent> events)
    {
        // A non-finite time has no place on the beat line and would break the sort.
        events.erase (std::remove_if (events.begin(), events.end(),
                                      [] (const SavedMelodyEvent& e) { return ! std::isfinite (e.beat); }),
                      events.end());
        std::stable_sort (events.begin(), events.end(),
                          [] (const SavedMelodyEvent& a, const SavedMelodyEvent& b) { return a.beat < b.beat; });

        struct OpenNote
        {
            int note;
            double start;
        };
        std::vector<OpenNote> open;
        std::vector<Interval> intervals;

        for (const auto& e : events)
        {
            if (e.on && e.velocity > 0)
            {
                open.push_back ({ e.note, e.beat });
                continue;
            }

            // Any other event (a note-off, or a note-on with velocity 0) ends a note.
            const auto match = std::find_if (open.rbegin(), open.rend(),
                                             [&] (const OpenNote& o) { return o.note == e.note; });
            if (match == open.rend())
                continue;

            intervals.push_back ({ match->start, e.beat, e.note });
            open.erase (std::next (match).base());
        }

        return intervals;
    }
} // namespace

std::vector<MelodyTone> melodyTonesOf (const std::vector<SavedMelodyEvent>& events)
{
    std::vector<MelodyTone> tones;
    for (const auto& interval : pairNotes (events))
        if (interval.end > interval.start)
            tones.push_back ({ interval.start, interval.end, interval.note });
    std::stable_sort (tones.begin(), tones.end(), [] (const MelodyTone& a, const MelodyTone& b) { return a.start < b.start; });
    return tones;
}

std::vector<MelodyTone> AppState::melodyTones() const
{
    return getMelodyHook ? melodyTonesOf (getMelodyHook()) : std::vector<MelodyTone>();
}

int AppState::fillPlaceholders()
{
    const auto key = effectiveKeyAfterIndex (-1);
    auto filled = harmonizePlaceholders (progression, melodyTones(), key, MelodyMeter::of (meterNum, meterDen));
    const auto count = std::count_if (filled.begin(), filled.end(), [] (const auto& chord) { return chord.has_value(); });
    if (count == 0)
        return 0;

    // One edit: a single undo brings every placeholder back.
    pushUndoSnapshot();
    replaceIndex.reset();
    chordToneFilter.clear();
    for (size_t i = 0; i < filled.size(); ++i)
    {
        if (! filled[i].has_value())
            continue;
        auto& placeholder = progression[i];
        auto chord = *filled[i];
        chord.id = placeholder.id;
        chord.duration = placeholder.duration;
        chord.tied = placeholder.tied;
        chord.melodyNote = placeholder.melodyNote;
        placeholder = std::move (chord);
    }

    // Placeholders of one bar that got the same chord one after another hold
    // it once, as a musician writes it: a bar whose halves agree is one
    // chord, and so is a slip jig's bar of three beats (no cell holds its
    // whole bar). A key change after either keeps them apart.
    const double barBeats = MelodyMeter::of (meterNum, meterDen).barBeats;
    const auto anchored = [this] (const Chord& c)
    {
        const auto id = c.id.toString();
        return std::any_of (keyChanges.begin(), keyChanges.end(), [&id] (const KeyChange& k) { return k.afterChordId == id; });
    };
    const auto barOf = [barBeats] (double beat) { return std::floor (beat / barBeats + 1.0e-6); };
    double start = 0.0;
    for (size_t i = 0; i + 1 < progression.size();)
    {
        auto& first = progression[i];
        const auto& second = progression[i + 1];
        const double end = start + (double) first.duration + (double) second.duration;
        const bool oneBar = barBeats > 0.0 && barOf (start) == barOf (end - 1.0e-4);
        if (filled[i].has_value() && filled[i + 1].has_value() && oneBar && ! first.tied && ! second.tied
            && first.display == second.display && ! anchored (first) && ! anchored (second))
        {
            first.duration += second.duration;
            progression.erase (progression.begin() + (std::ptrdiff_t) i + 1);
            filled.erase (filled.begin() + (std::ptrdiff_t) i + 1);
            continue; // the next may hold it too
        }
        start += first.duration;
        ++i;
    }
    pendingToast = juce::String ((juce::int64) count) + (count == 1 ? " placeholder filled" : " placeholders filled");
    sendChangeMessage();
    return (int) count;
}

void AppState::refreshMelodyAnnotations()
{
    if (! getMelodyHook)
        return;

    const auto intervals = pairNotes (getMelodyHook());

    // Each chord's melody note is named in the key in force there (C# in D minor, not Db).
    const auto keys = keysInForce();

    // A note that merely touches a chord's span (ends just after it starts,
    // or starts just before it ends) is not heard over it.
    constexpr double kOverlapTolerance = 0.0001; // beats

    double position = 0.0;

    for (size_t index = 0; index < progression.size(); ++index)
    {
        auto& chord = progression[index];
        const double end = position + (double) chord.duration;
        const Interval* earliest = nullptr;

        for (const auto& interval : intervals)
            if (interval.start < end - kOverlapTolerance && interval.end > position + kOverlapTolerance)
                if (earliest == nullptr || interval.start < earliest->start)
                    earliest = &interval;

        chord.melodyNote = earliest != nullptr ? MusicTheory::noteNameInKey (wrapPc (earliest->note), keys[index])
                                               : juce::String();
        position = end;
    }
}

} // namespace sorvane
