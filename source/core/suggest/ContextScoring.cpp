// The passes of suggestNext that adjust scores by the chord the suggestions
// follow, and add the few chords that context calls for.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{
namespace
{
juce::String spellByKey (int pitchClass, const KeyInfo& key)
{
    return spellRoot (wrapPc (pitchClass), keySignatureHint (key) < 0 ? -1 : 1);
}

// The target row of a secondary dominant written in another form (vii°7/V):
// the key's own table first, then in a minor key the minor table ignoring
// case (so /V finds v), then the major table. Only one accidental is
// ignored, so a doubly altered target ("bbVII") finds no row.
const RomanEntry* findSecondaryTargetRow (const juce::String& target, const KeyInfo& key)
{
    if (const auto* row = findRomanRow (romanTableFor (key), target))
        return row;

    if (key.mode == "minor")
    {
        const auto wanted = stripAccidental (target);
        for (const auto& row : minorRoman())
            if (stripAccidental (row.numeral).equalsIgnoreCase (wanted))
                return &row;
    }

    return findRomanRow (majorRoman(), target);
}

// A dominant resolves up a fourth, a diminished seventh up a semitone; any
// other quality has no target to compare.
bool targetIsNotTonic (const Chord& chord, int tonic)
{
    const int root = noteIndex (chord.root);
    if (chord.quality == qual::dom7)
        return wrapPc (root + 5) != tonic;
    if (chord.quality == qual::dim7)
        return wrapPc (root + 1) != tonic;
    return true;
}

// Which chords a V7/x context makes more likely than their usual target, in
// major keys: the numeral of the context, and the numerals raised after it.
struct DeceptiveRule
{
    const char* fromNumeral;
    juce::StringArray targetNumerals;
};

const std::vector<DeceptiveRule>& deceptiveRules()
{
    static const std::vector<DeceptiveRule> rules = [] {
        const auto& b = sym::flat;
        return std::vector<DeceptiveRule> {
            { "V7/vi", { "IV", "IVmaj7" } },
            { "V7/vi", { "ii7" } },
            { "V7/vi", { b + "III", b + "III" + "maj7" } },
            { "V7/V", { "N", b + "II", b + "II" + "maj7" } },
            { "V7/iii", { b + "VII", b + "VII" + "maj7", b + "VII" + "7" } },
            { "V7/IV", { "iv7" } },
            { "V7/IV", { b + "VI", b + "VI" + "maj7" } },
            { "V7/IV", { b + "VII", b + "VII" + "maj7" } },
        };
    }();
    return rules;
}

// Neighbours a whole step and a half step below and above a dominant
// seventh: offset from its root, spelling sign.
struct Neighbour
{
    int offset;
    int sign;
};

constexpr Neighbour neighbours[] = { { -2, -1 }, { 2, 1 }, { -1, -1 }, { 1, 1 } };
} // namespace

void alignHybridScores (std::vector<ChordSuggestion>& suggestions, const std::vector<ChordSuggestion>& diatonic)
{
    bool hasDominant = false, hasSubdominant = false;
    double dominantMax = 0.0, subdominantMax = 0.0;
    for (const auto& s : diatonic)
    {
        if (s.numeral == "V" || s.numeral == "V7")
        {
            dominantMax = hasDominant ? juce::jmax (dominantMax, s.score) : s.score;
            hasDominant = true;
        }
        else if (s.numeral == "IV" || s.numeral == "IVmaj7" || s.numeral == "iv" || s.numeral == "iv7")
        {
            subdominantMax = hasSubdominant ? juce::jmax (subdominantMax, s.score) : s.score;
            hasSubdominant = true;
        }
    }

    for (auto& s : suggestions)
    {
        if (hasDominant && s.category == "hybrid_v7")
            s.score = dominantMax;
        else if (hasSubdominant && s.category == "hybrid_iv")
            s.score = subdominantMax;
    }
}

Chord contextChordFor (const std::vector<Chord>& progression, const KeyInfo& key)
{
    if (progression.empty())
        return {};

    Chord context = progression.back();
    const int tonic = noteIndex (key.root);

    if (context.type == "secondary_dominant")
    {
        // vii°7/V and the like stand for V7 of the same target.
        if (! targetIsNotTonic (context, tonic) || context.numeral.startsWith ("V7/")
            || ! context.numeral.containsChar ('/'))
            return context;

        const auto target = context.numeral.fromLastOccurrenceOf ("/", false, false);
        if (const auto* row = findSecondaryTargetRow (target, key))
        {
            context.root = spellByKey (tonic + row->semitones + 7, key);
            context.quality = qual::dom7;
            context.numeral = "V7/" + row->numeral;
        }
    }
    else if (context.type == "polychord" && context.quality == qual::dom7)
    {
        // A polychord over a dominant seventh acts as that dominant.
        const int d = wrapPc (noteIndex (context.root) - tonic - 7);
        if (d == 0)
        {
            context.numeral = "V7";
            context.type = "diatonic";
        }
        else
        {
            for (const auto& row : romanTableFor (key))
            {
                if (row.semitones == d)
                {
                    context.numeral = "V7/" + row.numeral;
                    context.type = "secondary_dominant";
                    break;
                }
            }
        }
    }
    else if (context.type == "tritone_sub")
    {
        // A substitute stands for the dominant a tritone away.
        const auto n = context.numeral.startsWith ("Sub") ? context.numeral.substring (3) : context.numeral;
        context.root = spellByKey (noteIndex (context.root) + 6, key);
        context.quality = qual::dom7;
        context.numeral = n;
        context.type = n.startsWith ("V7/") ? "secondary_dominant" : "diatonic";
    }
    return context;
}

void applySecondaryDominantContext (std::vector<ChordSuggestion>& suggestions, const Chord& context,
                                    const KeyInfo& key, const juce::String& category)
{
    if (context.type != "secondary_dominant" || ! context.numeral.startsWith ("V7/"))
        return;

    const auto x = context.numeral.substring (3);
    const auto* row = findRomanRow (romanTableFor (key), x);
    const bool minorTarget = row != nullptr && (row->quality == qual::min || row->quality == qual::dim);

    if (category == "secondary")
    {
        suggestions.push_back (makeRelatedTwo (context.root, minorTarget, "related_ii7"));

        // The dominant already sounding makes the other tonicisations less
        // likely than its own resolution.
        for (auto& s : suggestions)
            if (s.type == "secondary_dominant")
                s.score = juce::jmin (s.score, 0.4);
    }

    if (row == nullptr)
        return;

    const int tonic = noteIndex (key.root);
    const int targetPc = wrapPc (tonic + row->semitones);
    const auto targetRoot = spellRoot (targetPc, x.startsWith (sym::flat) ? -1 : 1);

    // The chain of fifths continues with the dominant on the target's root,
    // V7 of the degree a fourth above the target; on the dominant that is the
    // key's own V7.
    const auto chainTarget = targetNumeralFor (wrapPc (row->semitones + 5), key.mode);
    const bool primaryChain = chainTarget == "I" || chainTarget == "i";
    const auto chainNumeral = "V7/" + chainTarget;

    const auto wantedTarget = stripAccidental (x);
    for (auto& s : suggestions)
    {
        if (s.type == "diatonic" && stripAccidental (s.numeral) == wantedTarget)
        {
            s.score = 0.98;
            break;
        }
    }

    if (primaryChain)
    {
        const auto root = spellByKey (targetPc, key);
        bool found = false;
        for (auto& s : suggestions)
        {
            if (s.root == root && s.quality == qual::dom7 && s.type == "diatonic")
            {
                raiseScore (s, 0.92);
                found = true;
                break;
            }
        }
        if (! found && category == "diatonic")
        {
            auto s = makeSuggestion (root, qual::dom7, "V7", "dominant", "diatonic", 0.92);
            s.fromPalette = true;
            suggestions.push_back (std::move (s));
        }
    }
    else
    {
        bool found = false;
        for (auto& s : suggestions)
        {
            if (s.type == "secondary_dominant" && s.numeral == chainNumeral)
            {
                raiseScore (s, 0.92);
                found = true;
                break;
            }
        }
        if (! found && category == "secondary")
            suggestions.push_back (makeSuggestion (targetRoot, qual::dom7, chainNumeral, "secondary",
                                                   "secondary_dominant", 0.92));
    }

    // A major target also sounds well as its mixolydian minor seventh.
    if (! minorTarget)
    {
        for (auto& s : suggestions)
        {
            if (s.root == targetRoot && s.quality == qual::min7 && s.type == "modal")
            {
                raiseScore (s, 0.8);
                break;
            }
        }
    }

    if (isMajorKey (key))
        for (const auto& rule : deceptiveRules())
            if (context.numeral == rule.fromNumeral)
                for (auto& s : suggestions)
                    if (rule.targetNumerals.contains (s.numeral))
                        raiseScore (s, 0.92);
}

void applyChromaticNeighbours (std::vector<ChordSuggestion>& suggestions, const Chord& context,
                               const KeyInfo& key, const juce::String& category)
{
    if (context.quality != qual::dom7 || context.root.isEmpty())
        return;

    const int r = noteIndex (context.root);
    const int tonic = noteIndex (key.root);
    for (const auto& n : neighbours)
    {
        const int pc = wrapPc (r + n.offset);
        const auto num = targetNumeralFor (wrapPc (pc - tonic), key.mode);

        int hint = 1;
        if (num.startsWith (sym::sharp))
            hint = 1;
        else if (num.startsWith (sym::flat) || n.sign < 0)
            hint = -1;
        const auto root = spellRoot (pc, hint);

        for (const auto& quality : { qual::dom7, qual::min7 })
        {
            const auto numeral = (quality == qual::dom7 ? asciiUpper (num) : asciiLower (num)) + "7";

            for (auto& s : suggestions)
            {
                if (s.root == root && s.quality == quality)
                {
                    raiseScore (s, 0.7);
                    break;
                }
            }

            if (category == "chromatic")
                suggestions.push_back (makeSuggestion (root, quality, numeral, "chromatic_neighbor", "chromatic", 0.7));
        }
    }
}

void applyDominantPairs (std::vector<ChordSuggestion>& suggestions, const Chord& context)
{
    const auto& c = context.numeral;
    if (c.isEmpty())
        return;

    const auto viio = "vii" + sym::dim;
    const auto viio7Slash = viio + "7/";

    juce::StringArray raised;
    if (c == "V" || c == "V7")
        raised = { viio, viio + "7" };
    else if (c == viio || c == viio + "7")
        raised = { "V", "V7" };

    if (c.startsWith ("V7/"))
        raised.add (viio7Slash + c.substring (3));
    else if (c.startsWith (viio7Slash))
        raised.add ("V7/" + c.substring (viio7Slash.length()));

    for (auto& s : suggestions)
        if (raised.contains (s.numeral))
            raiseScore (s, 0.85);
}

void raiseTonicAfterTritoneSub (std::vector<ChordSuggestion>& suggestions, const Chord& last, const KeyInfo& key)
{
    if (last.type != "tritone_sub" || last.numeral != "SubV7")
        return;

    const juce::String tonicNumeral (isMajorKey (key) ? "I" : "i");
    for (auto& s : suggestions)
        if (s.type == "diatonic" && stripAccidental (s.numeral) == tonicNumeral)
            raiseScore (s, 0.95);
}

void applyFlatSixInMinor (std::vector<ChordSuggestion>& suggestions, const Chord& last, const KeyInfo& key)
{
    if (key.mode != "minor" || (last.quality != qual::maj && last.quality != qual::maj7)
        || wrapPc (noteIndex (last.root) - noteIndex (key.root)) != 8)
        return;

    // ♭VI leads on to the pre-dominants, or back to the tonic.
    const juce::StringArray preDominants { "iv", "ii" + sym::dim, "ii" + sym::dim + "7", "ii" + sym::halfDim + "7" };
    const juce::StringArray tonics { "i", "i7" };
    for (auto& s : suggestions)
    {
        if (s.type != "diatonic")
            continue;
        if (preDominants.contains (s.numeral))
            raiseScore (s, 0.8);
        else if (tonics.contains (s.numeral))
            raiseScore (s, 0.65);
    }
}

void respellLeadingTone (std::vector<ChordSuggestion>& suggestions, const KeyInfo& key)
{
    static const char letters[] = { 'C', 'D', 'E', 'F', 'G', 'A', 'B' };
    static const int naturalPc[] = { 0, 2, 4, 5, 7, 9, 11 };

    if (key.root.isEmpty())
        return;

    const int leadingTone = wrapPc (noteIndex (key.root) + 11);

    auto first = key.root[0];
    if (first >= 'a' && first <= 'z')
        first = first - 'a' + 'A';
    int letter = -1;
    for (int i = 0; i < 7; ++i)
        if (letters[i] == first)
            letter = i;
    if (letter < 0)
        return;

    int accidentals = 0;
    for (int i = 1; i < key.root.length(); ++i)
    {
        if (key.root[i] == '#')
            ++accidentals;
        else if (key.root[i] == 'b')
            --accidentals;
    }

    // The leading tone is written on the letter below the tonic's, so that a
    // key on C# gets B#, not C.
    const int tonicPc = wrapPc (naturalPc[letter] + accidentals);
    const int spelledLeadingTone = wrapPc (tonicPc + 11);
    const int below = (letter + 6) % 7;
    const int d = wrapPc (spelledLeadingTone - naturalPc[below]);

    juce::String name = juce::String::charToString (static_cast<juce::juce_wchar> (letters[below]));
    if (d < 7)
        name += juce::String::repeatedString ("#", d);
    else
        name += juce::String::repeatedString ("b", 12 - d);

    for (auto& s : suggestions)
    {
        if ((s.quality == qual::dim || s.quality == qual::dim7) && noteIndex (s.root) == leadingTone
            && s.root != name)
        {
            s.root = name;
            s.display = formatChord (name, s.quality, {});
        }
    }
}

void capRepeatOfLast (std::vector<ChordSuggestion>& suggestions, const Chord& last)
{
    if (last.root.isEmpty())
        return;

    const int lastRoot = noteIndex (last.root);
    for (auto& s : suggestions)
        if (s.quality == last.quality && noteIndex (s.root) == lastRoot && s.numeral == last.numeral
            && s.bass == last.bass && s.upperRoot == last.upperRoot)
            s.score = juce::jmin (s.score, 0.45);
}

} // namespace MusicTheory
} // namespace sorvane
