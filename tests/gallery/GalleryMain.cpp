// Renders every gallery entry in both themes into PNG files.
// Usage: SorvaneGallery <output folder> [text the "<component>-<state>" name must contain]
// Exits non-zero when an entry throws, trips a JUCE assertion or cannot be saved.

#include "gallery/Gallery.h"
#include "support/TemporaryHome.h"
#include "ui/look/Theme.h"
#include "ui/support/TestWindow.h"

#include <iostream>

namespace sorvane::gallery
{

// The list is a function-local static so that it exists before the first Registration appends to
// it, even when that constructor runs during static initialisation of another file.
std::vector<Entry>& entries()
{
    static std::vector<Entry> all;
    return all;
}

namespace
{
// Every logged message is echoed to stderr, and JUCE assertion failures are counted, so main can
// compare the count before and after each render.
class CountingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;
        // Assertions reach the logger only as text, so this prefix is what separates them from
        // other log output.
        if (message.startsWith ("JUCE Assertion failure"))
            ++assertions;
    }

    int assertions = 0;
};

// The window's background, as the editor paints it behind its panels.
class Backdrop : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (Theme::panelBackground); }
};

constexpr int kMargin = 16;

// Returns false when the maker gives null or the PNG cannot be opened or written. Exceptions are
// left to the caller.
bool renderEntry (const Entry& entry, bool dark, const juce::File& folder)
{
    // The theme is set before make() because the maker builds the component for the current theme.
    Theme::darkMode = dark;
    auto component = entry.make();
    if (component == nullptr)
        return false;

    // The picture keeps the component's own size, moved to the origin, and the window adds kMargin
    // on each side. For example, a 360 x 36 row becomes a 392 x 68 image.
    const auto size = component->getBounds().withPosition (0, 0);
    test::TestWindow window (size.getWidth() + 2 * kMargin, size.getHeight() + 2 * kMargin);
    window.add (std::make_unique<Backdrop>(), window.getLocalBounds());
    window.add (std::move (component), size.translated (kMargin, kMargin));

    // A scale of 1.0 gives the PNG the window's logical size, whatever the display scale is.
    const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile (entry.component + "-" + entry.state + (dark ? "-dark.png" : "-light.png"));
    // JUCE's FileOutputStream writes at the end of an existing file, so the old picture is removed
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace
} // namespace sorvane::gallery

int main (int argc, char** argv)
{
    using namespace sorvane;
    if (argc < 2)
    {
        std::cerr << "usage: SorvaneGallery <output folder> [name filter]" << std::endl;
        return 2;
    }
    // Relative to where the gallery was started, read before HOME moves.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // An empty filter renders every entry.
    const auto filter = juce::String (argc > 2 ? argv[2] : "");
    test::useTemporaryHome ("sorvane-gallery");

    juce::ScopedJuceInitialiser_GUI juce;
    gallery::CountingLogger logger;
    // The logger is installed only after JUCE is initialised, and it is removed again before it
    // goes out of scope at the end of main.
    juce::Logger::setCurrentLogger (&logger);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    int written = 0, failed = 0;
    for (const auto& entry : gallery::entries())
    {
        const auto name = entry.component + "-" + entry.state;
        if (filter.isNotEmpty() && ! name.contains (filter))
            continue;

        // Each entry renders twice, light and then dark, and each render counts as its own pass or
        // failure.
        for (const bool dark : { false, true })
        {
            // The count is taken before the render so that only assertions raised during this
            // render fail it.
            const auto before = logger.assertions;
            bool ok = false;
            try
            {
                ok = gallery::renderEntry (entry, dark, folder);
            }
            catch (const std::exception& e)
            {
                std::cerr << name << ": threw " << e.what() << std::endl;
            }
            catch (...)
            {
                std::cerr << name << ": threw" << std::endl;
            }
            // A render that wrote its file still fails if it tripped an assertion.
            ok = ok && logger.assertions == before;
            std::cout << (ok ? "wrote " : "FAILED ") << name << (dark ? "-dark" : "-light") << std::endl;
            (ok ? written : failed) += 1;
        }
    }

    // Light mode is restored so the theme is left as it was before the renders.
    Theme::darkMode = false;
    juce::Logger::setCurrentLogger (nullptr);
    std::cout << written << " passed, " << failed << " failed" << std::endl;
    std::cout << "pictures in " << folder.getFullPathName() << std::endl;
    // Success needs no failures and at least one picture, so a filter that matches no entry also
    // exits 1.
    return failed == 0 && written > 0 ? 0 : 1;
}
