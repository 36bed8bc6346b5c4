// The MIDI drag-out: the file the "MIDI" pill writes into the temporary
// folder and hands to the platform's file drag (recorded here instead of
// starting a desktop drag).

#include "ui/progression/ProgressionDragOut.h"
#include "ui/progression/ProgressionComponent.h"
#include "ui/progression/ProgressionHeaderButtons.h"

#include "ui/progression/ProgressionTestSupport.h"
#include "engine/playback/PlaybackEngine.h"
#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sorvane
{
namespace
{

using test::chordOf;

// Fixture for the MIDI drag-out: a four-chord progression in a sized panel whose external drag is
// replaced by a recorder, so each started drag adds one entry to dragged and one to sources, and
// an empty dragged means no drag began.
class DragOutTest : public test::ProgressionStripFixture
{
protected:
    void SetUp() override
    {
        test::ProgressionStripFixture::SetUp();
        // Leftover drag files from earlier runs are deleted first, because a new drag picks a
        // numbered name while earlier files still exist, and the first test expects the plain
        // name; the search does not go into subfolders.
        for (const auto& f : tempFolder().findChildFiles (juce::File::findFiles, false, "Sorvane_drag*.mid"))
            f.deleteFile();

        // Four chords give every drag something to write; tests that need other chords overwrite
        // the progression before dragging.
        state.progression = { chordOf ("C"), chordOf ("A", "min"), chordOf ("F"), chordOf ("G") };
        // A real size gives the panel, and the pill inside it, bounds that the fake mouse can hit.
        panel.setSize (1000, 180);
        // The recorder keeps dragged and sources in step: entry i of each belongs to the same
        // drag.
        panel.startExternalDrag = [this] (const juce::File& file, juce::Component& source)
        {
            dragged.push_back (file);
            sources.push_back (&source);
        };
    }

    static juce::File tempFolder() { return juce::File::getSpecialLocation (juce::File::tempDirectory); }

    /** Drags the pill as the user does: press, move past the threshold, release. */
    void dragPill()
    {
        // From (20, 10) to (60, 14) is a 40-pixel move, well past the drag threshold, so each call
        // starts one drag-out whenever the panel has something to write.
        test::FakeMouse().drag (panel.getMidiDragHandle(), { 20.0f, 10.0f }, { 60.0f, 14.0f });
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
    // returning void; after a failure the test goes on with an empty MidiFile, and the checks that
    // follow fail too.
    static juce::MidiFile read (const juce::File& file)
    {
        juce::MidiFile midi;
        juce::FileInputStream in (file);
        EXPECT_TRUE (in.openedOk());
        EXPECT_TRUE (midi.readFrom (in));
        return midi;
    }

    struct Meta
    {
        int numerator = 0, denominator = 0;
        double secondsPerQuarter = 0.0;
        juce::StringArray trackNames;
        int melodyNotes = 0; // note-ons on channel 2
    };

    // Scans every event of every track: a later time signature or tempo overwrites an earlier one,
    // track names are gathered in track order, and channel 2 note-ons are counted whichever track
    // holds them.
    static Meta metaOf (const juce::MidiFile& midi)
    {
        Meta meta;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* holder : *midi.getTrack (t))
            {
                const auto& m = holder->message;
                if (m.isTimeSignatureMetaEvent())
                    m.getTimeSignatureInfo (meta.numerator, meta.denominator);
                else if (m.isTempoMetaEvent())
                    meta.secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
                else if (m.isTrackNameEvent())
                    meta.trackNames.add (m.getTextFromTextMetaEvent());
                else if (m.isNoteOn() && m.getChannel() == 2)
                    ++meta.melodyNotes;
            }
        return meta;
    }

    // state is declared before the panel, so it is constructed before the panel that is given it.
    AppState state;
    ProgressionComponent panel { state, nullptr, nullptr };
    std::vector<juce::File> dragged;
    std::vector<juce::Component*> sources;
};

TEST_F (DragOutTest, FilesAreNamedSorvaneDragThenNumberedAndKept)
{
    dragPill();
    dragPill();
    dragPill();

    // ASSERT stops the test before the indexing below could read past the end when fewer drags
    // started.
    ASSERT_EQ (dragged.size(), 3u);
    EXPECT_EQ (dragged[0], tempFolder().getChildFile ("Sorvane_drag.mid"));
    EXPECT_EQ (dragged[1], tempFolder().getChildFile ("Sorvane_drag2.mid"));
    EXPECT_EQ (dragged[2], tempFolder().getChildFile ("Sorvane_drag3.mid"));
    for (const auto& file : dragged)
        EXPECT_TRUE (file.existsAsFile()) << "earlier files are left alone";
    // Only the first drag's source is checked.
    EXPECT_EQ (sources[0], &panel.getMidiDragHandle()) << "the pill is the drag's source";
}

TEST_F (DragOutTest, MeterFallsBackTo44AndTempoTo96)
{
    struct Case
    {
        const char* label;
        int meterNum, meterDen;
        std::function<float()> tempo;
        int expectedNum, expectedDen;
        double expectedSecondsPerQuarter;
    };
    // Worked numbers: with no tempo callback the file uses 96 beats a minute, 60 / 96 = 0.625
    // seconds per quarter; 120 gives 0.5 and 150 gives 0.4. A meter with only one part set, such
    // as 3/0, falls back to the whole of 4/4 rather than keeping the 3.
    const Case cases[] = {
        { "free meter, no tempo callback", 0, 0, nullptr, 4, 4, 60.0 / 96.0 },
        { "6/8 at 120", 6, 8, [] { return 120.0f; }, 6, 8, 0.5 },
        { "half a meter set", 3, 0, [] { return 150.0f; }, 4, 4, 0.4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.meterNum = c.meterNum;
        state.meterDen = c.meterDen;
        // A null getTempo is the "no tempo callback" case.
        panel.getTempo = c.tempo;
        dragPill();

        // dragged.back() is the file from this case's drag, since every case drags again.
        const auto meta = metaOf (read (dragged.back()));
        EXPECT_EQ (meta.numerator, c.expectedNum);
        EXPECT_EQ (meta.denominator, c.expectedDen);
        EXPECT_NEAR (meta.secondsPerQuarter, c.expectedSecondsPerQuarter, 1.0e-6);
    }
}

TEST_F (DragOutTest, MelodyGoesWithTheExportOptionOnlyWhenThereIsOne)
{
    // Two notes, each a start and an end event, so a written melody track must hold exactly two
    // note-ons.
    const std::vector<SavedMelodyEvent> tune { { 0.0, true, 72, 100 }, { 1.0, false, 72, 0 }, { 1.0, true, 74, 90 },
                                               { 2.0, false, 74, 0 } };
    struct Case
    {
        const char* label;
        bool option;
        std::vector<SavedMelodyEvent> melody;
        bool melodyTrack;
    };
    const Case cases[] = {
        { "option off", false, tune, false },
        { "option on, no melody recorded", true, {}, false },
        { "option on, a melody", true, tune, true },
    };
    // Each case runs both with the voices split and as one chord track, six drags in all; the
    // chords' track is named "Chords" only when the voices are not split.
    for (const bool split : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.label) + (split ? ", voices split" : ", one chord track"));
            state.splitVoiceTracksOnExport = split;
            state.includeMelodyOnExport = c.option;
            // The hook returns a copy captured from the case, so it stays valid after the loop
            // moves on.
            state.getMelodyHook = [melody = c.melody] { return melody; };
            dragPill();

            // The melody never shares the chords' track: it has its own, second.
            const auto midi = read (dragged.back());
            const auto meta = metaOf (midi);
            EXPECT_EQ (meta.trackNames.contains ("Melody"), c.melodyTrack);
            EXPECT_EQ (meta.melodyNotes, c.melodyTrack ? 2 : 0);
            EXPECT_EQ (meta.trackNames.contains ("Chords"), ! split);
            if (c.melodyTrack)
            {
                // With a melody, track index 1 must open with its "Melody" name event, and track 0
                // must hold no channel 2 note-on.
                ASSERT_GE (midi.getNumTracks(), 2);
                const auto& first = midi.getTrack (1)->getEventPointer (0)->message;
                EXPECT_TRUE (first.isTrackNameEvent() && first.getTextFromTextMetaEvent() == "Melody");
                for (const auto* holder : *midi.getTrack (0))
                    EXPECT_FALSE (holder->message.isNoteOn() && holder->message.getChannel() == 2);
            }
        }

    // Without a melody source there is no melody either.
    state.getMelodyHook = nullptr;
    dragPill();
    EXPECT_FALSE (metaOf (read (dragged.back())).trackNames.contains ("Melody"));
}

TEST_F (DragOutTest, TheChordsAreVoicedWithTheDocumentsOptions)
{
    state.progression = { chordOf ("C") };
    state.chordVelocity = 77;
    state.dupBass = true;
    state.dupBassOct = 2;
    dragPill();

    juce::Array<int> notes;
    int velocity = 0;
    const auto midi = read (dragged.back());
    // Collects distinct pitches; velocity ends up as the last note-on's, so only that one is
    // checked against 77.
    for (const auto* holder : *midi.getTrack (0))
        if (holder->message.isNoteOn())
        {
            notes.addIfNotAlreadyThere (holder->message.getNoteNumber());
            velocity = holder->message.getVelocity();
        }
    // The expected notes come from the playback engine's own voicing and bass doubling with the
    // same octave value of 2, so the export must sound the chord as playback does.
    auto expected = PlaybackEngine::addBassDouble (PlaybackEngine::chordToMidiNotes (state.progression[0], false), 2);
    EXPECT_EQ (notes.size(), (int) expected.size());
    for (const int note : expected)
        EXPECT_TRUE (notes.contains (note)) << note;
    EXPECT_EQ (velocity, 77);
}

TEST_F (DragOutTest, NothingForAnEmptyProgressionOrAFileThatCannotBeWritten)
{
    state.progression.clear();
    dragPill();
    EXPECT_TRUE (dragged.empty());
    // An empty progression writes no file as well as starting no drag.
    EXPECT_FALSE (tempFolder().getChildFile ("Sorvane_drag.mid").exists());

    // A temporary folder that does not exist: the writer fails, no drag starts.
    state.progression = { chordOf ("C") };
    const juce::String previous (std::getenv ("TMPDIR"));
    // Points TMPDIR at a folder that does not exist so the writer has nowhere to write; the old
    // value is put back before the check, so later tests use the real folder.
    setenv ("TMPDIR", tempFolder().getChildFile ("missing").getFullPathName().toRawUTF8(), 1);
    dragPill();
    setenv ("TMPDIR", previous.toRawUTF8(), 1);
    EXPECT_TRUE (dragged.empty());
}

TEST (ExportFailedNotice, SaysWhyAndWhere)
{
    using Failure = MidiExport::Failure;
    const juce::File file ("/media/card/take.mid");
    struct Case
    {
        Failure why;
        const char* notice;
    };
    // Each failure gives its own notice naming the file, its folder or both.
    const Case cases[] = {
        { Failure::nothingToWrite, "Couldn't save MIDI: the progression is empty" },
        { Failure::tooLong, "Couldn't save MIDI: the progression is too long for a MIDI file" },
        { Failure::noFolder, "Couldn't save MIDI: the folder /media/card doesn't exist" },
        { Failure::targetIsFolder, "Couldn't save MIDI: take.mid in /media/card is a folder" },
        { Failure::notWritable, "Couldn't save MIDI: no permission to write take.mid in /media/card" },
        // Permissions would not help there: the notice says what would.
        { Failure::readOnlyDisk, "Couldn't save MIDI: /media/card is on a read-only file system" },
        { Failure::writeFailed, "Couldn't save MIDI: writing in /media/card failed (is the disk full?)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (exportFailedNotice (file, c.why), c.notice);
}

TEST_F (DragOutTest, WithoutADragContainerTheFileStaysAndNothingStarts)
{
    // Writes the file without going through the pill, then hands it to the real drag starter with
    // a component that has no drag container above it; the file must survive.
    const auto file = writeDragOutFile (state, 100.0f, nullptr);
    ASSERT_TRUE (file.existsAsFile());
    juce::Component loose;
    startExternalFileDrag (file, loose); // no container above it: nothing happens
    EXPECT_TRUE (file.existsAsFile());
}

} // namespace
} // namespace sorvane
