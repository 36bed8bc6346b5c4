// The chord picker's lower structure: a slash bass or a second chord under
// the picker's chord, picked in the pop-up (applyLowerStructure), and the way
// back for slash, hybrid and stacked chords loaded into the picker
// (applyStackedLoad).

#include "ui/picker/ChordPickerComponent.h"

#include "ui/picker/LowerStructurePopup.h"
#include "ui/controls/ScaledPopupWrapper.h"

#include <algorithm>

namespace sorvane
{

namespace
{
int pitchClassDistance (const juce::String& from, const juce::String& to)
{
    return ((MusicTheory::noteIndex (to) - MusicTheory::noteIndex (from)) % 12 + 12) % 12;
}

/** The tension a tone `semitones` (0..11) above the lower root adds; empty
    for the lower chord's own tones (root, thirds, fifth, sevenths). */
juce::String tensionNameAbove (int semitones)
{
    for (const auto& def : MusicTheory::extensions())
        if (def.semitones % 12 == semitones)
            return def.id;
    return {};
}

/** The pop-up stores sharp names: "Db" is ticked as "C#". */
juce::String sharpSpelling (const juce::String& name)
{
    const auto other = ChordPickerComponent::enharmonicEquivalent (name);
    return other.contains ("#") ? other : name;
}

/** A bass spelled as the key spells its notes. */
juce::String spelledForKey (const juce::String& sharpName, bool flats)
{
    return flats && sharpName.contains ("#") ? ChordPickerComponent::enharmonicEquivalent (sharpName) : sharpName;
}
} // namespace

void ChordPickerComponent::showLowerStructurePopup()
{
    auto popup = std::make_unique<LowerStructurePopup> (lowerPitchClasses);
    popup->onApply = [picker = juce::Component::SafePointer<ChordPickerComponent> (this)] (const juce::StringArray& selection)
    {
        if (picker != nullptr)
            picker->applyLowerStructure (selection);
    };
    showScaledCallOut (std::move (popup), lowerStructureButton, CallOutAnchor::bottomEdge);
}

void ChordPickerComponent::applyLowerStructure (const juce::StringArray& selection)
{
    lowerPitchClasses = selection;

    if (selection.isEmpty())
    {
        // Nothing below any more: the upper chord alone is the picker's chord.
        if (stackedChord.has_value() && stackedChord->upperRoot.isNotEmpty())
        {
            root = stackedChord->upperRoot;
            quality = stackedChord->upperQuality;
            extensions.clear();
            applySpellingPreference();
        }
        else if (stackedChord.has_value() && stackedChord->bass.isNotEmpty())
        {
            root = stackedChord->root;
            quality = stackedChord->quality;
            extensions = stackedChord->extensions;
            applySpellingPreference();
        }

        stackedChord.reset();
        bass.clear();
        type.clear();
        numeral.clear();

        updateLowerStructureButton();
        updatePreview();
        updateInversionButton();
        repaintAllGrids();
        return;
    }

    // The chord that goes on top.
    juce::String upperRoot = root, upperQuality = quality;
    juce::StringArray upperTensions = extensions;
    if (stackedChord.has_value())
    {
        upperRoot = stackedChord->upperRoot.isNotEmpty() ? stackedChord->upperRoot : stackedChord->root;
        upperQuality = stackedChord->upperRoot.isNotEmpty() ? stackedChord->upperQuality : stackedChord->quality;
        upperTensions = stackedChord->upperRoot.isNotEmpty() ? juce::StringArray() : stackedChord->extensions;
    }

    const bool flats = MusicTheory::keyUsesFlats (key);
    const auto upperName = MusicTheory::formatChord (upperRoot, upperQuality, upperTensions);

    const auto slashChord = [&] (const juce::String& bassName)
    {
        Chord chord (upperRoot, upperQuality, upperTensions, upperName + "/" + bassName);
        chord.bass = bassName;
        chord.type = "hybrid";
        return chord;
    };

    Chord chord;
    if (selection.size() == 1)
    {
        chord = slashChord (spelledForKey (selection[0], flats));
    }
    else
    {
        // The pop-up has no octaves: "lowest" is the smallest pitch class.
        std::vector<int> pitchClasses;
        for (const auto& name : selection)
            pitchClasses.push_back (MusicTheory::noteIndex (name));
        const int lowest = *std::min_element (pitchClasses.begin(), pitchClasses.end());

        const auto lower = MusicTheory::detectChord (pitchClasses, lowest);
        if (lower.root.isNotEmpty())
        {
            // Named and sounded as two plain chords; tensions of either are left out.
            const auto lowerRoot = spelledForKey (lower.root, flats);
            chord.root = lowerRoot;
            chord.quality = lower.quality;
            chord.upperRoot = upperRoot;
            chord.upperQuality = upperQuality;
            chord.display = MusicTheory::polychordName (upperRoot, upperQuality, lowerRoot, lower.quality, {});
            chord.type = "polychord";
        }
        else
        {
            // No chord in these notes: the lowest one becomes the bass.
            chord = slashChord (spelledForKey (MusicTheory::notes()[lowest], flats));
        }
    }

    chord.inversion = inversion;
    chord.octave = octave;
    bass = chord.bass;
    type = chord.type;
    numeral.clear();
    stackedChord = chord;

    updateLowerStructureButton();
    updatePreview();
    updateInversionButton();
    repaintAllGrids();
}

void ChordPickerComponent::applyStackedLoad (const Chord& chord)
{
    // A polychord is its lower chord under an upper triad; a slash chord is
    // a bass note under a chord.
    const bool polychord = chord.upperRoot.isNotEmpty();
    const auto lowerRoot = polychord ? chord.root : chord.bass;
    const auto lowerQuality = polychord ? chord.quality : juce::String();
    const auto upperRoot = polychord ? chord.upperRoot : chord.root;
    const auto upperQuality = polychord ? chord.upperQuality : chord.quality;

    root = lowerRoot;
    quality = lowerQuality;

    // The upper chord's tones as tensions over the lower root, leaving out
    // those the lower chord already has.
    const int shift = pitchClassDistance (lowerRoot, upperRoot);
    const auto lowerTones = lowerQuality.isNotEmpty() ? MusicTheory::intervalsFor (lowerQuality, {}) : std::vector<int> { 0 };
    juce::StringArray names;
    for (const int tone : MusicTheory::intervalsFor (upperQuality, {}))
    {
        const int above = (tone + shift) % 12;
        const bool inLowerChord = std::any_of (lowerTones.begin(), lowerTones.end(), [above] (int t) { return t % 12 == above; });
        if (inLowerChord)
            continue;
        if (const auto name = tensionNameAbove (above); name.isNotEmpty())
            names.addIfNotAlreadyThere (name);
    }
    extensions = names;

    inversion = chord.inversion;
    applySpellingPreference();
    octave = juce::jlimit (-2, 2, chord.octave);
    type = chord.type;
    numeral = chord.numeral;
    bass = chord.bass;
    modeLabel.clear();
    stackedChord = chord;

    syncLowerPitchClassesFromSnapshot();
}

void ChordPickerComponent::syncLowerPitchClassesFromSnapshot()
{
    lowerPitchClasses.clear();

    if (bass.isNotEmpty())
    {
        lowerPitchClasses.add (sharpSpelling (bass));
    }
    else if (stackedChord.has_value() && stackedChord->upperRoot.isNotEmpty())
    {
        // The tones of the lower chord.
        const int lowerRoot = MusicTheory::noteIndex (stackedChord->root);
        for (const int tone : MusicTheory::intervalsFor (stackedChord->quality, {}))
            lowerPitchClasses.add (MusicTheory::notes()[(lowerRoot + tone) % 12]);
    }
    else if (stackedChord.has_value() && stackedChord->bass.isNotEmpty())
    {
        lowerPitchClasses.add (sharpSpelling (stackedChord->bass));
    }

    updateLowerStructureButton();
}

} // namespace sorvane
