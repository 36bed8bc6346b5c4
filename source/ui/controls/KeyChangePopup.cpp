/*
 * Shows the 24 keys as two rings of discs around a centre disc that names the chosen key, and lets
 * the user pick one by clicking, with the arrow keys or by typing a key name. A position number
 * indexes both the label tables and the wheel geometry: `discCentre` places it, `positionAt` maps
 * a click back to it, and `displayLabel` names it. The state `selectedIndex`, `enharmonicAlt`,
 * `currentIndex` and `typed` is shared by the input handlers and `paint`, and each handler that
 * changes it repaints. Confirming passes `selectedKey()` to `onKeySelected`; in detect mode,
 * resetting calls `onReset`. Either one then closes the enclosing `juce::CallOutBox`. In
 * modulation mode the key in force is marked on the wheel and can't be chosen.
 */
#include "ui/controls/KeyChangePopup.h"

#include "ui/look/TextWidth.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace sorvane
{

namespace
{
// Positions 0..11 form the major ring and 12..23 the minor ring, and a minor position's step on
// its ring is `position - kRingSize`.
constexpr int kRingSize = 12;
constexpr int kPositionCount = 2 * kRingSize;

// The wheel, in pop-up coordinates; angles clockwise from the positive x
// axis, -90 degrees at the top.
constexpr float kWheelX = 170.0f, kWheelY = 206.0f;
// The major discs' inner edges lie at 120 - 22 = 98 and the minor discs' outer edges at 78 + 18 =
// 96, so the rings never touch, and `positionAt` can return the first disc that contains the
// point.
constexpr float kMajorRadius = 120.0f, kMinorRadius = 78.0f;
constexpr float kMajorDisc = 44.0f, kMinorDisc = 36.0f;
constexpr float kMajorStartDegrees = -90.0f;
constexpr float kMinorStartDegrees = -75.0f;  // half-way between two major keys
// Twelve steps of 30 degrees go once round each ring.
constexpr float kStepDegrees = 30.0f;

// Centred on the wheel: 126 + 88 / 2 = 170 and 162 + 88 / 2 = 206.
const juce::Rectangle<float> kCentreDisc { 126.0f, 162.0f, 88.0f, 88.0f };
// `paint` draws these rectangles and `mouseUp` hit-tests them, so both use the same bounds.
const juce::Rectangle<int> kConfirmButton { 16, 392, 308, 44 };
const juce::Rectangle<int> kResetButton { 16, 444, 308, 28 };

constexpr int kHeaderY = 18, kHeaderHeight = 22, kHeaderX = 22, kHeaderRightInset = 22;
constexpr int kHeaderGap = 14; // after the caption
constexpr int kLegendY = 358, kLegendDotY = 365, kLegendDot = 10, kLegendWordWidth = 60, kLegendHeight = 24;
constexpr int kLegendWordOffset = 14; // from the dot's left edge
constexpr int kLegendFirstX = 20, kLegendSecondX = 106;

// The key in force is drawn in these two in both themes.
constexpr juce::uint32 kInForceFill = 0xffe8a87c;
constexpr juce::uint32 kInForceOutline = 0xffc18c67;
constexpr float kSelectedOutlineDarkening = 0.2f; // each channel x 1/1.2

bool isMinorPosition (int position) { return position >= kRingSize; }
bool isValidPosition (int position) { return position >= 0 && position < kPositionCount; }

// Returns an empty string for a position outside 0..23, so callers may pass -1.
juce::String tableLabel (int position)
{
    if (! isValidPosition (position))
        return {};
    return isMinorPosition (position) ? KeyChangePopup::kMinorKeys[static_cast<size_t> (position - kRingSize)]
                                      : KeyChangePopup::kMajorKeys[static_cast<size_t> (position)];
}

// Minor labels carry a trailing "m", which is dropped here: "F#m" gives "F#", while a major label
// is returned as it is.
juce::String rootOfLabel (int position, const juce::String& label)
{
    return isMinorPosition (position) ? label.dropLastCharacters (1) : label;
}

// The position on one ring whose label is exactly `label`; -1 when none is.
int exactPosition (const juce::String& label, bool minor)
{
    // Scans only the 12 positions of the requested ring, so a minor label never matches a major
    // position.
    const int first = minor ? kRingSize : 0;
    for (int p = first; p < first + kRingSize; ++p)
        if (tableLabel (p) == label)
            return p;
    return -1;
}

// The alternate spelling of `position`; null when it has none.
const char* alternateSpelling (int position)
{
    for (const auto& entry : KeyChangePopup::kEnharmonics)
        if (entry.position == position)
            return entry.spelling;
    return nullptr;
}

// The position whose alternate spelling is exactly `label`; -1 when none is.
int enharmonicPosition (const juce::String& label)
{
    for (const auto& entry : KeyChangePopup::kEnharmonics)
        if (label == entry.spelling)
            return entry.position;
    return -1;
}

// The position on one ring whose root has the pitch class of `root`. Always
// found: every pitch class has one major and one minor position.
int pitchClassPosition (const juce::String& root, bool minor)
{
    // Compares pitch classes rather than spellings, so roots spelled differently from the table
    // still land on the disc with the same pitch class.
    const int pc = MusicTheory::noteIndex (root);
    const int first = minor ? kRingSize : 0;
    for (int p = first; p < first + kRingSize; ++p)
        if (MusicTheory::noteIndex (rootOfLabel (p, tableLabel (p))) == pc)
            return p;
    // Fallback for a root whose pitch class matches no label: the first position of the ring.
    return first;
}

int nextClockwise (int position)
{
    const int first = isMinorPosition (position) ? kRingSize : 0;
    // Wraps within the ring, so 11 goes to 0 and 23 to 12, and never crosses to the other ring.
    return first + (position - first + 1) % kRingSize;
}

juce::Rectangle<float> discBounds (int position)
{
    const float side = isMinorPosition (position) ? kMinorDisc : kMajorDisc;
    const auto centre = KeyChangePopup::discCentre (position);
    // A square of the ring's disc diameter centred on `discCentre`, so 44 x 44 for major and 36 x
    // 36 for minor.
    return { centre.x - side / 2.0f, centre.y - side / 2.0f, side, side };
}

// The square a disc's label is centred in, its corner on whole pixels.
juce::Rectangle<float> labelSquare (int position)
{
    const auto disc = discBounds (position);
    // Only the corner is rounded and the size is kept, so each label is centred in a square on
    // whole pixels.
    return disc.withPosition (std::round (disc.getX()), std::round (disc.getY()));
}
} // namespace

//== Construction =============================================================

KeyChangePopup::KeyChangePopup (const KeyInfo& current, bool isDetectMode) : detectMode (isDetectMode)
{
    // Any mode other than exactly "minor" is treated as major.
    const bool minor = current.mode == "minor";

    if (detectMode)
    {
        headerKey = current.root + " " + current.mode;

        // The exact spelling first, then the alternate spellings of the wheel,
        // then any other spelling of the same pitch class (key detection says
        // "D#" or "A#" where the wheel says "Eb" and "Bb").
        const auto label = minor ? current.root + "m" : current.root;
        selectedIndex = exactPosition (label, minor);
        if (selectedIndex < 0)
        {
            const int alternate = enharmonicPosition (label);
            // An alternate spelling is taken only when it belongs to the same ring, so a minor key
            // is never selected on the major ring.
            if (alternate >= 0 && isMinorPosition (alternate) == minor)
            {
                selectedIndex = alternate;
                // Keeps the detected spelling on the selected disc instead of the table's.
                enharmonicAlt = true;
            }
            else
            {
                selectedIndex = pitchClassPosition (current.root, minor);
            }
        }
    }
    else
    {
        // The key in force is found by pitch class, whatever its spelling, on
        // its own ring; the next key clockwise is the likeliest target.
        headerKey = current.root + (minor ? " minor" : " major");
        // `currentIndex` is set only in this mode, and `choose`, `walk`, `cross`, `chooseTyped`
        // and `positionAt` all skip it, so the key in force can't be selected.
        currentIndex = pitchClassPosition (current.root, minor);
        selectedIndex = nextClockwise (currentIndex);
    }

    // The height depends on the mode, and the layout constants assume a pop-up `kWidth` wide.
    setSize (kWidth, detectMode ? kDetectHeight : kModulationHeight);
    // Focused as the call-out box opens, so the keys come here.
    setWantsKeyboardFocus (true);
}

//== Labels ===================================================================

juce::String KeyChangePopup::displayLabel (int index) const
{
    // Only the selected disc can show its alternate spelling, and only while `enharmonicAlt` is
    // set. A position with no alternate falls through to the table label.
    if (index == selectedIndex && enharmonicAlt)
        if (const auto* alternate = alternateSpelling (index))
            return alternate;

    return tableLabel (index);
}

juce::String KeyChangePopup::displayLabelForSelected() const
{
    return displayLabel (selectedIndex);
}

juce::String KeyChangePopup::selectedKeyLongName() const
{
    const auto label = displayLabelForSelected();
    // For example, "F#m" gives "F# minor" and "Eb" gives "Eb major".
    return isMinorPosition (selectedIndex) ? rootOfLabel (selectedIndex, label) + " minor" : label + " major";
}

KeyInfo KeyChangePopup::selectedKey() const
{
    KeyInfo key;
    // The root takes the spelling on screen, so a toggled alternate spelling is the one reported.
    key.root = rootOfLabel (selectedIndex, displayLabelForSelected());
    key.mode = isMinorPosition (selectedIndex) ? "minor" : "major";
    // The key was chosen by hand, so its confidence is set to the full 1.0.
    key.confidence = 1.0;
    return key;
}

//== Geometry =================================================================

juce::Point<float> KeyChangePopup::discCentre (int position)
{
    const bool minor = isMinorPosition (position);
    const int step = minor ? position - kRingSize : position;
    // Worked example: major position 3 gives -90 + 3 * 30 = 0 degrees, so its centre is (170 +
    // 120, 206) = (290, 206). Minor position 12 gives -75 degrees at radius 78, so its centre is
    // about (190.2, 130.7).
    const float degrees = (minor ? kMinorStartDegrees : kMajorStartDegrees) + static_cast<float> (step) * kStepDegrees;
    const float radius = minor ? kMinorRadius : kMajorRadius;
    const float radians = juce::degreesToRadians (degrees);
    return { kWheelX + radius * std::cos (radians), kWheelY + radius * std::sin (radians) };
}

int KeyChangePopup::positionAt (juce::Point<float> point) const
{
    // The outer ring first; the key in force never answers.
    for (int p = 0; p < kPositionCount; ++p)
    {
        const float radius = (isMinorPosition (p) ? kMinorDisc : kMajorDisc) / 2.0f;
        // A point exactly on a disc's edge counts as a hit. Points between discs return -1, which
        // `choose` ignores.
        if (p != currentIndex && point.getDistanceFrom (discCentre (p)) <= radius)
            return p;
    }
    return -1;
}

//== Input ====================================================================

void KeyChangePopup::confirm()
{
    // The callback may delete this pop-up, for example by closing its box, so the pointer is
    // checked before touching the pop-up again.
    juce::Component::SafePointer<KeyChangePopup> self (this);
    if (onKeySelected)
        onKeySelected (selectedKey());
    if (self != nullptr)
        closeCallOut();
}

void KeyChangePopup::reset()
{
    juce::Component::SafePointer<KeyChangePopup> self (this);
    if (onReset)
        onReset();
    if (self != nullptr)
        closeCallOut();
}

void KeyChangePopup::choose (int hit)
{
    // Ignores -1 from a miss and the key in force.
    if (! isValidPosition (hit) || hit == currentIndex)
        return;

    // Clicking the selected disc again toggles between its two spellings, but only when it has an
    // alternate. Any other hit selects the new disc with its table spelling.
    if (hit == selectedIndex && alternateSpelling (hit) != nullptr)
    {
        enharmonicAlt = ! enharmonicAlt;
    }
    else
    {
        selectedIndex = hit;
        enharmonicAlt = false;
    }
    repaint();
}

void KeyChangePopup::chooseTyped()
{
    // The text has the form built by `keyPressed`: a letter, an optional "#" or "b", and an
    // optional "m". The lookup follows the same order as the constructor: exact label, then
    // alternate spelling on the same ring, then pitch class.
    const bool minor = typed.endsWithChar ('m');
    const auto label = typed;
    const auto root = minor ? typed.dropLastCharacters (1) : typed;

    int position = exactPosition (label, minor);
    bool alternate = false;
    if (position < 0)
    {
        const int other = enharmonicPosition (label);
        if (other >= 0 && isMinorPosition (other) == minor)
        {
            position = other;
            alternate = true;
        }
        else
        {
            position = pitchClassPosition (root, minor);
        }
    }
    // Typing the key in force leaves the selection unchanged, while `typed` keeps its text.
    if (position == currentIndex)
        return;

    selectedIndex = position;
    enharmonicAlt = alternate;
    repaint();
}

bool KeyChangePopup::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Returning false leaves Escape and Tab unhandled, so they reach the parent components.
    if (code == juce::KeyPress::escapeKey || code == juce::KeyPress::tabKey)
        return false;

    const auto walk = [this] (int step)
    {
        const int first = isMinorPosition (selectedIndex) ? 0 + kRingSize : 0;
        int next = selectedIndex;
        for (int i = 0; i < kRingSize; ++i)
        {
            // Adding `kRingSize` keeps the left operand of `%` non-negative for a step of -1: from
            // 0 it gives (0 - 1 + 12) % 12 = 11. The loop moves one more step each time it lands
            // on the key in force, and it stops after 12 steps.
            next = first + (next - first + step + kRingSize) % kRingSize;
            if (next != currentIndex)
                break;
        }
        selectedIndex = next;
        enharmonicAlt = false;
        repaint();
    };
    const auto cross = [this] (bool toMinor)
    {
        if (isMinorPosition (selectedIndex) == toMinor)
            return;
        // Down moves from major position i to minor position i + 12, and up moves back. Nothing
        // happens when the target is the key in force.
        const int other = toMinor ? selectedIndex + kRingSize : selectedIndex - kRingSize;
        if (other != currentIndex)
        {
            selectedIndex = other;
            enharmonicAlt = false;
            repaint();
        }
    };

    if (code == juce::KeyPress::rightKey)
        walk (1);
    else if (code == juce::KeyPress::leftKey)
        walk (-1);
    else if (code == juce::KeyPress::downKey)
        cross (true);
    else if (code == juce::KeyPress::upKey)
        cross (false);
    else if (code == juce::KeyPress::spaceKey)
        choose (selectedIndex);
    else if (code == juce::KeyPress::returnKey)
        confirm();
    else if (detectMode && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
        reset();
    else if (! key.getModifiers().isCommandDown() && ! key.getModifiers().isAltDown())
    {
        // A note letter starts a name; after it "#" or "b" spells the root
        // (a "b" that follows a letter is a flat) and "m" makes it minor.
        const auto c = key.getTextCharacter();
        const auto upper = juce::CharacterFunctions::toUpperCase (c);
        const bool afterRoot = typed.length() == 1;
        // A lowercase "b" or "#" is accepted only right after a single letter; "b" anywhere else
        // falls through and starts the name "B". A letter always starts a new name, and "m" is
        // appended once. Other characters are swallowed without a change.
        if ((c == 'b' || c == '#') && afterRoot)
            typed << (c == 'b' ? "b" : "#");
        else if (upper >= 'A' && upper <= 'G')
            typed = juce::String::charToString (upper);
        else if (c == 'm' && typed.isNotEmpty() && ! typed.endsWithChar ('m'))
            typed << "m";
        else
            return true;
        // Each accepted character updates the selection at once, so "E" then "b" then "m" selects
        // E, then Eb, then Ebm in turn.
        chooseTyped();
    }
    return true;
}

void KeyChangePopup::mouseUp (const juce::MouseEvent& e)
{
    // Buttons are tested before discs, and the reset area responds only in detect mode, where it
    // is painted.
    const auto at = e.getEventRelativeTo (this).position;
    const auto inside = [at] (juce::Rectangle<int> r) { return r.toFloat().contains (at); };

    if (inside (kConfirmButton))
    {
        confirm();
        return;
    }

    if (detectMode && inside (kResetButton))
    {
        reset();
        return;
    }

    choose (positionAt (at));
}

void KeyChangePopup::closeCallOut()
{
    // Does nothing when the pop-up is not inside a `juce::CallOutBox`.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

//== Painting =================================================================

void KeyChangePopup::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panelBackground);

    // Header.
    const auto caption = Theme::mono (14.0f, juce::Font::bold);
    const auto keyFont = Theme::mono (15.0f, juce::Font::bold);
    const int right = getWidth() - kHeaderRightInset;
    // The width is clamped at 0 so that a long caption can't produce a negative rectangle.
    const auto headerArea = [right] (int x) { return juce::Rectangle<int> (x, kHeaderY, juce::jmax (right - x, 0), kHeaderHeight); };
    const juce::String captionText = detectMode ? "KEY" : "MODULATE";

    g.setColour (Theme::textMuted);
    g.setFont (caption);
    g.drawText (captionText, headerArea (kHeaderX), juce::Justification::centredLeft, true);

    // The key name starts after the measured width of the caption and, in modulation mode, after
    // "from ", so it follows the text whatever its length.
    int keyX = kHeaderX + roundedUpWidth (caption, captionText) + kHeaderGap;
    if (! detectMode)
    {
        const auto fromFont = Theme::sans (15.0f);
        const int fromX = keyX;
        g.setColour (Theme::textSecondary);
        g.setFont (fromFont);
        g.drawText ("from ", headerArea (fromX), juce::Justification::centredLeft, true);
        keyX = fromX + roundedUpWidth (fromFont, "from ");
    }
    g.setColour (Theme::accentGold);
    g.setFont (keyFont);
    g.drawText (headerKey, headerArea (keyX), juce::Justification::centredLeft, true);

    // Discs: the inner ring, then the outer one.
    const auto drawDisc = [&g] (juce::Rectangle<float> disc, juce::Colour fill, juce::Colour outline, float thickness)
    {
        g.setColour (fill);
        g.fillEllipse (disc);
        g.setColour (outline);
        g.drawEllipse (disc.reduced (0.5f), thickness);
    };

    const auto selectedOutline = Theme::accentBlue.get().darker (kSelectedOutlineDarkening);
    // Minor discs get regular labels and a thinner outline on plain discs. Here the selected
    // colouring takes precedence over the in-force colouring.
    for (int p = kRingSize; p < kPositionCount; ++p)
    {
        juce::Colour text = Theme::textSecondary;
        if (p == selectedIndex)
        {
            drawDisc (discBounds (p), Theme::accentBlue, selectedOutline, 1.5f);
            text = juce::Colours::white;
        }
        else if (p == currentIndex)
        {
            drawDisc (discBounds (p), juce::Colour (kInForceFill), juce::Colour (kInForceOutline), 1.5f);
            text = Theme::textPrimary;
        }
        else
        {
            drawDisc (discBounds (p), Theme::panelBackground, Theme::popupOutline, 1.0f);
        }
        g.setColour (text);
        g.setFont (Theme::mono (13.0f));
        g.drawText (displayLabel (p), labelSquare (p), juce::Justification::centred, false);
    }

    // Major discs get bold labels. Here the in-force colouring is checked before the selected one.
    for (int p = 0; p < kRingSize; ++p)
    {
        juce::Colour text = Theme::textPrimary;
        if (p == currentIndex)
            drawDisc (discBounds (p), juce::Colour (kInForceFill), juce::Colour (kInForceOutline), 1.5f);
        else if (p == selectedIndex)
        {
            drawDisc (discBounds (p), Theme::accentBlue, selectedOutline, 1.5f);
            text = juce::Colours::white;
        }
        else
            drawDisc (discBounds (p), Theme::panelBackground, Theme::popupOutline, 1.5f);

        g.setColour (text);
        g.setFont (Theme::mono (13.0f, juce::Font::bold));
        g.drawText (displayLabel (p), labelSquare (p), juce::Justification::centred, false);
    }

    // Centre disc: the chosen key.
    g.setColour (Theme::buttonFill);
    g.fillEllipse (kCentreDisc);
    g.setColour (Theme::popupOutline);
    g.drawEllipse (kCentreDisc.reduced (0.5f), 1.0f);
    g.setColour (Theme::textMuted);
    g.setFont (Theme::mono (12.0f));
    // "TO" sits in the top 48 pixels of the centre disc, above the key name.
    g.drawText ("TO", kCentreDisc.withHeight (48.0f), juce::Justification::centred, false);
    g.setColour (Theme::accentBlue);
    g.setFont (Theme::serif (25.0f));
    // Minor labels already end in "m", so only majors get the " maj" suffix, as in "Eb maj".
    const auto chosen = isMinorPosition (selectedIndex) ? displayLabelForSelected() : displayLabelForSelected() + " maj";
    g.drawText (chosen, juce::Rectangle<float> (126.0f, 175.0f, 88.0f, 75.0f), juce::Justification::centred, false);

    // Legend.
    const auto legend = [&g] (int x, juce::Colour colour, const juce::String& word)
    {
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<int> (x, kLegendDotY, kLegendDot, kLegendDot).toFloat());
        g.setColour (Theme::textSecondary);
        g.setFont (Theme::sans (14.0f));
        g.drawText (word, juce::Rectangle<int> (x + kLegendWordOffset, kLegendY, kLegendWordWidth, kLegendHeight),
                    juce::Justification::centredLeft, false);
    };
    // The "current" entry appears only in modulation mode, the only mode that marks a key in
    // force.
    if (detectMode)
    {
        legend (kLegendFirstX, Theme::accentBlue, "chosen");
    }
    else
    {
        legend (kLegendFirstX, juce::Colour (kInForceFill), "current");
        legend (kLegendSecondX, Theme::accentBlue, "chosen");
    }

    // Buttons.
    g.setColour (Theme::accentBlue);
    g.fillRoundedRectangle (kConfirmButton.toFloat(), 8.0f);
    g.setColour (juce::Colours::white);
    g.setFont (Theme::sans (17.0f, juce::Font::bold));
    // The button text follows the selection, for example "Modulate to F# minor".
    g.drawText ((detectMode ? "Set key to " : "Modulate to ") + selectedKeyLongName(), kConfirmButton,
                juce::Justification::centred, true);

    if (detectMode)
    {
        g.setColour (Theme::textSecondary);
        g.setFont (Theme::sans (13.0f));
        g.drawText ("Reset to auto-detect", kResetButton, juce::Justification::centred, true);
    }
}

} // namespace sorvane
