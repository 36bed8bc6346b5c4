// Pattern application: a rhythm recorded over one chord, re-voiced onto
// another chord and repeated over that chord's slot.

#include "engine/playback/PlaybackEngine.h"

#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>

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

using VoiceStart = PatternScratch::VoiceStart;

/** Index of a note's bucket in the duplicate search; any int note fits. */
size_t bucketOf (int note) noexcept
{
    return (size_t) (((note % 128) + 128) % 128);
}

/** Places a pattern on one chord slot, working only in the scratch's
    storage: with the scratch reserved for the pattern, it allocates nothing. */
class SlotBuilder
{
public:
    SlotBuilder (const CapturedPattern& patternIn, PatternScratch& scratchIn, double slotBeatsIn)
        : pattern (patternIn), s (scratchIn), chordNotes (s.chordNotes), n ((int) chordNotes.size()), slotBeats (slotBeatsIn)
    {
        s.voiceStarts.clear();
        s.noteSlots.clear();
        s.borrowedVoice.clear();
        s.borrows.clear();
        s.events.clear();
        s.borrowedEvents.clear();
        s.result.clear();

        collectVoiceStarts();
        if (! pattern.strict)
            assignBorrowedVoices();
    }

    /** Leaves the slot's events in the scratch's result. */
    void build (int bassDoubleOctaves)
    {
        generateRepetitions();
        resolveBorrowedClashes();
        s.events.erase (std::remove_if (s.events.begin(), s.events.end(),
                                        [] (const AppliedPatternEvent& e) { return e.chordToneIndex < 0; }),
                        s.events.end());
        if (bassDoubleOctaves > 0)
            addBassDoubles (bassDoubleOctaves);
        mergeDuplicates();
    }

private:
    int toneOf (int voice) const noexcept { return ((voice % n) + n) % n; }
    int pcOfTone (int tone) const noexcept { return wrapPc (chordNotes[(size_t) tone]); }

    int slotOfVoice (int voice) const noexcept
    {
        for (size_t i = 0; i < s.voiceStarts.size(); ++i)
            if (s.voiceStarts[i].voice == voice)
                return (int) i;
        return -1;
    }

    void collectVoiceStarts()
    {
        auto& voiceStarts = s.voiceStarts;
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

        for (const auto& note : pattern.notes)
            s.noteSlots.push_back (slotOfVoice (note.voiceIndex));
    }

    /** Every chord tone nobody played follows the played voice whose chord
        note lies nearest to it; on equal distance the higher voice leads. */
    void assignBorrowedVoices()
    {
        borrowing = true;
        s.borrowedVoice.assign ((size_t) n, 0);
        s.borrows.assign ((size_t) n, 0);
        s.used.assign ((size_t) n, 0);

        for (const auto& vs : s.voiceStarts)
            s.used[(size_t) toneOf (vs.voice)] = 1;

        for (int i = 0; i < n; ++i)
        {
            if (s.used[(size_t) i] != 0)
                continue;

            int bestDistance = 0;
            for (const auto& vs : s.voiceStarts) // ascending voices: a later equal distance wins
            {
                const int distance = std::abs (chordNotes[(size_t) toneOf (vs.voice)] - chordNotes[(size_t) i]);
                if (s.borrows[(size_t) i] == 0 || distance <= bestDistance)
                {
                    bestDistance = distance;
                    s.borrowedVoice[(size_t) i] = vs.voice;
                    s.borrows[(size_t) i] = 1;
                }
            }
        }
    }

    bool full() const noexcept { return (int) s.events.size() >= PlaybackEngine::kMaxSlotEvents; }

    /** One played voice's event, followed by the events of the tones that
        borrow its rhythm, each placed nearest to it. */
    void emitVoice (double start, double length, int note, int velocity, int voice, int tone)
    {
        if (full())
            return;
        s.events.push_back ({ start, length, note, velocity, tone });

        if (! borrowing)
            return;
        for (int i = 0; i < n && ! full(); ++i)
        {
            if (s.borrows[(size_t) i] == 0 || s.borrowedVoice[(size_t) i] != voice)
                continue;
            s.borrowedEvents.push_back (s.events.size());
            s.events.push_back ({ start, length, nearestPlacement (pcOfTone (i), note), velocity, i });
        }
    }

    void generateRepetitions()
    {
        const double total = pattern.totalBeats;
        const double limit = slotBeats - kBeatTolerance;
        auto& sounded = s.sounded;
        sounded.assign (s.voiceStarts.size(), 0);

        for (int r = 0; r < PlaybackEngine::kMaxSlotEvents && r * total < limit && ! full(); ++r)
        {
            const double repStart = r * total;
            const double repEnd = repStart + total;
            std::fill (sounded.begin(), sounded.end(), 0);

            for (size_t k = 0; k < pattern.notes.size(); ++k)
            {
                const auto& note = pattern.notes[k];
                const double start = note.start + repStart;
                if (start >= limit)
                    continue;

                const double length = std::max (std::min (slotBeats, start + note.duration) - start, kShortestNoteBeats);
                const int tone = toneOf (note.voiceIndex);
                emitVoice (start, length, nearestPlacement (pcOfTone (tone), note.midi), note.velocity, note.voiceIndex, tone);
                sounded[(size_t) s.noteSlots[k]] = 1;
            }

            // A repetition cut short by the slot end: every voice that has not
            // spoken yet sounds from the repetition start, so none falls silent.
            if (slotBeats < repEnd - kBeatTolerance)
            {
                const double length = std::max (std::min (slotBeats, repEnd) - repStart, kShortestNoteBeats);
                for (size_t v = 0; v < s.voiceStarts.size(); ++v)
                {
                    if (sounded[v] != 0)
                        continue;
                    const auto& vs = s.voiceStarts[v];
                    const int tone = toneOf (vs.voice);
                    emitVoice (repStart, length, nearestPlacement (pcOfTone (tone), vs.midi), vs.velocity, vs.voice, tone);
                }
            }
        }
    }

    bool clashesWithOverlapping (size_t self, int note) const noexcept
    {
        const auto& e = s.events[self];
        for (size_t o = 0; o < s.events.size(); ++o)
        {
            const auto& other = s.events[o];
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
        for (size_t index : s.borrowedEvents)
        {
            auto& e = s.events[index];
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
        const size_t count = s.events.size();
        for (size_t i = 0; i < count && ! full(); ++i)
        {
            if (s.events[i].chordToneIndex != 0 || s.events[i].note - 12 * octaves < 0)
                continue;
            auto copy = s.events[i];
            copy.note -= 12 * octaves;
            s.events.push_back (copy);
        }
    }

    /** Events of one note starting together become one: the longer and the
        louder of them, at the place of the first. Kept events are chained per
        note bucket in the order they were kept, so the first match wins. */
    void mergeDuplicates()
    {
        auto& result = s.result;
        s.bucketFirst.fill (-1);
        s.bucketLast.fill (-1);
        s.nextInBucket.clear();

        for (const auto& e : s.events)
        {
            const size_t bucket = bucketOf (e.note);
            int match = s.bucketFirst[bucket];
            while (match >= 0)
            {
                const auto& kept = result[(size_t) match];
                if (kept.note == e.note && std::abs (kept.start - e.start) < kSameStartTolerance)
                    break;
                match = s.nextInBucket[(size_t) match];
            }

            if (match < 0)
            {
                const int index = (int) result.size();
                result.push_back (e);
                s.nextInBucket.push_back (-1);
                if (s.bucketLast[bucket] >= 0)
                    s.nextInBucket[(size_t) s.bucketLast[bucket]] = index;
                else
                    s.bucketFirst[bucket] = index;
                s.bucketLast[bucket] = index;
                continue;
            }

            auto& kept = result[(size_t) match];
            kept.length = std::max (kept.length, e.length);
            kept.velocity = std::max (kept.velocity, e.velocity);
        }
    }

    const CapturedPattern& pattern;
    PatternScratch& s;
    const std::vector<int>& chordNotes; // ascending
    const int n;
    const double slotBeats;
    bool borrowing = false; // tones nobody played follow a played voice (not in strict mode)
};
} // namespace

void PatternScratch::reserveFor (const CapturedPattern& pattern)
{
    const auto notes = pattern.notes.size();
    const auto slotEvents = (size_t) PlaybackEngine::kMaxSlotEvents;
    const auto chordCapacity = (size_t) PlaybackEngine::kVoicedNotesCapacity;

    chordNotes.reserve (chordCapacity);
    voiceStarts.reserve (notes);
    noteSlots.reserve (notes);
    sounded.reserve (notes);
    borrowedVoice.reserve (chordCapacity);
    borrows.reserve (chordCapacity);
    used.reserve (chordCapacity);
    events.reserve (slotEvents);
    borrowedEvents.reserve (slotEvents);
    result.reserve (slotEvents);
    nextInBucket.reserve (slotEvents);
    ccs.reserve (slotEvents + 1); // the pedal release may follow a full slot
}

std::vector<AppliedPatternEvent> PlaybackEngine::applyPatternToChord (const CapturedPattern& pattern,
                                                                      const Chord& chord,
                                                                      double slotBeats,
                                                                      bool openVoicing,
                                                                      int equalVoiceTarget,
                                                                      int bassDoubleOctaves)
{
    PatternScratch scratch;
    applyPatternToChordInto (pattern, chord, slotBeats, openVoicing, equalVoiceTarget, bassDoubleOctaves, scratch);
    return std::move (scratch.result);
}

void PlaybackEngine::applyPatternToChordInto (const CapturedPattern& pattern,
                                              const Chord& chord,
                                              double slotBeats,
                                              bool openVoicing,
                                              int equalVoiceTarget,
                                              int bassDoubleOctaves,
                                              PatternScratch& scratch)
{
    scratch.result.clear();
    if (pattern.notes.empty() || ! isUsable (pattern, slotBeats))
        return;

    auto& notes = scratch.chordNotes;
    chordToMidiNotesInto (chord, openVoicing, notes);
    if (notes.empty())
        return;
    std::sort (notes.begin(), notes.end());
    if (equalVoiceTarget > (int) notes.size())
        thickenVoicingInPlace (notes, equalVoiceTarget);

    SlotBuilder (pattern, scratch, slotBeats).build (bassDoubleOctaves);
}

std::vector<PatternCcEvent> PlaybackEngine::applyPatternCcsToSlot (const CapturedPattern& pattern, double slotBeats)
{
    std::vector<PatternCcEvent> result;
    applyPatternCcsToSlotInto (pattern, slotBeats, result);
    return result;
}

void PlaybackEngine::applyPatternCcsToSlotInto (const CapturedPattern& pattern, double slotBeats,
                                                std::vector<PatternCcEvent>& result)
{
    result.clear();
    if (pattern.ccs.empty() || ! isUsable (pattern, slotBeats))
        return;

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
}

} // namespace sorvane
