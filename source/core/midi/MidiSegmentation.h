#pragma once

// Turns timed notes (from a MIDI file or captured host MIDI) into a labelled
// chord progression, either one chord per fixed time slice or with chord
// lengths chosen bar by bar from the music itself.

#include "core/document/PatternRecords.h"
#include "core/midi/MeterGroupings.h"
#include "core/theory/MusicTheory.h"

#include <vector>

namespace sorvane
{

class MidiSegmentation
{
public:
    /** The most chords a run makes: as many as the editor handles. */
    static constexpr int kMaxChords = 3000;

    /** The eighths an automatic run reads of a file whatever it holds, and
        how many more each note buys: a few notes held for thousands of bars
        describe far more than they hold, and are read only so far. */
    static constexpr int kEighthsWithoutNotes = kMaxChords;
    static constexpr int kEighthsPerNote = 32;

    /** One input note. Notes still open at the end of the source end there. */
    struct DetectedNote
    {
        int note = 0;           // MIDI note number 0..127
        double startTick = 0.0; // note-on, in ticks of the source
        double endTick = 0.0;   // note-off, in ticks of the source
    };

    /** The settings of one run. */
    struct Params
    {
        KeyInfo key;                 // roots are named, fallback chords chosen and chords labelled in it
        int ticksPerQuarter = 960;   // below 1 nothing is detected
        double endTick = 0.0;        // end of the material (the source's last event)
        float chordBeats = 0.0f;     // fixed chord length in beats; 0 selects automatic mode
        int minNoteEighths = 1;      // automatic mode: shortest chord in eighths
        float offsetBeats = 0.0f;    // start offset added to the origin
        int tsNum = 4;
        int tsDen = 4;
        TimeSigGrouping grouping = TimeSigGrouping::unset(); // count 0: the meter's default grouping
        bool ignoreExtensions = false;
        int precision = 1;           // automatic mode: 0 Broad, 1 Balanced, 2 Detailed
        bool autoTrim = true;        // drop the whole bars of silence before the music
        double barOriginTick = 0.0;  // a bar line of the source's own bars (its first full bar)
    };

    /** The last import, kept so that it can be analysed again with other settings. */
    struct RetainedImport
    {
        std::vector<DetectedNote> notes;      // of the harmony, drums aside
        std::vector<DetectedNote> drumNotes;  // the file's channel 10, offered again
        bool drumsIncluded = false;
        std::vector<MeterChange> meterChanges;
        Params params;
        juce::String fileName;
        juce::Uuid anchorChordId; // id of the first chord the import produced
    };

    /** A run's chords and how much of the music they cover, in bars counted
        from the first bar kept. */
    struct Outcome
    {
        std::vector<Chord> chords;
        int barsKept = 0;     // whole bars the chords cover
        int barsInMusic = 0;  // bars up to the last one in which a note sounds
        bool cut() const noexcept { return barsKept < barsInMusic; }
    };

    /** The chords of the notes: at most kMaxChords, in time order, each with a
        fresh id. An empty result means nothing was detected. Stateless;
        message thread. */
    static std::vector<Chord> segmentNotes (const std::vector<DetectedNote>& notes, const Params& params);

    /** The same with the extent kept. Automatic mode stops at the last whole
        bar that fits within kMaxChords, within 24,000 eighths (3,000 bars of
        4/4), and within what the notes pay for (3,000 eighths, and 32 more
        for each note: a few notes held for thousands of bars are not read to
        their end), and says so in the outcome. */
    static Outcome segment (const std::vector<DetectedNote>& notes, const Params& params);

    /** Where the first slice of a run on notes starting at `firstNoteTick`
        begins: a bar line of the grid through `barOriginTick` (the one at or
        before the first note when trimming, else the one at or before the
        source's start), plus the offset. Chords so keep the beats on which
        they sound in the source's bars. */
    static double originTick (double firstNoteTick, const Params& params);

    /** Whether a run on notes starting at `firstNoteTick` leaves out silence
        before them: trimming is on and at least one whole bar of the
        source's own bars lies between the source's start and the bar the
        first note sounds in. */
    static bool trimsSilence (double firstNoteTick, const Params& params);

    /** How many fixed-mode slices lie between the origin of notes starting
        at `firstNoteTick` and the last slice the latest note-off,
        `lastNoteOffTick`, sounds in for more than a thirty-second: the count
        an import dialog announces before the run. Not limited to 60; 0 when
        nothing sounds after the origin, and without a resolution or in
        automatic mode. */
    static double fixedSliceCount (double firstNoteTick, double lastNoteOffTick, const Params& params);
};

} // namespace sorvane
