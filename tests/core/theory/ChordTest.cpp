/*
 * Checks Chord's identity and defaults, how its display name is filled in, which fields
 * sameVoicingAs compares, and KeyInfo's displayName. Each newly constructed Chord draws its own
 * Uuid, while copies and assignments carry it over, so the id follows one chord through edits.
 * sameVoicingAs is checked in both directions on a base chord changed one field at a time.
 */
#include "core/theory/MusicTheory.h"

#include <functional>
#include <gtest/gtest.h>

using namespace sorvane;

TEST (Chord, EveryNewChordDrawsAFreshIdAndCopiesKeepIt)
{
    const Chord a ("C", qual::maj, {}, {});
    const Chord b ("C", qual::maj, {}, {});
    const Chord defaultA, defaultB;

    // Two chords built from the same arguments still get different ids, and so do two default
    // chords.
    EXPECT_NE (a.id, b.id);
    EXPECT_NE (defaultA.id, defaultB.id);
    EXPECT_FALSE (defaultA.id.isNull());

    const Chord copy = a;
    Chord assigned;
    assigned = b;
    // Initialised from a temporary copy of a, so the id must still be a's.
    Chord moved = Chord (a);

    EXPECT_EQ (copy.id, a.id);
    EXPECT_EQ (assigned.id, b.id);
    EXPECT_EQ (moved.id, a.id);

    // Key changes name the chord they follow by this text.
    EXPECT_EQ (a.id.toString().length(), 32);
    // The id text uses lowercase hexadecimal digits only, with no dashes or braces.
    EXPECT_TRUE (a.id.toString().containsOnly ("0123456789abcdef"));
}

TEST (Chord, DefaultIsARestWithDefaultFields)
{
    const Chord c;
    EXPECT_TRUE (c.isRest());
    EXPECT_TRUE (c.quality.isEmpty());
    EXPECT_EQ (c.duration, 4.0f);
    EXPECT_EQ (c.inversion, 0);
    EXPECT_FALSE (c.tied);
}

TEST (Chord, EmptyDisplayIsTheFormattedName)
{
    struct Case { const char* label; const char* root; const char* quality; juce::StringArray extensions; const char* display; const char* expected; };
    const Case cases[] = {
        { "empty display is formatted", "C", "maj", {}, "", "C" },
        { "with extensions", "G", "7", { "b9" }, "", "G7(\xe2\x99\xad" "9)" },
        { "given display kept", "C", "maj", {}, "C/E custom", "C/E custom" },
        { "rest has empty name", "", "", {}, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // An empty display is replaced by the formatted name, a non-empty one is kept as written,
        // and a rest gets an empty name.
        const Chord chord (c.root, c.quality, c.extensions, juce::String::fromUTF8 (c.display));
        EXPECT_EQ (chord.display.toStdString(), c.expected);
        EXPECT_EQ (chord.root.toStdString(), c.root);
    }
}

TEST (Chord, SameVoicingAsComparesOnlyWhatSounds)
{
    // change edits a copy of base, and same is the result sameVoicingAs must give for that copy
    // against base.
    struct Case { const char* label; std::function<void (Chord&)> change; bool same; };
    const Case cases[] = {
        { "identical copy",          [] (Chord&) {},                                     true },
        { "display differs",         [] (Chord& c) { c.display = "other"; },             true },
        { "numeral differs",         [] (Chord& c) { c.numeral = "V7"; },                true },
        { "duration differs",        [] (Chord& c) { c.duration = 2.0f; },               true },
        { "tie differs",             [] (Chord& c) { c.tied = true; },                   true },
        { "type differs",            [] (Chord& c) { c.type = "diatonic"; },             true },
        { "melody note differs",     [] (Chord& c) { c.melodyNote = "E"; },              true },
        { "pitch classes differ",    [] (Chord& c) { c.pitchClasses = { 7, 11 }; },      true },
        { "id differs",              [] (Chord& c) { c.id = juce::Uuid(); },             true },
        { "root differs",            [] (Chord& c) { c.root = "Ab"; },                   false },
        { "quality differs",         [] (Chord& c) { c.quality = qual::maj7; },          false },
        { "extensions reordered",    [] (Chord& c) { c.extensions = { "13", "9" }; },    false },
        { "extension missing",       [] (Chord& c) { c.extensions = { "9" }; },          false },
        { "inversion differs",       [] (Chord& c) { c.inversion = 1; },                 false },
        { "octave differs",          [] (Chord& c) { c.octave = -1; },                   false },
        { "bass differs",            [] (Chord& c) { c.bass = "B"; },                    false },
        { "upper root differs",      [] (Chord& c) { c.upperRoot = "A"; },               false },
        { "upper quality differs",   [] (Chord& c) { c.upperQuality = qual::maj; },      false },
        { "voicing value differs",   [] (Chord& c) { c.voicing = { 43, 53, 59, 65 }; },  false },
        { "voicing longer",          [] (Chord& c) { c.voicing = { 43, 53, 59, 64, 67 }; }, false },
        { "voicing dropped",         [] (Chord& c) { c.voicing.clear(); },               false },
    };

    // A G7 with 9 and 13 and a stored four-note voicing, so both the chord fields and the voicing
    // list take part in the comparison.
    Chord base ("G", qual::dom7, { "9", "13" }, {});
    base.voicing = { 43, 53, 59, 64 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Chord other = base;
        c.change (other);
        // Both directions are checked, so the comparison must be symmetric for every case.
        EXPECT_EQ (base.sameVoicingAs (other), c.same);
        EXPECT_EQ (other.sameVoicingAs (base), c.same);
    }
}

TEST (KeyInfo, DisplayNameIsRootBlankMode)
{
    // A default KeyInfo names C major and carries zero confidence.
    EXPECT_EQ (KeyInfo().displayName(), "C major");
    EXPECT_EQ (KeyInfo().confidence, 0.0);
    // The braces fill root, mode and confidence in that order.
    EXPECT_EQ ((KeyInfo { "Bb", "minor", 0.7 }).displayName(), "Bb minor");
}
