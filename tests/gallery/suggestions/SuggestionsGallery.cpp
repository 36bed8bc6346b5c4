// The suggestions panel at the size the editor gives it: each view with
// strong, medium and distant cards, the pivot view, replace mode, an open
// variant menu, the chord-tone filter set and its dialog; and single cards.

#include "gallery/Gallery.h"
#include "core/midi/ImportComputations.h"
#include "ui/suggestions/SuggestionsComponent.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/Keys.h"
#include "ui/support/KeepsX11Loaded.h" // the cards' "+" cursor

namespace sorvane::gallery
{
namespace
{

using test::keyOf;

// A chord with empty values for its remaining two constructor arguments.
Chord chordOf (const char* root, const char* quality)
{
    return Chord (root, quality, {}, {});
}

/** A document and the panel over it, owned together. */
class PanelPicture : public juce::Component
{
public:
    static constexpr int kWidth = 1072;
    static constexpr int kHeight = 480;

    /** `setUp` prepares the document before the panel first shows it. */
    explicit PanelPicture (const std::function<void (AppState&)>& setUp)
    {
        // C, Am, F and G7 at indices 0 to 3; setUp may change or clear them.
        state.progression = { chordOf ("C", "maj"), chordOf ("A", "min"), chordOf ("F", "maj"), chordOf ("G", "7") };
        // setUp runs before the panel exists, so the panel's first build already reflects it.
        setUp (state);
        panel = std::make_unique<SuggestionsComponent> (state, nullptr, nullptr);
        addAndMakeVisible (*panel);
        setSize (kWidth, kHeight);
        // Delivers the queued change message now, instead of waiting for a message loop that the
        // gallery may never run.
        state.dispatchPendingMessages(); // a fallback's own message
    }

    ~PanelPicture() override
    {
        // The panel is destroyed first, which also removes it from this component, so
        // deleteAllChildren only deletes what is left over.
        panel.reset();
        deleteAllChildren(); // a dialog shown over the picture
    }

    void resized() override
    {
        // A guard for a resized call before the panel is made.
        if (panel != nullptr)
            panel->setBounds (getLocalBounds());
    }

    SuggestionsComponent::Item* firstCardWithMenu()
    {
        // Returns the first card whose menuRows list is not empty, or nullptr, in which case
        // variantMenu shows the panel with nothing clicked.
        for (auto* item : panel->getList().getItems())
            if (! item->menuRows().empty())
                return item;
        return nullptr;
    }

    AppState state;
    std::unique_ptr<SuggestionsComponent> panel;
};

std::unique_ptr<juce::Component> panelWith (const std::function<void (AppState&)>& setUp)
{
    return std::make_unique<PanelPicture> (setUp);
}

const Registration typeView { "suggestions", "type-diatonic", [] { return panelWith ([] (AppState&) {}); } };

const Registration chromatic { "suggestions", "type-chromatic", []
{
    return panelWith ([] (AppState& s) { s.filter = "chromatic"; });
} };

const Registration polychords { "suggestions", "type-polychords", []
{
    return panelWith ([] (AppState& s) { s.filter = "polychord"; });
} };

const Registration strong { "suggestions", "strength-strong", []
{
    return panelWith ([] (AppState& s) { s.viewMode = "strength"; s.filter = "strong"; });
} };

const Registration medium { "suggestions", "strength-medium", []
{
    return panelWith ([] (AppState& s) { s.viewMode = "strength"; s.filter = "medium"; });
} };

const Registration distant { "suggestions", "strength-distant", []
{
    return panelWith ([] (AppState& s) { s.viewMode = "strength"; s.filter = "distant"; });
} };

const Registration pivot { "suggestions", "pivot", []
{
    return panelWith ([] (AppState& s) {
        // Attaches a change to E-flat major at the last chord (G7) by its id.
        s.keyChanges.push_back ({ s.progression.back().id.toString(), keyOf ("Eb", "major") });
        s.filter = "pivot";
    });
} };

const Registration replace { "suggestions", "replace-mode", []
{
    // Replaces the third chord, F.
    return panelWith ([] (AppState& s) { s.replaceIndex = 2; });
} };

// The last cards are placeholders from Harmonize Melody: the suggestions
// follow the last chord, and the header names it.
void addPlaceholders (AppState& s)
{
    // Appends three placeholder chords after the four defaults, at indices 4 to 6.
    for (int i = 0; i < 3; ++i)
    {
        Chord placeholder;
        placeholder.type = kPlaceholderType;
        s.progression.push_back (placeholder);
    }
}

const Registration afterPlaceholders { "suggestions", "after-placeholders", [] { return panelWith (addPlaceholders); } };

const Registration replacingPlaceholder { "suggestions", "replacing-placeholder", []
{
    return panelWith ([] (AppState& s)
    {
        addPlaceholders (s);
        // Index 5 is the middle of the three placeholders.
        s.replaceIndex = 5;
    });
} };

const Registration empty { "suggestions", "empty", [] { return panelWith ([] (AppState& s) { s.progression.clear(); }); } };

const Registration chordTones { "suggestions", "chord-tones-active", []
{
    // Sets the chord-tone filter to D# together with the modal view.
    return panelWith ([] (AppState& s) { s.chordToneFilter = { "D#" }; s.filter = "modal"; });
} };

const Registration variantMenu { "suggestions", "variant-menu", []
{
    auto picture = std::make_unique<PanelPicture> ([] (AppState& s) { s.filter = "modal"; });
    if (auto* card = picture->firstCardWithMenu())
    {
        test::FakeMouse mouse;
        // Clicks 10 pixels in from the card's right edge at y 17, then moves the pointer to (60,
        // 50).
        mouse.click (*card, { (float) card->getWidth() - 10.0f, 17.0f });
        mouse.enter (*card, { 60.0f, 50.0f });
    }
    return picture;
} };

const Registration filterDialog { "suggestions", "filter-dialog", []
{
    auto picture = std::make_unique<PanelPicture> ([] (AppState& s) { s.chordToneFilter = { "C", "E" }; });
    // The dialog covers the picture, as it covers the editor's window.
    picture->panel->showChordTonesDialog();
    return picture;
} };

//==============================================================================
ChordSuggestion suggestion (const char* root, const char* quality, const char* display, const char* numeral,
                            const char* category, double score)
{
    ChordSuggestion s;
    s.root = root;
    s.quality = quality;
    // Display text and numerals hold multi-byte UTF-8 characters, so they are decoded explicitly
    // rather than read as plain char text.
    s.display = juce::String (juce::CharPointer_UTF8 (display));
    s.numeral = juce::String (juce::CharPointer_UTF8 (numeral));
    s.category = category;
    // The category is also used as the card's type.
    s.type = category;
    s.score = score;
    return s;
}

/** Single cards in every band and outline, one hovered, one with its menu open. */
class CardsPicture : public juce::Component
{
public:
    CardsPicture()
    {
        auto withMenu = suggestion ("F", "min", "Fm", "iv", "aeolian", 0.7);
        withMenu.variants = { { "min6", "Fm6", "iv6" }, { "min7", "Fm7", "iv7" } };
        auto polychord = suggestion ("G", "7", "Abm | G7", "\xe2\x99\xadii|V7", "polychord", 0.85);
        polychord.upperRoot = "Ab";
        polychord.upperQuality = "min";
        auto before = suggestion ("D", "min7", "Dm7", "ii7", "related_ii7", 0.6);
        before.insertBefore = true;
        auto pivotCard = suggestion ("E", "min", "Em", "iii \xe2\x86\x92 vi", "pivot_chord", 0.8);

        const ChordSuggestion row[] = {
            suggestion ("F", "maj", "Fmaj7", "IVmaj7", "subdominant", 0.9),
            suggestion ("G", "7", "G7", "V7", "dominant", 0.7),
            suggestion ("C", "aug", "C+", "I+", "chromatic_mediant", 0.3),
            suggestion ("Db", "7", "Db7", "SubV7", "tritone_sub", 0.85),
            polychord,
            before,
            pivotCard,
        };

        // The cards flow from (12, 12) and wrap onto a new row 42 pixels lower whenever the next
        // card would pass x = 560. For example, cards 100 and 120 wide end up at x = 12 and x =
        // 120.
        int x = 12, y = 12;
        for (const auto& s : row)
        {
            auto* item = add (s);
            const int width = SuggestionsComponent::List::naturalWidthOf (*item);
            if (x + width > 560)
            {
                x = 12;
                y += 42;
            }
            item->setBounds (x, y, width, 34);
            x += width + 8;
        }

        test::FakeMouse mouse;
        // items[1] is the G7 card.
        mouse.enter (*items[1], { 60.0f, 17.0f });

        auto* open = add (withMenu);
        // The menu card goes one row below the last row of cards.
        open->setBounds (12, y + 42, SuggestionsComponent::List::naturalWidthOf (*open), 34);
        mouse.click (*open, { (float) open->getWidth() - 10.0f, 17.0f });
        // After the click opens its menu, the card is made three rows (102 pixels) tall to show
        // it; the pointer then enters at y 80, inside that area.
        open->setSize (open->getWidth(), 34 * 3);
        mouse.enter (*open, { 60.0f, 80.0f });

        // The height is the last row's y, plus the 42-pixel step, the 102-pixel open card and a
        // 12-pixel margin.
        setSize (580, y + 42 + 34 * 3 + 12);
    }

private:
    SuggestionsComponent::Item* add (const ChordSuggestion& s)
    {
        // The OwnedArray owns each card; every card shares this picture's empty state.
        auto* item = items.add (new SuggestionsComponent::Item (state, s, nullptr, nullptr, nullptr));
        addAndMakeVisible (item);
        return item;
    }

    AppState state;
    juce::OwnedArray<SuggestionsComponent::Item> items;
};

const Registration cards { "suggestion-cards", "bands-and-outlines", [] { return std::make_unique<CardsPicture>(); } };

} // namespace
} // namespace sorvane::gallery
