#include "ui/progression/ProgressionSaveDialog.h"

#include "core/document/LibraryFile.h"
#include "ui/controls/ScaledPopupWrapper.h"
#include "ui/look/Theme.h"

#include <algorithm>

namespace sorvane
{

namespace
{
constexpr int kLabelHeight = 24;
constexpr int kLabelGap = 6;     // between the label and the folder field
constexpr int kFieldHeight = 30;
constexpr int kFieldGap = 12;    // between the two fields
constexpr int kArrowPadWidth = 26;
constexpr int kArrowPadInset = 2; // from the folder field's top and bottom

constexpr float kLabelFontHeight = 18.0f;
constexpr float kFieldFontHeight = 14.0f;
constexpr float kArrowHalfWidth = 4.0f;
constexpr float kArrowRise = 2.0f; // from the pad's centre up to the arrow's top edge
constexpr float kArrowDrop = 3.0f; // from the centre down to its tip

// Buttons, left to right, after "Cancel" (0).
constexpr int kSaveNewButton = 1;      // "Save" without an active entry
constexpr int kSaveExistingButton = 2; // only with an active entry

void styleField (juce::TextEditor& field, const juce::String& placeholder)
{
    field.setMultiLine (false);
    // A pre-filled name or folder is replaced by what is typed, not added to.
    field.setSelectAllWhenFocused (true);
    field.setJustification (juce::Justification::centredLeft);
    field.setColour (juce::TextEditor::backgroundColourId, Theme::buttonFill);
    field.setColour (juce::TextEditor::outlineColourId, Theme::border);
    field.setColour (juce::TextEditor::focusedOutlineColourId, Theme::accentGreenFill);
    field.setColour (juce::TextEditor::textColourId, Theme::textPrimary);
    field.setFont (Theme::sans (kFieldFontHeight));
    field.applyFontToAllText (Theme::sans (kFieldFontHeight));
    field.setTextToShowWhenEmpty (placeholder, Theme::textMuted);
}

/** Two folder names name one folder when they match trimmed, ignoring case. */
bool sameFolder (const juce::String& a, const juce::String& b)
{
    return a.trim().equalsIgnoreCase (b.trim());
}
} // namespace

//== SaveDialogContent ========================================================

SaveDialogContent::SaveDialogContent (AppState& s) : state (s)
{
    folderLabel.setText ("Save progression in:", juce::dontSendNotification);
    folderLabel.setFont (Theme::sans (kLabelFontHeight));
    folderLabel.setColour (juce::Label::textColourId, Theme::textSecondary);
    folderLabel.setBorderSize ({});
    addAndMakeVisible (folderLabel);

    styleField (folderEditor, juce::String (juce::CharPointer_UTF8 ("Choose or create a folder\xe2\x80\xa6")));
    styleField (nameEditor, juce::String (juce::CharPointer_UTF8 ("Progression name\xe2\x80\xa6")));

    // The callbacks are filled once the dialog exists: look them up when called.
    for (auto* field : { &folderEditor, &nameEditor })
    {
        field->onTextChange = [this] { if (onChanged) onChanged(); };
        field->onReturnKey = [this] { if (onSubmit) onSubmit(); };
        field->onEscapeKey = [this] { if (onCancel) onCancel(); };
        addAndMakeVisible (*field);
    }

    // Over the folder field's right end.
    arrowPad.onClick = [this] { showFolderMenu(); };
    addAndMakeVisible (arrowPad);

    setSize (kWidth, kHeight);
}

SaveDialogContent::~SaveDialogContent() = default;

void SaveDialogContent::setInitialTexts (const juce::String& folder, const juce::String& name)
{
    folderEditor.setText (folder, false);
    folderEditor.setCaretPosition (folder.length());
    nameEditor.setText (name, false);
    nameEditor.setCaretPosition (name.length());
}

juce::StringArray SaveDialogContent::foldersWithProgressions (const AppState& state)
{
    juce::StringArray names;
    for (const auto& folder : state.savedFolders)
    {
        const bool used = std::any_of (state.savedProgressions.begin(), state.savedProgressions.end(),
                                       [&] (const SavedProgression& entry) { return entry.folder == folder.name; });
        if (used)
            names.add (folder.name);
    }
    return names;
}

juce::PopupMenu SaveDialogContent::folderMenu() const
{
    juce::PopupMenu menu;
    const auto names = foldersWithProgressions (state);
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);
    return menu;
}

void SaveDialogContent::showFolderMenu()
{
    auto menu = folderMenu();
    if (menu.getNumItems() == 0)
        return;

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&folderEditor)
                             .withMinimumWidth (folderEditor.getScreenBounds().getWidth())
                             .withParentComponent (&popupHostOf (*this));

    menu.showMenuAsync (options, [self = juce::WeakReference<SaveDialogContent> (this)] (int result)
                        {
                            if (auto* content = self.get())
                                content->chooseFolder (result);
                        });
}

void SaveDialogContent::chooseFolder (int menuResult)
{
    const auto names = foldersWithProgressions (state);
    if (menuResult < 1 || menuResult > names.size())
        return;

    const auto& name = names[menuResult - 1];
    folderEditor.setText (name, true);
    folderEditor.setCaretPosition (name.length());
}

void SaveDialogContent::parentHierarchyChanged()
{
    if (! isShowing())
        return;

    // Later: JUCE refuses focus to a component that is not yet on screen, and
    // the overlay takes the focus itself when it is attached.
    juce::MessageManager::callAsync ([self = juce::WeakReference<SaveDialogContent> (this)]
                                     {
                                         if (auto* content = self.get(); content != nullptr && content->isShowing())
                                             content->nameEditor.grabKeyboardFocus();
                                     });
}

void SaveDialogContent::resized()
{
    auto area = getLocalBounds();
    folderLabel.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), kLabelHeight)));
    area.removeFromTop (juce::jmin (area.getHeight(), kLabelGap));
    folderEditor.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), kFieldHeight)));

    const auto folder = folderEditor.getBounds();
    const int padWidth = juce::jmin (folder.getWidth(), kArrowPadWidth);
    arrowPad.setBounds (folder.getRight() - padWidth, folder.getY() + kArrowPadInset, padWidth,
                        juce::jmax (0, folder.getHeight() - 2 * kArrowPadInset));

    area.removeFromTop (juce::jmin (area.getHeight(), kFieldGap));
    nameEditor.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), kFieldHeight)));
}

//== ArrowPad =================================================================

SaveDialogContent::ArrowPad::ArrowPad()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SaveDialogContent::ArrowPad::~ArrowPad() = default;

void SaveDialogContent::ArrowPad::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SaveDialogContent::ArrowPad::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SaveDialogContent::ArrowPad::mouseUp (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    if (at.x >= 0 && at.x < getWidth() && at.y >= 0 && at.y < getHeight() && onClick)
        onClick();
}

void SaveDialogContent::ArrowPad::paint (juce::Graphics& g)
{
    const float cx = static_cast<float> (getWidth()) / 2.0f;
    const float cy = static_cast<float> (getHeight()) / 2.0f;

    juce::Path arrow;
    arrow.addTriangle (cx - kArrowHalfWidth, cy - kArrowRise, cx + kArrowHalfWidth, cy - kArrowRise, cx, cy + kArrowDrop);
    g.setColour (hovered ? Theme::textPrimary : Theme::textSecondary);
    g.fillPath (arrow);
}

//== The dialog ===============================================================

SorvaneDialogOverlay* openSaveDialog (AppState& state, juce::Component& anyInWindow)
{
    // Whether there is an entry to overwrite, and its folder, are fixed now.
    const auto active = state.activeId.isNotEmpty() ? LibraryFile::findEntry (state.savedProgressions, state.activeId)
                                                    : state.savedProgressions.end();
    const bool hasActive = active != state.savedProgressions.end();
    const auto existingFolder = hasActive ? (*active)->folder : juce::String();
    const auto existingName = hasActive ? (*active)->name : juce::String();

    auto content = std::make_unique<SaveDialogContent> (state);
    auto* body = content.get();
    if (hasActive)
        body->setInitialTexts ((*active)->folder, (*active)->name);

    std::vector<SorvaneDialogOverlay::ButtonDef> buttons { { "Cancel", false, false } };
    if (hasActive)
    {
        buttons.push_back ({ "Save New", false, false });
        buttons.push_back ({ "Save Existing", true, false });
    }
    else
    {
        buttons.push_back ({ "Save", true, false });
    }

    const auto folderMatches = [body, existingFolder] { return sameFolder (body->getFolderText(), existingFolder); };

    // The overlay calls this while the content is still alive.
    auto onResult = [&state, body, hasActive, folderMatches] (int index)
    {
        const auto name = body->getNameText();
        const auto folder = body->getFolderText();
        if (name.isEmpty())
            return;

        if (index == kSaveExistingButton && hasActive)
        {
            if (! folderMatches())
                return;

            // The entry may have been deleted while the dialog was open: then
            // the progression goes into the folder the user typed.
            if (LibraryFile::findEntry (state.savedProgressions, state.activeId) != state.savedProgressions.end())
                state.updateSaved (name);
            else
                state.saveCurrentAs (name, folder);
        }
        else if (index == kSaveNewButton && folder.isNotEmpty())
        {
            state.saveCurrentAs (name, folder);
        }
    };

    auto* overlay = SorvaneDialogOverlay::showWithContent (&anyInWindow, "Save Progression", std::move (content),
                                                           std::move (buttons), std::move (onResult));
    if (overlay == nullptr)
        return nullptr;

    const auto validate = [overlay, body, hasActive, folderMatches]
    {
        const bool named = body->getNameText().isNotEmpty();
        overlay->setButtonEnabled (kSaveNewButton, named && body->getFolderText().isNotEmpty());
        if (hasActive)
            overlay->setButtonEnabled (kSaveExistingButton, named && folderMatches());
    };

    body->onChanged = validate;
    validate();

    body->onSubmit = [overlay, body, hasActive, existingName, folderMatches, validate]
    {
        // The change notification of the last keystroke may not have run yet.
        validate();
        // A name typed anew means a new entry; the loaded entry's own name
        // (and folder) means an update of it.
        const bool sameEntry = hasActive && folderMatches() && body->getNameText() == existingName;
        const int target = sameEntry ? kSaveExistingButton : kSaveNewButton;
        if (auto* button = overlay->getButton (target); button != nullptr && button->isEnabled())
            overlay->dismiss (target);
    };

    body->onCancel = [overlay] { overlay->dismiss (-1); };

    return overlay;
}

} // namespace sorvane
