/*
 * Checks the step that turns a recording of timestamped MIDI events, played against a chord, into
 * a beat-based pattern, and the helpers around that step. Take lets a case write its events in
 * beats counted from the first downbeat. It turns them into sample positions at kRate and the
 * settings' tempo, adding the count-in when there is one. The sorted list goes to
 * processPatternCapture, and expectNotes and expectCcs compare the result field by field. Further
 * tests cover captures that keep nothing, the choice of reference chord, the metronome accent
 * mask, and the preview built from a captured pattern.
 */
#include "engine/playback/PatternCapture.h"

#include "core/midi/MeterGroupings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sorvane
{
namespace
{

using Event = SorvaneAudioProcessor::CapturedMidiEvent;

constexpr double kRate = 48000.0; // at 120 BPM one beat is 24000 samples

// This is the reference chord for most cases; the test comment below takes it to sound as 60 64
// 67, so voice indices 0, 1 and 2 stand for C, E and G.
Chord cMajor() { return Chord ("C", "maj", {}, {}); }

/** A recording written beat by beat, counted from the first downbeat (the
    capture itself starts with the pre-count when there is one). */
class Take
{
public:
    // The settings are copied, so the tempo, time signature and count-in used for every later
    // event are fixed when the take is made.
    explicit Take (const PatternRecordSettings& s) : settings (s) {}

    // Writes a note-on with status 0x90; the default velocity of 100 is the one the expected rows
    // use.
    Take& on (double beat, int note, int velocity = 100) { return add (beat, 0x90, note, velocity); }
    Take& off (double beat, int note) { return add (beat, 0x80, note, 0); }
    // Writes a note-on with velocity 0, which MIDI treats as a note-off; one case uses it to check
    // that the capture does too.
    Take& onOff (double beat, int note) { return add (beat, 0x90, note, 0); }
    // Writes MIDI controller 64, the sustain pedal, with the given value.
    Take& pedal (double beat, int value) { return add (beat, 0xb0, 64, value); }
    // Chains a note-on and its note-off, so one call writes a whole note from beat from to beat
    // to.
    Take& play (double from, double to, int note, int velocity = 100) { return on (from, note, velocity).off (to, note); }

    /** The events in the order the capture saw them: by time, and as
        written where times are equal. */
    std::vector<Event> captured() const
    {
        auto sorted = events;
        // Calls append events in the order they are chained, not in time order (pedal (1.0) is
        // written after play (1.0, 1.5)), so they must be sorted before the capture sees them.
        std::stable_sort (sorted.begin(), sorted.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
        return sorted;
    }

private:
    // Shifts the beat past the count-in and scales it to samples. Without a count-in at 24000
    // samples per beat, beat 0.95 becomes 0.95 * 24000 = 22800.
    Take& add (double beat, int status, int data1, int data2)
    {
        // 60 / bpm is the number of seconds per quarter-note beat.
        const double samplesPerBeat = kRate * 60.0 / settings.bpm;
        // The count-in is two bars measured in quarter-note beats, so beats written below 0 fall
        // inside it; without a count-in, beat 0 is sample 0.
        const double preCount = settings.preCount ? 2.0 * quarterNotesPerBar (settings.tsNum, settings.tsDen) : 0.0;
        // Rounds to the nearest whole sample, because event positions are integer sample counts.
        events.push_back ({ static_cast<juce::int64> (std::llround ((beat + preCount) * samplesPerBeat)),
                            static_cast<juce::uint8> (status), static_cast<juce::uint8> (data1), static_cast<juce::uint8> (data2) });
        return *this;
    }

    PatternRecordSettings settings;
    std::vector<Event> events;
};

// Sets the count-in, bar count, soft-quantise flag and time signature, and leaves the tempo and
// every other field at the defaults of PatternRecordSettings.
PatternRecordSettings manual (bool preCount = false, int bars = 1, bool softQuantize = false, int num = 4, int den = 4)
{
    PatternRecordSettings s;
    s.preCount = preCount;
    s.bars = bars;
    s.softQuantize = softQuantize;
    s.tsNum = num;
    s.tsDen = den;
    return s;
}

// One expected note: start and duration in beats from the window start, MIDI note, velocity, chord
// voice index, and octave shift in semitones (12 for a note played an octave above its voiced
// tone).
struct NoteRow
{
    double start, duration;
    int midi, velocity, voiceIndex, octaveShift;
};

// ASSERT_EQ on the sizes stops before indexing past the shorter vector; times get a 1e-6 tolerance
// because they are rebuilt from integer sample positions.
void expectNotes (const std::vector<PatternNote>& actual, const std::vector<NoteRow>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Failures are labelled with the note's index, inside the case label that the caller set.
        SCOPED_TRACE ("note " + std::to_string (i));
        EXPECT_NEAR (actual[i].start, expected[i].start, 1e-6);
        EXPECT_NEAR (actual[i].duration, expected[i].duration, 1e-6);
        EXPECT_EQ (actual[i].midi, expected[i].midi);
        EXPECT_EQ (actual[i].velocity, expected[i].velocity);
        EXPECT_EQ (actual[i].voiceIndex, expected[i].voiceIndex);
        EXPECT_EQ (actual[i].octaveShift, expected[i].octaveShift);
    }
}

void expectCcs (const std::vector<PatternCcEvent>& actual, const std::vector<PatternCcEvent>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("controller event " + std::to_string (i));
        EXPECT_NEAR (actual[i].beat, expected[i].beat, 1e-6);
        EXPECT_EQ (actual[i].num, expected[i].num);
        EXPECT_EQ (actual[i].value, expected[i].value);
    }
}

// Each case records a take, captures it against C major, and checks the notes, controller events,
// length, excluded count and bar count.
TEST (PatternCapture, turnsPlayedChordTonesIntoAPattern)
{
    // The C major chord sounds as 60 64 67: voice 0 is C, 1 is E, 2 is G.
    struct Case
    {
        const char* label;
        PatternRecordSettings settings;
        // Writes the case's events into a Take built with the case's own settings.
        std::function<void (Take&)> play;
        std::vector<NoteRow> notes;
        std::vector<PatternCcEvent> ccs;
        // The expected pattern length in beats, bars times beats per bar: two bars of 3/4 give 6.
        double totalBeats;
        // The number of played notes that were left out because they are not tones of the
        // reference chord.
        int excluded;
    };

    // Worked numbers. With the count-in on, the note from -0.25 to 0.5 starts at 0 and keeps its
    // 0.5 end, while the notes at -6 and -1 are dropped. The earliest note at 0.3 lies nearest
    // 1/3, so every note moves by 1/30: 1.3 becomes 4/3. In the held-notes case, 60 at 3.5 is cut
    // at 4 to 0.5 beat. Soft quantise rounds the pedal at 2.1 to 2.0 and the one at 3.4 to 3.5.
    const Case cases[] = {
        { "after the count-in, a note on the first downbeat starts at 0", manual (true),
          [] (Take& t) { t.play (0.0, 1.0, 60); },
          { { 0.0, 1.0, 60, 100, 0, 0 } }, {}, 4.0, 0 },
        { "count-in notes: a quarter beat early moves to 0 and keeps its end, a beat early is dropped", manual (true),
          [] (Take& t) { t.play (-6.0, -5.0, 67).play (-1.0, 2.0, 67).play (-0.25, 0.5, 64).play (1.0, 1.5, 60); },
          { { 0.0, 0.5, 64, 100, 1, 0 }, { 1.0, 0.5, 60, 100, 0, 0 } }, {}, 4.0, 0 },
        { "the earliest note at 0.3 moves every note by 1/30 to a third", manual(),
          [] (Take& t) { t.play (0.3, 0.8, 60).play (1.3, 2.0, 64); },
          { { 1.0 / 3.0, 0.5, 60, 100, 0, 0 }, { 4.0 / 3.0, 0.7, 64, 100, 1, 0 } }, {}, 4.0, 0 },
        { "0.125 lies as near the beat as the sixteenth: the beat wins", manual(),
          [] (Take& t) { t.play (0.125, 1.0, 60).play (2.125, 3.0, 64); },
          { { 0.0, 0.875, 60, 100, 0, 0 }, { 2.0, 0.875, 64, 100, 1, 0 } }, {}, 4.0, 0 },
        { "the snap follows the earliest note even when it is no chord tone", manual(),
          [] (Take& t) { t.play (0.3, 0.5, 65).play (1.0, 1.5, 60); },
          { { 1.0 + 1.0 / 30.0, 0.5, 60, 100, 0, 0 } }, {}, 4.0, 1 },
        { "E F G over C: F is left out and counted; notes keep their octave distance", manual(),
          [] (Take& t) { t.play (0.0, 0.5, 76).play (1.0, 1.5, 65).play (2.0, 2.5, 67).play (3.0, 3.5, 48); },
          { { 0.0, 0.5, 76, 100, 1, 12 }, { 2.0, 0.5, 67, 100, 2, 0 }, { 3.0, 0.5, 48, 100, 0, -12 } }, {}, 4.0, 1 },
        { "a window starting in bar 2: pedal events before it leave their last value at beat 0", manual(),
          [] (Take& t)
          {
              // Bar 1 holds only the excluded F and pedal changes; the last pedal value there, 100
              // at beat 3.5, is the one expected at beat 0.
              t.play (1.0, 1.5, 65).pedal (1.0, 127).pedal (2.0, 0).pedal (3.5, 100);
              // Bar 2 starts at beat 4, so notes at 4.5 and 6.0 come out at 0.5 and 2.0, and the
              // pedal release at 6.0 comes out at 2.0.
              t.play (4.5, 5.0, 64).play (6.0, 7.0, 67).pedal (6.0, 0);
              t.play (9.0, 10.0, 60).pedal (9.0, 127); // bar 3 lies outside
          },
          { { 0.5, 0.5, 64, 100, 1, 0 }, { 2.0, 1.0, 67, 100, 2, 0 } },
          { { 0.0, 64, 100 }, { 2.0, 64, 0 } }, 4.0, 1 },
        { "two bars of 3/4 are six beats", manual (false, 2, false, 3, 4),
          [] (Take& t) { t.play (0.0, 1.0, 60).play (4.0, 5.0, 64).play (6.0, 7.0, 67); },
          { { 0.0, 1.0, 60, 100, 0, 0 }, { 4.0, 1.0, 64, 100, 1, 0 } }, {}, 6.0, 0 },
        { "notes held at Stop last a beat, lowest first, cut at the window end", manual(),
          [] (Take& t) { t.on (0.0, 64).on (3.5, 60).play (1.0, 2.0, 67); },
          { { 1.0, 1.0, 67, 100, 2, 0 }, { 3.5, 0.5, 60, 100, 0, 0 }, { 0.0, 1.0, 64, 100, 1, 0 } }, {}, 4.0, 0 },
        { "a pedal still down at the end is released just before it", manual(),
          [] (Take& t) { t.play (0.0, 1.0, 60).pedal (0.5, 127); },
          { { 0.0, 1.0, 60, 100, 0, 0 } }, { { 0.5, 64, 127 }, { 3.999, 64, 0 } }, 4.0, 0 },
        { "soft quantise: 0.95 to 1.05 becomes 1.0 for a sixteenth", manual (false, 1, true),
          [] (Take& t) { t.play (0.0, 0.1, 64).play (0.95, 1.05, 60).pedal (2.1, 127).pedal (3.4, 0); },
          { { 0.0, 0.25, 64, 100, 1, 0 }, { 1.0, 0.25, 60, 100, 0, 0 } }, { { 2.0, 64, 127 }, { 3.5, 64, 0 } }, 4.0, 0 },
        { "a second strike of a held key replaces the first; a velocity-0 note-on ends a note", manual(),
          [] (Take& t) { t.on (0.0, 60).on (1.0, 60, 80).onOff (2.0, 60).off (2.5, 67); },
          { { 1.0, 1.0, 60, 80, 0, 0 } }, {}, 4.0, 0 },
        { "bytes out of range are held to MIDI's range", manual(),
          [] (Take& t) { t.play (0.0, 1.0, 60, 200).pedal (1.0, 200).pedal (2.0, 0); },
          { { 0.0, 1.0, 60, 127, 0, 0 } }, { { 1.0, 64, 127 }, { 2.0, 64, 0 } }, 4.0, 0 },
    };

    // Each take uses the case's settings, so the count-in offset Take adds is the same one
    // processPatternCapture takes off.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Take take (c.settings);
        c.play (take);
        // Every case captures against C major, so the chord tones are C, E and G in any octave.
        const auto pattern = processPatternCapture (take.captured(), c.settings, kRate, cMajor(), false);

        expectNotes (pattern.notes, c.notes);
        expectCcs (pattern.ccs, c.ccs);
        EXPECT_DOUBLE_EQ (pattern.totalBeats, c.totalBeats);
        EXPECT_EQ (pattern.excludedNoteCount, c.excluded);
        EXPECT_FALSE (pattern.strict);
        EXPECT_EQ (pattern.settings.bars, c.settings.bars);
        // Controller events from before the window are moved to beat 0, never to a negative beat.
        for (const auto& cc : pattern.ccs)
            EXPECT_GE (cc.beat, 0.0);
    }
}

// Every case must give an empty pattern that isPresent() rejects, while excludedNoteCount still
// counts the notes that were left out.
TEST (PatternCapture, givesNoNotesWhenThereIsNothingToKeep)
{
    struct Case
    {
        const char* label;
        std::vector<Event> events;
        double sampleRate;
        Chord reference;
        int excluded;
    };

    const auto settings = manual();
    // Records through a Take with the shared settings, so the sample positions match the settings
    // passed to processPatternCapture.
    const auto withNotes = [&settings] (std::function<void (Take&)> play)
    {
        Take take (settings);
        play (take);
        return take.captured();
    };

    // A zero sample rate gives nothing even when a chord tone is played; with a default Chord as
    // reference, both played notes count as excluded.
    const Case cases[] = {
        { "nothing played", {}, kRate, cMajor(), 0 },
        { "the sample rate is not known", withNotes ([] (Take& t) { t.play (0.0, 1.0, 60); }), 0.0, cMajor(), 0 },
        { "no chord tone played", withNotes ([] (Take& t) { t.play (0.0, 1.0, 61).pedal (0.0, 127); }), kRate, cMajor(), 1 },
        { "no reference chord: every note is left out", withNotes ([] (Take& t) { t.play (0.0, 1.0, 60).play (1.0, 2.0, 64); }),
          kRate, Chord(), 2 },
        { "only the pedal and stray note-offs", withNotes ([] (Take& t) { t.pedal (0.0, 127).off (1.0, 60); }), kRate, cMajor(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto pattern = processPatternCapture (c.events, settings, c.sampleRate, c.reference, false);
        EXPECT_TRUE (pattern.notes.empty());
        EXPECT_TRUE (pattern.ccs.empty());
        EXPECT_EQ (pattern.totalBeats, 0.0);
        EXPECT_FALSE (pattern.isPresent());
        EXPECT_EQ (pattern.excludedNoteCount, c.excluded);
    }

    // Everything played during the count-in is dropped.
    const auto counted = manual (true);
    Take early (counted);
    // Beats -7 and -2 fall inside the two count-in bars, so both notes are dropped.
    early.play (-7.0, -6.0, 60).play (-2.0, -1.0, 64);
    EXPECT_TRUE (processPatternCapture (early.captured(), counted, kRate, cMajor(), false).notes.empty());
}

// Rests are default Chords; the first chord with a root wins even when a later one exists, and an
// empty or all-rest list gives no value.
TEST (PatternCapture, theReferenceChordIsTheFirstWithARoot)
{
    Chord rest;
    const auto g7 = Chord ("G", "7", {}, {});
    EXPECT_FALSE (patternReferenceChord ({}).has_value());
    EXPECT_FALSE (patternReferenceChord ({ rest, rest }).has_value());
    const auto found = patternReferenceChord ({ rest, g7, cMajor() });
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->id, g7.id);
}

// Bit n of the mask is set when a group starts on beat n of the bar, with bit 0 the downbeat: 7/8
// as 3+2+2 starts groups at 0, 3 and 5, giving 0b101001.
TEST (PatternCapture, metronomeAccentsEveryGroupStart)
{
    // Starts from unset(), fills groups in order and sets count to the number of lengths given.
    const auto grouped = [] (std::initializer_list<int> lengths)
    {
        auto g = TimeSigGrouping::unset();
        for (const int length : lengths)
            g.groups[g.count++] = length;
        return g;
    };

    struct Case
    {
        const char* label;
        int num, den;
        TimeSigGrouping grouping;
        int mask;
    };
    // In the 48/8 case, groups of 16 start at 0, 16 and 32; bit 32 lies past bit 30, so only bits
    // 0 and 16 remain.
    const Case cases[] = {
        { "4/4: the downbeat", 4, 4, TimeSigGrouping::unset(), 0b1 },
        { "7/8 by default 2+2+3", 7, 8, TimeSigGrouping::unset(), 0b10101 },
        { "7/8 chosen as 3+2+2", 7, 8, grouped ({ 3, 2, 2 }), 0b101001 },
        { "5/4 by default 3+2", 5, 4, TimeSigGrouping::unset(), 0b1001 },
        { "12/8 in four groups of three", 12, 8, TimeSigGrouping::unset(), 0b1001001001 },
        { "group starts past bit 30 are dropped", 48, 8, grouped ({ 16, 16, 16 }), (1 << 16) | 1 },
        { "an odd meter without a table entry: one group", 11, 8, TimeSigGrouping::unset(), 0b1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PatternRecordSettings s;
        s.tsNum = c.num;
        s.tsDen = c.den;
        s.grouping = c.grouping;
        EXPECT_EQ (metronomeAccentMask (s), c.mask);
    }
}

// At 120 BPM and 48000 samples per second a beat is 24000 samples, so beat 0.5 is sample 12000 and
// beat 1.5 is sample 36000. The notes are given out of time order, and the preview returns them
// sorted by sample.
TEST (PatternCapture, previewReplaysThePatternOnceAtItsOwnTempo)
{
    CapturedPattern p;
    p.settings.bpm = 120.0f;
    p.totalBeats = 4.0;
    // Velocity 100 at chord velocity 50 gives 50; the same note struck again
    // where it ends is released first.
    p.notes = { { 2.0, 1.0, 67, 100, 2, 0 }, { 0.0, 1.0, 60, 100, 0, 0 }, { 1.0, 0.5, 60, 120, 0, 0 } };
    // The pedal goes down at beat 0.5 and is never released in the pattern.
    p.ccs = { { 0.5, 64, 127 } };

    const auto preview = patternPreviewFor (p, kRate, 50);
    EXPECT_EQ (preview.lengthSamples, 96000); // one 4/4 bar at 120 BPM

    struct Row
    {
        juce::int64 sample;
        int status, data1, data2;
    };
    // Note velocities fit note * chord velocity / 100: 120 at 50 gives 60. The closing pedal
    // release falls 2 samples before the 96000-sample end.
    const Row expected[] = {
        { 0, 0x90, 60, 50 },
        { 12000, 0xb0, 64, 127 },
        { 24000, 0x80, 60, 0 },
        { 24000, 0x90, 60, 60 },
        { 36000, 0x80, 60, 0 },
        { 48000, 0x90, 67, 50 },
        { 72000, 0x80, 67, 0 },
        { 95998, 0xb0, 64, 0 }, // the pedal left down is released before the end
    };
    ASSERT_EQ (preview.events.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (preview.events[i].sample, expected[i].sample);
        EXPECT_EQ (preview.events[i].status, expected[i].status);
        EXPECT_EQ (preview.events[i].data1, expected[i].data1);
        EXPECT_EQ (preview.events[i].data2, expected[i].data2);
    }
}

// The cases fit note velocity * chord velocity / 100, held to 1..127: 5 * 50 / 100 = 2.5 rounds to
// 3, 1 * 40 / 100 = 0.4 is raised to 1, and 100 * 127 / 100 gives 127.
TEST (PatternCapture, previewVelocitiesAndSpanStayInRange)
{
    struct Case
    {
        const char* label;
        int noteVelocity, chordVelocity, expected;
    };
    const Case cases[] = {
        { "full chord velocity raises the note", 100, 127, 127 },
        { "a chord velocity of 0 counts as 1", 100, 0, 1 },
        { "a result below 1 becomes 1", 1, 40, 1 },
        { "rounded half away from zero", 5, 50, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CapturedPattern p;
        p.totalBeats = 4.0;
        p.notes = { { 0.0, 1.0, 60, c.noteVelocity, 0, 0 } };
        EXPECT_EQ (patternPreviewFor (p, kRate, c.chordVelocity).events.front().data2, c.expected);
    }

    // Slow tempos count as 20 BPM; an unknown sample rate as 1 sample per second.
    CapturedPattern slow;
    slow.settings.bpm = 5.0f;
    slow.totalBeats = 1.0;
    // 5 BPM is raised to 20, so one beat lasts 3 seconds: 3 * 48000 = 144000 samples.
    EXPECT_EQ (patternPreviewFor (slow, kRate, 100).lengthSamples, 144000);
    // At one sample per second, the same 3-second beat is 3 samples long.
    EXPECT_EQ (patternPreviewFor (slow, 0.0, 100).lengthSamples, 3);
    // A default pattern with no length still gets a length of one sample.
    EXPECT_EQ (patternPreviewFor (CapturedPattern(), kRate, 100).lengthSamples, 1);
}

} // namespace
} // namespace sorvane
