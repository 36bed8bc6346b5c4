#pragma once

#include "core/midi/ImportComputations.h"
#include "ui/controls/BpmChip.h"
#include "ui/controls/PaintedControlStop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sorvane
{

/** The body of the Harmonize Melody dialog (412 x 256, taller by the drums
    row when the file has drum notes): key, tempo, the
    harmonic rhythm (one placeholder chord per window of that length), the
    offset, and a status line announcing how many placeholders the run makes
    or why it cannot. The constructor reads the file. Message thread only. */
class HarmonizeMelodyContent : public juce::Component
{
public:
    static constexpr int kWidth = 412;
    static constexpr int kHeight = 256;
    static constexpr int kDrumsRowHeight = 58;

    /** One note of the file, in ticks. */
    struct NoteInterval
    {
        int note = 0;
        double start = 0.0;
        double end = 0.0;
    };

    /** Proposes the key of the file's own notes (drums aside); `key` is
        taken when none can be found. `documentMeter` is the meter taken when
        the file states none. */
    HarmonizeMelodyContent (const juce::File& file, const KeyInfo& key, TimeSignature documentMeter = {});
    ~HarmonizeMelodyContent() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Called by updateChordCount with the new count (-1: no resolution or end). */
    std::function<void (int)> onChordCountChanged;

    KeyInfo key;                        // spells the melody, becomes the key override
    KeyInfo initialKey;                 // "Reset to auto-detect" returns to it
    float harmonicRhythmBeats = 4.0f;   // one of 4, 3, 2, 1.5, 1, 0.5: at first proposedHarmonicRhythm
    int hoveredNoteCell = -1;
    bool keyChipHovered = false;
    bool polyphonic = false;            // notes of the file sound together
    BpmChip bpmChip;
    ChipField offsetEditor;             // in quarter-note beats; its ring is painted over it
    // The Tab stops over the painted controls, in reading order with the fields.
    PaintedControlStop keyStop { "Key" }, rhythmStop { "Harmonic Rhythm" }, drumsStop { "Include drums" };
    std::vector<NoteInterval> notes;    // those in use: drum notes only when included
    int ticksPerQuarter = 0;
    double endTick = 0.0;
    int chordCount = 0;                 // the last updateChordCount()
    TimeSignature meter;                // the file's, else the document's
    double barOriginTick = 0.0;         // a bar line of the melody's bars (melodyBarOriginTick)
    bool includeDrums = false;          // "Include drums": channel 10 joins the melody

    /** The harmonic rhythm the dialog opens with in `meter`: a bar, or the
        longest value that fills a bar evenly (at least a dotted quarter);
        else a whole note. Windows then keep to the bar lines. */
    static float rhythmForMeter (TimeSignature meter);

    /** How many notes are on the drum channel; the drums row shows when any are. */
    int drumNoteCount() const noexcept { return drumNotes; }

    /** Recomputes chordCount from the first note plus the offset to the end
        of the file, as the run lays out its windows; reports and repaints. */
    void updateChordCount();

    /** True when, after sorting by start, a note starts more than
        ticksPerQuarter / 8 before the latest end so far. */
    static bool computeIsPolyphonic (const std::vector<NoteInterval>& notes, int ticksPerQuarter);

    /** (58, 0, text width + 32, 36). */
    juce::Rectangle<int> keyChipBounds() const;

    /** The status line as shown (empty for none) and whether it warns. */
    juce::String statusText() const;
    bool statusIsWarning() const;

    /** The settings a run takes, read from the controls now. */
    HarmonizeRunSettings captureRunSettings() const;

    void showKeyPicker();

private:
    void placeStops();
    void toggleDrums();
    double exactChordCount() const;
    void useNotes();

    juce::File file;
    std::vector<ImportedNote> allNotes;
    int drumNotes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonizeMelodyContent)
};

} // namespace sorvane
