// A chord symbol typed into the chord picker's preview.
#include "ui/picker/ChordPickerComponent.h"

#include "core/theory/ChordSymbolReading.h"

namespace sorvane
{

bool ChordPickerComponent::applyChordSymbol (const juce::String& typed)
{
    const auto symbol = typed.trim();
    const auto parts = readChordSymbol (symbol);
    if (! parts.has_value())
    {
        updatePreview(); // the chord as it was
        symbolMessage.setText ("Can't read \"" + symbol + "\"", juce::dontSendNotification);
        symbolMessage.setTooltip ("Type a root, a quality, tensions and a bass: Dm7, F#m7b5, C7(b9), Bb/D");
        titleLabel.setVisible (false);
        symbolMessage.setVisible (true);
        return false;
    }

    root = parts->root;
    quality = parts->quality;
    extensions = parts->extensions;
    applySpellingPreference();
    modeLabel.clear();
    type.clear();
    numeral.clear();
    bass.clear();
    stackedChord.reset();
    lowerPitchClasses.clear();
    inversion = 0;

    if (parts->bass.isNotEmpty())
    {
        // A slash chord, as the lower structure makes one of a single note,
        // with the bass spelled as typed.
        Chord chord (root, quality, extensions, MusicTheory::formatChord (root, quality, extensions) + "/" + parts->bass);
        chord.bass = parts->bass;
        chord.type = "hybrid";
        chord.octave = octave;
        bass = chord.bass;
        type = chord.type;
        stackedChord = chord;
        syncLowerPitchClassesFromSnapshot();
    }

    updateLowerStructureButton();
    updatePreview();
    updateInversionButton();
    repaintAllGrids();
    auditionCurrent();
    return true;
}

} // namespace sorvane
