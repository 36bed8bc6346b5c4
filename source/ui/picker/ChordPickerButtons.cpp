// The chord picker's widgets: the header row, the root keys, the quality and
// tension grids and the lower-structure button; what their clicks do to the
// chord, how they are laid out and painted, and the theme.

#include "ui/picker/ChordPickerComponent.h"
#include "ui/picker/PickerTiles.h"
#include "ui/controls/RovingFocus.h"

#include "ui/look/Theme.h"

#include <algorithm>
#include <array>

namespace sorvane
{

namespace
{
// The two recurring text-button styles: a neutral raised button, and the
// green "active" one for a state that is on (an inversion, an octave shift).
void applyButtonStyle (juce::TextButton& button, bool active)
{
    button.setColour (juce::TextButton::buttonColourId, active ? Theme::accentGreenFill : Theme::raisedFill);
    button.setColour (juce::TextButton::buttonOnColourId, active ? Theme::accentGreen : Theme::border); // the outline
    button.setColour (juce::TextButton::textColourOffId, active ? Theme::accentGreenText : Theme::textPrimary);
    // A property read through the button's properties: 1.5 when active, 0.5 otherwise. The same
    // key and values are used on the lower-structure button.
    button.getProperties().set ("borderWidth", active ? 1.5 : 0.5);
}

// True only for sharp spellings; a flat name such as Bb returns false. Root buttons are built from
// sharp names, so their colour and weight never depend on the spelling preference.
bool isBlackKey (const juce::String& noteName)
{
    return noteName.contains ("#");
}

// Takes up to `wanted` pixels from what is left, never more than is left.
int take (int& left, int wanted)
{
    // With left = 30, asking for 40 takes 30 and leaves 0. A negative left or wanted takes 0, so
    // the layout never hands out negative widths.
    const int taken = juce::jlimit (0, juce::jmax (0, left), wanted);
    left -= taken;
    return taken;
}

const juce::String& downArrow()
{
    static const juce::String arrow (juce::CharPointer_UTF8 ("\xe2\x86\x93")); // ↓
    return arrow;
}

const juce::String& upArrow()
{
    static const juce::String arrow (juce::CharPointer_UTF8 ("\xe2\x86\x91")); // ↑
    return arrow;
}

// Qualities without a button of their own, each the combination of two
// qualities that have one.
struct Combination
{
    // The combined quality id; first and second are the two button ids that make it.
    const char* quality;
    const char* first;
    const char* second;
};
// For example, min then 6 gives min6, and 7 then dim gives 7b5.
constexpr std::array<Combination, 4> kCombinations { {
    { "min6", "min", "6" }, { "minmaj7", "min", "maj7" }, { "augmaj7", "aug", "maj7" }, { "7b5", "7", "dim" },
} };
} // namespace

//== PlayIconButton ===========================================================

PlayIconButton::PlayIconButton() : juce::Button ("Play") {}

void PlayIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    // A 9-pixel square centred in the button: on a 40 × 30 button it starts at (15.5, 10.5).
    constexpr float iconSize = 9.0f;
    const juce::Rectangle<float> icon (static_cast<float> (getWidth()) / 2.0f - iconSize / 2.0f,
                                       static_cast<float> (getHeight()) / 2.0f - iconSize / 2.0f, iconSize, iconSize);
    Theme::paintPlayTriangle (g, icon, findColour (juce::TextButton::textColourOffId));
}

//== Children =================================================================

void ChordPickerComponent::buildChildren()
{
    titleLabel.setText ("Build a chord", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    playButton.setTooltip ("Play Chord");
    playButton.onClick = [this] { auditionCurrent(); };
    addAndMakeVisible (playButton);

    previewLabel.setJustificationType (juce::Justification::centred);
    previewLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    // A typed chord symbol is applied through applyChordSymbol.
    previewLabel.onSymbolTyped = [this] (const juce::String& typed) { applyChordSymbol (typed); };
    addAndMakeVisible (previewLabel);
    // Added hidden; it shares the title's bounds in resized.
    addChildComponent (symbolMessage);

    enharmonicButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xad/#"))); // ♭/#
    enharmonicButton.setTooltip ("Change Enharmonic Spelling");
    enharmonicButton.onClick = [this] { toggleEnharmonic(); };
    addAndMakeVisible (enharmonicButton);

    inversionButton.setTooltip ("Cycle Inversions");
    inversionButton.onClick = [this] { cycleInversion(); };
    addAndMakeVisible (inversionButton);

    octaveDownButton.setTooltip ("Drop Octave");
    octaveDownButton.onClick = [this] { shiftOctave (-1); };
    addAndMakeVisible (octaveDownButton);

    octaveUpButton.setTooltip ("Raise Octave");
    octaveUpButton.onClick = [this] { shiftOctave (+1); };
    addAndMakeVisible (octaveUpButton);

    addButton.setButtonText (kAddText);
    addButton.getProperties().set ("useMediumFont", true);
    addButton.onClick = [this] { commitChord(); };
    addAndMakeVisible (addButton);

    // One tile per note, in the order MusicTheory lists them. The OwnedArray keeps ownership, and
    // add returns the pointer that is then made visible.
    for (const auto& name : MusicTheory::notes())
        addAndMakeVisible (rootButtons.add (new RootButton (*this, name)));
    for (const auto& def : MusicTheory::qualities())
        addAndMakeVisible (qualityButtons.add (new QualityButton (*this, def.id, def.label)));
    for (const auto& def : MusicTheory::extensions())
        addAndMakeVisible (extensionButtons.add (new ExtensionButton (*this, def.id, def.label)));
    // Each row handles its own arrow-key focus movement.
    RovingFocus::setUp (RovingFocus::tilesOf (rootButtons));
    RovingFocus::setUp (RovingFocus::tilesOf (qualityButtons));
    RovingFocus::setUp (RovingFocus::tilesOf (extensionButtons));

    lowerStructureButton.setButtonText ("Lower Structure");
    lowerStructureButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    lowerStructureButton.onClick = [this] { showLowerStructurePopup(); };
    addAndMakeVisible (lowerStructureButton);

    // Tab goes in reading order whichever tile of a row holds its stop: the
    // rows sit side by side and one above another, so their positions
    // alone would order a tension before a quality of the grid's lower rows.
    int order = 0;
    // The header controls take focus orders 1 to 7.
    for (auto* stop : std::initializer_list<juce::Component*> { &playButton, &previewLabel, &enharmonicButton, &inversionButton,
                                                               &octaveDownButton, &octaveUpButton, &addButton })
        stop->setExplicitFocusOrder (++order);
    // Each row shares one order number (roots 8, qualities 9, tensions 10), so Tab lands on a row
    // as a whole and the arrows move within it. The lower-structure button then gets 11.
    for (const auto& row : { RovingFocus::tilesOf (rootButtons), RovingFocus::tilesOf (qualityButtons),
                             RovingFocus::tilesOf (extensionButtons) })
    {
        ++order;
        for (auto* tile : row)
            tile->setExplicitFocusOrder (order);
    }
    lowerStructureButton.setExplicitFocusOrder (++order);

    // Runs last, because it styles children that must already exist.
    applyTheme();
}

void ChordPickerComponent::applyTheme()
{
    titleLabel.setFont (Theme::serif (26.0f)); // repaints only on a change
    titleLabel.setColour (juce::Label::textColourId, Theme::textPrimary);
    symbolMessage.setFont (Theme::sans (13.0f));
    symbolMessage.setColour (juce::Label::textColourId, Theme::accentRed);
    // Lets a long message shrink to 70% width before it is truncated.
    symbolMessage.setMinimumHorizontalScale (0.7f);

    playButton.setColour (juce::TextButton::buttonColourId, Theme::buttonFill);
    playButton.setColour (juce::TextButton::textColourOffId, Theme::textPrimary);

    previewLabel.setFont (Theme::mono (17.0f, juce::Font::bold));
    previewLabel.setColour (juce::Label::textColourId, Theme::textPrimary);
    previewLabel.setColour (juce::Label::textWhenEditingColourId, Theme::textPrimary);
    previewLabel.setColour (juce::Label::backgroundWhenEditingColourId, Theme::raisedFill);
    previewLabel.setColour (juce::Label::outlineWhenEditingColourId, Theme::accentBlue);

    addButton.setColour (juce::TextButton::buttonColourId, Theme::accentGreen);
    addButton.setColour (juce::TextButton::textColourOffId, Theme::textOnAccent);

    enharmonicButton.setColour (juce::TextButton::buttonColourId, Theme::raisedFill);
    enharmonicButton.setColour (juce::TextButton::textColourOffId, Theme::textPrimary);

    // Styles that depend on the picker's state are refreshed with the theme.
    updateInversionButton();
    updateOctaveButtons();
    updateLowerStructureButton();
    repaintAllGrids();
    repaint();
}

void ChordPickerComponent::updateInversionButton()
{
    // Inversion 0 or below reads "Inv" in the neutral style; inversion 2 reads "Inv 2" in green.
    const auto text = inversion <= 0 ? juce::String ("Inv") : "Inv " + juce::String (inversion);
    inversionButton.setButtonText (text); // repaints only on a change
    applyButtonStyle (inversionButton, inversion > 0);
}

void ChordPickerComponent::updateOctaveButtons()
{
    // A down shift shows its value after the arrow, as "-2"; an up shift gets an explicit plus, as
    // "+1".
    octaveDownButton.setButtonText (octave >= 0 ? downArrow() : downArrow() + " " + juce::String (octave));
    octaveUpButton.setButtonText (octave <= 0 ? upArrow() : upArrow() + " +" + juce::String (octave));

    applyButtonStyle (octaveDownButton, octave < 0);
    applyButtonStyle (octaveUpButton, octave > 0);

    // Assuming shiftOctave moves by the ±1 its buttons pass, this keeps the octave between -2 and
    // +2.
    octaveDownButton.setEnabled (octave >= -1);
    octaveUpButton.setEnabled (octave <= 1);
}

void ChordPickerComponent::updateLowerStructureButton()
{
    // Selected when there are lower pitch classes, a bass note, or a stacked chord with an upper
    // root.
    const bool selected = ! lowerPitchClasses.isEmpty() || bass.isNotEmpty()
                          || (stackedChord.has_value() && stackedChord->upperRoot.isNotEmpty());

    // The outline stays the look-and-feel's own border colour.
    lowerStructureButton.setColour (juce::TextButton::buttonColourId, selected ? Theme::accentGreenFill : Theme::raisedFill);
    lowerStructureButton.setColour (juce::TextButton::textColourOffId, selected ? Theme::accentGreenText : Theme::textPrimary);
    lowerStructureButton.getProperties().set ("borderWidth", selected ? 1.5 : 0.5);
}

//== Grid clicks ==============================================================

void ChordPickerComponent::dropLowerStructureAndInversion()
{
    // Shared by the root, quality and tension clicks: any grid click drops a lower structure.
    stackedChord.reset();
    lowerPitchClasses.clear();
    updateLowerStructureButton();

    inversion = 0; // the new chord may have fewer tones; the octave stays
    updatePreview();
    updateInversionButton();
}

void ChordPickerComponent::selectRoot (const juce::String& noteName)
{
    root = noteName;
    // Applied before the derived fields are cleared, so root is spelled to the current preference.
    applySpellingPreference();

    // Quality and extensions stay; only what described the old chord as a whole is cleared.
    modeLabel.clear();
    type.clear();
    numeral.clear();
    bass.clear();
    dropLowerStructureAndInversion();

    repaintEach (rootButtons);
    // Tension tiles repaint too, because their available or avoid colouring depends on the root.
    repaintEach (extensionButtons);
    auditionCurrent();
}

void ChordPickerComponent::selectQuality (const juce::String& qualityId)
{
    // With quality "min", clicking maj7 gives minmaj7; clicking min again then gives maj7.
    quality = combinedQuality (quality, qualityId);

    // The mode label stays: a borrowed chord keeps its origin while it is recoloured.
    type.clear();
    numeral.clear();
    bass.clear();
    dropLowerStructureAndInversion();

    repaintEach (qualityButtons);
    repaintEach (extensionButtons);
    auditionCurrent();
}

void ChordPickerComponent::toggleExtension (const juce::String& extensionId)
{
    extensions = withExtensionToggled (extensions, extensionId);

    bass.clear(); // type, numeral and mode label stay: tensions colour a chord, they don't change it
    dropLowerStructureAndInversion();

    repaintEach (extensionButtons);
    auditionCurrent();
}

//== Click rules ==============================================================

juce::String ChordPickerComponent::combinedQuality (const juce::String& current, const juce::String& clicked)
{
    // Clicking either part of a combination takes it away again; clicking the
    // other part of a combinable quality makes the combination.
    for (const auto& c : kCombinations)
    {
        // Current min6: clicking min leaves 6, and clicking 6 leaves min.
        if (current == c.quality && clicked == c.first)
            return c.second;
        if (current == c.quality && clicked == c.second)
            return c.first;
        // Current maj7 with aug clicked gives augmaj7. The first matching entry in kCombinations
        // wins.
        if ((current == c.first && clicked == c.second) || (current == c.second && clicked == c.first))
            return c.quality;
    }
    // Any other click simply replaces the quality, so current min6 with maj7 clicked gives maj7.
    return clicked;
}

bool ChordPickerComponent::qualityShowsSelected (const juce::String& buttonId, const juce::String& current)
{
    // min6 lights both the min and the 6 tiles.
    if (buttonId == current)
        return true;

    for (const auto& c : kCombinations)
        if (current == c.quality && (buttonId == c.first || buttonId == c.second))
            return true;
    return false;
}

juce::StringArray ChordPickerComponent::withExtensionToggled (const juce::StringArray& current, const juce::String& id)
{
    auto result = current;
    // Clicking a present tension removes it; the rest keep their order, with no re-sort.
    if (result.contains (id))
    {
        result.removeString (id); // every occurrence
        return result;
    }

    // A ninth is flat, natural or sharp, never two of them at once; the same
    // for elevenths and thirteenths.
    for (const auto& group : MusicTheory::exclusiveGroups())
        if (group.contains (id))
            for (const auto& member : group)
                result.removeString (member);

    // Appended, then moved into place by the sort below.
    result.add (id);

    // Named in the order the chord symbol lists them.
    static const juce::StringArray order { "b9", "9", "#9", "11", "#11", "13", "b13" };
    const auto rank = [] (const juce::String& e)
    {
        const int index = order.indexOf (e);
        // Ids missing from order rank 7, after all listed ones. stable_sort keeps their relative
        // order.
        return index < 0 ? order.size() : index;
    };
    std::stable_sort (result.begin(), result.end(),
                      [&rank] (const juce::String& a, const juce::String& b) { return rank (a) < rank (b); });
    return result;
}

//== Grid buttons =============================================================

ChordPickerComponent::RootButton::RootButton (ChordPickerComponent& owner, juce::String sharpName)
    : name (std::move (sharpName)), picker (owner)
{
}

juce::String ChordPickerComponent::RootButton::shownName() const
{
    // Natural keys never change spelling; a black key follows preferFlats.
    return isBlackKey (name) && picker.preferFlats ? enharmonicEquivalent (name) : name;
}

bool ChordPickerComponent::RootButton::isSelected() const
{
    // A root spelled in its key (Fb in Ab major) lights the key it sounds on.
    return picker.root == name || picker.root == shownName()
        || (picker.root.isNotEmpty() && MusicTheory::noteIndex (picker.root) == MusicTheory::noteIndex (name));
}

void ChordPickerComponent::RootButton::mouseUp (const juce::MouseEvent&)
{
    // The shown name is passed, so the root is spelled as the key reads.
    picker.selectRoot (shownName());
}

namespace
{
/** A tile's keys: the arrows move along its row, Return presses it. */
bool tileKey (const juce::Array<juce::Component*>& row, juce::Component& tile, const juce::KeyPress& key,
              const std::function<void()>& press)
{
    // Arrow keys move focus first. Return without modifiers presses the tile, and any other key
    // returns false so the parent can handle it.
    if (RovingFocus::move (row, tile, key))
        return true;
    if (! key.isKeyCode (juce::KeyPress::returnKey) || key.getModifiers().isAnyModifierKeyDown())
        return false;
    press();
    return true;
}
} // namespace

bool ChordPickerComponent::RootButton::keyPressed (const juce::KeyPress& key)
{
    return tileKey (RovingFocus::tilesOf (picker.rootButtons), *this, key, [this] { picker.selectRoot (shownName()); });
}

void ChordPickerComponent::RootButton::paint (juce::Graphics& g)
{
    constexpr float line = 0.5f;
    TileLook look;
    // Selected wins over the black-key look; natural keys use the neutral tile colours.
    if (isSelected())
        look = { Theme::accentGreen, Theme::accentGreenText, Theme::textOnAccent, line };
    else if (isBlackKey (name))
        look = { ColourPair { 0xff06070b, 0xff281c13 }, ColourPair { 0xff292e38, 0xff281c13 },
                 ColourPair { 0xffa9aeb8, 0xfffaf6ee }, line };
    else
        look = { Theme::buttonFill, Theme::border, Theme::textPrimary, line };

    // Key tiles use a 6-pixel corner; quality and tension tiles use 7.
    paintTile (g, getLocalBounds(), look, 6.0f, Theme::mono (14.0f, juce::Font::bold), shownName());
}

ChordPickerComponent::QualityButton::QualityButton (ChordPickerComponent& owner, juce::String qualityId, juce::String qualityLabel)
    : id (std::move (qualityId)), label (std::move (qualityLabel)), picker (owner)
{
}

bool ChordPickerComponent::QualityButton::isSelected() const
{
    return qualityShowsSelected (id, picker.quality);
}

void ChordPickerComponent::QualityButton::mouseUp (const juce::MouseEvent&)
{
    picker.selectQuality (id);
}

bool ChordPickerComponent::QualityButton::keyPressed (const juce::KeyPress& key)
{
    return tileKey (RovingFocus::tilesOf (picker.qualityButtons), *this, key, [this] { picker.selectQuality (id); });
}

void ChordPickerComponent::QualityButton::paint (juce::Graphics& g)
{
    paintTile (g, getLocalBounds(), toggleLook (isSelected()), 7.0f, Theme::mono (14.0f), label);
}

ChordPickerComponent::ExtensionButton::ExtensionButton (ChordPickerComponent& owner, juce::String extensionId,
                                                        juce::String extensionLabel)
    : id (std::move (extensionId)), label (std::move (extensionLabel)), picker (owner)
{
}

bool ChordPickerComponent::ExtensionButton::isSelected() const
{
    return picker.extensions.contains (id);
}

void ChordPickerComponent::ExtensionButton::mouseUp (const juce::MouseEvent&)
{
    picker.toggleExtension (id);
}

bool ChordPickerComponent::ExtensionButton::keyPressed (const juce::KeyPress& key)
{
    return tileKey (RovingFocus::tilesOf (picker.extensionButtons), *this, key, [this] { picker.toggleExtension (id); });
}

void ChordPickerComponent::ExtensionButton::paint (juce::Graphics& g)
{
    const auto status = picker.tensionStatus (id);

    auto look = toggleLook (isSelected());
    // Only unselected tiles show their status: green outline for available, red for avoid. A
    // selected tension uses the plain toggle look.
    if (! isSelected() && status == MusicTheory::TensionStatus::Available)
        look = { Theme::raisedFill, Theme::accentGreen, ColourPair { 0xfff1f0ec, 0xff3f724e }, 1.0f };
    else if (! isSelected() && status == MusicTheory::TensionStatus::Avoid)
        look = { Theme::raisedFill, Theme::accentRed, ColourPair { 0xfff1f0ec, 0xffb34839 }, 1.0f };

    // Bold whenever the picker reports any status for this tension, selected or not.
    const auto font = Theme::mono (15.0f, status.has_value() ? juce::Font::bold : juce::Font::plain);
    paintTile (g, getLocalBounds(), look, 7.0f, font, label);
}

//== Layout ===================================================================

void ChordPickerComponent::resized()
{
    constexpr int margin = 24;          // left and right of the content
    constexpr int controlHeight = 30;   // header controls and the lower-structure button
    constexpr int keyGap = 3;           // between root keys
    constexpr int gridGap = 5;          // between grid buttons in a row
    constexpr int gridRowStep = 43;     // a 38-high grid button and the gap below it
    constexpr int gridButtonHeight = 38;

    // Never negative, so narrow panels give zero-sized children instead of inverted ones.
    const int contentWidth = juce::jmax (0, getWidth() - 2 * margin);
    int heightLeft = getHeight();

    // Header: title, play, preview from the left; add, octave, inversion and
    // spelling buttons from the right, each taking what is left.
    const int top = take (heightLeft, 20);
    const int headerHeight = take (heightLeft, 40);
    const int titleWidth = juce::jmin (contentWidth, 160);
    titleLabel.setBounds (margin, top, titleWidth, headerHeight);
    symbolMessage.setBounds (titleLabel.getBounds());

    const int controlY = top + (headerHeight - controlHeight) / 2;
    int widthLeft = contentWidth - titleWidth;
    int x = margin + titleWidth;

    x += take (widthLeft, 12);
    const int playWidth = take (widthLeft, 40);
    playButton.setBounds (x, controlY, playWidth, controlHeight);
    x += playWidth + take (widthLeft, 6);

    // The preview is 80 wide on narrow panels and grows with all the width
    // the right-hand buttons (432 with their gaps) leave over.
    const int previewWidth = juce::jmax (0, juce::jmin (widthLeft, juce::jmax (widthLeft, 512) - 432));
    widthLeft -= previewWidth;
    previewLabel.setBounds (x, controlY, previewWidth, controlHeight);
    // The 8-pixel gap before the right-hand buttons. With it, they need exactly 432, which is the
    // amount the preview formula reserves.
    take (widthLeft, 8);

    int right = margin + contentWidth;
    // Buttons are placed right to left, each taking at most what is left, so on a narrow panel the
    // spelling button shrinks first and Add keeps its width longest.
    const auto placeFromRight = [&] (juce::Component& c, int wanted, int gapAfter)
    {
        const int width = take (widthLeft, wanted);
        right -= width;
        c.setBounds (right, controlY, width, controlHeight);
        right -= take (widthLeft, gapAfter);
    };
    // 200 + 8 + 48 + 4 + 48 + 8 + 54 + 8 + 46 = 424, plus the gap before them makes 432.
    placeFromRight (addButton, 200, 8);
    placeFromRight (octaveUpButton, 48, 4);
    placeFromRight (octaveDownButton, 48, 8);
    placeFromRight (inversionButton, 54, 8);
    placeFromRight (enharmonicButton, 46, 0);

    // Root keys like a keyboard: naturals weigh 10 and stand 52 high, black
    // keys weigh 7 and stand 36 high, all hanging from the row's top.
    const int rootsY = top + headerHeight + take (heightLeft, 10);
    const int rowHeight = take (heightLeft, 52);

    constexpr int naturalWeight = 10, blackWeight = 7;
    int weightSum = 0;
    for (auto* key : rootButtons)
        weightSum += isBlackKey (key->name) ? blackWeight : naturalWeight;

    // The content width minus one gap between each pair of keys.
    const int keysWidth = juce::jmax (0, contentWidth - keyGap * rootButtons.size() + keyGap);
    x = margin;
    for (auto* key : rootButtons)
    {
        const bool black = isBlackKey (key->name);
        // Integer division can leave a few pixels unused at the right end of the row.
        const int width = weightSum > 0 ? keysWidth * (black ? blackWeight : naturalWeight) / weightSum : 0;
        // Black keys are 36 high and naturals 52, both clipped to the row's height and
        // top-aligned.
        key->setBounds (x, rootsY, width, juce::jmin (rowHeight, black ? 36 : 52));
        x += width + keyGap;
    }

    // Qualities on the left half, tensions and the lower structure on the right.
    const int gridY = rootsY + rowHeight + take (heightLeft, 12);
    // With a content width of 852, qualities get 418, the gap 16, quality tiles (418 - 20) / 5 =
    // 79, and tension tiles (852 - 418 - 16 - 36) / 7 = 54.
    const int qualityWidth = juce::jmax (0, juce::jmin (contentWidth, contentWidth / 2 - 8));
    const int columnGap = juce::jmin (contentWidth - qualityWidth, 16);

    constexpr int qualitiesPerRow = 5;
    const int qualityButtonWidth = juce::jmax (0, (qualityWidth - (qualitiesPerRow - 1) * gridGap) / qualitiesPerRow);
    // Tile i goes to column i % 5 and row i / 5.
    for (int i = 0; i < qualityButtons.size(); ++i)
        qualityButtons[i]->setBounds (margin + (i % qualitiesPerRow) * (qualityButtonWidth + gridGap),
                                      gridY + (i / qualitiesPerRow) * gridRowStep, qualityButtonWidth, gridButtonHeight);

    constexpr int tensionsPerRow = 7;
    const int tensionsX = margin + qualityWidth + columnGap;
    const int tensionButtonWidth = juce::jmax (
        0, (contentWidth - qualityWidth - columnGap - (tensionsPerRow - 1) * gridGap) / tensionsPerRow);
    for (int i = 0; i < extensionButtons.size(); ++i)
        extensionButtons[i]->setBounds (tensionsX + (i % tensionsPerRow) * (tensionButtonWidth + gridGap),
                                        gridY + (i / tensionsPerRow) * gridRowStep, tensionButtonWidth, gridButtonHeight);

    // Rounds up: 7 tensions make one row and 8 make two. The lower-structure button sits 3 pixels
    // below the last row.
    const int tensionRows = (extensionButtons.size() + tensionsPerRow - 1) / tensionsPerRow;
    lowerStructureButton.setBounds (tensionsX, gridY + tensionRows * gridRowStep + 3, 120, controlHeight);
}

//== Painting =================================================================

void ChordPickerComponent::paint (juce::Graphics& g)
{
    g.fillAll (ColourPair { 0xff282a34, 0xfff3ede2 });

    g.setColour (Theme::border);
    // A one-pixel line along the top edge.
    g.fillRect (0, 0, getWidth(), 1);

    const auto preview = previewLabel.getBounds().toFloat();
    constexpr float corner = 6.0f;
    // The box behind the preview label is drawn only when the label has an area.
    if (! preview.isEmpty())
    {
        g.setColour (Theme::raisedFill);
        g.fillRoundedRectangle (preview, corner);
        g.setColour (Theme::border);
        g.drawRoundedRectangle (preview.reduced (0.5f), corner, 0.5f);
    }

    if (flashLevel > 0.0f)
    {
        // A soft halo of three faint rings, then a bright edge on the box.
        const auto green = Theme::accentGreen.get();
        // Converts a level to an alpha byte, clamped to 0–1: a flash at 0.5 gives 18 for the rings
        // and 115 for the edge.
        const auto alpha = [] (float level) { return static_cast<juce::uint8> (juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, level))); };

        struct Ring
        {
            float grow, corner;
        };
        // Each ring's corner is the box's 6-pixel corner plus its growth (4.8 + 6 = 10.8), so the
        // rings stay concentric with the box.
        constexpr std::array<Ring, 3> rings { { { 4.8f, 10.8f }, { 3.2f, 9.2f }, { 1.6f, 7.6f } } };

        g.setColour (green.withAlpha (alpha (flashLevel * 0.14f)));
        for (const auto& ring : rings)
            g.drawRoundedRectangle (preview.expanded (ring.grow), ring.corner, 2.0f);

        g.setColour (green.withAlpha (alpha (flashLevel * 0.9f)));
        g.drawRoundedRectangle (preview.reduced (0.5f), corner, 1.5f);
    }
}

} // namespace sorvane
