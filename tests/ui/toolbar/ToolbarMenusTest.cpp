/*
 * Checks the toolbar's pop-up menus and pop-ups through a ToolbarHarness, which puts a toolbar
 * built on a real processor into a test window. Menus are turned into text by describe and
 * compared with expected listings. Chosen ids are fed straight to mainMenuChosen, outputMenuChosen
 * and meterMenuChosen, and their effects are checked on callbacks, the document and parameters.
 * The fixture shares global state across tests (the dark-mode flag, the installed standalone
 * services and the current modifier keys), so SetUp and TearDown reset it. Later tests drive the
 * velocity call-out, the about card and the manual file.
 */
#include "ui/toolbar/ToolbarComponent.h"

#include "engine/synth/SynthPresets.h"
#include "ui/controls/StandaloneServices.h"
#include "ui/toolbar/ToolbarTestSupport.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/StandInEditor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::chordOf;

// Fixture that starts each test in light mode and afterwards restores empty standalone services,
// light mode and no held modifier keys, so one test's choices do not carry into the next.
class ToolbarMenusTest : public ::testing::Test
{
protected:
    // Every expected listing below assumes this, reading Theme {201 Light [x], 202 Dark} for a
    // fresh toolbar.
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override
    {
        // Some tests install lambdas that capture their own locals by reference; replacing them
        // with empty services leaves no callback pointing at a finished test's stack.
        StandaloneServices::install ({});
        Theme::darkMode = false;
        // Resets the global modifier state, so a button held by one test's simulated mouse does
        // not reach the next.
        juce::ModifierKeys::currentModifiers = {};
        test::runMessageLoopFor (20); // launches and deletions left waiting find their targets gone
    }

    /** One line per item: its id and text, "--" for a separator, "[x]" when
        ticked, "(off)" when disabled, "|" after an item that ends a column,
        a submenu as its name followed by "{...}". */
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        // The iterator is built without its recursive flag, so only top-level items come back;
        // submenus are expanded by the explicit recursive call below and appear inline between
        // braces.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                lines.add ("--");
                continue;
            }
            // A submenu line carries no id, only its name and its items joined by ", ", e.g. Theme
            // {201 Light [x], 202 Dark}; a plain item reads id then text.
            juce::String line = item.subMenu != nullptr ? item.text + " {" + describe (*item.subMenu).joinIntoString (", ") + "}"
                                                        : juce::String (item.itemID) + " " + item.text;
            // Suffixes are appended in a fixed order, [x] then (off) then |, so an expected line
            // must list them in that order.
            if (item.isTicked)
                line << " [x]";
            if (! item.isEnabled)
                line << " (off)";
            if (item.shouldBreakAfter)
                line << " |";
            lines.add (line);
        }
        return lines;
    }

    // Builds the expected Sound submenu: one Chords and one Melody item per synth preset, chord
    // ids counting from 600 and melody ids from 650, with the preset at each given index ticked.
    // For example, soundMenu (0, 3) ticks 600 and 653, and an index outside the preset range ticks
    // nothing.
    static juce::String soundMenu (int chordTick, int melodyTick)
    {
        juce::StringArray chords, melody;
        for (size_t i = 0; i < synthPresets().size(); ++i)
        {
            const juce::String name (synthPresets()[i].name);
            chords.add (juce::String (600 + (int) i) + " " + name + ((int) i == chordTick ? " [x]" : ""));
            melody.add (juce::String (650 + (int) i) + " " + name + ((int) i == melodyTick ? " [x]" : ""));
        }
        return "Sound {Chords {" + chords.joinIntoString (", ") + "}, Melody {" + melody.joinIntoString (", ") + "}}";
    }

    // Simulated mouse for tests that click parts of the toolbar; the fixture builds a fresh one
    // for each test.
    test::FakeMouse mouse;
};

//== Main menu =================================================================

TEST_F (ToolbarMenusTest, TheMainMenuOfEachProduct)
{
    // Expected Scale UI submenu at the default zoom: each id is the percentage itself, and 100 is
    // ticked.
    const juce::String scale = "Scale UI {50 50%, 60 60%, 70 70%, 80 80%, 90 90%, 100 100% [x], 110 110%, 120 120%, 130 130%, 140 140%, 150 150%}";
    // Expected Settings submenu for a fresh document: ids run out of display order (701 before
    // 700), and chord tone filtering and starting-silence trimming start ticked.
    const juce::String settings = "Settings {701 Enable auto chord tone filtering for melody harmonization [x], 700 Include melody on export, "
                                  "702 Split voices into individual MIDI tracks on export, 703 Auto-trim starting silence for capture and import MIDI [x]}";

    // The program lists Audio / MIDI and Quit and has no Capture MIDI; the plug-in below swaps
    // these.
    test::ToolbarHarness program (Deliverable::program);
    const juce::StringArray programMenu { "400 Import MIDI", "401 Export MIDI", "--", scale, "Theme {201 Light [x], 202 Dark}",
                                          soundMenu (1, 1), "--", settings, "300 Audio / MIDI", "--", "501 Manual",
                                          "500 Watch Tour", "--", "502 Quit" };
    EXPECT_EQ (describe (program.toolbar->buildMainMenu()).joinIntoString ("\n"), programMenu.joinIntoString ("\n"));

    test::ToolbarHarness plugin (Deliverable::plugin);
    // Capture MIDI appears in the plug-in menu only while this callback is set; an empty lambda is
    // enough.
    plugin.toolbar->onCaptureMidi = [] {};
    const juce::StringArray pluginMenu { "402 Capture MIDI", "--", "400 Import MIDI", "401 Export MIDI", "--", scale,
                                         "Theme {201 Light [x], 202 Dark}", soundMenu (1, 1), "--", settings, "--",
                                         "501 Manual", "500 Watch Tour" };
    EXPECT_EQ (describe (plugin.toolbar->buildMainMenu()).joinIntoString ("\n"), pluginMenu.joinIntoString ("\n"));

    // Without its callback the plug-in offers no capture either.
    plugin.toolbar->onCaptureMidi = nullptr;
    // With capture gone, the first line is Import MIDI and not a leading separator, so the
    // separator after capture goes with it.
    EXPECT_EQ (describe (plugin.toolbar->buildMainMenu())[0], "400 Import MIDI");
}

// Expects a capped zoom to keep the tick on the asked step and to show the cap in the text. For
// example, asked 1.3 with 1.07 in force gives 130 130% (capped to 107%) [x].
TEST_F (ToolbarMenusTest, TheScaleMenuTicksTheZoomAskedForAndSaysWhenTheScreenCapsIt)
{
    // The eleven steps, the one at `ticked` reading `tickedText`; an asked
    // zoom between the steps is an item of its own after `after`.
    const auto items = [] (int ticked, const juce::String& tickedText, int after = 0)
    {
        juce::StringArray lines;
        for (int percent = 50; percent <= 150; percent += 10)
        {
            lines.add (juce::String (percent) + " " + (percent == ticked ? tickedText + " [x]" : juce::String (percent) + "%"));
            if (percent == after)
                lines.add (juce::String (juce::roundToInt (tickedText.getIntValue())) + " " + tickedText + " [x]");
        }
        return lines.joinIntoString (", ");
    };

    // inForce is the zoom the screen allows, asked is the zoom chosen, and expected is the whole
    // listing joined by ", ".
    struct Case { const char* label; float inForce, asked; juce::String expected; };
    const Case cases[] = {
        { "as asked", 1.3f, 1.3f, items (130, "130%") },
        { "capped on a 1366 x 768 screen", 1.07f, 1.3f, items (130, "130% (capped to 107%)") },
        { "capped to a step", 1.0f, 1.5f, items (150, "150% (capped to 100%)") },
        { "asked between the steps", 1.25f, 1.25f, items (0, "125%", 120) },
        { "asked between the steps, capped", 1.07f, 1.25f, items (0, "125% (capped to 107%)", 120) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // buildScaleMenu is static, so no toolbar is needed; the listing depends only on the two
        // zooms.
        EXPECT_EQ (describe (ToolbarComponent::buildScaleMenu (c.inForce, c.asked)).joinIntoString (", "), c.expected);
    }
}

TEST_F (ToolbarMenusTest, TheMainMenusTicksAndEnablementFollowTheToolbarAndTheDocument)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    // Returns the first top-level line that starts with the prefix, or an empty string; submenus
    // match by name because their lines begin with it.
    const auto find = [&] (const juce::String& start)
    {
        for (const auto& line : describe (bar.buildMainMenu()))
            if (line.startsWith (start))
                return line;
        return juce::String();
    };

    // An empty progression disables Export MIDI.
    h.state().progression.clear();
    EXPECT_EQ (find ("401"), "401 Export MIDI (off)");

    // Both zooms are set equal, so the tick falls on the 70 step with no capped note.
    bar.uiScale = bar.askedScale = 0.7f;
    EXPECT_TRUE (find ("Scale UI").contains ("70 70% [x]"));

    bar.darkTheme = true;
    EXPECT_EQ (find ("Theme"), "Theme {201 Light, 202 Dark [x]}");

    // The Sound ticks follow the toolbar's own preset fields: index 0 ticks 600 and index 3 ticks
    // 653.
    bar.chordPresetIndex = 0;
    bar.melodyPresetIndex = 3;
    EXPECT_EQ (find ("Sound"), soundMenu (0, 3));

    // Each flag is flipped from its fresh value, so every tick in Settings swaps compared with the
    // default listing.
    h.state().includeMelodyOnExport = true;
    h.state().autoChordToneFilter = false;
    h.state().splitVoiceTracksOnExport = true;
    h.state().autoTrimImportSilence = false;
    EXPECT_EQ (find ("Settings"), "Settings {701 Enable auto chord tone filtering for melody harmonization, 700 Include melody on export [x], "
                                  "702 Split voices into individual MIDI tracks on export [x], 703 Auto-trim starting silence for capture and import MIDI}");
}

TEST_F (ToolbarMenusTest, MainMenuResultsReachTheirCallbacks)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    // Each callback appends a tag, so a case can check that exactly one callback ran and with
    // which argument.
    juce::StringArray calls;
    bar.onCaptureMidi = [&] { calls.add ("capture"); };
    bar.onImportMidi = [&] { calls.add ("import"); };
    bar.onWatchTour = [&] { calls.add ("tour"); };
    // Scale is printed with two decimals, so id 110 must arrive as 1.10, the id divided by 100.
    bar.onScaleChanged = [&] (float s) { calls.add ("scale " + juce::String (s, 2)); };
    bar.onChordPresetChanged = [&] (int i) { calls.add ("chords " + juce::String (i)); };
    bar.onMelodyPresetChanged = [&] (int i) { calls.add ("melody " + juce::String (i)); };

    struct Case { int id; const char* call; };
    // Ids 50 to 150 are zoom percentages, 600 and up are chord presets and 650 and up are melody
    // presets, so 603 picks chord preset 3 and 652 picks melody preset 2.
    const Case cases[] = {
        { 402, "capture" }, { 400, "import" }, { 500, "tour" }, { 50, "scale 0.50" }, { 150, "scale 1.50" },
        { 110, "scale 1.10" }, { 600, "chords 0" }, { 603, "chords 3" }, { 652, "melody 2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        calls.clear();
        bar.mainMenuChosen (c.id);
        EXPECT_EQ (calls.joinIntoString (";"), c.call);
    }
    // The toolbar keeps the last choice of each kind: 110 was the last scale, 603 the last chord
    // preset and 652 the last melody preset.
    EXPECT_FLOAT_EQ (bar.uiScale, 1.1f);
    EXPECT_EQ (bar.chordPresetIndex, 3);
    EXPECT_EQ (bar.melodyPresetIndex, 2);

    // Export goes through the constructor's export callback, which the harness records by kind.
    bar.mainMenuChosen (401);
    EXPECT_EQ (h.exports.joinIntoString (";"), "MIDI file");

    // Dismissed, unknown, and callbacks left empty: nothing happens.
    calls.clear();
    // Id 0 is what a dismissed menu returns; 999 matches no item.
    bar.mainMenuChosen (0);
    bar.mainMenuChosen (999);
    bar.onWatchTour = nullptr;
    bar.mainMenuChosen (500);
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (ToolbarMenusTest, TheThemeChoiceSetsTheThemeBeforeTheEditorHearsOfIt)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    std::vector<std::pair<bool, bool>> heard; // (argument, Theme::darkMode at the call)
    // Records the global theme flag at call time, to prove Theme::darkMode has already switched
    // when the editor is told.
    bar.onThemeChanged = [&] (bool dark) { heard.emplace_back (dark, Theme::darkMode); };

    bar.mainMenuChosen (202);
    EXPECT_TRUE (Theme::darkMode);
    EXPECT_TRUE (bar.darkTheme);
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard[0], std::make_pair (true, true));
    // The toolbar's darkTheme field now drives the Theme tick on the next build.
    EXPECT_TRUE (describe (bar.buildMainMenu()).joinIntoString ("\n").contains ("202 Dark [x]"));

    bar.mainMenuChosen (201);
    EXPECT_FALSE (Theme::darkMode);
    EXPECT_FALSE (bar.darkTheme);
    // Going back to light, the second call also sees the global flag already cleared.
    EXPECT_EQ (heard.back(), std::make_pair (false, false));
}

TEST_F (ToolbarMenusTest, SettingsItemsPassTheNegatedFlagAndLeaveStoringItToTheEditor)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    auto& s = h.state();
    std::vector<std::pair<int, bool>> heard;
    // Each settings callback records its own id with the value passed, so the order and the
    // negation of all four are checked together.
    bar.onIncludeMelodyOnExportChanged = [&] (bool v) { heard.emplace_back (700, v); };
    bar.onAutoChordToneFilterChanged = [&] (bool v) { heard.emplace_back (701, v); };
    bar.onSplitVoiceTracksOnExportChanged = [&] (bool v) { heard.emplace_back (702, v); };
    bar.onAutoTrimImportSilenceChanged = [&] (bool v) { heard.emplace_back (703, v); };

    for (const int id : { 700, 701, 702, 703 })
        bar.mainMenuChosen (id);
    // Each value negates the fresh flag: melody and split start off and so get true, filter and
    // trim start on and so get false.
    const std::vector<std::pair<int, bool>> expected { { 700, true }, { 701, false }, { 702, true }, { 703, false } };
    EXPECT_EQ (heard, expected);

    // The document keeps its flags until the editor stores them.
    EXPECT_FALSE (s.includeMelodyOnExport);
    EXPECT_TRUE (s.autoChordToneFilter);
    EXPECT_FALSE (s.splitVoiceTracksOnExport);
    EXPECT_TRUE (s.autoTrimImportSilence);
}

TEST_F (ToolbarMenusTest, AudioMidiAndQuitReachTheProgramsWrapperOnlyInTheProgram)
{
    juce::StringArray calls;
    // Installs a settings service, a save service and an empty third slot, each capturing calls by
    // reference.
    StandaloneServices::install ({ [&] { calls.add ("settings"); }, [&] { calls.add ("save"); }, nullptr });

    test::ToolbarHarness program (Deliverable::program);
    // In the program, 300 reaches the settings service.
    program.toolbar->mainMenuChosen (300);
    // No application object runs the tests, so Quit saves the state and ends nothing.
    program.toolbar->mainMenuChosen (502);
    EXPECT_EQ (calls.joinIntoString (";"), "settings;save");

    calls.clear();
    test::ToolbarHarness plugin (Deliverable::plugin);
    // The plug-in ignores both ids even with the services installed.
    plugin.toolbar->mainMenuChosen (300);
    plugin.toolbar->mainMenuChosen (502);
    EXPECT_TRUE (calls.isEmpty());

    // A program without its wrapper's services installed skips them.
    StandaloneServices::install ({});
    program.toolbar->mainMenuChosen (300);
    program.toolbar->mainMenuChosen (502);
    EXPECT_TRUE (calls.isEmpty());
}

//== Manual ====================================================================

TEST_F (ToolbarMenusTest, TheManualIsWrittenIntoTheSharedFolderAndRewrittenOnlyWhenItDiffers)
{
    // The manual embedded in the binary, read as UTF-8 with its explicit size; installManual must
    // leave exactly this text on disk.
    const auto expected = juce::String::fromUTF8 (BinaryData::manual_html, BinaryData::manual_htmlSize);
    EXPECT_TRUE (expected.contains ("<title>Sorvane Manual</title>"));

    // installManual returns the file it wrote, or an empty File when it cannot write one.
    const auto file = installManual();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), AppState::sharedFolder());
    EXPECT_EQ (file.loadFileAsString(), expected);

    // Left alone when it already holds the manual.
    const auto written = juce::Time (2001, 0, 1, 0, 0);
    // Stamping a known time lets the next call prove it did not rewrite identical content.
    ASSERT_TRUE (file.setLastModificationTime (written));
    EXPECT_EQ (installManual(), file);
    EXPECT_EQ (file.getLastModificationTime(), written);

    // A stale or damaged copy is replaced.
    ASSERT_TRUE (file.replaceWithText ("old"));
    EXPECT_EQ (installManual(), file);
    EXPECT_EQ (file.loadFileAsString(), expected);

    // A folder holding files in the file's place cannot be replaced: no file to open.
    ASSERT_TRUE (file.deleteFile());
    // A child file makes the directory non-empty, so it cannot simply be removed before writing.
    ASSERT_TRUE (file.getChildFile ("kept").create());
    EXPECT_EQ (installManual(), juce::File());
    // Removes the folder and its child so later tests start without it.
    file.deleteRecursively();
}

TEST_F (ToolbarMenusTest, AManualPathTheShellWouldExpandIsNotHandedToTheBrowser)
{
    // A home folder whose name holds '$': JUCE's browser command would expand it.
    struct ScopedHome
    {
        // Saves HOME and points it at the given folder; the destructor puts the old value back so
        // later tests see the real home.
        explicit ScopedHome (const juce::File& folder) : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        {
            folder.createDirectory();
            // An overwrite flag of 1 replaces any existing HOME.
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~ScopedHome() { setenv ("HOME", previous.toRawUTF8(), 1); }
        juce::String previous;
    };

    test::ToolbarHarness h (Deliverable::program);
    // The folder is named inside the real home before HOME changes, so the '$' is a literal path
    // character.
    const auto odd = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("odd$HOME");
    {
        const ScopedHome home (odd);
        // 501 is Manual: the file is written under the moved home, but opening it is refused.
        h.toolbar->mainMenuChosen (501);
    }
    // The refusal surfaces as a toast left in the document.
    EXPECT_EQ (h.state().pendingToast, "The manual could not be opened");
    EXPECT_TRUE (odd.getChildFile (".config/Sorvane/manual.html").existsAsFile()); // written, just not opened
    odd.deleteRecursively();
}

//== OUTPUT and METER ==========================================================

TEST_F (ToolbarMenusTest, TheOutputMenuTicksNothingAndSetsTheParameterByIndex)
{
    test::ToolbarHarness h (Deliverable::program);
    auto& bar = *h.toolbar;
    // Each item id is one above its outputMode parameter index, so id 2 sets index 1.
    EXPECT_EQ (describe (bar.buildOutputMenu()).joinIntoString (";"), "1 MIDI only;2 Synth only;3 Both");

    struct Case { int id; float index; const char* shown; };
    const Case cases[] = { { 2, 1.0f, "Synth only" }, { 1, 0.0f, "MIDI only" }, { 3, 2.0f, "Both" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The chip shows the chosen item's text.
        bar.outputMenuChosen (c.id);
        EXPECT_FLOAT_EQ (h.parameter ("outputMode"), c.index);
        EXPECT_EQ (bar.outputChip.value, c.shown);
    }
    // Id 4 matches no item and leaves the parameter at the last choice, index 2.
    bar.outputMenuChosen (4);
    EXPECT_FLOAT_EQ (h.parameter ("outputMode"), 2.0f);

    // The plug-in has no synthesizer: it offers what it does, which no
    // choice changes.
    test::ToolbarHarness plugin (Deliverable::plugin);
    // Only MIDI only is offered, and the chip stays on it whatever id is chosen.
    EXPECT_EQ (describe (plugin.toolbar->buildOutputMenu()).joinIntoString (";"), "1 MIDI only");
    for (const int id : { 1, 2, 3 })
    {
        plugin.toolbar->outputMenuChosen (id);
        EXPECT_EQ (plugin.toolbar->outputChip.value, "MIDI only");
    }
}

TEST_F (ToolbarMenusTest, TheMeterMenuOffersFreeAndTheMetersInTwoColumns)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& s = h.state();
    // With no meter stored, Free is ticked; 2/2 sits alone between separators, and the break after
    // 7/4 starts a second column of eighth-note meters.
    EXPECT_EQ (describe (h.toolbar->buildMeterMenu()).joinIntoString (";"),
               "1 Free [x];--;2 2/2;--;3 2/4;4 3/4;5 4/4;6 5/4;7 6/4;8 7/4 |;9 3/8;10 4/8;11 5/8;12 6/8;13 7/8;14 9/8;15 12/8");

    s.meterNum = 6;
    s.meterDen = 8;
    const auto lines = describe (h.toolbar->buildMeterMenu());
    EXPECT_EQ (lines[0], "1 Free");
    EXPECT_TRUE (lines.contains ("12 6/8 [x]"));
    // The first and last [x] positions match, so exactly one item is ticked.
    EXPECT_EQ (lines.joinIntoString (";").indexOf ("[x]"), lines.joinIntoString (";").lastIndexOf ("[x]"));
}

TEST_F (ToolbarMenusTest, ChoosingAMeterStoresItAndPostsOnlyWhenItChanges)
{
    // startNum and startDen are the stored meter before the choice, num and den the meter after
    // it, and posts says whether one change message is expected. 0/4 differs from 0/0, so choosing
    // Free from it still posts. Id 16 is past the fifteen meters and leaves the stored meter
    // untouched.
    struct Case { const char* label; int startNum, startDen, id, num, den; bool posts; };
    const Case cases[] = {
        { "3/4 from free", 0, 0, 4, 3, 4, true },
        { "3/4 again", 3, 4, 4, 3, 4, false },
        { "free from 6/8", 6, 8, 1, 0, 0, true },
        { "free again", 0, 0, 1, 0, 0, false },
        { "free from a broken meter", 0, 4, 1, 0, 0, true },
        { "12/8", 4, 4, 15, 12, 8, true },
        { "an id past the table", 4, 4, 16, 4, 4, false },
    };
    test::ToolbarHarness h (Deliverable::plugin);
    auto& s = h.state();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        s.meterNum = c.startNum;
        s.meterDen = c.startDen;
        // Flushes the change queued by setting the start meter, so the counter sees only the
        // choice's own message.
        h.deliver();
        // Compared afterwards, to show that a meter choice adds no undo step.
        const auto undoDepth = s.undoStack.size();

        test::ChangeCounter changes (s);
        h.toolbar->meterMenuChosen (c.id);
        h.deliver();
        EXPECT_EQ (s.meterNum, c.num);
        EXPECT_EQ (s.meterDen, c.den);
        EXPECT_EQ (changes.count, c.posts ? 1 : 0);
        EXPECT_EQ (s.undoStack.size(), undoDepth);
    }
}

//== Velocity pop-up ===========================================================

TEST_F (ToolbarMenusTest, TheVelocityPopupHasOneSliderAndASpeakerWithoutMelodyAndTwoLabelledSlidersWithOne)
{
    using VolumePopup = ToolbarComponent::VolumePopup;
    std::vector<int> chord, melody;

    // Arguments are the chord velocity, the melody velocity, whether a melody exists, then the
    // chord and melody callbacks.
    VolumePopup single (90, 70, false, [&] (int v) { chord.push_back (v); }, [&] (int v) { melody.push_back (v); });
    EXPECT_EQ (single.getWidth(), 52);
    EXPECT_EQ (single.getHeight(), 220);
    EXPECT_TRUE (single.chordSlider.isVisible());
    EXPECT_FALSE (single.melodySlider.isVisible());
    EXPECT_NE (single.speakerIcon, nullptr);
    // The 52-wide popup minus 10 on each side leaves the 32-wide chord slider.
    EXPECT_EQ (single.chordSlider.getBounds(), juce::Rectangle<int> (10, 12, 32, 168));

    VolumePopup both (90, 70, true, [&] (int v) { chord.push_back (v); }, [&] (int v) { melody.push_back (v); });
    EXPECT_EQ (both.getWidth(), 132);
    EXPECT_EQ (both.getHeight(), 250);
    EXPECT_TRUE (both.melodySlider.isVisible());
    EXPECT_EQ (both.speakerIcon, nullptr);
    // Two 50-wide sliders sit side by side: 10 + 50 + a 12 gap puts the melody slider at 72, and
    // 72 + 50 + 10 gives the 132 width.
    EXPECT_EQ (both.chordSlider.getBounds(), juce::Rectangle<int> (10, 12, 50, 204));
    EXPECT_EQ (both.melodySlider.getBounds(), juce::Rectangle<int> (72, 12, 50, 204));

    for (auto* slider : { &both.chordSlider, &both.melodySlider })
    {
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_EQ (slider->getMinimum(), 0.0);
        EXPECT_EQ (slider->getMaximum(), 127.0);
        EXPECT_EQ (slider->getInterval(), 1.0);
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (slider->findColour (juce::Slider::thumbColourId), Theme::accentGreen.get());
    }
    EXPECT_EQ (both.chordSlider.getValue(), 90.0);
    EXPECT_EQ (both.melodySlider.getValue(), 70.0);
    EXPECT_TRUE (chord.empty()); // the initial values are set silently

    // A drag on a slider reports at once.
    both.chordSlider.setValue (64.0, juce::sendNotificationSync);
    both.melodySlider.setValue (0.0, juce::sendNotificationSync);
    // sendNotificationSync runs the callback before setValue returns, so the vectors can be
    // checked at once.
    EXPECT_EQ (chord, std::vector<int> { 64 });
    EXPECT_EQ (melody, std::vector<int> { 0 });
}

TEST_F (ToolbarMenusTest, TheVelocityButtonOpensThePopupWhoseSlidersStoreTheVelocities)
{
    test::ToolbarHarness h (Deliverable::plugin);
    const test::OnDesktop onDesktop (h.window);
    auto& bar = *h.toolbar;
    auto& s = h.state();
    // A melody note on the second chord makes the popup open with its melody slider, checked
    // through hasMelody.
    s.progression[1].melodyNote = "A";
    std::vector<int> chordCalls, melodyCalls;
    bar.onChordVelocityChanged = [&] (int v) { chordCalls.push_back (v); };
    bar.onMelodyVelocityChanged = [&] (int v) { melodyCalls.push_back (v); };

    // The popup opens inside a call-out box, so the loop runs until its content is found in the
    // window or the wait runs out.
    mouse.click (bar.volumeButton, bar.volumeButton.getLocalBounds().getCentre().toFloat());
    ToolbarComponent::VolumePopup* popup = nullptr;
    ASSERT_TRUE (test::runMessageLoopUntil ([&]
    {
        popup = test::callOutContentIn<ToolbarComponent::VolumePopup> (h.window);
        return popup != nullptr;
    }, 1000));
    ASSERT_TRUE (popup->hasMelody);

    // Counts document change messages only from here, after the popup has opened.
    test::ChangeCounter changes (s);
    popup->chordSlider.setValue (42.0, juce::sendNotificationSync);
    h.deliver();
    EXPECT_EQ (s.chordVelocity, 42);
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (chordCalls, std::vector<int> { 42 });

    // A value already stored posts nothing but still reaches the editor.
    s.melodyVelocity = 64;
    popup->melodySlider.setValue (64.0, juce::sendNotificationSync);
    h.deliver();
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (melodyCalls, std::vector<int> { 64 });

    // Silencing the chords and the melody strikes the speaker through.
    popup->chordSlider.setValue (0.0, juce::sendNotificationSync);
    popup->melodySlider.setValue (0.0, juce::sendNotificationSync);
    h.deliver();
    // Both velocities at zero set the button's muted flag.
    EXPECT_TRUE (bar.volumeButton.muted);

    // The popup sits two levels inside its call-out box; the safe pointer turns null once the box
    // is deleted after dismiss.
    juce::Component::SafePointer<juce::Component> box (popup->getParentComponent()->getParentComponent());
    dynamic_cast<juce::CallOutBox*> (box.getComponent())->dismiss();
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return box == nullptr; }));
}

//== About card ================================================================

TEST_F (ToolbarMenusTest, TheTitleOpensTheAboutCardWhichClosesOnAPressOutsideIt)
{
    test::ToolbarHarness h (Deliverable::program);
    auto& bar = *h.toolbar;
    // Returns the first AboutOverlay placed directly on the window, or null.
    const auto findCard = [&]() -> ToolbarComponent::AboutOverlay*
    {
        for (auto* child : h.window.getChildren())
            if (auto* card = dynamic_cast<ToolbarComponent::AboutOverlay*> (child))
                return card;
        return nullptr;
    };

    mouse.click (bar.titleLabel, { 20.0f, 15.0f });
    auto* card = findCard();
    ASSERT_NE (card, nullptr);
    // The overlay covers the whole window and is its topmost child.
    EXPECT_EQ (card->getBounds(), h.window.getLocalBounds());
    EXPECT_EQ (h.window.getIndexOfChildComponent (card), h.window.getNumChildComponents() - 1);
    EXPECT_TRUE (card->logo.isValid());
    EXPECT_EQ (card->cardBounds(), juce::Rectangle<int> (430, 323, 420, 214));

    // A second click while it is open opens no second card.
    bar.titleLabel.mouseUp (test::FakeMouse::event (bar.titleLabel, { 20.0f, 15.0f }));
    int cards = 0;
    for (auto* child : h.window.getChildren())
        cards += dynamic_cast<ToolbarComponent::AboutOverlay*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (cards, 1);

    juce::Component::SafePointer<juce::Component> cardRef (card);
    // A click inside the card rectangle is not a press outside it, so the card survives the
    // message loop run.
    mouse.click (*card, card->cardBounds().getCentre().toFloat());
    test::runMessageLoopFor (30);
    EXPECT_NE (cardRef, nullptr);

    // This corner point lies outside the card rectangle.
    mouse.click (*card, { 10.0f, 10.0f });
    EXPECT_NE (cardRef, nullptr); // never inside its own mouse handler
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return cardRef == nullptr; }));

    // A dragged press on the title opens nothing.
    mouse.press (bar.titleLabel, { 20.0f, 15.0f });
    // Releasing 40 px right of the press position makes the gesture a drag, which the title does
    // not treat as a click.
    mouse.release (bar.titleLabel, { 60.0f, 15.0f }, juce::ModifierKeys::leftButtonModifier, juce::Point<float> { 20.0f, 15.0f });
    EXPECT_EQ (findCard(), nullptr);
}

TEST_F (ToolbarMenusTest, TheAboutCardShowsTheVersionTheProjectIsBuiltAs)
{
    // The build hands both the card and this test the version in CMakeLists.txt.
    EXPECT_EQ (ToolbarComponent::AboutOverlay::versionLine(), juce::String ("Version ") + SORVANE_PROJECT_VERSION);
}

TEST_F (ToolbarMenusTest, TheAboutCardGoesWithTheToolbarAndLiesOnTheWindowsContentComponent)
{
    // An editor that owns its toolbar, in a window: closing it takes the card along.
    auto processor = test::makeProcessor (Deliverable::plugin);
    struct EditorWithToolbar : test::StandInEditor
    {
        explicit EditorWithToolbar (SorvaneAudioProcessor& p)
            : test::StandInEditor (p), toolbar (p.state, p.parameters, nullptr, nullptr)
        {
            addAndMakeVisible (toolbar);
        }
        ToolbarComponent toolbar;
    };
    {
        test::TestWindow window;
        auto* editor = &window.add (std::make_unique<EditorWithToolbar> (*processor), window.getLocalBounds());
        // Calls onClick directly to open the card without a mouse.
        editor->toolbar.titleLabel.onClick();
        // The card is the window's last child, so it lies on the window and not on the editor.
        juce::Component::SafePointer<juce::Component> card (window.getChildComponent (window.getNumChildComponents() - 1));
        ASSERT_NE (dynamic_cast<ToolbarComponent::AboutOverlay*> (card.getComponent()), nullptr);
        window.removeChildComponent (editor);
        delete editor;
        // Deleting the editor deletes its toolbar, and the card goes with it, so the safe pointer
        // turns null.
        EXPECT_EQ (card, nullptr);
    }

    // In a JUCE window the card goes on the content, not the frame.
    {
        juce::DocumentWindow window ("Sorvane", juce::Colours::black, juce::DocumentWindow::allButtons, false);
        juce::Component content;
        content.setSize (1280, 860);
        // The window does not own the content and the card must land on it; resizing the content
        // to fit keeps its 1280 by 860 size.
        window.setContentNonOwned (&content, true);
        ToolbarComponent toolbar (processor->state, processor->parameters, nullptr, nullptr);
        content.addAndMakeVisible (toolbar);
        toolbar.titleLabel.onClick();
        // Two children: the toolbar and, at index 1, the card.
        ASSERT_EQ (content.getNumChildComponents(), 2);
        auto* onContent = dynamic_cast<ToolbarComponent::AboutOverlay*> (content.getChildComponent (1));
        ASSERT_NE (onContent, nullptr);
        EXPECT_EQ (onContent->getBounds(), content.getLocalBounds());

        // It follows the window's size.
        content.setSize (1000, 700);
        EXPECT_EQ (onContent->getBounds(), content.getLocalBounds());
        // Detaches the content, which the window does not own, while both still exist.
        window.clearContentComponent();
    }
}

} // namespace
} // namespace sorvane
