// The "deceptive" category: where a last dominant seventh can go other than
// to the chord it points at.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{
namespace
{
// Row of the fixed tables: interval above the tonic, quality, numeral,
// spelling hint (negative: flat names), type, inversion.
struct ResolutionRow
{
    int interval;
    juce::String quality, numeral;
    int spelling;
    juce::String type;
    int inversion = 0;
};

// After the key's own V7 in a major key: the submediant and mediant sevenths
// and the borrowed major sevenths.
const std::vector<ResolutionRow>& majorDominantRows()
{
    static const std::vector<ResolutionRow> rows = [] {
        const auto& b = sym::flat;
        return std::vector<ResolutionRow> {
            { 9, qual::min7, "vi7", 0, "diatonic" },
            { 4, qual::min7, "iii7", 0, "diatonic" },
            { 6, qual::m7b5, sym::sharp + "iv" + sym::halfDim + "7", 1, "chromatic" },
            { 1, qual::maj7, b + "IImaj7", -1, "chromatic" },
            { 8, qual::maj7, b + "VImaj7", -1, "chromatic" },
            { 3, qual::maj7, b + "IIImaj7", -1, "chromatic" },
            { 10, qual::maj7, b + "VIImaj7", -1, "chromatic" },
        };
    }();
    return rows;
}

// After V7 in any other mode: ♭VI, or the tonic turned major.
const std::vector<ResolutionRow>& otherDominantRows()
{
    static const std::vector<ResolutionRow> rows = [] {
        const auto& b = sym::flat;
        return std::vector<ResolutionRow> {
            { 8, qual::maj, b + "VI", -1, "diatonic" },
            { 8, qual::maj7, b + "VImaj7", -1, "diatonic" },
            { 0, qual::maj, "I", 0, "chromatic" },
            { 0, qual::maj7, "Imaj7", 0, "chromatic" },
        };
    }();
    return rows;
}

// Fixed resolutions after a secondary dominant, keyed by its target numeral.
struct SecondaryRows
{
    juce::String target;
    std::vector<ResolutionRow> rows;
};

const std::vector<SecondaryRows>& secondaryTargetRows()
{
    static const std::vector<SecondaryRows> table = [] {
        const auto& b = sym::flat;
        return std::vector<SecondaryRows> {
            { "ii", { { 7, qual::dom7, "V7/V", 0, "secondary_dominant" } } },
            { "vi",
              { { 5, qual::maj, "IV", 0, "diatonic" },
                { 5, qual::maj7, "IVmaj7", 0, "diatonic" },
                { 2, qual::min7, "ii7", 0, "diatonic" },
                { 3, qual::maj, b + "III", -1, "chromatic" },
                { 3, qual::maj7, b + "IIImaj7", -1, "chromatic" } } },
            { "V",
              { { 1, qual::maj, "N", -1, "chromatic", 1 },
                { 1, qual::maj, b + "II", -1, "chromatic" },
                { 1, qual::maj7, b + "IImaj7", -1, "chromatic" } } },
            { "iii",
              { { 10, qual::maj, b + "VII", -1, "chromatic" },
                { 10, qual::maj7, b + "VIImaj7", -1, "chromatic" },
                { 10, qual::dom7, b + "VII7", -1, "chromatic" } } },
            { "IV",
              { { 5, qual::min7, "iv7", 0, "chromatic" },
                { 8, qual::maj, b + "VI", -1, "chromatic" },
                { 8, qual::maj7, b + "VImaj7", -1, "chromatic" },
                { 10, qual::maj, b + "VII", -1, "chromatic" },
                { 10, qual::maj7, b + "VIImaj7", -1, "chromatic" } } },
        };
    }();
    return table;
}

// Degree of each semitone above the tonic (0 = I) and the spelling hint of
// its root: -1 for a lowered degree, +1 for the raised fourth.
struct DegreeMapping
{
    int degree;
    int spelling;
};

constexpr DegreeMapping mapping[12] = {
    { 0, 0 }, { 1, -1 }, { 1, 0 }, { 2, -1 }, { 2, 0 }, { 3, 0 },
    { 3, 1 }, { 4, 0 }, { 5, -1 }, { 5, 0 }, { 6, -1 }, { 6, 0 },
};

class ResolutionList
{
public:
    explicit ResolutionList (const KeyInfo& key) : tonic (noteIndex (key.root)) {}

    // A chord already made with the same root spelling, quality and
    // inversion is not offered twice; the first one wins.
    void add (int interval, const juce::String& quality, const juce::String& numeral, int spelling,
              const juce::String& type, int inversion)
    {
        const auto root = spellRoot (wrapPc (tonic + interval), spelling);
        for (const auto& s : list)
            if (s.root == root && s.quality == quality && s.inversion == inversion)
                return;

        auto s = makeSuggestion (root, quality, numeral, "deceptive_resolution", type, 0.9);
        s.inversion = inversion;
        list.push_back (std::move (s));
    }

    void add (const ResolutionRow& row)
    {
        add (row.interval, row.quality, row.numeral, row.spelling, row.type, row.inversion);
    }

    // A chromatic chord whose numeral comes from its degree alone.
    void addChromatic (int interval, const juce::String& quality)
    {
        const int c = wrapPc (interval);
        const auto& m = mapping[c];
        add (c, quality, degreeNumeral (m.degree, c, quality), m.spelling, "chromatic", 0);
    }

    std::vector<ChordSuggestion> list;

private:
    int tonic;
};

void addSecondaryResolutions (ResolutionList& out, const Chord& last)
{
    const auto target = last.numeral.substring (3);
    for (const auto& entry : secondaryTargetRows())
        if (entry.target == target)
            for (const auto& row : entry.rows)
                out.add (row);

    // The secondary and tritone cases read the major table in every mode.
    const auto* row = findRomanRow (majorRoman(), target);
    if (row == nullptr)
        return;
    const int t = row->semitones;

    // The major-key dominant's resolutions, counted from the target degree
    // rather than the tonic.
    for (const auto& p : majorDominantRows())
        out.addChromatic (t + p.interval, p.quality);

    // Moves of the dominant itself: up a step, up a half step, down a major
    // third, down a half step.
    const int d = wrapPc (t + 7);
    out.addChromatic (d + 2, qual::min7);
    out.addChromatic (d + 1, qual::maj);
    out.addChromatic (d + 1, qual::maj7);
    out.addChromatic (d - 4, qual::maj);
    out.addChromatic (d - 4, qual::maj7);
    out.addChromatic (d - 1, qual::maj);
    out.addChromatic (d - 1, qual::maj7);

    // The target itself in the other mode.
    if (row->quality == qual::maj)
    {
        out.addChromatic (t, qual::min7);
    }
    else if (row->quality == qual::min || row->quality == qual::dim)
    {
        out.addChromatic (t, qual::maj);
        out.addChromatic (t, qual::maj7);
        out.addChromatic (t, qual::dom7);
    }
}

void addTritoneResolutions (ResolutionList& out, const Chord& last, const KeyInfo& key)
{
    juce::String target;
    if (last.numeral == "SubV7")
        target = "I";
    else if (last.numeral.startsWith ("SubV7/"))
        target = last.numeral.substring (6);
    else
        return;

    int t = 0;
    juce::String q;
    if (target == "I" || target == "i")
    {
        // The expected tonic is the key's own: minor outside a major key, so
        // the change of mode there offers the major tonic.
        q = isMajorKey (key) ? qual::maj : qual::min;
    }
    else
    {
        const auto* row = findRomanRow (majorRoman(), target);
        if (row == nullptr)
            return;
        t = row->semitones;
        q = row->quality;
    }

    // A fourth above the substitute's root, where it would go as a dominant.
    const int x = wrapPc (t + 6);
    out.addChromatic (x, qual::maj);
    out.addChromatic (x, qual::maj7);
    out.addChromatic (x, qual::dom7);

    if (q == qual::maj)
    {
        out.addChromatic (t, qual::min);
        out.addChromatic (t, qual::min7);
    }
    else if (q == qual::min || q == qual::dim)
    {
        out.addChromatic (t, qual::maj);
        out.addChromatic (t, qual::maj7);
        out.addChromatic (t, qual::dom7);
    }
}
} // namespace

std::vector<ChordSuggestion> generateDeceptiveResolutions (const std::vector<Chord>& progression, const KeyInfo& key)
{
    if (progression.empty())
        return {};

    const auto& last = progression.back();
    if (last.quality != qual::dom7)
        return {};

    ResolutionList out (key);
    const int tonic = noteIndex (key.root);

    if (last.type == "secondary_dominant" && wrapPc (noteIndex (last.root) + 5) != tonic
        && last.numeral.startsWith ("V7/"))
    {
        addSecondaryResolutions (out, last);
    }
    else if (last.type == "tritone_sub")
    {
        addTritoneResolutions (out, last, key);
    }
    else if (romanFor (last, key).numeral == "V7")
    {
        for (const auto& row : isMajorKey (key) ? majorDominantRows() : otherDominantRows())
            out.add (row);
    }
    return std::move (out.list);
}

} // namespace MusicTheory
} // namespace sorvane
