// Tension availability: which extensions suit a seventh chord in a key, from
// a short list of rules and from tables of the key's seventh chords, which
// name their chords by Roman-numeral symbols ("ii-7", "bVImaj7", "V7/iii").

#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cstring>

namespace sorvane::MusicTheory
{
namespace
{
    // A Roman symbol that parseChordSymbol turns into a degree and a quality, with the tension ids
    // it rates as available and as avoid.
    struct TensionRow
    {
        const char* symbol;
        juce::StringArray available, avoid;
    };

    using Ratings = std::map<juce::String, TensionStatus>;

    const std::vector<TensionRow>& majorKeyTensions()
    {
        // Searched in order by the degree and quality parsed from each symbol; only the first
        // match is applied.
        static const std::vector<TensionRow> rows {
            { "Imaj7", { "9", "13" }, { "11" } },
            { "ii-7", { "9", "11" }, { "13" } },
            { "iii-7", { "11" }, { "9", "13" } },
            { "IVmaj7", { "9", "11", "13" }, {} },
            { "V7", { "9", "13" }, { "11" } },
            { "vi-7", { "9", "11" }, { "13" } },
            { "vii-7(b5)", { "11", "13" }, { "9" } },
        };
        return rows;
    }

    // Rules that run before the tables pre-empt most of the minor rows; the
    // table keeps them all so that it reads as the key's full set.
    const std::vector<TensionRow>& minorKeyTensions()
    {
        // "IV" has no suffix, so its upper case alone makes it (5, "maj7"); "bVImaj7" parses as
        // (8, "maj7").
        static const std::vector<TensionRow> rows {
            { "i-7", { "9", "11" }, { "13" } },
            { "I-maj7", { "9", "11" }, { "13" } },
            { "ii-7(b5)", { "11", "13" }, { "9" } },
            { "bIIImaj7", { "9", "13" }, { "11" } },
            { "iv-7", { "9", "11" }, { "13" } },
            { "IV", { "9", "#11", "13" }, {} },
            { "v-7", { "b9", "11", "b13" }, {} },
            { "V7", { "b9", "#9", "b13" }, { "11" } },
            { "bVImaj7", { "9", "#11", "13" }, {} },
            { "bVII7", { "9", "13" }, { "11" } },
        };
        return rows;
    }

    const std::vector<TensionRow>& majorKeySecondaryDomTensions()
    {
        // Only the text after "V7/" is parsed, and a row applies to the dominant seventh a fifth
        // above that degree, so "V7/vi" rates degree 4.
        static const std::vector<TensionRow> rows {
            { "V7/ii", { "9", "b9", "b13" }, { "11" } },
            { "V7/iii", { "b9", "b13" }, { "11" } },
            { "V7/IV", { "9", "13" }, { "11" } },
            { "V7/V", { "9", "13" }, { "11" } },
            { "V7/vi", { "b9", "b13" }, { "11" } },
        };
        return rows;
    }

    const std::vector<TensionRow>& minorKeySecondaryDomTensions()
    {
        // "V7/bVII" rates only 11, as avoid, and leaves every other tension unrated.
        static const std::vector<TensionRow> rows {
            { "V7/ii", { "b9", "#9", "b13" }, { "11" } },
            { "V7/iv", { "b9", "#9", "b13" }, { "11" } },
            { "V7/V", { "b9", "#9", "b13" }, { "11" } },
            { "V7/bIII", { "b9", "13" }, { "11" } },
            { "V7/bVI", { "9", "13" }, { "11" } },
            { "V7/bVII", {}, { "11" } },
        };
        return rows;
    }

    void rate (Ratings& ratings, const juce::StringArray& ids, TensionStatus status)
    {
        // A later rating overwrites an earlier one for the same id.
        for (const auto& id : ids)
            ratings[id] = status;
    }

    void apply (Ratings& ratings, const TensionRow& row)
    {
        // Available goes first and avoid second, so an id in both lists would end as Avoid.
        rate (ratings, row.available, TensionStatus::Available);
        rate (ratings, row.avoid, TensionStatus::Avoid);
    }

    bool isOneOf (int degree, const std::vector<int>& degrees)
    {
        return std::find (degrees.begin(), degrees.end(), degree) != degrees.end();
    }

    /** One rule of the decision list that precedes the tables: a quality on
        some degrees (in a minor key only, when so marked) gets `available`,
        and in a minor key, on `avoidDegrees`, also `avoid`. */
    struct TensionRule
    {
        const char* quality;
        std::vector<int> degrees;
        bool minorKeyOnly;
        juce::StringArray available;
        // Applied only in a minor key and only on avoidDegrees, even for rules that match in both
        // modes.
        const char* avoid;              // nullptr for none
        std::vector<int> avoidDegrees;
    };

    /** Applies the first rule that matches; returns false when none does. */
    bool applyRules (Ratings& ratings, const juce::String& quality, int degree, bool minorKey)
    {
        static const juce::StringArray natural { "9", "11", "13" };
        static const juce::StringArray lydian { "9", "#11", "13" };

        // Tried in this order; the first match ends the list.
        static const std::vector<TensionRule> rules {
            { "minmaj7", { 0, 5 },         true,  natural,                   nullptr, {} },
            { "min7",    { 0, 5, 7 },      false, natural,                   "b9",    { 7 } },
            { "min7",    { 2 },            true,  natural,                   "b9",    { 2 } },
            { "7",       { 2, 5, 8, 10 },  false, lydian,                    "11",    { 5, 10 } },
            { "maj7",    { 1, 3, 8, 10 },  false, lydian,                    nullptr, {} },
            { "m7b5",    { 2, 6, 9 },      false, { "11", "b13" },           "b9",    { 2 } },
            { "7",       { 7 },            true,  { "b9", "#9", "b13" },     "11",    { 7 } },
        };

        for (const auto& rule : rules)
        {
            // A "7" on degree 5 passes the fourth rule: in a minor key it gets 9, #11 and 13
            // available and 11 avoid, while in a major key it gets only the three available.
            if (quality != rule.quality || ! isOneOf (degree, rule.degrees) || (rule.minorKeyOnly && ! minorKey))
                continue;

            rate (ratings, rule.available, TensionStatus::Available);
            if (rule.avoid != nullptr && minorKey && isOneOf (degree, rule.avoidDegrees))
                ratings[rule.avoid] = TensionStatus::Avoid;
            return true;
        }
        // No match leaves the ratings untouched, so the tables can still fill them.
        return false;
    }
} // namespace

std::pair<int, juce::String> parseChordSymbol (const juce::String& symbol)
{
    // Longer numerals first, so that "VII" is not read as "V".
    struct Numeral
    {
        const char* text;
        int degree;
    };
    static constexpr Numeral numerals[] {
        { "VII", 11 }, { "vii", 11 }, { "VI", 9 }, { "vi", 9 }, { "V", 7 }, { "v", 7 }, { "IV", 5 },
        { "iv", 5 }, { "III", 4 }, { "iii", 4 }, { "II", 2 }, { "ii", 2 }, { "I", 0 }, { "i", 0 },
    };
    struct Suffix
    {
        const char* prefix;
        const char* quality;
    };
    static constexpr Suffix suffixes[] {
        { "-maj7", "maj7" }, { "maj7", "maj7" }, { "-7(b5)", "m7b5" }, { "-7", "min7" }, { "7", "7" }, { "+", "aug" },
    };

    // A single leading 'b' or '#' moves the degree a semitone down or up, applied after the
    // numeral is read.
    int offset = 0;
    if (symbol.startsWithChar ('b'))
        offset = -1;
    else if (symbol.startsWithChar ('#'))
        offset = 1;

    auto rest = offset != 0 ? symbol.substring (1) : symbol;

    // If no numeral matches, the degree stays 0, the quality stays "maj7", and the whole rest is
    // then tried as a suffix.
    int degree = 0;
    juce::String quality ("maj7");
    for (const auto& numeral : numerals)
    {
        if (rest.startsWith (numeral.text))
        {
            degree = numeral.degree;
            const bool lowerCase = numeral.text[0] >= 'a' && numeral.text[0] <= 'z';
            // Case alone sets the quality when no suffix follows: "iv" gives "min7" and "IV" gives
            // "maj7".
            quality = lowerCase ? "min7" : "maj7";
            rest = rest.substring ((int) std::strlen (numeral.text));
            break;
        }
    }

    // Suffixes need only start the rest and are tried in order, so "-7(b5)" is checked before
    // "-7", which would also match it.
    for (const auto& suffix : suffixes)
    {
        if (rest.startsWith (suffix.prefix))
        {
            quality = suffix.quality;
            break;
        }
    }

    // "bVImaj7" reads offset -1, numeral "VI" at 9 and suffix "maj7", giving (8, "maj7"); wrapping
    // keeps "bI" at 11 instead of -1.
    return { wrapPc (degree + offset), quality };
}

// The rule list is tried first, then, for dominant sevenths only, the secondary-dominant tables,
// then the key's diatonic table, and the first match returns. Qualities outside the five seventh
// chords get an empty map. A mode that is neither exactly "major" nor "minor" reads the minor
// tables but skips minor-only rules and avoid marks.
std::map<juce::String, TensionStatus> availableTensions (const Chord& chord, const KeyInfo& key)
{
    Ratings ratings;

    const auto& quality = chord.quality;
    if (! (quality == "7" || quality == "maj7" || quality == "min7" || quality == "m7b5" || quality == "minmaj7"))
        return ratings;

    const int degree = wrapPc (noteIndex (chord.root) - noteIndex (key.root));
    const bool majorKey = key.mode == "major";
    const bool minorKey = key.mode == "minor";

    if (applyRules (ratings, quality, degree, minorKey))
        return ratings;

    if (quality == "7")
    {
        // Only the target's degree counts: a dominant seventh a fifth above it.
        const juce::String prefix ("V7/");
        // In a major key a "7" on degree 4 misses every rule and matches "V7/vi", so b9 and b13
        // are available and 11 is avoid.
        for (const auto& row : majorKey ? majorKeySecondaryDomTensions() : minorKeySecondaryDomTensions())
        {
            const juce::String symbol (row.symbol);
            if (! symbol.startsWith (prefix))
                continue;

            if (wrapPc (parseChordSymbol (symbol.substring (prefix.length())).first + 7) == degree)
            {
                apply (ratings, row);
                return ratings;
            }
        }
    }

    for (const auto& row : majorKey ? majorKeyTensions() : minorKeyTensions())
    {
        const auto parsed = parseChordSymbol (row.symbol);
        // Both the degree and the parsed quality must match: a "7" on degree 7 of a major key
        // reaches row "V7", with 9 and 13 available and 11 avoid.
        if (parsed.first == degree && parsed.second == quality)
        {
            apply (ratings, row);
            break;
        }
    }

    // Empty when nothing matched, e.g. a maj7 on degree 6 of a major key.
    return ratings;
}

} // namespace sorvane::MusicTheory
