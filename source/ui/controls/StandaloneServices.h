#pragma once

#include <functional>

namespace sorvane
{

/** What the standalone program's wrapper offers the interface. The wrapper's
    holder can be reached only in the program's own build, so the program's
    entry point installs these; in the plug-in (and in tests that install
    nothing) each is empty and callers skip it. Message thread only. */
struct StandaloneServices
{
    /** Opens the wrapper's audio and MIDI settings dialog (ALSA or JACK devices, MIDI inputs). */
    std::function<void()> showAudioSettings;
    /** Stores the instance's state in the wrapper's settings, as closing its window does. */
    std::function<void()> savePluginState;
    /** Whether the wrapper has an audio output device open to play through. */
    std::function<bool()> hasAudioOutput;

    /** Replaces the installed services (an empty set uninstalls them). */
    static void install (StandaloneServices services);
    static const StandaloneServices& installed();
};

} // namespace sorvane
