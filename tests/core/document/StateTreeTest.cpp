/*
 * Tests how AppState becomes a juce::ValueTree and back. toValueTree writes a "SorvaneState" node
 * with root properties in a fixed order and Progression, Saved and KeyChanges children.
 * fromValueTree reads only a node of that type, replaces the stored fields and sends one change.
 * It cleans each value it reads: numbers are clamped or fall back to defaults, text is converted,
 * unknown keys and extensions are dropped, and chord ids are kept only when usable. Fields the
 * tree does not hold, and the saved library, keep their values across a read.
 */
#include "core/document/AppState.h"
#include "core/document/StateTree.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane
{
namespace
{
using test::ChangeCounter;
using test::childTypes;
using test::makeChord;
using test::propertyNames;
using test::roots;

/** A document with every stored field away from its default. */
class StateTree : public ::testing::Test
{
protected:
    // Every chord field is set away from its default; voicing and pitchClasses are filled too, so
    // the round trip can show they are not stored.
    StateTree()
    {
        auto first = makeChord ("Eb", "7");
        first.extensions = { "b9", "#11" };
        first.display = "Eb7(b9,#11)";
        first.type = "secondary_dominant";
        first.numeral = "V7/ii";
        first.inversion = 2;
        first.octave = -1;
        first.bass = "G";
        first.melodyNote = "Bb";
        first.duration = 1.5f;
        first.voicing = { 51, 55, 58, 61 };
        first.pitchClasses = { 3, 7, 10 };

        auto second = makeChord ("C", "maj7");
        second.upperRoot = "D";
        second.upperQuality = "maj";
        second.tied = true;

        // A default Chord serves as a rest and carries only a non-default duration.
        auto rest = Chord();
        rest.duration = 2.0f;

        source.progression = { first, second, rest };
        // Each key change is anchored to a chord by the text of its id; the confidences 0.4 and
        // 0.9 let the test see that reading gives 1.0 back.
        source.keyChanges = { { first.id.toString(), KeyInfo { "Ab", "minor", 0.4 } },
                              { second.id.toString(), KeyInfo { "D", "major", 0.9 } } };
        source.keyOverride = KeyInfo { "Bb", "minor", 0.3 };
        source.meterNum = 7;
        source.meterDen = 8;
        source.filter = "strong";
        source.viewMode = "strength";
        source.activeId = "0123456789abcdef0123456789abcdef";
        source.openVoicingEnabled = source.equalVoices = source.dupBass = true;
        source.dupBassOct = 2;
        source.keyboardTriggerEnabled = true;
        source.triggerRootNote = "F#2";
        source.chordVelocity = 64;
        source.melodyVelocity = 0;
    }

    AppState source;
};

TEST_F (StateTree, RoundTripRestoresTheStoredFieldsAndChordIds)
{
    AppState restored;
    ChangeCounter changes (restored);
    // One read of a full tree must deliver exactly one change notification, not one per field.
    restored.fromValueTree (source.toValueTree());

    EXPECT_EQ (changes.deliveredChanges(), 1);
    EXPECT_EQ (restored.filter, "strong");
    EXPECT_EQ (restored.viewMode, "strength");
    EXPECT_EQ (restored.activeId, source.activeId);
    EXPECT_TRUE (restored.openVoicingEnabled && restored.equalVoices && restored.dupBass);
    EXPECT_EQ (restored.dupBassOct, 2);
    EXPECT_TRUE (restored.keyboardTriggerEnabled);
    EXPECT_EQ (restored.triggerRootNote, "F#2");
    EXPECT_EQ (restored.chordVelocity, 64);
    EXPECT_EQ (restored.melodyVelocity, 0);
    EXPECT_EQ (restored.meterNum, 7);
    EXPECT_EQ (restored.meterDen, 8);
    ASSERT_TRUE (restored.keyOverride.has_value());
    EXPECT_EQ (restored.keyOverride->displayName(), "Bb minor");
    EXPECT_DOUBLE_EQ (restored.keyOverride->confidence, 1.0) << "a restored key is held with full confidence";

    ASSERT_EQ (restored.progression.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto& a = source.progression[i];
        const auto& b = restored.progression[i];
        EXPECT_EQ (b.id, a.id);
        EXPECT_EQ (b.root, a.root);
        EXPECT_EQ (b.quality, a.quality);
        EXPECT_EQ (b.extensions, a.extensions);
        EXPECT_EQ (b.display, a.display);
        EXPECT_EQ (b.type, a.type);
        EXPECT_EQ (b.numeral, a.numeral);
        EXPECT_EQ (b.inversion, a.inversion);
        EXPECT_EQ (b.octave, a.octave);
        EXPECT_EQ (b.bass, a.bass);
        EXPECT_EQ (b.upperRoot, a.upperRoot);
        EXPECT_EQ (b.upperQuality, a.upperQuality);
        EXPECT_EQ (b.melodyNote, a.melodyNote);
        EXPECT_EQ (b.duration, a.duration);
        EXPECT_EQ (b.tied, a.tied);
        // Voicing and pitch classes are not written, so they come back empty even though the
        // fixture set them.
        EXPECT_TRUE (b.voicing.empty());
        EXPECT_TRUE (b.pitchClasses.empty());
    }

    ASSERT_EQ (restored.keyChanges.size(), 2u);
    EXPECT_EQ (restored.keyChanges[0].afterChordId, source.keyChanges[0].afterChordId);
    EXPECT_DOUBLE_EQ (restored.keyChanges[0].key.confidence, 1.0);
    // The anchors still find their chords.
    EXPECT_EQ (restored.effectiveKeyAfterIndex (0).displayName(), "Ab minor");
    EXPECT_EQ (restored.effectiveKeyAfterIndex (2).displayName(), "D major");
}

TEST_F (StateTree, RoundTripOfADefaultDocumentGivesItsDefaultsBack)
{
    AppState fresh, restored;
    restored.fromValueTree (fresh.toValueTree());

    EXPECT_FALSE (restored.keyOverride.has_value());
    // A default document has no meter (0/0), bass doubling of one octave and two chords; the
    // second chord's id survives the trip.
    EXPECT_EQ (restored.meterNum, 0);
    EXPECT_EQ (restored.meterDen, 0);
    EXPECT_EQ (restored.dupBassOct, 1);
    EXPECT_EQ (restored.triggerRootNote, "C3");
    ASSERT_EQ (restored.progression.size(), 2u);
    EXPECT_EQ (restored.progression[1].id, fresh.progression[1].id);
    EXPECT_FALSE (restored.progression[1].tied);
}

TEST_F (StateTree, WritesPropertiesAndChildrenInTheirOrder)
{
    source.savedProgressions.clear(); // in place of what the start-up load filled in
    source.savedProgressions.push_back ({});
    auto& entry = editable (source.savedProgressions.back());
    entry.id = "e1";
    entry.name = "Blues";
    entry.chords = { source.progression[0], source.progression[1] };
    // The second melody event is off with velocity 0; the checks at the end show it written
    // without a "v" property.
    entry.melody = { { 0.5, true, 60, 90 }, { 1.0, false, 60, 0 } };
    entry.bpm = 90.0f;

    const auto tree = source.toValueTree();

    EXPECT_EQ (tree.getType().toString(), "SorvaneState");
    // keyOverride, keyRoot and keyMode appear because the fixture sets an override, and meterNum
    // and meterDen appear because both parts of 7/8 are set; the expected list is the write order,
    // not an alphabetical one.
    EXPECT_EQ (propertyNames (tree),
               juce::StringArray ({ "filter", "viewMode", "activeId", "openVoicingEnabled", "equalVoices", "dupBass",
                                    "dupBassOct", "keyboardTriggerEnabled", "triggerRootNote", "chordVelocity",
                                    "melodyVelocity", "keyOverride", "keyRoot", "keyMode", "meterNum", "meterDen" }));
    EXPECT_EQ (childTypes (tree), juce::StringArray ("Progression", "Saved", "KeyChanges"));

    const auto chords = tree.getChildWithName (IDs::Progression);
    const juce::StringArray chordProperties { "chordId", "root", "quality", "extensions", "display", "type", "numeral",
                                              "inversion", "octave", "bass", "upperRoot", "upperQuality", "melodyNote",
                                              "duration" };
    // The first chord has no "tied" because its tie is false; its extensions are joined with
    // commas, and its float duration is stored as a double.
    EXPECT_EQ (propertyNames (chords.getChild (0)), chordProperties);
    EXPECT_EQ (chords.getChild (0)[IDs::Extensions].toString(), "b9,#11");
    EXPECT_TRUE (chords.getChild (0)[IDs::Duration].isDouble());
    EXPECT_EQ (chords.getChild (0)[IDs::ChordId].toString(), source.progression[0].id.toString());

    auto tiedProperties = chordProperties;
    tiedProperties.add ("tied");
    // The second chord is tied, so "tied" comes last; its empty melody note is still written in
    // the live progression, unlike in the library copy below.
    EXPECT_EQ (propertyNames (chords.getChild (1)), tiedProperties);

    const auto change = tree.getChildWithName (IDs::KeyChanges).getChild (0);
    EXPECT_EQ (change.getType().toString(), "KeyChange");
    // A key change stores its anchor, root and mode, but no confidence.
    EXPECT_EQ (propertyNames (change), juce::StringArray ("afterChordId", "keyRoot", "keyMode"));

    // The library copy: names, chords without id, inversion or tie, and the melody.
    const auto prog = tree.getChildWithName (IDs::Saved).getChild (0);
    EXPECT_EQ (prog.getType().toString(), "SavedProgression");
    EXPECT_EQ (propertyNames (prog), juce::StringArray ("id", "name"));
    // The library entry holds its chords in order, followed by one Melody node.
    EXPECT_EQ (childTypes (prog), juce::StringArray ("Chord", "Chord", "Melody"));
    EXPECT_EQ (propertyNames (prog.getChild (0)),
               juce::StringArray ({ "root", "quality", "extensions", "display", "type", "numeral", "octave", "bass",
                                    "upperRoot", "upperQuality", "melodyNote", "duration" }));
    EXPECT_EQ (propertyNames (prog.getChild (1)),
               juce::StringArray ({ "root", "quality", "extensions", "display", "type", "numeral", "octave", "bass",
                                    "upperRoot", "upperQuality", "duration" }))
        << "an empty melody note is left out, and so is the tie of a tied chord";

    const auto melody = prog.getChild (2);
    // Melody events store "b", "on" (as an int), "n" and "v"; the off event with velocity 0 drops
    // "v" but keeps "on" as 0.
    EXPECT_EQ (propertyNames (melody.getChild (0)), juce::StringArray ("b", "on", "n", "v"));
    EXPECT_EQ (propertyNames (melody.getChild (1)), juce::StringArray ("b", "on", "n"));
    EXPECT_TRUE (melody.getChild (0)[IDs::MelodyEvOn].isInt());
    EXPECT_EQ ((int) melody.getChild (1)[IDs::MelodyEvOn], 0);
}

TEST_F (StateTree, LeavesOutWhatIsUnsetAndWhatIsNotStored)
{
    AppState fresh;
    fresh.savedProgressions.clear(); // in place of what the start-up load filled in
    fresh.meterNum = 3; // without a denominator the meter is free
    fresh.voiceLeading = true;
    fresh.replaceIndex = 1;
    fresh.chordToneFilter = { "E" };

    const auto tree = fresh.toValueTree();
    // None of these is written: no override is set, a meter needs both parts, and voiceLeading is
    // not a stored field.
    for (const auto* name : { "keyOverride", "keyRoot", "keyMode", "meterNum", "meterDen", "voiceLeading" })
        EXPECT_FALSE (tree.hasProperty (name)) << name;

    EXPECT_FALSE (tree.getChildWithName (IDs::Progression).getChild (0).hasProperty (IDs::Tied));
    // The Saved and KeyChanges nodes are still written, only empty.
    EXPECT_EQ (tree.getChildWithName (IDs::Saved).getNumChildren(), 0);
    EXPECT_EQ (tree.getChildWithName (IDs::KeyChanges).getNumChildren(), 0);
}

//==============================================================================
TEST (StateTreeReading, IgnoresAnAbsentOrForeignTree)
{
    // An invalid tree, a node of another type and one whose type differs only in letter case are
    // all ignored: no field changes and no notification is sent.
    for (const auto& tree : { juce::ValueTree(), juce::ValueTree ("SorvaneRoot"), juce::ValueTree ("sorvaneState") })
    {
        SCOPED_TRACE (tree.getType().toString());
        AppState state;
        state.filter = "modal";
        const auto ids = state.progression[0].id;
        ChangeCounter changes (state);

        state.fromValueTree (tree);

        EXPECT_EQ (state.filter, "modal");
        EXPECT_EQ (state.progression.size(), 2u);
        EXPECT_EQ (state.progression[0].id, ids);
        EXPECT_EQ (changes.deliveredChanges(), 0);
    }
}

TEST (StateTreeReading, AnEmptyStateNodeGivesEveryDefault)
{
    AppState state;
    state.filter = "modal";
    state.viewMode = "strength";
    state.activeId = "x";
    state.openVoicingEnabled = state.equalVoices = state.dupBass = state.keyboardTriggerEnabled = true;
    state.dupBassOct = 2;
    state.triggerRootNote = "D4";
    state.chordVelocity = 33;
    state.melodyVelocity = 44;
    state.keyOverride = KeyInfo {};
    state.meterNum = state.meterDen = 4;
    state.keyChanges = { { state.progression[0].id.toString(), KeyInfo {} } };

    // What the tree does not hold keeps its value...
    state.voiceLeading = true;
    state.midiListenEnabled = false;
    state.pendingToast = "hello";
    state.pushUndoSnapshot();
    state.redoStack.push_back ({});
    state.savedFolders.push_back ({ "Jazz", 0, false });
    const auto folderCount = state.savedFolders.size();
    // ...except the selection and the chord-tone filter, which belong to the old chords.
    state.replaceIndex = 1;
    state.chordToneFilter = { "A" };

    // An empty state node resets every stored field to its default, apart from the velocities,
    // which keep 33 and 44 because a missing velocity leaves the current value.
    state.fromValueTree (juce::ValueTree (IDs::State));

    EXPECT_EQ (state.filter, "diatonic");
    EXPECT_EQ (state.viewMode, "type");
    EXPECT_TRUE (state.activeId.isEmpty());
    EXPECT_FALSE (state.openVoicingEnabled || state.equalVoices || state.dupBass || state.keyboardTriggerEnabled);
    EXPECT_EQ (state.dupBassOct, 1);
    EXPECT_EQ (state.triggerRootNote, "C3");
    EXPECT_EQ (state.chordVelocity, 33);
    EXPECT_EQ (state.melodyVelocity, 44);
    EXPECT_FALSE (state.keyOverride.has_value());
    EXPECT_EQ (state.meterNum, 0);
    EXPECT_EQ (state.meterDen, 0);
    EXPECT_TRUE (state.progression.empty());
    EXPECT_TRUE (state.keyChanges.empty());

    EXPECT_TRUE (state.voiceLeading);
    EXPECT_FALSE (state.midiListenEnabled);
    EXPECT_EQ (state.pendingToast, "hello");
    EXPECT_EQ (state.undoStack.size(), 1u);
    EXPECT_EQ (state.redoStack.size(), 1u);
    EXPECT_EQ (state.savedFolders.size(), folderCount);
    EXPECT_FALSE (state.replaceIndex.has_value());
    EXPECT_TRUE (state.chordToneFilter.isEmpty());
}

/** Root properties read from a tree holding only the given ones. */
TEST (StateTreeReading, CleansAndConvertsRootValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Worked results: dupBassOct is held to 1..2 (0 and -3 give 1, 5 and 1e30 give 2, NaN gives
    // 1), and text "2" is converted. Velocities are held to 0..127 (200 gives 127, -5 and -1e300
    // give 0), while a non-finite one keeps the current value. A meter is kept only when both
    // parts are positive and finite, or else both read 0. A flag is true for a non-zero number or
    // "true", and false for NaN.
    struct Case
    {
        const char* label;
        std::vector<std::pair<juce::Identifier, juce::var>> properties;
        int dupBassOct, chordVelocity, melodyVelocity, meterNum, meterDen;
        bool dupBass;
    };
    // The document starts with velocities 50 and 60: a missing or broken velocity keeps them.
    const Case cases[] = {
        { "nothing stored", {}, 1, 50, 60, 0, 0, false },
        { "dupBassOct 0", { { IDs::DupBassOct, 0 } }, 1, 50, 60, 0, 0, false },
        { "dupBassOct -3", { { IDs::DupBassOct, -3 } }, 1, 50, 60, 0, 0, false },
        { "dupBassOct 5", { { IDs::DupBassOct, 5 } }, 2, 50, 60, 0, 0, false },
        { "dupBassOct as text", { { IDs::DupBassOct, "2" } }, 2, 50, 60, 0, 0, false },
        { "dupBassOct NaN", { { IDs::DupBassOct, nan } }, 1, 50, 60, 0, 0, false },
        { "dupBassOct 1e30", { { IDs::DupBassOct, 1e30 } }, 2, 50, 60, 0, 0, false },
        { "velocities 200 and -5", { { IDs::ChordVel, 200 }, { IDs::MelodyVel, -5 } }, 1, 127, 0, 0, 0, false },
        { "velocities not finite", { { IDs::ChordVel, nan }, { IDs::MelodyVel, -inf } }, 1, 50, 60, 0, 0, false },
        { "velocity as text", { { IDs::ChordVel, "90" } }, 1, 90, 60, 0, 0, false },
        { "velocity of a huge number", { { IDs::ChordVel, -1e300 } }, 1, 0, 60, 0, 0, false },
        { "meter 3/8", { { IDs::MeterNum, 3 }, { IDs::MeterDen, 8 } }, 1, 50, 60, 3, 8, false },
        { "meter numerator only", { { IDs::MeterNum, 3 } }, 1, 50, 60, 0, 0, false },
        { "meter with a zero part", { { IDs::MeterNum, 0 }, { IDs::MeterDen, 4 } }, 1, 50, 60, 0, 0, false },
        { "meter not finite", { { IDs::MeterNum, inf }, { IDs::MeterDen, 4 } }, 1, 50, 60, 0, 0, false },
        { "a flag as non-zero number", { { IDs::DupBass, 2 } }, 1, 50, 60, 0, 0, true },
        { "a flag as text", { { IDs::DupBass, "true" } }, 1, 50, 60, 0, 0, true },
        { "a flag of NaN", { { IDs::DupBass, nan } }, 1, 50, 60, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::ValueTree tree (IDs::State);
        for (const auto& [name, value] : c.properties)
            tree.setProperty (name, value, nullptr);

        AppState state;
        // Velocities start away from their defaults, so a kept value can be told apart from a
        // reset one.
        state.chordVelocity = 50;
        state.melodyVelocity = 60;
        state.fromValueTree (tree);

        EXPECT_EQ (state.dupBassOct, c.dupBassOct);
        EXPECT_EQ (state.chordVelocity, c.chordVelocity);
        EXPECT_EQ (state.melodyVelocity, c.melodyVelocity);
        EXPECT_EQ (state.meterNum, c.meterNum);
        EXPECT_EQ (state.meterDen, c.meterDen);
        EXPECT_EQ (state.dupBass, c.dupBass);
    }
}

TEST (StateTreeReading, AKeyOverrideWithoutRootOrModeIsCMajor)
{
    juce::ValueTree tree (IDs::State);
    // Only the flag is stored; a missing root and mode read as C major with full confidence.
    tree.setProperty (IDs::KeyOverride, true, nullptr);

    AppState state;
    state.fromValueTree (tree);

    ASSERT_TRUE (state.keyOverride.has_value());
    EXPECT_EQ (state.keyOverride->displayName(), "C major");
    EXPECT_DOUBLE_EQ (state.keyOverride->confidence, 1.0);
}

TEST (StateTreeReading, AKeyOverrideOrKeyChangeTheProgramDoesNotKnowLeavesDetectionInForce)
{
    // A root must be a spelling the program knows: "c" in lower case, "Cbb", "X#" and an empty
    // root are refused, as are the modes "lydian-ish" and empty. The same check applies to the
    // override and to each key change, and a refused one leaves key detection in force.
    struct Case
    {
        const char* root;
        const char* mode;
        bool known;
    };
    const Case cases[] = {
        { "F#", "minor", true }, { "Bb", "major", true },  { "X#", "major", false },
        { "C", "lydian-ish", false }, { "", "major", false }, { "c", "major", false },
        { "Cbb", "major", false },    { "C", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + " " + c.mode);
        juce::ValueTree tree (IDs::State);
        tree.setProperty (IDs::KeyOverride, true, nullptr);
        tree.setProperty (IDs::KeyRoot, c.root, nullptr);
        tree.setProperty (IDs::KeyMode, c.mode, nullptr);
        juce::ValueTree changes (IDs::KeyChanges);
        juce::ValueTree change (IDs::KeyChangeNode);
        // A fresh uuid that no chord carries still counts as an anchor: with a known key the
        // change is kept even though the progression read here is empty.
        change.setProperty (IDs::AfterChordId, juce::Uuid().toString(), nullptr);
        change.setProperty (IDs::KeyRoot, c.root, nullptr);
        change.setProperty (IDs::KeyMode, c.mode, nullptr);
        changes.appendChild (change, nullptr);
        tree.appendChild (changes, nullptr);

        AppState state;
        state.fromValueTree (tree);

        EXPECT_EQ (state.keyOverride.has_value(), c.known);
        EXPECT_EQ (state.keyChanges.size(), c.known ? 1u : 0u);
    }
}

//==============================================================================
/** Reads one "Progression" holding the given chord nodes. */
std::vector<Chord> readChords (const std::vector<juce::ValueTree>& nodes)
{
    juce::ValueTree tree (IDs::State);
    juce::ValueTree chords (IDs::Progression);
    for (const auto& node : nodes)
        chords.appendChild (node, nullptr);
    tree.appendChild (chords, nullptr);

    // A fresh state reads the tree, so every chord comes from the given nodes alone.
    AppState state;
    state.fromValueTree (tree);
    return state.progression;
}

juce::ValueTree chordNode (std::initializer_list<std::pair<const char*, juce::var>> properties,
                           const char* type = "Chord")
{
    // The node's type is left to the caller, so tests can check that reading ignores it.
    juce::ValueTree node (type);
    for (const auto& [name, value] : properties)
        node.setProperty (name, value, nullptr);
    return node;
}

TEST (StateTreeReading, AChordNodeWithoutPropertiesIsAFreshCMajor)
{
    const auto chords = readChords ({ chordNode ({}), chordNode ({}, "Anything") });

    ASSERT_EQ (chords.size(), 2u) << "every child of the progression is a chord, whatever its type";
    for (const auto& chord : chords)
    {
        EXPECT_EQ (chord.root, "C");
        EXPECT_EQ (chord.quality, "maj");
        EXPECT_EQ (chord.display, "C");
        EXPECT_TRUE (chord.extensions.isEmpty());
        EXPECT_EQ (chord.inversion, 0);
        EXPECT_EQ (chord.octave, 0);
        EXPECT_FLOAT_EQ (chord.duration, 4.0f);
        EXPECT_FALSE (chord.tied);
        EXPECT_TRUE (chord.melodyNote.isEmpty());
    }
    // Each missing id is replaced by a fresh uuid that is non-null and distinct from the others.
    EXPECT_NE (chords[0].id, chords[1].id);
    EXPECT_FALSE (chords[0].id.isNull());
}

TEST (StateTreeReading, ComputesAMissingDisplayAndKeepsOnlyKnownExtensions)
{
    // Extensions are split on commas, trimmed and stripped of empty parts. Unknown ones ("99",
    // "add2") are dropped and repeats are kept once, so "13,add2,13" gives just "13". With no
    // display stored, the name is built by formatChord from the kept extensions.
    struct Case
    {
        const char* extensions;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "", {} },
        { "9", { "9" } },
        { "9,,b9", { "9", "b9" } },
        { "9, b9", { "9", "b9" } },
        { "9, ,#11", { "9", "#11" } },
        { ",", {} },
        { "99", {} },
        { "13,add2,13", { "13" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extensions);
        const auto chords = readChords ({ chordNode ({ { "root", "G" }, { "quality", "7" }, { "extensions", c.extensions } }) });
        EXPECT_EQ (chords[0].extensions, c.expected);
        EXPECT_EQ (chords[0].display, MusicTheory::formatChord ("G", "7", c.expected));
    }
}

TEST (StateTreeReading, AnAdd9ChordStoredUnderItsRootAloneGetsItsNameBack)
{
    // For quality add9, a stored display that names only the root (with its bass and extensions)
    // is rebuilt with add9; a display that already holds add9, or that is missing, also ends as
    // Cadd9.
    struct Case { const char* display; const char* bass; const char* extensions; const char* expected; };
    const Case cases[] = {
        { "C", "", "", "Cadd9" },           // as earlier versions wrote it
        { "C/E", "E", "", "Cadd9/E" },      // the bass stays
        { "Cadd9", "", "", "Cadd9" },       // a right name is left alone
        { "", "", "", "Cadd9" },            // no name: built afresh
        { "C(#11)", "", "#11", "Cadd9(#11)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.display);
        const auto chords = readChords ({ chordNode ({ { "root", "C" }, { "quality", "add9" }, { "display", c.display },
                                                       { "bass", c.bass }, { "extensions", c.extensions } }) });
        EXPECT_EQ (chords[0].display, juce::String::fromUTF8 (c.expected));
    }

    // Other qualities keep their stored names.
    const auto plain = readChords ({ chordNode ({ { "root", "C" }, { "quality", "maj" }, { "display", "C" } }) });
    EXPECT_EQ (plain[0].display, "C");
}

TEST (StateTreeReading, CleansChordDurations)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // A duration is kept when it is finite and above zero both as a double and after conversion to
    // float, with 1024 as a cap; text is parsed, so "3" gives 3, and anything else falls back to
    // 4. For example, 1e-50 is positive but becomes 0 as a float, so it falls back too.
    struct Case
    {
        const char* label;
        juce::var stored;
        float expected;
    };
    const Case cases[] = {
        { "sane", 2.5, 2.5f },          { "tiny but positive", 0.001, 0.001f },
        { "zero", 0.0, 4.0f },          { "negative", -3.0, 4.0f },
        { "NaN", nan, 4.0f },           { "infinite", inf, 4.0f },
        { "NaN as text", "nan", 4.0f }, { "text", "3", 3.0f },
        { "capped", 5000.0, 1024.0f },  { "at the cap", 1024.0, 1024.0f },
        { "positive, but 0 as a float", 1e-50, 4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto chords = readChords ({ chordNode ({ { "duration", c.stored } }) });
        EXPECT_FLOAT_EQ (chords[0].duration, c.expected);
    }
}

TEST (StateTreeReading, KeepsAStoredChordIdOnlyWhenItIsAUsableUuid)
{
    const auto valid = juce::Uuid().toString();
    const auto other = juce::Uuid().toString();

    // A stored id is kept only when it is 32 hexadecimal characters, not all zeros and not already
    // used by an earlier chord; otherwise the chord gets a fresh id. The dashed case is still 32
    // characters long (8, a dash, then 23), so the dash alone makes it fail.
    struct Case
    {
        const char* label;
        juce::StringArray storedIds;
        std::vector<bool> kept;
    };
    const Case cases[] = {
        { "two distinct ids", { valid, other }, { true, true } },
        { "a repeated id keeps only the first", { valid, valid }, { true, false } },
        { "not hexadecimal", { juce::String ("z") + valid.substring (1) }, { false } },
        { "too short", { valid.substring (1) }, { false } },
        { "with dashes", { valid.substring (0, 8) + "-" + valid.substring (8, 31) }, { false } },
        { "the null id", { juce::String::repeatedString ("0", 32) }, { false } },
        { "empty", { "" }, { false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<juce::ValueTree> nodes;
        for (const auto& id : c.storedIds)
            nodes.push_back (chordNode ({ { "chordId", id } }));

        const auto chords = readChords (nodes);
        ASSERT_EQ (chords.size(), c.kept.size());
        for (size_t i = 0; i < chords.size(); ++i)
        {
            // A kept id prints exactly as stored; a replaced one must differ from it and still be
            // non-null.
            EXPECT_EQ (chords[i].id.toString() == c.storedIds[(int) i], c.kept[i]) << "chord " << i;
            EXPECT_FALSE (chords[i].id.isNull());
        }
        if (chords.size() == 2)
        {
            EXPECT_NE (chords[0].id, chords[1].id);
        }
    }
}

TEST (StateTreeReading, CleansChordNumbersAndKeepsSaneOnes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN inversion or octave falls back to 0 and a NaN tie to false; inversions 9 and 1e12 are
    // held to 2, octaves -7 and -1e12 to -2, and a tie of 1 reads true.
    const auto chords = readChords ({
        chordNode ({ { "inversion", nan }, { "octave", nan }, { "tied", nan } }),
        chordNode ({ { "inversion", 9 }, { "octave", -7 }, { "tied", 1 } }),
        chordNode ({ { "inversion", 1e12 }, { "octave", -1e12 } }),
    });

    EXPECT_EQ (chords[0].inversion, 0);
    EXPECT_EQ (chords[0].octave, 0);
    EXPECT_FALSE (chords[0].tied);
    EXPECT_EQ (chords[1].inversion, 2) << "a triad's last inversion";
    EXPECT_EQ (chords[1].octave, -2);
    EXPECT_TRUE (chords[1].tied);
    EXPECT_EQ (chords[2].inversion, 2);
    EXPECT_EQ (chords[2].octave, -2);
}

TEST (StateTreeReading, ReadsKeyChangesAndDropsThoseWithoutAnAnchor)
{
    juce::ValueTree tree (IDs::State);
    juce::ValueTree changes (IDs::KeyChanges);
    // An anchor need not be a uuid or match a chord: "abc" is kept.
    changes.appendChild (chordNode ({ { "afterChordId", "abc" }, { "keyRoot", "F#" }, { "keyMode", "minor" } }, "KeyChange"), nullptr);
    // A change without afterChordId, or with an empty one, is dropped.
    changes.appendChild (chordNode ({ { "keyRoot", "D" } }, "KeyChange"), nullptr);
    changes.appendChild (chordNode ({ { "afterChordId", "" } }, "KeyChange"), nullptr);
    // The child type is not checked, so this node is read, and its missing root and mode give C
    // major.
    changes.appendChild (chordNode ({ { "afterChordId", "def" } }, "Other"), nullptr);
    tree.appendChild (changes, nullptr);

    AppState state;
    state.fromValueTree (tree);

    ASSERT_EQ (state.keyChanges.size(), 2u);
    EXPECT_EQ (state.keyChanges[0].afterChordId, "abc");
    EXPECT_EQ (state.keyChanges[0].key.displayName(), "F# minor");
    EXPECT_DOUBLE_EQ (state.keyChanges[0].key.confidence, 1.0);
    EXPECT_EQ (state.keyChanges[1].afterChordId, "def");
    EXPECT_EQ (state.keyChanges[1].key.displayName(), "C major");
}

TEST (StateTreeReading, TheLibraryCopyIsNeverReadBack)
{
    AppState writer;
    writer.savedProgressions.push_back ({});
    editable (writer.savedProgressions.back()).name = "Mine";

    AppState reader;
    const auto entriesBefore = reader.savedProgressions.size();
    // The written tree holds a Saved entry, yet reading leaves the reader's library at its own
    // size.
    reader.fromValueTree (writer.toValueTree());
    EXPECT_EQ (reader.savedProgressions.size(), entriesBefore);
}

} // namespace
} // namespace sorvane
