#include "engine/PluginProcessor.h"
#include "engine/Preferences.h"
#include "ui/PluginEditor.h"
#include "ui/StandaloneServices.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The standalone program: stereo output and the built-in synthesizer.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The wrapper keeps the shared preferences file open and rewrites it whole
    // from memory: once its window exists, preferences go through its store.
    sorvane::GlobalPreferences::setSharedStoreProvider ([]() -> juce::PropertySet*
    {
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            return holder->settings.get();
        return nullptr;
    });

    // The toolbar's "Audio / MIDI" and "Quit", and "Play" asking whether
    // anything can sound, reach the wrapper through these.
    sorvane::StandaloneServices services;
    services.showAudioSettings = []
    {
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            holder->showAudioSettingsDialog();
    };
    services.savePluginState = []
    {
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            holder->savePluginState();
    };
    services.hasAudioOutput = []
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr)
            return true; // no wrapper to ask: say nothing
        auto* device = holder->deviceManager.getCurrentAudioDevice();
        return device != nullptr && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
    };
    sorvane::StandaloneServices::install (std::move (services));

    sorvane::SorvaneAudioProcessorEditor::installAsProcessorEditor();
    return new sorvane::SorvaneAudioProcessor (sorvane::Deliverable::program);
}
