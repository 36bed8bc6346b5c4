// Pivot chords for a key change: chords the old and the new key share, the
// old key's borrowed chords that the new key owns, and the chromatic chords
// that lead into the new key.

#include "core/suggest/SuggestionHelpers.h"

#include <algorithm>
#include <utility>

namespace sorvane
{
namespace MusicTheory
{
namespace
{

// The new key's row holding the chord (pitch class, quality); nullptr when
// the chord is not diatonic there.
const RomanEntry* rowInKey (int pc, const juce::String& quality, const KeyInfo& key)
{
    const int offset = wrapPc (pc - noteIndex (key.root));
    for (const auto& row : romanTableFor (key))
        if (row.semitones == offset && row.quality == quality)
            return &row;
    return nullptr;
}

ChordSuggestion makeChromaticPivot (int pc, const juce::String& quality, int spelling, const juce::String& numeral,
                                    const char* categoryKey)
{
    return makeSuggestion (spellRoot (pc, spelling), quality, numeral, categoryKey, "chromatic", 0.6);
}

// Triad quality from the third and fifth above a mode's degree.
juce::String triadQuality (int third, int fifth)
{
    if (third == 4 && fifth == 7) return qual::maj;
    if (third == 3 && fifth == 7) return qual::min;
    if (third == 3 && fifth == 6) return qual::dim;
    if (third == 4 && fifth == 8) return qual::aug;
    return qual::maj;
}

std::vector<ChordSuggestion> diatonicPivots (const KeyInfo& from, const KeyInfo& to)
{
    const int fromTonic = noteIndex (from.root);
    const bool flats = keySignatureHint (from) < 0;

    std::vector<ChordSuggestion> items;
    for (const auto& row : romanTableFor (from))
    {
        const int pc = wrapPc (fromTonic + row.semitones);
        if (const auto* partner = rowInKey (pc, row.quality, to))
        {
            auto s = makeSuggestion (spellRoot (pc, flats ? -1 : 1), row.quality, row.numeral + sym::arrow + partner->numeral,
                                "pivot_chord", "diatonic", 0.8);
            s.fromPalette = true;
            items.push_back (std::move (s));
        }
    }
    return items;
}

// Triads of the other modes on the old tonic that the new key owns and the
// old key does not; each chord is offered once, by the first mode that has it.
std::vector<ChordSuggestion> modalPivots (const KeyInfo& from, const KeyInfo& to)
{
    const int fromTonic = noteIndex (from.root);
    const juce::String parent (isMajorKey (from) ? "ionian" : "aeolian");

    std::vector<std::pair<int, juce::String>> seen;
    for (const auto& row : romanTableFor (from))
        seen.emplace_back (wrapPc (fromTonic + row.semitones), row.quality);
    auto alreadySeen = [&] (int pc, const juce::String& quality) {
        return std::find (seen.begin(), seen.end(), std::make_pair (pc, quality)) != seen.end();
    };

    std::vector<ChordSuggestion> items;
    for (const auto& mode : modes())
    {
        if (mode.id == parent)
            continue;

        const auto& steps = mode.intervals;
        for (int d = 0; d < 7; ++d)
        {
            auto above = [&] (int count) {
                const int interval = steps[(size_t) ((d + count) % 7)] - steps[(size_t) d];
                return interval > 0 ? interval : interval + 12;
            };
            const auto quality = triadQuality (above (2), above (4));
            const int step = steps[(size_t) d];
            const int pc = wrapPc (fromTonic + step);

            if (alreadySeen (pc, quality))
                continue;
            const auto* partner = rowInKey (pc, quality, to);
            if (partner == nullptr)
                continue;

            const bool lowered = wrapPc (step - kMajorScaleSteps[d]) == 11;
            const auto numeral = degreeNumeral (d, step, quality) + " (" + mode.name + ")" + sym::arrow
                                 + partner->numeral;
            items.push_back (makeSuggestion (spellRoot (pc, lowered ? -1 : 1), quality, numeral, "modal_pivot", "modal", 0.65));
            seen.emplace_back (pc, quality);
        }
    }
    return items;
}

void addCategory (std::vector<PivotCategory>& categories, const char* title, std::vector<ChordSuggestion> items)
{
    if (! items.empty())
        categories.push_back ({ title, std::move (items) });
}
} // namespace

std::vector<PivotCategory> chromaticPivotCategories (const KeyInfo& from, const KeyInfo& to)
{
    const int fromTonic = noteIndex (from.root);
    const int toTonic = noteIndex (to.root);
    const bool fromMajor = isMajorKey (from);
    const auto& arrow = sym::arrow;

    std::vector<PivotCategory> categories;

    // The old key's ♭II, when the new key has it as a major triad.
    {
        std::vector<ChordSuggestion> items;
        const int pc = wrapPc (fromTonic + 1);
        if (const auto* row = rowInKey (pc, qual::maj, to))
            items.push_back (makeChromaticPivot (pc, qual::maj, -1, "N" + arrow + row->numeral, "neapolitan"));
        addCategory (categories, "Neapolitan", std::move (items));
    }

    // The old key's German sixth on ♭6 is the new major key's V7.
    {
        std::vector<ChordSuggestion> items;
        const int pc = wrapPc (fromTonic + 8);
        if (isMajorKey (to) && pc == wrapPc (toTonic + 7))
            items.push_back (makeChromaticPivot (pc, qual::dom7, -1, "Ger" + sym::supPlus + sym::sup6 + arrow + "V7",
                                                 "augmented_sixth"));
        addCategory (categories, "Ger+6", std::move (items));
    }

    // Mediants a third away, major from a major key, minor from a minor one.
    {
        struct Mediant
        {
            int offset;
            juce::String numeral;
            int spelling;
        };
        const auto& b = sym::flat;
        const std::vector<Mediant> mediants = fromMajor
            ? std::vector<Mediant> { { 3, b + "III", -1 }, { 4, "III", 1 }, { 8, b + "VI", -1 }, { 9, "VI", 1 } }
            : std::vector<Mediant> { { 3, b + "iii", -1 }, { 4, "iii", 1 }, { 8, b + "vi", -1 }, { 9, "vi", 1 } };
        const auto& quality = fromMajor ? qual::maj : qual::min;

        std::vector<ChordSuggestion> items;
        for (const auto& m : mediants)
        {
            const int pc = wrapPc (fromTonic + m.offset);
            if (const auto* row = rowInKey (pc, quality, to))
                items.push_back (makeChromaticPivot (pc, quality, m.spelling, m.numeral + arrow + row->numeral,
                                                     "chromatic_mediant"));
        }
        addCategory (categories, "Chromatic Mediant", std::move (items));
    }

    // Passing diminished triads belong to a major old key only.
    if (fromMajor)
    {
        const std::pair<int, juce::String> ascending[] = {
            { 1, sym::sharp + "i" + sym::dim },
            { 3, sym::sharp + "ii" + sym::dim },
            { 6, sym::sharp + "iv" + sym::dim },
            { 8, sym::sharp + "v" + sym::dim },
        };
        std::vector<ChordSuggestion> items;
        for (const auto& [offset, numeral] : ascending)
        {
            const int pc = wrapPc (fromTonic + offset);
            if (const auto* row = rowInKey (pc, qual::dim, to))
                items.push_back (makeChromaticPivot (pc, qual::dim, 1, numeral + arrow + row->numeral,
                                                     "diminished_ascending"));
        }
        addCategory (categories, "Ascending Dim", std::move (items));

        std::vector<ChordSuggestion> descending;
        const int pc = wrapPc (fromTonic + 3);
        if (const auto* row = rowInKey (pc, qual::dim, to))
            descending.push_back (makeChromaticPivot (pc, qual::dim, -1,
                                                      sym::flat + "iii" + sym::dim + arrow + row->numeral,
                                                      "diminished_descending"));
        addCategory (categories, "Descending Dim", std::move (descending));
    }

    return categories;
}

std::vector<PivotCategory> pivotCategories (const KeyInfo& from, const KeyInfo& to)
{
    std::vector<PivotCategory> categories;
    addCategory (categories, "Diatonic", diatonicPivots (from, to));
    addCategory (categories, "Modal", modalPivots (from, to));
    for (auto& category : chromaticPivotCategories (from, to))
        categories.push_back (std::move (category));
    return categories;
}

} // namespace MusicTheory
} // namespace sorvane
