/*
 * Tests MusicTheory::detectChord, which names a chord from note numbers and an optional bass.
 * Notes and bass are reduced to pitch classes mod 12, with negative notes wrapping. Sets with
 * fewer than two fitting classes give an empty chord. Ties between readings are settled by the
 * bass, omitted tones, tone count and a fixed quality order, as the grouped cases show. The result
 * carries only root, quality, extensions, display and a fresh id.
 */
#include "core/theory/MusicTheory.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // Any negative bass is taken as no bass: the -9 case reads like this one.
    constexpr int noBass = -1;
}

TEST (ChordDetection, DetectChord)
{
    struct Case
    {
        const char* label;
        std::vector<int> notes;
        int bass;
        const char* root;          // empty: nothing recognised
        const char* quality;
        const char* extensions;    // joined with blanks
        const char* display;       // UTF-8
    };
    // The cases are grouped by rule. Two wrap examples: -1 becomes 11 (B), giving B D F# as Bm,
    // and bass 63 is 3 mod 12, so the dim7 is read over Eb. Extensions are written in the
    // chord-name's own spelling (b9, #11). The display turns them into ♭ and ♯ inside parentheses.
    const Case cases[] = {
        // Too few pitch classes, or none that fit.
        { "no notes", {}, noBass, "", "", "", "" },
        { "one note", { 60 }, noBass, "", "", "", "" },
        { "octaves of one pitch class", { 0, 12, 24, -12 }, 0, "", "", "", "" },
        { "semitone", { 0, 1 }, noBass, "", "", "", "" },

        // Triads and sevenths.
        { "C major", { 0, 4, 7 }, noBass, "C", "maj", "", "C" },
        { "MIDI notes", { 60, 64, 67 }, 60, "C", "maj", "", "C" },
        { "negative values wrap", { -1, 2, 6 }, noBass, "B", "min", "", "Bm" },
        { "C7 beats C major with a foreign Bb", { 0, 4, 7, 10 }, noBass, "C", "7", "", "C7" },
        { "omitted fifth", { 0, 4, 10 }, noBass, "C", "7", "", "C7" },
        { "E minor without omission loses", { 4, 7, 0 }, noBass, "C", "maj", "", "C" },
        { "half-diminished", { 11, 2, 5, 9 }, noBass, "B", "m7b5", "", "Bm7♭5" },

        // Diminished sevenths: four equal readings, the bass decides.
        { "dim7 without bass", { 0, 3, 6, 9 }, noBass, "C", "dim7", "", "C°7" },
        { "dim7 over Eb", { 0, 3, 6, 9 }, 3, "Eb", "dim7", "", "Eb°7" },
        { "dim7 over F#", { 0, 3, 6, 9 }, 6, "F#", "dim7", "", "F#°7" },
        { "bass reduced mod 12", { 0, 3, 6, 9 }, 63, "Eb", "dim7", "", "Eb°7" },
        { "negative bass is no bass", { 0, 3, 6, 9 }, -9, "C", "dim7", "", "C°7" },
        // Without its diminished fifth a dim7 is read only over its root.
        { "dim7 missing its fifth, over the root", { 0, 3, 9 }, 0, "C", "dim7", "", "C°7" },
        { "same tones without bass", { 0, 3, 9 }, noBass, "A", "dim", "", "A°" },

        // Added tones become extensions, in chord-name order.
        { "added 11; sus4 ruled out by the third", { 0, 4, 5, 7 }, noBass, "C", "maj", "11", "C(11)" },
        { "two added tones", { 0, 4, 7, 10, 3, 1 }, noBass, "C", "7", "b9 #9", "C7(♭9,♯9)" },
        { "E minor seventh with an omitted fifth", { 0, 2, 4, 7 }, noBass, "E", "min7", "b13", "Em7(♭13)" },
        { "stray bass under the omission", { 0, 2, 4, 7 }, 0, "C", "maj", "9", "C(9)" },
        { "bass D keeps E minor seventh", { 0, 2, 4, 7 }, 2, "E", "min7", "b13", "Em7(♭13)" },
        { "C6 tones without bass: quality order", { 0, 4, 7, 9 }, noBass, "A", "min7", "", "Am7" },
        { "C6 tones over C", { 0, 4, 7, 9 }, 0, "C", "6", "", "C6" },

        // Suspensions.
        { "sus4 before sus2", { 0, 5, 7 }, noBass, "C", "sus4", "", "Csus4" },
        { "sus2 over its root", { 0, 5, 7 }, 5, "F", "sus2", "", "Fsus2" },

        // Incomplete chords score lower and prefer few tones, then the root in the bass.
        { "bare fifth", { 0, 7 }, noBass, "C", "maj", "", "C" },
        { "bare fifth over G", { 0, 7 }, 7, "G", "sus4", "", "Gsus4" },
        { "omitted fifth beats incomplete sevenths", { 0, 6, 10 }, noBass, "F#", "maj", "#11", "F#(♯11)" },
        { "both sevenths clash: fewest tones win", { 0, 4, 10, 11 }, noBass, "C", "maj", "", "C" },

        // Mixed root spelling.
        { "root on 10", { 10, 2, 5 }, noBass, "Bb", "maj", "", "Bb" },
        { "root on 6", { 6, 10, 1 }, noBass, "F#", "maj", "", "F#" },
        { "root on 1", { 1, 5, 8 }, noBass, "C#", "maj", "", "C#" },
        { "root on 8", { 8, 0, 3 }, noBass, "Ab", "maj", "", "Ab" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A missing bass is passed as noBass and not left out, so every case states its bass.
        const auto chord = MusicTheory::detectChord (c.notes, c.bass);
        EXPECT_EQ (chord.root.toStdString(), c.root);
        EXPECT_EQ (chord.quality.toStdString(), c.quality);
        EXPECT_EQ (chord.extensions.joinIntoString (" ").toStdString(), c.extensions);
        EXPECT_EQ (chord.display.toStdString(), c.display);
        // Detection names the chord only; its callers set the rest.
        EXPECT_EQ (chord.inversion, 0);
        // Bass, type and inversion stay empty even when a bass note was given. The bass only picks
        // the reading.
        EXPECT_TRUE (chord.bass.isEmpty());
        EXPECT_TRUE (chord.type.isEmpty());
    }
}

// Detecting the same notes twice must give two different non-null ids, so each call returns a new
// Chord.
TEST (ChordDetection, ResultIsAFreshChord)
{
    const auto first = MusicTheory::detectChord ({ 0, 4, 7 }, noBass);
    const auto second = MusicTheory::detectChord ({ 0, 4, 7 }, noBass);
    EXPECT_NE (first.id, second.id);
    EXPECT_FALSE (first.id.isNull());
}
