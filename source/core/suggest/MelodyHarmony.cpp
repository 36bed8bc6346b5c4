#include "core/suggest/MelodyHarmony.h"

#include "core/suggest/MelodyChoice.h"
#include "core/suggest/SuggestionHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sorvane
{

namespace
{
constexpr double kEps = 1.0e-6;
// A tune shows its harmonic rhythm and where its bars fall within its first
// strains; judging a few dozen bars keeps a crafted file of millions of bars
// from holding the dialog.
constexpr double kBarsJudgedAtMost = 64.0;
constexpr int kPhraseBars = 4;
// A non-chord tone that passes by step, or leans on the beat and resolves
// down by step (an appoggiatura), counts this much of a clash against the chord.
constexpr double kStepwiseToneCost = 0.2;
// Long notes fall on strong beats: how much the long notes alone count
// beside all notes when finding the bar lines of a melody, so that a jig's
// or reel's even run does not hide where its held notes fall.
constexpr double kLongNotesAccentWeight = 0.25;
// An upbeat is a lead-in, mostly a beat or less. Read half a bar late, a
// jig or reel often fits its strong beats and triads as well as read
// right, so an upbeat of half a bar or more costs this much, unless it is
// half a bar exactly and the long notes fall clearly (by this much of an
// accent) on stronger beats than they do with no upbeat. A reel holds notes
// on the middle of its bars often, so an upbeat of three beats (rare) is
// not read from held notes alone.
constexpr double kLongUpbeatCost = 0.15;
constexpr double kLongNotesClearlyStronger = 0.2;
// A reading that puts the melody's first note on a downbeat must be better
// than one with an upbeat by this much: an upbeat is read only where the
// notes show it.
constexpr double kNoUpbeatMargin = 0.02;
// A strain closes on a strong beat (the downbeat, or the middle of a bar of
// even beats): how much a reading gains when all its closes fall there.
constexpr double kClosesOnStrongBeats = 0.03;

bool isMultipleOf (double value, double unit)
{
    if (unit <= 0.0)
        return false;
    const double k = value / unit;
    return std::abs (k - std::round (k)) < 1.0e-4;
}

/** How strongly a note struck at `beat` is heard: the downbeat most, then
    the middle of a bar of even beats, the other beats, their halves. */
double accentAt (double beat, const MelodyMeter& meter)
{
    const double inBar = beat - std::floor (beat / meter.barBeats + kEps) * meter.barBeats;
    if (std::abs (inBar) < 1.0e-4 || std::abs (inBar - meter.barBeats) < 1.0e-4)
        return 1.0;
    const double beats = std::round (meter.barBeats / meter.beatBeats);
    if ((int) beats % 2 == 0 && isMultipleOf (inBar, meter.barBeats / 2.0))
        return 0.75;
    if (isMultipleOf (inBar, meter.beatBeats))
        return 0.6;
    if (isMultipleOf (inBar, meter.beatBeats / (isMultipleOf (meter.beatBeats, 1.5) ? 3.0 : 2.0)))
        return 0.4;
    return 0.3;
}

bool holds (const std::vector<int>& pcs, int pc)
{
    return std::find (pcs.begin(), pcs.end(), pc) != pcs.end();
}

/** Whether melody[i], struck in [start, end) and no tone of the chord, is a
    short note moving by step to a chord tone, and so passes on to the
    harmony rather than against it: off the span's first beat a passing or
    neighbour tone, on it an appoggiatura, which resolves down within the span. */
bool passesOn (const std::vector<int>& chordPcs, const std::vector<MelodyTone>& melody, size_t i, double start,
               double end, const MelodyMeter& meter)
{
    const auto& tone = melody[i];
    const bool struckHere = tone.start >= start - kEps;
    const bool next = i + 1 < melody.size();
    const int stepTo = next ? std::abs (melody[i + 1].note - tone.note) : 0;
    const bool stepsToChordTone = struckHere && (tone.end - tone.start) <= meter.beatBeats + kEps && next
                               && (stepTo == 1 || stepTo == 2) && holds (chordPcs, wrapPc (melody[i + 1].note));
    return stepsToChordTone && (tone.start > start + kEps || (melody[i + 1].start < end - kEps && melody[i + 1].note < tone.note));
}

/** A chord the melody may get: its root above the tonic and quality. How
    readily a musician reaches for it, and where, is in the table of weights
    (MelodyChoiceWeights.cpp), in the order of these lists. */
struct Candidate
{
    int semitones = 0;
    const char* quality = "maj";
    const char* numeral = "";
    const char* type = "diatonic";
    // A chord that takes the weights of the key's chord on its root (that
    // chord's place in the list): in C, E (the dominant of vi) weighs as Em,
    // A (the dominant of ii) as Am. The melody's raised third (G sharp, C
    // sharp) tells them apart.
    int weighsAs = -1;

    bool major() const { return std::strcmp (quality, "maj") == 0; }
};

const std::vector<Candidate>& majorCandidates()
{
    static const std::vector<Candidate> major {
        { 0, "maj", "I" },   { 5, "maj", "IV" },  { 7, "maj", "V" },  { 9, "min", "vi" },
        { 2, "min", "ii" },  { 4, "min", "iii" }, { 2, "maj", "V/V", "secondary_dominant" },
        { 10, "maj", "\xe2\x99\xadVII", "modal" },
        // The dominants of vi and ii, after the chords whose weights they take:
        // on equal scores those chords come first.
        { 4, "maj", "V/vi", "secondary_dominant", 5 },  { 9, "maj", "V/ii", "secondary_dominant", 3 },
    };
    return major;
}

const std::vector<Candidate>& minorCandidates()
{
    static const std::vector<Candidate> minor {
        { 0, "min", "i" },  { 5, "min", "iv" },  { 7, "maj", "V" },  { 8, "maj", "VI" },
        { 3, "maj", "III" }, { 10, "maj", "VII" }, { 7, "min", "v", "modal" },
    };
    return minor;
}

/** A Dorian tune's: the minor key's, but the chord on the fourth degree is
    major, holding the raised sixth (D F♯ A in A Dorian). It is weighed as iv. */
const std::vector<Candidate>& dorianCandidates()
{
    static const std::vector<Candidate> dorian {
        { 0, "min", "i" },  { 5, "maj", "IV", "modal" },  { 7, "maj", "V" },  { 8, "maj", "VI" },
        { 3, "maj", "III" }, { 10, "maj", "VII" }, { 7, "min", "v", "modal" },
    };
    return dorian;
}

/** Whether the melody sounds the degree `often` (semitones above the tonic)
    three times as long as `seldom`, or longer. */
bool soundsMostly (const std::vector<MelodyTone>& melody, const KeyInfo& key, int often, int seldom)
{
    const int tonic = MusicTheory::noteIndex (key.root);
    double sounded = 0.0, other = 0.0;
    for (const auto& tone : melody)
    {
        const int degree = wrapPc (tone.note - tonic);
        if (degree == often)
            sounded += tone.end - tone.start;
        else if (degree == seldom)
            other += tone.end - tone.start;
    }
    return sounded > 0.0 && sounded >= 3.0 * other;
}

/** The chords a tune in `key` may get: a minor tune that raises its sixth
    degree (Dorian) gets the major IV in place of iv. */
const std::vector<Candidate>& candidatesFor (const KeyInfo& key, const std::vector<MelodyTone>& melody)
{
    if (MusicTheory::isMajorKey (key))
        return majorCandidates();
    return soundsMostly (melody, key, 9, 8) ? dorianCandidates() : minorCandidates();
}

std::vector<int> tonesOf (int rootPc, const juce::String& quality)
{
    std::vector<int> pcs;
    for (const int interval : MusicTheory::intervalsFor (quality, {}))
        pcs.push_back (wrapPc (rootPc + interval));
    return pcs;
}

/** How many notes of a melody (in start order) are struck in [from, to). */
int notesStruckIn (const std::vector<MelodyTone>& melody, double from, double to)
{
    int count = 0;
    for (const auto& tone : melody)
    {
        if (tone.start >= to - kEps)
            break; // in start order: nothing later is struck in the span
        if (tone.start >= from - kEps)
            ++count;
    }
    return count;
}

/** A chord a musician set, as the search reads it. */
struct Sounding
{
    int root = -1;   // pitch class; -1: a rest
    bool major = true;
};

Sounding soundingOf (const Chord& chord)
{
    if (chord.isRest())
        return {};
    const auto tones = MusicTheory::intervalsFor (chord.quality, {});
    const bool major = std::find (tones.begin(), tones.end(), 4) != tones.end();
    return { MusicTheory::noteIndex (chord.root), major };
}

/** Where a span stands in its phrase. */
struct PhrasePlace
{
    bool phraseEnd = false;   // the last chord of a four-bar phrase
    bool strainEnd = false;   // ... of an eight-bar strain
    bool tuneEnd = false;     // the last chord holding melody
    bool tuneStart = false;   // the first
    bool cadenceBar = false;  // in the bar that ends a phrase, or the one before a strain's end
    bool beforeStrainEnd = false; // the last chord before a strain's last bar
    bool homeTones = true;    // the melody there sounds the tonic or the key's third
    int barOfStrain = 0;      // 0..7: the bar of its eight-bar strain the span starts in
    bool secondHalf = false;  // it starts after its bar's downbeat
    bool flatSeventh = false; // the tune's seventh degree is mostly flat (a Mixolydian or modal minor tune)
};

struct Span
{
    double start = 0.0, end = 0.0;
};

std::vector<Span> spansOf (const std::vector<Chord>& progression)
{
    std::vector<Span> spans;
    spans.reserve (progression.size());
    double beat = 0.0;
    for (const auto& chord : progression)
    {
        const double length = std::max (0.0, (double) chord.duration);
        spans.push_back ({ beat, beat + length });
        beat += length;
    }
    return spans;
}

bool soundsIn (const std::vector<MelodyTone>& melody, const Span& span)
{
    return std::any_of (melody.begin(), melody.end(), [&span] (const MelodyTone& t)
                        { return t.start < span.end - kEps && t.end > span.start + kEps; });
}

/** The pitch classes the melody sounds over a span, as bits (C is bit 0). */
int pitchClassesIn (const std::vector<MelodyTone>& melody, const Span& span)
{
    int sounded = 0;
    for (const auto& tone : melody)
    {
        if (tone.start >= span.end - kEps)
            break; // in start order
        if (tone.end > span.start + kEps)
            sounded |= 1 << wrapPc (tone.note);
    }
    return sounded;
}

/** Whether the melody of a span sounds the tonic or the key's third: a
    close there can be on the tonic. */
bool soundsHome (const std::vector<MelodyTone>& melody, const Span& span, const KeyInfo& key)
{
    const int tonic = MusicTheory::noteIndex (key.root);
    const int third = wrapPc (tonic + (MusicTheory::isMajorKey (key) ? 4 : 3));
    return (pitchClassesIn (melody, span) & ((1 << tonic) | (1 << third))) != 0;
}

/** Whether the melody steps into a span's start on a bar line from a tone
    of the dominant seventh the tonic lacks (the supertonic, the leading
    tone, the seventh) to a tone of the tonic struck there, the supertonic
    only falling: the dominant resolves across it. A
    rest of more than half a beat before it breaks the line, and a bar before
    it that sounds the flat seventh (F natural in G) is no dominant's, whose
    third is the leading tone. */
bool resolvesIntoTonic (const std::vector<MelodyTone>& melody, const Span& span, const KeyInfo& key, const MelodyMeter& meter)
{
    if (! isMultipleOf (span.start, meter.barBeats))
        return false;
    const int tonic = MusicTheory::noteIndex (key.root);
    const auto dominant = tonesOf (wrapPc (tonic + 7), "7");
    const auto home = tonesOf (tonic, MusicTheory::isMajorKey (key) ? "maj" : "min");
    const int flatSeventh = wrapPc (tonic + 10);
    const MelodyTone* before = nullptr;
    for (const auto& tone : melody)
    {
        if (tone.end > span.start - meter.barBeats + kEps && tone.start < span.start - kEps && wrapPc (tone.note) == flatSeventh)
            return false;
        if (tone.start >= span.start - kEps)
        {
            if (before == nullptr || std::abs (tone.start - span.start) > kEps || before->end < span.start - meter.beatBeats / 2.0)
                return false;
            const int step = std::abs (tone.note - before->note);
            // The supertonic rising to the third is as much the tonic's own
            // neighbour (E D C D | E) as a dominant's tone: it proves no cadence.
            const bool supertonicRises = wrapPc (before->note - tonic) == 2 && tone.note > before->note;
            return (step == 1 || step == 2) && ! supertonicRises && holds (home, wrapPc (tone.note)) && holds (dominant, wrapPc (before->note))
                && ! holds (home, wrapPc (before->note));
        }
        before = &tone;
    }
    return false;
}

/** Whether the melody sounds the key's flat seventh degree three times as
    long as its raised one, or longer: a Mixolydian or modal minor tune, whose
    chord on the seventh degree is the subtonic more often than the dominant
    is major. */
bool soundsFlatSeventh (const std::vector<MelodyTone>& melody, const KeyInfo& key)
{
    return soundsMostly (melody, key, 10, 11);
}

/** Whether a minor tune's melody over a span sounds the key's third, the
    relative major's root (C in A minor), and never the tonic. The relative
    major holds such a line as well as the minor tonic does (C E, C D E), and
    where the tonic stays away a musician hears the relative major. */
bool sitsOnTheRelativeMajor (const std::vector<MelodyTone>& melody, const Span& span, int tonic)
{
    const int sounded = pitchClassesIn (melody, span);
    return (sounded & (1 << wrapPc (tonic + 3))) != 0 && (sounded & (1 << wrapPc (tonic))) == 0;
}

/** Whether each span holds melody and takes a chord (a placeholder or a
    chord, not a rest such as the one over an upbeat). */
std::vector<bool> harmonizedSpans (const std::vector<Chord>& progression, const std::vector<Span>& spans,
                                   const std::vector<MelodyTone>& melody)
{
    std::vector<bool> harmonized (spans.size());
    for (size_t i = 0; i < spans.size(); ++i)
        harmonized[i] = (isPlaceholder (progression[i]) || ! progression[i].isRest()) && soundsIn (melody, spans[i]);
    return harmonized;
}

/** Every span's place in its phrase, bars counted from the first span that
    holds melody under a chord: an upbeat belongs to the phrase it leads
    into. */
std::vector<PhrasePlace> placesOf (const std::vector<Span>& spans, const std::vector<bool>& withMelody,
                                   const MelodyMeter& meter)
{
    std::vector<PhrasePlace> places (spans.size());
    int first = -1, last = -1;
    for (int i = 0; i < (int) spans.size(); ++i)
        if (withMelody[(size_t) i])
        {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return places;

    const double origin = std::floor (spans[(size_t) first].start / meter.barBeats + kEps) * meter.barBeats;
    for (int i = first; i <= last; ++i)
    {
        const double end = spans[(size_t) i].end - origin;
        const bool endsBar = isMultipleOf (end, meter.barBeats);
        const int bars = (int) std::llround (end / meter.barBeats);
        places[(size_t) i].phraseEnd = endsBar && bars > 0 && bars % kPhraseBars == 0;
        places[(size_t) i].strainEnd = endsBar && bars > 0 && bars % (2 * kPhraseBars) == 0;
        places[(size_t) i].beforeStrainEnd = endsBar && bars % (2 * kPhraseBars) == 2 * kPhraseBars - 1;
        const int bar = (int) std::floor ((spans[(size_t) i].start - origin) / meter.barBeats + kEps);
        places[(size_t) i].cadenceBar = bar % kPhraseBars == kPhraseBars - 1 || bar % (2 * kPhraseBars) == 2 * kPhraseBars - 2;
        places[(size_t) i].barOfStrain = ((bar % (2 * kPhraseBars)) + 2 * kPhraseBars) % (2 * kPhraseBars);
        places[(size_t) i].secondHalf = ! isMultipleOf (spans[(size_t) i].start - origin, meter.barBeats);
    }
    places[(size_t) first].tuneStart = true;
    places[(size_t) last].tuneEnd = true;
    return places;
}

/** One state of the search: a candidate, or the chord that stands. */
struct Option
{
    int semitones = -1;   // root above the tonic; -1 for a rest
    bool major = true;
    const Candidate* candidate = nullptr;
    double local = 0.0;
};

juce::String listOfNames (const std::vector<int>& pcs, bool flats)
{
    juce::StringArray names;
    for (const int pc : pcs)
        names.add (MusicTheory::noteNameForPc (pc, flats));
    return names.joinIntoString (", ");
}

Chord chordOf (const Candidate& candidate, int tonic, bool seventh, bool flats)
{
    const auto root = MusicTheory::noteNameForPc (wrapPc (tonic + candidate.semitones), flats);
    const juce::String quality = seventh ? "7" : candidate.quality;
    Chord chord (root, quality, {}, {});
    chord.type = candidate.type;
    chord.numeral = juce::String (juce::CharPointer_UTF8 (candidate.numeral));
    if (seventh)
        chord.numeral = chord.numeral.replaceFirstOccurrenceOf ("V", "V7"); // V/V becomes V7/V
    return chord;
}

/** The place of a candidate in the table of weights: the major key's eight, then the minor key's seven. */
int candidateIndex (const Candidate& candidate)
{
    if (candidate.weighsAs >= 0)
        return candidate.weighsAs;
    // The minor and Dorian lists share the minor key's weights, after the
    // major key's own (those that borrow none).
    static const int minorFirst = (int) std::count_if (majorCandidates().begin(), majorCandidates().end(),
                                                       [] (const Candidate& c) { return c.weighsAs < 0; });
    for (const auto* list : { &majorCandidates(), &minorCandidates(), &dorianCandidates() })
        for (size_t k = 0; k < list->size(); ++k)
            if (&(*list)[k] == &candidate)
                return (list == &majorCandidates() ? 0 : minorFirst) + (int) k;
    return 0;
}

/** The one place of the closes a span stands at, if any (the tune's end first). */
int closeOf (const PhrasePlace& place)
{
    if (place.tuneEnd)
        return melodychoice::tuneEnd;
    if (place.strainEnd)
        return place.homeTones ? melodychoice::strainEndHome : melodychoice::strainEndAway;
    if (place.phraseEnd)
        return melodychoice::phraseEnd;
    if (place.beforeStrainEnd)
        return melodychoice::beforeStrainEnd;
    return -1;
}

/** The cues of one candidate for one span (see MelodyChoice.h). */
std::vector<MelodyCue> cuesFor (const Candidate& candidate, const KeyInfo& key, const std::vector<MelodyTone>& melody,
                              const Span& span, const PhrasePlace& place, const MelodyMeter& meter)
{
    const int tonic = MusicTheory::noteIndex (key.root);
    const int rootPc = wrapPc (tonic + candidate.semitones);
    const bool major = candidate.major();
    const auto tones = tonesOf (rootPc, candidate.quality);
    auto fit = melodyFit (tones, melody, span.start, span.end, meter);
    // Over the dominant the melody's fourth degree is its seventh,
    // heard as half a chord tone: G B D F is G7, not G then Dm.
    if (candidate.semitones == 7 && major)
    {
        const auto withSeventh = melodyFit (tonesOf (rootPc, "7"), melody, span.start, span.end, meter);
        fit.score = (fit.score + withSeventh.score) / 2.0;
    }

    const int chord = candidateIndex (candidate);
    std::vector<MelodyCue> cues { { melodychoice::kFit, fit.score }, { melodychoice::kPrior + chord, 1.0 } }; // the fit first
    if (const int close = closeOf (place); close >= 0)
        cues.push_back ({ melodychoice::kPlace + close * melodychoice::kCandidates + chord, 1.0 });
    if (place.tuneStart)
        cues.push_back ({ melodychoice::kPlace + melodychoice::tuneStart * melodychoice::kCandidates + chord, 1.0 });
    cues.push_back ({ melodychoice::kBarOfStrain + place.barOfStrain * melodychoice::kCandidates + chord, 1.0 });
    if (place.secondHalf)
        cues.push_back ({ melodychoice::kSecondHalf + chord, 1.0 });
    if (place.flatSeventh)
        cues.push_back ({ melodychoice::kFlatSeventh + chord, 1.0 });
    if (candidate.semitones == 3 && major && ! MusicTheory::isMajorKey (key) && sitsOnTheRelativeMajor (melody, span, tonic))
        cues.push_back ({ melodychoice::kRelativeMajor, 1.0 });

    return cues;
}

double weighed (const std::vector<MelodyCue>& cues)
{
    const auto& weights = melodychoice::weights();
    double sum = 0.0;
    for (const auto& cue : cues)
        sum += weights[(size_t) cue.index] * cue.value;
    return sum;
}

/** How well a chord on root `b` follows one on root `a` (above the tonic; -1: a rest). */
double followWeight (int a, int b, const KeyInfo& key)
{
    if (a < 0 || b < 0)
        return 0.0;
    const int table = MusicTheory::isMajorKey (key) ? 0 : 12 * 12;
    return melodychoice::weights()[(size_t) (melodychoice::kFollow + table + a * 12 + b)];
}

/** Every span's options with their cues, and whether a change into it costs. */
struct SearchSpan
{
    std::vector<Option> options;
    std::vector<std::vector<MelodyCue>> cues;
    bool changeCosts = false;
    bool resolvesAtBarLine = false; // the melody steps into the tonic across its bar line
    bool changeMidPairOfBars = false; // it opens the second bar of a waltz's pair of bars
};

std::vector<SearchSpan> searchSpansOf (const std::vector<Chord>& progression, const std::vector<MelodyTone>& melody,
                                       const KeyInfo& key, const MelodyMeter& meter)
{
    const int tonic = MusicTheory::noteIndex (key.root);
    const auto spans = spansOf (progression);
    const auto withMelody = harmonizedSpans (progression, spans, melody);
    auto places = placesOf (spans, withMelody, meter);
    const bool flatSeventh = soundsFlatSeventh (melody, key);
    for (size_t i = 0; i < places.size(); ++i)
    {
        places[i].homeTones = soundsHome (melody, spans[i], key);
        places[i].flatSeventh = flatSeventh;
    }
    const auto& candidates = candidatesFor (key, melody);
    // A bar of three beats (3/4, 3/8): a waltz, whose harmony moves in pairs of bars.
    const bool waltz = std::abs (meter.barBeats - 3.0 * meter.beatBeats) < kEps && meter.beatBeats <= 1.0 + kEps;

    std::vector<SearchSpan> result (progression.size());
    for (size_t i = 0; i < progression.size(); ++i)
    {
        const auto& chord = progression[i];
        auto& span = result[i];
        // Folk harmony changes at the bar; a chord that changes within one
        // must be asked for by the melody, not brought by a passing note. At a
        // cadence the harmony quickens (I–V or ii–V in the bar before the
        // close), so there the change costs nothing.
        span.changeCosts = ! isMultipleOf (spans[i].start, meter.barBeats) && ! places[i].cadenceBar;
        span.resolvesAtBarLine = resolvesIntoTonic (melody, spans[i], key, meter);
        span.changeMidPairOfBars = waltz && isMultipleOf (spans[i].start, meter.barBeats) && places[i].barOfStrain % 2 == 1;
        if (isPlaceholder (chord) && withMelody[i])
        {
            for (const auto& candidate : candidates)
            {
                auto cues = cuesFor (candidate, key, melody, spans[i], places[i], meter);
                const double local = weighed (cues);
                span.options.push_back ({ candidate.semitones, candidate.major(), &candidate, local });
                span.cues.push_back (std::move (cues));
            }
        }
        else
        {
            const auto sounding = soundingOf (chord);
            span.options.push_back ({ sounding.root < 0 ? -1 : wrapPc (sounding.root - tonic), sounding.major, nullptr, 0.0 });
            span.cues.emplace_back();
        }
    }
    return result;
}

/** The best candidate of every placeholder over the whole progression: the
    sum of each chord's own score and how each follows the one before. */
std::vector<const Candidate*> searchPlaceholders (const std::vector<Chord>& progression,
                                                  const std::vector<MelodyTone>& melody, const KeyInfo& key,
                                                  const MelodyMeter& meter)
{
    const auto searchSpans = searchSpansOf (progression, melody, key, meter);
    const double changeCost = melodychoice::weights()[(size_t) melodychoice::kChangeInBar];
    // A melody that steps into the downbeat from a tone of the dominant
    // seventh to a tone of the tonic (2–1, 7–1, 4–3, 2–3) is a cadence: the
    // dominant leads there, even where the notes before the bar line sit on
    // the tonic's tones as well (3 2 1 7 | 1).
    const double resolving = melodychoice::weights()[(size_t) melodychoice::kResolvesAtBarLine];
    // A waltz's harmony moves in pairs of bars: a change on the second bar of
    // a pair must be asked for by the melody (I I V V, not I V V I).
    const double midPairCost = melodychoice::weights()[(size_t) melodychoice::kChangeMidPairOfBars];
    std::vector<std::vector<Option>> options (progression.size());
    for (size_t i = 0; i < progression.size(); ++i)
        options[i] = searchSpans[i].options;

    // Viterbi over the chords: best total to each option, and where it came from.
    std::vector<std::vector<double>> best (options.size());
    std::vector<std::vector<int>> from (options.size());
    for (size_t i = 0; i < options.size(); ++i)
    {
        best[i].assign (options[i].size(), 0.0);
        from[i].assign (options[i].size(), -1);
        for (size_t o = 0; o < options[i].size(); ++o)
        {
            double value = options[i][o].local;
            if (i > 0)
            {
                double bestBefore = -std::numeric_limits<double>::infinity();
                for (size_t p = 0; p < options[i - 1].size(); ++p)
                {
                    double total = best[i - 1][p] + followWeight (options[i - 1][p].semitones, options[i][o].semitones, key);
                    // E to Em is as much a change of chord as E to A.
                    const bool changes = options[i - 1][p].semitones != options[i][o].semitones
                                      || options[i - 1][p].major != options[i][o].major;
                    if (searchSpans[i].changeCosts && changes)
                        total -= changeCost;
                    if (searchSpans[i].changeMidPairOfBars && changes)
                        total -= midPairCost;
                    if (searchSpans[i].resolvesAtBarLine && options[i - 1][p].semitones == 7 && options[i - 1][p].major
                        && options[i][o].semitones == 0)
                        total += resolving;
                    if (total > bestBefore)
                    {
                        bestBefore = total;
                        from[i][o] = (int) p;
                    }
                }
                value += bestBefore;
            }
            best[i][o] = value;
        }
    }

    std::vector<const Candidate*> chosen (options.size(), nullptr);
    if (options.empty())
        return chosen;
    int o = (int) std::distance (best.back().begin(), std::max_element (best.back().begin(), best.back().end()));
    for (int i = (int) options.size() - 1; i >= 0 && o >= 0; --i)
    {
        chosen[(size_t) i] = options[(size_t) i][(size_t) o].candidate;
        o = from[(size_t) i][(size_t) o];
    }
    return chosen;
}
} // namespace

//==============================================================================
MelodyMeter MelodyMeter::of (int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return {};
    MelodyMeter meter;
    meter.barBeats = numerator * 4.0 / denominator;
    const bool compound = denominator >= 8 && numerator % 3 == 0 && numerator > 3;
    meter.beatBeats = compound ? 1.5 * 8.0 / denominator : 4.0 / denominator;
    return meter;
}

MelodyFitResult melodyFit (const std::vector<int>& chordPcs, const std::vector<MelodyTone>& melody, double start,
                           double end, const MelodyMeter& meter)
{
    MelodyFitResult result;
    double total = 0.0, score = 0.0;
    for (size_t i = 0; i < melody.size(); ++i)
    {
        const auto& tone = melody[i];
        if (tone.start >= end)
            break; // in start order: nothing later sounds in the span
        const double from = std::max (tone.start, start), to = std::min (tone.end, end);
        if (to - from <= kEps)
            continue;

        const bool struckHere = tone.start >= start - kEps;
        const double accent = struckHere ? accentAt (tone.start, meter) : 0.8 * accentAt (start, meter);
        const double weight = (to - from) * accent;
        const int pc = wrapPc (tone.note);
        total += weight;
        result.anyNote = true;

        if (holds (chordPcs, pc))
        {
            score += weight;
            if (! holds (result.heldNotes, pc))
                result.heldNotes.push_back (pc);
            continue;
        }

        const bool passing = passesOn (chordPcs, melody, i, start, end, meter);
        if (passing)
        {
            score -= kStepwiseToneCost * weight;
            if (! holds (result.passingNotes, pc))
                result.passingNotes.push_back (pc);
        }
        else
        {
            score -= weight;
        }
    }
    result.score = total > 0.0 ? score / total : 0.0;
    return result;
}

std::vector<std::optional<Chord>> harmonizePlaceholders (const std::vector<Chord>& progression,
                                                         const std::vector<MelodyTone>& melody, const KeyInfo& key,
                                                         const MelodyMeter& meter)
{
    std::vector<std::optional<Chord>> result (progression.size());
    const auto chosen = searchPlaceholders (progression, melody, key, meter);
    const int tonic = MusicTheory::noteIndex (key.root);
    const bool flats = MusicTheory::keyUsesFlats (key);
    const auto spans = spansOf (progression);

    for (size_t i = 0; i < progression.size(); ++i)
    {
        const auto* candidate = chosen[i];
        if (candidate == nullptr)
            continue;
        // A dominant before the chord it resolves to (V before I, E before Am
        // in C) sounds its seventh, through every chord of it that leads there.
        bool seventh = false;
        size_t after = i + 1;
        while (after < progression.size() && chosen[after] == candidate)
            ++after;
        const bool dominant = candidate->major()
                           && (candidate->semitones == 7 || std::strcmp (candidate->type, "secondary_dominant") == 0);
        if (dominant && after < progression.size())
        {
            const auto* next = chosen[after];
            const int nextRoot = next != nullptr ? next->semitones
                                                 : (progression[after].isRest() ? -1 : wrapPc (MusicTheory::noteIndex (progression[after].root) - tonic));
            const int root = wrapPc (tonic + candidate->semitones);
            const auto seventhFit = melodyFit (tonesOf (root, "7"), melody, spans[i].start, spans[i].end, meter);
            const auto triadFit = melodyFit (tonesOf (root, "maj"), melody, spans[i].start, spans[i].end, meter);
            seventh = nextRoot == wrapPc (candidate->semitones + 5) && seventhFit.score >= triadFit.score - 1.0e-9;
        }
        result[i] = chordOf (*candidate, tonic, seventh, flats);
    }
    return result;
}

void rankForMelody (std::vector<ChordSuggestion>& suggestions, const std::vector<Chord>& progression, int index,
                    const std::vector<MelodyTone>& melody, const KeyInfo& key, const MelodyMeter& meter)
{
    if (index < 0 || index >= (int) progression.size() || ! isPlaceholder (progression[(size_t) index]))
        return;
    const auto spans = spansOf (progression);
    const auto& span = spans[(size_t) index];
    if (! soundsIn (melody, span))
        return;

    const int tonic = MusicTheory::noteIndex (key.root);
    const bool flats = MusicTheory::keyUsesFlats (key);
    const auto withMelody = harmonizedSpans (progression, spans, melody);
    auto place = placesOf (spans, withMelody, meter)[(size_t) index];
    place.homeTones = soundsHome (melody, span, key);
    place.flatSeventh = soundsFlatSeventh (melody, key);

    // The chords around it: those set, else those the whole search gives.
    const auto chosen = searchPlaceholders (progression, melody, key, meter);
    const auto rootAt = [&] (int i) -> int
    {
        if (i < 0 || i >= (int) progression.size())
            return -1;
        if (chosen[(size_t) i] != nullptr)
            return chosen[(size_t) i]->semitones;
        const auto sounding = soundingOf (progression[(size_t) i]);
        return sounding.root < 0 ? -1 : wrapPc (sounding.root - tonic);
    };
    const int before = rootAt (index - 1), after = rootAt (index + 1);
    const auto* own = chosen[(size_t) index];
    const auto& candidates = candidatesFor (key, melody);
    // The dominant resolving at a bar line the melody steps into the tonic
    // across, as the search weighs it.
    const auto resolvesAtBarLine = [&] (size_t i)
    {
        return i < spans.size() && resolvesIntoTonic (melody, spans[i], key, meter);
    };
    const bool resolvesInto = resolvesAtBarLine ((size_t) index), resolvesAfter = resolvesAtBarLine ((size_t) index + 1);

    std::vector<std::pair<double, size_t>> order;
    for (size_t s = 0; s < suggestions.size(); ++s)
    {
        auto& suggestion = suggestions[s];
        if (suggestion.root.isEmpty())
        {
            order.emplace_back (-10.0, s);
            continue;
        }
        const int root = MusicTheory::noteIndex (suggestion.root);
        auto tones = tonesOf (root, suggestion.quality);
        if (suggestion.bass.isNotEmpty())
            tones.push_back (MusicTheory::noteIndex (suggestion.bass));
        if (suggestion.upperRoot.isNotEmpty())
            for (const int pc : tonesOf (MusicTheory::noteIndex (suggestion.upperRoot), suggestion.upperQuality))
                tones.push_back (pc);

        const auto fit = melodyFit (tones, melody, span.start, span.end, meter);
        const int semitones = wrapPc (root - tonic);
        const auto intervals = MusicTheory::intervalsFor (suggestion.quality, {});
        const bool major = std::find (intervals.begin(), intervals.end(), 4) != intervals.end();
        // Weighed as the search weighs the chord of its root and third, by its own fit.
        const auto candidate = std::find_if (candidates.begin(), candidates.end(), [&] (const Candidate& c)
                                             { return c.semitones == semitones && c.major() == major; });
        auto cues = candidate != candidates.end() ? cuesFor (*candidate, key, melody, span, place, meter)
                                                  : std::vector<MelodyCue> { { melodychoice::kFit, 0.0 } };
        cues.front().value = fit.score; // the fit is the first cue
        double value = weighed (cues) + followWeight (before, semitones, key) + followWeight (semitones, after, key);
        if ((resolvesInto && before == 7 && semitones == 0) || (resolvesAfter && after == 0 && semitones == 7 && major))
            value += melodychoice::weights()[(size_t) melodychoice::kResolvesAtBarLine];
        if (own != nullptr && own->semitones == semitones && suggestion.bass.isEmpty() && suggestion.upperRoot.isEmpty()
            && own->major() == major)
            value += 0.5;
        order.emplace_back (value, s);

        if (! fit.heldNotes.empty())
        {
            suggestion.reason = "Holds the melody's " + listOfNames (fit.heldNotes, flats);
            if (! fit.passingNotes.empty())
                suggestion.reason << "; " << listOfNames (fit.passingNotes, flats) << " passing";
        }
    }

    std::stable_sort (order.begin(), order.end(), [] (const auto& a, const auto& b) { return a.first > b.first + 1.0e-9; });
    std::vector<ChordSuggestion> ranked;
    ranked.reserve (suggestions.size());
    for (const auto& [value, s] : order)
        ranked.push_back (std::move (suggestions[s]));
    suggestions = std::move (ranked);
}

bool melodyWantsHalfBars (const std::vector<MelodyTone>& melody, const KeyInfo& key, const MelodyMeter& meter)
{
    const double half = meter.barBeats / 2.0;
    if (half < meter.beatBeats - kEps || ! isMultipleOf (half, meter.beatBeats) || melody.empty())
        return false;

    double end = 0.0;
    for (const auto& tone : melody)
        end = std::max (end, tone.end);
    const double firstBar = std::floor (melody.front().start / meter.barBeats + kEps) * meter.barBeats;
    end = std::min (end, firstBar + kBarsJudgedAtMost * meter.barBeats);

    // The chords the melody gets in half bars, the bars its first bar line
    // starts: a change at the half bar costs, so a bar changes only where its
    // halves ask for two harmonies.
    std::vector<MelodyTone> fromFirstBar;
    for (const auto& tone : melody)
        if (tone.start < end)
            fromFirstBar.push_back ({ tone.start - firstBar, tone.end - firstBar, tone.note });
    const int halves = 2 * (int) std::ceil ((end - firstBar) / meter.barBeats - kEps);
    std::vector<Chord> progression ((size_t) halves);
    for (auto& chord : progression)
    {
        chord.type = kPlaceholderType;
        chord.duration = (float) half;
    }
    const auto chosen = searchPlaceholders (progression, fromFirstBar, key, meter);
    const int tonic = MusicTheory::noteIndex (key.root);
    constexpr double kHalfHeldWell = 0.5; // a fit: the share held less the share against
    const auto tonesOfCandidate = [tonic] (const Candidate* candidate)
    {
        return tonesOf (wrapPc (tonic + candidate->semitones), candidate->quality);
    };
    // A half outlines its chord when it holds two of its tones or more; a single note outlines none.
    const auto outlines = [&] (const Candidate* candidate, double from)
    {
        return melodyFit (tonesOfCandidate (candidate), fromFirstBar, from, from + half, meter).heldNotes.size() >= 2;
    };
    // Each half holds its own chord well when it has more than one note (a
    // single note outlines nothing) and its chord holds three quarters of
    // its weighed melody (a line wandering by semitones asks for nothing):
    // Ace | f2e in A major is A then D, though the second half sounds one
    // tone of D, the F♯ on its beat, and an E that A holds as well.
    const auto heldWell = [&] (const Candidate* candidate, double from)
    {
        return notesStruckIn (fromFirstBar, from, from + half) >= 2
            && melodyFit (tonesOfCandidate (candidate), fromFirstBar, from, from + half, meter).score >= kHalfHeldWell;
    };

    // A tune that outlines two harmonies in one bar of sixteen or more
    // leaves room for a change at every half bar; the chords change there
    // only where the melody asks. The folk tunes' own harmonies change at
    // the half bar in most reels and jigs, more often than their melodies
    // alone outline it.
    constexpr double kShareOfBars = 1.0 / 16.0;
    int bars = 0, split = 0;
    for (int k = 0; k + 1 < halves; k += 2)
    {
        const auto* a = chosen[(size_t) k];
        const auto* b = chosen[(size_t) k + 1];
        if (a == nullptr || b == nullptr)
            continue;
        ++bars;
        if (a != b && ((outlines (a, k * half) && outlines (b, (k + 1) * half)) || (heldWell (a, k * half) && heldWell (b, (k + 1) * half))))
            ++split;
    }
    return bars > 0 && split >= kShareOfBars * bars;
}

namespace
{
/** Where the strains of a melody close, as beats at which a closing note
    starts: before each place the tune's opening comes back (a strain
    repeated, or the tune played again), and at the tune's end. A close held
    over repeated strikes of its pitch (d3 d2) starts at the first of them. */
std::vector<double> strainCloses (const std::vector<MelodyTone>& melody)
{
    // The opening that comes back: this many notes, the same pitches and lengths.
    constexpr size_t kOpeningNotes = 6;
    // A strain follows its close with at most this much of a rest.
    constexpr double kRestBeforeTheOpening = 2.0;
    constexpr double kSame = 1.0e-3;
    const auto sameNote = [&] (size_t a, size_t b)
    {
        return melody[a].note == melody[b].note
            && std::abs ((melody[a].end - melody[a].start) - (melody[b].end - melody[b].start)) < kSame;
    };
    std::vector<size_t> closing;
    for (size_t j = 1; j + kOpeningNotes < melody.size(); ++j)
    {
        bool opening = melody[j].start - melody[j - 1].end < kRestBeforeTheOpening;
        for (size_t k = 0; opening && k < kOpeningNotes; ++k)
            opening = sameNote (j + k, k);
        if (opening)
            closing.push_back (j - 1);
    }
    if (! melody.empty())
        closing.push_back (melody.size() - 1);

    // Where each note's run of strikes on one pitch began (notes struck again
    // at most a sixteenth after the last ends), found in one pass so that a
    // long run of one note costs no more than any other melody.
    constexpr double kStruckAgainWithin = 0.26;
    std::vector<size_t> runStart (melody.size());
    for (size_t i = 0; i < melody.size(); ++i)
        runStart[i] = i > 0 && melody[i - 1].note == melody[i].note
                           && std::abs (melody[i - 1].end - melody[i].start) < kStruckAgainWithin
                    ? runStart[i - 1]
                    : i;
    std::vector<double> starts;
    for (const size_t i : closing)
        starts.push_back (melody[runStart[i]].start);
    return starts;
}
} // namespace

double impliedDownbeat (const std::vector<MelodyTone>& melody, const MelodyMeter& meter)
{
    if (melody.empty())
        return 0.0;
    const double grid = meter.beatBeats / (isMultipleOf (meter.beatBeats, 1.5) ? 3.0 : 2.0);
    const int steps = (int) std::llround (meter.barBeats / grid);
    const double first = melody.front().start;

    double last = first, total = 0.0;
    for (const auto& tone : melody)
    {
        last = std::max (last, tone.end);
        total += tone.end - tone.start;
    }
    // A few notes do not tell where the bars fall: a tune shows it over a
    // phrase, four bars and at least sixteen beats.
    constexpr double kBarsToJudge = 4.0, kBeatsToJudge = 16.0;
    if (total <= 0.0 || last - first < std::max (kBarsToJudge * meter.barBeats, kBeatsToJudge))
        return 0.0;

    // Every major and minor triad: the bars are where one chord holds the
    // notes of each, whatever the key.
    std::vector<std::vector<int>> triads;
    for (int root = 0; root < 12; ++root)
    {
        triads.push_back ({ root, wrapPc (root + 4), wrapPc (root + 7) });
        triads.push_back ({ root, wrapPc (root + 3), wrapPc (root + 7) });
    }

    // Long notes fall on strong beats, and a bar holds one harmony: the
    // shift that does both best, taken only when clearly better than none.
    auto shifted = melody;
    std::vector<double> lengths;
    for (const auto& tone : melody)
        lengths.push_back (tone.end - tone.start);
    std::nth_element (lengths.begin(), lengths.begin() + (std::ptrdiff_t) (lengths.size() / 2), lengths.end());
    const double usual = lengths[lengths.size() / 2];
    const auto closes = strainCloses (melody);
    struct Reading
    {
        double score = 0.0;
        double longAccent = 0.0; // the mean accent of the long notes
    };
    const auto weightAt = [&] (double shift)
    {
        // The melody with its first downbeat at 0.
        const double downbeat = first + shift;
        double accents = 0.0, longAccents = 0.0, longTotal = 0.0;
        for (size_t i = 0; i < melody.size(); ++i)
        {
            shifted[i].start = melody[i].start - downbeat;
            shifted[i].end = melody[i].end - downbeat;
            const double length = shifted[i].end - shifted[i].start;
            accents += length * accentAt (shifted[i].start, meter);
            if (length > 1.5 * usual)
            {
                longAccents += length * accentAt (shifted[i].start, meter);
                longTotal += length;
            }
        }
        if (longTotal > 0.0)
            accents += kLongNotesAccentWeight * total * longAccents / longTotal;

        double held = 0.0;
        int bars = 0;
        const double judged = std::min (last - downbeat, kBarsJudgedAtMost * meter.barBeats);
        for (double bar = -meter.barBeats; bar < judged - kEps; bar += meter.barBeats)
        {
            double best = -1.0;
            bool any = false;
            for (const auto& triad : triads)
            {
                const auto fit = melodyFit (triad, shifted, bar, bar + meter.barBeats, meter);
                best = std::max (best, fit.score);
                any = fit.anyNote;
            }
            if (any)
            {
                held += best;
                ++bars;
            }
        }
        // The strong beats an accent this high or more: the downbeat, the middle of a bar of even beats.
        constexpr double kStrongBeat = 0.75;
        double closesOnStrongBeats = 0.0;
        for (const double close : closes)
            if (accentAt (close - downbeat, meter) >= kStrongBeat - kEps)
                closesOnStrongBeats += 1.0;
        closesOnStrongBeats /= (double) closes.size();

        return Reading { accents / total + (bars > 0 ? held / bars : 0.0) + kClosesOnStrongBeats * closesOnStrongBeats,
                         longTotal > 0.0 ? longAccents / longTotal : 0.0 };
    };
    // readings[k]: the first downbeat k steps of the grid after the first note.
    std::vector<Reading> readings;
    for (int k = 0; k < steps && k < 64; ++k)
        readings.push_back (weightAt (k * grid));
    if (readings.empty())
        return 0.0;
    // In a compound meter the bar's beats are alike, each a dotted note: a
    // jig holds a note on its second beat as readily as on its first (a
    // strain closing BGF G2), so where the held notes fall does not show an
    // upbeat of half a bar there.
    const bool compound = isMultipleOf (meter.beatBeats, 1.5);
    const int halfBarSteps = steps % 2 == 0 && ! compound ? steps / 2 : -1;

    double bestScore = readings[0].score + kNoUpbeatMargin, bestShift = 0.0;
    for (int k = 1; k < (int) readings.size(); ++k)
    {
        const double shift = k * grid; // the first downbeat lies this far after the first note
        double score = readings[(size_t) k].score;
        if (shift >= meter.barBeats / 2.0 - kEps)
        {
            const bool heldNotesSaySo = halfBarSteps > 0 && k == halfBarSteps
                                     && readings[(size_t) k].longAccent > readings[0].longAccent + kLongNotesClearlyStronger;
            if (! heldNotesSaySo)
                score -= kLongUpbeatCost;
        }
        if (score > bestScore + 1.0e-9)
        {
            bestScore = score;
            bestShift = shift;
        }
    }
    return bestShift;
}

std::vector<MelodySpanCues> melodyChoiceCues (const std::vector<Chord>& progression, const std::vector<MelodyTone>& melody,
                                              const KeyInfo& key, const MelodyMeter& meter)
{
    std::vector<MelodySpanCues> result;
    for (auto& span : searchSpansOf (progression, melody, key, meter))
    {
        MelodySpanCues cues;
        cues.placeholder = span.options.front().candidate != nullptr;
        cues.changeCosts = span.changeCosts;
        cues.resolvesAtBarLine = span.resolvesAtBarLine;
        cues.changeMidPairOfBars = span.changeMidPairOfBars;
        for (size_t o = 0; o < span.options.size(); ++o)
            cues.options.push_back ({ span.options[o].semitones, span.options[o].major, std::move (span.cues[o]) });
        result.push_back (std::move (cues));
    }
    return result;
}

} // namespace sorvane
