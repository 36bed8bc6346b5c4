#include "engine/synth/SynthVoiceBus.h"

#include "engine/synth/SynthDelay.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
// Fixed chorus character; only its mix follows the preset.
constexpr float chorusRateHz = 0.8f;
constexpr float chorusDepth = 0.25f;
constexpr float chorusCentreDelayMs = 7.0f;

constexpr float reverbDamping = 0.4f;

// Room for a few hundred MIDI events per piece of a long block before the
// piece buffer would have to grow.
constexpr size_t pieceMidiBytes = 4096;

constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// As juce::MidiMessage::getFloatVelocity computes it, to the last bit.
float velocityOf (int value) { return (float) value * (1.0f / 127.0f); }
} // namespace

void BusSynthesiser::reserveStealRoom()
{
    stealOrder.reserve ((size_t) voices.size());
}

juce::SynthesiserVoice* BusSynthesiser::findVoiceToSteal (juce::SynthesiserSound* sound, int,
                                                          int midiNoteNumber) const
{
    // The lowest and the highest note still held (by a key or a pedal) are
    // taken only when nothing else is left.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    // clear() keeps the room reserveStealRoom gave.
    stealOrder.clear();

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (sound))
            continue;

        stealOrder.push_back (voice);

        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // Every started voice has a start count of its own, so this is the
    // order JUCE's sort gives.
    std::sort (stealOrder.begin(), stealOrder.end(),
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    // A single held note counts as the lowest.
    if (top == low)
        top = nullptr;

    // The oldest voice on the same note, else the oldest released one, else
    // the oldest without a key down, else the oldest unprotected one.
    for (auto* voice : stealOrder)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber)
            return voice;

    for (auto* voice : stealOrder)
        if (voice != low && voice != top && voice->isPlayingButReleased())
            return voice;

    for (auto* voice : stealOrder)
        if (voice != low && voice != top && ! voice->isKeyDown())
            return voice;

    for (auto* voice : stealOrder)
        if (voice != low && voice != top)
            return voice;

    // Only the protected voices are left: the higher one goes, so the bass stays.
    return top != nullptr ? top : low;
}

void BusSynthesiser::render (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int startSample,
                             int numSamples)
{
    // The block is split at events, as juce::Synthesiser splits it: the voices
    // render up to an event, then hear it.
    jassert (getSampleRate() != 0);
    const bool audible = output.getNumChannels() > 0;
    auto event = midi.findNextSamplePosition (startSample);
    bool firstEvent = true;

    for (; numSamples > 0; ++event)
    {
        if (event == midi.cend())
        {
            if (audible)
                renderVoices (output, startSample, numSamples);
            return;
        }

        const auto metadata = *event;
        const int untilEvent = metadata.samplePosition - startSample;

        if (untilEvent >= numSamples)
        {
            if (audible)
                renderVoices (output, startSample, numSamples);
            handleEvent (metadata.data, metadata.numBytes);
            break;
        }

        if (untilEvent < (firstEvent ? 1 : kMinimumSubBlock))
        {
            handleEvent (metadata.data, metadata.numBytes);
            continue;
        }

        firstEvent = false;
        if (audible)
            renderVoices (output, startSample, untilEvent);
        handleEvent (metadata.data, metadata.numBytes);
        startSample += untilEvent;
        numSamples -= untilEvent;
    }

    for (; event != midi.cend(); ++event)
        handleEvent ((*event).data, (*event).numBytes);
}

void BusSynthesiser::handleEvent (const juce::uint8* data, int size)
{
    // The messages juce::Synthesiser acts on with these voices: the voices
    // ignore the pitch wheel, pressure, other controllers and program changes.
    if (size < 1 || data[0] >= 0xf0)
        return;

    const int channel = (data[0] & 0x0f) + 1;
    const int type = data[0] & 0xf0;
    const int first = size > 1 ? data[1] : 0;
    const int second = size > 2 ? data[2] : 0;

    if (type == 0x90 && second != 0)
        startNote (channel, first, velocityOf (second));
    else if (type == 0x80 || type == 0x90)
        endNote (channel, first, velocityOf (second));
    else if (type == 0xb0 && (first == 123 || first == 120))
        releaseChannel (channel, true);
    else if (type == 0xb0 && first == 0x40)
        sustainPedal (channel, second >= 64);
    else if (type == 0xb0 && first == 0x42)
        sostenutoPedal (channel, second >= 64);
    else if (type == 0xe0)
        lastPitchWheelValues[channel - 1] = first | (second << 7);
}

void BusSynthesiser::startNote (int channel, int note, float velocity)
{
    for (auto* sound : sounds)
    {
        if (! (sound->appliesToNote (note) && sound->appliesToChannel (channel)))
            continue;

        // A note still ringing on a pedal stops before it starts again.
        for (auto* voice : voices)
            if (voice->getCurrentlyPlayingNote() == note && voice->isPlayingChannel (channel))
                stopVoice (voice, 1.0f, true);

        if (auto* voice = freeVoice (sound, channel, note))
        {
            startVoice (voice, sound, channel, note, velocity);
            voice->setSustainPedalDown (sustainDown[(size_t) channel]);
        }
    }
}

void BusSynthesiser::endNote (int channel, int note, float velocity)
{
    for (auto* voice : voices)
    {
        if (voice->getCurrentlyPlayingNote() != note || ! voice->isPlayingChannel (channel))
            continue;

        if (auto sound = voice->getCurrentlyPlayingSound())
        {
            if (sound->appliesToNote (note) && sound->appliesToChannel (channel))
            {
                voice->setKeyDown (false);
                if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                    stopVoice (voice, velocity, true);
            }
        }
    }
}

void BusSynthesiser::releaseChannel (int channel, bool allowTailOff)
{
    for (auto* voice : voices)
        if (channel <= 0 || voice->isPlayingChannel (channel))
            voice->stopNote (1.0f, allowTailOff);

    sustainDown.fill (false);
}

void BusSynthesiser::releaseAll() { releaseChannel (0, false); }

void BusSynthesiser::sustainPedal (int channel, bool down)
{
    if (down)
    {
        sustainDown[(size_t) channel] = true;
        for (auto* voice : voices)
            if (voice->isPlayingChannel (channel) && voice->isKeyDown())
                voice->setSustainPedalDown (true);
        return;
    }

    for (auto* voice : voices)
    {
        if (voice->isPlayingChannel (channel))
        {
            voice->setSustainPedalDown (false);
            if (! (voice->isKeyDown() || voice->isSostenutoPedalDown()))
                stopVoice (voice, 1.0f, true);
        }
    }
    sustainDown[(size_t) channel] = false;
}

void BusSynthesiser::sostenutoPedal (int channel, bool down)
{
    for (auto* voice : voices)
    {
        if (voice->isPlayingChannel (channel))
        {
            if (down)
                voice->setSostenutoPedalDown (true);
            else if (voice->isSostenutoPedalDown())
                stopVoice (voice, 1.0f, true);
        }
    }
}

juce::SynthesiserVoice* BusSynthesiser::freeVoice (juce::SynthesiserSound* sound, int channel, int note) const
{
    for (auto* voice : voices)
        if (! voice->isVoiceActive() && voice->canPlaySound (sound))
            return voice;

    return isNoteStealingEnabled() ? findVoiceToSteal (sound, channel, note) : nullptr;
}

//==============================================================================
void SynthVoiceBus::setup (int voiceCount)
{
    for (int i = 0; i < voiceCount; ++i)
        synth.addVoice (new ChordSynthVoice());

    synth.addSound (new ChordSynthSound());
    synth.reserveStealRoom();
}

void SynthVoiceBus::prepareBus (const juce::dsp::ProcessSpec& spec, double sampleRate)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);

    const auto channels = std::max<juce::uint32> (1, spec.numChannels);
    const auto blockSize = std::max<juce::uint32> (1, spec.maximumBlockSize);

    chorus.prepare ({ spec.sampleRate, blockSize, channels });
    chorus.reset();
    chorus.setRate (chorusRateHz);
    chorus.setDepth (chorusDepth);
    chorus.setCentreDelay (chorusCentreDelayMs);
    chorus.setFeedback (0.0f);
    chorus.setMix (0.0f);

    reverb.setSampleRate (spec.sampleRate);
    reverb.reset();
    tremoloPhase = 0.0;

    busBuffer.setSize ((int) channels, (int) blockSize);
    busBuffer.clear();

    // Two seconds is the longest echo a preset can ask for; the extra sample
    // keeps a 2 s tap from landing on the write position.
    delayBuffer.setSize ((int) channels, (int) std::ceil (2.0 * sampleRate) + 1);
    delayBuffer.clear();
    delayWritePos = 0;
    delayDampState = { 0.0f, 0.0f };

    pieceMidi.ensureSize (pieceMidiBytes);
}

void SynthVoiceBus::renderInto (juce::MidiBuffer& midi, const SynthPreset& preset, int numSamples,
                                double sampleRate, double tempo)
{
    // The chorus writes as many samples as it is given into a buffer of one
    // prepared block: never hand it more.
    jassert (numSamples <= busBuffer.getNumSamples());
    const int n = juce::jlimit (0, busBuffer.getNumSamples(), numSamples);

    busBuffer.clear();
    synth.render (busBuffer, midi, 0, n);

    if (n == 0)
        return;

    if (preset.chorusMix > 0.0f)
    {
        chorus.setMix (std::min (preset.chorusMix, 1.0f));
        auto block = juce::dsp::AudioBlock<float> (busBuffer).getSubBlock (0, (size_t) n);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    applyDelay (busBuffer, n, delayBuffer, delayWritePos, delayDampState, preset, sampleRate, tempo);

    if (preset.reverbWet > 0.0f)
    {
        juce::Reverb::Parameters params;
        params.roomSize = preset.reverbRoom;
        params.damping = reverbDamping;
        params.wetLevel = preset.reverbWet;
        params.dryLevel = 1.0f;
        params.width = 1.0f;
        params.freezeMode = 0.0f;
        reverb.setParameters (params);

        if (busBuffer.getNumChannels() == 2)
            reverb.processStereo (busBuffer.getWritePointer (0), busBuffer.getWritePointer (1), n);
        else if (busBuffer.getNumChannels() == 1)
            reverb.processMono (busBuffer.getWritePointer (0), n);
    }

    if (preset.tremoloDepth > 0.0f)
    {
        const auto increment = twoPi * preset.tremoloRate / sampleRate;
        auto* const* channels = busBuffer.getArrayOfWritePointers();

        for (int i = 0; i < n; ++i)
        {
            const auto gain = (float) (1.0 - preset.tremoloDepth * (0.5 * std::sin (tremoloPhase) + 0.5));

            for (int ch = 0; ch < busBuffer.getNumChannels(); ++ch)
                channels[ch][i] *= gain;

            tremoloPhase += increment;
            if (tremoloPhase >= twoPi)
                tremoloPhase -= twoPi;
        }
    }
}

void SynthVoiceBus::renderAddingTo (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, const SynthPreset& preset,
                                    int numSamples, double sampleRate, double tempo)
{
    const int piece = busBuffer.getNumSamples();

    if (numSamples <= piece)
    {
        renderInto (midi, preset, numSamples, sampleRate, tempo);
        addBusTo (output, 0, numSamples);
        return;
    }

    for (int start = 0; start < numSamples; start += piece)
    {
        const int length = std::min (piece, numSamples - start);
        const bool lastPiece = start + length >= numSamples;

        // The last piece also takes events at or after the block's end,
        // which the synthesiser handles once the block is rendered, just as
        // it does for a block rendered whole.
        pieceMidi.clear();
        pieceMidi.addEvents (midi, start, lastPiece ? -1 : length, -start);

        renderInto (pieceMidi, preset, length, sampleRate, tempo);
        addBusTo (output, start, length);
    }
}

void SynthVoiceBus::resetEffects()
{
    chorus.reset();
    reverb.reset();
    delayBuffer.clear();
    delayWritePos = 0;
    delayDampState = { 0.0f, 0.0f };
}

void SynthVoiceBus::addBusTo (juce::AudioBuffer<float>& output, int destStart, int numSamples) const
{
    const int channels = std::min (output.getNumChannels(), busBuffer.getNumChannels());
    const int n = std::min (numSamples, output.getNumSamples() - destStart);

    for (int ch = 0; ch < channels && n > 0; ++ch)
        output.addFrom (ch, destStart, busBuffer, ch, 0, n);
}

} // namespace sorvane
