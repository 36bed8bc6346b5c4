// What a musician gets from Detect Chords with the dialog's defaults, for
// small pieces that show what real music brings: a key other than C, a bar
// where only a melody or an octave sounds, broken-chord accompaniment. Each
// row holds the reading a musician gives; the ones the chord model still
// misses are listed in SegmentationTestSupport.h, and the model is judged by
// its figures on whole collections, not by these rows.

#include "core/midi/ImportComputations.h"

#include "support/MidiFixtures.h"
#include "SegmentationTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::SmfFile;

constexpr int kTicks = 480;

/** Notes struck together and held, in beats. */
struct Block
{
    std::vector<int> notes;
    double from, to;
    int channel = 1; // a band's parts play on channels of their own
};

/** One block per bar of 4/4, each held for the whole bar. */
std::vector<Block> barsOf (std::initializer_list<std::vector<int>> bars)
{
    std::vector<Block> blocks;
    double at = 0.0;
    for (const auto& notes : bars)
    {
        blocks.push_back ({ notes, at, at + 4.0 });
        at += 4.0;
    }
    return blocks;
}

/** Single notes one eighth each from `from`. */
std::vector<Block> eighths (std::initializer_list<int> notes, double from)
{
    std::vector<Block> blocks;
    for (const int note : notes)
    {
        blocks.push_back ({ { note }, from, from + 0.5 });
        from += 0.5;
    }
    return blocks;
}

/** The same pattern of single notes, one sixteenth each, from `from` for `beats` beats. */
std::vector<Block> sixteenths (std::initializer_list<int> pattern, double from, int beats)
{
    std::vector<Block> blocks;
    for (int beat = 0; beat < beats; ++beat)
        for (const int note : pattern)
        {
            blocks.push_back ({ { note }, from, from + 0.25 });
            from += 0.25;
        }
    return blocks;
}

/** Two notes struck together, one eighth each pair, from `from`. */
std::vector<Block> eighthDyads (std::initializer_list<std::pair<int, int>> dyads, double from)
{
    std::vector<Block> blocks;
    for (const auto& [lower, upper] : dyads)
    {
        blocks.push_back ({ { lower, upper }, from, from + 0.5 });
        from += 0.5;
    }
    return blocks;
}

std::vector<Block> operator+ (std::vector<Block> a, const std::vector<Block>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** A file as a notation program writes it: tempo and meter (4/4 unless
    given, the denominator as a power of two), then the notes. */
MidiImportReading readingOf (const std::vector<Block>& blocks, int numerator = 4, int denominatorPower = 2)
{
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.tempoBpm (0, 96);
    track.timeSignature (0, numerator, denominatorPower);
    for (const auto& block : blocks)
        for (const int note : block.notes)
            track.note ((juce::uint32) (block.from * kTicks), (juce::uint32) (block.to * kTicks), note, 100, block.channel);
    return readMidiForImport (smf.bytes(), OpenNotesEnd::wholeFile);
}

struct Imported
{
    juce::String key;
    juce::StringArray chords; // display names; "~" marks a tied continuation
};

/** The dialog's defaults: the key it proposes, Auto, the shortest chord an eighth, Balanced. */
Imported import (const std::vector<Block>& blocks, int numerator, int denominatorPower)
{
    const auto reading = readingOf (blocks, numerator, denominatorPower);
    DetectRunSettings settings;
    settings.key = keyOfNotes (reading.notes, reading.ticksPerQuarter, reading.keySignature).value_or (KeyInfo {});
    if (reading.meter.has_value())
    {
        settings.tsNum = reading.meter->numerator;
        settings.tsDen = reading.meter->denominator;
    }
    const auto detected = detectChords (reading, settings, true);

    Imported imported { settings.key.displayName(), {} };
    if (detected.has_value())
        for (const auto& chord : detected->chords)
            imported.chords.add (chord.isRest() ? juce::String ("rest") : chord.display + (chord.tied ? "~" : ""));
    return imported;
}

struct Case
{
    const char* label;
    std::vector<Block> piece;
    const char* key;     // empty: not checked
    const char* chords;  // space-separated
    int numerator = 4, denominatorPower = 2;
};

void expectImports (const Case& c, test::ReadingSet& set)
{
    SCOPED_TRACE (c.label);
    const auto imported = import (c.piece, c.numerator, c.denominatorPower);
    if (juce::String (c.key).isNotEmpty())
    {
        EXPECT_EQ (imported.key, juce::String (c.key));
    }
    set.check (c.label, imported.chords.joinIntoString (" ").toStdString(), c.chords);
}

TEST (ImportQuality, TheKeyComesFromTheNotesAndSpellsTheChords)
{
    const Case cases[] = {
        { "C# minor", barsOf ({ { 49, 56, 61, 64 }, { 44, 56, 60, 63, 66 }, { 49, 56, 61, 64 }, { 42, 57, 61, 66 } }),
          "C# minor", "C#m G#7 C#m F#m" },
        { "Ab major", barsOf ({ { 44, 60, 63, 68 }, { 49, 61, 65, 68 }, { 51, 61, 63, 67, 70 }, { 44, 60, 63, 68 } }),
          "Ab major", "Ab Db Eb7 Ab" },
        { "E minor", barsOf ({ { 40, 55, 59, 64 }, { 45, 57, 60, 64 }, { 47, 57, 59, 63, 66 }, { 40, 55, 59, 64 } }),
          "E minor", "Em Am B7 Em" },
        { "B major", barsOf ({ { 47, 63, 66, 71 }, { 40, 64, 68, 71 }, { 42, 61, 64, 66, 70 }, { 47, 63, 66, 71 } }),
          "B major", "B E F#7 B" },
        // The leading-tone seventh of G# minor is spelled plainly, not on F double sharp.
        { "G# minor", barsOf ({ { 44, 56, 59, 63, 68 }, { 51, 58, 61, 63, 67 }, { 44, 56, 59, 63, 68 }, { 43, 58, 61, 64 } }),
          "G# minor", "G#m D#7 G#m G°7" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (5);
}

TEST (ImportQuality, NoRestWhereNotesSound)
{
    const Case cases[] = {
        // An octave alone is no chord, but it is no silence either.
        { "octave F between C and G", barsOf ({ { 48, 52, 55, 60 }, { 53, 65 }, { 43, 55, 59, 62 }, { 48, 52, 55, 60 } }),
          "", "C F G C" },
        { "a melody on the chord before", barsOf ({ { 48, 52, 55, 60 } }) + eighths ({ 64, 67, 72, 67, 64, 67, 72, 67 }, 4.0)
              + std::vector<Block> { { { 43, 55, 59, 62 }, 8.0, 12.0 }, { { 48, 52, 55, 60 }, 12.0, 16.0 } },
          "", "C C G C" },
        { "silence stays a rest", std::vector<Block> { { { 48, 52, 55 }, 0.0, 4.0 }, { { 43, 55, 59, 62 }, 8.0, 12.0 } },
          "", "C rest G" },
        // A line in octaves that leaps to a tone foreign to the key makes no
        // chord of its own notes (no B major seventh from B flat E flat C
        // flat E flat): the harmony it circles goes on.
        { "a line in octaves with a foreign tone",
          std::vector<Block> { { { 39, 55, 58, 63 }, 0.0, 3.0 }, { { 46, 58 }, 3.0, 3.5 }, { { 51, 63 }, 3.5, 4.0 },
                               { { 50, 62 }, 4.0, 4.5 }, { { 51, 63 }, 4.5, 5.0 }, { { 47, 59 }, 5.0, 5.5 }, { { 51, 63 }, 5.5, 6.0 },
                               { { 46, 56, 62, 65 }, 6.0, 9.0 }, { { 39, 55, 58, 63 }, 9.0, 12.0 } },
          "Eb major", "Eb Eb~ Bb7 Eb", 3 },
        // A line whose notes, a neighbour aside, are a whole triad outlines
        // it, foreign to the key or not: C E flat D E flat A E flat is
        // A diminished (the dominant's leading-tone triad), not the tonic
        // going on without its third.
        { "a line in octaves outlining a triad outside the key",
          std::vector<Block> { { { 39, 55, 58, 63 }, 0.0, 3.0 }, { { 48, 60 }, 3.0, 3.5 }, { { 51, 63 }, 3.5, 4.0 },
                               { { 50, 62 }, 4.0, 4.5 }, { { 51, 63 }, 4.5, 5.0 }, { { 45, 57 }, 5.0, 5.5 }, { { 51, 63 }, 5.5, 6.0 },
                               { { 46, 56, 62, 65 }, 6.0, 9.0 }, { { 39, 55, 58, 63 }, 9.0, 12.0 } },
          "Eb major", "Eb A° Bb7 Eb", 3 },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (4);
}

TEST (ImportQuality, OneHarmonyIsOneChordAndAChangeIsAChange)
{
    const Case cases[] = {
        // A held bass under a broken chord: one harmony for the bar (B C# E
        // G#, the minor seventh chord over its seventh, as F A C D is Dm7).
        { "broken C#m over B", std::vector<Block> { { { 47 }, 0.0, 4.0 } } + eighths ({ 61, 64, 68, 64, 61, 64, 68, 64 }, 0.0),
          "", "C#m7" },
        { "Alberti bass in C", eighths ({ 48, 55, 52, 55, 48, 55, 52, 55 }, 0.0) + eighths ({ 72, 76 }, 0.0)
              + std::vector<Block> { { { 79 }, 1.0, 4.0 } },
          "", "C" },
        { "C then Am in one bar", std::vector<Block> { { { 48, 52, 55, 60 }, 0.0, 2.0 }, { { 45, 52, 57, 60 }, 2.0, 4.0 } },
          "", "C Am" },
        { "C then G in one bar", std::vector<Block> { { { 48, 52, 55, 60 }, 0.0, 2.0 }, { { 43, 55, 59, 62 }, 2.0, 4.0 } },
          "", "C G" },
        // A line broken into the three tones of a triad through a half bar
        // is that triad, even with no bass under it: C Eb C G after the
        // dominant is C minor, and the augmented sixth over A flat after it
        // a harmony of its own (not one augmented sixth for the bar).
        { "a broken triad before an augmented sixth", barsOf ({ { 48, 51, 55, 60 }, { 50, 53, 55, 59 } })
              + eighths ({ 60, 63, 60, 55 }, 8.0)
              + std::vector<Block> { { { 32, 44 }, 10.0, 12.0 } } + eighths ({ 54, 60, 56, 54 }, 10.0)
              + std::vector<Block> { { { 31, 50, 55, 59 }, 12.0, 16.0 }, { { 36, 51, 55, 60 }, 16.0, 20.0 } },
          "C minor", "Cm G7 Cm Ab⁺⁶ G Cm" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (4);
}

/** The chords of a piece with their lengths in beats ("C:4"), the dialog's defaults. */
juce::String chordsWithLengths (const std::vector<Block>& piece, int numerator, int denominatorPower)
{
    const auto reading = readingOf (piece, numerator, denominatorPower);
    DetectRunSettings settings;
    settings.key = keyOfNotes (reading.notes, reading.ticksPerQuarter, reading.keySignature).value_or (KeyInfo {});
    settings.tsNum = numerator;
    settings.tsDen = 1 << denominatorPower;
    const auto detected = detectChords (reading, settings, true);
    juce::StringArray chords;
    if (detected.has_value())
        for (const auto& chord : detected->chords)
            chords.add ((chord.isRest() ? juce::String ("rest") : chord.display) + ":" + juce::String (chord.duration));
    return chords.joinIntoString (" ");
}

TEST (ImportQuality, AMelodyAloneOnTheStrongBeatLeadsIntoTheChordAfterIt)
{
    struct LeadCase
    {
        const char* label;
        std::vector<Block> piece;
        const char* chords;
    };
    const LeadCase cases[] = {
        // Where the accompaniment rests on a strong beat, the melody alone
        // there already belongs to the chord struck after it: B flat and A
        // flat alone on the half bar of 2/2 lead into G° (ii°6 in F minor),
        // and F alone on the downbeat, falling to E as C G are struck on the
        // next beat, is the dominant's appoggiatura, not the tonic going on.
        { "the half bar and the downbeat",
          std::vector<Block> { { { 41, 53, 56, 60, 65 }, 0.0, 4.0 }, { { 56, 60, 65, 77 }, 4.0, 6.0 } } + eighths ({ 82, 80 }, 6.0)
              + std::vector<Block> { { { 58, 61, 67 }, 7.0, 8.0 } } + eighths ({ 79, 77 }, 7.0)
              + std::vector<Block> { { { 77 }, 8.0, 9.0 }, { { 48, 55, 60, 76 }, 9.0, 12.0 }, { { 41, 53, 56, 60, 65 }, 12.0, 16.0 } },
          "Fm:4 Fm:2 G°:2 C:4 Fm:4" },
        // Over the same bass the line alone on the downbeat is the bass's own
        // stroke, not a melody: C alone, then C E G, stays as it was.
        { "a bass alone is no melody",
          std::vector<Block> { { { 41, 53, 56, 60, 65 }, 0.0, 4.0 }, { { 36 }, 4.0, 5.0 }, { { 36, 52, 55, 60 }, 5.0, 8.0 },
                               { { 41, 53, 56, 60, 65 }, 8.0, 12.0 } },
          "Fm:4 C:4 Fm:4" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        set.check (c.label, chordsWithLengths (c.piece, 2, 1).toStdString(), c.chords);
    set.expectAtLeast (1);
}

TEST (ImportQuality, ChordsAreNamedAsTheHarmonySounds)
{
    const Case cases[] = {
        // F A C D over F is the supertonic seventh in its first inversion.
        { "ii6/5 before the dominant", barsOf ({ { 53, 57, 60, 62 }, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "Dm7 G7 C" },
        // The sixth above a held triad that falls to the fifth is an
        // appoggiatura: the bar is C, not Am7, and it starts on the downbeat.
        { "appoggiatura on the beat", barsOf ({ { 43, 55, 59, 62, 65 } })
              + std::vector<Block> { { { 48, 52, 55 }, 4.0, 8.0 }, { { 81 }, 4.0, 6.0 }, { { 79 }, 6.0, 8.0 } }
              + barsOf ({}),
          "C major", "G7 C" },
        // A melody's long suspension over the chord it resolves into.
        { "suspension over the dominant", barsOf ({ { 48, 52, 55, 60 } })
              + std::vector<Block> { { { 43, 59, 62 }, 4.0, 8.0 }, { { 72 }, 4.0, 7.0 }, { { 71 }, 7.0, 8.0 } },
          "C major", "C G" },
        // A diminished seventh takes its name from the tone that leads to
        // the next root, whichever tone is in the bass.
        { "diminished seventh before the dominant", barsOf ({ { 48, 52, 55, 60 }, { 45, 54, 60, 63 }, { 43, 55, 59, 62 }, { 48, 52, 55, 60 } }),
          "C major", "C F#°7 G C" },
        { "the same in a minor key, spelled as the dominant's leading tone",
          barsOf ({ { 48, 51, 55, 60 }, { 45, 54, 60, 63 }, { 43, 55, 59, 62 }, { 48, 51, 55, 60 } }), "C minor", "Cm F#°7 G Cm" },
        { "and with its leading tone in the bass",
          barsOf ({ { 48, 51, 55, 60 }, { 42, 57, 60, 63 }, { 43, 55, 59, 62 }, { 48, 51, 55, 60 } }), "C minor", "Cm F#°7 G Cm" },
        // A diminished triad a semitone below the next root is spelled as
        // its leading tone: F#° before Gm in F major, not Gb°.
        { "a leading-tone triad spelled on the next root's letter",
          barsOf ({ { 41, 53, 57, 60 }, { 45, 54, 57, 60 }, { 43, 55, 58, 62 }, { 48, 52, 55, 58 }, { 41, 53, 57, 60 } }), "F major",
          "F F#° Gm C7 F" },
        // Before a cadential six-four it leads by its bass: D°7 over D
        // rising to the six-four over E flat, not A flat°7.
        { "before the cadential six-four, named on its rising bass",
          barsOf ({ { 44, 60, 63, 68 }, { 50, 53, 56, 59, 71 }, { 51, 56, 60, 63 }, { 51, 55, 58, 61 }, { 44, 60, 63, 68 } }), "Ab major",
          "Ab D°7 Ab Eb7 Ab" },
        // A tone of the chord before, held into the next harmony against
        // it and falling by step, is a suspension there: E held over F A and
        // falling to D is the supertonic (as when E sounds only with F A).
        { "suspension over the bar line", std::vector<Block> { { { 48, 55, 60 }, 0.0, 4.0 }, { { 72 }, 0.0, 2.0 }, { { 76 }, 2.0, 5.0 },
                                                               { { 53, 57 }, 4.0, 8.0 }, { { 74 }, 5.0, 8.0 } }
              + barsOf ({ {}, {}, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "C Dm G7 C" },
        // Over a broken accompaniment no note is held against the
        // appoggiatura: E on the beat, a seventh against the Alberti bass's
        // D, falling to D is no tone of G's bar (not Em7).
        { "appoggiatura over an Alberti bass", barsOf ({ { 48, 52, 55, 60 } })
              + sixteenths ({ 47, 50, 55, 50 }, 4.0, 4)
              + std::vector<Block> { { { 76 }, 4.0, 6.0 }, { { 74 }, 6.0, 7.0 }, { { 71 }, 7.0, 8.0 } }
              + barsOf ({ {}, {}, { 48, 52, 55, 60 } }),
          "C major", "C G C" },
        // The sixth over the subdominant's bass and third, struck on the
        // beat and falling to the fifth, is a 6-5 appoggiatura: F, not Dm;
        // over the mediant's it is the tonic's root (C E G over E is C).
        { "a 6-5 over the subdominant", barsOf ({ { 48, 52, 55, 60 } })
              + std::vector<Block> { { { 41, 57 }, 4.0, 8.0 }, { { 74 }, 4.0, 4.5 }, { { 72 }, 4.5, 6.0 }, { { 69 }, 6.0, 8.0 } }
              + barsOf ({ {}, {}, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "C F G7 C" },
        { "a sixth over the mediant's bass is the tonic", barsOf ({ { 43, 55, 59, 62, 65 } })
              + std::vector<Block> { { { 52, 55 }, 4.0, 8.0 }, { { 72 }, 4.0, 4.5 }, { { 71 }, 4.5, 5.0 }, { { 72 }, 5.0, 8.0 } }
              + barsOf ({ {}, {}, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "G7 C G7 C" },
        // An augmented triad is heard where its tones sound together or are
        // broken through a beat alone: E natural struck over an E flat pedal
        // as C and A flat stop leans on the dominant's F, and makes no C
        // augmented with them.
        { "a chromatic appoggiatura over a pedal", barsOf ({ { 44, 60, 63, 68 } })
              + eighths ({ 39, 51, 39, 51, 39, 51, 39, 51, 39, 51, 39, 51, 39, 51, 39, 51 }, 4.0)
              + std::vector<Block> { { { 55, 58, 61 }, 4.0, 6.0 }, { { 60, 68 }, 6.0, 7.0 },
                                     { { 76 }, 7.0, 8.0 }, { { 55, 58, 61 }, 8.0, 12.0 }, { { 77 }, 8.0, 12.0 } }
              + barsOf ({ {}, {}, {}, { 44, 60, 63, 68 } }),
          "Ab major", "Ab Eb7 Ab Eb9 Ab", 2, 1 },
        // The seventh of a dominant over a pedal doubled in octaves falls
        // by step as sevenths do: it is the chord's tone, not an
        // appoggiatura leaning on the pedal's upper octave (E flat 7, not E
        // flat).
        { "a dominant seventh over a pedal in octaves", barsOf ({ { 44, 60, 63, 68 } })
              + std::vector<Block> { { { 39, 51 }, 4.0, 12.0 }, { { 55, 58, 61 }, 4.0, 8.0 }, { { 60, 68 }, 8.0, 12.0 } }
              + barsOf ({ {}, {}, {}, { 44, 60, 63, 68 } }),
          "Ab major", "Ab Eb7 Ab Ab" },
        { "a broken augmented triad", barsOf ({ { 43, 55, 59, 62 } }) + eighths ({ 55, 59, 63, 67, 71, 75, 79, 75 }, 4.0)
              + barsOf ({ {}, {}, { 48, 52, 55, 60 } }),
          "", "G G+ C" },
        // The same on the bar's last beat, resolving over the bar line.
        { "appoggiatura resolving over the bar line", barsOf ({ { 48, 52, 55, 60 } })
              + sixteenths ({ 47, 50, 55, 50 }, 4.0, 4)
              + std::vector<Block> { { { 71 }, 4.0, 6.0 }, { { 74 }, 6.0, 7.0 }, { { 76 }, 7.0, 8.0 }, { { 74 }, 8.0, 9.0 } }
              + barsOf ({ {}, {}, { 43, 55, 59, 65 }, { 48, 52, 55, 60 } }),
          "C major", "C G G7 C" },
        // Harmony notes struck a sixteenth before the bar line and ended on it
        // are grace notes of the bar they lead into, not a tone of its chord.
        { "grace note before the bar", barsOf ({ { 48, 52, 55, 60 } })
              + std::vector<Block> { { { 69 }, 7.875, 8.0 }, { { 43, 55, 59, 62, 65 }, 8.0, 12.0 }, { { 48, 52, 55, 60 }, 12.0, 16.0 } }
              + std::vector<Block> { { { 43, 55, 59, 62, 65 }, 4.0, 7.875 } },
          "C major", "C G7 G7 C" },
        // An appoggiatura that delays the root announces it: F A with E
        // falling to D is the supertonic from the downbeat, not F then Dm.
        { "appoggiatura to the root", std::vector<Block> { { { 53, 57 }, 0.0, 4.0 }, { { 76 }, 0.0, 1.0 }, { { 74 }, 1.0, 4.0 } }
              + barsOf ({ {}, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "Dm G7 C" },
        // A line alone in octaves implies the triad it outlines, and where
        // the middle of the bar is a strong beat, one on each half: C# B A
        // C# in D is the dominant, D F# | A C# the tonic then the dominant,
        // a scale from D on the downbeat the tonic.
        { "lines in octaves in 2/2", barsOf ({ { 50, 54, 57, 62 } })
              + std::vector<Block> { { { 49, 61 }, 4.0, 5.0 }, { { 47, 59 }, 5.0, 6.0 }, { { 45, 57 }, 6.0, 7.0 }, { { 49, 61 }, 7.0, 8.0 } }
              + std::vector<Block> { { { 50, 62 }, 8.0, 9.0 }, { { 54, 66 }, 9.0, 10.0 }, { { 45, 57 }, 10.0, 11.0 }, { { 49, 61 }, 11.0, 12.0 } }
              + std::vector<Block> { { { 50, 62 }, 12.0, 13.0 }, { { 52, 64 }, 13.0, 14.0 }, { { 54, 66 }, 14.0, 15.0 }, { { 55, 67 }, 15.0, 16.0 } }
              + barsOf ({}) + std::vector<Block> { { { 45, 55, 61, 64 }, 16.0, 20.0 }, { { 50, 54, 57, 62 }, 20.0, 24.0 } },
          "D major", "D A D A D A7 D", 2, 1 },
        // A# passing from A to B is chromatic colour, not another key.
        { "a line with a chromatic passing tone", barsOf ({ { 50, 54, 57, 62 } }) + eighths ({ 57, 57, 58, 58, 59, 59, 61, 61 }, 4.0)
              + barsOf ({ {}, {}, { 43, 55, 59, 62 }, { 45, 55, 61, 64 }, { 50, 54, 57, 62 } }),
          "D major", "D A G A7 D" },
        // A scale in sixths falling from the downbeat decorates the harmony
        // of its first two tones: F and A flat in E flat are the dominant
        // seventh's, though the run passes through C and E flat (no Fm).
        { "a scale in sixths over the dominant seventh", barsOf ({ { 51, 55, 58, 63 } })
              + eighthDyads ({ { 68, 77 }, { 67, 75 }, { 65, 74 }, { 63, 72 }, { 62, 70 }, { 60, 68 }, { 58, 67 }, { 56, 65 } }, 4.0)
              + barsOf ({ {}, {}, { 51, 55, 58, 63 } }),
          "Eb major", "Eb Bb7 Eb" },
        // Sixth chords moving by step a beat each pass through the harmony
        // struck on a strong beat: E G C#, D F# B, C# E A, D F# B is the
        // dominant (not C# diminished), A C# F#, G B E, F# A D, G B E the
        // tonic (not F# minor).
        { "sixth chords passing through the dominant and the tonic", barsOf ({ { 50, 54, 57, 62 } })
              + std::vector<Block> { { { 64, 67, 73 }, 4.0, 5.0 }, { { 62, 66, 71 }, 5.0, 6.0 }, { { 61, 64, 69 }, 6.0, 7.0 },
                                     { { 62, 66, 71 }, 7.0, 8.0 }, { { 57, 61, 66 }, 8.0, 9.0 }, { { 55, 59, 64 }, 9.0, 10.0 },
                                     { { 54, 57, 62 }, 10.0, 11.0 }, { { 55, 59, 64, 74 }, 11.0, 12.0 } }
              + barsOf ({ {}, {}, {}, { 45, 55, 61, 64 }, { 50, 54, 57, 62 } }),
          "D major", "D A D A7 D" },
        // Two voices in thirds whose half bar strikes the three tones of a
        // diminished triad (G Bb, E G) are that triad, not G minor with a
        // foreign E; a tone held over into the half bar is no tone of it
        // (A flat held over B D, falling to G, is the dominant's
        // suspension, not G sharp diminished).
        { "thirds striking a diminished triad", barsOf ({ { 41, 53, 57, 60 } })
              + std::vector<Block> { { { 55, 58, 67, 70 }, 4.0, 5.0 }, { { 52, 55, 64, 67 }, 5.0, 6.0 }, { { 55, 58, 67, 70 }, 6.0, 7.0 },
                                     { { 52, 55, 64, 67 }, 7.0, 8.0 } }
              + barsOf ({ {}, {}, { 41, 53, 57, 60 } }),
          "F major", "F E° F" },
        { "a suspension over the leading tone's third",
          std::vector<Block> { { { 48, 51, 55, 60 }, 0.0, 2.0 }, { { 48, 51, 68 }, 2.0, 3.0 }, { { 56 }, 2.0, 4.0 }, { { 47, 50 }, 3.0, 4.0 },
                               { { 55, 67 }, 4.0, 5.0 }, { { 48, 55, 60, 63 }, 6.0, 9.0 } },
          "C minor", "Cm Ab G Cm", 3 },
        // A tone in octaves, then a quick run falling a step into the next
        // bar's A: the bar is an upbeat to the tonic, not C#m with a flat
        // ninth (E D C# B falling to A in A major).
        { "a run into the next bar", std::vector<Block> { { { 52, 64, 76 }, 0.0, 0.5 }, { { 52, 64 }, 1.5, 1.625 }, { { 50, 62 }, 1.625, 1.75 },
                                                          { { 49, 61 }, 1.75, 1.875 }, { { 47, 59 }, 1.875, 2.0 },
                                                          { { 45, 57, 61, 64 }, 2.0, 4.0 }, { { 40, 56, 59, 62 }, 4.0, 6.0 },
                                                          { { 45, 57, 61, 64 }, 6.0, 8.0 } },
          "A major", "A A~ E7 A", 2, 2 },
        // A tone alone in octaves on the half bar, going on alone into the
        // next bar (C, C B C A before the dominant in G major), belongs to
        // the supertonic that line outlines, not to the tonic before it.
        { "a unison going on into the next bar",
          std::vector<Block> { { { 43, 55, 59, 67 }, 0.0, 2.0 }, { { 48, 60 }, 2.0, 3.0 }, { { 48, 60 }, 3.0, 4.0 },
                               { { 48, 60 }, 4.0, 4.5 }, { { 47, 59 }, 4.5, 4.75 }, { { 48, 60 }, 4.75, 5.0 }, { { 45, 57 }, 5.0, 6.0 },
                               { { 50, 57, 60, 66 }, 6.0, 8.0 }, { { 43, 55, 59, 67 }, 8.0, 12.0 } },
          "G major", "G Am Am~ D7 G" },
        { "the same after a tone alone", std::vector<Block> { { { 43, 55, 67 }, 0.0, 2.0 }, { { 48, 60 }, 2.0, 3.0 }, { { 48, 60 }, 3.0, 4.0 },
                                                               { { 48, 60 }, 4.0, 4.5 }, { { 47, 59 }, 4.5, 4.75 }, { { 48, 60 }, 4.75, 5.0 },
                                                               { { 45, 57 }, 5.0, 6.0 }, { { 50, 57, 60, 66 }, 6.0, 8.0 },
                                                               { { 43, 55, 59, 67 }, 8.0, 12.0 } },
          "G major", "G Am Am~ D7 G" },
        // A chord struck once a bar, on its last beat (E flat A over an F
        // held in octaves), is no comping that carries the D minor before
        // it on: the voices exchanging D and B flat make each bar's own
        // harmony, B flat, and the stroke its dominant four-two.
        { "a chord struck late is no comping going on",
          std::vector<Block> { { { 50, 53, 57, 62 }, 0.0, 3.0 }, { { 49, 55 }, 3.0, 4.0 }, { { 57, 69 }, 3.0, 7.0 },
                               { { 53, 62 }, 4.0, 5.0 }, { { 52, 64 }, 5.0, 6.0 }, { { 50, 65 }, 6.0, 7.0 },
                               { { 51, 57 }, 7.0, 8.0 }, { { 53, 65 }, 7.0, 11.0 },
                               { { 50, 58 }, 8.0, 9.0 }, { { 48, 60 }, 9.0, 10.0 }, { { 46, 62 }, 10.0, 11.0 },
                               { { 63, 69 }, 11.0, 12.0 }, { { 65, 77 }, 11.0, 15.0 },
                               { { 62, 70 }, 12.0, 13.0 }, { { 60, 72 }, 13.0, 14.0 }, { { 58, 74 }, 14.0, 15.0 },
                               { { 75, 81 }, 15.0, 16.0 }, { { 77 }, 15.0, 16.0 }, { { 46, 58, 62, 65, 70 }, 16.0, 20.0 } },
          "", "Dm A Dm Bb F Bb F7 Bb", 2, 1 },
        // A note a second against the held chord that rises by step to its
        // seventh is a passing tone, though the seventh clashes with the
        // root: E flat over G B flat D flat, rising to F, is G
        // half-diminished for the bar, not E flat seventh on its first beat.
        { "a passing tone into the seventh",
          std::vector<Block> { { { 44, 51, 56, 60, 72 }, 0.0, 3.0 }, { { 58, 61, 67 }, 3.0, 6.0 }, { { 75 }, 3.0, 4.0 },
                               { { 77 }, 4.0, 5.0 }, { { 73 }, 5.0, 6.0 }, { { 51, 55, 61, 70 }, 6.0, 9.0 },
                               { { 44, 51, 56, 60, 72 }, 9.0, 12.0 } },
          "Ab major", "Ab Gm7♭5 Eb7 Ab", 3, 2 },
        // Over the dominant held as a pedal, voices moving above it pass
        // between the tones of the tonic six-four or the dominant seventh:
        // E flat, A flat, then F G, then G over B flat is I6/4 (not
        // B flat sus4), F A flat, C G A flat, D B flat A flat is V7 (not F
        // minor, then B flat).
        { "the tonic six-four and the dominant over a pedal",
          std::vector<Block> { { { 39, 46, 51, 55, 67 }, 0.0, 3.0 }, { { 46 }, 3.0, 9.0 },
                               { { 51, 68 }, 3.0, 4.0 }, { { 53, 67 }, 4.0, 5.0 }, { { 55 }, 5.0, 6.0 },
                               { { 53 }, 6.0, 7.0 }, { { 68 }, 6.5, 7.0 }, { { 48 }, 7.0, 8.0 }, { { 67 }, 7.0, 7.5 }, { { 68 }, 7.5, 8.0 },
                               { { 50 }, 8.0, 9.0 }, { { 70 }, 8.0, 8.5 }, { { 68 }, 8.5, 9.0 },
                               { { 39, 46, 51, 55, 67 }, 9.0, 12.0 } },
          "Eb major", "Eb Eb Bb7 Eb", 3, 2 },
        // Over the held dominant, its seventh chord for the first half bar,
        // then the tonic six-four struck at the half bar while B and F are
        // still held from it: two harmonies, G7 and C, not G7 for the bar.
        { "the dominant, then the tonic six-four over a held pedal",
          std::vector<Block> { { { 48, 52, 55, 60 }, 0.0, 4.0 }, { { 43 }, 4.0, 10.0 }, { { 59, 65 }, 4.0, 7.0 }, { { 67 }, 4.0, 5.0 },
                               { { 71 }, 5.0, 6.0 }, { { 72, 76 }, 6.0, 8.0 }, { { 60 }, 7.0, 8.0 },
                               { { 55, 59, 65 }, 8.0, 10.0 }, { { 48, 52, 55, 60 }, 10.0, 12.0 } },
          "C major", "C G7 C G7 C" },
        { "the same halves in 2/4", std::vector<Block> { { { 50, 54, 57, 62 }, 0.0, 2.0 }, { { 50, 62 }, 2.0, 2.5 }, { { 54, 66 }, 2.5, 3.0 },
                                                         { { 45, 57 }, 3.0, 3.5 }, { { 49, 61 }, 3.5, 4.0 }, { { 50, 54, 57, 62 }, 4.0, 6.0 } },
          "D major", "D D A D", 2, 2 },
        // The tonic six-four struck on the half bar over the dominant's
        // bass and falling to the dominant over the same bass on the next
        // beat is a harmony of its own: F A E G, then D F over F, then C E,
        // then B D over G is F, C6/4, G, not one F major ninth for three
        // beats. A thirty-second grace note leading into the six-four
        // belongs to the beat before it.
        { "a cadential six-four on the half bar",
          barsOf ({ { 48, 52, 55, 60 } })
              + std::vector<Block> { { { 53, 64, 69, 79 }, 4.0, 5.5 }, { { 62, 77 }, 5.5, 5.875 }, { { 74 }, 5.875, 6.0 }, { { 55, 67 }, 6.0, 8.0 },
                                     { { 60, 76 }, 6.0, 6.5 }, { { 59, 74 }, 7.0, 7.5 } }
              + barsOf ({ {}, {}, { 48, 52, 55, 60 } }),
          "C major", "C Fmaj9 C G C" },
        // The leading tone struck on the last beat under the minor ninth and
        // seventh held from the subdominant six-four, the dominant's root
        // coming in a quick run to the tonic: G7(b9), not F minor going on
        // with its B taken for an appoggiatura leaning on the run's A.
        { "the dominant minor ninth over a run to the tonic",
          barsOf ({ { 36, 52, 55, 60 } })
              + std::vector<Block> { { { 48, 64, 67 }, 4.0, 6.0 }, { { 48 }, 6.0, 7.0 }, { { 65, 68 }, 6.0, 8.0 }, { { 59 }, 7.0, 8.0 },
                                     { { 43 }, 7.5, 7.5 + 1.0 / 6.0 }, { { 45 }, 7.5 + 1.0 / 6.0, 7.5 + 2.0 / 6.0 },
                                     { { 47 }, 7.5 + 2.0 / 6.0, 8.0 }, { { 36, 52, 55, 60 }, 8.0, 12.0 } },
          "C major", "C C Fm G7(♭9) C" },
        // A tone struck on the last eighth and tied over the bar line into
        // the chord it belongs to anticipates it: C E, then A held into F,
        // is the tonic's bar, not A minor.
        { "an anticipation over the bar line",
          barsOf ({ { 43, 59, 62, 65 } })
              + std::vector<Block> { { { 48, 60, 64 }, 4.0, 8.0 }, { { 69 }, 7.5, 10.0 }, { { 41, 72 }, 8.0, 12.0 } }
              + std::vector<Block> { { { 43, 59, 62, 65 }, 12.0, 16.0 }, { { 36, 52, 55, 60 }, 16.0, 20.0 } },
          "C major", "G7 C F G7 C" },
        // In 2/4, as in 3/4, an Alberti bass may change its harmony on the
        // second beat: D F# A F#, then D F# B F#, in a passage in D within
        // G major, is I then vi6, not D for the bar.
        { "an Alberti bass changing on the second beat in 2/4",
          sixteenths ({ 43, 50, 59, 50 }, 0.0, 2) + sixteenths ({ 48, 52, 57, 52 }, 2.0, 1) + sixteenths ({ 49, 52, 57, 52 }, 3.0, 1)
              + sixteenths ({ 50, 54, 57, 54 }, 4.0, 1) + sixteenths ({ 50, 54, 59, 54 }, 5.0, 1)
              + sixteenths ({ 52, 55, 59, 55 }, 6.0, 1) + sixteenths ({ 49, 55, 59, 55 }, 7.0, 1)
              + sixteenths ({ 50, 54, 57, 54 }, 8.0, 2)
              + std::vector<Block> { { { 71 }, 0.0, 2.0 }, { { 72 }, 2.0, 3.0 }, { { 67 }, 3.0, 4.0 }, { { 67 }, 4.0, 4.5 },
                                     { { 66 }, 4.5, 5.5 }, { { 74 }, 5.5, 6.0 }, { { 74 }, 6.0, 6.5 }, { { 73 }, 6.5, 7.5 },
                                     { { 71 }, 7.5, 8.0 }, { { 69 }, 8.0, 10.0 } },
          "", "G Am7 D Bm C#m7♭5 G D", 2, 2 },
        // The dominant struck whole for an eighth inside its own diminished
        // seventh (B D F A flat, G B D, B D F A flat) is a chord of its own,
        // and the diminished sevenths lead on its third, B.
        { "the dominant between its diminished sevenths",
          barsOf ({ { 48, 63, 67, 72 } })
              + std::vector<Block> { { { 44, 59, 62, 65 }, 4.0, 5.5 }, { { 43, 59, 62, 67 }, 5.5, 6.0 }, { { 44, 59, 62, 65 }, 6.0, 7.0 },
                                     { { 43, 59, 62, 65 }, 7.0, 8.0 }, { { 48, 63, 67, 72 }, 8.0, 12.0 } },
          "C minor", "Cm B°7 G B°7 G7 Cm" },
        // ... and over E flat, before D, they are F#°7 (leading on D's third),
        // not named on their bass.
        { "the dominant's dominant between its diminished sevenths",
          barsOf ({ { 48, 63, 67, 72 } })
              + std::vector<Block> { { { 51, 54, 57, 60 }, 4.0, 5.5 }, { { 50, 54, 57, 62 }, 5.5, 6.0 }, { { 51, 54, 57, 60 }, 6.0, 7.0 },
                                     { { 43, 59, 62, 65 }, 7.0, 8.0 }, { { 48, 63, 67, 72 }, 8.0, 12.0 } },
          "C minor", "Cm F#°7 D F#°7 G7 Cm" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (22);
}

TEST (ImportQuality, TwoTonesAloneImplyThePrimaryTriadHoldingThem)
{
    const Case cases[] = {
        // E G in C major is the tonic over its third, not the mediant.
        { "a minor third on the tonic's third", barsOf ({ { 48, 52, 55, 60 }, { 52, 55, 64, 67 }, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "C C G7 C" },
        // D F in F major is the subdominant over its third.
        { "a minor third on the subdominant's third", barsOf ({ { 41, 53, 57, 60 }, { 50, 53, 62, 65 }, { 48, 52, 55, 58 }, { 41, 53, 57, 60 } }),
          "F major", "F Bb C7 F" },
        // D F in C major belongs to no primary triad: the supertonic.
        { "a third of the supertonic", barsOf ({ { 48, 52, 55, 60 }, { 50, 53, 62, 65 }, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "C Dm G7 C" },
        // A fourth held over a new bass and falling to its third is a 4-3
        // suspension: F over C falling to E is the tonic, not IV then I.
        { "a suspended fourth over the bass",
          std::vector<Block> { { { 41, 57, 60 }, 0.0, 4.0 }, { { 65 }, 2.0, 6.0 }, { { 48 }, 4.0, 8.0 }, { { 64 }, 6.0, 8.0 } }
              + barsOf ({ {}, {}, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "F C G7 C" },
        // A melody a second above the bass through the beat passes over it:
        // the bass's tone is the harmony's (B under C is the dominant, not
        // a suspended chord or a major seventh).
        { "a second over the bass", barsOf ({ { 48, 52, 55, 60 }, { 47, 72 }, { 48, 52, 55, 60 } }), "C major", "C G C" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (3);
}

TEST (ImportQuality, APassageIsHeardInTheKeyItMovesTo)
{
    // B flat major, then four bars in F (C7 F C7 F), a bar of two tones or
    // of a single line, four more bars in F and back home.
    const auto inF = barsOf ({ { 48, 58, 64, 67 }, { 53, 57, 60, 65 }, { 48, 58, 64, 67 }, { 41, 57, 60, 65 } });
    const auto home = barsOf ({ { 46, 58, 62, 65 }, { 51, 58, 63, 67 }, { 53, 57, 60, 63 }, { 46, 58, 62, 65 } });
    const auto shifted = [] (std::vector<Block> blocks, double beats)
    {
        for (auto& block : blocks)
        {
            block.from += beats;
            block.to += beats;
        }
        return blocks;
    };
    const auto piece = [&] (const std::vector<Block>& middle)
    { return home + shifted (inF, 16.0) + shifted (middle, 32.0) + shifted (inF, 36.0) + shifted (home, 52.0); };
    const Case cases[] = {
        // E G in a passage in F is its dominant over the third, not E minor.
        { "two tones", piece (barsOf ({ { 52, 67 } })), "Bb major",
          "Bb Eb F7 Bb C7 F C7 F C C7 F C7 F Bb Eb F7 Bb" },
        // A diminished seventh there is named on F's leading tone, whatever
        // its bass (E G B flat D flat over B flat is E°7).
        { "a diminished seventh", piece (barsOf ({ { 46, 52, 55, 58, 61 } })), "Bb major",
          "Bb Eb F7 Bb C7 F C7 F E°7 C7 F C7 F Bb Eb F7 Bb" },
        // A scale from C to G and back there is the dominant of F too.
        { "a line", piece (eighths ({ 60, 62, 64, 65, 67, 65, 64, 62 }, 0.0)), "Bb major",
          "Bb Eb F7 Bb C7 F C7 F C C7 F C7 F Bb Eb F7 Bb" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (2);
}

TEST (ImportQuality, TheLeadingToneTriadIsTheDominantSeventhWithoutItsRoot)
{
    const Case cases[] = {
        { "over its root, its root in the bass before", barsOf ({ { 43, 55, 59, 62 }, { 47, 62, 65 }, { 48, 52, 55, 60 } }),
          "C major", "G G7 C" },
        // Where that root sounds nowhere near, the name would hold a tone
        // that never sounds: E♭ F♯ A over E♭ between two tonics is no C♭7.
        { "over its root, its root nowhere near",
          barsOf ({ { 44, 60, 63, 68 }, { 51, 66, 69 }, { 51, 58, 63, 67 }, { 44, 60, 63, 68 } }), "Ab major",
          "Ab Eb° Eb Ab" },
        // Over its third it is the leading-tone six chord.
        { "over its third", barsOf ({ { 48, 52, 55, 60 }, { 50, 65, 71 }, { 52, 55, 60 } }), "C major", "C B° C" },
        // Over its fifth it is a passing six-four between two tonics.
        { "over its fifth", barsOf ({ { 52, 55, 60 }, { 53, 59, 62 }, { 52, 55, 60 }, { 43, 55, 59, 62 }, { 48, 52, 55, 60 } }),
          "C major", "C B° C G C" },
        // The supertonic triad of a minor key leads to the dominant.
        { "the supertonic in minor", barsOf ({ { 48, 51, 55, 60 }, { 53, 56, 62 }, { 43, 55, 59, 62 }, { 48, 51, 55, 60 } }),
          "C minor", "Cm D° G Cm" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (5);
}

/** A chord an eighth from `from`: its bass with `inner`, and the tune's
    note for a sixteenth, echoed an octave higher for the next. */
std::vector<Block> echoedEighths (std::initializer_list<std::pair<int, int>> bassAndTune, int inner, double from)
{
    std::vector<Block> blocks;
    for (const auto& [bass, tune] : bassAndTune)
    {
        blocks.push_back ({ { bass, inner }, from, from + 0.5 });
        blocks.push_back ({ { tune }, from, from + 0.25 });
        blocks.push_back ({ { tune + 12 }, from + 0.25, from + 0.5 });
        from += 0.5;
    }
    return blocks;
}

TEST (ImportQuality, ANeighbourChordIsAChangeOfHarmony)
{
    const Case cases[] = {
        // G C# E struck over the held D on the last eighth of the bar, back
        // to D F# A on the bar line, is a change of harmony (I–vii°–I), not a
        // D major seventh for the bar; named by its own tones while the
        // dominant's root is not heard near it, A7 once the bass plays A.
        { "the dominant on the last eighth over a held tonic",
          std::vector<Block> { { { 38, 54, 57, 62 }, 0.0, 2.0 }, { { 50 }, 2.0, 8.0 },
                               { { 54, 57, 62 }, 2.0, 3.5 }, { { 55, 61, 64 }, 3.5, 4.0 },
                               { { 54, 57, 62 }, 4.0, 5.5 }, { { 55, 61, 64 }, 5.5, 6.0 }, { { 54, 57, 62 }, 6.0, 8.0 },
                               { { 45, 55, 61, 64 }, 8.0, 10.0 }, { { 38, 54, 57, 62 }, 10.0, 12.0 } },
          "D major", "D D C#° D C#° D A7 D", 2, 2 },
        // The same dominant going on past the bar line over the held D
        // starts where it is struck, not on the bar line: one card from there.
        { "the dominant struck early over a held tonic",
          std::vector<Block> { { { 38, 54, 57, 62 }, 0.0, 2.0 }, { { 50 }, 2.0, 6.0 },
                               { { 54, 57, 62 }, 2.0, 3.5 }, { { 55, 61, 64 }, 3.5, 4.0 }, { { 55, 57, 61, 64 }, 4.0, 6.0 },
                               { { 38, 54, 57, 62 }, 6.0, 8.0 } },
          "D major", "D D A7 D", 2, 2 },
        // Over an Alberti bass on A, D G# D on the second beat is the
        // dominant though the tune strikes its C# again there before it
        // falls to B (a suspension struck again, no tone of the chord).
        { "the dominant under a suspension struck again",
          std::vector<Block> { { { 45, 57, 61, 64 }, 0.0, 2.0 } } + sixteenths ({ 57, 64, 69, 64 }, 2.0, 1)
              + sixteenths ({ 57, 62, 68, 62 }, 3.0, 1) + sixteenths ({ 57, 61, 64, 61 }, 4.0, 2)
              + std::vector<Block> { { { 76 }, 2.0, 2.5 }, { { 73 }, 2.5, 3.0 }, { { 73 }, 3.0, 3.25 }, { { 71 }, 3.25, 4.0 },
                                     { { 69 }, 4.0, 6.0 }, { { 40, 56, 62, 64 }, 6.0, 8.0 }, { { 45, 57, 61, 64 }, 8.0, 10.0 } },
          "A major", "A A E7 A E7 A", 2, 2 },
        // Chords struck every eighth over a moving bass, C repeated inside
        // and the tune echoed an octave higher: F over A, C7 over E, F, C7
        // over B flat (I6–V6/5–I–V4/2), not F major seventh for the bar.
        { "the dominant every other eighth over a moving bass",
          barsOf ({ { 41, 53, 57, 60 } })
              + std::vector<Block> { { { 45, 48, 53 }, 4.0, 5.0 }, { { 77 }, 4.0, 4.5 }, { { 76 }, 4.5, 5.0 }, { { 77 }, 5.0, 5.5 } }
              + echoedEighths ({ { 40, 70 }, { 41, 69 }, { 46, 76 }, { 45, 77 }, { 40, 70 } }, 48, 5.5)
              + echoedEighths ({ { 41, 69 }, { 46, 76 }, { 45, 77 }, { 40, 70 }, { 41, 69 }, { 46, 76 }, { 45, 77 }, { 40, 70 } }, 48, 8.0)
              + barsOf ({ {}, {}, {}, { 41, 53, 57, 60 } }),
          "F major", "F F C7 F C7 F C7 F C7 F C7 F C7 F C7 F" },
        // The same a beat long with a chromatic neighbour in the tune (E
        // E flat E C over C G B flat): decoration is no tone of it.
        { "the dominant a beat long with a chromatic neighbour",
          barsOf ({ { 41, 53, 57, 60 } })
              + std::vector<Block> { { { 29, 41, 53, 65 }, 4.0, 5.0 }, { { 48, 55, 58 }, 5.0, 6.0 }, { { 53, 57, 65 }, 6.0, 7.0 },
                                     { { 60, 67, 70 }, 7.0, 8.0 }, { { 41, 53, 57, 60 }, 8.0, 12.0 } }
              + sixteenths ({ 64, 63, 64, 60 }, 5.0, 1) + sixteenths ({ 76, 75, 76, 72 }, 7.0, 1),
          "F major", "F F C7 F C7 F" },
        // A and E flat over a B flat pedal for half a bar, between B flat
        // and D, are a bare tritone: the leading tone's triad A°, not B
        // flat with a suspended fourth and major seventh.
        { "a bare tritone over a pedal",
          barsOf ({ { 39, 55, 58, 63 } }) + eighths ({ 34, 46, 34, 46, 34, 46, 34, 46, 34, 46, 34, 46, 34, 46, 34, 46 }, 4.0)
              + std::vector<Block> { { { 62, 70 }, 4.0, 6.0 }, { { 63, 69 }, 6.0, 8.0 }, { { 62, 70 }, 8.0, 10.0 }, { { 63, 69 }, 10.0, 12.0 },
                                     { { 34, 62, 70 }, 12.0, 16.0 } }
              + barsOf ({ {}, {}, {}, {}, { 39, 55, 58, 63 } }),
          "Eb major", "Eb Bb A° Bb A° Bb Eb" },
        // A diminished seventh struck whole over the held tonic keeps its
        // leading tone's name (F#°7 over G, not D7).
        { "a diminished seventh over a held tonic",
          std::vector<Block> { { { 43 }, 0.0, 8.0 }, { { 55, 59, 62 }, 0.0, 2.0 }, { { 54, 57, 60, 63 }, 2.0, 4.0 },
                               { { 55, 59, 62 }, 4.0, 8.0 } }
              + barsOf ({ {}, {}, { 38, 54, 57, 60 }, { 43, 55, 59, 62 } }),
          "G major", "G F#°7 G D7 G" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (4);
}

TEST (ImportQuality, TheBassNamesTheRootOfAVoicingThatLeavesItOut)
{
    const Case cases[] = {
        // The fourth above a major third is no tension: C E over G, then the
        // dominant's B D F over it, is a six-four and its dominant, not G7(11,13).
        { "a six-four is no eleventh chord",
          std::vector<Block> { { { 43 }, 0.0, 4.0 }, { { 60, 64 }, 0.0, 2.0 }, { { 59, 62, 65 }, 2.0, 4.0 } }
              + barsOf ({ {}, { 48, 52, 55, 60 } }),
          "C major", "C G7 C" },
        // A pianist's rootless voicings of ii-V-I over the bass's roots: A D
        // E♭ G over F is F13 (alone: Dm), as D F A C over B♭ is B♭maj9; the
        // ninths the voicings strike with the third and seventh are named.
        { "ii-V-I in B flat", barsOf ({ { 36, 51, 55, 58, 62 }, { 41, 57, 62, 63, 67 }, { 46, 62, 65, 69, 72 } }),
          "", "Cm9 F7(9,13) Bbmaj9" },
        // The same voicings in the other order (the seventh lowest).
        { "type B voicings", barsOf ({ { 36, 58, 62, 63, 67 }, { 41, 63, 67, 69, 74 }, { 46, 57, 60, 62, 65 } }),
          "", "Cm9 F7(9,13) Bbmaj9" },
        // E G♯ B♭ D♭ over C is the altered dominant, not the augmented triad.
        { "the dominant's flat ninth and thirteenth", barsOf ({ { 43, 58, 62, 65, 69 }, { 36, 52, 56, 58, 61 }, { 41, 56, 60, 63, 67 } }),
          "", "Gm9 C7(\xe2\x99\xad" "9,\xe2\x99\xad" "13) Fm9" },
        // The minor eleventh's voicing held over a new bass that is only a
        // tension of it (A♭ C E♭ G B♭ over B♭): the harmony changes with the
        // bass, to the suspended chord its tones make over it (B♭13sus4).
        { "the same voicing over a new bass", barsOf ({ { 41 }, { 46 }, { 39, 55, 58, 62, 65 } })
              + std::vector<Block> { { { 56, 60, 63, 67, 70 }, 1.0, 1.8 }, { { 56, 60, 63, 67, 70 }, 3.0, 3.8 },
                                     { { 56, 60, 63, 67, 70 }, 5.0, 5.8 }, { { 56, 60, 63, 67, 70 }, 7.0, 7.8 } },
          "", "Fm7(9,11) Bbsus4(9,13) Ebmaj9" },
        // E♭ A♭ C F over B♭ holds no third: the suspended dominant
        // (B♭9sus4, its seventh unnamed), not F minor's seventh over its
        // eleventh; and G B♭ C F over the close's E♭ is E♭6/9, not Cm7.
        { "a suspended dominant and the tonic's sixth chord",
          barsOf ({ { 41, 56, 60, 63, 67 }, { 46, 51, 56, 60, 65 }, { 39, 55, 58, 62, 65 }, { 39, 55, 58, 60, 65 } }),
          "Eb major", "Fm9 Bbsus4(9) Ebmaj9 Eb6(9)" },
        // C E♭ G B♭ alone is Cm7; over A it is the half-diminished supertonic
        // of G minor, and F♯ C E♭ over D the dominant with its flat ninth.
        { "half-diminished", barsOf ({ { 45, 60, 63, 67, 70 }, { 38, 54, 60, 63, 66 }, { 43, 58, 62, 65, 69 } }),
          "", "Am7\xe2\x99\xad" "5 D7(\xe2\x99\xad" "9) Gm9" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (7);
}

/** A bass note on each beat from `from`, each sounding most of its beat. */
std::vector<Block> walking (std::initializer_list<int> notes, double from)
{
    std::vector<Block> blocks;
    for (const int note : notes)
    {
        blocks.push_back ({ { note }, from, from + 0.9 });
        from += 1.0;
    }
    return blocks;
}

TEST (ImportQuality, ABandIsHeardByItsHarmonicRhythm)
{
    const Case cases[] = {
        // A walking bass's passing G and its approach B into B♭ on the weak
        // beats start no chords under a rootless F13 comped on the
        // Charleston; the next bar's B♭13 and the F13 after it neither.
        { "walking bass under rootless voicings",
          walking ({ 41, 43, 45, 47, 46, 50, 53, 42, 41 }, 0.0)
              + std::vector<Block> { { { 57, 62, 63, 67 }, 0.0, 1.4 }, { { 57, 62, 63, 67 }, 1.67, 2.0 },
                                     { { 56, 60, 62, 67 }, 4.0, 5.4 }, { { 56, 60, 62, 67 }, 5.67, 6.0 },
                                     { { 57, 62, 63, 67 }, 8.0, 12.0 } },
          "", "F7(9,13) Bb7(9,13) F7(9,13)" },
        // A vamp: the same voicing comped on two and four over the walking
        // bass is one harmony over the bar line, struck again or not.
        { "a vamp over two bars", walking ({ 38, 40, 41, 45, 38, 45, 48, 49 }, 0.0)
              + std::vector<Block> { { { 53, 57, 60, 64 }, 1.0, 1.8 }, { { 53, 57, 60, 64 }, 3.0, 3.8 },
                                     { { 53, 57, 60, 64 }, 5.0, 5.8 }, { { 53, 57, 60, 64 }, 7.0, 7.8 },
                                     { { 50, 53, 57, 60, 64 }, 8.0, 12.0 } },
          "", "Dm9 Dm9~ Dm9~" },
        // The bass starts the second bar on the fifth under the same
        // voicing: the harmony goes on.
        { "a walking bass's downbeat on the fifth", walking ({ 38, 40, 41, 44, 45, 43, 41, 40, 38 }, 0.0)
              + std::vector<Block> { { { 53, 57, 60, 64 }, 0.0, 1.4 }, { { 53, 57, 60, 64 }, 1.67, 2.0 },
                                     { { 53, 57, 60, 64 }, 4.0, 5.4 }, { { 53, 57, 60, 64 }, 5.67, 6.0 },
                                     { { 43, 59, 62, 65 }, 8.0, 12.0 } },
          "", "Dm9 Dm9~ G7" },
        // A voicing in fourths (E A D G B) over the bass's D is D dorian:
        // the melody's F and C make it Dm7, the fourths its tensions.
        { "fourths over a modal vamp", walking ({ 38, 40, 41, 43, 38, 43, 45, 43 }, 0.0)
              + std::vector<Block> { { { 52, 57, 62, 67, 71 }, 0.0, 1.4 }, { { 52, 57, 62, 67, 71 }, 2.67, 3.6 },
                                     { { 52, 57, 62, 67, 71 }, 4.0, 5.4 }, { { 52, 57, 62, 67, 71 }, 6.67, 7.6 },
                                     { { 77 }, 0.0, 2.0 }, { { 72 }, 2.0, 4.0 }, { { 74 }, 4.0, 8.0 } },
          "", "Dm7(9,11,13) Dm7(9,11,13)~" },
        // A modal vamp on E♭m7: the pianist turns from a rootless voicing
        // to one in fourths (F B♭ E♭ A♭ C, the dorian thirteenth on top)
        // as the walking bass starts a bar on the fifth, and a chromatic D
        // ends the bars: one harmony until the vamp moves to Dm7.
        { "a vamp voiced in fourths", walking ({ 39, 46, 41, 40, 46, 41, 46, 38, 39, 41, 46, 38 }, 0.0)
              + std::vector<Block> { { { 54, 58, 61, 65, 68 }, 0.0, 1.4 }, { { 54, 58, 61, 65, 68 }, 1.67, 1.97 },
                                     { { 53, 58, 63, 68, 72 }, 5.0, 5.8 }, { { 53, 58, 63, 68, 72 }, 7.0, 7.8 },
                                     { { 53, 58, 63, 68, 72 }, 8.67, 9.87 }, { { 53, 58, 63, 68, 72 }, 11.0, 11.8 },
                                     { { 38, 53, 57, 60 }, 12.0, 16.0 },
                                     { { 75 }, 5.0, 6.0, 3 }, { { 70 }, 6.0, 6.6, 3 }, { { 73 }, 7.0, 8.0, 3 },
                                     { { 70 }, 9.0, 10.0, 3 }, { { 73 }, 10.0, 12.0, 3 } },
          "", "Ebm7(9,11) Ebm7(9,11)~ Ebm7(9,11)~ Dm7" },
        // A ballad's bass in half notes: where it moves to the ninth under
        // the voicing struck again, the harmony goes on; where it moves to
        // B♭, no tone of Fm9, and the pianist moves G to F over it, B♭9sus4
        // follows Fm9 in the middle of the bar.
        { "a bass moving off the chord at the half bar",
          std::vector<Block> { { { 39 }, 0.0, 1.9 }, { { 41 }, 2.0, 3.9 }, { { 29 }, 4.0, 5.9 }, { { 34 }, 6.0, 7.9 },
                               { { 39 }, 8.0, 12.0 },
                               { { 55, 58, 62, 65 }, 0.0, 1.9 }, { { 55, 58, 62, 65 }, 2.0, 3.9 },
                               { { 56, 60, 63, 67 }, 4.0, 5.9 }, { { 56, 60, 63, 65 }, 6.0, 7.9 },
                               { { 55, 58, 62, 65 }, 8.0, 12.0 },
                               { { 75 }, 1.0, 2.0, 3 }, { { 77 }, 2.0, 3.0, 3 }, { { 77 }, 4.0, 5.0, 3 },
                               { { 75 }, 5.0, 6.0, 3 }, { { 77 }, 6.0, 7.0, 3 }, { { 74 }, 8.0, 12.0, 3 } },
          "", "Ebmaj9 Fm9 Bbsus4(9) Ebmaj9" },
        // The approach B into B♭ sounds alone on the fourth beat, the F13
        // comped after it: no chord is built on it.
        { "an approach note sounding alone", walking ({ 36, 42, 41, 35 }, 0.0)
              + std::vector<Block> { { { 51, 55, 58, 62 }, 0.67, 1.67 }, { { 51, 55, 57, 62 }, 2.0, 2.6 },
                                     { { 51, 55, 57, 62 }, 3.67, 3.97 }, { { 34, 50, 55, 56, 60 }, 4.0, 8.0 },
                                     { { 75 }, 0.0, 0.95, 3 }, { { 72 }, 2.0, 2.62, 3 }, { { 72 }, 3.67, 3.95, 3 },
                                     { { 70 }, 4.0, 5.95, 3 } },
          "", "Cm9 F7(9,13) Bb7(9,13)" },
        // C7, then Am7 and D7♭9 for two beats each: the walking bass's
        // approach E♭ into D passes, though it clashes with Am7 and the
        // voicing after it (F♯ B♭ C E♭) alone would be Cm7♭5: the change
        // is on the D.
        { "approach notes between two-beat chords", walking ({ 36, 46, 40, 34, 33, 39, 38, 30, 31, 31, 30, 30 }, 0.0)
              + std::vector<Block> { { { 52, 57, 58, 62 }, 0.0, 0.9 }, { { 52, 57, 58, 62 }, 2.67, 3.67 },
                                     { { 55, 59, 60, 64 }, 4.0, 5.3 }, { { 54, 58, 60, 63 }, 6.0, 6.6 },
                                     { { 54, 58, 60, 63 }, 7.67, 7.97 }, { { 53, 57, 58, 62 }, 8.67, 9.67 },
                                     { { 52, 56, 58, 63 }, 10.0, 10.6 }, { { 52, 56, 58, 63 }, 11.67, 11.97 },
                                     { { 76 }, 0.0, 0.62 }, { { 72 }, 0.67, 0.95 }, { { 70 }, 1.0, 2.95 },
                                     { { 70 }, 3.0, 3.95 }, { { 67 }, 4.0, 4.95 }, { { 69 }, 7.0, 7.95 },
                                     { { 77 }, 8.0, 9.95 }, { { 78 }, 10.0, 10.95 }, { { 78 }, 11.0, 11.95 } },
          "", "C7(9,13) Am9 D7(\xe2\x99\xad" "9,\xe2\x99\xad" "13) Gm9 F#7(9,13)" },
        // Shells leave the fifth out: C E♭ B♭ is Cm7, its approach note G♭
        // into F no diminished fifth of it; the seventh struck with its root
        // is no appoggiatura to the A it falls to.
        { "shells over a walking bass", walking ({ 36, 42, 41, 47, 46 }, 0.0)
              + std::vector<Block> { { { 48, 51, 58 }, 0.0, 1.9 }, { { 53, 57, 63 }, 2.0, 3.9 }, { { 50, 57, 58 }, 4.0, 8.0 } },
          "", "Cm7 F7 Bbmaj7" },
        // A diminished seventh over the walking bass's B on its downbeat
        // is B°7, whichever of its tones the pianist puts lowest.
        { "a diminished seventh named on its bass", walking ({ 34, 41, 44, 36, 35, 42, 41, 30, 29 }, 0.0)
              + std::vector<Block> { { { 50, 55, 56, 60 }, 0.67, 1.87 }, { { 50, 55, 56, 60 }, 2.0, 2.9 },
                                     { { 50, 53, 56, 59 }, 4.0, 5.4 }, { { 50, 53, 56, 59 }, 5.67, 5.97 },
                                     { { 51, 55, 57, 62 }, 8.67, 9.87 }, { { 51, 55, 57, 62 }, 10.0, 10.9 },
                                     { { 70 }, 0.0, 1.95, 3 }, { { 77 }, 2.0, 2.95, 3 }, { { 74 }, 3.0, 3.95, 3 },
                                     { { 77 }, 4.0, 5.95, 3 }, { { 68 }, 6.0, 6.95, 3 }, { { 68 }, 7.0, 7.95, 3 },
                                     { { 75 }, 8.0, 8.62, 3 } },
          "", "Bb7(9,13) B\xc2\xb0" "7 F7(9,13)" },
        // A tune closes on its tonic: the last bar's shell (C E A, the
        // saxophone's G on its own channel) over the bass's C is C6, not A
        // minor over its third.
        { "the tonic's sixth in shells", walking ({ 36, 40, 43, 37, 36, 40, 40, 37 }, 0.0)
              + std::vector<Block> { { { 48, 52, 59 }, 0.0, 0.9 }, { { 48, 52, 59 }, 2.67, 3.67 },
                                     { { 48, 52, 57 }, 4.0, 7.8 },
                                     { { 67 }, 1.0, 1.62, 3 }, { { 76 }, 1.67, 1.95, 3 }, { { 76 }, 3.0, 3.95, 3 },
                                     { { 67 }, 4.0, 5.95, 3 }, { { 69 }, 7.0, 7.95, 3 } },
          "", "Cmaj7 C6" },
    };
    test::ReadingSet set;
    for (const auto& c : cases)
        expectImports (c, set);
    set.expectAtLeast (5);
}

} // namespace
} // namespace sorvane
