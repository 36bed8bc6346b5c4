// The message-thread side of playback: previews, progressions, melodies and
// patterns handed to the audio thread.

#include "engine/playback/PlaybackEngine.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

// The open-voicing option is read once, so a preview uses the setting in force when it is queued.
void PlaybackEngine::queueChordPreview (const Chord& chord, bool applyVoicingOptions)
{
    auto notes = chordToMidiNotes (chord, openVoicing.load());

    if (applyVoicingOptions)
    {
        // Thickening runs before bass doubling, so the doubled bass sits below the thickened
        // chord.
        if (const int target = equalVoiceTarget.load(); target > 0)
            notes = thickenVoicing (std::move (notes), target);
        if (const int octaves = bassDoubleOctaves.load(); octaves > 0)
            notes = addBassDouble (std::move (notes), octaves);
    }

    // In pattern mode a block-chord preview sounds as loud as the pattern's
    // average note, scaled by the chord velocity.
    int velocity = 0;
    const int chordVel = chordVelocity.load();

    // With a chord velocity of 0 the pattern is not read; velocity stays 0, which the request
    // reads as the chord velocity when the preview starts.
    if (patternEnabled.load() && chordVel != 0)
    {
        pendingPattern.latestMatches ([&] (const PlayablePattern& playable)
        {
            const auto& notes = playable.pattern.notes;
            if (notes.empty())
                return false;

            // Example: pattern velocities 80 and 101 sum to 181 and average 90 by integer
            // division; a chord velocity of 50 scales that to 45.0, and the preview plays at 45.
            long sum = 0;
            for (const auto& n : notes)
                sum += n.velocity;

            const int average = clampVelocity ((int) (sum / (long) notes.size()));
            const float scaled = (float) average * (float) clampVelocity (chordVel) / 100.0f;
            velocity = clampVelocity ((int) std::round (scaled));
            return true;
        });
    }

    PreviewRequest request;
    request.notes = std::move (notes);
    request.velocity = velocity;
    preview.handOver (std::move (request));
}

void PlaybackEngine::startProgression (std::vector<Chord> newChords)
{
    if (newChords.empty())
    {
        stop();
        return;
    }

    // Handing over the chords, resetting the index to -1 and flagging a restart make playback
    // begin again from the first chord.
    pendingChords.handOver (std::move (newChords));
    currentIndex.store (-1);
    restartPending.store (true);
    playing.store (true);
}

void PlaybackEngine::stop() noexcept
{
    playing.store (false);
    currentIndex.store (-1);
}

void PlaybackEngine::queueChords (std::vector<Chord> newChords)
{
    // Unlike startProgression, this keeps the position and the playing flag; only the chord list
    // changes.
    pendingChords.handOver (std::move (newChords));
}

std::vector<PlaybackEngine::MelodyEvent> PlaybackEngine::getMelodyEvents() const
{
    // This is the melody last handed over, which may not yet be the one the audio thread plays.
    return pendingMelody.latest();
}

void PlaybackEngine::setMelody (std::vector<MelodyEvent> events)
{
    // Note-offs before note-ons at equal times, so a repeated note is released
    // before it strikes again.
    std::stable_sort (events.begin(), events.end(), [] (const MelodyEvent& a, const MelodyEvent& b)
    {
        if (a.time != b.time)
            return a.time < b.time;
        // stable_sort keeps the given order among note-ons, and among note-offs, at one time; it
        // may allocate, which is allowed on the message thread.
        return a.message.isNoteOff() && ! b.message.isNoteOff();
    });

    pendingMelody.handOver (std::move (events));
}

CapturedPattern PlaybackEngine::currentPattern() const
{
    CapturedPattern copy;
    pendingPattern.latestMatches ([&] (const PlayablePattern& playable)
    {
        copy = playable.pattern;
        return true;
    });
    return copy;
}

void PlaybackEngine::setPendingPattern (CapturedPattern pattern)
{
    // Read before the move, since the pattern is moved from on the next line.
    const bool present = pattern.isPresent();
    // The PlayablePattern constructor reserves the scratch here, so the audio thread can render
    // this pattern without allocating.
    pendingPattern.handOver (PlayablePattern (std::move (pattern)));
    patternEnabled.store (present);
}

void PlaybackEngine::sortByTime (std::vector<MelodyEvent>& events) noexcept
{
    const auto rank = [] (const juce::MidiMessage& m)
    {
        // JUCE's isNoteOff also counts a note-on of velocity 0 by default, so that ranks with the
        // note-offs.
        if (m.isNoteOff())
            return 0;
        return m.isNoteOn() ? 2 : 1;
    };

    // std::sort: a stable sort may allocate, and the audio thread sorts here.
    std::sort (events.begin(), events.end(), [&] (const MelodyEvent& a, const MelodyEvent& b)
    {
        if (a.time != b.time)
            return a.time < b.time;
        const int ra = rank (a.message), rb = rank (b.message);
        if (ra != rb)
            return ra < rb;
        // The second byte is the note or controller number; a one-byte message compares as 0.
        const auto dataByte = [] (const juce::MidiMessage& m) { return m.getRawDataSize() > 1 ? m.getRawData()[1] : 0; };
        return dataByte (a.message) < dataByte (b.message);
    });
}

void PlaybackEngine::resetAudioState (double newSampleRate)
{
    sampleRate = newSampleRate;
    samplesToNextSlot = 0.0;
    inRest = false;
    currentIndex.store (-1);

    // What still sounds is released by the next block rather than left hanging.
    for (int note : chordNotes)
        releaseOnChannel1.add (note);
    for (int note : previewNotes)
        releaseOnChannel1.add (note);
    releaseOnChannel1.addAll (previewPatternNotes);
    releaseOnChannel1.addAll (patternNotes);
    releaseOnChannel2.addAll (melodyNotes);

    // The sounding lists are cleared only after they have been copied into the release lists
    // above.
    chordNotes.clear();
    previewNotes.clear();
    previewOffSample = -1;
    sampleClock = 0;
    previewPatternEvents.clear();
    previewPatternNotes.clear();
    previewPatternIndex = 0;
    previewPatternBeat = 0.0;
    previewPatternLength = 0.0;
    previewPatternActive = false;
    keyTriggerPreviewPending = false;
    melodyIndex = 0;
    melodyBeat = 0.0;
    melodyNotes.clear();
    slotPatternEvents.clear();
    patternNotes.clear();
    patternEventIndex = 0;
    patternBeat = 0.0;
    patternSlotActive = false;

    // The audio thread only ever fills these within their capacity.
    constexpr auto noteCapacity = (size_t) kVoicedNotesCapacity;
    constexpr auto slotCapacity = (size_t) kMaxSlotMessages;
    // Reserving after the clears keeps the capacity, so later fills on the audio thread stay
    // within it.
    chordNotes.reserve (noteCapacity);
    previewNotes.reserve (noteCapacity);
    keyTriggerPreview.notes.reserve (noteCapacity);
    previewPatternEvents.reserve (slotCapacity);
    slotPatternEvents.reserve (slotCapacity);
    keyTriggerPreview.events.reserve (slotCapacity);

    // Playing restarts from the first chord at the next block.
    if (playing.load())
        restartPending.store (true);
}

} // namespace sorvane
