#pragma once

#include "core/document/AppState.h"
#include "core/suggest/Suggestions.h"
#include "core/theory/MusicTheory.h"
#include "ui/picker/ChordSymbolField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sorvane
{

/** A button that shows only the play triangle, drawn over the look-and-feel's
    button background: the picker's audition button. Colours from the text
    button colour ids (fill: buttonColourId, triangle: textColourOffId). */
class PlayIconButton : public juce::Button
{
public:
    PlayIconButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayIconButton)
};

/** The "Build a chord" panel: composes a chord from a root, a quality,
    tensions, an inversion, an octave shift and a lower structure (a slash
    bass or a second chord below), plays it, and adds it to the progression
    or, in edit mode, writes it back over the chord being edited. While MIDI
    Listen is on it names the chord held on a MIDI keyboard and marks each
    newly recognised chord with a short green glow.

    The state members are public so the editor and the tour can read them;
    change them only through the operations, which keep the invariants
    (`octave` within -2..2; `editingChordId` engaged exactly while the add
    button reads "Save Chord in Progression"; while `stackedChord` is engaged
    it is the picker's chord and carries the picker's inversion and octave).
    Message thread only. */
class ChordPickerComponent : public juce::Component,
                             public juce::ChangeListener,
                             private juce::Timer
{
public:
    class RootButton;
    class QualityButton;
    class ExtensionButton;

    /** Registers with `appState` for its whole life. `onAudition` plays a
        chord; it may be empty, which silences every audition. */
    ChordPickerComponent (AppState& appState, std::function<void (const Chord&)> onAudition);
    ~ChordPickerComponent() override;

    //== Texts =================================================================
    static constexpr const char* kAddText = "+  Add to progression"; // two spaces after the plus
    static constexpr const char* kSaveText = "Save Chord in Progression";

    //== State ================================================================
    AppState& appState;
    std::function<void (const Chord&)> onAudition;

    juce::String root { "C" };          // as shown: sharp or flat spelling
    juce::String quality { qual::maj }; // quality id; empty after a slash chord was loaded
    juce::StringArray extensions;       // tension ids in tension order
    bool preferFlats = false;           // the black root keys show and enter flat names
    juce::String modeLabel;             // mode a modal suggestion was borrowed from ("Dorian")
    juce::String type;                  // Chord.type given to the chord that is added
    juce::String numeral;               // Chord.numeral given to the chord that is added
    juce::String bass;                  // slash bass note name
    std::optional<juce::Uuid> editingChordId; // the progression chord being edited (edit mode)
    int lastSeenInversion = 0;          // the edited chord's inversion as last seen in the progression
    int lastSeenOctave = 0;             // ... and its octave, clamped to -2..2
    std::optional<Chord> stackedChord;  // a whole hybrid or polychord; while engaged, the picker's chord
    int inversion = 0;
    int octave = 0;                     // always within -2..2

    //== Children, in layout order =============================================
    // The root, quality and tension rows are one Tab stop each (RovingFocus).
    juce::Label titleLabel;
    PlayIconButton playButton;
    ChordSymbolField previewLabel;      // the chord's name, where a symbol is typed; its tooltip lists the notes
    juce::Label symbolMessage;          // over the title while a typed symbol could not be read
    juce::TextButton enharmonicButton;
    juce::TextButton inversionButton;
    juce::TextButton octaveDownButton;
    juce::TextButton octaveUpButton;
    juce::TextButton addButton;
    juce::OwnedArray<RootButton> rootButtons;
    juce::OwnedArray<QualityButton> qualityButtons;
    juce::OwnedArray<ExtensionButton> extensionButtons;
    juce::TextButton lowerStructureButton;

    float flashLevel = 0.0f;            // glow intensity 0..1
    juce::uint32 flashStartMs = 0;      // glowClock when the glow started
    /** The millisecond clock the glow is timed by: JUCE's counter, or a test's
        own, so the animation's course does not depend on the timer's pace. */
    std::function<juce::uint32()> glowClock { [] { return juce::Time::getMillisecondCounter(); } };
    juce::String lastDetectionKey;      // signature of the last chord recognised from held notes
    juce::StringArray lowerPitchClasses; // lower-structure selection as sharp names

    //== The chord =============================================================
    /** The chord the picker describes: the stacked chord when engaged, else a
        new chord (fresh id, 4 beats) from the picker's fields. */
    Chord currentChord() const;
    /** The symbol the preview shows, without the mode label. */
    juce::String previewDisplay() const;

    //== Operations ============================================================
    void auditionCurrent();             // plays the chord: the play button, and every change that sounds
    void commitChord();                 // the add button: add, or save in edit mode
    void toggleEnharmonic();            // "♭/#": the root's other spelling
    void cycleInversion();              // "Inv"
    void shiftOctave (int delta);       // the arrows: -1 or +1, within -2..2
    /** Back to C major with nothing else set, leaving edit mode (and clearing
        the document's replace index). */
    void reset();

    /** Edit mode for a chord of the progression; slash, hybrid and stacked
        chords go through applyStackedLoad. Nothing sounds. */
    void loadChordForEditing (const Chord& chord);
    /** Loads a suggestion to adjust before adding it; leaves edit mode
        without touching the replace index. Nothing sounds. */
    void loadSuggestion (const ChordSuggestion& suggestion);

    /** The grid buttons' clicks. Each drops the lower structure, resets the
        inversion and plays the chord. */
    void selectRoot (const juce::String& noteName);
    void selectQuality (const juce::String& qualityId);
    void toggleExtension (const juce::String& extensionId);

    /** A typed chord symbol ("Dm7", "F#m7b5", "Bb/D", "C7(b9)"): sets the
        root, quality, tensions and slash bass as the grids would (dropping
        the lower structure, the inversion and where the chord came from)
        and plays the chord. A symbol that cannot be read changes nothing
        and says so over the title until the next change. Returns whether
        it was read. */
    bool applyChordSymbol (const juce::String& symbol);
    /** The message shown for the last symbol not read; empty when none shows. */
    juce::String symbolMessageText() const { return symbolMessage.isVisible() ? symbolMessage.getText() : juce::String(); }

    //== Lower structure =======================================================
    /** Opens the lower-structure pop-up below its button, at the editor's
        scale, once the mouse is released. */
    void showLowerStructurePopup();
    /** The pop-up's Done: one note makes a slash chord ("hybrid"), a chord
        below makes a polychord, notes that form no chord a slash chord over
        the lowest pitch class; nothing restores the plain chord. Nothing
        sounds and nothing reaches the progression. */
    void applyLowerStructure (const juce::StringArray& selection);
    /** Loads a slash, hybrid or stacked chord: the lower root and quality as
        the picker's root and quality, the upper chord's tones as tensions
        above it, the chord itself as the stacked chord. */
    void applyStackedLoad (const Chord& chord);
    /** The pop-up's selection derived from the picker's bass or stacked chord. */
    void syncLowerPitchClassesFromSnapshot();

    //== Refreshes =============================================================
    void updatePreview();
    void updateInversionButton();
    void updateOctaveButtons();
    void updateLowerStructureButton();
    /** Re-applies fonts and colours after a theme switch. */
    void applyTheme();

    //== Rules as pure functions ===============================================
    /** "C#" <-> "Db", "D#" <-> "Eb", "F#" <-> "Gb", "G#" <-> "Ab",
        "A#" <-> "Bb"; any other text unchanged. */
    static juce::String enharmonicEquivalent (const juce::String& name);
    /** The quality after clicking `clicked` with `current` selected: min + 6,
        min + maj7, aug + maj7 and 7 + dim combine, clicking a part of a
        combination takes it away; otherwise the clicked quality. */
    static juce::String combinedQuality (const juce::String& current, const juce::String& clicked);
    /** Whether the quality button `buttonId` shows selected for `current`
        (its own id, or a combination containing it). */
    static bool qualityShowsSelected (const juce::String& buttonId, const juce::String& current);
    /** The tensions after clicking `id`: a selected one is removed; a new one
        replaces the others of its exclusive group, and the list is put in
        tension order (b9 9 #9 11 #11 13 b13, anything else last). */
    static juce::StringArray withExtensionToggled (const juce::StringArray& current, const juce::String& id);

    /** The glow's intensity `elapsedMs` after it started: rises over 120 ms,
        holds until 620 ms, fades out by 1820 ms. */
    static float glowLevelAt (juce::uint32 elapsedMs);
    /** The duration of the glow; the timer stops after it. */
    static constexpr juce::uint32 kGlowMs = 1820;
    /** Whether the glow is still animating. */
    bool glowIsRunning() const noexcept { return isTimerRunning(); }

    /** The key the picker rates tensions and spells notes in: the key
        override, else the key detected from the progression. Refreshed on
        every change message of the document. */
    const KeyInfo& keyInForce() const noexcept { return key; }
    /** The rating of a tension for the picker's root and quality in the key
        in force; empty when it has none. */
    std::optional<MusicTheory::TensionStatus> tensionStatus (const juce::String& extensionId) const;

    //== Component =============================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void timerCallback() override;

    void buildChildren();
    void setAddButtonText (const juce::String& text);
    void applySpellingPreference();
    void dropLowerStructureAndInversion();
    void writeBackInversionAndOctave();
    void resyncEditedChord();
    void detectHeldChord();
    void startGlow();
    juce::Rectangle<int> glowArea() const;
    void refreshKey();
    template <typename GridButton>
    static void repaintEach (juce::OwnedArray<GridButton>& buttons)
    {
        for (auto* button : buttons)
            button->repaint();
    }
    void repaintAllGrids();
    std::optional<size_t> indexOfEditedChord() const;

    KeyInfo key;

    // What live detection last looked at: re-detection runs only when the
    // held notes change, not on every change of the document.
    std::vector<int> lastDetectedPitchClasses;
    int lastDetectedBass = -1;

    // Tension ratings depend only on root, quality and key: kept until one changes.
    struct TensionRatings
    {
        juce::String root, quality, keyRoot, keyMode;
        std::map<juce::String, MusicTheory::TensionStatus> statuses;
    };
    mutable std::optional<TensionRatings> tensionRatings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPickerComponent)
};

/** A root key of the picker's keyboard row: a sharp note name, shown with
    its flat name while the picker prefers flats. */
class ChordPickerComponent::RootButton : public juce::Component
{
public:
    RootButton (ChordPickerComponent& owner, juce::String sharpName);

    const juce::String name;
    /** The name shown and entered: flat for a black key while the picker prefers flats. */
    juce::String shownName() const;
    bool isSelected() const;

    void mouseUp (const juce::MouseEvent&) override;
    /** The arrows move along the row, Return presses the tile. */
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

private:
    ChordPickerComponent& picker;
};

/** One of the fifteen quality buttons. */
class ChordPickerComponent::QualityButton : public juce::Component
{
public:
    QualityButton (ChordPickerComponent& owner, juce::String qualityId, juce::String qualityLabel);

    const juce::String id, label;
    bool isSelected() const;

    void mouseUp (const juce::MouseEvent&) override;
    /** The arrows move along the row, Return presses the tile. */
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

private:
    ChordPickerComponent& picker;
};

/** One of the seven tension buttons, outlined by how the tension fits the
    key in force: green when available, red when to be avoided. */
class ChordPickerComponent::ExtensionButton : public juce::Component
{
public:
    ExtensionButton (ChordPickerComponent& owner, juce::String extensionId, juce::String extensionLabel);

    const juce::String id, label;
    bool isSelected() const;

    void mouseUp (const juce::MouseEvent&) override;
    /** The arrows move along the row, Return presses the tile. */
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

private:
    ChordPickerComponent& picker;
};

} // namespace sorvane
