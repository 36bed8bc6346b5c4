/*
 * Shared building blocks for the suggestion generators and passes: turning a degree and quality
 * into Roman-numeral text, comparing numerals without their accidental, assembling scored
 * suggestions with their variant menus, and ASCII-only case mapping. The functions keep no state
 * of their own; each builds its result from its arguments and the key's tables.
 */
#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{

juce::String stripAccidental (const juce::String& text)
{
    // An empty text is returned as it is, since reading text[0] needs at least one character.
    if (text.isEmpty())
        return text;

    const auto first = text[0];
    // Only a lower-case "b" counts as a flat, so a numeral such as "bVI" loses its accidental
    // while a root written "B" stays whole.
    const bool accidental = first == '#' || first == 'b'
                            || text.startsWith (sym::sharp) || text.startsWith (sym::flat);
    return accidental ? text.substring (1) : text;
}

juce::String degreeNumeral (int degree, int semitones, const juce::String& quality)
{
    static const char* const bases[] = { "I", "II", "III", "IV", "V", "VI", "VII" };

    if (degree < 0 || degree > 6)
        return {};

    juce::String accidental;
    // The offset is measured against the major scale whatever the key, e.g. degree 5 with
    // semitones 8 gives wrapPc (8 - 9) = 11, so a flat: "♭VI".
    const int offset = wrapPc (semitones - kMajorScaleSteps[degree]);
    // Only a half step down or up gets a sign; any other offset is written with no accidental.
    if (offset == 11)
        accidental = sym::flat;
    else if (offset == 1)
        accidental = sym::sharp;

    // These minor-third qualities set the numeral in lower case, so degree 6, semitones 11 and
    // "dim7" give "vii" + "°" + "7".
    const bool lower = quality == qual::min || quality == qual::min7 || quality == qual::dim
                       || quality == qual::dim7 || quality == qual::m7b5 || quality == qual::min6;
    juce::String base (bases[degree]);
    if (lower)
        base = base.toLowerCase();
    if (quality == qual::dim || quality == qual::dim7)
        base += sym::dim;

    juce::String suffix;
    if (quality == qual::dom7 || quality == qual::min7 || quality == qual::dim7)
        suffix = "7";
    else if (quality == qual::maj7)
        suffix = "maj7";
    else if (quality == qual::m7b5)
        suffix = sym::halfDim + "7";
    else if (quality == qual::dom7b5)
        suffix = "7" + sym::flat + "5";
    else if (quality == qual::six || quality == qual::min6)
        suffix = "6";

    return accidental + base + suffix;
}

void attachDimTriadVariant (ChordSuggestion& suggestion)
{
    // One trailing "7" is dropped only when the numeral ends with it, so "vii°7" gives the triad
    // numeral "vii°".
    const auto triadNumeral = suggestion.numeral.endsWith ("7") ? suggestion.numeral.dropLastCharacters (1)
                                                                : suggestion.numeral;
    // The triad comes first and the suggestion's own seventh second, matching the menu order of
    // the variants.
    suggestion.variants.push_back ({ qual::dim, formatChord (suggestion.root, qual::dim, {}), triadNumeral });
    suggestion.variants.push_back ({ qual::dim7, suggestion.display, suggestion.numeral });
}

const RomanEntry* findRomanRow (const std::vector<RomanEntry>& table, const juce::String& numeral)
{
    const auto wanted = stripAccidental (numeral);
    for (const auto& row : table)
        if (stripAccidental (row.numeral) == wanted)
            return &row;
    // The returned pointer points into `table` and stays valid only as long as that table does.
    return nullptr;
}

ChordSuggestion makeSuggestion (const juce::String& root, const juce::String& quality,
                                const juce::String& numeral, const juce::String& category,
                                const juce::String& type, double score)
{
    // A default ChordSuggestion already holds a fresh id, so each call returns a new one.
    ChordSuggestion s;
    s.root = root;
    s.quality = quality;
    s.display = formatChord (root, quality, {});
    s.numeral = numeral;
    s.category = category;
    s.type = type;
    s.score = score;
    return s;
}

ChordSuggestion makeRelatedTwo (const juce::String& dominantRoot, bool minorTarget,
                                const juce::String& categoryAndType)
{
    // The ii lies a fifth above the dominant's root (a fourth below it).
    const bool flatNames = dominantRoot.containsChar ('b');
    // For a "G" dominant, 7 + 7 = 14 wraps to 2; for "Db", 1 + 7 = 8, spelled with flats.
    const auto root = spellRoot (wrapPc (noteIndex (dominantRoot) + 7), flatNames ? -1 : 1);
    auto s = makeSuggestion (root, minorTarget ? qual::m7b5 : qual::min7,
                             minorTarget ? "ii" + sym::halfDim + "7" : juce::String ("ii7"),
                             categoryAndType, categoryAndType, 0.8);
    // The fixed score of 0.8 and insertBefore both apply before the variants are attached.
    s.insertBefore = true;

    const auto triadQuality = minorTarget ? qual::dim : qual::min;
    s.variants.push_back ({ triadQuality, formatChord (root, triadQuality, {}),
                            minorTarget ? "ii" + sym::dim : juce::String ("ii") });
    s.variants.push_back ({ s.quality, s.display, s.numeral });
    return s;
}

namespace
{
// UTF-8 never uses ASCII byte values inside a multi-byte character, so
// mapping the ASCII bytes leaves every other character intact.
juce::String mapAscii (const juce::String& text, bool upper)
{
    // Each character is handled as its UTF-8 bytes, and the whole byte string is decoded back with
    // its exact length.
    auto bytes = text.toStdString();
    for (auto& b : bytes)
    {
        if (upper && b >= 'a' && b <= 'z')
            b = static_cast<char> (b - 'a' + 'A');
        else if (! upper && b >= 'A' && b <= 'Z')
            b = static_cast<char> (b - 'A' + 'a');
    }
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}
} // namespace

juce::String asciiUpper (const juce::String& text) { return mapAscii (text, true); }
juce::String asciiLower (const juce::String& text) { return mapAscii (text, false); }

} // namespace MusicTheory
} // namespace sorvane
