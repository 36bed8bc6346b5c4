/*
 * Pins the quality text constants in qual and the tables MusicTheory gives the chord picker. These
 * are qualities() with an id, label, symbol and mood per row, extensions() with a semitone per
 * row, and the three exclusiveGroups(). Each extension's semitone is cross-checked against the
 * tone intervalsFor appends for it, so the picker and the voicing have to agree. formatChord and
 * polychordName are then checked on worked names. These cover qualities outside the picker,
 * unknown quality and extension texts, and the rule that merges a lone natural extension into a
 * seventh chord's name.
 */
#include "core/theory/TheoryInternal.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // Converts to std::string so juce strings compare directly against char literals in the
    // expectations below.
    std::string utf8 (const juce::String& s) { return s.toStdString(); }
}

TEST (ChordQualities, QualityConstantsHoldTheirTexts)
{
    // Binds each constant by reference, so the check reads the constant itself.
    struct Case { const juce::String& constant; const char* text; };
    const Case cases[] = {
        { qual::maj, "maj" }, { qual::min, "min" }, { qual::dom7, "7" }, { qual::maj7, "maj7" },
        { qual::min7, "min7" }, { qual::sus4, "sus4" }, { qual::sus2, "sus2" }, { qual::six, "6" },
        { qual::aug, "aug" }, { qual::dim, "dim" }, { qual::m7b5, "m7b5" }, { qual::dim7, "dim7" },
        { qual::it6, "it6" }, { qual::fr6, "fr6" }, { qual::ger6, "ger6" }, { qual::minmaj7, "minmaj7" },
        { qual::min6, "min6" }, { qual::augmaj7, "augmaj7" }, { qual::dom7b5, "7b5" }, { qual::min9, "min9" },
        { qual::m9, "m9" }, { qual::add9, "add9" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (utf8 (c.constant), c.text);
}

TEST (ChordQualities, QualityTableRowsInPickerOrder)
{
    struct Row { const char* id; const char* label; const char* symbol; const char* mood; };
    const Row expected[] = {
        { "maj", "maj", "", "bright" },
        { "min", "min", "m", "melancholy" },
        { "7", "7", "7", "tense" },
        { "maj7", "maj7", "maj7", "bright" },
        { "min7", "min7", "m7", "melancholy" },
        { "sus4", "sus4", "sus4", "open" },
        { "sus2", "sus2", "sus2", "open" },
        { "6", "6", "6", "bright" },
        { "aug", "aug", "+", "tense" },
        { "dim", "dim", "°", "tense" },
        { "m7b5", "m7b5", "m7♭5", "tense" },
        { "dim7", "dim7", "°7", "tense" },
        { "it6", "It+6", "⁺⁶", "tense" },
        { "fr6", "Fr+6", "⁺⁶", "tense" },
        { "ger6", "Ger+6", "⁺⁶", "tense" },
    };

    const auto& table = MusicTheory::qualities();
    // ASSERT stops the test on a size mismatch, since the loop below indexes expected by the
    // table's positions.
    ASSERT_EQ (table.size(), std::size (expected));

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (utf8 (table[i].id), expected[i].id);
        EXPECT_EQ (utf8 (table[i].label), expected[i].label);
        EXPECT_EQ (utf8 (table[i].symbol), expected[i].symbol);
        EXPECT_EQ (utf8 (table[i].mood), expected[i].mood);
    }
}

TEST (ChordQualities, ExtensionTableMatchesTheIntervalTable)
{
    struct Row { const char* id; const char* label; int semitones; };
    const Row expected[] = {
        { "9", "9", 14 }, { "b9", "♭9", 13 }, { "#9", "♯9", 15 }, { "11", "11", 17 },
        { "#11", "♯11", 18 }, { "13", "13", 21 }, { "b13", "♭13", 20 },
    };

    const auto& table = MusicTheory::extensions();
    ASSERT_EQ (table.size(), std::size (expected));

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (utf8 (table[i].id), expected[i].id);
        EXPECT_EQ (utf8 (table[i].label), expected[i].label);
        // The loop checks this for every row: an extension's symbol is the same text as its label.
        EXPECT_EQ (table[i].symbol, table[i].label);
        EXPECT_EQ (table[i].semitones, expected[i].semitones);

        // The picker's semitones and the voicing's must agree.
        const auto tones = MusicTheory::intervalsFor (qual::maj, { table[i].id });
        EXPECT_EQ (tones.back(), table[i].semitones);
    }
}

TEST (ChordQualities, ExclusiveGroups)
{
    const auto& groups = MusicTheory::exclusiveGroups();
    // ASSERT first, since the three indexed checks below would read past a shorter list.
    ASSERT_EQ (groups.size(), 3u);
    EXPECT_EQ (groups[0], (juce::StringArray { "9", "b9", "#9" }));
    EXPECT_EQ (groups[1], (juce::StringArray { "11", "#11" }));
    EXPECT_EQ (groups[2], (juce::StringArray { "13", "b13" }));
}

TEST (ChordQualities, FormatChord)
{
    struct Case { const char* root; const char* quality; std::vector<const char*> extensions; const char* name; };
    // Each row gives a root, a quality id, extension ids and the expected name. Unknown quality
    // texts such as 13 or Maj name the chord as a major triad. An unknown extension text such as
    // x9 is printed as given inside the parentheses.
    const Case cases[] = {
        { "C", "maj", {}, "C" },
        { "A", "min", {}, "Am" },
        { "B", "m7b5", {}, "Bm7♭5" },
        { "B", "dim7", {}, "B°7" },
        { "Ab", "ger6", {}, "Ab⁺⁶" },
        { "D", "aug", {}, "D+" },
        // Qualities outside the picker.
        { "C", "minmaj7", {}, "Cm(maj7)" },
        { "C", "min6", {}, "Cm6" },
        { "C", "augmaj7", {}, "C+(maj7)" },
        { "C", "7b5", {}, "C7♭5" },
        { "C", "min9", {}, "Cm9" },
        { "D", "m9", {}, "Dm9" },
        { "Eb", "min9", { "11" }, "Ebm9(11)" },
        { "C", "add9", {}, "Cadd9" },
        { "Bb", "add9", { "#11" }, "Bbadd9(♯11)" },
        { "C", "Maj", {}, "C" },
        { "C", "13", { "9" }, "C(9)" },
        // A lone natural extension merges into a seventh chord's name.
        { "G", "7", { "9" }, "G9" },
        { "C", "maj7", { "9" }, "Cmaj9" },
        { "D", "min7", { "11" }, "Dm11" },
        { "E", "min7", { "13" }, "Em13" },
        { "G", "7", { "13" }, "G13" },
        // Everything else is parenthesised.
        { "G", "7", { "b9" }, "G7(♭9)" },
        { "G", "7", { "9", "13" }, "G7(9,13)" },
        { "C", "maj", { "9" }, "C(9)" },
        { "C", "6", { "9" }, "C6(9)" },
        { "F", "m7b5", { "11" }, "Fm7♭5(11)" },
        { "F#", "7", { "#9", "b13" }, "F#7(♯9,♭13)" },
        { "C", "7", { "x9" }, "C7(x9)" },
        { "C", "7", { "♭9" }, "C7(♭9)" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray extensions;
        // fromUTF8 is used because some extension literals carry the flat or sharp sign.
        for (const auto& e : c.extensions)
            extensions.add (juce::String::fromUTF8 (e));

        SCOPED_TRACE (c.name);
        EXPECT_EQ (utf8 (MusicTheory::formatChord (c.root, c.quality, extensions)), c.name);
    }
}

TEST (ChordQualities, PolychordName)
{
    struct Case { const char* upperRoot; const char* upperQuality; const char* lowerRoot; const char* lowerQuality;
                  juce::StringArray lowerExtensions; const char* name; };
    // The expected name is the upper chord's name, a spaced bar, then the lower chord's name as
    // formatChord builds it, extensions included.
    const Case cases[] = {
        { "G", "maj", "C", "maj7", {}, "G | Cmaj7" },
        { "D", "min", "C", "6", {}, "Dm | C6" },
        { "F#", "dim", "C", "7", {}, "F#° | C7" },
        { "Bb", "aug", "E", "min", {}, "Bb+ | Em" },
        // The lower chord is named with its tensions, merged as a plain chord's are.
        { "D", "maj", "C", "7", { "9" }, "D | C9" },
        { "Eb", "min", "C", "maj", { "b9", "#11" }, "Ebm | C(♭9,♯11)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (utf8 (MusicTheory::polychordName (c.upperRoot, c.upperQuality, c.lowerRoot, c.lowerQuality, c.lowerExtensions)),
                   c.name);
    }
}
