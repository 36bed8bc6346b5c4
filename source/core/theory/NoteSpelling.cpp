#include "core/theory/TheoryInternal.h"

#include <algorithm>

namespace sorvane
{
namespace MusicTheory
{

namespace
{
    const juce::StringArray& flatNames()
    {
        static const juce::StringArray names { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
        return names;
    }

    // Key signatures written with flats, by the key's root as the user or detection spells it.
    const juce::StringArray& flatMajorRoots()
    {
        static const juce::StringArray roots { "F", "Bb", "Eb", "Ab", "Db", "Gb" };
        return roots;
    }

    const juce::StringArray& flatMinorRoots()
    {
        static const juce::StringArray roots { "D", "G", "C", "F", "Bb", "Eb", "Ab" };
        return roots;
    }

    constexpr char letters[] = { 'C', 'D', 'E', 'F', 'G', 'A', 'B' };
    constexpr int naturalPc[] = { 0, 2, 4, 5, 7, 9, 11 };

    struct Respelling
    {
        const char* from;
        const char* to;
    };

    // C major keeps F# (the raised fourth of its secondary dominant) sharp.
    constexpr Respelling cMajorMap[] = { { "C#", "Db" }, { "D#", "Eb" }, { "G#", "Ab" }, { "A#", "Bb" } };
    constexpr Respelling flatKeyMap[] = { { "C#", "Db" }, { "D#", "Eb" }, { "F#", "Gb" }, { "G#", "Ab" }, { "A#", "Bb" } };
    // Sharp keys leave Db and Gb alone.
    constexpr Respelling sharpKeyMap[] = { { "Eb", "D#" }, { "Ab", "G#" }, { "Bb", "A#" } };

    template <size_t N>
    juce::String respell (const Respelling (&map)[N], const juce::String& root)
    {
        for (const auto& entry : map)
            if (root == entry.from)
                return entry.to;

        return root;
    }

    int letterOf (const juce::String& name)
    {
        auto first = name[0];
        if (first >= 'a' && first <= 'z')
            first -= 'a' - 'A';
        const auto* letter = std::find (std::begin (letters), std::end (letters), static_cast<char> (first));
        return first > 0x7f || letter == std::end (letters) ? -1 : static_cast<int> (letter - std::begin (letters));
    }

    constexpr int majorSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };
    constexpr int minorSemitones[] = { 0, 2, 3, 5, 7, 8, 10 };
    constexpr juce::juce_wchar kFlatSign = 0x266d, kSharpSign = 0x266f;

    /** A degree a numeral names: letters above the tonic (or the target of
        an applied chord), and its semitones read against the major scale
        and against natural minor (a minor key's "#iii" raises the minor
        third). No letters: the text names no degree. */
    struct NumeralDegree
    {
        int letters = -1;
        int semitones = 0;
        int minorReading = 0;
    };

    NumeralDegree readDegree (const juce::String& text)
    {
        int i = 0, accidental = 0;
        for (; i < text.length(); ++i)
        {
            const auto c = text[i];
            if (c == kFlatSign || c == 'b')
                --accidental;
            else if (c == kSharpSign || c == '#')
                ++accidental;
            else
                break;
        }

        auto body = text.substring (i);
        // The Neapolitan is the flat second; the augmented sixths stand on the flat sixth.
        if (body.startsWith ("N"))
            return { 1, 1 + accidental, 1 + accidental };
        if (body.startsWith ("It") || body.startsWith ("Fr") || body.startsWith ("Ger"))
            return { 5, 8, 8 };

        const bool substitute = body.startsWith ("Sub");
        if (substitute)
            body = body.substring (3);

        int length = 0;
        while (length < body.length() && juce::String ("IViv").containsChar (body[length]))
            ++length;
        static const juce::StringArray romans { "I", "II", "III", "IV", "V", "VI", "VII" };
        const int index = romans.indexOf (body.substring (0, length).toUpperCase());
        if (index < 0)
            return {};
        if (substitute)   // the dominant a tritone away: the flat second above its target
            return index == 4 ? NumeralDegree { 1, 1, 1 } : NumeralDegree {};
        return { index, majorSemitones[index] + accidental, minorSemitones[index] + accidental };
    }

    using TonePairs = std::vector<std::pair<int, int>>;

    int clampedInversion (int inversion, size_t count)
    {
        return juce::jlimit (0, juce::jmax (0, static_cast<int> (count) - 1), inversion);
    }

    /** Adds the names of `pairs`, starting at entry `start` and wrapping round,
        from the last of that order to the first. */
    void addRotatedHighestFirst (juce::StringArray& out, const TonePairs& pairs, int start, const juce::String& root)
    {
        const auto count = static_cast<int> (pairs.size());

        for (int i = count - 1; i >= 0; --i)
        {
            const auto& p = pairs[static_cast<size_t> ((start + i) % count)];
            out.add (spellByFunction (root, p.first, p.second));
        }
    }
}

bool keyUsesFlats (const KeyInfo& key)
{
    const auto& roots = key.mode == "major" ? flatMajorRoots() : flatMinorRoots();
    return roots.contains (key.root);
}

int keySignatureSharps (const KeyInfo& key)
{
    // The relative major's place on the circle of fifths, -5..6 ...
    constexpr int kMinorThird = 3;
    const int majorPc = wrapPc (noteIndex (key.root) + (key.mode == "major" ? 0 : kMinorThird));
    int sharps = (majorPc * 7) % 12; // seven semitones a fifth
    if (sharps > 6)
        sharps -= 12;

    // ... moved round the circle once when the root's spelling asks for the other side.
    if ((key.root.containsChar ('b') || key.root.containsChar (kFlatSign)) && sharps > 0)
        sharps -= 12;
    else if ((key.root.containsChar ('#') || key.root.containsChar (kSharpSign)) && sharps < 0)
        sharps += 12;
    return juce::jlimit (-7, 7, sharps);
}

int keySignatureHint (const KeyInfo& key)
{
    if (key.root.containsChar ('b')) return -1;
    if (key.root.containsChar ('#')) return 1;

    if (key.mode == "major")
    {
        if (key.root == "C") return 0;
        if (key.root == "F") return -1;
        return 1;
    }

    if (key.root == "A") return 0;
    if (key.root == "D" || key.root == "G" || key.root == "C" || key.root == "F") return -1;
    return 1;
}

juce::String spellRoot (int pitchClass, int hint)
{
    return noteNameForPc (pitchClass, hint < 0);
}

juce::String noteNameForPc (int pitchClass, bool flats)
{
    const auto pc = wrapPc (pitchClass);
    return flats ? flatNames()[pc] : notes()[pc];
}

juce::String noteNameInKey (int pitchClass, const KeyInfo& key)
{
    // The letter step above the tonic's letter of each semitone above the tonic.
    constexpr std::array<int, 12> majorSteps { 0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6 };
    constexpr std::array<int, 12> minorSteps { 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6 };
    const auto semitones = wrapPc (pitchClass - noteIndex (key.root));
    const auto& steps = key.mode == "major" ? majorSteps : minorSteps;
    const auto name = spellByFunction (key.root, semitones, steps[(size_t) semitones] + 1);
    if (name.isEmpty() || name.length() > 2 || name.endsWithChar ('x') || noteIndex (name) != wrapPc (pitchClass))
        return noteNameForPc (pitchClass, keyUsesFlats (key));
    return name;
}

Chord respellForKey (Chord chord, const KeyInfo& key)
{
    if (chord.isRest())
        return chord;

    // On the letter of the degree its numeral names; without one, from the key's table.
    auto newRoot = rootNameForNumeral (chord.root, numeralFor (chord, key).numeral, key);
    if (newRoot.isEmpty())
    {
        const auto leadingTone = wrapPc (noteIndex (key.root) + 11);
        const bool leadingToneChord = chord.quality == qual::dim || chord.quality == qual::dim7
                                      || chord.quality == qual::m7b5;

        // The leading-tone chord of a minor key is spelled sharp even in a flat key (C#° in D minor).
        if (key.mode == "minor" && leadingToneChord && noteIndex (chord.root) == leadingTone)
            newRoot = noteNameForPc (leadingTone, false);
        else if (key.root == "C" && key.mode == "major")
            newRoot = respell (cMajorMap, chord.root);
        else if (keyUsesFlats (key))
            newRoot = respell (flatKeyMap, chord.root);
        else
            newRoot = respell (sharpKeyMap, chord.root);
    }

    if (newRoot != chord.root)
    {
        chord.root = newRoot;
        chord.display = formatChord (chord.root, chord.quality, chord.extensions);
    }

    return chord;
}

juce::String rootNameForNumeral (const juce::String& root, const juce::String& numeral, const KeyInfo& key)
{
    const int tonicLetter = letterOf (key.root);
    if (root.isEmpty() || tonicLetter < 0)
        return {};

    // A pivot's numerals are joined by blanks: the first is the one in this key.
    const auto text = numeral.upToFirstOccurrenceOf (" ", false, false);
    const auto degree = readDegree (text.upToFirstOccurrenceOf ("/", false, false));
    if (degree.letters < 0)
        return {};

    const int tonic = noteIndex (key.root), rootPc = noteIndex (root);
    const bool minor = key.mode != "major";
    int letterSteps = degree.letters;
    bool named = false;
    if (text.containsChar ('/'))
    {
        // An applied chord counts from its target as from a major tonic (V7/ii, vii°7/V).
        const auto target = readDegree (text.fromFirstOccurrenceOf ("/", false, false));
        if (target.letters < 0)
            return {};
        letterSteps += target.letters;
        named = rootPc == wrapPc (tonic + target.semitones + degree.semitones)
             || (minor && rootPc == wrapPc (tonic + target.minorReading + degree.semitones));
    }
    else
    {
        named = rootPc == wrapPc (tonic + degree.semitones) || (minor && rootPc == wrapPc (tonic + degree.minorReading));
    }
    if (! named)
        return {};

    const int letter = (tonicLetter + letterSteps) % 7;
    int accidental = wrapPc (rootPc - naturalPc[letter]);
    if (accidental >= 7)
        accidental -= 12;
    if (accidental < -1 || accidental > 1)
        return {};
    return juce::String::charToString (letters[letter]) + (accidental < 0 ? "b" : accidental > 0 ? "#" : "");
}

juce::String renamedRoot (const juce::String& name, const juce::String& root, const juce::String& newRoot)
{
    if (! name.startsWith (root))
        return name;
    const auto next = name[root.length()];
    if (next == '#' || next == 'b' || next == kFlatSign || next == kSharpSign)
        return name;   // the name spells another root
    return newRoot + name.substring (root.length());
}

namespace
{
    /** Whether the quality's tones, spelled up from `root`, need a double accidental. */
    bool needsDoubleAccidental (const juce::String& root, const juce::String& quality)
    {
        for (const auto& [semitones, degree] : intervalDegreesFor (quality, {}))
        {
            const auto tone = spellByFunction (root, semitones, degree);
            if (tone.endsWith ("bb") || tone.endsWith ("x"))
                return true;
        }
        return false;
    }
} // namespace

Chord spelledByNumeral (Chord chord, const KeyInfo& key)
{
    if (chord.isRest() || chord.upperRoot.isNotEmpty())
        return chord;
    const auto name = rootNameForNumeral (chord.root, numeralFor (chord, key).numeral, key);
    if (name.isEmpty() || name == chord.root)
        return chord;
    // B D F in B-flat major is B°, not Cb° with its E double flat.
    if (needsDoubleAccidental (name, chord.quality) && ! needsDoubleAccidental (chord.root, chord.quality))
        return chord;
    chord.display = renamedRoot (chord.display, chord.root, name);
    chord.root = name;
    return chord;
}

juce::String spellByFunction (const juce::String& root, int semitones, int degree)
{
    if (root.isEmpty() || degree <= 0)
        return {};

    auto p = root.getCharPointer();
    auto first = p.getAndAdvance();

    if (first >= 'a' && first <= 'z')
        first -= 'a' - 'A';

    const auto* letter = std::find (std::begin (letters), std::end (letters), static_cast<char> (first));

    if (first > 0x7f || letter == std::end (letters))
        return {};

    const auto r = static_cast<int> (letter - std::begin (letters));

    int accidentals = 0;

    for (auto c = p.getAndAdvance(); c != 0; c = p.getAndAdvance())
    {
        if (c == 'x')       accidentals += 2;
        else if (c == 'b')  accidentals -= 1;
        else if (c == '#')  accidentals += 1;
    }

    const auto rootPc = wrapPc (naturalPc[r] + accidentals);
    const auto t = (r + (degree - 1) % 7) % 7;

    // Distance of the tone from its letter's natural, folded into -5..6.
    auto d = wrapPc (wrapPc (rootPc + semitones) - naturalPc[t]);

    if (d >= 7)
        d -= 12;

    juce::String name = juce::String::charToString (letters[t]);

    switch (d)
    {
        case -2: return name + "bb";
        case -1: return name + "b";
        case 1:  return name + "#";
        case 2:  return name + "x";
        default: return name;   // natural, or too far from the letter to spell
    }
}

juce::StringArray chordNoteNames (const Chord& chord, bool /*unusedFlats*/)
{
    juce::StringArray names;
    auto pairs = intervalDegreesFor (chord.quality, chord.extensions);

    if (chord.bass.isNotEmpty())
    {
        addRotatedHighestFirst (names, pairs, clampedInversion (chord.inversion, pairs.size()), chord.root);
        names.add (chord.bass);
        return names;
    }

    if (chord.upperRoot.isNotEmpty())
    {
        const auto upper = intervalDegreesFor (chord.upperQuality, {});
        addRotatedHighestFirst (names, upper, clampedInversion (chord.inversion, upper.size()), chord.upperRoot);
        addRotatedHighestFirst (names, pairs, 0, chord.root);
        return names;
    }

    // Inversion n lifts the lowest n tones by an octave.
    const auto k = std::min (chord.inversion, static_cast<int> (pairs.size()) - 1);

    if (chord.inversion >= 0 && k >= 1)
        for (int i = 0; i < k; ++i)
            pairs[static_cast<size_t> (i)].first += 12;

    // Stable, so equal semitones keep table order.
    std::stable_sort (pairs.begin(), pairs.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    addRotatedHighestFirst (names, pairs, 0, chord.root);
    return names;
}

} // namespace MusicTheory
} // namespace sorvane
