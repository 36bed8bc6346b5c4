#include "engine/jack/JackAudioDevice.h"
#include "engine/jack/JackMidiPorts.h"
#include "engine/jack/JackServerWatch.h"
#include "engine/jack/JackStallWatch.h"
#include "engine/processor/DevicePlayer.h"
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/Preferences.h"
#include "core/files/SettingsInBackground.h"
#include "ui/editor/PluginEditor.h"
#include "ui/controls/DisplayLibraries.h"
#include "ui/controls/QuitRequests.h"
#include "ui/controls/StandaloneServices.h"
#include "ui/controls/UnsavedWork.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>
#include <utility>

namespace
{
// The toolbar's "Audio / MIDI": the wrapper's settings dialog, opened
// through the program's audio (ProgramAudio) once it exists.
void showAudioSettings (juce::StandalonePluginHolder&);
} // namespace

// The standalone program: stereo output and the built-in synthesizer.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Before the wrapper's device manager looks for a JACK server, which
    // libjack reports on the standard error stream when none runs.
    sorvane::JackLibrary::quietenMessages();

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
            showAudioSettings (*holder);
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
// The wrapper's holder hands the device manager a private forwarder to its
// AudioProcessorPlayer and offers no way to take it back; an explicit
// instantiation may name a private member, which is how the program reaches it.
struct WrapperCallbackTag {};
juce::AudioIODeviceCallback& wrapperCallback (juce::StandalonePluginHolder&, WrapperCallbackTag);

template <auto member>
struct WrapperCallbackAccess
{
    friend juce::AudioIODeviceCallback& wrapperCallback (juce::StandalonePluginHolder& holder, WrapperCallbackTag)
    {
        return holder.*member;
    }
};
template struct WrapperCallbackAccess<&juce::StandalonePluginHolder::maxSizeEnforcer>;

// The JACK client of the program's audio.
const char* const kJackAudioClient = "Sorvane";

// The program's audio: the device's callback reaches the processor through
// the project's DevicePlayer, which takes no lock on the audio thread, in
// place of the wrapper's AudioProcessorPlayer, which takes two in every
// block (and a third for MIDI from devices). The wrapper's player is left
// without a processor, so its start and stop calls reach nothing. (The
// wrapper's options menu, whose reset would make a new processor under it,
// cannot be reached: the editor removes the window's title bar.)
//
// JACK is the program's own kind of device (JUCE's is left out of the build:
// it locks in every block), registered here under JUCE's name for it, so
// saved settings keep choosing it. Its device calls the DevicePlayer's
// blocks itself, past the device manager, which takes its own lock around
// every block; only while the settings dialog is up do the blocks go
// through the manager, which mixes the dialog's test sound into them and
// measures their level.
class ProgramAudio : private juce::Value::Listener,
                     private juce::ComponentListener
{
public:
    explicit ProgramAudio (juce::StandalonePluginHolder& h) : holder (h)
    {
        auto& devices = holder.deviceManager;
        devices.removeMidiInputDeviceCallback ({}, &holder.player);
        devices.removeAudioCallback (&wrapperCallback (holder, {}));
        holder.player.setProcessor (nullptr);
        addJack();

        if (holder.processor != nullptr)
        {
            player = std::make_unique<sorvane::DevicePlayer> (*holder.processor, [&devices] { return devices.getDefaultMidiOutput(); });
            player->setInputMuted (holder.muteInput.load());
            holder.getMuteInputValue().addListener (this);
            devices.addAudioCallback (player.get());
            devices.addMidiInputDeviceCallback ({}, player.get());
            playDirectly();
        }
        current = this;
    }

    ~ProgramAudio() override
    {
        current = nullptr;
        for (auto* dialog : settingsDialogs)
            dialog->removeComponentListener (this);
        holder.getMuteInputValue().removeListener (this);
        if (player == nullptr)
            return;
        if (jack != nullptr)
            jack->playDirectly (nullptr);
        holder.deviceManager.removeMidiInputDeviceCallback ({}, player.get());
        holder.deviceManager.removeAudioCallback (player.get());
    }

    static ProgramAudio* instance() { return current; }

    void showSettings()
    {
        if (jack != nullptr)
            jack->playDirectly (nullptr);
        holder.showAudioSettingsDialog();

        // The dialog is the newest window on the desktop, and goes when closed.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            {
                if (settingsDialogs.addIfNotAlreadyThere (dialog))
                    dialog->addComponentListener (this);
                break;
            }
        }
        playDirectly(); // none found: nothing to wait for
    }

private:
    void addJack()
    {
        auto& devices = holder.deviceManager;
        auto type = std::make_unique<sorvane::JackAudioDeviceType> (kJackAudioClient);
        jack = type.get();
        devices.addAudioDeviceType (std::move (type));
        jack->scanForDevices();

        // With nothing chosen yet and no other kind of device to play on,
        // a running server is taken, as JUCE took its own JACK device.
        const bool nothingSaved = holder.settings == nullptr || holder.settings->getXmlValue ("audioSetup") == nullptr;
        if (nothingSaved && devices.getCurrentAudioDevice() == nullptr && ! jack->getDeviceNames (false).isEmpty())
            devices.setCurrentAudioDeviceType ("JACK", false);
    }

    void playDirectly()
    {
        if (jack != nullptr && player != nullptr && settingsDialogs.isEmpty())
            jack->playDirectly (player.get());
    }

    void componentBeingDeleted (juce::Component& component) override
    {
        settingsDialogs.removeFirstMatchingValue (&component);
        playDirectly();
    }

    void valueChanged (juce::Value& value) override
    {
        if (player != nullptr)
            player->setInputMuted ((bool) value.getValue());
    }

    static inline ProgramAudio* current = nullptr; // message thread

    juce::StandalonePluginHolder& holder;
    sorvane::JackAudioDeviceType* jack = nullptr; // the device manager's
    std::unique_ptr<sorvane::DevicePlayer> player;
    juce::Array<juce::Component*> settingsDialogs;
};

void showAudioSettings (juce::StandalonePluginHolder& holder)
{
    if (auto* audio = ProgramAudio::instance())
        audio->showSettings();
    else
        holder.showAudioSettingsDialog();
}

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
// client that JACK stops running is opened again (see JackStallWatch). When
// the server itself stops, the musician is told, and the program joins it
// again when it returns (see JackServerWatch), its connections with it.
// Started while no server runs, with JACK chosen, the program joins the
// server as soon as it appears (JUCE's device manager looks for devices only
// when asked); the saved setup's JACK device is opened that way at start too,
// since the program's kind of device joins the manager after it opened the
// saved setup.
class JackMidiFollower : private juce::ChangeListener,
                         private juce::Timer
{
public:
    explicit JackMidiFollower (juce::StandalonePluginHolder& h) : holder (h)
    {
        if (auto* processor = program())
        {
            processor->midiOutputTap = &ports;
            processor->midiInputFeed = &ports;
        }
        ports.keepConnectionsOf (kJackAudioClient);
        waitForServerIfJackWanted();
        holder.deviceManager.addChangeListener (this);
        follow();
        // JACK's kind of device came after the device manager opened the saved setup.
        if (waitingForServer)
            joinServerIfThere();
    }

    ~JackMidiFollower() override
    {
        stopTimer();
        holder.deviceManager.removeChangeListener (this);
        if (auto* processor = program())
        {
            processor->midiOutputTap = nullptr;
            processor->midiInputFeed = nullptr;
        }
        ports.close();
    }

private:
    // Cheap enough to poll: a few calls into libjack, and while the server
    // is away one failed attempt to reach it per JackServerWatch::kRetrySeconds.
    static constexpr int kTickMilliseconds = 500;
    // After joining again, connections to ports that are not there yet are
    // made when their clients come back within this time.
    static constexpr double kReconnectSeconds = 30.0;
    // Tries to open JACK's audio while its server is there, before the
    // program stops waiting for it (a server that is still starting may
    // refuse the first).
    static constexpr int kJoinTries = 10;

    sorvane::SorvaneAudioProcessor* program() const
    {
        return dynamic_cast<sorvane::SorvaneAudioProcessor*> (holder.processor.get());
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        // Another device chosen by hand while the server was awaited: JACK is no longer wanted.
        if (waitingForServer && ! jackChosen() && deviceKey() != deviceWhileWaiting)
            waitingForServer = false;
        follow();
    }

    bool jackChosen() const { return holder.deviceManager.getCurrentAudioDeviceType() == "JACK"; }

    juce::String deviceKey() const
    {
        auto* device = holder.deviceManager.getCurrentAudioDevice();
        return holder.deviceManager.getCurrentAudioDeviceType() + "/" + (device != nullptr ? device->getName() : juce::String());
    }

    // With JACK chosen (in the saved settings or now) and no JACK device
    // running, the server is not there yet (or the program's JACK was not yet
    // known to the device manager): JUCE then took another kind of device, or
    // none, and never looks again. The program waits for it.
    void waitForServerIfJackWanted()
    {
        if (jackChosen() && audioRuns())
            return;

        if (jackChosen())
        {
            wantedSetup = holder.deviceManager.getAudioDeviceSetup();
        }
        else
        {
            auto saved = holder.settings != nullptr ? holder.settings->getXmlValue ("audioSetup") : nullptr;
            if (saved == nullptr || saved->getStringAttribute ("deviceType") != "JACK")
                return;
            wantedSetup = setupFrom (*saved);
        }

        waitingForServer = true;
        deviceWhileWaiting = deviceKey();
    }

    // The setup JUCE's device manager would read from its saved state.
    static juce::AudioDeviceManager::AudioDeviceSetup setupFrom (const juce::XmlElement& xml)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        if (xml.getStringAttribute ("audioDeviceName").isNotEmpty())
        {
            setup.inputDeviceName = setup.outputDeviceName = xml.getStringAttribute ("audioDeviceName");
        }
        else
        {
            setup.inputDeviceName = xml.getStringAttribute ("audioInputDeviceName");
            setup.outputDeviceName = xml.getStringAttribute ("audioOutputDeviceName");
        }
        setup.bufferSize = xml.getIntAttribute ("audioDeviceBufferSize", setup.bufferSize);
        setup.sampleRate = xml.getDoubleAttribute ("audioDeviceRate", setup.sampleRate);
        setup.inputChannels.parseString (xml.getStringAttribute ("audioDeviceInChans", "11"), 2);
        setup.outputChannels.parseString (xml.getStringAttribute ("audioDeviceOutChans", "11"), 2);
        setup.useDefaultInputChannels = ! xml.hasAttribute ("audioDeviceInChans");
        setup.useDefaultOutputChannels = ! xml.hasAttribute ("audioDeviceOutChans");
        return setup;
    }

    juce::AudioIODeviceType* jackType() const
    {
        for (auto* type : holder.deviceManager.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                return type;
        return nullptr;
    }

    // One look for the server (a failed attempt to reach it costs little);
    // when it is there, the program's JACK audio opens with the wanted setup,
    // whose ports that are gone give way to the server's first ones.
    void joinServerIfThere()
    {
        auto* type = jackType();
        if (type == nullptr)
        {
            waitingForServer = false;
            return;
        }

        type->scanForDevices();
        const auto outputs = type->getDeviceNames (false);
        const auto inputs = type->getDeviceNames (true);
        if (outputs.isEmpty() && inputs.isEmpty())
            return;

        auto setup = wantedSetup;
        if (! outputs.contains (setup.outputDeviceName))
            setup.outputDeviceName = outputs.isEmpty() ? juce::String() : outputs[0];
        if (setup.inputDeviceName.isNotEmpty() && ! inputs.contains (setup.inputDeviceName))
            setup.inputDeviceName = {};

        auto& devices = holder.deviceManager;
        const auto previousType = devices.getCurrentAudioDeviceType();
        const auto previousSetup = devices.getAudioDeviceSetup();
        // Closed first, so switching kinds does not pause for the old device.
        devices.closeAudioDevice();
        if (! jackChosen())
            devices.setCurrentAudioDeviceType ("JACK", false);
        const auto error = devices.setAudioDeviceSetup (setup, true);
        if (error.isNotEmpty() || ! audioRuns())
        {
            // The device that played meanwhile plays on; a server that is
            // there but will not take the program is given up after a few tries.
            devices.closeAudioDevice();
            if (previousType != "JACK")
            {
                devices.setCurrentAudioDeviceType (previousType, false);
                devices.setAudioDeviceSetup (previousSetup, false);
            }
            if (++failedJoins >= kJoinTries)
                waitingForServer = false;
            return;
        }

        waitingForServer = false;
        std::fprintf (stderr, "Sorvane: joined the JACK server\n");
        follow();
    }

    bool audioRuns() const
    {
        auto* device = holder.deviceManager.getCurrentAudioDevice();
        return device != nullptr && device->isOpen() && device->isPlaying();
    }

    void follow()
    {
        auto& devices = holder.deviceManager;
        if (jackChosen() && devices.getCurrentAudioDevice() != nullptr)
        {
            if (! ports.isOpen() && ports.open ("Sorvane MIDI"))
                opened();
        }
        else
        {
            ports.close();
        }

        // Only JACK has a server to watch and ports to keep: with another kind
        // of device (or none) nothing ticks, unless a server is awaited.
        // Choosing a kind is a change message.
        if (jackChosen() || waitingForServer)
        {
            if (! isTimerRunning())
                startTimer (kTickMilliseconds);
        }
        else
        {
            serverWatch.next (false, false, now());
            toldStopped = false; // another kind of device: no return of this one to tell
            stopTimer();
        }
    }

    void opened()
    {
        stallWatch.restart (ports.cycles(), now());
        reconnectUntil = now() + kReconnectSeconds;
    }

    void timerCallback() override
    {
        if (waitingForServer)
        {
            joinServerIfThere();
            if (waitingForServer)
                return;
        }

        switch (serverWatch.next (jackChosen(), audioRuns() && ! ports.serverStopped(), audioRuns(), now()))
        {
            case sorvane::JackServerWatch::Step::tellStopped:
                lostSetup = holder.deviceManager.getAudioDeviceSetup();
                tellStopped();
                break;
            case sorvane::JackServerWatch::Step::rejoin: rejoin(); break;
            case sorvane::JackServerWatch::Step::tellBack: tellBack(); break;
            case sorvane::JackServerWatch::Step::none: break;
        }

        if (serverWatch.isLost() || ! ports.isOpen() || ports.serverStopped())
            return;

        if (stallWatch.shouldReopen (ports.cycles(), now()) && ports.reopen())
            opened();

        if (now() < reconnectUntil && ports.connectWaiting() > 0)
            return; // what is kept stays as it was until the rest is made
        reconnectUntil = 0.0;
        ports.forgetWaiting();
        ports.keepConnections();
    }

    void tellStopped()
    {
        // Only the MIDI client was thrown out: it joins again unannounced.
        if (audioRuns())
            return;

        std::fprintf (stderr, "Sorvane: audio device stopped (the JACK server went away); joining it again when it returns\n");
        if (auto* processor = program())
        {
            processor->state.pendingToast = "Audio device stopped";
            processor->state.pendingToastIsError = true;
            processor->state.sendChangeMessage();
        }
        toldStopped = true;
    }

    void rejoin()
    {
        // The device keeps a client the server shut down, closed, and a
        // device that fails to open takes the setup's device names with it:
        // a new one is made each time from the setup kept when audio stopped.
        // Without a server it fails at once.
        auto& devices = holder.deviceManager;
        if (! audioRuns())
        {
            devices.closeAudioDevice();
            devices.setAudioDeviceSetup (lostSetup, false);
        }
        if (! audioRuns())
            return;

        if ((ports.serverStopped() || ! ports.isOpen()) && ports.rejoin())
            opened();
        std::fprintf (stderr, "Sorvane: joined the JACK server again\n");
    }

    void tellBack()
    {
        // The stop's error waits for a click: while it stays up, it would say
        // the device is stopped over a program that plays again.
        if (! std::exchange (toldStopped, false))
            return;
        if (auto* processor = program())
        {
            processor->state.pendingToast = "Audio device back";
            processor->state.pendingToastIsError = false;
            processor->state.sendChangeMessage();
        }
    }

    static double now() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    juce::StandalonePluginHolder& holder;
    sorvane::JackMidiPorts ports;
    sorvane::JackStallWatch stallWatch;
    sorvane::JackServerWatch serverWatch;
    juce::AudioDeviceManager::AudioDeviceSetup lostSetup; // the JACK setup that ran until the server went
    juce::AudioDeviceManager::AudioDeviceSetup wantedSetup; // the JACK setup awaiting its server
    bool waitingForServer = false;
    bool toldStopped = false; // the window says the device stopped
    int failedJoins = 0; // tries with the server there that failed
    juce::String deviceWhileWaiting; // the kind and device JUCE took meanwhile
    double reconnectUntil = 0.0;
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
        // Never saved by the file itself, whose save syncs the disk on the
        // message thread: settingsWriter writes it from a thread of its own.
        options.millisecondsBeforeSaving = -1;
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

        if (auto* settings = appProperties.getUserSettings())
            settingsWriter = std::make_unique<sorvane::SettingsInBackground> (*settings);

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<ProgramWindow> (getApplicationName(), background, appProperties.getUserSettings(), false);
        mainWindow->setVisible (true);
        startAudio();

        // A terminal's Ctrl+C, a logout's SIGTERM and a closed terminal's
        // SIGHUP would end the program at once: they ask as Quit does.
        quitSignals = std::make_unique<sorvane::QuitRequests> ([this] { systemRequestedQuit(); });
    }

    void shutdown() override
    {
        quitSignals = nullptr;
        stopAudio();
        mainWindow = nullptr;
        // The window's last settings written, and every write before them done.
        settingsWriter = nullptr;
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
    void startAudio()
    {
        if (mainWindow == nullptr || mainWindow->pluginHolder == nullptr)
            return;
        audio = std::make_unique<ProgramAudio> (*mainWindow->pluginHolder);
        jackMidi = std::make_unique<JackMidiFollower> (*mainWindow->pluginHolder);
    }

    void stopAudio()
    {
        jackMidi = nullptr;
        audio = nullptr;
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<sorvane::SettingsInBackground> settingsWriter;
    std::unique_ptr<ProgramWindow> mainWindow;
    std::unique_ptr<ProgramAudio> audio;
    std::unique_ptr<JackMidiFollower> jackMidi;
    std::unique_ptr<sorvane::QuitRequests> quitSignals;
    bool askingToQuit = false;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ProgramApplication();
}

// The program's own entry point: JUCE's would start the application even where
// the display libraries it opens at run time are missing.
int main (int argc, char* argv[])
{
    const auto absent = sorvane::DisplayLibraries::missing (sorvane::DisplayLibraries::openedByTheWindowing());
    if (! absent.empty())
    {
        std::fputs (sorvane::DisplayLibraries::messageFor (absent).c_str(), stderr);
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
