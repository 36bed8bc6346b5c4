#pragma once

#include <vector>

namespace sorvane
{

/** The beat grouping of one bar: the first `count` entries of `groups` are
    group lengths in beats of the meter's denominator (2+2+3 for a 7/8 bar).
    A count below 1 means no grouping was chosen and the meter's default
    grouping applies. */
struct TimeSigGrouping
{
    int groups[4] { 4, 0, 0, 0 };
    int count = 1;

    /** All lengths 0, count 0: the meter's default grouping applies. */
    static TimeSigGrouping unset() noexcept { return TimeSigGrouping { { 0, 0, 0, 0 }, 0 }; }

    bool isSet() const noexcept { return count >= 1; }
};

/** One recorded note of a rhythmic pattern. */
struct PatternNote
{
    double start = 0.0;    // beats from the pattern's first downbeat
    double duration = 0.0; // beats
    int midi = 0;          // the note as played
    int velocity = 0;
    int voiceIndex = 0;    // chord tone it was played on, in the reference chord's ascending notes
    int octaveShift = 0;   // whole octaves (in semitones) between the played note and that chord tone
};

/** One recorded controller event of a pattern (recording keeps only the sustain pedal). */
struct PatternCcEvent
{
    double beat = 0.0;
    int num = 0;
    int value = 0;
};

/** What the user chose when recording a pattern. */
struct PatternRecordSettings
{
    float bpm = 120.0f;
    int tsNum = 4;
    int tsDen = 4;
    bool metronome = true;
    bool preCount = true;
    bool recordFromDaw = false;
    int bars = 1; // 1 or 2
    TimeSigGrouping grouping = TimeSigGrouping::unset();
    bool softQuantize = false;
};

/** A rhythmic pattern recorded from the user's playing, re-voiced onto every
    chord during playback and export. */
struct CapturedPattern
{
    std::vector<PatternNote> notes; // in the order they were completed, not sorted
    std::vector<PatternCcEvent> ccs;
    double totalBeats = 0.0;
    PatternRecordSettings settings;
    bool strict = false;
    int excludedNoteCount = 0;

    /** A pattern counts only with at least one note and a positive length. */
    bool isPresent() const noexcept { return ! notes.empty() && totalBeats > 0.0; }
};

/** A melody note event; melody notes sound on MIDI channel 2. */
struct SavedMelodyEvent
{
    double beat = 0.0; // quarter-note beats
    bool on = false;   // note-on, else note-off
    int note = 0;
    int velocity = 0;
};

} // namespace sorvane
