// The chord picker's state: loading chords and suggestions, the operations
// of the header buttons, adding and saving back, following the document and
// naming held notes. The widgets are in ChordPickerButtons.cpp, the lower
// structure in ChordPickerLowerStructure.cpp.

#include "ui/picker/ChordPickerComponent.h"

#include <algorithm>

namespace sorvane
{

namespace
{
constexpr int kLowestOctave = -2;
constexpr int kHighestOctave = 2;
constexpr int kGlowFrameMs = 16;   // about 60 frames a second while the glow animates

int clampOctave (int octave)
{
    return juce::jlimit (kLowestOctave, kHighestOctave, octave);
}

/** "Dorian" for the section "dorian": the mode a modal suggestion was
    borrowed from; empty for every other section. */
juce::String modeNameOfCategory (const juce::String& category)
{
    for (const auto& mode : MusicTheory::modes())
        if (mode.id == category)
            return mode.name;
    return {};
}
} // namespace

//==============================================================================
ChordPickerComponent::ChordPickerComponent (AppState& state, std::function<void (const Chord&)> audition)
    : appState (state), onAudition (std::move (audition))
{
    appState.addChangeListener (this);
    buildChildren();
    refreshKey();

    updateInversionButton();
    updateOctaveButtons();
    updateLowerStructureButton();
    updatePreview();
}

ChordPickerComponent::~ChordPickerComponent()
{
    stopTimer();
    appState.removeChangeListener (this);
}

//== The chord ================================================================

Chord ChordPickerComponent::currentChord() const
{
    if (stackedChord.has_value())
        return *stackedChord;

    Chord chord (root, quality, extensions, previewDisplay());
    chord.type = type;
    chord.numeral = numeral;
    chord.inversion = inversion;
    chord.octave = octave;
    chord.bass = bass;
    return chord;
}

juce::String ChordPickerComponent::previewDisplay() const
{
    if (stackedChord.has_value())
        return stackedChord->display;

    auto text = MusicTheory::formatChord (root, quality, extensions);
    if (bass.isNotEmpty())
        text << "/" << bass;
    return text;
}

void ChordPickerComponent::updatePreview()
{
    auto text = previewDisplay();
    if (modeLabel.isNotEmpty())
        text << " (" << modeLabel << ")";
    previewLabel.setText (text, juce::dontSendNotification);
    symbolMessage.setVisible (false);
    titleLabel.setVisible (true);

    const auto notes = MusicTheory::chordNoteNames (currentChord());
    previewLabel.setTooltip (notes.joinIntoString ("\n"));
}

//== Small shared steps =======================================================

void ChordPickerComponent::applySpellingPreference()
{
    // A flat root ("Bb") switches the black keys to flats, a sharp one back
    // to sharps; a natural root keeps whatever the user chose last.
    if (root.length() == 2 && root[1] == 'b')
        preferFlats = true;
    else if (root.contains ("#"))
        preferFlats = false;
}

void ChordPickerComponent::setAddButtonText (const juce::String& text)
{
    if (addButton.getButtonText() != text)
        addButton.setButtonText (text); // repaints only on a change
}

void ChordPickerComponent::repaintAllGrids()
{
    repaintEach (rootButtons);
    repaintEach (qualityButtons);
    repaintEach (extensionButtons);
}

std::optional<size_t> ChordPickerComponent::indexOfEditedChord() const
{
    if (! editingChordId.has_value())
        return std::nullopt;

    const auto& chords = appState.progression;
    const auto found = std::find_if (chords.begin(), chords.end(),
                                     [this] (const Chord& c) { return c.id == *editingChordId; });
    if (found == chords.end())
        return std::nullopt;
    return static_cast<size_t> (std::distance (chords.begin(), found));
}

//== Header operations ========================================================

void ChordPickerComponent::auditionCurrent()
{
    if (onAudition)
        onAudition (currentChord());
}

void ChordPickerComponent::commitChord()
{
    if (! editingChordId.has_value())
    {
        appState.addChord (currentChord());
    }
    else
    {
        // Root, quality, tensions and lower structure change; where the chord
        // sits in time and what the melody does over it stay.
        auto chord = currentChord();
        if (const auto index = indexOfEditedChord())
        {
            const auto& edited = appState.progression[*index];
            chord.duration = edited.duration;
            chord.melodyNote = edited.melodyNote;
        }
        appState.updateChord (*editingChordId, chord);
    }

    reset();
}

void ChordPickerComponent::reset()
{
    root = "C";
    quality = qual::maj;
    extensions.clear();
    inversion = 0;
    octave = 0;
    preferFlats = false;
    modeLabel.clear();
    type.clear();
    numeral.clear();
    bass.clear();
    stackedChord.reset();
    editingChordId.reset();
    lowerPitchClasses.clear();

    appState.setReplaceIndex (std::nullopt);
    setAddButtonText (kAddText);

    updatePreview();
    updateInversionButton();
    updateOctaveButtons();
    updateLowerStructureButton();
    repaintAllGrids();
}

void ChordPickerComponent::cycleInversion()
{
    // A slash or stacked chord inverts its upper chord: the lower part stays below.
    const bool stackedForm = stackedChord.has_value()
                             && (stackedChord->bass.isNotEmpty() || stackedChord->upperRoot.isNotEmpty());
    std::vector<int> tones;
    if (stackedForm)
        tones = MusicTheory::intervalsFor (stackedChord->upperRoot.isNotEmpty() ? stackedChord->upperQuality
                                                                                : stackedChord->quality,
                                           {});
    else
        tones = MusicTheory::intervalsFor (quality, extensions);

    const int count = static_cast<int> (tones.size());
    if (count < 2)
        return;

    const int current = stackedForm ? stackedChord->inversion : inversion;
    inversion = ((current + 1) % count + count) % count;
    if (stackedChord.has_value())
        stackedChord->inversion = inversion;

    updateInversionButton();
    updatePreview();
    auditionCurrent();
    writeBackInversionAndOctave();
}

void ChordPickerComponent::shiftOctave (int delta)
{
    const int current = stackedChord.has_value() ? stackedChord->octave : octave;
    const int shifted = clampOctave (current + delta);
    if (shifted == current)
        return;

    octave = shifted;
    if (stackedChord.has_value())
        stackedChord->octave = shifted;

    updateOctaveButtons();
    auditionCurrent();
    writeBackInversionAndOctave();
}

void ChordPickerComponent::writeBackInversionAndOctave()
{
    // Inversion and octave are how a chord sits, not what it is: in edit
    // mode they reach the progression at once. Everything else waits for Save.
    const auto index = indexOfEditedChord();
    if (! index.has_value())
        return;

    // Seen before the notification, so it is not taken for an outside change.
    lastSeenInversion = inversion;
    lastSeenOctave = octave;

    if (appState.progression[*index].inversion != inversion)
        appState.setChordInversion (static_cast<int> (*index), inversion);
    appState.setChordOctave (static_cast<int> (*index), octave);
}

void ChordPickerComponent::toggleEnharmonic()
{
    const auto other = enharmonicEquivalent (root);
    if (other == root)
        return;

    const auto old = root;
    root = other;
    applySpellingPreference();

    if (bass == old)
        bass = other;

    if (stackedChord.has_value())
    {
        // The picker's root is the stacked chord's root, its upper root (a
        // polychord made in the pop-up) or its bass (a slash chord loaded for
        // editing): respell whichever it is and rename the chord to match.
        auto& stacked = *stackedChord;
        bool respelled = false;
        for (auto* name : { &stacked.root, &stacked.upperRoot, &stacked.bass })
        {
            if (*name == old)
            {
                *name = other;
                respelled = true;
            }
        }

        if (respelled)
        {
            if (stacked.upperRoot.isNotEmpty())
                stacked.display = MusicTheory::polychordName (stacked.upperRoot, stacked.upperQuality,
                                                              stacked.root, stacked.quality, {});
            else if (stacked.bass.isNotEmpty())
                stacked.display = MusicTheory::formatChord (stacked.root, stacked.quality, stacked.extensions) + "/"
                                  + stacked.bass;
            else
                stacked.display = MusicTheory::formatChord (stacked.root, stacked.quality, stacked.extensions);
        }
    }

    updatePreview();
    repaintEach (rootButtons);
}

//== Loading ==================================================================

void ChordPickerComponent::loadChordForEditing (const Chord& chord)
{
    lastSeenInversion = chord.inversion;
    lastSeenOctave = clampOctave (chord.octave);

    const bool plain = chord.bass.isEmpty() && chord.upperRoot.isEmpty();
    if (plain)
    {
        root = chord.root;
        quality = chord.quality;
        extensions = chord.extensions;
        inversion = chord.inversion;
        octave = clampOctave (chord.octave);
        applySpellingPreference();
        stackedChord.reset();
        type = chord.type;
        numeral = chord.numeral;
        bass = chord.bass;
        modeLabel.clear();
        lowerPitchClasses.clear();
    }
    else
    {
        applyStackedLoad (chord);
    }

    editingChordId = chord.id;
    setAddButtonText (kSaveText);

    updatePreview();
    updateInversionButton();
    updateOctaveButtons();
    repaintAllGrids();
    if (plain)
        updateLowerStructureButton();
}

void ChordPickerComponent::loadSuggestion (const ChordSuggestion& suggestion)
{
    editingChordId.reset();
    setAddButtonText (kAddText);

    if (suggestion.bass.isEmpty() && suggestion.upperRoot.isEmpty())
    {
        root = suggestion.root;
        quality = suggestion.quality;
        extensions.clear();
        inversion = suggestion.inversion;
        octave = 0;
        applySpellingPreference();
        stackedChord.reset();
        lowerPitchClasses.clear();
        type = suggestion.type;
        numeral = suggestion.numeral;
        bass = suggestion.bass;
        modeLabel = modeNameOfCategory (suggestion.category);
    }
    else
    {
        Chord chord (suggestion.root, suggestion.quality, {}, suggestion.display);
        chord.type = suggestion.type;
        chord.numeral = suggestion.numeral;
        chord.inversion = suggestion.inversion;
        chord.bass = suggestion.bass;
        chord.upperRoot = suggestion.upperRoot;
        chord.upperQuality = suggestion.upperQuality;
        applyStackedLoad (chord);
    }

    updatePreview();
    updateInversionButton();
    updateOctaveButtons();
    repaintAllGrids();
    updateLowerStructureButton();
}

//== Following the document ===================================================

void ChordPickerComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshKey();

    if (editingChordId.has_value())
    {
        // Whatever clears the replace index (another click on the card, a
        // suggestion replacing the chord, any other edit, undo) ends editing.
        if (! appState.replaceIndex.has_value())
        {
            reset();
            return;
        }
        resyncEditedChord();
    }

    if (appState.midiListenEnabled)
    {
        detectHeldChord();
    }
    else
    {
        lastDetectedPitchClasses.clear();
        lastDetectedBass = -1;
    }

    updateLowerStructureButton();
}

void ChordPickerComponent::resyncEditedChord()
{
    const auto index = indexOfEditedChord();
    if (! index.has_value())
    {
        reset();
        return;
    }

    // Inversion and octave changed on the chord's card show here too.
    const auto& edited = appState.progression[*index];
    bool changed = false;

    if (edited.inversion != lastSeenInversion)
    {
        inversion = lastSeenInversion = edited.inversion;
        if (stackedChord.has_value())
            stackedChord->inversion = inversion;
        changed = true;
    }

    if (const int editedOctave = clampOctave (edited.octave); editedOctave != lastSeenOctave)
    {
        octave = lastSeenOctave = editedOctave;
        if (stackedChord.has_value())
            stackedChord->octave = octave;
        changed = true;
    }

    if (changed)
    {
        updateInversionButton();
        updateOctaveButtons();
        updatePreview();
    }
}

void ChordPickerComponent::detectHeldChord()
{
    const auto& held = appState.heldPitchClasses;
    const int heldBass = appState.heldBassPitchClass;

    if (held.size() < 2)
    {
        // Released: the same chord played again is news again.
        lastDetectionKey.clear();
        lastDetectedPitchClasses.clear();
        lastDetectedBass = -1;
        return;
    }

    // Change messages come for many reasons; only new notes are worth naming.
    if (held == lastDetectedPitchClasses && heldBass == lastDetectedBass)
        return;
    lastDetectedPitchClasses = held;
    lastDetectedBass = heldBass;

    const auto detected = MusicTheory::respellForKey (MusicTheory::detectChord (held, heldBass), key);
    if (detected.root.isEmpty())
        return; // no chord in these notes: keep what the picker shows

    root = detected.root;
    quality = detected.quality;
    extensions = detected.extensions;
    inversion = 0;
    octave = 0;

    if (heldBass >= 0)
    {
        // The inversion whose lowest tone is the held bass.
        const int rootPc = MusicTheory::noteIndex (root);
        const auto tones = MusicTheory::intervalsFor (quality, {});
        for (size_t i = 1; i < tones.size(); ++i)
        {
            if ((rootPc + tones[i]) % 12 == heldBass)
            {
                inversion = static_cast<int> (i);
                break;
            }
        }
    }

    applySpellingPreference();
    stackedChord.reset();
    type.clear();
    numeral.clear();
    bass.clear();
    modeLabel.clear();
    lowerPitchClasses.clear();

    updatePreview();
    updateInversionButton();
    updateOctaveButtons();
    repaintAllGrids();

    const auto signature = root + "|" + quality + "|" + extensions.joinIntoString (",") + "|" + juce::String (inversion);
    if (signature != lastDetectionKey)
    {
        lastDetectionKey = signature;
        startGlow();
        repaint (glowArea());
    }
}

void ChordPickerComponent::refreshKey()
{
    const auto inForce = appState.effectiveKeyAfterIndex (-1);
    const bool changed = inForce.root != key.root || inForce.mode != key.mode;
    key = inForce;

    // The tension buttons are coloured by the key.
    if (changed)
        repaintEach (extensionButtons);
}

std::optional<MusicTheory::TensionStatus> ChordPickerComponent::tensionStatus (const juce::String& extensionId) const
{
    if (! tensionRatings.has_value() || tensionRatings->root != root || tensionRatings->quality != quality
        || tensionRatings->keyRoot != key.root || tensionRatings->keyMode != key.mode)
    {
        Chord rated;
        rated.root = root;
        rated.quality = quality;
        tensionRatings = TensionRatings { root, quality, key.root, key.mode, MusicTheory::availableTensions (rated, key) };
    }

    const auto found = tensionRatings->statuses.find (extensionId);
    if (found == tensionRatings->statuses.end())
        return std::nullopt;
    return found->second;
}

//== The glow =================================================================

float ChordPickerComponent::glowLevelAt (juce::uint32 elapsedMs)
{
    constexpr juce::uint32 riseMs = 120;    // fades in ...
    constexpr juce::uint32 holdEndMs = 620; // ... holds half a second ...
    constexpr float fadeMs = 1200.0f;       // ... and fades out

    float level = 0.0f;
    if (elapsedMs < riseMs)
        level = static_cast<float> (elapsedMs) / static_cast<float> (riseMs);
    else if (elapsedMs < holdEndMs)
        level = 1.0f;
    else if (elapsedMs < kGlowMs)
        level = 1.0f - static_cast<float> (elapsedMs - holdEndMs) / fadeMs;

    return juce::jlimit (0.0f, 1.0f, level);
}

void ChordPickerComponent::startGlow()
{
    flashStartMs = glowClock();
    flashLevel = 0.0f;
    startTimer (kGlowFrameMs);
}

void ChordPickerComponent::timerCallback()
{
    const auto elapsed = glowClock() - flashStartMs;
    flashLevel = glowLevelAt (elapsed);
    if (elapsed >= kGlowMs)
        stopTimer();

    repaint (glowArea());
}

juce::Rectangle<int> ChordPickerComponent::glowArea() const
{
    constexpr int glowReach = 10; // the outermost glow ring lies within this
    return previewLabel.getBounds().expanded (glowReach).getIntersection (getLocalBounds());
}

//== Spelling =================================================================

juce::String ChordPickerComponent::enharmonicEquivalent (const juce::String& name)
{
    static const juce::StringArray pairs { "C#", "Db", "D#", "Eb", "F#", "Gb", "G#", "Ab", "A#", "Bb" };
    const int index = pairs.indexOf (name); // exact and case-sensitive
    if (index < 0)
        return name;
    return pairs[index ^ 1]; // the other name of the pair
}

} // namespace sorvane
