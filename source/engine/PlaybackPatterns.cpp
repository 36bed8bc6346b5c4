// Pattern application: a rhythm recorded over one chord, re-voiced onto
// another chord and repeated over that chord's slot.

#include "engine/PlaybackEngine.h"

#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace sorvane
{

namespace
{
// Comparisons of beat positions allow for the rounding of summed doubles.
constexpr double kBeatTolerance = 1e-9;
// Two events of one note starting closer than this are one event.
constexpr double kSameStartTolerance = 1e-6;
// A note cut by the slot end still sounds at least a triplet sixteenth.
constexpr double kShortestNoteBeats = 1.0 / 12.0;
// A shorter pattern would repeat so often per slot that it is no rhythm.
constexpr double kShortestPatternBeats = 1.0 / 16.0;
// The pedal is released this long before the slot ends, so the next slot
// starts with the pedal up.
constexpr double kPedalReleaseLead = 0.0001;

constexpr int kSustainPedal = 64;
constexpr int kPedalDown = 64;

// An octave-shifted borrowed tone must stay on the 88 keys (A0..C8).
constexpr int kLowestKey = 21;
constexpr int kHighestKey = 108;

bool isUsable (const CapturedPattern& pattern, double slotBeats) noexcept
{
    return std::isfinite (slotBeats) && slotBeats > 0.0
           && std::isfinite (pattern.totalBeats) && pattern.totalBeats >= kShortestPatternBeats;
}

/** The note of pitch class pc nearest `reference`; a tritone goes down. */
int nearestPlacement (int pc, int reference) noexcept
{
    const int d = wrapPc (reference - pc);
    return d <= 6 ? reference - d : reference - d + 12;
}

bool overlaps (const AppliedPatternEvent& a, const AppliedPatternEvent& b) noexcept
{
    return a.start < b.start + b.length - kBeatTolerance && b.start < a.start + a.length - kBeatTolerance;
}

/** The earliest recorded note of one voice (the first in list order on a tie). */
struct VoiceStart
{
    int voice = 0;
    double start = 0.0;
    int velocity = 0;
    int midi = 0;
};

class SlotBuilder
{
public:
    SlotBuilder (const CapturedPattern& patternIn, std::vector<int> chordNotesIn, double slotBeatsIn)
        : pattern (patternIn), chordNotes (std::move (chordNotesIn)), n ((int) chordNotes.size()), slotBeats (slotBeatsIn)
    {
        collectVoiceStarts();
        if (! pattern.strict)
            assignBorrowedVoices();
    }

    std::vector<AppliedPatternEvent> build (int bassDoubleOctaves)
    {
        generateRepetitions();
        resolveBorrowedClashes();
        events.erase (std::remove_if (events.begin(), events.end(),
                                      [] (const AppliedPatternEvent& e) { return e.chordToneIndex < 0; }),
                      events.end());
        if (bassDoubleOctaves > 0)
            addBassDoubles (bassDoubleOctaves);
        return mergeDuplicates();
    }

private:
    int toneOf (int voice) const noexcept { return ((voice % n) + n) % n; }
    int pcOfTone (int tone) const noexcept { return wrapPc (chordNotes[(size_t) tone]); }

    int slotOfVoice (int voice) const noexcept
    {
        for (size_t i = 0; i < voiceStarts.size(); ++i)
            if (voiceStarts[i].voice == voice)
                return (int) i;
        return -1;
    }

    void collectVoiceStarts()
    {
        for (const auto& note : pattern.notes)
        {
            const int slot = slotOfVoice (note.voiceIndex);
            if (slot < 0)
                voiceStarts.push_back ({ note.voiceIndex, note.start, note.velocity, note.midi });
            else if (note.start < voiceStarts[(size_t) slot].start)
                voiceStarts[(size_t) slot] = { note.voiceIndex, note.start, note.velocity, note.midi };
        }
        std::sort (voiceStarts.begin(), voiceStarts.end(),
                   [] (const VoiceStart& a, const VoiceStart& b) { return a.voice < b.voice; });

        noteSlots.reserve (pattern.notes.size());
        for (const auto& note : pattern.notes)
            noteSlots.push_back (slotOfVoice (note.voiceIndex));
    }

    /** Every chord tone nobody played follows the played voice whose chord
        note lies nearest to it; on equal distance the higher voice leads. */
    void assignBorrowedVoices()
    {
        borrowedVoice.assign ((size_t) n, 0);
        borrows.assign ((size_t) n, false);

        std::vector<bool> used ((size_t) n, false);
        for (const auto& vs : voiceStarts)
            used[(size_t) toneOf (vs.voice)] = true;

        for (int i = 0; i < n; ++i)
        {
            if (used[(size_t) i])
                continue;

            int bestDistance = 0;
            for (const auto& vs : voiceStarts) // ascending voices: a later equal distance wins
            {
                const int distance = std::abs (chordNotes[(size_t) toneOf (vs.voice)] - chordNotes[(size_t) i]);
                if (! borrows[(size_t) i] || distance <= bestDistance)
                {
                    bestDistance = distance;
                    borrowedVoice[(size_t) i] = vs.voice;
                    borrows[(size_t) i] = true;
                }
            }
        }
    }

    bool full() const noexcept { return (int) events.size() >= PlaybackEngine::kMaxSlotEvents; }

    /** One played voice's event, followed by the events of the tones that
        borrow its rhythm, each placed nearest to it. */
    void emitVoice (double start, double length, int note, int velocity, int voice, int tone)
    {
        if (full())
            return;
        events.push_back ({ start, length, note, velocity, tone });

        if (borrows.empty())
            return;
        for (int i = 0; i < n && ! full(); ++i)
        {
            if (! borrows[(size_t) i] || borrowedVoice[(size_t) i] != voice)
                continue;
            borrowedEvents.push_back (events.size());
            events.push_back ({ start, length, nearestPlacement (pcOfTone (i), note), velocity, i });
        }
    }

    void generateRepetitions()
    {
        const double total = pattern.totalBeats;
        const double limit = slotBeats - kBeatTolerance;
        std::vector<bool> sounded (voiceStarts.size());

        for (int r = 0; r < PlaybackEngine::kMaxSlotEvents && r * total < limit && ! full(); ++r)
        {
            const double repStart = r * total;
            const double repEnd = repStart + total;
            std::fill (sounded.begin(), sounded.end(), false);

            for (size_t k = 0; k < pattern.notes.size(); ++k)
            {
                const auto& note = pattern.notes[k];
                const double s = note.start + repStart;
                if (s >= limit)
                    continue;

                const double length = std::max (std::min (slotBeats, s + note.duration) - s, kShortestNoteBeats);
                const int tone = toneOf (note.voiceIndex);
                emitVoice (s, length, nearestPlacement (pcOfTone (tone), note.midi), note.velocity, note.voiceIndex, tone);
                sounded[(size_t) noteSlots[k]] = true;
            }

            // A repetition cut short by the slot end: every voice that has not
            // spoken yet sounds from the repetition start, so none falls silent.
            if (slotBeats < repEnd - kBeatTolerance)
            {
                const double length = std::max (std::min (slotBeats, repEnd) - repStart, kShortestNoteBeats);
                for (size_t v = 0; v < voiceStarts.size(); ++v)
                {
                    if (sounded[v])
                        continue;
                    const auto& vs = voiceStarts[v];
                    const int tone = toneOf (vs.voice);
                    emitVoice (repStart, length, nearestPlacement (pcOfTone (tone), vs.midi), vs.velocity, vs.voice, tone);
                }
            }
        }
    }

    bool clashesWithOverlapping (size_t self, int note) const noexcept
    {
        const auto& e = events[self];
        for (size_t o = 0; o < events.size(); ++o)
        {
            const auto& other = events[o];
            if (o == self || other.chordToneIndex < 0 || std::abs (other.note - note) != 1)
                continue;
            if (overlaps (e, other))
                return true;
        }
        return false;
    }

    /** A borrowed tone a semitone from a note sounding with it moves up an
        octave, else down, else it is dropped (marked with tone -1). Played
        notes never move. */
    void resolveBorrowedClashes()
    {
        for (size_t index : borrowedEvents)
        {
            auto& e = events[index];
            const int p = e.note;
            if (! clashesWithOverlapping (index, p))
                continue;

            if (p + 12 >= kLowestKey && p + 12 <= kHighestKey && ! clashesWithOverlapping (index, p + 12))
                e.note = p + 12;
            else if (p - 12 >= kLowestKey && p - 12 <= kHighestKey && ! clashesWithOverlapping (index, p - 12))
                e.note = p - 12;
            else
                e.chordToneIndex = -1;
        }
    }

    void addBassDoubles (int octaves)
    {
        const size_t count = events.size();
        for (size_t i = 0; i < count && ! full(); ++i)
        {
            if (events[i].chordToneIndex != 0 || events[i].note - 12 * octaves < 0)
                continue;
            auto copy = events[i];
            copy.note -= 12 * octaves;
            events.push_back (copy);
        }
    }

    /** Events of one note starting together become one: the longer and the
        louder of them, at the place of the first. */
    std::vector<AppliedPatternEvent> mergeDuplicates() const
    {
        std::vector<AppliedPatternEvent> result;
        result.reserve (events.size());
        std::unordered_map<int, std::vector<size_t>> byNote;

        for (const auto& e : events)
        {
            auto& sameNote = byNote[e.note];
            auto match = std::find_if (sameNote.begin(), sameNote.end(), [&] (size_t i)
            {
                return std::abs (result[i].start - e.start) < kSameStartTolerance;
            });

            if (match == sameNote.end())
            {
                sameNote.push_back (result.size());
                result.push_back (e);
                continue;
            }

            auto& kept = result[*match];
            kept.length = std::max (kept.length, e.length);
            kept.velocity = std::max (kept.velocity, e.velocity);
        }
        return result;
    }

    const CapturedPattern& pattern;
    const std::vector<int> chordNotes; // ascending
    const int n;
    const double slotBeats;

    std::vector<VoiceStart> voiceStarts; // ascending voices
    std::vector<int> noteSlots;          // for each pattern note, its entry in voiceStarts
    std::vector<int> borrowedVoice;      // per chord tone, the voice whose rhythm it follows
    std::vector<bool> borrows;           // per chord tone; empty in strict mode
    std::vector<AppliedPatternEvent> events;
    std::vector<size_t> borrowedEvents;
};
} // namespace

std::vector<AppliedPatternEvent> PlaybackEngine::applyPatternToChord (const CapturedPattern& pattern,
                                                                      const Chord& chord,
                                                                      double slotBeats,
                                                                      bool openVoicing,
                                                                      int equalVoiceTarget,
                                                                      int bassDoubleOctaves)
{
    if (pattern.notes.empty() || ! isUsable (pattern, slotBeats))
        return {};

    auto notes = chordToMidiNotes (chord, openVoicing);
    if (notes.empty())
        return {};
    std::sort (notes.begin(), notes.end());
    if (equalVoiceTarget > (int) notes.size())
        notes = thickenVoicing (std::move (notes), equalVoiceTarget);

    return SlotBuilder (pattern, std::move (notes), slotBeats).build (bassDoubleOctaves);
}

std::vector<PatternCcEvent> PlaybackEngine::applyPatternCcsToSlot (const CapturedPattern& pattern, double slotBeats)
{
    std::vector<PatternCcEvent> result;
    if (pattern.ccs.empty() || ! isUsable (pattern, slotBeats))
        return result;

    const double total = pattern.totalBeats;
    const double limit = slotBeats - kBeatTolerance;
    for (int r = 0; r < kMaxSlotEvents && r * total < limit && (int) result.size() < kMaxSlotEvents; ++r)
    {
        for (const auto& cc : pattern.ccs)
        {
            const double t = cc.beat + r * total;
            if (t >= limit || (int) result.size() >= kMaxSlotEvents)
                break;
            result.push_back ({ t, cc.num, cc.value });
        }
    }

    const auto lastPedal = std::find_if (result.rbegin(), result.rend(),
                                         [] (const PatternCcEvent& e) { return e.num == kSustainPedal; });
    if (lastPedal != result.rend() && lastPedal->value >= kPedalDown)
        result.push_back ({ std::max (slotBeats - kPedalReleaseLead, 0.0), kSustainPedal, 0 });

    return result;
}

} // namespace sorvane
