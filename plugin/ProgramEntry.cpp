#include "engine/jack/JackMidiPorts.h"
#include "engine/jack/JackStallWatch.h"
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/Preferences.h"
#include "ui/editor/PluginEditor.h"
#include "ui/controls/QuitRequests.h"
#include "ui/controls/StandaloneServices.h"
#include "ui/controls/UnsavedWork.h"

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

namespace
{
// The wrapper's window, whose close button asks first while library changes
// have not reached the file, as the menu's Quit does.
class ProgramWindow : public juce::StandaloneFilterWindow
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

    void closeButtonPressed() override
    {
        auto* processor = dynamic_cast<sorvane::SorvaneAudioProcessor*> (getAudioProcessor());
        auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
        if (editor == nullptr)
        {
            StandaloneFilterWindow::closeButtonPressed();
            return;
        }

        sorvane::quitAfterAskingAboutUnsavedWork (*editor, processor->state,
                                                  [window = juce::Component::SafePointer<ProgramWindow> (this)]
                                                  {
                                                      if (window != nullptr)
                                                          window->StandaloneFilterWindow::closeButtonPressed();
                                                  });
    }
};

// While the program plays through JACK, its MIDI joins the same graph: the
// ports open with a JACK device and close when another kind is chosen. A
// client that JACK stops running is opened again (see JackStallWatch).
class JackMidiFollower : private juce::ChangeListener,
                         private juce::Timer
{
public:
    explicit JackMidiFollower (juce::StandalonePluginHolder& h)
        : holder (h),
          ports ([&player = h.player] (const juce::MidiMessage& m) { player.handleIncomingMidiMessage (nullptr, m); })
    {
        if (auto* processor = dynamic_cast<sorvane::SorvaneAudioProcessor*> (holder.processor.get()))
            processor->midiOutputTap = &ports;
        holder.deviceManager.addChangeListener (this);
        follow();
        startTimer (500);
    }

    ~JackMidiFollower() override
    {
        stopTimer();
        holder.deviceManager.removeChangeListener (this);
        ports.close();
        if (auto* processor = dynamic_cast<sorvane::SorvaneAudioProcessor*> (holder.processor.get()))
            processor->midiOutputTap = nullptr;
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { follow(); }

    void follow()
    {
        auto& devices = holder.deviceManager;
        if (devices.getCurrentAudioDeviceType() == "JACK" && devices.getCurrentAudioDevice() != nullptr)
        {
            if (! ports.isOpen() && ports.open ("Sorvane MIDI"))
                watch.restart (ports.cycles(), now());
        }
        else
        {
            ports.close();
        }
    }

    void timerCallback() override
    {
        if (ports.isOpen() && watch.shouldReopen (ports.cycles(), now()))
        {
            ports.reopen();
            watch.restart (ports.cycles(), now());
        }
    }

    static double now() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    juce::StandalonePluginHolder& holder;
    sorvane::JackMidiPorts ports;
    sorvane::JackStallWatch watch;
};

// JUCE's standalone application as the wrapper builds it, with the window above.
class ProgramApplication : public juce::JUCEApplication
{
public:
    ProgramApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #else
        options.folderName = "";
       #endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // The window's settings object reads the file first: bytes that are
        // not UTF-8 are mended, and a file that cannot be read is kept, before it does.
        sorvane::GlobalPreferences::keepUnreadableFile();

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<ProgramWindow> (getApplicationName(), background, appProperties.getUserSettings(), false);
        mainWindow->setVisible (true);
        if (mainWindow->pluginHolder != nullptr)
            jackMidi = std::make_unique<JackMidiFollower> (*mainWindow->pluginHolder);

        // A terminal's Ctrl+C, a logout's SIGTERM and a closed terminal's
        // SIGHUP would end the program at once: they ask as Quit does.
        quitSignals = std::make_unique<sorvane::QuitRequests> ([this] { systemRequestedQuit(); });
    }

    void shutdown() override
    {
        quitSignals = nullptr;
        jackMidi = nullptr;
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // A popup menu or a file chooser goes first: the question shows in the window.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        auto* processor = mainWindow != nullptr ? dynamic_cast<sorvane::SorvaneAudioProcessor*> (mainWindow->getAudioProcessor()) : nullptr;
        auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
        if (editor == nullptr)
        {
            quit();
            return;
        }

        // One question at a time: another request while it shows waits for its answer.
        if (askingToQuit)
            return;
        askingToQuit = true;
        sorvane::quitAfterAskingAboutUnsavedWork (*editor, processor->state, [this]
        {
            askingToQuit = false;
            quit();
        }, [this] { askingToQuit = false; });
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<ProgramWindow> mainWindow;
    std::unique_ptr<JackMidiFollower> jackMidi;
    std::unique_ptr<sorvane::QuitRequests> quitSignals;
    bool askingToQuit = false;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ProgramApplication();
}
