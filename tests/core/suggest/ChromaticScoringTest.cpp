/*
 * Checks how applyChromaticContext rescores chromatic suggestions from the key and the last chord,
 * first on hand-built probe lists and then end to end through expectScoresAfter. Each Probe names
 * a numeral, category and type, with the score it enters with and the score the pass must leave.
 * The first test builds one list per case, runs the pass once and compares scores by position. The
 * cases fix which last chords trigger which raises, that a raise never lowers a higher score, and
 * which near misses stay untouched: a wrong type, a repeated entry, or a key of the other mode.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// A suggestion fed to the pass and the score it must leave with.
struct Probe
{
    // Matched against the suggestion's numeral. The same text may appear in several probes of one
    // case to show that a raise reaches only the first match.
    const char* numeral;
    const char* category;
    // Suggestion type such as chromatic, diatonic or modal. Several cases differ only here: a
    // diatonic N after IV stays at 0.5 while a chromatic one rises to 0.65.
    const char* type;
    // Score the suggestion is built with. Minor-key Neapolitan and augmented-sixth probes start
    // higher (0.75 and 0.7) than major ones (0.5 and 0.45).
    double before;
    // Score required after the pass; it equals before wherever the rule must not fire.
    double after;
};

// Each case gives a key, a last chord and a probe list, and all probes in a case go through one
// call, so their order matters where only the first match is raised. In the V7/N case the N filed
// under category chromatic stays at 0.5. The first N under neapolitan goes from 0.5 to 0.98, and
// an identical second one ends at 0.65, the value an N also gets after IV.
TEST (ChromaticScoring, passRulesOnProbeLists)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        std::vector<Probe> probes;
    };
    // Shared last chord of the two augmented-sixth cases. Its numeral Xyz matches no rule, so
    // those cases show that the raise to V and to the six-four follows from the chord rather than
    // from its numeral.
    Chord augmentedSixth = chord ("Ab", "ger6", "chromatic", "Xyz");
    const Case cases[] = {
        { "the default chord of an empty progression changes nothing", key ("C", "major"), Chord(),
          { { "N", "neapolitan", "chromatic", 0.5, 0.5 }, { "V", "dominant", "diatonic", 0.4, 0.4 },
            { "♭VI", "chromatic_mediant", "chromatic", 0.45, 0.45 } } },
        { "V7/N: only the first Neapolitan reaches 0.98", key ("C", "major"),
          chord ("Ab", "7", "secondary_dominant", "V7/N"),
          { { "N", "chromatic", "chromatic", 0.5, 0.5 }, { "N", "neapolitan", "chromatic", 0.5, 0.98 },
            { "N", "neapolitan", "chromatic", 0.5, 0.65 } } },
        { "major, after IV: pre-dominants rise, a diatonic Neapolitan does not", key ("C", "major"),
          chord ("F", "maj", "diatonic", "IV"),
          { { "N", "neapolitan", "chromatic", 0.5, 0.65 }, { "N", "neapolitan", "diatonic", 0.5, 0.5 },
            { "It⁺⁶", "augmented_sixth", "chromatic", 0.45, 0.6 },
            { "♯iv°7", "diminished_ascending", "chromatic", 0.45, 0.92 },
            { "♯iv°7", "diminished_embellishing", "chromatic", 0.45, 0.45 } } },
        { "major, after vi7: the degree ignores the seventh", key ("C", "major"), chord ("A", "min7", "diatonic", "vi7"),
          { { "N", "neapolitan", "chromatic", 0.5, 0.65 }, { "Fr⁺⁶", "augmented_sixth", "chromatic", 0.45, 0.6 } } },
        { "minor, after iv", key ("C", "minor"), chord ("F", "min", "diatonic", "iv"),
          { { "N", "neapolitan", "chromatic", 0.75, 0.88 }, { "Ger⁺⁶", "augmented_sixth", "chromatic", 0.7, 0.85 } } },
        { "minor, after ♭VI: the accidental is dropped", key ("C", "minor"), chord ("Ab", "maj", "diatonic", "♭VI"),
          { { "N", "neapolitan", "chromatic", 0.75, 0.88 }, { "It⁺⁶", "augmented_sixth", "chromatic", 0.7, 0.85 } } },
        { "minor, after IV: no Neapolitan raise", key ("C", "minor"), chord ("F", "maj", "modal", "IV"),
          { { "N", "neapolitan", "chromatic", 0.75, 0.75 }, { "It⁺⁶", "augmented_sixth", "chromatic", 0.7, 0.85 } } },
        { "an augmented sixth resolves to V or the six-four, whatever the numeral", key ("C", "major"), augmentedSixth,
          { { "V", "dominant", "diatonic", 0.4, 0.95 }, { "V7", "secondary", "chromatic", 0.4, 0.95 },
            { "I(6-4)", "dominant", "diatonic", 0.55, 0.95 }, { "i(6-4)", "x", "modal", 0.55, 0.95 },
            { "vii°7/V", "secondary", "secondary_dominant", 0.45, 0.95 },
            { "vii°7/v", "secondary", "secondary_dominant", 0.45, 0.45 }, { "I", "tonic", "diatonic", 0.4, 0.4 } } },
        { "minor: the leading-tone seventh of v", key ("C", "minor"), augmentedSixth,
          { { "vii°7/v", "secondary", "secondary_dominant", 0.45, 0.95 },
            { "vii°7/V", "secondary", "secondary_dominant", 0.45, 0.45 } } },
        { "a Neapolitan stored as N6 resolves like N", key ("C", "major"), chord ("Db", "maj", "chromatic", "N6"),
          { { "V", "dominant", "diatonic", 0.4, 0.95 }, { "I(6-4)", "dominant", "diatonic", 0.55, 0.95 } } },
        { "after V7/vi both mediants on vi are the target", key ("C", "major"),
          chord ("E", "7", "secondary_dominant", "V7/vi"),
          { { "♭III", "chromatic_mediant", "chromatic", 0.45, 0.45 }, { "III", "chromatic_mediant", "chromatic", 0.45, 0.45 },
            { "♭VI", "chromatic_mediant", "chromatic", 0.45, 0.92 }, { "VI", "chromatic_mediant", "chromatic", 0.45, 0.92 } } },
        { "after V7/♭VI in minor: the minor mediants on vi", key ("C", "minor"),
          chord ("Eb", "7", "secondary_dominant", "V7/♭VI"),
          { { "♭vi", "chromatic_mediant", "chromatic", 0.45, 0.92 }, { "vi", "chromatic_mediant", "chromatic", 0.45, 0.92 },
            { "iii", "chromatic_mediant", "chromatic", 0.45, 0.45 } } },
        { "after a chromatic ♭VI mediant: the other mediants and the way home", key ("C", "major"),
          chord ("Ab", "maj", "chromatic", "♭VI"),
          { { "♭III", "chromatic_mediant", "chromatic", 0.45, 0.75 }, { "♭VI", "chromatic_mediant", "chromatic", 0.45, 0.45 },
            { "It⁺⁶", "augmented_sixth", "chromatic", 0.45, 0.6 }, { "I", "tonic", "diatonic", 0.4, 0.9 },
            { "ii", "subdominant", "diatonic", 0.4, 0.65 }, { "IV", "subdominant", "diatonic", 0.4, 0.65 },
            { "I", "tonic", "modal", 0.4, 0.4 } } },
        { "after a minor mediant in minor: i, ii°, iv", key ("C", "minor"), chord ("E", "min7", "chromatic", "iii7"),
          { { "i", "tonic", "diatonic", 0.4, 0.9 }, { "ii°", "subdominant", "diatonic", 0.4, 0.65 },
            { "iv", "subdominant", "diatonic", 0.4, 0.65 }, { "ii", "subdominant", "diatonic", 0.4, 0.4 },
            { "vi", "chromatic_mediant", "chromatic", 0.45, 0.75 } } },
        { "the same ♭VI typed modal is no mediant", key ("C", "major"), chord ("Ab", "maj", "modal", "♭VI"),
          { { "♭III", "chromatic_mediant", "chromatic", 0.45, 0.45 }, { "I", "tonic", "diatonic", 0.4, 0.4 },
            { "Ger⁺⁶", "augmented_sixth", "chromatic", 0.45, 0.6 } } },
        { "major, after I", key ("C", "major"), chord ("C", "maj", "diatonic", "I"),
          { { "III", "chromatic_mediant", "chromatic", 0.45, 0.85 }, { "N", "neapolitan", "chromatic", 0.5, 0.65 },
            { "♯i°7", "diminished_ascending", "chromatic", 0.45, 0.92 },
            { "i°7", "diminished_embellishing", "chromatic", 0.45, 0.92 },
            { "v°7", "diminished_embellishing", "chromatic", 0.45, 0.45 } } },
        { "a score above the rule's value is kept", key ("C", "major"), chord ("C", "maj", "diatonic", "I"),
          { { "VI", "chromatic_mediant", "chromatic", 0.9, 0.9 } } },
        { "major, after ♯IV7", key ("C", "major"), chord ("F#", "7", "chromatic", "♯IV7"),
          { { "IV7", "x", "modal", 0.3, 0.9 }, { "iv7", "x", "modal", 0.3, 0.9 }, { "Imaj7", "x", "diatonic", 0.3, 0.95 },
            { "V7", "x", "diatonic", 0.3, 0.92 }, { "V7/iii", "x", "secondary_dominant", 0.3, 0.88 },
            { "♭VImaj7", "x", "modal", 0.3, 0.88 }, { "V", "x", "diatonic", 0.3, 0.3 } } },
        { "major, after a borrowed i7", key ("C", "major"), chord ("C", "min7", "modal", "i7"),
          { { "I", "x", "diatonic", 0.3, 0.9 }, { "♭IIImaj7", "x", "modal", 0.3, 0.88 }, { "IV7", "x", "modal", 0.3, 0.85 },
            { "iv", "x", "modal", 0.3, 0.9 }, { "♭VI", "x", "modal", 0.3, 0.88 }, { "N", "neapolitan", "chromatic", 0.5, 0.82 },
            { "♭IImaj7", "x", "modal", 0.3, 0.82 } } },
        { "minor, after i7: rule 5 is major only", key ("C", "minor"), chord ("C", "min7", "diatonic", "i7"),
          { { "I", "x", "diatonic", 0.3, 0.3 }, { "N", "neapolitan", "chromatic", 0.75, 0.88 } } },
        { "major, after V7: the decorating diminished sevenths", key ("C", "major"), chord ("G", "7", "diatonic", "V7"),
          { { "♯v°7", "diminished_ascending", "chromatic", 0.45, 0.92 },
            { "v°7", "diminished_embellishing", "chromatic", 0.45, 0.92 },
            { "♯iv°7", "diminished_ascending", "chromatic", 0.45, 0.45 } } },
        { "major, after iii7: the descending seventh", key ("C", "major"), chord ("E", "min7", "diatonic", "iii7"),
          { { "♭iii°7", "diminished_descending", "chromatic", 0.45, 0.92 } } },
        { "major, after ♯i°7: ii, then V7/V", key ("C", "major"), chord ("C#", "dim7", "chromatic", "♯i°7"),
          { { "ii7", "x", "diatonic", 0.4, 0.95 }, { "V7/V", "secondary", "secondary_dominant", 0.4, 0.92 },
            { "ii7", "x", "modal", 0.4, 0.4 } } },
        { "major, after ♯ii° (triad)", key ("C", "major"), chord ("D#", "dim", "chromatic", "♯ii°"),
          { { "iii", "x", "diatonic", 0.4, 0.92 }, { "Imaj7", "x", "diatonic", 0.4, 0.92 } } },
        { "major, after ♯iv°7: the six-four", key ("C", "major"), chord ("F#", "dim7", "chromatic", "♯iv°7"),
          { { "I(6-4)", "x", "diatonic", 0.55, 0.95 }, { "V", "x", "diatonic", 0.4, 0.4 } } },
        { "major, after ♯v°7", key ("C", "major"), chord ("G#", "dim7", "chromatic", "♯v°7"),
          { { "vi7", "x", "diatonic", 0.4, 0.92 } } },
        { "major, after ♭iii°", key ("C", "major"), chord ("Eb", "dim", "chromatic", "♭iii°"),
          { { "ii", "x", "diatonic", 0.4, 0.92 } } },
        { "major, after i°7", key ("C", "major"), chord ("C", "dim7", "chromatic", "i°7"),
          { { "I", "x", "diatonic", 0.4, 0.95 } } },
        { "major, after v°7", key ("C", "major"), chord ("G", "dim7", "chromatic", "v°7"),
          { { "V7", "x", "diatonic", 0.4, 0.95 } } },
        { "minor, after ♭iii°7", key ("C", "minor"), chord ("Eb", "dim7", "chromatic", "♭iii°7"),
          { { "iiø7", "x", "diatonic", 0.4, 0.92 }, { "ii7", "x", "diatonic", 0.4, 0.92 } } },
        { "minor, after ♯iv°7: both dominants", key ("C", "minor"), chord ("F#", "dim7", "chromatic", "♯iv°7"),
          { { "V7", "x", "diatonic", 0.4, 0.92 }, { "v", "x", "diatonic", 0.4, 0.92 },
            { "i(6-4)", "x", "diatonic", 0.55, 0.55 } } },
        { "minor, after i°", key ("C", "minor"), chord ("C", "dim", "chromatic", "i°"),
          { { "i(maj7)", "x", "diatonic", 0.4, 0.95 } } },
        { "minor, after v°7", key ("C", "minor"), chord ("G", "dim7", "chromatic", "v°7"),
          { { "v7", "x", "diatonic", 0.4, 0.95 }, { "V", "x", "diatonic", 0.4, 0.95 } } },
        { "minor, after ♯ii°7 or ♯v°7: nothing", key ("C", "minor"), chord ("D#", "dim7", "chromatic", "♯ii°7"),
          { { "iii", "x", "diatonic", 0.4, 0.4 }, { "I", "x", "diatonic", 0.4, 0.4 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Every probe becomes a C major triad suggestion, so root and quality are the same
        // throughout and only numeral, type, score and category can steer the rules.
        std::vector<ChordSuggestion> list;
        for (const auto& p : c.probes)
            list.push_back (suggestion ("C", "maj", p.numeral, p.type, p.before, p.category));

        // The pass edits the list in place. The loop below reads it back by index, so it relies on
        // each probe keeping its position.
        applyChromaticContext (list, c.last, c.key);

        for (size_t i = 0; i < c.probes.size(); ++i)
        {
            // A second trace names the probe, since numerals repeat within a case and the case
            // label alone would not tell them apart.
            SCOPED_TRACE (std::string ("probe ") + c.probes[i].numeral + " in " + c.probes[i].category);
            // EXPECT_DOUBLE_EQ tolerates a few units in the last place, which covers exact
            // constants such as 0.65 and 0.98.
            EXPECT_DOUBLE_EQ (list[i].score, c.probes[i].after);
        }
    }
}

// Runs whole progressions through the suggestion entry point that expectScoresAfter drives. Each
// case gives a key, the progression, the list category requested (chromatic, diatonic or modal)
// and the scores expected for named numerals. The context rules are thus checked together with
// whatever else scores that list.
TEST (ChromaticScoring, endToEndThroughSuggestNext)
{
    expectScoresAfter ({
        { "C major after IV: Neapolitan, augmented sixths, ♯iv°7", key ("C", "major"),
          { chord ("C", "maj", "diatonic", "I"), chord ("F", "maj", "diatonic", "IV") }, "chromatic",
          { { "N", "neapolitan", 0.65 }, { "It⁺⁶", "", 0.6 }, { "Fr⁺⁶", "", 0.6 }, { "Ger⁺⁶", "", 0.6 },
            { "♯iv°7", "", 0.92 }, { "♯i°7", "", 0.45 } } },
        { "C minor after iv", key ("C", "minor"), { chord ("F", "min", "diatonic", "iv") }, "chromatic",
          { { "N", "neapolitan", 0.88 }, { "It⁺⁶", "", 0.85 }, { "Ger⁺⁶", "", 0.85 } } },
        { "C major after I: mediants, ♯i°7, i°7, Neapolitan", key ("C", "major"), { chord ("C", "maj", "diatonic", "I") },
          "chromatic",
          { { "♭III", "chromatic_mediant", 0.85 }, { "III", "", 0.85 }, { "♭VI", "chromatic_mediant", 0.85 },
            { "VI", "", 0.85 }, { "♯i°7", "", 0.92 }, { "i°7", "", 0.92 }, { "N", "", 0.65 } } },
        { "C major after V7/vi: the mediants on vi", key ("C", "major"),
          { chord ("E", "7", "secondary_dominant", "V7/vi") }, "chromatic",
          { { "VI", "chromatic_mediant", 0.92 }, { "♭VI", "chromatic_mediant", 0.92 }, { "III", "", 0.45 } } },
        { "C major after a chromatic ♭VI, chromatic list", key ("C", "major"),
          { chord ("Ab", "maj", "chromatic", "♭VI") }, "chromatic",
          { { "♭III", "", 0.75 }, { "III", "", 0.75 }, { "VI", "", 0.75 }, { "♭VI", "", 0.45 }, { "It⁺⁶", "", 0.6 } } },
        { "C major after a chromatic ♭VI, diatonic list", key ("C", "major"),
          { chord ("Ab", "maj", "chromatic", "♭VI") }, "diatonic",
          { { "I", "", 0.9 }, { "ii", "", 0.65 }, { "IV", "", 0.65 } } },
        { "C major after a modal ♭VI: no mediant raises", key ("C", "major"), { chord ("Ab", "maj", "modal", "♭VI") },
          "chromatic", { { "♭III", "", 0.45 }, { "III", "", 0.45 }, { "VI", "", 0.45 }, { "It⁺⁶", "", 0.6 } } },
        { "C major after ♯iv°7: the six-four", key ("C", "major"), { chord ("F#", "dim7", "chromatic", "♯iv°7") },
          "diatonic", { { "I(6-4)", "", 0.95 } } },
        { "C minor after ♯iv°7: both dominants", key ("C", "minor"), { chord ("F#", "dim7", "chromatic", "♯iv°7") },
          "diatonic", { { "V", "", 0.92 }, { "V7", "", 0.92 }, { "v", "", 0.92 }, { "v7", "", 0.92 } } },
        { "C major after N6: the dominant and the six-four", key ("C", "major"),
          { chord ("Db", "maj", "chromatic", "N6") }, "diatonic",
          { { "V", "", 0.95 }, { "V7", "", 0.95 }, { "I(6-4)", "", 0.95 } } },
        { "C minor after a German sixth", key ("C", "minor"), { chord ("Ab", "ger6", "chromatic", "Ger⁺⁶") }, "diatonic",
          { { "V", "", 0.95 }, { "V7", "", 0.95 }, { "i(6-4)", "", 0.95 } } },
        { "C major after V7/N", key ("C", "major"), { chord ("Ab", "7", "secondary_dominant", "V7/N") }, "chromatic",
          { { "N", "neapolitan", 0.98 } } },
        { "C major after a borrowed i7, modal list", key ("C", "major"), { chord ("C", "min7", "modal", "i7") }, "modal",
          { { "iv7", "phrygian", 0.9 }, { "Imaj7", "lydian", 0.9 }, { "♭IIImaj7", "dorian", 0.88 },
            { "♭VImaj7", "aeolian", 0.88 }, { "♭IImaj7", "locrian", 0.82 }, { "IV7", "dorian", 0.85 },
            { "I7", "mixolydian", 0.55 } } },
    });
}
} // namespace
} // namespace sorvane
