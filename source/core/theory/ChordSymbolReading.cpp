#include "core/theory/ChordSymbolReading.h"

#include "core/theory/MusicTheory.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sorvane
{
namespace
{
// The music signs as the plain letters they stand for; the longer first.
struct Replacement
{
    const char* from; // UTF-8
    const char* to;
};
constexpr std::array<Replacement, 9> kSigns { {
    { "\xe2\x99\xaf", "#" },     // ♯
    { "\xe2\x99\xad", "b" },     // ♭
    { "\xc3\xb8" "7", "m7b5" },  // ø7
    { "\xc3\xb8", "m7b5" },      // ø
    { "\xc2\xb0" "7", "dim7" },  // °7
    { "\xc2\xb0", "dim" },       // °
    { "\xce\x94" "7", "maj7" },  // Δ7
    { "\xce\x94", "maj7" },      // Δ
    { "\xe2\x88\x92", "-" },     // the minus sign
} };

// A spelling of a quality, with the tensions it names beside it ("m9": a
// minor seventh with a ninth). Tried longest first, so "m7b5" wins over "m7".
struct QualitySpelling
{
    const char* text;
    const char* quality;
    const char* tension; // empty: none
};
constexpr std::array<QualitySpelling, 52> kQualities { {
    { "m(maj7)", "minmaj7", "" }, { "min(maj7)", "minmaj7", "" }, { "m(M7)", "minmaj7", "" },
    { "minmaj7", "minmaj7", "" }, { "mmaj7", "minmaj7", "" }, { "mM7", "minmaj7", "" },
    { "+(maj7)", "augmaj7", "" }, { "aug(maj7)", "augmaj7", "" }, { "augmaj7", "augmaj7", "" },
    { "+maj7", "augmaj7", "" }, { "maj7#5", "augmaj7", "" }, { "maj7(#5)", "augmaj7", "" },
    { "min7b5", "m7b5", "" }, { "m7(b5)", "m7b5", "" }, { "m7b5", "m7b5", "" }, { "-7b5", "m7b5", "" },
    { "7(b5)", "7b5", "" }, { "7b5", "7b5", "" },
    { "maj13", "maj7", "13" }, { "maj11", "maj7", "11" }, { "maj9", "maj7", "9" },
    { "maj7", "maj7", "" }, { "ma7", "maj7", "" }, { "M7", "maj7", "" },
    { "min13", "min7", "13" }, { "min11", "min7", "11" }, { "min9", "min7", "9" },
    { "m13", "min7", "13" }, { "m11", "min7", "11" }, { "m9", "min7", "9" },
    { "min7", "min7", "" }, { "m7", "min7", "" }, { "-7", "min7", "" },
    { "min6", "min6", "" }, { "m6", "min6", "" }, { "-6", "min6", "" },
    { "dim7", "dim7", "" }, { "o7", "dim7", "" }, { "dim", "dim", "" },
    { "sus4", "sus4", "" }, { "sus2", "sus2", "" }, { "sus", "sus4", "" },
    { "aug", "aug", "" }, { "6/9", "6", "9" }, { "69", "6", "9" },
    { "13", "7", "13" }, { "11", "7", "11" }, { "9", "7", "9" },
    { "min", "min", "" }, { "maj", "maj", "" },
    { "7", "7", "" }, { "6", "6", "" },
} };
// The shortest spellings, tried only when no longer one fits: "o" and "m"
// begin longer spellings, "+" and "-" stand alone.
constexpr std::array<QualitySpelling, 4> kShortQualities { {
    { "o", "dim", "" }, { "+", "aug", "" }, { "m", "min", "" }, { "-", "min", "" },
} };

/** A note name at the start of `text` (a letter A to G, either case, and at
    most one "#" or "b"), its length in `length`; empty when there is none. */
juce::String noteAtStart (const juce::String& text, int& length)
{
    length = 0;
    if (text.isEmpty())
        return {};
    const auto letter = juce::CharacterFunctions::toUpperCase (text[0]);
    if (letter < 'A' || letter > 'G')
        return {};
    juce::String name = juce::String::charToString (letter);
    length = 1;
    if (text.length() > 1 && (text[1] == '#' || text[1] == 'b'))
    {
        name << juce::String::charToString (text[1]);
        length = 2;
    }
    return name;
}

/** The tensions spelled in `text` ("b9#11", "(b9,13)", "add9"), added to
    `tensions`; false when anything else is there, a tension comes twice or
    two of one group meet. */
bool readTensions (juce::String text, juce::StringArray& tensions)
{
    text = text.replace ("add", "");
    int at = 0;
    while (at < text.length())
    {
        const auto c = text[at];
        if (c == '(' || c == ')' || c == ',' || c == '/')
        {
            ++at;
            continue;
        }

        juce::String id;
        if (c == 'b' || c == '#')
        {
            id << juce::String::charToString (c);
            ++at;
        }
        int digits = 0;
        while (at + digits < text.length() && juce::CharacterFunctions::isDigit (text[at + digits]))
            ++digits;
        id << text.substring (at, at + digits);
        at += digits;

        const auto& known = MusicTheory::extensions();
        if (digits == 0 || std::none_of (known.begin(), known.end(), [&id] (const ExtensionDef& e) { return e.id == id; }))
            return false;
        for (const auto& group : MusicTheory::exclusiveGroups())
            if (group.contains (id))
                for (const auto& other : group)
                    if (tensions.contains (other))
                        return false;
        tensions.add (id);
    }
    return true;
}

// The order a chord symbol lists its tensions in.
juce::StringArray inTensionOrder (const juce::StringArray& tensions)
{
    static const juce::StringArray order { "b9", "9", "#9", "11", "#11", "13", "b13" };
    juce::StringArray ordered;
    for (const auto& id : order)
        if (tensions.contains (id))
            ordered.add (id);
    return ordered;
}
} // namespace

std::optional<ChordSymbolParts> readChordSymbol (const juce::String& symbol)
{
    auto text = symbol.removeCharacters (" \t");
    for (const auto& sign : kSigns)
        text = text.replace (juce::String (juce::CharPointer_UTF8 (sign.from)), sign.to);

    ChordSymbolParts parts;
    int length = 0;
    parts.root = noteAtStart (text, length);
    if (parts.root.isEmpty())
        return std::nullopt;
    text = text.substring (length);

    // A slash bass: the last "/" followed by a note name and nothing else
    // ("6/9" is a chord, not a bass).
    const int slash = text.lastIndexOfChar ('/');
    if (slash >= 0)
    {
        int bassLength = 0;
        const auto bass = noteAtStart (text.substring (slash + 1), bassLength);
        if (bass.isNotEmpty() && slash + 1 + bassLength == text.length())
        {
            parts.bass = bass;
            text = text.substring (0, slash);
        }
    }

    // The quality: the longest spelling that begins the rest; none is major.
    parts.quality = "maj";
    const auto takeQuality = [&] (const auto& table)
    {
        const QualitySpelling* best = nullptr;
        for (const auto& spelling : table)
            if (text.startsWith (spelling.text) && (best == nullptr || std::strlen (spelling.text) > std::strlen (best->text)))
                best = &spelling;
        if (best == nullptr)
            return false;
        parts.quality = best->quality;
        if (*best->tension != 0)
            parts.extensions.add (best->tension);
        text = text.substring ((int) std::strlen (best->text));
        return true;
    };
    if (! takeQuality (kQualities))
        takeQuality (kShortQualities);

    if (! readTensions (text, parts.extensions))
        return std::nullopt;
    parts.extensions = inTensionOrder (parts.extensions);
    return parts;
}

} // namespace sorvane
