// The key-colour pass: chords idiomatic after the context chord in the
// key's colour, a floor for diatonic moves in major, and the cadential
// six-four's pull to the dominant.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{
namespace
{
// Which keys a rule applies in.
enum RuleMode
{
    majorKeys = 0,
    minorKeys = 1,
    bothModes = 2
};

// After a chord on one of `previous`, the chords on `targets` rise to `score`.
struct ColorRule
{
    int mode;
    std::vector<ScaleDegree> previous;
    std::vector<ScaleDegree> targets;
    double score;
};

// After a secondary dominant or tritone substitute stored with `numeral`.
struct FuncRule
{
    int mode;
    juce::String numeral;
    std::vector<ScaleDegree> targets;
    double score;
};

bool holds (const std::vector<ScaleDegree>& degrees, int semitones, const juce::String& quality)
{
    for (const auto& d : degrees)
        if (d.semitones == semitones && d.quality == quality)
            return true;
    return false;
}

bool fits (int ruleMode, bool major)
{
    return ruleMode == bothModes || (ruleMode == majorKeys) == major;
}

// Rows read: mode, chords followed, chords raised, score. Degrees are
// semitones above the tonic: 1 ♭II, 3 ♭III, 6 ♯IV, 8 ♭VI, 10 ♭VII.
const std::vector<ColorRule>& colorRules()
{
    using namespace qual;
    static const std::vector<ColorRule> rules {
        { majorKeys, { { 2, min }, { 2, min7 } }, { { 1, maj7 } }, 0.6 },
        { majorKeys, { { 1, maj }, { 1, maj7 } }, { { 0, maj }, { 0, maj7 } }, 0.6 },
        { majorKeys, { { 8, maj }, { 8, maj7 } }, { { 10, maj }, { 10, dom7 } }, 0.8 },
        { majorKeys, { { 1, dom7 } }, { { 6, maj7 } }, 0.8 },
        { majorKeys, { { 10, maj }, { 10, dom7 }, { 10, maj7 } }, { { 5, maj }, { 5, maj7 } }, 0.6 },
        { majorKeys, { { 10, maj }, { 10, dom7 } }, { { 7, maj }, { 7, dom7 } }, 0.6 },
        { majorKeys, { { 0, maj }, { 0, maj7 } }, { { 10, dom7 } }, 0.6 },
        { majorKeys, { { 0, maj }, { 0, maj7 }, { 0, six } }, { { 7, min }, { 7, min7 } }, 0.6 },
        { majorKeys, { { 7, min }, { 7, min7 } },
          { { 5, maj }, { 5, maj7 }, { 7, maj }, { 7, dom7 }, { 9, min }, { 9, min7 }, { 2, min }, { 2, min7 } }, 0.6 },
        { bothModes, { { 5, min }, { 5, min7 } }, { { 10, dom7 } }, 0.8 },
        { bothModes, { { 3, maj }, { 3, maj7 }, { 3, dom7 } }, { { 6, dim }, { 6, dim7 } }, 0.6 },
        { bothModes, { { 6, dim }, { 6, dim7 } }, { { 7, maj }, { 7, dom7 }, { 7, min }, { 7, min7 } }, 0.8 },
        { minorKeys, { { 1, maj }, { 1, maj7 } }, { { 0, min }, { 0, minmaj7 }, { 7, maj }, { 7, dom7 } }, 0.8 },
        { minorKeys, { { 1, maj }, { 1, maj7 } }, { { 3, maj }, { 3, maj7 } }, 0.6 },
        { minorKeys, { { 8, maj }, { 8, maj7 }, { 2, m7b5 }, { 3, maj }, { 3, maj7 } }, { { 1, maj7 } }, 0.8 },
        { minorKeys, { { 0, min }, { 0, min7 } }, { { 2, min }, { 2, min7 } }, 0.8 },
        { minorKeys, { { 2, min }, { 2, min7 } },
          { { 0, min }, { 0, min7 }, { 7, maj }, { 7, dom7 }, { 5, maj }, { 5, dom7 } }, 0.8 },
        { minorKeys, { { 0, min }, { 0, min7 } }, { { 5, maj }, { 5, dom7 } }, 0.8 },
        { minorKeys, { { 5, maj }, { 5, dom7 } },
          { { 0, min }, { 0, min7 }, { 7, maj }, { 7, dom7 }, { 3, maj }, { 3, maj7 }, { 10, maj }, { 10, maj7 } }, 0.8 },
    };
    return rules;
}

// Rows read: mode, numeral of the dominant followed, chords raised, score.
// A numeral may head several rows; each applies on its own.
const std::vector<FuncRule>& funcRules()
{
    using namespace qual;
    static const std::vector<FuncRule> rules = [] {
        const auto& b = sym::flat;
        const auto viio7 = "vii" + sym::dim + "7/";
        return std::vector<FuncRule> {
            { minorKeys, "V7/iv", { { 5, maj }, { 5, dom7 }, { 5, min }, { 5, min7 } }, 0.8 },
            { minorKeys, "V7/iv", { { 2, min }, { 2, min7 }, { 10, maj }, { 10, dom7 } }, 0.6 },
            { minorKeys, "V7/N", { { 1, maj7 } }, 0.8 },
            { minorKeys, "V7/N", { { 7, maj }, { 7, dom7 }, { 7, min }, { 7, min7 }, { 10, maj }, { 10, dom7 } }, 0.6 },
            { minorKeys, "V7/" + b + "III", { { 3, maj }, { 3, maj7 } }, 0.8 },
            { minorKeys, "V7/" + b + "III", { { 0, min }, { 0, min6 }, { 0, min7 } }, 0.6 },
            { minorKeys, "V7/" + b + "VI", { { 8, maj }, { 8, maj7 } }, 0.8 },
            { minorKeys, "V7/" + b + "VI", { { 5, min }, { 5, min7 }, { 2, min }, { 2, min7 }, { 5, maj }, { 5, dom7 } }, 0.6 },
            { minorKeys, "V7/v", { { 7, min }, { 7, min7 }, { 7, maj }, { 7, dom7 } }, 0.8 },
            { minorKeys, "V7/v", { { 0, min }, { 0, min6 }, { 0, min7 } }, 0.6 },
            { majorKeys, "V7/vi", { { 9, min }, { 9, min7 }, { 2, min }, { 2, min7 } }, 0.8 },
            { majorKeys, "V7/V", { { 9, min }, { 9, min7 } }, 0.6 },
            { majorKeys, "V7/ii", { { 2, min }, { 2, min7 } }, 0.8 },
            { majorKeys, "V7/iii", { { 4, min }, { 4, min7 } }, 0.8 },
            { majorKeys, "V7/ii", { { 7, maj }, { 7, dom7 } }, 0.6 },
            { majorKeys, "V7/iii", { { 9, min }, { 9, min7 } }, 0.6 },
            { majorKeys, "V7/IV", { { 5, maj }, { 5, maj7 } }, 0.8 },
            { majorKeys, "SubV7/IV", { { 5, maj }, { 5, maj7 } }, 0.8 },
            { majorKeys, viio7 + "IV", { { 5, maj }, { 5, maj7 } }, 0.8 },
            { majorKeys, "V7/V", { { 4, min }, { 4, min7 } }, 0.6 },
            { majorKeys, "SubV7/V", { { 4, min }, { 4, min7 } }, 0.6 },
            { majorKeys, viio7 + "V", { { 4, min }, { 4, min7 } }, 0.6 },
            { majorKeys, "V7/N", { { 1, maj }, { 1, maj7 } }, 0.8 },
        };
    }();
    return rules;
}
} // namespace

void applyKeyColorContext (std::vector<ChordSuggestion>& list, const Chord& last, const KeyInfo& key)
{
    if (last.root.isEmpty())
        return;

    const int tonic = noteIndex (key.root);
    const bool major = isMajorKey (key);
    const int lastRoot = noteIndex (last.root);
    const int d = wrapPc (lastRoot - tonic);
    const auto& Q = last.quality;
    const bool lastDiatonic = romanFor (last, key).diatonic;
    const bool lastIsDominantKind = last.type == "secondary_dominant" || last.type == "tritone_sub";

    // The cadential six-four: a tonic triad in second inversion whose numeral
    // says "(6-4)"; a tonic seventh or an I64 is not one.
    const bool cadential = last.inversion == 2 && last.numeral.contains ("(6-4)") && lastRoot == tonic
                           && (Q == qual::maj || Q == qual::min);

    // The diatonic floor judges each suggestion's root and quality alone;
    // one scratch chord serves every suggestion.
    Chord candidate;

    for (auto& s : list)
    {
        const int root = noteIndex (s.root);
        const int sd = wrapPc (root - tonic);
        const auto& q = s.quality;

        // Slash chords, polychords and the applied dominants have passes of
        // their own.
        const bool eligible = s.bass.isEmpty() && s.upperRoot.isEmpty() && s.type != "secondary_dominant"
                              && s.type != "tritone_sub";
        if (eligible)
        {
            for (const auto& rule : colorRules())
                if (fits (rule.mode, major) && holds (rule.previous, d, Q) && holds (rule.targets, sd, q))
                    raiseScore (s, rule.score);

            if (lastIsDominantKind)
                for (const auto& rule : funcRules())
                    if (fits (rule.mode, major) && last.numeral == rule.numeral && holds (rule.targets, sd, q))
                        raiseScore (s, rule.score);
        }

        // In major, any move from one diatonic chord to another is at least
        // medium; the dominant sevenths on I and IV stay as they are, being
        // the secondary dominants of IV and ♭VII.
        if (major && lastDiatonic && root != lastRoot)
        {
            const bool dominantOnTonicOrFour = q == qual::dom7 && (sd == 0 || sd == 5);
            candidate.root = s.root;
            candidate.quality = s.quality;
            if (! dominantOnTonicOrFour && romanFor (candidate, key).diatonic)
                raiseScore (s, 0.6);
        }

        if (cadential)
        {
            // The six-four is the tonic's disguise: it asks for the dominant,
            // not for the tonic again.
            if (root == tonic)
            {
                s.score = juce::jmin (s.score, 0.45);
            }
            else if (eligible && sd == 7 && (q == qual::maj || q == qual::dom7 || (! major && (q == qual::min || q == qual::min7))))
            {
                raiseScore (s, 0.8);
            }
            else if (! major && ((sd == 2 && (q == qual::min || q == qual::min7)) || (sd == 5 && (q == qual::maj || q == qual::dom7))))
            {
                s.score = 0.6;
            }
        }
    }
}

} // namespace MusicTheory
} // namespace sorvane
