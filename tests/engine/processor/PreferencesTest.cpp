// The global preferences file when it cannot be read: kept beside itself
// before anything writes a new one, and handed to the window once.

#include "engine/support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace test;

juce::File backupNumber (int n)
{
    const auto file = ScopedPreferences::location();
    return file.getSiblingFile (file.getFileName() + ".bak" + (n > 1 ? juce::String (n) : juce::String()));
}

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
            const ScopedPreferences prefs;
            removeBackups();
            GlobalPreferences::takeKeptUnreadableFile();
            const auto file = ScopedPreferences::location();
            ASSERT_TRUE (file.replaceWithText (c.text));

            writeFirst();
            GlobalPreferences::write ("hostSync", false);

            EXPECT_EQ (backupNumber (1).existsAsFile(), c.unreadable);
            if (c.unreadable)
            {
                EXPECT_EQ (backupNumber (1).loadFileAsString(), c.text);
                EXPECT_FALSE (backupNumber (2).exists()) << "kept once, not at every read";
                EXPECT_TRUE (juce::PropertiesFile (sorvanePrefsOptions()).isValidFile());
            }
            else
            {
                EXPECT_TRUE (juce::PropertiesFile (sorvanePrefsOptions()).getBoolValue ("darkMode")) << "nothing readable is lost";
            }

            // The window that tells the user takes it once.
            EXPECT_EQ (GlobalPreferences::takeKeptUnreadableFile(), c.unreadable ? backupNumber (1) : juce::File());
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
    EXPECT_EQ (GlobalPreferences::keepUnreadableFile(), backupNumber (2));

    EXPECT_EQ (backupNumber (1).loadFileAsString(), "first");
    EXPECT_EQ (backupNumber (2).loadFileAsString(), "second");
    GlobalPreferences::takeKeptUnreadableFile();
    removeBackups();
}

} // namespace
} // namespace sorvane
