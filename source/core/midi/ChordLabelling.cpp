// Labels that only a chord's successor reveals: secondary dominants in every
// key, augmented sixths and Neapolitan chords in minor keys.

#include "core/midi/SegmentationRun.h"
#include "core/theory/TheoryInternal.h"

namespace sorvane::segmentation
{
namespace
{
    const juce::String& chromaticType()
    {
        static const juce::String text ("chromatic");
        return text;
    }

    // Pitch-class intervals above the bass that an augmented sixth may not hold.
    constexpr int kForeignToAugmentedSixth = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 8) | (1 << 9) | (1 << 11);
    constexpr int kAugmentedSixthCore = (1 << 0) | (1 << 4) | (1 << 10);

    struct AugmentedSixth
    {
        const juce::String* quality = nullptr;
        juce::String numeral;
    };

    // The kind of augmented sixth the intervals above the bass spell, if any.
    AugmentedSixth augmentedSixthKind (int intervals)
    {
        if ((intervals & kAugmentedSixthCore) != kAugmentedSixthCore || (intervals & kForeignToAugmentedSixth) != 0)
            return {};
        const bool tritone = (intervals >> 6) & 1, fifth = (intervals >> 7) & 1;
        if (tritone && ! fifth)
            return { &qual::fr6, juce::String (juce::CharPointer_UTF8 ("Fr\xe2\x81\xba\xe2\x81\xb6")) };
        if (fifth && ! tritone)
            return { &qual::ger6, juce::String (juce::CharPointer_UTF8 ("Ger\xe2\x81\xba\xe2\x81\xb6")) };
        if (! fifth && ! tritone)
            return { &qual::it6, juce::String (juce::CharPointer_UTF8 ("It\xe2\x81\xba\xe2\x81\xb6")) };
        return {};
    }
} // namespace

void labelDetectedChords (std::vector<Chord>& chords, const KeyInfo& key)
{
    MusicTheory::tagSecondaryDominants (chords, key);
    if (key.mode != "minor")
        return;

    const int tonic = MusicTheory::noteIndex (key.root);
    const auto degreeOf = [tonic] (const Chord& c) { return wrapPc (MusicTheory::noteIndex (c.root) - tonic); };
    const juce::String secondaryDominant ("secondary_dominant");

    // Augmented sixths on the flat sixth degree, resolving to V or i.
    const int flatSixth = wrapPc (tonic + 8);
    for (size_t i = 0; i + 1 < chords.size(); ++i)
    {
        auto& chord = chords[i];
        const auto& next = chords[i + 1];
        if (chord.pitchClasses.empty() || chord.pitchClasses.front() != flatSixth
            || chord.type == secondaryDominant || next.root.isEmpty())
            continue;

        int intervals = 0;
        for (const int pc : chord.pitchClasses)
            intervals |= 1 << wrapPc (pc - flatSixth);
        const auto kind = augmentedSixthKind (intervals);
        const int nextDegree = degreeOf (next);
        if (kind.quality == nullptr || (nextDegree != 7 && nextDegree != 0))
            continue;

        chord.root = MusicTheory::noteNameForPc (flatSixth, true);
        chord.quality = *kind.quality;
        chord.extensions.clear();
        chord.inversion = 0;
        chord.display = MusicTheory::formatChord (chord.root, chord.quality, {});
        chord.type = chromaticType();
        chord.numeral = kind.numeral;
    }

    // Neapolitan chords: a major chord on the flat second degree, resolving
    // to V or to a diminished chord on the leading tone.
    for (size_t i = 0; i + 1 < chords.size(); ++i)
    {
        auto& chord = chords[i];
        const auto& next = chords[i + 1];
        if (chord.root.isEmpty() || next.root.isEmpty() || chord.quality != qual::maj
            || chord.type == secondaryDominant || chord.type == chromaticType() || degreeOf (chord) != 1)
            continue;

        const int nextDegree = degreeOf (next);
        const bool leadingToneDiminished = nextDegree == 11
            && (next.quality == qual::dim || next.quality == qual::dim7 || next.quality == qual::m7b5);
        if (nextDegree != 7 && ! leadingToneDiminished)
            continue;

        chord.type = chromaticType();
        chord.numeral = chord.inversion == 1 ? "N6" : "N";
    }
}

} // namespace sorvane::segmentation
