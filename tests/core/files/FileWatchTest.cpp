// A watched file tells of every kind of change, and nothing of its
// neighbours'; where its folder cannot be watched it is polled until it can.

#include "core/files/FileWatch.h"

#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvane
{
namespace
{
using test::runMessageLoopUntil;

constexpr int kTestPollMs = 20;

class FileWatchTest : public ::testing::Test
{
protected:
    FileWatchTest() { folder.createDirectory(); }
    ~FileWatchTest() override { folder.getParentDirectory().deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("file-watch-" + juce::Uuid().toString())
                                  .getChildFile ("library");
    const juce::File file = folder.getChildFile ("saved.xml");
    int calls = 0;

    std::unique_ptr<FileWatch> watch()
    {
        return std::make_unique<FileWatch> (file, [this] { ++calls; }, kTestPollMs);
    }

    /** Runs the loop until `change` has been told of; false when it never is. */
    bool toldOf (const std::function<void()>& change)
    {
        const int before = calls;
        change();
        return runMessageLoopUntil ([&] { return calls > before; });
    }
};

TEST_F (FileWatchTest, EveryKindOfChangeIsToldAndNoTimerRuns)
{
    const auto w = watch();
#if JUCE_LINUX || JUCE_BSD
    EXPECT_TRUE (w->isNotified()) << "the kernel tells: nothing polls the file";
#endif

    struct Case
    {
        const char* label;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "created", [&] { file.replaceWithText ("one"); } },
        { "replaced by a rename, as saves do", [&] { file.replaceWithText ("two"); } },
        { "appended in place", [&] { file.appendText ("three"); } },
        { "moved away", [&] { file.moveFileTo (file.getSiblingFile ("elsewhere.xml")); } },
        { "moved back", [&] { file.getSiblingFile ("elsewhere.xml").moveFileTo (file); } },
        { "deleted", [&] { file.deleteFile(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_TRUE (toldOf (c.change));
    }
}

TEST_F (FileWatchTest, ChangesToOtherFilesOfTheFolderAreNotTold)
{
    const auto w = watch();
    if (! w->isNotified())
        GTEST_SKIP() << "polled here: every poll tells";

    for (int i = 0; i < 20; ++i)
        folder.getChildFile ("other-" + juce::String (i) + ".xml").replaceWithText ("x");
    folder.getChildFile ("saved.xml.lock").replaceWithText ("x");

    // The file's own change comes after all of theirs: by the time it is
    // told, theirs have been read as well.
    ASSERT_TRUE (toldOf ([&] { file.replaceWithText ("mine"); }));
    EXPECT_LE (calls, 2) << "a rename tells once; the twenty-one other files not at all";
}

TEST_F (FileWatchTest, AFolderThatIsNotThereIsPolledUntilItCanBeWatched)
{
    folder.deleteRecursively();
    const auto w = watch();
    EXPECT_FALSE (w->isNotified());

    // Polled: the file's creation is found by a poll.
    EXPECT_TRUE (toldOf ([&] { folder.createDirectory(); file.replaceWithText ("first"); }));
#if JUCE_LINUX || JUCE_BSD
    ASSERT_TRUE (runMessageLoopUntil ([&] { return w->isNotified(); })) << "watched once the folder is there";

    // A folder deleted under the watch is polled again, then watched again.
    EXPECT_TRUE (toldOf ([&] { folder.deleteRecursively(); }));
    EXPECT_FALSE (w->isNotified());
    EXPECT_TRUE (toldOf ([&] { folder.createDirectory(); file.replaceWithText ("again"); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return w->isNotified(); }));
    EXPECT_TRUE (toldOf ([&] { file.replaceWithText ("watched"); }));
#endif
}

} // namespace
} // namespace sorvane
