#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** The chord picker's preview, which is also where a chord symbol is typed:
    it shows the picker's chord and turns into a text field when clicked,
    when Tab reaches it, or when a character is typed while it has the
    focus (the character starts the new symbol). Return hands the typed
    text to `onSymbolTyped`; Escape, Tab, Shift+Tab or a click elsewhere
    drops it (Tab and Shift+Tab move on to the next control or the one
    before). Return on
    the field while it is not being edited is left to the window (which
    adds the chord). The field keeps the keys once the editing ends, so the
    next symbol can be typed at once. Message thread only. */
class ChordSymbolField : public juce::Label
{
public:
    ChordSymbolField();

    /** The text typed, once Return ends the editing with a new text. */
    std::function<void (const juce::String&)> onSymbolTyped;

    bool keyPressed (const juce::KeyPress&) override;

protected:
    void textWasEdited() override;
    void editorAboutToBeHidden (juce::TextEditor*) override;
    juce::TextEditor* createEditorComponent() override;

private:
    /** Return and Escape in the text field, taken before the field posts
        them to itself: keys typed right after them (a quick typist, a busy
        machine) then start the next symbol rather than landing in this one. */
    struct EndKeys : juce::KeyListener
    {
        explicit EndKeys (ChordSymbolField& f) : field (f) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        ChordSymbolField& field;
    };
    EndKeys endKeys { *this };
    bool leaving = false; // the editing ends because Tab moves the focus on

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordSymbolField)
};

} // namespace sorvane
