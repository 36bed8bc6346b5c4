/*
 * Tests for editor callbacks: MIDI export through exportProgressionTo, playing a suggestion with
 * or without voice leading, and the folder the file choosers open on. The export tests compare the
 * editor's file byte for byte with one that MidiExport::writeProgressionToFile writes from the
 * settings each case expects. That shows which document settings reach the writer and how: a free
 * meter is written as 4/4, doubled-bass octaves count only when doubling is on, and the melody is
 * included only when it is both wanted and present.
 */
#include "ui/PluginEditor.h"

#include "engine/MidiExport.h"
#include "ui/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::EditorTest;

class EditorExportTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Deleting before creating gives each test an empty folder, with nothing left from an
        // earlier run.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("export-test");
        folder.deleteRecursively();
        folder.createDirectory();
        openEditor();
        // The progression is set after the editor opens, giving every export test four chords to
        // write.
        processor->state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("A", qual::min7, {}, {}),
                                         Chord ("F", qual::maj7, {}, {}), Chord ("G", qual::dom7, {}, {}) };
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        EditorTest::TearDown();
    }

    /** The toast the export left, taken as the overlay takes it. */
    juce::String toast() { return processor->state.pendingToast; }

    juce::File folder;
};

TEST_F (EditorExportTest, theFileGetsTheMidExtensionAndTheToastNamesIt)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // The written name keeps a .mid extension in either case and swaps any other extension, or
    // none, for .mid. The toast names the written file, not the chosen one.
    for (const auto c : { Case { "chords", "chords.mid" }, Case { "chords.txt", "chords.mid" }, Case { "take.mid", "take.mid" },
                          Case { "TAKE.MID", "TAKE.MID" } })
    {
        SCOPED_TRACE (c.chosen);
        editor->exportProgressionTo (folder.getChildFile (c.chosen));
        EXPECT_TRUE (folder.getChildFile (c.written).existsAsFile());
        EXPECT_EQ (toast(), "Saved " + juce::String (c.written));
    }
}

TEST_F (EditorExportTest, anEmptyProgressionWritesNothingAndSaysSo)
{
    // With no chords the export writes no file at all and reports an error instead.
    processor->state.progression.clear();
    const auto file = folder.getChildFile ("empty.mid");
    editor->exportProgressionTo (file);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (toast(), "Couldn't save MIDI");
}

TEST_F (EditorExportTest, aFileThatCannotBeWrittenSaysSo)
{
    // The parent folder does not exist, so the write fails and gives the same error toast as an
    // empty progression.
    editor->exportProgressionTo (folder.getChildFile ("missing-folder").getChildFile ("x.mid"));
    EXPECT_EQ (toast(), "Couldn't save MIDI");
}

TEST_F (EditorExportTest, theExportTakesItsSettingsFromTheDocument)
{
    auto& s = processor->state;
    CapturedPattern pattern;
    pattern.notes.push_back ({ 0.0, 0.5, 60, 90, 0, 0 });
    pattern.totalBeats = 1.0;
    const std::vector<SavedMelodyEvent> melody { { 0.0, true, 72, 80 }, { 1.0, false, 72, 0 } };

    struct Expected
    {
        int tsNum, tsDen;
        bool withPattern, withMelody;
        int bassOctaves;
    };
    struct Case
    {
        const char* label;
        std::function<void()> set;
        Expected expected;
    };
    const Case cases[] = {
        { "a free meter is written as 4/4", [&] { s.meterNum = 0; s.meterDen = 0; }, { 4, 4, false, false, 0 } },
        { "6/8", [&] { s.meterNum = 6; s.meterDen = 8; }, { 6, 8, false, false, 0 } },
        { "no doubled bass: no octaves, whatever is stored", [&] { s.dupBass = false; s.dupBassOct = 2; }, { 4, 4, false, false, 0 } },
        { "doubled bass two octaves down", [&] { s.dupBass = true; s.dupBassOct = 2; }, { 4, 4, false, false, 2 } },
        { "the held pattern", [&] { editor->patternWorkflow.keeper().adopt (pattern); }, { 4, 4, true, false, 0 } },
        { "melody wanted but none there", [&] { s.includeMelodyOnExport = true; }, { 4, 4, false, false, 0 } },
        { "melody wanted and there", [&] { s.includeMelodyOnExport = true; s.setMelodyHook (melody); }, { 4, 4, false, true, 0 } },
        { "melody there but not wanted", [&] { s.setMelodyHook (melody); }, { 4, 4, false, false, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Every case first restores one baseline (free meter, no doubled bass, no melody, no held
        // pattern, plain voicing, velocity 90), so only its own set() differs and nothing carries
        // over from the case before.
        s.meterNum = s.meterDen = 0;
        s.dupBass = false;
        s.dupBassOct = 1;
        s.includeMelodyOnExport = false;
        s.setMelodyHook ({});
        editor->patternWorkflow.keeper().adopt ({});
        s.splitVoiceTracksOnExport = false;
        s.equalVoices = false;
        s.openVoicingEnabled = false;
        s.chordVelocity = 90;
        c.set();

        const auto made = folder.getChildFile ("editor.mid");
        const auto reference = folder.getChildFile ("reference.mid");
        editor->exportProgressionTo (made);
        // The reference gets the expected meter, pattern, melody and bass octaves directly. If the
        // editor passed any other value, the bytes of the two files would differ.
        ASSERT_TRUE (MidiExport::writeProgressionToFile (reference, s.progression, 96.0f, false, 90,
                                                         c.expected.withPattern ? &pattern : nullptr,
                                                         c.expected.withMelody ? &melody : nullptr,
                                                         c.expected.tsNum, c.expected.tsDen, false, false,
                                                         c.expected.bassOctaves));
        juce::MemoryBlock a, b;
        ASSERT_TRUE (made.loadFileAsData (a));
        ASSERT_TRUE (reference.loadFileAsData (b));
        // A byte-for-byte match also covers the parts of the file no case changes.
        EXPECT_TRUE (a == b);
    }
}

//==============================================================================
TEST_F (EditorTest, aSuggestionIsHeardAsItWouldFollowTheLastChordWhileVoiceLeadingIsOn)
{
    makeProcessor();
    auto& s = processor->state;
    s.progression = { Chord ("C", qual::maj, {}, {}) };
    auto& e = openEditor();
    const Chord suggestion ("F", qual::maj, {}, {});
    const auto defaultNotes = PlaybackEngine::chordToMidiNotes (suggestion, false);
    // The voice-led form of the suggestion is worked out the way it would sound after the last
    // chord, in the key detected from the progression.
    const auto led = PlaybackEngine::computeVoiceLeading ({ s.progression.back(), suggestion }, MusicTheory::detectKey (s.progression), false, 0);
    ASSERT_EQ (led.size(), 2u);
    ASSERT_FALSE (led[1].empty());
    // If the voice-led notes equalled the default voicing, the first two cases could not be told
    // apart.
    ASSERT_NE (led[1], defaultNotes); // the case shows the difference

    struct Case
    {
        const char* label;
        bool voiceLeading;
        bool empty;
        std::vector<int> heard;
    };
    const Case cases[] = {
        { "voice leading on", true, false, led[1] },
        { "voice leading off: the default voicing", false, false, defaultNotes },
        { "voice leading on, nothing to follow", true, true, defaultNotes },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        s.voiceLeading = c.voiceLeading;
        // The empty case leaves nothing to follow, so even with voice leading on the default
        // voicing is expected.
        s.progression = c.empty ? std::vector<Chord> {} : std::vector<Chord> { Chord ("C", qual::maj, {}, {}) };
        e.auditionSuggestion (suggestion);
        EXPECT_EQ (processor->engine.preview.latest().notes, c.heard);
        // Auditioning only previews the chord: the progression keeps its size.
        EXPECT_EQ (s.progression.size(), c.empty ? 0u : 1u);
    }
}

TEST (EditorFolders, theChoosersStartOnTheDesktopOrElseTheHomeFolder)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // If desktop and home were the same folder, the two results below could not be told apart.
    ASSERT_NE (desktop, home);

    desktop.deleteRecursively();
    // With no desktop folder present, the chooser falls back to the home folder.
    EXPECT_EQ (SorvaneAudioProcessorEditor::desktopOrHome(), home);

    ASSERT_TRUE (desktop.createDirectory());
    EXPECT_EQ (SorvaneAudioProcessorEditor::desktopOrHome(), desktop);
    desktop.deleteRecursively();
}

} // namespace
} // namespace sorvane
