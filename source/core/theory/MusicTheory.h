#pragma once

// The chord model and the music-theory core: the records every subsystem
// exchanges chords and keys in, and the pure functions computed from them.
// Everything here is safe to call from any thread; the tables are immutable
// function-local statics built on first use. Functions marked "audio thread"
// allocate nothing or only their result and take no lock.

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace sorvane
{

//==============================================================================
// Quality identifiers. Every comparison against a quality is an exact,
// case-sensitive comparison with one of these texts.
namespace qual
{
    extern const juce::String maj, min, dom7, maj7, min7, sus4, sus2, six, aug, dim, m7b5, dim7,
        it6, fr6, ger6, minmaj7, min6, augmaj7, dom7b5, min9, m9, add9;
}

/** One row of the quality table: identifier, picker label, name symbol and mood word. */
struct QualityDef
{
    juce::String id, label, symbol, mood;
};

/** One row of the extension (tension) table. */
struct ExtensionDef
{
    juce::String id, label, symbol;
    int semitones = 0;
};

//==============================================================================
/** One chord of a progression. An empty root makes it a rest: it lasts its
    duration and sounds nothing. Copies keep the id, so a copied chord is
    still the same chord for key changes, selection and updates by id. */
struct Chord
{
    juce::Uuid id;                  // fresh and random for every new chord
    juce::String root;              // ASCII accidentals; empty = rest
    juce::String quality;
    juce::StringArray extensions;   // in the order they were added
    juce::String display;
    juce::String type;              // where the chord came from ("diatonic", "hybrid", ...)
    juce::String numeral;           // numeral stored by the chord's producer
    int inversion = 0;
    int octave = 0;
    juce::String bass;              // slash bass; empty for none
    juce::String upperRoot;         // upper triad of a polychord or lower-structure chord
    juce::String upperQuality;
    juce::String melodyNote;        // earliest melody note sounding during the chord
    float duration = 4.0f;          // beats
    bool tied = false;
    std::vector<int> voicing;       // explicit MIDI notes from voice leading; empty = default voicing
    std::vector<int> pitchClasses;  // recognised pitch classes, bass first; never persisted

    Chord() = default;

    /** Every producer of chords uses this: a fresh id, and an empty display
        becomes formatChord (root, quality, extensions). */
    Chord (juce::String root, juce::String quality, juce::StringArray extensions, juce::String display);

    /** The same with an id of its own (a stored chord read back): no fresh
        id is made, which costs a seeding of a random generator. */
    Chord (juce::Uuid id, juce::String root, juce::String quality, juce::StringArray extensions, juce::String display);

    bool isRest() const noexcept { return root.isEmpty(); }

    /** Whether the two chords sound identical: compares root, quality,
        extensions (in order), inversion, octave, bass, upper triad and
        voicing. Audio thread: allocates nothing. */
    bool sameVoicingAs (const Chord& other) const noexcept;
};

/** A key. A key is major only when `mode` is exactly "major". */
struct KeyInfo
{
    juce::String root { "C" };
    juce::String mode { "major" };
    double confidence = 0.0;

    /** "Bb minor" */
    juce::String displayName() const;
};

/** The Roman-numeral analysis of one chord in one key. */
struct RomanResult
{
    juce::String numeral;           // may be empty
    juce::String function;          // "tonic", "subdominant", "dominant", "chromatic", "secondary", "modal", "polychord"
    bool diatonic = false;
    bool alteredQuality = false;    // root on a degree of the key, quality foreign to it; the card underlines it
};

//==============================================================================
namespace MusicTheory
{
    //-- Vocabulary and chord names ---------------------------------------------

    /** The fifteen qualities the chord picker offers, in picker order. */
    const std::vector<QualityDef>& qualities();
    /** The seven extensions, in picker order. */
    const std::vector<ExtensionDef>& extensions();
    /** Groups of mutually exclusive extensions: {9, b9, #9}, {11, #11}, {13, b13}. */
    const std::vector<juce::StringArray>& exclusiveGroups();
    /** The twelve sharp note names, index = pitch class. */
    const juce::StringArray& notes();

    /** Pitch class 0..11 of a note name; anything that does not parse gives 0.
        Every accidental anywhere after the letter counts. Audio thread:
        allocates nothing. */
    int noteIndex (const juce::String& name) noexcept;

    /** The chord's name from root, quality and extensions ("G7(♭9)", "Dm11"). */
    juce::String formatChord (const juce::String& root, const juce::String& quality,
                              const juce::StringArray& extensions);

    /** A polychord's name: the upper triad's name, " | ", then the lower
        chord's name ("G | Cmaj7"). The upper triad carries no tensions. */
    juce::String polychordName (const juce::String& upperRoot, const juce::String& upperQuality,
                                const juce::String& lowerRoot, const juce::String& lowerQuality,
                                const juce::StringArray& lowerExtensions);

    //-- Spelling ---------------------------------------------------------------

    /** Whether a key is written with flats (F major, D minor, ...). */
    bool keyUsesFlats (const KeyInfo& key);
    /** The key's signature as a count of sharps (positive) or flats
        (negative), -7..7, as a MIDI key signature carries it: the spelling
        of the root decides between enharmonic keys (F# major 6, Gb major -6). */
    int keySignatureSharps (const KeyInfo& key);
    /** Name of a pitch class (any int, reduced into 0..11) from the flat or sharp table. */
    juce::String noteNameForPc (int pitchClass, bool flats);
    /** A single note's name in the key: on the letter of its degree (C# in D minor, the leading
        tone; Bb in F major), the chromatic ones as a musician reads them there (the raised
        first and fourth, the lowered third, sixth and seventh of a major key; the lowered
        second and raised fourth, the major third of a minor key); from the key's sharp or
        flat table where that would need a double accidental. */
    juce::String noteNameInKey (int pitchClass, const KeyInfo& key);
    /** The chord with its root re-spelled for the key (display rebuilt when the root changes):
        on the letter of the degree its numeral names (Fb for bVI in Ab major, F# for #iv° in C
        major), else from the key's sharp or flat table. */
    Chord respellForKey (Chord chord, const KeyInfo& key);
    /** The name of `root` on the letter of the degree `numeral` names in the key: the numeral's
        degree counted from the tonic's letter, or from its target's for an applied chord
        ("V7/ii", "vii°7/V", "SubV7/IV"); the Neapolitan and the augmented sixths on the flat
        second and sixth. Empty when the numeral names no degree, a degree other than the
        root's, or one the root would need two accidentals on (bVI in Db major is A, not Bbb). */
    juce::String rootNameForNumeral (const juce::String& root, const juce::String& numeral, const KeyInfo& key);
    /** The chord as a card shows it in the key: its root, and the root at the head of its
        name, spelled by the numeral numeralFor gives it (nothing else changes; a rest and a
        polychord stay as they are). */
    Chord spelledByNumeral (Chord chord, const KeyInfo& key);
    /** The chord's tone names, highest first. The second argument has no effect. */
    juce::StringArray chordNoteNames (const Chord& chord, bool unusedFlats = false);

    //-- Intervals --------------------------------------------------------------

    /** Semitones above the root of every tone of the chord: the quality's tones
        in table order, then each known extension not already present. Not
        sorted. Audio thread: allocates only the result. */
    std::vector<int> intervalsFor (const juce::String& quality, const juce::StringArray& extensions);

    /** The tones of intervalsFor in a fixed array: at most five from the
        quality and the seven distinct extension tones. Audio thread: allocates
        nothing. */
    struct ChordTones
    {
        static constexpr int capacity = 12;
        std::array<int, capacity> semitones {};
        int count = 0;

        const int* begin() const noexcept { return semitones.data(); }
        const int* end() const noexcept { return semitones.data() + count; }
    };

    ChordTones chordTonesFor (const juce::String& quality, const juce::StringArray& extensions) noexcept;

    //-- Key detection ----------------------------------------------------------

    /** The best of the 24 major and minor keys for the chords, its tonic
        spelled as a chord on it spells it, else as key signatures are
        written (Db major, C# minor); ties go to the earlier key (C before C#, major before
        minor). Rests are skipped; no chords (or only rests) give C major
        with confidence 0. */
    KeyInfo detectKey (const std::vector<Chord>& chords);

    /** The major or minor key of music in which each pitch class sounds for
        `weights[pc]` (any unit, e.g. summed durations): the key whose tonal
        profile correlates best with them. The tonic is spelled as key
        signatures are written (Db major, C# minor); the confidence is the
        correlation. No weight at all gives C major with confidence 0. */
    KeyInfo detectKeyFromPitchClassWeights (const std::array<double, 12>& weights);

    /** How well music in which each pitch class sounds for `weights[pc]`
        fits the major or minor key on pitch class `tonic` (any int): the
        correlation with that key's tonal profile, -1..1 (0 without weights). */
    double keyProfileCorrelation (const std::array<double, 12>& weights, int tonic, bool major);

    /** The tonic of the major or minor key on pitch class `tonic` (any int)
        as key signatures are written (Db major, C# minor). */
    juce::String keyTonicName (int tonic, bool major);

    //-- Roman numerals ---------------------------------------------------------

    /** One row of a diatonic Roman table: a degree of the key and its triad. */
    struct RomanEntry
    {
        int semitones = 0;          // root above the tonic, 0..11
        juce::String numeral;
        juce::String quality;       // "maj", "min" or "dim"
        juce::String function;      // "tonic", "subdominant" or "dominant"
    };

    /** One church mode. */
    struct ModeDef
    {
        juce::String id;            // lower case: "ionian" ... "locrian"
        juce::String name;
        std::vector<int> intervals; // seven scale degrees, semitones above the tonic
    };

    /** The seven church modes, Ionian to Locrian. */
    const std::vector<ModeDef>& modes();

    /** Numeral and function of the chord's root and quality in the key. */
    RomanResult romanFor (const Chord& chord, const KeyInfo& key);
    /** Like romanFor, but honours the numeral and type the chord's producer
        stored (chromatic, tritone-substitute, polychord and modal chords,
        secondary dominants, the cadential six-four). */
    RomanResult numeralFor (const Chord& chord, const KeyInfo& key);

    //-- Tension availability ---------------------------------------------------

    enum class TensionStatus
    {
        Available = 1,
        Avoid = 2
    };

    /** Ratings of the extensions ("9", "b9", ...) of a seventh chord in the
        key. An extension missing from the map has no rating; chords other
        than "7", "maj7", "min7", "m7b5" and "minmaj7" give an empty map. */
    std::map<juce::String, TensionStatus> availableTensions (const Chord& chord, const KeyInfo& key);

    //-- Chord detection --------------------------------------------------------

    /** The chord formed by the notes (MIDI note numbers or pitch classes, any
        int; reduced mod 12). `bass` is the lowest note's pitch class; a value
        of 0 or more is reduced mod 12, a negative one means no bass. Returns
        a fresh chord with root, quality, extensions and display; fewer than
        two distinct pitch classes or no match give a rest (empty root). The
        root need not be one of the notes. Does not set inversion or bass. */
    Chord detectChord (const std::vector<int>& notes, int bass);

    //-- Secondary-dominant tagging and chromatic labels -------------------------

    /** Labels a progression detected from MIDI in place: dominant sevenths
        that resolve to another degree become "secondary_dominant"; in a minor
        key, augmented sixths on the flat sixth and Neapolitan chords become
        "chromatic" with their numeral. Each chord is judged with the one after
        it, so the last chord is never changed. */
    void tagSecondaryDominants (std::vector<Chord>& chords, const KeyInfo& key);

} // namespace MusicTheory

} // namespace sorvane
