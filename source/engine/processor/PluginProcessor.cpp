// Construction, parameters, preferences and the small virtual operations of
// the processor.

#include "engine/processor/PluginProcessor.h"

#include "engine/processor/Preferences.h"
#include "engine/synth/SynthPresets.h"

namespace sorvane
{

namespace ParamIDs
{
    const juce::String tempo { "tempo" }, outputMode { "outputMode" }, hostSync { "hostSync" };
}

namespace
{
// The interface layout in the global preferences: each key (after the
// wrapper's prefix) with its field and the range a stored value is clamped
// to when it is read back.
using EditorUiState = SorvaneAudioProcessor::EditorUiState;

struct LayoutIntKey
{
    const char* key;
    int EditorUiState::* member;
    int lo, hi;
};

constexpr LayoutIntKey kLayoutIntKeys[] {
    { "progressionHeight", &EditorUiState::progressionHeight, 60, 2000 },
    { "pickerHeight", &EditorUiState::pickerHeight, 60, 2000 },
    { "pickerHeightSaved", &EditorUiState::pickerHeightSaved, 60, 2000 },
    { "sidebarWidth", &EditorUiState::sidebarWidth, 120, 600 },
    { "logicalHeight", &EditorUiState::logicalHeight, 0, 4000 },
};

struct LayoutBoolKey
{
    const char* key;
    bool EditorUiState::* member;
};

constexpr LayoutBoolKey kLayoutBoolKeys[] {
    { "suggestionsCollapsed", &EditorUiState::suggestionsCollapsed },
    { "pickerCollapsed", &EditorUiState::pickerCollapsed },
    { "sidebarCollapsed", &EditorUiState::sidebarCollapsed },
};
} // namespace

SorvaneAudioProcessor::BusesProperties SorvaneAudioProcessor::busesFor (Deliverable d)
{
    // The plug-in is a MIDI effect: no audio bus at all.
    if (d == Deliverable::plugin)
        return BusesProperties();

    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

juce::AudioProcessorValueTreeState::ParameterLayout SorvaneAudioProcessor::createParameterLayout (Deliverable d)
{
    // Before anything of this instance reads or writes the preferences file:
    // this is the first read.
    GlobalPreferences::keepUnreadableFile();
    GlobalPreferences::checkWritable();

    bool hostSyncDefault = false;
    GlobalPreferences::read ([&] (const juce::PropertySet& prefs)
    {
        hostSyncDefault = prefs.getBoolValue ("hostSync", false);
    });

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIDs::tempo, 1 }, "Tempo",
                                                             juce::NormalisableRange<float> (40.0f, 240.0f, 1.0f, 1.0f),
                                                             96.0f, "BPM"));
    // The plug-in has no synthesizer: a host would offer "Synth only" and
    // "Both" for an output that is MIDI whatever they say. A state saved when
    // it had the parameter loads as before; its value goes unread.
    if (d == Deliverable::program)
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::outputMode, 1 }, "Output",
                                                                  juce::StringArray { "MIDI only", "Synth only", "Both" }, 2));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::hostSync, 1 }, "Sync to host",
                                                            hostSyncDefault));
    return layout;
}

SorvaneAudioProcessor::SorvaneAudioProcessor (Deliverable d)
    : juce::AudioProcessor (busesFor (d)),
      parameters (*this, nullptr, "Sorvane", createParameterLayout (d)),
      state (d == Deliverable::plugin ? AppState::LibraryLoad::inBackgroundAfterSetUp : AppState::LibraryLoad::inBackground),
      deliverable (d)
{
    // A host's project carries the library's copy, and a VST3 host asks for
    // the state as soon as the instance exists: its making starts first.
    // The program keeps the copy a plug-in left on disk up to date instead.
    if (isPlugin())
        state.keepLibraryCopyReady();
    else
        state.keepKeptLibraryCopyFresh();

    parameters.addParameterListener (ParamIDs::tempo, this);
    parameters.addParameterListener (ParamIDs::outputMode, this);
    parameters.addParameterListener (ParamIDs::hostSync, this);

    tempoValue = parameters.getRawParameterValue (ParamIDs::tempo)->load();
    const auto* outputMode = parameters.getRawParameterValue (ParamIDs::outputMode);
    outputModeValue = outputMode != nullptr ? (int) outputMode->load() : 0;
    hostSyncEnabled = parameters.getRawParameterValue (ParamIDs::hostSync)->load() != 0.0f;
    engine.hostSync = hostSyncEnabled.load();

    chordBus.setup (16);
    melodyBus.setup (8);

    state.addChangeListener (this);
    updateVoicingOptions();
    readLayoutPreferences();

    state.onSavedLoaded = [this] { retainedImport = MidiSegmentation::RetainedImport(); };

    // No audio callback runs yet, so the lock is not needed here.
    keyTriggerChords = state.progression;

    readGlobalPreferences();
    startTimer (kRestPollMilliseconds);

    lifetimeAccess.release();
}

SorvaneAudioProcessor::~SorvaneAudioProcessor()
{
    // Held until the last member is gone (see its declaration).
    lifetimeAccess.acquire();

    stopTimer();
    state.removeChangeListener (this);
    parameters.removeParameterListener (ParamIDs::tempo, this);
    parameters.removeParameterListener (ParamIDs::outputMode, this);
    parameters.removeParameterListener (ParamIDs::hostSync, this);

    // A host-sync change the timer has not written yet still reaches the next instance.
    storeHostSyncPreference();
}

juce::String SorvaneAudioProcessor::layoutPrefix() const
{
    switch (wrapperType)
    {
        case wrapperType_AudioUnit:  return "uiAU_";
        case wrapperType_Standalone: return "uiStandalone_";
        case wrapperType_VST3:       return "uiVST3_";
        default:                     return "uiOther_";
    }
}

void SorvaneAudioProcessor::readLayoutPreferences()
{
    const auto prefix = layoutPrefix();

    GlobalPreferences::read ([&] (const juce::PropertySet& prefs)
    {
        for (const auto& k : kLayoutIntKeys)
            editorUi.*k.member = juce::jlimit (k.lo, k.hi, prefs.getIntValue (prefix + k.key, editorUi.*k.member));
        for (const auto& k : kLayoutBoolKeys)
            editorUi.*k.member = prefs.getBoolValue (prefix + k.key, editorUi.*k.member);
    });
}

void SorvaneAudioProcessor::writeLayoutPreferences() const
{
    const auto prefix = layoutPrefix();

    GlobalPreferences::update ([&] (juce::PropertySet& prefs)
    {
        for (const auto& k : kLayoutIntKeys)
            prefs.setValue (prefix + k.key, editorUi.*k.member);
        for (const auto& k : kLayoutBoolKeys)
            prefs.setValue (prefix + k.key, editorUi.*k.member);
    });
}

void SorvaneAudioProcessor::keepSession (SessionKeeper::Writer writer)
{
    sessionKeeper = std::make_unique<SessionKeeper> (
        state, parameters.state, [this] (juce::MemoryBlock& m) { getStateInformation (m); }, std::move (writer));
}

void SorvaneAudioProcessor::readGlobalPreferences()
{
    const int lastPreset = (int) synthPresets().size() - 1;

    GlobalPreferences::read ([&] (const juce::PropertySet& prefs)
    {
        const double scale = prefs.getDoubleValue ("editorScale", editorUi.scale);
        // A non-finite scale keeps the current one.
        if (std::isfinite (scale))
            editorUi.scale = (float) juce::jlimit (0.5, 3.0, scale);

        bool changed = false;
        const int chordVel = clampVelocity (prefs.getIntValue ("chordVelocity", state.chordVelocity));
        const int melodyVel = clampVelocity (prefs.getIntValue ("melodyVelocity", state.melodyVelocity));

        if (chordVel != state.chordVelocity)
        {
            state.chordVelocity = chordVel;
            changed = true;
        }
        if (melodyVel != state.melodyVelocity)
        {
            state.melodyVelocity = melodyVel;
            changed = true;
        }
        if (changed)
            state.sendChangeMessage();

        gChordSoundPreset = juce::jlimit (0, lastPreset, prefs.getIntValue ("chordSoundV2", gChordSoundPreset.load()));
        gMelodySoundPreset = juce::jlimit (0, lastPreset, prefs.getIntValue ("melodySoundV2", gMelodySoundPreset.load()));
    });
}

//==============================================================================
const juce::String SorvaneAudioProcessor::getName() const
{
    return isPlugin() ? "Sorvane MIDI" : "Sorvane";
}

void SorvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.resetAudioState (sampleRate);

    const juce::dsp::ProcessSpec spec { sampleRate,
                                        (juce::uint32) juce::jmax (1, maximumBlockSize),
                                        (juce::uint32) juce::jmax (1, getTotalNumOutputChannels()) };
    limiter.prepare (spec);
    limiter.setThreshold (-3.0f);
    limiter.setRelease (50.0f);

    chordBus.prepareBus (spec, sampleRate);
    melodyBus.prepareBus (spec, sampleRate);

    wasPlaying = false;
    prepareAudioCallback();

    audioPrepared = true;
    restPollResume.triggerAsyncUpdate();

    // The LV2 wrapper prepares once, when instantiated and listening. A VST3
    // host reads the values from the plug-in's controller instead: reported
    // from here (off the message thread, as Ardour prepares), they would
    // reach it in a later block, after a session's values were restored,
    // and put a fresh instance's values back.
    if (wrapperType == wrapperType_LV2)
        reportParameterValues();
}

void SorvaneAudioProcessor::releaseResources()
{
    audioPrepared = false;
    parameterTreeFlush.pollStopped();
    limiter.reset();
    chordBus.resetEffects();
    melodyBus.resetEffects();
}

void SorvaneAudioProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory = factory;
}

juce::AudioProcessorEditor* SorvaneAudioProcessor::createEditor()
{
    if (auto* factory = editorFactory.load())
        return factory (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}

bool SorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (isPlugin())
        return true;

    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

} // namespace sorvane
