// The audio callback's order of stages, and its input side: the host's
// position, bar-synced capture for pattern recording, capture of incoming
// MIDI, the key trigger, live held notes, host tempo and transport.

#include "engine/processor/PluginProcessor.h"

#include "core/midi/MeterGroupings.h"
#include "engine/processor/GeneratedMidi.h"

#include <cmath>

namespace sorvane
{
namespace
{
// Beats-per-minute and meter a host position without them stands for.
constexpr double kDefaultHostBpm = 120.0;
constexpr int kDefaultMeter = 4;
// Slower host tempos are read as this, so a bar stays a finite stretch of samples.
constexpr double kSlowestCaptureBpm = 20.0;
// Tolerances of the bar-line search, in quarter notes.
constexpr double kBarLineEpsilon = 1e-9;
constexpr double kBarLineLookBack = 1e-6;

// The MIDI one block makes or sorts: room for a few thousand events, so the
// buffers don't grow in steady state.
constexpr int kMidiBufferBytes = 32768;
// The host's buffer holds what comes in and what goes out: room for both.
constexpr int kHostMidiBytes = 2 * kMidiBufferBytes;

constexpr int kSustainPedal = 64;

bool isNoteOnBytes (const juce::uint8* d, int size) noexcept
{
    return size >= 3 && (d[0] & 0xf0) == 0x90 && d[2] > 0;
}

bool isNoteOffBytes (const juce::uint8* d, int size) noexcept
{
    return size >= 3 && ((d[0] & 0xf0) == 0x80 || ((d[0] & 0xf0) == 0x90 && d[2] == 0));
}
} // namespace

void SorvaneAudioProcessor::reserveCaptureBuffer()
{
    // Reserved outside the lock; the old storage is freed after it is released.
    std::vector<CapturedMidiEvent> fresh;
    fresh.reserve ((size_t) kCaptureCapacity);
    {
        const juce::SpinLock::ScopedLockType lock (captureLock);
        std::swap (captureBuffer, fresh);
    }
}

void SorvaneAudioProcessor::startCapture()
{
    reserveCaptureBuffer();
    const juce::SpinLock::ScopedLockType lock (captureLock);
    captureClock = 0;
    capturing = true;
}

std::vector<SorvaneAudioProcessor::CapturedMidiEvent> SorvaneAudioProcessor::takeCapture()
{
    // Off first, so the audio thread stops appending before the buffer changes hands.
    capturing = false;
    std::vector<CapturedMidiEvent> captured;
    {
        const juce::SpinLock::ScopedLockType lock (captureLock);
        std::swap (captured, captureBuffer);
    }
    return captured;
}

void SorvaneAudioProcessor::prepareAudioCallback()
{
    for (auto* buffer : { &generatedMidi, &keptMidi, &chordBusMidi, &melodyBusMidi })
    {
        buffer->clear();
        buffer->ensureSize (kMidiBufferBytes);
    }
    spareHostMidi.clear();
    spareHostMidi.ensureSize (kHostMidiBytes);
    spareHostMidiIsSized = true;
    sizedHostMidi = nullptr;
    hostPositionTracker.reset();
    blockPosition = {};
}

void SorvaneAudioProcessor::giveHostMidiRoom (juce::MidiBuffer& midi) noexcept
{
    // A MidiBuffer does not tell its room, so the buffer given the spare's
    // storage is remembered; the spare keeps the host's old storage until the
    // next prepareToPlay, so nothing is freed here either.
    if (&midi == sizedHostMidi || ! spareHostMidiIsSized)
        return;
    if (midi.data.size() > kMidiBufferBytes)
    {
        // A host that hands this much has sized its buffer itself.
        sizedHostMidi = &midi;
        return;
    }

    spareHostMidi.clear();
    spareHostMidi.addEvents (midi, 0, -1, 0);
    midi.swapWith (spareHostMidi);
    spareHostMidiIsSized = false;
    sizedHostMidi = &midi;
}

void SorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // 1. Denormals are flushed for the whole call; the output starts silent.
    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    // A block without samples advances nothing; its MIDI passes through.
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    generatedMidi.clear();
    giveHostMidiRoom (midi);
    // What the program's own MIDI input received counts as the host's MIDI;
    // half the room is left for what the block sends.
    if (auto* feed = midiInputFeed.load())
        feed->giveInto (midi, n, kMidiBufferBytes);

    const auto updates = wrapperType == wrapperType_LV2 ? HostPositionTracker::Updates::onChange
                                                        : HostPositionTracker::Updates::everyBlock;
    auto* head = getPlayHead();
    blockPosition = hostPositionTracker.next (head != nullptr ? head->getPosition() : juce::nullopt,
                                              updates, n, engine.sampleRate);

    // Notes left sounding when audio was prepared again are released first.
    generated::noteOffs (generatedMidi, engine.releaseOnChannel1, 1, 0);
    generated::noteOffs (generatedMidi, engine.releaseOnChannel2, 2, 0);
    engine.releaseOnChannel1.clear();
    engine.releaseOnChannel2.clear();

    runBarSyncedCapture (n);       // 2
    captureIncomingMidi (midi);    // 3
    runKeyTrigger (midi);          // 4
    trackHeldNotes (midi);         // 5
    readHostTransport();           // 6
    runPreviews (n);               // 7
    runPlayback (n);               // 8, with the stop sequence
    runReplay (n);                 // 9
    renderSynth (buffer, midi, n); // 10
    writeMidiOutput (midi, n);     // 11
    captureClock += n;             // 12
    runClick (buffer, n);          // 13
}

void SorvaneAudioProcessor::runBarSyncedCapture (int n)
{
    const bool armed = syncCaptureArmed.load();
    if (! (armed || syncCaptureRecording.load()) || ! blockPosition.present)
        return;

    const auto& pos = blockPosition;
    const double bpm = pos.bpm.value_or (kDefaultHostBpm);
    const int numerator = std::max (1, pos.meterNumerator.value_or (kDefaultMeter));
    const int denominator = std::max (1, pos.meterDenominator.value_or (kDefaultMeter));
    const double beatsPerBar = quarterNotesPerBar (numerator, denominator);
    const double ppq = pos.ppq.value_or (0.0);
    const double spb = std::max (engine.sampleRate, 1.0) * 60.0 / std::max (bpm, kSlowestCaptureBpm);
    const double blockBeats = n / spb;

    if (armed && pos.playing)
    {
        const double nextBar = std::ceil (ppq / beatsPerBar - kBarLineEpsilon) * beatsPerBar;
        if (! (nextBar >= ppq - kBarLineLookBack && nextBar < ppq + blockBeats - kBarLineEpsilon))
            return; // the bar line lies in a later block

        const int offset = juce::jlimit (0, n - 1, (int) std::round ((nextBar - ppq) * spb));
        {
            // The storage was reserved on the message thread when the capture was armed.
            const juce::SpinLock::ScopedLockType lock (captureLock);
            captureBuffer.clear();
            captureClock = 0;
            capturing = true;
        }
        // The event at the bar line gets sample position 0.
        captureClock = -offset;

        syncCaptureTsNum = numerator;
        syncCaptureTsDen = denominator;
        syncCaptureBpm = (float) bpm;
        syncCaptureEndBeat = nextBar + (syncCaptureBars.load() >= 2 ? 2 : 1) * beatsPerBar;
        syncCaptureRecording = true;
        syncCaptureArmed = false;
        syncCaptureStarted = true;
    }
    else if (syncCaptureRecording.load())
    {
        if (pos.playing)
        {
            const double endBeat = syncCaptureEndBeat.load();
            if (endBeat > 0.0 && ppq + blockBeats >= endBeat - kBarLineEpsilon)
            {
                // Capture itself goes on until pattern recording stops it.
                syncCaptureRecording = false;
                syncCaptureFinished = true;
            }
        }
        else
        {
            syncCaptureRecording = false;
            capturing = false;
            {
                // Emptied but not freed: the audio thread never frees.
                const juce::SpinLock::ScopedLockType lock (captureLock);
                captureBuffer.clear();
            }
            syncCaptureCancelled = true;
        }
    }
}

void SorvaneAudioProcessor::captureIncomingMidi (const juce::MidiBuffer& midi)
{
    if (! capturing.load())
        return;

    const auto clock = captureClock.load();
    const juce::SpinLock::ScopedLockType lock (captureLock);

    for (const auto meta : midi)
    {
        const auto* d = meta.data;
        if (meta.numBytes < 3)
            continue;

        const int status = d[0] & 0xf0;
        const bool wanted = status == 0x80 || status == 0x90 || (status == 0xb0 && d[1] == kSustainPedal);
        if (! wanted)
            continue;

        // Full: the rest is dropped, the buffer never grows here.
        if (captureBuffer.size() >= captureBuffer.capacity())
            break;

        captureBuffer.push_back ({ meta.samplePosition + clock, d[0], d[1], d[2] });
    }
}

void SorvaneAudioProcessor::runKeyTrigger (juce::MidiBuffer& midi)
{
    const int root = keyTriggerRootNote.load();
    if (! keyTriggerEnabled.load() || root < 0)
    {
        // Releases of keys pressed before the trigger went off pass through.
        for (auto& taken : keyTriggerTaken)
            taken.reset();
        return;
    }

    const juce::SpinLock::ScopedLockType lock (keyTriggerLock);
    const int count = (int) keyTriggerChords.size();
    bool consumed = false;
    keptMidi.clear();

    for (const auto meta : midi)
    {
        const auto* d = meta.data;
        const int size = meta.numBytes;
        const int channel = d[0] & 0x0f;

        if (isNoteOffBytes (d, size))
        {
            // Only the release of a key that played a chord is consumed, so
            // no instrument after this one is left with a hanging note.
            auto& taken = keyTriggerTaken[(size_t) channel];
            if (taken.test (d[1] & 0x7f))
            {
                taken.reset (d[1] & 0x7f);
                consumed = true;
                continue;
            }
        }
        else if (isNoteOnBytes (d, size))
        {
            const int idx = d[1] - root;
            if (idx >= 0 && idx < count)
            {
                buildKeyTriggerPreview (keyTriggerChords[(size_t) idx], d[2]);
                triggeredChordIndex = idx;
                keyTriggerTaken[(size_t) channel].set (d[1] & 0x7f);
                consumed = true;
                continue;
            }
        }

        keptMidi.addEvent (d, size, meta.samplePosition);
    }

    if (consumed)
    {
        // Fewer events than before: the host's buffer has room for them.
        midi.clear();
        midi.addEvents (keptMidi, 0, -1, 0);
    }
}

void SorvaneAudioProcessor::buildKeyTriggerPreview (const Chord& chord, int keyVelocity)
{
    auto& request = engine.keyTriggerPreview;
    const bool open = engine.openVoicing.load();
    const int target = engine.equalVoiceTarget.load();
    const int octaves = engine.bassDoubleOctaves.load();

    PlaybackEngine::chordToMidiNotesInto (chord, open, request.notes);
    if (target > 0)
        PlaybackEngine::thickenVoicingInPlace (request.notes, target);
    if (octaves > 0)
        PlaybackEngine::addBassDoubleInPlace (request.notes, octaves);

    request.velocity = clampVelocity (keyVelocity);
    request.events.clear();
    request.lengthBeats = 0.0;

    if (engine.patternEnabled.load())
    {
        // A pattern waiting for the next slot boundary is the one in force:
        // taking it now changes nothing for playback, whose current slot is
        // already rendered.
        engine.pendingPattern.takeInto (engine.activePattern);
        auto& playable = engine.activePattern;
        const auto& pattern = playable.pattern;

        if (! pattern.notes.empty() && pattern.totalBeats > 0.0)
        {
            auto& scratch = playable.scratch;
            PlaybackEngine::applyPatternToChordInto (pattern, chord, pattern.totalBeats, open, target, octaves, scratch);
            PlaybackEngine::applyPatternCcsToSlotInto (pattern, pattern.totalBeats, scratch.ccs);
            PlaybackEngine::appendPatternMessages (scratch.result, scratch.ccs,
                                                   [keyVelocity] (int v) { return std::round (v * keyVelocity / 127.0); },
                                                   request.events);
            PlaybackEngine::sortByTime (request.events);
            request.lengthBeats = pattern.totalBeats;
        }
    }

    engine.keyTriggerPreviewPending = true;
}

void SorvaneAudioProcessor::trackHeldNotes (const juce::MidiBuffer& midi)
{
    if (! liveDetectEnabled.load())
    {
        if (heldNoteMask.load() != 0)
        {
            heldNoteMask = 0;
            lowestHeldNote = -1;
        }
        return;
    }

    int mask = heldNoteMask.load();
    int lowest = lowestHeldNote.load();

    for (const auto meta : midi)
    {
        const auto* d = meta.data;
        const int note = meta.numBytes >= 2 ? d[1] : 0;
        const int bit = 1 << (note % 12);

        if (isNoteOnBytes (d, meta.numBytes))
        {
            mask |= bit;
            lowest = lowest < 0 ? note : std::min (lowest, note);
            heldNotesChanged = true;
        }
        else if (isNoteOffBytes (d, meta.numBytes))
        {
            // The lowest note is forgotten, not searched again among the
            // notes still held: the next note-on sets it.
            mask &= ~bit;
            if (lowest == note)
                lowest = -1;
        }
    }

    heldNoteMask = mask;
    lowestHeldNote = lowest;
}

void SorvaneAudioProcessor::readHostTransport()
{
    if (blockPosition.bpm.has_value())
        hostBpm = (float) *blockPosition.bpm;

    if (hostSyncEnabled.load() && blockPosition.present)
        hostIsPlaying = blockPosition.playing;
}

double SorvaneAudioProcessor::internalTempo() const noexcept
{
    // The tempo parameter's range; a value outside it would come only from a
    // fault elsewhere, and the timing must stay finite.
    return juce::jlimit (40.0, 240.0, (double) tempoValue.load());
}

double SorvaneAudioProcessor::samplesPerBeat() const
{
    double bpm = internalTempo();
    if (engine.hostSync.load() && blockPosition.bpm.has_value())
        bpm = *blockPosition.bpm;

    return 60.0 / bpm * std::max (engine.sampleRate, 1.0);
}

} // namespace sorvane
