#include "core/document/CurrentSuggestions.h"
#include "core/document/AppState.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <bitset>

namespace sorvane
{

namespace
{
    /** These categories suggest what follows the chord itself (its secondary
        dominant's target, its tritone substitute, the polychord over it), so
        a chord being replaced stays in their context. */
    bool categoryFollowsReplacedChord (const juce::String& filter)
    {
        return filter == "polychord" || filter == "tritone" || filter == "secondary";
    }

    struct Context
    {
        std::vector<Chord> chords; // without rests
        int keyAnchor = -1;        // progression position of the last chord that is not a rest
    };

    Context contextOf (const AppState& state)
    {
        const auto& progression = state.progression;
        const int count = (int) progression.size();
        std::vector<Chord> chords;

        if (state.replaceIndex.has_value())
        {
            const int replaced = *state.replaceIndex;
            const int k = juce::jlimit (0, count, replaced);
            chords.assign (progression.begin(), progression.begin() + k);

            // Positions in the context stay those of the progression: the
            // replaced chord is appended at its own index k.
            if (categoryFollowsReplacedChord (state.filter) && replaced >= 0 && replaced < count
                && ! progression[(size_t) replaced].isRest())
                chords.push_back (progression[(size_t) replaced]);
        }
        else
        {
            chords = progression;
        }

        Context context;
        for (int i = (int) chords.size() - 1; i >= 0 && context.keyAnchor < 0; --i)
            if (! chords[(size_t) i].isRest())
                context.keyAnchor = i;

        chords.erase (std::remove_if (chords.begin(), chords.end(), [] (const Chord& c) { return c.isRest(); }),
                      chords.end());
        context.chords = std::move (chords);
        return context;
    }

    /** All seven categories merged, first of each (root, quality, numeral)
        winning, cut to one bucket and sorted by descending score. */
    std::vector<ChordSuggestion> strengthView (const Context& context, const KeyInfo& key,
                                               const juce::String& bucket, const SuggestionSource& engine)
    {
        std::vector<ChordSuggestion> merged;

        for (const auto& category : strengthViewCategories())
            for (auto& suggestion : engine (context.chords, key, category))
            {
                const bool duplicate = std::any_of (merged.begin(), merged.end(), [&] (const ChordSuggestion& kept) {
                    return kept.root == suggestion.root && kept.quality == suggestion.quality
                        && kept.numeral == suggestion.numeral;
                });

                if (! duplicate)
                    merged.push_back (std::move (suggestion));
            }

        merged.erase (std::remove_if (merged.begin(), merged.end(),
                                      [&] (const ChordSuggestion& s) { return strengthBucket (s.score) != bucket; }),
                      merged.end());

        std::stable_sort (merged.begin(), merged.end(),
                          [] (const ChordSuggestion& a, const ChordSuggestion& b) { return a.score > b.score; });
        return merged;
    }

    /** Pitch classes of the suggestion's root, its quality's tones, its slash
        bass and its upper triad; extensions play no part. */
    std::bitset<12> chordTones (const ChordSuggestion& s)
    {
        std::bitset<12> tones;

        const auto addTriad = [&tones] (const juce::String& root, const juce::String& quality) {
            const int rootPc = MusicTheory::noteIndex (root);
            tones.set ((size_t) rootPc);
            for (int interval : MusicTheory::intervalsFor (quality, {}))
                tones.set ((size_t) wrapPc (rootPc + interval));
        };

        addTriad (s.root, s.quality);

        if (s.bass.isNotEmpty())
            tones.set ((size_t) MusicTheory::noteIndex (s.bass));

        if (s.upperRoot.isNotEmpty())
            addTriad (s.upperRoot, s.upperQuality);

        return tones;
    }

    void keepThoseHoldingEveryTone (std::vector<ChordSuggestion>& suggestions, const juce::StringArray& names)
    {
        std::bitset<12> wanted;
        for (const auto& name : names)
            wanted.set ((size_t) MusicTheory::noteIndex (name));

        suggestions.erase (std::remove_if (suggestions.begin(), suggestions.end(),
                                           [&] (const ChordSuggestion& s) { return (chordTones (s) & wanted) != wanted; }),
                           suggestions.end());
    }
} // namespace

//==============================================================================
juce::String strengthBucket (double score)
{
    constexpr double kStrongAbove = 0.75, kMediumAbove = 0.5;

    if (score > kStrongAbove)
        return "strong";

    return score > kMediumAbove ? "medium" : "distant";
}

const juce::StringArray& strengthViewCategories()
{
    static const juce::StringArray categories { "diatonic", "secondary", "modal", "chromatic",
                                                "tritone",  "deceptive", "polychord" };
    return categories;
}

std::vector<ChordSuggestion> suggestionsForDocument (const AppState& state, const SuggestionSource& engine)
{
    const auto context = contextOf (state);
    // Without an anchor this is the starting key, detected from the whole progression, not the context.
    const auto key = state.effectiveKeyAfterIndex (context.keyAnchor);

    auto suggestions = state.viewMode == "strength" ? strengthView (context, key, state.filter, engine)
                                                    : engine (context.chords, key, state.filter);

    if (! state.chordToneFilter.isEmpty())
        keepThoseHoldingEveryTone (suggestions, state.chordToneFilter);

    // A placeholder asks for the chords that fit the melody over it.
    if (state.replaceIndex.has_value() && *state.replaceIndex >= 0 && *state.replaceIndex < (int) state.progression.size()
        && isPlaceholder (state.progression[(size_t) *state.replaceIndex]))
        rankForMelody (suggestions, state.progression, *state.replaceIndex, state.melodyTones(), key,
                       MelodyMeter::of (state.meterNum, state.meterDen));

    return suggestions;
}

std::vector<ChordSuggestion> AppState::currentSuggestions() const
{
    return suggestionsForDocument (*this, MusicTheory::suggestNext);
}

} // namespace sorvane
