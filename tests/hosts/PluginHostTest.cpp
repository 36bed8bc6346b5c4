// Loads the built plug-ins through JUCE's own hosting, as a JUCE-based
// sequencer would: the VST3 found, described, played with a running
// transport, saved and restored, its editor shown and closed; and the VST3
// and the LV2 side by side in one process, sharing one library file.
// Links no code of the plug-ins: they bring their own.

#include "support/TemporaryHome.h"
#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace
{
juce::String gVst3Bundle; // the .vst3 bundle folder
juce::String gLv2Folder;  // the folder holding the .lv2 bundle
juce::String gLv2Uri;

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;

using sorvane::test::runMessageLoopFor;
using sorvane::test::runMessageLoopUntil;

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& fileOrUri)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrUri);
    if (found.isEmpty())
    {
        ADD_FAILURE() << format.getName() << " found no plug-in in " << fileOrUri;
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], kSampleRate, kBlock, error);
    if (instance == nullptr)
        ADD_FAILURE() << format.getName() << " could not load " << fileOrUri << ": " << error;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    return instantiate (format, gVst3Bundle);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (gLv2Folder), false, false);
    return instantiate (format, gLv2Uri);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

/** A host transport that plays from bar 1 at 120 BPM in 4/4, advanced by the host after each block. */
class PlayingTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (kBpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / kSampleRate);
        const double ppq = (double) samples / kSampleRate * kBpm / 60.0;
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        return info;
    }

    static constexpr double kBpm = 120.0;
    juce::int64 samples = 0;
};

//==============================================================================
TEST (Vst3Host, theBundleDescribesAMidiEffectNamedSorvaneMidi)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, gVst3Bundle);
    ASSERT_EQ (found.size(), 1);
    const auto& description = *found[0];
    EXPECT_EQ (description.name, "Sorvane MIDI");
    EXPECT_EQ (description.manufacturerName, "Sorvane");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 0);

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_EQ (plugin->getBusCount (true), 0);
    EXPECT_EQ (plugin->getBusCount (false), 0);
}

// The plug-in writes MIDI only: hosts are offered no Output choice.
TEST (Vst3Host, theTwoParametersAndNoOthersShowTheirDefaults)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);

    // Besides the bypass switch every VST3 has, which hosts show as their own.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    juce::StringArray names;
    for (auto* parameter : plugin->getParameters())
        if (parameter != bypass)
            names.add (parameter->getName (100));
    EXPECT_EQ (names, juce::StringArray ({ "Tempo", "Sync to host" })) << names.joinIntoString (", ");

    struct Expected
    {
        const char* name;
        const char* text;
        int numSteps; // as the host's control offers them
    };
    for (const auto& e : { Expected { "Tempo", "96", 0x7fffffff }, Expected { "Sync to host", "Off", 2 } })
    {
        SCOPED_TRACE (e.name);
        auto* parameter = parameterNamed (*plugin, e.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getCurrentValueAsText(), e.text);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());
        EXPECT_TRUE (parameter->isAutomatable());
        if (e.numSteps != 0x7fffffff)
        {
            EXPECT_EQ (parameter->getNumSteps(), e.numSteps);
        }
    }
}

TEST (Vst3Host, aThousandBlocksWithNotesAndAPlayingTransportPassEveryNote)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);

    PlayingTransport transport;
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (kSampleRate, kBlock);

    juce::AudioBuffer<float> audio (1, kBlock);
    int notesIn = 0, notesPassed = 0;
    for (int block = 0; block < 1000; ++block)
    {
        // A note on channel 16 every ten blocks, released five blocks later.
        juce::MidiBuffer midi;
        const int offset = (block * 37) % kBlock;
        if (block % 10 == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (16, 60 + block % 24, (juce::uint8) 100), offset);
            ++notesIn;
        }
        else if (block % 10 == 5)
        {
            midi.addEvent (juce::MidiMessage::noteOff (16, 60 + (block - 5) % 24), offset);
        }
        const juce::MidiBuffer sent (midi);

        audio.clear();
        plugin->processBlock (audio, midi);
        transport.samples += kBlock;

        for (const auto m : sent)
        {
            bool found = false;
            for (const auto out : midi)
                found = found || (out.samplePosition == m.samplePosition && out.getMessage().getDescription() == m.getMessage().getDescription());
            EXPECT_TRUE (found) << "block " << block << ": " << m.getMessage().getDescription() << " at " << m.samplePosition;
            notesPassed += found && m.getMessage().isNoteOn() ? 1 : 0;
        }
        for (const auto out : midi)
            ASSERT_TRUE (out.samplePosition >= 0 && out.samplePosition < kBlock) << "block " << block;

        // The plug-in's timers (the host's transport reaching its document) run meanwhile.
        if (block % 50 == 0)
            runMessageLoopFor (1);
    }
    EXPECT_EQ (notesIn, 100);
    EXPECT_EQ (notesPassed, notesIn);

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}

/** JUCE names a window's type and state with atoms it only looks up, which a
    virtual display with no window manager (and no GTK program run before)
    lacks: a window made with them fails. A desktop always has them. */
void makeWindowManagerAtoms()
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
        XCloseDisplay (display);
    }
}

TEST (Vst3Host, theEditorOpensAndClosesInTheHostsWindow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    makeWindowManagerAtoms();

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // A plain window of the host's holds the plug-in's view.
        juce::Component window;
        window.addAndMakeVisible (*editor);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addToDesktop (0);
        window.setVisible (true);

        // The plug-in's view takes the size it asks for, inside the host's window.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->isShowing() && editor->getWidth() >= 600 && editor->getHeight() >= 400; }))
            << editor->getWidth() << " x " << editor->getHeight();
        runMessageLoopFor (200);

        window.removeChildComponent (editor.get());
        editor.reset();
    }

    // The closed editor's layout is kept under the VST3's own keys in the preferences.
    const auto settings = juce::File ("~/.config/Sorvane.settings");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return settings.loadFileAsString().contains ("uiVST3_sidebarWidth"); }))
        << settings.loadFileAsString();

    // The plug-in keeps running, and opens again, after its editor closed.
    juce::AudioBuffer<float> audio (1, kBlock);
    juce::MidiBuffer midi;
    plugin->prepareToPlay (kSampleRate, kBlock);
    plugin->processBlock (audio, midi);
    std::unique_ptr<juce::AudioProcessorEditor> again (plugin->createEditorIfNeeded());
    EXPECT_NE (again, nullptr);
}

// A laptop's 1366 x 768 screen holds the host's window with the editor at
// its smallest: the host resizes the plug-in's view (checkSizeConstraint,
// then onSize), and the project saved then opens the editor at that size.
TEST (Vst3Host, theHostResizesTheEditorDownToALaptopsScreenAndTheStateKeepsTheSize)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    makeWindowManagerAtoms();
    constexpr int width = 994, height = 714;

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock saved;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::Component window;
        window.addAndMakeVisible (*editor);
        window.setSize (1400, 1000);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->isShowing() && editor->getWidth() >= 1280; }))
            << editor->getWidth() << " x " << editor->getHeight();

        // Smaller than a laptop allows is refused, down to the plug-in's
        // smallest; the laptop's size is taken.
        editor->setSize (950, 650);
        EXPECT_GT (editor->getWidth(), 950);
        EXPECT_GT (editor->getHeight(), 650);
        EXPECT_LE (editor->getWidth(), width);
        EXPECT_LE (editor->getHeight(), height);
        editor->setSize (width, height);
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_EQ (editor->getHeight(), height);
        runMessageLoopFor (50);

        plugin->getStateInformation (saved);
        window.removeChildComponent (editor.get());
    }

    auto reopened = loadVst3();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> editor (reopened->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), width);
    EXPECT_EQ (editor->getHeight(), height);
}

// A new instance's editor opens inside the work area of the screen, with
// room for the host's own frame around it (a host's bar of plug-in controls
// and a window manager's title bar: 62 lines, and 16 columns of borders),
// and at the usual 1280 x 860 where that fits. CTest runs it on a 1366 x 768
// screen as well (hosts.a_new_editor_fits_a_laptop_screen), where the
// editor takes the 706 lines left under the frame: its smallest height.
class NewEditor : public testing::TestWithParam<const char*>
{
};

TEST_P (NewEditor, opensInsideTheScreenWithRoomForTheHostsFrame)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    makeWindowManagerAtoms();
    constexpr int hostFrameWidth = 16, hostFrameHeight = 62;

    auto plugin = juce::String (GetParam()) == "VST3" ? loadVst3() : loadLv2();
    ASSERT_NE (plugin, nullptr);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto room = display->userArea.withTrimmedRight (hostFrameWidth).withTrimmedBottom (hostFrameHeight);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const juce::Point<int> opened { editor->getWidth(), editor->getHeight() };
    EXPECT_LE (opened.x, room.getWidth());
    EXPECT_LE (opened.y, room.getHeight());
    if (room.getWidth() >= 1280 && room.getHeight() >= 860)
    {
        EXPECT_EQ (opened, juce::Point<int> (1280, 860));
    }
    if (display->userArea.getHeight() == 768)
    {
        EXPECT_EQ (opened.y, 706);
    }

    // Shown in the host's window it keeps that size.
    juce::Component window;
    window.addAndMakeVisible (*editor);
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->isShowing(); }));
    runMessageLoopFor (300);
    EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), opened);
    window.removeChildComponent (editor.get());
}

INSTANTIATE_TEST_SUITE_P (BothFormats, NewEditor, testing::Values ("VST3", "LV2"));

//==============================================================================
/** Values a musician set before the session was saved. */
struct SetValues
{
    float tempo = 132.0f;
    const char* sync = "On";
};

void setValues (juce::AudioProcessor& plugin, const SetValues& v)
{
    auto set = [&] (const char* name, float normalised)
    {
        auto* parameter = parameterNamed (plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    };
    set ("Tempo", (v.tempo - 40.0f) / 200.0f);
    set ("Sync to host", 1.0f);
}

void expectValues (juce::AudioProcessor& plugin, const SetValues& v)
{
    auto* tempo = parameterNamed (plugin, "Tempo");
    auto* sync = parameterNamed (plugin, "Sync to host");
    ASSERT_TRUE (tempo != nullptr && sync != nullptr);
    EXPECT_EQ (tempo->getCurrentValueAsText(), juce::String (juce::roundToInt (v.tempo)));
    EXPECT_EQ (sync->getCurrentValueAsText(), v.sync);
}

juce::MemoryBlock runAndSave (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> audio (1, kBlock);
    juce::MidiBuffer midi;
    plugin.prepareToPlay (kSampleRate, kBlock);
    plugin.processBlock (audio, midi);
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

/** The order in which a host brings a saved instance back. */
enum class RestoreOrder
{
    stateBeforeActivation, // the state first, then the plug-in is prepared and run
    activationBeforeState  // prepared when instantiated, its state restored before the first block (Ardour)
};

class Vst3Restore : public testing::TestWithParam<RestoreOrder>
{
};

TEST_P (Vst3Restore, theStateAndTheParameterValuesComeBackTogether)
{
    const SetValues set;
    juce::MemoryBlock saved;
    {
        auto a = loadVst3();
        ASSERT_NE (a, nullptr);
        runAndSave (*a);
        setValues (*a, set);
        runMessageLoopFor (50);
        saved = runAndSave (*a);
        expectValues (*a, set);
    }

    auto b = loadVst3();
    ASSERT_NE (b, nullptr);
    juce::AudioBuffer<float> audio (1, kBlock);
    juce::MidiBuffer midi;
    if (GetParam() == RestoreOrder::stateBeforeActivation)
    {
        b->setStateInformation (saved.getData(), (int) saved.getSize());
        b->prepareToPlay (kSampleRate, kBlock);
    }
    else
    {
        b->prepareToPlay (kSampleRate, kBlock);
        b->setStateInformation (saved.getData(), (int) saved.getSize());
    }
    // Whatever the plug-in told the host meanwhile reaches it in these blocks.
    for (int i = 0; i < 3; ++i)
    {
        b->processBlock (audio, midi);
        runMessageLoopFor (20);
    }

    expectValues (*b, set);
    juce::MemoryBlock again;
    b->getStateInformation (again);
    EXPECT_TRUE (again == saved) << "the state changed in a round trip: " << saved.getSize() << " bytes, then " << again.getSize();
}

INSTANTIATE_TEST_SUITE_P (BothOrders, Vst3Restore,
                          testing::Values (RestoreOrder::stateBeforeActivation, RestoreOrder::activationBeforeState),
                          [] (const auto& info)
                          {
                              return info.param == RestoreOrder::stateBeforeActivation ? std::string ("stateBeforeActivation")
                                                                                       : std::string ("activationBeforeState");
                          });

//==============================================================================
juce::File libraryFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Sorvane/saved_progressions.xml");
}

/** The library's entries as the file holds them, one line each, sorted. */
juce::StringArray libraryEntries()
{
    juce::StringArray entries;
    if (const auto xml = juce::XmlDocument::parse (libraryFile()))
        for (const auto* entry : xml->getChildWithTagNameIterator ("SavedProgression"))
            entries.add (entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    entries.sort (false);
    return entries;
}

enum class LoadOrder
{
    lv2First,
    vst3First
};

class BothFormatsInOneProcess : public testing::TestWithParam<LoadOrder>
{
};

// The two plug-in libraries are built from the same code: each must keep its
// own, or the second one loaded reads the library file with the first one's
// names and replaces it with an empty one.
TEST_P (BothFormatsInOneProcess, theLibraryKeepsEveryEntry)
{
    ASSERT_FALSE (libraryFile().exists()) << "each test runs in a fresh home";
    const bool lv2First = GetParam() == LoadOrder::lv2First;

    std::unique_ptr<juce::AudioPluginInstance> first = lv2First ? loadLv2() : loadVst3();
    ASSERT_NE (first, nullptr);
    // The first instance fills the new library with the factory progressions.
    ASSERT_TRUE (runMessageLoopUntil ([] { return libraryEntries().size() > 0; })) << "no library was written";
    const auto before = libraryEntries();

    std::unique_ptr<juce::AudioPluginInstance> second = lv2First ? loadVst3() : loadLv2();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getName(), first->getName());

    juce::AudioBuffer<float> audio (1, kBlock);
    juce::MidiBuffer midi;
    for (auto* plugin : { first.get(), second.get() })
    {
        plugin->prepareToPlay (kSampleRate, kBlock);
        plugin->processBlock (audio, midi);
    }
    runMessageLoopFor (200);
    second.reset();
    first.reset();

    EXPECT_EQ (libraryEntries(), before);
    const auto folder = libraryFile().getParentDirectory();
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.bak*").size(), 0)
        << "the library was set aside as damaged";
}

INSTANTIATE_TEST_SUITE_P (EitherOrder, BothFormatsInOneProcess,
                          testing::Values (LoadOrder::lv2First, LoadOrder::vst3First),
                          [] (const auto& info)
                          { return info.param == LoadOrder::lv2First ? std::string ("lv2First") : std::string ("vst3First"); });
} // namespace

int main (int argc, char** argv)
{
    // The plug-ins read and write their library and preferences under HOME:
    // keep them in a temporary folder (each test runs in a process of its own).
    sorvane::test::useTemporaryHome ("sorvane-hosts");

    testing::InitGoogleTest (&argc, argv);
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg.startsWith ("--vst3="))
            gVst3Bundle = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (arg.startsWith ("--lv2-folder="))
            gLv2Folder = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (arg.startsWith ("--lv2-uri="))
            gLv2Uri = arg.fromFirstOccurrenceOf ("=", false, false);
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
