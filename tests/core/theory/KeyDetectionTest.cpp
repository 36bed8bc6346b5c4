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
        // D minor fits best (2.0 + 1.5 for Dm, 0.3 for G on iv, 1.0 for C on bVII), but the chords
        // are ii-V-I in C major, which fits with 2.0 + 1.0 + 1.0.
        { "D:min G:maj C:maj", "C", "major", 4.0 / 7.5 },
        // E minor, the cadence in no key: 2.0 + 1.5 + 1.0 + 1.0.
        { "E:min C:maj D:maj", "E", "minor", 5.5 / 7.5 },
        // The tonic is spelled as a chord on it spells it when a key signature writes that key,
        // else as key signatures are written (A# major would need ten sharps).
        { "Bb:maj Eb:maj F:maj Bb:maj", "Bb", "major", 6.5 / 10.0 },
        { "A#:maj D#:maj F:maj A#:maj", "Bb", "major", 6.5 / 10.0 },
        { "A#:min D#:min F:maj A#:min", "A#", "minor", 5.8 / 10.0 },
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

TEST (KeyDetection, CadencesNameTheKeyTheChordsResolveTo)
{
    struct Case { const char* chords; const char* expected; };
    const Case cases[] = {
        // ii7-V7-Imaj7 and vi7: B-flat major, though C minor fits the chords' degrees as well.
        { "C:min7 F:7 Bb:maj7 G:min7", "Bb major" },
        // A twelve-bar blues that comes home on F7: its F7-Bb7 is V7 of IV, no cadence in B-flat.
        { "F:7 Bb:7 F:7 F:7 Bb:7 Bb:7 F:7 F:7 C:7 Bb:7 F:7 F:7", "F major" },
        // The same blues written as it loops, its last bar the turnaround to
        // the opening F7: C7 alone, or Gm7 C7 after F7 D7 (not C or G minor).
        { "F:7 Bb:7 F:7 F:7 Bb:7 Bb:7 F:7 F:7 C:7 Bb:7 F:7 C:7", "F major" },
        { "F:7 Bb:7 F:7 F:7 Bb:7 Bb:7 F:7 F:7 G:min7 C:7 F:7 D:7 G:min7 C:7", "F major" },
        // i iv V going round to its opening in A minor.
        { "A:min D:min E:7", "A minor" },
        // i iv V7 i, i VI VII i: F-sharp minor, not A major.
        { "F#:min B:min C#:7 F#:min F#:min D:maj E:maj F#:min", "F# minor" },
        // The relative major's V-I cadences decide against a minor opening.
        { "A:min D:min G:7 C:maj F:maj G:7 C:maj", "C major" },
        // A lone chord is no cadence: an opening tonic triad still decides.
        { "A:min", "A minor" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chords);
        EXPECT_EQ (MusicTheory::detectKey (progression (c.chords)).displayName(), juce::String (c.expected));
    }
}
