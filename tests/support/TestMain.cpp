// One main for every test executable: isolates the home folder before JUCE
// starts, brings up the message manager once and turns JUCE assertions into
// test failures.
#include "support/TemporaryHome.h"
#include "support/TestData.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
// JUCE reports failed assertions through the current logger when assertion
// logging is on (the sanitizer build); a test that trips one fails.
class FailingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};
} // namespace

const char* sorvane::test::dataDirectory()
{
    return SORVANE_TEST_DATA_DIR;
}

int main (int argc, char** argv)
{
    sorvane::test::useTemporaryHome ("sorvane-test");
    testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;
    FailingLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    const int result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
