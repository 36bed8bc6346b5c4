#include "fuzz/FuzzSupport.h"

#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace sorvane::fuzz
{
namespace
{
// A JUCE assertion reached from outside input is a fault like a crash: stop
// there, so the fuzzer keeps the input that led to it.
class TrappingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());
            std::abort();
        }
    }
};
} // namespace

void initialiseOnce()
{
    static const bool done = []
    {
        test::useTemporaryHome ("sorvane-fuzz");

        // Lives for the whole run and is never destroyed: at exit JUCE's own
        // statics may already be gone. The static pointer keeps it reachable.
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        static auto* logger = new TrappingLogger();
        juce::Logger::setCurrentLogger (logger);
        return juce != nullptr;
    }();
    (void) done;
}
} // namespace sorvane::fuzz
