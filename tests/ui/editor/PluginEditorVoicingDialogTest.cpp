/*
 * Checks the voicing-options dialog that the progression panel's cog opens. Clicks in its content
 * change the document state, and a delivered change message then carries the new options into the
 * playback engine's atomics. The dialog also opens already showing the stored options in both the
 * program and the plug-in. Each test sets the state before opening the editor and calls deliver()
 * to flush pending messages before it reads engine values.
 */
#include "ui/editor/PluginEditor.h"

#include "ui/editor/EditorTestSupport.h"
#include "ui/toolbar/VoicingOptionsContent.h"
#include "ui/support/FindChild.h"
#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::EditorTest;

class EditorVoicingDialogTest : public EditorTest
{
protected:
    /** The cog of the strip; returns the dialog it opened. */
    SorvaneDialogOverlay* openWithTheCog()
    {
        // Calls the panel's handler directly instead of clicking the cog, then takes the newest
        // live overlay as the dialog it opened, or null if none appeared.
        editor->progressionPanel.onVoicingOptions();
        return liveOverlays().isEmpty() ? nullptr : liveOverlays().getLast();
    }
};

TEST_F (EditorVoicingDialogTest, theCogOpensTheDialogWhoseClicksReachTheDocumentAndThePlayback)
{
    makeProcessor();
    auto& s = processor->state;
    s.progression = { Chord ("C", qual::dom7, { "9", "13" }, {}), Chord ("F", qual::maj, {}, {}) };
    s.equalVoices = false;
    s.dupBass = false;
    s.dupBassOct = 1;
    openEditor();
    deliver();
    // With Equal Voice Mode and bass doubling off, both engine values are zero, so the non-zero
    // values read later can only come from the dialog's changes.
    ASSERT_EQ (processor->engine.equalVoiceTarget.load(), 0);
    ASSERT_EQ (processor->engine.bassDoubleOctaves.load(), 0);

    auto* dialog = openWithTheCog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (liveOverlays().size(), 1);
    EXPECT_NE (dialog->getButton (0), nullptr); // "Done" alone
    EXPECT_EQ (dialog->getButton (1), nullptr);
    auto* content = test::contentOf<VoicingOptionsContent> (dialog);
    ASSERT_NE (content, nullptr);
    // The octave box is tied to the Double bass toggle, so it starts disabled while dupBass is
    // false.
    EXPECT_FALSE (content->bassOctaveBox.isEnabled());

    test::FakeMouse mouse;
    // Coordinates are in the content's own space, so a change to VoicingOptionsContent's layout
    // moves these targets.
    mouse.click (*content, { 300.0f, 10.0f }); // Equal Voice Mode
    mouse.click (*content, { 100.0f, 50.0f }); // Double bass
    EXPECT_TRUE (content->bassOctaveBox.isEnabled());
    // A synchronous notification makes the state update at once, before any message delivery.
    content->bassOctaveBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (s.equalVoices);
    EXPECT_TRUE (s.dupBass);
    EXPECT_EQ (s.dupBassOct, 2);

    // The change message carries the options to the engine.
    deliver();
    // The target must match what PlaybackEngine computes for this two-chord progression, and the
    // dominant seventh with 9 and 13 pushes it above three voices.
    EXPECT_EQ (processor->engine.equalVoiceTarget.load(), PlaybackEngine::equalVoiceTargetFor (s.progression, false));
    EXPECT_GT (processor->engine.equalVoiceTarget.load(), 3);
    EXPECT_EQ (processor->engine.bassDoubleOctaves.load(), 2);

    // "Done" only closes: what was set stays.
    dialog->dismiss (0);
    // dismiss closes asynchronously, so the loop runs until no overlay is live.
    test::runMessageLoopUntil ([] { return liveOverlays().isEmpty(); });
    EXPECT_TRUE (liveOverlays().isEmpty());
    EXPECT_TRUE (s.equalVoices);
    EXPECT_TRUE (s.dupBass);
    EXPECT_EQ (s.dupBassOct, 2);
}

TEST_F (EditorVoicingDialogTest, theDialogOpensOnTheDocumentsOptionsInBothProducts)
{
    for (const auto product : { test::Product::program, test::Product::plugin })
    {
        SCOPED_TRACE (product == test::Product::program ? "program" : "plug-in");
        makeProcessor (product);
        auto& s = processor->state;
        s.equalVoices = true;
        s.dupBass = true;
        s.dupBassOct = 2;
        openEditor();

        auto* dialog = openWithTheCog();
        ASSERT_NE (dialog, nullptr);
        auto* content = test::contentOf<VoicingOptionsContent> (dialog);
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->bassOctaveBox.getSelectedId(), 2);
        EXPECT_TRUE (content->bassOctaveBox.isEnabled());

        // Destroying the editor removes the open dialog without changing the stored options.
        closeEditor(); // the dialog goes with the editor
        EXPECT_TRUE (liveOverlays().isEmpty());
        EXPECT_TRUE (s.equalVoices);
        EXPECT_EQ (s.dupBassOct, 2);
    }
}

} // namespace
} // namespace sorvane
