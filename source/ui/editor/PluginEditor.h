#pragma once

#include "engine/processor/PluginProcessor.h"
#include "ui/picker/ChordPickerComponent.h"
#include "ui/look/EditorLayout.h"
#include "ui/look/QueuedDisplayEvents.h"
#include "ui/pattern/HostMidiCapture.h"
#include "ui/import/ImportWorkflow.h"
#include "ui/pattern/PatternWorkflow.h"
#include "ui/progression/ProgressionComponent.h"
#include "ui/sidebar/SidebarComponent.h"
#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/controls/ChooserFieldFocus.h"
#include "ui/controls/DelayedCall.h"
#include "ui/controls/Splitter.h"
#include "ui/suggestions/SuggestionsComponent.h"
#include "ui/controls/ToastOverlay.h"
#include "ui/toolbar/ToolbarComponent.h"
#include "ui/editor/TooltipKeeper.h"
#include "ui/editor/TourOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace sorvane
{

/** The one window of both products: the toolbar, the library sidebar and the
    column of progression strip, suggestions panel and chord picker on one
    content component that is laid out at the logical size (1280 x 860 at
    zoom 1) and scaled by the zoom factor.

    It owns every panel and fills their callbacks; the panels reach the
    processor and each other only through it and the document. It fills six
    document hooks (tempo, pattern, melody) and the processor's host-transport
    hook, and empties them again when it closes. Its layout lives in the
    processor's interface-state block while it is open, and in the global
    preferences once it closes.

    The body is spread over files named after what they hold:
    PluginEditor.cpp (construction, wiring, teardown), PluginEditorLayout.cpp
    (sizes, window, file drops), PluginEditorCallbacks.cpp (what the panels'
    callbacks do), PluginEditorSplitterBar.cpp, PluginEditorTour.cpp (the
    first-run tour). Message thread only. */
class SorvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::DragAndDropContainer,
                                    public juce::FileDragAndDropTarget,
                                    public juce::ApplicationCommandTarget
{
public:
    /** The bar between two stacked panels: a drag reports vertical deltas in
        the content's pixels; a click on its centre handle folds or unfolds the
        panel it belongs to. */
    class SplitterBar : public Splitter
    {
    public:
        static constexpr int kHandleHalfWidth = 14;

        SplitterBar();

        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitterBar)
    };

    /** Called only by SorvaneAudioProcessor::createEditor. */
    explicit SorvaneAudioProcessorEditor (SorvaneAudioProcessor& processor);
    ~SorvaneAudioProcessorEditor() override;

    /** Makes the processor build this editor (products' entry points, tests). */
    static void installAsProcessorEditor() noexcept;

    //== Window ================================================================
    /** Whether the host keeps the size a plug-in's window opens at as the
        smallest its window may take, asking nothing of the editor's limits
        (Ardour 7's VST3 windows). The editor then opens at its smallest size
        and takes its own size just after its first paint, which the host
        follows. Tests replace it. */
    static bool (*hostKeepsOpeningSizeAsSmallest) (juce::AudioProcessor::WrapperType);

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Places every child of the content for its current size and, once the
        editor is built, stores the layout in the processor's block. */
    void layoutContent();

    /** The program's window (not a plug-in host's). */
    bool isStandalone() const noexcept;

    /** The smallest content, in logical pixels, that keeps every control
        reachable: the toolbar with its foldable controls folded, and each
        panel of the column at its smallest (the strip with its bar ruler). */
    juce::Point<int> smallestLogicalSize();

    /** The usable area of the display the window is on, in screen pixels,
        empty while unknown; the zoom and the window are kept inside it. */
    std::function<juce::Rectangle<int>()> displayArea;

    //== MIDI files dropped on the window ======================================
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Whether MIDI is being captured from the host or recorded for a
        pattern: dropped files are ignored meanwhile. */
    bool isRecordingMidi();

    //== What the panels' callbacks do =========================================
    float currentTempo() const;
    /** Sets the "tempo" parameter, clamped to its range, as a host would. */
    void setTempo (float bpm);
    void togglePlayback();
    /** What the program says on "Play" while it has no audio output to play through. */
    static const juce::String kNothingCanSoundToast;
    void auditionSuggestion (const Chord& chord);
    void setZoom (float newScale);
    void applyThemeToPanels();
    void chooseMidiFileToImport();
    void exportMidiFile();
    /** Paints the whole window again now and shortly after, once a file
        dialog of JUCE's own closed over it, and takes the display's focus
        back for the control that opened it. */
    void repaintWhereAChooserWas();
    static constexpr int kRepaintAfterChooserMs = 150;
    /** The file chosen in the save dialog: given the extension .mid and,
        when that names another file that exists, written only once the user
        agrees to overwrite it. */
    void exportProgressionTo (const juce::File& chosen);
    /** Writes the progression to `file` as the export settings say, and
        tells the user by toast; a failed write leaves an old file as it was. */
    void writeProgressionMidi (const juce::File& file);
    std::vector<SavedMelodyEvent> melodyForSaving() const;
    void restoreMelody (const std::vector<SavedMelodyEvent>& melody);

    //== Workflows of their own (dialogs, tour, import, capture) ===============
    void showVoicingOptionsDialog();
    /** Offers the file as a melody to harmonize or as chords to detect. */
    void importMidiFile (const juce::File& file);
    void reanalyzeLastImport();
    /** Starts capturing the host's MIDI (plug-in only), unless a pattern is
        being recorded: both fill the processor's one capture buffer. */
    void beginCaptureMidi();
    /** The tour, once per machine: the first editor to open starts it. */
    void maybeStartFirstRunTour();
    /** Tells, once, what the start-up found wrong with the library or the
        settings files, in dialogs that stay until the user closes them. */
    void showStartUpNotices();
    /** The library read in the background landed: what it found is said now. */
    void showLibraryNotices();
    /** Starts the tour at its first step ("Watch Tour"); a running tour
        starts over. */
    void startTour();
    /** Shows step `index` (clamped) of the running tour, outlining its
        control as drawn now. */
    void showTourStep (int index);
    /** Closes the tour, which then counts as shown. */
    void endTour();

    //== Keys ==================================================================
    /** The keys of the window, while the keyboard focus is in it: a text
        field keeps every key it is given; Space (program only) and Return
        press a focused button; Tab and Shift+Tab move the focus and show its
        ring; every other key goes to the commands (CommandIds), which act on
        the document through the same code as the controls they name. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** A click anywhere in the window hides the focus ring again. */
    void mouseDown (const juce::MouseEvent&) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    /** Escape: ends the tour, else closes the window's top dialog or the
        About card, else ends the chord selection. False when there was
        nothing to end; with `onlyAsk`, only says whether there is. */
    bool dismissTopmost (bool onlyAsk = false);
    /** Left and Right: selects the chord `step` places from the selected
        one, as a click on its card would; with none selected, Right takes
        the first and Left the last. */
    void moveSelection (int step);

    /** Each editor's own commands and keys; the main menu's items and the
        tooltips name their keys from here. */
    juce::ApplicationCommandManager commandManager;

    /** The tour counts as shown once this marker file or preference says so. */
    static constexpr const char* kTourMarker = ".tour";
    static constexpr const char* kTourPreference = "interfaceTourShown";

    /** The folder the import chooser starts in and the export chooser
        proposes: the user's desktop, or the home folder when there is none. */
    static juce::File desktopOrHome();

    //==========================================================================
    // Members in construction order. Public for the tour, which points at
    // controls, and for tests; only the editor changes them.
    SorvaneAudioProcessor& processorRef;
    SorvaneLookAndFeel lookAndFeel;
    juce::Component content;
    ToolbarComponent toolbar;
    SidebarComponent sidebar;
    ProgressionComponent progressionPanel;
    SuggestionsComponent suggestionsPanel;
    ChordPickerComponent chordPicker;
    ToastOverlay toastOverlay;
    SplitterBar suggestionsSplitter;
    SplitterBar pickerSplitter;

    int progressionHeight = 180;
    int pickerHeight = EditorLayout::kMinPickerHeight;
    int pickerHeightSaved = EditorLayout::kMinPickerHeight;
    bool suggestionsCollapsed = false;
    bool pickerCollapsed = false;
    float scale = 1.0f;        // the zoom in use: the one asked for, or less where the display is too small
    float wantedScale = 1.0f;  // the zoom asked for (menu, stored layout)
    int logicalHeight = 0;     // content height at the last resize; 0 = not sized yet
    // The heights and content height that window resizes share from: set by
    // the first resize after the panels were last arranged otherwise, so
    // that shrinking and enlarging again gives every panel its share back.
    EditorLayout::Heights shareBase;
    int shareBaseHeight = 0;   // 0 = take the base at the next resize
    bool uiStateReady = false; // set at the end of construction: layouts then reach the processor
    bool startUpNoticesShown = false;
    bool windowStyled = false;
    bool windowFrameAdjusted = false;
    bool windowFittedOnScreen = false; // the program's window was fitted to the display once it showed
    bool adjustingWindow = false; // the program's window is being given its frame
    // Opening at the smallest size for such a host: the size taken after the
    // first paint; empty otherwise and once taken.
    juce::Point<int> sizeOnceShown;
    // A new plug-in instance's window: the area it was fitted to before the
    // host showed it (see displayAreaOfWindow); empty otherwise and once checked.
    juce::Rectangle<int> displayFittedBeforeShown;
    const juce::ComponentPeer* peerToldLimitsAtPaint = nullptr; // a host's window given the limits again at its first paint
    std::unique_ptr<juce::FileChooser> exportChooser, importChooser;
    ChooserFieldFocus importChooserFocus, exportChooserFocus;
    DelayedCall repaintAfterChooser { [this] { getTopLevelComponent()->repaint(); } };
    juce::Component::SafePointer<juce::Component> focusBeforeChooser; // has the keys again once a chooser closes
    std::unique_ptr<TooltipKeeper> tooltips;
    bool dragActive = false;   // a MIDI file is dragged over the window
    PatternWorkflow patternWorkflow; // the held pattern, its dialogs and its recording
    ImportWorkflow importWorkflow;   // MIDI files in: the import choice, Detect Chords, Harmonize Melody
    HostMidiCapture hostCapture;     // the host's MIDI captured into the import road
    std::unique_ptr<TourOverlay> tourOverlay; // over the whole window while the tour runs
    std::vector<int> tourSteps;      // rows of kTourSteps this product shows, in order
    int tourStepIndex = 0;           // the step on screen, as an index into tourSteps

private:
    void wireToolbar();
    void wireSplitters();
    void readGlobalPreferences();
    void restoreInterfaceState();
    void installHooks();
    void removeHooks();
    void storeInterfaceState();
    void installLookAndFeel();
    void releaseLookAndFeel();
    void closePopUps();
    void adjustStandaloneWindow (juce::DocumentWindow& window);
    /** Sizes the window for the zoom asked for: at the zoom's own size, or
        showing `keptLogicalSize` (content pixels) when that is not empty. */
    void setWindowSizeForZoom (juce::Point<int> keptLogicalSize = {});
    /** Gives the native window a host embeds the editor in the editor's
        smallest and largest size (see EmbeddedWindowLimits). */
    void tellHostTheSizeLimits();
    /** displayArea() less the frame of the window the editor sits in. */
    juce::Rectangle<int> areaForEditor();
    juce::Rectangle<int> displayAreaOfWindow();
    /** Moves the program's window inside the display's usable area. */
    void placeWindowInsideDisplay();
    const juce::Component* tourTarget (int target);
    juce::Rectangle<int> tourTargetArea (int target);
    void registerCommands();
    /** Shows or hides the focused control's ring (Tab shows it, a click hides it). */
    void showFocusRing (bool shown);
    /** Names each keyed button's key in its tooltip. */
    void nameKeysInTooltips();
    /** In the program, the first "Play" without an audio output says that nothing can sound. */
    void tellOnceIfNothingCanSound();

    bool toldNothingCanSound = false;

    /** In the program: asks the display for the focus until the window has
        it (less and less often, for a minute at most), and brings the focus back into the editor whenever it lands on
        the window itself (JUCE gives it to the window when the display's
        focus arrives, and when a focused dialog goes). */
    struct FocusKeeper : juce::Timer,
                         juce::FocusChangeListener
    {
        explicit FocusKeeper (SorvaneAudioProcessorEditor& e) : editor (e) {}
        ~FocusKeeper() override;
        void start();
        void timerCallback() override;
        void globalFocusChanged (juce::Component* focused) override;
        /** Gives the focus to the tour when it runs, else to the editor. */
        void focusEditor();
        SorvaneAudioProcessorEditor& editor;
        juce::uint32 startedAt = 0;
        bool listening = false;
    };
    FocusKeeper focusKeeper { *this };
    QueuedDisplayEvents queuedDisplayEvents { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneAudioProcessorEditor)
};

} // namespace sorvane
