// The program's session kept while it runs: written once shortly after a
// burst of changes, never for change messages that leave the state as it was,
// and still there after the program is killed.

#include "core/files/SettingsInBackground.h"
#include "engine/support/ProcessorTestSupport.h"
#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorvane
{
namespace
{
using namespace test;

// Far beyond any wait a working keeper needs: only a hang reaches it.
constexpr int kHangMs = 60000;
constexpr int kShortDelayMs = 20;

juce::StringArray chordNames (const std::vector<Chord>& chords)
{
    juce::StringArray names;
    for (const auto& c : chords)
        names.add (c.display);
    return names;
}

void addChords (AppState& state, std::initializer_list<const char*> names)
{
    for (const auto* name : names)
    {
        const juce::String text (name);
        const bool minor7 = text.endsWith ("m7");
        const bool major7 = text.endsWith ("maj7");
        const bool dominant = ! minor7 && ! major7 && text.endsWith ("7");
        const auto root = text.substring (0, 1);
        state.addChord (Chord (root, minor7 ? qual::min7 : major7 ? qual::maj7 : dominant ? qual::dom7 : qual::maj, {}, {}));
    }
}

/** A keeper of the processor's session, wired as the processor wires its own. */
std::unique_ptr<SessionKeeper> keeperOf (SorvaneAudioProcessor& p, SessionKeeper::Writer writer)
{
    return std::make_unique<SessionKeeper> (
        p.state, p.parameters.state, [&p] (juce::MemoryBlock& m) { p.getStateInformation (m); }, std::move (writer),
        kShortDelayMs);
}

/** The progression a state written by the keeper holds. */
juce::StringArray chordsIn (const juce::MemoryBlock& state)
{
    auto p = makeProcessor (Deliverable::program);
    p->setStateInformation (state.getData(), (int) state.getSize());
    return chordNames (p->state.progression);
}

TEST (SessionKeeper, ABurstOfEditsIsWrittenOnceAndHeldNotesAreNotWritten)
{
    const ScopedPreferences prefs;
    auto p = makeProcessor (Deliverable::program);
    std::vector<juce::MemoryBlock> writes;
    const auto keeper = keeperOf (*p, [&] (const juce::MemoryBlock& state) { writes.push_back (state); return true; });

    // Held notes post a change message each time, but the state stays the same.
    for (int i = 0; i < 50; ++i)
    {
        p->state.setHeldPitchClasses ({ i % 12 });
        runMessageLoopFor (1);
    }
    runMessageLoopFor (10 * kShortDelayMs);

    addChords (p->state, { "Dm7", "G7", "Cmaj7" });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! writes.empty(); }, kHangMs));
    runMessageLoopFor (10 * kShortDelayMs);

    ASSERT_EQ (writes.size(), 1u) << "one write for the burst, none for the held notes";
    EXPECT_EQ (chordsIn (writes[0]), juce::StringArray ({ "C", "Am", "Dm7", "G7", "Cmaj7" }));

    // A parameter change is part of the session too.
    setParameter (*p, "tempo", 133.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return writes.size() == 2; }, kHangMs));
}

TEST (SessionKeeper, AFailedWriteIsTriedAgainAtTheNextChange)
{
    const ScopedPreferences prefs;
    auto p = makeProcessor (Deliverable::program);
    int attempts = 0;
    bool works = false;
    const auto keeper = keeperOf (*p, [&] (const juce::MemoryBlock&) { ++attempts; return works; });

    addChords (p->state, { "F" });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return attempts == 1; }, kHangMs));

    works = true;
    p->state.setHeldPitchClasses ({ 4 }); // changes nothing stored, but the failed write is still due
    ASSERT_TRUE (runMessageLoopUntil ([&] { return attempts == 2; }, kHangMs));
    runMessageLoopFor (10 * kShortDelayMs);
    EXPECT_EQ (attempts, 2);
}

/** The settings file as the program keeps it: never saved by itself, written
    from a thread of its own. */
juce::PropertiesFile::Options programSettingsOptions()
{
    auto options = sorvanePrefsOptions();
    options.millisecondsBeforeSaving = -1;
    return options;
}

TEST (SessionKeeper, StoresTheStateWhereTheWrapperRestoresItFromAndItsWriterWritesTheFile)
{
    const ScopedPreferences prefs;
    juce::PropertiesFile settings (programSettingsOptions());
    SettingsInBackground writer (settings);
    settings.setValue ("audioSetup", "kept");

    const juce::MemoryBlock state ("state", 5);
    ASSERT_TRUE (SessionKeeper::storeInSettings (settings, state));
    writer.finishWrites();

    juce::PropertiesFile reread (sorvanePrefsOptions());
    juce::MemoryBlock restored;
    ASSERT_TRUE (restored.fromBase64Encoding (reread.getValue ("filterState")));
    EXPECT_EQ (restored, state);
    EXPECT_EQ (reread.getValue ("audioSetup"), "kept");
}

//==============================================================================
// A child process runs the program's session path: the processor restored
// from the settings file the standalone wrapper uses, kept by the keeper with
// the program's writer, edited, then left running until it is killed.
const char* const kChildHomeVariable = "SORVANE_SESSION_CHILD_HOME";

TEST (DISABLED_SessionChild, EditsAndRunsUntilKilled)
{
    const char* home = std::getenv (kChildHomeVariable);
    ASSERT_NE (home, nullptr);
    setenv ("HOME", home, 1);

    juce::PropertiesFile settings (programSettingsOptions());
    SettingsInBackground writer (settings);
    auto p = makeProcessor (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone);
    juce::MemoryBlock restored;
    if (restored.fromBase64Encoding (settings.getValue ("filterState")) && ! restored.isEmpty())
        p->setStateInformation (restored.getData(), (int) restored.getSize());

    p->keepSession ([&] (const juce::MemoryBlock& state) { return SessionKeeper::storeInSettings (settings, state); });
    addChords (p->state, { "Dm7", "G7", "Cmaj7" });

    runMessageLoopUntil ([] { return false; }, 10 * kHangMs);
    FAIL() << "the child was not killed";
}

TEST (ProgramSession, AKilledProgramKeepsTheChordsOfItsLastEdits)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("child-home", {}, false);
    ASSERT_TRUE (home.getChildFile (".config").createDirectory());
    const auto settingsFile = home.getChildFile (".config/Sorvane.settings");

    setenv (kChildHomeVariable, home.getFullPathName().toRawUTF8(), 1);
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const std::string exe = self.toStdString();
    std::string filter = "--gtest_filter=DISABLED_SessionChild.EditsAndRunsUntilKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = { const_cast<char*> (exe.c_str()), filter.data(), disabled.data(), nullptr };
    pid_t child = 0;
    ASSERT_EQ (posix_spawn (&child, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    unsetenv (kChildHomeVariable);

    // The durable outcome: the settings file holds a session with the edits.
    const juce::StringArray expected { "C", "Am", "Dm7", "G7", "Cmaj7" };
    const auto sessionOnDisk = [&]
    {
        if (! settingsFile.existsAsFile())
            return juce::StringArray();
        const auto xml = juce::XmlDocument::parse (settingsFile);
        juce::MemoryBlock state;
        if (xml == nullptr)
            return juce::StringArray();
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "filterState" && state.fromBase64Encoding (value->getStringAttribute ("val")))
                return chordsIn (state);
        return juce::StringArray();
    };
    bool written = false;
    juce::Time lastSeen;
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) kHangMs;
         ! written && juce::Time::getMillisecondCounter() < end;
         juce::Thread::sleep (50))
    {
        if (const auto modified = settingsFile.getLastModificationTime(); modified != lastSeen)
        {
            lastSeen = modified;
            written = sessionOnDisk() == expected;
        }
    }

    kill (child, SIGKILL);
    int status = 0;
    waitpid (child, &status, 0);
    ASSERT_TRUE (written) << "the session was not written while the program ran";
    EXPECT_TRUE (WIFSIGNALED (status));

    // Started again, the program restores what the killed one last kept.
    const juce::String previousHome (std::getenv ("HOME"));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::MemoryBlock restored;
    const bool found = restored.fromBase64Encoding (juce::PropertiesFile (sorvanePrefsOptions()).getValue ("filterState"));
    setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();

    ASSERT_TRUE (found);
    EXPECT_EQ (chordsIn (restored), expected);
}

} // namespace
} // namespace sorvane
