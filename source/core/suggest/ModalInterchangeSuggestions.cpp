// The "modal" category: chords borrowed from the church modes that share
// the key's tonic, one section per mode.

#include "core/suggest/SuggestionHelpers.h"

#include <algorithm>

namespace sorvane
{
namespace MusicTheory
{
namespace
{

// The chord a church mode builds on one of its degrees: its triad, and the
// sixth and seventh chords that stack on it where the mode allows them.
struct ModeChord
{
    int rootOffset = 0;     // semitones above the tonic
    juce::String triad, sixth, seventh;
    bool halfDiminished = false; // a diminished triad under a minor seventh

    const juce::String& mainQuality() const { return seventh.isNotEmpty() ? seventh : triad; }
};

ModeChord chordOnDegree (const std::vector<int>& steps, int degree)
{
    // The step `count` places above the degree, measured from its root; an
    // octave is added once the count wraps past the last step.
    const int r = steps[(size_t) degree];
    auto above = [&] (int count) {
        const int wrapped = degree + count;
        return steps[(size_t) (wrapped % 7)] - r + (wrapped >= 7 ? 12 : 0);
    };
    const int third = above (2), fifth = above (4), sixth = above (5), seventh = above (6);

    ModeChord c;
    c.rootOffset = r;
    if (third == 4 && fifth == 7)
        c.triad = qual::maj;
    else if (third == 3 && fifth == 7)
        c.triad = qual::min;
    else
        c.triad = qual::dim; // third 3, fifth 6: the only other shape the church modes have

    if (c.triad == qual::maj && seventh == 11)
        c.seventh = qual::maj7;
    else if (c.triad == qual::maj && seventh == 10)
        c.seventh = qual::dom7;
    else if (c.triad == qual::min && seventh == 10)
        c.seventh = qual::min7;

    if (sixth == 9 && c.triad == qual::maj)
        c.sixth = qual::six;
    else if (sixth == 9 && c.triad == qual::min)
        c.sixth = qual::min6;

    c.halfDiminished = c.triad == qual::dim && seventh == 10;
    return c;
}

// Borrowed chords that colour a major key most: iv, ♭VI, ♭III, ♭VII and the
// ii° of the parallel minor; every other borrowing starts at 0.35.
double majorKeyScore (int r, const juce::String& q)
{
    using namespace qual;
    const bool majorTriadOrSeventh = q == maj || q == maj7;
    switch (r)
    {
        case 0: return q == dom7 ? 0.55 : 0.35;
        case 1: return majorTriadOrSeventh ? 0.5 : 0.35;
        case 2: return q == dim ? 0.6 : (q == maj || q == dom7) ? 0.5 : 0.35;
        case 3: return majorTriadOrSeventh ? 0.65 : 0.35;
        case 5: return (q == min || q == min7) ? 0.7 : q == dom7 ? 0.6 : 0.35;
        case 8: return majorTriadOrSeventh ? 0.7 : 0.35;
        case 10: return majorTriadOrSeventh ? 0.6 : q == dom7 ? 0.5 : 0.35;
        default: return 0.35;
    }
}

// In a minor key the major tonic and subdominant and the raised sixth's
// minor chord (from the parallel major and dorian) stand out.
double minorKeyScore (int r, const juce::String& q)
{
    using namespace qual;
    if (r == 0 || r == 5)
        return (q == maj || q == maj7) ? 0.55 : 0.35;
    if (r == 9)
        return (q == min || q == min7) ? 0.55 : 0.35;
    return 0.35;
}

// A borrowed chord that follows well after the last chord: the last chord's
// degree and qualities, and the degrees and qualities of the chords raised.
struct FollowRule
{
    bool majorKey;
    int lastDegree;
    juce::StringArray lastQualities;
    std::vector<int> degrees;
    juce::StringArray qualities;
    double value;
};

const std::vector<FollowRule>& followRules()
{
    using namespace qual;
    static const std::vector<FollowRule> rules {
        // V or V7 resolving to a borrowed major tonic.
        { true, 7, { maj, dom7 }, { 0 }, { maj, maj7 }, 0.7 },
        // After a major tonic in minor: the minor iv and ♭VI, then ♭III and IV7.
        { false, 0, { maj, maj7, six, dom7 }, { 5 }, { min, min7, min6 }, 0.8 },
        { false, 0, { maj, maj7, six, dom7 }, { 8 }, { maj, maj7 }, 0.8 },
        { false, 0, { maj, maj7, six, dom7 }, { 3 }, { maj, maj7 }, 0.75 },
        { false, 0, { maj, maj7, six, dom7 }, { 5 }, { dom7 }, 0.75 },
        // A major IV or a ii moving on to the minor iv's seventh or sixth.
        { false, 5, { maj, maj7 }, { 5 }, { min7, min6 }, 0.8 },
        { false, 2, { min, min7 }, { 5 }, { min7, min6 }, 0.8 },
        { false, 5, { min, min7, min6 }, { 8 }, { maj7 }, 0.75 },
        // V7 resolving deceptively to a borrowed major seventh.
        { false, 7, { dom7 }, { 1, 3, 8, 10 }, { maj7 }, 0.85 },
    };
    return rules;
}

void raiseAfterLastChord (std::vector<ChordSuggestion>& list, const Chord& last, int tonic, bool major)
{
    const int d = wrapPc (noteIndex (last.root) - tonic);
    for (const auto& rule : followRules())
    {
        if (rule.majorKey != major || rule.lastDegree != d || ! rule.lastQualities.contains (last.quality))
            continue;

        for (auto& s : list)
        {
            const int r = wrapPc (noteIndex (s.root) - tonic);
            if (std::find (rule.degrees.begin(), rule.degrees.end(), r) != rule.degrees.end()
                && rule.qualities.contains (s.quality))
                raiseScore (s, rule.value);
        }
    }
}
} // namespace

std::vector<ChordSuggestion> generateModalSuggestions (const std::vector<Chord>& progression, const KeyInfo& key)
{
    const bool major = isMajorKey (key);
    const juce::String parent (major ? "ionian" : "aeolian");
    const int tonic = noteIndex (key.root);

    std::vector<ChordSuggestion> list;
    list.reserve (42); // six borrowed modes × seven degrees

    for (const auto& mode : modes())
    {
        if (mode.id == parent)
            continue;

        for (int j = 0; j < 7; ++j)
        {
            const auto chord = chordOnDegree (mode.intervals, j);
            const int r = chord.rootOffset;

            // Roots follow the degree's alteration, not the key signature:
            // a lowered degree takes the flat name, any other the sharp one.
            const bool lowered = wrapPc (r - kMajorScaleSteps[j]) == 11;
            const auto root = spellRoot (tonic + r, lowered ? -1 : 1);
            const auto& quality = chord.mainQuality();

            auto s = makeSuggestion (root, quality, degreeNumeral (j, r, quality), mode.id, "modal",
                                     major ? majorKeyScore (r, quality) : minorKeyScore (r, quality));

            auto addVariant = [&] (const juce::String& q) {
                s.variants.push_back ({ q, formatChord (root, q, {}), degreeNumeral (j, r, q) });
            };
            addVariant (chord.triad);
            if (chord.sixth.isNotEmpty())
                addVariant (chord.sixth);
            if (chord.seventh.isNotEmpty())
                addVariant (chord.seventh);
            else if (chord.halfDiminished)
                addVariant (qual::m7b5);

            list.push_back (std::move (s));
        }
    }

    if (! progression.empty() && ! progression.back().isRest())
        raiseAfterLastChord (list, progression.back(), tonic, major);

    return list;
}

} // namespace MusicTheory
} // namespace sorvane
