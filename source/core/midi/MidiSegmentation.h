#pragma once

// Turns timed notes (from a MIDI file or captured host MIDI) into a labelled
// chord progression, either one chord per fixed time slice or with chord
// lengths chosen bar by bar from the music itself.

#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"

#include <vector>

namespace sorvane
{

class MidiSegmentation
{
public:
    /** The most chords a run makes. */
    static constexpr int kMaxChords = 60;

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
        bool autoTrim = true;        // start at the first note and drop leading silence
    };

    /** The last import, kept so that it can be analysed again with other settings. */
    struct RetainedImport
    {
        std::vector<DetectedNote> notes;
        Params params;
        juce::String fileName;
        juce::Uuid anchorChordId; // id of the first chord the import produced
    };

    /** The chords of the notes: at most 60, in time order, each with a fresh id.
        An empty result means nothing was detected. Stateless; message thread. */
    static std::vector<Chord> segmentNotes (const std::vector<DetectedNote>& notes, const Params& params);

    /** Where the first slice of a run on notes starting at `firstNoteTick`
        begins: that tick (the bar line before it when not trimming) plus the
        offset. */
    static double originTick (double firstNoteTick, const Params& params);

    /** How many fixed-mode slices lie between the origin of notes starting
        at `firstNoteTick` and the last slice the latest note-off,
        `lastNoteOffTick`, sounds in for more than a thirty-second: the count
        an import dialog announces before the run. Not limited to 60; 0 when
        nothing sounds after the origin, and without a resolution or in
        automatic mode. */
    static double fixedSliceCount (double firstNoteTick, double lastNoteOffTick, const Params& params);
};

} // namespace sorvane
