// The program's session kept while it runs takes in the window's layout too,
// not only the document.

#include "ui/editor/EditorTestSupport.h"

namespace sorvane
{
namespace
{
using namespace test;

class PluginEditorSessionTest : public EditorTest
{
};

TEST_F (PluginEditorSessionTest, AZoomChangeReachesTheKeptSession)
{
    auto& p = makeProcessor (Product::program);
    std::vector<juce::MemoryBlock> writes;
    p.keepSession ([&] (const juce::MemoryBlock& state) { writes.push_back (state); return true; });
    auto& window = openEditor();
    runMessageLoopFor (20);
    writes.clear();

    window.setZoom (1.2f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! writes.empty(); }, 60000));

    auto restored = makeProcessorFor (Product::program);
    restored->setStateInformation (writes.back().getData(), (int) writes.back().getSize());
    EXPECT_FLOAT_EQ (restored->editorUi.scale, 1.2f);
}

} // namespace
} // namespace sorvane
