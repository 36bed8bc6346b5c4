/*
 * Checks wrapPc, the Unicode text of the sym constants, the notes() table and noteIndex. noteIndex
 * is checked as the inverse of notes() and on enharmonic, double, lowercase and Unicode spellings.
 * Every unreadable text in the table maps to 0.
 */
#include "core/theory/TheoryInternal.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST (MusicTheory, WrapPcReducesAnyInteger)
{
    struct Case { int in, out; };
    // Results stay in 0..11 for negative input too: -1 gives 11 and -13 gives 11, not -1.
    const Case cases[] = { { 0, 0 }, { 11, 11 }, { 12, 0 }, { 29, 5 }, { -1, 11 }, { -12, 0 }, { -13, 11 } };

    for (const auto& c : cases)
        EXPECT_EQ (wrapPc (c.in), c.out) << c.in;
}

TEST (MusicTheory, SymbolsAreTheirUnicodeCharacters)
{
    struct Case { const char* label; const juce::String& text; std::vector<juce::juce_wchar> codePoints; };
    const Case cases[] = {
        { "sharp", MusicTheory::sym::sharp, { 0x266F } },
        { "flat", MusicTheory::sym::flat, { 0x266D } },
        { "dim", MusicTheory::sym::dim, { 0x00B0 } },
        { "halfDim", MusicTheory::sym::halfDim, { 0x00F8 } },
        { "arrow", MusicTheory::sym::arrow, { ' ', 0x2192, ' ' } },
        { "supPlus", MusicTheory::sym::supPlus, { 0x207A } },
        { "sup6", MusicTheory::sym::sup6, { 0x2076 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // ASSERT first so the indexed loop never reads past either side.
        ASSERT_EQ (c.text.length(), static_cast<int> (c.codePoints.size()));
        for (int i = 0; i < c.text.length(); ++i)
            EXPECT_EQ (c.text[i], c.codePoints[static_cast<size_t> (i)]);
    }
}

TEST (MusicTheory, NotesAreSharpNamesByPitchClass)
{
    const auto& names = MusicTheory::notes();
    ASSERT_EQ (names.size(), 12);
    EXPECT_EQ (names.joinIntoString (" "), "C C# D D# E F F# G G# A A# B");

    // Each sharp name reads back as its own position, for example G# at index 8 gives 8.
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (MusicTheory::noteIndex (names[pc]), pc) << names[pc];
}

TEST (MusicTheory, NoteIndex)
{
    struct Case { const char* name; int pc; };
    // Each accidental shifts by one, so Cx counts as two sharps (2) and Bbb as two flats (9).
    // Since a non-note gives 0, an unreadable text and C give the same result.
    const Case cases[] = {
        { "C", 0 }, { "A", 9 }, { "B", 11 }, { "G", 7 },
        { "Cb", 11 }, { "B#", 0 }, { "E#", 5 }, { "Fb", 4 }, { "Cx", 2 }, { "Bbb", 9 },
        { "bb", 10 }, { "f#", 6 },
        { "D♭", 1 }, { "F♯", 6 },
        // Accidentals count wherever they stand, so a whole symbol reads as its root
        // only when nothing after the root holds one.
        { "Dbmaj7", 1 }, { "C7#9", 1 }, { "Cm7b5", 11 }, { "G7(♭9)", 6 }, { "Abm", 8 },
        // Not a note: 0.
        { "", 0 }, { "H", 0 }, { "1", 0 }, { "#C", 0 }, { "♭B", 0 }, { " C", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (MusicTheory::noteIndex (juce::String::fromUTF8 (c.name)), c.pc);
    }
}
