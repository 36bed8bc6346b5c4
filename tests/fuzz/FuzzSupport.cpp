#include "fuzz/FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace sorvane::fuzz
{
void initialiseOnce()
{
    static const bool done = []
    {
        // Fuzzing never touches the real home folder.
        char pattern[] = "/tmp/sorvane-fuzz-XXXXXX";
        if (mkdtemp (pattern) == nullptr)
            std::abort();
        const std::string home = pattern;
        mkdir ((home + "/.config").c_str(), 0700);
        setenv ("HOME", home.c_str(), 1);
        setenv ("TMPDIR", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);

        // Lives for the whole run and is never destroyed: at exit JUCE's own
        // statics may already be gone. The static pointer keeps it reachable.
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        return juce != nullptr;
    }();
    (void) done;
}
} // namespace sorvane::fuzz
