/*
 * Drives the editor's layout through its public members and checks the results in pixels. Zoom
 * scales the window while the 1280 by 860 logical content keeps its size. A resize splits the
 * height change among the open panels, and the splitters resize and fold the panels by callback or
 * by mouse. The tests also check which dropped files open the import choice, the drop hint, and
 * how drops are refused during MIDI capture. They cover headless painting in both themes, and how
 * the editor restyles a program's window but leaves a plug-in host's window alone. Tests that need
 * another product or stored state call makeProcessor before openEditor.
 */
#include "ui/PluginEditor.h"

#include "ui/EditorTestSupport.h"
#include "ui/support/FakeMouse.h"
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
    // Each expected size is the 1280 by 860 content times the scale, e.g. 1.25 gives 1600 by 1075;
    // the last case returns to 1.0, so the editor ends at its plain size.
    for (const auto c : { Case { 1.5f, 1920, 1290 }, Case { 0.5f, 640, 430 }, Case { 1.25f, 1600, 1075 }, Case { 1.0f, 1280, 860 } })
    {
        SCOPED_TRACE (c.scale);
        e.setZoom (c.scale);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.content.getWidth(), 1280);
        EXPECT_EQ (e.content.getHeight(), 860);
        // The content is scaled through its transform rather than resized, as the logical size
        // checks above require.
        EXPECT_TRUE (e.content.getTransform() == juce::AffineTransform::scale (c.scale));
        EXPECT_FLOAT_EQ (e.toolbar.uiScale, c.scale);
        // The scale is recorded in the toolbar and in the processor's editor state as well.
        EXPECT_FLOAT_EQ (processor->editorUi.scale, c.scale);
        // Mapping the content's bounds into the editor gives exactly the editor's bounds, so the
        // scaled content fills the window with no margin.
        EXPECT_EQ (e.getLocalArea (&e.content, e.content.getLocalBounds()), e.getLocalBounds());
    }
}

TEST_F (EditorTest, aTallerOrShorterWindowSharesTheDifferenceAmongTheOpenPanels)
{
    auto& e = openEditor();
    // These are the defaults at 860: with the suggestions panel's 350 (860 - 52 - 12 - 180 - 266),
    // they fill the column.
    ASSERT_EQ (e.progressionHeight, 180);
    ASSERT_EQ (e.pickerHeight, 266);

    // This adds 100 pixels: 100 / 3 = 33 go to each of these two panels and the leftover 34 to the
    // suggestions, which end at 384.
    e.setSize (1280, 960);
    EXPECT_EQ (e.progressionHeight, 213);
    EXPECT_EQ (e.pickerHeight, 299);
    EXPECT_EQ (e.progressionPanel.getHeight(), 213);
    EXPECT_EQ (e.chordPicker.getHeight(), 299);
    EXPECT_EQ (e.suggestionsPanel.getHeight(), 960 - 52 - 12 - 213 - 299);
    EXPECT_EQ (e.logicalHeight, 960);
    // The new logical height is stored in the processor too, which the next test shows is read
    // again at the next resize.
    EXPECT_EQ (processor->editorUi.logicalHeight, 960);

    // Going back to 860 takes the same 33 off each panel, so the defaults return exactly.
    e.setSize (1280, 860);
    EXPECT_EQ (e.progressionHeight, 180);
    EXPECT_EQ (e.pickerHeight, 266);
}

TEST_F (EditorTest, aStoredContentHeightIsSharedAtTheNextResize)
{
    makeProcessor();
    processor->editorUi.logicalHeight = 700; // the window was 160 shorter when it closed
    // Opening does not apply the stored height; the panels keep their defaults until a resize.
    auto& e = openEditor();
    EXPECT_EQ (e.progressionHeight, 180);

    // The change is measured from the stored 700, not the 860 the window opened at: 161 / 3 = 53,
    // so the panels grow to 233 and 319.
    e.setSize (1280, 861);
    EXPECT_EQ (e.progressionHeight, 180 + 161 / 3);
    EXPECT_EQ (e.pickerHeight, 266 + 161 / 3);
}

TEST_F (EditorTest, theToastLiesOverTheWholeContent)
{
    auto& e = openEditor();
    e.setSize (1000, 700);
    // The overlay's bounds equal the content's local bounds at a size other than the default, here
    // 1000 by 700.
    EXPECT_EQ (e.toastOverlay.getBounds(), e.content.getLocalBounds());
}

//== Splitters =================================================================

TEST_F (EditorTest, splitterCallbacksResizeAndFoldThePanels)
{
    auto& e = openEditor();

    // A drag of +40 on the lower bar grows the progression panel from 180 to 220.
    e.suggestionsSplitter.onDrag (40);
    EXPECT_EQ (e.progressionHeight, 220);
    EXPECT_EQ (e.progressionPanel.getHeight(), 220);

    e.pickerSplitter.onDrag (-34); // upward: a taller picker
    // 266 + 34 = 300: the picker's bar grows the picker by the negative of the drag.
    EXPECT_EQ (e.pickerHeight, 300);
    EXPECT_EQ (e.chordPicker.getHeight(), 300);

    // Folding and unfolding the picker restores the height it had.
    e.pickerSplitter.onToggle();
    EXPECT_TRUE (e.pickerCollapsed);
    EXPECT_TRUE (e.pickerSplitter.collapsed);
    // The height at folding is kept in pickerHeightSaved, which the second toggle restores.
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
    // With the suggestions folded, the progression panel takes their room: 808 (860 less the 52
    // above the panels), less 12 and the picker's 300, gives 496.
    EXPECT_EQ (e.progressionPanel.getHeight(), 808 - 12 - 300);
    EXPECT_EQ (e.progressionHeight, 220); // kept for when the suggestions open again

    e.suggestionsSplitter.onToggle();
    // Unfolding gives the progression panel back the 220 it kept.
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
        // Each case starts from a fresh processor and editor, so one case's fold does not carry
        // into the next.
        makeProcessor();
        auto& e = openEditor();
        e.pickerHeight = 400;
        e.pickerSplitter.onToggle(); // folded, with 400 saved
        // The height is changed after folding, so the result shows whether the drag uses the saved
        // 400 or the current 300.
        e.pickerHeight = 300;

        // Upward -30 unfolds at 266 + 30 = 296, using neither 400 nor 300; downward +20 stays
        // folded and lowers the current 300 to 280.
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
    // The press lands 3 pixels into the bar; startY is that point in editor coordinates, 232 + 3 =
    // 235 with the default 180 panel.
    const int startY = bar.getY() + 3;
    mouse.press (bar, { 100.0f, 3.0f });
    for (int step = 1; step <= 5; ++step)
    {
        // The pointer moves 10 down per step, given relative to the bar's current top: step 1 is
        // 235 + 10 - 232 = 13, and once the bar follows to 242, step 2 is 235 + 20 - 242 = 13
        // again.
        const float pointerY = (float) (startY + 10 * step - bar.getY());
        bar.mouseDrag (test::FakeMouse::event (bar, { 100.0f, pointerY }, modifiers, 1, juce::Point<float> (100.0f, 3.0f)));
    }
    mouse.release (bar, { 100.0f, 3.0f });
    // Five steps of 10 add 50 to the default 180.
    EXPECT_EQ (e.progressionHeight, 230);
    // The bar sits directly below the progression panel, which starts at y 52.
    EXPECT_EQ (bar.getY(), 52 + 230);

    // A click on the handle folds; a drag that starts there resizes nothing.
    const float centre = (float) (bar.getWidth() / 2);
    // A 57-pixel drag from the handle leaves the height at 230 yet still folds the suggestions.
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
    const auto mid = folder.getChildFile ("song.mid").getFullPathName();

    // A text file alone is refused, and dropping it anyway opens no overlay.
    EXPECT_FALSE (e.isInterestedInFileDrag ({ text }));
    e.filesDropped ({ text }, 10, 10);
    EXPECT_TRUE (liveOverlays().isEmpty());

    // One MIDI file among others is enough to accept the drag.
    EXPECT_TRUE (e.isInterestedInFileDrag ({ text, mid }));
    e.filesDropped ({ text, mid }, 10, 10);
    ASSERT_EQ (liveOverlays().size(), 1); // the import choice, over this window
    EXPECT_EQ (liveOverlays().getFirst()->getParentComponent(), &e);
}

TEST_F (EditorTest, aDraggedMidiFileShowsTheDropHintUntilItLeavesOrDrops)
{
    auto& e = openEditor();
    const juce::StringArray files { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("a.mid").getFullPathName() };
    // This is the reference image before any drag, for the veiled and restored pixels to be
    // compared against.
    const auto plain = e.createComponentSnapshot (e.getLocalBounds());

    EXPECT_TRUE (e.isInterestedInFileDrag (files));
    e.fileDragEnter (files, 10, 10);
    EXPECT_TRUE (e.dragActive);
    const auto hinted = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_NE (hinted.getPixelAt (640, 100), plain.getPixelAt (640, 100)); // veiled

    e.fileDragExit (files);
    EXPECT_FALSE (e.dragActive);

    e.fileDragEnter (files, 10, 10);
    // Dropping clears the drag state too, not only leaving.
    e.filesDropped (files, 10, 10);
    EXPECT_FALSE (e.dragActive);
    SorvaneDialogOverlay::closeAllInWindow (e); // the import choice the drop opened
    const auto after = e.createComponentSnapshot (e.getLocalBounds());
    // With the dialog closed, the pixel matches the image before the drag, so the hint leaves
    // nothing painted.
    EXPECT_EQ (after.getPixelAt (640, 100), plain.getPixelAt (640, 100));
}

TEST_F (EditorTest, noFileIsTakenWhileMidiIsCapturedOrRecorded)
{
    auto& e = openEditor (Product::plugin);
    const juce::StringArray files { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("a.mid").getFullPathName() };

    // Each flag alone marks MIDI as recording and refuses the drag; it is reset before the next,
    // so the three cases stay apart.
    for (auto* flag : { &processor->capturing, &processor->syncCaptureArmed, &processor->syncCaptureRecording })
    {
        flag->store (true);
        EXPECT_TRUE (e.isRecordingMidi());
        EXPECT_FALSE (e.isInterestedInFileDrag (files));
        flag->store (false);
    }
    // With all three flags cleared, the same file is accepted again.
    EXPECT_TRUE (e.isInterestedInFileDrag (files));

    // A capture from the toolbar: a drop meanwhile imports nothing.
    e.toolbar.onCaptureMidi();
    ASSERT_TRUE (e.hostCapture.isRunning());
    // While hostCapture runs, the drop opens no overlay.
    e.filesDropped (files, 10, 10);
    EXPECT_TRUE (liveOverlays().isEmpty());
}

//== What the window shows =====================================================

TEST_F (EditorTest, thePluginsEditorPaintsHeadlessInBothThemes)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        // The preference is set before the processor and editor are made, so both start in that
        // theme.
        test::ScopedPreferences prefs ({ { "darkMode", dark } });
        makeProcessor (Product::plugin);
        auto& e = openEditor();
        processor->state.progression = { Chord ("C", qual::maj, {}, {}), Chord ("A", qual::min, {}, {}) };
        deliver();

        const auto image = e.createComponentSnapshot (e.getLocalBounds());
        // The snapshot is taken at the logical 1280 by 860, with no zoom applied.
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
    // The drag is made before the window exists, so the checks can show that fitting into the
    // window keeps these heights.
    e.suggestionsSplitter.onDrag (20);
    const auto heightsBefore = std::make_tuple (e.progressionHeight, e.pickerHeight, e.pickerHeightSaved);

    // As the program's wrapper builds it: a titled window, sized later.
    test::OnDesktop::ignoreXErrors();
    juce::DocumentWindow window ("Sorvane", juce::Colours::black, juce::DocumentWindow::closeButton);
    // The window starts at 128 by 128 with a title bar, far from the editor's size.
    window.setSize (128, 128);
    ASSERT_GT (window.getTitleBarHeight(), 0);
    auto holder = std::make_unique<juce::Component>();
    // The editor sits in a plain holder of its own size, which is what the window takes as
    // content.
    holder->setSize (e.getWidth(), e.getHeight());
    holder->addAndMakeVisible (e);
    // The checks below all follow from this one call, which hands the window the holder and
    // resizes the window to fit it.
    window.setContentNonOwned (holder.get(), true);

    EXPECT_TRUE (e.windowFrameAdjusted);
    EXPECT_EQ (window.getTitleBarHeight(), 0);
    EXPECT_EQ (window.findColour (juce::ResizableWindow::backgroundColourId), Theme::panelBackground.get());
    EXPECT_TRUE (window.isOpaque());
    const auto border = window.getContentComponentBorder();
    // The window is sized around the content, so its size is the editor's plus the content border,
    // while the editor stays 1280 by 860.
    EXPECT_EQ (window.getWidth(), 1280 + border.getLeftAndRight());
    EXPECT_EQ (window.getHeight(), 860 + border.getTopAndBottom());
    EXPECT_EQ (e.getWidth(), 1280);
    EXPECT_EQ (e.getHeight(), 860);
    // The panel heights, including the saved picker height, are the same as before the window took
    // the editor.
    EXPECT_EQ (std::make_tuple (e.progressionHeight, e.pickerHeight, e.pickerHeightSaved), heightsBefore);

    // The window's own frame follows the theme.
    Theme::darkMode = true;
    // Calling the toolbar's theme callback recolours the window's background to the dark panel
    // colour.
    e.toolbar.onThemeChanged (true);
    EXPECT_EQ (window.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (Theme::panelBackground.dark));

    // On screen (with the window's own style), the first paint finds the native window.
    window.addToDesktop();
    // Adding the window to the desktop does not style it yet; windowStyled turns true only at the
    // first paint, here the snapshot.
    EXPECT_FALSE (e.windowStyled);
    const auto image = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_TRUE (e.windowStyled);
    EXPECT_EQ (image.getPixelAt (e.suggestionsSplitter.getX() + 100, e.suggestionsSplitter.getBounds().getCentreY()),
               juce::Colour (Theme::panelBackground.dark));
    window.removeFromDesktop();

    // The window lets go of the holder, and the holder of the editor, before these locals are
    // destroyed.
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

    // For the plug-in product, the window keeps its title bar height and its black background.
    EXPECT_FALSE (e.windowFrameAdjusted);
    EXPECT_EQ (window.getTitleBarHeight(), titleBar);
    EXPECT_EQ (window.findColour (juce::ResizableWindow::backgroundColourId), juce::Colours::black);
    window.clearContentComponent();
}

} // namespace
} // namespace sorvane
