/*
 * Tests the editor's guided tour from the outside. It checks that the tour starts by itself
 * through a posted call on a machine that has never shown it, and that it records having been
 * shown in a marker file and a preference. The program writes that preference through the
 * wrapper's store and the plug-in writes it straight into the preferences file. Skip, Escape,
 * Previous, Next, Finish and the "Watch Tour" menu item drive the steps. The fixture deletes both
 * records before each test so the tour looks unseen. The layout tests check, at several zooms and
 * window sizes, that each step outlines its control and places its card beside it inside the
 * window.
 */
#include "ui/editor/PluginEditor.h"

#include "ui/editor/EditorTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvane
{
namespace
{
using test::Product;
using test::ScopedPreferences;

using Editor = SorvaneAudioProcessorEditor;
using UiState = SorvaneAudioProcessor::EditorUiState;

// The program's steps in order, without "Capture MIDI", so its counter runs from "1 / 8" to "8 /
// 8".
const std::vector<juce::String> kProgramTitles { "Welcome to Sorvane!", "Your Progression", "Chord Suggestions",
                                                 "Build A Chord",       "MIDI Input",       "Pattern Mode",
                                                 "Key Trigger Mode",    "Options" };
// The plug-in's nine steps; walkToTheEnd must return exactly this order.
const std::vector<juce::String> kPluginTitles { "Welcome to Sorvane!", "Your Progression", "Chord Suggestions",
                                                "Build A Chord",       "MIDI Input",       "Capture MIDI",
                                                "Pattern Mode",        "Key Trigger Mode", "Options" };

/** The tour's own tests start from a machine that has never seen it. */
class EditorTourTest : public test::EditorTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the records are deleted only after whatever it prepares.
        EditorTest::SetUp();
        forgetTour();
    }

    void TearDown() override
    {
        // The marker test installs a provider whose lambda captures this fixture, so it is reset
        // here before the fixture goes away; otherwise later tests would keep writing through it.
        GlobalPreferences::setSharedStoreProvider (nullptr);
        EditorTest::TearDown();
    }

    /** Removing both records brings the tour back. */
    static void forgetTour()
    {
        onceMarkerFile (Editor::kTourMarker).deleteFile();
        ScopedPreferences::clear();
    }

    // Reads the records the editor writes when the tour starts, is skipped, is escaped or
    // finishes.
    static bool tourShown() { return wasShownOnce (Editor::kTourMarker, Editor::kTourPreference); }

    /** The editor once its posted start has had its turn: the start was
        posted while the editor was built, so it has run once everything
        posted after it has. */
    Editor& openAndLetTheTourStart (Product product)
    {
        makeProcessor (product);
        auto& e = openEditor();
        // The tour's start was posted while openEditor built the editor, so the overlay exists
        // only after the posted calls have run.
        EXPECT_TRUE (test::runPostedCalls());
        return e;
    }

    static int tourOverlaysIn (Editor& e)
    {
        // Counts overlay children in the component tree, separately from the tourOverlay pointer,
        // so an overlay left behind after the pointer is reset, or a second one after a restart,
        // is caught.
        int n = 0;
        for (auto* child : e.getChildren())
            n += dynamic_cast<TourOverlay*> (child) != nullptr ? 1 : 0;
        return n;
    }

    // Clicks 4 px inside the button's top-left corner through the fake mouse, so the press takes
    // the same path as a real click.
    void press (juce::TextButton& button) { mouse.click (button, { 4.0f, 4.0f }); }

    /** The titles and counters of the steps, pressing Next (and at last
        Finish) until the tour ends. */
    std::vector<juce::String> walkToTheEnd (Editor& e, std::vector<juce::String>* counters = nullptr)
    {
        std::vector<juce::String> titles;
        // The guard stops the loop if Next never ends the tour; 20 is more than the nine steps of
        // the longest tour.
        for (int guard = 0; e.tourOverlay != nullptr && guard < 20; ++guard)
        {
            auto& tour = *e.tourOverlay;
            titles.push_back (tour.getTitle());
            if (counters != nullptr)
                counters->push_back (tour.counterText());
            // The last step has index count - 1, e.g. 8 of 9 for the plug-in; only there must the
            // button read Finish.
            const bool last = tour.getStepIndex() == tour.getStepCount() - 1;
            EXPECT_EQ (tour.getNextButton().getButtonText(), last ? "Finish" : "Next");
            press (tour.getNextButton());
        }
        return titles;
    }

    test::FakeMouse mouse;
    // Installed as the shared store only by the marker test, which reads the preference back from
    // it.
    juce::PropertySet wrapperStore; // the program's wrapper keeps the preferences here
};

/** The control each step outlines, by its title. */
const juce::Component& controlOf (Editor& e, const juce::String& title)
{
    // Maps each step's title to the control the step should outline; at() throws std::out_of_range
    // for a title not listed here, which fails the test.
    const std::map<juce::String, const juce::Component*> controls {
        { "Welcome to Sorvane!", &e.sidebar.newProgressionButton },
        { "Your Progression", &e.progressionPanel.getTitleLabel() },
        { "Chord Suggestions", &e.suggestionsPanel.getTitleLabel() },
        { "Build A Chord", &e.chordPicker.previewLabel },
        { "MIDI Input", &e.toolbar.midiListenButton },
        { "Capture MIDI", &e.toolbar.captureButton },
        { "Pattern Mode", &e.toolbar.patternButton },
        { "Key Trigger Mode", &e.toolbar.keyTriggerButton },
        { "Options", &e.toolbar.menuButton },
    };
    return *controls.at (title);
}

/** The control's bounds on screen, in the tour's coordinates: what the
    outline must surround at any zoom. */
juce::Rectangle<int> onScreenIn (const TourOverlay& tour, const juce::Component& control)
{
    // A null source means the screen, so this maps screen bounds into the overlay's space. The
    // overlay is unzoomed over zoomed content, so at zoom 1.5 a 100-px control spans about 150 px
    // here.
    return tour.getLocalArea (nullptr, control.getScreenBounds());
}

//== Start ======================================================================

TEST_F (EditorTourTest, startsByItselfOnAFreshMachineWithTheProductsSteps)
{
    struct Case
    {
        const char* label;
        Product product;
        const std::vector<juce::String>& titles;
    };
    const Case cases[] = {
        { "program: no capture button, no Capture MIDI step", Product::program, kProgramTitles },
        { "plug-in: every step", Product::plugin, kPluginTitles },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The previous case marked the tour as shown, so both records are removed again for this
        // case.
        forgetTour();
        makeProcessor (c.product);
        auto& e = openEditor();
        // The start is posted and not run while the editor is built, so no overlay exists yet.
        EXPECT_EQ (e.tourOverlay, nullptr); // posted: it waits for the window

        // Runs the message loop until the posted start has created the overlay; ASSERT stops this
        // case if it never does.
        ASSERT_TRUE (test::runMessageLoopUntil ([&e] { return e.tourOverlay != nullptr; }));
        auto& tour = *e.tourOverlay;
        EXPECT_EQ (tour.getParentComponent(), &e); // the window's scale, over the zoomed content
        EXPECT_EQ (tour.getBounds(), e.getLocalBounds());
        // In front of the content; only the tooltips, always on top, may lie above it.
        const int index = e.getIndexOfChildComponent (&tour);
        // A higher child index is painted later, so the overlay must come after the content to lie
        // in front of it.
        EXPECT_GT (index, e.getIndexOfChildComponent (&e.content));
        // Every child after the overlay must be always-on-top, which leaves only tooltips above
        // the tour.
        for (int i = index + 1; i < e.getNumChildComponents(); ++i)
            EXPECT_TRUE (e.getChildComponent (i)->isAlwaysOnTop());
        EXPECT_TRUE (tour.isVisible());
        EXPECT_TRUE (tourShown()); // from the moment it starts

        std::vector<juce::String> counters;
        // Walks every step with Next and Finish, collecting each title and counter on the way.
        EXPECT_EQ (walkToTheEnd (e, &counters), c.titles);
        const int n = static_cast<int> (c.titles.size());
        ASSERT_EQ (counters.size(), c.titles.size());
        // For the program this is "1 / 8" and "8 / 8"; for the plug-in it is "1 / 9" and "9 / 9".
        EXPECT_EQ (counters.front(), "1 / " + juce::String (n));
        EXPECT_EQ (counters.back(), juce::String (n) + " / " + juce::String (n));
        // Finish has to remove the overlay from the tree as well as clearing the pointer.
        EXPECT_EQ (tourOverlaysIn (e), 0);
    }
}

TEST_F (EditorTourTest, theMarkerGoesThroughEachProductsStoreAndTheTourDoesNotComeBack)
{
    struct Case
    {
        const char* label;
        Product product;
        bool wrapperStore;
    };
    const Case cases[] = {
        { "program: through the wrapper's settings store", Product::program, true },
        { "plug-in: straight into the preferences file", Product::plugin, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        forgetTour();
        // Clears whatever the previous case left in the store before the provider may hand it out
        // again.
        wrapperStore.clear();
        // With a provider set, the preference should land in wrapperStore rather than in the
        // preferences file.
        if (c.wrapperStore)
            GlobalPreferences::setSharedStoreProvider ([this] { return &wrapperStore; });

        auto& e = openAndLetTheTourStart (c.product);
        ASSERT_NE (e.tourOverlay, nullptr);
        // The marker file is written as soon as the tour starts, with the content "1".
        EXPECT_EQ (onceMarkerFile (Editor::kTourMarker).loadFileAsString(), "1");
        EXPECT_EQ (wrapperStore.getBoolValue (Editor::kTourPreference, false), c.wrapperStore);
        // Exactly one of the two stores holds the preference: the wrapper's store for the program
        // and the preferences file for the plug-in.
        EXPECT_EQ (juce::PropertiesFile (sorvanePrefsOptions()).getBoolValue (Editor::kTourPreference, false), ! c.wrapperStore);

        // The next start, with only the preference left to remember it.
        closeEditor();
        // With the marker gone only the preference remains, and the tour must still stay away on
        // the next start.
        onceMarkerFile (Editor::kTourMarker).deleteFile();
        auto& again = openEditor();
        EXPECT_TRUE (test::runPostedCalls());
        EXPECT_EQ (again.tourOverlay, nullptr);

        closeEditor();
        // Resets the provider so the plug-in case writes straight into the preferences file.
        GlobalPreferences::setSharedStoreProvider (nullptr);
    }
}

TEST_F (EditorTourTest, aTourSeenBeforeDoesNotStartAndAWindowClosedAtOnceStartsNone)
{
    // Closed before the posted start runs: nothing starts, nothing is marked.
    makeProcessor (Product::plugin);
    openEditor();
    closeEditor();
    // The posted start runs after the editor it was posted for is gone; it must neither start a
    // tour nor mark one.
    EXPECT_TRUE (test::runPostedCalls());
    EXPECT_FALSE (tourShown());

    // Writes both records, the same state a finished tour leaves behind.
    markShownOnce (Editor::kTourMarker, Editor::kTourPreference);
    auto& e = openEditor();
    EXPECT_TRUE (test::runPostedCalls());
    EXPECT_EQ (e.tourOverlay, nullptr);
    EXPECT_EQ (tourOverlaysIn (e), 0);
}

//== Navigation =================================================================

TEST_F (EditorTourTest, skipTourOnTheFirstStepEndsItAndMarksItShown)
{
    auto& e = openAndLetTheTourStart (Product::plugin);
    ASSERT_NE (e.tourOverlay, nullptr);
    auto& tour = *e.tourOverlay;
    EXPECT_TRUE (tour.getSkipButton().isVisible());
    EXPECT_FALSE (tour.getPreviousButton().isVisible());

    forgetTour(); // so that the skip has to mark it again
    press (tour.getSkipButton());
    EXPECT_EQ (e.tourOverlay, nullptr);
    EXPECT_EQ (tourOverlaysIn (e), 0);
    EXPECT_TRUE (tourShown());
}

TEST_F (EditorTourTest, escapeEndsTheTourOnEveryStepAsSkipTourDoes)
{
    // Where the keyboard focus sits when Escape comes: where the tour put
    // it, on one of its buttons after a click, or on a control under it.
    enum class Focus { tour, cardButton, controlBelow };
    // Indexed by step % 3, so the focus cases cycle tour, card button, control below across the
    // eight or nine steps.
    const Focus focuses[] = { Focus::tour, Focus::cardButton, Focus::controlBelow };

    for (const auto product : { Product::program, Product::plugin })
    {
        SCOPED_TRACE (product == Product::program ? "program" : "plug-in");
        // With the tour marked, the automatic start does nothing, and each step's tour comes from
        // the menu instead.
        markShownOnce (Editor::kTourMarker, Editor::kTourPreference);
        auto& e = openAndLetTheTourStart (product);
        // Keeps the editor on the desktop for this scope, so it has a peer that can deliver key
        // presses.
        const test::OnDesktop onDesktop (e); // keys reach the focused component through the window
        auto* peer = e.getPeer();
        ASSERT_NE (peer, nullptr);

        const int steps = static_cast<int> (product == Product::program ? kProgramTitles.size() : kPluginTitles.size());
        for (int step = 0; step < steps; ++step)
        {
            const auto focus = focuses[step % 3];
            SCOPED_TRACE ("step " + juce::String (step + 1) + ", focus " + juce::String ((int) focus));
            // Escape ended the previous iteration's tour, so the menu item starts a fresh one
            // before each step is shown.
            e.toolbar.mainMenuChosen (500); // "Watch Tour"
            ASSERT_NE (e.tourOverlay, nullptr);
            e.showTourStep (step);
            ASSERT_EQ (e.tourStepIndex, step);
            auto& tour = *e.tourOverlay;

            // JUCE gives a component the focus only while its window holds the
            // display's: other tests' windows on the shared display can take
            // that at any moment, so a grab is repeated until it holds.
            const auto focusOn = [] (juce::Component& target)
            {
                return test::runMessageLoopUntil ([&target]
                {
                    if (! target.hasKeyboardFocus (false))
                        target.grabKeyboardFocus();
                    return target.hasKeyboardFocus (false);
                });
            };
            // The tour may already hold the focus it took on starting; it is grabbed only when it
            // does not.
            if (! tour.hasKeyboardFocus (true))
            {
                ASSERT_TRUE (focusOn (tour));
            }
            if (focus == Focus::cardButton)
            {
                ASSERT_TRUE (focusOn (tour.getNextButton()));
            }
            if (focus == Focus::controlBelow)
            {
                ASSERT_TRUE (focusOn (e.toolbar.playButton));
            }
            // With true, children count, so focus on the Next button is inside the tour, while the
            // play button lies outside it.
            ASSERT_EQ (tour.hasKeyboardFocus (true), focus != Focus::controlBelow);

            // Another key leaves the tour where it is.
            peer->handleKeyPress (juce::KeyPress ('x'));
            ASSERT_NE (e.tourOverlay, nullptr);
            EXPECT_EQ (e.tourStepIndex, step);

            forgetTour(); // so that Escape has to mark it again
            // handleKeyPress must report Escape as used even when the focus sits on a control
            // under the overlay.
            EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
            EXPECT_EQ (e.tourOverlay, nullptr);
            EXPECT_EQ (tourOverlaysIn (e), 0);
            EXPECT_TRUE (tourShown());
        }
    }
}

TEST_F (EditorTourTest, previousAndNextMoveThroughTheStepsAndFinishEndsTheLast)
{
    auto& e = openAndLetTheTourStart (Product::program);
    ASSERT_NE (e.tourOverlay, nullptr);
    auto& tour = *e.tourOverlay;

    // Two presses of Next reach step index 2, where Previous appears and Skip goes away.
    press (tour.getNextButton());
    press (tour.getNextButton());
    EXPECT_EQ (tour.getTitle(), "Chord Suggestions");
    EXPECT_TRUE (tour.getPreviousButton().isVisible());
    EXPECT_FALSE (tour.getSkipButton().isVisible());

    press (tour.getPreviousButton());
    EXPECT_EQ (e.tourStepIndex, 1);
    EXPECT_EQ (tour.getTitle(), "Your Progression");
    EXPECT_EQ (tour.counterText(), "2 / 8");

    // Out-of-range steps are clamped.
    e.showTourStep (42);
    EXPECT_EQ (tour.getTitle(), "Options");
    EXPECT_EQ (tour.getNextButton().getButtonText(), "Finish");
    e.showTourStep (-3);
    EXPECT_EQ (tour.getTitle(), "Welcome to Sorvane!");

    forgetTour();
    // Index 7 is the last program step, so its Next button reads Finish.
    e.showTourStep (7);
    press (tour.getNextButton()); // Finish
    EXPECT_EQ (e.tourOverlay, nullptr);
    EXPECT_TRUE (tourShown());
}

TEST_F (EditorTourTest, watchTourStartsItAnyTimeAndRestartsARunningTour)
{
    markShownOnce (Editor::kTourMarker, Editor::kTourPreference);
    auto& e = openAndLetTheTourStart (Product::plugin);
    EXPECT_EQ (e.tourOverlay, nullptr);

    e.toolbar.mainMenuChosen (500); // "Watch Tour"
    ASSERT_NE (e.tourOverlay, nullptr);
    // The raw pointer keeps the first overlay's identity for the comparison after the restart.
    auto* first = e.tourOverlay.get();
    EXPECT_EQ (first->getTitle(), "Welcome to Sorvane!");
    EXPECT_EQ (first->counterText(), "1 / 9");

    press (first->getNextButton());
    press (first->getNextButton());
    e.toolbar.mainMenuChosen (500);
    // Restarting reuses the running overlay instead of building a second one, which tourOverlaysIn
    // confirms.
    EXPECT_EQ (e.tourOverlay.get(), first); // the same overlay, back at the start
    EXPECT_EQ (e.tourStepIndex, 0);
    EXPECT_EQ (first->getTitle(), "Welcome to Sorvane!");
    EXPECT_TRUE (first->getSkipButton().isVisible());
    EXPECT_EQ (tourOverlaysIn (e), 1);
}

TEST_F (EditorTourTest, clicksBesideTheCardReachNothing)
{
    auto& e = openAndLetTheTourStart (Product::program);
    ASSERT_NE (e.tourOverlay, nullptr);
    auto& tour = *e.tourOverlay;

    // getComponentAt skips invisible components, so the editor has to be visible for the hit test
    // to find the overlay.
    e.setVisible (true); // for the hit test
    // Over the strip, away from the card: the tour takes the click and keeps its step.
    const auto point = e.getLocalArea (&e.progressionPanel, e.progressionPanel.getLocalBounds()).getCentre();
    ASSERT_FALSE (tour.getCard().contains (point));
    EXPECT_EQ (e.getComponentAt (point), &tour);
    mouse.click (tour, point.toFloat());
    EXPECT_EQ (e.tourOverlay.get(), &tour);
    EXPECT_EQ (e.tourStepIndex, 0);
}

TEST_F (EditorTourTest, closingTheWindowDuringTheTourTakesItAlong)
{
    auto& e = openAndLetTheTourStart (Product::plugin);
    ASSERT_NE (e.tourOverlay, nullptr);
    press (e.tourOverlay->getNextButton());
    closeEditor();
    // Lets anything posted around the close run before the records are checked.
    test::runMessageLoopFor (20);
    // A tour left by closing the window still counts as shown.
    EXPECT_TRUE (tourShown());

    // Seen once: the window opened again shows no tour.
    auto& again = openEditor();
    EXPECT_TRUE (test::runPostedCalls());
    EXPECT_EQ (again.tourOverlay, nullptr);
}

//== Where the card goes ==========================================================

TEST_F (EditorTourTest, everyStepOutlinesItsControlAndKeepsItsCardInsideTheWindowAtTwoSizes)
{
    struct Size
    {
        const char* label;
        float zoom;
        int width, height; // the window
    };
    const Size sizes[] = {
        { "1280 x 860 at zoom 1", 1.0f, 1280, 860 },
        { "1920 x 1290 at zoom 1.5", 1.5f, 1920, 1290 },
        { "a short window, 1280 x 560 at zoom 1", 1.0f, 1280, 560 },
    };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.label);
        markShownOnce (Editor::kTourMarker, Editor::kTourPreference);
        auto& e = openAndLetTheTourStart (Product::plugin);
        // A 2560 x 1600 display is large enough that setZoom does not hold back the 1.5 zoom.
        e.displayArea = [] { return juce::Rectangle<int> (0, 0, 2560, 1600); }; // a screen that takes every zoom
        e.setZoom (size.zoom);
        e.setSize (size.width, size.height);
        // The automatic start was suppressed by the marker, so the tour is started by hand after
        // the zoom and size are set.
        e.startTour();
        ASSERT_NE (e.tourOverlay, nullptr);
        auto& tour = *e.tourOverlay;
        EXPECT_EQ (tour.getBounds(), e.getLocalBounds());

        for (int i = 0; i < static_cast<int> (kPluginTitles.size()); ++i)
        {
            e.showTourStep (i);
            SCOPED_TRACE (tour.getTitle());
            const auto& control = controlOf (e, tour.getTitle());
            const auto outline = tour.getHighlight();
            EXPECT_EQ (outline, onScreenIn (tour, control));
            // The 1-px tolerance covers rounding of the zoomed bounds, e.g. an odd control width
            // at zoom 1.5.
            EXPECT_NEAR (outline.getWidth(), control.getWidth() * size.zoom, 1.0);
            EXPECT_NEAR (outline.getHeight(), control.getHeight() * size.zoom, 1.0);

            // Inside 14-px margins, beside the outline (which runs 5 px
            // outside the control) and never over it, the arrow in between.
            const auto card = tour.getCard();
            EXPECT_GE (card.getX(), 14);
            EXPECT_GE (card.getY(), 14);
            EXPECT_LE (card.getRight(), size.width - 14);
            EXPECT_LE (card.getBottom(), size.height - 14);
            // The outline is drawn in a ring 5 px outside the control, so the card must keep clear
            // of the expanded rectangle.
            EXPECT_FALSE (card.intersects (outline.expanded (5)));
            EXPECT_NE (tour.getArrowSide(), TourOverlay::noArrow);
            const auto arrow = tour.getArrow().getBounds();
            EXPECT_FALSE (arrow.intersects (outline.expanded (5).toFloat()));

            // The gap is measured on the side where the card sits: for cardBelow it is the card's
            // top minus the outline's bottom, and for the last branch (cardLeft) it is the
            // outline's left minus the card's right.
            const int gap = tour.getArrowSide() == TourOverlay::cardBelow   ? card.getY() - outline.getBottom()
                          : tour.getArrowSide() == TourOverlay::cardAbove   ? outline.getY() - card.getBottom()
                          : tour.getArrowSide() == TourOverlay::cardRight   ? card.getX() - outline.getRight()
                                                                            : outline.getX() - card.getRight();
            // The gap stays the same in the window's pixels at every size and zoom tested here.
            EXPECT_EQ (gap, 17);
        }
        closeEditor();
    }
}

TEST_F (EditorTourTest, resizingTheWindowMovesTheOutlineWithItsControl)
{
    markShownOnce (Editor::kTourMarker, Editor::kTourPreference);
    auto& e = openAndLetTheTourStart (Product::program);
    e.startTour();
    // Index 3 is the "Build A Chord" step.
    e.showTourStep (3); // the picker's chord name, which moves with the window's height
    auto& tour = *e.tourOverlay;
    const auto before = tour.getHighlight();

    // Changes the window's height, which moves the picker's chord name and so its outline.
    e.setSize (1280, 700);
    EXPECT_EQ (tour.getBounds(), e.getLocalBounds());
    EXPECT_EQ (e.tourStepIndex, 3);
    EXPECT_EQ (tour.getHighlight(), onScreenIn (tour, e.chordPicker.previewLabel));
    // Shows that the outline really moved, and did not just match the control by being left in
    // place.
    EXPECT_NE (tour.getHighlight(), before);

    e.setZoom (1.5f);
    EXPECT_EQ (tour.getBounds(), e.getLocalBounds());
    EXPECT_EQ (tour.getHighlight(), onScreenIn (tour, e.chordPicker.previewLabel));
    // After zooming, the card must still stay inside the 14-px bottom margin.
    EXPECT_LE (tour.getCard().getBottom(), e.getHeight() - 14);
}

TEST_F (EditorTourTest, aControlThatIsNotDrawnGetsNoOutlineAndACentredCard)
{
    struct Case
    {
        const char* label;
        // Changes the processor's stored UI state before the editor opens, so the editor is built
        // with that part already folded.
        std::function<void (UiState&)> fold;
        int step;
    };
    // The steps are 0 for the sidebar's new-progression button, 2 for the suggestions title and 3
    // for the picker's chord name.
    const Case cases[] = {
        { "a sidebar folded before it was ever laid out", [] (UiState& ui) { ui.sidebarCollapsed = true; }, 0 },
        { "a folded suggestions panel", [] (UiState& ui) { ui.suggestionsCollapsed = true; }, 2 },
        { "a folded chord picker", [] (UiState& ui) { ui.pickerCollapsed = true; }, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        markShownOnce (Editor::kTourMarker, Editor::kTourPreference);
        makeProcessor (Product::program);
        c.fold (processor->editorUi);
        auto& e = openEditor();
        e.startTour();
        e.showTourStep (c.step);
        auto& tour = *e.tourOverlay;
        EXPECT_TRUE (tour.getHighlight().isEmpty());
        EXPECT_EQ (tour.getArrowSide(), TourOverlay::noArrow);
        // With nothing to outline, the card is centred exactly across and within 1 px vertically.
        EXPECT_EQ (tour.getCard().getCentreX(), e.getWidth() / 2);
        EXPECT_NEAR (tour.getCard().getCentreY(), e.getHeight() / 2, 1);
        closeEditor();
    }
}

} // namespace
} // namespace sorvane
