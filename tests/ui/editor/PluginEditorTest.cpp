/*
 * Tests the editor window against its processor. Each test opens an editor through EditorTest,
 * drives its callbacks or the fake mouse, and checks the engine, the document state, the
 * preferences file and the panels. The tests cover which panels are built and in what order, the
 * callbacks and state hooks it wires, and each wire's effect. They also cover how it is built from
 * stored preferences and interface state, what closing it clears, and how the default
 * look-and-feel passes between open editors. State changes are followed by deliver() before panels
 * are read, and productCases repeats a test for the program and the plug-in.
 */
#include "ui/editor/PluginEditor.h"

#include "engine/midifile/MidiExport.h"
#include "engine/synth/SynthPresets.h"
#include "ui/progression/ProgressionCard.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/progression/ProgressionStrip.h"
#include "ui/controls/StandaloneServices.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/MelodyEvents.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"
#include "ui/support/Toasts.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::EditorTest;
using test::Product;
using test::ScopedPreferences;

// Each row gives a trace label, the product to build, and the preferences-key prefix under which
// that product's closing editor stores its layout. The closing tests count keys with this prefix.
const struct ProductCase
{
    const char* label;
    Product product;
    const char* layoutPrefix;
} productCases[] = {
    { "program", Product::program, "uiStandalone_" },
    { "plug-in", Product::plugin, "uiOther_" },
};

// The pattern has exactly one note in four beats. The tests only count its notes.
CapturedPattern patternWithOneNote()
{
    CapturedPattern p;
    p.notes.push_back ({ 0.0, 1.0, 60, 100, 0, 0 });
    p.totalBeats = 4.0;
    return p;
}

// Builds a PropertiesFile from the same options the editor writes with. Each call loads the file
// as it is at that moment, so it sees what the editor has stored so far.
juce::PropertiesFile preferencesFile()
{
    return juce::PropertiesFile (sorvanePrefsOptions());
}

//==============================================================================
TEST_F (EditorTest, bothProductsBuildTheWindowWithEveryPanelInItsOrder)
{
    for (const auto& c : productCases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor (c.product);
        auto& e = openEditor();

        // 1280 by 860 is the logical size at zoom 1. The maximum of 1920 by 1290 is 1.5 times
        // that.
        EXPECT_EQ (e.getWidth(), 1280);
        EXPECT_EQ (e.getHeight(), 860);
        EXPECT_TRUE (e.isResizable());
        auto* limits = e.getConstrainer();
        ASSERT_NE (limits, nullptr);
        // Every control keeps its room in the smallest window.
        EXPECT_EQ (limits->getMinimumWidth(), e.smallestLogicalSize().x);
        EXPECT_EQ (limits->getMinimumHeight(), e.smallestLogicalSize().y);
        EXPECT_EQ (limits->getMaximumWidth(), 1920);
        EXPECT_EQ (limits->getMaximumHeight(), 1290);

        EXPECT_EQ (e.content.getParentComponent(), &e);
        // Child order is z-order in JUCE, so the toast overlay, listed last, is in front of every
        // panel and both splitters.
        const std::vector<juce::Component*> expected { &e.toolbar, &e.sidebar, &e.progressionPanel, &e.suggestionsPanel,
                                                       &e.chordPicker, &e.suggestionsSplitter, &e.pickerSplitter,
                                                       &e.toastOverlay };
        ASSERT_EQ (e.content.getNumChildComponents(), (int) expected.size());
        for (int i = 0; i < (int) expected.size(); ++i)
            EXPECT_EQ (e.content.getChildComponent (i), expected[(size_t) i]) << "child " << i;

        EXPECT_EQ (&e.getLookAndFeel(), &e.lookAndFeel);
        ASSERT_NE (e.tooltips->window(), nullptr);
        EXPECT_EQ (e.tooltips->window()->getParentComponent(), &e);
        // uiStateReady being true after construction is what lets layouts write the interface
        // state back. The test of the layout block relies on it.
        EXPECT_TRUE (e.uiStateReady);
    }
}

TEST_F (EditorTest, everyCallbackAndHookOfTheWiringIsSet)
{
    for (const auto& c : productCases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor (c.product);
        auto& e = openEditor();
        auto& t = e.toolbar;
        auto& s = processor->state;

        struct Row
        {
            const char* member;
            bool set;
        };
        // Each row carries the member's name, so a failing expectation names the exact callback or
        // hook left unset.
        const Row rows[] = {
            { "toolbar.onPlay", t.onPlay != nullptr },
            { "toolbar.onExport", t.onExport != nullptr },
            { "toolbar.onImportMidi", t.onImportMidi != nullptr },
            { "toolbar.onScaleChanged", t.onScaleChanged != nullptr },
            { "toolbar.onThemeChanged", t.onThemeChanged != nullptr },
            { "toolbar.onChordPresetChanged", t.onChordPresetChanged != nullptr },
            { "toolbar.onMelodyPresetChanged", t.onMelodyPresetChanged != nullptr },
            { "toolbar.onIncludeMelodyOnExportChanged", t.onIncludeMelodyOnExportChanged != nullptr },
            { "toolbar.onAutoChordToneFilterChanged", t.onAutoChordToneFilterChanged != nullptr },
            { "toolbar.onSplitVoiceTracksOnExportChanged", t.onSplitVoiceTracksOnExportChanged != nullptr },
            { "toolbar.onAutoTrimImportSilenceChanged", t.onAutoTrimImportSilenceChanged != nullptr },
            { "toolbar.onChordVelocityChanged", t.onChordVelocityChanged != nullptr },
            { "toolbar.onMelodyVelocityChanged", t.onMelodyVelocityChanged != nullptr },
            { "toolbar.onPatternClicked", t.onPatternClicked != nullptr },
            { "toolbar.onWatchTour", t.onWatchTour != nullptr },
            { "sidebar.onLayoutChanged", e.sidebar.onLayoutChanged != nullptr },
            { "progressionPanel.onOpenVoicingChanged", e.progressionPanel.onOpenVoicingChanged != nullptr },
            { "progressionPanel.onVoicingOptions", e.progressionPanel.onVoicingOptions != nullptr },
            { "progressionPanel.getTempo", e.progressionPanel.getTempo != nullptr },
            { "progressionPanel.getPattern", e.progressionPanel.getPattern != nullptr },
            { "progressionPanel.canReanalyze", e.progressionPanel.canReanalyze != nullptr },
            { "progressionPanel.onReanalyze", e.progressionPanel.onReanalyze != nullptr },
            { "chordPicker.onAudition", e.chordPicker.onAudition != nullptr },
            { "suggestionsSplitter.onDrag", e.suggestionsSplitter.onDrag != nullptr },
            { "suggestionsSplitter.onToggle", e.suggestionsSplitter.onToggle != nullptr },
            { "pickerSplitter.onDrag", e.pickerSplitter.onDrag != nullptr },
            { "pickerSplitter.onToggle", e.pickerSplitter.onToggle != nullptr },
            { "processor.onHostTransportChanged", processor->onHostTransportChanged != nullptr },
            { "state.getTempoHook", s.getTempoHook != nullptr },
            { "state.setTempoHook", s.setTempoHook != nullptr },
            { "state.getPatternHook", s.getPatternHook != nullptr },
            { "state.setPatternHook", s.setPatternHook != nullptr },
            { "state.getMelodyHook", s.getMelodyHook != nullptr },
            { "state.setMelodyHook", s.setMelodyHook != nullptr },
        };
        for (const auto& row : rows)
            EXPECT_TRUE (row.set) << row.member;

        // Only a plug-in has a host to capture from, so only its main menu offers it.
        EXPECT_EQ (t.onCaptureMidi != nullptr, c.product == Product::plugin);
        bool menuOffersCapture = false;
        const auto menu = t.buildMainMenu();
        // With true, the iterator also searches submenus, so a "Capture MIDI" item anywhere in the
        // main menu counts.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            menuOffersCapture = menuOffersCapture || it.getItem().text == "Capture MIDI";
        EXPECT_EQ (menuOffersCapture, c.product == Product::plugin);

        // The recording hooks belong to a pattern recording, not the editor.
        EXPECT_TRUE (processor->onCaptureStarted == nullptr);
        EXPECT_TRUE (processor->onCaptureFinished == nullptr);
        EXPECT_TRUE (processor->onCaptureCancelled == nullptr);
    }
}

//== The wiring, row by row ====================================================

TEST_F (EditorTest, playStartsAndStopsTheProgressionAndShowsIt)
{
    makeProcessor();
    // Two chords are set so that the engine's pending list can be checked for a size of 2 after
    // the first press.
    processor->state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("G", qual::maj, {}, {}) };
    auto& e = openEditor();
    auto& engine = processor->engine;

    e.toolbar.onPlay();
    EXPECT_TRUE (engine.playing.load());
    EXPECT_EQ (engine.pendingChords.latest().size(), 2u);
    EXPECT_TRUE (e.toolbar.isPlaying);

    // onPlay toggles. The second call stops the engine, resets currentIndex to -1 meaning no chord
    // sounds, and clears the play button.
    e.toolbar.onPlay();
    EXPECT_FALSE (engine.playing.load());
    EXPECT_EQ (engine.currentIndex.load(), -1);
    EXPECT_FALSE (e.toolbar.isPlaying);
}

TEST_F (EditorTest, anEditAmongHeldNotesReachesEveryPanel)
{
    makeProcessor();
    auto& state = processor->state;
    state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("F", qual::maj, {}, {}), Chord ("G", qual::maj, {}, {}) };
    auto& e = openEditor();
    deliver();
    const auto keyBefore = e.toolbar.keyChip.value;

    // Held notes before the edit and with it, delivered in one message.
    for (const int pitchClass : { 0, 4, 7 })
    {
        state.setHeldPitchClasses ({ pitchClass });
        deliver();
    }
    state.setProgression ({ Chord ("A", qual::min, {}, {}), Chord ("D", qual::min, {}, {}), Chord ("E", qual::maj, {}, {}),
                            Chord ("A", qual::min, {}, {}) });
    // The progression edit and a held note are delivered together. The panels must still show the
    // four-chord edit: the strip, the detected key, the suggestions' suffix and the sidebar's
    // count.
    state.setHeldPitchClasses ({ 9 });
    deliver();

    auto& strip = e.progressionPanel.getStrip();
    ASSERT_EQ (strip.getNumCards(), 4);
    EXPECT_EQ (strip.getCard (1)->getChord().root, "D");
    EXPECT_EQ (e.toolbar.keyChip.value, MusicTheory::detectKey (state.progression).displayName());
    EXPECT_NE (e.toolbar.keyChip.value, keyBefore);
    EXPECT_EQ (e.suggestionsPanel.getSuffixLabel().getText(), state.progression.back().display);
    EXPECT_TRUE (e.sidebar.statsLabel.getText().startsWith ("chords in session" + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + "4"));

    // Held notes after it change nothing shown.
    const int rebuilds = e.suggestionsPanel.getRebuildCount();
    auto* card = strip.getCard (0);
    state.setHeldPitchClasses ({ 2 });
    deliver();
    EXPECT_EQ (e.suggestionsPanel.getRebuildCount(), rebuilds);
    EXPECT_EQ (strip.getCard (0), card);
}

TEST_F (EditorTest, playWithoutAnAudioOutputSaysOnceInTheProgramThatNothingCanSound)
{
    // For unknown, hasAudioOutput is left unset, so the editor gets no answer from the wrapper.
    enum Output { none, open, unknown }; // unknown: the program's wrapper offers no answer
    struct Case
    {
        const char* label;
        Product product;
        Output output;
        int told; // times the notice shows over three starts
    };
    const Case cases[] = {
        { "program without an output: once", Product::program, none, 1 },
        { "program with an output: never", Product::program, open, 0 },
        { "program that cannot ask its wrapper: never", Product::program, unknown, 0 },
        { "plug-in, which never sounds itself: never", Product::plugin, none, 0 },
    };
    // Its destructor installs empty services when the test ends, so later tests do not inherit the
    // last case's output answer.
    struct Uninstall
    {
        ~Uninstall() { StandaloneServices::install ({}); }
    } uninstall;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        StandaloneServices services;
        if (c.output != unknown)
            services.hasAudioOutput = [output = c.output] { return output == open; };
        StandaloneServices::install (std::move (services));

        makeProcessor (c.product);
        processor->state.progression = { Chord ("C", qual::maj, {}, {}) };
        auto& e = openEditor();
        // Three start-and-stop pairs. A program without an output shows the notice on the first
        // start only, so told is 1 rather than 3.
        for (int start = 0; start < 3; ++start)
        {
            e.toolbar.onPlay();
            deliver();
            EXPECT_TRUE (e.toolbar.isPlaying); // it plays all the same
            e.toolbar.onPlay();
            deliver();
        }

        const auto& shown = e.toastOverlay.getShownTexts();
        EXPECT_EQ (shown.size(), c.told) << shown.joinIntoString (" | ");
        if (c.told > 0)
        {
            EXPECT_EQ (shown[0], SorvaneAudioProcessorEditor::kNothingCanSoundToast);
        }
        // Closing the editor at the end of each case lets the next case open a fresh editor under
        // freshly installed services.
        closeEditor();
    }
}

TEST_F (EditorTest, atRestNothingPollsAndTheStripFollowsTheSoundingChord)
{
    makeProcessor();
    processor->state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("G", qual::maj, {}, {}) };
    auto& e = openEditor();
    auto& strip = e.progressionPanel.getStrip();
    const auto highlighted = [&strip]
    {
        std::vector<int> playing;
        for (int i = 0; i < strip.getNumCards(); ++i)
            if (strip.getCard (i)->isPlaying())
                playing.push_back (i);
        return playing;
    };

    // No audio device in the test: once a tick found nothing, nothing polls.
    processor->timerCallback();
    EXPECT_FALSE (processor->isTimerRunning());

    e.toolbar.onPlay();
    // Starting playback switches the processor to the busy poll interval.
    EXPECT_EQ (processor->getTimerInterval(), SorvaneAudioProcessor::kBusyPollMilliseconds);

    // Each tick that finds another sounding chord moves the highlight.
    for (const int sounding : { 0, 1, -1 })
    {
        SCOPED_TRACE (sounding);
        processor->engine.currentIndex = sounding;
        processor->timerCallback();
        EXPECT_EQ (highlighted(), sounding < 0 ? std::vector<int> {} : std::vector<int> { sounding });
    }

    e.toolbar.onPlay();
    // The loop is capped at 10000 ticks, so a timer that never stops fails the next expectation
    // instead of hanging the test.
    for (int tick = 0; tick < 10000 && processor->isTimerRunning(); ++tick)
        processor->timerCallback();
    EXPECT_FALSE (processor->isTimerRunning());

    // A chord triggered from a MIDI keyboard once audio runs.
    processor->prepareToPlay (44100.0, 512);
    processor->timerCallback();
    EXPECT_EQ (processor->getTimerInterval(), SorvaneAudioProcessor::kRestPollMilliseconds);
    processor->triggeredChordIndex = 1;
    processor->timerCallback();
    EXPECT_EQ (highlighted(), std::vector<int> { 1 });
    processor->releaseResources();
}

TEST_F (EditorTest, hostTransportIsShownOnThePlayButton)
{
    auto& e = openEditor (Product::plugin);
    processor->onHostTransportChanged (true);
    EXPECT_TRUE (e.toolbar.isPlaying);
    processor->onHostTransportChanged (false);
    EXPECT_FALSE (e.toolbar.isPlaying);
}

TEST_F (EditorTest, toolbarSettingsReachTheEngineTheDocumentAndThePreferences)
{
    auto& e = openEditor();
    auto& t = e.toolbar;
    auto& s = processor->state;
    auto& engine = processor->engine;

    // Each row holds the toolbar action, a check that it reached the engine, document or window,
    // and the preferences key with the value expected there.
    struct Row
    {
        const char* label;
        std::function<void()> act;
        std::function<bool()> applied;
        const char* key;
        juce::var stored;
    };
    // Velocity 0 is stored as chosen but plays at 1. Zoom 0.5 halves 1280 by 860 to 640 by 430.
    const Row rows[] = {
        { "chord velocity 0 plays at 1, stored as chosen", [&] { t.onChordVelocityChanged (0); },
          [&] { return engine.chordVelocity.load() == 1; }, "chordVelocity", 0 },
        { "melody velocity 90", [&] { t.onMelodyVelocityChanged (90); },
          [&] { return engine.melodyVelocity.load() == 90; }, "melodyVelocity", 90 },
        { "chord sound", [&] { t.onChordPresetChanged (2); }, [&] { return gChordSoundPreset.load() == 2; }, "chordSoundV2", 2 },
        { "melody sound", [&] { t.onMelodyPresetChanged (3); }, [&] { return gMelodySoundPreset.load() == 3; }, "melodySoundV2", 3 },
        { "include melody on export", [&] { t.onIncludeMelodyOnExportChanged (true); },
          [&] { return s.includeMelodyOnExport; }, "includeMelodyOnExport", true },
        { "automatic chord-tone filter", [&] { t.onAutoChordToneFilterChanged (false); },
          [&] { return ! s.autoChordToneFilter; }, "autoChordToneFilter", false },
        { "split voice tracks", [&] { t.onSplitVoiceTracksOnExportChanged (true); },
          [&] { return s.splitVoiceTracksOnExport; }, "splitVoiceTracksOnExport", true },
        { "trim import silence", [&] { t.onAutoTrimImportSilenceChanged (false); },
          [&] { return ! s.autoTrimImportSilence; }, "autoTrimImportSilence", false },
        { "zoom", [&] { t.onScaleChanged (0.5f); }, [&] { return e.getWidth() == 640 && e.getHeight() == 430; },
          "editorScale", 0.5 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        row.act();
        EXPECT_TRUE (row.applied());
        auto file = preferencesFile();
        ASSERT_TRUE (file.containsKey (row.key));
        // Values are compared as text, the form the file keeps them in.
        EXPECT_EQ (file.getValue (row.key), row.stored.toString());
    }
    // The sound presets are globals, so they go back to 0 for later tests.
    gChordSoundPreset = 0;
    gMelodySoundPreset = 0;
}

TEST_F (EditorTest, aThemeChangeReThemesThePanelsAndIsStored)
{
    auto& e = openEditor();
    ASSERT_EQ (e.sidebar.newProgressionButton.findColour (juce::TextButton::buttonColourId), juce::Colour (Theme::raisedFill.light));

    // The toolbar's own menu sets the flag before calling back. The test does the same, so
    // onThemeChanged only has to re-theme and store.
    Theme::darkMode = true; // the toolbar's menu sets it before calling back
    e.toolbar.onThemeChanged (true);

    EXPECT_EQ (e.sidebar.newProgressionButton.findColour (juce::TextButton::buttonColourId), juce::Colour (Theme::raisedFill.dark));
    EXPECT_TRUE (preferencesFile().getBoolValue ("darkMode", false));
}

TEST_F (EditorTest, theSidebarsLayoutChangeLaysTheWindowOutAgain)
{
    auto& e = openEditor();
    e.sidebar.collapsed = true;
    e.sidebar.onLayoutChanged();
    EXPECT_EQ (e.sidebar.getWidth(), SidebarComponent::kCollapsedWidth);
    EXPECT_EQ (e.chordPicker.getX(), SidebarComponent::kCollapsedWidth);
}

TEST_F (EditorTest, pickerAuditionsSoundWithoutTheProgressionsVoicingOptions)
{
    makeProcessor();
    auto& s = processor->state;
    s.equalVoices = true;
    s.progression = { Chord ("C", qual::dom7, { "9", "13" }, {}) };
    // With equal voices on, the engine gets a voice target from the progression. Here the C
    // dominant seventh with 9 and 13 gives more than 3.
    processor->updateVoicingOptions(); // equal voices: five notes for every chord
    auto& e = openEditor();
    ASSERT_GT (processor->engine.equalVoiceTarget.load(), 3);

    e.chordPicker.onAudition (Chord ("C", qual::maj, {}, {}));
    // The picker's audition gives the same notes chordToMidiNotes returns for plain C major with
    // false, which are not thickened to the equal-voice target.
    EXPECT_EQ (processor->engine.preview.latest().notes, PlaybackEngine::chordToMidiNotes (Chord ("C", qual::maj, {}, {}), false));
}

TEST_F (EditorTest, stripCardsAuditionWithTheVoicingOptionsAndLoadThePickerForEditing)
{
    makeProcessor();
    auto& s = processor->state;
    s.equalVoices = true;
    s.progression = { Chord ("C", qual::dom7, { "9", "13" }, {}), Chord ("F", qual::maj, {}, {}) };
    // With equal voices on, the fullest chord, C with 9 and 13, sets the target that every chord
    // is thickened to.
    processor->updateVoicingOptions(); // equal voices: as many notes as the fullest chord
    auto& e = openEditor();
    deliver();
    const int target = processor->engine.equalVoiceTarget.load();
    ASSERT_GT (target, 3);

    auto* card = e.progressionPanel.getStrip().getCard (1);
    ASSERT_NE (card, nullptr);
    test::FakeMouse mouse;
    // The card's play control sounds the F major card with as many notes as the target, as the
    // progression would play it.
    mouse.click (*card, card->controls().play.getCentre().toFloat());
    EXPECT_EQ ((int) processor->engine.preview.latest().notes.size(), target); // thickened like the progression

    // A click on the card's body, away from its controls, loads that chord into the picker for
    // editing. The picker's button then reads as save.
    mouse.click (*card, { 56.0f, 45.0f }); // the card's body
    ASSERT_TRUE (e.chordPicker.editingChordId.has_value());
    EXPECT_EQ (*e.chordPicker.editingChordId, s.progression[1].id);
    EXPECT_EQ (e.chordPicker.addButton.getButtonText(), juce::String (ChordPickerComponent::kSaveText));
}

TEST_F (EditorTest, theStripsCallbacksReachTheEngineTheTempoThePatternAndTheReanalysis)
{
    makeProcessor();
    auto& s = processor->state;
    const Chord anchor ("D", qual::min, {}, {});
    s.progression = { anchor };
    auto& e = openEditor();
    auto& panel = e.progressionPanel;

    panel.onOpenVoicingChanged (true);
    EXPECT_TRUE (processor->engine.openVoicing.load());
    panel.onOpenVoicingChanged (false);
    EXPECT_FALSE (processor->engine.openVoicing.load());

    // 96 is the tempo a fresh processor starts with. After the hook sets 120, the panel reads it
    // back through getTempo.
    EXPECT_FLOAT_EQ (panel.getTempo(), 96.0f);
    s.setTempoHook (120.0f);
    EXPECT_FLOAT_EQ (panel.getTempo(), 120.0f);

    // With no pattern set, getPattern returns null rather than an empty pattern.
    EXPECT_EQ (panel.getPattern(), nullptr);
    s.setPatternHook (patternWithOneNote());
    ASSERT_NE (panel.getPattern(), nullptr);
    EXPECT_EQ (panel.getPattern()->notes.size(), 1u);

    // The re-analyze icon follows whether the last import's first chord is still there.
    EXPECT_FALSE (panel.getReanalyzeButton().isVisible());
    // A retained import is anchored to the D minor chord's id. Once the change message is
    // delivered, the panel sees that chord still present, so it offers re-analysis.
    processor->retainedImport.notes.push_back ({ 60, 0.0, 480.0 });
    processor->retainedImport.params.ticksPerQuarter = 480;
    processor->retainedImport.anchorChordId = anchor.id;
    s.sendChangeMessage();
    deliver();
    EXPECT_TRUE (panel.canReanalyze());
    EXPECT_TRUE (panel.getReanalyzeButton().isVisible());
}

TEST_F (EditorTest, thePluginCapturesTheHostsMidiUntilItsWindowCloses)
{
    auto& e = openEditor (Product::plugin);
    e.toolbar.onCaptureMidi();
    EXPECT_TRUE (e.hostCapture.isRunning());
    // Opening a capture sets the processor's capturing flag and places the capture overlay on the
    // editor itself.
    EXPECT_TRUE (processor->capturing.load());
    ASSERT_NE (e.hostCapture.getOverlay(), nullptr);
    EXPECT_EQ (e.hostCapture.getOverlay()->getParentComponent(), &e);

    // The Pattern button waits while the capture holds the buffer.
    e.toolbar.onPatternClicked();
    // While the capture holds the buffer, the Pattern button opens neither the introduction nor
    // the create dialog.
    EXPECT_EQ (e.patternWorkflow.getIntro(), nullptr);
    EXPECT_EQ (e.patternWorkflow.getDialog(), nullptr);

    closeEditor();
    // Closing the editor ends the capture without importing anything.
    EXPECT_FALSE (processor->capturing.load()); // ended, nothing imported
}

TEST_F (EditorTest, thePatternButtonOpensTheIntroductionOnceThenTheCreateDialog)
{
    auto& e = openEditor();
    e.toolbar.onPatternClicked();
    // The first press shows the introduction and records it as shown once. After it is closed, the
    // next press goes straight to the create dialog.
    EXPECT_NE (e.patternWorkflow.getIntro(), nullptr);
    EXPECT_TRUE (wasShownOnce (PatternWorkflow::kIntroMarker, PatternWorkflow::kIntroPreference));
    e.patternWorkflow.close();

    e.toolbar.onPatternClicked();
    EXPECT_EQ (e.patternWorkflow.getIntro(), nullptr);
    EXPECT_NE (e.patternWorkflow.getDialog(), nullptr);
}

TEST_F (EditorTest, suggestionCardsAuditionAndLoadThePicker)
{
    makeProcessor();
    processor->state.progression = { Chord ("C", qual::maj, {}, {}) };
    auto& e = openEditor();
    // Sizing the panel gives its list room to lay out cards, so at least one suggestion card
    // exists to click.
    e.suggestionsPanel.setSize (1000, 400);
    const auto& items = e.suggestionsPanel.getList().getItems();
    ASSERT_FALSE (items.isEmpty());
    auto& card = *items.getFirst();
    const auto suggestion = card.getSuggestion();

    test::FakeMouse mouse;
    mouse.click (card, { 10.0f, 17.0f }); // the play zone
    EXPECT_FALSE (processor->engine.preview.latest().notes.empty());
    EXPECT_TRUE (processor->state.progression.size() == 1); // an audition adds nothing

    // The pencil zone ends at the card's right edge, or before the chevron when the card has menu
    // rows. With a width of 300 and a chevron of width w, the click lands at x 290 - w.
    const int pencilEnd = card.menuRows().empty() ? card.getWidth() : card.getWidth() - SuggestionsComponent::Item::kChevronWidth;
    mouse.click (card, { (float) pencilEnd - 10.0f, 17.0f });
    // Loading a suggestion fills the picker's root but starts no edit of an existing chord.
    EXPECT_EQ (e.chordPicker.root, suggestion.root);
    EXPECT_FALSE (e.chordPicker.editingChordId.has_value());
    EXPECT_EQ (processor->state.progression.size(), 1u); // loading adds nothing either
}

TEST_F (EditorTest, tempoHooksReadAndSetTheParameterWithinItsRange)
{
    auto& e = openEditor();
    auto& s = processor->state;
    juce::ignoreUnused (e);

    struct Case
    {
        float given, expected;
    };
    // The tempo is clamped to 40..240. 132 passes unchanged, 300 becomes 240 and 10 becomes 40,
    // both in the parameter and in what the get hook reads back.
    for (const auto c : { Case { 132.0f, 132.0f }, Case { 300.0f, 240.0f }, Case { 10.0f, 40.0f } })
    {
        SCOPED_TRACE (c.given);
        s.setTempoHook (c.given);
        EXPECT_FLOAT_EQ (processor->tempoValue.load(), c.expected);
        EXPECT_FLOAT_EQ (s.getTempoHook(), c.expected);
    }
}

TEST_F (EditorTest, patternHooksReplaceOrClearTheEditorsAndTheEnginesPattern)
{
    auto& e = openEditor();
    auto& s = processor->state;
    auto& engine = processor->engine;

    // Setting a pattern with notes gives it to the editor's keeper, enables the engine's pattern,
    // and lights the Pattern button in the accent colour.
    s.setPatternHook (patternWithOneNote());
    EXPECT_TRUE (e.patternWorkflow.keeper().hasPattern());
    EXPECT_EQ (e.patternWorkflow.keeper().pattern().notes.size(), 1u);
    EXPECT_TRUE (engine.patternEnabled.load());
    EXPECT_EQ (s.getPatternHook().notes.size(), 1u);
    EXPECT_TRUE (e.toolbar.patternButton.active);
    EXPECT_EQ (e.toolbar.patternButton.findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());

    // An empty pattern clears all of these again and returns the button to the plain button fill.
    s.setPatternHook (CapturedPattern());
    EXPECT_FALSE (e.patternWorkflow.keeper().hasPattern());
    EXPECT_TRUE (e.patternWorkflow.keeper().pattern().notes.empty());
    EXPECT_FALSE (engine.patternEnabled.load());
    EXPECT_TRUE (s.getPatternHook().notes.empty());
    EXPECT_FALSE (e.toolbar.patternButton.active);
    EXPECT_EQ (e.toolbar.patternButton.findColour (juce::TextButton::buttonColourId), Theme::buttonFill.get());
}

TEST_F (EditorTest, melodyHooksTurnSavedEventsIntoChannelTwoNotesAndBack)
{
    openEditor();
    auto& s = processor->state;

    // Unsorted, an on of velocity 0 and a note number past 127.
    s.setMelodyHook ({ { 2.0, false, 64, 0 }, { 0.0, true, 60, 0 }, { 1.0, true, 64 + 128, 200 }, { 1.5, false, 60, 50 } });

    const auto events = processor->engine.getMelodyEvents();
    ASSERT_EQ (events.size(), 4u);
    // The events reach the engine sorted by time, and every one is on MIDI channel 2.
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_LE (events[i - 1].time, events[i].time);
    for (const auto& ev : events)
        EXPECT_EQ (ev.message.getChannel(), 2);

    // Read back, the events are sorted by time. The velocity-0 on comes back as 1, note 192 as 64
    // with its velocity 200 clamped to 127, and every off reads velocity 0.
    const std::vector<SavedMelodyEvent> expected { { 0.0, true, 60, 1 }, { 1.0, true, 64, 127 }, { 1.5, false, 60, 0 }, { 2.0, false, 64, 0 } };
    test::expectMelodyEvents (s.getMelodyHook(), expected);

    // An empty list clears the engine's melody.
    s.setMelodyHook ({});
    EXPECT_TRUE (processor->engine.getMelodyEvents().empty());
}

//== Construction from the preferences, the engine and the interface state =====

TEST_F (EditorTest, withoutPreferencesTheOptionsTakeTheirDefaults)
{
    makeProcessor();
    auto& s = processor->state;
    // Each option is set opposite to its default, and dark mode is turned on, before opening with
    // no stored preferences. Opening must overwrite all of them with the defaults.
    s.includeMelodyOnExport = true;
    s.autoChordToneFilter = false;
    s.splitVoiceTracksOnExport = true;
    s.autoTrimImportSilence = false;
    Theme::darkMode = true;

    auto& e = openEditor();
    EXPECT_FALSE (s.includeMelodyOnExport);
    EXPECT_TRUE (s.autoChordToneFilter);
    EXPECT_FALSE (s.splitVoiceTracksOnExport);
    EXPECT_TRUE (s.autoTrimImportSilence);
    EXPECT_FALSE (Theme::darkMode);
    EXPECT_FALSE (e.toolbar.darkTheme);
}

TEST_F (EditorTest, storedPreferencesSetTheOptionsAndADarkThemeBeforeTheFirstPaint)
{
    // The stored values are the opposite of the defaults, so each one must come from the file. The
    // dark theme is in place when the editor is built, and the sidebar's button already has the
    // dark fill.
    ScopedPreferences prefs ({ { "includeMelodyOnExport", true }, { "autoChordToneFilter", false },
                               { "splitVoiceTracksOnExport", true }, { "autoTrimImportSilence", false },
                               { "darkMode", true } });
    auto& e = openEditor();
    auto& s = processor->state;

    EXPECT_TRUE (s.includeMelodyOnExport);
    EXPECT_FALSE (s.autoChordToneFilter);
    EXPECT_TRUE (s.splitVoiceTracksOnExport);
    EXPECT_FALSE (s.autoTrimImportSilence);
    EXPECT_TRUE (Theme::darkMode);
    EXPECT_TRUE (e.toolbar.darkTheme);
    EXPECT_EQ (e.sidebar.newProgressionButton.findColour (juce::TextButton::buttonColourId), juce::Colour (Theme::raisedFill.dark));
}

TEST_F (EditorTest, theEngineTakesTheDocumentsVoicingAndVelocitiesAndTheToolbarThePresets)
{
    makeProcessor();
    auto& s = processor->state;
    s.openVoicingEnabled = true;
    // Out-of-range velocities are clamped on the way into the engine: 0 becomes 1 and 300 becomes
    // 127.
    s.chordVelocity = 0;
    s.melodyVelocity = 300;
    gChordSoundPreset = 2;
    gMelodySoundPreset = 3;

    auto& e = openEditor();
    EXPECT_TRUE (processor->engine.openVoicing.load());
    EXPECT_EQ (processor->engine.chordVelocity.load(), 1);
    EXPECT_EQ (processor->engine.melodyVelocity.load(), 127);
    EXPECT_EQ (e.toolbar.chordPresetIndex, 2);
    EXPECT_EQ (e.toolbar.melodyPresetIndex, 3);
    gChordSoundPreset = 0;
    gMelodySoundPreset = 0;
}

TEST_F (EditorTest, theInterfaceStateSizesTheWindowAndPlacesThePanels)
{
    struct Case
    {
        const char* label;
        SorvaneAudioProcessor::EditorUiState ui;
        int width, height;
        int sidebarWidth;
        bool sidebarCollapsed;
        int logicalHeight;
    };
    // Zoom scales the window, not the content, which stays 1280 by 860. Zoom 1.5 gives 1920 by
    // 1290, while 0.5 and a broken 0 both give 640 by 430. Sidebar widths are clamped to 140..400:
    // 100 becomes 140 and 500 becomes 400. A stored logical height of 700 is kept, and the other
    // cases start from 860.
    const Case cases[] = {
        { "defaults", {}, 1280, 860, 208, false, 860 },
        { "zoom 1.5: the largest window, the same content", { 1.5f }, 1920, 1290, 208, false, 860 },
        { "zoom 0.5: the smallest window", { 0.5f }, 640, 430, 208, false, 860 },
        { "a narrow sidebar is widened", { 1.0f, 180, 266, 266, false, false, false, 100 }, 1280, 860, 140, false, 860 },
        { "a wide sidebar is narrowed", { 1.0f, 180, 266, 266, false, false, false, 500 }, 1280, 860, 400, false, 860 },
        { "a folded sidebar", { 1.0f, 180, 266, 266, false, false, true, 250 }, 1280, 860, 250, true, 860 },
        { "the stored content height is kept for the next resize", { 1.0f, 180, 266, 266, false, false, false, 208, 700 }, 1280, 860, 208, false, 700 },
        { "a zoom from a broken state stays usable", { 0.0f }, 640, 430, 208, false, 860 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor();
        processor->editorUi = c.ui;
        auto& e = openEditor();

        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.content.getWidth(), 1280);
        EXPECT_EQ (e.content.getHeight(), 860);
        EXPECT_FLOAT_EQ (e.toolbar.uiScale, e.scale);
        EXPECT_EQ (e.sidebar.expandedWidth, c.sidebarWidth);
        EXPECT_EQ (e.sidebar.collapsed, c.sidebarCollapsed);
        EXPECT_EQ (e.sidebar.getWidth(), c.sidebarCollapsed ? SidebarComponent::kCollapsedWidth : c.sidebarWidth);
        EXPECT_EQ (e.logicalHeight, c.logicalHeight);
    }
}

TEST_F (EditorTest, foldedPanelsAreRestoredWithTheirSplittersAndHeights)
{
    makeProcessor();
    // In order: zoom 1, then progression height 200, picker heights 300 and saved 310, suggestions
    // and picker folded, the sidebar not folded, sidebar width 208 and logical height 0.
    processor->editorUi = { 1.0f, 200, 300, 310, true, true, false, 208, 0 };
    auto& e = openEditor();

    EXPECT_TRUE (e.suggestionsCollapsed);
    EXPECT_TRUE (e.suggestionsSplitter.collapsed);
    EXPECT_TRUE (e.pickerCollapsed);
    EXPECT_TRUE (e.pickerSplitter.collapsed);
    EXPECT_EQ (e.progressionHeight, 200);
    EXPECT_EQ (e.pickerHeight, 300);
    EXPECT_EQ (e.pickerHeightSaved, 310);
    // Folded panels get a height of 0, while the picker's heights stay stored for when it unfolds.
    EXPECT_EQ (e.chordPicker.getHeight(), 0);
    EXPECT_EQ (e.suggestionsPanel.getHeight(), 0);
}

TEST_F (EditorTest, theBlockIsWrittenByLayoutsOnlyOnceTheEditorIsBuilt)
{
    makeProcessor();
    // A stored height below the strip's minimum is raised when the editor is built. The block
    // keeps 100 until a layout runs after construction.
    processor->editorUi.progressionHeight = 100; // below the strip's minimum
    auto& e = openEditor();

    // The smallest strip holds its row of cards and the scroll bar under it.
    const int smallest = e.progressionPanel.minimumHeight();
    EXPECT_EQ (e.progressionHeight, smallest);
    EXPECT_EQ (processor->editorUi.progressionHeight, 100);

    // Only a layout after the editor is built writes the corrected height, and the logical height,
    // back into the processor's block.
    e.layoutContent();
    EXPECT_EQ (processor->editorUi.progressionHeight, smallest);
    EXPECT_EQ (processor->editorUi.logicalHeight, 860);
}

TEST_F (EditorTest, aPatternTheEngineHoldsBecomesTheEditorsWhenItHasNotes)
{
    struct Case
    {
        const char* label;
        bool withNotes;
        bool patternMode;
        bool held;
        bool buttonActive;
    };
    // A pattern is taken only when it has notes. Pattern mode decides only whether the button
    // lights up.
    const Case cases[] = {
        { "notes, pattern mode on", true, true, true, true },
        { "notes, pattern mode off: held, neutral button", true, false, true, false },
        { "no notes, pattern mode on: nothing taken", false, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor();
        processor->engine.setPendingPattern (c.withNotes ? patternWithOneNote() : CapturedPattern());
        processor->engine.patternEnabled = c.patternMode;
        auto& e = openEditor();

        EXPECT_EQ (e.patternWorkflow.keeper().hasPattern(), c.held);
        EXPECT_EQ (e.patternWorkflow.keeper().pattern().notes.size(), c.withNotes ? 1u : 0u);
        EXPECT_EQ (e.toolbar.patternButton.active, c.buttonActive);
        EXPECT_EQ (e.toolbar.patternButton.findColour (juce::TextButton::buttonColourId),
                   (c.buttonActive ? Theme::accentPurple : Theme::buttonFill).get());
    }
}

//== Teardown ==================================================================

TEST_F (EditorTest, closingEmptiesTheHooksAndStoresTheLayoutUnderTheProductsPrefix)
{
    for (const auto& c : productCases)
    {
        SCOPED_TRACE (c.label);
        // ScopedPreferences with no values, so that only keys written by this close appear under
        // the prefix.
        ScopedPreferences none;
        makeProcessor (c.product);
        auto& e = openEditor();
        e.progressionHeight = 240;
        e.sidebar.expandedWidth = 300;
        // Toggling folds the suggestions and lays the window out, which puts the new height and
        // width in the layout block.
        e.suggestionsSplitter.onToggle(); // folds the suggestions and lays out
        closeEditor();

        auto& s = processor->state;
        EXPECT_TRUE (processor->onHostTransportChanged == nullptr);
        EXPECT_TRUE (s.getTempoHook == nullptr);
        EXPECT_TRUE (s.setTempoHook == nullptr);
        EXPECT_TRUE (s.getPatternHook == nullptr);
        EXPECT_TRUE (s.setPatternHook == nullptr);
        EXPECT_TRUE (s.getMelodyHook == nullptr);
        EXPECT_TRUE (s.setMelodyHook == nullptr);
        // onSavedLoaded is set by the processor, not by the editor, so closing leaves it in place.
        EXPECT_TRUE (s.onSavedLoaded != nullptr); // the processor's own

        EXPECT_TRUE (processor->editorUi.suggestionsCollapsed);
        EXPECT_EQ (processor->editorUi.sidebarWidth, 300);

        auto file = preferencesFile();
        const juce::String prefix (c.layoutPrefix);
        int written = 0;
        for (const auto& key : file.getAllProperties().getAllKeys())
            written += key.startsWith (prefix) ? 1 : 0;
        // Eight keys: the layout fields that expectNothingLeftBehind lists one by one.
        EXPECT_EQ (written, 8);
        EXPECT_TRUE (file.getBoolValue (prefix + "suggestionsCollapsed", false));
        EXPECT_EQ (file.getIntValue (prefix + "sidebarWidth"), 300);
        EXPECT_EQ (file.getIntValue (prefix + "logicalHeight"), 860);

        // The next instance of the same product opens as this one closed.
        makeProcessor (c.product);
        EXPECT_TRUE (processor->editorUi.suggestionsCollapsed);
        EXPECT_EQ (processor->editorUi.sidebarWidth, 300);
    }
}

TEST_F (EditorTest, closingRemovesThisWindowsDialogsOnly)
{
    makeProcessor();
    auto& e = openEditor();
    auto other = test::makeProcessorFor (Product::program);
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other->createEditor());

    int results = 0;
    // One dialog is shown over this editor and one over another editor, each counting the times
    // its result callback runs.
    SorvaneDialogOverlay::show (&e, "Mine", "closes with its editor", { { "OK" } }, [&] (int) { ++results; });
    SorvaneDialogOverlay::show (otherEditor.get(), "Theirs", "stays", { { "OK" } }, [&] (int) { ++results; });
    ASSERT_EQ (liveOverlays().size(), 2);

    closeEditor();
    EXPECT_EQ (liveOverlays().size(), 1);
    // Closing removes only this editor's dialog and calls no result callback, so the count stays
    // 0.
    EXPECT_EQ (results, 0);

    otherEditor.reset();
    EXPECT_TRUE (liveOverlays().isEmpty());
}

/** A MIDI file to import, made with the program's own writer. */
juce::File midiFileIn (const juce::File& folder)
{
    const auto file = folder.getChildFile ("import.mid");
    // Writes two chords at tempo 96 with the program's exporter, giving the import a real MIDI
    // file.
    MidiExport::writeProgressionToFile (file, { Chord ("C", qual::maj, {}, {}), Chord ("G", qual::maj, {}, {}) }, 96.0f,
                                        false, 100, nullptr, nullptr, 4, 4, false, false, 0);
    return file;
}

int callOutsIn (const juce::Component& editor)
{
    int count = 0;
    // Only direct children of the editor are counted, which is where its call-outs are expected.
    for (auto* child : editor.getChildren())
        count += dynamic_cast<juce::CallOutBox*> (child) != nullptr ? 1 : 0;
    return count;
}

/** What a closed editor leaves in its processor: none of its hooks, no
    recording hook, no click, no capture, and its layout under the
    product's prefix in the preferences. */
void expectNothingLeftBehind (const SorvaneAudioProcessor& p, const juce::String& prefix)
{
    const auto& s = p.state;
    EXPECT_TRUE (p.onHostTransportChanged == nullptr);
    // Each pair of get and set hooks must be empty, along with the host transport hook.
    EXPECT_TRUE (s.getTempoHook == nullptr && s.setTempoHook == nullptr);
    EXPECT_TRUE (s.getPatternHook == nullptr && s.setPatternHook == nullptr);
    EXPECT_TRUE (s.getMelodyHook == nullptr && s.setMelodyHook == nullptr);
    EXPECT_TRUE (p.onCaptureStarted == nullptr && p.onCaptureFinished == nullptr && p.onCaptureCancelled == nullptr);
    // The click, the capture, the synchronised recording and the preview replay must all have
    // stopped.
    EXPECT_FALSE (p.clickEnabled.load());
    EXPECT_FALSE (p.capturing.load());
    EXPECT_FALSE (p.syncCaptureArmed.load());
    EXPECT_FALSE (p.syncCaptureRecording.load());
    EXPECT_FALSE (p.previewReplayActive.load());

    auto file = preferencesFile();
    for (const auto* key : { "progressionHeight", "pickerHeight", "pickerHeightSaved", "suggestionsCollapsed", "pickerCollapsed",
                             "sidebarCollapsed", "sidebarWidth", "logicalHeight" })
        EXPECT_TRUE (file.containsKey (prefix + key)) << prefix << key;
}

TEST_F (EditorTest, closingInEachRunningStateLeavesNothingOfTheEditorBehind)
{
    using Start = std::function<void (SorvaneAudioProcessorEditor&)>;
    struct Case
    {
        const char* label;
        Product product;
        Start start;
        // Key Trigger Mode starts on in every case. It stays off only after a host capture; a
        // recording or the tour hands it back on close.
        bool keyTriggerAfter; // a host capture leaves Key Trigger Mode off; a recording gives it back
    };
    // One case for each thing that can be running when the window closes: nothing, a host capture,
    // a counted-in recording, a recording armed for the host's bar, and the tour.
    const Case cases[] = {
        { "program, nothing running", Product::program, [] (SorvaneAudioProcessorEditor&) {}, true },
        { "plug-in, capturing the host's MIDI", Product::plugin, [] (SorvaneAudioProcessorEditor& e) { e.toolbar.onCaptureMidi(); },
          false },
        { "program, a recording counting in with the click", Product::program,
          [] (SorvaneAudioProcessorEditor& e) { e.patternWorkflow.beginPatternRecording ({}); }, true },
        { "plug-in, a recording armed for the host's next bar", Product::plugin, [] (SorvaneAudioProcessorEditor& e)
          {
              PatternRecordSettings settings;
              settings.recordFromDaw = true;
              e.patternWorkflow.beginPatternRecording (settings);
          },
          true },
        { "plug-in, the tour", Product::plugin, [] (SorvaneAudioProcessorEditor& e) { e.startTour(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedPreferences none;
        makeProcessor (c.product);
        processor->state.keyboardTriggerEnabled = true;
        processor->state.progression = { Chord ("C", qual::maj7, {}, {}) };
        auto& e = openEditor();
        c.start (e);

        // The overlay of a capture, a recording or the tour lies over the panels.
        std::vector<juce::Component::SafePointer<juce::Component>> children;
        // SafePointers turn null when their component is deleted, so every child present before
        // closing, overlays included, must be gone afterwards.
        for (auto* child : e.getChildren())
            children.emplace_back (child);

        closeEditor();
        // Lets deletions the closing posted run before anything is checked.
        test::runMessageLoopFor (20);
        expectNothingLeftBehind (*processor, c.product == Product::program ? "uiStandalone_" : "uiOther_");
        for (const auto& child : children)
            EXPECT_EQ (child, nullptr);
        EXPECT_EQ (processor->state.keyboardTriggerEnabled, c.keyTriggerAfter);
        EXPECT_TRUE (processor->state.pendingToast.isEmpty()); // nothing was processed or imported
        EXPECT_TRUE (liveOverlays().isEmpty());
    }
}

TEST_F (EditorTest, closingRemovesEveryDialogAndCardOfThisEditorAndNoneOfAnother)
{
    // A fresh folder, so the import and the export's overwrite question start from known files.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("teardown-dialogs");
    folder.deleteRecursively();
    folder.createDirectory();

    makeProcessor (Product::plugin);
    processor->state.progression = { Chord ("C", qual::maj, {}, {}) };
    auto& e = openEditor();
    auto other = test::makeProcessorFor (Product::plugin);
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other->createEditor());
    juce::Component::SafePointer<juce::Component> theirs;
    SorvaneDialogOverlay::show (otherEditor.get(), "Theirs", "stays open", { { "OK" } }, nullptr);
    theirs = liveOverlays().getLast();

    // The voicing options, the import choice, the export's overwrite
    // question, the pattern introduction and the About card, all at once.
    e.progressionPanel.onVoicingOptions();
    e.importMidiFile (midiFileIn (folder));
    // An existing chords.mid makes the export ask before overwriting. After closing, the file
    // still reads "old", so the unanswered question wrote nothing.
    ASSERT_TRUE (folder.getChildFile ("chords.mid").replaceWithText ("old"));
    e.exportProgressionTo (folder.getChildFile ("chords"));
    e.toolbar.onPatternClicked();
    e.toolbar.titleLabel.onClick();
    // Four dialog overlays: three of this editor's and the other editor's. The introduction and
    // the About card are looked up separately below.
    ASSERT_EQ (liveOverlays().size(), 4);
    juce::Component::SafePointer<juce::Component> intro (e.patternWorkflow.getIntro());
    ASSERT_NE (intro, nullptr);
    juce::Component::SafePointer<juce::Component> about;
    for (auto* child : e.getChildren())
        if (dynamic_cast<ToolbarComponent::AboutOverlay*> (child) != nullptr)
            about = child;
    ASSERT_NE (about, nullptr);

    closeEditor();
    EXPECT_EQ (intro, nullptr);
    EXPECT_EQ (about, nullptr);
    ASSERT_EQ (liveOverlays().size(), 1);
    // The overlay left is the other editor's, and it survives the message loop that follows.
    EXPECT_EQ (liveOverlays().getFirst(), theirs.getComponent());
    test::runMessageLoopFor (20);
    EXPECT_NE (theirs, nullptr);
    EXPECT_EQ (folder.getChildFile ("chords.mid").loadFileAsString(), "old");
    expectNothingLeftBehind (*processor, "uiOther_");

    // The other editor's hooks are its own and still set.
    EXPECT_TRUE (other->state.getTempoHook != nullptr);
    otherEditor.reset();
    EXPECT_TRUE (liveOverlays().isEmpty());
    folder.deleteRecursively();
}

TEST_F (EditorTest, closingRemovesItsPopUpsAndMenus)
{
    test::OnDesktop::ignoreXErrors();
    juce::Component window;
    window.setSize (1280, 860);
    // Call-outs and menus need a window on screen, so the editor is placed in one that is on the
    // desktop.
    test::OnDesktop onScreen (window);

    for (const auto product : { Product::program, Product::plugin })
    {
        SCOPED_TRACE (product == Product::program ? "program" : "plug-in");
        makeProcessor (product);
        auto& e = openEditor();
        window.addAndMakeVisible (e);

        e.toolbar.volumeButton.onClick();
        e.toolbar.keyChip.onClick();
        // The call-outs open on a later pass of the message loop, so the test waits until both are
        // there.
        ASSERT_TRUE (test::runMessageLoopUntil ([&e] { return callOutsIn (e) == 2; }));
        e.toolbar.menuButton.onClick();
        // The main menu counts as a further modal component beyond the two call-outs.
        EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

        closeEditor();
        // Closing removes the editor from the window. The modal components then go away over later
        // passes of the loop, not at once.
        EXPECT_EQ (window.getNumChildComponents(), 0);
        EXPECT_TRUE (test::runMessageLoopUntil ([]
        {
            return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
        }));
        test::runMessageLoopFor (20);
    }
}

TEST_F (EditorTest, openingAndClosingTwoHundredTimesWithDialogsAndPopUpsOpenLeavesNothingBehind)
{
    test::OnDesktop::ignoreXErrors();
    // A window on screen for the call-outs, too small to spend the rounds painting.
    juce::Component window;
    window.setSize (16, 16);
    test::OnDesktop onScreen (window);
    // The desktop's component count is taken now, so that after 200 rounds each product can be
    // checked for leftover top-level windows.
    const int desktopComponents = juce::Desktop::getInstance().getNumComponents();
    constexpr int kRounds = 200;
    // A call-out opens on a later pass of the loop and takes the focus, which
    // needs the window on screen; every tenth round waits for one to open.
    constexpr int kCallOutEvery = 10;

    for (const auto& c : productCases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor (c.product);
        processor->state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("G", qual::dom7, {}, {}) };

        for (int round = 0; round < kRounds; ++round)
        {
            auto& e = openEditor();
            // Rounds 0, 10 and so on up to 190, twenty per product, place the editor on screen and
            // wait for the volume call-out.
            const bool waitForCallOut = round % kCallOutEvery == 0;
            if (waitForCallOut)
                window.addAndMakeVisible (e);

            e.progressionPanel.onVoicingOptions();
            // Even rounds open the pattern introduction, and later the create dialog. Odd rounds
            // start a capture, only in the plug-in. Every third round also starts the tour.
            if (round % 2 == 0)
                e.toolbar.onPatternClicked(); // the introduction once, then "Create Pattern"
            else if (c.product == Product::plugin)
                e.toolbar.onCaptureMidi();
            if (round % 3 == 0)
                e.startTour();
            e.toolbar.titleLabel.onClick(); // the About card
            e.toolbar.volumeButton.onClick();
            if (waitForCallOut)
            {
                ASSERT_TRUE (test::runMessageLoopUntil ([&e] { return callOutsIn (e) == 1; }));
            }
            e.toolbar.menuButton.onClick();

            closeEditor();
            // What the closing left for the loop (dismissed menus and
            // call-outs, the overlays' deletions) runs before the next round.
            test::runMessageLoopFor (1);
        }

        EXPECT_TRUE (test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
        EXPECT_TRUE (liveOverlays().isEmpty());
        EXPECT_EQ (window.getNumChildComponents(), 0);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
        EXPECT_FALSE (processor->capturing.load());
        EXPECT_FALSE (processor->state.keyboardTriggerEnabled);
        expectNothingLeftBehind (*processor, c.layoutPrefix);
        // After the last editor closes, the default look-and-feel is no longer the editor's.
        EXPECT_EQ (dynamic_cast<SorvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
}

//== The look-and-feel =========================================================

TEST_F (EditorTest, theDefaultLookAndFeelPassesBetweenOpenEditorsAndIsResetByTheLast)
{
    auto& jucesOwn = juce::LookAndFeel::getDefaultLookAndFeel();
    // The test starts from JUCE's own default, so each handoff below is made by the editors.
    ASSERT_EQ (dynamic_cast<SorvaneLookAndFeel*> (&jucesOwn), nullptr);

    makeProcessor();
    auto& first = openEditor();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first.lookAndFeel);

    auto other = test::makeProcessorFor (Product::plugin);
    auto second = std::unique_ptr<SorvaneAudioProcessorEditor> (dynamic_cast<SorvaneAudioProcessorEditor*> (other->createEditor()));
    ASSERT_NE (second, nullptr);
    // The second editor does not take the default while the first one's is in place. When the
    // first closes, the default passes to the second.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first.lookAndFeel); // one of ours is there already

    closeEditor();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->lookAndFeel);

    second.reset();
    // When the last editor goes, the default is no longer any editor's look-and-feel.
    EXPECT_TRUE (dynamic_cast<SorvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) == nullptr);
}

TEST_F (EditorTest, aDefaultLookAndFeelThatIsNotTheEditorsIsLeftAlone)
{
    test::TestWindow window; // installs its own as the default
    openEditor();
    // A default that is not one of the editors' is neither replaced on opening nor reset on
    // closing.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &window.lookAndFeel);
    closeEditor();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &window.lookAndFeel);
}

TEST_F (EditorTest, anEditorClosedBeforeTheMessageLoopRunsLeavesNothingPosted)
{
    openEditor();
    closeEditor();
    // The loop runs after the editor is gone. The test passes if the posted work runs without
    // touching the deleted editor.
    test::runMessageLoopFor (30); // the posted tour start finds the editor gone
    SUCCEED();
}

} // namespace
} // namespace sorvane
