#pragma once

// The "Save Progression" dialog of the progression panel: a library folder and
// a name, saved as a new library entry or over the entry the progression came
// from.

#include "core/document/AppState.h"
#include "ui/controls/SorvaneDialogOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{

/** The dialog's body, 412 x 102 units: the folder field with a menu arrow at
    its right end, and the name field. The dialog (openSaveDialog) fills the
    three callbacks once the overlay exists. Message thread only. */
class SaveDialogContent : public juce::Component
{
public:
    static constexpr int kWidth = 412;
    static constexpr int kHeight = 102;

    /** After every edit of either field and after a folder is chosen from the menu. */
    std::function<void()> onChanged;
    /** Return in either field. */
    std::function<void()> onSubmit;
    /** Escape in either field. */
    std::function<void()> onCancel;

    explicit SaveDialogContent (AppState& state);
    ~SaveDialogContent() override;

    /** The small downward arrow at the folder field's right end. */
    class ArrowPad : public juce::Component
    {
    public:
        ArrowPad();
        ~ArrowPad() override;

        std::function<void()> onClick;

        bool isHovered() const noexcept { return hovered; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool hovered = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowPad)
    };

    /** Fills both fields without a change notification, caret at the end. */
    void setInitialTexts (const juce::String& folder, const juce::String& name);

    juce::String getFolderText() const { return folderEditor.getText().trim(); }
    juce::String getNameText() const { return nameEditor.getText().trim(); }

    /** The folders that hold at least one saved progression, in the library's
        folder order (exact comparison of names). */
    static juce::StringArray foldersWithProgressions (const AppState& state);

    /** The folder menu: one item per folder of foldersWithProgressions, ids
        1, 2, ... in that order; empty when there is none. */
    juce::PopupMenu folderMenu() const;

    /** Shows folderMenu under the folder field; nothing when it is empty. */
    void showFolderMenu();

    /** A result of folderMenu: above 0 puts that folder into the folder field
        (with a change notification), 0 (dismissed) or an unknown id does
        nothing. */
    void chooseFolder (int menuResult);

    juce::Label& getFolderLabel() noexcept { return folderLabel; }
    juce::TextEditor& getFolderEditor() noexcept { return folderEditor; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    ArrowPad& getArrowPad() noexcept { return arrowPad; }

    void parentHierarchyChanged() override;
    void resized() override;

private:
    AppState& state;
    juce::Label folderLabel;
    juce::TextEditor folderEditor;
    juce::TextEditor nameEditor;
    ArrowPad arrowPad;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SaveDialogContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveDialogContent)
};

/** Opens the "Save Progression" dialog over the window that holds
    `anyInWindow`. With an active entry (the AppState's activeId names an entry
    of the library when the dialog opens) the fields start with its folder and
    name and the buttons are "Cancel", "Save New", "Save Existing"; otherwise
    the fields start empty and the buttons are "Cancel", "Save".

    "Save" / "Save New" adds a new entry in the typed folder (created when
    new); "Save Existing" overwrites the active entry in place under the typed
    name, and is offered only while the typed folder is the entry's folder
    (ignoring letter case and surrounding spaces). When the active entry has
    gone from the library by then, it saves a new entry in the typed folder.
    Blank names or folders never save. The AppState writes the library and
    sets the toast ("<name> saved", "<name> updated", or its failure notice).

    Returns the overlay, valid until it is dismissed and deleted; null when
    there is no window. */
SorvaneDialogOverlay* openSaveDialog (AppState& state, juce::Component& anyInWindow);

} // namespace sorvane
