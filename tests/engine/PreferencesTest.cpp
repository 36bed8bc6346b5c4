/*
 * Checks "once markers", which record that something was shown once. Each marker is kept both as a
 * file in the shared folder and as a boolean preference. wasShownOnce counts either one;
 * markShownOnce writes both. While a shared store provider is set, the preference is read and
 * written through that store instead. The fixture deletes the ".tour" marker before and after each
 * test, and each test sets its preferences through ScopedPreferences.
 */
#include "engine/Preferences.h"

#include "engine/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::ScopedPreferences;

class OnceMarkersTest : public ::testing::Test
{
protected:
    // deleteRecursively also removes a directory at the marker's path, which the folder case
    // creates.
    void SetUp() override { onceMarkerFile (".tour").deleteRecursively(); }
    void TearDown() override { onceMarkerFile (".tour").deleteRecursively(); }
};

TEST_F (OnceMarkersTest, eitherTheMarkerFileOrThePreferenceCountsAsShown)
{
    struct Case
    {
        const char* label;
        bool markerFile;
        bool markerFolder;
        bool preference;
        bool shown;
    };
    const Case cases[] = {
        { "neither", false, false, false, false },
        { "marker file only", true, false, false, true },
        { "preference only", false, false, true, true },
        { "both", true, false, true, true },
        { "a folder of the marker's name is no marker", false, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedPreferences prefs (c.preference ? std::map<juce::String, juce::var> { { "interfaceTourShown", true } }
                                              : std::map<juce::String, juce::var> {});
        const auto marker = onceMarkerFile (".tour");
        // This cleanup runs per case, because the previous loop iteration may have left a file or
        // a folder there.
        marker.deleteRecursively();
        if (c.markerFile)
        {
            ASSERT_TRUE (marker.replaceWithText ("1"));
        }
        if (c.markerFolder)
        {
            // A directory at the marker's path must not count as shown: that case expects false.
            ASSERT_TRUE (marker.createDirectory());
        }

        EXPECT_EQ (wasShownOnce (".tour", "interfaceTourShown"), c.shown);
    }
}

TEST_F (OnceMarkersTest, markingWritesTheMarkerAndThePreference)
{
    ScopedPreferences none;
    // Removing the whole folder first checks that marking still succeeds and places the marker
    // inside sharedFolder.
    AppState::sharedFolder().deleteRecursively(); // the folder is made again when missing

    markShownOnce (".tour", "interfaceTourShown");

    const auto marker = onceMarkerFile (".tour");
    EXPECT_EQ (marker.getParentDirectory(), AppState::sharedFolder());
    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_EQ (marker.loadFileAsString(), juce::String ("1"));

    juce::PropertiesFile file (sorvanePrefsOptions());
    EXPECT_TRUE (file.getBoolValue ("interfaceTourShown", false));
    // Only the named key is written; another feature's key stays absent.
    EXPECT_FALSE (file.containsKey ("patternIntroShown"));

    marker.deleteFile();
    EXPECT_TRUE (wasShownOnce (".tour", "interfaceTourShown")); // the preference alone still counts
    // A different marker name with its key unset still reads as not shown.
    EXPECT_FALSE (wasShownOnce (".patternintro", "patternIntroShown"));
}

TEST_F (OnceMarkersTest, whileTheProgramsStoreExistsThePreferenceGoesThroughIt)
{
    ScopedPreferences none;
    juce::PropertySet store;
    // The provider hands out the local store. It is cleared before the checks, so nothing reaches
    // the store through the provider once store leaves scope.
    GlobalPreferences::setSharedStoreProvider ([&store] { return &store; });

    markShownOnce (".tour", "interfaceTourShown");
    // This test wrote no ".patternintro" marker, so true here can only come from the key written
    // through the store.
    const bool shownThroughStore = wasShownOnce (".patternintro", "interfaceTourShown");
    GlobalPreferences::setSharedStoreProvider (nullptr);

    EXPECT_TRUE (store.getBoolValue ("interfaceTourShown", false));
    EXPECT_TRUE (shownThroughStore);
    // With the store in use, the preferences file itself is not created.
    EXPECT_FALSE (ScopedPreferences::location().existsAsFile()); // the program's wrapper saves it
}

} // namespace
} // namespace sorvane
