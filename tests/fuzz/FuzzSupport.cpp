#include "fuzz/FuzzSupport.h"

#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

namespace sorvane::fuzz
{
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
