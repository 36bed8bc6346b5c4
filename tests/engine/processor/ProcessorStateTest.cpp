/*
 * Checks how the processor saves and restores its state block: a JUCE ValueTree rooted at
 * "SorvaneRoot", written to and read back from a MemoryBlock. It covers the parameters, the chord
 * document, the melody events and the editor layout, and which defaults come back when a child is
 * missing. It also covers how non-finite, non-UTF-8, truncated or random input is dropped or
 * repaired, and how the library copy in a project relates to the library file. The helpers
 * stateOf, bytesOf, restore and rootWith build blocks by hand and feed them in. The later tests
 * swap LibraryHub's start-up read runner for plain threads, so each test controls when the
 * background library read lands.
 */
#include "engine/support/ProcessorTestSupport.h"

#include "core/document/LibraryCopyOnDisk.h"
#include "core/document/LibraryHub.h"
#include "core/document/LibraryInProject.h"
#include "core/document/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace sorvane
{
namespace
{
using test::makeProcessor;
using test::ScopedPreferences;

// Returns exactly the bytes a host would be given to save for this processor.
juce::MemoryBlock stateOf (SorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // The false flag starts writing at the block's beginning. The stream writes the binary
    // ValueTree format that setStateInformation parses, so tests can make states with only the
    // parts they need.
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    return block;
}

void restore (SorvaneAudioProcessor& p, const juce::MemoryBlock& block)
{
    // setStateInformation takes an int size, hence the cast.
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::ValueTree rootWith (std::initializer_list<juce::ValueTree> children)
{
    // The children keep the order given. A test can pass any subset of the four children the
    // processor writes and see which parts are left at their defaults.
    juce::ValueTree root ("SorvaneRoot");
    for (auto& c : children)
        root.appendChild (c, nullptr);
    return root;
}

// A state from an untouched instance restores the default tempo of 96, output mode 0, the same
// chord ids and displays, an empty melody and the default layout.
TEST (ProcessorState, freshInstanceRoundTripsWithDefaults)
{
    ScopedPreferences none;
    auto a = makeProcessor (Deliverable::plugin);
    const auto block = stateOf (*a);

    auto b = makeProcessor (Deliverable::plugin);
    restore (*b, block);

    EXPECT_FLOAT_EQ (b->tempoValue.load(), 96.0f);
    EXPECT_EQ (b->outputModeValue.load(), 0); // the plug-in writes MIDI only
    ASSERT_EQ (b->state.progression.size(), a->state.progression.size());
    for (size_t i = 0; i < a->state.progression.size(); ++i)
    {
        EXPECT_EQ (b->state.progression[i].id, a->state.progression[i].id);
        EXPECT_EQ (b->state.progression[i].display, a->state.progression[i].display);
    }
    EXPECT_TRUE (b->engine.getMelodyEvents().empty());
    EXPECT_EQ (b->editorUi.progressionHeight, 180);
    EXPECT_EQ (b->editorUi.sidebarWidth, 208);
    // Both flags become true only after a block parses; unreadableBlocksChangeNothing shows they
    // stay false otherwise.
    EXPECT_TRUE (b->stateRestored);
    EXPECT_TRUE (b->hostTempoAdopted);
}

TEST (ProcessorState, writesTheTreeInItsDocumentedShape)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::program);
    p->engine.setMelody ({ { 1.0, juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90) },
                           { 2.0, juce::MidiMessage::noteOff (2, 64) } });

    const auto block = stateOf (*p);
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

    ASSERT_TRUE (tree.hasType ("SorvaneRoot"));
    // The root's children are checked by index, so their order is part of the format and not just
    // their names.
    ASSERT_EQ (tree.getNumChildren(), 4);
    EXPECT_TRUE (tree.getChild (0).hasType ("Sorvane"));
    EXPECT_TRUE (tree.getChild (1).hasType ("SorvaneState"));
    EXPECT_TRUE (tree.getChild (2).hasType ("Melody"));
    EXPECT_TRUE (tree.getChild (3).hasType ("EditorUI"));

    const auto melody = tree.getChild (2);
    ASSERT_EQ (melody.getNumChildren(), 2);
    // The note-on at time 1.0 becomes b=1.0, on=1, n=64, v=90; the channel is not among the
    // properties checked.
    EXPECT_DOUBLE_EQ ((double) melody.getChild (0)["b"], 1.0);
    EXPECT_EQ ((int) melody.getChild (0)["on"], 1);
    EXPECT_EQ ((int) melody.getChild (0)["n"], 64);
    EXPECT_EQ ((int) melody.getChild (0)["v"], 90);
    EXPECT_EQ ((int) melody.getChild (1)["on"], 0);
    // A note-off is written without a velocity property at all.
    EXPECT_FALSE (melody.getChild (1).hasProperty ("v"));

    const auto ui = tree.getChild (3);
    // ValueTree keeps properties in the order they were first set, so this list pins the order in
    // which the processor writes the layout fields.
    const juce::StringArray expectedOrder { "scale", "progressionHeight", "pickerHeight", "pickerHeightSaved",
                                            "suggestionsCollapsed", "pickerCollapsed", "sidebarCollapsed",
                                            "sidebarWidth", "logicalHeight", "logicalWidth" };
    // The count is checked first so the loop never asks for a property index past the end.
    ASSERT_EQ (ui.getNumProperties(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (ui.getPropertyName (i).toString(), expectedOrder[i]);
}

// A root holding only EditorUI sets the one stored field and resets every other layout field. It
// clears the melody because the Melody child is absent. It leaves the chords and tempo alone
// because the Sorvane and SorvaneState children are absent too.
TEST (ProcessorState, onlyAnEditorUiChildSetsTheLayoutAndClearsTheMelody)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    p->engine.setMelody ({ { 0.0, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100) } });
    p->editorUi.sidebarWidth = 400;
    p->editorUi.logicalWidth = 1100;
    // Recorded so the check below shows that a missing SorvaneState child leaves the progression
    // as it was.
    const auto chordsBefore = p->state.progression.size();

    juce::ValueTree ui ("EditorUI");
    ui.setProperty ("progressionHeight", 999, nullptr);
    restore (*p, bytesOf (rootWith ({ ui })));

    EXPECT_EQ (p->editorUi.progressionHeight, 999);
    // The 400 set above is not kept: a field missing from EditorUI goes back to its default of
    // 208, not its current value.
    EXPECT_EQ (p->editorUi.sidebarWidth, 208);
    EXPECT_EQ (p->editorUi.pickerHeight, 266);
    EXPECT_FALSE (p->editorUi.sidebarCollapsed);
    EXPECT_EQ (p->editorUi.logicalWidth, 0); // a state from before the width was kept: the editor opens at the zoom's size
    EXPECT_TRUE (p->engine.getMelodyEvents().empty());
    EXPECT_EQ (p->state.progression.size(), chordsBefore);
    EXPECT_FLOAT_EQ (p->tempoValue.load(), 96.0f);
}

TEST (ProcessorState, melodyEventsAreReadWithTheirDefaultsAndSorted)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);

    juce::ValueTree melody ("Melody");
    // Each call adds one Ev child with only the properties given, so any key left out shows the
    // default the reader uses for it.
    auto ev = [&] (std::initializer_list<std::pair<const char*, juce::var>> props)
    {
        juce::ValueTree e ("Ev");
        for (auto& [k, v] : props)
            e.setProperty (k, v, nullptr);
        melody.appendChild (e, nullptr);
    };
    // Note 200 keeps its low seven bits, 200 & 0x7f = 72, and a note-on velocity of 0 is raised to
    // 1; see events[2].
    ev ({ { "b", 2.0 }, { "on", 1 }, { "n", 200 }, { "v", 0 } });              // high bit dropped, velocity at least 1
    // Read as time 0, a note-on on channel 2, note 60, velocity 100, as events[0] checks.
    ev ({});                                                                      // all defaults
    ev ({ { "b", 1.0 }, { "on", 0 }, { "n", 62 }, { "v", 77 } });                // note-off ignores velocity
    ev ({ { "b", std::numeric_limits<double>::quiet_NaN() }, { "n", 61 } });    // not a time: dropped
    // A child of another type sits among the Ev children so that skipping it is exercised.
    melody.appendChild (juce::ValueTree ("Other"), nullptr);                      // other types skipped

    restore (*p, bytesOf (rootWith ({ melody })));
    const auto events = p->engine.getMelodyEvents();

    // Five children go in; the NaN-timed event and "Other" are dropped, leaving three. They come
    // back sorted by time, so the all-defaults event at 0.0 comes first although it was appended
    // second.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_DOUBLE_EQ (events[0].time, 0.0);
    EXPECT_TRUE (events[0].message.isNoteOn());
    EXPECT_EQ (events[0].message.getChannel(), 2);
    EXPECT_EQ (events[0].message.getNoteNumber(), 60);
    EXPECT_EQ (events[0].message.getVelocity(), 100);

    EXPECT_DOUBLE_EQ (events[1].time, 1.0);
    EXPECT_TRUE (events[1].message.isNoteOff());
    EXPECT_EQ (events[1].message.getNoteNumber(), 62);
    // The stored 77 is not carried onto the note-off.
    EXPECT_EQ (events[1].message.getVelocity(), 0);

    EXPECT_DOUBLE_EQ (events[2].time, 2.0);
    EXPECT_EQ (events[2].message.getNoteNumber(), 72);
    EXPECT_EQ (events[2].message.getVelocity(), 1);
}

TEST (ProcessorState, unreadableBlocksChangeNothing)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    p->engine.setMelody ({ { 0.0, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100) } });

    // A null pointer with size zero is one of the inputs that must leave the state untouched.
    p->setStateInformation (nullptr, 0);
    const char garbage[] = { 0x01, 0x02, 0x03 };
    p->setStateInformation (garbage, (int) sizeof (garbage));

    // Neither call parses, so the flags stay false and the melody event set earlier survives.
    EXPECT_FALSE (p->stateRestored);
    EXPECT_FALSE (p->hostTempoAdopted);
    EXPECT_EQ (p->engine.getMelodyEvents().size(), 1u);
}

TEST (ProcessorState, parametersAndNonFiniteValuesAreRestoredSafely)
{
    ScopedPreferences none;
    // The program's: it has every parameter.
    auto a = makeProcessor (Deliverable::program);
    // setValueNotifyingHost takes a normalised value, so 130 BPM is first mapped through the
    // parameter's own range.
    a->parameters.getParameter ("tempo")->setValueNotifyingHost (a->parameters.getParameterRange ("tempo").convertTo0to1 (130.0f));
    a->parameters.getParameter ("outputMode")->setValueNotifyingHost (0.0f);
    // The tree is parsed so the test can corrupt single values and write it out again with
    // bytesOf.
    auto tree = juce::ValueTree::readFromData (stateOf (*a).getData(), stateOf (*a).getSize());

    // A NaN tempo from outside is ignored; the other parameters still apply.
    auto params = tree.getChildWithName ("Sorvane");
    // Each child of the parameters node carries an "id" and a "value"; only tempo's value is
    // replaced.
    for (auto child : params)
        if (child["id"].toString() == "tempo")
            child.setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.getChildWithName ("EditorUI").setProperty ("scale", std::numeric_limits<double>::infinity(), nullptr);

    auto b = makeProcessor (Deliverable::program);
    restore (*b, bytesOf (tree));

    // The NaN tempo is rejected, so the default 96 stays rather than 130. The output mode in the
    // same block still applies, and the infinite scale leaves 1.0 in place.
    EXPECT_FLOAT_EQ (b->tempoValue.load(), 96.0f);
    EXPECT_EQ (b->outputModeValue.load(), 0);
    EXPECT_FLOAT_EQ (b->editorUi.scale, 1.0f);

    // Interface scales that are not finite as a float keep the current scale.
    struct ScaleCase { const char* label; double stored; float expected; };
    // ±1e300 is finite as a double but overflows a float, so it is treated like infinity. 3.5
    // passes through unchanged, showing that finite scales are not clamped.
    const ScaleCase scaleCases[] = {
        { "infinite", std::numeric_limits<double>::infinity(), 1.0f },
        { "beyond the float range", 1.0e300, 1.0f },
        { "below the float range", -1.0e300, 1.0f },
        { "ordinary, not clamped", 3.5, 3.5f },
    };
    for (const auto& c : scaleCases)
    {
        SCOPED_TRACE (c.label);
        // A fresh plug-in instance per case, so each one starts from the default scale of 1.0.
        auto fresh = makeProcessor (Deliverable::plugin);
        juce::ValueTree ui ("EditorUI");
        ui.setProperty ("scale", c.stored, nullptr);
        restore (*fresh, bytesOf (rootWith ({ ui })));
        EXPECT_FLOAT_EQ (fresh->editorUi.scale, c.expected);
    }

    // A plain round trip carries the parameters over.
    auto c = makeProcessor (Deliverable::plugin);
    // A plug-in instance restores the program's block: tempo 130 and output mode 0 carry over
    // across deliverables.
    restore (*c, stateOf (*a));
    EXPECT_FLOAT_EQ (c->tempoValue.load(), 130.0f);
    EXPECT_EQ (c->outputModeValue.load(), 0);
}

TEST (ProcessorState, theProgramKeepsItsSessionWithoutTheLibraryCopyAndAHostStillGetsIt)
{
    ScopedPreferences none;
    struct Case
    {
        Deliverable product;
        bool libraryCopy;
    };
    // The plug-in case expects a compressed library copy in "Saved"; the program case expects an
    // empty "Saved" without the compressed property.
    for (const auto& c : { Case { Deliverable::plugin, true }, Case { Deliverable::program, false } })
    {
        SCOPED_TRACE (c.libraryCopy ? "plug-in" : "program");
        auto p = makeProcessor (c.product);
        p->state.addChord (Chord ("D", "min7", {}, {}));
        // A non-empty library is required so that the program leaving it out is visible as a
        // difference.
        ASSERT_FALSE (p->state.savedProgressions.empty());

        const auto block = stateOf (*p);
        const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
        const auto document = tree.getChildWithName ("SorvaneState");
        const auto saved = document.getChildWithName ("Saved");
        ASSERT_TRUE (saved.isValid()) << "the child every reader expects stays";
        EXPECT_EQ (saved.getNumChildren(), 0) << "a project's copy is compressed, the program's left out";
        EXPECT_EQ (saved.hasProperty (LibraryInProject::kCompressedProperty), c.libraryCopy);
        // expand turns the "Saved" node back into entry children; for the program's node, which
        // has no compressed property, it yields none.
        const auto copy = LibraryInProject::expand (saved);
        EXPECT_EQ (copy.getNumChildren(), c.libraryCopy ? (int) p->state.savedProgressions.size() : 0);
        if (c.libraryCopy)
        {
            EXPECT_TRUE (copy.isEquivalentTo (LibraryInProject::toTree (p->state.savedProgressions)))
                << "the same copy as ever, only compressed";
        }

        auto restored = makeProcessor (c.product);
        restore (*restored, block);
        ASSERT_EQ (restored->state.progression.size(), p->state.progression.size());
        EXPECT_EQ (restored->state.progression.back().display, "Dm7");
        // The library size matches in both cases because the library is loaded from its file, not
        // from the block.
        EXPECT_EQ (restored->state.savedProgressions.size(), p->state.savedProgressions.size()) << "the library comes from its file";
    }
}

TEST (ProcessorState, textThatIsNotUtf8IsRepairedBeforeAnythingUsesIt)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);

    // A lone continuation byte as a chord's extensions (JUCE's trim read past
    // the end of it) and a Latin-1 numeral. JUCE writes only valid text, so
    // the bytes are put in afterwards in place of '@' and '~'.
    juce::ValueTree chord ("Chord");
    chord.setProperty ("root", "C", nullptr);
    chord.setProperty ("quality", "maj", nullptr);
    chord.setProperty ("extensions", "\x05@", nullptr);
    chord.setProperty ("numeral", "I~", nullptr);
    juce::ValueTree progression ("Progression");
    progression.appendChild (chord, nullptr);
    juce::ValueTree document ("SorvaneState");
    document.setProperty ("activeId", "~", nullptr);
    document.appendChild (progression, nullptr);

    // The tree is serialised first because ValueTree writes only valid UTF-8; the invalid bytes
    // are then patched into the raw block.
    auto block = bytesOf (rootWith ({ document }));
    // Every '@' becomes 0x80 and every '~' becomes 0xe9 anywhere in the block, so neither
    // character may appear elsewhere in this tree.
    for (size_t i = 0; i < block.getSize(); ++i)
    {
        auto& b = static_cast<char*> (block.getData())[i];
        b = b == '@' ? '\x80' : b == '~' ? '\xe9' : b;
    }
    restore (*p, block);

    ASSERT_EQ (p->state.progression.size(), 1u);
    EXPECT_EQ (p->state.progression[0].display, "C");
    // The extensions are emptied outright, and the display "C" shows the chord still reads.
    EXPECT_TRUE (p->state.progression[0].extensions.isEmpty());
    // The stray 0xe9 is read as a Latin-1 character and comes back as the two-byte UTF-8 sequence
    // given here; activeId is repaired the same way.
    EXPECT_EQ (p->state.progression[0].numeral, juce::String (juce::CharPointer_UTF8 ("I\xc3\xa9")));
    EXPECT_EQ (p->state.activeId, juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
    // The repaired state serialises again without trouble.
    EXPECT_FALSE (stateOf (*p).isEmpty());
}

TEST (ProcessorState, hostileBlobsNeverCrash)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    const auto good = stateOf (*p);

    // The fixed seed makes the 500 rounds repeat identically from run to run.
    juce::Random random (42);
    for (int round = 0; round < 500; ++round)
    {
        juce::MemoryBlock block (good);
        // The three modes rotate by round: truncate the good block, overwrite four random bytes of
        // it, or replace it with 1 to 200 random bytes.
        const int mode = round % 3;
        // nextInt(n) returns 0 to n-1, so the truncated block is always shorter than the good one
        // and may be empty.
        if (mode == 0)
            block.setSize ((size_t) random.nextInt ((int) good.getSize()));
        else if (mode == 1)
            for (int i = 0; i < 4; ++i)
                static_cast<char*> (block.getData())[random.nextInt ((int) block.getSize())] = (char) random.nextInt (256);
        else
        {
            // The +1 keeps the random block from being empty, a case mode 0 already covers.
            block.setSize ((size_t) random.nextInt (200) + 1);
            random.fillBitsRandomly (block.getData(), block.getSize());
        }
        restore (*p, block);
    }

    // A crafted block: a child count of two billion and a property count that
    // large must be refused before anything is reserved.
    const unsigned char hugeCounts[] = { 'S', 0, 0, 4, 0x00, 0x00, 0x00, 0x7f };
    p->setStateInformation (hugeCounts, (int) sizeof (hugeCounts));
    const unsigned char hugeProps[] = { 'S', 0, 4, 0xff, 0xff, 0xff, 0x7f };
    p->setStateInformation (hugeProps, (int) sizeof (hugeProps));

    // Deep nesting is refused rather than recursed into.
    juce::ValueTree deep ("Ev");
    // This wraps an Ev in 5000 levels of Melody nodes; bytesOf writes the whole depth.
    for (int i = 0; i < 5000; ++i)
    {
        juce::ValueTree parent ("Melody");
        parent.appendChild (deep, nullptr);
        deep = parent;
    }
    restore (*p, bytesOf (deep));
    // Getting here is the pass condition; there is nothing further to assert.
    SUCCEED();
}
TEST (ProcessorState, aProjectKeepsItsLibraryCopyAtAFractionOfItsSizeAndOlderProjectsStillLoad)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);
    p->state.progression = { Chord ("E", "min7", {}, {}), Chord ("A", "7", {}, {}) };

    // A library of the size musicians keep: entries of four to eight chords.
    auto& entries = p->state.savedProgressions;
    for (int i = 0; i < 500; ++i)
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = "Progression " + juce::String (i);
        // Each entry has 4 + i % 5 chords, so sizes cycle through four to eight.
        for (int c = 0; c < 4 + i % 5; ++c)
            entry.chords.emplace_back (c % 2 == 0 ? "C" : "G", c % 3 == 0 ? "maj7" : "7", juce::StringArray(), juce::String());
        entries.push_back (std::move (entry));
    }

    const auto block = stateOf (*p);
    // The form an earlier build wrote: only the parameters and a state tree with the library copy
    // included uncompressed, with no Melody or EditorUI child.
    const auto oldForm = bytesOf (rootWith ({ p->parameters.copyState(),
                                              p->state.toValueTree (AppState::LibraryCopy::included) }));
    // The current block must be under a fifth of the old form's size; the message prints both
    // sizes when it is not.
    EXPECT_LT (block.getSize() * 5, oldForm.getSize()) << block.getSize() << " bytes against " << oldForm.getSize();

    // A project saved by an earlier build, with the copy in its old form, loads as it always did.
    auto restored = makeProcessor (Deliverable::plugin);
    // Taken before the restore, so the check below shows the project's own copy does not replace
    // the library.
    const auto entriesBefore = restored->state.savedProgressions.size();
    restore (*restored, oldForm);
    ASSERT_EQ (restored->state.progression.size(), 2u);
    EXPECT_EQ (restored->state.progression[1].display, "A7");
    EXPECT_EQ (restored->state.savedProgressions.size(), entriesBefore) << "the library comes from its file";

    // And one of this build, likewise.
    auto again = makeProcessor (Deliverable::plugin);
    restore (*again, block);
    ASSERT_EQ (again->state.progression.size(), 2u);
    EXPECT_EQ (again->state.progression[0].display, "Em7");
}

/** A library of this many ii-V-I entries, written to the library file. */
SavedLibrary libraryFiledOf (int entries)
{
    SavedLibrary library;
    for (int i = 0; i < entries; ++i)
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = "Progression " + juce::String (i);
        entry.folder = "Default";
        entry.chords = { Chord ("D", "min7", {}, {}), Chord ("G", "7", {}, {}), Chord ("C", "maj7", {}, {}) };
        library.entries.push_back (std::move (entry));
    }
    // The text goes to the library file under the test's library home; EXPECT is used because the
    // helper returns a value.
    EXPECT_TRUE (LibraryFile::writeAtomically (test::ScopedLibraryHome::libraryFile(), LibraryFile::toText (library)));
    return library;
}

/** What a plug-in process leaves: the copy of the library file it made for
    a host's project, kept on disk. */
void keepCopyAsAPluginProcess()
{
    // The kept copy's path is derived from the library file's path.
    const auto keptCopy = LibraryCopyOnDisk::fileFor (test::ScopedLibraryHome::libraryFile());
    auto plugin = std::make_unique<SorvaneAudioProcessor> (Deliverable::plugin);
    // The state is requested and thrown away; the loop below then waits up to 60 s, polling every
    // 5 ms, for the kept copy to appear.
    stateOf (*plugin);
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! keptCopy.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    ASSERT_TRUE (keptCopy.existsAsFile());
    // Pending library work is finished before the plug-in is destroyed at the end of the function.
    plugin->state.finishLibraryWork();
}

TEST (ProcessorState, AStateAskedForOrGivenWhileTheLibraryIsReadHoldsNoneOrAllOfIt)
{
    test::ScopedLibraryHome home;
    ScopedPreferences none;

    const auto library = libraryFiledOf (300);

    // Each read runs on a thread of its own at once; it lands only through
    // the message thread, which is the one asking here.
    std::vector<std::thread> readers;
    // Each start-up read is moved into a new std::thread kept in readers, so the test can count
    // the reads begun and join them.
    LibraryHub::runStartUpReadsWith ([&] (std::function<void()> read) { readers.emplace_back (std::move (read)); });
    // Once they are gone, so is the library as the process knew it: the next processor reads again.
    const auto readersDone = [&]
    {
        for (auto& reader : readers)
            reader.join();
        readers.clear();
    };
    const auto madeWhileItReads = [] (Deliverable d)
    {
        auto p = std::make_unique<SorvaneAudioProcessor> (d);
        // Straight after construction the read has not been handed over, so the library counts as
        // not loaded.
        EXPECT_FALSE (p->state.isLibraryLoaded());
        return p;
    };

    // What an earlier plug-in process leaves: the copy it made of the file, kept on disk.
    const auto keptCopy = LibraryCopyOnDisk::fileFor (test::ScopedLibraryHome::libraryFile());
    const auto keepCopyAsAnEarlierProcess = [&]
    {
        keepCopyAsAPluginProcess();
        readersDone();
    };

    enum class Kept { none, ofTheFile, ofTheFileBeforeItWasReplaced };
    struct Case
    {
        const char* label;
        Deliverable product;
        // jmax at the check below turns -1 into zero expected children.
        int entriesInState; // -1: no copy at all
        // Whether the state request ends with the library loaded; isLibraryLoaded is checked right
        // after the request.
        bool waits;
        Kept kept = Kept::none;
        bool fromHostThread = false;
    };
    // A copy at hand also puts the read off, past the host's setting up of the instance.
    const Case cases[] = {
        { "a host's request waits for the whole library", Deliverable::plugin, 300, true },
        { "a host asking from a thread of its own waits too", Deliverable::plugin, 300, true, Kept::none, true },
        { "the program's session, which keeps no copy, does not wait", Deliverable::program, -1, false },
        { "the copy an earlier process kept of the file as it is stands in at once", Deliverable::plugin, 300, false, Kept::ofTheFile },
        { "one kept before another program replaced the file does not", Deliverable::plugin, 300, true,
          Kept::ofTheFileBeforeItWasReplaced },
        { "the program reads at once, whatever is kept", Deliverable::program, -1, false, Kept::ofTheFile },
    };
    // A host thread's request takes the message thread's lock, which this
    // thread, the message thread, answers while it waits.
    const auto askedFromHostThread = [] (SorvaneAudioProcessor& p)
    {
        juce::MemoryBlock block;
        std::atomic<bool> done { false };
        std::thread host ([&] { block = stateOf (p); done = true; });
        // The message queue is pumped until the host thread finishes. Without it, the host thread
        // waits on a lock only this thread can answer. When nothing is dispatched, the loop sleeps
        // 1 ms.
        while (! done)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        host.join();
        return block;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // No process of the library is left: nothing keeps a copy meanwhile.
        keptCopy.deleteFile();
        // A kept copy exists only for the Kept cases; the file is deleted first so no copy carries
        // over from an earlier case.
        if (c.kept != Kept::none)
            keepCopyAsAnEarlierProcess();
        // Writing the same library again changes the file's stamp, so the copy kept earlier no
        // longer matches although the content is the same.
        if (c.kept == Kept::ofTheFileBeforeItWasReplaced)
            ASSERT_TRUE (LibraryFile::writeAtomically (test::ScopedLibraryHome::libraryFile(), LibraryFile::toText (library)));

        const auto p = madeWhileItReads (c.product);
        // Only a plug-in with a copy that matches the file defers its read; every other case
        // starts one read at construction.
        const bool putOff = c.kept == Kept::ofTheFile && c.product == Deliverable::plugin;
        EXPECT_EQ (readers.size(), putOff ? 0u : 1u) << "reads begun as the instance is made";
        // Read, and not yet handed over: the host thread's request or the
        // message thread, whichever comes first, hands it over.
        if (c.fromHostThread)
            readersDone();
        // In the host-thread case the readers were joined first, so the read has finished but has
        // not yet been handed over when the request comes.
        const auto block = c.fromHostThread ? askedFromHostThread (*p) : stateOf (*p);
        EXPECT_EQ (p->state.isLibraryLoaded(), c.waits);

        const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
        const auto copy = LibraryInProject::expand (tree.getChildWithName ("SorvaneState").getChildWithName ("Saved"));
        EXPECT_EQ (copy.getNumChildren(), juce::jmax (0, c.entriesInState));
        // Library work is finished before the readers are joined, leaving no thread running into
        // the next case.
        p->state.finishLibraryWork();
        readersDone();
    }

    // A read put off begins on its own a moment later, or at once when an editor opens.
    for (const bool editorOpens : { false, true })
    {
        SCOPED_TRACE (editorOpens ? "an editor opens" : "left alone");
        keptCopy.deleteFile();
        keepCopyAsAnEarlierProcess();
        const auto p = madeWhileItReads (Deliverable::plugin);
        // The matching kept copy defers the read, so none has begun yet.
        EXPECT_TRUE (readers.empty());
        if (editorOpens)
        {
            // Starts the deferred read at once, as opening an editor would.
            p->state.beginLibraryRead();
            EXPECT_EQ (readers.size(), 1u);
        }
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        // Messages are pumped until the read lands, up to 60 s; in the left-alone case the read
        // must begin on its own meanwhile.
        while (! p->state.isLibraryLoaded() && juce::Time::getMillisecondCounter() < deadline)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        EXPECT_EQ (p->state.savedProgressions.size(), library.entries.size());
        readersDone();
    }

    // A project given before the read lands: its document, and the library from the file.
    auto project = makeProcessor (Deliverable::plugin);
    // One of the 300 entries is made active so the restore below has an id to carry.
    project->state.activeId = library.entries[7]->id;
    const auto block = stateOf (*project);
    readersDone();
    // After joining, the project is dropped, so the next processor starts a fresh read.
    project.reset();

    const auto restored = madeWhileItReads (Deliverable::plugin);
    // The block is given while that read is still outstanding; finishLibraryWork then lets it
    // land.
    restore (*restored, block);
    restored->state.finishLibraryWork();
    EXPECT_EQ (restored->state.savedProgressions.size(), library.entries.size());
    EXPECT_EQ (restored->state.activeId, library.entries[7]->id);
    // Renames the active entry; the file read back afterwards shows the change reached disk at
    // index 7.
    restored->state.updateSaved ("Renamed in the project");
    restored->state.finishLibraryWork();
    const auto onDisk = LibraryFile::read (test::ScopedLibraryHome::libraryFile()).library;
    ASSERT_EQ (onDisk.entries.size(), library.entries.size());
    EXPECT_EQ (onDisk.entries[7]->name, "Renamed in the project");

    // An empty function puts back the runner used outside this test.
    LibraryHub::runStartUpReadsWith ({});
    readersDone();
}

TEST (ProcessorState, TheProgramMakesAgainTheCopyAPluginKeptOnlyWhereOneIsKept)
{
    test::ScopedLibraryHome home;
    ScopedPreferences none;
    const auto file = test::ScopedLibraryHome::libraryFile();
    const auto keptCopy = LibraryCopyOnDisk::fileFor (file);

    const auto library = libraryFiledOf (20);

    // Each call makes a program instance, waits for its library, renames entry 7 and waits again
    // for the write.
    const auto renameInTheProgram = [&] (const juce::String& name)
    {
        auto program = makeProcessor (Deliverable::program);
        program->state.finishLibraryWork();
        program->state.activeId = library.entries[7]->id;
        program->state.updateSaved (name);
        program->state.finishLibraryWork();
        return program;
    };

    // A musician who never used the plug-in: the program makes no copy.
    {
        const auto program = renameInTheProgram ("Renamed with no plug-in");
        // Twice LibraryHub's quiet period before a kept copy is long enough for one to appear had
        // the program made one.
        juce::Thread::sleep ((int) (2 * LibraryHub::kQuietBeforeKeptCopy.count()));
        EXPECT_FALSE (keptCopy.existsAsFile());
    }

    // A plug-in process kept its copy; then the program changes the library.
    keepCopyAsAPluginProcess();
    // isKeptFor compares the kept copy against the file's current stamp.
    ASSERT_TRUE (LibraryCopyOnDisk::isKeptFor (file, FileStamp::of (file)));

    const auto program = renameInTheProgram ("Renamed in the program");
    const auto stamp = FileStamp::of (file);
    // The rename changed the file, so the copy made under the old stamp is stale at once.
    EXPECT_FALSE (LibraryCopyOnDisk::isKeptFor (file, stamp)) << "the change is on disk before the copy is made again";

    std::shared_ptr<const juce::MemoryBlock> copy;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    // Polls every 5 ms, for up to 60 s, until a copy matching the new stamp can be read.
    while ((copy = LibraryCopyOnDisk::read (file, stamp)) == nullptr && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    ASSERT_NE (copy, nullptr);
    // compressedNode wraps the copy's bytes as a node that expand can open; entry 7 must carry the
    // program's new name.
    const auto tree = LibraryInProject::expand (LibraryInProject::compressedNode (*copy));
    ASSERT_EQ (tree.getNumChildren(), (int) library.entries.size());
    EXPECT_EQ (tree.getChild (7)["name"].toString(), "Renamed in the program");
}

} // namespace
} // namespace sorvane
