/*
 * Makes a list of tiles a single Tab stop. setUp lets only the first tile want keyboard focus.
 * move, called from a tile's keyPressed, passes that wish to the neighbouring tile on an arrow
 * key, scrolls that tile into view with reveal and focuses it. Tab therefore returns to the last
 * tile moved to.
 */
#include "ui/controls/RovingFocus.h"

namespace sorvane
{
namespace RovingFocus
{
namespace
{
/** Scrolls the viewport that holds `tile`, if any, the least that shows it. */
void reveal (juce::Component& tile)
{
    auto* viewport = tile.findParentComponentOfClass<juce::Viewport>();
    auto* viewed = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (viewed == nullptr || ! viewed->isParentOf (&tile))
        return;

    const auto area = viewed->getLocalArea (tile.getParentComponent(), tile.getBounds());
    const auto view = viewport->getViewArea();
    const auto shift = [] (int viewStart, int viewSize, int start, int size)
    {
        if (start < viewStart || size > viewSize)
            return start;
        // One axis at a time: align the tile's start if it begins before the view or is larger
        // than it; pull the view forward if the tile overruns the view's end; otherwise keep the
        // view. Example: a view 0..100 and a tile at 90 of size 30 give 120 > 100, so the new
        // start is 120 - 100 = 20.
        return start + size > viewStart + viewSize ? start + size - viewSize : viewStart;
    };
    viewport->setViewPosition (shift (view.getX(), view.getWidth(), area.getX(), area.getWidth()),
                               shift (view.getY(), view.getHeight(), area.getY(), area.getHeight()));
}
} // namespace

void setUp (const juce::Array<juce::Component*>& tiles)
{
    for (auto* tile : tiles)
    {
        // Only one tile at a time wants focus, so Tab visits the row once.
        tile->setWantsKeyboardFocus (tile == tiles.getFirst());
        tile->setMouseClickGrabsKeyboardFocus (false);
        tile->setHasFocusOutline (true);
    }
}

bool move (const juce::Array<juce::Component*>& tiles, juce::Component& from, const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    int step = 0;
    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::upKey))
        step = -1;
    else if (key.isKeyCode (juce::KeyPress::rightKey) || key.isKeyCode (juce::KeyPress::downKey))
        step = 1;
    else
        return false;

    const int count = tiles.size();
    const int at = tiles.indexOf (&from);
    if (at < 0 || count == 0)
        return false;

    // Adding count before the modulo keeps the index non-negative. Example: at 0, step -1, count 5
    // gives (0 - 1 + 5) % 5 = 4, the last tile.
    auto* to = tiles.getUnchecked ((at + step + count) % count);
    // The tile moved to is where Tab comes back to.
    from.setWantsKeyboardFocus (false);
    to->setWantsKeyboardFocus (true);
    reveal (*to);
    // grabKeyboardFocus has no effect on a tile that is not on screen; the Tab stop has still
    // moved.
    if (to->isShowing())
        to->grabKeyboardFocus();
    return true;
}

} // namespace RovingFocus
} // namespace sorvane
