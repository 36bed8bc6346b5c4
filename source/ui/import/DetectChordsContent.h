#pragma once

#include "core/midi/ImportComputations.h"
#include "ui/controls/BpmChip.h"
#include "ui/controls/PaintedControlStop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sorvane
{

/** The body of the Detect Chords and Re-analyze MIDI dialogs (412 x 474,
    taller by the drums row when the file has drum notes):
    key, tempo, detection mode, meter and grouping, the note value that drives
    the segmentation, precision, offset and "Ignore extensions", with a status
    line announcing how many chords a fixed segmentation makes.

    The opener fills the public members (key, meter, what the file holds),
    calls initSharedControls, shows it in a SorvaneDialogOverlay and sets
    onChordCountChanged to enable the action button. Message thread only. */
class DetectChordsContent : public juce::Component
{
public:
    static constexpr int kWidth = 412;
    static constexpr int kHeight = 474;
    static constexpr int kDrumsRowHeight = 58;

    DetectChordsContent();
    ~DetectChordsContent() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Called with every new chord count: -2 in Auto mode, -1 without a
        resolution or an end, else the number of fixed-length chords. */
    std::function<void (int)> onChordCountChanged;

    KeyInfo key;
    KeyInfo initialKey;                 // "Reset to auto-detect" returns to it
    bool autoMode = true;
    float harmonicRhythmBeats = 4.0f;   // Fixed mode: the length of every chord
    float minNoteBeats = 0.5f;          // Auto mode: the shortest chord
    int hoveredNoteCell = -1;
    int hoveredPrecision = -1;
    int hoveredMode = -1;               // 0 Auto, 1 Fixed
    bool keyChipHovered = false;
    bool setBackHovered = false;
    bool ignoreExtensions = false;
    bool autoTrim = true;               // shown only: the document's setting
    int precision = 1;                  // 0 Broad, 1 Balanced, 2 Detailed
    int tsNum = 4, tsDen = 4;
    bool meterChipHovered = false;
    TimeSigGrouping grouping = TimeSigGrouping::unset();
    bool groupingChipHovered = false;
    BpmChip bpmChip;
    ChipField offsetEditor;             // in quarter-note beats; its ring is painted over it
    // The Tab stops over the painted controls, in reading order with the fields.
    PaintedControlStop keyStop { "Key" }, modeStop { "Detection Mode" }, meterStop { "Meter" },
        groupingStop { "Beat Grouping" }, noteStop { "Note Value" }, precisionStop { "Precision" },
        setBackStop { "Set back to 0" }, extensionsStop { "Ignore extensions" }, drumsStop { "Include drums" };
    int ticksPerQuarter = 0;
    double endTick = 0.0;
    double firstNoteOn = -1.0;
    double lastNoteOff = -1.0;
    int chordCount = 0;                 // the last computeChordCount()
    bool monophonic = false;            // no two notes sound together
    double barOriginTick = 0.0;         // a bar line of the file's own bars
    bool includeDrums = false;          // "Include drums": channel 10 counts as pitches
    std::vector<MeterChange> meterChanges; // the file's, after its first full bar
    float proposedOffsetBeats = 0.0f;   // where the music's bars start, when the file's are not theirs

    /** Sets the offset the music's bars propose (0 for none) and shows it in
        the field; the dialog says so while the field holds it. */
    void proposeOffset (float beats);
    /** "The music's bars start 1 beat later; offset set to 1 beat" while the
        field holds the proposed offset; empty otherwise. */
    juce::String offsetProposalText() const;
    /** Where "Set back to 0" shows beside the offset field while the proposal stands. */
    juce::Rectangle<int> setBackBounds() const;

    /** What the strip's one meter cannot show of the file's meter changes,
        as the meter row says it; empty without a change. */
    juce::String meterChangeText() const;

    /** Takes the notes the dialog works on (all of them, drums included)
        and derives what it shows from those in use: the first note-on, the
        last note-off and whether any two sound together. */
    void setNotes (std::vector<ImportedNote> notes);
    /** The notes a run takes with the settings as they stand (harmonyNotes). */
    std::vector<ImportedNote> notesInUse() const;
    /** How many notes are on the drum channel; the drums row shows when any are. */
    int drumNoteCount() const noexcept { return drumNotes; }
    /** The warning of a run the chord limit would cut short, with what it
        leaves out; empty when the whole piece fits. Automatic mode only. */
    juce::String cutWarning() const;

    /** -2 in Auto mode; -1 without resolution or end; else how many chords of
        harmonicRhythmBeats the run makes from its origin (the first note, or
        its bar line when not trimming, plus the offset) to the last slice
        the last note-off sounds in. Beyond int it saturates. */
    int computeChordCount() const;

    /** Recomputes chordCount, reports it through onChordCountChanged and
        repaints: after a mode change, a note value and a committed offset. */
    void updateChordCount();

    /** Fills and wires the BPM and Offset fields, adds them and sizes the
        content. */
    void initSharedControls (float bpm, float offsetBeats);

    /** (78, 0, text width + 32, 36). */
    juce::Rectangle<int> keyChipBounds() const;

    /** The line under the offset: that silence before the music is left
        out, only when a run leaves some out; that trimming is off, when it
        is; otherwise empty. */
    juce::String trimText() const;

    /** The status line as shown (empty for none) and whether it warns. */
    juce::String statusText() const;
    bool statusIsWarning() const;

    /** The settings a run takes, read from the controls now. */
    DetectRunSettings captureRunSettings (const juce::File& file) const;

    /** True when two of the intervals (start, end) sound together for more
        than an eighth of a quarter note (ticksPerQuarter / 8; no tolerance
        without a positive resolution). Fewer than two: false. */
    static bool anyOverlap (const std::vector<std::pair<double, double>>& intervals, int ticksPerQuarter);

    /** Whether the meter num/den offers a choice of beat grouping. */
    static bool hasGroupingChip (int num, int den);

private:
    void setUpStops();
    /** Places the stops over their controls; those not offered now are no stops. */
    void placeStops();
    void setAutoMode (bool automatic);
    void showKeyPicker();
    void showTimeSigPicker();
    void showGroupingPicker();
    double exactChordCount() const;
    float offsetBeats() const;
    void toggleDrums();

    std::vector<ImportedNote> allNotes;
    int drumNotes = 0;
    // The last preview of a long automatic run: its settings and its warning.
    mutable std::optional<MidiSegmentation::Params> previewParams;
    mutable juce::String previewWarning;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectChordsContent)
};

} // namespace sorvane
