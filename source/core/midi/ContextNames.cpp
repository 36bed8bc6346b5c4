// Names only the chords around a chord tell: a diminished seventh by the
// chord it leads to, a leading-tone triad as the dominant seventh it stands
// for where that root is heard.

#include "core/midi/SegmentationRun.h"
#include "core/midi/ChordQuality.h"
#include "core/theory/TheoryInternal.h"

#include <algorithm>
#include <cmath>

namespace sorvane::segmentation
{

ContextNames::ContextNames (const KeyInfo& keyIn, const std::vector<RunNote>& notesIn, const std::vector<BinData>& slicesIn,
                            const std::vector<std::vector<int>>& barNotesIn, double sliceTicksIn, int barEighthsIn)
    : key (keyIn), notes (notesIn), slices (slicesIn), barNotes (barNotesIn), sliceTicks (sliceTicksIn), barEighths (std::max (1, barEighthsIn))
{
}

int toneMaskOf (const Chord& chord)
{
    if (chord.isRest())
        return 0;
    const int root = MusicTheory::noteIndex (chord.root);
    int mask = 0;
    for (const int interval : MusicTheory::intervalsFor (chord.quality, {}))
        mask |= 1 << wrapPc (root + interval);
    return mask;
}

bool ContextNames::rootHeardNear (int pc, int a, int b) const
{
    const double from = a * sliceTicks, to = b * sliceTicks;
    for (int bar = std::max (0, a / barEighths); bar <= (b - 1) / barEighths && bar < (int) barNotes.size(); ++bar)
        for (const int index : barNotes[(size_t) bar])
            if (const auto& note = notes[(size_t) index]; ! note.ignored && note.pc == pc && note.start < to && note.end > from)
                return true;
    for (int c = std::max (0, a - barEighths); c < std::min ((int) slices.size(), b + barEighths); ++c)
        if (slices[(size_t) c].lowest >= 0 && wrapPc (slices[(size_t) c].lowest) == pc)
            return true;
    return false;
}

bool ContextNames::nameAsMinorNinth (Chord& chord, int a, int b, const Chord* next) const
{
    // A diminished triad a whole step below a dominant root sounding in the
    // bass, going on to that dominant's tonic, is its seventh, minor ninth
    // and third (E G A sharp over F sharp before B): the dominant minor
    // ninth with its fifth left out. Its root sounds, so it is named by it.
    if (next == nullptr || next->isRest())
        return false;
    const int dominant = wrapPc (MusicTheory::noteIndex (chord.root) + 2);
    if (wrapPc (MusicTheory::noteIndex (next->root) - dominant) != 5)
        return false;
    bool inBass = false;
    for (int c = a; c < b && c < (int) slices.size(); ++c)
        inBass = inBass || (slices[(size_t) c].lowest >= 0 && wrapPc (slices[(size_t) c].lowest) == dominant);
    if (! inBass)
        return false;
    auto renamed = MusicTheory::respellForKey (Chord (MusicTheory::notes()[dominant], "7", { "b9" }, {}), key);
    const auto triad = MusicTheory::intervalsFor ("dim", {});
    const int bass = wrapPc (MusicTheory::noteIndex (chord.root) + triad[(size_t) std::clamp (chord.inversion, 0, 2)]);
    chord.root = renamed.root;
    chord.quality = renamed.quality;
    chord.extensions = renamed.extensions;
    chord.display = renamed.display;
    chord.inversion = inversionForBass (dominant, MusicTheory::intervalsFor ("7", { "b9" }), bass);
    return true;
}

void ContextNames::nameLeadingToneTriads (std::vector<Chord>& chords, int firstSlice) const
{
    // A diminished triad over its root acts as the dominant seventh without
    // its root (B D F over B is G7), as the leading tone's triad does in
    // tonal music, where that root is heard: with it, or in the bass within
    // a bar. Where it is not, the name would hold a tone that never sounds
    // (E flat F sharp A over E flat would be C flat 7), and the triad keeps
    // its own. Over its third it is the leading-tone six chord, heard and
    // named as such (vii°6, often in a sequence of applied ones); over its
    // fifth a passing six-four; and the supertonic triad of a minor key
    // (D F Ab in C minor) leads to the dominant: all keep their name.
    const auto seventh = MusicTheory::intervalsFor ("7", {});
    const int supertonic = key.mode == "major" ? -1 : wrapPc (MusicTheory::noteIndex (key.root) + 2);
    int at = firstSlice;
    for (size_t i = 0; i < chords.size(); ++i)
    {
        auto& chord = chords[i];
        const int start = at;
        at += (int) std::lround (chord.duration * 2.0f);
        if (chord.isRest() || chordQualityOf (chord) != ChordQuality::diminished || ! chord.extensions.isEmpty())
            continue;
        if (nameAsMinorNinth (chord, start, at, i + 1 < chords.size() ? &chords[i + 1] : nullptr))
            continue;
        if (chord.inversion != 0)
            continue;
        const int root = MusicTheory::noteIndex (chord.root);
        // A bare tritone over a bass foreign to it (A and E flat over a B
        // flat pedal) is only the leading tone's triad the ear completes.
        const auto& heard = chord.pitchClasses;
        if (heard.size() == 3 && ((toneMaskOf (chord) >> heard[0]) & 1) == 0 && wrapPc (heard[1] - heard[2]) == 6)
            continue;
        if (root == supertonic)
            continue;
        // Its root, in the bass, is the dominant seventh's third.
        const int dominant = wrapPc (root - 4);
        if (! rootHeardNear (dominant, start, at))
            continue;
        auto renamed = MusicTheory::respellForKey (Chord (MusicTheory::notes()[dominant], "7", {}, {}), key);
        chord.root = renamed.root;
        chord.quality = renamed.quality;
        chord.display = renamed.display;
        chord.inversion = inversionForBass (dominant, seventh, root);
    }
}

namespace
{
    /** The first chord after chords[i] that is no rest and not chords[i]
        held on (the same quality on the same tones), or the end. */
    std::vector<Chord>::iterator nextHarmony (std::vector<Chord>& chords, size_t i)
    {
        const auto quality = chordQualityOf (chords[i]);
        const int tones = toneMaskOf (chords[i]);
        return std::find_if (chords.begin() + (std::ptrdiff_t) i + 1, chords.end(), [quality, tones] (const Chord& c)
                             { return ! c.isRest() && ! (chordQualityOf (c) == quality && toneMaskOf (c) == tones); });
    }
} // namespace

void ContextNames::nameDiminishedSevenths (std::vector<Chord>& chords) const
{
    // Any tone of a diminished seventh can be named its root; the chord it
    // resolves to tells which tone leads: the one a semitone below the next
    // harmony's root (F#°7 before G, C#°7 before Dm). Its tied continuations
    // resolve to the same chord and take the same name.
    const auto dim7 = MusicTheory::intervalsFor ("dim7", {});
    static const juce::StringArray plainNames { "C", "C#", "Db", "D", "D#", "Eb", "E", "F", "F#",
                                                "Gb", "G", "G#", "Ab", "A", "A#", "Bb", "B" };
    for (size_t i = 0; i < chords.size(); ++i)
    {
        auto& chord = chords[i];
        if (chord.isRest() || ! chord.extensions.isEmpty())
            continue;
        if (chordQualityOf (chord) == ChordQuality::diminished)
        {
            // A diminished triad whose root leads a semitone up to the next
            // root is that chord's leading-tone triad and is spelled so:
            // F#° before Gm in F major, not Gb°. Its tied continuations
            // lead to the same chord.
            const auto next = nextHarmony (chords, i);
            if (next == chords.end() || wrapPc (MusicTheory::noteIndex (next->root) - 1) != MusicTheory::noteIndex (chord.root))
                continue;
            const auto leadingName = MusicTheory::spellByFunction (next->root, 11, 7);
            if (plainNames.contains (leadingName) && leadingName != chord.root)
            {
                const Chord respelled (leadingName, "dim", {}, {});
                chord.root = respelled.root;
                chord.display = respelled.display;
            }
            continue;
        }
        if (chordQualityOf (chord) != ChordQuality::diminishedSeventh)
            continue;
        const int tones = toneMaskOf (chord);
        const auto next = nextHarmony (chords, i);
        if (next == chords.end())
            continue;
        int leading = wrapPc (MusicTheory::noteIndex (next->root) - 1);
        const int root = MusicTheory::noteIndex (chord.root);
        // Before the dominant whose minor ninth chord it is (F# A C Eb before
        // D), it leads on that dominant's third.
        const bool ninthOf = ((tones >> leading) & 1) == 0 && chordQualityOf (*next) == ChordQuality::major && next->extensions.isEmpty()
                          && ((tones >> wrapPc (leading + 5)) & 1) != 0;
        if (ninthOf)
            leading = wrapPc (leading + 5);
        if (((tones >> leading) & 1) == 0)
            continue;

        const int bass = wrapPc (root + dim7[(size_t) std::clamp (chord.inversion, 0, 3)]);
        auto renamed = MusicTheory::respellForKey (Chord (MusicTheory::notes()[leading], "dim7", {}, {}), key);
        // Spelled as the leading tone of the next root (F#°7 before G, even
        // in C minor), or as the third of the dominant it is the ninth chord
        // of, where that is a plain name.
        const auto leadingName = ninthOf ? MusicTheory::spellByFunction (next->root, 4, 3)
                                         : MusicTheory::spellByFunction (next->root, 11, 7);
        if (plainNames.contains (leadingName))
            renamed = Chord (leadingName, "dim7", {}, {});
        chord.root = renamed.root;
        chord.display = renamed.display;
        chord.inversion = inversionForBass (leading, dim7, bass);
    }
}

} // namespace sorvane::segmentation
