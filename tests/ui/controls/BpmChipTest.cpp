#include "ui/controls/BpmChip.h"
#include "ui/look/Theme.h"

#include "ui/controls/ImportDialogControls.h"
#include "ui/controls/LabeledFieldChip.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

class BpmChipTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override { Theme::darkMode = false; }

    BpmChip chip;
};

TEST_F (BpmChipTest, TheFieldTakesAtMostThreeDigitsAndNothingElse)
{
    struct Case { const char* typed; const char* expected; };
    const Case cases[] = {
        { "120", "120" },
        { "1234", "123" },  // a fourth digit is refused
        { "9a8", "98" },    // so is anything but a digit
        { "-40", "40" },
        { " 7.5", "75" },
        { "", "" },         // an empty field is the owner's to read
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        chip.editor.clear();
        chip.editor.insertTextAtCaret (c.typed);
        EXPECT_EQ (chip.editor.getText(), c.expected);
    }

    chip.editor.setText ("96");
    EXPECT_TRUE (chip.editor.keyPressed (juce::KeyPress ('x', {}, 'x'))); // taken, but refused
    EXPECT_EQ (chip.editor.getText(), "96");
}

TEST_F (BpmChipTest, TheFieldSitsRightOfTheCaptionAndShrinksToNothing)
{
    struct Case { int width; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { 110, { 52, 0, 46, 36 } },
        { 65, { 52, 0, 1, 36 } },
        { 64, { 52, 0, 0, 36 } },
        { 30, { 52, 0, 0, 36 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        chip.setSize (c.width, 36);
        EXPECT_EQ (chip.editor.getBounds(), c.expected);
        chip.createComponentSnapshot (chip.getLocalBounds(), false, 1.0f); // the caption still paints
    }
}

TEST_F (BpmChipTest, TheChipDrawsTheFieldsBackgroundAndTheThemeColoursItsText)
{
    chip.setSize (110, 36);
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        chip.applyTheme();
        EXPECT_EQ (chip.editor.findColour (juce::TextEditor::textColourId), Theme::textPrimary.get());
        EXPECT_EQ (chip.editor.findColour (juce::TextEditor::backgroundColourId).getAlpha(), 0);
        EXPECT_EQ (chip.editor.findColour (juce::TextEditor::focusedOutlineColourId).getAlpha(), 0);

        const auto image = chip.createComponentSnapshot (chip.getLocalBounds(), false, 1.0f);
        EXPECT_EQ (image.getPixelAt (6, 18).getARGB(), Theme::buttonFill.get().getARGB());  // left of the caption
        EXPECT_EQ (image.getPixelAt (104, 18).getARGB(), Theme::buttonFill.get().getARGB()); // right of the field
    }
}

TEST_F (BpmChipTest, APreFilledFieldIsSelectedWholeSoTypingReplacesIt)
{
    // Every shared field that opens with a value in it: the tempo (which
    // would refuse a fourth digit), the offset of the import dialogs and a
    // captioned field such as the trigger note.
    juce::TextEditor offset;
    importDialog::setUpOffsetField (offset, 1.5f, [] {});
    importDialog::setUpBpmField (chip, 96.0f);
    LabeledFieldChip captioned;
    captioned.editor.setText ("C3", false);

    struct Case { const char* label; juce::TextEditor& field; const char* typed; };
    const Case cases[] = {
        { "tempo", chip.editor, "140" },
        { "offset", offset, "2" },
        { "captioned field", captioned.editor, "D2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto before = c.field.getText();
        ASSERT_TRUE (before.isNotEmpty());
        c.field.focusGained (juce::Component::focusChangedByMouseClick);
        EXPECT_EQ (c.field.getHighlightedRegion(), juce::Range<int> (0, before.length()));
        c.field.insertTextAtCaret (c.typed);
        EXPECT_EQ (c.field.getText(), c.typed);
    }
}

} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{

TEST (ChipFieldTest, AFocusedFieldRingsItsChipAndLeavesNoSelectionBehind)
{
    Theme::darkMode = false;
    test::TestWindow window;
    const test::OnDesktop onDesktop (window);
    auto& bpm = window.add (std::make_unique<BpmChip>(), { 20, 20, 110, 34 });
    auto& trigger = window.add (std::make_unique<LabeledFieldChip>(), { 20, 80, 140, 34 });
    // A field whose frame its parent paints (the import dialogs' offset).
    struct FramedField : juce::Component
    {
        FramedField()
        {
            field.setBounds (10, 10, 60, 34);
            addAndMakeVisible (field);
        }
        void paintOverChildren (juce::Graphics& g) override { ChipField::paintRing (g, field.getBounds(), field); }
        ChipField field;
    };
    auto& framed = window.add (std::make_unique<FramedField>(), { 20, 140, 80, 54 });
    auto& elsewhere = window.add (std::make_unique<juce::TextButton> ("Elsewhere"), { 200, 20, 100, 30 });
    const auto focusOn = [] (juce::Component& target)
    {
        return test::runMessageLoopUntil ([&target]
        {
            if (! target.hasKeyboardFocus (false))
                target.grabKeyboardFocus();
            return target.hasKeyboardFocus (false);
        });
    };
    // The ring's top edge, midway along the chip (the framed field's frame).
    const auto ringShown = [&framed] (juce::Component& chip)
    {
        const auto frame = &chip == &framed ? framed.field.getBounds() : chip.getLocalBounds();
        const auto image = chip.createComponentSnapshot (chip.getLocalBounds());
        return image.getPixelAt (frame.getCentreX(), frame.getY() + 1) == Theme::accentBlue.get();
    };

    for (auto* chip : { static_cast<juce::Component*> (&bpm), static_cast<juce::Component*> (&trigger),
                        static_cast<juce::Component*> (&framed) })
    {
        auto& field = chip == &bpm       ? static_cast<juce::TextEditor&> (bpm.editor)
                      : chip == &framed ? static_cast<juce::TextEditor&> (framed.field)
                                        : trigger.editor;
        field.setText ("120", false);
        EXPECT_FALSE (ringShown (*chip));

        ASSERT_TRUE (focusOn (field));
        field.selectAll();
        EXPECT_TRUE (ringShown (*chip));

        ASSERT_TRUE (focusOn (elsewhere));
        EXPECT_TRUE (field.getHighlightedRegion().isEmpty()) << "no stale selection once focus leaves";
        EXPECT_FALSE (ringShown (*chip));
    }
}

// The toolbar's fields are there all the time: they must not keep the
// desktop asking the display for the pointer while nothing happens.

/** The desktop's poll of the pointer, which runs while any global mouse
    listener exists (a private base of juce::Desktop: only this cast reaches it). */
juce::Timer& desktopPointerPoll() { return (juce::Timer&) juce::Desktop::getInstance(); }

TEST (ChipFieldTest, TheChipsFieldsLeaveTheDesktopsPointerPollOff)
{
    {
        const juce::TextEditor plain;
        ASSERT_TRUE (desktopPointerPoll().isTimerRunning()) << "a plain JUCE text field starts it";
    }
    ASSERT_FALSE (desktopPointerPoll().isTimerRunning());

    const BpmChip tempo;
    const LabeledFieldChip trigger;
    EXPECT_FALSE (desktopPointerPoll().isTimerRunning());
}

} // namespace
} // namespace sorvane
