// The editor's construction, wiring and teardown.

#include "ui/editor/PluginEditor.h"

#include "engine/processor/Preferences.h"
#include "engine/synth/SynthPresets.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"
#include "ui/controls/UnsavedWork.h"

#include <cmath>

namespace sorvane
{
namespace
{
constexpr int kTooltipDelayMs = 1000;
constexpr int kMinSidebarWidth = SidebarComponent::kMinWidth, kMaxSidebarWidth = SidebarComponent::kMaxWidth;

/** The look-and-feels of the open editors, oldest first: the process default
    is one of them while any is open, so that windows outside an editor
    (dialog overlays, the program's window) are drawn in the theme. */
juce::Array<SorvaneLookAndFeel*>& openEditorLookAndFeels()
{
    static juce::Array<SorvaneLookAndFeel*> all;
    return all;
}

/** Where this window's pop-ups live, last first: the editor's children and,
    when the editor sits in a window of its own (the program), that window's
    children and its content component's. A window holds one editor. */
juce::Array<juce::Component*> windowChildrenOf (juce::Component& editor)
{
    juce::Array<juce::Component*> found;
    const auto addChildrenOf = [&found] (juce::Component& parent)
    {
        for (int i = parent.getNumChildComponents(); --i >= 0;)
            found.addIfNotAlreadyThere (parent.getChildComponent (i));
    };

    addChildrenOf (editor);
    if (auto* top = editor.getTopLevelComponent(); top != &editor)
    {
        addChildrenOf (*top);
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
            if (auto* windowContent = window->getContentComponent())
                addChildrenOf (*windowContent);
    }
    return found;
}

juce::AudioProcessorEditor* makeEditor (SorvaneAudioProcessor& processor)
{
    return new SorvaneAudioProcessorEditor (processor);
}
} // namespace

void SorvaneAudioProcessorEditor::installAsProcessorEditor() noexcept
{
    SorvaneAudioProcessor::setEditorFactory (&makeEditor);
}

SorvaneAudioProcessorEditor::SorvaneAudioProcessorEditor (SorvaneAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      processorRef (processor),
      toolbar (processor.state, processor.parameters, [this] { togglePlayback(); }, [this] (const juce::String&) { exportMidiFile(); }),
      sidebar (processor.state),
      progressionPanel (processor.state, [this] (const Chord& chord) { processorRef.engine.queueChordPreview (chord, true); },
                        [this] (const Chord& chord) { chordPicker.loadChordForEditing (chord); }),
      suggestionsPanel (processor.state, [this] (const Chord& chord) { auditionSuggestion (chord); },
                        [this] (const ChordSuggestion& suggestion) { chordPicker.loadSuggestion (suggestion); }),
      chordPicker (processor.state, [this] (const Chord& chord) { processorRef.engine.queueChordPreview (chord, false); }),
      toastOverlay (processor.state),
      patternWorkflow (processor, *this),
      importWorkflow (processor, *this),
      hostCapture (processor, *this, importWorkflow)
{
    auto& state = processorRef.state;
    auto& engine = processorRef.engine;

    // The sidebar shows the library: a read put off for the host begins now.
    state.beginLibraryRead();
    installLookAndFeel();

    setSize (EditorLayout::kLogicalWidth, EditorLayout::kLogicalHeight);
    setResizable (true, true);
    // The limits follow the zoom (restoreInterfaceState sets them).
    setResizeLimits (EditorLayout::kLogicalWidth / 2, EditorLayout::kLogicalHeight / 2, EditorLayout::kMaxWindowWidth,
                     EditorLayout::kMaxWindowHeight);

    sidebar.onLayoutChanged = [this] { resized(); };

    progressionPanel.onOpenVoicingChanged = [this] (bool open) { processorRef.engine.openVoicing = open; };
    engine.openVoicing = state.openVoicingEnabled;
    progressionPanel.onVoicingOptions = [this] { showVoicingOptionsDialog(); };

    toolbar.onTempoChanged = [this] { progressionPanel.tempoChanged(); };
    toolbar.onChordVelocityChanged = [this] (int v)
    {
        processorRef.engine.chordVelocity = clampVelocity (v);
        GlobalPreferences::write ("chordVelocity", v);
    };
    toolbar.onMelodyVelocityChanged = [this] (int v)
    {
        processorRef.engine.melodyVelocity = clampVelocity (v);
        GlobalPreferences::write ("melodyVelocity", v);
    };
    engine.chordVelocity = clampVelocity (state.chordVelocity);
    engine.melodyVelocity = clampVelocity (state.melodyVelocity);

    // A meter set or cleared changes the strip's smallest height.
    progressionPanel.onMinimumHeightChanged = [this] { layoutContent(); };
    progressionPanel.getTempo = [this] { return currentTempo(); };
    progressionPanel.getPattern = [this] { return patternWorkflow.keeper().patternOrNull(); };
    progressionPanel.canReanalyze = [this] { return importWorkflow.canReanalyze(); };
    progressionPanel.onReanalyze = [this] { reanalyzeLastImport(); };
    progressionPanel.getReanalyzeButton().setVisible (importWorkflow.canReanalyze());
    progressionPanel.resized();

    tooltips = std::make_unique<TooltipKeeper> (*this, kTooltipDelayMs);

    for (auto* panel : std::initializer_list<juce::Component*> { &toolbar, &sidebar, &progressionPanel, &suggestionsPanel,
                                                                 &chordPicker, &suggestionsSplitter, &pickerSplitter })
        content.addAndMakeVisible (panel);

    wireSplitters();

    // The toast lies over every panel.
    content.addAndMakeVisible (toastOverlay);
    addAndMakeVisible (content);

    wireToolbar();
    toolbar.chordPresetIndex = gChordSoundPreset.load();
    toolbar.melodyPresetIndex = gMelodySoundPreset.load();

    readGlobalPreferences();
    restoreInterfaceState();

    // A pattern the engine already plays (the window was closed and opened
    // again) is the editor's pattern; the Pattern button follows it.
    patternWorkflow.keeper().onPatternModeChanged = [this] (bool active) { toolbar.setPatternActive (active); };
    patternWorkflow.keeper().restoreFromEngine();

    installHooks();
    registerCommands();

    uiStateReady = true;

    // The tour and the notices wait for the window to be on screen; an
    // editor closed before then starts nothing.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SorvaneAudioProcessorEditor> (this)]
    {
        if (safe != nullptr)
            safe->maybeStartFirstRunTour();
        if (safe != nullptr)
            safe->showStartUpNotices();
    });
}

void SorvaneAudioProcessorEditor::showStartUpNotices()
{
    // Each is said once: the library's by this instance, the settings' by the
    // process. A library still being read is told of when it lands.
    auto& state = processorRef.state;
    const bool libraryRead = state.isLibraryLoaded();
    auto notices = startUpNotices (libraryRead ? state.libraryTroubleAtStartUp : AppState::LibraryTrouble(),
                                   { GlobalPreferences::takeKeptUnreadableFile(), GlobalPreferences::takeNotWritable(), ! processorRef.isPlugin() });
    if (libraryRead)
        state.libraryTroubleAtStartUp = {};
    startUpNoticesShown = true;
    showNotices (*this, std::move (notices));
}

void SorvaneAudioProcessorEditor::showLibraryNotices()
{
    if (! startUpNoticesShown)
        return; // the start-up's own notices will say it

    auto& state = processorRef.state;
    auto notices = startUpNotices (state.libraryTroubleAtStartUp, {});
    state.libraryTroubleAtStartUp = {};
    showNotices (*this, std::move (notices));
}

SorvaneAudioProcessorEditor::~SorvaneAudioProcessorEditor()
{
    storeInterfaceState();
    processorRef.writeLayoutPreferences();

    // The workflows' dialogs and cards go; a recording or a capture that
    // still runs ends without being processed or imported.
    patternWorkflow.close();
    importWorkflow.closeImportDialog();
    hostCapture.abandon();

    // Dialogs and pop-ups of this window only: another editor's stay open.
    SorvaneDialogOverlay::closeAllInWindow (*this);
    closePopUps();

    removeHooks();
    releaseLookAndFeel();
}

//==============================================================================
void SorvaneAudioProcessorEditor::installLookAndFeel()
{
    setLookAndFeel (&lookAndFeel);
    openEditorLookAndFeels().add (&lookAndFeel);

    if (dynamic_cast<SorvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) == nullptr)
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

void SorvaneAudioProcessorEditor::releaseLookAndFeel()
{
    auto& open = openEditorLookAndFeels();
    open.removeFirstMatchingValue (&lookAndFeel);
    setLookAndFeel (nullptr);

    // Only this editor's own default is taken back; another open editor's
    // look-and-feel takes over from it.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (open.isEmpty() ? nullptr : open.getLast());

    // A pop-up menu keeps the look-and-feel that was the default when it
    // opened, and a dismissed one lives until the message loop deletes it:
    // from here on it draws with the new default, not with this editor's,
    // which goes with the editor.
    auto popUps = windowChildrenOf (*this);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        popUps.addIfNotAlreadyThere (desktop.getComponent (i));
    for (auto* popUp : popUps)
        if (&popUp->getLookAndFeel() == &lookAndFeel)
            popUp->setLookAndFeel (nullptr);
}

void SorvaneAudioProcessorEditor::closePopUps()
{
    // Call-out boxes and pop-up menus are modal children of the window they
    // were shown in: each leaves its modal state and is deleted by the
    // message loop, after this editor.
    for (auto* popUp : windowChildrenOf (*this))
    {
        if (dynamic_cast<juce::CallOutBox*> (popUp) != nullptr || popUp->isCurrentlyModal (false))
        {
            popUp->exitModalState (0);
            popUp->setVisible (false);
        }
    }
}

void SorvaneAudioProcessorEditor::wireToolbar()
{
    toolbar.onScaleChanged = [this] (float newScale)
    {
        setZoom (newScale);
        GlobalPreferences::write ("editorScale", (double) newScale);
    };
    toolbar.onImportMidi = [this] { chooseMidiFileToImport(); };

    // Only a plug-in has a host to capture from: without the callback the
    // program's menu offers no "Capture MIDI".
    if (! isStandalone())
        toolbar.onCaptureMidi = [this] { beginCaptureMidi(); };

    toolbar.onPatternClicked = [this]
    {
        // A host capture holds the capture buffer a recording would need.
        if (! hostCapture.isRunning())
            patternWorkflow.patternButtonClicked();
    };
    toolbar.onThemeChanged = [this] (bool dark)
    {
        applyThemeToPanels();
        GlobalPreferences::write ("darkMode", dark);
    };
    toolbar.onWatchTour = [this] { startTour(); };
    toolbar.onChordPresetChanged = [] (int index)
    {
        gChordSoundPreset = index;
        GlobalPreferences::write ("chordSoundV2", index);
    };
    toolbar.onMelodyPresetChanged = [] (int index)
    {
        gMelodySoundPreset = index;
        GlobalPreferences::write ("melodySoundV2", index);
    };
}

void SorvaneAudioProcessorEditor::wireSplitters()
{
    // Heights the user arranges are what later window resizes share from.
    suggestionsSplitter.onDrag = [this] (int dy)
    {
        // From the height shown, which the bar ruler may have raised.
        progressionHeight = juce::jmax (progressionHeight, progressionPanel.minimumHeight()) + dy;
        shareBaseHeight = 0;
        resized();
    };

    suggestionsSplitter.onToggle = [this]
    {
        shareBaseHeight = 0;
        suggestionsCollapsed = ! suggestionsCollapsed;
        suggestionsSplitter.collapsed = suggestionsCollapsed;
        suggestionsSplitter.repaint();
        resized();
    };

    pickerSplitter.onDrag = [this] (int dy)
    {
        shareBaseHeight = 0;
        // Dragging the bar of a folded picker upward opens it at its smallest
        // height plus the drag, whatever height it had before folding.
        if (dy < 0 && pickerCollapsed)
        {
            pickerCollapsed = false;
            pickerSplitter.collapsed = false;
            pickerSplitter.repaint();
            pickerHeight = EditorLayout::kMinPickerHeight - dy;
        }
        else
        {
            pickerHeight -= dy;
        }
        resized();
    };

    pickerSplitter.onToggle = [this]
    {
        shareBaseHeight = 0;
        if (pickerCollapsed)
            pickerHeight = pickerHeightSaved;
        else
            pickerHeightSaved = pickerHeight;

        pickerCollapsed = ! pickerCollapsed;
        pickerSplitter.collapsed = pickerCollapsed;
        pickerSplitter.repaint();
        resized();
    };
}

void SorvaneAudioProcessorEditor::readGlobalPreferences()
{
    auto& state = processorRef.state;

    // Each Settings option is read, then written back whenever the menu changes it.
    struct SettingsOption
    {
        const char* key;
        bool defaultValue;
        bool AppState::* flag;
        std::function<void (bool)> ToolbarComponent::* callback;
    };
    static const SettingsOption options[] {
        { "includeMelodyOnExport", false, &AppState::includeMelodyOnExport, &ToolbarComponent::onIncludeMelodyOnExportChanged },
        { "autoChordToneFilter", true, &AppState::autoChordToneFilter, &ToolbarComponent::onAutoChordToneFilterChanged },
        { "splitVoiceTracksOnExport", false, &AppState::splitVoiceTracksOnExport, &ToolbarComponent::onSplitVoiceTracksOnExportChanged },
        { "autoTrimImportSilence", true, &AppState::autoTrimImportSilence, &ToolbarComponent::onAutoTrimImportSilenceChanged },
    };

    GlobalPreferences::read ([&state] (const juce::PropertySet& prefs)
    {
        for (const auto& option : options)
            state.*option.flag = prefs.getBoolValue (option.key, option.defaultValue);
        Theme::darkMode = prefs.getBoolValue ("darkMode", false);
    });

    for (const auto& option : options)
    {
        toolbar.*option.callback = [&state, &option] (bool on)
        {
            state.*option.flag = on;
            GlobalPreferences::write (option.key, on);
        };
    }

    toolbar.darkTheme = Theme::darkMode;
    applyThemeToPanels();
}

void SorvaneAudioProcessorEditor::restoreInterfaceState()
{
    const auto& ui = processorRef.editorUi;

    // A host's saved state may carry any number here; the zoom stays within
    // what the preferences allow, so the window always has a size.
    wantedScale = std::isfinite (ui.scale) ? juce::jlimit (EditorLayout::kMinZoom, EditorLayout::kMaxZoom, ui.scale) : 1.0f;
    progressionHeight = ui.progressionHeight;
    pickerHeight = ui.pickerHeight;
    pickerHeightSaved = ui.pickerHeightSaved;

    sidebar.expandedWidth = juce::jlimit (kMinSidebarWidth, kMaxSidebarWidth, ui.sidebarWidth);
    if (ui.sidebarCollapsed != sidebar.collapsed)
    {
        sidebar.collapsed = ui.sidebarCollapsed;
        sidebar.applyCollapsedVisibility();
        sidebar.resized();
    }

    suggestionsCollapsed = ui.suggestionsCollapsed;
    suggestionsSplitter.collapsed = suggestionsCollapsed;
    suggestionsSplitter.repaint();
    pickerCollapsed = ui.pickerCollapsed;
    pickerSplitter.collapsed = pickerCollapsed;
    pickerSplitter.repaint();

    // A plug-in's window opens at the size the host last gave it, which the
    // host's project keeps; a state from before that was kept, or the
    // program, opens at the zoom's size.
    const juce::Point<int> keptSize { ui.logicalWidth, ui.logicalHeight };

    // A window whose size does not change here is not laid out by the
    // resize, yet its panels must show the restored heights and folding.
    setWindowSizeForZoom (isStandalone() ? juce::Point<int>() : keptSize);
    layoutContent();

    // The heights were stored for this content height: a window of another
    // height shares the difference at its next resize.
    if (ui.logicalHeight > 0)
        logicalHeight = ui.logicalHeight;
    shareBaseHeight = 0;
}

void SorvaneAudioProcessorEditor::installHooks()
{
    processorRef.onHostTransportChanged = [this] (bool playing) { toolbar.setIsPlaying (playing); };
    processorRef.onPlayingIndexChanged = [this] { progressionPanel.showPlayingIndex(); };

    auto& state = processorRef.state;
    state.getTempoHook = [this] { return currentTempo(); };
    state.setTempoHook = [this] (float bpm) { setTempo (bpm); };
    state.getPatternHook = [this] { return patternWorkflow.keeper().enginePattern(); };
    state.setPatternHook = [this] (const CapturedPattern& pattern) { patternWorkflow.keeper().adopt (pattern); };
    state.getMelodyHook = [this] { return melodyForSaving(); };
    state.setMelodyHook = [this] (const std::vector<SavedMelodyEvent>& melody) { restoreMelody (melody); };

    // The library may land inside a host's state request: the notices wait for the message loop.
    state.onLibraryLoaded = [safe = juce::Component::SafePointer<SorvaneAudioProcessorEditor> (this)]
    {
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->showLibraryNotices();
        });
    };
}

void SorvaneAudioProcessorEditor::removeHooks()
{
    processorRef.onHostTransportChanged = nullptr;
    processorRef.onPlayingIndexChanged = nullptr;
    // The toolbar outlives the panel it tells of tempo changes.
    toolbar.onTempoChanged = nullptr;

    auto& state = processorRef.state;
    state.getTempoHook = nullptr;
    state.setTempoHook = nullptr;
    state.getPatternHook = nullptr;
    state.setPatternHook = nullptr;
    state.getMelodyHook = nullptr;
    state.setMelodyHook = nullptr;
    state.onLibraryLoaded = nullptr;
}

void SorvaneAudioProcessorEditor::storeInterfaceState()
{
    // Opened at the smallest size for the host: the layout kept stays the
    // one restored until the editor has its own size again.
    if (! sizeOnceShown.isOrigin())
        return;

    auto& ui = processorRef.editorUi;
    ui.scale = wantedScale;
    ui.progressionHeight = progressionHeight;
    ui.pickerHeight = pickerHeight;
    ui.pickerHeightSaved = pickerHeightSaved;
    ui.suggestionsCollapsed = suggestionsCollapsed;
    ui.pickerCollapsed = pickerCollapsed;
    ui.sidebarCollapsed = sidebar.collapsed;
    ui.sidebarWidth = sidebar.expandedWidth;
    ui.logicalHeight = logicalHeight;
    ui.logicalWidth = logicalHeight > 0 ? content.getWidth() : 0;

    // The layout is part of the session the program keeps while it runs.
    if (processorRef.sessionKeeper != nullptr)
        processorRef.sessionKeeper->sessionChanged();
}

} // namespace sorvane
