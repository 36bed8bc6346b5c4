// The suggestion list: sections in their fixed (or modal) order, the flow
// layout of the cards, and the coordination of the cards' variant menus.

#include "ui/suggestions/SuggestionsList.h"

#include "ui/controls/RovingFocus.h"

#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{

namespace
{
constexpr int kSideInset = 12;           // headers and cards start 12 px in; rows end 12 px before the edge
constexpr int kHeaderHeight = 28;
constexpr int kHeaderAdvance = 32;       // from a header's top to its first row
constexpr int kRowPitch = 42;            // from one row of cards to the next
constexpr int kSectionAdvance = 48;      // from a section's last row to the next header
constexpr int kCardGap = 8;
constexpr int kMinCardWidth = 64;
constexpr int kBottomMargin = 8;
constexpr int kSeparatorAboveHeader = 7;
constexpr float kSeparatorThickness = 0.5f;
constexpr float kHeaderFontHeight = 16.0f;

const juce::String* titleOf (const juce::String& key)
{
    for (const auto& row : SuggestionsList::sectionTable())
        if (row.key == key)
            return &row.title;
    return nullptr;
}

bool isModeId (const juce::String& category)
{
    for (const auto& mode : MusicTheory::modes())
        if (mode.id == category)
            return true;
    return false;
}
} // namespace

//==============================================================================
const std::vector<SuggestionsList::GroupMeta>& SuggestionsList::sectionTable()
{
    // Section keys as the suggestion engine writes them in `category`. Two of
    // them are written with a blank, unlike the others.
    static const std::vector<GroupMeta> table {
        { "tonic", "Tonic" },
        { "subdominant", "Subdominant" },
        { "modal subdominant", "Modal Subdominant" },
        { "dominant", "Dominant" },
        { "modal dominant", "Modal Dominant" },
        { "secondary", "Secondary Dominants" },
        { "related_ii7", "Related ii7" },
        { "tritone_sub", "Tritone Substitution" },
        { "sub_related_ii7", "Substitute Related ii7" },
        { "deceptive_resolution", "Deceptive Resolution" },
        { "polychord", "Polychords" },
        { "neapolitan", "Neapolitan" },
        { "augmented_sixth", "Augmented 6th" },
        { "chromatic_mediant", "Chromatic Mediants" },
        { "chromatic_neighbor", "Chromatic Neighbors" },
        { "diminished_ascending", "Ascending Diminished" },
        { "diminished_descending", "Descending Diminished" },
        { "diminished_embellishing", "Embellishing Diminished" },
        { "planing", "Planing" },
        { "hybrid_v7", "Hybrid V7 Chords" },
        { "hybrid_iv", "Hybrid IV Chords" },
        { "ionian", "Ionian" },
        { "dorian", "Dorian" },
        { "phrygian", "Phrygian" },
        { "lydian", "Lydian" },
        { "mixolydian", "Mixolydian" },
        { "aeolian", "Aeolian" },
        { "locrian", "Locrian" },
    };
    return table;
}

SuggestionsList::SuggestionsList() = default;

SuggestionsList::~SuggestionsList()
{
    unregisterWatcher();
}

//==============================================================================
void SuggestionsList::clear()
{
    unregisterWatcher();
    items.clear(); // last first
    headers.clear();
    sectionCounts.clear();
}

void SuggestionsList::addSection (AppState& state, const juce::String& title,
                                  const std::vector<ChordSuggestion>& suggestions,
                                  const std::function<void (const Chord&)>& onPreview,
                                  const std::function<void (const ChordSuggestion&)>& onEdit,
                                  const std::function<void (const Chord&)>& onCommitOverride)
{
    if (suggestions.empty())
        return; // every shown section has a card

    auto* header = headers.add (new juce::Label());
    header->setText (title, juce::dontSendNotification);
    header->setFont (Theme::serif (kHeaderFontHeight));
    header->setColour (juce::Label::textColourId, Theme::textPrimary);
    addAndMakeVisible (header);

    for (const auto& suggestion : suggestions)
    {
        auto* item = items.add (new Item (state, suggestion, onPreview, onEdit, onCommitOverride));
        wireItem (item);
        addAndMakeVisible (item);
    }
    sectionCounts.push_back ((int) suggestions.size());
    // All the cards are one Tab stop, walked with the arrows.
    RovingFocus::setUp (RovingFocus::tilesOf (items));
}

void SuggestionsList::rebuild (AppState& state, std::function<void (const Chord&)> onPreview,
                               std::function<void (const ChordSuggestion&)> onEdit)
{
    fill (state, state.currentSuggestions(), onPreview, onEdit);
}

void SuggestionsList::fill (AppState& state, const std::vector<ChordSuggestion>& suggestions,
                            const std::function<void (const Chord&)>& onPreview,
                            const std::function<void (const ChordSuggestion&)>& onEdit)
{
    clear();

    if (suggestions.empty())
    {
        resized();
        return;
    }

    // One group per category, in order of first appearance; each keeps the
    // score order of its suggestions.
    juce::StringArray categories;
    std::vector<std::vector<ChordSuggestion>> groups;
    for (const auto& s : suggestions)
    {
        int index = categories.indexOf (s.category);
        if (index < 0)
        {
            index = categories.size();
            categories.add (s.category);
            groups.emplace_back();
        }
        groups[(size_t) index].push_back (s);
    }

    const bool onlyModes = std::all_of (categories.begin(), categories.end(), isModeId);
    std::vector<GroupMeta> sections;
    if (onlyModes)
    {
        // The key the whole progression is in, not the key after the last
        // chord: the modes are borrowed from the piece's key.
        const auto key = state.effectiveKeyAfterIndex (-1);
        for (const auto& category : MusicTheory::orderModalSections (suggestions, key))
            if (const auto* title = titleOf (category))
                sections.push_back ({ category, *title });
    }
    else
    {
        // A category outside the table has no section and is not shown.
        for (const auto& row : sectionTable())
            if (categories.contains (row.key))
                sections.push_back (row);
    }

    const std::function<void (const Chord&)> noOverride;
    for (const auto& section : sections)
        addSection (state, section.title, groups[(size_t) categories.indexOf (section.key)], onPreview, onEdit, noOverride);

    resized();
}

//==============================================================================
int SuggestionsList::naturalWidthOf (const Item& item)
{
    const auto& s = item.getSuggestion();
    const auto name = Item::nameFont();

    int width = roundedUpWidth (name, s.display) + roundedUpWidth (Item::numeralFontFor (s), s.numeral) + Item::kTextlessWidth;
    if (! item.menuRows().empty())
        width += Item::kChevronWidth;

    // Every variant is measured, even those with the card's own quality.
    const auto variantNumeral = Item::variantNumeralFont();
    for (const auto& variant : s.variants)
        width = juce::jmax (width, roundedUpWidth (name, variant.display) + roundedUpWidth (variantNumeral, variant.numeral)
                                       + Item::kTextlessWidth);
    return width;
}

void SuggestionsList::resized()
{
    const int width = getWidth();
    const int rowLimit = juce::jmax (width, 25) - 2 * kSideInset;

    headerTops.clear();
    int y = 0, maxBottom = 0, cursor = 0;
    for (size_t section = 0; section < sectionCounts.size(); ++section)
    {
        headerTops.push_back (y);
        headers[(int) section]->setBounds (kSideInset, y, width - 2 * kSideInset, kHeaderHeight);
        y += kHeaderAdvance;

        int x = 0;
        for (int c = 0; c < sectionCounts[section]; ++c)
        {
            auto* item = items[cursor++];
            if (item->naturalWidth < 0)
                item->naturalWidth = naturalWidthOf (*item);
            const int cardWidth = juce::jmax (item->naturalWidth, kMinCardWidth);

            // A card wider than the row keeps its width on a row of its own.
            if (x > 0 && x + cardWidth > rowLimit)
            {
                y += kRowPitch;
                x = 0;
            }

            const int height = item->menuOpen ? Item::kRowHeight * (1 + (int) item->menuRows().size()) : Item::kRowHeight;
            item->setBounds (x + kSideInset, y, cardWidth, height);
            maxBottom = juce::jmax (maxBottom, y + height);
            x += cardWidth + kCardGap;
        }
        y += kSectionAdvance;
    }

    // Setting the height calls this again, which then changes nothing.
    setBounds (getX(), getY(), width, juce::jmax (y, maxBottom) + kBottomMargin);
}

void SuggestionsList::paint (juce::Graphics& g)
{
    g.setColour (Theme::border);
    const auto lineWidth = (float) (getWidth() - 2 * kSideInset);
    for (size_t i = 1; i < headerTops.size(); ++i)
        g.fillRect (juce::Rectangle<float> ((float) kSideInset, (float) (headerTops[i] - kSeparatorAboveHeader),
                                            lineWidth, kSeparatorThickness));
}

//==============================================================================
bool SuggestionsList::closeMenusExcept (const Item* keep)
{
    bool anyClosed = false;
    for (auto* item : items)
        if (item != keep && item->menuOpen)
        {
            item->setMenuOpen (false);
            anyClosed = true;
        }
    return anyClosed;
}

void SuggestionsList::registerWatcher()
{
    if (watcherRegistered)
        return;
    juce::Desktop::getInstance().addGlobalMouseListener (&outsideClickWatcher);
    watcherRegistered = true;
}

void SuggestionsList::unregisterWatcher()
{
    if (! watcherRegistered)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener (&outsideClickWatcher);
    watcherRegistered = false;
}

void SuggestionsList::wireItem (Item* item)
{
    item->onMenuToggled = [this, item] {
        if (item->menuOpen)
        {
            closeMenusExcept (item);
            resized();
            // The open menu lies over the rows below it.
            item->toFront (false);
            registerWatcher();
        }
        else
        {
            resized();
            unregisterWatcher();
        }
    };

    item->onPressed = [this, item] {
        if (closeMenusExcept (item))
            resized();
    };
}

void SuggestionsList::OutsideClickWatcher::mouseDown (const juce::MouseEvent& e)
{
    auto* const* open = std::find_if (list.items.begin(), list.items.end(), [] (const Item* item) { return item->menuOpen; });
    if (open == list.items.end())
    {
        list.unregisterWatcher();
        return;
    }

    // A press on the open card itself, menu rows included, is the card's to handle.
    if ((*open)->getScreenBounds().contains (e.getScreenPosition()))
        return;

    (*open)->setMenuOpen (false);
    list.resized();
    list.unregisterWatcher();
}

} // namespace sorvane
