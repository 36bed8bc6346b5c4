/*
 * Tests the editor's callbacks end to end on a real processor: MIDI export, the question before
 * overwriting, the save and import choosers, the edited mark of a loaded library entry, melody
 * hooks and suggestion playback. Export results are read from the AppState's pendingToast and its
 * error flag. Written files are compared byte for byte with MidiExport's own output, or dumped
 * through mido. Questions appear as overlays listed by liveOverlays; the tests answer them through
 * dismiss and expect them to close with the editor. Each EditorExportTest starts from a fresh
 * temporary folder, an open editor and the progression C, Am, Fmaj7, G7.
 */
#include "ui/editor/PluginEditor.h"

#include "ui/controls/ChooserFieldFocus.h"

#include "engine/midifile/MidiExport.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/support/FileDialogs.h"
#include "ui/support/MelodyEvents.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/Toasts.h"
#include "support/ReadWithMido.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("export-test");
        // Cleared and made again, so files left by an earlier run cannot trigger the overwrite
        // question.
        folder.deleteRecursively();
        folder.createDirectory();
        openEditor();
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
    // A name without .mid gains it, another extension is replaced by it, and .MID in capitals is
    // kept as it is: the extension check ignores case.
    for (const auto c : { Case { "chords", "chords.mid" }, Case { "chords.txt", "chords.mid" }, Case { "take.mid", "take.mid" },
                          Case { "TAKE.MID", "TAKE.MID" } })
    {
        SCOPED_TRACE (c.chosen);
        // Deleted first, so the file existing afterwards proves this export wrote it.
        folder.getChildFile (c.written).deleteFile();
        editor->exportProgressionTo (folder.getChildFile (c.chosen));
        EXPECT_TRUE (folder.getChildFile (c.written).existsAsFile());
        EXPECT_EQ (toast(), "Saved " + juce::String (c.written));
    }
}

TEST_F (EditorExportTest, anEmptyProgressionWritesNothingAndSaysSo)
{
    processor->state.progression.clear();
    const auto file = folder.getChildFile ("empty.mid");
    editor->exportProgressionTo (file);
    EXPECT_FALSE (file.exists());
    // Nothing is written for an empty progression; the toast says why instead.
    EXPECT_EQ (toast(), "Couldn't save MIDI: the progression is empty");
}

TEST_F (EditorExportTest, aFileThatCannotBeWrittenSaysWhyAndWhere)
{
    const auto missing = folder.getChildFile ("missing-folder");
    const auto locked = folder.getChildFile ("locked");
    struct Case
    {
        const char* label;
        juce::File chosen;
        juce::String toast;
        bool needsUnprivileged;
    };
    const Case cases[] = {
        { "a folder that is not there", missing.getChildFile ("x.mid"),
          "Couldn't save MIDI: the folder " + missing.getFullPathName() + " doesn't exist", false },
        { "a folder of the file's name", folder.getChildFile ("taken.mid"),
          "Couldn't save MIDI: taken.mid in " + folder.getFullPathName() + " is a folder", false },
        { "a folder the user may not write in", locked.getChildFile ("x.mid"),
          "Couldn't save MIDI: no permission to write x.mid in " + locked.getFullPathName(), true },
    };
    // Sets up the failures the cases expect: a folder named taken.mid, and a folder made
    // read-only.
    folder.getChildFile ("taken.mid").createDirectory();
    locked.createDirectory();
    locked.setReadOnly (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        if (c.needsUnprivileged && geteuid() == 0)
            continue; // file permissions do not bind the superuser; CTest runs this as an unprivileged user too
        // Cleared before each case, so each one shows that it sets the error flag itself.
        processor->state.pendingToastIsError = false;
        editor->exportProgressionTo (c.chosen);
        EXPECT_EQ (toast(), c.toast);
        EXPECT_TRUE (processor->state.pendingToastIsError) << "it stays until dismissed";
    }
    // Made writable again so TearDown can remove it.
    locked.setReadOnly (false);
}

TEST_F (EditorExportTest, aFailedWriteLeavesTheOldFileAsItWas)
{
    const auto file = folder.getChildFile ("take.mid");
    ASSERT_TRUE (file.replaceWithText ("the take before"));

    // A progression too long for a MIDI file's delta times cannot be written.
    processor->state.progression.back().duration = 1.0e9f;
    editor->exportProgressionTo (file);

    EXPECT_EQ (toast(), "Couldn't save MIDI: the progression is too long for a MIDI file");
    // The old file still holds its text after the failed write.
    EXPECT_EQ (file.loadFileAsString(), "the take before");
}

TEST_F (EditorExportTest, aFileThatTheExtensionNamesIsOverwrittenOnlyWhenTheUserAgrees)
{
    const auto existing = folder.getChildFile ("chords.mid");
    struct Case
    {
        const char* label;
        const char* chosen;
        bool exists, emptyProgression;
        bool asks;
        int answer; // the button pressed, -1 for a dismissal
        bool written;
        const char* toast;
    };
    // The question comes only when adding .mid lands on an existing file. A name already ending in
    // .mid is written at once, and an empty progression fails before anything is asked.
    const Case cases[] = {
        { "the extension names an existing file: Overwrite", "chords", true, false, true, 1, true, "Saved chords.mid" },
        { "the extension names an existing file: Cancel", "chords", true, false, true, 0, false, "" },
        { "the extension names an existing file: dismissed", "chords", true, false, true, -1, false, "" },
        { "a replaced extension names an existing file", "chords.txt", true, false, true, 1, true, "Saved chords.mid" },
        { "no file there: written at once", "chords", false, false, false, 0, true, "Saved chords.mid" },
        { "the chosen name itself: the save dialog has asked", "chords.mid", true, false, false, 0, true, "Saved chords.mid" },
        { "nothing to write: nothing to ask", "chords", true, true, false, 0, false,
          "Couldn't save MIDI: the progression is empty" },
    };

    // The four chords are kept, so each case can put them back after one that empties the
    // progression.
    const auto progression = processor->state.progression;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        existing.deleteFile();
        if (c.exists)
        {
            ASSERT_TRUE (existing.replaceWithText ("old"));
        }
        processor->state.progression = c.emptyProgression ? std::vector<Chord> {} : progression;
        processor->state.pendingToast.clear();

        editor->exportProgressionTo (folder.getChildFile (c.chosen));
        // The question is the only live overlay, or there is none when nothing is asked.
        ASSERT_EQ (liveOverlays().size(), c.asks ? 1 : 0);
        if (c.asks)
        {
            EXPECT_EQ (toast(), ""); // nothing written before the answer
            EXPECT_EQ (existing.loadFileAsString(), "old");
            liveOverlays().getFirst()->dismiss (c.answer); // answers at once, closes later
        }

        // The toast is checked after the answer. Cancel and a dismissal (-1) both leave it empty
        // and write nothing.
        EXPECT_EQ (toast(), juce::String (c.toast));
        // Waits for the overlay to close, so the next case starts with none.
        test::runMessageLoopUntil ([] { return liveOverlays().isEmpty(); });
        if (c.written)
        {
            EXPECT_GT (existing.getSize(), 14); // a MIDI file's header alone is 14 bytes
        }
        else if (c.exists)
        {
            EXPECT_EQ (existing.loadFileAsString(), "old");
        }
    }
}

TEST_F (EditorExportTest, anEditorClosedWhileItAsksOverwritesNothing)
{
    const auto existing = folder.getChildFile ("chords.mid");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    editor->exportProgressionTo (folder.getChildFile ("chords"));
    ASSERT_EQ (liveOverlays().size(), 1);

    closeEditor();
    // Closing the editor takes its question with it.
    EXPECT_TRUE (liveOverlays().isEmpty());
    // Runs the loop so anything still posted gets its chance; the old file must stay as it was.
    test::runMessageLoopFor (20);
    EXPECT_EQ (existing.loadFileAsString(), "old");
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
        // Every setting is put back before each case, so only what the case sets differs from the
        // reference.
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
        // The reference is written straight through MidiExport with the expected meter, pattern,
        // melody and bass octaves, so byte equality shows the editor passed exactly these.
        ASSERT_TRUE (MidiExport::writeProgressionToFile (reference, s.progression, 96.0f, false, 90,
                                                         c.expected.withPattern ? &pattern : nullptr,
                                                         c.expected.withMelody ? &melody : nullptr,
                                                         c.expected.tsNum, c.expected.tsDen, false, false,
                                                         c.expected.bassOctaves, s.keysInForce()));
        juce::MemoryBlock a, b;
        ASSERT_TRUE (made.loadFileAsData (a));
        ASSERT_TRUE (reference.loadFileAsData (b));
        EXPECT_TRUE (a == b);
    }
}

TEST_F (EditorExportTest, theFileCarriesTheKeysAndNamesItsTracksAsAnotherReaderSeesThem)
{
    // C Am Fmaj7 G7, in D minor by the user's choice, then F major from the third chord.
    auto& s = processor->state;
    s.keyOverride = KeyInfo { "D", "minor", 1.0 };
    // The key change is attached to a chord by the text of its id.
    s.keyChanges.push_back ({ s.progression[1].id.toString(), KeyInfo { "F", "major", 1.0 } });

    struct Case
    {
        const char* label;
        bool split, melody;
        std::vector<std::string> named; // the lines of mido's dump that begin a track, name it or a key
    };
    const Case cases[] = {
        { "one track", false, false, { "track 0", "0 track_name Chords", "0 key_signature Dm", "7680 key_signature F" } },
        { "the melody in a track of its own", false, true,
          { "track 0", "0 track_name Chords", "0 key_signature Dm", "7680 key_signature F", "track 1",
            "0 track_name Melody" } },
        { "a track for each voice", true, false,
          { "track 0", "0 key_signature Dm", "7680 key_signature F", "track 1", "0 track_name Voice 4", "track 2",
            "0 track_name Voice 3", "track 3", "0 track_name Voice 2", "track 4", "0 track_name Voice 1" } },
        { "a track for each voice and the melody's", true, true,
          { "track 0", "0 key_signature Dm", "7680 key_signature F", "track 1", "0 track_name Melody", "track 2",
            "0 track_name Voice 4", "track 3", "0 track_name Voice 3", "track 4", "0 track_name Voice 2", "track 5",
            "0 track_name Voice 1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        s.splitVoiceTracksOnExport = c.split;
        s.includeMelodyOnExport = c.melody;
        s.setMelodyHook ({ { 0.0, true, 74, 90 }, { 2.0, false, 74, 0 } });
        const auto file = folder.getChildFile ("keys.mid");
        editor->exportProgressionTo (file);
        ASSERT_EQ (toast(), "Saved keys.mid");

        std::vector<std::string> named;
        // Keeps only the dump lines that start a track, name one, or give a key.
        for (const auto& line : test::readWithMido (file))
            if (line.rfind ("track ", 0) == 0 || line.find ("track_name") != std::string::npos
                || line.find ("key_signature") != std::string::npos)
                named.push_back (line);
        // With voices split, track 0 holds the keys but no name. A melody track comes before the
        // voices, which are named from Voice 4 down to Voice 1.
        EXPECT_EQ (named, c.named);
    }
}

//== The saved entry ============================================================

TEST_F (EditorExportTest, aLoadedEntryIsEditedOnlyWhenTheMusicianChangesItAndSavingClearsThat)
{
    // Tempo, pattern and melody go through the editor and the player and come back.
    auto& s = processor->state;
    CapturedPattern pattern;
    pattern.notes.push_back ({ 0.0, 0.5, 60, 90, 0, 0 });
    pattern.totalBeats = 1.0;
    editor->patternWorkflow.keeper().adopt (pattern);
    s.setMelodyHook ({ { 0.0, true, 72, 80 }, { 1.0, false, 72, 0 }, { 1.0, true, 74, 70 }, { 2.0, false, 74, 0 } });
    editor->setTempo (101.0f);
    s.voiceLeading = true;
    // Saved with tempo, pattern, melody and voice leading set. finishLibraryWork waits for the
    // write, so every case starts from an entry on disk.
    s.saveCurrentAs ("Take", "");
    const auto take = s.activeId;
    s.finishLibraryWork();

    struct Case
    {
        const char* label;
        std::function<void()> edit;
        bool edited;
    };
    const Case cases[] = {
        { "loaded as it is", [] {}, false },
        { "another tempo", [&] { editor->setTempo (120.0f); }, true },
        { "another pattern", [&] { editor->patternWorkflow.keeper().adopt ({}); }, true },
        { "another melody", [&] { s.setMelodyHook ({ { 0.0, true, 60, 80 }, { 1.0, false, 60, 0 } }); }, true },
        { "a chord changed", [&] { s.setChordInversion (2, 1); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Another entry is loaded first, so loading the take is a real switch each time.
        s.loadSaved (s.savedProgressions.front()->id); // another entry first
        s.loadSaved (take);
        deliver();
        // Freshly loaded, the entry is unedited before the case changes anything.
        ASSERT_FALSE (s.isActiveEntryEdited());
        c.edit();
        deliver();
        EXPECT_EQ (s.isActiveEntryEdited(), c.edited);

        // Updating the entry stores the change, so it counts as unedited again; the write is then
        // finished before the next case.
        s.updateSaved ("Take");
        deliver();
        EXPECT_FALSE (s.isActiveEntryEdited()) << "updated";
        s.finishLibraryWork();
    }

    // Every example the program starts with loads unedited, tempo and key included.
    for (const auto& entry : std::vector<LibraryEntry> (s.savedProgressions))
    {
        SCOPED_TRACE (entry->name);
        s.loadSaved (entry->id);
        deliver();
        EXPECT_FALSE (s.isActiveEntryEdited());
    }
}

//== The choosers ===============================================================

using test::browserIn;
using test::openFileDialog;

TEST_F (EditorExportTest, theSaveDialogProposesTheProgressionFileAndItsChoiceIsExported)
{
    test::OnDesktop::ignoreXErrors();
    // Opens the save chooser the way the toolbar's export choice does.
    editor->toolbar.onExport ("MIDI file");
    auto* dialog = openFileDialog ("Save MIDI File");
    ASSERT_NE (dialog, nullptr);
    auto* browser = browserIn (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isSaveMode());
    // The name proposed is Sorvane-progression.mid in the desktop or, failing that, the home
    // folder.
    EXPECT_EQ (browser->getSelectedFile (0),
               SorvaneAudioProcessorEditor::desktopOrHome().getChildFile ("Sorvane-progression.mid"));

    browser->setRoot (folder);
    browser->setFileName ("chords");
    dialog->exitModalState (1); // as its save button does
    // The chosen "chords" is exported as chords.mid, and the dialog closes.
    EXPECT_TRUE (test::runMessageLoopUntil ([this] { return test::hasShown (editor->toastOverlay, "Saved chords.mid"); }));
    EXPECT_TRUE (folder.getChildFile ("chords.mid").existsAsFile());
    EXPECT_EQ (openFileDialog ("Save MIDI File"), nullptr);
}

TEST_F (EditorExportTest, theImportDialogOffersMidiFilesAndItsChoiceGoesToTheImport)
{
    test::OnDesktop::ignoreXErrors();
    const auto file = folder.getChildFile ("take.mid");
    // A real MIDI file, so the import has something valid to open.
    ASSERT_TRUE (MidiExport::writeProgressionToFile (file, processor->state.progression, 96.0f, false, 100, nullptr, nullptr,
                                                     4, 4, false, false, 0));

    editor->toolbar.onImportMidi();
    auto* dialog = openFileDialog ("Import MIDI file");
    ASSERT_NE (dialog, nullptr);
    auto* browser = browserIn (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_FALSE (browser->isSaveMode());
    EXPECT_EQ (browser->getRoot(), SorvaneAudioProcessorEditor::desktopOrHome());

    browser->setRoot (folder);
    browser->setFileName ("take.mid");
    dialog->exitModalState (1);
    // Choosing the file leads to the import's question overlay.
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return liveOverlays().size() == 1; })); // the import choice
    closeEditor();
    EXPECT_TRUE (liveOverlays().isEmpty());
}

TEST_F (EditorExportTest, cancelledDialogsDoNothingAndOpenDialogsCloseWithTheEditor)
{
    test::OnDesktop::ignoreXErrors();
    editor->toolbar.onExport ("MIDI file");
    auto* save = openFileDialog ("Save MIDI File");
    ASSERT_NE (save, nullptr);
    // Result 0, as the cancel button gives: nothing is written and no toast is left.
    save->exitModalState (0);
    test::runMessageLoopFor (30);
    EXPECT_TRUE (toast().isEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    editor->toolbar.onExport ("MIDI file");
    editor->toolbar.onImportMidi();
    ASSERT_NE (openFileDialog ("Save MIDI File"), nullptr);
    ASSERT_NE (openFileDialog ("Import MIDI file"), nullptr);
    closeEditor();
    test::runMessageLoopFor (30);
    // Both choosers were open together, and both closed with the editor.
    EXPECT_EQ (openFileDialog ("Save MIDI File"), nullptr);
    EXPECT_EQ (openFileDialog ("Import MIDI file"), nullptr);
}

//== Melody hooks ================================================================

TEST_F (EditorTest, melodyEventsAtOneTimeReleaseBeforeTheyStrikeAndOtherwiseKeepTheirOrder)
{
    openEditor();
    auto& s = processor->state;

    // A repeated note: its release and its next strike share a beat.
    s.setMelodyHook ({ { 1.0, true, 60, 90 }, { 1.0, true, 67, 80 }, { 1.0, false, 60, 0 }, { 0.0, true, 60, 100 },
                       { 1.0, false, 64, 0 }, { 2.0, false, 60, 0 }, { 2.0, false, 67, 0 } });

    // Events are sorted by time, and at a shared time releases come before strikes; otherwise they
    // keep the order given. At beat 1, on 60, on 67, off 60, off 64 become off 60, off 64, on 60,
    // on 67.
    const std::vector<SavedMelodyEvent> expected { { 0.0, true, 60, 100 }, { 1.0, false, 60, 0 }, { 1.0, false, 64, 0 },
                                                   { 1.0, true, 60, 90 },  { 1.0, true, 67, 80 }, { 2.0, false, 60, 0 },
                                                   { 2.0, false, 67, 0 } };
    test::expectMelodyEvents (s.getMelodyHook(), expected);
}

TEST_F (EditorTest, aNoteOnOfVelocityZeroInTheEngineIsSavedAsARelease)
{
    openEditor();
    processor->engine.setMelody ({ { 0.0, juce::MidiMessage::noteOn (2, 62, (juce::uint8) 90) },
                                   { 1.0, juce::MidiMessage::noteOn (2, 62, (juce::uint8) 0) } });
    // The engine's note-on at velocity 0 comes back as a release of note 62 with velocity 0.
    const auto saved = processor->state.getMelodyHook();
    ASSERT_EQ (saved.size(), 2u);
    EXPECT_TRUE (saved[0].on);
    EXPECT_EQ (saved[0].velocity, 90);
    EXPECT_FALSE (saved[1].on);
    EXPECT_EQ (saved[1].note, 62);
    EXPECT_EQ (saved[1].velocity, 0);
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
    // The suggestion voiced as the chord after the last one, in the key detected from the
    // progression.
    const auto led = PlaybackEngine::computeVoiceLeading ({ s.progression.back(), suggestion }, MusicTheory::detectKey (s.progression), false, 0);
    ASSERT_EQ (led.size(), 2u);
    ASSERT_FALSE (led[1].empty());
    // Voice leading must change the voicing, or the first two cases could not be told apart.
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
        s.progression = c.empty ? std::vector<Chord> {} : std::vector<Chord> { Chord ("C", qual::maj, {}, {}) };
        e.auditionSuggestion (suggestion);
        EXPECT_EQ (processor->engine.preview.latest().notes, c.heard);
        // Hearing a suggestion leaves the progression as it was.
        EXPECT_EQ (s.progression.size(), c.empty ? 0u : 1u);
    }
}

TEST (EditorFolders, theChoosersStartOnTheDesktopOrElseTheHomeFolder)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The two folders must differ, or the fallback could not be seen.
    ASSERT_NE (desktop, home);

    desktop.deleteRecursively();
    EXPECT_EQ (SorvaneAudioProcessorEditor::desktopOrHome(), home);

    ASSERT_TRUE (desktop.createDirectory());
    EXPECT_EQ (SorvaneAudioProcessorEditor::desktopOrHome(), desktop);
    desktop.deleteRecursively();
}

TEST_F (EditorExportTest, aNameTypedInTheSaveDialogAndReturnExport)
{
    test::OnDesktop::ignoreXErrors();
    editor->toolbar.onExport ("MIDI file");
    auto* dialog = openFileDialog ("Save MIDI File");
    ASSERT_NE (dialog, nullptr);
    auto* browser = browserIn (*dialog);
    ASSERT_NE (browser, nullptr);
    browser->setRoot (folder);
    auto* field = ChooserFieldFocus::fileFieldIn (*dialog);
    ASSERT_NE (field, nullptr);
    field->setText ("typed", false);
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Typing a name and pressing Return in the chooser's field exports the file as typed.mid; on
    // failure the last toast is printed.
    EXPECT_TRUE (test::runMessageLoopUntil ([this] { return folder.getChildFile ("typed.mid").existsAsFile(); }))
        << test::lastToast (editor->toastOverlay);
}

} // namespace
} // namespace sorvane
