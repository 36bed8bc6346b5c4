// The processor's message-thread side: parameter mirrors, document edits
// reaching playback, and the timer that carries the audio thread's reports
// back into the document and the hooks (33 ms while something runs there).

#include "engine/processor/PluginProcessor.h"

#include "engine/processor/Preferences.h"

namespace sorvane
{
namespace
{
constexpr int kTriggerHighlightTicks = 14; // about 0.46 s at 33 ms
constexpr float kMinTempo = 40.0f, kMaxTempo = 240.0f;
constexpr float kTempoWriteThreshold = 0.5f; // beats per minute

/** A "Hyb" numeral puts the voicing an octave lower, so of the numeral only
    this prefix reaches the notes. */
bool hasHybridShift (const Chord& c) { return c.numeral.startsWith ("Hyb"); }

/** Whether playback would sound the two progressions alike: the same chords
    (as voiced), durations and ties. Ids, names and numerals other than the
    "Hyb" shift don't matter. */
bool soundsAlike (const std::vector<Chord>& a, const std::vector<Chord>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (! a[i].sameVoicingAs (b[i]) || hasHybridShift (a[i]) != hasHybridShift (b[i])
            || a[i].duration != b[i].duration || a[i].tied != b[i].tied)
            return false;

    return true;
}
/** Playback and the key trigger may still report a chord that an edit has
    removed: the strip is never pointed past the progression. */
void dropPlayingIndexPastProgression (AppState& state)
{
    if (state.playingIndex.has_value() && *state.playingIndex >= (int) state.progression.size())
        state.playingIndex.reset();
}
} // namespace

void SorvaneAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::tempo)
    {
        // The wrapper may repeat the current value; only a new one was written.
        if (tempoValue.exchange (newValue) != newValue && ! adoptingHostTempo.load())
            tempoWritten = true;
    }
    else if (parameterID == ParamIDs::outputMode)
    {
        outputModeValue = (int) newValue;
    }
    else if (parameterID == ParamIDs::hostSync)
    {
        const bool on = newValue >= 0.5f;
        hostSyncEnabled = on;
        engine.hostSync = on;
        // Host automation can arrive on the audio thread: the file is written
        // by the timer on the message thread. Without audio no block runs, so
        // no audio thread is here, and the resting timer is brought back.
        hostSyncPreferenceDirty = true;
        if (! audioPrepared.load())
            restPollResume.triggerAsyncUpdate();
    }
}

void SorvaneAudioProcessor::reportParameterValues()
{
    // An LV2 host learns the plug-in's values only from change reports, which
    // its wrapper sends in the next block: without them a host's controls
    // show zeros after insertion or a restore.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void SorvaneAudioProcessor::storeHostSyncPreference()
{
    if (hostSyncPreferenceDirty.exchange (false))
        GlobalPreferences::write ("hostSync", hostSyncEnabled.load());
}

void SorvaneAudioProcessor::updateVoicingOptions()
{
    engine.equalVoiceTarget = state.equalVoices ? PlaybackEngine::equalVoiceTargetFor (state.progression, state.openVoicingEnabled)
                                                : 0;
    engine.bassDoubleOctaves = state.dupBass ? juce::jlimit (0, 2, state.dupBassOct) : 0;
}

void SorvaneAudioProcessor::handOverPlaybackEdits()
{
    const auto& chords = state.progression;

    if (engine.playing.load() && ! engine.pendingChords.latestMatches ([&] (const std::vector<Chord>& last) { return soundsAlike (last, chords); }))
        engine.queueChords (chords);

    if (! soundsAlike (keyTriggerChords, chords))
    {
        // Built outside the lock; the old list is freed after it is released.
        auto copy = chords;
        {
            const juce::SpinLock::ScopedLockType sl (keyTriggerLock);
            std::swap (keyTriggerChords, copy);
        }
    }
}

void SorvaneAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &state)
        return;

    // Held notes post without a new revision, several times a second: they
    // change nothing that plays.
    if (handedOverRevision != state.getRevision())
    {
        handedOverRevision = state.getRevision();
        handOverPlaybackEdits();
        updateVoicingOptions();
    }
    dropPlayingIndexPastProgression (state);
    tellPlayingIndex();
}

void SorvaneAudioProcessor::handOverDocumentOptions()
{
    liveDetectEnabled = state.midiListenEnabled;
    keyTriggerEnabled = state.keyboardTriggerEnabled;
    keyTriggerRootNote = AppState::parseNoteToMidi (state.triggerRootNote);
}

void SorvaneAudioProcessor::tellPlayingIndex()
{
    if (toldPlayingIndex == state.playingIndex)
        return;
    toldPlayingIndex = state.playingIndex;
    if (onPlayingIndexChanged)
        onPlayingIndexChanged();
}

void SorvaneAudioProcessor::timerCallback()
{
    // A parameter the audio thread changed reaches the state tree.
    parameterTreeFlush.poll();

    // 1. The chord shown as sounding or triggered.
    if (const int i = engine.currentIndex.load(); i >= 0)
    {
        state.playingIndex = i;
        triggerHighlightIndex = -1;
        triggerHighlightTicks = 0;
    }
    else if (const int t = triggeredChordIndex.exchange (-1); t >= 0)
    {
        triggerHighlightIndex = t;
        state.playingIndex = t;
        triggerHighlightTicks = kTriggerHighlightTicks;
    }
    else if (triggerHighlightTicks > 0)
    {
        state.playingIndex = triggerHighlightIndex;
        if (--triggerHighlightTicks == 0)
        {
            state.playingIndex.reset();
            triggerHighlightIndex = -1;
        }
    }
    else
    {
        state.playingIndex.reset();
    }
    dropPlayingIndexPastProgression (state);

    // 2. Document options the audio thread reads.
    handOverDocumentOptions();

    // 3. Held notes: the named chord stays while keys are released one by one.
    const int mask = heldNoteMask.load();
    const int lowest = lowestHeldNote.load();

    if (mask == 0)
    {
        state.setHeldPitchClasses ({});
        state.heldBassPitchClass = -1;
    }
    else if (heldNotesChanged.exchange (false))
    {
        std::vector<int> pcs;
        for (int pc = 0; pc < 12; ++pc)
            if ((mask & (1 << pc)) != 0)
                pcs.push_back (pc);

        state.setHeldPitchClasses (pcs);
        state.heldBassPitchClass = lowest < 0 ? -1 : lowest % 12;
    }

    // 4. Host tempo and transport.
    const bool adoptionOpen = ! hostTempoAdopted && ! stateRestored && ! tempoWritten.load();

    if (! hostSyncEnabled.load() && ! adoptionOpen)
    {
        lastHostIsPlaying = false;
    }
    else
    {
        if (const float bpm = hostBpm.load(); bpm > 0.0f && std::isfinite (bpm))
        {
            const float limited = juce::jlimit (kMinTempo, kMaxTempo, bpm);
            if (auto* tempo = parameters.getParameter (ParamIDs::tempo))
            {
                const float current = parameters.getRawParameterValue (ParamIDs::tempo)->load();
                if (std::abs (current - limited) >= kTempoWriteThreshold)
                {
                    adoptingHostTempo = true;
                    tempo->setValueNotifyingHost (tempo->convertTo0to1 (limited));
                    adoptingHostTempo = false;
                }
            }
            hostTempoAdopted = true;
        }

        const bool playingNow = hostIsPlaying.load();
        if (playingNow != lastHostIsPlaying)
        {
            if (playingNow)
            {
                if (! state.progression.empty())
                {
                    engine.startProgression (state.progression);
                    if (onHostTransportChanged)
                        onHostTransportChanged (true);
                }
            }
            else if (engine.playing.load())
            {
                engine.stop();
                if (onHostTransportChanged)
                    onHostTransportChanged (false);
            }
            lastHostIsPlaying = playingNow;
        }
    }

    // 5. Bar-synced recording reports.
    if (syncCaptureStarted.exchange (false) && onCaptureStarted)
        onCaptureStarted();
    if (syncCaptureFinished.exchange (false) && onCaptureFinished)
        onCaptureFinished();
    if (syncCaptureCancelled.exchange (false) && onCaptureCancelled)
        onCaptureCancelled();

    storeHostSyncPreference();
    tellPlayingIndex();
    adjustPollRate();
}

bool SorvaneAudioProcessor::audioThreadIsBusy() const noexcept
{
    // The program has no host transport to follow.
    return engine.playing.load() || engine.currentIndex.load() >= 0 || triggerHighlightTicks > 0
        || heldNoteMask.load() != 0 || syncCaptureArmed.load() || syncCaptureRecording.load()
        || (isPlugin() && hostSyncEnabled.load());
}

void SorvaneAudioProcessor::adjustPollRate()
{
    pollRate.tick (*this, audioThreadIsBusy(), audioPrepared.load() || hostSyncPreferenceDirty.load());
}

void SorvaneAudioProcessor::pollAudioThreadNow()
{
    pollRate.wake (*this);
}

void SorvaneAudioProcessor::resumeRestPoll()
{
    // The first blocks read the options as they are now, not as the last tick left them.
    handOverDocumentOptions();
    pollRate.resume (*this);
}

} // namespace sorvane
