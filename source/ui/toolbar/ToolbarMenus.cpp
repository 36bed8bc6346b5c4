// The toolbar's menus and pop-ups: the main menu, the OUTPUT and METER
// menus, the velocity pop-up, the About card and the manual.

#include "ui/toolbar/ToolbarComponent.h"

#include "engine/synth/SynthPresets.h"
#include "ui/controls/CommandKeys.h"
#include "ui/controls/MeterMenus.h"
#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/controls/StandaloneServices.h"
#include "ui/controls/UnsavedWork.h"
#include "ui/look/Theme.h"

#include <BinaryData.h>

namespace sorvane
{

namespace
{
// Main menu item ids.
enum MenuId
{
    kThemeLight = 201,
    kThemeDark = 202,
    kAudioMidi = 300,
    kImportMidi = 400,
    kExportMidi = 401,
    kCaptureMidi = 402,
    kWatchTour = 500,
    kManual = 501,
    kQuit = 502,
    kChordPresetBase = 600,  // 600 + preset index
    kMelodyPresetBase = 650, // 650 + preset index
    // Each preset submenu gets its own block of fifty ids: chord presets take 600 to 649 and
    // melody presets 650 to 699. mainMenuChosen checks each block's bounds before its switch, so a
    // preset index of 50 or more would fall into the next block.
    kPresetRange = 50,
    kIncludeMelodyOnExport = 700,
    kAutoChordToneFilter = 701,
    kSplitVoiceTracks = 702,
    kAutoTrimImportSilence = 703,
    kFoldedMidiListen = 800, // the controls a narrow toolbar folded away
    kFoldedPattern = 801,
    kFoldedSync = 802,
    kFoldedVelocity = 803,
    kFoldedOutputBase = 810  // 810 + output mode index
};

// "Scale UI": the item id is the zoom in percent.
constexpr int kMinScalePercent = 50, kMaxScalePercent = 150, kScaleStepPercent = 10;

// The METER menu's first item; the meters follow with their table index + 2.
constexpr int kFreeMeter = 1;

// The top MIDI velocity. It bounds the sliders and the value storeVelocity keeps.
constexpr int kMaxVelocity = 127;

// The project's version, passed in by the build (project() in CMakeLists.txt).
const char* const kVersion = SORVANE_VERSION;
// The manual's file name inside AppState::sharedFolder(), where installManual writes the embedded
// copy.
const char* const kManualFileName = "manual.html";
} // namespace

//== Showing ==================================================================

void ToolbarComponent::showMenu (juce::PopupMenu menu, juce::Component& target, void (ToolbarComponent::*handler) (int))
{
    // The menu opens without blocking. Its answer arrives later through the lambda, so the toolbar
    // is held by a SafePointer and checked before the member handler is called on it.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withParentComponent (&popupHostOf (*this)),
                        [toolbar = juce::Component::SafePointer<ToolbarComponent> (this), handler] (int result)
                        {
                            // JUCE reports 0 when a menu is dismissed with nothing chosen, so no
                            // handler ever sees 0. Every handler's ids therefore start at 1 or
                            // above.
                            if (toolbar != nullptr && result != 0)
                                (toolbar.getComponent()->*handler) (result);
                        });
}

// Each picker pairs the menu it builds with the member function that decodes that menu's ids.
void ToolbarComponent::showHamburgerMenu() { showMenu (buildMainMenu(), menuButton, &ToolbarComponent::mainMenuChosen); }
void ToolbarComponent::showOutputPicker() { showMenu (buildOutputMenu(), outputChip, &ToolbarComponent::outputMenuChosen); }
void ToolbarComponent::showMeterPicker() { showMenu (buildMeterMenu(), meterChip, &ToolbarComponent::meterMenuChosen); }

//== Main menu ================================================================

juce::PopupMenu ToolbarComponent::buildScaleMenu (float inForce, float asked)
{
    // Both zooms are rounded to whole percent, so 1.25 becomes 125 and 0.999 becomes 100.
    const int askedPercent = juce::roundToInt (asked * 100.0f);
    const int inForcePercent = juce::roundToInt (inForce * 100.0f);
    // When the zoom in force is smaller than the one asked for, the ticked item says so. For
    // example, asked 1.2 with 1.0 in force reads "120% (capped to 100%)".
    const auto askedText = juce::String (askedPercent) + "%"
                         + (inForcePercent < askedPercent ? " (capped to " + juce::String (inForcePercent) + "%)" : juce::String());

    juce::PopupMenu scale;
    bool askedShown = false;
    // The steps are 50, 60 and so on up to 150, and each step's item id is its percent.
    for (int percent = kMinScalePercent; percent <= kMaxScalePercent; percent += kScaleStepPercent)
    {
        // A zoom asked for between the steps (a stored one) still shows what is in force.
        if (! askedShown && askedPercent < percent)
        {
            // For example, an asked 125 is slipped in, ticked, just before the 130 step. An asked
            // 40 goes in before 50.
            scale.addItem (askedPercent, askedText, true, true);
            askedShown = true;
        }
        // An asked zoom that equals a step replaces that step's plain label with the ticked text,
        // so the percent never appears twice.
        if (percent == askedPercent)
        {
            scale.addItem (percent, askedText, true, true);
            askedShown = true;
        }
        else
        {
            scale.addItem (percent, juce::String (percent) + "%");
        }
    }
    // An asked zoom above the last step, such as 170, never met a larger step in the loop and is
    // appended last.
    if (! askedShown)
        scale.addItem (askedPercent, askedText, true, true);
    return scale;
}

juce::PopupMenu ToolbarComponent::buildMainMenu() const
{
    juce::PopupMenu menu;
    // The folded controls come first, so the menu opens with whatever the narrow bar has hidden.
    addFoldedControls (menu);
    if (onCaptureMidi != nullptr)
    {
        menu.addItem (kCaptureMidi, "Capture MIDI");
        menu.addSeparator();
    }
    // An item that is one of the editor's commands runs through it and shows its key.
    juce::PopupMenu::Item importItem ("Import MIDI");
    // This id is kept only when there is no command manager. In that case mainMenuChosen handles
    // the choice through onImportMidi.
    importItem.itemID = kImportMidi;
    if (commands != nullptr)
    {
        // With a command manager, the item carries the command's id, the manager invokes the
        // command, and its key text appears next to the label.
        importItem.itemID = CommandIds::importMidi;
        importItem.commandManager = commands;
        importItem.shortcutKeyDescription = keyTextFor (commands, CommandIds::importMidi);
    }
    menu.addItem (std::move (importItem));
    // Export stays greyed out while the progression has no chords.
    menu.addItem (kExportMidi, "Export MIDI", ! state.progression.empty());
    menu.addSeparator();

    // uiScale is the zoom in force and askedScale the one requested, so the submenu can show a
    // capped zoom.
    menu.addSubMenu ("Scale UI", buildScaleMenu (uiScale, askedScale));

    juce::PopupMenu theme;
    theme.addItem (kThemeLight, "Light", true, ! darkTheme);
    theme.addItem (kThemeDark, "Dark", true, darkTheme);
    menu.addSubMenu ("Theme", theme);

    juce::PopupMenu chords, melody;
    const auto& presets = synthPresets();
    for (int i = 0; i < static_cast<int> (presets.size()); ++i)
    {
        const juce::String name (presets[static_cast<size_t> (i)].name);
        // A preset's item id is its base plus its index in synthPresets(). The tick marks the
        // preset each part uses now.
        chords.addItem (kChordPresetBase + i, name, true, i == chordPresetIndex);
        melody.addItem (kMelodyPresetBase + i, name, true, i == melodyPresetIndex);
    }
    juce::PopupMenu sound;
    sound.addSubMenu ("Chords", chords);
    sound.addSubMenu ("Melody", melody);
    menu.addSubMenu ("Sound", sound);
    menu.addSeparator();

    juce::PopupMenu settings;
    // The ticks read the flags from state each time the menu is built. mainMenuChosen asks the
    // editor to flip them rather than writing them here.
    settings.addItem (kAutoChordToneFilter, "Enable auto chord tone filtering for melody harmonization", true, state.autoChordToneFilter);
    settings.addItem (kIncludeMelodyOnExport, "Include melody on export", true, state.includeMelodyOnExport);
    settings.addItem (kSplitVoiceTracks, "Split voices into individual MIDI tracks on export", true, state.splitVoiceTracksOnExport);
    settings.addItem (kAutoTrimImportSilence, "Auto-trim starting silence for capture and import MIDI", true, state.autoTrimImportSilence);
    menu.addSubMenu ("Settings", settings);

    // Audio / MIDI settings and Quit appear only when program is set.
    if (program)
        menu.addItem (kAudioMidi, "Audio / MIDI");
    menu.addSeparator();
    menu.addItem (kManual, "Manual");
    menu.addItem (kWatchTour, "Watch Tour");
    if (program)
    {
        menu.addSeparator();
        menu.addItem (kQuit, "Quit");
    }
    return menu;
}

void ToolbarComponent::addFoldedControls (juce::PopupMenu& menu) const
{
    // The items stand where the folded controls would be read on the bar,
    // left to right, each doing what its control does.
    const int before = menu.getNumItems();
    // Each folded toggle is ticked from its button's active flag, so the menu item shows the same
    // on/off state as the hidden button.
    if (isFolded (midiListenButton))
        menu.addItem (kFoldedMidiListen, "MIDI Listen", true, midiListenButton.active);
    if (isFolded (patternButton))
        menu.addItem (kFoldedPattern, "Pattern Mode", true, patternButton.active);
    // The DAW sync item is left out when program is set, even if its button is folded.
    if (! program && isFolded (syncButton))
        menu.addItem (kFoldedSync, "DAW Playback Sync", true, syncButton.active);
    if (isFolded (volumeButton))
        menu.addItem (kFoldedVelocity, "Velocity...");
    if (isFolded (outputChip))
    {
        juce::PopupMenu output;
        // The folded output items use ids kFoldedOutputBase plus the label index, and the tick
        // marks the label the chip shows.
        for (int i = 0; i < numOutputModeChoices(); ++i)
            output.addItem (kFoldedOutputBase + i, kOutputModeLabels[static_cast<size_t> (i)], true,
                            outputChip.value == kOutputModeLabels[static_cast<size_t> (i)]);
        menu.addSubMenu ("Output", output);
    }
    // A separator is added only if at least one folded item went in, so an unfolded bar leaves no
    // empty rule at the top.
    if (menu.getNumItems() != before)
        menu.addSeparator();
}

void ToolbarComponent::mainMenuChosen (int result)
{
    // The toolbar's callbacks may be unset; call runs one only when it holds a target, forwarding
    // any arguments.
    const auto call = [] (const auto& callback, auto... arguments)
    {
        if (callback != nullptr)
            callback (arguments...);
    };

    // The ranges are tested before the switch. Scale ids run 50 to 150 and preset ids 600 to 699,
    // so none of them overlaps a switch case.
    if (result >= kMinScalePercent && result <= kMaxScalePercent)
    {
        // A chosen step becomes both the requested zoom and the one in force.
        uiScale = askedScale = static_cast<float> (result) / 100.0f;
        call (onScaleChanged, uiScale);
        return;
    }
    if (result >= kChordPresetBase && result < kChordPresetBase + kPresetRange)
    {
        // Subtracting the base recovers the preset index. For example, 653 gives melody preset 3.
        chordPresetIndex = result - kChordPresetBase;
        call (onChordPresetChanged, chordPresetIndex);
        return;
    }
    if (result >= kMelodyPresetBase && result < kMelodyPresetBase + kPresetRange)
    {
        melodyPresetIndex = result - kMelodyPresetBase;
        call (onMelodyPresetChanged, melodyPresetIndex);
        return;
    }

    switch (result)
    {
        // A folded item does exactly what a click on the hidden control does.
        case kFoldedMidiListen: midiListenButton.onClick(); break;
        case kFoldedPattern: patternButton.onClick(); break;
        case kFoldedSync: syncButton.onClick(); break;
        case kFoldedVelocity: showVolumePopup(); break;
        case kFoldedOutputBase:
        case kFoldedOutputBase + 1:
        // The folded ids are shifted to the 1-based ids of the OUTPUT menu. For example,
        // kFoldedOutputBase + 2 becomes 3, which outputMenuChosen reads as label index 2.
        case kFoldedOutputBase + 2: outputMenuChosen (result - kFoldedOutputBase + 1); break;
        case kCaptureMidi: call (onCaptureMidi); break;
        case kImportMidi: call (onImportMidi); break;
        case kExportMidi: call (onExport, juce::String ("MIDI file")); break;
        case kThemeLight:
        case kThemeDark:
        {
            // Both the toolbar's own flag and the shared Theme::darkMode are set before the editor
            // is told.
            const bool dark = result == kThemeDark;
            darkTheme = dark;
            Theme::darkMode = dark;
            call (onThemeChanged, dark);
            break;
        }
        // The settings items leave the flag to the editor, which also stores the preference.
        case kIncludeMelodyOnExport: call (onIncludeMelodyOnExportChanged, ! state.includeMelodyOnExport); break;
        // Each settings item hands over the opposite of the state flag.
        case kAutoChordToneFilter: call (onAutoChordToneFilterChanged, ! state.autoChordToneFilter); break;
        case kSplitVoiceTracks: call (onSplitVoiceTracksOnExportChanged, ! state.splitVoiceTracksOnExport); break;
        case kAutoTrimImportSilence: call (onAutoTrimImportSilenceChanged, ! state.autoTrimImportSilence); break;
        case kAudioMidi:
            // The program check is repeated here as well as at build time; the item only exists
            // when program is set.
            if (program)
                call (StandaloneServices::installed().showAudioSettings);
            break;
        case kWatchTour: call (onWatchTour); break;
        case kManual: openManual(); break;
        case kQuit:
            // Quitting happens only after the unsaved-work question has been answered and allows
            // it. The plug-in state is saved first.
            if (program)
                quitAfterAskingAboutUnsavedWork (*this, state, [call]
                {
                    call (StandaloneServices::installed().savePluginState);
                    // Only a program has an application object to end; the wrapper's shutdown
                    // then closes the window, the editor and the processor in order.
                    if (juce::JUCEApplicationBase::getInstance() != nullptr)
                        juce::JUCEApplicationBase::quit();
                });
            break;
        default: break;
    }
}

//== OUTPUT and METER =========================================================

juce::PopupMenu ToolbarComponent::buildOutputMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < numOutputModeChoices(); ++i)
        menu.addItem (i + 1, kOutputModeLabels[static_cast<size_t> (i)]);
    return menu;
}

int ToolbarComponent::numOutputModeChoices() const noexcept
{
    // The plug-in has no synthesizer and writes MIDI: it offers that alone.
    return program ? static_cast<int> (kOutputModeLabels.size()) : 1;
}

void ToolbarComponent::outputMenuChosen (int result)
{
    // Ids out of range are ignored, as is any choice when there is no attachment or when program
    // is not set. In those cases the parameter is left untouched.
    if (result < 1 || result > numOutputModeChoices() || outputModeAttachment == nullptr || ! program)
        return;
    // The chip's text follows through the parameter's attachment.
    outputModeAttachment->setValueAsCompleteGesture (static_cast<float> (result - 1));
}

juce::PopupMenu ToolbarComponent::buildMeterMenu() const
{
    juce::PopupMenu menu;
    // "Free" is ticked when either part of the stored meter is zero or negative, which is how the
    // free meter is stored.
    menu.addItem (kFreeMeter, "Free", true, state.meterNum <= 0 || state.meterDen <= 0);
    menu.addSeparator();

    // The meters as every meter menu lists them (the /8 meters in a second
    // column), each id one higher to make room for "Free".
    const auto meters = timeSigMenu (state.meterNum, state.meterDen);
    for (juce::PopupMenu::MenuItemIterator it (meters); it.next();)
    {
        juce::PopupMenu::Item item (it.getItem());
        // Separators keep their id. Every real item moves up by one, so timeSigMenu's id 1 becomes
        // 2, leaving 1 for "Free".
        if (! item.isSeparator)
            item.itemID += kFreeMeter;
        menu.addItem (std::move (item));
    }
    return menu;
}

void ToolbarComponent::meterMenuChosen (int result)
{
    // Choosing "Free" stores the meter as 0/0.
    int num = 0, den = 0;
    if (result != kFreeMeter)
    {
        // Removing the one-step shift gets back the id timeSigMenu gave the item. An id it does
        // not recognise leaves the meter as it was.
        const auto meter = timeSigForMenuResult (result - kFreeMeter);
        if (! meter.has_value())
            return;
        num = meter->numerator;
        den = meter->denominator;
    }

    // Choosing the meter already in force sends no change message.
    if (state.meterNum == num && state.meterDen == den)
        return;
    state.meterNum = num;
    state.meterDen = den;
    state.sendChangeMessage();
}

//== Velocity pop-up ==========================================================

void ToolbarComponent::showVolumePopup()
{
    // The pop-up may outlive the toolbar, so both slider callbacks check the toolbar before
    // storing.
    const juce::Component::SafePointer<ToolbarComponent> toolbar (this);
    auto popup = std::make_unique<VolumePopup> (
        state.chordVelocity, state.melodyVelocity, progressionHasMelody(),
        [toolbar] (int v) { if (toolbar != nullptr) toolbar->storeVelocity (v, false); },
        [toolbar] (int v) { if (toolbar != nullptr) toolbar->storeVelocity (v, true); });
    // Folded into the main menu, the pop-up points at the menu's button.
    showScaledCallOut (std::move (popup), volumeButton.isVisible() ? static_cast<juce::Component&> (volumeButton) : menuButton);
}

// The chosen velocity is kept in state (clamped) and also passed to the editor's callback.
void ToolbarComponent::storeVelocity (int value, bool melody)
{
    // Values are held to 0..127. For example, 140 is stored as 127.
    const int clamped = juce::jlimit (0, kMaxVelocity, value);
    auto& stored = melody ? state.melodyVelocity : state.chordVelocity;
    // A change message is sent only when the stored value actually changes. The callback below
    // runs every time.
    if (stored != clamped)
    {
        stored = clamped;
        state.sendChangeMessage();
    }

    const auto& callback = melody ? onMelodyVelocityChanged : onChordVelocityChanged;
    if (callback != nullptr)
        callback (value);
}

namespace
{
constexpr int kPopupCorner = 10;
constexpr int kPopupMarginX = 10, kPopupMarginTop = 12;
constexpr int kSliderWidth = 50, kSliderGap = 12;
constexpr int kLabelHeight = 22;       // the captions under the two sliders
constexpr int kSpeakerRoom = 28;       // below the single slider
constexpr float kSpeakerSize = 18.0f;
constexpr float kCaptionFontHeight = 11.0f;
} // namespace

ToolbarComponent::VolumePopup::VolumePopup (int chordVelocity, int melodyVelocity, bool melodyPresent,
                                            std::function<void (int)> chordChange, std::function<void (int)> melodyChange)
    : hasMelody (melodyPresent), onChordChange (std::move (chordChange)), onMelodyChange (std::move (melodyChange))
{
    // The chord slider is always there; the melody slider is set up and shown only when the
    // progression has a melody.
    configureSlider (chordSlider, chordVelocity);
    chordSlider.onValueChange = [this] { if (onChordChange != nullptr) onChordChange (static_cast<int> (chordSlider.getValue())); };
    addAndMakeVisible (chordSlider);

    if (hasMelody)
    {
        configureSlider (melodySlider, melodyVelocity);
        melodySlider.onValueChange = [this] { if (onMelodyChange != nullptr) onMelodyChange (static_cast<int> (melodySlider.getValue())); };
        addAndMakeVisible (melodySlider);
        // The wider size fits two sliders with the captions below them. The single-slider size
        // leaves room for the speaker icon instead.
        setSize (132, 250);
    }
    else
    {
        speakerIcon = std::make_unique<TintedIcon> (VolumeButton::speakerSvg);
        setSize (52, 220);
    }
}

void ToolbarComponent::VolumePopup::configureSlider (juce::Slider& slider, int value)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setRange (0.0, static_cast<double> (kMaxVelocity), 1.0);
    // The first value is set without notification, so opening the pop-up does not echo the current
    // velocity back through storeVelocity.
    slider.setValue (static_cast<double> (value), juce::dontSendNotification);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::trackColourId, Theme::textSecondary);
    slider.setColour (juce::Slider::backgroundColourId, Theme::border);
    slider.setColour (juce::Slider::thumbColourId, Theme::accentGreen);
}

void ToolbarComponent::VolumePopup::resized()
{
    // For example, the two-slider pop-up at 132 by 250 gives a content area of 112 by 226.
    const int cw = juce::jmax (getWidth() - 2 * kPopupMarginX, 0);
    const int ch = juce::jmax (getHeight() - 2 * kPopupMarginTop, 0);

    if (! hasMelody)
    {
        // With one slider, the slider fills the content area less kSpeakerRoom. At 52 by 220, that
        // is 32 wide and 196 − 28 = 168 high.
        chordSlider.setBounds (kPopupMarginX, kPopupMarginTop, cw, juce::jmax (ch - kSpeakerRoom, 0));
        return;
    }

    // Continuing the 112-wide example: the chord slider gets 50, the gap 12, and the melody slider
    // min(62 − 12, 50) = 50. Both are 226 − 22 = 204 high.
    const int first = juce::jmin (cw, kSliderWidth);
    const int rest = cw - first;
    const int gap = juce::jmin (rest, kSliderGap);
    const int height = juce::jmax (ch - kLabelHeight, 0);
    chordSlider.setBounds (kPopupMarginX, kPopupMarginTop, first, height);
    melodySlider.setBounds (kPopupMarginX + first + gap, kPopupMarginTop, juce::jmin (rest - gap, kSliderWidth), height);
}

void ToolbarComponent::VolumePopup::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (Theme::buttonFill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, kPopupCorner);
    g.setColour (Theme::border);
    // The outline is inset by half a pixel so the one-pixel line falls on pixel centres inside the
    // fill.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, kPopupCorner, 1.0f);

    if (! hasMelody)
    {
        if (speakerIcon != nullptr)
            speakerIcon->paint (g, { (w - kSpeakerSize) / 2.0f, h - kSpeakerRoom, kSpeakerSize, kSpeakerSize }, Theme::textSecondary);
        return;
    }

    const int ch = juce::jmax (getHeight() - 2 * kPopupMarginTop, 0);
    const int labelHeight = juce::jmin (ch, kLabelHeight);
    // The captions sit directly under the sliders. With ch 226 and a label height of 22, labelY is
    // 12 + 226 − 22 = 216, where the 204-high sliders end.
    const int labelY = kPopupMarginTop + ch - labelHeight;
    g.setColour (Theme::textSecondary);
    g.setFont (Theme::sans (kCaptionFontHeight, juce::Font::bold));
    // Each caption takes its slider's x position and width, so it stays centred under its slider
    // whatever width resized gave it.
    g.drawText ("Chords", chordSlider.getX(), labelY, chordSlider.getWidth(), labelHeight, juce::Justification::centred, false);
    g.drawText ("Melody", melodySlider.getX(), labelY, melodySlider.getWidth(), labelHeight, juce::Justification::centred, false);
}

//== About card ===============================================================

void ToolbarComponent::showAboutWindow()
{
    // Only one About card exists at a time. A second request brings the open card to the front.
    if (auto* open = aboutCard.getComponent())
    {
        open->toFront (false);
        return;
    }

    // Over the whole window, as a dialog is.
    auto& host = overlayHostOf (*this);
    // The host shows the card as a child without owning it. aboutCard only watches it, and it is
    // deleted by closeAboutCard or by its own outside click.
    auto* card = new AboutOverlay();
    card->setBounds (host.getLocalBounds());
    host.addAndMakeVisible (card);
    card->toFront (false);
    aboutCard = card;
}

void ToolbarComponent::closeAboutCard()
{
    if (auto* card = aboutCard.getComponent())
    {
        // The card is detached from its parent before it is deleted.
        if (auto* parent = card->getParentComponent())
            parent->removeChildComponent (card);
        delete card;
    }
}

namespace
{
constexpr juce::uint8 kBackdropAlpha = 0x59;
constexpr juce::uint8 kCardShadowAlpha = 0x40;
constexpr int kCardShadowRadius = 16;
constexpr int kCardShadowOffsetY = 4;
constexpr float kCardCorner = 10.0f;
constexpr int kCardPadding = 20;
constexpr int kLogoWidth = 108, kLogoHeight = 174;
constexpr int kTextColumnX = 124, kTextColumnWidth = 256;
} // namespace

ToolbarComponent::AboutOverlay::AboutOverlay()
    : logo (juce::ImageCache::getFromMemory (BinaryData::sorvane_logo_png, BinaryData::sorvane_logo_pngSize)),
      shadow (juce::Colours::black.withAlpha (kCardShadowAlpha), kCardShadowRadius, { 0, kCardShadowOffsetY })
{
}

juce::Rectangle<int> ToolbarComponent::AboutOverlay::cardBounds() const
{
    // The card is centred in the overlay, which covers the whole window.
    return { (getWidth() - kCardWidth) / 2, (getHeight() - kCardHeight) / 2, kCardWidth, kCardHeight };
}

juce::String ToolbarComponent::AboutOverlay::versionLine()
{
    return juce::String ("Version ") + kVersion;
}

void ToolbarComponent::AboutOverlay::mouseDown (const juce::MouseEvent& e)
{
    // A click on the card itself does nothing. A click on the backdrop closes the overlay.
    if (cardBounds().contains (e.getPosition()))
        return;

    // Not inside its own mouse handler: the overlay goes on the next pass of the loop.
    juce::MessageManager::callAsync ([overlay = juce::Component::SafePointer<AboutOverlay> (this)]
    {
        // If something else has deleted the overlay before this runs, the SafePointer reads null
        // and nothing happens.
        if (auto* doomed = overlay.getComponent())
        {
            if (auto* parent = doomed->getParentComponent())
                parent->removeChildComponent (doomed);
            delete doomed;
        }
    });
}

void ToolbarComponent::AboutOverlay::parentSizeChanged()
{
    // Tracking the parent's size keeps the backdrop over the whole window as it resizes.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void ToolbarComponent::AboutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (kBackdropAlpha));

    const auto card = cardBounds();
    juce::Path shape;
    shape.addRoundedRectangle (card.toFloat(), kCardCorner);
    // The shadow is drawn before the card is filled, so the fill covers its inner part and only
    // the rim shows.
    shadow.draw (g, card, kCardCorner);
    g.setColour (Theme::panelBackground);
    g.fillPath (shape);

    const int ix = card.getX() + kCardPadding, iy = card.getY() + kCardPadding;
    // The logo is centred in its box and only ever shrunk to fit, never enlarged.
    if (logo.isValid())
        g.drawImageWithin (logo, ix, iy, kLogoWidth, kLogoHeight,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    // The text column starts kTextColumnX to the right of the padded edge. That is past the
    // 108-pixel logo box, with 16 pixels between them.
    const int tx = ix + kTextColumnX;
    const auto topLeft = juce::Justification::topLeft;
    g.setColour (Theme::textPrimary);
    g.setFont (Theme::serif (31.0f));
    // The version line sits 38 below the title, and the tagline sits at 91.
    g.drawText ("Sorvane", tx, iy, kTextColumnWidth, 38, topLeft, false);
    g.setColour (Theme::textSecondary);
    g.setFont (Theme::mono (16.0f));
    g.drawText (versionLine(), tx, iy + 38, kTextColumnWidth, 24, topLeft, false);
    g.setColour (Theme::textPrimary);
    g.setFont (Theme::sans (17.0f));
    g.drawText ("Making your life more harmonious.", tx, iy + 91, kTextColumnWidth, 22, topLeft, false);
}

//== Manual ===================================================================

juce::File installManual()
{
    // The manual is the copy embedded in the binary, written into the shared folder as an HTML
    // file so a browser can open it.
    const auto file = AppState::sharedFolder().getChildFile (kManualFileName);
    const juce::MemoryBlock shipped (BinaryData::manual_html, static_cast<size_t> (BinaryData::manual_htmlSize));

    juce::MemoryBlock onDisk;
    // A file on disk that matches the embedded copy byte for byte is reused without being written
    // again.
    if (file.existsAsFile() && file.loadFileAsData (onDisk) && onDisk == shipped)
        return file;

    // An empty File marks failure. openManual tests for it.
    if (! file.replaceWithData (shipped.getData(), shipped.getSize()))
        return {};
    // A short write still renames the temporary file over the old one.
    if (file.getSize() != static_cast<juce::int64> (shipped.getSize()))
        return {};
    return file;
}

void ToolbarComponent::openManual()
{
    const auto manual = installManual();
    const juce::URL address (manual);

    // JUCE hands the address to the browser through a shell command, in double
    // quotes; its escaping leaves '$' as it is, which the shell would expand.
    if (manual == juce::File() || address.toString (false).containsChar ('$'))
    {
        state.pendingToast = "The manual could not be opened";
        state.pendingToastIsError = true;
        state.sendChangeMessage();
        return;
    }
    address.launchInDefaultBrowser();
}

} // namespace sorvane
