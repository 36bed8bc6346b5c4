/*
 * Checks orderModalSections, which turns a suggestion list into the order of its mode categories:
 * by total weight, then by how many scale steps the mode shares with the key, then by first
 * appearance. listOf builds each list from per-section counts at fixed scores, so every case only
 * states how many strong, medium and distant suggestions a section has.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// A section as the counts of its suggestions by strength.
struct SectionCounts
{
    const char* category;
    // How many suggestions listOf adds at each strength; zero adds none.
    int strong, medium, distant;
};

// Every entry is the same C maj7 chord, so only score and category can affect the order. Each
// section's entries stay together, strong first.
std::vector<ChordSuggestion> listOf (const std::vector<SectionCounts>& sections)
{
    std::vector<ChordSuggestion> list;
    for (const auto& section : sections)
    {
        auto add = [&] (int count, double score) {
            for (int i = 0; i < count; ++i)
                list.push_back (suggestion ("C", "maj7", "Imaj7", "modal", score, section.category));
        };
        // Scores on the bucket edges: 0.75 is medium, 0.5 distant.
        add (section.strong, 0.76);
        add (section.medium, 0.75);
        add (section.distant, 0.5);
    }
    return list;
}

TEST (ModalOrder, sectionsByWeightThenByClosenessToTheKey)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        std::vector<SectionCounts> sections;
        juce::StringArray expected;
    };
    // The expected orders fit strong weighing three, medium one and distant nothing. In the third
    // case aeolian has 1×3+2×1=5, locrian 4×1=4 and phrygian 3.
    const Case cases[] = {
        { "equal weights in major: lydian and mixolydian share six steps, dorian five", key ("C", "major"),
          { { "dorian", 2, 0, 0 }, { "lydian", 1, 3, 0 }, { "mixolydian", 1, 3, 0 } },
          { "lydian", "mixolydian", "dorian" } },
        { "equal weights in minor: dorian six, mixolydian five, lydian three", key ("A", "minor"),
          { { "dorian", 2, 0, 0 }, { "lydian", 1, 3, 0 }, { "mixolydian", 1, 3, 0 } },
          { "dorian", "mixolydian", "lydian" } },
        { "weight 5 before 4 before 3", key ("C", "major"),
          { { "phrygian", 1, 0, 0 }, { "locrian", 0, 4, 0 }, { "aeolian", 1, 2, 0 } },
          { "aeolian", "locrian", "phrygian" } },
        { "distant suggestions weigh nothing", key ("C", "major"),
          { { "lydian", 0, 0, 10 }, { "locrian", 0, 1, 0 } },
          { "locrian", "lydian" } },
        { "all equal: first appearance", key ("C", "major"),
          { { "lydian", 0, 0, 1 }, { "mixolydian", 0, 0, 1 } },
          { "lydian", "mixolydian" } },
        { "a mode text other than major ranks by aeolian", key ("C", "Major"),
          { { "lydian", 0, 1, 0 }, { "phrygian", 0, 1, 0 } },
          { "phrygian", "lydian" } },
        { "a category that is no mode shares no steps", key ("C", "major"),
          { { "hybrid_iv", 1, 0, 0 }, { "locrian", 1, 0, 0 } },
          { "locrian", "hybrid_iv" } },
        { "empty list", key ("C", "major"), {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // SCOPED_TRACE attaches the label, so a failing comparison names its case.
        EXPECT_EQ (orderModalSections (listOf (c.sections), c.key), c.expected);
    }
}

TEST (ModalOrder, interleavedSuggestionsCountTowardsTheirOwnSection)
{
    // Sections are keyed by first appearance even when their suggestions
    // are mixed: the single strong dorian chord outweighs two medium lydian.
    std::vector<ChordSuggestion> list {
        suggestion ("C", "maj7", "Imaj7", "modal", 0.6, "lydian"),
        suggestion ("C", "min7", "i7", "modal", 0.9, "dorian"),
        suggestion ("G", "maj7", "Vmaj7", "modal", 0.6, "lydian"),
    };
    // Dorian weighs 3 from one strong chord against lydian's 2 from two medium ones, so dorian
    // comes first although lydian appears first.
    EXPECT_EQ (orderModalSections (list, key ("C", "major")), (juce::StringArray { "dorian", "lydian" }));
}
} // namespace
} // namespace sorvane
