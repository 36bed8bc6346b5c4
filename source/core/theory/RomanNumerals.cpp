// Roman-numeral analysis: the diatonic tables of major and minor keys, the
// church modes, the numeral of every chromatic degree, and the analysis of a
// chord's root and quality against a key.

#include "core/theory/TheoryInternal.h"

namespace sorvane::MusicTheory
{
namespace
{
    // Decodes a literal as UTF-8; every table entry that holds ♭, ♯, ° or ø is built through it.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Exact match only, so "minor" and any other mode name select the minor tables and the minor
    // column.
    bool isMajorMode (const juce::String& mode) { return mode == "major"; }

    /** Case-maps ASCII letters only: the signs ♭ ♯ ° ø stay as they are
        whatever the locale thinks of them. */
    juce::String asciiCase (const juce::String& text, bool upper)
    {
        juce::String result;
        result.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            auto c = p.getAndAdvance();
            // Letters shift by the fixed distance between the cases, so "♭vii" upper-cased gives
            // "♭VII"; anything outside a–z and A–Z, the signs included, is copied unchanged.
            if (upper && c >= 'a' && c <= 'z')
                c = c - 'a' + 'A';
            else if (! upper && c >= 'A' && c <= 'Z')
                c = c - 'A' + 'a';
            result += c;
        }
        return result;
    }

    /** A chord quality as a triad plus what the numeral appends to it
        ("min7" is a minor triad written with "7"). */
    struct QualityParts
    {
        juce::String base, suffix;
    };

    // Splits a quality through a fixed table: "min7" gives base "min" and suffix "7", and "dim7"
    // gives "dim" and "°7"; qualities not listed, such as "maj", "dim" or "aug", are their own
    // base with an empty suffix.
    QualityParts decompose (const juce::String& quality)
    {
        struct Row
        {
            juce::String quality, base, suffix;
        };
        static const std::vector<Row> rows {
            { "maj7", "maj", "maj7" },
            { "min7", "min", "7" },
            { "minmaj7", "min", "(maj7)" },
            { "augmaj7", "aug", "(maj7)" },
            { "7", "maj", "7" },
            { "m7b5", "dim", utf8 ("ø7") },
            { "dim7", "dim", utf8 ("°7") },
            { "min6", "min", "6" },
            { "6", "maj", "6" },
            { "add9", "maj", "add9" },
        };

        for (const auto& row : rows)
            if (row.quality == quality)
                return { row.base, row.suffix };

        return { quality, {} };
    }

    // Linear search by semitones; the pointer aims into the static table, and null means the
    // degree is none of the seven, e.g. 1 in either key.
    const RomanEntry* rowForDegree (const std::vector<RomanEntry>& table, int degree)
    {
        for (const auto& row : table)
            if (row.semitones == degree)
                return &row;
        return nullptr;
    }

    int degreeOf (const juce::String& root, const KeyInfo& key)
    {
        // Semitones from the key's root up to the chord's root: a root index of 2 against a key
        // index of 7 gives -5, which wraps to 7.
        return wrapPc (noteIndex (root) - noteIndex (key.root));
    }

    /** A root on none of the key's seven degrees: the chromatic-degree
        numeral, cased by the chord's triad. */
    juce::String chromaticNumeral (int degree, const juce::String& quality,
                                   const QualityParts& parts, const juce::String& mode)
    {
        const bool lowerCase = parts.base == "min" || parts.base == "dim";
        const auto numeral = targetNumeralFor (degree, mode);

        int prefixLength = 0;
        for (auto p = numeral.getCharPointer(); ! p.isEmpty(); ++prefixLength)
        {
            const auto c = p.getAndAdvance();
            if (c != sym::flat[0] && c != sym::sharp[0])
                break;
        }

        auto core = numeral.substring (prefixLength);
        // The column's own diminished sign is dropped so that the chord decides it. A "dim7" on
        // degree 11 of a minor key turns "vii°" into "vii", keeps it lower case and adds "°7"; a
        // major triad there gives "VII".
        if (core.endsWith (sym::dim))
            core = core.dropLastCharacters (1);

        // The sign is put back only for a plain "dim" triad, because the other diminished
        // qualities carry theirs in the suffix.
        return numeral.substring (0, prefixLength) + asciiCase (core, ! lowerCase)
             + (quality == "dim" ? sym::dim : juce::String()) + parts.suffix;
    }
} // namespace

const std::vector<RomanEntry>& majorRoman()
{
    static const std::vector<RomanEntry> table {
        { 0, "I", "maj", "tonic" },
        { 2, "ii", "min", "subdominant" },
        { 4, "iii", "min", "tonic" },
        { 5, "IV", "maj", "subdominant" },
        { 7, "V", "maj", "dominant" },
        { 9, "vi", "min", "tonic" },
        { 11, utf8 ("vii°"), "dim", "dominant" },
    };
    return table;
}

const std::vector<RomanEntry>& minorRoman()
{
    // Natural minor: the major dominant of a minor key comes from the
    // harmonic-minor rule of romanFor, not from this table.
    static const std::vector<RomanEntry> table {
        { 0, "i", "min", "tonic" },
        { 2, utf8 ("ii°"), "dim", "subdominant" },
        { 3, utf8 ("♭III"), "maj", "tonic" },
        { 5, "iv", "min", "subdominant" },
        { 7, "v", "min", "dominant" },
        { 8, utf8 ("♭VI"), "maj", "subdominant" },
        { 10, utf8 ("♭VII"), "maj", "dominant" },
    };
    return table;
}

const std::vector<ModeDef>& modes()
{
    static const std::vector<ModeDef> table {
        { "ionian", "Ionian", { 0, 2, 4, 5, 7, 9, 11 } },
        { "dorian", "Dorian", { 0, 2, 3, 5, 7, 9, 10 } },
        { "phrygian", "Phrygian", { 0, 1, 3, 5, 7, 8, 10 } },
        { "lydian", "Lydian", { 0, 2, 4, 6, 7, 9, 11 } },
        { "mixolydian", "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 } },
        { "aeolian", "Aeolian", { 0, 2, 3, 5, 7, 8, 10 } },
        { "locrian", "Locrian", { 0, 1, 3, 5, 6, 8, 10 } },
    };
    return table;
}

juce::String targetNumeralFor (int degree, const juce::String& mode)
{
    // One numeral per semitone above the tonic, indices 0 to 11; degrees outside a key's seven get
    // a flat or sharp numeral, e.g. 6 gives "♯IV" in major.
    static const juce::StringArray majorColumn { "I", utf8 ("♭II"), "ii", utf8 ("♭III"), "iii", "IV",
                                                 utf8 ("♯IV"), "V", utf8 ("♭VI"), "vi", utf8 ("♭VII"),
                                                 utf8 ("vii°") };
    static const juce::StringArray minorColumn { "i", utf8 ("♭II"), utf8 ("ii°"), utf8 ("♭III"),
                                                 utf8 ("♯iii"), "iv", utf8 ("♯iv"), "v", utf8 ("♭VI"),
                                                 "vi", utf8 ("♭VII"), utf8 ("vii°") };

    if (degree < 0 || degree > 11)
        return {};

    return (isMajorMode (mode) ? majorColumn : minorColumn)[degree];
}

// Of the two flags, the first marks a triad that equals the row's, or a minor key's major V; the
// second is set only by the last two returns.
RomanResult romanFor (const Chord& chord, const KeyInfo& key)
{
    const bool major = isMajorMode (key.mode);
    const auto& table = major ? majorRoman() : minorRoman();
    const int degree = degreeOf (chord.root, key);
    const auto parts = decompose (chord.quality);
    const auto* row = rowForDegree (table, degree);

    if (row == nullptr)
        return { chromaticNumeral (degree, chord.quality, parts, key.mode), "chromatic", false, false };

    if (row->quality == parts.base)
    {
        if (chord.quality == "dim7")
            return { row->numeral + "7", row->function, true, false };   // vii° + 7, not vii°°7
        // The table's ° gives way to the half-diminished suffix, so "vii°" becomes "viiø7" and not
        // "vii°ø7".
        if (chord.quality == "m7b5")
            return { row->numeral.replace (sym::dim, {}) + parts.suffix, row->function, true, false };
        return { row->numeral + parts.suffix, row->function, true, false };
    }

    // Harmonic minor raises the seventh degree, making the dominant major.
    if (degree == 7 && key.mode == "minor" && parts.base == "maj")
        return { "V" + parts.suffix, "dominant", true, false };

    // A major triad on a minor row is upper-cased and not diatonic: a dominant seventh on degree 9
    // of a major key gives "VI7".
    if (parts.base == "maj" && row->quality == "min")
        return { asciiCase (row->numeral, true) + parts.suffix, row->function, false, false };

    // A minor or diminished triad on a major row is lower-cased: a min7 on degree 5 of a major key
    // gives "iv7".
    if ((parts.base == "min" || parts.base == "dim") && row->quality == "maj")
        return { asciiCase (row->numeral, false) + parts.suffix, row->function, false, false };

    // A minor triad on the diminished row drops the sign: degree 11 in a major key gives "vii".
    if (parts.base == "min" && row->quality == "dim")
        return { row->numeral.replace (sym::dim, {}) + parts.suffix, row->function, false, true };

    // Every other mismatch keeps the row's numeral: an augmented triad on degree 7 of a major key
    // reads "V".
    return { row->numeral + parts.suffix, row->function, false, true };
}

// Stored numerals of chromatic, tritone-substitute and polychord chords come first, then secondary
// dominants, related ii7 chords, modal numerals and the cadential six-four; every other chord goes
// to romanFor, and so does a chord whose case above does not apply.
RomanResult numeralFor (const Chord& chord, const KeyInfo& key)
{
    if (chord.numeral.isNotEmpty())
    {
        if (chord.type == "chromatic")
            return { chord.numeral, "chromatic", false, false };
        if (chord.type == "tritone_sub")
            return { chord.numeral, "dominant", false, false };
        if (chord.type == "polychord")
            return { chord.numeral, "polychord", false, false };
    }

    if (chord.type == "secondary_dominant")
    {
        const int degree = degreeOf (chord.root, key);

        if (chord.quality == "7")
        {
            // A dominant seventh on degree 9 of a major key points to degree 2 and gives "V7/ii";
            // degree 7 points to 0 and is the key's own V7.
            const int target = wrapPc (degree + 5);   // a fourth above the root
            if (target == 0)
                return { "V7", "dominant", true, false };
            return { "V7/" + targetNumeralFor (target, key.mode), "secondary", false, false };
        }

        if (chord.quality == "dim7")
        {
            // Degree 11 gives 12, the tonic, hence the plain "vii°7"; degree 1 gives "vii°7/ii" in
            // a major key.
            const int target = degree + 1;   // a semitone above the root, 1..12
            if (target == 12)
                return { utf8 ("vii°7"), "dominant", true, false };
            return { utf8 ("vii°7/") + targetNumeralFor (target, key.mode), "secondary", false, false };
        }
    }

    if (chord.type == "related_ii7" || chord.type == "sub_related_ii7")
    {
        auto result = romanFor (chord, key);
        // Only a diatonic reading is kept; otherwise the numeral is left empty and only the
        // subdominant function is reported.
        if (result.diatonic)
            return result;
        return { {}, "subdominant", false, false };
    }

    if (chord.type == "modal" && chord.numeral.isNotEmpty())
        return { chord.numeral, "modal", false, false };

    // All four must hold: second inversion, a stored numeral already marked "(6-4)", a root on the
    // tonic's pitch index, and a plain major or minor triad. The label's function is dominant even
    // though the chord is built on the tonic.
    const bool cadentialSixFour = chord.inversion == 2 && chord.numeral.contains ("(6-4)")
                               && noteIndex (chord.root) == noteIndex (key.root)
                               && (chord.quality == "maj" || chord.quality == "min");
    if (cadentialSixFour)
        return { isMajorMode (key.mode) ? "I(6-4)" : "i(6-4)", "dominant", true, false };

    return romanFor (chord, key);
}

} // namespace sorvane::MusicTheory
