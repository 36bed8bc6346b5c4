// The toolbar of both products, its main menu, the velocity pop-up and the
// About card, at zoom 1.

#include "gallery/Gallery.h"
#include "gallery/MockWindow.h"
#include "engine/processor/PluginProcessor.h"
#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/look/Theme.h"
#include "ui/toolbar/ToolbarComponent.h"

namespace sorvane::gallery
{
namespace
{

/** A toolbar on a processor of its own, which it outlives by nothing. */
class ToolbarPicture : public juce::Component
{
public:
    explicit ToolbarPicture (Deliverable deliverable, int width = 1280)
        : processor (std::make_unique<SorvaneAudioProcessor> (deliverable)),
          toolbar (std::make_unique<ToolbarComponent> (processor->state, processor->parameters, nullptr, nullptr))
    {
        // Host sync's default is a preference an earlier picture may have changed.
        processor->parameters.getParameter ("hostSync")->setValueNotifyingHost (0.0f);
        toolbar->applyTheme();
        addAndMakeVisible (*toolbar);
        setSize (width, 52);
    }

    ~ToolbarPicture() override { toolbar.reset(); }

    void resized() override { toolbar->setBounds (getLocalBounds()); }

    /** Delivers the document's change message now. */
    void refresh() { processor->state.dispatchPendingMessages(); }

    std::unique_ptr<SorvaneAudioProcessor> processor;
    std::unique_ptr<ToolbarComponent> toolbar;
};

const Registration program { "toolbar", "program", [] { return std::make_unique<ToolbarPicture> (Deliverable::program); } };

// Everything switched on: a key set by the user, a meter, an edit to undo,
// key trigger with a note that names no key, host sync, pattern mode,
// silent velocities, playing.
const Registration pluginBusy { "toolbar", "plugin", []
{
    auto picture = std::make_unique<ToolbarPicture> (Deliverable::plugin);
    auto& state = picture->processor->state;
    auto& bar = *picture->toolbar;
    state.addChord (Chord ("F", "maj", {}, {}));
    KeyInfo key;
    key.root = "Bb";
    key.mode = "minor";
    state.keyOverride = key;
    state.meterNum = 7;
    state.meterDen = 8;
    state.keyboardTriggerEnabled = true;
    state.triggerRootNote = "C9";
    state.chordVelocity = 0;
    state.midiListenEnabled = false;
    state.sendChangeMessage();
    picture->refresh();
    picture->processor->parameters.getParameter ("hostSync")->setValueNotifyingHost (1.0f);
    bar.patternButton.active = true;
    bar.patternButton.setColour (juce::TextButton::buttonColourId, Theme::accentPurple);
    bar.setIsPlaying (true);
    return picture;
} };

// A key detected with a sharp, and the longest note name the trigger field takes.
const Registration pluginDetected { "toolbar", "plugin-detected", []
{
    auto picture = std::make_unique<ToolbarPicture> (Deliverable::plugin);
    picture->processor->state.progression = { Chord ("F#", "min", {}, {}), Chord ("C#", "7", {}, {}) };
    picture->processor->state.triggerRootNote = "C#-1";
    picture->processor->state.sendChangeMessage();
    picture->refresh();
    return picture;
} };

} // namespace

//== Menus, drawn row by row as the look-and-feel draws a shown menu ===========

namespace
{
/** What a shown menu measures a row by: its text and its key three spaces apart. */
juce::String measured (const juce::String& text, const juce::String& key)
{
    return key.isEmpty() ? text : text + "   " + key;
}
} // namespace

std::unique_ptr<juce::Component> menuPicture (const juce::PopupMenu& menu)
{
    struct Row
    {
        juce::String text, key;
        bool separator, active, ticked, subMenu;
    };
    // An item that ends a column starts the next one, as a shown menu lays them out.
    std::vector<std::vector<Row>> columns (1);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        columns.back().push_back ({ item.text, item.shortcutKeyDescription, item.isSeparator, item.isEnabled, item.isTicked, item.subMenu != nullptr });
        if (item.shouldBreakAfter)
            columns.emplace_back();
    }

    SorvaneLookAndFeel lookAndFeel;
    const int border = lookAndFeel.getPopupMenuBorderSize();
    std::vector<int> widths;
    int totalWidth = 0, height = 0;
    for (const auto& column : columns)
    {
        int width = 0, columnHeight = 0;
        for (const auto& r : column)
        {
            int w = 0, h = 0;
            lookAndFeel.getIdealPopupMenuItemSize (measured (r.text, r.key), r.separator, 0, w, h);
            width = juce::jmax (width, w);
            columnHeight += h;
        }
        widths.push_back (width);
        totalWidth += width;
        height = juce::jmax (height, columnHeight);
    }

    return std::make_unique<Painting> (totalWidth + 2 * border, height + 2 * border, [columns, widths, border] (juce::Graphics& g, Painting& self)
    {
        auto& laf = dynamic_cast<SorvaneLookAndFeel&> (self.getLookAndFeel());
        laf.drawPopupMenuBackground (g, self.getWidth(), self.getHeight());
        int x = border;
        for (size_t c = 0; c < columns.size(); ++c)
        {
            int y = border;
            for (const auto& r : columns[c])
            {
                int w = 0, h = 0;
                laf.getIdealPopupMenuItemSize (measured (r.text, r.key), r.separator, 0, w, h);
                laf.drawPopupMenuItem (g, { x, y, widths[c], h }, r.separator, r.active, false, r.ticked, r.subMenu, r.text, r.key, nullptr, nullptr);
                y += h;
            }
            x += widths[c];
        }
    });
}

namespace
{

juce::PopupMenu subMenuOf (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name && it.getItem().subMenu != nullptr)
            return *it.getItem().subMenu;
    return {};
}

const Registration mainMenuProgram { "toolbar", "main-menu-program", []
{
    ToolbarPicture picture (Deliverable::program);
    return menuPicture (picture.toolbar->buildMainMenu());
} };

const Registration mainMenuPlugin { "toolbar", "main-menu-plugin", []
{
    ToolbarPicture picture (Deliverable::plugin);
    picture.toolbar->onCaptureMidi = [] {};
    picture.processor->state.progression.clear(); // "Export MIDI" disabled
    return menuPicture (picture.toolbar->buildMainMenu());
} };

const Registration settingsMenu { "toolbar", "settings-menu", []
{
    ToolbarPicture picture (Deliverable::program);
    return menuPicture (subMenuOf (picture.toolbar->buildMainMenu(), "Settings"));
} };

// 130% asked for on a 1366 x 768 screen, which caps it to 107%.
const Registration scaleMenuCapped { "toolbar", "scale-menu-capped", []
{
    return menuPicture (ToolbarComponent::buildScaleMenu (1.07f, 1.3f));
} };

const Registration meterMenu { "toolbar", "meter-menu", []
{
    ToolbarPicture picture (Deliverable::program);
    picture.processor->state.meterNum = 3;
    picture.processor->state.meterDen = 4;
    return menuPicture (picture.toolbar->buildMeterMenu());
} };

//== Velocity pop-up and About card ===========================================

const Registration velocity { "toolbar", "velocity-popup", []
{
    return std::make_unique<ToolbarComponent::VolumePopup> (100, 100, false, nullptr, nullptr);
} };

const Registration velocityMelody { "toolbar", "velocity-popup-melody", []
{
    return std::make_unique<ToolbarComponent::VolumePopup> (96, 40, true, nullptr, nullptr);
} };

const Registration about { "toolbar", "about", []
{
    auto window = std::make_unique<MockWindow>();
    window->add (std::make_unique<ToolbarPicture> (Deliverable::program), { 0, 0, 1280, 52 });
    window->add (std::make_unique<ToolbarComponent::AboutOverlay>(), window->getLocalBounds());
    return window;
} };

} // namespace
} // namespace sorvane::gallery
