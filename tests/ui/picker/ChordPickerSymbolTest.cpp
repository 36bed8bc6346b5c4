/*
 * Tests typing a chord symbol into the picker. applyChordSymbol reads the text into root, quality,
 * tensions and bass, resets the inversion, shows the formatted name and auditions it once. Text it
 * cannot read changes nothing and shows a message until the next change. The field tests put the
 * picker in a window on the display so the preview label can hold the keyboard focus. They check
 * that a typed character starts editing, that Return applies and Escape discards, and that this
 * still holds for keys delivered back to back through the window's peer.
 */
#include "ui/picker/ChordPickerTestSupport.h"

#include "ui/support/OnDesktop.h"
#include "ui/support/TestWindow.h"

namespace sorvane
{
namespace
{

using ChordPickerSymbolTest = test::ChordPickerTest;
// Puts a window on the display: the field takes the keyboard focus.
using ChordSymbolFieldTest = test::ChordPickerTest;

TEST_F (ChordPickerSymbolTest, ATypedSymbolSetsRootQualityTensionsAndBassAndPlays)
{
    struct Case { const char* typed; const char* root; const char* quality; juce::StringArray tensions; const char* bass; const char* shown; };
    // Each case gives the typed text, the expected root, quality, tensions and bass, and the
    // expected label. Escaped UTF-8 spellings must read as the same chord as their plain-letter
    // forms. " g13 " shows that spaces are trimmed, a lower-case root is read, and 13 becomes a 7
    // chord with a 13 tension.
    const Case cases[] = {
        { "Dm7", "D", "min7", {}, "", "Dm7" },
        { "F#m7b5", "F#", "m7b5", {}, "", "F#m7\xe2\x99\xad" "5" },
        { "F\xe2\x99\xaf" "m7\xe2\x99\xad" "5", "F#", "m7b5", {}, "", "F#m7\xe2\x99\xad" "5" },
        { "Bb/D", "Bb", "maj", {}, "D", "Bb/D" },
        { "B\xe2\x99\xad/D", "Bb", "maj", {}, "D", "Bb/D" },
        { "C7(b9)", "C", "7", { "b9" }, "", "C7(\xe2\x99\xad" "9)" },
        { "C7(\xe2\x99\xad" "9)", "C", "7", { "b9" }, "", "C7(\xe2\x99\xad" "9)" },
        { " g13 ", "G", "7", { "13" }, "", "G13" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (juce::CharPointer_UTF8 (c.typed)).toStdString());
        picker.reset();
        // A sus4 quality and inversion 1 are set first, so the checks prove the symbol replaces
        // the quality and sets the inversion back to 0.
        picker.selectQuality ("sus4");
        picker.cycleInversion();
        auditioned.clear();

        EXPECT_TRUE (picker.applyChordSymbol (juce::CharPointer_UTF8 (c.typed)));
        EXPECT_EQ (picker.root, c.root);
        EXPECT_EQ (picker.quality, c.quality);
        EXPECT_EQ (picker.extensions, c.tensions);
        EXPECT_EQ (picker.bass, c.bass);
        EXPECT_EQ (picker.inversion, 0);
        EXPECT_EQ (picker.previewLabel.getText(), juce::String (juce::CharPointer_UTF8 (c.shown)));
        EXPECT_TRUE (picker.symbolMessageText().isEmpty());
        if (juce::String (c.root).endsWithChar ('b'))
        {
            EXPECT_TRUE (picker.preferFlats) << "a flat root turns the black keys to flats";
        }

        const auto chord = picker.currentChord();
        EXPECT_EQ (chord.bass, c.bass);
        EXPECT_EQ (chord.display, juce::String (juce::CharPointer_UTF8 (c.shown)));
        // Applying a symbol plays the new chord exactly once.
        ASSERT_EQ (auditioned.size(), 1u);
        EXPECT_EQ (auditioned.front().display, chord.display);
    }
}

TEST_F (ChordPickerSymbolTest, ASymbolNotReadChangesNothingAndSaysSoUntilTheNextChange)
{
    picker.applyChordSymbol ("Am7");
    auditioned.clear();

    // None of these three is read, and each must leave Am7 in place, unplayed, with the message
    // naming the text as typed.
    for (const auto* typed : { "H7", "C7#5", "Cx" })
    {
        SCOPED_TRACE (typed);
        EXPECT_FALSE (picker.applyChordSymbol (typed));
        EXPECT_EQ (picker.previewLabel.getText(), "Am7");
        EXPECT_EQ (picker.root, "A");
        EXPECT_EQ (picker.quality, "min7");
        EXPECT_EQ (picker.symbolMessageText(), "Can't read \"" + juce::String (typed) + "\"");
        // The title label is hidden while the message shows and comes back once a grid choice
        // clears the message.
        EXPECT_FALSE (picker.titleLabel.isVisible());
        EXPECT_TRUE (auditioned.empty());
    }

    picker.selectRoot ("D");
    EXPECT_TRUE (picker.symbolMessageText().isEmpty());
    EXPECT_TRUE (picker.titleLabel.isVisible());
}

TEST_F (ChordSymbolFieldTest, TheFieldStartsEditingWithATypedCharacterAndReturnAppliesIt)
{
    test::TestWindow window;
    window.addAndMakeVisible (picker);
    picker.setBounds (0, 0, 1280, 300);
    const test::OnDesktop onDesktop (window);
    auto& field = picker.previewLabel;
    EXPECT_TRUE (field.getWantsKeyboardFocus());

    // Space and Return stay the window's while the field is not edited.
    EXPECT_FALSE (field.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_FALSE (field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (field.isBeingEdited());

    // A printable key is taken by the field and opens the editor already holding that character.
    EXPECT_TRUE (field.keyPressed (juce::KeyPress ('e', {}, 'e')));
    ASSERT_TRUE (field.isBeingEdited());
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "e");
    // The editor then reads "ebmaj7/G", and closing it without discarding applies it as Eb maj7
    // over G.
    editor->insertTextAtCaret ("bmaj7/G");
    field.hideEditor (false);
    EXPECT_EQ (picker.root, "Eb");
    EXPECT_EQ (picker.quality, "maj7");
    EXPECT_EQ (picker.bass, "G");
    EXPECT_EQ (picker.previewLabel.getText(), "Ebmaj7/G");

    // Escape (a discarding hide) leaves the chord as it was.
    EXPECT_TRUE (field.keyPressed (juce::KeyPress ('x', {}, 'x')));
    field.hideEditor (true);
    EXPECT_EQ (picker.previewLabel.getText(), "Ebmaj7/G");
    EXPECT_TRUE (picker.symbolMessageText().isEmpty());
    window.removeChildComponent (&picker);
}

TEST_F (ChordSymbolFieldTest, KeysTypedRightAfterReturnStartTheNextSymbol)
{
    test::TestWindow window;
    window.addAndMakeVisible (picker);
    picker.setBounds (0, 0, 1280, 300);
    const test::OnDesktop onDesktop (window);
    auto& field = picker.previewLabel;
    ASSERT_TRUE (test::focusOn (field));

    // Keys the display delivers in one batch, with no pass of the message
    // loop between them: Return applies at once, and "g" starts anew.
    const auto press = [&window] (const juce::KeyPress& key) { window.getPeer()->handleKeyPress (key); };
    press (juce::KeyPress ('d', {}, 'd'));
    ASSERT_TRUE (field.isBeingEdited());
    field.getCurrentTextEditor()->insertTextAtCaret ("m7");
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (picker.previewLabel.getText(), "Dm7");
    // After Return the field must hold the focus at once, or the following "g" would miss it.
    EXPECT_TRUE (field.hasKeyboardFocus (false)) << "the field holds the keys again";
    press (juce::KeyPress ('g', {}, 'g'));
    ASSERT_TRUE (field.isBeingEdited());
    EXPECT_EQ (field.getCurrentTextEditor()->getText(), "g");

    // Escape drops the new symbol as promptly.
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (field.isBeingEdited());
    EXPECT_EQ (picker.previewLabel.getText(), "Dm7");
    // Running the loop for a while checks that no delayed apply changes the label afterwards.
    test::runMessageLoopFor (20);
    EXPECT_EQ (picker.previewLabel.getText(), "Dm7");
    window.removeChildComponent (&picker);
}

} // namespace
} // namespace sorvane
