// Progression playback in the audio callback: chord slots in host or
// internal tempo, ties, the melody on channel 2, rhythmic patterns, the
// four-beat rest and the loop; the stop sequence; the built-in synthesizer
// of the program; and the MIDI that leaves the callback.

#include "engine/processor/PluginProcessor.h"

#include "engine/processor/GeneratedMidi.h"
#include "engine/synth/ChordSynthVoice.h"
#include "engine/synth/SynthPresets.h"

#include <cmath>

namespace sorvane
{
namespace
{
// After the last chord the progression rests this many beats, then loops.
constexpr double kRestBeats = 4.0;
// Pattern slots tell the synthesizer voices the length of a plain slot.
constexpr float kPatternSlotBeats = 4.0f;

constexpr int kChordChannel = 1, kMelodyChannel = 2;
constexpr int kSustainPedal = 64, kAllNotesOff = 123;

// Choice indices of the "outputMode" parameter that sound the synthesizer.
constexpr int kOutputSynthOnly = 1, kOutputBoth = 2;

/** A slot length in samples; a length that is not finite counts as none. */
double slotSamples (double beats, double spb) noexcept
{
    const double samples = beats * spb;
    return std::isfinite (samples) ? samples : 0.0;
}

/** Chord k continues chord k - 1 without sounding again. */
bool continuesTie (const std::vector<Chord>& chords, int k) noexcept
{
    const auto& chord = chords[(size_t) k];
    const auto& before = chords[(size_t) k - 1];
    return chord.tied && chord.root.isNotEmpty() && before.root.isNotEmpty() && chord.sameVoicingAs (before);
}

/** Ends the pattern slot: its sounding notes stop at `offset`. */
void endPatternSlot (PlaybackEngine& e, juce::MidiBuffer& midi, int offset)
{
    generated::noteOffs (midi, e.patternNotes, kChordChannel, offset);
    e.patternNotes.clear();
    e.slotPatternEvents.clear();
    e.patternEventIndex = 0;
    e.patternBeat = 0.0;
    e.patternSlotActive = false;
}
} // namespace

void SorvaneAudioProcessor::runPlayback (int n)
{
    auto& e = engine;
    // Where playback ended in this block, or -1 while it plays on.
    int endedAt = -1;

    if (! e.playing.load())
    {
        releaseAllPlayback();
        endedAt = 0;
    }
    else
    {
        const double spb = samplesPerBeat();
        const double restLength = kRestBeats * spb;

        if (e.restartPending.exchange (false))
        {
            generated::noteOffs (generatedMidi, e.melodyNotes, kMelodyChannel, 0);
            e.melodyNotes.clear();
            e.samplesToNextSlot = 0.0;
            e.inRest = false;
            e.melodyIndex = 0;
            e.melodyBeat = 0.0;
            // A stale index stored by a block racing with the restart is dropped here.
            e.currentIndex = -1;
        }

        for (int pos = 0; pos < n;)
        {
            if (e.samplesToNextSlot <= 0.0 && ! runSlotBoundary (pos, spb, restLength))
            {
                endedAt = pos;
                break;
            }

            const double remaining = std::ceil (e.samplesToNextSlot);
            const int run = std::max (1, remaining < (double) (n - pos) ? (int) remaining : n - pos);

            if (! e.inRest)
                playMelodyOver (pos, run, n, spb);
            if (e.patternSlotActive)
                playPatternOver (pos, run, n, spb);

            pos += run;
            e.samplesToNextSlot -= run;
        }
    }

    e.sampleClock += n;
    runStopSequence (endedAt);
}

bool SorvaneAudioProcessor::runSlotBoundary (int pos, double spb, double restLength)
{
    auto& e = engine;

    // 1. A tie to an identical chord keeps it sounding: only the index
    //    moves. A chain passes here once per chord.
    for (;;)
    {
        const int i = e.currentIndex.load();
        const bool holds = i >= 0 && ! e.inRest && ! e.pendingChords.isPending()
                           && (! e.chordNotes.empty() || e.patternSlotActive)
                           && i + 1 < (int) e.chords.size() && continuesTie (e.chords, i + 1);
        if (! holds)
            break;

        e.currentIndex = i + 1;
        e.samplesToNextSlot = slotSamples (e.chords[(size_t) i + 1].duration, spb);
        if (e.samplesToNextSlot > 0.0)
            return true;
    }

    // 2. Release the slot that ends.
    generated::noteOffs (generatedMidi, e.chordNotes, kChordChannel, pos);
    e.chordNotes.clear();
    endPatternSlot (e, generatedMidi, pos);

    // 3. The rest after the last chord has ended.
    if (e.inRest)
    {
        e.inRest = false;
        e.currentIndex = -1;
    }

    // 4. A pass starts: the melody from its beginning, and a new melody if one waits.
    if (e.currentIndex.load() == -1)
    {
        e.melodyBeat = 0.0;
        e.melodyIndex = 0;
        e.pendingMelody.takeInto (e.melody);
    }

    // 5. Edits of the progression and a new pattern take effect here.
    e.pendingChords.takeInto (e.chords);
    e.pendingPattern.takeInto (e.activePattern);

    // 6. Nothing left to play.
    if (e.chords.empty())
    {
        e.playing = false;
        e.currentIndex = -1;
        e.inRest = false;
        return false;
    }

    // 7. The last chord has ended: four beats of silence.
    const int next = e.currentIndex.load() + 1;
    if (next >= (int) e.chords.size())
    {
        e.inRest = true;
        e.samplesToNextSlot = restLength;
        e.currentIndex = -1;
        generated::noteOffs (generatedMidi, e.melodyNotes, kMelodyChannel, pos);
        e.melodyNotes.clear();
        return true;
    }

    // 8. The slot spans the chord and every chord tied on to it.
    const auto& chord = e.chords[(size_t) next];
    double slotBeats = chord.duration;
    for (int k = next + 1; k < (int) e.chords.size() && continuesTie (e.chords, k); ++k)
        slotBeats += e.chords[(size_t) k].duration;

    const bool open = e.openVoicing.load();
    const int target = e.equalVoiceTarget.load();
    const int octaves = e.bassDoubleOctaves.load();
    const int chordVelocity = e.chordVelocity.load();

    // 9. Pattern slot.
    bool patternSlot = false;
    auto& playable = e.activePattern;
    if (e.patternEnabled.load() && ! playable.pattern.notes.empty() && chordVelocity != 0)
    {
        auto& scratch = playable.scratch;
        PlaybackEngine::applyPatternToChordInto (playable.pattern, chord, slotBeats, open, target, octaves, scratch);

        if (! scratch.result.empty())
        {
            const float scale = (float) clampVelocity (chordVelocity) / 100.0f;
            PlaybackEngine::applyPatternCcsToSlotInto (playable.pattern, slotBeats, scratch.ccs);
            PlaybackEngine::appendPatternMessages (scratch.result, scratch.ccs,
                                                   [scale] (int v) { return std::round ((float) v * scale); },
                                                   e.slotPatternEvents);
            PlaybackEngine::sortByTime (e.slotPatternEvents);
            e.patternEventIndex = 0;
            e.patternBeat = 0.0;
            e.patternSlotActive = true;
            gNextChordSlotBeats = kPatternSlotBeats;
            patternSlot = true;
        }
    }

    // 10. Block chord.
    if (! patternSlot)
    {
        gNextChordSlotBeats = (float) slotBeats;
        PlaybackEngine::chordToMidiNotesInto (chord, open, e.chordNotes);
        if (target > 0)
            PlaybackEngine::thickenVoicingInPlace (e.chordNotes, target);
        if (octaves > 0)
            PlaybackEngine::addBassDoubleInPlace (e.chordNotes, octaves);

        // The notes are kept even when silent, so ties still hold.
        if (chordVelocity != 0)
            for (int note : e.chordNotes)
                generated::noteOn (generatedMidi, kChordChannel, note, chordVelocity, pos);
    }

    // 11.
    e.currentIndex = next;
    e.samplesToNextSlot = slotSamples (chord.duration, spb);
    return true;
}

void SorvaneAudioProcessor::playMelodyOver (int pos, int run, int n, double spb)
{
    auto& e = engine;
    const double end = e.melodyBeat + run / spb;
    const int melodyVelocity = e.melodyVelocity.load();

    while (e.melodyIndex < (int) e.melody.size())
    {
        const auto& event = e.melody[(size_t) e.melodyIndex];
        const double ahead = generated::samplesUntil (event.time, e.melodyBeat, spb);
        if (ahead >= run) // from the next run on
            break;

        const int offset = generated::offsetFor (ahead, pos, n);
        ++e.melodyIndex;

        if (! generated::startsNote (event.message))
        {
            generatedMidi.addEvent (event.message, offset);
            continue;
        }
        if (melodyVelocity == 0)
            continue;

        const int note = event.message.getNoteNumber();
        const auto velocity = std::lround (melodyVelocity / 127.0 * event.message.getVelocity());
        generated::noteOn (generatedMidi, event.message.getChannel(), note, (int) velocity, offset);
        e.melodyNotes.add (note);
    }

    e.melodyBeat = end;
}

void SorvaneAudioProcessor::playPatternOver (int pos, int run, int n, double spb)
{
    auto& e = engine;
    e.patternBeat = generated::playSequence (generatedMidi, e.slotPatternEvents, e.patternEventIndex, e.patternBeat,
                                             run, pos, n, spb, e.patternNotes);
}

void SorvaneAudioProcessor::releaseAllPlayback()
{
    auto& e = engine;

    // After the first stopped block the lists are empty and nothing more is sent.
    generated::noteOffs (generatedMidi, e.chordNotes, kChordChannel, 0);
    generated::noteOffs (generatedMidi, e.melodyNotes, kMelodyChannel, 0);
    e.chordNotes.clear();
    e.melodyNotes.clear();
    endPatternSlot (e, generatedMidi, 0);
    e.inRest = false;
    // A block that raced with the stop may have stored an index after it.
    e.currentIndex = -1;
}

void SorvaneAudioProcessor::runStopSequence (int endedAt)
{
    // What this block played decides, not `playing` read again: a stop
    // stored meanwhile is taken by the next block, whose stopped branch
    // releases the notes before these controllers.
    const bool playingNow = endedAt < 0;

    if (! playingNow && wasPlaying)
    {
        // The plug-in never sounds its synthesizers, so it leaves them alone.
        if (! isPlugin())
        {
            chordBus.synth.releaseAll();
            melodyBus.synth.releaseAll();
        }

        // Where playback ended, after every pedal press the pattern sent before it.
        for (int channel : { kChordChannel, kMelodyChannel })
        {
            generated::controller (generatedMidi, channel, kSustainPedal, 0, endedAt);
            generated::controller (generatedMidi, channel, kAllNotesOff, 0, endedAt);
        }
    }

    wasPlaying = playingNow;
}

void SorvaneAudioProcessor::renderSynth (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& passThrough, int n)
{
    // The plug-in never renders audio; "MIDI only" leaves the synthesizer silent.
    const int mode = outputModeValue.load();
    if (isPlugin() || (mode != kOutputSynthOnly && mode != kOutputBoth))
        return;

    // Not prepared yet: there is nothing to render into.
    if (chordBus.busBuffer.getNumSamples() == 0 || melodyBus.busBuffer.getNumSamples() == 0)
        return;

    chordBusMidi.clear();
    melodyBusMidi.clear();

    for (const auto meta : generatedMidi)
    {
        const bool melody = meta.data[0] < 0xf0 && (meta.data[0] & 0x0f) == kMelodyChannel - 1;
        (melody ? melodyBusMidi : chordBusMidi).addEvent (meta.data, meta.numBytes, meta.samplePosition);
    }

    // The user hears what they play while it is captured or named.
    if (capturing.load() || liveDetectEnabled.load())
        for (const auto meta : passThrough)
            chordBusMidi.addEvent (meta.data, meta.numBytes, meta.samplePosition);

    const double tempo = internalTempo();
    const double rate = engine.sampleRate;

    // Blocks longer than the prepared size render in pieces of that size.
    chordBus.renderAddingTo (buffer, chordBusMidi, synthPresetAt (gChordSoundPreset.load()), n, rate, tempo);
    melodyBus.renderAddingTo (buffer, melodyBusMidi, synthPresetAt (gMelodySoundPreset.load()), n, rate, tempo);

    // The limiter's final clip keeps every sample within -1..1.
    const auto channels = (size_t) std::min (buffer.getNumChannels(), std::max (1, getTotalNumOutputChannels()));
    if (channels == 0)
        return;
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), channels, (size_t) n);
    limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void SorvaneAudioProcessor::writeMidiOutput (juce::MidiBuffer& midi, int n)
{
    if (! isPlugin() && outputModeValue.load() == kOutputSynthOnly)
    {
        midi.clear();
        return;
    }

    // At equal positions the generated events follow the pass-through ones.
    midi.addEvents (generatedMidi, 0, n, 0);

    if (auto* tap = midiOutputTap.load())
        tap->take (midi, n);
}

} // namespace sorvane
