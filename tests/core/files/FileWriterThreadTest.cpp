// Files written from a thread of their own: in the order asked, the latest
// bytes of a file winning, every write asked for done before the writer goes,
// and a failed write leaving the old file as it was. And a settings file kept
// that way reads back as JUCE's own save would have written it.

#include "core/files/FileWriterThread.h"
#include "core/files/SettingsInBackground.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvane
{
namespace
{
// Fixture that gives each test its own folder under the temp directory, with a new UUID in its
// name so it stays apart from other runs' folders; the constructor creates the folder and the
// destructor deletes it along with everything left in it.
class FileWriterThreadTest : public ::testing::Test
{
protected:
    FileWriterThreadTest() { folder.createDirectory(); }
    ~FileWriterThreadTest() override { folder.deleteRecursively(); }

    // Copies the string's UTF-8 bytes into a block without a terminating NUL, because the writer
    // takes bytes rather than text, and a file written from "" must come out empty.
    static juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("file-writer-" + juce::Uuid().toString());
};

TEST_F (FileWriterThreadTest, EachFileEndsWithTheLatestBytesAskedForIt)
{
    struct Write
    {
        const char* file;
        const char* text;
    };
    // Each sequence gets a new writer. The four sequences are: one write; three writes to one
    // file; writes to three files interleaved; and a long text followed by an empty one, so the
    // file must shrink to nothing rather than keep the old bytes.
    const std::vector<std::vector<Write>> sequences = {
        { { "a", "1" } },
        { { "a", "1" }, { "a", "2" }, { "a", "3" } },
        { { "a", "1" }, { "b", "1" }, { "a", "2" }, { "c", "1" }, { "b", "2" } },
        { { "a", "long text first" }, { "a", "" } },
    };

    for (const auto& sequence : sequences)
    {
        // Assigning by name overwrites earlier entries, so this map ends up holding the text each
        // file must finally contain.
        std::map<juce::String, juce::String> latest;
        {
            FileWriterThread writer;
            for (const auto& w : sequence)
            {
                writer.write (folder.getChildFile (w.file), bytesOf (w.text));
                latest[w.file] = w.text;
            }
            // Waits for the queue to empty before the writer's scope ends, so failedWrites is read
            // after all of this sequence's writes have run.
            writer.waitUntilWritten();
            EXPECT_EQ (writer.failedWrites(), 0);
        }
        for (const auto& [name, text] : latest)
            EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), text) << name;
        // Nothing but the files: no temporary file left beside them.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
                   static_cast<int> (latest.size()));
        // Counts names starting with a dot, which the count above skips as hidden, so a temporary
        // file left under such a name fails here.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
        // Empties the folder between sequences so that files from one sequence cannot count
        // towards the next one's expected number.
        folder.deleteRecursively();
        folder.createDirectory();
    }
}

// Each of the 200 files is written once and the writer is destroyed straight away, so its
// destructor must carry out all of the queued writes.
TEST_F (FileWriterThreadTest, WritesLandInTheOrderAskedAndAllBeforeTheWriterGoes)
{
    // Each file's write asked after the one before it: their times on disk follow.
    constexpr int kFiles = 200;
    {
        FileWriterThread writer;
        for (int i = 0; i < kFiles; ++i)
            writer.write (folder.getChildFile (juce::String (i)), bytesOf ("file " + juce::String (i)));
    } // no wait: the writer's end finishes them

    // A default Time is zero milliseconds, so the first file always passes; after that, each
    // modification time must be no earlier than the previous file's. The check is "greater or
    // equal" because two writes can land in the same millisecond.
    juce::Time previous;
    for (int i = 0; i < kFiles; ++i)
    {
        const auto file = folder.getChildFile (juce::String (i));
        ASSERT_EQ (file.loadFileAsString(), "file " + juce::String (i));
        const auto written = file.getLastModificationTime();
        EXPECT_GE (written.toMilliseconds(), previous.toMilliseconds()) << i;
        previous = written;
    }
}

// The write's target has a regular file where its parent folder should be, so it cannot be made;
// the failure must be counted once, and an unrelated existing file must be left untouched.
TEST_F (FileWriterThreadTest, AFailedWriteIsCountedAndKeepsTheOldFile)
{
    const auto kept = folder.getChildFile ("kept");
    ASSERT_TRUE (kept.replaceWithText ("old"));
    const auto notAFolder = folder.getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    FileWriterThread writer;
    writer.write (notAFolder.getChildFile ("inside"), bytesOf ("never"));
    writer.waitUntilWritten();
    EXPECT_EQ (writer.failedWrites(), 1);
    EXPECT_EQ (kept.loadFileAsString(), "old");
}

// After the write the link is still a symbolic link and the target holds the new text, so the
// writer follows the link and replaces what it points to, leaving the link itself in place.
TEST_F (FileWriterThreadTest, ASymbolicLinkIsKeptAndItsTargetReplaced)
{
    const auto target = folder.getChildFile ("real");
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto link = folder.getChildFile ("link");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    FileWriterThread writer;
    writer.write (link, bytesOf ("new"));
    writer.waitUntilWritten();
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "new");
}

TEST_F (FileWriterThreadTest, SettingsWrittenInTheBackgroundReadBackAsJuceWritesThem)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "settings";
    options.filenameSuffix = "settings";
    options.folderName = folder.getFullPathName();
    // In JUCE a negative delay turns off the PropertiesFile's own timed saves, so the only saves
    // are the ones the background writer makes.
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    const auto file = options.getDefaultFile();

    // The values include XML markup, unclosed markup and the characters XML escapes, so each one
    // must be stored escaped and read back whole.
    const std::map<juce::String, juce::String> values = {
        { "plain", "a value" },
        { "xml", "<DEVICESETUP deviceType=\"ALSA\"/>" },
        { "markup-like", "<not closed" },
        { "quoted", "\"&<>'" },
    };
    {
        juce::PropertiesFile settings (options);
        SettingsInBackground writer (settings);
        for (const auto& [key, value] : values)
            settings.setValue (key, value);
        // Once finishWrites has returned, the settings must no longer need saving; JUCE's
        // destructor then saves nothing itself, so the file on disk is the background writer's.
        writer.finishWrites();
        EXPECT_FALSE (settings.needsToBeSaved());
    }

    // A fresh PropertiesFile built from the same options parses the file with JUCE's own reader;
    // every value must come back exactly as it was set.
    const juce::PropertiesFile reread (options);
    ASSERT_TRUE (reread.isValidFile());
    for (const auto& [key, value] : values)
        EXPECT_EQ (reread.getValue (key), value) << key;
}

} // namespace
} // namespace sorvane
