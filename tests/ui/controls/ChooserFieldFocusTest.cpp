#include "ui/controls/ChooserFieldFocus.h"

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

    auto* field = ChooserFieldFocus::fileFieldIn (dialog);
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getParentComponent(), &browser) << "the name field, not the folder box's own field";

    juce::Component elsewhere;
    juce::TextEditor unrelated;
    elsewhere.addAndMakeVisible (unrelated);
    EXPECT_EQ (ChooserFieldFocus::fileFieldIn (elsewhere), nullptr);
}

} // namespace
} // namespace sorvane
