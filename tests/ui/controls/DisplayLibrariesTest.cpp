// The program names the display libraries it cannot open, before JUCE
// would reach the display without them.

#include "ui/controls/DisplayLibraries.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

TEST (DisplayLibrariesTest, OnlyTheLibrariesTheLoaderCannotOpenAreMissingInTheirOrder)
{
    // Two made-up names sit around libc.so.6, which the loader can open.
    const std::vector<DisplayLibraries::Library> asked {
        { "libsorvane-absent-one.so.9", "absent-one" },
        { "libc.so.6", "libc6" },
        { "libsorvane-absent-two.so.9", "absent-two" },
    };
    // Only the two absent ones come back, in the order asked.
    const auto absent = DisplayLibraries::missing (asked);
    ASSERT_EQ (absent.size(), 2u);
    EXPECT_STREQ (absent[0].package, "absent-one");
    EXPECT_STREQ (absent[1].package, "absent-two");
}

TEST (DisplayLibrariesTest, WhereTheTestsShowWindowsEveryWindowingLibraryOpens)
{
    // Where these tests show windows, every library the windowing opens must load; on failure, the
    // message names those missing.
    const auto absent = DisplayLibraries::missing (DisplayLibraries::openedByTheWindowing());
    EXPECT_TRUE (absent.empty()) << DisplayLibraries::messageFor (absent);
}

TEST (DisplayLibrariesTest, TheMessageNamesEachFileAndThePackagesToInstall)
{
    // One missing file gives singular wording; two give plural wording, list both files and put
    // both packages on one install line.
    const auto one = DisplayLibraries::messageFor ({ { "libX11.so.6", "libx11-6" } });
    EXPECT_NE (one.find ("lacks libX11.so.6."), std::string::npos) << one;
    EXPECT_NE (one.find ("the package that holds it"), std::string::npos) << one;
    EXPECT_NE (one.find ("apt install libx11-6\n"), std::string::npos) << one;

    const auto two = DisplayLibraries::messageFor ({ { "libX11.so.6", "libx11-6" }, { "libXext.so.6", "libxext6" } });
    EXPECT_NE (two.find ("lacks libX11.so.6, libXext.so.6."), std::string::npos) << two;
    EXPECT_NE (two.find ("the packages that hold them"), std::string::npos) << two;
    EXPECT_NE (two.find ("apt install libx11-6 libxext6\n"), std::string::npos) << two;
}

} // namespace
} // namespace sorvane
