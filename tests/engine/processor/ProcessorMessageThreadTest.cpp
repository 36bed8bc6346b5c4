/*
 * Exercises the processor's message-thread side by calling parameterChanged, deliverChangeMessages
 * and timerCallback directly, so no real timer or message loop has to run. Each test starts a
 * fresh processor inside ScopedPreferences, so preference reads start empty and writes land in a
 * scoped file. The parameter tests check the atomic mirrors and the deferred host-sync preference.
 * The change-message tests check which document edits the engine's pending-chord slot receives.
 * The timer tests check that audio-thread reports (sounding index, held notes, host tempo and
 * transport, capture flags) become document state, parameter values and hook calls, and that the
 * poll interval moves between rest, busy and stopped.
 */
#include "engine/support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace sorvane
{
namespace
{
using test::deliverChangeMessages;
using test::dispatchMessagesUntil;
using test::makeProcessor;
using test::ScopedPreferences;

// Builds a Chord from a root, a quality and optional extensions, with an empty fourth argument, so
// case tables stay one line per chord.
Chord chord (const char* root, const char* quality, juce::StringArray extensions = {})
{
    return Chord (root, quality, std::move (extensions), {});
}

using test::setParameter;

// Reads the tempo parameter's raw value atomically; this is the value that host-tempo following
// and adoption are expected to overwrite.
float tempoOf (SorvaneAudioProcessor& p) { return p.parameters.getRawParameterValue ("tempo")->load(); }

// Parameter changes must reach the atomic mirrors read off the message thread. This happens both
// through setParameter and through a direct parameterChanged call.
TEST (ProcessorMessageThread, parameterChangesReachTheMirrors)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);

    setParameter (*p, "tempo", 120.0f);
    EXPECT_FLOAT_EQ (p->tempoValue.load(), 120.0f);
    // outputMode is checked on a program processor because the plug-in has no such parameter.
    auto program = makeProcessor (Deliverable::program);
    setParameter (*program, "outputMode", 1.0f);
    EXPECT_EQ (program->outputModeValue.load(), 1);

    struct Case { float raw; bool on; };
    // The three raw values pin the on/off boundary: 0.5 already counts as on and 0.4 does not. The
    // cases run in order on one processor, so each one must flip or keep the previous state.
    for (const auto& c : { Case { 0.7f, true }, Case { 0.4f, false }, Case { 0.5f, true } })
    {
        SCOPED_TRACE (c.raw);
        p->parameterChanged ("hostSync", c.raw);
        EXPECT_EQ (p->hostSyncEnabled.load(), c.on);
        // The processor's own flag and the engine's copy must both follow, or the audio thread and
        // the message thread would disagree.
        EXPECT_EQ (p->engine.hostSync.load(), c.on);
    }
}

// The host-sync preference is not written inside the listener. It waits for the next timer tick,
// or for destruction if no tick ran first.
TEST (ProcessorMessageThread, hostSyncPreferenceIsWrittenByTheTimer)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);

    p->parameterChanged ("hostSync", 1.0f);
    EXPECT_FALSE (ScopedPreferences::location().existsAsFile()); // not on the calling thread
    p->timerCallback();

    // Opening a PropertiesFile with the same options shows what a later session would read back.
    juce::PropertiesFile prefs (sorvanePrefsOptions());
    EXPECT_TRUE (prefs.getBoolValue ("hostSync", false));

    // A new processor takes its initial host-sync state from the stored preference.
    auto next = makeProcessor (Deliverable::plugin);
    EXPECT_TRUE (next->hostSyncEnabled.load());

    // Closed before the timer ran: the change is written on the way out.
    next->parameterChanged ("hostSync", 0.0f);
    // Destroying the processor with a change still pending must flush it; otherwise the next
    // processor would still see host sync on.
    next.reset();
    EXPECT_FALSE (makeProcessor (Deliverable::plugin)->hostSyncEnabled.load());
}

// Voicing options in the document reach the engine only when a change message is delivered. The
// equal-voice target is the note count of the largest chord: D min9 has five notes, and the rest
// adds none. Bass doubling is clamped to two octaves (7 becomes 2) and reads 0 when off, whatever
// the octave count.
TEST (ProcessorMessageThread, voicingOptionsFollowTheDocument)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);

    auto rest = Chord();
    p->state.progression = { chord ("C", "maj"), rest, chord ("G", "7"), chord ("D", "min9") };

    struct Case { const char* label; bool equal; bool dup; int oct; int target; int octaves; };
    const Case cases[] = {
        { "equal voices on: the largest chord", true, false, 1, 5, 0 },
        { "equal voices off", false, false, 1, 0, 0 },
        { "bass doubling two octaves", false, true, 2, 0, 2 },
        { "bass doubling clamped", false, true, 7, 0, 2 },
        { "bass doubling off", false, false, 2, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        p->state.equalVoices = c.equal;
        p->state.dupBass = c.dup;
        p->state.dupBassOct = c.oct;
        // Setting the fields alone changes nothing in the engine; the change message and its
        // delivery copy them across.
        p->state.sendChangeMessage();
        deliverChangeMessages (*p);
        EXPECT_EQ (p->engine.equalVoiceTarget.load(), c.target);
        EXPECT_EQ (p->engine.bassDoubleOctaves.load(), c.octaves);
    }
}

// Edits are handed to running playback through pendingChords only when they change what playback
// reads. A stopped engine gets nothing, because the next start supplies the progression.
TEST (ProcessorMessageThread, editsReachRunningPlaybackOnlyWhenTheySoundDifferent)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    std::vector<Chord> audioCopy;

    // Starting playback fills pendingChords. takeInto drains it here so that later isPending
    // checks see only hand-overs caused by the edits below.
    p->engine.startProgression (p->state.progression);
    ASSERT_TRUE (p->engine.pendingChords.takeInto (audioCopy));

    // A change playback does not read: nothing is handed over.
    p->state.setHeldPitchClasses ({ 0, 4, 7 });
    deliverChangeMessages (*p);
    EXPECT_FALSE (p->engine.pendingChords.isPending());

    // An edit that sounds: the new progression waits for the next slot.
    p->state.addChord (chord ("F", "maj"));
    deliverChangeMessages (*p);
    ASSERT_TRUE (p->engine.pendingChords.isPending());
    ASSERT_TRUE (p->engine.pendingChords.takeInto (audioCopy));
    EXPECT_EQ (audioCopy.size(), p->state.progression.size());

    {
        // keyTriggerChords is shared with the audio thread under keyTriggerLock. It must be
        // refreshed to the same length as the edited progression.
        const juce::SpinLock::ScopedLockType sl (p->keyTriggerLock);
        EXPECT_EQ (p->keyTriggerChords.size(), p->state.progression.size());
    }

    // Deleting every chord while playing hands over the empty list, which stops playback there.
    p->state.setProgression ({});
    deliverChangeMessages (*p);
    ASSERT_TRUE (p->engine.pendingChords.takeInto (audioCopy));
    // An empty progression is still handed over, so playback can stop at its next slot instead of
    // playing stale chords.
    EXPECT_TRUE (audioCopy.empty());

    // Stopped: edits wait for the next start.
    p->engine.stop();
    p->state.addChord (chord ("A", "min"));
    deliverChangeMessages (*p);
    EXPECT_FALSE (p->engine.pendingChords.isPending());
}

// Each case edits the first chord of a running two-chord progression and expects a hand-over only
// when the edit is audible. Display text and a plain numeral are not audible. A numeral starting
// with "Hyb" is audible because of its octave shift. A new processor per case keeps hand-overs
// from leaking between cases.
TEST (ProcessorMessageThread, onlyEditsThatChangeTheSoundReachRunningPlayback)
{
    struct Case
    {
        const char* label;
        std::function<void (Chord&)> edit;
        bool handedOver;
    };
    const Case cases[] = {
        { "display text", [] (Chord& c) { c.display = "Cmaj"; }, false },
        { "plain numeral", [] (Chord& c) { c.numeral = "IV"; }, false },
        { "numeral with the Hyb octave shift", [] (Chord& c) { c.numeral = "Hyb V7"; }, true },
        { "quality", [] (Chord& c) { c.quality = "min"; }, true },
        { "duration", [] (Chord& c) { c.duration = 2.0f; }, true },
        { "tie", [] (Chord& c) { c.tied = ! c.tied; }, true },
        { "stored voicing", [] (Chord& c) { c.voicing = { 48, 60, 64 }; }, true },
    };

    ScopedPreferences none;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto p = makeProcessor (Deliverable::plugin);
        p->state.progression = { chord ("C", "maj"), chord ("G", "maj") };
        p->engine.startProgression (p->state.progression);
        std::vector<Chord> audioCopy;
        ASSERT_TRUE (p->engine.pendingChords.takeInto (audioCopy));

        // The chord is edited in place and the change message is sent by hand, because no state
        // setter is involved.
        c.edit (p->state.progression[0]);
        p->state.sendChangeMessage();
        deliverChangeMessages (*p);

        EXPECT_EQ (p->engine.pendingChords.isPending(), c.handedOver);
        // Whether or not playback got the edit, the key-trigger copy must agree with the document
        // on the "Hyb" prefix, the part of the numeral that changes the sound.
        const juce::SpinLock::ScopedLockType sl (p->keyTriggerLock);
        EXPECT_EQ (p->keyTriggerChords[0].numeral.startsWith ("Hyb"), p->state.progression[0].numeral.startsWith ("Hyb"))
            << "key-trigger copy";
    }
}

// A playingIndex past the end of the progression must be cleared. This holds whether it was set by
// the document, by playback or by the key trigger.
TEST (ProcessorMessageThread, playingIndexIsClearedWhenItPointsPastTheProgression)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    p->state.progression = { chord ("C", "maj"), chord ("G", "maj") };

    // With two chords the valid indices are 0 and 1, so 5 is out of range and the change message
    // must reset it.
    p->state.playingIndex = 5;
    p->state.sendChangeMessage();
    deliverChangeMessages (*p);
    EXPECT_FALSE (p->state.playingIndex.has_value());

    // Playback or the key trigger still reporting a chord an edit removed.
    struct Case { const char* label; int current; int triggered; };
    const Case cases[] = {
        { "sounding chord past the end", 2, -1 },
        { "triggered chord past the end", -1, 7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case leaves the other source at -1, so only the out-of-range index under test can
        // produce a highlight.
        p->engine.currentIndex = c.current;
        p->triggeredChordIndex = c.triggered;
        p->timerCallback();
        EXPECT_FALSE (p->state.playingIndex.has_value());
    }
}

// A key-triggered chord stays highlighted for the tick that reports it plus thirteen more,
// fourteen in all, and clears on the fifteenth. Only the last index written before a tick counts.
TEST (ProcessorMessageThread, triggeredChordIsHighlightedForFourteenTicks)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    p->state.progression = { chord ("C", "maj"), chord ("A", "min"), chord ("F", "maj"), chord ("G", "7") };

    p->triggeredChordIndex = 2;
    p->triggeredChordIndex = 3; // two triggers in one tick: only the later shows
    p->timerCallback();
    EXPECT_EQ (p->state.playingIndex, std::optional<int> (3));

    // Ticks 1 to 13 follow the tick that picked up the trigger, so this loop together with that
    // tick makes fourteen.
    for (int tick = 1; tick < 14; ++tick)
    {
        p->timerCallback();
        EXPECT_EQ (p->state.playingIndex, std::optional<int> (3)) << "tick " << tick;
    }
    // The fifteenth tick: the highlight must be gone.
    p->timerCallback();
    EXPECT_FALSE (p->state.playingIndex.has_value());

    // Running playback drops a highlight at once.
    p->triggeredChordIndex = 1;
    p->timerCallback();
    // Once playback reports a sounding chord, it takes over the highlight and the trigger's
    // remaining tick count drops to zero.
    p->engine.currentIndex = 0;
    p->timerCallback();
    EXPECT_EQ (p->state.playingIndex, std::optional<int> (0));
    EXPECT_EQ (p->triggerHighlightTicks, 0);
}

// Held notes are turned into pitch-class names for the document. Releasing some keys keeps the
// name; only all keys up clears it.
TEST (ProcessorMessageThread, heldNotesAreNamedUntilAllKeysAreUp)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);

    // The mask has one bit per pitch class: bits 0, 4 and 7 are C, E and G. The bass comes from
    // the lowest held note: 52 mod 12 is 4.
    p->heldNoteMask = (1 << 0) | (1 << 4) | (1 << 7);
    p->lowestHeldNote = 52;
    p->heldNotesChanged = true;
    p->timerCallback();
    EXPECT_EQ (p->state.heldPitchClasses, (std::vector<int> { 0, 4, 7 }));
    EXPECT_EQ (p->state.heldBassPitchClass, 4);

    // G released: no new note-on, so the chord stays named.
    p->heldNoteMask = (1 << 0) | (1 << 4);
    p->timerCallback();
    EXPECT_EQ (p->state.heldPitchClasses, (std::vector<int> { 0, 4, 7 }));

    // With the mask at zero the names are cleared even though heldNotesChanged was not set again,
    // and the bass becomes -1.
    p->heldNoteMask = 0;
    p->timerCallback();
    EXPECT_TRUE (p->state.heldPitchClasses.empty());
    EXPECT_EQ (p->state.heldBassPitchClass, -1);
}

// Document options are copied into atomics for the audio thread on each tick. The trigger root
// note text becomes a MIDI number, here "C3" as 60.
TEST (ProcessorMessageThread, documentOptionsReachTheAudioThread)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    p->state.midiListenEnabled = false;
    p->state.keyboardTriggerEnabled = true;
    p->state.triggerRootNote = "C3";
    p->timerCallback();
    EXPECT_FALSE (p->liveDetectEnabled.load());
    EXPECT_TRUE (p->keyTriggerEnabled.load());
    EXPECT_EQ (p->keyTriggerRootNote.load(), 60);

    // Text that does not parse as a note name gives -1 instead of keeping the previous root.
    p->state.triggerRootNote = "H9";
    p->timerCallback();
    EXPECT_EQ (p->keyTriggerRootNote.load(), -1);
}

// With host sync on, each tick compares the host's BPM with the tempo parameter. A difference of
// half a beat per minute or less is ignored, a larger one is rounded to a whole BPM, and values
// below the range are clamped up to 40.
TEST (ProcessorMessageThread, hostTempoFollowsWithItsThresholds)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    p->parameterChanged ("hostSync", 1.0f);
    setParameter (*p, "tempo", 120.0f);

    struct Case { const char* label; float host; float expected; };
    // The cases share one processor and run in order. 120.6 rounds to 121, and 30 clamps to 40.
    // The last two expect 40 only because the case before left it there: a zero or NaN host tempo
    // is ignored.
    const Case cases[] = {
        { "within half a beat: nothing", 120.4f, 120.0f },
        { "past half a beat: snapped to whole", 120.6f, 121.0f },
        { "below the range", 30.0f, 40.0f },
        { "no tempo reported", 0.0f, 40.0f },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 40.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        p->hostBpm = c.host;
        p->timerCallback();
        EXPECT_FLOAT_EQ (tempoOf (*p), c.expected);
    }
}

// Without restored state, the first valid host tempo is adopted once even with host sync off.
// Later host changes are then ignored, so 140 leaves 100.
TEST (ProcessorMessageThread, hostTempoIsAdoptedOnceWithoutRestoredState)
{
    ScopedPreferences none;
    auto fresh = makeProcessor (Deliverable::plugin);
    fresh->hostBpm = 100.0f;
    fresh->timerCallback();
    EXPECT_FLOAT_EQ (tempoOf (*fresh), 100.0f);
    fresh->hostBpm = 140.0f;
    fresh->timerCallback();
    EXPECT_FLOAT_EQ (tempoOf (*fresh), 100.0f);

    // After setStateInformation the saved tempo stands. Here that is the 96 a fresh processor
    // saved, and the host's 100 is not adopted.
    auto restored = makeProcessor (Deliverable::plugin);
    juce::MemoryBlock block;
    restored->getStateInformation (block);
    restored->setStateInformation (block.getData(), (int) block.getSize());
    restored->hostBpm = 100.0f;
    restored->timerCallback();
    EXPECT_FLOAT_EQ (tempoOf (*restored), 96.0f);

    // A tempo the host (or the editor) wrote before the adoption stays.
    auto written = makeProcessor (Deliverable::plugin);
    setParameter (*written, "tempo", 150.0f);
    written->hostBpm = 100.0f;
    written->timerCallback();
    EXPECT_FLOAT_EQ (tempoOf (*written), 150.0f);
}

// With host sync on, a rising host transport edge starts playback with a restart pending, and a
// falling edge stops it. onHostTransportChanged is called with each new state.
TEST (ProcessorMessageThread, hostTransportEdgesStartAndStopPlayback)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    p->parameterChanged ("hostSync", 1.0f);
    std::vector<bool> calls;
    p->onHostTransportChanged = [&] (bool playing) { calls.push_back (playing); };

    p->hostIsPlaying = true;
    p->timerCallback();
    EXPECT_TRUE (p->engine.playing.load());
    EXPECT_TRUE (p->engine.restartPending.load());

    p->hostIsPlaying = false;
    p->timerCallback();
    EXPECT_FALSE (p->engine.playing.load());
    EXPECT_EQ (calls, (std::vector<bool> { true, false }));

    // An empty progression: no playback and no hook call, and a stop with
    // the engine idle calls nothing either.
    calls.clear();
    // Clearing the progression directly, without a change message, is enough for the transport
    // start to be skipped.
    p->state.progression.clear();
    p->hostIsPlaying = true;
    p->timerCallback();
    p->hostIsPlaying = false;
    p->timerCallback();
    EXPECT_FALSE (p->engine.playing.load());
    EXPECT_TRUE (calls.empty());
}

// Each capture flag set by the audio thread is consumed on one tick, so a second tick calls no
// hook again. A flag without a hook is cleared all the same.
TEST (ProcessorMessageThread, captureReportsCallTheirHooksOnce)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    juce::StringArray calls;
    p->onCaptureStarted = [&] { calls.add ("started"); };
    p->onCaptureFinished = [&] { calls.add ("finished"); };

    p->syncCaptureStarted = true;
    p->syncCaptureFinished = true;
    p->syncCaptureCancelled = true; // no hook set: the flag is still cleared
    p->timerCallback();
    p->timerCallback();

    EXPECT_EQ (calls, (juce::StringArray { "started", "finished" }));
    EXPECT_FALSE (p->syncCaptureCancelled.load());
}
// The interval checks bound the two rates: rest is at least 200 ms and busy at most 40 ms. Each
// case then turns one kind of audio-thread activity on and off on a fresh processor and expects
// the interval to follow. Host sync only counts as activity in the plug-in.
TEST (ProcessorMessageThread, theTimerPollsSlowlyAtRestAndFastWhileTheAudioThreadIsBusy)
{
    ScopedPreferences none;
    constexpr int rest = SorvaneAudioProcessor::kRestPollMilliseconds;
    constexpr int busy = SorvaneAudioProcessor::kBusyPollMilliseconds;
    EXPECT_GE (rest, 200); // a few times a second
    EXPECT_LE (busy, 40);  // a highlight that keeps up with the music

    struct Case
    {
        const char* label;
        Deliverable product;
        std::function<void (SorvaneAudioProcessor&, bool)> set;
    };
    const Case cases[] = {
        { "playback", Deliverable::program, [] (SorvaneAudioProcessor& p, bool on) { p.engine.playing = on; } },
        { "a sounding chord", Deliverable::program, [] (SorvaneAudioProcessor& p, bool on) { p.engine.currentIndex = on ? 1 : -1; } },
        { "held notes", Deliverable::program, [] (SorvaneAudioProcessor& p, bool on) { p.heldNoteMask = on ? 1 : 0; } },
        { "a triggered chord", Deliverable::program, [] (SorvaneAudioProcessor& p, bool on) { p.triggeredChordIndex = on ? 0 : -1; } },
        { "a bar-synced recording armed", Deliverable::plugin, [] (SorvaneAudioProcessor& p, bool on) { p.syncCaptureArmed = on; } },
        { "a bar-synced recording", Deliverable::plugin, [] (SorvaneAudioProcessor& p, bool on) { p.syncCaptureRecording = on; } },
        { "a host transport followed", Deliverable::plugin, [] (SorvaneAudioProcessor& p, bool on) { p.parameterChanged ("hostSync", on ? 1.0f : 0.0f); } },
        { "a start from the message thread", Deliverable::program, [] (SorvaneAudioProcessor& p, bool on) { if (on) p.pollAudioThreadNow(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto p = makeProcessor (c.product);
        p->state.progression = { chord ("C", "maj"), chord ("G", "maj") };
        p->prepareToPlay (44100.0, 512); // audio runs: its reports can come at any time
        EXPECT_TRUE (p->isTimerRunning());
        // Before any activity, a prepared processor polls at the rest rate, and a quiet tick keeps
        // it there.
        EXPECT_EQ (p->getTimerInterval(), rest);
        p->timerCallback();
        EXPECT_EQ (p->getTimerInterval(), rest);

        c.set (*p, true);
        p->timerCallback();
        EXPECT_EQ (p->getTimerInterval(), busy);

        // Slow again a while after it ends (the limit only a hang reaches).
        c.set (*p, false);
        p->timerCallback();
        // The first tick after the activity ends keeps the busy rate. The loop then allows up to
        // 10000 ticks for the return to rest, far more than a working processor needs.
        EXPECT_EQ (p->getTimerInterval(), busy);
        for (int tick = 0; tick < 10000 && p->getTimerInterval() != rest; ++tick)
            p->timerCallback();
        EXPECT_EQ (p->getTimerInterval(), rest);
        EXPECT_TRUE (p->isTimerRunning());
    }

    // The program has no host transport: following one costs nothing there.
    auto program = makeProcessor (Deliverable::program);
    program->prepareToPlay (44100.0, 512);
    // Host sync on a program processor is not activity, so the rest rate holds.
    program->parameterChanged ("hostSync", 1.0f);
    program->timerCallback();
    EXPECT_EQ (program->getTimerInterval(), rest);
}

// With no audio prepared, a quiet tick stops the timer altogether. It restarts at the rest rate
// when audio is prepared on any thread or when a host-sync preference is waiting to be written.
// Such a restart may go through the message queue, hence dispatchMessagesUntil.
TEST (ProcessorMessageThread, withoutAudioTheTimerStopsAtRestAndWhatMayReportBringsItBack)
{
    ScopedPreferences none;
    constexpr int rest = SorvaneAudioProcessor::kRestPollMilliseconds;
    constexpr int busy = SorvaneAudioProcessor::kBusyPollMilliseconds;

    struct Case
    {
        const char* label;
        Deliverable product;
        std::function<void (SorvaneAudioProcessor&)> bringBack;
        bool audioPrepared; // after bringBack
    };
    const Case cases[] = {
        { "audio prepared", Deliverable::program, [] (SorvaneAudioProcessor& p) { p.prepareToPlay (44100.0, 512); }, true },
        { "audio prepared on a host's thread", Deliverable::plugin,
          [] (SorvaneAudioProcessor& p) { std::thread ([&p] { p.prepareToPlay (48000.0, 256); }).join(); }, true },
        { "a host-sync preference to write", Deliverable::program, [] (SorvaneAudioProcessor& p) { p.parameterChanged ("hostSync", 1.0f); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto p = makeProcessor (c.product);
        p->state.progression = { chord ("C", "maj"), chord ("G", "maj") };

        // No audio device: no block runs, nothing can report.
        p->timerCallback();
        // No prepareToPlay has run here, so nothing can report and one tick is enough to stop.
        EXPECT_FALSE (p->isTimerRunning());

        // Playback started meanwhile still polls fast, then stops again.
        p->engine.playing = true;
        // pollAudioThreadNow restarts a stopped timer straight at the busy rate when playback is
        // running.
        p->pollAudioThreadNow();
        EXPECT_EQ (p->getTimerInterval(), busy);
        p->engine.playing = false;
        for (int tick = 0; tick < 10000 && p->isTimerRunning(); ++tick)
            p->timerCallback();
        EXPECT_FALSE (p->isTimerRunning());

        c.bringBack (*p);
        // A prepareToPlay on another thread cannot touch the timer directly, so the restart is
        // only seen after messages are dispatched.
        EXPECT_TRUE (dispatchMessagesUntil ([&p] { return p->isTimerRunning(); }));
        EXPECT_EQ (p->getTimerInterval(), rest);

        // With audio prepared, the timer keeps running. In the preference case, this tick writes
        // the preference and, with no audio, stops the timer again.
        p->timerCallback();
        EXPECT_EQ (p->isTimerRunning(), c.audioPrepared);
        if (c.audioPrepared)
        {
            // Audio gone again: nothing to wait for.
            p->releaseResources();
            p->timerCallback();
            EXPECT_FALSE (p->isTimerRunning());
        }
        else
        {
            juce::PropertiesFile prefs (sorvanePrefsOptions());
            EXPECT_TRUE (prefs.getBoolValue ("hostSync", false));
        }
    }
}

// onPlayingIndexChanged fires once per change of the sounding chord, not once per tick. It fires
// after playingIndex is updated, so the hook reads the new value.
TEST (ProcessorMessageThread, theHookHearsOfEachChangeOfTheSoundingChord)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::program);
    p->state.progression = { chord ("C", "maj"), chord ("A", "min"), chord ("G", "7") };
    std::vector<std::optional<int>> told;
    p->onPlayingIndexChanged = [&] { told.push_back (p->state.playingIndex); };

    // A tick with nothing sounding and nothing changed calls no hook.
    p->timerCallback();
    EXPECT_TRUE (told.empty());

    p->engine.currentIndex = 1;
    p->timerCallback();
    // A second tick on the same index 1 must not call the hook again.
    p->timerCallback();
    p->engine.currentIndex = 2;
    p->timerCallback();
    p->engine.currentIndex = -1;
    p->timerCallback();
    EXPECT_EQ (told, (std::vector<std::optional<int>> { 1, 2, std::nullopt }));

    // An edit that drops the sounding chord from the progression.
    told.clear();
    p->engine.currentIndex = 2;
    p->timerCallback();
    p->engine.currentIndex = -1;
    // Removing the third chord while index 2 is shown invalidates the highlight. The change
    // message clears it and the hook hears nullopt.
    p->state.progression.pop_back();
    p->state.sendChangeMessage();
    deliverChangeMessages (*p);
    EXPECT_EQ (told, (std::vector<std::optional<int>> { 2, std::nullopt }));
}

} // namespace
} // namespace sorvane
