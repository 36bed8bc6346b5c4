/*
 * Tests SorvaneAudioProcessor as built by makeProcessor for the program and the plug-in. Each test
 * opens a ScopedPreferences, empty or holding the keys a case needs, before making a processor,
 * because a processor reads preferences as it is constructed. The tests cover names and buses,
 * parameter ids and ranges, saved state, and preference keys with their clamps and per-wrapper
 * layout prefixes. They also cover the editor factory, output layouts, teardown under the message
 * lock, the saved-loaded hook, and a library shared between instances. gChordSoundPreset and
 * gMelodySoundPreset are process-wide, so any test that changes them sets them back to 0.
 */
#include "engine/support/ProcessorTestSupport.h"
#include "engine/synth/SynthPresets.h"
#include "core/document/LibraryFile.h"

#include <gtest/gtest.h>

#include <thread>

namespace juce
{
// JUCE's own step of its dispatch loop: answers a host thread's message lock
// without stopping the loop for good, as stopDispatchLoop would.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace sorvane
{
namespace
{
using test::makeProcessor;
using test::ScopedPreferences;

// One row per deliverable: the expected name, whether it is a MIDI effect, and its output channel
// count. The plug-in expects 0 outputs.
struct VariantCase
{
    const char* label;
    Deliverable deliverable;
    const char* name;
    bool midiEffect;
    int outputChannels;
};

const VariantCase variantCases[] = {
    { "program", Deliverable::program, "Sorvane", false, 2 },
    { "plug-in", Deliverable::plugin, "Sorvane MIDI", true, 0 },
};

TEST (PluginProcessor, variantsHaveTheirNamesBusesAndMidiFlags)
{
    ScopedPreferences none;
    for (const auto& c : variantCases)
    {
        SCOPED_TRACE (c.label);
        auto p = makeProcessor (c.deliverable);
        EXPECT_EQ (p->getName(), juce::String (c.name));
        // Both deliverables take and send MIDI, whatever their buses.
        EXPECT_TRUE (p->acceptsMidi());
        EXPECT_TRUE (p->producesMidi());
        EXPECT_EQ (p->isMidiEffect(), c.midiEffect);
        EXPECT_EQ (p->getTotalNumInputChannels(), 0);
        EXPECT_EQ (p->getTotalNumOutputChannels(), c.outputChannels);
        // The tail length of 1.5 seconds is the same for both deliverables.
        EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 1.5);
        EXPECT_EQ (p->getNumPrograms(), 1);
        EXPECT_EQ (p->getCurrentProgram(), 0);
        EXPECT_TRUE (p->getProgramName (0).isEmpty());
        EXPECT_TRUE (p->hasEditor());
    }
}

TEST (PluginProcessor, parametersHaveTheirIdsRangesAndDefaults)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::program);

    // The dynamic_cast checks the parameter's type as well as its id. ASSERT_NE stops the test
    // before a null pointer would be dereferenced.
    auto* tempo = dynamic_cast<juce::AudioParameterFloat*> (p->parameters.getParameter ("tempo"));
    ASSERT_NE (tempo, nullptr);
    // getName is given a maximum length of 100 so the full name is returned.
    EXPECT_EQ (tempo->getName (100), juce::String ("Tempo"));
    EXPECT_EQ (tempo->getLabel(), juce::String ("BPM"));
    EXPECT_FLOAT_EQ (tempo->range.start, 40.0f);
    EXPECT_FLOAT_EQ (tempo->range.end, 240.0f);
    EXPECT_FLOAT_EQ (tempo->range.interval, 1.0f);
    EXPECT_FLOAT_EQ (tempo->get(), 96.0f);
    // The version hint is the number carried in the parameter's ParameterID.
    EXPECT_EQ (tempo->getVersionHint(), 1);

    auto* output = dynamic_cast<juce::AudioParameterChoice*> (p->parameters.getParameter ("outputMode"));
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getName (100), juce::String ("Output"));
    EXPECT_EQ (output->choices, (juce::StringArray { "MIDI only", "Synth only", "Both" }));
    // Index 2 is "Both", the third choice.
    EXPECT_EQ (output->getIndex(), 2);

    auto* sync = dynamic_cast<juce::AudioParameterBool*> (p->parameters.getParameter ("hostSync"));
    ASSERT_NE (sync, nullptr);
    EXPECT_EQ (sync->getName (100), juce::String ("Sync to host"));
    EXPECT_FALSE (sync->get());

    // The atomic copies read by the processor already equal the parameter defaults right after
    // construction.
    EXPECT_FLOAT_EQ (p->tempoValue.load(), 96.0f);
    EXPECT_EQ (p->outputModeValue.load(), 2);
    EXPECT_FALSE (p->hostSyncEnabled.load());
}

// The plug-in writes MIDI and nothing else: hosts are offered no Output
// choice, and a state saved with one (as the plug-in's were, and the
// program's are) still brings back everything else.
TEST (PluginProcessor, thePluginOffersNoOutputChoiceAndLoadsAStateThatHasOne)
{
    ScopedPreferences none;
    auto plugin = makeProcessor (Deliverable::plugin);
    juce::StringArray ids;
    // Only ranged parameters have a paramID. The plug-in must list exactly tempo and hostSync.
    for (auto* parameter : plugin->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->paramID);
    EXPECT_EQ (ids, (juce::StringArray { "tempo", "hostSync" }));
    EXPECT_EQ (plugin->outputModeValue.load(), 0); // "MIDI only"

    auto saved = makeProcessor (Deliverable::program);
    test::setParameter (*saved, "tempo", 133.0f);
    // On the program, outputMode 1 is "Synth only". It is saved so the state the plug-in loads has
    // an Output value.
    test::setParameter (*saved, "outputMode", 1.0f);
    test::setParameter (*saved, "hostSync", 1.0f);
    juce::MemoryBlock state;
    saved->getStateInformation (state);
    // An empty state would make the restore checks below pass without testing anything.
    ASSERT_GT (state.getSize(), 0u);

    auto restored = makeProcessor (Deliverable::plugin);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (restored->parameters.getRawParameterValue ("tempo")->load(), 133.0f);
    EXPECT_FLOAT_EQ (restored->tempoValue.load(), 133.0f);
    EXPECT_TRUE (restored->hostSyncEnabled.load());
    // The saved Output value of 1 is ignored. The plug-in keeps 0 ("MIDI only") and still has no
    // outputMode parameter.
    EXPECT_EQ (restored->outputModeValue.load(), 0);
    EXPECT_EQ (restored->parameters.getParameter ("outputMode"), nullptr);

    // Saved again, it carries what it has.
    juce::MemoryBlock again;
    // The state is saved from the restored plug-in and loaded into a fresh one. Tempo and host
    // sync must survive this second round trip.
    restored->getStateInformation (again);
    auto reopened = makeProcessor (Deliverable::plugin);
    reopened->setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_FLOAT_EQ (reopened->tempoValue.load(), 133.0f);
    EXPECT_TRUE (reopened->hostSyncEnabled.load());
}

TEST (PluginProcessor, withoutPreferencesTheFirstInstanceHasTheDefaults)
{
    ScopedPreferences none;
    // With the Standalone wrapper, layout keys are read under "uiStandalone_". Here none exist, so
    // every field takes its default.
    auto p = makeProcessor (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone);

    EXPECT_EQ (p->state.chordVelocity, 100);
    EXPECT_EQ (p->state.melodyVelocity, 100);
    EXPECT_EQ (gChordSoundPreset.load(), 0);
    EXPECT_EQ (gMelodySoundPreset.load(), 0);
    const auto& ui = p->editorUi;
    EXPECT_FLOAT_EQ (ui.scale, 1.0f);
    EXPECT_EQ (ui.progressionHeight, 180);
    EXPECT_EQ (ui.pickerHeight, 266);
    EXPECT_EQ (ui.pickerHeightSaved, 266);
    EXPECT_FALSE (ui.suggestionsCollapsed);
    EXPECT_FALSE (ui.pickerCollapsed);
    EXPECT_FALSE (ui.sidebarCollapsed);
    EXPECT_EQ (ui.sidebarWidth, 208);
    // A logical height of 0 is the default when no height has been stored.
    EXPECT_EQ (ui.logicalHeight, 0);
}

TEST (PluginProcessor, preferencesAreReadWithTheirClamps)
{
    struct Case
    {
        const char* label;
        juce::String key;
        juce::var stored;
        std::function<double (SorvaneAudioProcessor&)> read;
        double expected;
    };

    auto progressionHeight = [] (SorvaneAudioProcessor& p) { return (double) p.editorUi.progressionHeight; };
    auto sidebarWidth = [] (SorvaneAudioProcessor& p) { return (double) p.editorUi.sidebarWidth; };
    auto logicalHeight = [] (SorvaneAudioProcessor& p) { return (double) p.editorUi.logicalHeight; };
    auto scale = [] (SorvaneAudioProcessor& p) { return (double) p.editorUi.scale; };
    auto chordVelocity = [] (SorvaneAudioProcessor& p) { return (double) p.state.chordVelocity; };
    auto melodyVelocity = [] (SorvaneAudioProcessor& p) { return (double) p.state.melodyVelocity; };
    // The sound presets are process-wide globals, so these readers ignore the processor they are
    // given.
    auto chordPreset = [] (SorvaneAudioProcessor&) { return (double) gChordSoundPreset.load(); };
    auto melodyPreset = [] (SorvaneAudioProcessor&) { return (double) gMelodySoundPreset.load(); };

    // Each row stores one value and reads back the clamped result. For example, height 10 becomes
    // 60 and 5000 becomes 2000, scale 0.2 becomes 0.5 and 7 becomes 3, and velocity 0 becomes 1
    // and 500 becomes 127. Preset 9 becomes 3 and -2 becomes 0. A "uiAU_" key is not read under
    // Standalone, so the height stays at its default of 180.
    const Case cases[] = {
        { "height below range", "uiStandalone_progressionHeight", 10, progressionHeight, 60 },
        { "height above range", "uiStandalone_progressionHeight", 5000, progressionHeight, 2000 },
        { "height in range", "uiStandalone_progressionHeight", 321, progressionHeight, 321 },
        { "height of another wrapper is not read", "uiAU_progressionHeight", 321, progressionHeight, 180 },
        { "sidebar too narrow", "uiStandalone_sidebarWidth", 50, sidebarWidth, 120 },
        { "negative logical height", "uiStandalone_logicalHeight", -5, logicalHeight, 0 },
        { "scale too small", "editorScale", 0.2, scale, 0.5 },
        { "scale too large", "editorScale", 7.0, scale, 3.0 },
        { "chord velocity 0", "chordVelocity", 0, chordVelocity, 1 },
        { "chord velocity 500", "chordVelocity", 500, chordVelocity, 127 },
        { "melody velocity 64", "melodyVelocity", 64, melodyVelocity, 64 },
        { "chord preset past the table", "chordSoundV2", 9, chordPreset, 3 },
        { "melody preset negative", "melodySoundV2", -2, melodyPreset, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Both presets are set to 1 before each case. An expected 0 or 3 then has to come from
        // reading and clamping the stored value, not from a value left by an earlier case.
        gChordSoundPreset = 1;
        gMelodySoundPreset = 1;
        ScopedPreferences prefs ({ { c.key, c.stored } });
        auto p = makeProcessor (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_DOUBLE_EQ (c.read (*p), c.expected);
    }
    // The globals go back to 0, the default the no-preferences test expects.
    gChordSoundPreset = 0;
    gMelodySoundPreset = 0;
}

TEST (PluginProcessor, eachWrapperReadsItsOwnLayoutKeys)
{
    struct Case
    {
        const char* label;
        juce::AudioProcessor::WrapperType wrapper;
        const char* prefix;
    };
    // LV2 and an undefined wrapper share the "uiOther_" prefix. Standalone, Audio Unit and VST3
    // each have their own.
    const Case cases[] = {
        { "standalone", juce::AudioProcessor::wrapperType_Standalone, "uiStandalone_" },
        { "audio unit", juce::AudioProcessor::wrapperType_AudioUnit, "uiAU_" },
        { "vst3", juce::AudioProcessor::wrapperType_VST3, "uiVST3_" },
        { "lv2", juce::AudioProcessor::wrapperType_LV2, "uiOther_" },
        { "unknown", juce::AudioProcessor::wrapperType_Undefined, "uiOther_" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedPreferences prefs ({ { juce::String (c.prefix) + "sidebarWidth", 300 },
                                   { juce::String (c.prefix) + "pickerCollapsed", true } });
        auto p = makeProcessor (Deliverable::plugin, c.wrapper);
        EXPECT_EQ (p->layoutPrefix(), juce::String (c.prefix));
        EXPECT_EQ (p->editorUi.sidebarWidth, 300);
        EXPECT_TRUE (p->editorUi.pickerCollapsed);
    }
}

TEST (PluginProcessor, layoutWrittenUnderTheWrapperPrefixIsReadBackByTheSameWrapperOnly)
{
    ScopedPreferences none;
    {
        auto p = makeProcessor (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone);
        // The fields in order are scale 1.5, progression height 300, picker height 280 and saved
        // picker height 290. Then come the suggestions, picker and sidebar collapsed flags (true,
        // false, true), sidebar width 250 and logical height 700.
        p->editorUi = { 1.5f, 300, 280, 290, true, false, true, 250, 700 };
        // The inner scope destroys this processor before the file is opened below.
        p->writeLayoutPreferences();
    }

    juce::PropertiesFile file (sorvanePrefsOptions());
    const auto keys = file.getAllProperties().getAllKeys();
    int layoutKeys = 0;
    for (const auto& key : keys)
        if (key.startsWith ("uiStandalone_"))
            ++layoutKeys;
    // The fields give eight keys under the prefix, since the scale is not written here. The scale
    // therefore reads back as 1.0, not 1.5.
    EXPECT_EQ (layoutKeys, 8);
    EXPECT_FALSE (keys.contains ("editorScale")); // the scale has its own key, written when chosen

    auto again = makeProcessor (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone);
    const auto& ui = again->editorUi;
    EXPECT_FLOAT_EQ (ui.scale, 1.0f);
    EXPECT_EQ (ui.progressionHeight, 300);
    EXPECT_EQ (ui.pickerHeight, 280);
    EXPECT_EQ (ui.pickerHeightSaved, 290);
    EXPECT_TRUE (ui.suggestionsCollapsed);
    EXPECT_FALSE (ui.pickerCollapsed);
    EXPECT_TRUE (ui.sidebarCollapsed);
    EXPECT_EQ (ui.sidebarWidth, 250);
    EXPECT_EQ (ui.logicalHeight, 700);

    // An LV2 wrapper reads "uiOther_" keys, so it sees none of the Standalone layout and keeps the
    // defaults.
    auto plugin = makeProcessor (Deliverable::plugin, juce::AudioProcessor::wrapperType_LV2);
    EXPECT_EQ (plugin->editorUi.progressionHeight, 180);
    EXPECT_FALSE (plugin->editorUi.sidebarCollapsed);
}

TEST (PluginProcessor, createEditorUsesTheInstalledFactoryElseTheGenericEditor)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::plugin);

    std::unique_ptr<juce::AudioProcessorEditor> generic (p->createEditor());
    // With no factory installed, createEditor returns JUCE's generic editor.
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (generic.get()), nullptr);
    generic.reset();

    struct MarkedEditor : juce::AudioProcessorEditor
    {
        explicit MarkedEditor (juce::AudioProcessor& owner) : juce::AudioProcessorEditor (owner) {}
    };
    // The factory is set on the class, not on one instance. That is why it is reset to nullptr
    // right after the editor is made, before any other test creates an editor.
    SorvaneAudioProcessor::setEditorFactory ([] (SorvaneAudioProcessor& owner) -> juce::AudioProcessorEditor*
                                             { return new MarkedEditor (owner); });
    std::unique_ptr<juce::AudioProcessorEditor> made (p->createEditor());
    SorvaneAudioProcessor::setEditorFactory (nullptr);

    ASSERT_NE (dynamic_cast<MarkedEditor*> (made.get()), nullptr);
    // The factory is given the processor that called createEditor, and the editor is bound to it.
    EXPECT_EQ (made->getAudioProcessor(), p.get());
}

TEST (PluginProcessor, hostSyncDefaultComesFromThePreferences)
{
    ScopedPreferences prefs ({ { "hostSync", true } });
    auto p = makeProcessor (Deliverable::plugin);
    EXPECT_TRUE (p->hostSyncEnabled.load());
    // The stored hostSync preference seeds both the processor's flag and the engine's copy.
    EXPECT_TRUE (p->engine.hostSync.load());
}

TEST (PluginProcessor, programAcceptsStereoOrMonoOutputOnly)
{
    ScopedPreferences none;
    auto program = makeProcessor (Deliverable::program);
    auto plugin = makeProcessor (Deliverable::plugin);

    struct LayoutCase { const char* label; juce::AudioChannelSet out; bool withBus; bool programAccepts; };
    // The program accepts stereo or mono output only. The plug-in accepts every row, including a
    // layout with no output bus at all.
    const LayoutCase cases[] = {
        { "stereo", juce::AudioChannelSet::stereo(), true, true },
        { "mono", juce::AudioChannelSet::mono(), true, true },
        { "5.1", juce::AudioChannelSet::create5point1(), true, false },
        { "no output bus", {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::AudioProcessor::BusesLayout layout;
        if (c.withBus)
            layout.outputBuses.add (c.out);
        EXPECT_EQ (program->isBusesLayoutSupported (layout), c.programAccepts);
        EXPECT_TRUE (plugin->isBusesLayoutSupported (layout));
    }
}

TEST (PluginProcessor, prepareAcceptsAZeroBlockSizeAndNoChannels)
{
    ScopedPreferences none;
    for (auto d : { Deliverable::program, Deliverable::plugin })
    {
        auto p = makeProcessor (d);
        // A block size of 0 must not fail. The engine still takes the sample rate, and
        // currentIndex stays at -1.
        p->prepareToPlay (48000.0, 0);
        EXPECT_DOUBLE_EQ (p->engine.sampleRate, 48000.0);
        EXPECT_EQ (p->engine.currentIndex.load(), -1);
        p->releaseResources();
    }
}

TEST (PluginProcessor, aHostThreadHoldsTheMessageLockUntilTheLastMemberIsGone)
{
    ScopedPreferences none;

    // Destroyed with the hooks, the first members: the last to go.
    struct Probe
    {
        std::atomic<int>& locked;
        // Records 1 or 0 for whether the thread destroying the Probe holds the message manager
        // lock.
        ~Probe() { locked = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager() ? 1 : 0; }
    };
    // Starting at -1 tells a Probe that was never destroyed apart from one destroyed without the
    // lock.
    std::atomic<int> lockedWhenHooksDie { -1 };

    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        auto p = makeProcessor (Deliverable::plugin);
        // The hook's lambda holds a copy of the shared pointer. After probe.reset(), that copy is
        // the only owner, so the Probe dies only when the hook is destroyed with the processor.
        auto probe = std::make_shared<Probe> (Probe { lockedWhenHooksDie });
        p->onCaptureStarted = [probe] {};
        probe.reset();
        p.reset();
        done = true;
    });

    // The host thread's message lock needs this thread to answer it.
    while (! done)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    host.join();

    // 1 means the lock was still held when the hooks were destroyed.
    EXPECT_EQ (lockedWhenHooksDie.load(), 1);
}

TEST (PluginProcessor, savedLoadedHookDropsTheRetainedImport)
{
    ScopedPreferences none;
    auto p = makeProcessor (Deliverable::program);
    p->retainedImport.fileName = "song.mid";
    p->retainedImport.notes.resize (3);
    // The anchor id is kept so the test can check that the hook replaces it, not just that it
    // clears the file name and notes.
    const auto oldAnchor = p->retainedImport.anchorChordId;

    ASSERT_TRUE (p->state.onSavedLoaded);
    // The hook must have been installed by the processor, which the assertion above confirms
    // before the call.
    p->state.onSavedLoaded();

    EXPECT_TRUE (p->retainedImport.fileName.isEmpty());
    EXPECT_TRUE (p->retainedImport.notes.empty());
    EXPECT_NE (p->retainedImport.anchorChordId, oldAnchor);
}

TEST (PluginProcessor, instancesInOneProcessShareTheLibraryAndSeeEachOthersSaves)
{
    ScopedPreferences none;
    auto first = makeProcessor (Deliverable::plugin);
    auto second = makeProcessor (Deliverable::plugin);

    first->state.saveCurrentAs ("Verse", "Song");
    first->state.finishLibraryWork(); // the write runs in the background
    // The pending toast shows that the save completed before the other instances are checked.
    ASSERT_EQ (first->state.pendingToast, "Verse saved");
    const auto id = first->state.activeId;

    const auto has = [&] (const SorvaneAudioProcessor& p)
    {
        return LibraryFile::findEntry (p.state.savedProgressions, id) != p.state.savedProgressions.end();
    };
    EXPECT_TRUE (has (*second)) << "as soon as it is written, without a save or a reload of its own";

    // The deletion goes through the second instance and must vanish from the first, so sharing
    // works in both directions.
    second->state.deleteSaved (id);
    second->state.finishLibraryWork();
    EXPECT_FALSE (has (*first));

    // One made later starts from the same library.
    const auto third = makeProcessor (Deliverable::plugin);
    // A processor made after these edits loads the same number of saved progressions as the first.
    EXPECT_EQ (third->state.savedProgressions.size(), first->state.savedProgressions.size());
}
} // namespace
} // namespace sorvane
