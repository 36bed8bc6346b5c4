// An empty JUCE window and nothing else, built against the program's JUCE
// library: what any JUCE 7 window costs at rest, which scripts/idle-cpu
// measures beside the program.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr int kWidth = 1288;  // the program's window at its default size
constexpr int kHeight = 868;

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bare JUCE window"; }
    const juce::String getApplicationVersion() override { return "1"; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> ("Bare JUCE window", juce::Colours::darkgrey,
                                                         juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setSize (kWidth, kHeight);
        window->setVisible (true);
    }

    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
