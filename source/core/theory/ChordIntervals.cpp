#include "core/theory/TheoryInternal.h"

#include <algorithm>

namespace sorvane
{
namespace MusicTheory
{

namespace
{
    struct ToneRow
    {
        const char* quality;
        int count;
        int semitones[5];
        int degrees[5];
    };

    // Tested in this order; the first exact match wins. Unknown qualities sound
    // as a major triad. The augmented sixths carry their sixth as degree 6 (and the
    // French sixth its tritone as degree 4) so they spell Ab C F#, Ab C D F#,
    // Ab C Eb F#; the diminished seventh's 9 semitones are a seventh (Bbb on C).
    constexpr ToneRow toneRows[] = {
        { "maj",     3, { 0, 4, 7 },          { 1, 3, 5 } },
        { "min",     3, { 0, 3, 7 },          { 1, 3, 5 } },
        { "7",       4, { 0, 4, 7, 10 },      { 1, 3, 5, 7 } },
        { "maj7",    4, { 0, 4, 7, 11 },      { 1, 3, 5, 7 } },
        { "min7",    4, { 0, 3, 7, 10 },      { 1, 3, 5, 7 } },
        { "sus4",    3, { 0, 5, 7 },          { 1, 4, 5 } },
        { "sus2",    3, { 0, 2, 7 },          { 1, 2, 5 } },
        { "dim",     3, { 0, 3, 6 },          { 1, 3, 5 } },
        { "aug",     3, { 0, 4, 8 },          { 1, 3, 5 } },
        { "6",       4, { 0, 4, 7, 9 },       { 1, 3, 5, 6 } },
        { "min6",    4, { 0, 3, 7, 9 },       { 1, 3, 5, 6 } },
        { "minmaj7", 4, { 0, 3, 7, 11 },      { 1, 3, 5, 7 } },
        { "augmaj7", 4, { 0, 4, 8, 11 },      { 1, 3, 5, 7 } },
        { "add9",    4, { 0, 4, 7, 14 },      { 1, 3, 5, 9 } },
        { "m9",      5, { 0, 3, 7, 10, 14 },  { 1, 3, 5, 7, 9 } },
        { "min9",    5, { 0, 3, 7, 10, 14 },  { 1, 3, 5, 7, 9 } },
        { "it6",     3, { 0, 4, 10 },         { 1, 3, 6 } },
        { "fr6",     4, { 0, 4, 6, 10 },      { 1, 3, 4, 6 } },
        { "ger6",    4, { 0, 4, 7, 10 },      { 1, 3, 5, 6 } },
        { "m7b5",    4, { 0, 3, 6, 10 },      { 1, 3, 5, 7 } },
        { "7b5",     4, { 0, 4, 6, 10 },      { 1, 3, 5, 7 } },
        { "dim7",    4, { 0, 3, 6, 9 },       { 1, 3, 5, 7 } },
    };

    constexpr ToneRow majorTriad = toneRows[0];

    struct ExtensionTone
    {
        const char* id;
        int semitones;
        int degree;
    };

    // Same semitones as the picker's extension table, with the degree each one spells on.
    constexpr ExtensionTone extMap[] = {
        { "9", 14, 9 }, { "b9", 13, 9 }, { "#9", 15, 9 },
        { "11", 17, 11 }, { "#11", 18, 11 },
        { "13", 21, 13 }, { "b13", 20, 13 },
    };

    const ToneRow& rowFor (const juce::String& quality) noexcept
    {
        for (const auto& row : toneRows)
            if (quality == row.quality)
                return row;

        return majorTriad;
    }

    const ExtensionTone* extensionTone (const juce::String& id) noexcept
    {
        for (const auto& ext : extMap)
            if (id == ext.id)
                return &ext;

        return nullptr;
    }

    /** Calls add (semitones, degree) for the quality's tones in table order, then
        for each known extension whose semitones `has` does not report yet. */
    template <typename Has, typename Add>
    void walkTones (const juce::String& quality, const juce::StringArray& extensionList, Has has, Add add)
    {
        const auto& row = rowFor (quality);

        for (int i = 0; i < row.count; ++i)
            add (row.semitones[i], row.degrees[i]);

        for (const auto& id : extensionList)
            if (const auto* ext = extensionTone (id))
                if (! has (ext->semitones))
                    add (ext->semitones, ext->degree);
    }
}

ChordTones chordTonesFor (const juce::String& quality, const juce::StringArray& extensionList) noexcept
{
    ChordTones tones;

    walkTones (quality, extensionList,
               [&] (int semis) { return std::find (tones.begin(), tones.end(), semis) != tones.end(); },
               [&] (int semis, int)
               {
                   if (tones.count < ChordTones::capacity)
                       tones.semitones[(size_t) tones.count++] = semis;
               });

    return tones;
}

std::vector<int> intervalsFor (const juce::String& quality, const juce::StringArray& extensionList)
{
    const auto tones = chordTonesFor (quality, extensionList);
    return { tones.begin(), tones.end() };
}

std::vector<std::pair<int, int>> intervalDegreesFor (const juce::String& quality,
                                                     const juce::StringArray& extensionList)
{
    std::vector<std::pair<int, int>> result;
    result.reserve (static_cast<size_t> (rowFor (quality).count + extensionList.size()));

    walkTones (quality, extensionList,
               [&] (int semis)
               {
                   return std::any_of (result.begin(), result.end(),
                                       [semis] (const auto& p) { return p.first == semis; });
               },
               [&] (int semis, int degree) { result.emplace_back (semis, degree); });

    return result;
}

} // namespace MusicTheory
} // namespace sorvane
