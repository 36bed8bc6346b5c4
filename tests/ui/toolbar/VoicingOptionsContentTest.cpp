/*
 * Tests the voicing options panel, which toggles equal voices and the doubled bass in AppState and
 * picks the doubled bass's octave from a two-entry combo box. Each test builds fresh content
 * through make() on a shared AppState, while ChangeCounter counts the state's change messages
 * since the last check. The tests cover the opening layout and selection, which clicks and cursor
 * positions fall inside a row, storing the octave choice, and the painted fills and fading octave
 * label in both themes. Theme::darkMode is global, so the fixture resets it on both ends.
 */
#include "ui/toolbar/VoicingOptionsContent.h"

#include "ui/look/Theme.h"
#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

/** Counts the document's change messages once they are delivered. */
struct ChangeCounter : juce::ChangeListener
{
    // Registering here and unregistering in the destructor keeps the state from calling a
    // destroyed listener.
    explicit ChangeCounter (AppState& s) : state (s) { state.addChangeListener (this); }
    ~ChangeCounter() override { state.removeChangeListener (this); }

    int delivered()
    {
        // Change broadcasts arrive asynchronously, so pending ones are flushed before reading;
        // exchange then resets the count so each call reports only messages since the previous
        // call.
        state.dispatchPendingMessages();
        return std::exchange (count, 0);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    AppState& state;
    int count = 0;
};

class VoicingOptionsContentTest : public ::testing::Test
{
protected:
    // One test switches to dark mode; resetting in both constructor and destructor keeps that from
    // leaking into other tests.
    VoicingOptionsContentTest() { Theme::darkMode = false; }
    ~VoicingOptionsContentTest() override { Theme::darkMode = false; }

    std::unique_ptr<VoicingOptionsContent> make()
    {
        auto content = std::make_unique<VoicingOptionsContent> (state);
        // Discards any messages from construction or earlier setup so expectations count only the
        // test's own actions.
        changes.delivered(); // only what happens from here on counts
        return content;
    }

    juce::Image render (VoicingOptionsContent& content)
    {
        // A cleared ARGB image leaves unpainted pixels at zero alpha, which the octave-word alpha
        // scan depends on.
        juce::Image image (juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
        juce::Graphics g (image);
        content.paintEntireComponent (g, false);
        return image;
    }

    AppState state;
    // Declared after state, so it is built after the state it listens to and destroyed before it.
    ChangeCounter changes { state };
};

TEST_F (VoicingOptionsContentTest, theBoxOpensOnTheStoredOctaveAndIsEnabledWithTheDoubledBass)
{
    struct Case
    {
        int storedOctaves;
        bool dupBass;
        int selectedId;
    };
    // Stored 1 and 2 select ids 1 and 2; the out-of-range values 0 and 3 open on ids 1 and 2
    // respectively.
    const Case cases[] = { { 1, false, 1 }, { 2, true, 2 }, { 0, true, 1 }, { 3, false, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedOctaves) + (c.dupBass ? ", doubled" : ", not doubled"));
        state.dupBassOct = c.storedOctaves;
        state.dupBass = c.dupBass;
        const auto content = make();

        EXPECT_EQ (content->getWidth(), 412);
        EXPECT_EQ (content->getHeight(), 82);
        EXPECT_EQ (content->bassOctaveBox.getBounds(), juce::Rectangle<int> (128, 40, 64, 24));
        ASSERT_EQ (content->bassOctaveBox.getNumItems(), 2);
        EXPECT_EQ (content->bassOctaveBox.getItemText (0), "-1");
        EXPECT_EQ (content->bassOctaveBox.getItemText (1), "-2");
        EXPECT_EQ (content->bassOctaveBox.getSelectedId(), c.selectedId);
        EXPECT_EQ (content->bassOctaveBox.isEnabled(), c.dupBass);
        // Even the out-of-range values are left in the state when the box opens on a different
        // entry.
        EXPECT_EQ (state.dupBassOct, c.storedOctaves); // opening changes nothing
        EXPECT_EQ (changes.delivered(), 0);
    }
}

TEST_F (VoicingOptionsContentTest, clicksToggleAnOptionOnlyInsideItsRow)
{
    struct Case
    {
        const char* label;
        juce::Point<float> at;
        bool togglesEqualVoices, togglesDoubleBass;
    };
    // The first row spans the full 412 width down to y 27; the second row ends at x 119 and y 65,
    // leaving a gap before the box at x 128.
    const Case cases[] = {
        { "far right on the first row (it spans the width)", { 300.0f, 10.0f }, true, false },
        { "the first row's last pixel row", { 411.0f, 27.0f }, true, false },
        { "the second row", { 100.0f, 50.0f }, false, true },
        { "the second row's last pixel", { 119.0f, 65.0f }, false, true },
        { "between the rows", { 100.0f, 30.0f }, false, false },
        { "between the second row and the box", { 124.0f, 50.0f }, false, false },
        { "the word octave", { 220.0f, 52.0f }, false, false },
        { "below the second row", { 10.0f, 70.0f }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.equalVoices = false;
        state.dupBass = false;
        const auto content = make();

        test::FakeMouse mouse;
        mouse.click (*content, c.at);
        EXPECT_EQ (state.equalVoices, c.togglesEqualVoices);
        EXPECT_EQ (state.dupBass, c.togglesDoubleBass);
        EXPECT_EQ (content->bassOctaveBox.isEnabled(), c.togglesDoubleBass);
        // Each toggle sends exactly one change message; a miss sends none.
        EXPECT_EQ (changes.delivered(), c.togglesEqualVoices || c.togglesDoubleBass ? 1 : 0);

        // A second click takes it back.
        mouse.click (*content, c.at);
        // Both flags start false, so a second click on the same spot restores them whichever row
        // was hit.
        EXPECT_FALSE (state.equalVoices);
        EXPECT_FALSE (state.dupBass);
        EXPECT_FALSE (content->bassOctaveBox.isEnabled());
    }
}

TEST_F (VoicingOptionsContentTest, theCursorIsAHandOverTheRows)
{
    const auto content = make();
    test::FakeMouse mouse;
    struct Case
    {
        juce::Point<float> at;
        bool hand;
    };
    // The same points as the click test: a hand only where a click would toggle, the normal cursor
    // in gaps and over the label.
    for (const auto c : { Case { { 300.0f, 10.0f }, true }, Case { { 100.0f, 50.0f }, true }, Case { { 100.0f, 30.0f }, false },
                          Case { { 124.0f, 50.0f }, false }, Case { { 220.0f, 52.0f }, false } })
    {
        SCOPED_TRACE (c.at.toString());
        mouse.move (*content, c.at);
        EXPECT_EQ (content->getMouseCursor(),
                   juce::MouseCursor (c.hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor));
    }
}

TEST_F (VoicingOptionsContentTest, choosingTheOctaveStoresItAndTheSameChoiceChangesNothing)
{
    state.dupBass = true;
    state.dupBassOct = 1;
    const auto content = make();
    auto& box = content->bassOctaveBox;

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (state.dupBassOct, 2);
    EXPECT_EQ (changes.delivered(), 1);

    // The box reports its entry again (chosen once more): nothing to store.
    box.onChange();
    EXPECT_EQ (state.dupBassOct, 2);
    EXPECT_EQ (changes.delivered(), 0);

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (state.dupBassOct, 1);
    EXPECT_EQ (changes.delivered(), 1);
}

TEST_F (VoicingOptionsContentTest, theBoxesAreFilledWhenTickedAndTheUnitFadesWithTheBox)
{
    // Scans x 200 to 279 and y 38 to 65, right of the box, for the highest alpha of the label.
    const auto octaveWordAlpha = [] (const juce::Image& image)
    {
        // The word sits right of the box; its densest pixel shows its alpha.
        juce::uint8 most = 0;
        for (int y = 38; y < 66; ++y)
            for (int x = 200; x < 280; ++x)
                most = std::max (most, image.getPixelAt (x, y).getAlpha());
        return most;
    };

    for (const bool dark : { false, true })
    {
        Theme::darkMode = dark;
        for (const bool on : { false, true })
        {
            SCOPED_TRACE (juce::String (dark ? "dark, " : "light, ") + (on ? "on" : "off"));
            state.equalVoices = on;
            state.dupBass = on;
            const auto content = make();
            const auto image = render (*content);

            // Inside each 16-pixel box, away from the tick and the outline.
            const auto fill = (on ? Theme::accentGreen : Theme::buttonFill).get();
            // Pixel 8 across and 9 down lies inside each box; the boxes start at y 0 and y 38.
            EXPECT_EQ (image.getPixelAt (8, 0 + 9), fill);
            EXPECT_EQ (image.getPixelAt (8, 38 + 9), fill);
            if (! on)
            {
                // Unticked, the outline's left edge at x 0 shows the secondary text colour.
                EXPECT_EQ (image.getPixelAt (0, 0 + 14), Theme::textSecondary.get()); // the outline's left edge
            }

            const auto alpha = octaveWordAlpha (image);
            if (on)
            {
                EXPECT_GT (alpha, 0xc0);
            }
            else
            {
                EXPECT_LE (alpha, 0x80);
            }
            // When off the label fades to at most 0x80 alpha but is still drawn.
            EXPECT_GT (alpha, 0);
        }
    }
}

} // namespace
} // namespace sorvane
