/*
 * Tests the chord-tones filter dialog opened from the suggestions panel's header button. The
 * dialog holds twelve pitch-class toggles in two rows. OK stores the ticked notes into
 * state.chordToneFilter as sharps in pitch-class order and sends one change message, while Cancel,
 * Escape and a click outside change nothing. The stored filter narrows the suggestion list and
 * turns the header button purple. The fixture places the panel in a window and counts the state's
 * change messages after setup, so each test sees only the messages its own actions cause.
 */
#include "ui/suggestions/SuggestionsComponent.h"
#include "ui/look/Theme.h"

#include "ui/suggestions/SuggestionsTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

// Counts every change message the state broadcasts.
class MessageCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class ChordTonesFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Theme::darkMode = false;
        // The window owns the panel, and the fixture keeps a plain pointer to reach it.
        panel = &window.add (std::make_unique<SuggestionsComponent> (state, nullptr, nullptr), { 0, 0, 1072, 360 });
        state.addChangeListener (&messages);
        // Messages from setting up are delivered and then the count is zeroed.
        deliver();
        messages.count = 0;
    }

    void TearDown() override
    {
        state.removeChangeListener (&messages);
        test::runMessageLoopFor (10); // the dialogs delete themselves
        // No dialog overlay may outlive a test.
        EXPECT_TRUE (liveOverlays().isEmpty());
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    void deliver()
    {
        // Dispatches three times so that messages queued while earlier ones are handled also
        // arrive before the checks.
        for (int i = 0; i < 3; ++i)
            state.dispatchPendingMessages();
    }

    /** Opens the dialog with the header button; returns its toggles. */
    std::vector<juce::ToggleButton*> open()
    {
        // Clicks the button's centre and takes the newest dialog. With no dialog it returns no
        // toggles, so the callers' size checks fail instead of dereferencing null.
        auto& button = panel->getChordTonesButton();
        mouse.click (button, button.getLocalBounds().getCentre().toFloat());
        dialog = test::newestDialog();
        EXPECT_NE (dialog, nullptr);
        return dialog != nullptr ? test::allOf<juce::ToggleButton> (*dialog) : std::vector<juce::ToggleButton*> {};
    }

    // Gives the captions of the toggles that are on, in the toggles' order.
    static juce::StringArray ticked (const std::vector<juce::ToggleButton*>& toggles)
    {
        juce::StringArray names;
        for (auto* toggle : toggles)
            if (toggle->getToggleState())
                names.add (toggle->getButtonText());
        return names;
    }

    // Sets every toggle on exactly when its caption is listed, so unlisted ones are turned off,
    // and sends no notification, as if ticked by hand before OK.
    static void tick (const std::vector<juce::ToggleButton*>& toggles, const juce::StringArray& captions)
    {
        for (auto* toggle : toggles)
            toggle->setToggleState (captions.contains (toggle->getButtonText()), juce::dontSendNotification);
    }

    AppState state;
    test::TestWindow window;
    SuggestionsComponent* panel = nullptr;
    SorvaneDialogOverlay* dialog = nullptr;
    MessageCounter messages;
    test::FakeMouse mouse;
};

TEST_F (ChordTonesFilterTest, TheDialogOffersTwelvePitchClassesInTwoRows)
{
    const auto toggles = open();
    ASSERT_EQ (toggles.size(), 12u);

    const char* const captions[] { "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" };
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (captions[i]);
        EXPECT_EQ (toggles[(size_t) i]->getButtonText(), captions[i]);
        EXPECT_FALSE (toggles[(size_t) i]->getToggleState());
        // Six 68×32 cells a row: G, index 7, sits at x 68, y 32.
        EXPECT_EQ (toggles[(size_t) i]->getBounds(), juce::Rectangle<int> (i % 6 * 68, i / 6 * 32, 68, 32));
    }
    EXPECT_EQ (toggles[0]->getParentComponent()->getLocalBounds(), juce::Rectangle<int> (0, 0, 412, 64));
    dialog->dismiss (0);
}

TEST_F (ChordTonesFilterTest, OkStoresTheTickedNotesInPitchClassOrderAsSharps)
{
    struct Case { const char* label; juce::StringArray stored; juce::StringArray tickedCaptions; juce::StringArray expected; int messages; };
    // Each case gives the stored filter, the captions to tick, the expected stored filter and how
    // many change messages OK sends. E then C is stored as C, E. A#/Bb is stored as "A#". The same
    // ticks still send one message. With nothing before or after, none is sent. A stored "Db"
    // ticks no toggle, and OK replaces it with an empty filter and one message.
    const Case cases[] = {
        { "E and C", {}, { "E", "C" }, { "C", "E" }, 1 },
        { "a black key is stored as its sharp", {}, { "A#/Bb" }, { "A#" }, 1 },
        { "the same ticks still refresh", { "C", "E" }, { "C", "E" }, { "C", "E" }, 1 },
        { "unticking everything empties the filter", { "C", "E" }, {}, {}, 1 },
        { "nothing ticked and nothing stored", {}, {}, {}, 0 },
        { "a flat name ticks nothing and is dropped", { "Db" }, {}, {}, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.chordToneFilter = c.stored;
        const auto toggles = open();
        ASSERT_EQ (toggles.size(), 12u);
        // The expected ticks leave out the flat name, since no toggle matches it.
        juce::StringArray storedCaptions;
        for (const auto& name : c.stored)
            if (name != "Db")
                storedCaptions.add (name);
        EXPECT_EQ (ticked (toggles), storedCaptions);

        tick (toggles, c.tickedCaptions);
        messages.count = 0;
        dialog->dismiss (1);
        deliver();

        EXPECT_EQ (state.chordToneFilter, c.expected);
        EXPECT_EQ (messages.count, c.messages);
        // The button is active exactly when a filter is stored.
        EXPECT_EQ (panel->getChordTonesButton().isActive(), ! c.expected.isEmpty());
        test::runMessageLoopFor (5);
    }
}

TEST_F (ChordTonesFilterTest, CancelEscapeAndAClickOutsideChangeNothing)
{
    enum class Way { cancel, escape, outside };
    // Each way closes the dialog without OK, after G and B were ticked over a stored D.
    for (const auto way : { Way::cancel, Way::escape, Way::outside })
    {
        SCOPED_TRACE ((int) way);
        state.chordToneFilter = { "D" };
        const auto toggles = open();
        tick (toggles, { "G", "B" });
        messages.count = 0;

        switch (way)
        {
            case Way::cancel: dialog->dismiss (0); break;
            case Way::escape: dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case Way::outside: mouse.press (*dialog, { 2.0f, 2.0f }); break;
        }
        deliver();

        EXPECT_EQ (state.chordToneFilter, juce::StringArray ("D"));
        EXPECT_EQ (messages.count, 0);
        test::runMessageLoopFor (5);
        EXPECT_TRUE (liveOverlays().isEmpty());
    }
}

TEST_F (ChordTonesFilterTest, TheFilterNarrowsTheListToChordsHoldingEveryTone)
{
    const auto toggles = open();
    tick (toggles, { "A" });
    dialog->dismiss (1);
    deliver();

    const auto& items = panel->getList().getItems();
    ASSERT_FALSE (items.isEmpty());
    // The list must show exactly the state's current suggestions, all of them filtered.
    EXPECT_EQ ((size_t) items.size(), state.currentSuggestions().size());
    for (const auto* item : items)
    {
        const auto& s = item->getSuggestion();
        const auto root = MusicTheory::noteIndex (s.root);
        bool holdsA = false;
        // A (pitch class 9) must be a chord tone, taken as (root + interval) mod 12, the bass, or
        // belong to a stacked chord. For D minor, 2 + 7 = 9.
        for (const int interval : MusicTheory::intervalsFor (s.quality, {}))
            holdsA = holdsA || (root + interval) % 12 == 9;
        EXPECT_TRUE (holdsA || MusicTheory::noteIndex (s.bass) == 9 || s.upperRoot.isNotEmpty()) << s.display;
    }
}

TEST_F (ChordTonesFilterTest, AnOkAfterThePanelIsGoneChangesNothing)
{
    const auto toggles = open();
    tick (toggles, { "C" });
    // With the panel deleted first, OK must leave the filter empty.
    window.removeChildComponent (panel);
    delete panel;
    dialog->dismiss (1);
    EXPECT_TRUE (state.chordToneFilter.isEmpty());
}

//== Looks =====================================================================

TEST_F (ChordTonesFilterTest, TheButtonIsPurpleWithWhiteTextWhileAFilterIsSet)
{
    auto& button = panel->getChordTonesButton();
    EXPECT_EQ (button.getTooltip(), "Filter by Chord Tones");
    // Counts pure white pixels; more than 10 counts as white text.
    const auto whitePixels = [] (const juce::Image& image) {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == juce::Colours::white ? 1 : 0;
        return count;
    };

    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;

        struct Case { const char* label; bool active; bool hovered; juce::Colour fill; bool whiteText; };
        const Case cases[] = {
            { "neutral", false, false, Theme::buttonFill, false },
            { "hovered", false, true, Theme::buttonHover, false },
            { "active", true, false, Theme::accentPurple, true },
            { "active and hovered", true, true, Theme::accentPurple, true },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            // The filter is set directly and then broadcast, so the button restyles as it would
            // after OK.
            state.chordToneFilter = c.active ? juce::StringArray ("C") : juce::StringArray();
            state.sendChangeMessage();
            deliver();
            if (c.hovered)
                mouse.enter (button, { 5.0f, 5.0f });
            else
                mouse.exit (button, { -5.0f, -5.0f });

            const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
            // Pixel (6, 11) shows the fill, and (56, 0) on the top edge shows the border, purple
            // only while active.
            EXPECT_EQ (image.getPixelAt (6, 11), c.fill);
            EXPECT_EQ (image.getPixelAt (56, 0), c.active ? Theme::accentPurple.get() : Theme::border.get());
            EXPECT_EQ (whitePixels (image) > 10, c.whiteText);
        }
    }
}

TEST_F (ChordTonesFilterTest, TogglesScaleTheirBoxWithTheCellWidth)
{
    const auto toggles = open();
    auto* toggle = toggles[0];
    toggle->setToggleState (true, juce::dontSendNotification);

    struct Case { int width; juce::Point<int> inBox; juce::Point<int> outsideBox; };
    // 68 wide: 12.9 px text, a 14.2 px box from x 4; 40 wide: 7.6 px text, an 8.4 px box.
    const Case cases[] = { { 68, { 14, 21 }, { 20, 16 } }, { 40, { 10, 18 }, { 14, 16 } }, { 200, { 17, 21 }, { 22, 16 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        toggle->setSize (c.width, 32);
        const auto image = toggle->createComponentSnapshot (toggle->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getPixelAt (c.inBox.x, c.inBox.y), Theme::accentGreen.get());
        EXPECT_NE (image.getPixelAt (c.outsideBox.x, c.outsideBox.y), Theme::accentGreen.get());
    }
    dialog->dismiss (0);
}

} // namespace
} // namespace sorvane
