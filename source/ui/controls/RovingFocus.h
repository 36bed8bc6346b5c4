#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{

/** A row or grid of tiles that is a single Tab stop: Tab reaches one tile
    of it (the first, then the one last moved to), and the arrow keys move
    the focus along the tiles, wrapping round at either end. The tiles show
    the focus ring; a click never moves the focus. Message thread only. */
namespace RovingFocus
{
/** Makes `tiles`, in reading order, one Tab stop entered at the first. */
void setUp (const juce::Array<juce::Component*>& tiles);

/** For a tile's keyPressed: Left or Up moves the focus to the tile before
    `from`, Right or Down to the one after. Returns false for any other key. */
bool move (const juce::Array<juce::Component*>& tiles, juce::Component& from, const juce::KeyPress& key);

template <typename Tile>
juce::Array<juce::Component*> tilesOf (const juce::OwnedArray<Tile>& tiles)
{
    juce::Array<juce::Component*> all;
    for (auto* tile : tiles)
        all.add (tile);
    return all;
}
} // namespace RovingFocus

} // namespace sorvane
