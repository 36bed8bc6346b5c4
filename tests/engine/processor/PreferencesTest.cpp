// The global preferences file when it cannot be read: kept beside itself
// before anything writes a new one, and handed to the window once.

#include "engine/support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace sorvane
{
namespace
{
using namespace test;

// n = 1 gives "<name>.bak", and n = 2 gives "<name>.bak2".
juce::File backupNumber (int n)
{
    const auto file = ScopedPreferences::location();
    return file.getSiblingFile (file.getFileName() + ".bak" + (n > 1 ? juce::String (n) : juce::String()));
}

// Only the first three backup names are removed, so each test starts with no backup at the names
// it checks.
void removeBackups()
{
    for (int n = 1; n <= 3; ++n)
        backupNumber (n).deleteFile();
}

TEST (UnreadablePreferences, AreKeptAsABackupBeforeANewFileIsWritten)
{
    struct Case
    {
        const char* label;
        const char* text;
        bool unreadable;
    };
    const Case cases[] = {
        { "garbage", "garbage \x01\x02 not settings", true },
        { "another root element", "<?xml version=\"1.0\"?><SETTINGS><VALUE name=\"darkMode\" val=\"1\"/></SETTINGS>", true },
        { "cut off", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=", true },
        { "readable", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"darkMode\" val=\"1\"/></PROPERTIES>", false },
    };

    // Each way the file is written first: a processor starting (either
    // product) and a preference written with no program running.
    const std::function<void()> writers[] = {
        [] { makeProcessor (Deliverable::plugin); },
        [] { makeProcessor (Deliverable::program); },
        [] { GlobalPreferences::write ("hostSync", true); },
    };

    for (const auto& c : cases)
    {
        for (const auto& writeFirst : writers)
        {
            SCOPED_TRACE (c.label);
            // A fresh preferences scope is opened for each case and writer pair, so no pair sees
            // another pair's file.
            const ScopedPreferences prefs;
            removeBackups();
            // Any kept-file notice left over from an earlier pair is taken and discarded, so the
            // check at the end sees only this pair's.
            GlobalPreferences::takeKeptUnreadableFile();
            const auto file = ScopedPreferences::location();
            ASSERT_TRUE (file.replaceWithText (c.text));

            // The first write comes from the chosen writer. The second, a plain preference write,
            // must not add another backup.
            writeFirst();
            GlobalPreferences::write ("hostSync", false);

            EXPECT_EQ (backupNumber (1).existsAsFile(), c.unreadable);
            if (c.unreadable)
            {
                EXPECT_EQ (backupNumber (1).loadFileAsString(), c.text);
                EXPECT_FALSE (backupNumber (2).exists()) << "kept once, not at every read";
                // After the rewrite, the preferences file is readable again.
                EXPECT_TRUE (juce::PropertiesFile (sorvanePrefsOptions()).isValidFile());
            }
            else
            {
                EXPECT_TRUE (juce::PropertiesFile (sorvanePrefsOptions()).getBoolValue ("darkMode")) << "nothing readable is lost";
            }

            // The window that tells the user takes it once.
            EXPECT_EQ (GlobalPreferences::takeKeptUnreadableFile(), c.unreadable ? backupNumber (1) : juce::File());
            // The notice is handed out once. A second take returns an empty file.
            EXPECT_EQ (GlobalPreferences::takeKeptUnreadableFile(), juce::File());
        }
    }
    removeBackups();
}

TEST (UnreadablePreferences, EachUnreadableFileGetsABackupOfItsOwn)
{
    const ScopedPreferences prefs;
    removeBackups();
    const auto file = ScopedPreferences::location();

    ASSERT_TRUE (file.replaceWithText ("first"));
    GlobalPreferences::keepUnreadableFile();
    ASSERT_TRUE (file.replaceWithText ("second"));
    // A second unreadable file does not overwrite the first backup. It goes to ".bak2", and the
    // call returns that name.
    EXPECT_EQ (GlobalPreferences::keepUnreadableFile(), backupNumber (2));

    EXPECT_EQ (backupNumber (1).loadFileAsString(), "first");
    EXPECT_EQ (backupNumber (2).loadFileAsString(), "second");
    // The notice is taken so it does not reach a later test.
    GlobalPreferences::takeKeptUnreadableFile();
    removeBackups();
}

TEST (UnreadablePreferences, BytesThatAreNotUtf8AreReadAsWindows1252AndNothingIsLost)
{
    const ScopedPreferences prefs;
    removeBackups();
    GlobalPreferences::takeKeptUnreadableFile();
    const auto file = ScopedPreferences::location();
    // The lone 0xE9 byte is not valid UTF-8. The test expects it to be read as Windows-1252 and
    // written back as the two UTF-8 bytes in the expected value.
    const char latin1[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<PROPERTIES><VALUE name=\"exportFolder\" val=\"/music/Caf\xe9\"/><VALUE name=\"hostSync\" val=\"1\"/></PROPERTIES>";
    // Leaving out the terminating null writes exactly the text's bytes.
    ASSERT_TRUE (file.replaceWithData (latin1, sizeof (latin1) - 1));

    makeProcessor (Deliverable::plugin);

    const juce::PropertiesFile read (sorvanePrefsOptions());
    EXPECT_EQ (read.getValue ("exportFolder"), juce::String (juce::CharPointer_UTF8 ("/music/Caf\xc3\xa9")));
    EXPECT_TRUE (read.getBoolValue ("hostSync"));
    EXPECT_EQ (GlobalPreferences::takeKeptUnreadableFile(), juce::File()) << "repaired, not reset";
    EXPECT_FALSE (backupNumber (1).exists());
}

/** Starts a processor with the preferences file spoilt by `spoil` and
    checks that the start-up says the file cannot be saved exactly when a
    save fails, once for the place however many instances start. */
void checkUnwritableSettingsAreToldOfOnce (const std::function<void (const juce::File&)>& spoil)
{
    const ScopedPreferences prefs;
    // Any notice left from earlier is taken first, so the flag read below belongs to this run.
    GlobalPreferences::takeNotWritable();
    const auto file = ScopedPreferences::location();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES/>"));

    {
        makeProcessor (Deliverable::plugin); // a place that takes a save is told of afresh when it stops
        spoil (file);
        makeProcessor (Deliverable::program);
        // The flag is read once, right after the spoilt start-up.
        const bool told = GlobalPreferences::takeNotWritable();

        juce::PropertiesFile settings (sorvanePrefsOptions());
        settings.setValue ("hostSync", true);
        // The notice is compared with a real save through a fresh PropertiesFile, not with a guess
        // about permissions.
        EXPECT_EQ (told, ! settings.save()) << "said exactly when a save fails";
        EXPECT_TRUE (told) << "this place cannot take a save";

        makeProcessor (Deliverable::plugin);
        EXPECT_FALSE (GlobalPreferences::takeNotWritable()) << "once per place";
    }

    // Permissions are restored and a directory left at the file's place is removed, so later tests
    // can write the preferences file again.
    file.getParentDirectory().setReadOnly (false, false);
    file.setReadOnly (false);
    if (file.isDirectory())
        file.deleteRecursively();
}

TEST (UnwritablePreferences, AFolderInTheFilesPlaceIsToldOfOnceAtStartUp)
{
    checkUnwritableSettingsAreToldOfOnce ([] (const juce::File& f)
    {
        // The file is replaced by a directory of the same name, so nothing can be saved in its
        // place.
        f.deleteFile();
        f.createDirectory();
    });
}

TEST (UnwritablePreferences, AReadOnlyFolderIsToldOfOnceAtStartUp)
{
    // As root, permissions do not stop the write and the notice would never come, so the test is
    // skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser; CTest runs this as an unprivileged user too";

    checkUnwritableSettingsAreToldOfOnce ([] (const juce::File& f) { f.getParentDirectory().setReadOnly (true, false); });
}

TEST (UnwritablePreferences, AReadOnlyFileInAWritableFolderIsReplacedSoNothingIsToldOf)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser; CTest runs this as an unprivileged user too";

    // A save writes a file beside it and renames it over the old one, which
    // the folder allows whatever the file's own permissions.
    const ScopedPreferences prefs;
    GlobalPreferences::takeNotWritable();
    const auto file = ScopedPreferences::location();
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES/>"));
    // The file is read-only, but its folder stays writable.
    ASSERT_TRUE (file.setReadOnly (true));

    makeProcessor (Deliverable::program);
    EXPECT_FALSE (GlobalPreferences::takeNotWritable());
    juce::PropertiesFile settings (sorvanePrefsOptions());
    settings.setValue ("hostSync", true);
    EXPECT_TRUE (settings.save());
    // Write access is restored so the scope can clean up the file.
    file.setReadOnly (false);
}

} // namespace
} // namespace sorvane
