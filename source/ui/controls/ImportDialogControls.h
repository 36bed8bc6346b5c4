#pragma once

// The controls the Detect Chords and Harmonize Melody dialogs share: the key
// chip and its picker, the row of six note-value cells with their symbols,
// the tempo and offset fields and how their text is read, and the chord-count
// line. Each dialog places them; the look and the rules live here once.
// Message thread only.

#include "core/midi/ImportComputations.h"
#include "core/theory/MusicTheory.h"
#include "ui/controls/BpmChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace sorvane::importDialog
{

/** Chord counts the dialogs report: the detection decides, or no data. */
constexpr int kAutomaticCount = -2;
constexpr int kNoCount = -1;

/** The note values of the cells, left to right, in beats. */
constexpr std::array<float, 6> kNoteValues { 4.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.5f };
constexpr int kCellHeight = 36;
constexpr int kCellGap = 6;

/** The note value of the cell `step` cells right of the one holding `value`
    (left for a negative step), kept within the row; a value of no cell
    moves from the first. */
float steppedNoteValue (float value, int step) noexcept;

/** Width of one cell in a row `rowWidth` wide (whole pixels). */
int noteCellWidth (int rowWidth) noexcept;
/** The cell under x, or -1 in a gap or outside the row. */
int noteCellAt (int x, int rowWidth) noexcept;
/** Paints the six cells at `top`: the one whose value equals `selected` in
    accent green, the hovered one lighter. The 4-beat symbol is anchored
    `wholeAnchorOffset` below the top, the others `anchorOffset`. */
void paintNoteCells (juce::Graphics& g, int top, int rowWidth, float selected, int hovered,
                     int wholeAnchorOffset, int anchorOffset);

/** The key chip at x: 36 high, as wide as its text plus 32 (at least 80). */
juce::Rectangle<int> keyChipBounds (const KeyInfo& key, int x);
void paintKeyChip (juce::Graphics& g, juce::Rectangle<int> chip, const KeyInfo& key, bool hovered);
/** A row label: sans 15 Medium, secondary text, centred left. */
void paintRowLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);
/** The box behind the offset field, with its outline. */
void paintFieldBox (juce::Graphics& g, juce::Rectangle<int> box);

/** Paints a 16 x 16 check box with its top-left corner at the point. */
using CheckBoxPainter = std::function<void (juce::Graphics&, juce::Point<float>, bool)>;

/** The drums row of a file with drum notes: at `noteY` the line saying
    what happens to the `drumNotes` notes on channel 10, and at `bandY` the
    "Include drums" check box, drawn as the dialog draws its others. */
void paintDrumsRow (juce::Graphics& g, int noteY, int noteHeight, int bandY, int bandHeight, int rowWidth, int drumNotes,
                    bool included, const CheckBoxPainter& drawCheckBox);

/** The offset field's width; the field is a row high. */
constexpr int kOffsetFieldWidth = 60;
/** The offset row around the field at (fieldX, top), in a row `rowWidth`
    wide: the label "Offset" left of the field, its box, and the unit
    "quarter note beats" after it. */
void paintOffsetRow (juce::Graphics& g, int fieldX, int top, int rowWidth);

/** Opens the key picker in detect mode for `key` under `chip` (in
    `content`'s coordinates) once the mouse is released. A choice sets `key`,
    "Reset to auto-detect" sets it back to `initialKey`, and `content`
    repaints, after `afterChange` (which may be empty); nothing happens once
    `content` is gone. Both keys are members of `content`. */
void showKeyPicker (juce::Component& content, juce::Rectangle<int> chip, KeyInfo& key, const KeyInfo& initialKey,
                    std::function<void()> afterChange = {});

/** The leading digits of `text` as a number; 0 when there are none. */
int leadingInteger (const juce::String& text);
/** The tempo a run takes from the BPM field: 120 for 0 or less, else 20..300. */
float tempoForRun (const juce::String& bpmText);
/** The offset in beats the text stands for, 0..999. */
float offsetFromText (const juce::String& text);
/** An offset as the field shows it: whole numbers without a fraction, others
    with one decimal place. */
juce::String offsetText (float offsetBeats);

/** Shows the tempo rounded, takes focus away on Return and, on focus loss,
    writes back the leading digits clamped to 20..300. */
void setUpBpmField (BpmChip& chip, float bpm);
/** Styles the offset field, shows `offsetBeats` and, on focus loss, writes
    back the clamped value and calls `onCommitted`. */
void setUpOffsetField (juce::TextEditor& field, float offsetBeats, std::function<void()> onCommitted);

/** The count as a whole number, as the status line shows it (counts beyond
    int are kept as doubles until shown). */
juce::String countText (double count);
/** "Too many chords (n). Try a shorter MIDI clip or a wider rhythm." */
juce::String tooManyChordsText (double count);
/** "Will create n chord." or "... chords." */
juce::String willCreateText (int count);

/** A count as an int: doubles beyond int's range saturate, so a file
    crafted to give a huge count still reads as too many. */
int saturatedCount (double count) noexcept;

} // namespace sorvane::importDialog
