// The chord picker at the width of the editor's column beside the sidebar
// (1072 at zoom 1), in its main states, and the lower-structure pop-up.

#include "gallery/Gallery.h"
#include "ui/picker/ChordPickerComponent.h"
#include "ui/picker/LowerStructurePopup.h"

namespace sorvane::gallery
{
namespace
{

/** A picker on its own document, set up by `arrange`. */
class PickerPicture : public juce::Component
{
public:
    explicit PickerPicture (const std::function<void (AppState&, ChordPickerComponent&)>& arrange)
    {
        addAndMakeVisible (picker);
        setSize (1072, 266);
        arrange (state, picker);
        state.dispatchPendingMessages();
    }

    void resized() override { picker.setBounds (getLocalBounds()); }

private:
    AppState state;
    ChordPickerComponent picker { state, nullptr };
};

Chord chordOf (const juce::String& root, const juce::String& quality)
{
    return Chord (root, quality, {}, {});
}

const Registration empty { "chordpicker", "empty", []
{
    return std::make_unique<PickerPicture> ([] (AppState&, ChordPickerComponent&) {});
} };

// G7(b9, 13) in C major, first inversion, an octave down: tensions rated for
// the key, the inversion and octave buttons active.
const Registration seventh { "chordpicker", "seventh-tensions", []
{
    return std::make_unique<PickerPicture> ([] (AppState& state, ChordPickerComponent& picker)
    {
        state.progression = { chordOf ("C", "maj"), chordOf ("F", "maj"), chordOf ("D", "min") };
        state.sendChangeMessage();
        state.dispatchPendingMessages();
        picker.selectRoot ("G");
        picker.selectQuality ("7");
        picker.toggleExtension ("b9");
        picker.toggleExtension ("13");
        picker.cycleInversion();
        picker.shiftOctave (-1);
    });
} };

// A typed symbol read (F#m7b5 over C), then one that could not be: the
// message stands over the title, the chord as it was.
const Registration symbolUnread { "chordpicker", "symbol-unread", []
{
    return std::make_unique<PickerPicture> ([] (AppState&, ChordPickerComponent& picker)
    {
        picker.applyChordSymbol ("F#m7b5/C");
        picker.applyChordSymbol ("Hm7");
    });
} };

// A slash chord typed with the music signs.
const Registration symbolSigns { "chordpicker", "symbol-typed", []
{
    return std::make_unique<PickerPicture> ([] (AppState&, ChordPickerComponent& picker)
    {
        picker.applyChordSymbol (juce::String (juce::CharPointer_UTF8 ("B\xe2\x99\xad" "7(\xe2\x99\xad" "9)/D")));
    });
} };

// A slash chord from the progression, in edit mode.
const Registration hybrid { "chordpicker", "hybrid", []
{
    return std::make_unique<PickerPicture> ([] (AppState& state, ChordPickerComponent& picker)
    {
        Chord slash ("Ab", "maj7", {}, MusicTheory::formatChord ("Ab", "maj7", {}) + "/Bb");
        slash.bass = "Bb";
        slash.type = "hybrid";
        state.progression.push_back (slash);
        state.setReplaceIndex (2);
        picker.loadChordForEditing (slash);
    });
} };

// D over C made with the pop-up, with the black keys spelled flat.
const Registration polychord { "chordpicker", "polychord", []
{
    return std::make_unique<PickerPicture> ([] (AppState&, ChordPickerComponent& picker)
    {
        picker.selectRoot ("D");
        picker.applyLowerStructure ({ "C", "E", "G" });
        picker.preferFlats = true;
    });
} };

// A modal suggestion loaded for adjusting, glowing as a newly named chord does.
const Registration modal { "chordpicker", "modal-glow", []
{
    return std::make_unique<PickerPicture> ([] (AppState&, ChordPickerComponent& picker)
    {
        ChordSuggestion s;
        s.root = "Bb";
        s.quality = "maj";
        s.display = "Bb";
        s.category = "mixolydian";
        s.type = "modal";
        picker.loadSuggestion (s);
        picker.flashLevel = 1.0f;
    });
} };

const Registration popup { "lowerstructure", "popup", []
{
    return std::make_unique<LowerStructurePopup> (juce::StringArray { "C", "E", "G#" });
} };

const Registration popupEmpty { "lowerstructure", "empty", []
{
    return std::make_unique<LowerStructurePopup> (juce::StringArray {});
} };

} // namespace
} // namespace sorvane::gallery
