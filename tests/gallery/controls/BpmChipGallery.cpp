// BpmChip, the tempo field, as the toolbar and the dialogs size it.

#include "gallery/Gallery.h"
#include "ui/controls/BpmChip.h"

namespace sorvane::gallery
{
namespace
{

std::unique_ptr<BpmChip> chip (const juce::String& text, int width)
{
    auto c = std::make_unique<BpmChip>();
    c->editor.setText (text);
    c->setSize (width, 36);
    return c;
}

const Registration tempo { "bpmchip", "tempo", []
{
    auto row = std::make_unique<Row> (360, 36);
    row->add (chip ("96", 102), { 0, 0, 102, 36 });
    row->add (chip ("240", 110), { 118, 0, 110, 36 });
    row->add (chip ("", 110), { 244, 0, 110, 36 });
    return row;
} };

} // namespace
} // namespace sorvane::gallery
