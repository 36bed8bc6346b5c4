#pragma once

// The suggestion engine: given the chords before the chord to be written and
// the key in force after them, proposes scored next chords for one harmonic
// category at a time. Pure functions of their arguments; message thread
// (their tables are immutable function-local statics, safe to build from any
// thread). Every result is a fresh value the caller owns.

#include "core/theory/MusicTheory.h"

#include <vector>

namespace sorvane
{

/** An alternative form of a suggestion offered in the card's menu. Choosing
    it replaces the suggestion's quality, display and numeral and drops its
    variants. */
struct ChordVariant
{
    juce::String quality;
    juce::String display;
    juce::String numeral;
};

/** One proposed next chord. `category` is the section the panel lists it
    under; `type` is what the committed chord's `type` becomes. A default
    suggestion draws a fresh random id; copies keep the id of their source. */
struct ChordSuggestion
{
    juce::Uuid id;
    juce::String root;          // ASCII accidentals
    juce::String quality;
    juce::String display;
    juce::String numeral;       // may hold ♭ ♯ ° ø; pivots join two numerals with " → "
    juce::String category;
    juce::String type;
    double score = 0.0;         // 0..1: above 0.75 strong, above 0.5 medium
    bool fromPalette = false;   // an entry of the key's diatonic palette or the cadential six-four
    int inversion = 0;
    bool insertBefore = false;  // committing puts the chord before the last chord
    juce::String bass;
    juce::String upperRoot;
    juce::String upperQuality;
    std::vector<ChordVariant> variants; // in menu order
    juce::String reason;        // why it is offered where that helps ("holds the melody's D, F#, A"); may be empty
};

namespace MusicTheory
{
    /** A titled group of pivot-chord suggestions for a key change. */
    struct PivotCategory
    {
        juce::String title;
        std::vector<ChordSuggestion> items;
    };

    /** Scored suggestions for the chord after `progression` (rests already left
        out; may be empty) in `key`, for one category: "diatonic", "secondary",
        "modal", "chromatic", "tritone", "deceptive" or "polychord" (exact text;
        anything else is answered as "diatonic" without the additions made only
        for "diatonic" itself). Sorted by descending score, ties in production
        order, then each leading-tone seventh of a secondary dominant moved
        directly behind that dominant. Equal arguments give equal results apart
        from the fresh ids. */
    std::vector<ChordSuggestion> suggestNext (const std::vector<Chord>& progression,
                                              const KeyInfo& key,
                                              const juce::String& category);

    //-- Pivot chords -------------------------------------------------------------

    /** Pivot chords for a key change from `from` to `to`, in titled groups:
        "Diatonic", "Modal", then the chromatic groups of
        chromaticPivotCategories. A group without items is left out, so keys
        that share nothing give an empty list. */
    std::vector<PivotCategory> pivotCategories (const KeyInfo& from, const KeyInfo& to);

    /** The chromatic pivot groups alone, in the order "Neapolitan", "Ger+6",
        "Chromatic Mediant", "Ascending Dim", "Descending Dim"; empty groups
        are left out. */
    std::vector<PivotCategory> chromaticPivotCategories (const KeyInfo& from, const KeyInfo& to);

    //-- Modal sections -----------------------------------------------------------

    /** Each distinct `category` of the list once, the sections with more
        strong (score above 0.75, counted three times) and medium (above 0.5)
        suggestions first; at equal weight the mode sharing more scale steps
        with the key's parent mode (ionian for "major", aeolian otherwise)
        first; then order of first appearance. A category that is no mode id
        shares no steps. */
    juce::StringArray orderModalSections (const std::vector<ChordSuggestion>& suggestions, const KeyInfo& key);

    //-- Category availability ----------------------------------------------------

    /** Whether "tritone" has something to offer after the progression: its
        last chord is a tritone substitute, or a dominant seventh that is a
        stored V7/x or the key's V7. False for an empty progression. */
    bool tritoneCategoryAvailable (const std::vector<Chord>& progression, const KeyInfo& key);

    /** Whether "deceptive" has something to offer: true exactly when the last
        chord is a dominant seventh (a tritone substitute, a stored V7/x or the
        key's V7) and the category's list for it is not empty. */
    bool deceptiveCategoryAvailable (const std::vector<Chord>& progression, const KeyInfo& key);

    /** Whether "polychord" has something to offer: the last chord is a
        dominant seventh that resolves (a stored V7/x, the key's V7, or a
        polychord), or a tonic or pre-dominant the category stacks on. */
    bool polychordCategoryAvailable (const std::vector<Chord>& progression, const KeyInfo& key);
} // namespace MusicTheory

} // namespace sorvane
