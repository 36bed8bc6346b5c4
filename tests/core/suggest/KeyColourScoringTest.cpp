/*
 * Tests the key-colour pass, which rescores a list of chord suggestions from the last chord played
 * and the key. The table test builds one suggestion per probe at its starting score, runs
 * applyKeyColorContext once over the whole list, then checks each suggestion's score by index.
 * That check only works if the pass keeps the list's order and length. The second test drives the
 * same rules through the shared expectScoresAfter helper, where suggestions are named by numeral
 * and mode.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// A suggestion fed to the pass and the score it must leave with.
struct ColourProbe
{
    const char* root;
    const char* quality;
    const char* type;
    // The score the suggestion enters the pass with; where it equals after, the probe must come
    // out untouched, as in the first case where a rootless last chord leaves every 0.3 at 0.3.
    double before;
    // Both raises and cuts are expected: after I(6-4) in C major, G rises from 0.3 to 0.8 and C
    // falls from 0.9 to 0.45. A score already above a raise stays put, as B dim holds 0.7 against
    // the 0.6 floor after G.
    double after;
    // Empty by default, so most probes are plain chords. A bass of G makes the third case's slash
    // chord, and an upperRoot of Ab its polychord; the tables must skip both.
    const char* bass = "";
    const char* upperRoot = "";
};

// Builds a diatonic chord in second inversion. The cases show the six-four rules need this
// inversion, a triad and a numeral containing (6-4): I7(6-4), I64 and a root-position I(6-4) each
// leave the tonic at 0.9.
Chord sixFour (const char* root, const char* quality, const char* numeral)
{
    auto c = chord (root, quality, "diatonic", numeral);
    // Without this the chord stays in root position, which the last case shows gets no six-four
    // treatment.
    c.inversion = 2;
    return c;
}

TEST (KeyColourScoring, passRulesOnProbeLists)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        std::vector<ColourProbe> probes;
    };
    // Each case sets a key, the last chord and the probes. Mode text is matched loosely: Minor and
    // dorian both take the minor rows.
    const Case cases[] = {
        { "a last chord without a root changes nothing", key ("C", "major"), Chord(),
          { { "Db", "maj7", "modal", 0.3, 0.3 }, { "D", "min", "diatonic", 0.3, 0.3 } } },
        { "major, after Dm7: the ♭II major seventh, not its triad", key ("C", "major"), chord ("D", "min7"),
          { { "Db", "maj7", "modal", 0.3, 0.6 }, { "Db", "maj", "modal", 0.3, 0.3 } } },
        { "slash chords, polychords and applied dominants skip the tables", key ("C", "major"), chord ("D", "min7"),
          { { "Db", "maj7", "chromatic", 0.3, 0.3, "G" }, { "Db", "maj7", "polychord", 0.3, 0.3, "", "Ab" },
            { "Db", "maj7", "secondary_dominant", 0.3, 0.3 }, { "Db", "maj7", "tritone_sub", 0.3, 0.3 } } },
        { "major, after ♭VI: ♭VII", key ("C", "major"), chord ("Ab", "maj7"),
          { { "Bb", "7", "modal", 0.3, 0.8 }, { "Bb", "maj7", "modal", 0.3, 0.3 } } },
        { "both modes, after iv: ♭VII7", key ("C", "minor"), chord ("F", "min7"), { { "Bb", "7", "diatonic", 0.3, 0.8 } } },
        { "both modes, after ♯iv°7: the dominant in any form", key ("C", "major"), chord ("F#", "dim7"),
          { { "G", "min7", "modal", 0.3, 0.8 }, { "G", "7", "diatonic", 0.3, 0.8 } } },
        { "minor, after ♭II: i, V, ♭III", key ("A", "minor"), chord ("Bb", "maj"),
          { { "A", "min", "diatonic", 0.3, 0.8 }, { "E", "7", "diatonic", 0.3, 0.8 }, { "C", "maj", "diatonic", 0.3, 0.6 },
            { "A", "minmaj7", "diatonic", 0.3, 0.8 }, { "A", "min7", "diatonic", 0.3, 0.3 } } },
        { "a mode text Minor takes the minor rows", key ("A", "Minor"), chord ("Bb", "maj"),
          { { "A", "min", "diatonic", 0.3, 0.8 } } },
        { "dorian takes the minor rows", key ("A", "dorian"), chord ("Bb", "maj"), { { "E", "7", "diatonic", 0.3, 0.8 } } },
        { "after a stored V7/vi: vi and ii rise", key ("C", "major"), chord ("E", "7", "secondary_dominant", "V7/vi"),
          { { "A", "min", "diatonic", 0.3, 0.8 }, { "D", "min7", "modal", 0.3, 0.8 }, { "E", "min", "diatonic", 0.3, 0.3 } } },
        { "the same chord without its type raises nothing", key ("C", "major"), chord ("E", "7", "", "V7/vi"),
          { { "A", "min", "diatonic", 0.3, 0.3 }, { "D", "min7", "modal", 0.3, 0.3 } } },
        { "after SubV7/V typed tritone_sub", key ("C", "major"), chord ("Ab", "7", "tritone_sub", "SubV7/V"),
          { { "E", "min", "diatonic", 0.3, 0.6 }, { "F", "maj", "diatonic", 0.3, 0.3 } } },
        { "after vii°7/IV: IV", key ("C", "major"), chord ("E", "dim7", "secondary_dominant", "vii°7/IV"),
          { { "F", "maj7", "diatonic", 0.3, 0.8 } } },
        { "V7/iv heads two minor rows", key ("C", "minor"), chord ("C", "7", "secondary_dominant", "V7/iv"),
          { { "F", "min", "diatonic", 0.3, 0.8 }, { "Bb", "7", "diatonic", 0.3, 0.6 } } },
        { "a major-key row does not fire in minor", key ("C", "minor"), chord ("E", "7", "secondary_dominant", "V7/vi"),
          { { "A", "min", "diatonic", 0.3, 0.3 } } },
        { "major, after G: diatonic floor except I7 and IV7 and G itself", key ("C", "major"), chord ("G", "maj"),
          { { "F", "7", "modal", 0.3, 0.3 }, { "C", "7", "modal", 0.3, 0.3 }, { "F", "maj7", "modal", 0.3, 0.6 },
            { "A", "min", "diatonic", 0.3, 0.6 }, { "G", "7", "diatonic", 0.3, 0.3 }, { "Eb", "maj", "modal", 0.3, 0.3 },
            { "D", "min7", "chromatic", 0.3, 0.6, "G" }, { "B", "dim", "diatonic", 0.7, 0.7 } } },
        { "minor keys get no diatonic floor", key ("A", "minor"), chord ("E", "min"),
          { { "D", "min", "diatonic", 0.3, 0.3 } } },
        { "a non-diatonic last chord gets no floor", key ("C", "major"), chord ("Ab", "maj"),
          { { "D", "min", "diatonic", 0.3, 0.3 } } },
        { "cadential six-four in major", key ("C", "major"), sixFour ("C", "maj", "I(6-4)"),
          { { "C", "maj", "diatonic", 0.9, 0.45 }, { "C", "maj7", "diatonic", 0.3, 0.3 }, { "C", "7", "modal", 0.7, 0.45 },
            { "G", "maj", "diatonic", 0.3, 0.8 }, { "G", "7", "diatonic", 0.3, 0.8 }, { "G", "min", "modal", 0.3, 0.6 },
            { "G", "7", "secondary_dominant", 0.3, 0.6 }, { "C", "maj", "chromatic", 0.9, 0.45, "F" },
            { "D", "min", "diatonic", 0.3, 0.6 } } },
        { "cadential six-four in minor", key ("A", "minor"), sixFour ("A", "min", "i(6-4)"),
          { { "E", "maj", "diatonic", 0.3, 0.8 }, { "E", "7", "diatonic", 0.3, 0.8 }, { "E", "min", "diatonic", 0.3, 0.8 },
            { "E", "min7", "modal", 0.3, 0.8 }, { "B", "min", "diatonic", 0.8, 0.6 }, { "B", "min7", "diatonic", 0.3, 0.6 },
            { "D", "maj", "diatonic", 0.9, 0.6 }, { "D", "7", "modal", 0.3, 0.6 }, { "B", "dim", "diatonic", 0.3, 0.3 },
            { "A", "min", "diatonic", 0.9, 0.45 } } },
        { "a tonic seventh in second inversion is no six-four", key ("C", "major"), sixFour ("C", "7", "I7(6-4)"),
          { { "C", "maj", "diatonic", 0.9, 0.9 } } },
        { "nor is a tonic whose numeral lacks (6-4)", key ("C", "major"), sixFour ("C", "maj", "I64"),
          { { "C", "maj", "diatonic", 0.9, 0.9 }, { "G", "7", "diatonic", 0.3, 0.6 } } },
        { "nor a six-four labelled chord in root position", key ("C", "major"), chord ("C", "maj", "diatonic", "I(6-4)"),
          { { "C", "maj", "diatonic", 0.9, 0.9 } } },
    };
    for (const auto& c : cases)
    {
        // Labels every failure with its case, since all cases share one test.
        SCOPED_TRACE (c.label);
        std::vector<ChordSuggestion> list;
        for (const auto& p : c.probes)
        {
            // The probe has no counterpart for the third argument, so it is passed empty. The pass
            // must therefore decide from root, quality, type, bass and upperRoot.
            auto s = suggestion (p.root, p.quality, "", p.type, p.before);
            s.bass = p.bass;
            s.upperRoot = p.upperRoot;
            list.push_back (s);
        }

        // Runs once over the whole list, in place, with the case's last chord and key.
        applyKeyColorContext (list, c.last, c.key);

        // Index i matches the probe order because the list was pushed in that same order.
        for (size_t i = 0; i < c.probes.size(); ++i)
        {
            const auto& p = c.probes[i];
            SCOPED_TRACE (std::string ("probe ") + p.root + " " + p.quality + " " + p.type);
            // EXPECT_DOUBLE_EQ allows only a few ULPs of drift. The pass must land on values like
            // 0.6 or 0.45 exactly, not near them.
            EXPECT_DOUBLE_EQ (list[i].score, p.after);
        }
    }
}

TEST (KeyColourScoring, endToEndThroughSuggestNext)
{
    // Each row gives a label, key, prior chords, the kind of list asked for, and each suggestion's
    // numeral, mode and expected score. After Dm7, vii7 at 0.35 and I7 at 0.55 stay below the 0.6
    // floor the other modal chords reach, matching the table rule that I7 gets no floor.
    expectScoresAfter ({
        { "A minor after ♭II: i, V7, V, then ♭III", key ("A", "minor"), { chord ("Bb", "maj") }, "diatonic",
          { { "i", "", 0.8 }, { "V7", "", 0.8 }, { "V", "", 0.8 }, { "♭III", "", 0.6 } } },
        { "C major after Dm7, modal list: ♭IImaj7 and the diatonic floor", key ("C", "major"),
          { chord ("D", "min7", "diatonic", "ii7") }, "modal",
          { { "♭IImaj7", "phrygian", 0.6 }, { "♭IImaj7", "locrian", 0.6 }, { "Imaj7", "lydian", 0.6 },
            { "iii7", "lydian", 0.6 }, { "IVmaj7", "mixolydian", 0.6 }, { "Vmaj7", "lydian", 0.6 },
            { "vii7", "lydian", 0.35 },
            { "I7", "mixolydian", 0.55 } } },
        { "A minor after the cadential six-four: dominants up, pre-dominants set to 0.6", key ("A", "minor"),
          { sixFour ("A", "min", "i(6-4)") }, "diatonic",
          { { "V", "", 0.8 }, { "V7", "", 0.8 }, { "v", "", 0.8 }, { "v7", "", 0.8 }, { "ii", "", 0.6 },
            { "ii7", "", 0.6 }, { "IV", "", 0.6 }, { "IV7", "", 0.6 } } },
        { "C major after V7/vi: ii rises with vi7", key ("C", "major"),
          { chord ("E", "7", "secondary_dominant", "V7/vi") }, "diatonic", { { "ii", "", 0.8 }, { "vi7", "", 0.8 } } },
    });
}
} // namespace
} // namespace sorvane
