// The "Save Progression" dialog over a window at zoom 1: for a new
// progression (empty fields, "Save" disabled) and for one loaded from the
// library (its folder and name, "Save New" and "Save Existing").

#include "gallery/Gallery.h"
#include "ui/ProgressionSaveDialog.h"
#include "ui/Theme.h"

namespace sorvane::gallery
{
namespace
{

class SaveDialogPicture : public Row
{
public:
    explicit SaveDialogPicture (bool loaded) : Row (1280, 860)
    {
        if (loaded && ! state.savedProgressions.empty())
            state.loadSaved (state.savedProgressions.front().id);
        // The window deletes the overlay with its other children.
        openSaveDialog (state, *this);
    }

    // The dialog goes before the document it was opened on.
    ~SaveDialogPicture() override { deleteAllChildren(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Theme::panelBackground);
        g.setColour (Theme::raisedFill);
        for (int i = 0; i < 4; ++i)
            g.fillRoundedRectangle (juce::Rectangle<float> (240.0f + static_cast<float> (i) * 131.0f, 80.0f, 113.0f, 90.0f), 12.0f);
    }

private:
    AppState state;
};

const Registration fresh { "save-dialog", "new", [] { return std::make_unique<SaveDialogPicture> (false); } };

const Registration existing { "save-dialog", "existing", [] { return std::make_unique<SaveDialogPicture> (true); } };

} // namespace
} // namespace sorvane::gallery
