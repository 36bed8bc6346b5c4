/*
 * Checks how MusicTheory spells notes and chord roots for a key. keySignatureHint, keyUsesFlats
 * and keySignatureSharps read a KeyInfo's root text and mode. noteNameForPc, spellRoot,
 * spellByFunction and noteNameInKey name single pitches. respellForKey, rootNameForNumeral and
 * spelledByNumeral rename a chord's root to suit its key or Roman numeral while keeping its id and
 * other fields. chordNoteNames lists a chord's tones spelled by degree, highest first, and the
 * tests pin enharmonic choices at the edges of the circle of fifths plus the fallbacks for
 * unreadable roots and double accidentals.
 */
#include "core/theory/TheoryInternal.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // Joins with spaces into a std::string so a whole list compares as one line.
    std::string joined (const juce::StringArray& names) { return names.joinIntoString (" ").toStdString(); }
}

TEST (NoteSpelling, KeySignatureHintAndKeyUsesFlats)
{
    // The two rules deliberately disagree outside their lists (Db minor, A# major).
    struct Case { const char* root; const char* mode; int hint; bool usesFlats; };
    // hint is -1, 0 or 1 for flats, no accidentals or sharps. Cb major is another row where the
    // two part ways, with hint -1 but keyUsesFlats false.
    const Case cases[] = {
        { "Bb", "minor", -1, true },
        { "F#", "major", 1, false },
        { "C", "major", 0, false },
        { "A", "minor", 0, false },
        { "E", "minor", 1, false },
        { "F", "minor", -1, true },
        { "F", "major", -1, true },
        { "B", "major", 1, false },
        { "Cb", "major", -1, false },
        { "Gb", "major", -1, true },
        { "D", "minor", -1, true },
        { "C", "minor", -1, true },
        { "G", "major", 1, false },
        { "Db", "minor", -1, false },
        { "A#", "major", 1, false },
        { "Ab", "minor", -1, true },
        // Anything but "major" reads as minor.
        { "D", "dorian", -1, true },
        { "D", "Major", -1, true },
        // Only ASCII accidentals are looked for.
        { "B♭", "major", 1, false },
    };

    for (const auto& c : cases)
    {
        // The root goes through fromUTF8 because one row holds a Unicode flat.
        const KeyInfo key { juce::String::fromUTF8 (c.root), c.mode, 1.0 };
        SCOPED_TRACE (key.displayName().toStdString());
        EXPECT_EQ (MusicTheory::keySignatureHint (key), c.hint);
        EXPECT_EQ (MusicTheory::keyUsesFlats (key), c.usesFlats);
    }
}

TEST (NoteSpelling, KeySignatureSharps)
{
    // The root's spelling picks between enharmonic keys at the edges of the circle.
    struct Case { const char* root; const char* mode; int sharps; };
    // A positive count means sharps and a negative one means flats. Unlike keySignatureHint, this
    // reads Unicode accidentals too: B♭ major gives -2 and F♯ minor gives 3. Enharmonic pairs
    // split by spelling, so D# minor gives 6 and Eb minor gives -6.
    const Case cases[] = {
        { "C", "major", 0 },  { "A", "minor", 0 },  { "G", "major", 1 },   { "E", "minor", 1 },
        { "F", "major", -1 }, { "D", "minor", -1 }, { "B", "major", 5 },   { "Bb", "major", -2 },
        { "C", "minor", -3 }, { "F#", "major", 6 }, { "Gb", "major", -6 }, { "C#", "major", 7 },
        { "Cb", "major", -7 }, { "Db", "major", -5 }, { "D#", "minor", 6 }, { "Eb", "minor", -6 },
        { "A#", "minor", 7 }, { "Ab", "minor", -7 }, { "G#", "minor", 5 }, { "B♭", "major", -2 },
        { "F♯", "minor", 3 },
    };

    for (const auto& c : cases)
    {
        const KeyInfo key { juce::String::fromUTF8 (c.root), c.mode, 1.0 };
        SCOPED_TRACE (key.displayName().toStdString());
        EXPECT_EQ (MusicTheory::keySignatureSharps (key), c.sharps);
    }
}

TEST (NoteSpelling, PitchClassNames)
{
    struct Case { int pc; bool flats; const char* name; };
    // Pitch classes outside 0..11 are reduced first: -1 becomes 11 (B), 13 becomes 1 (C#), 29
    // becomes 5 (F) and -14 becomes 10 (A# with sharps).
    const Case cases[] = {
        { 0, false, "C" }, { 1, false, "C#" }, { 1, true, "Db" }, { 10, true, "Bb" }, { 6, true, "Gb" },
        { 11, true, "B" }, { -1, true, "B" }, { 13, false, "C#" }, { 29, true, "F" }, { -14, false, "A#" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pc);
        EXPECT_EQ (MusicTheory::noteNameForPc (c.pc, c.flats).toStdString(), c.name);
        // spellRoot reads the same tables: flats only for a negative hint.
        EXPECT_EQ (MusicTheory::spellRoot (c.pc, c.flats ? -1 : 0).toStdString(),
                   MusicTheory::noteNameForPc (c.pc, c.flats).toStdString());
        // A positive hint spells with sharps, the same as hint 0.
        EXPECT_EQ (MusicTheory::spellRoot (c.pc, 1), MusicTheory::noteNameForPc (c.pc, false));
    }
}

TEST (NoteSpelling, RespellForKey)
{
    struct Case { const char* label; const char* keyRoot; const char* mode; const char* root; const char* quality; const char* expectedRoot; };
    // Each row gives the key root and mode, the chord's root and quality, and the root
    // respellForKey should return. For example, D minor's diminished chord on the leading tone
    // reads as vii°, whose letter is C, so Db becomes C#.
    const Case cases[] = {
        // On the letter of the degree the chord's numeral names in the key.
        { "flat key names C# as Db", "F", "major", "C#", "maj", "Db" },
        { "leading-tone dim stays sharp", "D", "minor", "C#", "dim", "C#" },
        { "leading-tone dim respelled sharp", "D", "minor", "Db", "dim", "C#" },
        { "leading-tone dim7 respelled sharp", "D", "minor", "Db", "dim7", "C#" },
        { "leading-tone m7b5 respelled sharp", "D", "minor", "Db", "m7b5", "C#" },
        { "a major chord on the leading tone is VII", "D", "minor", "Db", "maj", "C#" },
        { "a mode other than major reads the minor numerals", "D", "dorian", "Db", "dim", "C#" },
        { "#iv° of a minor key", "D", "minor", "Ab", "dim", "G#" },
        { "bIII in a sharp key", "G", "major", "A#", "maj", "Bb" },
        { "the Neapolitan of A minor", "A", "minor", "A#", "maj", "Bb" },
        { "a major chord on the leading tone of G", "G", "major", "Gb", "maj", "F#" },
        { "vi of E major", "E", "major", "Db", "min", "C#" },
        { "C major keeps F#", "C", "major", "F#", "maj", "F#" },
        { "C major names Gb as F#", "C", "major", "Gb", "dim", "F#" },
        { "C major names C# as Db", "C", "major", "C#", "maj", "Db" },
        { "C major names G# as Ab", "C", "major", "G#", "maj", "Ab" },
        { "C major leaves Bb", "C", "major", "Bb", "maj", "Bb" },
        { "C major leaves E as III", "C", "major", "E", "maj", "E" },
        { "flat key names F# as Gb", "Bb", "major", "F#", "maj", "Gb" },
        { "#IV of F major", "F", "major", "Cb", "maj", "B" },
        { "natural root stays", "Eb", "major", "G", "min", "G" },
        { "bVI of Ab major is Fb", "Ab", "major", "E", "maj", "Fb" },
        { "bVI of Eb minor is Cb", "Eb", "minor", "B", "maj", "Cb" },
        { "iii of C# major is E#", "C#", "major", "F", "min", "E#" },
        { "IV of Gb major is Cb", "Gb", "major", "B", "maj", "Cb" },
        // Two accidentals on the degree's letter: the key's table spells it.
        { "bVI of Db major stays A", "Db", "major", "A", "maj", "A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The extension 9, a custom display, a bass and a numeral are set so the checks below can
        // show that only the root, and with it the display, may change.
        Chord chord (c.root, c.quality, { "9" }, "custom name");
        chord.bass = "E";
        chord.numeral = "x";
        // The braces build a KeyInfo from the key root, the mode and a confidence of 1.0.
        const auto result = MusicTheory::respellForKey (chord, { c.keyRoot, c.mode, 1.0 });

        EXPECT_EQ (result.root.toStdString(), c.expectedRoot);
        // The id, bass and numeral pass through unchanged even when the root is renamed.
        EXPECT_EQ (result.id, chord.id);
        EXPECT_EQ (result.bass, "E");
        EXPECT_EQ (result.numeral, "x");

        // The display is rebuilt only when the root changes.
        const auto expectedDisplay = result.root == c.root
                                         ? juce::String ("custom name")
                                         : MusicTheory::formatChord (c.expectedRoot, c.quality, { "9" });
        // After a rename the display is formatChord of the new root, the quality and extension 9,
        // so the custom name is lost.
        EXPECT_EQ (result.display, expectedDisplay);
    }
}

TEST (NoteSpelling, RootNameForNumeral)
{
    struct Case { const char* keyRoot; const char* mode; const char* root; const char* numeral; const char* expected; };
    // Each row gives the key, the chord's current root, its numeral, and the name
    // rootNameForNumeral returns, empty when it gives none. For example, ♭VImaj7 in Ab major sits
    // on the letter F, so root E becomes Fb.
    const Case cases[] = {
        { "Ab", "major", "E", "♭VImaj7", "Fb" },
        { "C", "major", "Ab", "♭VI", "Ab" },
        { "C", "major", "A#", "♭VII", "Bb" },
        { "C", "major", "Gb", "♯iv°", "F#" },
        { "C", "major", "E", "III7", "E" },
        { "C", "major", "C#", "♭II", "Db" },
        { "C", "major", "C#", "N6", "Db" },
        // Applied chords count from their target's letter.
        { "C", "major", "Db", "V7/♯IV", "C#" },
        { "C", "major", "Gb", "vii°7/V", "F#" },
        { "C", "major", "Db", "vii°7/ii", "C#" },
        { "Ab", "major", "C", "V7/vi", "C" },
        { "Eb", "major", "F#", "V7/♭VI", "Gb" },
        { "C", "major", "F#", "SubV7/IV", "Gb" },
        { "C", "major", "C#", "SubV7", "Db" },
        { "C", "minor", "Ab", "V7/♭II", "Ab" },
        // Minor keys: the flat degrees of the major scale, and a minor degree raised.
        { "G#", "minor", "E", "Ger⁺⁶", "E" },
        { "C", "minor", "E", "It⁺⁶", "" },
        { "C", "minor", "Fb", "♯iii", "E" },
        { "F", "minor", "Db", "♭VI", "Db" },
        { "A", "minor", "F#", "vi", "F#" },
        // A pivot's numeral in this key comes first.
        { "C", "major", "A#", "♭VII → IV", "Bb" },
        // No name: a numeral of another degree, a double accidental, no numeral.
        { "C", "major", "E", "IV", "" },
        { "Db", "major", "A", "♭VI", "" },
        { "C", "major", "D", "Hyb V7", "" },
        { "C", "major", "D", "", "" },
        { "C", "major", "", "I", "" },
        { "H", "major", "C", "I", "" },
    };

    for (const auto& c : cases)
    {
        const KeyInfo key { c.keyRoot, c.mode, 1.0 };
        SCOPED_TRACE (key.displayName() + " " + juce::String::fromUTF8 (c.numeral));
        // The numeral is read as UTF-8 because most carry a flat, sharp, degree or superscript
        // sign.
        EXPECT_EQ (MusicTheory::rootNameForNumeral (c.root, juce::String::fromUTF8 (c.numeral), key), juce::String (c.expected));
    }
}

TEST (NoteSpelling, SpelledByNumeralRenamesOnlyTheRoot)
{
    // Ab major's ♭VI lies on the letter F, so the E chord below is named Fb.
    const KeyInfo abMajor { "Ab", "major", 1.0 };

    Chord borrowed ("E", qual::maj7, {}, {});
    const auto named = MusicTheory::spelledByNumeral (borrowed, abMajor);
    EXPECT_EQ (named.root, "Fb");
    // The display is rebuilt from the new root and the quality.
    EXPECT_EQ (named.display, "Fbmaj7");
    EXPECT_EQ (named.id, borrowed.id);

    // A slash chord keeps its bass; only the name's head is the root.
    Chord slash ("E", qual::maj, {}, "E/G#");
    slash.bass = "G#";
    const auto slashNamed = MusicTheory::spelledByNumeral (slash, abMajor);
    // Only the part before the slash changes, and the bass text G# is kept as written.
    EXPECT_EQ (slashNamed.display, "Fb/G#");
    EXPECT_EQ (slashNamed.bass, "G#");

    // Not where the chord's own tones would need a double accidental: B D F
    // in B-flat major stays B°, not Cb° over an E double flat.
    Chord leading ("B", qual::dim, {}, {});
    EXPECT_EQ (MusicTheory::spelledByNumeral (leading, { "Bb", "major", 1.0 }).display, leading.display);

    // The key's own chords, rests and polychords stay as they are.
    Chord tonic ("Ab", qual::maj, {}, {});
    // The tonic is the key's own chord and keeps its name.
    EXPECT_EQ (MusicTheory::spelledByNumeral (tonic, abMajor).display, "Ab");
    Chord rest;
    EXPECT_TRUE (MusicTheory::spelledByNumeral (rest, abMajor).isRest());
    Chord poly ("E", qual::maj, {}, "D | E");
    poly.upperRoot = "D";
    poly.upperQuality = qual::maj;
    EXPECT_EQ (MusicTheory::spelledByNumeral (poly, abMajor).display, "D | E");

    // A secondary dominant is spelled from its target: C#7 before F# in C major.
    Chord applied ("Db", qual::dom7, {}, {});
    applied.type = "secondary_dominant";
    // Setting type to secondary_dominant is all this case adds over a plain Db7.
    EXPECT_EQ (MusicTheory::spelledByNumeral (applied, { "C", "major", 1.0 }).display, "C#7");
}

TEST (NoteSpelling, RespellForKeyLeavesARestUntouched)
{
    Chord rest;
    rest.display = "rest";
    rest.quality = qual::dim;
    // The rest is given a display and a quality, yet respellForKey still treats it as a rest and
    // changes neither.
    const auto result = MusicTheory::respellForKey (rest, { "D", "minor", 1.0 });
    EXPECT_TRUE (result.isRest());
    EXPECT_EQ (result.display, "rest");
    EXPECT_EQ (result.id, rest.id);
}

TEST (NoteSpelling, SpellByFunction)
{
    struct Case { const char* root; int semitones; int degree; const char* name; };
    // Each row gives a root, the semitones above it, a degree, and the expected name on the letter
    // that many steps up, counting the root as 1. For example, Ab +10 at degree 6 is on the letter
    // F at pitch class 6, giving F#, and D# +4 at degree 3 needs an F double sharp, written Fx.
    // Degree 9 wraps to the second letter, so Bb +14 lands on C. Degree 0 or below, or an empty or
    // unreadable root, gives an empty name.
    const Case cases[] = {
        { "C", 3, 3, "Eb" },
        { "D", 6, 5, "Ab" },
        { "Ab", 10, 6, "F#" },
        { "C", 1, 3, "E" },         // too far from its letter: bare letter
        { "C", 0, 0, "" },
        { "C", 4, -3, "" },
        { "", 4, 3, "" },
        { "H", 4, 3, "" },
        { "C", 9, 7, "Bbb" },
        { "F#", 4, 3, "A#" },
        { "G#", 4, 3, "B#" },
        { "D#", 4, 3, "Fx" },
        { "eb", 7, 5, "Bb" },
        { "Bb", 14, 9, "C" },
        { "Db", 13, 9, "Ebb" },
        { "C", 18, 11, "F#" },
        { "C", 20, 13, "Ab" },
        { "Cx", 0, 1, "Cx" },
        { "B", 12, 1, "B" },        // an octave lift spells the same
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.root) + " +" + std::to_string (c.semitones) + " degree " + std::to_string (c.degree));
        EXPECT_EQ (MusicTheory::spellByFunction (c.root, c.semitones, c.degree).toStdString(), c.name);
    }
}

TEST (NoteSpelling, ChordNoteNamesHighestFirst)
{
    // One chord's fields as they are set on a Chord below, with the expected names highest first.
    struct Case
    {
        const char* label;
        const char* root;
        const char* quality;
        juce::StringArray extensions;
        // Values past the last inversion act as the last one and negatives as root position, so
        // inversion 7 of a triad names like inversion 2.
        int inversion;
        // A slash bass is listed as the lowest name, and when it is set the upper triad is left
        // out.
        const char* bass;
        const char* upperRoot;
        const char* upperQuality;
        const char* names;
    };

    // Inversion moves the lowest tones above the rest, so C major in first inversion lists C G E
    // with E lowest. Extensions sit by pitch, so add9 with b9 lists D above Db. Tones are named by
    // degree, which gives the dim7 on C its Bbb. An upper triad is listed above the lower chord.
    const Case cases[] = {
        { "C root position", "C", "maj", {}, 0, "", "", "", "G E C" },
        { "C first inversion", "C", "maj", {}, 1, "", "", "", "C G E" },
        { "C second inversion", "C", "maj", {}, 2, "", "", "", "E C G" },
        { "inversion past the tones", "C", "maj", {}, 7, "", "", "", "E C G" },
        { "negative inversion", "C", "maj", {}, -1, "", "", "", "G E C" },
        { "G7 third inversion", "G", "7", {}, 3, "", "", "", "D B G F" },
        { "ninth chord", "G", "7", { "b9" }, 0, "", "", "", "Ab F D B G" },
        { "extension sorted above", "C", "add9", { "b9" }, 0, "", "", "", "D Db G E C" },
        { "italian sixth on Ab", "Ab", "it6", {}, 0, "", "", "", "F# C Ab" },
        { "french sixth on Ab", "Ab", "fr6", {}, 0, "", "", "", "F# D C Ab" },
        { "german sixth on Ab", "Ab", "ger6", {}, 0, "", "", "", "F# Eb C Ab" },
        { "diminished seventh on C", "C", "dim7", {}, 0, "", "", "", "Bbb Gb Eb C" },
        { "slash bass", "C", "maj", {}, 0, "E", "", "", "G E C E" },
        { "slash bass with inversion rotates", "C", "maj", {}, 1, "G", "", "", "C G E G" },
        { "slash bass inversion clamped", "C", "maj7", {}, 9, "Bb", "", "", "G E C B Bb" },
        { "upper triad over C", "C", "maj", {}, 0, "", "D", "maj", "A F# D G E C" },
        { "inverted upper triad", "C", "7", {}, 1, "", "Db", "min", "Db Ab Fb Bb G E C" },
        { "slash bass wins over upper triad", "C", "maj", {}, 0, "Bb", "D", "maj", "G E C Bb" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Chord chord (c.root, c.quality, c.extensions, {});
        chord.inversion = c.inversion;
        chord.bass = c.bass;
        chord.upperRoot = c.upperRoot;
        chord.upperQuality = c.upperQuality;

        EXPECT_EQ (joined (MusicTheory::chordNoteNames (chord)), c.names);
        // Passing true as the second argument gives the same list for every case here.
        EXPECT_EQ (MusicTheory::chordNoteNames (chord, true), MusicTheory::chordNoteNames (chord));
    }
}

TEST (NoteSpelling, NoteNameInKey)
{
    struct Case { const char* root; const char* mode; int pc; const char* expected; };
    // F# minor's seventh letter is E, so pitch class 5 is named E#, the raised seventh.
    const Case cases[] = {
        // On the letters of the key's scale, the minor's raised sixth and seventh included.
        { "D", "minor", 1, "C#" }, { "D", "minor", 10, "Bb" }, { "D", "minor", 11, "B" },
        { "F#", "minor", 5, "E#" }, { "F#", "minor", 1, "C#" }, { "A", "major", 8, "G#" },
        { "Bb", "major", 3, "Eb" }, { "Gb", "major", 11, "Cb" }, { "C", "major", 4, "E" },
        // Chromatic notes as a musician reads them in the key.
        { "C", "major", 1, "C#" }, { "C", "major", 3, "Eb" }, { "C", "major", 6, "F#" },
        { "C", "major", 8, "Ab" }, { "C", "major", 10, "Bb" }, { "G", "major", 10, "Bb" },
        { "C", "minor", 1, "Db" }, { "C", "minor", 4, "E" }, { "C", "minor", 6, "F#" },
        // Where the key's letter would need a double accidental, the key's own table.
        { "F#", "major", 7, "G" }, { "Db", "major", 7, "G" }, { "Eb", "minor", 2, "D" },
        // Any int is reduced into 0..11.
        { "D", "minor", 13, "C#" }, { "D", "minor", -11, "C#" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.root) + " " + c.mode + " " + std::to_string (c.pc));
        EXPECT_EQ (MusicTheory::noteNameInKey (c.pc, KeyInfo { c.root, c.mode, 1.0 }).toStdString(), c.expected);
    }
}
