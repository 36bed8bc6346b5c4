/*
 * Covers ConfirmPatternContent, the panel that confirms a captured pattern. warningsFor turns a
 * CapturedPattern and an optional reference chord into at most two warnings: one for excluded
 * notes, one for chord tones never played. The panel's height and its strict-mode row move down by
 * 32 for each non-empty warning. Using a fake mouse, the tests toggle strict mode and the preview
 * button. They check that the button falls back to play when the replay ends on its own, and
 * sample the panel's pixels in both themes.
 */
#include "ui/pattern/ConfirmPatternContent.h"

#include "ui/look/Theme.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

// Each note starts one beat after the one before. The excluded count is set directly because
// warningsFor reads it rather than working it out from the notes.
CapturedPattern playedNotes (std::initializer_list<int> notes, int excluded)
{
    CapturedPattern p;
    p.totalBeats = 4.0;
    double beat = 0.0;
    for (const int n : notes)
        p.notes.push_back ({ beat++, 0.5, n, 100, 0, 0 });
    p.excludedNoteCount = excluded;
    return p;
}

class ConfirmPatternContentTest : public ::testing::Test
{
protected:
    ConfirmPatternContentTest() { Theme::darkMode = false; }
    ~ConfirmPatternContentTest() override { Theme::darkMode = false; }
};

TEST_F (ConfirmPatternContentTest, warnsOfExcludedAndUnplayedNotes)
{
    const std::optional<Chord> c = Chord ("C", "maj", {}, {});
    struct Case
    {
        const char* label;
        CapturedPattern pattern;
        std::optional<Chord> reference;
        const char* exclusion;
        const char* unplayed;
        int height;
    };
    // Heights step by 32: 132 with no warning, 164 with one, 196 with two. The second case plays
    // 72, 52 and 67, the pitch classes C, E and G, so every tone of C major counts as played. The
    // first case plays only C and E.
    const Case cases[] = {
        { "three excluded and the fifth never played", playedNotes ({ 60, 64 }, 3), c,
          "Some notes excluded. Pattern must contain only notes from C.", "Some notes from C were not played.", 196 },
        { "every tone played, in any octave", playedNotes ({ 72, 52, 67 }, 0), c, "", "", 132 },
        { "only excluded notes", playedNotes ({ 60, 64, 67 }, 1), c,
          "Some notes excluded. Pattern must contain only notes from C.", "", 164 },
        { "no chord with a root: an empty name, no second warning", playedNotes ({ 60 }, 2), std::nullopt,
          "Some notes excluded. Pattern must contain only notes from .", "", 164 },
        { "no notes: the second warning is not computed", playedNotes ({}, 0), c, "", "", 132 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.label);
        const auto warnings = ConfirmPatternContent::warningsFor (row.pattern, row.reference, false);
        EXPECT_EQ (warnings.exclusion, row.exclusion);
        EXPECT_EQ (warnings.unplayed, row.unplayed);

        // The panel is built from the computed warnings, so its height follows from how many are
        // non-empty.
        ConfirmPatternContent content (warnings, false);
        EXPECT_EQ (content.getWidth(), 412);
        EXPECT_EQ (content.getHeight(), row.height);
    }
}

TEST_F (ConfirmPatternContentTest, theStrictModeRowSitsBelowTheWarnings)
{
    struct Case
    {
        ConfirmPatternContent::Warnings warnings;
        int rowY;
    };
    // The row starts at 52 and moves down 32 for each warning shown, whichever of the two it is.
    const Case cases[] = { { { "", "" }, 52 }, { { "a", "" }, 84 }, { { "", "b" }, 84 }, { { "a", "b" }, 116 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rowY);
        ConfirmPatternContent content (c.warnings, true);
        EXPECT_EQ (content.strictRowY(), c.rowY);
        EXPECT_TRUE (content.getStrictMode());

        test::FakeMouse mouse;
        // Two pixels above the row lies outside it, so strict mode stays on.
        mouse.click (content, { 200.0f, static_cast<float> (c.rowY - 2) }); // above: nothing
        EXPECT_TRUE (content.getStrictMode());
        mouse.move (content, { 200.0f, static_cast<float> (c.rowY + 14) });
        EXPECT_TRUE (content.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
        // Both rowY + 14 and rowY + 27 fall within the row, so each click flips the setting.
        mouse.click (content, { 200.0f, static_cast<float> (c.rowY + 14) });
        EXPECT_FALSE (content.getStrictMode());
        mouse.click (content, { 200.0f, static_cast<float> (c.rowY + 27) });
        EXPECT_TRUE (content.getStrictMode());
    }
}

TEST_F (ConfirmPatternContentTest, thePreviewButtonReturnsToPlayWhenTheReplayEnds)
{
    // No warnings and strict mode off; the preview button sits in the top-left corner, at (20,
    // 20).
    ConfirmPatternContent content ({}, false);
    std::vector<bool> toggles;
    bool replaying = false;
    content.onPreviewToggled = [&] (bool on)
    {
        toggles.push_back (on);
        replaying = on;
    };
    // The panel polls isPreviewing to notice a replay that stops without a click.
    content.isPreviewing = [&] { return replaying; };

    test::FakeMouse mouse;
    mouse.click (content, { 20.0f, 20.0f });
    EXPECT_EQ (toggles, std::vector<bool> { true });
    EXPECT_TRUE (content.getPreviewing());

    // Pressed again, it stops the replay.
    mouse.click (content, { 20.0f, 20.0f });
    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));
    EXPECT_FALSE (content.getPreviewing());

    // Started again, the replay ends by itself: seen within 50 ms.
    mouse.click (content, { 20.0f, 20.0f });
    // While the replay runs the button stays at pause, however long the loop turns.
    test::runMessageLoopFor (120);
    EXPECT_TRUE (content.getPreviewing());
    replaying = false;
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ! content.getPreviewing(); }));
    // The panel's own return to play does not call onPreviewToggled, so the three toggles are the
    // three clicks.
    EXPECT_EQ (toggles.size(), 3u);
}

TEST_F (ConfirmPatternContentTest, paintsThePreviewButtonInTheAccent)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        ConfirmPatternContent content ({ "Some notes excluded.", "" }, true);
        auto image = content.createComponentSnapshot (content.getLocalBounds(), false, 1.0f);
        // With previewing off, the button shows a triangle on an accent circle.
        EXPECT_EQ (image.getPixelAt (20, 5), Theme::accentGreen.get());   // the circle, above the triangle
        EXPECT_EQ (image.getPixelAt (20, 20), Theme::textOnAccent.get()); // inside the triangle
        EXPECT_EQ (image.getPixelAt (3, content.strictRowY() + 19), Theme::accentGreen.get()); // the ticked box

        // Previewing shows two pause bars: (20, 20) falls in the gap between them, (16, 20) on the
        // left bar.
        content.setPreviewing (true);
        image = content.createComponentSnapshot (content.getLocalBounds(), false, 1.0f);
        EXPECT_EQ (image.getPixelAt (20, 20), Theme::accentGreen.get()); // between the two bars
        EXPECT_EQ (image.getPixelAt (16, 20), Theme::textOnAccent.get());
        content.setPreviewing (false);
    }
}

} // namespace
} // namespace sorvane
