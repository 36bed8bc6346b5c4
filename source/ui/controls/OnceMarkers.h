#pragma once

// What the program shows once per machine (the interface tour, the pattern
// introduction) is remembered twice: by a marker file holding "1" in the
// shared folder and by a global preference. Either one counts.

#include <juce_core/juce_core.h>

namespace sorvane
{

/** The marker file `name` in the folder every instance shares. */
juce::File onceMarkerFile (const juce::String& name);

/** True when the marker exists as a file or the preference `prefKey` is true. */
bool wasShownOnce (const juce::String& markerName, const juce::String& prefKey);

/** Writes the marker ("1") and sets the preference; failures are ignored
    (the other record still counts). */
void markShownOnce (const juce::String& markerName, const juce::String& prefKey);

} // namespace sorvane
