#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** The chord picker's "Set Lower Structure" pop-up: twelve pitch-class
    toggles for what goes under the picker's chord (one note for a slash
    chord, several for a chord below), with Clear and Done. Shown in a
    call-out box. Done reports the selection and closes the box; closing it
    any other way (a click outside) discards the changes. Message thread
    only. */
class LowerStructurePopup : public juce::Component
{
public:
    class NoteButton;

    static constexpr int kWidth = 340;
    static constexpr int kHeight = 162;

    /** Starts with `initialSelection` (sharp note names) ticked. */
    explicit LowerStructurePopup (const juce::StringArray& initialSelection);
    ~LowerStructurePopup() override;

    /** Receives the selection when the user presses Done; may be empty. */
    std::function<void (const juce::StringArray&)> onApply;

    /** The pop-up's own copy of the selection, as sharp names ("C", "C#" ... "B"). */
    juce::StringArray selected;

    juce::TextButton clearButton { "Clear" };
    juce::TextButton doneButton { "Done" };
    juce::OwnedArray<NoteButton> noteButtons; // by pitch class

    /** A note button's click: ticks or unticks `key`. */
    void toggle (const juce::String& key);
    /** Unticks everything; neither applies nor closes. */
    void clear();
    /** Reports the selection, then closes the enclosing call-out box. */
    void done();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowerStructurePopup)
};

/** One pitch-class toggle: stores the sharp name, shows both names of a
    black key ("C#/Db"). */
class LowerStructurePopup::NoteButton : public juce::Component
{
public:
    NoteButton (LowerStructurePopup& owner, juce::String sharpName, juce::String shownLabel);

    const juce::String key, label;
    bool isSelected() const;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    LowerStructurePopup& popup;
};

} // namespace sorvane
