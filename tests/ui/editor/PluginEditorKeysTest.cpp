#include "ui/editor/PluginEditor.h"

#include "ui/controls/CommandKeys.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/controls/KeyChangePopup.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/look/QueuedDisplayEvents.h"
#include "ui/support/FindChild.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <optional>

namespace sorvane
{
namespace
{
using test::focusOn;
using test::EditorTest;
using test::Product;

const auto ctrl = juce::ModifierKeys::commandModifier;
const auto shift = juce::ModifierKeys::shiftModifier;
const auto none = juce::ModifierKeys::noModifiers;

class EditorKeysTest : public EditorTest
{
protected:
    /** An editor over C Am F, added one by one (so there is an edit to undo),
        with `selected` chosen as a click on its card chooses it, and the
        last add undone when `undone` (so there is one to redo). */
    SorvaneAudioProcessorEditor& editorOverThreeChords (Product product, std::optional<int> selected, bool undone)
    {
        makeProcessor (product);
        auto& e = openEditor();
        auto& state = processor->state;
        state.progression.clear(); // a new document starts with chords of its own
        state.undoStack.clear();
        state.redoStack.clear();
        for (const auto& [root, quality] : { std::pair { "C", qual::maj }, { "A", qual::min }, { "F", qual::maj } })
            state.addChord (Chord (root, quality, {}, {}));
        if (undone)
        {
            state.undo();
        }
        deliver();
        if (selected.has_value())
            e.progressionPanel.selectChord (*selected);
        deliver();
        return e;
    }

    juce::String chords() const
    {
        juce::StringArray names;
        for (const auto& c : processor->state.progression)
            names.add (c.display);
        return names.joinIntoString (" ");
    }
};

// Each key's command and what it does to the document, from the keys'
// point of view: the editor holds the focus, nothing in it does.
TEST_F (EditorKeysTest, eachKeyNamesItsCommandAndActsOnTheDocument)
{
    struct Case
    {
        const char* label;
        juce::KeyPress key;
        std::optional<int> selectedBefore;
        bool undoneBefore;
        const char* chordsAfter;
        std::optional<int> selectedAfter;
        bool taken; // false: the key is left to whoever else wants it
    };
    const Case cases[] {
        { "Ctrl+Z undoes the last add", { 'z', ctrl, 0 }, {}, false, "C Am", {}, true },
        { "Ctrl+Y redoes", { 'y', ctrl, 0 }, {}, true, "C Am F", {}, true },
        { "Ctrl+Shift+Z redoes", { 'z', ctrl | shift, 0 }, {}, true, "C Am F", {}, true },
        { "Ctrl+Y with nothing undone", { 'y', ctrl, 0 }, {}, false, "C Am F", {}, false },
        { "Delete removes the selected chord", { juce::KeyPress::deleteKey, none, 0 }, 1, false, "C F", {}, true },
        { "Backspace removes the selected chord", { juce::KeyPress::backspaceKey, none, 0 }, 0, false, "Am F", {}, true },
        { "Delete with none selected", { juce::KeyPress::deleteKey, none, 0 }, {}, false, "C Am F", {}, false },
        { "Right with none selected takes the first", { juce::KeyPress::rightKey, none, 0 }, {}, false, "C Am F", 0, true },
        { "Left with none selected takes the last", { juce::KeyPress::leftKey, none, 0 }, {}, false, "C Am F", 2, true },
        { "Right moves along the strip", { juce::KeyPress::rightKey, none, 0 }, 0, false, "C Am F", 1, true },
        { "Left moves back", { juce::KeyPress::leftKey, none, 0 }, 2, false, "C Am F", 1, true },
        { "Right stays on the last", { juce::KeyPress::rightKey, none, 0 }, 2, false, "C Am F", 2, true },
        { "Left stays on the first", { juce::KeyPress::leftKey, none, 0 }, 0, false, "C Am F", 0, true },
        { "Escape ends the selection", { juce::KeyPress::escapeKey, none, 0 }, 1, false, "C Am F", {}, true },
        { "Escape with nothing to end", { juce::KeyPress::escapeKey, none, 0 }, {}, false, "C Am F", {}, false },
        { "Return adds the picker's chord", { juce::KeyPress::returnKey, none, 0 }, {}, false, "C Am F C", {}, true },
        { "Return saves the selected chord as the picker shows it", { juce::KeyPress::returnKey, none, 0 }, 1, false, "C Am F", {}, true },
        { "a letter", { 'x', none, 'x' }, 1, false, "C Am F", 1, false },
    };

    for (const auto product : { Product::program, Product::plugin })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.label) + (product == Product::program ? " (program)" : " (plug-in)"));
            auto& e = editorOverThreeChords (product, c.selectedBefore, c.undoneBefore);
            ASSERT_EQ (processor->state.replaceIndex, c.selectedBefore);

            EXPECT_EQ (e.keyPressed (c.key), c.taken);
            deliver();
            EXPECT_EQ (chords(), juce::String (c.chordsAfter));
            EXPECT_EQ (processor->state.replaceIndex, c.selectedAfter);
        }
    }
}

TEST_F (EditorKeysTest, spacePlaysAndStopsInTheProgramAndIsLeftToTheHostInThePlugIn)
{
    auto& program = editorOverThreeChords (Product::program, {}, false);
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    EXPECT_TRUE (program.keyPressed (space));
    EXPECT_TRUE (processor->engine.playing.load());
    EXPECT_EQ (program.toolbar.playButton.getButtonText(), "Playing");
    EXPECT_TRUE (program.keyPressed (space));
    EXPECT_FALSE (processor->engine.playing.load());
    EXPECT_EQ (program.toolbar.playButton.getButtonText(), "Play");

    auto& plugin = editorOverThreeChords (Product::plugin, {}, false);
    EXPECT_FALSE (plugin.keyPressed (space));
    EXPECT_FALSE (processor->engine.playing.load());
}

TEST_F (EditorKeysTest, ctrlSOpensTheSaveDialogAsTheSaveButtonDoes)
{
    auto& e = editorOverThreeChords (Product::program, {}, false);
    const auto dialogs = [&e]
    {
        int n = 0;
        for (auto* child : e.getChildren())
            n += dynamic_cast<SorvaneDialogOverlay*> (child) != nullptr ? 1 : 0;
        return n;
    };
    ASSERT_EQ (dialogs(), 0);
    EXPECT_TRUE (e.keyPressed ({ 's', ctrl, 0 }));
    ASSERT_EQ (dialogs(), 1);

    // Escape closes the dialog on top.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    test::runMessageLoopFor (20); // the overlay goes on a later pass
    EXPECT_EQ (dialogs(), 0);
}

TEST_F (EditorKeysTest, noKeyActsBehindADialog)
{
    auto& e = editorOverThreeChords (Product::program, 1, false);
    EXPECT_TRUE (e.keyPressed ({ 's', ctrl, 0 }));
    ASSERT_FALSE (liveOverlays().isEmpty());

    for (const auto& key : { juce::KeyPress ('z', ctrl, 0), juce::KeyPress (juce::KeyPress::deleteKey),
                             juce::KeyPress (juce::KeyPress::leftKey), juce::KeyPress (juce::KeyPress::returnKey),
                             juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('o', ctrl, 0) })
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (e.keyPressed (key));
        deliver();
        EXPECT_EQ (chords(), "C Am F");
        EXPECT_EQ (processor->state.replaceIndex, 1);
        EXPECT_FALSE (processor->engine.playing.load());
    }
    EXPECT_EQ (liveOverlays().size(), 1) << "no second dialog behind the first";

    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return liveOverlays().isEmpty(); }));
}

TEST_F (EditorKeysTest, theMainMenuItemIsTheCommandAndTheTooltipsNameTheKeys)
{
    for (const auto product : { Product::program, Product::plugin })
    {
        SCOPED_TRACE (product == Product::program ? "program" : "plug-in");
        makeProcessor (product);
        auto& e = openEditor();

        bool found = false;
        const auto menu = e.toolbar.buildMainMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.text != "Import MIDI")
                continue;
            found = true;
            EXPECT_EQ (item.itemID, CommandIds::importMidi);
            EXPECT_EQ (item.commandManager, &e.commandManager);
            EXPECT_EQ (item.shortcutKeyDescription, "Ctrl+O");
        }
        EXPECT_TRUE (found);

        EXPECT_EQ (e.toolbar.playButton.getTooltip(), product == Product::program ? "Play (Space)" : "Play");
        EXPECT_EQ (e.toolbar.undoButton.getTooltip(), "Undo (Ctrl+Z)");
        EXPECT_EQ (e.toolbar.redoButton.getTooltip(), "Redo (Ctrl+Shift+Z)");
        EXPECT_EQ (e.progressionPanel.getSaveButton().getTooltip(), "Save Progression (Ctrl+S)");
        EXPECT_EQ (e.chordPicker.addButton.getTooltip(), "Add to progression (Return)");
    }
}

TEST_F (EditorKeysTest, theManualListsEveryKeyTheProgramMaps)
{
    auto& e = openEditor (Product::program);
    const auto manual = juce::String::fromUTF8 (BinaryData::manual_html, BinaryData::manual_htmlSize);
    const auto table = manual.fromFirstOccurrenceOf ("<h2>Keys</h2>", false, false);
    ASSERT_TRUE (table.isNotEmpty());

    juce::Array<juce::CommandID> commands;
    e.getAllCommands (commands);
    for (const auto command : commands)
        for (const auto& key : e.commandManager.getKeyMappings()->getKeyPressesAssignedToCommand (command))
            EXPECT_TRUE (table.contains ("<kbd>" + keyText (key) + "</kbd>")) << keyText (key);
}

TEST (CommandKeyText, readsAsPrintedOnTheKeys)
{
    struct Case { juce::KeyPress key; const char* text; };
    const Case cases[] {
        { juce::KeyPress (juce::KeyPress::spaceKey), "Space" },
        { { 'z', ctrl, 0 }, "Ctrl+Z" },
        { { 'z', ctrl | shift, 0 }, "Ctrl+Shift+Z" },
        { { 'Y', ctrl, 0 }, "Ctrl+Y" },
        { juce::KeyPress (juce::KeyPress::backspaceKey), "Backspace" },
        { juce::KeyPress (juce::KeyPress::leftKey), "Left" },
        { {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (keyText (c.key), c.text);
}

//== With the keyboard focus: a window on the test display =======================

class EditorFocusTest : public EditorKeysTest
{
};

TEST_F (EditorFocusTest, textFieldsKeepTheirKeys)
{
    auto& e = editorOverThreeChords (Product::program, 1, false);
    const test::OnDesktop onDesktop (e);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);

    for (auto* field : { &e.toolbar.bpmChip.editor, &e.toolbar.triggerField.editor })
    {
        ASSERT_TRUE (focusOn (*field));
        for (const auto& key : { juce::KeyPress ('z', ctrl, 0), juce::KeyPress (juce::KeyPress::deleteKey),
                                 juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('s', ctrl, 0),
                                 juce::KeyPress (juce::KeyPress::leftKey), juce::KeyPress (juce::KeyPress::escapeKey) })
        {
            SCOPED_TRACE (key.getTextDescription());
            peer->handleKeyPress (key);
            deliver();
            EXPECT_EQ (chords(), "C Am F");
            EXPECT_EQ (processor->state.replaceIndex, 1);
            EXPECT_FALSE (processor->engine.playing.load());
        }
    }
}

TEST_F (EditorFocusTest, tabMovesTheFocusWithItsRingAndSpacePressesTheFocusedButton)
{
    // An edit undone: both arrows have something to do, so both are Tab stops.
    auto& e = editorOverThreeChords (Product::program, {}, true);
    const test::OnDesktop onDesktop (e);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (focusOn (e));
    EXPECT_FALSE (e.lookAndFeel.focusRingsShown);

    // A key moves the focus only in a window that holds the display's focus;
    // another test's window may take it meanwhile, so ask for it back first.
    const auto pressHoldingTheDisplay = [peer] (const juce::KeyPress& key)
    {
        ASSERT_TRUE (test::runMessageLoopUntil ([peer]
        {
            if (! peer->isFocused())
                peer->grabFocus();
            return peer->isFocused();
        }));
        peer->handleKeyPress (key);
    };

    // From the window itself, Tab takes the first control in reading order:
    // the toolbar's undo arrow; Shift+Tab goes back round to the last.
    pressHoldingTheDisplay (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (e.lookAndFeel.focusRingsShown);
    EXPECT_TRUE (e.toolbar.undoButton.hasKeyboardFocus (false));
    EXPECT_TRUE (e.toolbar.undoButton.hasFocusOutline());
    pressHoldingTheDisplay (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (e.toolbar.redoButton.hasKeyboardFocus (false));
    pressHoldingTheDisplay (juce::KeyPress (juce::KeyPress::tabKey, shift, 0));
    EXPECT_TRUE (e.toolbar.undoButton.hasKeyboardFocus (false));

    // Return on the focused arrow undoes, as a click does.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    deliver();
    EXPECT_EQ (chords(), "C");

    // Space on the focused Play button presses it (the press comes posted).
    ASSERT_TRUE (focusOn (e.toolbar.playButton));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (test::runMessageLoopUntil ([this] { return processor->engine.playing.load(); }));

    // A click hides the ring again.
    e.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                   &e, &e, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE (e.lookAndFeel.focusRingsShown);
}

TEST_F (EditorFocusTest, tabAndShiftTabLeaveTheChordSymbolFieldWhileASymbolIsTyped)
{
    auto& e = editorOverThreeChords (Product::program, {}, false);
    const test::OnDesktop onDesktop (e);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    auto& picker = e.chordPicker;
    auto& field = picker.previewLabel;

    // The editing holds the window's modal state, under which the window
    // takes every key that reaches it: Tab must not end there.
    struct Case { const char* label; bool shift; juce::Component* next; };
    const Case cases[] {
        { "Tab goes on to the spelling button", false, &picker.enharmonicButton },
        { "Shift+Tab leaves it backwards", true, nullptr },
    };
    // JUCE hands the focus back to what last held it when the window
    // regains the display's focus: another test's window must not hold it.
    // Asking the display whether the window has it can leave the news that
    // it does in Xlib's queue: taken in later, the focus gain would hand the
    // keys to the window itself, past where Tab put them.
    const auto holdTheDisplay = [peer]
    {
        return test::runMessageLoopUntil ([peer]
        {
            if (! peer->isFocused())
                peer->grabFocus();
            QueuedDisplayEvents::deliver();
            return peer->isFocused() && ! QueuedDisplayEvents::waiting();
        });
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto text = field.getText();
        ASSERT_TRUE (holdTheDisplay());
        ASSERT_TRUE (focusOn (field));
        peer->handleKeyPress (juce::KeyPress ('x', {}, 'x'));
        ASSERT_TRUE (field.isBeingEdited());

        ASSERT_TRUE (holdTheDisplay());
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, c.shift ? shift : juce::ModifierKeys(), 0));
        EXPECT_FALSE (field.isBeingEdited());
        if (c.next != nullptr)
        {
            EXPECT_TRUE (c.next->hasKeyboardFocus (false));
            test::runMessageLoopFor (20); // the field's look for the keys once its text field has gone
            EXPECT_TRUE (c.next->hasKeyboardFocus (false)) << "the field does not take the keys back";
        }
        else
        {
            EXPECT_FALSE (field.hasKeyboardFocus (true));
        }
        EXPECT_EQ (field.getText(), text) << "what was typed is dropped";
    }
}

TEST_F (EditorFocusTest, theKeyChooserTakesTheKeysAndNothingActsBehindIt)
{
    auto& e = editorOverThreeChords (Product::program, 1, false);
    const test::OnDesktop onDesktop (e);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto press = [&] (const juce::KeyPress& key)
    {
        ASSERT_TRUE (test::runMessageLoopUntil ([peer]
        {
            if (! peer->isFocused())
                peer->grabFocus();
            return peer->isFocused();
        }));
        peer->handleKeyPress (key);
        deliver();
    };
    const auto popupShown = [&e] { return test::callOutContentIn<KeyChangePopup> (e) != nullptr; };

    for (const bool confirm : { false, true })
    {
        SCOPED_TRACE (confirm ? "confirmed" : "closed");
        // Return on the focused KEY chip opens its chooser, which takes the focus.
        ASSERT_TRUE (focusOn (e.toolbar.keyChip));
        press (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (test::runMessageLoopUntil (popupShown));
        const juce::Component::SafePointer<KeyChangePopup> popup (test::callOutContentIn<KeyChangePopup> (e));
        ASSERT_TRUE (test::runMessageLoopUntil ([popup] { return popup == nullptr || popup->hasKeyboardFocus (false); }));
        ASSERT_NE (popup, nullptr) << "the chooser closed";

        // The keys of the window do nothing behind it.
        for (const auto& key : { juce::KeyPress ('z', ctrl, 0), juce::KeyPress ('s', ctrl, 0), juce::KeyPress ('q', none, 'q'),
                                 juce::KeyPress (juce::KeyPress::tabKey) })
        {
            SCOPED_TRACE (key.getTextDescription());
            press (key);
            EXPECT_EQ (chords(), "C Am F");
            EXPECT_EQ (processor->state.replaceIndex, 1);
            EXPECT_TRUE (liveOverlays().isEmpty());
        }

        // Typed: "F", "#", "m"; then the arrows walk the rings.
        for (const auto c : { 'f', '#', 'm' })
            press (juce::KeyPress (c, c == '#' ? shift : none, c));
        EXPECT_EQ (popup->selectedKeyLongName(), "F# minor");
        press (juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_EQ (popup->selectedKeyLongName(), "A major");
        press (juce::KeyPress (juce::KeyPress::rightKey));
        EXPECT_EQ (popup->selectedKeyLongName(), "E major");
        press (juce::KeyPress (juce::KeyPress::leftKey));
        press (juce::KeyPress (juce::KeyPress::leftKey));
        EXPECT_EQ (popup->selectedKeyLongName(), "D major");

        if (! confirm)
        {
            press (juce::KeyPress (juce::KeyPress::escapeKey));
            EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ! popupShown(); }));
            EXPECT_FALSE (processor->state.keyOverride.has_value());
            continue;
        }

        // Return confirms: with chords, the question whether to transpose
        // comes; nothing was added to the strip.
        press (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ! popupShown(); }));
        EXPECT_EQ (chords(), "C Am F");
        ASSERT_EQ (liveOverlays().size(), 1);
        press (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (test::runMessageLoopUntil ([] { return liveOverlays().isEmpty(); }));
    }
}

} // namespace
} // namespace sorvane
