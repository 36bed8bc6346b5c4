/*
 * Checks ChooserFieldFocus against JUCE's file chooser. fileFieldIn finds the file-name field of a
 * FileBrowserComponent in a component tree. closeDialogOnEscape makes Escape in that field cancel
 * the chooser, and chooseTypedPathOnReturn makes Return on a typed path to a file choose it. The
 * dialog tests launch an async chooser, find its window with openFileDialog, install the behaviour
 * on the found field and press keys. They count the callbacks and run the message loop until those
 * arrive.
 */
#include "ui/controls/ChooserFieldFocus.h"

#include "ui/support/FileDialogs.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

TEST (ChooserFieldFocus, findsTheNameFieldOfJucesFileBrowserAndNothingElse)
{
    // As JUCE's own chooser holds it: the browser inside a dialog box.
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        juce::File::getSpecialLocation (juce::File::userHomeDirectory), nullptr, nullptr);
    juce::Component dialog;
    dialog.addAndMakeVisible (browser);

    // The browser also holds a folder box with its own text field; the one returned must be the
    // browser's direct child.
    auto* field = ChooserFieldFocus::fileFieldIn (dialog);
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getParentComponent(), &browser) << "the name field, not the folder box's own field";

    juce::Component elsewhere;
    juce::TextEditor unrelated;
    elsewhere.addAndMakeVisible (unrelated);
    // A text field outside a file browser is not returned.
    EXPECT_EQ (ChooserFieldFocus::fileFieldIn (elsewhere), nullptr);
}

TEST (ChooserFieldFocus, escapeInTheNameFieldClosesTheChooserAsCancelled)
{
    test::OnDesktop::ignoreXErrors();
    juce::FileChooser chooser ("Import MIDI file", juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.mid", false);
    int results = 0;
    // This starts as a made-up path, so the later check proves the callback really set an empty
    // File.
    juce::File chosen ("/not/chosen");
    chooser.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [&] (const juce::FileChooser& c)
                         {
                             ++results;
                             chosen = c.getResult();
                         });
    auto* dialog = test::openFileDialog ("Import MIDI file");
    ASSERT_NE (dialog, nullptr);
    auto* field = ChooserFieldFocus::fileFieldIn (*dialog);
    ASSERT_NE (field, nullptr);

    // Without it the field keeps Escape to itself and the dialog stays.
    field->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Running the loop a while gives any close a chance to arrive; none does.
    test::runMessageLoopFor (30);
    EXPECT_EQ (results, 0);

    ChooserFieldFocus::closeDialogOnEscape (*field);
    // Text typed in the field does not turn Escape into a choice of that name.
    field->setText ("take.mid", false);
    field->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return results == 1; }));
    EXPECT_EQ (chosen, juce::File()) << "nothing chosen";
}

TEST (ChooserFieldFocus, returnOnATypedPathToAFileChoosesIt)
{
    test::OnDesktop::ignoreXErrors();
    // A real folder holding a real file lets both a file path and a folder path be typed.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("typed-path");
    ASSERT_TRUE (folder.createDirectory());
    const auto tune = folder.getChildFile ("tune.mid");
    ASSERT_TRUE (tune.replaceWithText ("MThd"));

    struct Case { const char* label; juce::String typed; bool wrapped; int results; juce::File root; };
    const Case cases[] {
        { "JUCE's own Return stops at the folder", tune.getFullPathName(), false, 0, folder },
        { "a path to a file chooses it", tune.getFullPathName(), true, 1, folder },
        { "a path to a folder goes there", folder.getFullPathName(), true, 0, folder },
        { "a bare name is chosen as ever", "tune.mid", true, 1, folder },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Opened in the folder, so that a bare name means the file there.
        juce::FileChooser chooser ("Import MIDI file", folder, "*.mid", false);
        int results = 0;
        juce::File chosen;
        chooser.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [&] (const juce::FileChooser& done)
                             {
                                 ++results;
                                 chosen = done.getResult();
                             });
        auto* dialog = test::openFileDialog ("Import MIDI file");
        ASSERT_NE (dialog, nullptr);
        auto* field = ChooserFieldFocus::fileFieldIn (*dialog);
        ASSERT_NE (field, nullptr);
        if (c.wrapped)
        {
            ChooserFieldFocus::chooseTypedPathOnReturn (*field);
            ChooserFieldFocus::chooseTypedPathOnReturn (*field); // wrapped once however often asked
        }

        field->setText (c.typed, false);
        // Return is sent straight to the field's key handler.
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        if (c.results > 0)
        {
            EXPECT_TRUE (test::runMessageLoopUntil ([&] { return results == c.results; }));
        }
        // After the expected callbacks, a further wait makes sure no extra ones arrive.
        test::runMessageLoopFor (30);
        EXPECT_EQ (results, c.results);
        if (c.results > 0)
        {
            EXPECT_EQ (chosen, tune);
        }
        else
        {
            // Nothing was chosen, and the browser shows the folder whether the path named the file
            // or the folder itself.
            EXPECT_EQ (test::browserIn (*dialog)->getRoot(), c.root);
            dialog->setVisible (false); // cancelled
            // Hiding the dialog ends the chooser with its one callback, so no chooser stays open
            // into the next case.
            EXPECT_TRUE (test::runMessageLoopUntil ([&] { return results == 1; }));
        }
    }
}

} // namespace
} // namespace sorvane
