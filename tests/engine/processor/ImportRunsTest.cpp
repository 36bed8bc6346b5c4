/*
 * Tests the three import runs against a fresh plugin processor: runDetection reads chords from a
 * MIDI file, runReanalysis re-detects from the notes kept by the last detection, and runHarmonize
 * turns a melody file into placeholder chords. A successful run rewrites the progression, key,
 * meter, tempo and toast, and adds one undo step. The fixture's Document snapshot gathers
 * everything a run may touch, so each failing case can prove that nothing changed and only a toast
 * was set. Reanalysis needs a detection run before it, because it works from the retained import
 * and its anchor chord.
 */
#include "engine/processor/ImportRuns.h"

#include "engine/support/ProcessorTestSupport.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvane
{
namespace
{

using test::SmfFile;

// One 4/4 bar is 4 × 480 = 1920 ticks.
constexpr int kTicks = 480;
constexpr juce::uint32 kBar = 4 * kTicks;

/** Triads of C, F, G and C, one 4/4 bar each, at 100 BPM. The run writes
    the dialog's meter, not the file's. */
SmfFile cadence (int bars = 4)
{
    // Roots cycle C, F, G, C by bar index mod 4, so longer files repeat the cadence. Each bar
    // holds root, root + 4 and root + 7 for the whole bar, so 4 bars give 12 notes and 400 bars
    // give 1200.
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.tempoBpm (0, 100).timeSignature (0, 4, 2);
    const int roots[] = { 60, 65, 67, 60 };
    for (int bar = 0; bar < bars; ++bar)
    {
        const auto start = (juce::uint32) bar * kBar;
        const int root = roots[bar % 4];
        track.note (start, start + kBar, root).note (start, start + kBar, root + 4).note (start, start + kBar, root + 7);
    }
    return smf;
}

DetectRunSettings fixedSettings (const juce::File& file, float chordBeats = 4.0f)
{
    // Fixes the key at C major with confidence 1.0, the tempo at 100 and the meter at 4/4.
    // chordBeats 4 gives one chord per bar of the cadence.
    DetectRunSettings settings;
    settings.file = file;
    settings.key = { "C", "major", 1.0 };
    settings.tempo = 100.0f;
    settings.chordBeats = chordBeats;
    settings.tsNum = 4;
    settings.tsDen = 4;
    return settings;
}

juce::String rootsOf (const std::vector<Chord>& chords, size_t from = 0)
{
    juce::StringArray names;
    for (size_t i = from; i < chords.size(); ++i)
        names.add (chords[i].root.isEmpty() ? "-" : chords[i].root + ":" + chords[i].quality);
    return names.joinIntoString (" ");
}

std::vector<juce::String> idsOf (const std::vector<Chord>& chords)
{
    // Ids rather than names are compared, so a test can tell kept chords from new ones with the
    // same name.
    std::vector<juce::String> ids;
    for (const auto& c : chords)
        ids.push_back (c.id.toString());
    return ids;
}

class ImportRunsTest : public ::testing::Test
{
protected:
    // state binds to processor->state, so processor must stay declared before state. Members are
    // built in declaration order, and swapping them would bind state through a processor not yet
    // made.
    ImportRunsTest() : processor (test::makeProcessor (Deliverable::plugin)), state (processor->state)
    {
        state.progression.clear(); // a new document holds two chords
    }

    float tempo() const { return processor->parameters.getRawParameterValue (ParamIDs::tempo)->load(); }

    void setTempo (float bpm) { test::setParameter (*processor, "tempo", bpm); }

    /** Everything a failed run must leave as it was. */
    struct Document
    {
        std::vector<juce::String> ids;
        size_t keyChanges;
        juce::String key;
        int meterNum, meterDen;
        float tempo;
        size_t undo;
        juce::String anchor;
        size_t retainedNotes;
        size_t melody;

        bool operator== (const Document& o) const
        {
            // tempo is compared exactly as a float, so any write of a different value to the
            // parameter breaks equality.
            return ids == o.ids && keyChanges == o.keyChanges && key == o.key && meterNum == o.meterNum && meterDen == o.meterDen
                && tempo == o.tempo && undo == o.undo && anchor == o.anchor && retainedNotes == o.retainedNotes && melody == o.melody;
        }
    };

    Document document() const
    {
        // With no key override the key reads "detected". The anchor is kept as text so it can be
        // compared after its chord is gone.
        return { idsOf (state.progression),
                 state.keyChanges.size(),
                 state.keyOverride.has_value() ? state.keyOverride->displayName() : juce::String ("detected"),
                 state.meterNum,
                 state.meterDen,
                 tempo(),
                 state.undoStack.size(),
                 processor->retainedImport.anchorChordId.toString(),
                 processor->retainedImport.notes.size(),
                 processor->engine.getMelodyEvents().size() };
    }

    /** A document with two chords, a key change, a melody and a meter. */
    void someDocument()
    {
        // Every field here differs from what the runs write (6/8, A minor, a G major key change,
        // 132 BPM), so a run that writes or skips a field shows up in the checks.
        state.progression = { Chord ("A", "min", {}, {}), Chord ("D", "min", {}, {}) };
        state.keyChanges = { { state.progression[0].id.toString(), { "G", "major", 1.0 } } };
        state.keyOverride = KeyInfo { "A", "minor", 1.0 };
        state.meterNum = 6;
        state.meterDen = 8;
        // The melody is a single channel 2 note 72 from beat 1 to 2, giving two events that later
        // tests count.
        processor->engine.setMelody ({ { 1.0, juce::MidiMessage::noteOn (2, 72, (juce::uint8) 90) },
                                       { 2.0, juce::MidiMessage::noteOff (2, 72) } });
        setTempo (132.0f);
        // Cleared so each check sees only the toast of the run under test.
        state.pendingToast = {};
    }

    std::unique_ptr<SorvaneAudioProcessor> processor;
    AppState& state;
};

//== Detect Chords ==============================================================

TEST_F (ImportRunsTest, DetectionReplacesAnEmptyProgressionAndKeepsTheImport)
{
    // A melody is set so the test can show that a replacing detection clears it.
    processor->engine.setMelody ({ { 0.0, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90) } });
    auto settings = fixedSettings (cadence().write ("cadence.mid"));
    settings.tempo = 300.0f; // the parameter's own range limits it
    // The dialog's 3/4 is stored even though the file says 4/4.
    settings.tsNum = 3;
    settings.tsDen = 4;

    ASSERT_TRUE (runDetection (*processor, settings, false));

    EXPECT_EQ (rootsOf (state.progression), "C:maj F:maj G:maj C:maj");
    EXPECT_EQ (state.pendingToast, "Chords detected");
    ASSERT_TRUE (state.keyOverride.has_value());
    EXPECT_EQ (state.keyOverride->displayName(), "C major");
    // The 300 BPM asked for is stored as 240.
    EXPECT_EQ (tempo(), 240.0f);
    EXPECT_EQ (state.meterNum, 3);
    EXPECT_EQ (state.meterDen, 4);
    EXPECT_TRUE (processor->engine.getMelodyEvents().empty());

    const auto& import = processor->retainedImport;
    EXPECT_EQ (import.anchorChordId, state.progression.front().id);
    EXPECT_EQ (import.fileName, "cadence.mid");
    // 4 bars × 3 notes = 12 kept notes, and endTick is 4 × 1920 = 7680.
    EXPECT_EQ (import.notes.size(), 12u);
    EXPECT_EQ (import.params.ticksPerQuarter, kTicks);
    EXPECT_EQ (import.params.endTick, 4.0 * kBar);
    EXPECT_EQ (import.params.chordBeats, 4.0f);
    // A replacing run keeps the import, so it can be analysed again.
    EXPECT_TRUE (canReanalyze (*processor));
}

TEST_F (ImportRunsTest, DetectionAppendsAfterTheProgressionAndAnchorsOnTheFirstNewChord)
{
    struct Case
    {
        const char* label;
        int bars;
        const char* toast;
    };
    // The toast counts only the new chords and uses the singular for one.
    const Case cases[] = { { "three chords", 3, "3 chords added" }, { "one chord", 1, "1 chord added" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Rebuilt on each pass, so every case appends to two fresh chords.
        someDocument();
        const auto before = idsOf (state.progression);

        ASSERT_TRUE (runDetection (*processor, fixedSettings (cadence (c.bars).write ("add.mid")), true));

        // Two old chords plus one new chord per bar: 5 for the three-bar file, 3 for the one-bar
        // file.
        ASSERT_EQ (state.progression.size(), 2u + (size_t) c.bars);
        EXPECT_EQ (state.progression[0].id.toString(), before[0]);
        EXPECT_EQ (state.progression[1].id.toString(), before[1]);
        EXPECT_EQ (state.pendingToast, c.toast);
        EXPECT_EQ (state.keyChanges.size(), 1u);                    // kept
        EXPECT_EQ (processor->engine.getMelodyEvents().size(), 2u); // the melody stays
        // The anchor is the first appended chord at index 2, not the front of the progression.
        EXPECT_EQ (processor->retainedImport.anchorChordId, state.progression[2].id);
        // Appending still takes the dialog's 4/4 and 100 BPM over the document's 6/8 and 132.
        EXPECT_EQ (state.meterNum, 4);
        EXPECT_EQ (tempo(), 100.0f);
    }
}

TEST_F (ImportRunsTest, DetectionWithoutAUsableMeterLeavesAFreeMeter)
{
    someDocument();
    auto settings = fixedSettings (cadence().write ("free.mid"));
    // A zero numerator leaves the meter as 0/0.
    settings.tsNum = 0;
    ASSERT_TRUE (runDetection (*processor, settings, true));
    EXPECT_EQ (state.meterNum, 0);
    EXPECT_EQ (state.meterDen, 0);
}

TEST_F (ImportRunsTest, AMonophonicFirstBarOutsideTheKeyTakesTheChordAfterItAndEveryChordKeepsItsBar)
{
    // F, A-flat, C, F one after another, then F minor, B-flat minor, C7 and
    // F minor a bar each; detected in D major with the starting silence trimmed.
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.tempoBpm (0, 100).timeSignature (0, 4, 2);
    // F, A-flat, C and F, one quarter each, fill bar 0. The four chord bars then start at bar 1.
    const int arpeggio[] { 53, 56, 60, 65 };
    for (juce::uint32 i = 0; i < 4; ++i)
        track.note (i * kTicks, (i + 1) * kTicks, arpeggio[i]);
    const std::vector<int> bars[] { { 53, 56, 60 }, { 58, 61, 65 }, { 48, 52, 55, 58 }, { 53, 56, 60 } };
    for (juce::uint32 bar = 0; bar < 4; ++bar)
        for (const int note : bars[bar])
            track.note ((bar + 1) * kBar, (bar + 2) * kBar, note);

    // chordBeats is passed as 0, and the key is set to D major, which the F-minor material does
    // not match.
    auto settings = fixedSettings (smf.write ("arpeggio-opening.mid"), 0.0f);
    settings.key = { "D", "major", 1.0 };
    // Precondition: silence trimming is on by default, which the expected start at beat 0 depends
    // on.
    ASSERT_TRUE (state.autoTrimImportSilence);
    ASSERT_TRUE (runDetection (*processor, settings, false));

    juce::StringArray placed;
    // Adding up durations gives each chord's start beat, so the check covers both where each chord
    // is placed and how long it lasts.
    double beat = 0.0;
    for (const auto& chord : state.progression)
    {
        placed.add ((chord.isRest() ? juce::String ("-") : chord.root + ":" + chord.quality) + "@" + juce::String (beat));
        beat += chord.duration;
    }
    // The arpeggio bar takes F minor from the bar after it, and every later chord keeps its own
    // 4-beat bar.
    EXPECT_EQ (placed.joinIntoString (" "), "F:min@0 F:min@4 Bb:min@8 C:7@12 F:min@16");
}

TEST_F (ImportRunsTest, AFailedDetectionLeavesEverythingAsItWasAndSaysSo)
{
    SmfFile timeCode ((short) 0xe728);
    timeCode.track().note (0, 960, 60).note (0, 960, 64);
    SmfFile noNotes;
    // A tempo and one controller event at tick 3840, but no notes.
    noNotes.track().tempoBpm (0, 90).event (3840, { 0xb0, 7, 100 });
    // At one tick per quarter, each tick is a whole beat, so these notes run for a vast number of
    // beats.
    SmfFile huge (1);
    huge.track().note (0, 0x0fffffff, 60).note (0, 0x0fffffff, 64).note (0, 0x0fffffff, 67);

    struct Case
    {
        const char* label;
        juce::File file;
        float chordBeats;
        float offset;
    };
    const Case cases[] = {
        { "a missing file", juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("missing.mid"), 4.0f, 0 },
        { "a text file", SmfFile::writeBytes ("text.mid", juce::MemoryBlock ("not midi", 8)), 4.0f, 0 },
        { "a time-code file", timeCode.write ("smpte.mid"), 4.0f, 0 },
        { "no notes", noNotes.write ("nonotes.mid"), 4.0f, 0 },
        { "more fixed chords than the editor holds", cadence (400).write ("long.mid"), 0.5f, 0 },
        { "a crafted huge-tick file", huge.write ("huge.mid"), 0.5f, 0 },
        { "an offset past the end", cadence().write ("offset.mid"), 4.0f, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        someDocument();
        // A prior successful run gives the document an import and an anchor, so the snapshot also
        // shows that a failure keeps them.
        ASSERT_TRUE (runDetection (*processor, fixedSettings (cadence().write ("first.mid")), true));
        state.pendingToast = {};
        const auto before = document();

        auto settings = fixedSettings (c.file, c.chordBeats);
        // Key, tempo, offset and meter all differ from the document, so a partial write before the
        // failure would break equality.
        settings.key = { "F#", "minor", 1.0 };
        settings.tempo = 70.0f;
        settings.offsetBeats = c.offset;
        settings.tsNum = 5;
        // Both the replacing and the appending path must fail without touching the document.
        for (bool append : { false, true })
        {
            EXPECT_FALSE (runDetection (*processor, settings, append));
            EXPECT_TRUE (document() == before);
            EXPECT_EQ (state.pendingToast, "No chords detected");
        }
    }
}

//== Re-analysis ================================================================

class ReanalysisTest : public ImportRunsTest
{
protected:
    /** Two chords, four imported after them, one added by the user after those. */
    void importAfterTwo()
    {
        // After this the progression holds 7 chords: A and D, the four imported chords at 2 to 5,
        // and a user-added E7 at 6.
        someDocument();
        ASSERT_TRUE (runDetection (*processor, fixedSettings (cadence().write ("reanalyze.mid")), true));
        state.progression.push_back (Chord ("E", "7", {}, {}));
        // One key change follows a kept chord (1) and one follows an imported chord (3), so
        // pruning can be told apart from clearing.
        state.keyChanges = { { state.progression[1].id.toString(), { "C", "major", 1.0 } },
                             { state.progression[3].id.toString(), { "E", "minor", 1.0 } } };
        state.pendingToast = {};
    }
};

TEST_F (ReanalysisTest, ReplacesTheChordsFromTheAnchorOnAndPrunesTheirKeyChanges)
{
    importAfterTwo();
    const auto kept = std::vector<juce::String> { state.progression[0].id.toString(), state.progression[1].id.toString() };
    const auto keptChange = state.keyChanges[0].afterChordId;
    const auto undoBefore = state.undoStack.size();
    const auto tempoBefore = tempo();

    // An empty file: reanalysis works from the retained notes, not from a file.
    auto settings = fixedSettings ({}, 8.0f);
    settings.key = { "G", "major", 0.8 };
    settings.tempo = 60.0f; // never read
    settings.tsNum = 2;
    settings.tsDen = 2;
    ASSERT_TRUE (runReanalysis (*processor, settings));

    // The 16 retained beats at 8 beats per chord give 2 chords after the two kept ones.
    ASSERT_EQ (state.progression.size(), 4u); // two kept, two new; the user's chord went with the old ones
    EXPECT_EQ (state.progression[0].id.toString(), kept[0]);
    EXPECT_EQ (state.progression[1].id.toString(), kept[1]);
    EXPECT_EQ (state.progression[2].duration, 8.0f);
    // The key change after imported chord 3 is pruned, and the one after kept chord 1 stays.
    ASSERT_EQ (state.keyChanges.size(), 1u);
    EXPECT_EQ (state.keyChanges[0].afterChordId, keptChange);
    EXPECT_EQ (state.keyOverride->displayName(), "G major");
    EXPECT_EQ (state.meterNum, 2);
    EXPECT_EQ (state.meterDen, 2);
    EXPECT_EQ (tempo(), tempoBefore);
    // Exactly one undo step, and no toast on success.
    EXPECT_EQ (state.undoStack.size(), undoBefore + 1);
    EXPECT_TRUE (state.pendingToast.isEmpty());
    EXPECT_EQ (processor->engine.getMelodyEvents().size(), 2u);

    const auto& import = processor->retainedImport;
    EXPECT_EQ (import.anchorChordId, state.progression[2].id);
    EXPECT_EQ (import.params.chordBeats, 8.0f);
    EXPECT_EQ (import.notes.size(), 12u);
    EXPECT_EQ (import.fileName, "reanalyze.mid");

    // Again, on the same notes, from the new anchor.
    ASSERT_TRUE (runReanalysis (*processor, fixedSettings ({}, 4.0f)));
    // 16 beats at 4 beats per chord give 4 new chords after the two kept ones, 6 in all.
    EXPECT_EQ (state.progression.size(), 6u);

    // Undo brings back the chords before; the anchor then names none of them.
    state.undo();
    EXPECT_EQ (state.progression.size(), 4u);
    state.undo();
    // The first undo returns to the 4 chords of the first reanalysis. The second returns to the 7
    // chords and both key changes.
    EXPECT_EQ (state.progression.size(), 7u);
    EXPECT_EQ (state.keyChanges.size(), 2u);
    // The anchor is still the id of a chord from the second reanalysis, which undo has removed.
    EXPECT_FALSE (canReanalyze (*processor));
}

TEST_F (ReanalysisTest, NoChordsOrAGoneAnchorChangeNothingAndSaySo)
{
    importAfterTwo();
    auto nothing = fixedSettings ({}, 4.0f);
    // An offset of 999 beats is far past the 16 retained beats, so no chords are found.
    nothing.offsetBeats = 999.0f;
    nothing.key = { "B", "major", 1.0 };
    const auto before = document();
    EXPECT_FALSE (runReanalysis (*processor, nothing));
    EXPECT_TRUE (document() == before);
    EXPECT_EQ (state.pendingToast, "No chords detected");
    // A failed reanalysis keeps the import, so it can be tried again.
    EXPECT_TRUE (canReanalyze (*processor));

    // The anchor chord deleted while the dialog was open.
    state.progression.erase (state.progression.begin() + 2);
    state.pendingToast = {};
    const auto withoutAnchor = document();
    EXPECT_FALSE (runReanalysis (*processor, fixedSettings ({}, 2.0f)));
    EXPECT_TRUE (document() == withoutAnchor);
    EXPECT_EQ (state.pendingToast, "No chords detected");
    // The failed run leaves the retained anchor id unchanged, even though no chord now has it.
    EXPECT_EQ (processor->retainedImport.anchorChordId.toString(), before.anchor);
}

TEST_F (ReanalysisTest, WithoutARetainedImportNothingHappens)
{
    someDocument();
    const auto before = document();
    EXPECT_FALSE (canReanalyze (*processor));
    // With no import there is no toast, unlike a run that fails on its input.
    EXPECT_FALSE (runReanalysis (*processor, fixedSettings ({})));
    EXPECT_TRUE (document() == before);
    EXPECT_TRUE (state.pendingToast.isEmpty());

    // Loading a saved progression drops the import.
    importAfterTwo();
    ASSERT_TRUE (canReanalyze (*processor));
    // Loading a saved progression clears the retained import, so reanalysis is no longer offered.
    state.onSavedLoaded();
    EXPECT_FALSE (canReanalyze (*processor));
}

//== Harmonize Melody ===========================================================

struct Event
{
    double beat;
    int status, note, velocity;
    bool operator== (const Event& o) const { return beat == o.beat && status == o.status && note == o.note && velocity == o.velocity; }
};

std::ostream& operator<< (std::ostream& out, const Event& e)
{
    // The status byte prints in hex so gtest failure messages read like the expected table.
    return out << "{" << e.beat << ", " << std::hex << e.status << std::dec << ", " << e.note << ", " << e.velocity << "}";
}

std::vector<Event> eventsOf (const std::vector<PlaybackEngine::MelodyEvent>& events)
{
    std::vector<Event> out;
    for (const auto& e : events)
    {
        const auto* raw = e.message.getRawData();
        // Takes the first three raw bytes (status, note, velocity), which every note-on and
        // note-off carries.
        out.push_back ({ e.time, raw[0], raw[1], raw[2] });
    }
    return out;
}

juce::StringArray melodyNotesOf (const std::vector<Chord>& chords)
{
    juce::StringArray notes;
    for (const auto& c : chords)
        notes.add (c.melodyNote.isEmpty() ? "-" : c.melodyNote);
    return notes;
}

/** C (beat 0-1), D (1-2), E (2-4), rest, F (5-8); the file ends at beat 8. */
SmfFile tune()
{
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.tempoBpm (0, 84);
    track.note (0, 480, 60, 100).note (480, 960, 62, 64).note (960, 1920, 64, 127).note (2400, 3840, 65, 30);
    return smf;
}

// rhythm is the window length in beats, and offset is how many beats of the file to skip.
HarmonizeRunSettings harmonizeSettings (const juce::File& file, float rhythm = 2.0f, float offset = 0.0f)
{
    HarmonizeRunSettings settings;
    settings.file = file;
    settings.key = { "C", "major", 1.0 };
    settings.bpm = 84.0f;
    settings.harmonicRhythmBeats = rhythm;
    settings.offsetBeats = offset;
    return settings;
}

TEST_F (ImportRunsTest, HarmonizeMakesOnePlaceholderPerWindowNamedAfterTheNoteAtItsStart)
{
    someDocument();
    state.progression.clear();
    state.undoStack.clear();
    auto settings = harmonizeSettings (tune().write ("tune.mid"));
    settings.meter = { 3, 4 };
    // 2-beat windows over the 8 beats of tune give 4 windows, at 0, 2, 4 and 6.
    ASSERT_TRUE (runHarmonize (*processor, settings, false));

    ASSERT_EQ (state.progression.size(), 4u);
    for (const auto& chord : state.progression)
    {
        EXPECT_TRUE (chord.root.isEmpty());
        EXPECT_TRUE (chord.quality.isEmpty());
        EXPECT_TRUE (chord.display.isEmpty());
        EXPECT_EQ (chord.duration, 2.0f);
        EXPECT_FALSE (chord.tied);
    }
    // The window at beat 4 starts in the rest, so it takes F, which begins at beat 5. The window
    // at 6 has F still sounding.
    EXPECT_EQ (melodyNotesOf (state.progression).joinIntoString (" "), "C E F F");
    EXPECT_EQ (state.pendingToast, "Melody imported");
    EXPECT_EQ (state.keyOverride->displayName(), "C major");
    EXPECT_EQ (tempo(), 84.0f);
    EXPECT_EQ (state.meterNum, 3); // the dialog's: the file's meter, else the document's
    EXPECT_EQ (state.meterDen, 4);

    // Channel 2; at equal times the note-off goes first; the old melody is gone.
    const std::vector<Event> expected {
        { 0, 0x91, 60, 100 }, { 1, 0x81, 60, 0 }, { 1, 0x91, 62, 64 }, { 2, 0x81, 62, 0 }, { 2, 0x91, 64, 127 },
        { 4, 0x81, 64, 0 },   { 5, 0x91, 65, 30 }, { 8, 0x81, 65, 0 },
    };
    EXPECT_EQ (eventsOf (processor->engine.getMelodyEvents()), expected);
    // The notes are not kept as an import, so harmonizing leaves nothing for reanalysis.
    EXPECT_TRUE (processor->retainedImport.notes.empty()); // the import is Detect Chords' alone
}

TEST_F (ImportRunsTest, HarmonizeAppendsAfterTheExistingBeatsAndKeepsTheMelody)
{
    someDocument(); // two chords of 4 beats and a melody note at beat 1
    // The two existing 4-beat chords end at beat 8, so the tune is placed from beat 8. Two 4-beat
    // windows give "2 chords added".
    ASSERT_TRUE (runHarmonize (*processor, harmonizeSettings (tune().write ("tune.mid"), 4.0f), true));

    ASSERT_EQ (state.progression.size(), 4u);
    EXPECT_EQ (state.progression[0].root, "A");
    EXPECT_EQ (melodyNotesOf (state.progression).joinIntoString (" "), "- - C F");
    EXPECT_EQ (state.pendingToast, "2 chords added");
    EXPECT_EQ (state.keyChanges.size(), 1u);

    const auto events = eventsOf (processor->engine.getMelodyEvents());
    // The 2 old melody events plus 8 from the tune, shifted by 8 beats, so the last note-off falls
    // at 8 + 8 = 16.
    ASSERT_EQ (events.size(), 10u);
    EXPECT_EQ (events[0], (Event { 1, 0x91, 72, 90 }));
    EXPECT_EQ (events[1], (Event { 2, 0x81, 72, 0 }));
    EXPECT_EQ (events[2], (Event { 8, 0x91, 60, 100 }));
    EXPECT_EQ (events.back(), (Event { 16, 0x81, 65, 0 }));
}

TEST_F (ImportRunsTest, AFailedHarmonizeLeavesEverythingAsItWasAndSaysSo)
{
    SmfFile timeCode ((short) 0xe728);
    timeCode.track().note (0, 960, 60);
    SmfFile huge (1);
    huge.track().note (0, 0x0fffffff, 60);
    SmfFile noNotes;
    noNotes.track().tempoBpm (0, 90).event (3840, { 0xb0, 7, 100 });
    SmfFile longer = tune();
    // The file ends at 1500.5 quarters, and 1500.5 / 0.5 = 3001 windows.
    longer.tracks.front().endTick = (std::int64_t) (1500.5 * kTicks);

    struct Case
    {
        const char* label;
        juce::File file;
        float rhythm, offset;
    };
    const Case cases[] = {
        { "a missing file", juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("missing.mid"), 4.0f, 0 },
        { "a text file", SmfFile::writeBytes ("text.mid", juce::MemoryBlock ("not midi", 8)), 4.0f, 0 },
        { "a time-code file", timeCode.write ("smpte.mid"), 4.0f, 0 },
        { "3,001 windows", longer.write ("long-tune.mid"), 0.5f, 0 },
        { "a crafted huge-tick file", huge.write ("huge.mid"), 0.5f, 0 },
        { "an offset to the end", tune().write ("tune.mid"), 4.0f, 8 },
        { "no notes", noNotes.write ("nonotes.mid"), 4.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        someDocument();
        const auto before = document();
        auto settings = harmonizeSettings (c.file, c.rhythm, c.offset);
        // The tempo and key differ from the document, so a partial write would show in the
        // snapshot.
        settings.bpm = 200.0f;
        settings.key = { "Eb", "minor", 1.0 };
        for (bool append : { false, true })
        {
            EXPECT_FALSE (runHarmonize (*processor, settings, append));
            EXPECT_TRUE (document() == before);
            EXPECT_EQ (state.pendingToast, "No melody found");
        }
    }
}

//== Undo ========================================================================

TEST_F (ImportRunsTest, UndoingARunBringsBackTheChordsAndTheKeyOfBefore)
{
    const auto cadenceFile = cadence().write ("undo-cadence.mid");
    const auto tuneFile = tune().write ("undo-tune.mid");
    const KeyInfo newKey { "F#", "minor", 1.0 };
    auto detect = fixedSettings (cadenceFile);
    detect.key = newKey;
    auto harmonize = harmonizeSettings (tuneFile);
    harmonize.key = newKey;

    using Run = std::function<bool (SorvaneAudioProcessor&)>;
    struct Case
    {
        const char* label;
        Run prepare, run;
    };
    // Prepares nothing; only re-analysis needs a detection run first to give it an import.
    const Run nothing = [] (SorvaneAudioProcessor&) { return true; };
    const Case cases[] = {
        { "detection replacing", nothing, [&] (SorvaneAudioProcessor& p) { return runDetection (p, detect, false); } },
        { "detection appending", nothing, [&] (SorvaneAudioProcessor& p) { return runDetection (p, detect, true); } },
        { "harmonizing, replacing", nothing, [&] (SorvaneAudioProcessor& p) { return runHarmonize (p, harmonize, false); } },
        { "harmonizing, appending", nothing, [&] (SorvaneAudioProcessor& p) { return runHarmonize (p, harmonize, true); } },
        { "re-analysis", [&] (SorvaneAudioProcessor& p) { return runDetection (p, fixedSettings (cadenceFile), true); },
          [&] (SorvaneAudioProcessor& p) { return runReanalysis (p, detect); } },
    };
    // Each run is tried from both a detected key (no override) and a key set to A minor.
    const std::optional<KeyInfo> keysBefore[] = { std::nullopt, KeyInfo { "A", "minor", 1.0 } };
    const auto keyText = [this]
    {
        return state.keyOverride.has_value() ? state.keyOverride->displayName() : juce::String ("auto");
    };

    for (const auto& c : cases)
    {
        for (const auto& keyBefore : keysBefore)
        {
            SCOPED_TRACE (juce::String (c.label) + (keyBefore.has_value() ? ", key set" : ", key detected"));
            someDocument();
            ASSERT_TRUE (c.prepare (*processor));
            // Set after prepare, because the prepare step's detection writes its own key.
            state.keyOverride = keyBefore;
            const auto chordsBefore = idsOf (state.progression);
            const auto before = keyText();

            ASSERT_TRUE (c.run (*processor));
            ASSERT_EQ (keyText(), "F# minor");
            const auto chordsAfter = idsOf (state.progression);

            // Undo must restore the same chord ids and key as before the run. Redo must reapply
            // both.
            state.undo();
            EXPECT_EQ (idsOf (state.progression), chordsBefore);
            EXPECT_EQ (keyText(), before);

            state.redo();
            EXPECT_EQ (idsOf (state.progression), chordsAfter);
            EXPECT_EQ (keyText(), "F# minor");
        }
    }
}

} // namespace
} // namespace sorvane
