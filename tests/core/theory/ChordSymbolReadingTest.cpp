/*
 * Checks readChordSymbol, which turns a chord symbol's text into a root, quality id, extension ids
 * and bass. It returns no value when the text cannot be read. A table of symbols covers the
 * accepted spellings of each part, such as lowercase roots, stray spaces, alternative quality
 * marks and Unicode accidentals, along with texts that must be refused. The second test reads back
 * every name formatChord gives for a grid of roots, qualities and tension sets, so the reader and
 * the formatter must agree.
 */
#include "core/theory/ChordSymbolReading.h"
#include "core/theory/MusicTheory.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
// Flattens the parts into one string such as "C 7 (b9) / Bb", or "unread" for no value, so each
// case is a single comparison.
juce::String describe (const std::optional<ChordSymbolParts>& parts)
{
    if (! parts.has_value())
        return "unread";
    auto text = parts->root + " " + parts->quality;
    if (! parts->extensions.isEmpty())
        text << " (" << parts->extensions.joinIntoString (",") << ")";
    if (parts->bass.isNotEmpty())
        text << " / " << parts->bass;
    return text;
}
} // namespace

TEST (ChordSymbolReading, ReadsRootQualityTensionsAndBass)
{
    struct Case { const char* symbol; const char* parts; };
    // Extensions come back as ids in the table's order whatever order the symbol wrote them in, as
    // the C7(#11,b9) row shows. A tension folded into the name, as in G13 or Cmaj9, is split out
    // over a seventh or sixth quality.
    const Case cases[] = {
        { "C", "C maj" },
        { "Dm7", "D min7" },
        { "dm7", "D min7" },
        { "D-7", "D min7" },
        { "Dmin7", "D min7" },
        { "G7", "G 7" },
        { "Cmaj7", "C maj7" },
        { "CM7", "C maj7" },
        { "C\xce\x94", "C maj7" },
        { "Am", "A min" },
        { "A-", "A min" },
        { "F#m7b5", "F# m7b5" },
        { "F\xe2\x99\xaf" "m7\xe2\x99\xad" "5", "F# m7b5" },
        { "F#\xc3\xb8", "F# m7b5" },
        { "Bb/D", "Bb maj / D" },
        { "B\xe2\x99\xad/D", "Bb maj / D" },
        { "C7(b9)", "C 7 (b9)" },
        { "C7(\xe2\x99\xad" "9)", "C 7 (b9)" },
        { "C7b9", "C 7 (b9)" },
        { "C7(#11,b9)", "C 7 (b9,#11)" },
        { "G13", "G 7 (13)" },
        { "G9", "G 7 (9)" },
        { "Dm11", "D min7 (11)" },
        { "Cmaj9", "C maj7 (9)" },
        { "Cmaj9#11", "C maj7 (9,#11)" },
        { "C69", "C 6 (9)" },
        { "C6/9", "C 6 (9)" },
        { "Cadd9", "C maj (9)" },
        { "C(9)", "C maj (9)" },
        { "Cm6", "C min6" },
        { "CmM7", "C minmaj7" },
        { "Cm(maj7)", "C minmaj7" },
        { "C+", "C aug" },
        { "Caug", "C aug" },
        { "C+(maj7)", "C augmaj7" },
        { "Cdim", "C dim" },
        { "C\xc2\xb0", "C dim" },
        { "Co7", "C dim7" },
        { "C\xc2\xb0" "7", "C dim7" },
        { "C7b5", "C 7b5" },
        { "Csus", "C sus4" },
        { "Csus2", "C sus2" },
        { "Ebmaj7/G", "Eb maj7 / G" },
        { "C7/Bb", "C 7 / Bb" },
        { " D m 7 ", "D min7" },
        // not read
        { "", "unread" },
        { "H7", "unread" },
        { "7", "unread" },
        { "Cx", "unread" },
        { "C7#5", "unread" },
        { "C9(b9)", "unread" },
        { "C7(b9,b9)", "unread" },
        { "C/H", "unread" },
        { "C7(b10)", "unread" },
        { "Cmaj7sus", "unread" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (readChordSymbol (juce::String (juce::CharPointer_UTF8 (c.symbol)))), c.parts) << c.symbol;
}

TEST (ChordSymbolReading, EveryNameThePickerGivesReadsBackAsItsChord)
{
    // The picker's quality ids plus some that formatChord names outside it. The augmented sixths,
    // min9, m9 and add9 are left out.
    const juce::StringArray qualities { "maj", "min", "7", "maj7", "min7", "sus4", "sus2", "6", "aug", "dim",
                                        "m7b5", "dim7", "min6", "minmaj7", "augmaj7", "7b5" };
    // Each set takes at most one id from each exclusive group and lists them in group order, which
    // the equality check on extensions below requires.
    const std::vector<juce::StringArray> tensionSets { {}, { "9" }, { "b9" }, { "#9" }, { "11" }, { "#11" }, { "13" },
                                                       { "b13" }, { "b9", "#11" }, { "9", "13" }, { "#9", "b13" } };
    for (const auto& root : { "C", "F#", "Bb", "Eb" })
        for (const auto& quality : qualities)
            for (const auto& tensions : tensionSets)
            {
                const auto name = MusicTheory::formatChord (root, quality, tensions);
                const auto read = readChordSymbol (name);
                ASSERT_TRUE (read.has_value()) << name;
                EXPECT_EQ (read->root, root) << name;
                EXPECT_EQ (read->quality, quality) << name;
                EXPECT_EQ (read->extensions, tensions) << name;
                EXPECT_TRUE (read->bass.isEmpty()) << name;
            }
}
