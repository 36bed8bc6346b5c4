/*
 * Turns one recording's raw MIDI into a CapturedPattern, and a pattern back into timed preview
 * events. Capture runs in a fixed order: readEvents pairs note-ons and note-offs in beats,
 * dropEarlyNotes trims the count-off, snapToFirstNote shifts everything, the chord-tone filter and
 * the bar window follow, then optional sixteenth quantising, assignVoices, and the pedal through
 * ccsInWindow. The window is measured from notes that are already snapped and filtered, so
 * reordering these steps moves it. patternPreviewFor runs the other way, from beats to sample
 * positions at the pattern's tempo.
 */
#include "engine/playback/PatternCapture.h"

#include "core/midi/MeterGroupings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace sorvane
{
namespace
{
constexpr double kSlowestTempo = 20.0;
// With pre-count the offset below is minus two bars, so the first downbeat after the count-off is
// beat 0.
constexpr int kPreCountBars = 2;
constexpr int kSustainPedal = 64;
constexpr int kPedalDown = 64;
constexpr int kLastAccentBit = 30;             // the mask is an int
constexpr double kEarlyTolerance = 0.5;        // beats before the downbeat a note or pedal may be played
constexpr double kOpenNoteBeats = 1.0;         // length of a note never released
constexpr double kShortestNote = 0.05;         // beats
constexpr double kShortestCutNote = 1.0 / 12.0; // a note shortened by the window start or end
constexpr double kSnapEpsilon = 1e-9;
constexpr double kWindowEpsilon = 1e-9;
constexpr double kSixteenthsPerBeat = 4.0;
constexpr double kShortestQuantisedNote = 0.25;
constexpr double kPedalReleaseLead = 0.001;    // beats before the pattern's end
// Where the earliest note may land within its beat: on it, on a sixteenth or
// on a triplet eighth. On a tie the earlier candidate wins.
constexpr std::array<double, 7> kSnapCandidates { 0.0, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1.0 };

// The second modulo keeps negative input in 0..11; -1 gives 11.
int pitchClassOf (int note) { return ((note % 12) + 12) % 12; }

/** The reference chord's notes, ascending. */
std::vector<int> chordNotesOf (const Chord& chord, bool openVoicing)
{
    // A stored voicing is returned in its stored order, so sorting here makes voiceIndex always
    // count up from the lowest chord tone.
    auto notes = PlaybackEngine::chordToMidiNotes (chord, openVoicing);
    std::sort (notes.begin(), notes.end());
    return notes;
}

struct RawCapture
{
    std::vector<PatternNote> notes; // in completion order
    std::vector<PatternCcEvent> ccs;
};

/** Pairs note-ons with note-offs and collects the pedal, in beats. */
RawCapture readEvents (const std::vector<SorvaneAudioProcessor::CapturedMidiEvent>& events,
                       double beatsPerSample, double offset)
{
    struct Pending
    {
        double start = 0.0;
        int velocity = 0;
    };
    // Ordered by note, so notes left open are closed lowest first.
    std::map<int, Pending> open;
    RawCapture raw;

    // The last two fields start at zero; assignVoices fills them in later.
    const auto noteFrom = [] (int midi, const Pending& p, double duration)
    {
        return PatternNote { p.start, duration, midi, clampVelocity (p.velocity), 0, 0 };
    };

    for (const auto& e : events)
    {
        // For example, at 120 bpm and 48000 Hz beatsPerSample is 1/24000; with a 4/4 pre-count the
        // offset is -8, so sample 192000 lands on beat 0.
        const double beat = static_cast<double> (e.sample) * beatsPerSample + offset;
        // Only the upper nibble is tested, so events on every channel are read alike.
        const int type = e.status & 0xf0;

        // A note-on with velocity 0 fails this test and falls through to the release branch below.
        if (type == 0x90 && e.data2 > 0)
        {
            // A second strike of a held key replaces the first.
            open[e.data1] = { beat, e.data2 };
        }
        else if (type == 0xb0 && e.data1 == kSustainPedal)
        {
            raw.ccs.push_back ({ beat, kSustainPedal, std::min<int> (e.data2, 127) });
        }
        else if (type == 0x80 || type == 0x90)
        {
            // A release for a key that is not open is ignored; a note released almost at once
            // still lasts 0.05 beats.
            if (const auto it = open.find (e.data1); it != open.end())
            {
                raw.notes.push_back (noteFrom (it->first, it->second, std::max (beat - it->second.start, kShortestNote)));
                open.erase (it);
            }
        }
    }

    // Keys still held when capture stopped come after every released note, each one beat long.
    for (const auto& [midi, pending] : open)
        raw.notes.push_back (noteFrom (midi, pending, kOpenNoteBeats));

    return raw;
}

/** Drops notes played well before the downbeat; those just before it start on it. */
std::vector<PatternNote> dropEarlyNotes (std::vector<PatternNote> notes)
{
    std::vector<PatternNote> kept;
    for (auto n : notes)
    {
        // A note starting at -0.6 is dropped. One at -0.3 lasting 0.5 starts on 0 and keeps 0.2;
        // one ending before 0 keeps 1/12 of a beat.
        if (n.start < -kEarlyTolerance)
            continue;
        if (n.start < 0.0)
        {
            n.duration = std::max (n.start + n.duration, kShortestCutNote);
            n.start = 0.0;
        }
        kept.push_back (n);
    }
    return kept;
}

/** Moves every note so that the earliest lies on the nearest snap point of its beat. */
void snapToFirstNote (std::vector<PatternNote>& notes)
{
    // The caller makes sure the list is not empty before calling. Take an earliest start of 2.3:
    // fraction 0.3 is nearest to 1/3, so the shift is about +0.033. A fraction of 0.9 snaps to
    // 1.0, which moves the note onto beat 3.
    double earliest = notes.front().start;
    for (const auto& n : notes)
        earliest = std::min (earliest, n.start);

    const double whole = std::floor (earliest);
    const double fraction = earliest - whole;
    double best = kSnapCandidates.front();
    for (const double c : kSnapCandidates)
        if (std::abs (fraction - c) < std::abs (fraction - best))
            best = c;

    const double shift = best + whole - earliest;
    if (std::abs (shift) > kSnapEpsilon)
        for (auto& n : notes)
            n.start += shift;
}

/** Rounds to the nearest sixteenth, halves away from zero. */
double toSixteenth (double beat) { return std::round (beat * kSixteenthsPerBeat) / kSixteenthsPerBeat; }

// Beats measured from the downbeat; start and end are whole bars apart.
struct Window
{
    int bars = 1;
    double start = 0.0, end = 0.0;
};

/** The pedal events inside the window, shifted to its start. Those before
    the window leave their last value at beat 0, so the pedal is as it was
    when the window began. */
std::vector<PatternCcEvent> ccsInWindow (const std::vector<PatternCcEvent>& ccs, const Window& w, double beatsPerBar,
                                         bool softQuantize)
{
    std::map<int, PatternCcEvent> carried; // by controller number
    std::vector<PatternCcEvent> inside;

    for (const auto& cc : ccs)
    {
        // A pedal event less than half a beat before the downbeat counts as beat 0 for the end
        // test. Anything earlier, or at or after the window's end, is skipped.
        if (cc.beat < -kEarlyTolerance || std::max (cc.beat, 0.0) >= w.end - kWindowEpsilon)
            continue;

        // Only controller 64 comes from readEvents, so at most one carried value remains: the last
        // one before the window.
        if (cc.beat < w.start)
        {
            carried[cc.num] = { 0.0, cc.num, cc.value };
            continue;
        }

        auto shifted = cc;
        shifted.beat = cc.beat - w.start;
        if (softQuantize)
            shifted.beat = std::max (toSixteenth (shifted.beat), 0.0);
        inside.push_back (shifted);
    }

    std::vector<PatternCcEvent> result;
    for (const auto& [num, cc] : carried)
        result.push_back (cc);
    result.insert (result.end(), inside.begin(), inside.end());

    // Only the last event decides this. In two bars of 4/4 a pedal left down gets a release at
    // 7.999.
    if (! result.empty() && result.back().value >= kPedalDown)
        result.push_back ({ std::max (w.bars * beatsPerBar - kPedalReleaseLead, 0.0), kSustainPedal, 0 });

    return result;
}

/** The chord tone each note was played on and its octave distance from it. */
void assignVoices (std::vector<PatternNote>& notes, const std::vector<int>& chordNotes)
{
    for (auto& n : notes)
    {
        // Takes the nearest chord note with the same pitch class, keeping the lower index on a
        // tie. For chord 60, 64, 67 and note 76, that is index 1 with shift +12. A note matching
        // none gets voice 0 and shift 0.
        int bestIndex = -1;
        for (int i = 0; i < static_cast<int> (chordNotes.size()); ++i)
        {
            const int candidate = chordNotes[static_cast<size_t> (i)];
            if (pitchClassOf (candidate) != pitchClassOf (n.midi))
                continue;
            if (bestIndex < 0 || std::abs (candidate - n.midi) < std::abs (chordNotes[static_cast<size_t> (bestIndex)] - n.midi))
                bestIndex = i;
        }

        n.voiceIndex = std::max (bestIndex, 0);
        // The difference between notes of the same pitch class is always a multiple of 12, so this
        // division is exact.
        n.octaveShift = bestIndex < 0 ? 0 : (n.midi - chordNotes[static_cast<size_t> (bestIndex)]) / 12 * 12;
    }
}
} // namespace

double patternTempo (float bpm)
{
    return std::max (static_cast<double> (bpm), kSlowestTempo);
}

std::optional<Chord> patternReferenceChord (const std::vector<Chord>& progression)
{
    for (const auto& chord : progression)
        if (chord.root.isNotEmpty())
            return chord;
    return std::nullopt;
}

TimeSigGrouping metronomeGrouping (const PatternRecordSettings& settings)
{
    return settings.grouping.isSet() ? settings.grouping : MeterGroupings::defaultFor (settings.tsNum, settings.tsDen);
}

int metronomeAccentMask (const PatternRecordSettings& settings)
{
    const auto grouping = metronomeGrouping (settings);
    int mask = 0, position = 0;
    // At most the first four groups count: groups of 2, 2 and 3 put bits at 0, 2 and 4, giving
    // mask 21. No groups at all give mask 1.
    for (int i = 0; i < std::min (grouping.count, 4); ++i)
    {
        if (position >= 0 && position <= kLastAccentBit)
            mask |= 1 << position;
        position += grouping.groups[i];
    }
    return mask == 0 ? 1 : mask;
}

CapturedPattern processPatternCapture (const std::vector<SorvaneAudioProcessor::CapturedMidiEvent>& events,
                                       const PatternRecordSettings& settings,
                                       double sampleRate,
                                       const Chord& referenceChord,
                                       bool openVoicing)
{
    CapturedPattern result;
    result.settings = settings;
    // An empty result still carries the settings.
    if (sampleRate <= 0.0 || events.empty())
        return result;

    const double beatsPerBar = quarterNotesPerBar (settings.tsNum, settings.tsDen);
    const double beatsPerSample = patternTempo (settings.bpm) / 60.0 / sampleRate;
    const double offset = settings.preCount ? -kPreCountBars * beatsPerBar : 0.0;

    auto raw = readEvents (events, beatsPerSample, offset);
    auto notes = dropEarlyNotes (std::move (raw.notes));
    if (notes.empty())
        return result;

    // Snapping uses the earliest of all surviving notes, including those the chord filter is about
    // to remove.
    snapToFirstNote (notes);

    // Only the reference chord's tones make a pattern.
    const auto chordNotes = chordNotesOf (referenceChord, openVoicing);
    std::vector<int> chordPitchClasses;
    for (const int note : chordNotes)
        chordPitchClasses.push_back (pitchClassOf (note));

    std::vector<PatternNote> kept;
    for (const auto& n : notes)
        if (std::find (chordPitchClasses.begin(), chordPitchClasses.end(), pitchClassOf (n.midi)) != chordPitchClasses.end())
            kept.push_back (n);

    // Notes dropped by dropEarlyNotes or by the window are not counted here.
    result.excludedNoteCount = static_cast<int> (notes.size() - kept.size());
    if (kept.empty())
        return result;

    // The bar window: one or two bars from the bar of the first chord tone.
    double earliest = kept.front().start;
    for (const auto& n : kept)
        earliest = std::min (earliest, n.start);

    Window window;
    window.bars = settings.bars >= 2 ? 2 : 1;
    // For an earliest tone at 5.2 in 4/4, firstBar is 1 and the window runs from beat 4 to 8, or
    // to 12 with two bars.
    const double firstBar = std::floor (earliest / beatsPerBar);
    window.start = firstBar * beatsPerBar;
    window.end = (firstBar + window.bars) * beatsPerBar;

    std::vector<PatternNote> inWindow;
    for (auto n : kept)
    {
        if (n.start >= window.end - kWindowEpsilon)
            continue;
        // A note crossing the window's end is cut there but keeps at least 1/12 of a beat.
        if (n.start + n.duration > window.end)
            n.duration = std::max (window.end - n.start, kShortestCutNote);
        n.start -= window.start;

        // Start 0.9 with duration 0.1 becomes start 1.0, and its length is raised to the 0.25
        // minimum.
        if (settings.softQuantize)
        {
            const double start = std::max (toSixteenth (n.start), 0.0);
            const double end = toSixteenth (n.start + n.duration);
            n.duration = std::max (end - start, kShortestQuantisedNote);
            n.start = start;
        }
        inWindow.push_back (n);
    }

    assignVoices (inWindow, chordNotes);

    result.notes = std::move (inWindow);
    result.ccs = ccsInWindow (raw.ccs, window, beatsPerBar, settings.softQuantize);
    result.totalBeats = window.bars * beatsPerBar;
    // confirm sets the strict flag later.
    result.strict = false;
    return result;
}

PatternPreview patternPreviewFor (const CapturedPattern& pattern, double sampleRate, int chordVelocity)
{
    using Event = SorvaneAudioProcessor::PreviewEvent;

    // A sample rate of zero or below counts as 1, so positions stay finite: 48000 Hz at 120 bpm
    // gives 24000 samples per beat.
    const double samplesPerBeat = std::max (sampleRate, 1.0) * 60.0 / patternTempo (pattern.settings.bpm);
    // With chordVelocity 80 the scale is 0.8, so a note struck at 100 plays at 80.
    const float velocityScale = static_cast<float> (clampVelocity (chordVelocity)) / 100.0f;
    const auto at = [samplesPerBeat] (double beat) { return static_cast<juce::int64> (std::llround (beat * samplesPerBeat)); };
    const auto byte = [] (int value) { return static_cast<juce::uint8> (juce::jlimit (0, 127, value)); };

    PatternPreview preview;
    auto& events = preview.events;
    for (const auto& n : pattern.notes)
    {
        const int velocity = clampVelocity (static_cast<int> (std::lround (static_cast<float> (n.velocity) * velocityScale)));
        events.push_back ({ at (n.start), 0x90, byte (n.midi), byte (velocity) });
        events.push_back ({ at (n.start + n.duration), 0x80, byte (n.midi), 0 });
    }

    for (const auto& cc : PlaybackEngine::applyPatternCcsToSlot (pattern, pattern.totalBeats))
        events.push_back ({ at (cc.beat), 0xb0, byte (cc.num), byte (cc.value) });

    const auto releasesFirst = [] (const Event& e) { return (e.status & 0xf0) == 0x80 ? 0 : 1; };
    // Stable, so note-ons and pedal events at the same sample keep their order, and note-offs move
    // ahead of them.
    std::stable_sort (events.begin(), events.end(), [&] (const Event& a, const Event& b)
    {
        if (a.sample != b.sample)
            return a.sample < b.sample;
        return releasesFirst (a) < releasesFirst (b);
    });

    // Even an empty pattern replays for at least one sample.
    preview.lengthSamples = std::max<juce::int64> (at (pattern.totalBeats), 1);
    return preview;
}

} // namespace sorvane
