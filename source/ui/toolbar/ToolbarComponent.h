#pragma once

#include "core/document/AppState.h"
#include "ui/controls/BpmChip.h"
#include "ui/controls/ChipButton.h"
#include "ui/controls/LabeledFieldChip.h"
#include "ui/look/RoundedShadow.h"
#include "ui/look/TintedIcon.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace sorvane
{

/** The bar across the top of the editor: the product name (which opens the
    About card), undo and redo, the MIDI Listen, capture and pattern buttons,
    the KEY chip, the tempo field, the METER chip, key trigger with its
    TRIGGER note, host sync, Play, the velocity button, the OUTPUT chip and
    the main menu.

    It edits the document directly for the simple toggles, undo and redo, the
    meter, the key and the velocities; binds the tempo field, the OUTPUT chip
    and the sync button to the parameters "tempo", "outputMode" (the
    program's only: the plug-in's chip says "MIDI only") and "hostSync"; and hands everything else to the editor through the public
    callbacks, each skipped while empty. It rebuilds its view from the
    document on every change message.

    The program and the plug-in differ, chosen from the processor that owns
    the parameter tree: only the plug-in shows the capture and sync buttons;
    only the program drags its window by the toolbar's background and offers
    "Audio / MIDI" and "Quit" in the main menu. Message thread only. */
class ToolbarComponent : public juce::Component,
                         public juce::ChangeListener
{
public:
    //== Widgets ================================================================

    /** The product name; a click that was not a drag calls onClick. */
    class TitleLabel : public juce::Label
    {
    public:
        std::function<void()> onClick;
        void mouseUp (const juce::MouseEvent&) override;
    };

    /** The undo or redo arrow, drawn without a background. Takes the
        keyboard focus by Tab; Space or Return press it. */
    class IconButton : public juce::Component,
                       public juce::SettableTooltipClient
    {
    public:
        explicit IconButton (bool redo);
        bool keyPressed (const juce::KeyPress&) override;

        std::function<void()> onClick; // called only while enabled
        bool enabled = true;
        bool isRedo = false;
        bool hovered = false;

        static constexpr float kArcRadius = 6.5f;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics&) override;

        /** The arrow's tint in the current theme and state. */
        juce::Colour glyphColour() const;
    };

    /** The MIDI Listen toggle: a dot, red while active. */
    class RecordButton : public juce::TextButton
    {
    public:
        bool active = false;
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    /** A square button showing an SVG glyph over the look-and-feel's button
        background, in the colour glyphColour() gives. */
    class GlyphButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** The square the glyph is fitted into. */
        juce::Rectangle<float> glyphArea() const;
        virtual juce::Colour glyphColour() const = 0;

        TintedIcon icon;

    protected:
        /** The glyph square's side is (m - inset) * factor, m being the button's smaller side. */
        GlyphButton (const char* svg, float inset, float factor);
        virtual void paintGlyph (juce::Graphics&);

    private:
        float inset, factor;
    };

    /** Host MIDI capture (plug-in only). */
    class CaptureButton : public GlyphButton
    {
    public:
        CaptureButton();
        juce::Colour glyphColour() const override;
    };

    /** A toggle whose glyph turns white while it is active. */
    class ActiveGlyphButton : public GlyphButton
    {
    public:
        bool active = false;
        juce::Colour glyphColour() const override;

    protected:
        using GlyphButton::GlyphButton;
    };

    class PatternButton : public ActiveGlyphButton { public: PatternButton(); };
    class KbdTriggerButton : public ActiveGlyphButton { public: KbdTriggerButton(); };
    class SyncButton : public ActiveGlyphButton { public: SyncButton(); };

    /** Opens the velocity pop-up; struck through while nothing would sound. */
    class VolumeButton : public GlyphButton
    {
    public:
        VolumeButton();

        /** The speaker glyph (black SVG text), also shown by the velocity pop-up. */
        static const char* const speakerSvg;

        bool muted = false;
        juce::Colour glyphColour() const override;

    protected:
        void paintGlyph (juce::Graphics&) override;
    };

    /** The three-dot main-menu button. Takes the keyboard focus by Tab;
        Space or Return open the menu. */
    class KebabButton : public juce::Component
    {
    public:
        KebabButton();
        std::function<void()> onClick;
        bool keyPressed (const juce::KeyPress&) override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics&) override;
    };

    //== Pop-ups ================================================================

    /** The velocity pop-up: one vertical slider for the chords, and a second
        for the melody when the progression has one. Each slider reports its
        value, truncated, on every change. */
    class VolumePopup : public juce::Component
    {
    public:
        VolumePopup (int chordVelocity, int melodyVelocity, bool hasMelody,
                     std::function<void (int)> onChordChange, std::function<void (int)> onMelodyChange);

        static void configureSlider (juce::Slider& slider, int value);

        bool hasMelody = false;
        juce::Slider chordSlider, melodySlider;
        std::function<void (int)> onChordChange, onMelodyChange;
        std::unique_ptr<TintedIcon> speakerIcon; // only without a melody

        void paint (juce::Graphics&) override;
        void resized() override;
    };

    /** The About card over the whole window: a dimmed backdrop and a card
        with the logo, the name, the version and the motto. A press outside
        the card closes it. */
    class AboutOverlay : public juce::Component
    {
    public:
        AboutOverlay();

        static constexpr int kCardWidth = 420;
        static constexpr int kCardHeight = 214;

        juce::Image logo;

        juce::Rectangle<int> cardBounds() const;
        /** "Version " and the version the build was made as. */
        static juce::String versionLine();

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void parentSizeChanged() override;

    private:
        RoundedShadow shadow; // the card's, blurred once
    };

    //== The toolbar ============================================================

    /** The texts of the OUTPUT chip, by the "outputMode" parameter's index. */
    static const std::array<const char*, 3> kOutputModeLabels;

    ToolbarComponent (AppState& state, juce::AudioProcessorValueTreeState& parameters,
                      std::function<void()> onPlay, std::function<void (const juce::String&)> onExport);
    ~ToolbarComponent() override;

    std::function<void()> onImportMidi;
    std::function<void()> onTempoChanged;         // after the tempo parameter changed, from anywhere
    std::function<void()> onCaptureMidi;          // filled only in the plug-in: an empty one hides "Capture MIDI"
    std::function<void (float)> onScaleChanged;
    std::function<void (bool)> onThemeChanged;    // true = dark; Theme::darkMode is already set
    std::function<void (int)> onChordPresetChanged;
    std::function<void (int)> onMelodyPresetChanged;
    std::function<void (bool)> onIncludeMelodyOnExportChanged;    // each settings callback gets the
    std::function<void (bool)> onAutoChordToneFilterChanged;      // negated flag and stores it itself
    std::function<void (bool)> onSplitVoiceTracksOnExportChanged;
    std::function<void (bool)> onAutoTrimImportSilenceChanged;
    std::function<void (int)> onChordVelocityChanged;   // after the document holds the clamped value
    std::function<void (int)> onMelodyVelocityChanged;
    std::function<void()> onPatternClicked;
    std::function<void()> onWatchTour;
    std::function<void()> onPlay;
    std::function<void (const juce::String&)> onExport; // called with "MIDI file"
    /** The editor's commands: the main menu's items that have a key are
        those commands and show it. Without them the items act alone. */
    juce::ApplicationCommandManager* commands = nullptr;

    TitleLabel titleLabel;
    IconButton undoButton { false }, redoButton { true };
    RecordButton midiListenButton;
    CaptureButton captureButton;
    PatternButton patternButton;
    ChipButton keyChip;
    BpmChip bpmChip;
    ChipButton meterChip;
    KbdTriggerButton keyTriggerButton;
    LabeledFieldChip triggerField;
    SyncButton syncButton;
    juce::TextButton playButton;
    VolumeButton volumeButton;
    ChipButton outputChip;
    KebabButton menuButton;

    bool isPlaying = false;
    float uiScale = 1.0f;       // the zoom in force; the editor copies its zoom here on every resize
    float askedScale = 1.0f;    // ticked in "Scale UI": the zoom asked for, which the screen may cap to uiScale
    bool darkTheme = false;     // ticked in "Theme"
    int chordPresetIndex = 1;   // ticked in "Sound"
    int melodyPresetIndex = 1;

    /** Applies the current theme's fonts and colours: at construction and after Theme::darkMode changed. */
    void applyTheme();
    /** Shows "Playing" or "Play". */
    void setIsPlaying (bool playing);
    /** Whether the About card is open; closing it is Escape's too. */
    bool hasAboutCard() const noexcept { return aboutCard != nullptr; }
    void closeAboutCard();
    /** Lights the Pattern button while the pattern plays. */
    void setPatternActive (bool active);
    /** Colours the TRIGGER text red while it names no MIDI note. */
    void updateTriggerFieldValidity();

    /** How many controls a narrow bar can fold into the main menu, and how
        many of them, in their fold order, it folds now: OUTPUT, velocity,
        sync, capture, MIDI Listen, pattern. */
    static constexpr int kFoldableWidgets = 6;
    int folded = 0;
    /** The narrowest bar that shows every control that does not fold, at full width. */
    int minimumWidth();
    /** Whether the bar folded this control into the main menu for lack of room. */
    bool isFolded (const juce::Component& widget) const noexcept;

    /** True in the standalone program (from the processor that owns the parameters). */
    bool isProgram() const noexcept { return program; }

    /** The key the progression starts in, as the KEY chip shows it: the
        override, else the key detected from the chords. */
    KeyInfo startingKey() const;

    //== Menus, built apart from showing so their items can be checked ==========
    juce::PopupMenu buildMainMenu() const;
    void mainMenuChosen (int result);
    /** "Scale UI": the steps from 50% to 150% (item id: the percent), the
        zoom asked for ticked (an item of its own between the steps when it
        is none of them), and said to be capped when the zoom in force is
        smaller. */
    static juce::PopupMenu buildScaleMenu (float inForce, float asked);
    juce::PopupMenu buildOutputMenu() const;
    int numOutputModeChoices() const noexcept; // the OUTPUT texts this product offers, from the first
    void outputMenuChosen (int result);
    juce::PopupMenu buildMeterMenu() const;
    void meterMenuChosen (int result);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void showHamburgerMenu();
    void showOutputPicker();
    void showVolumePopup();
    void showMeterPicker();
    void showKeyPicker();
    void showAboutWindow();

    void showMenu (juce::PopupMenu menu, juce::Component& target, void (ToolbarComponent::*handler) (int));
    void addFoldedControls (juce::PopupMenu& menu) const;
    void commitTempo();
    void commitTriggerNote();
    void setActiveColour (juce::TextButton& button, bool active);
    void setActive (ActiveGlyphButton& button, bool active);
    void fitTriggerCaption();
    bool progressionHasMelody() const;
    bool computeMuted() const;
    void storeVelocity (int value, bool melody);
    void openManual();

    AppState& state;
    juce::AudioProcessorValueTreeState& parameters;
    const bool program;

    std::unique_ptr<juce::ParameterAttachment> tempoAttachment, outputModeAttachment, hostSyncAttachment;
    juce::ComponentDragger windowDragger;

    // The About card lives on the window, outside the toolbar; it goes with the toolbar.
    juce::Component::SafePointer<AboutOverlay> aboutCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolbarComponent)
};

/** Writes the manual that ships with the program (an HTML page) into the
    shared Sorvane folder, unless the file there already holds it, and returns
    the file; returns an empty File when it could not be written. */
juce::File installManual();

} // namespace sorvane
