// The key a musician names for a file's notes. How long each pitch class
// sounds, the opening weighing most, narrows it to a few keys, often a key
// and its relative or its neighbour on the circle of fifths, which sound
// alike. Among those the file's key signature (where the notes agree with
// it), the opening, the final cadence and the key its harmonies resolve to
// (V-I, ii-V-I) decide, as they do for a musician: a piece starts on its
// tonic more often than not, and ends on it (or on the dominant that leads
// back to it, as a chorus ending on its turnaround). One that sets out over one
// tonic and comes home to another by a cadence is in one of those two keys.

#include "core/midi/MidiImportReading.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
// A note's weight halves every 24 quarter notes after the first note.
constexpr double kKeyHalfLifeQuarters = 24.0;

// The keys the other evidence chooses among: those whose profile fits the
// notes within this much of the best fit (a correlation, -1..1).
constexpr double kCandidateMargin = 0.15;

// What each piece of evidence adds to a candidate's fit.
constexpr double kSignatureKey = 0.10;   // one of the two keys an agreeing signature names
constexpr double kSignatureMode = 0.04;  // ... the one of the mode it declares
// The signature's key the piece opens and closes on in the bass: with the
// signature, the opening and the close all naming it, no other key is heard.
constexpr double kSignatureFrame = 0.25;
// The opening weighs as much as a close reached by a cadence, no more: a
// file that is only the start of a piece (an exposition ending in the
// dominant) keeps the key it opened in when the notes fit both alike.
constexpr double kOpeningTonic = 0.08;   // the opening's lowest note is the tonic
constexpr double kClosingTonic = 0.05;   // the close's lowest note is the tonic
constexpr double kKeyCadence = 0.03;     // ... reached from the dominant
// A piece that opens over its tonic and closes on it reached from its
// dominant is in that key, however far its blue notes or its colours leave
// its scale: a blues in F without a signature is in F.
constexpr double kCadenceFrame = 0.25;
// The key the piece's harmonies resolve to, V-I and ii-V-I, in proportion to
// its share of all such resolutions: Cm7 F7 Bbmaj7 is in B-flat.
constexpr double kResolutions = 0.12;

// A piece that opens over a tonic and closes on a tonic reached from its
// dominant is in one of those two keys, as a musician names it: the one it
// sets out in or the one it comes home to, never a third key the notes'
// count alone favours (C, then Dm and A7 at length, closing E7-Am, is in A
// minor or C, not in D minor).
// That holds while one of the two fits the notes within this much of the
// best fit; further off, the frame is too brief a part of the music to tell.
constexpr double kFrameMargin = 0.2;

// A signature agrees with the notes when the share of their time on its
// scale (with its minor's leading tone) falls at most this short of the
// best scale's: a C major signature left on music in G does not.
constexpr double kSignatureShortfall = 0.02;

constexpr int kKeyFifth = 7, kKeyLeadingTone = 11, kKeySupertonic = 2, kKeyMinorThird = 3, kKeyMajorThird = 4;
constexpr int kKeyFourth = 5, kKeyMinorSeventh = 10, kKeyRelativeMinor = 9, kKeyRelativeMinorLeadingTone = 8;
constexpr std::array<int, 7> kKeyMajorScale { 0, 2, 4, 5, 7, 9, 11 };

using KeyPcSet = unsigned int; // bit pc: the pitch class sounds

bool sonorityHolds (KeyPcSet set, int pc) noexcept { return (set & (1u << wrapPc (pc))) != 0; }

/** The notes sounding together at one place: the lowest of them and their pitch classes. */
struct KeySonority
{
    int bass = -1; // MIDI note; -1: nothing sounds
    KeyPcSet pcs = 0;
    double bassStart = 0.0;
};

void addToSonority (KeySonority& sonority, const ImportedNote& note)
{
    sonority.pcs |= 1u << wrapPc (note.note);
    if (sonority.bass < 0 || note.note < sonority.bass)
    {
        sonority.bass = note.note;
        sonority.bassStart = note.start;
    }
}

int pitchClassCount (KeyPcSet set) noexcept
{
    int count = 0;
    for (; set != 0; set &= set - 1)
        ++count;
    return count;
}

/** The first sonority of two pitch classes or more within the opening bars
    (an upbeat of the melody alone is passed over), else the first note. */
KeySonority openingSonority (const std::vector<const ImportedNote*>& notes, double ticksPerQuarter)
{
    constexpr double kOpeningQuarters = 8.0;
    constexpr int kOpeningOnsets = 64; // a bound on the work a file of one huge chord can ask for
    const double first = notes.front()->start;
    double previous = first - 1.0;
    int onsets = 0;
    for (const auto* onset : notes)
    {
        if (onset->start > first + kOpeningQuarters * ticksPerQuarter || onsets >= kOpeningOnsets)
            break;
        if (onset->start == previous)
            continue;
        previous = onset->start;
        ++onsets;

        KeySonority sounding;
        for (const auto* note : notes)
        {
            if (note->start > onset->start)
                break;
            if (note->end > onset->start)
                addToSonority (sounding, *note);
        }
        if (pitchClassCount (sounding.pcs) >= 2)
            return sounding;
    }
    KeySonority single;
    addToSonority (single, *notes.front());
    return single;
}

/** The notes of the last beat, and those of the two beats before the
    lowest of them starts (where the dominant of a cadence sounds). */
struct KeyClose
{
    KeySonority last, before;
};

KeyClose closingSonorities (const std::vector<const ImportedNote*>& notes, double ticksPerQuarter)
{
    double end = 0.0;
    for (const auto* note : notes)
        end = std::max (end, note->end);

    KeyClose close;
    for (const auto* note : notes)
        if (note->end > end - ticksPerQuarter)
            addToSonority (close.last, *note);

    const double from = close.last.bassStart - 2.0 * ticksPerQuarter, to = close.last.bassStart;
    for (const auto* note : notes)
        if (note->start < to && note->end > from)
            addToSonority (close.before, *note);
    return close;
}

/** The sonority stands on the tonic, without the third of the other mode
    above it (a major tonic triad is no evidence for the minor key). */
bool onTonic (const KeySonority& sonority, int tonic, bool major)
{
    return sonority.bass >= 0 && wrapPc (sonority.bass - tonic) == 0
        && ! sonorityHolds (sonority.pcs, tonic + (major ? kKeyMinorThird : kKeyMajorThird));
}

/** The close ends on the tonic, reached from its dominant: the dominant in
    the bass, or the leading tone with another tone of the dominant. */
bool cadenceOn (const KeyClose& close, int tonic)
{
    if (close.last.bass < 0 || wrapPc (close.last.bass - tonic) != 0 || close.before.bass < 0)
        return false;
    const bool dominantBass = wrapPc (close.before.bass - tonic) == kKeyFifth;
    const bool leadingTone = sonorityHolds (close.before.pcs, tonic + kKeyLeadingTone)
                          && (sonorityHolds (close.before.pcs, tonic + kKeyFifth) || sonorityHolds (close.before.pcs, tonic + kKeySupertonic));
    return dominantBass || leadingTone;
}

/** The share of the weights on the scale of the major key on `tonic`,
    its relative minor's leading tone included. */
double shareOnMajorScale (const std::array<double, 12>& weights, int tonic)
{
    double on = 0.0, total = 0.0;
    for (int pc = 0; pc < 12; ++pc)
    {
        total += weights[(size_t) pc];
        const int degree = wrapPc (pc - tonic);
        if (std::find (kKeyMajorScale.begin(), kKeyMajorScale.end(), degree) != kKeyMajorScale.end() || degree == kKeyRelativeMinorLeadingTone)
            on += weights[(size_t) pc];
    }
    return total > 0.0 ? on / total : 0.0;
}

/** The major tonic of a signature's scale. */
int signatureMajorTonic (const KeySignature& signature) { return wrapPc (signature.sharps * kKeyFifth); }

bool signatureAgrees (const KeySignature& signature, const std::array<double, 12>& weights)
{
    double best = 0.0;
    for (int tonic = 0; tonic < 12; ++tonic)
        best = std::max (best, shareOnMajorScale (weights, tonic));
    return shareOnMajorScale (weights, signatureMajorTonic (signature)) >= best - kSignatureShortfall;
}

/** The lowest notes struck in the first and in the last bar of 4/4: the
    bass of the opening and of the final chord, which a walking bass's
    passing and approach notes on the other beats do not hide. */
struct KeyFrame
{
    int opening = -1, closing = -1;
};

KeyFrame bassFrame (const std::vector<const ImportedNote*>& notes, double ticksPerQuarter)
{
    const double bar = 4.0 * ticksPerQuarter, first = notes.front()->start;
    double end = 0.0;
    for (const auto* note : notes)
        end = std::max (end, note->end);
    KeyFrame frame;
    for (const auto* note : notes)
    {
        if (note->start < first + bar && (frame.opening < 0 || note->note < frame.opening))
            frame.opening = note->note;
        if (note->start >= end - bar && (frame.closing < 0 || note->note < frame.closing))
            frame.closing = note->note;
    }
    return frame;
}

/** The signature's tonic (its major's, or its relative minor's) that the
    piece opens over and closes over in the bass, as semitones above the
    major tonic (0 or 9), or -1: a blues under its signature, whose flat
    thirds and sevenths leave the signature's scale, is still in its key. */
int signatureFrame (const KeySignature& signature, const KeyFrame& frame)
{
    if (frame.opening < 0 || frame.closing < 0 || wrapPc (frame.opening - frame.closing) != 0)
        return -1;
    const int bass = wrapPc (frame.opening - signatureMajorTonic (signature));
    return bass == 0 || bass == kKeyRelativeMinor ? bass : -1;
}

/** A bar's harmony as a cadence reads it: its root and the family of its third. */
struct KeyHarmony
{
    enum class Third { none, major, minor, diminished };
    int root = -1; // pitch class; -1: no chord
    Third third = Third::none;
    bool minorSeventh = false;
};

KeyHarmony::Third thirdOfQuality (const juce::String& quality)
{
    bool majorThird = false, minorThird = false, diminishedFifth = false, perfectFifth = false;
    for (const int tone : MusicTheory::intervalsFor (quality, {}))
    {
        majorThird = majorThird || tone == kKeyMajorThird;
        minorThird = minorThird || tone == kKeyMinorThird;
        diminishedFifth = diminishedFifth || tone == 6;
        perfectFifth = perfectFifth || tone == kKeyFifth;
    }
    if (majorThird)
        return KeyHarmony::Third::major;
    if (minorThird)
        return diminishedFifth && ! perfectFifth ? KeyHarmony::Third::diminished : KeyHarmony::Third::minor;
    return KeyHarmony::Third::none;
}

/** The harmony of each bar of 4/4 from the first note (as the frame counts
    bars): the chord of the tones that sound through a quarter of the bar or
    more, over the lowest note struck on its first beat. Bars of the same
    harmony are one. */
std::vector<KeyHarmony> barHarmonies (const std::vector<const ImportedNote*>& notes, double ticksPerQuarter)
{
    constexpr double kToneShare = 0.25;
    constexpr int kMaxBars = 4096; // a bound on the work; a file's key is heard long before
    const double bar = 4.0 * ticksPerQuarter, first = notes.front()->start;
    double end = first;
    for (const auto* note : notes)
        end = std::max (end, note->end);
    const int bars = (int) std::min ((double) kMaxBars, std::ceil ((end - first) / bar));

    std::vector<std::array<double, 12>> weights ((size_t) std::max (0, bars));
    std::vector<int> bass ((size_t) std::max (0, bars), -1);
    for (const auto* note : notes)
    {
        const int from = (int) std::floor ((note->start - first) / bar);
        for (int b = std::max (0, from); b < bars; ++b)
        {
            const double barStart = first + b * bar;
            if (note->start >= barStart + bar)
                break;
            const double overlap = std::min (note->end, barStart + bar) - std::max (note->start, barStart);
            if (overlap <= 0.0)
                break;
            weights[(size_t) b][(size_t) wrapPc (note->note)] += overlap;
            if (b == from && note->start < barStart + ticksPerQuarter && (bass[(size_t) b] < 0 || note->note < bass[(size_t) b]))
                bass[(size_t) b] = note->note;
        }
    }

    std::vector<KeyHarmony> harmonies;
    for (int b = 0; b < bars; ++b)
    {
        std::vector<int> tones;
        for (int pc = 0; pc < 12; ++pc)
            if (weights[(size_t) b][(size_t) pc] >= kToneShare * bar || (bass[(size_t) b] >= 0 && pc == wrapPc (bass[(size_t) b])))
                tones.push_back (pc);
        KeyHarmony harmony;
        if (tones.size() >= 2)
        {
            const auto chord = MusicTheory::detectChord (tones, bass[(size_t) b] >= 0 ? wrapPc (bass[(size_t) b]) : -1);
            if (! chord.isRest())
            {
                const auto intervals = MusicTheory::intervalsFor (chord.quality, {});
                harmony = { MusicTheory::noteIndex (chord.root), thirdOfQuality (chord.quality),
                            std::find (intervals.begin(), intervals.end(), kKeyMinorSeventh) != intervals.end() };
            }
        }
        if (harmony.root < 0)
            continue;
        if (! harmonies.empty() && harmonies.back().root == harmony.root && harmonies.back().third == harmony.third)
            continue;
        harmonies.push_back (harmony);
    }
    return harmonies;
}

/** The resolutions of a dominant to a tonic chord of its key (V-I, with ii
    before it the more so) for each of the 24 keys, indexed as the fit. A
    major chord with a minor seventh is a tonic only at the end (a blues'
    I7): before that, a dominant resolving to it makes it V7 of IV. */
std::array<double, 24> cadencesByKey (const std::vector<KeyHarmony>& harmonies)
{
    using Third = KeyHarmony::Third;
    constexpr double kTwoBeforeFive = 0.5;
    std::array<double, 24> cadences {};
    for (size_t i = 1; i < harmonies.size(); ++i)
    {
        const auto& dominant = harmonies[i - 1];
        const auto& tonic = harmonies[i];
        if (dominant.third != Third::major || wrapPc (dominant.root - tonic.root) != kKeyFifth
            || (tonic.third != Third::major && tonic.third != Third::minor)
            || (tonic.third == Third::major && tonic.minorSeventh && i + 1 < harmonies.size()))
            continue;
        const bool major = tonic.third == Third::major;
        const bool two = i >= 2 && wrapPc (harmonies[i - 2].root - tonic.root) == kKeySupertonic
                      && (harmonies[i - 2].third == Third::minor || (! major && harmonies[i - 2].third == Third::diminished));
        cadences[(size_t) (2 * tonic.root + (major ? 0 : 1))] += 1.0 + (two ? kTwoBeforeFive : 0.0);
    }
    return cadences;
}

/** The last two harmonies are the key's dominant and its tonic chord. */
bool endsOnResolution (const std::vector<KeyHarmony>& harmonies, int tonic, bool major)
{
    if (harmonies.size() < 2)
        return false;
    const auto& dominant = harmonies[harmonies.size() - 2];
    const auto& last = harmonies.back();
    return last.root == tonic && last.third == (major ? KeyHarmony::Third::major : KeyHarmony::Third::minor)
        && dominant.third == KeyHarmony::Third::major && dominant.root == wrapPc (tonic + kKeyFifth);
}

/** The music stops on the tonic's dominant, its tritone sounding (the
    leading tone and the fourth degree, without the tonic), having opened on
    the tonic chord of the mode: it goes round to its opening, as a chorus
    that ends on its turnaround does. */
bool goesRoundTo (const KeyClose& close, const std::vector<KeyHarmony>& harmonies, int tonic, bool major)
{
    if (harmonies.empty() || harmonies.front().root != tonic
        || harmonies.front().third != (major ? KeyHarmony::Third::major : KeyHarmony::Third::minor))
        return false;
    return sonorityHolds (close.last.pcs, tonic + kKeyLeadingTone) && sonorityHolds (close.last.pcs, tonic + kKeyFourth)
        && ! sonorityHolds (close.last.pcs, tonic);
}

/** The tonic as the signature writes it (F# major with six sharps, Gb major with six flats). */
juce::String signatureTonicName (const KeySignature& signature, bool major)
{
    constexpr int kCFlatMajor = -7;
    if (major && signature.sharps == kCFlatMajor)
        return "Cb";
    const int tonic = wrapPc (signatureMajorTonic (signature) + (major ? 0 : kKeyRelativeMinor));
    return MusicTheory::noteNameForPc (tonic, signature.sharps < 0);
}
} // namespace

namespace
{
/** What the signature's mode, the opening and the close add to a candidate,
    and whether the opening and the close frame the candidates. */
struct KeyEvidence
{
    double signatureMode, openingTonic, closingTonic;
    bool framesKeys;
};

// Music in parts shows its mode and its opening in its harmony.
constexpr KeyEvidence kMusicEvidence { kSignatureMode, kOpeningTonic, kClosingTonic, true };

// A lone melody shows neither: its mode is the one the file declares more
// often than the third it sounds, and its first note is as often an upbeat
// on the fifth as the tonic, but a tune comes home at its end.
constexpr KeyEvidence kMelodyEvidence { 0.15, 0.04, 0.10, false };

/** The keys the opening and the close name (kFrameMargin): those on whose
    tonic the music opens, and those it closes on from their dominant, goes
    round to (`round`, per key) or reaches down to in its first and last
    bars (`lowest`), when it does both and one of them fits the notes well
    enough; else none. */
std::array<bool, 24> keysOfTheFrame (const KeySonority& opening, const KeyClose& close, const std::array<bool, 24>& round,
                                     const KeyFrame& lowest, const std::array<double, 24>& fit, double bestFit)
{
    std::array<bool, 24> opens {}, closes {};
    bool anyOpens = false, anyCloses = false, fitting = false;
    for (int k = 0; k < 24; ++k)
    {
        const int tonic = k / 2;
        const bool major = k % 2 == 0;
        opens[(size_t) k] = onTonic (opening, tonic, major);
        // Music that opens on its tonic chord (a line alone names none), and
        // whose first and last bars reach down to the tonic, closes on it,
        // however a walking bass leaves the final beat.
        const bool homeAtClose = opens[(size_t) k] && pitchClassCount (opening.pcs) >= 2 && lowest.opening >= 0 && lowest.closing >= 0
                              && wrapPc (lowest.opening - tonic) == 0 && wrapPc (lowest.closing - tonic) == 0;
        closes[(size_t) k] = (onTonic (close.last, tonic, major) && cadenceOn (close, tonic)) || round[(size_t) k] || homeAtClose;
        anyOpens = anyOpens || opens[(size_t) k];
        anyCloses = anyCloses || closes[(size_t) k];
        // Music that goes round to its opening names its key however its
        // notes fit: a blues' flat sevenths and thirds leave every scale.
        if (opens[(size_t) k] || closes[(size_t) k])
            fitting = fitting || round[(size_t) k] || fit[(size_t) k] >= bestFit - kFrameMargin;
    }
    std::array<bool, 24> frame {};
    if (anyOpens && anyCloses && fitting)
        for (size_t k = 0; k < frame.size(); ++k)
            frame[k] = opens[k] || closes[k];
    return frame;
}

std::optional<KeyInfo> keyOf (const std::vector<ImportedNote>& notes, int ticksPerQuarter,
                              std::optional<KeySignature> signature, const KeyEvidence& evidence)
{
    if (notes.empty() || ticksPerQuarter <= 0)
        return std::nullopt;

    std::vector<const ImportedNote*> pitched;
    pitched.reserve (notes.size());
    for (const auto& note : notes)
        if (! isDrumNote (note) && note.end > note.start && std::isfinite (note.start) && std::isfinite (note.end))
            pitched.push_back (&note);
    if (pitched.empty())
        return std::nullopt;
    std::stable_sort (pitched.begin(), pitched.end(), [] (const ImportedNote* a, const ImportedNote* b) { return a->start < b->start; });

    // Each note adds its duration, fading with its distance from the opening:
    // the integral of 2^(-t / halfLife) over the time it sounds.
    const double halfLife = kKeyHalfLifeQuarters * ticksPerQuarter;
    const double first = pitched.front()->start;
    std::array<double, 12> weights {};
    bool anyWeight = false;
    for (const auto* note : pitched)
    {
        const double start = std::max (0.0, note->start - first), end = std::max (start, note->end - first);
        const double weight = halfLife / std::log (2.0) * (std::exp2 (-start / halfLife) - std::exp2 (-end / halfLife));
        if (! (weight > 0.0) || ! std::isfinite (weight))
            continue;
        weights[(size_t) wrapPc (note->note)] += weight;
        anyWeight = true;
    }
    if (! anyWeight)
        return std::nullopt;

    std::array<double, 24> fit {}; // index 2 * tonic + (minor ? 1 : 0)
    double bestFit = -2.0;
    for (int k = 0; k < 24; ++k)
    {
        fit[(size_t) k] = MusicTheory::keyProfileCorrelation (weights, k / 2, k % 2 == 0);
        bestFit = std::max (bestFit, fit[(size_t) k]);
    }
    if (bestFit <= 0.0)
        return KeyInfo { "C", "major", 0.0 };

    const auto opening = openingSonority (pitched, ticksPerQuarter);
    const auto close = closingSonorities (pitched, ticksPerQuarter);

    const auto lowest = bassFrame (pitched, ticksPerQuarter);
    const int frame = signature.has_value() ? signatureFrame (*signature, lowest) : -1;
    if (signature.has_value() && frame < 0 && ! signatureAgrees (*signature, weights))
        signature.reset();

    const auto harmonies = barHarmonies (pitched, ticksPerQuarter);
    const auto cadences = cadencesByKey (harmonies);
    double allCadences = 0.0;
    for (const double count : cadences)
        allCadences += count;

    // The keys on whose tonic chord the music opens and which it goes round to.
    std::array<bool, 24> round {};
    for (int k = 0; k < 24; ++k)
        round[(size_t) k] = onTonic (opening, k / 2, k % 2 == 0) && goesRoundTo (close, harmonies, k / 2, k % 2 == 0);

    const auto frameKeys = evidence.framesKeys ? keysOfTheFrame (opening, close, round, lowest, fit, bestFit) : std::array<bool, 24> {};
    const bool framedPiece = std::find (frameKeys.begin(), frameKeys.end(), true) != frameKeys.end();

    // Candidates run C major, C minor, C# major ... B minor; a later one takes
    // over only with a strictly higher score, so ties keep the earlier key.
    int best = -1;
    double bestScore = 0.0;
    bool bestFromSignature = false;
    for (int k = 0; k < 24; ++k)
    {
        const int tonic = k / 2;
        const bool major = k % 2 == 0;
        const bool signatureKey = signature.has_value()
                               && tonic == wrapPc (signatureMajorTonic (*signature) + (major ? 0 : kKeyRelativeMinor));
        const bool framed = (onTonic (opening, tonic, major) && onTonic (close.last, tonic, major)
                             && (cadenceOn (close, tonic) || endsOnResolution (harmonies, tonic, major)))
                         || round[(size_t) k];
        if (framedPiece ? ! frameKeys[(size_t) k] && ! signatureKey && ! framed
                        : fit[(size_t) k] < bestFit - kCandidateMargin && ! signatureKey && ! framed)
            continue;

        double score = fit[(size_t) k];
        if (signatureKey)
            score += kSignatureKey + (signature->minor != major ? evidence.signatureMode : 0.0)
                   + (frame == (major ? 0 : kKeyRelativeMinor) ? kSignatureFrame : 0.0);
        if (onTonic (opening, tonic, major))
            score += evidence.openingTonic;
        if (onTonic (close.last, tonic, major))
            score += evidence.closingTonic + (cadenceOn (close, tonic) ? kKeyCadence : 0.0);
        if (allCadences > 0.0)
            score += kResolutions * cadences[(size_t) k] / allCadences;
        if (framed && ! signatureKey)
            score += kCadenceFrame;

        if (best < 0 || score > bestScore)
        {
            best = k;
            bestScore = score;
            bestFromSignature = signatureKey;
        }
    }

    const int tonic = best / 2;
    const bool major = best % 2 == 0;
    return KeyInfo { bestFromSignature ? signatureTonicName (*signature, major) : MusicTheory::keyTonicName (tonic, major),
                     major ? "major" : "minor", juce::jlimit (0.0, 1.0, fit[(size_t) best]) };
}

} // namespace

std::optional<KeyInfo> keyOfNotes (const std::vector<ImportedNote>& notes, int ticksPerQuarter,
                                   std::optional<KeySignature> signature)
{
    return keyOf (notes, ticksPerQuarter, signature, kMusicEvidence);
}

std::optional<KeyInfo> keyOfMelody (const std::vector<ImportedNote>& notes, int ticksPerQuarter,
                                    std::optional<KeySignature> signature)
{
    return keyOf (notes, ticksPerQuarter, signature, kMelodyEvidence);
}

} // namespace sorvane
