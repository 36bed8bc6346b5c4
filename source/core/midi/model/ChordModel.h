#pragma once

// The chord model's reading of a run, stage by stage: notes -> marked notes
// -> slices -> candidates with their evidence -> the chosen path.

#include "core/midi/model/PathSearch.h"

#include <functional>

namespace sorvane::chordmodel
{

/** The chosen spans and labels of a run, with the weights given. */
std::vector<SpanChoice> readChords (const ModelInput& input, const Weights& weights);

/** The same with the weights in use. */
std::vector<SpanChoice> readChords (const ModelInput& input);

/** The label named as its triad where its seventh (a sixth chord's sixth)
    is not heard in the span: a chord is not named by a tone that does not
    sound (G for a G7 whose F never comes, F#° for F#°7). */
int withoutUnheardSeventh (int label, int heard);

/** A seventh chord whose root is not heard in the span, its other tones
    all heard, named as the triad they make (B° for a G7 whose G never
    sounds); any other label as it is. */
int withoutUnheardRoot (int label, int heard);

/** A half-diminished seventh whose diminished fifth lies outside the key
    and sounds, apart from what decorates, less than half as much as its
    root and third, named as the minor seventh: in B flat major, C E flat
    B flat with a G flat that only passes is Cm7, not Cm7(b5). In the key
    (the leading-tone and minor-key supertonic sevenths) it stays. */
int withoutPassingDiminishedFifth (int label, const SpanSummary& span);

/** A triad chosen for two tones alone, named as the primary triad of the
    key (its tonic, dominant or subdominant, in that order) that holds
    them where one does: E G in C major is C over its third, not E minor. */
int twoTonesAsPrimaryTriad (int label, int heard, KeyAt key);

/** A major or minor triad whose fifth is not heard and the tone a sixth
    above whose root is, named as the triad those tones make (F A D is Dm
    over its third, not F; Em without B, with C, is C over its third). */
int sixthForUnheardFifth (int label, const SpanSummary& span);

/** A seventh chord over a bass a third below its root named as the bass's
    chord, the voicing's seventh its ninth: Gm7 over E flat is E flat major
    seventh, Cmaj7 over A is Am7, Bø over G is G7. A major seventh chord
    over a bass a tone above its root is the bass's suspended dominant:
    A flat major seventh over B flat is B flat 7sus4. */
int voicingOverItsBass (int label, const SpanSummary& span);

/** The label a chosen span's chord is named by: the steps above in turn.
    The search weighs the labels as they are; only the names follow the
    tones the span sounds. */
int namedLabel (int label, const SpanSummary& span);

/** A chord of one slice just before a bar line, whose tones all belong to
    the chord named after the bar line and not all to its own, named as that
    chord struck early, as a band pushes a change: E G B over E an eighth
    before an Em bar is Em, not G. Else `label`. */
int pushedAsNext (int label, int heard, int nextLabel);

/** The tensions a seventh or sixth chord's span sounds in its voicing, as
    bits of pitch classes: its ninth and thirteenth, a dominant's altered
    ones, struck with two other notes or more and, apart from what
    decorates, sounding half as much as its own tones at least. A line's
    passing ninth is none. */
int voicedTensions (const SpanSummary& span, int label);

/** Every stage of one reading, kept together for a fitting tool. */
struct Reading
{
    ModelInput input;
    std::vector<Slice> slices;
    SpanTable table;
    PathSearch search;

    explicit Reading (ModelInput in);
    Reading (const Reading&) = delete;
    Reading& operator= (const Reading&) = delete;
};

/** A fitting tool sees each input the import reads (message thread only;
    empty in the program). */
void watchInputs (std::function<void (const ModelInput&)> watcher);
void showInput (const ModelInput& input);

} // namespace sorvane::chordmodel
