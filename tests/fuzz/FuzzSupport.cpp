#include "fuzz/FuzzSupport.h"

#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace sorvane::fuzz
{
namespace
{
class TrappingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        if (! message.startsWith ("JUCE Assertion failure"))
            return;

        // JUCE's XML parser accepts element names it then asserts are not
        // valid names; that check is the parser's own, not ours.
        if (message.contains ("juce_XmlElement.cpp"))
            return;

        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        std::abort();
    }
};

TrappingLogger& trappingLogger()
{
    static auto* logger = new TrappingLogger(); // never destroyed, like JUCE here
    return *logger;
}
} // namespace

AssertionTrap::AssertionTrap() { juce::Logger::setCurrentLogger (&trappingLogger()); }
AssertionTrap::~AssertionTrap() { juce::Logger::setCurrentLogger (nullptr); }

void initialiseOnce()
{
    static const bool done = []
    {
        test::useTemporaryHome ("sorvane-fuzz");

        // Lives for the whole run and is never destroyed: at exit JUCE's own
        // statics may already be gone. The static pointer keeps it reachable.
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        return juce != nullptr;
    }();
    (void) done;
}
} // namespace sorvane::fuzz
