#include "ui/controls/ChooserFieldFocus.h"

namespace sorvane
{
namespace
{
constexpr int kTryEveryMs = 50;
constexpr int kTries = 100; // five seconds: a chooser window maps well within that
} // namespace

ChooserFieldFocus::~ChooserFieldFocus()
{
    stopTimer();
}

void ChooserFieldFocus::start()
{
    tries = 0;
    startTimer (kTryEveryMs);
    timerCallback();
}

juce::TextEditor* ChooserFieldFocus::fileFieldIn (juce::Component& root)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&root))
    {
        // The name field is the browser's one text field of its own; the
        // folder box's field lies inside a combo box.
        for (auto* child : browser->getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                return field;
        return nullptr;
    }
    for (auto* child : root.getChildren())
        if (auto* field = fileFieldIn (*child))
            return field;
    return nullptr;
}

void ChooserFieldFocus::closeDialogOnEscape (juce::TextEditor& field)
{
    field.onEscapeKey = [safe = juce::Component::SafePointer<juce::TextEditor> (&field)]
    {
        if (safe == nullptr)
            return;
        // Hidden, the dialog leaves its modal state with "cancelled".
        if (auto* dialog = safe->findParentComponentOfClass<juce::FileChooserDialogBox>())
            dialog->setVisible (false);
    };
}

void ChooserFieldFocus::chooseTypedPathOnReturn (juce::TextEditor& field)
{
    static const juce::Identifier wrapped { "sorvaneChoosesTypedPath" };
    if (field.getProperties()[wrapped] || field.onReturnKey == nullptr)
        return;
    field.getProperties().set (wrapped, true);

    field.onReturnKey = [safe = juce::Component::SafePointer<juce::TextEditor> (&field), browse = field.onReturnKey]
    {
        const auto isPath = [] (const juce::String& text) { return text.containsChar (juce::File::getSeparatorChar()); };
        const bool typedPath = safe != nullptr && isPath (safe->getText());
        browse();
        // A path to a file has become its folder and its bare name: choose
        // that name as Return would. A folder leaves the field empty.
        if (typedPath && safe != nullptr && safe->getText().isNotEmpty() && ! isPath (safe->getText()))
            browse();
    };
}

void ChooserFieldFocus::timerCallback()
{
    if (++tries > kTries)
    {
        stopTimer();
        return;
    }

    auto* modal = juce::Component::getCurrentlyModalComponent();
    auto* field = modal != nullptr ? fileFieldIn (*modal) : nullptr;
    if (field == nullptr || ! field->isShowing())
        return;

    // Made the dialog's first control before its window takes the display's
    // focus: JUCE then hands that focus straight to the field, so keys typed
    // as soon as the dialog shows land in the name, not in the window.
    closeDialogOnEscape (*field);
    chooseTypedPathOnReturn (*field);
    field->setExplicitFocusOrder (1);
    if (auto* window = field->getTopLevelComponent(); window != field)
        window->setWantsKeyboardFocus (false);

    auto* peer = field->getPeer();
    if (peer == nullptr || ! peer->isFocused())
        return;
    if (! field->hasKeyboardFocus (false))
        field->grabKeyboardFocus();
    if (field->hasKeyboardFocus (false))
        stopTimer();
}

} // namespace sorvane
