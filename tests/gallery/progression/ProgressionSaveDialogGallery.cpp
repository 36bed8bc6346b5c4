// The "Save Progression" dialog over a window at zoom 1: for a new
// progression (empty fields, "Save" disabled) and for one loaded from the
// library (its folder and name, "Save New" and "Save Existing").

#include "gallery/MockWindow.h"
#include "ui/progression/ProgressionSaveDialog.h"
#include "ui/look/Theme.h"

#include "ui/support/FindChild.h"

namespace sorvane::gallery
{
namespace
{

class SaveDialogPicture : public MockWindow
{
public:
    explicit SaveDialogPicture (bool loaded)
    {
        if (loaded && ! state.savedProgressions.empty())
            state.loadSaved (state.savedProgressions.front()->id);
        // The window deletes the overlay with its other children.
        overlay = openSaveDialog (state, *this);
    }

    SorvaneDialogOverlay* overlay = nullptr;

    // The dialog goes before the document it was opened on.
    ~SaveDialogPicture() override { deleteAllChildren(); }

private:
    AppState state;
};

const Registration fresh { "save-dialog", "new", [] { return std::make_unique<SaveDialogPicture> (false); } };

const Registration existing { "save-dialog", "existing", [] { return std::make_unique<SaveDialogPicture> (true); } };

// The pre-filled name as it takes the focus: selected whole, so typing replaces it.
const Registration nameSelected { "save-dialog", "name-selected", []
{
    auto picture = std::make_unique<SaveDialogPicture> (true);
    if (auto* content = test::contentOf<SaveDialogContent> (picture->overlay))
        content->getNameEditor().focusGained (juce::Component::focusChangedByTabKey);
    return picture;
} };

} // namespace
} // namespace sorvane::gallery
