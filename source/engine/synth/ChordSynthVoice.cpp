#include "engine/synth/ChordSynthVoice.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

std::atomic<float> gNextChordSlotBeats { 4.0f };

namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// Melody arrives on MIDI channel 2; everything else is a chord note.
constexpr int melodyChannel = 2;

// A taken-over voice fades from its last sample to the new note over this
// many samples (5 ms at 44.1 kHz), long enough to hide the step.
constexpr int declickSamples = 220;

// Chord voices scale velocity² by this, so a full chord of loud notes stays
// near the limiter's threshold.
constexpr float chordLevelScale = 0.2f;

constexpr double middleC = 261.6256;

// Filters stay between 20 Hz and 0.45 × the sample rate, below Nyquist
// where tan() of the prewarped frequency is still well behaved.
double limitFilterFrequency (double f, double sampleRate)
{
    return f < 20.0 ? 20.0 : std::min (0.45 * sampleRate, f);
}

// Octaves above the key-tracking root, limited so that very low or very high
// notes do not push the FM index or the cutoff to extremes.
double keyTrackOctaves (int midiNote, int root)
{
    return juce::jlimit (-1.0, 3.0, (midiNote - root) / 12.0);
}

double polyBlep (double t, double dt)
{
    if (dt <= 0.0)
        return 0.0;

    if (t < dt)
    {
        const auto u = t / dt;
        return 2.0 * u - u * u - 1.0;
    }

    if (t > 1.0 - dt)
    {
        const auto u = (t - 1.0) / dt;
        return u * u + 2.0 * u + 1.0;
    }

    return 0.0;
}
} // namespace

//==============================================================================
void ChordSynthVoice::Biquad::setPeaking (double f, double q, double gainDb, double rate) noexcept
{
    // Peaking EQ from the audio-EQ cookbook.
    const auto w0 = twoPi * limitFilterFrequency (f, rate) / rate;
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto alpha = std::sin (w0) / (2.0 * std::max (q, 0.1));
    const auto cosW0 = std::cos (w0);
    const auto a0 = 1.0 + alpha / A;

    b0 = (1.0 + alpha * A) / a0;
    b1 = -2.0 * cosW0 / a0;
    b2 = (1.0 - alpha * A) / a0;
    a1 = -2.0 * cosW0 / a0;
    a2 = (1.0 - alpha / A) / a0;
    z1 = z2 = 0.0;
}

double ChordSynthVoice::Biquad::process (double x) noexcept
{
    // Transposed direct form II.
    const auto y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
}

//==============================================================================
ChordSynthVoice::ChordSynthVoice()
    : preset (&synthPresetAt (0))
{
}

bool ChordSynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<ChordSynthSound*> (sound) != nullptr;
}

double ChordSynthVoice::bandOsc (SynthWave wave, double p, double dt)
{
    switch (wave)
    {
        case SynthWave::triangle:
            return 4.0 * std::abs (p - std::floor (p + 0.5)) - 1.0;

        case SynthWave::saw:
            return 2.0 * p - 1.0 - polyBlep (p, dt);

        case SynthWave::square:
            return (p < 0.5 ? 1.0 : -1.0) + polyBlep (p, dt) - polyBlep (std::fmod (p + 0.5, 1.0), dt);

        case SynthWave::sine:
        default:
            return std::sin (twoPi * p);
    }
}

ChordSynthVoice::PluckTuning ChordSynthVoice::pluckTuning (double frequency, double rate, const SynthPreset& p)
{
    const auto f = std::max (frequency, 1.0);
    const auto period = rate / f;

    // The loop delays N whole samples plus the allpass's fraction. A fraction
    // near 0 would push the allpass coefficient towards 1, where it rings, so
    // one whole sample moves into the allpass instead.
    auto whole = std::floor (period);
    auto fraction = period - whole;
    if (fraction < 0.1)
    {
        fraction += 1.0;
        whole -= 1.0;
    }

    PluckTuning t;
    t.length = (int) juce::jlimit (2.0, (double) maxPluckLength, whole);
    t.allpass = (1.0 - fraction) / (1.0 + fraction);

    const auto brightness = std::pow (f / middleC, -0.7);
    t.damping = juce::jlimit (0.0, 0.98, juce::jlimit (0.0, 0.98, (double) p.pluckDamping) * brightness);
    t.loopGain = juce::jlimit (0.8, 0.9999, 1.0 - (1.0 - juce::jlimit (0.8, 0.9999, (double) p.pluckDecay)) * brightness);
    return t;
}

//==============================================================================
void ChordSynthVoice::startNote (int midiNote, float velocity, juce::SynthesiserSound*, int)
{
    const auto rate = getSampleRate();
    if (rate <= 0.0)
        return;

    const bool melody = isPlayingChannel (melodyChannel);
    preset = &synthPresetAt (melody ? gMelodySoundPreset.load() : gChordSoundPreset.load());
    const auto& p = *preset;
    sampleRate = rate;

    if (sounding)
    {
        declickLevel = lastOutput;
        declickCountdown = declickSamples;
    }
    else
    {
        declickLevel = 0.0;
        declickCountdown = 0;
    }

    frequency = 440.0 * std::exp2 ((midiNote - 69) / 12.0);
    elapsed = 0.0;
    level = melody ? velocity * p.melodyLevel : velocity * velocity * chordLevelScale;
    carrierPhase = 0.0;
    modulatorPhase = 0.0;
    sounding = true;
    slotBeats = gNextChordSlotBeats.load();

    if (p.pluck)
        startPluck (p);
    else
        startFilterAndOscillators (midiNote, velocity, p);

    ampEnvelope.setSampleRate (rate);
    ampEnvelope.setParameters ({ p.attack, p.decay * (1.0f + velocity * p.velocityToDecay), p.sustain, p.release });
    ampEnvelope.noteOn();
}

void ChordSynthVoice::startFilterAndOscillators (int midiNote, float velocity, const SynthPreset& p)
{
    indexEnvelope = 1.0;
    indexDecayFactor = p.fmIndexDecay > 0.0f ? std::exp (-1.0 / (p.fmIndexDecay * sampleRate)) : 0.0;

    const auto oct = keyTrackOctaves (midiNote, p.keyTrackRoot);
    fmIndexScaled = p.fmIndex * std::pow ((double) p.fmIndexKeyScale, oct);

    double fc = p.cutoff;
    if (fc > 0.0 && p.cutoffKeyTrack != 1.0f)
        fc *= std::pow ((double) p.cutoffKeyTrack, oct);
    if (fc > 0.0 && p.velocityToCutoff != 0.0f)
        fc *= std::exp2 (p.velocityToCutoff * velocity);

    filterOn = fc > 0.0;
    ic1 = ic2 = 0.0;
    filterEnvelopeOn = false;

    if (filterOn)
    {
        // Q below 0.5 would over-damp into two real poles; above 8 the
        // filter whistles. Both ends are held.
        k = p.resonance < 0.5f ? 2.0 : 1.0 / std::min (8.0, (double) p.resonance);
        cutoffHz = fc;
        setFilterCutoff (fc);

        if (p.filterEnvAmount != 0.0f)
        {
            filterEnvelopeOn = true;
            filterEnvelope.setSampleRate (sampleRate);
            filterEnvelope.setParameters ({ p.filterAttack, p.filterDecay, p.filterSustain, p.filterRelease });
            filterEnvelope.noteOn();
        }
    }

    detunePhase = 0.0;
    detuneRatio = std::exp2 (p.detuneCents / 1200.0);
}

void ChordSynthVoice::startPluck (const SynthPreset& p)
{
    const auto t = pluckTuning (frequency, sampleRate, p);
    lineLength = t.length;
    allpassCoefficient = t.allpass;
    loopDamping = t.damping;
    loopGain = t.loopGain;
    loopState = allpassIn = allpassOut = 0.0;
    writePos = 0;

    // Excitation: smoothed noise, so lower smoothing gives a brighter attack.
    const auto smoothing = juce::jlimit (0.0, 0.99, (double) p.pluckNoiseSmoothing);
    double y = 0.0;
    for (int i = 0; i < lineLength; ++i)
    {
        y = smoothing * y + (1.0 - smoothing) * (2.0 * random.nextFloat() - 1.0);
        line[(size_t) i] = (float) y;
    }

    // Picking at a fraction of the string cancels the harmonics that have a
    // node there: a comb filter over the excitation, run backwards in place.
    const auto pick = juce::jlimit (1, lineLength - 1, (int) std::lround (lineLength * (double) p.pluckPosition));
    for (int i = lineLength - 1; i >= pick; --i)
        line[(size_t) i] -= line[(size_t) (i - pick)];

    float peak = 1.0e-6f;
    for (int i = 0; i < lineLength; ++i)
        peak = std::max (peak, std::abs (line[(size_t) i]));

    juce::FloatVectorOperations::multiply (line.data(), 0.9f / peak, lineLength);

    bodyOn = p.bodyMix > 0.0f;
    bodyMix = std::min ((double) p.bodyMix, 1.0);
    body1.setPeaking (p.body1Freq, p.body1Q, p.body1GainDb, sampleRate);
    body2.setPeaking (p.body2Freq, p.body2Q, p.body2GainDb, sampleRate);
}

void ChordSynthVoice::setFilterCutoff (double f) noexcept
{
    // Trapezoidal state-variable filter coefficients (prewarped).
    const auto g = std::tan (juce::MathConstants<double>::pi * limitFilterFrequency (f, sampleRate) / sampleRate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void ChordSynthVoice::stopNote (float, bool allowTailOff)
{
    // Always tails off: the voice frees itself once the release has run out.
    ampEnvelope.noteOff();

    if (filterEnvelopeOn && filterEnvelope.isActive())
        filterEnvelope.noteOff();

    // Stopped without tail-off (all notes off, a steal), the synthesiser
    // counts the voice as free at once: it leaves the note, its key and
    // pedals now, and the release sounds on until a new note takes the
    // voice over (with the crossfade from its last sample).
    if (! allowTailOff)
    {
        clearCurrentNote();
        setKeyDown (false);
        setSustainPedalDown (false);
        setSostenutoPedalDown (false);
    }
}

//==============================================================================
double ChordSynthVoice::renderPluckSample() noexcept
{
    const double x = line[(size_t) writePos];

    loopState = (1.0 - loopDamping) * x + loopDamping * loopState;
    const auto y = allpassCoefficient * loopState + allpassIn - allpassCoefficient * allpassOut;
    allpassIn = loopState;
    allpassOut = y;

    line[(size_t) writePos] = (float) (y * loopGain);
    if (++writePos >= lineLength)
        writePos = 0;

    return bodyOn ? x + (body2.process (body1.process (x)) - x) * bodyMix : x;
}

double ChordSynthVoice::renderOscillatorSample (double envelope) noexcept
{
    const auto& p = *preset;
    const auto carrierStep = frequency / sampleRate;

    double osc = p.fmEnabled
                   ? std::sin (twoPi * carrierPhase + fmIndexScaled * indexEnvelope * std::sin (twoPi * modulatorPhase))
                   : bandOsc (p.wave, carrierPhase, carrierStep);

    if (p.detuneLevel > 0.0f)
        osc += bandOsc (p.wave, detunePhase, carrierStep * detuneRatio) * p.detuneLevel;

    if (p.wave2Level > 0.0f)
        osc += bandOsc (p.wave2, carrierPhase, carrierStep) * p.wave2Level;

    auto out = envelope * osc * level * p.gain;

    if (filterOn)
    {
        if (filterEnvelopeOn)
            setFilterCutoff (cutoffHz * std::exp2 (filterEnvelope.getNextSample() * p.filterEnvAmount));

        const auto t3 = out - ic2;
        const auto t1 = a1 * ic1 + a2 * t3;
        const auto t2 = ic2 + a2 * ic1 + a3 * t3;
        ic1 = 2.0 * t1 - ic1;
        ic2 = 2.0 * t2 - ic2;
        out = t2;
    }

    auto advance = [] (double& phase, double step)
    {
        phase += step;
        if (phase >= 1.0)
            phase -= 1.0;
    };

    advance (carrierPhase, carrierStep);
    advance (modulatorPhase, carrierStep * p.fmRatio);
    advance (detunePhase, carrierStep * detuneRatio);
    indexEnvelope *= indexDecayFactor;

    return out;
}

void ChordSynthVoice::renderNextBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    if (! sounding || sampleRate <= 0.0 || numSamples <= 0)
        return;

    const auto& p = *preset;
    const int channels = out.getNumChannels();
    auto* const* dest = out.getArrayOfWritePointers();
    const auto secondsPerSample = 1.0 / sampleRate;
    const auto timeCap = 2.0 * std::max ((double) slotBeats, 4.0);

    for (int i = 0; i < numSamples; ++i)
    {
        const double e = ampEnvelope.getNextSample();
        auto s = p.pluck ? e * renderPluckSample() * level * p.gain
                         : renderOscillatorSample (e);

        if (declickCountdown > 0)
        {
            s += (declickLevel - s) * declickCountdown / (double) declickSamples;
            --declickCountdown;
        }

        lastOutput = s;

        for (int ch = 0; ch < channels; ++ch)
            dest[ch][startSample + i] += (float) s;

        elapsed += secondsPerSample;

        if (! ampEnvelope.isActive() || elapsed > timeCap)
        {
            finishNote();
            return;
        }
    }
}

void ChordSynthVoice::finishNote() noexcept
{
    // A freed voice starts its next note from silence.
    sounding = false;
    ampEnvelope.reset();
    filterEnvelope.reset();
    clearCurrentNote();
}

} // namespace sorvane
