#pragma once

// Internals of the suggestion engine: the helpers its files share, and every
// generator and pass of suggestNext, so that each can be checked on its own
// before the later passes change its output. Included only by
// source/core/suggest and by tests.

#include "core/suggest/Suggestions.h"
#include "core/theory/TheoryInternal.h"

#include <vector>

namespace sorvane
{
/** A chord's place in a key: its root `semitones` (0..11) above the tonic and
    its quality id. A chord matches when both are equal exactly. */
struct ScaleDegree
{
    int semitones = 0;
    juce::String quality;
};

namespace MusicTheory
{
    //-- Shared helpers ----------------------------------------------------------

    /** Semitones of the major scale's seven degrees above the tonic. */
    inline constexpr int kMajorScaleSteps[] = { 0, 2, 4, 5, 7, 9, 11 };

    /** The text without one leading "#", "b", "♯" or "♭" (whatever follows it),
        so numerals compare regardless of an accidental. */
    juce::String stripAccidental (const juce::String& text);

    /** Numeral of a chord on scale degree `degree` (0..6) whose root lies
        `semitones` above the tonic: ♭ or ♯ against the major scale, the
        degree's Roman letters (lower case for minor and diminished qualities,
        ° for "dim" and "dim7"), then the quality's suffix. */
    juce::String degreeNumeral (int degree, int semitones, const juce::String& quality);

    /** Appends the diminished-triad and diminished-seventh variants to a
        diminished-seventh suggestion. */
    void attachDimTriadVariant (ChordSuggestion& suggestion);

    /** Only the exact text "major" makes a key major. */
    inline bool isMajorKey (const KeyInfo& key) { return key.mode == "major"; }

    /** The key's diatonic Roman table: major only for the mode "major". */
    inline const std::vector<RomanEntry>& romanTableFor (const KeyInfo& key)
    {
        return isMajorKey (key) ? majorRoman() : minorRoman();
    }

    /** The first row whose numeral equals `numeral`, one leading accidental
        ignored on both sides; nullptr when none does. */
    const RomanEntry* findRomanRow (const std::vector<RomanEntry>& table, const juce::String& numeral);

    /** A suggestion with a fresh id, its display built from root and quality. */
    ChordSuggestion makeSuggestion (const juce::String& root, const juce::String& quality,
                                    const juce::String& numeral, const juce::String& category,
                                    const juce::String& type, double score);

    /** The ii that prepares a dominant whose root is `dominantRoot`: iiø7 before
        a minor or diminished target, ii7 otherwise; inserted before the
        dominant, with its triad and itself as variants. Its root takes flat
        names when the dominant's root is written with a "b". */
    ChordSuggestion makeRelatedTwo (const juce::String& dominantRoot, bool minorTarget,
                                    const juce::String& categoryAndType);

    /** score = max (score, value). */
    inline void raiseScore (ChordSuggestion& s, double value)
    {
        if (value > s.score)
            s.score = value;
    }

    /** Case mapping of ASCII letters only, so ♭ ♯ ° ø survive any locale. */
    juce::String asciiUpper (const juce::String& text);
    juce::String asciiLower (const juce::String& text);

    //-- Diatonic palette and list (steps 1 and 2) -------------------------------

    /** One chord of the key's diatonic palette; its function word becomes the
        suggestion's category. */
    struct DiatonicEntry
    {
        juce::String root, quality, numeral, function;
        bool fromPalette = true;
    };

    /** 27 fixed rows when the mode is exactly "minor"; otherwise the seven
        triads of the key's Roman table, each followed by its seventh where the
        scale gives a maj7, 7 or min7 (13 entries). */
    std::vector<DiatonicEntry> diatonicPalette (const KeyInfo& key);

    /** One scored suggestion per palette entry, rated by the move tables after
        the last chord, then the cadential six-four. */
    std::vector<ChordSuggestion> diatonicSuggestions (const std::vector<Chord>& progression,
                                                      const KeyInfo& key);

    //-- Category generators (step 3) -------------------------------------------

    /** Eleven suggestions: V7/x and vii°7/x for five degrees, then V7/N. */
    std::vector<ChordSuggestion> generateSecondaryDominants (const KeyInfo& key,
                                                             const std::vector<Chord>& progression);

    /** The tritone substitute of a last dominant seventh, then the related ii of
        a last tritone substitute; at most two suggestions. */
    std::vector<ChordSuggestion> generateTritoneSubstitutes (const std::vector<Chord>& progression,
                                                             const KeyInfo& key);

    /** Resolutions of a last dominant (V7, V7/x or a tritone substitute) other
        than to its expected target; empty for any other last chord. */
    std::vector<ChordSuggestion> generateDeceptiveResolutions (const std::vector<Chord>& progression,
                                                               const KeyInfo& key);

    /** Modal-interchange chords, one section per borrowed mode. */
    std::vector<ChordSuggestion> generateModalSuggestions (const std::vector<Chord>& progression,
                                                           const KeyInfo& key);

    /** Neapolitan, augmented sixths, mediants, diminished sevenths, planing
        and hybrid chords. */
    std::vector<ChordSuggestion> generateChromaticChords (const KeyInfo& key,
                                                          const std::vector<Chord>& progression);

    /** One upper chord of a hybrid: its root `interval` semitones above the bass. */
    struct HybridUpperStructure
    {
        int interval = 0;
        juce::String quality;
    };

    /** Upper chords over the bass of V, and over the bass of IV. */
    const std::vector<HybridUpperStructure>& hybridV7Structures();
    const std::vector<HybridUpperStructure>& hybridIVStructures();

    /** The ten hybrid slash chords: five over V's bass, then five over IV's. */
    std::vector<ChordSuggestion> generateHybridChords (const KeyInfo& key);

    /** Upper triads over the last chord's function. */
    std::vector<ChordSuggestion> generatePolychords (const std::vector<Chord>& progression,
                                                     const KeyInfo& key);

    //-- Passes (steps 4 to 16), in the order suggestNext runs them ----------------

    /** Step 4: the hybrid sections take the best V/V7 and IV/iv score of the
        diatonic list (an assignment). */
    void alignHybridScores (std::vector<ChordSuggestion>& suggestions,
                            const std::vector<ChordSuggestion>& diatonic);

    /** Step 5: the last chord restated as the dominant it stands for (a
        secondary dominant in another form, a dominant-seventh polychord, a
        tritone substitute); the default chord for an empty progression. */
    Chord contextChordFor (const std::vector<Chord>& progression, const KeyInfo& key);

    /** Step 6: after a V7/x context, the related ii and the cap of the other
        secondary dominants ("secondary" only), then the raises of the target,
        the chain dominant, the modal colour and the major-key deceptive rules. */
    void applySecondaryDominantContext (std::vector<ChordSuggestion>& suggestions, const Chord& context,
                                        const KeyInfo& key, const juce::String& category);

    /** Step 7: dominant sevenths and minor sevenths a step and a half step from
        a dominant-seventh context chord (appended for "chromatic"). */
    void applyChromaticNeighbours (std::vector<ChordSuggestion>& suggestions, const Chord& context,
                                   const KeyInfo& key, const juce::String& category);

    /** Step 8: V and vii° (and V7/x and vii°7/x) raise each other to 0.85. */
    void applyDominantPairs (std::vector<ChordSuggestion>& suggestions, const Chord& context);

    /** Step 9: chromatic harmony after the last chord itself. */
    void applyChromaticContext (std::vector<ChordSuggestion>& suggestions, const Chord& last,
                                const KeyInfo& key);

    /** Step 10: after SubV7 the diatonic tonic rises to 0.95. */
    void raiseTonicAfterTritoneSub (std::vector<ChordSuggestion>& suggestions, const Chord& last,
                                    const KeyInfo& key);

    /** Step 11: after ♭VI in a minor key, the pre-dominants and the tonic rise. */
    void applyFlatSixInMinor (std::vector<ChordSuggestion>& suggestions, const Chord& last,
                              const KeyInfo& key);

    /** Step 12: diminished chords on the leading tone take its letter name
        (E# in F# minor, B# in C# major). */
    void respellLeadingTone (std::vector<ChordSuggestion>& suggestions, const KeyInfo& key);

    /** Step 13: the key's colour after the context chord. */
    void applyKeyColorContext (std::vector<ChordSuggestion>& list, const Chord& last, const KeyInfo& key);

    /** Step 14: a straight repeat of the last chord is capped at 0.45. */
    void capRepeatOfLast (std::vector<ChordSuggestion>& suggestions, const Chord& last);

    /** Step 15: stable sort by strictly descending score. */
    void sortByScore (std::vector<ChordSuggestion>& suggestions);

    /** Step 16: each V7/x pulls the first later vii°7/x directly behind it. */
    std::vector<ChordSuggestion> pairLeadingToneSevenths (const std::vector<ChordSuggestion>& sorted);
} // namespace MusicTheory

} // namespace sorvane
