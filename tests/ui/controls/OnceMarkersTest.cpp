/*
 * Checks that a once-only notice counts as shown when either its marker file or its preference is
 * set, and that marking it writes both. Each test runs for two products: the program, whose
 * preferences go to a store installed through GlobalPreferences, and the plug-in, which reads and
 * writes the preferences file.
 */
#include "ui/controls/OnceMarkers.h"

#include "engine/processor/Preferences.h"
#include "engine/support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

constexpr const char* kMarker = ".patternintro";
constexpr const char* kKey = "patternIntroShown";

/** The program's wrapper keeps the preferences in a store of its own; the
    plug-in has none and uses the file. */
class OnceMarkersTest : public ::testing::TestWithParam<bool>
{
protected:
    // Each test starts without the marker file, and in the program case shared preferences are
    // routed to wrapperStore.
    OnceMarkersTest()
    {
        onceMarkerFile (kMarker).deleteFile();
        if (program())
            GlobalPreferences::setSharedStoreProvider ([this] { return &wrapperStore; });
    }

    ~OnceMarkersTest() override
    {
        // The provider captures this, so it is removed before the fixture is destroyed.
        GlobalPreferences::setSharedStoreProvider (nullptr);
        onceMarkerFile (kMarker).deleteFile();
    }

    bool program() const { return GetParam(); }

    // Reads the preferences file directly, bypassing any store that has been installed.
    bool preferenceOnFile() { return juce::PropertiesFile (sorvanePrefsOptions()).getBoolValue (kKey, false); }

    test::ScopedPreferences prefs;
    juce::PropertySet wrapperStore;
};

TEST_P (OnceMarkersTest, eitherTheMarkerOrThePreferenceCounts)
{
    struct Case
    {
        const char* label;
        bool marker, preference, shown;
    };
    const Case cases[] = {
        { "neither", false, false, false },
        { "the marker alone", true, false, true },
        { "the preference alone", false, true, true },
        { "both", true, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        onceMarkerFile (kMarker).deleteFile();
        if (c.marker)
            onceMarkerFile (kMarker).replaceWithText ("1");
        GlobalPreferences::write (kKey, c.preference);
        EXPECT_EQ (wasShownOnce (kMarker, kKey), c.shown);
    }
}

TEST_P (OnceMarkersTest, markingWritesTheMarkerAndThePreference)
{
    markShownOnce (kMarker, kKey);
    EXPECT_EQ (onceMarkerFile (kMarker).loadFileAsString(), "1");
    EXPECT_EQ (onceMarkerFile (kMarker).getParentDirectory(), AppState::sharedFolder());
    if (program())
        EXPECT_TRUE (wrapperStore.getBoolValue (kKey, false)); // the wrapper writes its store to the file
    else
        EXPECT_TRUE (preferenceOnFile());

    // Once the marker is deleted, the preference written by markShownOnce is enough on its own to
    // count as shown.
    onceMarkerFile (kMarker).deleteFile();
    EXPECT_TRUE (wasShownOnce (kMarker, kKey));
}

// Runs each test once per product, naming the runs program and plugin.
INSTANTIATE_TEST_SUITE_P (Products, OnceMarkersTest, ::testing::Values (true, false),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "program" : "plugin"; });

} // namespace
} // namespace sorvane
