// The chromatic context pass: chromatic harmony raised by the last chord
// itself, judged by the numeral its producer stored.

#include "core/suggest/SuggestionHelpers.h"

#include <cstring>

namespace sorvane
{
namespace MusicTheory
{
namespace
{
// The last chord's degree: its numeral without one seventh or sixth suffix
// and without a leading accidental, so that "IVmaj7" and "N6" read as the
// degree they stand on.
juce::String lastDegreeOf (const juce::String& numeral)
{
    auto degree = numeral;
    for (const char* suffix : { "maj7", "7", "6" })
    {
        if (degree.endsWith (suffix))
        {
            degree = degree.dropLastCharacters ((int) std::strlen (suffix));
            break;
        }
    }
    return stripAccidental (degree);
}

void raiseDiatonic (std::vector<ChordSuggestion>& suggestions, const juce::StringArray& numerals, double value)
{
    for (auto& s : suggestions)
        if (s.type == "diatonic" && numerals.contains (s.numeral))
            raiseScore (s, value);
}

void raiseByNumeral (std::vector<ChordSuggestion>& suggestions, const juce::StringArray& numerals, double value)
{
    for (auto& s : suggestions)
        if (numerals.contains (s.numeral))
            raiseScore (s, value);
}

// Where a diminished chord in last place resolves: its numerals (seventh and
// triad), then the diatonic numerals raised and by how much.
struct DiminishedResolution
{
    juce::StringArray last;
    juce::StringArray raised;
    double value;
};

// Only the first row naming the last chord applies.
void resolveByFirstRow (std::vector<ChordSuggestion>& suggestions, const juce::String& lastNumeral,
                        const std::vector<DiminishedResolution>& rows)
{
    for (const auto& row : rows)
    {
        if (row.last.contains (lastNumeral))
        {
            raiseDiatonic (suggestions, row.raised, row.value);
            return;
        }
    }
}

struct Diminished
{
    juce::String sharpI, sharpII, sharpIV, sharpV, flatIII, i, v;

    Diminished()
    {
        const auto seventh = [] (const juce::String& accidental, const char* degree) {
            return accidental + degree + sym::dim + "7";
        };
        sharpI = seventh (sym::sharp, "i");
        sharpII = seventh (sym::sharp, "ii");
        sharpIV = seventh (sym::sharp, "iv");
        sharpV = seventh (sym::sharp, "v");
        flatIII = seventh (sym::flat, "iii");
        i = seventh ({}, "i");
        v = seventh ({}, "v");
    }

    /** The seventh and its triad ("♯iv°7", "♯iv°"). */
    static juce::StringArray withTriad (const juce::String& seventh)
    {
        return { seventh, seventh.dropLastCharacters (1) };
    }
};

void resolveDiminishedInMajor (std::vector<ChordSuggestion>& suggestions, const juce::String& lastNumeral,
                               const Diminished& dim)
{
    if (Diminished::withTriad (dim.sharpI).contains (lastNumeral))
    {
        // ♯i°7 leads to ii, or to the V7/V that ii stands in for.
        raiseDiatonic (suggestions, { "ii", "ii7" }, 0.95);
        for (auto& s : suggestions)
            if (s.type == "secondary_dominant" && s.numeral == "V7/V")
                raiseScore (s, 0.92);
        return;
    }

    resolveByFirstRow (suggestions, lastNumeral, {
        { Diminished::withTriad (dim.sharpII), { "iii", "iii7", "I", "Imaj7" }, 0.92 },
        { Diminished::withTriad (dim.sharpIV), { "I(6-4)" }, 0.95 },
        { Diminished::withTriad (dim.sharpV), { "vi", "vi7" }, 0.92 },
        { Diminished::withTriad (dim.flatIII), { "ii", "ii7" }, 0.92 },
        { Diminished::withTriad (dim.i), { "I", "Imaj7" }, 0.95 },
        { Diminished::withTriad (dim.v), { "V", "V7" }, 0.95 },
    });
}

void resolveDiminishedInMinor (std::vector<ChordSuggestion>& suggestions, const juce::String& lastNumeral,
                               const Diminished& dim)
{
    auto sharpIOrFlatIII = Diminished::withTriad (dim.sharpI);
    sharpIOrFlatIII.addArray (Diminished::withTriad (dim.flatIII));

    resolveByFirstRow (suggestions, lastNumeral, {
        { sharpIOrFlatIII, { "ii" + sym::halfDim + "7", "ii", "ii7" }, 0.92 },
        { Diminished::withTriad (dim.sharpIV), { "V", "V7", "v", "v7" }, 0.92 },
        { Diminished::withTriad (dim.i), { "i", "i7", "i(maj7)" }, 0.95 },
        { Diminished::withTriad (dim.v), { "v", "v7", "V", "V7" }, 0.95 },
    });
}

// Major key: a passing or embellishing diminished seventh after the chord it
// decorates.
void raiseDiminishedAfterDecorated (std::vector<ChordSuggestion>& suggestions, const juce::String& lastNumeral,
                                    const Diminished& dim)
{
    struct Decoration
    {
        const char* category;
        juce::String numeral;
        juce::StringArray after;
    };
    const Decoration decorations[] = {
        { "diminished_ascending", dim.sharpI, { "I", "Imaj7" } },
        { "diminished_ascending", dim.sharpII, { "ii", "ii7" } },
        { "diminished_ascending", dim.sharpIV, { "IV", "IVmaj7" } },
        { "diminished_ascending", dim.sharpV, { "V", "V7" } },
        { "diminished_descending", dim.flatIII, { "iii", "iii7" } },
        { "diminished_embellishing", dim.i, { "I", "Imaj7" } },
        { "diminished_embellishing", dim.v, { "V", "V7" } },
    };

    for (const auto& d : decorations)
        if (d.after.contains (lastNumeral))
            for (auto& s : suggestions)
                if (s.category == d.category && s.numeral == d.numeral)
                    raiseScore (s, 0.92);
}

// Major key: where ♯IV and a borrowed minor tonic lead on.
void raiseAfterSharpFourOrMinorTonic (std::vector<ChordSuggestion>& suggestions, const juce::String& lastNumeral)
{
    const auto& b = sym::flat;
    const auto sharpIV = sym::sharp + "IV";

    if (juce::StringArray { sharpIV, sharpIV + "maj7", sharpIV + "7", sym::sharp + "iv" + sym::halfDim + "7" }
            .contains (lastNumeral))
    {
        raiseByNumeral (suggestions, { "IV7", "iv7" }, 0.9);
        raiseByNumeral (suggestions, { "I", "Imaj7" }, 0.95);
        raiseByNumeral (suggestions, { "V7" }, 0.92);
        raiseByNumeral (suggestions, { "V7/iii" }, 0.88);
        raiseByNumeral (suggestions, { b + "VI", b + "VImaj7" }, 0.88);
    }

    if (lastNumeral == "i" || lastNumeral == "i7")
    {
        raiseByNumeral (suggestions, { "I", "Imaj7" }, 0.9);
        raiseByNumeral (suggestions, { b + "III", b + "IIImaj7" }, 0.88);
        raiseByNumeral (suggestions, { "IV7" }, 0.85);
        raiseByNumeral (suggestions, { "iv", "iv7" }, 0.9);
        raiseByNumeral (suggestions, { b + "VI", b + "VImaj7" }, 0.88);
        raiseByNumeral (suggestions, { b + "II", b + "IImaj7", "N" }, 0.82);
    }
}

void raiseMediants (std::vector<ChordSuggestion>& suggestions, const Chord& last, const juce::String& lastDegree,
                    bool major)
{
    const auto& L = last.numeral;
    const juce::String tonic (major ? "I" : "i");
    const bool lastIsTonic = lastDegree == tonic;

    // After V7/x, the mediant on x (either spelling) is the target itself.
    const auto targetDegree = L.startsWith ("V7/") ? asciiLower (stripAccidental (L.substring (3))) : juce::String();

    static const juce::StringArray mediantNumerals { "iii", "vi", "iiimaj7", "vimaj7", "iii7", "vi7" };
    const bool lastIsMediant = last.type == "chromatic" && mediantNumerals.contains (asciiLower (stripAccidental (L)));

    const auto flatVI = sym::flat + "VI";
    for (auto& s : suggestions)
    {
        if (s.category == "chromatic_mediant")
        {
            if (lastIsTonic)
                raiseScore (s, 0.85);
            if (targetDegree.isNotEmpty() && asciiLower (stripAccidental (s.numeral)) == targetDegree)
                raiseScore (s, 0.92);
            if (major && L == "V7/vi" && s.numeral == flatVI)
                raiseScore (s, 0.85);
            if (lastIsMediant && s.numeral != L)
                raiseScore (s, 0.75);
        }

        // From a mediant the music returns to the key: tonic first, then the
        // pre-dominants.
        if (lastIsMediant && s.type == "diatonic")
        {
            if (s.numeral == tonic)
                raiseScore (s, 0.9);
            else if (s.numeral == (major ? juce::String ("ii") : "ii" + sym::dim))
                raiseScore (s, 0.65);
            else if (s.numeral == (major ? "IV" : "iv"))
                raiseScore (s, 0.65);
        }
    }
}
} // namespace

void applyChromaticContext (std::vector<ChordSuggestion>& suggestions, const Chord& last, const KeyInfo& key)
{
    const bool major = isMajorKey (key);
    const auto& L = last.numeral;
    const auto D = lastDegreeOf (L);

    // V7/N points at the Neapolitan itself.
    if (L == "V7/N")
    {
        for (auto& s : suggestions)
        {
            if (s.numeral == "N" && s.category == "neapolitan")
            {
                raiseScore (s, 0.98);
                break;
            }
        }
    }

    // The Neapolitan and the augmented sixths are pre-dominants: they follow
    // the tonic and the subdominant side.
    const juce::StringArray neapolitanAfter = major ? juce::StringArray { "I", "IV", "vi" }
                                                    : juce::StringArray { "i", "iv", "VI" };
    const bool afterSubdominantSide = juce::StringArray { "IV", "iv", "VI", "vi" }.contains (D);
    for (auto& s : suggestions)
    {
        if (s.type != "chromatic")
            continue;
        if (s.category == "neapolitan" && (neapolitanAfter.contains (D) || L == "V7/N"))
            raiseScore (s, major ? 0.65 : 0.88);
        else if (s.category == "augmented_sixth" && afterSubdominantSide)
            raiseScore (s, major ? 0.6 : 0.85);
    }

    // Both resolve to the dominant, directly or through the cadential six-four.
    // A stored "N6" reads as "N" here, as its degree does.
    if (last.quality == qual::it6 || last.quality == qual::fr6 || last.quality == qual::ger6 || D == "N")
    {
        const auto leadingToneSeventh = "vii" + sym::dim + "7/" + (major ? "V" : "v");
        raiseByNumeral (suggestions, { "V", "V7", "I(6-4)", "i(6-4)", leadingToneSeventh }, 0.95);
    }

    raiseMediants (suggestions, last, D, major);

    const Diminished dim;
    if (major)
    {
        raiseAfterSharpFourOrMinorTonic (suggestions, L);
        raiseDiminishedAfterDecorated (suggestions, L, dim);
        resolveDiminishedInMajor (suggestions, L, dim);
    }
    else
    {
        resolveDiminishedInMinor (suggestions, L, dim);
    }
}

} // namespace MusicTheory
} // namespace sorvane
