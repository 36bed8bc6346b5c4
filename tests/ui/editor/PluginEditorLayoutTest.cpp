#include "ui/editor/PluginEditor.h"
#include "ui/progression/ProgressionCard.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/progression/ProgressionStrip.h"

#include "ui/editor/EditorTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "support/MidiFixtures.h"
#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::EditorTest;
using test::Product;

//== Zoom and window height ====================================================

TEST_F (EditorTest, theZoomScalesTheWindowAndKeepsTheLogicalContent)
{
    struct Case
    {
        float scale;
        int width, height;
    };
    auto& e = openEditor();
    for (const auto c : { Case { 1.5f, 1920, 1290 }, Case { 0.5f, 640, 430 }, Case { 1.25f, 1600, 1075 }, Case { 1.0f, 1280, 860 } })
    {
        SCOPED_TRACE (c.scale);
        e.setZoom (c.scale);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.content.getWidth(), 1280);
        EXPECT_EQ (e.content.getHeight(), 860);
        EXPECT_TRUE (e.content.getTransform() == juce::AffineTransform::scale (c.scale));
        EXPECT_FLOAT_EQ (e.toolbar.uiScale, c.scale);
        EXPECT_FLOAT_EQ (processor->editorUi.scale, c.scale);
        EXPECT_EQ (e.getLocalArea (&e.content, e.content.getLocalBounds()), e.getLocalBounds());
    }
}

TEST_F (EditorTest, aTallerOrShorterWindowSharesTheDifferenceAmongTheOpenPanels)
{
    auto& e = openEditor();
    ASSERT_EQ (e.progressionHeight, 180);
    ASSERT_EQ (e.pickerHeight, 266);

    e.setSize (1280, 960);
    EXPECT_EQ (e.progressionHeight, 213);
    EXPECT_EQ (e.pickerHeight, 299);
    EXPECT_EQ (e.progressionPanel.getHeight(), 213);
    EXPECT_EQ (e.chordPicker.getHeight(), 299);
    EXPECT_EQ (e.suggestionsPanel.getHeight(), 960 - 52 - 12 - 213 - 299);
    EXPECT_EQ (e.logicalHeight, 960);
    EXPECT_EQ (processor->editorUi.logicalHeight, 960);

    e.setSize (1280, 860);
    EXPECT_EQ (e.progressionHeight, 180);
    EXPECT_EQ (e.pickerHeight, 266);
}

TEST_F (EditorTest, aStoredContentHeightIsSharedAtTheNextResize)
{
    makeProcessor();
    processor->editorUi.logicalHeight = 700; // the window was 160 shorter when it closed
    auto& e = openEditor();
    EXPECT_EQ (e.progressionHeight, 180);

    e.setSize (1280, 861);
    EXPECT_EQ (e.progressionHeight, 180 + 161 / 3);
    EXPECT_EQ (e.pickerHeight, 266 + 161 / 3);
}

TEST_F (EditorTest, theToastLiesOverTheWholeContent)
{
    auto& e = openEditor();
    e.setSize (1000, 700);
    EXPECT_EQ (e.toastOverlay.getBounds(), e.content.getLocalBounds());
}

//== The smallest window, the display and panel shares ========================

/** Whether `c` is shown whole: it and every parent up to `root` visible,
    each lying inside its parent. */
::testing::AssertionResult wholeInside (const juce::Component& c, const juce::Component& root)
{
    if (c.getWidth() <= 0 || c.getHeight() <= 0)
        return ::testing::AssertionFailure() << "empty: " << c.getBounds().toString();
    for (const auto* child = &c; child != &root; child = child->getParentComponent())
    {
        const auto* parent = child->getParentComponent();
        if (parent == nullptr)
            return ::testing::AssertionFailure() << "not inside the editor";
        if (! child->isVisible())
            return ::testing::AssertionFailure() << "hidden: " << child->getBounds().toString();
        // As drawn: the content is scaled by the zoom, which may round a
        // fraction of a pixel outwards.
        const auto drawn = parent->getLocalArea (child, child->getLocalBounds());
        if (! parent->getLocalBounds().expanded (child->isTransformed() ? 1 : 0).contains (drawn))
            return ::testing::AssertionFailure() << drawn.toString() << " outside " << parent->getLocalBounds().toString();
    }
    return ::testing::AssertionSuccess();
}

TEST_F (EditorTest, everyControlStaysReachableInTheSmallestWindow)
{
    struct Case
    {
        const char* label;
        Product product;
        float zoom;
        bool meter;
        bool reanalyzable;
        int sidebarWidth;
    };
    const Case cases[] = {
        { "program", Product::program, 1.0f, false, false, 208 },
        { "plug-in", Product::plugin, 1.0f, false, false, 208 },
        { "program with a meter and an import to analyse again", Product::program, 1.0f, true, true, 208 },
        { "plug-in at 150% with the widest sidebar", Product::plugin, 1.5f, true, false, 400 },
        { "program at 50%", Product::program, 0.5f, false, false, 140 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor (c.product);
        processor->editorUi.scale = c.zoom;
        processor->editorUi.sidebarWidth = c.sidebarWidth;
        for (int i = 0; i < 12; ++i)
            processor->state.saveCurrentAs ("Tune " + juce::String (i), {});
        processor->state.finishLibraryWork();
        auto& e = openEditor();
        auto& state = processor->state;
        state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("A", qual::min7, {}, {}), Chord ("F", qual::maj7, {}, {}),
                              Chord ("G", qual::dom7, {}, {}), Chord ("E", qual::min7, {}, {}), Chord ("D", qual::min7, {}, {}) };
        state.meterNum = c.meter ? 4 : 0;
        state.meterDen = c.meter ? 4 : 0;
        e.progressionPanel.canReanalyze = [&c] { return c.reanalyzable; };
        state.sendChangeMessage();
        deliver();

        // The smallest the window may be made, at this zoom.
        const auto* limits = e.getConstrainer();
        ASSERT_NE (limits, nullptr);
        e.setSize (limits->getMinimumWidth(), limits->getMinimumHeight());
        EXPECT_EQ (e.content.getWidth(), e.smallestLogicalSize().x);
        EXPECT_EQ (e.content.getHeight(), e.smallestLogicalSize().y);

        auto& t = e.toolbar;
        auto& p = e.progressionPanel;
        struct Control { const char* name; const juce::Component& component; };
        const Control controls[] = {
            { "undo", t.undoButton }, { "redo", t.redoButton }, { "KEY", t.keyChip }, { "BPM", t.bpmChip },
            { "METER", t.meterChip }, { "key trigger", t.keyTriggerButton }, { "TRIGGER", t.triggerField },
            { "Play", t.playButton }, { "menu", t.menuButton }, { "title", t.titleLabel },
            { "progression title", p.getTitleLabel() }, { "Open Voicing", p.getOpenVoicingButton() },
            { "Voice Leading", p.getVoiceLeadingButton() }, { "voicing options", p.getVoicingOptionsButton() },
            { "save", p.getSaveButton() }, { "MIDI", p.getMidiDragHandle() }, { "strip", p.getViewport() },
            { "suggestions", e.suggestionsPanel }, { "picker", e.chordPicker }, { "sidebar", e.sidebar },
            { "new progression", e.sidebar.newProgressionButton }, { "library", e.sidebar.viewport },
            { "sidebar footer", e.sidebar.statsLabel }, { "chord name", e.chordPicker.previewLabel },
            { "spelling", e.chordPicker.enharmonicButton }, { "inversion", e.chordPicker.inversionButton },
            { "octave down", e.chordPicker.octaveDownButton }, { "octave up", e.chordPicker.octaveUpButton },
            { "add", e.chordPicker.addButton },
        };
        for (const auto& control : controls)
        {
            SCOPED_TRACE (control.name);
            EXPECT_TRUE (wholeInside (control.component, e));
        }
        if (c.reanalyzable)
        {
            EXPECT_TRUE (wholeInside (p.getReanalyzeButton(), e));
        }
        EXPECT_EQ (e.chordPicker.inversionButton.getWidth(), 54);
        EXPECT_EQ (e.chordPicker.enharmonicButton.getWidth(), 46);
        EXPECT_EQ (e.sidebar.expandedWidth, c.sidebarWidth); // given back in a wider window

        // The header's controls keep clear of each other.
        const juce::Component* header[] = { &p.getTitleLabel(), &p.getOpenVoicingButton(), &p.getVoicingOptionsButton(),
                                            &p.getSaveButton(), &p.getMidiDragHandle(), &p.getReanalyzeButton() };
        for (const auto* a : header)
        {
            for (const auto* b : header)
            {
                if (a != b && a->isVisible() && b->isVisible())
                {
                    EXPECT_FALSE (a->getBounds().intersects (b->getBounds())) << a->getBounds().toString() << " " << b->getBounds().toString();
                }
            }
        }

        // Every panel at least at its smallest: the strip's row whole, the
        // suggestions more than a sliver.
        EXPECT_GE (p.getHeight(), p.minimumHeight());
        for (auto* card : p.getStrip().getChildren())
        {
            if (dynamic_cast<ProgressionCard*> (card) != nullptr)
            {
                EXPECT_LE (card->getBottom(), p.getViewport().getMaximumVisibleHeight()) << card->getBounds().toString();
            }
        }
        EXPECT_GE (e.suggestionsPanel.getHeight(), EditorLayout::kMinSuggestionsHeight);
        EXPECT_GE (e.chordPicker.getHeight(), EditorLayout::kMinPickerHeight);

        // The library scrolls to its last entry, which ends above the footer.
        auto& library = e.sidebar.viewport;
        EXPECT_LE (library.getBottom(), e.sidebar.statsLabel.getY());
        library.setViewPosition (0, 1 << 20);
        EXPECT_EQ (library.getViewPositionY() + library.getViewHeight(), library.getViewedComponent()->getHeight());
    }
}

TEST_F (EditorTest, theZoomAndTheWindowStayInsideTheDisplay)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<int> display;
        float wanted;
        float zoom;          // what the window shows
        int width, height;   // the editor
    };
    const Case cases[] = {
        // The smallest content (902 x 706) fits at 130%: the zoom stays and the window takes the screen.
        { "130% on 1600 x 1000", { 0, 0, 1600, 1000 }, 1.3f, 1.3f, 1600, 1000 },
        { "100% on 1366 x 768 less a panel", { 0, 32, 1366, 736 }, 1.0f, 1.0f, 1280, 736 },
        { "150% on 1366 x 768", { 0, 0, 1366, 768 }, 1.5f, 1.08f, 1366, 768 },
        { "100% on 1280 x 600", { 0, 0, 1280, 600 }, 1.0f, 0.84f, 1075, 600 },
        { "120% on a large screen", { 0, 0, 2560, 1440 }, 1.2f, 1.2f, 1536, 1032 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& e = openEditor();
        e.displayArea = [&c] { return c.display; };
        e.setZoom (c.wanted);

        EXPECT_FLOAT_EQ (e.scale, c.zoom);
        EXPECT_FLOAT_EQ (e.toolbar.uiScale, c.zoom);
        EXPECT_FLOAT_EQ (e.toolbar.askedScale, c.wanted); // the Scale menu says when the screen caps it
        EXPECT_FLOAT_EQ (processor->editorUi.scale, c.wanted); // asked for again on a larger display
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_TRUE (e.content.getTransform() == juce::AffineTransform::scale (c.zoom));
        EXPECT_EQ (e.content.getWidth(), juce::roundToInt (c.width / c.zoom));
        EXPECT_EQ (e.content.getHeight(), juce::roundToInt (c.height / c.zoom));

        // The smallest window fits too, and keeps its controls at this zoom.
        EXPECT_LE (e.getConstrainer()->getMinimumWidth(), c.display.getWidth());
        EXPECT_LE (e.getConstrainer()->getMinimumHeight(), c.display.getHeight());
        EXPECT_GE (e.content.getWidth(), e.smallestLogicalSize().x);
        EXPECT_GE (e.content.getHeight(), e.smallestLogicalSize().y);
    }
}

//== A plug-in's window in a host ==============================================

// A plug-in's editor leaves room on the display for the host's window
// around it (its bar of controls, the title bar, the borders): 62 lines and
// 16 columns. A kept size is not fitted (aKeptWindowSizeOpens... below).
TEST_F (EditorTest, aPluginsEditorFitsTheDisplayWithRoomForTheHostsFrame)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<int> display;
        float zoom;
        int width, height;
    };
    const Case cases[] = {
        { "1366 x 768: the smallest height", { 0, 0, 1366, 768 }, 1.0f, 1280, 706 },
        { "1600 x 1000: the usual size", { 0, 0, 1600, 1000 }, 1.0f, 1280, 860 },
        { "1280 x 720: a smaller zoom", { 0, 0, 1280, 720 }, 0.93f, 1190, 658 },
        { "a second screen to the right", { 1920, 0, 1366, 768 }, 1.0f, 1280, 706 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor (Product::plugin);
        auto& e = openEditor();
        e.displayArea = [&c] { return c.display; };
        e.setZoom (1.0f);
        EXPECT_FLOAT_EQ (e.scale, c.zoom);
        EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), juce::Point<int> (c.width, c.height));
        EXPECT_LE (e.getHeight() + EditorLayout::kHostFrameHeight, c.display.getHeight());
        EXPECT_GE (e.content.getHeight(), e.smallestLogicalSize().y);
        closeEditor();
    }
}

/** The size a plug-in wrapper gives the editor when its host resizes the
    window: JUCE's LV2 wrapper sets it within the editor's limits, the VST3
    wrapper asks the limits first (checkSizeConstraint), then sets it. */
juce::Point<int> hostResizes (juce::AudioProcessorEditor& e, int width, int height)
{
    e.setBoundsConstrained ({ width, height });
    return { e.getWidth(), e.getHeight() };
}

TEST_F (EditorTest, aPluginsWindowGoesAsSmallAsTheProgramsAndItsProjectKeepsTheSizeTheHostGaveIt)
{
    makeProcessor (Product::program);
    const auto programsSmallest = openEditor().smallestLogicalSize();
    closeEditor();

    makeProcessor (Product::plugin);
    auto& e = openEditor();
    const auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    const juce::Point<int> smallest { limits->getMinimumWidth(), limits->getMinimumHeight() };
    EXPECT_EQ (smallest, programsSmallest);
    // Inside a 1366 x 768 laptop screen with a host's bar above the editor.
    EXPECT_LE (smallest.x, 1366);
    EXPECT_LE (smallest.y, 768 - 40);

    // Smaller than that is refused; the smallest itself is taken, and the
    // layout the host's project saves records it.
    EXPECT_EQ (hostResizes (e, 950, 650), smallest);
    EXPECT_EQ (hostResizes (e, 1100, 760), juce::Point<int> (1100, 760));
    EXPECT_EQ (hostResizes (e, smallest.x, smallest.y), smallest);
    EXPECT_EQ (processor->editorUi.logicalWidth, smallest.x);
    EXPECT_EQ (processor->editorUi.logicalHeight, smallest.y);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    closeEditor();

    // A project opened again shows the editor at that size.
    makeProcessor (Product::plugin);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    auto& reopened = openEditor();
    EXPECT_EQ (juce::Point<int> (reopened.getWidth(), reopened.getHeight()), smallest);
    EXPECT_EQ (reopened.content.getBounds().getBottomRight(), smallest);
}

// A host that keeps the size the window opened at as its smallest (Ardour's
// VST3 windows) sees the editor's smallest size until the editor is on
// screen; the editor then takes the size its project kept, and an editor
// closed before that keeps the kept size for the next.
TEST_F (EditorTest, aHostThatKeepsTheOpeningSizeAsSmallestSeesTheSmallestFirst)
{
    makeProcessor (Product::plugin);
    const juce::Point<int> kept { 1100, 760 };
    EXPECT_EQ (hostResizes (openEditor(), kept.x, kept.y), kept);
    const auto smallest = editor->smallestLogicalSize();
    closeEditor();

    const juce::ScopedValueSetter<bool (*) (juce::AudioProcessor::WrapperType)> keepsOpeningSize (
        SorvaneAudioProcessorEditor::hostKeepsOpeningSizeAsSmallest, [] (juce::AudioProcessor::WrapperType) { return true; });

    // Opened and closed again unseen, as a host may do to ask the size.
    auto& unseen = openEditor();
    EXPECT_EQ (juce::Point<int> (unseen.getWidth(), unseen.getHeight()), smallest);
    closeEditor();
    EXPECT_EQ (juce::Point<int> (processor->editorUi.logicalWidth, processor->editorUi.logicalHeight), kept);

    auto& e = openEditor();
    EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), smallest);
    juce::Component hostWindow;
    hostWindow.addAndMakeVisible (e);
    hostWindow.setSize (e.getWidth(), e.getHeight());
    const test::OnDesktop shown (hostWindow);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return juce::Point<int> (e.getWidth(), e.getHeight()) == kept; }))
        << e.getWidth() << " x " << e.getHeight();
    const auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (juce::Point<int> (limits->getMinimumWidth(), limits->getMinimumHeight()), smallest);
    EXPECT_EQ (juce::Point<int> (processor->editorUi.logicalWidth, processor->editorUi.logicalHeight), kept);

    // From then on the host's resizes are the editor's, and kept.
    EXPECT_EQ (hostResizes (e, smallest.x, smallest.y), smallest);
    EXPECT_EQ (juce::Point<int> (processor->editorUi.logicalWidth, processor->editorUi.logicalHeight), smallest);
    hostWindow.removeChildComponent (&e);
}

TEST_F (EditorTest, aKeptWindowSizeOpensThePluginsWindowWithinItsLimits)
{
    struct Case
    {
        const char* label;
        Product product;
        float zoom;
        int keptWidth, keptHeight; // 0 x 0: a state from before the width was kept
        int width, height;         // the window; 0 = the smallest at that zoom
    };
    const Case cases[] = {
        { "the kept size", Product::plugin, 1.0f, 1100, 760, 1100, 760 },
        { "at 150%", Product::plugin, 1.5f, 1100, 760, 1650, 1140 },
        { "a state from before: the zoom's size", Product::plugin, 1.0f, 0, 714, 1280, 860 },
        { "below the smallest", Product::plugin, 1.0f, 10, 10, 0, 0 },
        { "beyond the largest", Product::plugin, 1.0f, 2000000000, 2000000000, 1920, 1290 },
        { "a negative width", Product::plugin, 1.0f, -5, 760, 1280, 860 },
        { "the program opens at the zoom's size", Product::program, 1.0f, 1100, 760, 1280, 860 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor (c.product);
        processor->editorUi.scale = c.zoom;
        processor->editorUi.logicalWidth = c.keptWidth;
        processor->editorUi.logicalHeight = c.keptHeight;
        auto& e = openEditor();

        const auto* limits = e.getConstrainer();
        ASSERT_NE (limits, nullptr);
        const juce::Point<int> expected = c.width > 0 ? juce::Point<int> (c.width, c.height)
                                                      : juce::Point<int> (limits->getMinimumWidth(), limits->getMinimumHeight());
        EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), expected);
        EXPECT_FLOAT_EQ (e.scale, c.zoom);
        EXPECT_EQ (e.content.getWidth(), juce::roundToInt (e.getWidth() / c.zoom));
    }
}

TEST_F (EditorTest, theProgramsWindowOpensInsideTheDisplay)
{
    makeProcessor (Product::program);
    processor->editorUi.scale = 1.3f;
    auto& e = openEditor();
    const juce::Rectangle<int> display { 0, 0, 1366, 768 };
    e.displayArea = [display] { return display; };

    test::OnDesktop::ignoreXErrors();
    juce::DocumentWindow window ("Sorvane", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setBounds (900, 500, 128, 128); // where it last was, on a larger screen
    auto holder = std::make_unique<juce::Component>();
    holder->setSize (e.getWidth(), e.getHeight());
    holder->addAndMakeVisible (e);
    window.setContentNonOwned (holder.get(), true);

    ASSERT_TRUE (e.windowFrameAdjusted);
    EXPECT_TRUE (display.contains (window.getBounds())) << window.getBounds().toString();
    const auto border = window.getContentComponentBorder();
    EXPECT_EQ (window.getWidth(), e.getWidth() + border.getLeftAndRight());
    EXPECT_EQ (window.getHeight(), e.getHeight() + border.getTopAndBottom());
    EXPECT_LE (e.scale, 1.3f);

    // A larger zoom chosen later keeps the window on the screen as well.
    e.setZoom (1.5f);
    EXPECT_TRUE (display.contains (window.getBounds())) << window.getBounds().toString();
    EXPECT_TRUE (wholeInside (e.toolbar.menuButton, e));

    // The wrapper makes the window resizable, with a wider border, before it
    // shows: once on screen (with a new native window) it is fitted again.
    window.setResizable (true, false);
    holder->setSize (e.getWidth(), e.getHeight());
    window.removeFromDesktop();
    window.addToDesktop();
    EXPECT_TRUE (e.windowFittedOnScreen);
    holder->setSize (e.getWidth(), e.getHeight()); // as the wrapper's content follows the editor
    EXPECT_TRUE (display.contains (window.getBounds())) << window.getBounds().toString();
    window.removeFromDesktop();

    window.clearContentComponent();
    holder->removeChildComponent (&e);
}

TEST_F (EditorTest, panelSharesComeBackAfterTheWindowShrankAndGrewAgain)
{
    struct Case
    {
        const char* label;
        bool suggestionsFolded, pickerFolded;
        std::vector<int> heights; // the window's heights in turn, ending at the first
    };
    const Case cases[] = {
        { "to the smallest and back", false, false, { 860, 706, 860 } },
        { "taller, then the smallest, then back", false, false, { 860, 1290, 706, 860 } },
        { "step by step", false, false, { 860, 850, 820, 777, 706, 731, 790, 859, 860 } },
        { "picker folded", false, true, { 860, 706, 1000, 860 } },
        { "suggestions folded", true, false, { 860, 706, 1000, 860 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        closeEditor();
        test::ScopedPreferences::clear(); // no folding left from the last case's editor
        makeProcessor();
        auto& e = openEditor();
        if (c.suggestionsFolded)
            e.suggestionsSplitter.onToggle();
        if (c.pickerFolded)
            e.pickerSplitter.onToggle();

        const auto before = std::make_tuple (e.progressionHeight, e.pickerHeight, e.pickerHeightSaved);
        const auto shown = std::make_tuple (e.progressionPanel.getHeight(), e.suggestionsPanel.getHeight(), e.chordPicker.getHeight());
        for (const int height : c.heights)
            e.setSize (1280, height);
        EXPECT_EQ (std::make_tuple (e.progressionHeight, e.pickerHeight, e.pickerHeightSaved), before);
        EXPECT_EQ (std::make_tuple (e.progressionPanel.getHeight(), e.suggestionsPanel.getHeight(), e.chordPicker.getHeight()), shown);
    }

    // Heights arranged by hand are the new base.
    closeEditor();
    test::ScopedPreferences::clear();
    makeProcessor();
    auto& e = openEditor();
    e.suggestionsSplitter.onDrag (30);
    e.setSize (1280, 706);
    e.setSize (1280, 860);
    EXPECT_EQ (e.progressionHeight, 210);
    EXPECT_EQ (e.suggestionsPanel.getHeight(), 860 - 52 - 12 - 210 - 266);
}

TEST_F (EditorTest, aMeterRaisesTheStripSoItsRowStaysWholeAndClearingItLowersItAgain)
{
    auto& e = openEditor();
    auto& state = processor->state;
    for (int i = 0; i < 16; ++i) // more than the row holds: the strip scrolls sideways
        state.progression.push_back (Chord ("C", qual::maj, {}, {}));
    state.sendChangeMessage();
    deliver();
    ASSERT_EQ (e.progressionPanel.getHeight(), 180);

    state.meterNum = 3;
    state.meterDen = 4;
    state.sendChangeMessage();
    deliver();
    auto& panel = e.progressionPanel;
    auto& viewport = panel.getViewport();
    EXPECT_EQ (panel.getHeight(), panel.minimumHeight());
    EXPECT_GT (panel.minimumHeight(), 180);
    EXPECT_EQ (e.progressionHeight, 180); // what it returns to
    ASSERT_TRUE (viewport.isHorizontalScrollBarShown());

    // Every card of the row lies whole above the scroll bar.
    auto& strip = panel.getStrip();
    const int visibleBottom = viewport.getMaximumVisibleHeight();
    int cards = 0;
    for (auto* child : strip.getChildren())
    {
        if (dynamic_cast<ProgressionCard*> (child) == nullptr)
            continue;
        ++cards;
        EXPECT_LE (child->getBottom(), visibleBottom) << child->getBounds().toString();
    }
    EXPECT_GE (cards, 16);

    state.meterNum = 0;
    state.meterDen = 0;
    state.sendChangeMessage();
    deliver();
    EXPECT_EQ (panel.getHeight(), 180);

    // With the ruler, the splitter moves the strip from the height shown.
    state.meterNum = 4;
    state.meterDen = 4;
    state.sendChangeMessage();
    deliver();
    e.suggestionsSplitter.onDrag (10);
    EXPECT_EQ (panel.getHeight(), panel.minimumHeight() + 10);
}

//== Splitters =================================================================

TEST_F (EditorTest, splitterCallbacksResizeAndFoldThePanels)
{
    auto& e = openEditor();

    e.suggestionsSplitter.onDrag (40);
    EXPECT_EQ (e.progressionHeight, 220);
    EXPECT_EQ (e.progressionPanel.getHeight(), 220);

    e.pickerSplitter.onDrag (-34); // upward: a taller picker
    EXPECT_EQ (e.pickerHeight, 300);
    EXPECT_EQ (e.chordPicker.getHeight(), 300);

    // Folding and unfolding the picker restores the height it had.
    e.pickerSplitter.onToggle();
    EXPECT_TRUE (e.pickerCollapsed);
    EXPECT_TRUE (e.pickerSplitter.collapsed);
    EXPECT_EQ (e.pickerHeightSaved, 300);
    EXPECT_EQ (e.chordPicker.getHeight(), 0);
    EXPECT_EQ (e.pickerSplitter.getBottom(), 860 - 17); // the column ends 17 above the edge

    e.pickerSplitter.onToggle();
    EXPECT_FALSE (e.pickerCollapsed);
    EXPECT_FALSE (e.pickerSplitter.collapsed);
    EXPECT_EQ (e.chordPicker.getHeight(), 300);

    e.suggestionsSplitter.onToggle();
    EXPECT_TRUE (e.suggestionsCollapsed);
    EXPECT_TRUE (e.suggestionsSplitter.collapsed);
    EXPECT_EQ (e.suggestionsPanel.getHeight(), 0);
    EXPECT_EQ (e.progressionPanel.getHeight(), 808 - 12 - 300);
    EXPECT_EQ (e.progressionHeight, 220); // kept for when the suggestions open again

    e.suggestionsSplitter.onToggle();
    EXPECT_EQ (e.progressionPanel.getHeight(), 220);
}

TEST_F (EditorTest, draggingTheBarOfAFoldedPicker)
{
    struct Case
    {
        const char* label;
        int dy;
        bool foldedAfter;
        int pickerHeight;
    };
    const Case cases[] = {
        { "upward opens it at its smallest height plus the drag", -30, false, 296 },
        { "downward only lowers the height it has", 20, true, 280 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        makeProcessor();
        auto& e = openEditor();
        e.pickerHeight = 400;
        e.pickerSplitter.onToggle(); // folded, with 400 saved
        e.pickerHeight = 300;

        e.pickerSplitter.onDrag (c.dy);
        EXPECT_EQ (e.pickerCollapsed, c.foldedAfter);
        EXPECT_EQ (e.pickerSplitter.collapsed, c.foldedAfter);
        EXPECT_EQ (e.pickerHeight, c.pickerHeight);
        EXPECT_EQ (e.chordPicker.getHeight(), c.foldedAfter ? 0 : c.pickerHeight);
    }
}

TEST_F (EditorTest, theBarsAreDraggedAndFoldedWithTheMouse)
{
    auto& e = openEditor();
    auto& bar = e.suggestionsSplitter;
    test::FakeMouse mouse;

    // Away from the centre handle, a drag moves the bar with the pointer:
    // each step is given where the pointer is over the bar as it moved.
    const auto modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const int startY = bar.getY() + 3;
    mouse.press (bar, { 100.0f, 3.0f });
    for (int step = 1; step <= 5; ++step)
    {
        const float pointerY = (float) (startY + 10 * step - bar.getY());
        bar.mouseDrag (test::FakeMouse::event (bar, { 100.0f, pointerY }, modifiers, 1, juce::Point<float> (100.0f, 3.0f)));
    }
    mouse.release (bar, { 100.0f, 3.0f });
    EXPECT_EQ (e.progressionHeight, 230);
    EXPECT_EQ (bar.getY(), 52 + 230);

    // A click on the handle folds; a drag that starts there resizes nothing.
    const float centre = (float) (bar.getWidth() / 2);
    mouse.drag (bar, { centre, 3.0f }, { centre, 60.0f });
    EXPECT_EQ (e.progressionHeight, 230);
    EXPECT_TRUE (e.suggestionsCollapsed);
}

//== Dropped files =============================================================

TEST_F (EditorTest, aDropOfTextAndMidiOffersTheMidiFileForImportAndAnythingElseNothing)
{
    auto& e = openEditor();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto text = folder.getChildFile ("notes.txt").getFullPathName();
    // A real MIDI file with notes: one that cannot be read opens nothing.
    test::SmfFile song;
    song.track().note (0, 480, 60).note (0, 480, 64).note (0, 480, 67);
    const auto mid = song.write ("song.mid").getFullPathName();

    EXPECT_FALSE (e.isInterestedInFileDrag ({ text }));
    e.filesDropped ({ text }, 10, 10);
    EXPECT_TRUE (liveOverlays().isEmpty());

    EXPECT_TRUE (e.isInterestedInFileDrag ({ text, mid }));
    e.filesDropped ({ text, mid }, 10, 10);
    ASSERT_EQ (liveOverlays().size(), 1); // the import choice, over this window
    EXPECT_EQ (liveOverlays().getFirst()->getParentComponent(), &e);
}

TEST_F (EditorTest, aDraggedMidiFileShowsTheDropHintUntilItLeavesOrDrops)
{
    auto& e = openEditor();
    const juce::StringArray files { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("a.mid").getFullPathName() };
    const auto plain = e.createComponentSnapshot (e.getLocalBounds());

    EXPECT_TRUE (e.isInterestedInFileDrag (files));
    e.fileDragEnter (files, 10, 10);
    EXPECT_TRUE (e.dragActive);
    const auto hinted = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_NE (hinted.getPixelAt (640, 100), plain.getPixelAt (640, 100)); // veiled

    e.fileDragExit (files);
    EXPECT_FALSE (e.dragActive);

    e.fileDragEnter (files, 10, 10);
    e.filesDropped (files, 10, 10);
    EXPECT_FALSE (e.dragActive);
    SorvaneDialogOverlay::closeAllInWindow (e); // the import choice the drop opened
    const auto after = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_EQ (after.getPixelAt (640, 100), plain.getPixelAt (640, 100));
}

TEST_F (EditorTest, noFileIsTakenWhileMidiIsCapturedOrRecorded)
{
    auto& e = openEditor (Product::plugin);
    const juce::StringArray files { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("a.mid").getFullPathName() };

    for (auto* flag : { &processor->capturing, &processor->syncCaptureArmed, &processor->syncCaptureRecording })
    {
        flag->store (true);
        EXPECT_TRUE (e.isRecordingMidi());
        EXPECT_FALSE (e.isInterestedInFileDrag (files));
        flag->store (false);
    }
    EXPECT_TRUE (e.isInterestedInFileDrag (files));

    // A capture from the toolbar: a drop meanwhile imports nothing.
    e.toolbar.onCaptureMidi();
    ASSERT_TRUE (e.hostCapture.isRunning());
    e.filesDropped (files, 10, 10);
    EXPECT_TRUE (liveOverlays().isEmpty());
}

//== What the window shows =====================================================

TEST_F (EditorTest, thePluginsEditorPaintsHeadlessInBothThemes)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        test::ScopedPreferences prefs ({ { "darkMode", dark } });
        makeProcessor (Product::plugin);
        auto& e = openEditor();
        processor->state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("A", qual::min, {}, {}) };
        deliver();

        const auto image = e.createComponentSnapshot (e.getLocalBounds());
        ASSERT_EQ (image.getWidth(), 1280);
        ASSERT_EQ (image.getHeight(), 860);

        // The bar between strip and suggestions paints only its chevron and
        // dots: left of them the editor's background shows.
        const auto bar = e.suggestionsSplitter.getBounds();
        EXPECT_EQ (image.getPixelAt (bar.getX() + 100, bar.getCentreY()), Theme::panelBackground.get());
        // The sidebar's surface, below its last row.
        EXPECT_EQ (image.getPixelAt (20, 700), Theme::surface.get());
    }
}

TEST_F (EditorTest, theProgramsWindowLosesItsTitleBarAndKeepsTheEditorsSize)
{
    makeProcessor (Product::program);
    auto& e = openEditor();
    e.suggestionsSplitter.onDrag (20);
    const auto heightsBefore = std::make_tuple (e.progressionHeight, e.pickerHeight, e.pickerHeightSaved);

    // As the program's wrapper builds it: a titled window, sized later.
    test::OnDesktop::ignoreXErrors();
    juce::DocumentWindow window ("Sorvane", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setSize (128, 128);
    ASSERT_GT (window.getTitleBarHeight(), 0);
    auto holder = std::make_unique<juce::Component>();
    holder->setSize (e.getWidth(), e.getHeight());
    holder->addAndMakeVisible (e);
    window.setContentNonOwned (holder.get(), true);

    EXPECT_TRUE (e.windowFrameAdjusted);
    EXPECT_EQ (window.getTitleBarHeight(), 0);
    EXPECT_EQ (window.findColour (juce::ResizableWindow::backgroundColourId), Theme::panelBackground.get());
    EXPECT_TRUE (window.isOpaque());
    const auto border = window.getContentComponentBorder();
    EXPECT_EQ (window.getWidth(), 1280 + border.getLeftAndRight());
    EXPECT_EQ (window.getHeight(), 860 + border.getTopAndBottom());
    EXPECT_EQ (e.getWidth(), 1280);
    EXPECT_EQ (e.getHeight(), 860);
    EXPECT_EQ (std::make_tuple (e.progressionHeight, e.pickerHeight, e.pickerHeightSaved), heightsBefore);

    // The window's own frame follows the theme.
    Theme::darkMode = true;
    e.toolbar.onThemeChanged (true);
    EXPECT_EQ (window.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (Theme::panelBackground.dark));

    // On screen (with the window's own style), the first paint finds the native window.
    window.addToDesktop();
    EXPECT_FALSE (e.windowStyled);
    const auto image = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_TRUE (e.windowStyled);
    EXPECT_EQ (image.getPixelAt (e.suggestionsSplitter.getX() + 100, e.suggestionsSplitter.getBounds().getCentreY()),
               juce::Colour (Theme::panelBackground.dark));
    window.removeFromDesktop();

    window.clearContentComponent();
    holder->removeChildComponent (&e);
}

TEST_F (EditorTest, aPluginsHostWindowIsLeftAsItIs)
{
    makeProcessor (Product::plugin);
    auto& e = openEditor();

    test::OnDesktop::ignoreXErrors();
    juce::DocumentWindow window ("Host", juce::Colours::black, juce::DocumentWindow::closeButton);
    const int titleBar = window.getTitleBarHeight();
    window.setContentNonOwned (&e, true);

    EXPECT_FALSE (e.windowFrameAdjusted);
    EXPECT_EQ (window.getTitleBarHeight(), titleBar);
    EXPECT_EQ (window.findColour (juce::ResizableWindow::backgroundColourId), juce::Colours::black);
    window.clearContentComponent();
}

} // namespace
} // namespace sorvane
