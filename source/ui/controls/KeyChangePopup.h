#pragma once

#include "core/theory/MusicTheory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace sorvane
{

/** The circle-of-fifths key picker: twelve major keys on an outer ring, their
    relative minors on an inner ring, a centre disc naming the chosen key and
    a confirm button. Shown in a call-out box (through showScaledCallOut),
    which it closes itself after a confirm or a reset.

    Detect mode sets the progression's key and offers "Reset to auto-detect";
    the given key is preselected. Modulation mode chooses the key a key change
    leads to: the key in force is marked and cannot be chosen, and the next
    key clockwise on its ring is preselected. Message thread only. */
class KeyChangePopup : public juce::Component
{
public:
    /** Wheel positions 0 to 11, clockwise from the top. */
    static constexpr std::array<const char*, 12> kMajorKeys { "C", "G", "D", "A", "E", "B", "F#", "Db", "Ab", "Eb", "Bb", "F" };
    /** Positions 12 to 23: minor key z is position 12 + z, the relative minor of major z. */
    static constexpr std::array<const char*, 12> kMinorKeys { "Am", "Em", "Bm", "F#m", "C#m", "G#m", "Ebm", "Bbm", "Fm", "Cm", "Gm", "Dm" };

    /** The positions that can also be spelled the other way. */
    struct Enharmonic
    {
        int position;
        const char* spelling;
    };
    static constexpr std::array<Enharmonic, 4> kEnharmonics { { { 6, "Gb" }, { 7, "C#" }, { 17, "Abm" }, { 18, "D#m" } } };

    static constexpr int kWidth = 340;
    static constexpr int kModulationHeight = 452;
    static constexpr int kDetectHeight = 488;

    KeyChangePopup (const KeyInfo& current, bool detectMode);

    /** Called with the chosen key (root without the minor "m", mode "major"
        or "minor", confidence 1) when the user confirms. */
    std::function<void (const KeyInfo&)> onKeySelected;
    /** Called by "Reset to auto-detect" (detect mode only). */
    std::function<void()> onReset;

    /** The spelling shown at `index` (0 to 23): the alternate spelling for the
        chosen position when the user switched to it; empty outside 0 to 23. */
    juce::String displayLabel (int index) const;
    juce::String displayLabelForSelected() const;
    /** "Gb major", "F# minor". */
    juce::String selectedKeyLongName() const;
    /** The key a confirm reports. */
    KeyInfo selectedKey() const;

    /** The key the header names: "A minor" as given in detect mode; in
        modulation mode the key in force in the long form ("C# major"). */
    const juce::String& headerKeyName() const noexcept { return headerKey; }

    int getSelectedIndex() const noexcept { return selectedIndex; }
    /** The position of the key in force; -1 in detect mode. */
    int getCurrentIndex() const noexcept { return currentIndex; }
    bool showsAlternateSpelling() const noexcept { return enharmonicAlt; }
    bool isDetectMode() const noexcept { return detectMode; }

    /** The centre of the disc of wheel position `position` (0 to 23). */
    static juce::Point<float> discCentre (int position);

    /** Keys: Left and Right walk the chosen disc round its ring (the key in
        force is passed over), Up and Down cross to the other ring (a major
        key and its relative minor), Space is a click on the chosen disc (a
        second spelling where it has one), Return confirms, Delete or
        Backspace resets (detect mode). Letters choose by name as typed: a
        note letter, then "#" or "b", then "m" for minor ("F", "F#", "F#m").
        Escape is left to the call-out box, which closes; every other key is
        taken here, so nothing acts behind the open picker. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The typed name so far ("F#m"); empty before any letter. */
    const juce::String& typedName() const noexcept { return typed; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int positionAt (juce::Point<float> point) const;
    void closeCallOut();
    void confirm();
    void reset();
    void choose (int position);
    void chooseTyped();

    bool detectMode;
    juce::String headerKey;
    int currentIndex = -1;
    int selectedIndex = 0;
    bool enharmonicAlt = false;
    juce::String typed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyChangePopup)
};

} // namespace sorvane
