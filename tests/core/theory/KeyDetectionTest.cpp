#include "core/theory/MusicTheory.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    /** Chords from "root:quality" words; "-" is a rest. */
    std::vector<Chord> progression (const char* text)
    {
        std::vector<Chord> chords;
        for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
        {
            if (word == "-")
                chords.emplace_back();
            else
                chords.emplace_back (word.upToFirstOccurrenceOf (":", false, false),
                                     word.fromFirstOccurrenceOf (":", false, false), juce::StringArray(), "");
        }
        return chords;
    }
} // namespace

TEST (KeyDetection, DetectKey)
{
    struct Case { const char* chords; const char* root; const char* mode; double confidence; };
    const Case cases[] = {
        { "", "C", "major", 0.0 },
        // 2.0 + 1.5 over 2.5, clamped.
        { "C:maj", "C", "major", 1.0 },
        // C major scores only 2.0 for Am on vi.
        { "A:min", "A", "minor", 1.0 },
        { "C:maj F:maj G:maj C:maj", "C", "major", 6.5 / 10.0 },
        // A tie keeps the earlier candidate: C7 scores 0.3 wherever C is a degree.
        { "C:7", "C", "major", 0.3 / 2.5 },
        // Seventh-chord tonics earn no tonic bonus (which would make A minor win).
        { "C:maj7", "C", "major", 0.3 / 2.5 },
        { "A:min7", "C", "major", 0.3 / 2.5 },
        // D minor: 2.0 + 1.5 for Dm, 0.3 for G on iv, 1.0 for C on bVII.
        { "D:min G:maj C:maj", "D", "minor", 4.8 / 7.5 },
        { "E:min C:maj D:maj", "E", "minor", 5.5 / 7.5 },
        // The tonic is spelled as a chord on it spells it, else as key signatures are written.
        { "Bb:maj Eb:maj F:maj Bb:maj", "Bb", "major", 6.5 / 10.0 },
        { "A#:maj D#:maj F:maj A#:maj", "A#", "major", 6.5 / 10.0 },
        { "F#:min C#:min B:maj", "F#", "minor", 4.8 / 7.5 },
        { "Db:maj Gb:maj Ab:maj Db:maj", "Db", "major", 6.5 / 10.0 },
        // Unparseable roots count as C.
        { "H:maj", "C", "major", 1.0 },
        // Rests are skipped: the first chord is the first that sounds, and
        // the confidence counts sounding chords only.
        { "- A:min", "A", "minor", 1.0 },
        { "- C:maj - F:maj G:maj C:maj -", "C", "major", 6.5 / 10.0 },
        { "- -", "C", "major", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chords);
        const auto key = MusicTheory::detectKey (progression (c.chords));
        EXPECT_EQ (key.root.toStdString(), c.root);
        EXPECT_EQ (key.mode.toStdString(), c.mode);
        if (c.confidence > 0.0)
            EXPECT_NEAR (key.confidence, c.confidence, 1e-9);
        else
            EXPECT_EQ (key.confidence, 0.0);
    }
}
