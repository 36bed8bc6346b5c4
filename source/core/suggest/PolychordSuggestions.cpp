// The "polychord" category: a triad stacked over the last chord, chosen by
// the last chord's function.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{
namespace
{
// One stacked triad: its root `offset` above the lower root, named from the
// flat table or the sharp one, its quality, the quality the lower chord is
// restated as, and the two-level numeral.
struct PolychordRow
{
    int offset;
    bool flatNames;
    juce::String upperQuality;
    juce::String lowerQuality;
    juce::String numeral;
};

// Rows over a tonic or pre-dominant, by the numerals that select them.
struct FunctionRows
{
    bool majorKey;
    juce::StringArray numerals;
    std::vector<PolychordRow> rows;
};

const std::vector<FunctionRows>& tonicAndPredominantRows()
{
    using namespace qual;
    static const std::vector<FunctionRows> table = [] {
        const auto& b = sym::flat;
        return std::vector<FunctionRows> {
            { false, { "i", "i7" }, { { 7, false, min, min7, "v|i7" }, { 10, true, maj, min7, b + "VII|i7" } } },
            { false, { "iv", "iv7" }, { { 2, false, min, min7, "ii|iv7" } } },
            { true, { "I", "Imaj7", "I6" }, { { 7, false, maj, maj7, "V|Imaj7" }, { 7, false, maj, six, "V|I6" } } },
            { true, { "IV", "IVmaj7" }, { { 2, false, maj, maj7, "II|IVmaj7" } } },
            { true, { "ii", "ii7" }, { { 7, false, min, min7, "v|ii7" } } },
        };
    }();
    return table;
}

// Upper triads over a dominant seventh that resolves: the altered and
// tritone colours first, then the triad on the fifth, diminished when the
// dominant's target is minor.
struct DominantRows
{
    std::vector<PolychordRow> always, minorTarget, otherTarget;
};

const DominantRows& dominantRows()
{
    using namespace qual;
    static const DominantRows rows = [] {
        const auto& b = sym::flat;
        return DominantRows {
            {
                { 1, true, min, dom7, b + "ii|V7" },
                { 9, false, min, dom7, "vi|V7" },
                { 9, false, maj, dom7, "VI|V7" },
                { 8, true, maj, dom7, b + "VI|V7" },
                { 6, true, maj, dom7, b + "V|V7" },
            },
            { { 7, false, dim, dom7, "v" + sym::dim + "|V7" } },
            { { 7, false, min, dom7, "v|V7" }, { 2, false, maj, dom7, "II|V7" } },
        };
    }();
    return rows;
}

bool isMinorTriad (const RomanEntry* row)
{
    return row != nullptr && (row->quality == qual::min || row->quality == qual::dim);
}

const RomanEntry* rowOnSemitones (const std::vector<RomanEntry>& table, int semitones)
{
    for (const auto& row : table)
        if (row.semitones == semitones)
            return &row;
    return nullptr;
}

ChordSuggestion addPolychord (const juce::String& lowerRoot, const juce::String& lowerQuality,
                              const juce::String& upperRoot, const juce::String& upperQuality,
                              const juce::String& numeral)
{
    auto s = makeSuggestion (lowerRoot, lowerQuality, numeral, "polychord", "polychord", 0.85);
    s.upperRoot = upperRoot;
    s.upperQuality = upperQuality;
    s.display = polychordName (upperRoot, upperQuality, lowerRoot, lowerQuality, {});
    return s;
}

void appendRows (std::vector<ChordSuggestion>& list, const Chord& last, const std::vector<PolychordRow>& rows)
{
    const int lowerPc = noteIndex (last.root);
    for (const auto& row : rows)
        list.push_back (addPolychord (last.root, row.lowerQuality,
                                      spellRoot (lowerPc + row.offset, row.flatNames ? -1 : 1),
                                      row.upperQuality, row.numeral));
}
} // namespace

std::vector<ChordSuggestion> generatePolychords (const std::vector<Chord>& progression, const KeyInfo& key)
{
    std::vector<ChordSuggestion> list;
    if (progression.empty())
        return list;

    const auto& last = progression.back();
    const auto n = romanFor (last, key).numeral;
    const bool major = isMajorKey (key);
    const auto& table = romanTableFor (key);

    for (const auto& group : tonicAndPredominantRows())
    {
        if (group.majorKey == major && group.numerals.contains (n))
        {
            appendRows (list, last, group.rows);
            break;
        }
    }

    if (last.quality != qual::dom7)
        return list;

    // Which dominant this is decides whether its target, a fifth below, is
    // a minor chord.
    bool minorTarget = false;
    if (last.type == "secondary_dominant" && last.numeral.startsWith ("V7/"))
    {
        minorTarget = isMinorTriad (findRomanRow (table, last.numeral.substring (3)));
    }
    else if (n == "V7")
    {
        minorTarget = ! major;
    }
    else if (last.type == "polychord")
    {
        const int o = wrapPc (noteIndex (last.root) - noteIndex (key.root) - 7);
        minorTarget = o == 0 ? ! major : isMinorTriad (rowOnSemitones (table, o));
    }
    else
    {
        return list;
    }

    const auto& rows = dominantRows();
    appendRows (list, last, rows.always);
    appendRows (list, last, minorTarget ? rows.minorTarget : rows.otherTarget);
    return list;
}

} // namespace MusicTheory
} // namespace sorvane
