/*
 * Tests CreatePatternContent, the panel where recording a pattern is set up before it starts. It
 * lays out differently for the standalone program and the plug-in, which gains a record-from-host
 * row and a longer hint. chosenSettings gathers the fields into the settings used for recording,
 * clamping the tempo and ignoring host recording in the program. The tests drive the rows, meter
 * chip and help corner with a fake mouse, inspect the length menu and meter table, and sample
 * pixels in both themes. The fixture closes any popup menu left open and resets the theme.
 */
#include "ui/pattern/CreatePatternContent.h"

#include "ui/look/Theme.h"

#include "core/midi/MeterGroupings.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

class CreatePatternContentTest : public ::testing::Test
{
protected:
    CreatePatternContentTest() { Theme::darkMode = false; }
    ~CreatePatternContentTest() override
    {
        // A test that opened the meter menu leaves it open; closing it here keeps it from
        // outliving the test.
        juce::PopupMenu::dismissAllActiveMenus();
        Theme::darkMode = false;
    }

    // Every panel starts at 96 BPM. plugin picks the plug-in layout, and meterFixed locks the
    // meter to the progression's.
    static std::unique_ptr<CreatePatternContent> make (bool plugin, bool meterFixed = false, int num = 4, int den = 4,
                                                       const juce::String& chord = "Cmaj7")
    {
        return std::make_unique<CreatePatternContent> (96.0f, num, den, chord, plugin, meterFixed);
    }

    /** A click in the middle of a toggle row. */
    static void clickRow (CreatePatternContent& c, int rowY)
    {
        test::FakeMouse mouse;
        // x = 60 and rowY + 10 land in the middle of a row's label.
        mouse.click (c, { 60.0f, static_cast<float> (rowY + 10) });
    }
};

TEST_F (CreatePatternContentTest, programAndPluginLayOutTheirRows)
{
    struct Case
    {
        bool plugin;
        int height, softQuantizeY, metronomeY, preCountY, hintY, hintHeight;
    };
    // Rows are 32 apart and the hint begins 40 below the last one. In the plug-in every row is 38
    // lower and the hint 48 taller, so the height grows from 314 to 314 + 38 + 48 = 400.
    const Case cases[] = { { false, 314, 150, 182, 214, 254, 60 }, { true, 400, 188, 220, 252, 292, 108 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plugin ? "plug-in" : "program");
        const auto content = make (c.plugin);
        EXPECT_EQ (content->getWidth(), 412);
        EXPECT_EQ (content->getHeight(), c.height);
        // rowDawY is the same in both layouts; the program lays its soft-quantise row above it.
        EXPECT_EQ (content->rowDawY, 156);
        EXPECT_EQ (content->rowSoftQuantizeY, c.softQuantizeY);
        EXPECT_EQ (content->rowMetronomeY, c.metronomeY);
        EXPECT_EQ (content->rowPreCountY, c.preCountY);
        EXPECT_EQ (content->hintY, c.hintY);
        EXPECT_EQ (content->hintHeight, c.hintHeight);
        EXPECT_EQ (content->bpmChip.getBounds(), juce::Rectangle<int> (88, 0, 110, 36));
        EXPECT_EQ (content->bpmChip.editor.getText(), "96");

        // The defaults: one bar, soft quantise, metronome and count-in on.
        const auto s = content->chosenSettings();
        EXPECT_EQ (s.bars, 1);
        EXPECT_TRUE (s.softQuantize && s.metronome && s.preCount);
        EXPECT_FALSE (s.recordFromDaw);
        EXPECT_FALSE (s.grouping.isSet());
    }
}

TEST_F (CreatePatternContentTest, theTempoFieldIsClampedNeverRejected)
{
    struct Case
    {
        const char* typed;
        float recorded;       // what Record uses
        const char* onLeave;  // the text after the field loses focus
    };
    // Empty text or zero records the default 120; other values are clamped into 20 to 300. On
    // leaving the field, non-empty text is rewritten to its clamped value. So "0" shows as 20
    // though it recorded 120, while empty text stays empty.
    const Case cases[] = {
        { "96", 96.0f, "96" }, { "", 120.0f, "" }, { "0", 120.0f, "20" }, { "10", 20.0f, "20" }, { "500", 300.0f, "300" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto content = make (false);
        auto& field = content->bpmChip.editor;
        field.setText (c.typed, false);
        // chosenSettings reads the text as it stands, before any focus change.
        EXPECT_FLOAT_EQ (content->chosenSettings().bpm, c.recorded);
        // onFocusLost is the editor's callback, called directly as leaving the field would call
        // it.
        field.onFocusLost();
        EXPECT_EQ (field.getText(), c.onLeave);
    }
}

TEST_F (CreatePatternContentTest, rowsToggleTheirSettings)
{
    const auto content = make (false);
    clickRow (*content, content->rowSoftQuantizeY);
    clickRow (*content, content->rowMetronomeY);
    clickRow (*content, content->rowPreCountY);
    clickRow (*content, content->rowPreCountY + 30); // below the last row: nothing
    auto s = content->chosenSettings();
    // The three rows started on, so one click each turned them all off, and the click below the
    // rows changed nothing.
    EXPECT_FALSE (s.softQuantize || s.metronome || s.preCount);

    content->lengthBars = 2;
    content->recordFromDaw = true; // the program has no host to follow
    s = content->chosenSettings();
    EXPECT_EQ (s.bars, 2);
    // The program ignores recordFromDaw even when the field is set.
    EXPECT_FALSE (s.recordFromDaw);
}

TEST_F (CreatePatternContentTest, recordingFromTheHostHidesAndFreezesTheOtherRows)
{
    const auto content = make (true);
    // Only the plug-in has this row; the click turns host recording on.
    clickRow (*content, content->rowDawY);
    ASSERT_TRUE (content->hostSynced());
    EXPECT_TRUE (content->chosenSettings().recordFromDaw);

    clickRow (*content, content->rowSoftQuantizeY);
    clickRow (*content, content->rowMetronomeY);
    clickRow (*content, content->rowPreCountY);
    // While synced to the host, the other rows ignore clicks and keep their values.
    EXPECT_TRUE (content->softQuantize && content->metronome && content->preCount);

    content->lengthBars = 2;
    // The bar count is spelled out, and the chord is named from the text given to the constructor.
    EXPECT_EQ (content->hintText().getText(),
               "Choose Record to arm the plugin, then start the DAW transport. Recording begins at the next bar and captures "
               "exactly two bars of chord tones from Cmaj7.");

    // A second click turns host recording off, and the rows answer clicks again.
    clickRow (*content, content->rowDawY);
    EXPECT_FALSE (content->hostSynced());
    clickRow (*content, content->rowSoftQuantizeY);
    EXPECT_FALSE (content->softQuantize);
}

TEST_F (CreatePatternContentTest, theHintNamesTheChordToPlay)
{
    struct Case
    {
        bool plugin;
        int bars;
        const char* chord;
        const char* expected;
    };
    // An empty chord name is written as "the first chord".
    const Case cases[] = {
        { false, 1, "Cmaj7", "When ready, choose Record and play your pattern using the chord tones from Cmaj7." },
        { false, 2, "", "When ready, choose Record and play your pattern using the chord tones from the first chord." },
        { true, 1, "", "Choose Record to arm the plugin, then start the DAW transport. Recording begins at the next bar and "
                       "captures exactly one bar of chord tones from the first chord." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        const auto content = make (c.plugin, false, 4, 4, c.chord);
        content->lengthBars = c.bars;
        content->recordFromDaw = c.plugin;
        EXPECT_EQ (content->hintText().getText(), c.expected);
    }
}

TEST_F (CreatePatternContentTest, theGroupingChipIsOfferedForMetersWithAChoice)
{
    // Of the time signatures offered, only these get a grouping choice; every other one in
    // kTimeSigChoices must report none.
    const juce::StringArray withChoice { "5/4", "7/4", "5/8", "7/8", "9/8" };
    for (const auto& meter : kTimeSigChoices)
    {
        const auto name = juce::String (meter.numerator) + "/" + juce::String (meter.denominator);
        SCOPED_TRACE (name);
        EXPECT_EQ (CreatePatternContent::meterHasGroupingChoice (meter.numerator, meter.denominator), withChoice.contains (name));
    }
}

TEST_F (CreatePatternContentTest, theLengthMenuTicksTheCurrentLength)
{
    for (const int bars : { 1, 2 })
    {
        SCOPED_TRACE (bars);
        // The item IDs are the bar counts themselves, and exactly one item is ticked.
        const auto menu = CreatePatternContent::lengthMenu (bars);
        juce::PopupMenu::MenuItemIterator it (menu);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().itemID, 1);
        EXPECT_EQ (it.getItem().text, "1 Bar");
        EXPECT_EQ (it.getItem().isTicked, bars == 1);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().itemID, 2);
        EXPECT_EQ (it.getItem().text, "2 Bars");
        EXPECT_EQ (it.getItem().isTicked, bars == 2);
        EXPECT_FALSE (it.next());
    }
}

TEST_F (CreatePatternContentTest, aMeterFromTheProgressionIsFixed)
{
    // The menu opens a window of its own: the content is put on the display.
    test::TestWindow window;
    // OnDesktop keeps the window on the display for this scope, as a popup menu needs.
    test::OnDesktop shown (window);
    for (const bool fixed : { true, false })
    {
        SCOPED_TRACE (fixed ? "the progression's meter" : "free meter");
        auto& content = window.add (make (false, fixed, 6, 8), { 100, 100, 412, 314 });
        test::FakeMouse mouse;
        // (120, 110) is over the meter chip, which answers hover only when the meter is free.
        mouse.move (content, { 120.0f, 110.0f });
        EXPECT_EQ (content.meterHovered, ! fixed);
        EXPECT_EQ (content.getMouseCursor() == juce::MouseCursor::PointingHandCursor, ! fixed);

        mouse.click (content, { 120.0f, 110.0f });
        // dismissAllActiveMenus reports whether a menu was open, so this tells whether the click
        // opened the meter menu.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), ! fixed);
        // The panel leaves the window before it is deleted, so the window keeps no pointer to it.
        window.removeChildComponent (&content);
        delete &content;
    }
}

TEST_F (CreatePatternContentTest, theHelpCornerCallsForTheIntroduction)
{
    const auto content = make (false);
    int calls = 0;
    content->onHelp = [&] { ++calls; };
    test::FakeMouse mouse;
    // (405, 8) is the top-right corner of the 412-wide panel.
    mouse.move (*content, { 405.0f, 8.0f });
    EXPECT_TRUE (content->helpHovered);
    mouse.click (*content, { 405.0f, 8.0f });
    EXPECT_EQ (calls, 1);
    // Leaving the panel clears the hover.
    mouse.exit (*content, { 500.0f, 8.0f });
    EXPECT_FALSE (content->helpHovered);
}

TEST_F (CreatePatternContentTest, checkBoxesAreFilledWhenOn)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        const auto content = make (false);
        // Metronome off, soft quantise still on: one box of each kind.
        content->metronome = false;
        const auto image = content->createComponentSnapshot (content->getLocalBounds(), false, 1.0f);
        // Inside each box, clear of the tick.
        EXPECT_EQ (image.getPixelAt (3, content->rowSoftQuantizeY + 16), Theme::accentGreen.get());
        EXPECT_EQ (image.getPixelAt (3, content->rowMetronomeY + 16), Theme::buttonFill.get());
    }
}

} // namespace
} // namespace sorvane
