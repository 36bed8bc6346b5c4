// SorvaneLookAndFeel: buttons, menu rows, combo boxes, toggles, text fields,
// tooltips and a call-out box, coloured as the panels colour them.

#include "gallery/Gallery.h"
#include "ui/look/SorvaneLookAndFeel.h"
#include "ui/look/Theme.h"

namespace sorvane::gallery
{
namespace
{

// Reads the bytes as UTF-8 through CharPointer_UTF8, so literals holding sharps, flats, naturals,
// arrows, dashes or superscripts become the intended characters instead of going through the plain
// const char* constructor.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// The off and on text colours are both set to `label`, so a button's text keeps one colour
// whichever toggle state it is in.
std::unique_ptr<juce::TextButton> button (const juce::String& text, juce::Colour fill, juce::Colour label)
{
    auto b = std::make_unique<juce::TextButton> (text);
    b->setColour (juce::TextButton::buttonColourId, fill);
    b->setColour (juce::TextButton::textColourOffId, label);
    b->setColour (juce::TextButton::textColourOnId, label);
    return b;
}

// Every non-accent button in these pictures comes from here: the theme's button fill with primary
// text.
std::unique_ptr<juce::TextButton> neutral (const juce::String& text)
{
    return button (text, Theme::buttonFill, Theme::textPrimary);
}

const Registration buttons { "lookandfeel", "buttons", []
{
    auto row = std::make_unique<Row> (760, 150);

    // Three bands, at y = 0, 52 and 100; the top band steps by 110 with 100-wide buttons, so the
    // sixth spans x = 550 to 650.
    row->add (neutral ("Cancel"), { 0, 0, 100, 36 });
    auto& primary = row->add (button ("Save", Theme::accentGreen, Theme::textOnAccent), { 110, 0, 100, 36 });
    primary.getProperties().set ("useMediumFont", true);

    auto& hovered = row->add (neutral ("Hovered"), { 220, 0, 100, 36 });
    hovered.getProperties().set ("hoverHighlight", true);
    // The hovered and pressed looks are forced through setState, since nothing ever moves a mouse
    // over the picture.
    hovered.setState (juce::Button::buttonOver);
    auto& down = row->add (neutral ("Pressed"), { 330, 0, 100, 36 });
    down.setState (juce::Button::buttonDown);
    auto& disabled = row->add (neutral ("Disabled"), { 440, 0, 100, 36 });
    disabled.setEnabled (false);
    auto& thick = row->add (neutral ("Border 2"), { 550, 0, 100, 36 });
    thick.getProperties().set ("borderWidth", 2.0);

    // A connected group, the middle one selected (outlined in its own colour).
    const char* const qualities[] = { "maj", "min", "dim", "aug" };
    // The four buttons are 56 wide at i * 56, so they touch edge to edge across x = 0 to 224.
    for (int i = 0; i < 4; ++i)
    {
        const bool selected = i == 1;
        auto& b = row->add (selected ? button (qualities[i], Theme::accentGreenFill, Theme::accentGreenText) : neutral (qualities[i]),
                            { i * 56, 52, 56, 32 });
        // Only the selected button gets a buttonOnColourId; the neutral ones keep whatever the
        // look-and-feel uses by default.
        if (selected)
            b.setColour (juce::TextButton::buttonOnColourId, Theme::accentGreenText);
        // Inner edges join: i = 0 gets only ConnectedOnRight, i = 3 only ConnectedOnLeft, and i =
        // 1 and 2 get both.
        b.setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i < 3 ? juce::Button::ConnectedOnRight : 0));
    }

    // Symbol labels at a fixed height.
    const char* const symbols[] = { "♯", "♭", "♮", "+", "−" };
    for (int i = 0; i < 5; ++i)
    {
        // Square 32 by 32 buttons stepped by 40 leave 8 px gaps; the fifth ends at 410 + 32 = 442.
        auto& b = row->add (neutral (utf8 (symbols[i])), { 250 + i * 40, 52, 32, 32 });
        b.getProperties().set ("symbolFontSize", 18.0);
    }

    auto& accent = row->add (button ("Harmonize", Theme::accentPurple, juce::Colours::white), { 0, 100, 140, 40 });
    accent.getProperties().set ("useMediumFont", true);
    row->add (neutral (utf8 ("Modulate to B♭ major")), { 150, 100, 230, 40 });
    return row;
} };

// The flags are in the order drawPopupMenuItem takes them; rows with `separator` set have empty
// text.
struct MenuRow
{
    const char* text;
    bool separator, active, highlighted, ticked, subMenu;
};

const Registration menu { "lookandfeel", "menu", []
{
    // Static, so the paint lambda below can read `rows` without capturing it.
    static const MenuRow rows[] = {
        { "Import MIDI", false, true, false, false, false },
        { "Export MIDI", false, false, false, false, false },
        { "", true, true, false, false, false },
        { "Scale UI", false, true, false, false, true },
        { "Light", false, true, false, true, false },
        { "Dark", false, true, true, false, false },
        { "Theme", false, true, true, false, true },
        { "", true, true, false, false, false },
        { "Set key to F♯ minor", false, true, false, true, false },
        { "♭VII → I  It⁺⁶", false, true, false, false, false },
    };

    // A local look-and-feel measures the rows before the Painting exists, because the canvas size
    // is needed up front; the canvas is the widest row by the sum of row heights, plus `border` on
    // each side.
    SorvaneLookAndFeel lookAndFeel;
    const int border = lookAndFeel.getPopupMenuBorderSize();
    int width = 0, height = 0;
    for (const auto& r : rows)
    {
        int w = 0, h = 0;
        lookAndFeel.getIdealPopupMenuItemSize (utf8 (r.text), r.separator, 0, w, h);
        width = juce::jmax (width, w);
        height += h;
    }

    return std::make_unique<Painting> (width + 2 * border, height + 2 * border, [border, width] (juce::Graphics& g, Painting& self)
    {
        // The dynamic_cast on a reference throws std::bad_cast unless the Painting's look-and-feel
        // is a SorvaneLookAndFeel, so that is a precondition of this picture.
        auto& lookAndFeel = dynamic_cast<SorvaneLookAndFeel&> (self.getLookAndFeel());
        lookAndFeel.drawPopupMenuBackground (g, self.getWidth(), self.getHeight());
        int y = border;
        for (const auto& r : rows)
        {
            int w = 0, h = 0;
            // Each row is measured again with the same call as above, so the heights stacked from
            // y = border add up to exactly the height the canvas was given; every row is drawn at
            // the widest width.
            lookAndFeel.getIdealPopupMenuItemSize (utf8 (r.text), r.separator, 0, w, h);
            lookAndFeel.drawPopupMenuItem (g, { border, y, width, h }, r.separator, r.active, r.highlighted, r.ticked,
                                           r.subMenu, utf8 (r.text), {}, nullptr, nullptr);
            y += h;
        }
    });
} };

std::unique_ptr<juce::ComboBox> comboBox (int selected)
{
    auto box = std::make_unique<juce::ComboBox>();
    // Item IDs start at 1, so "Both" is 1, "MIDI only" 2 and "Synth only" 3; comboBox (2)
    // therefore shows "MIDI only".
    box->addItemList ({ "Both", "MIDI only", "Synth only" }, 1);
    box->setSelectedId (selected, juce::dontSendNotification);
    box->setColour (juce::ComboBox::backgroundColourId, Theme::buttonFill);
    box->setColour (juce::ComboBox::outlineColourId, Theme::border);
    box->setColour (juce::ComboBox::textColourId, Theme::textPrimary);
    box->setColour (juce::ComboBox::arrowColourId, Theme::textSecondary);
    return box;
}

const Registration combo { "lookandfeel", "combobox", []
{
    auto row = std::make_unique<Row> (420, 36);
    row->add (comboBox (1), { 0, 0, 200, 32 });
    auto& disabled = row->add (comboBox (2), { 210, 0, 200, 32 });
    disabled.setEnabled (false);
    return row;
} };

std::unique_ptr<juce::ToggleButton> toggle (const juce::String& text, bool on)
{
    auto t = std::make_unique<juce::ToggleButton> (text);
    t->setToggleState (on, juce::dontSendNotification);
    t->setColour (juce::ToggleButton::textColourId, Theme::textPrimary);
    t->setColour (juce::ToggleButton::tickColourId, Theme::accentGreenText);
    // The disabled tick colour is the one the "Disabled" toggle below shows, since it is on while
    // disabled.
    t->setColour (juce::ToggleButton::tickDisabledColourId, Theme::textSecondary);
    return t;
}

const Registration toggles { "lookandfeel", "toggle", []
{
    auto row = std::make_unique<Row> (520, 60);
    row->add (toggle (utf8 ("C♯/D♭"), true), { 0, 0, 120, 24 });
    row->add (toggle ("E", false), { 130, 0, 80, 24 });
    row->add (toggle ("Strict Mode: use only played voices", true), { 220, 0, 300, 24 });
    auto& disabled = row->add (toggle ("Disabled", true), { 0, 32, 120, 24 });
    disabled.setEnabled (false);
    row->add (toggle ("Small", false), { 130, 36, 120, 16 });
    return row;
} };

std::unique_ptr<juce::TextEditor> field (const juce::String& text)
{
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setFont (Theme::mono (14.0f));
    editor->setColour (juce::TextEditor::backgroundColourId, Theme::buttonFill);
    editor->setColour (juce::TextEditor::outlineColourId, Theme::border);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, Theme::accentGreenFill);
    editor->setColour (juce::TextEditor::textColourId, Theme::textPrimary);
    editor->setTextToShowWhenEmpty ("Progression name", Theme::textMuted);
    // Passing false sets the text without a change notification; the empty field shows the muted
    // "Progression name" placeholder instead.
    editor->setText (text, false);
    return editor;
}

const Registration textEditors { "lookandfeel", "texteditor", []
{
    auto row = std::make_unique<Row> (520, 32);
    row->add (field ("120"), { 0, 0, 80, 32 });
    row->add (field (utf8 ("ii–V–I in B♭")), { 90, 0, 200, 32 });
    row->add (field (""), { 300, 0, 200, 32 });
    return row;
} };

const Registration tooltip { "lookandfeel", "tooltip", []
{
    const juce::String single ("Save Progression");
    const auto multiple = utf8 ("Re-analyze MIDI\nwith other settings (♩ = 96)");
    return std::make_unique<Painting> (480, 90, [single, multiple] (juce::Graphics& g, Painting& self)
    {
        auto& lookAndFeel = dynamic_cast<SorvaneLookAndFeel&> (self.getLookAndFeel());
        const auto area = self.getLocalBounds();
        // Each tooltip gets the bounds the look-and-feel would give it at that position within the
        // picture's area; the second line break in `multiple` makes it two lines tall.
        const auto first = lookAndFeel.getTooltipBounds (single, { 0, 0 }, area);
        const auto second = lookAndFeel.getTooltipBounds (multiple, { 200, 0 }, area);
        for (const auto& [text, bounds] : { std::pair { single, first }, std::pair { multiple, second } })
        {
            // drawTooltip paints from (0, 0) at the given size, so the origin moves to each
            // tooltip's corner; the saved state undoes that before the next one, otherwise the
            // second would be offset by the first.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (bounds.getPosition());
            lookAndFeel.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
        }
    });
} };

class CallOutPicture : public Row
{
public:
    CallOutPicture() : Row (360, 200)
    {
        content.setSize (220, 120);
        content.setText ("Call-out content", juce::dontSendNotification);
        content.setJustificationType (juce::Justification::centred);
        content.setColour (juce::Label::textColourId, Theme::textPrimary);
        content.setFont (Theme::sans (14.0f));
        // The box points at the 40 by 10 area at x = 160 and is placed inside this component; it
        // shows the label by reference, so the label has to outlive the box.
        box = std::make_unique<juce::CallOutBox> (content, juce::Rectangle<int> (160, 0, 40, 10), this);
        box->setVisible (true);
    }

    // The box is released in the destructor body, before the label it shows and before the Row
    // base it sits in are destroyed.
    ~CallOutPicture() override { box.reset(); }

private:
    juce::Label content;
    std::unique_ptr<juce::CallOutBox> box;
};

const Registration callOut { "lookandfeel", "callout", [] { return std::make_unique<CallOutPicture>(); } };

} // namespace
} // namespace sorvane::gallery
