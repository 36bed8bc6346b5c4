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

void ChooserFieldFocus::timerCallback()
{
    if (++tries > kTries)
    {
        stopTimer();
        return;
    }

    auto* modal = juce::Component::getCurrentlyModalComponent();
    auto* field = modal != nullptr ? fileFieldIn (*modal) : nullptr;
    auto* peer = field != nullptr && field->isShowing() ? field->getPeer() : nullptr;
    if (peer == nullptr || ! peer->isFocused())
        return;

    closeDialogOnEscape (*field);
    if (! field->hasKeyboardFocus (false))
        field->grabKeyboardFocus();
    if (field->hasKeyboardFocus (false))
        stopTimer();
}

} // namespace sorvane
