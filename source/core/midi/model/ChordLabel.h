#pragma once

// The harmonies the chord model chooses among: twelve roots times a compact
// set of qualities, plus "no chord" for spans that name none (silence, a
// bare line in unison).

#include <array>
#include <cstddef>
#include <cstdint>

namespace sorvane::chordmodel
{

enum class Quality : std::uint8_t
{
    major,
    minor,
    diminished,
    augmented,
    dominant7,
    major7,
    minor7,
    halfDiminished7,
    diminished7,
    suspended4,
    major6,        // the jazz tonic's sixth chord
    suspended7,    // a dominant with its fourth for its third
};

inline constexpr int kQualities = 12;

/** A quality's tones above its root and the roles the evidence asks about. */
struct QualityShape
{
    int tones;        // bits: semitones above the root
    int third;        // semitones, -1 when the quality has none (suspended)
    int fifth;
    int seventh;      // -1 for triads; the sixth of a sixth chord
    const char* id;   // the program's quality name for the chord it becomes
};

inline constexpr std::array<QualityShape, kQualities> kShapes {{
    { 0b000010010001, 4, 7, -1, "maj" },
    { 0b000010001001, 3, 7, -1, "min" },
    { 0b000001001001, 3, 6, -1, "dim" },
    { 0b000100010001, 4, 8, -1, "aug" },
    { 0b010010010001, 4, 7, 10, "7" },
    { 0b100010010001, 4, 7, 11, "maj7" },
    { 0b010010001001, 3, 7, 10, "min7" },
    { 0b010001001001, 3, 6, 10, "m7b5" },
    { 0b001001001001, 3, 6, 9, "dim7" },
    { 0b000010100001, -1, 7, -1, "sus4" },
    { 0b001010010001, 4, 7, 9, "6" },
    { 0b010010100001, -1, 7, 10, "sus4" },
}};

constexpr const QualityShape& shapeOf (Quality q) noexcept { return kShapes[(std::size_t) q]; }

/** Labels are numbered root * kQualities + quality; the last is "no chord". */
inline constexpr int kChordLabels = 12 * kQualities;
inline constexpr int kNoChord = kChordLabels;
inline constexpr int kLabels = kChordLabels + 1;

constexpr int labelOf (int root, Quality q) noexcept { return root * kQualities + (int) q; }
constexpr int rootOf (int label) noexcept { return label / kQualities; }
constexpr Quality qualityOf (int label) noexcept { return (Quality) (label % kQualities); }

/** The label's pitch classes as bits (0 for no chord). */
constexpr int toneMask (int label) noexcept
{
    if (label == kNoChord)
        return 0;
    const int root = rootOf (label);
    const int tones = shapeOf (qualityOf (label)).tones;
    return ((tones << root) | (tones >> (12 - root))) & 0xfff;
}

/** The label nearest a chord given by its root and pitch classes (as bits):
    the quality sharing most tones with it, fewest extra; ties to the
    earlier (simpler) quality. */
constexpr int nearestLabel (int root, int pcs) noexcept
{
    int best = labelOf (root, Quality::major), bestScore = -100;
    for (int q = 0; q < kQualities; ++q)
    {
        const int label = labelOf (root, (Quality) q);
        const int mask = toneMask (label);
        int shared = 0, extra = 0;
        for (int pc = 0; pc < 12; ++pc)
        {
            shared += ((mask & pcs) >> pc) & 1;
            extra += ((mask & ~pcs) >> pc) & 1;
        }
        const int score = 2 * shared - 2 * extra;
        if (score > bestScore)
        {
            bestScore = score;
            best = label;
        }
    }
    return best;
}

} // namespace sorvane::chordmodel
