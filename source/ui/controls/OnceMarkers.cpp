#include "ui/controls/OnceMarkers.h"

#include "core/document/AppState.h"
#include "engine/processor/Preferences.h"

namespace sorvane
{

juce::File onceMarkerFile (const juce::String& name)
{
    return AppState::sharedFolder().getChildFile (name);
}

bool wasShownOnce (const juce::String& markerName, const juce::String& prefKey)
{
    if (onceMarkerFile (markerName).existsAsFile())
        return true;

    bool shown = false;
    GlobalPreferences::read ([&] (const juce::PropertySet& prefs) { shown = prefs.getBoolValue (prefKey, false); });
    return shown;
}

void markShownOnce (const juce::String& markerName, const juce::String& prefKey)
{
    onceMarkerFile (markerName).replaceWithText ("1");
    // Through the program's settings store while it runs, which would
    // otherwise write its older copy of the file over this key.
    GlobalPreferences::write (prefKey, true);
}

} // namespace sorvane
