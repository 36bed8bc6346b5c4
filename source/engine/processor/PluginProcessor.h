#pragma once

#include "core/document/AppState.h"
#include "core/midi/MidiSegmentation.h"
#include "engine/processor/HostPosition.h"
#include "engine/processor/MessageThreadAccess.h"
#include "engine/processor/MidiInputFeed.h"
#include "engine/processor/MidiOutputTap.h"
#include "engine/processor/ParameterTreeFlush.h"
#include "engine/playback/PlaybackEngine.h"
#include "engine/processor/PollRate.h"
#include "engine/processor/SessionKeeper.h"
#include "engine/synth/SynthVoiceBus.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <optional>

namespace sorvane
{

/** Which product this processor is part of. Chosen by the wrapper's entry
    point, so one compiled library serves both products and tests can build
    either variant. */
enum class Deliverable
{
    program, // the standalone program: stereo output, built-in synthesizer
    plugin   // the MIDI-effect plug-in: no audio bus, MIDI always written, no synthesizer
};

/** The parameter identifiers. */
namespace ParamIDs
{
    extern const juce::String tempo, outputMode, hostSync;
}

/** The core object of one instance: owns the parameters, the document, the
    playback engine, the synthesizer and everything shared with the audio
    callback. Members are public: the editor and the workflow dialogs read and
    write them directly, following the thread rule noted beside each. */
class SorvaneAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::ChangeListener,
                              public juce::Timer
{
    // Declared first, so a host thread holds the message lock while every
    // other member is built (until the constructor's end) and destroyed
    // (from the destructor's start): the parameter tree's and the document's
    // timers and change messages run on the message thread meanwhile.
    MessageThreadAccess lifetimeAccess;

public:
    using SynthVoiceBus = sorvane::SynthVoiceBus;

    /** One captured MIDI event. */
    struct CapturedMidiEvent
    {
        juce::int64 sample = 0; // from the capture start (the bar line for a bar-synced capture)
        juce::uint8 status = 0, data1 = 0, data2 = 0;
    };

    /** One event of the pattern-preview replay. */
    struct PreviewEvent
    {
        juce::int64 sample = 0; // from the replay start
        juce::uint8 status = 0, data1 = 0, data2 = 0;
    };

    /** The per-instance interface layout, saved in the plug-in state and the preferences. */
    struct EditorUiState
    {
        float scale = 1.0f;
        int progressionHeight = 180;
        int pickerHeight = 266;
        int pickerHeightSaved = 266;
        bool suggestionsCollapsed = false;
        bool pickerCollapsed = false;
        bool sidebarCollapsed = false;
        int sidebarWidth = 208;
        int logicalHeight = 0;
        int logicalWidth = 0; // content width at the last resize; 0 = none kept (a state from before it was kept)
    };

    explicit SorvaneAudioProcessor (Deliverable deliverable);
    ~SorvaneAudioProcessor() override;

    bool isPlugin() const noexcept { return deliverable == Deliverable::plugin; }

    /** "tempo", "outputMode" (the program only: the plug-in writes MIDI and
        nothing else, so it offers hosts no such choice) and "hostSync". */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (Deliverable deliverable);

    /** Prefix of the layout keys in the global preferences for this instance's wrapper. */
    juce::String layoutPrefix() const;

    /** Writes editorUi into the global preferences under layoutPrefix(),
        where the next processor of the same wrapper type reads it back
        (the scale has its own key, written when it is chosen). */
    void writeLayoutPreferences() const;

    /** The program keeps its session on disk while it runs: from now on
        every change is handed to `writer` shortly after it is made (see
        SessionKeeper). Message thread; the plug-in's host keeps its state. */
    void keepSession (SessionKeeper::Writer writer);

    /** Makes the editor of a processor. The interface layer installs one
        (the products' entry points do); until then createEditor() returns
        JUCE's generic editor, which is all the engine alone can show. Set
        once, before the first processor is built. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (SorvaneAudioProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;

    //== juce::AudioProcessor ===================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 1.5; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return isPlugin(); }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //== Listeners and timer (message thread unless noted) ======================
    /** Any thread (host automation arrives on the audio thread): atomics only. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    /** The timer polls the audio thread's reports this often while something
        runs there (playback, a triggered or held chord, a bar-synced
        recording, a host the plug-in follows) and for a while after; at rest
        only a few times a second, and not at all while no audio is prepared
        (the program without an audio device): nothing can arrive then, and
        prepareToPlay starts it again. */
    static constexpr int kBusyPollMilliseconds = PollRate::kBusyMilliseconds;
    static constexpr int kRestPollMilliseconds = PollRate::kRestMilliseconds;

    /** Message thread: polls at the busy rate from now on, for something just
        started on the audio thread (playback); it slows down again once
        nothing has run there for a while. */
    void pollAudioThreadNow();

    /** Recomputes the engine's equal-voice target and bass-doubling octaves
        from the document. */
    void updateVoicingOptions();

    /** Room of the capture buffer in events (800000 bytes). */
    static constexpr int kCaptureCapacity = 50000;

    /** Message thread: empties the capture buffer and gives it room for
        kCaptureCapacity events. Call before switching capture on or arming a
        bar-synced capture: the audio thread drops events once it is full. */
    void reserveCaptureBuffer();

    /** Message thread: reserves the capture buffer and switches capture on,
        its clock at sample 0. */
    void startCapture();

    /** Message thread: switches capture off, then takes what the buffer
        holds, leaving it empty and without storage. */
    std::vector<CapturedMidiEvent> takeCapture();

    //== Hooks the editor and pattern recording fill (message thread) ==========
    std::function<void (bool)> onHostTransportChanged;
    std::function<void()> onCaptureStarted;
    std::function<void()> onCaptureFinished;
    std::function<void()> onCaptureCancelled;
    /** After state.playingIndex (the chord shown as sounding) changed: the
        strip moves its highlight. */
    std::function<void()> onPlayingIndexChanged;

    //== Owned components =======================================================
    juce::AudioProcessorValueTreeState parameters;
    /** Its library is read in the background: the window paints first; in
        the plug-in, after the host's setting up when it can be. */
    AppState state;
    MidiSegmentation::RetainedImport retainedImport;
    PlaybackEngine engine;
    bool wasPlaying = false; // audio
    juce::dsp::Limiter<float> limiter;
    // Each synthesiser takes its own lock in every block: after prepareToPlay
    // only the audio thread calls into them (the stop sequence, the synthesizer
    // stage), so the lock is never contended. Message-thread code leaves them alone.
    SynthVoiceBus chordBus;
    SynthVoiceBus melodyBus;
    EditorUiState editorUi; // message thread
    std::unique_ptr<SessionKeeper> sessionKeeper; // message thread; the program's only
    /** The program's own MIDI ports, which see every block's MIDI output; it
        must outlive the processor (or be taken away before it goes). */
    std::atomic<MidiOutputTap*> midiOutputTap { nullptr };
    /** MIDI the program's own ports received, added to each block's incoming
        MIDI; the same lifetime rule. */
    std::atomic<MidiInputFeed*> midiInputFeed { nullptr };

    //== Settings mirrored for the audio thread, and its reports ================
    std::atomic<int> outputModeValue { 2 }; // the plug-in's is always 0, "MIDI only"
    std::atomic<bool> hostSyncEnabled { false };
    std::atomic<float> tempoValue { 96.0f };
    std::atomic<float> hostBpm { 0.0f };
    std::atomic<bool> liveDetectEnabled { false };
    std::atomic<int> heldNoteMask { 0 };
    std::atomic<int> lowestHeldNote { -1 };
    std::atomic<bool> heldNotesChanged { false };
    std::atomic<bool> keyTriggerEnabled { false };
    std::atomic<int> keyTriggerRootNote { -1 };
    std::vector<Chord> keyTriggerChords; // under keyTriggerLock
    std::optional<juce::uint64> handedOverRevision; // the document's, when its chords were last handed to playback
    juce::SpinLock keyTriggerLock;
    std::atomic<int> triggeredChordIndex { -1 };
    int triggerHighlightIndex = -1; // message thread
    int triggerHighlightTicks = 0;  // message thread
    std::atomic<bool> capturing { false };
    /** Under captureLock. The audio thread appends within the capacity and
        clears it, never grows or frees it: reserve it first (reserveCaptureBuffer). */
    std::vector<CapturedMidiEvent> captureBuffer;
    juce::SpinLock captureLock;
    std::atomic<juce::int64> captureClock { 0 };
    std::atomic<bool> syncCaptureArmed { false }, syncCaptureRecording { false };
    std::atomic<bool> syncCaptureStarted { false }, syncCaptureFinished { false }, syncCaptureCancelled { false };
    std::atomic<int> syncCaptureBars { 1 };
    std::atomic<double> syncCaptureEndBeat { 0.0 };
    std::atomic<int> syncCaptureTsNum { 4 }, syncCaptureTsDen { 4 };
    std::atomic<float> syncCaptureBpm { 120.0f };
    std::atomic<bool> hostIsPlaying { false };
    bool lastHostIsPlaying = false; // message thread
    bool hostTempoAdopted = false;  // message thread
    // tempoWritten: a new tempo came from anything but the timer's own taking
    // of the host's tempo (marked by adoptingHostTempo), such as the host's
    // control or the editor; the one-time adoption then leaves it alone.
    std::atomic<bool> tempoWritten { false }, adoptingHostTempo { false };
    bool stateRestored = false;     // message thread
    std::atomic<bool> previewReplayActive { false };
    std::vector<PreviewEvent> previewReplayEvents; // under previewReplayLock
    juce::SpinLock previewReplayLock;
    juce::int64 previewReplayClock = 0, previewReplayEnd = 0, previewReplayIndex = 0;
    std::atomic<bool> clickEnabled { false };
    std::atomic<double> clickSamplesPerBeat { 22050.0 };
    std::atomic<int> clickBeatsPerBar { 4 };
    std::atomic<int> clickAccentMask { 1 };
    double clickCountdown = 0.0;
    int clickBeatIndex = 0;
    double clickTime = 0.0;
    double clickFrequency = 800.0; // audio
    bool clickSounding = false;

private:
    //== The audio callback (audio thread) ======================================
    // Stages in the order processBlock runs them; the files named after them
    // hold the bodies (ProcessorAudioInput, ProcessorPreviews, ProcessorPlayback).
    void prepareAudioCallback();
    void runBarSyncedCapture (int numSamples);
    void captureIncomingMidi (const juce::MidiBuffer& midi);
    void runKeyTrigger (juce::MidiBuffer& midi);
    void buildKeyTriggerPreview (const Chord& chord, int keyVelocity);
    void trackHeldNotes (const juce::MidiBuffer& midi);
    void readHostTransport();
    double internalTempo() const noexcept;
    double samplesPerBeat() const;
    void runPreviews (int numSamples);
    void startPreview (const PlaybackEngine::PreviewRequest& request);
    void runPlayback (int numSamples);
    bool runSlotBoundary (int pos, double spb, double restLength);
    void playMelodyOver (int pos, int run, int numSamples, double spb);
    void playPatternOver (int pos, int run, int numSamples, double spb);
    void releaseAllPlayback();
    void runStopSequence (int endedAt);
    void runReplay (int numSamples);
    void releaseReplayNotes (int offset);
    void renderSynth (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& passThrough, int numSamples);
    void writeMidiOutput (juce::MidiBuffer& midi, int numSamples);
    void giveHostMidiRoom (juce::MidiBuffer& midi) noexcept;
    void runClick (juce::AudioBuffer<float>& buffer, int numSamples);

    // The MIDI the callback makes in one block, and the buffers it sorts MIDI
    // into: sized in prepareToPlay, cleared per block.
    juce::MidiBuffer generatedMidi, keptMidi, chordBusMidi, melodyBusMidi;
    // Storage for the host's MIDI buffer, sized in prepareToPlay: a host
    // buffer that was never sized (JUCE's own player's) takes it in the first
    // block, so nothing the callback adds grows it. Which buffer took it last.
    juce::MidiBuffer spareHostMidi;
    bool spareHostMidiIsSized = false;            // audio
    const juce::MidiBuffer* sizedHostMidi = nullptr; // audio
    HostPositionTracker hostPositionTracker;
    HostPosition blockPosition;                        // this block's host position
    std::array<std::bitset<128>, 16> keyTriggerTaken;  // per channel: note-ons the key trigger consumed
    std::array<SoundingNotes, 16> replayNotes;         // per channel: notes the replay switched on
    std::bitset<16> replayPedalDown;                   // per channel: the replay holds the sustain pedal

    static BusesProperties busesFor (Deliverable);
    void readLayoutPreferences();
    void readGlobalPreferences();
    void storeHostSyncPreference();
    void reportParameterValues();
    void handOverPlaybackEdits();
    bool audioThreadIsBusy() const noexcept;
    void adjustPollRate();
    /** Copies the document's options the audio thread reads. */
    void handOverDocumentOptions();
    /** Calls onPlayingIndexChanged when state.playingIndex differs from what it last told. */
    void tellPlayingIndex();
    /** Message thread: polls at rest again, as audio may now run. */
    void resumeRestPoll();

    const Deliverable deliverable;

    static inline std::atomic<EditorFactory> editorFactory { nullptr };

    // "hostSync" may change on the audio thread (host automation); the timer
    // writes the preference on the message thread.
    std::atomic<bool> hostSyncPreferenceDirty { false };

    PollRate pollRate; // message thread
    std::optional<int> toldPlayingIndex; // message thread

    // Between prepareToPlay and releaseResources: only then can the audio
    // thread report anything, so only then does the poll run at rest.
    std::atomic<bool> audioPrepared { false };

    /** Brings the poll back on the message thread, from prepareToPlay (which
        some hosts call from another thread) or a preference to write. */
    struct RestPollResume : juce::AsyncUpdater
    {
        explicit RestPollResume (SorvaneAudioProcessor& p) : processor (p) {}
        ~RestPollResume() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { processor.resumeRestPoll(); }
        SorvaneAudioProcessor& processor;
    };
    RestPollResume restPollResume { *this };

    // The parameters' values reach their state tree only after a change; a
    // change on the audio thread is found by the poll, which runs while audio
    // is prepared.
    ParameterTreeFlush parameterTreeFlush { parameters, [this] { return audioPrepared.load(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneAudioProcessor)
};

} // namespace sorvane
