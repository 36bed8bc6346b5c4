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

    // The toolbar's "Audio / MIDI" and "Quit" reach the wrapper through these.
    sorvane::StandaloneServices::install ({
        []
        {
            if (auto* holder = juce::StandalonePluginHolder::getInstance())
                holder->showAudioSettingsDialog();
        },
        []
        {
            if (auto* holder = juce::StandalonePluginHolder::getInstance())
                holder->savePluginState();
        } });

    sorvane::SorvaneAudioProcessorEditor::installAsProcessorEditor();
    auto* processor = new sorvane::SorvaneAudioProcessor (sorvane::Deliverable::program);

    // The wrapper stores the session only when the program quits cleanly; it
    // is kept in the same place while the program runs, so a kill loses
    // at most the last second.
    processor->keepSession ([] (const juce::MemoryBlock& state)
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        return holder != nullptr && holder->settings != nullptr
            && sorvane::SessionKeeper::storeInSettings (*holder->settings, state);
    });
    return processor;
}
