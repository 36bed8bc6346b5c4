#include "SuggestionTestSupport.h"

#include "core/suggest/MelodyHarmony.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;

constexpr int kC4 = 60;

using Notes = std::vector<std::pair<int, double>>;

/** A melody written as (MIDI note, beats) pairs from beat `start`, each
    note after the one before; a note of 0 is a rest. */
std::vector<MelodyTone> tune (const Notes& notes, double start = 0.0)
{
    std::vector<MelodyTone> tones;
    double beat = start;
    for (const auto& [note, length] : notes)
    {
        if (note > 0)
            tones.push_back ({ beat, beat + length, note });
        beat += length;
    }
    return tones;
}

/** Bars (or strains) played one after another, as one tune. */
std::vector<MelodyTone> tuneOfBars (const std::vector<Notes>& bars)
{
    Notes notes;
    for (const auto& bar : bars)
        notes.insert (notes.end(), bar.begin(), bar.end());
    return tune (notes);
}

/** A tune whose one bar each case writes its own way, and the chords it should get. */
struct VariedBar
{
    const char* what;
    Notes bar;
    const char* expected;
};

/** The notes before a case's bar, its bar, and the notes after it, as one tune. */
std::vector<MelodyTone> tuneAround (const Notes& before, const Notes& bar, const Notes& after)
{
    return tuneOfBars ({ before, bar, after });
}

std::vector<Chord> placeholders (int count, float beats)
{
    std::vector<Chord> chords ((size_t) count);
    for (auto& c : chords)
    {
        c.type = kPlaceholderType;
        c.duration = beats;
    }
    return chords;
}

juce::String namesOf (const std::vector<std::optional<Chord>>& chords)
{
    juce::StringArray names;
    for (const auto& c : chords)
        names.add (c.has_value() ? c->display : juce::String ("-"));
    return names.joinIntoString (" ");
}

const MelodyMeter common = MelodyMeter::of (4, 4);

// E-flat major, 4/4, eight bars: the first phrase closes on the dominant
// (bar 4), the second on the tonic, a whole note.
const std::vector<MelodyTone> eFlatTune = tune ({
    { 67, 1 }, { 70, 1 }, { 75, 1 }, { 70, 1 },      // G Bb Eb Bb
    { 68, 1 }, { 72, 1 }, { 75, 1 }, { 72, 1 },      // Ab C Eb C
    { 70, 1 }, { 67, 1 }, { 63, 1 }, { 67, 1 },      // Bb G Eb G
    { 65, 2 }, { 62, 1 }, { 70, 1 },                 // F D Bb: the half cadence
    { 72, 1 }, { 75, 1 }, { 79, 1 }, { 75, 1 },      // C Eb G Eb
    { 68, 1 }, { 70, 1 }, { 72, 1 }, { 68, 1 },      // Ab Bb C Ab
    { 65, 1 }, { 68, 1 }, { 62, 1 }, { 70, 1 },      // F Ab D Bb
    { 63, 4 },                                       // Eb
});

TEST (MelodyFit, CountsEveryNoteByLengthAndBeatAndLetsStepsPass)
{
    struct Case
    {
        const char* what;
        std::vector<MelodyTone> melody;
        std::vector<int> chord;
        double atLeast, atMost;
        std::vector<int> passing;
    };
    const std::vector<Case> cases {
        { "all chord tones", tune ({ { kC4, 1 }, { 64, 1 }, { 67, 1 }, { 72, 1 } }), { 0, 4, 7 }, 0.99, 1.0, {} },
        // E F G C: F on a weak half beat moves by step to G, a chord tone.
        { "a passing tone", tune ({ { 64, 1 }, { 65, 0.5 }, { 67, 0.5 }, { 72, 2 } }), { 0, 4, 7 }, 0.85, 0.99, { 5 } },
        // The same F held on the downbeat and leaping away is against C.
        { "a clash on the downbeat", tune ({ { 65, 2 }, { 72, 2 } }), { 0, 4, 7 }, -0.5, 0.0, {} },
        // D on the downbeat leans on C, a step below, and resolves there: an appoggiatura.
        { "an appoggiatura", tune ({ { 62, 1 }, { kC4, 1 }, { 64, 1 }, { 67, 1 } }), { 0, 4, 7 }, 0.5, 0.7, { 2 } },
        // The same D leaping away, or rising to E, is no appoggiatura: against C.
        { "a leaning note that leaps away", tune ({ { 62, 1 }, { 67, 1 }, { 64, 1 }, { kC4, 1 } }), { 0, 4, 7 }, -0.1, 0.4, {} },
        { "a leaning note that rises", tune ({ { 62, 1 }, { 64, 1 }, { 67, 1 }, { kC4, 1 } }), { 0, 4, 7 }, -0.1, 0.4, {} },
        // A short note holds less than a long one: mostly D minor.
        { "length weighs", tune ({ { 62, 3 }, { 64, 1 } }), { 2, 5, 9 }, 0.5, 0.9, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fit = melodyFit (c.chord, c.melody, 0.0, 4.0, common);
        EXPECT_GE (fit.score, c.atLeast);
        EXPECT_LE (fit.score, c.atMost);
        EXPECT_EQ (fit.passingNotes, c.passing);
    }
}

TEST (HarmonizePlaceholders, ThePassingToneLeavesTheTonicInPlace)
{
    // C major: E F G E over one bar, then a whole C.
    const auto melody = tune ({ { 64, 1 }, { 65, 0.5 }, { 67, 0.5 }, { 64, 2 }, { 72, 4 } });
    EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (2, 4.0f), melody, key ("C", "major"), common)), "C C");
}

TEST (HarmonizePlaceholders, TheEFlatTuneEndsOnTheTonicWithADominantAtTheHalfCadence)
{
    // Bar 6, Ab Bb C Ab, is held alike by IV and ii; ii leads to the dominant
    // of the close (ii–V–I).
    const auto chords = harmonizePlaceholders (placeholders (8, 4.0f), eFlatTune, key ("Eb", "major"), common);
    ASSERT_EQ (chords.size(), 8u);
    EXPECT_EQ (namesOf (chords), "Eb Ab Eb Bb Cm Fm Bb7 Eb");
}

TEST (HarmonizePlaceholders, AMinorTuneGetsTheChordsOfItsKey)
{
    // A minor, 4/4, eight bars: i, iv, the major dominant (its G♯ in the
    // melody) through the half cadence, i, VI, V and home.
    const auto melody = tune ({ { 69, 1 }, { 72, 1 }, { 76, 1 }, { 72, 1 },   // A C E C
                                { 74, 1 }, { 77, 1 }, { 81, 1 }, { 77, 1 },   // D F A F
                                { 76, 1 }, { 80, 1 }, { 83, 1 }, { 80, 1 },   // E G# B G#
                                { 76, 2 }, { 71, 1 }, { 68, 1 },              // E B G#: the half cadence
                                { 69, 1 }, { 72, 1 }, { 76, 1 }, { 81, 1 },   // A C E A
                                { 77, 1 }, { 81, 1 }, { 84, 1 }, { 81, 1 },   // F A C A
                                { 71, 1 }, { 74, 1 }, { 76, 1 }, { 80, 1 },   // B D E G#
                                { 69, 4 } });                                 // A
    EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (8, 4.0f), melody, key ("A", "minor"), common)),
               "Am Dm E7 E7 Am F E7 Am");
}

TEST (HarmonizePlaceholders, ChangeAtTheHalfBarOnlyWhereTheMelodyOutlinesTwoHarmonies)
{
    struct Case
    {
        const char* what;
        std::vector<MelodyTone> melody;
        const char* expected;
    };
    const Case cases[] = {
        // C E G E | B D G D, then F A C A | G B D B: two harmonies a bar.
        { "two a bar",
          tune ({ { 60, 0.5 }, { 64, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 59, 0.5 }, { 62, 0.5 }, { 67, 0.5 }, { 62, 0.5 },
                  { 65, 0.5 }, { 69, 0.5 }, { 72, 0.5 }, { 69, 0.5 }, { 67, 0.5 }, { 71, 0.5 }, { 74, 0.5 }, { 71, 0.5 },
                  { 72, 4 } }),
          "C G F G7 C C" },
        // One arpeggio a bar: the chord stays through it.
        { "one a bar",
          tune ({ { 60, 0.5 }, { 64, 0.5 }, { 67, 0.5 }, { 72, 0.5 }, { 76, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 60, 0.5 },
                  { 65, 0.5 }, { 69, 0.5 }, { 72, 0.5 }, { 77, 0.5 }, { 72, 0.5 }, { 69, 0.5 }, { 65, 0.5 }, { 69, 0.5 },
                  { 72, 4 } }),
          "C C F F C C" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (6, 2.0f), c.melody, key ("C", "major"), common)), c.expected);
    }
}

TEST (HarmonizePlaceholders, AChordTheMusicianSetStaysAndIsFollowed)
{
    auto progression = placeholders (8, 4.0f);
    progression[3] = chord ("G", "min"); // G minor over the half cadence, by choice
    progression[3].duration = 4.0f;
    const auto chords = harmonizePlaceholders (progression, eFlatTune, key ("Eb", "major"), common);
    EXPECT_FALSE (chords[3].has_value());
    EXPECT_EQ (chords[7]->display, "Eb");
}

TEST (HarmonizePlaceholders, RestsAndSilentPlaceholdersGetNothing)
{
    auto progression = placeholders (3, 4.0f);
    progression[0].type = {}; // a rest over the upbeat
    const auto melody = tune ({ { 67, 1 }, { kC4, 4 } }, 3.0);
    const auto chords = harmonizePlaceholders (progression, melody, key ("C", "major"), common);
    EXPECT_EQ (namesOf (chords), "- C -");
}

TEST (RankForMelody, ThePlaceholdersBestChordComesFirstWithTheNotesItHolds)
{
    auto progression = placeholders (8, 4.0f);
    std::vector<ChordSuggestion> list {
        suggestion ("Gm", "min", "iii", "diatonic", 0.9), suggestion ("C", "min", "vi", "diatonic", 0.8),
        suggestion ("Bb", "maj", "V", "diatonic", 0.7), suggestion ("Eb", "maj", "I", "diatonic", 0.6),
    };
    list[0].root = "G";
    rankForMelody (list, progression, 3, eFlatTune, key ("Eb", "major"), common);
    EXPECT_EQ (list.front().root, "Bb");
    EXPECT_EQ (list.front().reason, "Holds the melody's F, D, Bb");

    // The last bar: the tonic.
    rankForMelody (list, progression, 7, eFlatTune, key ("Eb", "major"), common);
    EXPECT_EQ (list.front().root, "Eb");
}

TEST (RankForMelody, LeavesTheListAloneAwayFromAPlaceholder)
{
    auto progression = placeholders (2, 4.0f);
    progression[0] = Chord ("C", "maj", {}, {});
    std::vector<ChordSuggestion> list { suggestion ("G", "maj", "V", "diatonic", 0.9),
                                        suggestion ("C", "maj", "I", "diatonic", 0.8) };
    rankForMelody (list, progression, 0, tune ({ { kC4, 8 } }), key ("C", "major"), common);
    EXPECT_EQ (list.front().root, "G");
    EXPECT_TRUE (list.front().reason.isEmpty());
}

TEST (HalfBars, AreWantedWhereTheMelodyOutlinesTwoHarmoniesInABar)
{
    // Each bar: C E G E, then B D G D (C, then G).
    const auto twoPerBar = tune ({ { 60, 0.5 }, { 64, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 59, 0.5 }, { 62, 0.5 }, { 67, 0.5 }, { 62, 0.5 },
                                   { 65, 0.5 }, { 69, 0.5 }, { 72, 0.5 }, { 69, 0.5 }, { 67, 0.5 }, { 71, 0.5 }, { 74, 0.5 }, { 71, 0.5 } });
    // Each bar one arpeggio: C E G C E G E C.
    const auto onePerBar = tune ({ { 60, 0.5 }, { 64, 0.5 }, { 67, 0.5 }, { 72, 0.5 }, { 76, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 60, 0.5 },
                                   { 65, 0.5 }, { 69, 0.5 }, { 72, 0.5 }, { 77, 0.5 }, { 72, 0.5 }, { 69, 0.5 }, { 65, 0.5 }, { 69, 0.5 } });
    EXPECT_TRUE (melodyWantsHalfBars (twoPerBar, key ("C", "major"), common));
    EXPECT_FALSE (melodyWantsHalfBars (onePerBar, key ("C", "major"), common));
    // A chromatic line outlines no harmony at all, in any meter.
    std::vector<MelodyTone> chromatic;
    for (int beat = 0; beat < 12; ++beat)
        chromatic.push_back ({ (double) beat, beat + 400.0 / 480.0, 60 + beat % 5 });
    for (const auto& meter : { common, MelodyMeter::of (2, 4), MelodyMeter::of (6, 8) })
        EXPECT_FALSE (melodyWantsHalfBars (chromatic, key ("C", "major"), meter));
    // Two harmonies in one bar of eight are enough to leave room for a
    // change at every half bar.
    auto oneBarOfEight = onePerBar;
    for (int copy = 1; copy < 4; ++copy)
        for (const auto& t : onePerBar)
            oneBarOfEight.push_back ({ t.start + 8.0 * copy, t.end + 8.0 * copy, t.note });
    EXPECT_FALSE (melodyWantsHalfBars (oneBarOfEight, key ("C", "major"), common));
    for (size_t i = 0; i < 8; ++i)
        oneBarOfEight[i].note = twoPerBar[i].note;
    EXPECT_TRUE (melodyWantsHalfBars (oneBarOfEight, key ("C", "major"), common));
    // A waltz bar has no even halves.
    EXPECT_FALSE (melodyWantsHalfBars (twoPerBar, key ("C", "major"), MelodyMeter::of (3, 4)));
}

TEST (HalfBars, OneBarOfSixteenOutliningTwoHarmoniesIsEnough)
{
    // Twelve bars of one arpeggio each (C, then F), one of them C then G.
    const auto onePerBar = tune ({ { 60, 0.5 }, { 64, 0.5 }, { 67, 0.5 }, { 72, 0.5 }, { 76, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 60, 0.5 },
                                   { 65, 0.5 }, { 69, 0.5 }, { 72, 0.5 }, { 77, 0.5 }, { 72, 0.5 }, { 69, 0.5 }, { 65, 0.5 }, { 69, 0.5 } });
    std::vector<MelodyTone> twelveBars;
    for (int copy = 0; copy < 6; ++copy)
        for (const auto& t : onePerBar)
            twelveBars.push_back ({ t.start + 8.0 * copy, t.end + 8.0 * copy, t.note });
    EXPECT_FALSE (melodyWantsHalfBars (twelveBars, key ("C", "major"), common));
    const int twoHarmonies[] = { 60, 64, 67, 64, 59, 62, 67, 62 }; // C E G E, B D G D
    for (size_t i = 0; i < 8; ++i)
        twelveBars[32 + i].note = twoHarmonies[i];
    EXPECT_TRUE (melodyWantsHalfBars (twelveBars, key ("C", "major"), common));
}

TEST (HalfBars, AreWantedWhereEachHalfIsHeldWellByAChordOfItsOwn)
{
    // A jig in A major: cdc cBA | Ace f2e | cdc cBA | BcB Bed | cdc cBA | Ace f2e | c2c cBA | A3 A2.
    // The F♯ held on the half bar of bars 2 and 6 is no tone of A and asks
    // for D, though that half sounds no other tone of D. Written with e2
    // instead of f2, the tune keeps one chord through each bar.
    const auto jig = [] (int halfBarNote)
    {
        return tune ({ { 73, 0.5 }, { 74, 0.5 }, { 73, 0.5 }, { 73, 0.5 }, { 71, 0.5 }, { 69, 0.5 },
                       { 69, 0.5 }, { 73, 0.5 }, { 76, 0.5 }, { halfBarNote, 1 }, { 76, 0.5 },
                       { 73, 0.5 }, { 74, 0.5 }, { 73, 0.5 }, { 73, 0.5 }, { 71, 0.5 }, { 69, 0.5 },
                       { 71, 0.5 }, { 73, 0.5 }, { 71, 0.5 }, { 71, 0.5 }, { 76, 0.5 }, { 74, 0.5 },
                       { 73, 0.5 }, { 74, 0.5 }, { 73, 0.5 }, { 73, 0.5 }, { 71, 0.5 }, { 69, 0.5 },
                       { 69, 0.5 }, { 73, 0.5 }, { 76, 0.5 }, { halfBarNote, 1 }, { 76, 0.5 },
                       { 73, 1 }, { 73, 0.5 }, { 73, 0.5 }, { 71, 0.5 }, { 69, 0.5 },
                       { 69, 1.5 }, { 69, 1 } });
    };
    const auto sixEight = MelodyMeter::of (6, 8);
    EXPECT_TRUE (melodyWantsHalfBars (jig (78), key ("A", "major"), sixEight));
    EXPECT_FALSE (melodyWantsHalfBars (jig (76), key ("A", "major"), sixEight));
}

TEST (ImpliedDownbeat, FindsTheUpbeatOfATuneWrittenWithoutItsPickupBar)
{
    struct Case
    {
        const char* what;
        std::vector<MelodyTone> melody;
        MelodyMeter meter;
        double downbeat;
    };
    const std::vector<Case> cases {
        // G | C2 E2 | G2 E2 | D4 | C3 : a quarter upbeat, the last bar short by it.
        { "a quarter upbeat in 4/4", tune ({ { 67, 1 }, { 60, 2 }, { 64, 2 }, { 67, 2 }, { 64, 2 }, { 62, 4 }, { 60, 3 } }), common, 1.0 },
        // An eighth upbeat in a jig: A | d2 d def | e2 e efg | a2 f def | e2 c Ace | d2 d def | f2 d d2 .
        { "an eighth upbeat in 6/8", tune ({ { 69, 0.5 }, { 74, 1 }, { 74, 0.5 }, { 74, 0.5 }, { 76, 0.5 }, { 78, 0.5 },
                                              { 76, 1 }, { 76, 0.5 }, { 76, 0.5 }, { 78, 0.5 }, { 79, 0.5 },
                                              { 81, 1 }, { 78, 0.5 }, { 74, 0.5 }, { 76, 0.5 }, { 78, 0.5 },
                                              { 76, 1 }, { 73, 0.5 }, { 69, 0.5 }, { 73, 0.5 }, { 76, 0.5 },
                                              { 74, 1 }, { 74, 0.5 }, { 74, 0.5 }, { 76, 0.5 }, { 78, 0.5 },
                                              { 78, 1 }, { 74, 0.5 }, { 74, 1 } }),
          MelodyMeter::of (6, 8), 0.5 },
        { "a tune on the downbeat", tune ({ { 60, 2 }, { 64, 2 }, { 67, 2 }, { 64, 2 }, { 65, 2 }, { 69, 2 }, { 67, 2 }, { 71, 2 }, { 60, 4 } }),
          common, 0.0 },
        // A reel's even eighths on one chord, a half-bar upbeat: only the
        // held notes, a quarter at the start of every other bar, show where the bars fall.
        { "a half-bar upbeat shown by held notes", [] {
              Notes notes { { 64, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 67, 0.5 } };
              const Notes run { { 72, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 67, 0.5 },
                                { 64, 0.5 }, { 67, 0.5 }, { 60, 0.5 }, { 64, 0.5 } };
              const Notes held { { 72, 1 }, { 67, 0.5 }, { 64, 0.5 }, { 67, 0.5 },
                                 { 64, 0.5 }, { 60, 0.5 }, { 64, 0.5 } };
              for (int bar = 0; bar < 6; ++bar)
                  for (const auto& n : bar % 2 == 0 ? run : held)
                      notes.push_back (n);
              notes.push_back ({ 72, 1 });
              return tune (notes);
          }(),
          common, 2.0 },
        // A jig's strain, played twice: A | ABA fgf | e2d d2z | AFA BcB | A2G G2z | GFG efe | d2c c2B | ABA ABc | d3 d2 :|
        // Read half a bar late its bars fit their triads about as well, but
        // an upbeat of an eighth is far likelier than one of two beats.
        { "an eighth upbeat in a jig whose bars read half a bar late fit as well", [] {
              const auto strain = tune ({ { 69, 0.5 },
                                          { 69, 0.5 }, { 71, 0.5 }, { 69, 0.5 }, { 78, 0.5 }, { 79, 0.5 }, { 78, 0.5 },
                                          { 76, 1 }, { 74, 0.5 }, { 74, 1 }, { 0, 0.5 },
                                          { 69, 0.5 }, { 66, 0.5 }, { 69, 0.5 }, { 71, 0.5 }, { 73, 0.5 }, { 71, 0.5 },
                                          { 69, 1 }, { 67, 0.5 }, { 67, 1 }, { 0, 0.5 },
                                          { 67, 0.5 }, { 66, 0.5 }, { 67, 0.5 }, { 76, 0.5 }, { 78, 0.5 }, { 76, 0.5 },
                                          { 74, 1 }, { 73, 0.5 }, { 73, 1 }, { 71, 0.5 },
                                          { 69, 0.5 }, { 71, 0.5 }, { 69, 0.5 }, { 69, 0.5 }, { 71, 0.5 }, { 73, 0.5 },
                                          { 74, 1.5 }, { 74, 1 } });
              auto twice = strain;
              for (const auto& t : strain)
                  twice.push_back ({ t.start + 24.0, t.end + 24.0, t.note });
              return twice;
          }(),
          MelodyMeter::of (6, 8), 0.5 },
        // Even quarters on one chord, played twice: G | CEGE | CEGE | GECE | GECE | CEGE | CEGE | GECG | CCC :|
        // Every beat is struck alike and every bar holds C, so only the close shows the bars: a strain
        // closes on a strong beat (the held C on the downbeat, not the second beat).
        { "a quarter upbeat in 4/4 shown only by where its strain closes", [] {
              const std::vector<int> strain { 67, 60, 64, 67, 64, 60, 64, 67, 64, 67, 64, 60, 64, 67, 64, 60, 64,
                                              60, 64, 67, 64, 60, 64, 67, 64, 67, 64, 60, 67, 60, 60, 60 };
              std::vector<MelodyTone> tones;
              for (int time = 0; time < 2; ++time)
                  for (const int note : strain)
                  {
                      const double beat = (double) tones.size();
                      tones.push_back ({ beat, beat + 1.0, note });
                  }
              return tones;
          }(),
          common, 1.0 },
        // The same in 6/8, even eighths: G | CEG CEG | GEC GEC | ... | CCC CC :| The close on the downbeat
        // shows an eighth upbeat (half a bar later it would fall on the bar's second beat, but so long
        // an upbeat is less likely).
        { "an eighth upbeat in 6/8 shown only by where its strain closes", [] {
              std::vector<int> strain { 67 };
              for (int bar = 0; bar < 7; ++bar)
                  for (const int note : bar % 2 == 0 ? std::vector<int> { 60, 64, 67, 60, 64, 67 } : std::vector<int> { 67, 64, 60, 67, 64, 60 })
                      strain.push_back (note);
              strain.insert (strain.end(), { 60, 60, 60, 60, 60 });
              std::vector<MelodyTone> tones;
              for (int time = 0; time < 2; ++time)
                  for (const int note : strain)
                  {
                      const double beat = 0.5 * (double) tones.size();
                      tones.push_back ({ beat, beat + 0.5, note });
                  }
              return tones;
          }(),
          MelodyMeter::of (6, 8), 0.5 },
        // A jig's strain, played twice, whose only held notes close it on the bar's second beat:
        // d/2c/2 | BAB DGB | DGB dcB | cBc DFA | dfa gdc | BAB DGB | DGB dcB | cBc Adc | BGF G2 :|
        // Read half a bar late they would fall on downbeats; a jig's beats are alike, and its upbeat short.
        { "an eighth upbeat in a jig that closes on the bar's second beat", [] {
              const auto strain = tune ({ { 74, 0.25 }, { 72, 0.25 },
                                          { 71, 0.5 }, { 69, 0.5 }, { 71, 0.5 }, { 62, 0.5 }, { 67, 0.5 }, { 71, 0.5 },
                                          { 62, 0.5 }, { 67, 0.5 }, { 71, 0.5 }, { 74, 0.5 }, { 72, 0.5 }, { 71, 0.5 },
                                          { 72, 0.5 }, { 71, 0.5 }, { 72, 0.5 }, { 62, 0.5 }, { 66, 0.5 }, { 69, 0.5 },
                                          { 74, 0.5 }, { 78, 0.5 }, { 81, 0.5 }, { 79, 0.5 }, { 74, 0.5 }, { 72, 0.5 },
                                          { 71, 0.5 }, { 69, 0.5 }, { 71, 0.5 }, { 62, 0.5 }, { 67, 0.5 }, { 71, 0.5 },
                                          { 62, 0.5 }, { 67, 0.5 }, { 71, 0.5 }, { 74, 0.5 }, { 72, 0.5 }, { 71, 0.5 },
                                          { 72, 0.5 }, { 71, 0.5 }, { 72, 0.5 }, { 69, 0.5 }, { 74, 0.5 }, { 72, 0.5 },
                                          { 71, 0.5 }, { 67, 0.5 }, { 66, 0.5 }, { 67, 1 } });
              auto twice = strain;
              for (const auto& t : strain)
                  twice.push_back ({ t.start + 24.0, t.end + 24.0, t.note });
              return twice;
          }(),
          MelodyMeter::of (6, 8), 0.5 },
        // Even eighths on one chord, a quarter on the middle of every bar, played twice:
        // GE | CEGE G2EC | ... | CEGE G2 :| Read three beats late the quarters fall on downbeats,
        // but an upbeat of three beats is rare: only one of half a bar is read from held notes alone.
        { "a quarter upbeat in 4/4 whose held notes fall on the middle of the bar", [] {
              Notes notes { { 67, 0.5 }, { 64, 0.5 } };
              for (int bar = 0; bar < 7; ++bar)
                  notes.insert (notes.end(), { { 60, 0.5 }, { 64, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 67, 1 }, { 64, 0.5 }, { 60, 0.5 } });
              notes.insert (notes.end(), { { 60, 0.5 }, { 64, 0.5 }, { 67, 0.5 }, { 64, 0.5 }, { 67, 1 } });
              return tuneOfBars ({ notes, notes });
          }(),
          common, 1.0 },
        // Too short to tell: the plain reading.
        { "two bars", tune ({ { 67, 1 }, { 60, 2 }, { 64, 2 }, { 62, 3 } }), common, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_DOUBLE_EQ (impliedDownbeat (c.melody, c.meter), c.downbeat);
    }
}

TEST (HarmonizePlaceholders, MaryHadALittleLambOpensOnTheTonic)
{
    // E D C D | E E E2 | D D D2 | E G G2: its D rises into the E of bar 2,
    // which the tonic holds on from bar 1.
    const auto melody = tune ({ { 64, 1 }, { 62, 1 }, { 60, 1 }, { 62, 1 }, { 64, 1 }, { 64, 1 }, { 64, 2 },
                                { 62, 1 }, { 62, 1 }, { 62, 2 }, { 64, 1 }, { 67, 1 }, { 67, 2 } });
    EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (4, 4.0f), melody, key ("C", "major"), common)), "C C G7 C");
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST (HarmonizePlaceholders, TheCloseOfAStrainIsReachedFromTheDominant)
{
    // C major, 4/4, eight bars whose seventh bar sits on G, the fifth of the
    // key (in the tonic and the dominant alike), before the whole-note C.
    const auto strain = [] (double start)
    {
        return tune ({ { 60, 1 }, { 64, 1 }, { 67, 1 }, { 64, 1 },   // C E G E
                       { 65, 1 }, { 69, 1 }, { 72, 1 }, { 69, 1 },   // F A C A
                       { 67, 1 }, { 64, 1 }, { 60, 1 }, { 64, 1 },   // G E C E
                       { 62, 2 }, { 67, 2 },                         // D G: the half cadence
                       { 64, 1 }, { 67, 1 }, { 72, 1 }, { 67, 1 },   // E G C G
                       { 65, 1 }, { 69, 1 }, { 72, 1 }, { 69, 1 },   // F A C A
                       { 67, 2 }, { 67, 2 },                         // G G
                       { 60, 4 } },                                  // C
                     start);
    };
    EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (8, 4.0f), strain (0.0), key ("C", "major"), common)),
               "C F C G7 C F G7 C");

    // The same strain after a one-beat upbeat over a rest: the phrases count
    // from the first downbeat, so the close and its dominant stay in place.
    auto progression = placeholders (9, 4.0f);
    progression[0].type = {};
    auto withUpbeat = strain (4.0);
    withUpbeat.insert (withUpbeat.begin(), { 3.0, 4.0, 67 });
    EXPECT_EQ (namesOf (harmonizePlaceholders (progression, withUpbeat, key ("C", "major"), common)),
               "- C F C G7 C F G7 C");
}

TEST (HarmonizePlaceholders, TheHarmonyQuickensInTheBarBeforeTheClose)
{
    // Half bars, C major: bars 3 and 7 are both E then G, the fifth of the
    // key. In bar 3 the tonic holds through; before the close the second
    // half turns to the dominant. Bar 4, D then B, reaches the half cadence
    // from ii: its D is held by ii and V alike.
    const auto melody = tune ({ { 60, 2 }, { 64, 2 }, { 65, 2 }, { 69, 2 }, { 64, 2 }, { 67, 2 }, { 62, 2 }, { 71, 2 },
                                { 64, 2 }, { 60, 2 }, { 65, 2 }, { 69, 2 }, { 64, 2 }, { 67, 2 }, { 60, 4 } });
    EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (16, 2.0f), melody, key ("C", "major"), common)),
               "C C F F C C Dm G7 C C F F C G7 C C");
}

TEST (HarmonizePlaceholders, APhraseClosesOnTheChordItsLastNoteAsksFor)
{
    // C major, 4/4, bars of four quarters or one whole note; each case
    // changes a few bars of one strain and expects a chord a bar.
    using Bar = Notes;
    const Bar tonic { { 60, 1 }, { 64, 1 }, { 67, 1 }, { 64, 1 } };      // C E G E
    const Bar subdominant { { 65, 1 }, { 69, 1 }, { 72, 1 }, { 69, 1 } }; // F A C A
    const Bar dominant { { 71, 1 }, { 74, 1 }, { 77, 1 }, { 74, 1 } };    // B D F D
    struct Case
    {
        const char* what;
        std::vector<Bar> bars;
        const char* expected;
    };
    const Case cases[] = {
        // The first phrase ends on a held G, the fifth of the key, which the
        // tonic holds too: a half cadence.
        { "the first phrase closes on the dominant",
          { tonic, subdominant, tonic, { { 67, 4 } }, tonic, subdominant, dominant, { { 60, 4 } } },
          "C F C G7 C F G7 C" },
        // A strain that closes on the fifth closes on the dominant; the tune
        // still ends home.
        { "a strain closing on the fifth",
          { tonic, subdominant, tonic, subdominant, tonic, subdominant, tonic, { { 67, 4 } },
            tonic, subdominant, tonic, subdominant, tonic, subdominant, dominant, { { 60, 4 } } },
          "C F C F C F C G7 C F C F C F G7 C" },
        // Closing on the third, the strain closes home.
        { "a strain closing on the third",
          { tonic, subdominant, tonic, subdominant, tonic, subdominant, dominant, { { 64, 4 } },
            tonic, subdominant, tonic, subdominant, tonic, subdominant, dominant, { { 60, 4 } } },
          "C F C F C F G7 C C F C F C F G7 C" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders ((int) c.bars.size(), 4.0f), tuneOfBars (c.bars), key ("C", "major"), common)),
                   c.expected);
    }
}

TEST (HarmonizePlaceholders, AMixolydianTuneGetsTheFlatSeventhsChord)
{
    // G Mixolydian, read in G major: F natural with A and C is the chord on
    // the key's flat seventh, not a clash with the tonic.
    const auto melody = tune ({ { 67, 1 }, { 71, 1 }, { 74, 1 }, { 71, 1 },   // G B D B
                                { 65, 1 }, { 69, 1 }, { 72, 1 }, { 69, 1 },   // F A C A
                                { 67, 1 }, { 71, 1 }, { 74, 1 }, { 71, 1 },   // G B D B
                                { 65, 2 }, { 69, 2 },                         // F A
                                { 67, 4 } });                                 // G
    EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (5, 4.0f), melody, key ("G", "major"), common)), "G F G F G");
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST (HarmonizePlaceholders, TheMelodySteppingIntoTheTonicOnTheDownbeatIsACadence)
{
    // C major, 4/4, a chord a bar. Bar 2 sounds E and C on its strong beats,
    // tones of the tonic, but steps from D or B into the C of bar 3: the
    // dominant leads there. Leaping into bar 3 it does not.
    using Bar = Notes;
    const Bar tonic { { 60, 1 }, { 64, 1 }, { 67, 1 }, { 64, 1 } };      // C E G E
    const Bar subdominant { { 65, 1 }, { 69, 1 }, { 72, 1 }, { 69, 1 } }; // F A C A
    const Bar dominant { { 74, 1 }, { 71, 1 }, { 67, 1 }, { 71, 1 } };    // D B G B
    struct Case
    {
        const char* what;
        Bar secondBar;
        int thirdBarsNote;
        const char* expected;
    };
    const Case cases[] = {
        { "3 2 1 7 | 1", { { 64, 1 }, { 62, 1 }, { 60, 1 }, { 59, 1 } }, 60, "C G7 C G7 C F G7 C" },
        { "5 4 3 2 | 1", { { 67, 1 }, { 65, 1 }, { 64, 1 }, { 62, 1 } }, 60, "C G7 C G7 C F G7 C" },
        { "3 2 1 7 | 3, a leap", { { 64, 1 }, { 62, 1 }, { 60, 1 }, { 59, 1 } }, 64, "C C C G7 C F G7 C" },
        { "3 1 3 5 | 1, no tone of the dominant before it", { { 64, 1 }, { 60, 1 }, { 64, 1 }, { 67, 1 } }, 60, "C C C G7 C F G7 C" },
        { "3 2 1 2 | 3, the supertonic rising", { { 64, 1 }, { 62, 1 }, { 60, 1 }, { 62, 1 } }, 64, "C C C G7 C F G7 C" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const std::vector<Bar> bars { tonic, c.secondBar, { { c.thirdBarsNote, 2 }, { 67, 2 } }, { { 62, 2 }, { 67, 2 } },
                                      tonic, subdominant, dominant, { { 60, 4 } } };
        const auto melody = tuneOfBars (bars);
        const auto progression = placeholders ((int) bars.size(), 4.0f);
        const auto chords = harmonizePlaceholders (progression, melody, key ("C", "major"), common);
        EXPECT_EQ (namesOf (chords), c.expected);

        // The panel offers the second bar the chord the fill gives it first.
        std::vector<ChordSuggestion> list { suggestion ("C", "maj", "I", "diatonic", 0.9),
                                            suggestion ("G", "maj", "V", "diatonic", 0.8) };
        rankForMelody (list, progression, 1, melody, key ("C", "major"), common);
        EXPECT_EQ (list.front().root, chords[1]->root);
    }
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST (HarmonizePlaceholders, ADorianTuneGetsTheMajorFourthsChord)
{
    // A Dorian, read in A minor: its F♯ throughout makes the chord on the
    // fourth degree D major (D F♯ A), which D minor would clash with.
    const auto melody = tune ({ { 69, 1 }, { 72, 1 }, { 76, 1 }, { 72, 1 },   // A C E C
                                { 74, 1 }, { 78, 1 }, { 81, 1 }, { 78, 1 },   // D F# A F#
                                { 69, 1 }, { 72, 1 }, { 76, 1 }, { 72, 1 },   // A C E C
                                { 78, 2 }, { 74, 2 },                         // F# D
                                { 69, 4 } });                                 // A
    EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (5, 4.0f), melody, key ("A", "minor"), common)), "Am D Am D Am");
}

TEST (HarmonizePlaceholders, ATuneThatNeverRaisesItsSeventhTakesTheSubtonicsChord)
{
    // A minor, 4/4. Bar 3 holds a B alone, a tone of the dominant E and of
    // the subtonic G alike. A tune that sounds G♯ elsewhere has its major
    // dominant there; one that keeps G natural throughout (modal, as many
    // folk tunes in minor are) has no G♯ to give E major, and takes G.
    struct Case
    {
        const char* what;
        int seventh;
        const char* expected;
    };
    const Case cases[] = {
        { "G sharp", 80, "Am Am E7 Am Am Dm E7 Am" },
        { "G natural", 79, "Am Am G Am Am Dm G Am" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto melody = tune ({ { 69, 1 }, { 72, 1 }, { 76, 1 }, { 72, 1 },               // A C E C
                                    { 76, 1 }, { 72, 1 }, { 69, 1 }, { 72, 1 },               // E C A C
                                    { 71, 4 },                                                // B
                                    { 76, 1 }, { 72, 1 }, { 76, 1 }, { 81, 1 },               // E C E A
                                    { 69, 1 }, { 72, 1 }, { 76, 1 }, { 72, 1 },               // A C E C
                                    { 74, 1 }, { 77, 1 }, { 81, 1 }, { 77, 1 },               // D F A F
                                    { 71, 1 }, { 74, 1 }, { c.seventh, 1 }, { 71, 1 },        // B D G B
                                    { 69, 4 } });                                             // A
        EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (8, 4.0f), melody, key ("A", "minor"), common)), c.expected);
    }
}

TEST (HarmonizePlaceholders, AMinorTuneMovesToTheRelativeMajorWhereItsMelodyLeavesTheTonic)
{
    // A minor, 4/4. Bar 2 runs C D E G: A minor holds its C and E, C major
    // its G as well, and with no A in the bar a musician hears the relative
    // major there. The same bar touching A stays on the tonic.
    const VariedBar cases[] = {
        { "C D E G, no A", { { 72, 1 }, { 74, 1 }, { 76, 1 }, { 79, 1 } }, "Am C Dm E7 Am Dm E7 Am" },
        { "C D A G, the tonic in it", { { 72, 1 }, { 74, 1 }, { 69, 1 }, { 79, 1 } }, "Am Am Dm E7 Am Dm E7 Am" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto melody = tuneAround ({ { 69, 1 }, { 72, 1 }, { 76, 1 }, { 72, 1 } },        // A C E C
                                        c.bar,
                                        { { 74, 1 }, { 77, 1 }, { 81, 1 }, { 77, 1 },          // D F A F
                                          { 76, 2 }, { 71, 1 }, { 68, 1 },                     // E B G#
                                          { 69, 1 }, { 72, 1 }, { 76, 1 }, { 72, 1 },          // A C E C
                                          { 74, 1 }, { 77, 1 }, { 74, 1 }, { 72, 1 },          // D F D C
                                          { 71, 1 }, { 74, 1 }, { 76, 1 }, { 80, 1 },          // B D E G#
                                          { 69, 4 } });                                        // A
        EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (8, 4.0f), melody, key ("A", "minor"), common)), c.expected);
    }
}

TEST (HarmonizePlaceholders, AMelodyThatRaisesTheThirdOfIiiOrViGetsItsSecondaryDominant)
{
    // C major, 4/4: G sharp under E leads to Am, C sharp under A to Dm,
    // each a dominant seventh before the chord it resolves to.
    const auto melody = tune ({ { 72, 1 }, { 76, 1 }, { 79, 1 }, { 76, 1 },   // C E G E
                                { 76, 1 }, { 80, 1 }, { 83, 1 }, { 80, 1 },   // E G# B G#
                                { 81, 1 }, { 84, 1 }, { 88, 1 }, { 81, 1 },   // A C E A
                                { 81, 1 }, { 85, 1 }, { 88, 1 }, { 85, 1 },   // A C# E C#
                                { 74, 1 }, { 77, 1 }, { 81, 1 }, { 74, 1 },   // D F A D
                                { 79, 1 }, { 83, 1 }, { 74, 1 }, { 77, 1 },   // G B D F
                                { 76, 1 }, { 72, 1 }, { 74, 1 }, { 71, 1 },   // E C D B
                                { 72, 4 } });                                 // C
    const auto chords = harmonizePlaceholders (placeholders (8, 4.0f), melody, key ("C", "major"), common);
    EXPECT_EQ (namesOf (chords), "C E7 Am A7 Dm G7 G7 C");
    ASSERT_TRUE (chords[1].has_value());
    EXPECT_EQ (chords[1]->numeral, "V7/vi");
    EXPECT_EQ (chords[1]->type, "secondary_dominant");

    // A bar of E G sharp B E in halves: its second half, B E, is held as
    // well by Em, but a change from E to Em costs as a change of root does.
    const auto halves = tune ({ { 72, 1 }, { 76, 1 }, { 79, 1 }, { 76, 1 },   // C E G E
                                { 76, 1 }, { 80, 1 }, { 83, 1 }, { 76, 1 },   // E G# B E
                                { 81, 1 }, { 84, 1 }, { 88, 1 }, { 84, 1 },   // A C E C
                                { 79, 1 }, { 83, 1 }, { 74, 1 }, { 77, 1 },   // G B D F
                                { 72, 4 } });                                 // C
    const auto held = harmonizePlaceholders (placeholders (10, 2.0f), halves, key ("C", "major"), common);
    ASSERT_EQ (held.size(), 10u);
    ASSERT_TRUE (held[2].has_value() && held[3].has_value());
    EXPECT_EQ (held[2]->display, "E");
    EXPECT_EQ (held[3]->display, "E");
}

TEST (HarmonizePlaceholders, AWaltzMovesItsHarmonyInPairsOfBars)
{
    // C major, 3/4, a placeholder a bar. Bar 3, F D B, is held by ii (F D)
    // and by the dominant seventh (all three); bar 4 is D alone. A waltz's
    // harmony moves in pairs of bars, so the dominant holds bars 3 and 4
    // rather than changing from ii in the middle of the pair. Where bar 3
    // sounds ii alone (F A D), the melody asks for the change.
    const VariedBar cases[] = {
        { "F D B: the dominant over the pair", { { 65, 1 }, { 62, 1 }, { 71, 1 } }, "C C G7 G7 C C G7 C" },
        { "F A D: ii, as the melody asks", { { 65, 1 }, { 69, 1 }, { 62, 1 } }, "C C Dm G7 C C G7 C" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto melody = tuneAround ({ { 60, 1 }, { 64, 1 }, { 67, 1 }, { 67, 3 } },                  // C E G | G
                                        c.bar,
                                        { { 62, 3 },                                                     // D
                                          { 64, 1 }, { 67, 1 }, { 72, 1 }, { 67, 1 }, { 64, 1 }, { 60, 1 }, // E G C | G E C
                                          { 62, 1 }, { 65, 1 }, { 71, 1 }, { 72, 3 } });                 // D F B | C
        EXPECT_EQ (namesOf (harmonizePlaceholders (placeholders (8, 3.0f), melody, key ("C", "major"), MelodyMeter::of (3, 4))),
                   c.expected);
    }
}
} // namespace
} // namespace sorvane
