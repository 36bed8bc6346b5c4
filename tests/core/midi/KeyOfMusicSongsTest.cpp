// Keys a musician names for songs whose tones alone point elsewhere: a blues
// under its key signature, a minor-key song that spends bars on its relative
// major's chords.

#include "core/midi/MidiImportReading.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace songkeys
{
constexpr int kTicks = 480;

/** Block chords of a bar each: a bass note (the first pitch, an octave down) under the chord's
    tones, and a melody note on each beat drawn from `tune` in turn. */
struct Song
{
    std::vector<ImportedNote> notes;
    double tick = 0.0;

    void bar (std::initializer_list<int> chord, std::initializer_list<int> tune, double quarters = 4.0)
    {
        const double end = tick + quarters * kTicks;
        bool bass = true;
        for (const int note : chord)
        {
            notes.push_back ({ bass ? note - 12 : note, tick, end, 80, 0, 1 });
            bass = false;
        }
        double at = tick;
        for (const int note : tune)
        {
            const double length = quarters * kTicks / (double) tune.size();
            notes.push_back ({ note, at, at + length, 96, 0, 0 });
            at += length;
        }
        tick = end;
    }
};


/** A bar of a jazz blues as a band plays it: a walking bass in quarters (root, fifth, seventh,
    an approach a half step below the next bar's root) under the piano's rootless voicing,
    struck on the bar and held. */
void bluesBar (std::vector<ImportedNote>& notes, double& tick, int root, std::initializer_list<int> voicing, int nextRoot)
{
    const double q = kTicks;
    const int walk[] = { root, root + 7, root + 10, nextRoot - 1 };
    for (int beat = 0; beat < 4; ++beat)
        notes.push_back ({ walk[beat], tick + beat * q, tick + (beat + 1) * q, 90, 1, 1 });
    for (const int note : voicing)
        notes.push_back ({ note, tick, tick + 4 * q, 70, 0, 0 });
    tick += 4 * q;
}

TEST (KeyOfMusicSongs, AnFBluesUnderItsSignatureIsInFMajor)
{
    // Twelve bars and a last F13 under F major's signature (one flat). The
    // thirteenths' D and G and the blues' E-flat and A-flat sound longer than
    // F major's own notes: by its tones alone the file reads as G minor.
    constexpr int f = 41, bb = 46, c = 48;
    const auto f13 = { 57, 62, 63, 67 }, bb13 = { 62, 67, 68, 72 }, c13 = { 64, 69, 70, 74 };
    std::vector<ImportedNote> notes;
    double tick = 0.0;
    const std::pair<int, std::initializer_list<int>> form[] = { { f, f13 }, { bb, bb13 }, { f, f13 }, { f, f13 },
                                                                { bb, bb13 }, { bb, bb13 }, { f, f13 }, { f, f13 },
                                                                { c, c13 }, { bb, bb13 }, { f, f13 }, { c, c13 }, { f, f13 } };
    for (size_t bar = 0; bar + 1 < std::size (form); ++bar)
        bluesBar (notes, tick, form[bar].first, form[bar].second, form[bar + 1].first);
    // The last chord held over its root.
    notes.push_back ({ f, tick, tick + 4 * kTicks, 90, 1, 1 });
    for (const int note : f13)
        notes.push_back ({ note, tick, tick + 4 * kTicks, 70, 0, 0 });

    const auto withSignature = keyOfNotes (notes, kTicks, KeySignature { -1, false });
    ASSERT_TRUE (withSignature.has_value());
    EXPECT_EQ (withSignature->displayName(), "F major");
    // Without it, the close on F reached from C7 and the opening on F say the same.
    const auto without = keyOfNotes (notes, kTicks, std::nullopt);
    ASSERT_TRUE (without.has_value());
    EXPECT_EQ (without->displayName(), "F major");
}

TEST (KeyOfMusicSongs, AChorusEndingOnItsTurnaroundIsInTheKeyItOpensIn)
{
    // The F blues without a signature, its chorus stopping on the turnaround
    // Gm7 C7 that leads back to the opening F7, as a chorus of a longer take
    // does. Its tones alone read as G minor or B-flat major, and it never
    // closes on F, but a player hears it go round to F.
    constexpr int f = 41, bb = 46, c = 48, g = 43;
    const auto f13 = { 57, 62, 63, 67 }, bb13 = { 62, 67, 68, 72 }, c13 = { 64, 69, 70, 74 };
    std::vector<ImportedNote> notes;
    double tick = 0.0;
    const std::pair<int, std::initializer_list<int>> form[] = { { f, f13 }, { bb, bb13 }, { f, f13 }, { f, f13 },
                                                                { bb, bb13 }, { bb, bb13 }, { f, f13 }, { f, f13 },
                                                                { c, c13 }, { bb, bb13 }, { f, f13 }, { g, {} } };
    for (size_t bar = 0; bar + 1 < std::size (form); ++bar)
        bluesBar (notes, tick, form[bar].first, form[bar].second, form[bar + 1].first);
    // Gm9 for two beats, C13 for two, the bass walking G D C E back to F.
    const double q = kTicks;
    const int walk[] = { g, g + 7, c, c + 4 };
    for (int beat = 0; beat < 4; ++beat)
        notes.push_back ({ walk[beat], tick + beat * q, tick + (beat + 1) * q, 90, 1, 1 });
    for (const int note : { 58, 62, 65, 69 })
        notes.push_back ({ note, tick, tick + 2 * q, 70, 0, 0 });
    for (const int note : { 58, 64, 69, 74 })
        notes.push_back ({ note, tick + 2 * q, tick + 4 * q, 70, 0, 0 });

    const auto key = keyOfNotes (notes, kTicks, std::nullopt);
    ASSERT_TRUE (key.has_value());
    EXPECT_EQ (key->displayName(), "F major");
}

TEST (KeyOfMusicSongs, ASongInFSharpMinorIsInFSharpMinor)
{
    // i VI III VII twice, then iv V7 i with the leading tone E-sharp: the
    // relative major's chords and the tune's A, C-sharp and E sound longer
    // than F-sharp minor's own, but the song opens and ends on F-sharp minor.
    // Written with A major's signature (three sharps, major), as files of
    // minor-key songs often are.
    constexpr int Fs = 54, A = 57, Cs = 61, Es = 65, Gs = 56, B = 59, D = 62, E = 64;
    Song song;
    const auto fsm = { Fs, A, Cs }, dMaj = { D, Fs + 12, A + 12 }, aMaj = { A, Cs + 12, E + 12 }, eMaj = { E, Gs + 12, B + 12 },
               bm = { B, D + 12, Fs + 12 }, cs7 = { Cs, Es, Gs + 12, B + 12 };
    for (int round = 0; round < 2; ++round)
    {
        song.bar (fsm, { 73, 73, 76, 73 });
        song.bar (dMaj, { 74, 73, 69, 69 });
        song.bar (aMaj, { 76, 73, 69, 76 });
        song.bar (eMaj, { 76, 71, 68, 76 });
    }
    song.bar (bm, { 74, 73, 71, 69 });
    song.bar (cs7, { 68, 71, 77, 73 });
    song.bar (fsm, { 69, 73, 66, 66 });

    const auto key = keyOfNotes (song.notes, kTicks, KeySignature { 3, false });
    ASSERT_TRUE (key.has_value());
    EXPECT_EQ (key->displayName(), "F# minor");
}

TEST (KeyOfMusicSongs, AShuffleClosingOnItsTonicAfterTheFourthIsInItsTonic)
{
    // A boogie shuffle in A, no signature: the guitar's root with its fifth
    // and sixth in turn, the bass walking root, third, fifth, sixth, flat
    // seventh and back, and a sung line on each chord's seventh. Each A7 is
    // D's dominant and moves to D7, and the last A7, after D7, has no
    // cadence; the bass leaves its last beat on the third. Still it opens
    // and ends on A in the bass, and a player names it A.
    constexpr int a = 33, d = 38, e = 40;
    const int form[] = { a, d, a, a, d, d, a, a, e, d, a, e, a, d, a, a };
    const double q = kTicks, swung = 2.0 * q / 3.0;
    const int line[] = { 0, 4, 7, 9, 10, 9, 7, 4 };
    std::vector<ImportedNote> notes;
    double tick = 0.0;
    for (const int root : form)
    {
        for (int beat = 0; beat < 4; ++beat)
        {
            const double at = tick + beat * q;
            for (const double offset : { 0.0, swung })
            {
                const double end = at + (offset == 0.0 ? swung : q) - 10;
                notes.push_back ({ root + 12, at + offset, end, 85, 0, 0 });
                notes.push_back ({ root + 12 + (beat % 2 == 0 ? 7 : 9), at + offset, end, 80, 0, 0 });
            }
            notes.push_back ({ root + line[2 * beat], at, at + swung - 10, 95, 1, 1 });
            notes.push_back ({ root + line[2 * beat + 1], at + swung, at + q - 10, 85, 1, 1 });
        }
        notes.push_back ({ root + 36 + 10, tick + 2 * q, tick + 4 * q - 10, 90, 2, 2 });
        tick += 4 * q;
    }

    const auto key = keyOfNotes (notes, kTicks, std::nullopt);
    ASSERT_TRUE (key.has_value());
    EXPECT_EQ (key->displayName(), "A major");
}

/** Bars of 4/4 as a jazz pianist comps them: the root low in the left hand, the chord's
    third, seventh and a colour tone above it, struck on the bar and held. */
std::vector<ImportedNote> compedBars (std::initializer_list<std::initializer_list<int>> bars, int repeats)
{
    std::vector<ImportedNote> notes;
    double tick = 0.0;
    for (int round = 0; round < repeats; ++round)
        for (const auto& voicing : bars)
        {
            for (const int note : voicing)
                notes.push_back ({ note, tick, tick + 4 * kTicks - 10, 80, 0, 1 });
            tick += 4 * kTicks;
        }
    return notes;
}

TEST (KeyOfMusicSongs, KeysHeardFromCadences)
{
    // Cm7 F7 Bbmaj7 Gm7: ii V I vi in B-flat. Its tones are as much G
    // minor's as B-flat major's, and it stops on Gm7, but it resolves to
    // B-flat on every round.
    const auto twoFiveOneSix = compedBars ({ { 36, 58, 62, 63, 67 },   // Cm7: C, Bb D Eb G
                                             { 41, 57, 62, 63, 67 },   // F13: F, A D Eb G
                                             { 46, 57, 60, 62, 65 },   // Bbmaj9: Bb, A C D F
                                             { 43, 58, 62, 65, 69 } }, // Gm9: G, Bb D F A
                                           2);
    // A twelve-bar blues in F of dominant sevenths, twice round, no signature.
    const auto blues = compedBars ({ { 41, 57, 63, 67 }, { 46, 56, 62, 67 }, { 41, 57, 63, 67 }, { 41, 57, 63, 67 },
                                     { 46, 56, 62, 67 }, { 46, 56, 62, 67 }, { 41, 57, 63, 67 }, { 41, 57, 63, 67 },
                                     { 48, 58, 64, 69 }, { 46, 56, 62, 67 }, { 41, 57, 63, 67 }, { 48, 58, 64, 69 },
                                     { 41, 57, 63, 67 } },
                                   1);
    const struct
    {
        const char* what;
        const std::vector<ImportedNote>& notes;
        std::optional<KeySignature> signature;
        const char* key;
    } cases[] = {
        { "ii V I vi, no signature", twoFiveOneSix, std::nullopt, "Bb major" },
        { "ii V I vi under two flats", twoFiveOneSix, KeySignature { -2, false }, "Bb major" },
        { "blues in F, no signature", blues, std::nullopt, "F major" },
    };
    for (const auto& c : cases)
    {
        const auto key = keyOfNotes (c.notes, kTicks, c.signature);
        ASSERT_TRUE (key.has_value()) << c.what;
        EXPECT_EQ (key->displayName().toStdString(), c.key) << c.what;
    }
}

} // namespace
} // namespace sorvane
