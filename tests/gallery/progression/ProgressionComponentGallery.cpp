// The progression panel at the editor's size for it (the window less the
// sidebar; a little taller than its default 180, so a row with meter
// brackets shows whole): empty, with four chords, with a progression loaded from
// the library and edited since, and with the voicing options on and a MIDI import to analyse
// again.

#include "gallery/Gallery.h"
#include "ui/progression/ProgressionComponent.h"

namespace sorvane::gallery
{
namespace
{

constexpr int kWidth = 1072;
constexpr int kHeight = 200; // room for a row with meter brackets

Chord chordOf (const char* root, const char* quality)
{
    return Chord (root, quality, {}, {});
}

/** The panel together with the document it shows. */
class PanelPicture : public juce::Component
{
public:
    explicit PanelPicture (std::function<void (AppState&)> prepare, bool reanalyzable = false, bool atItsSmallest = false)
    {
        prepare (state);
        panel = std::make_unique<ProgressionComponent> (state, nullptr, nullptr);
        panel->canReanalyze = [reanalyzable] { return reanalyzable; };
        state.sendChangeMessage();
        state.dispatchPendingMessages();
        addAndMakeVisible (*panel);
        setSize (kWidth, atItsSmallest ? panel->minimumHeight() : kHeight);
    }

    void resized() override { panel->setBounds (getLocalBounds()); }

private:
    AppState state;
    std::unique_ptr<ProgressionComponent> panel;
};

const Registration empty { "progression", "empty", []
{
    return std::make_unique<PanelPicture> ([] (AppState& s) { s.progression.clear(); });
} };

const Registration fourChords { "progression", "four-chords", []
{
    return std::make_unique<PanelPicture> ([] (AppState& s)
    {
        s.progression = { chordOf ("A", "min"), chordOf ("F", "maj7"), chordOf ("C", "maj"), chordOf ("G", "7") };
        s.progression[1].duration = 2.0f;
        s.progression[2].duration = 2.0f;
        s.meterNum = 4;
        s.meterDen = 4;
    });
} };

// More chords than the row holds, with a meter, at the smallest height the
// panel takes then: the ruler, the whole row and the scroll bar below it.
const Registration meterScrolling { "progression", "meter-scrolling-smallest", []
{
    return std::make_unique<PanelPicture> ([] (AppState& s)
    {
        s.progression.clear();
        for (const auto* root : { "A", "F", "C", "G", "E", "D", "B", "A", "F", "C" })
            s.progression.push_back (chordOf (root, "min7"));
        s.meterNum = 6;
        s.meterDen = 8;
    }, false, true);
} };

const Registration savedEntry { "progression", "saved-entry-active", []
{
    return std::make_unique<PanelPicture> ([] (AppState& s)
    {
        if (! s.savedProgressions.empty())
            s.loadSaved (s.savedProgressions.front()->id);
    });
} };

// The same entry after an edit: the header names it as edited until it is saved.
const Registration savedEntryEdited { "progression", "saved-entry-edited", []
{
    return std::make_unique<PanelPicture> ([] (AppState& s)
    {
        if (s.savedProgressions.empty())
            return;
        s.loadSaved (s.savedProgressions.front()->id);
        s.addChord (chordOf ("A", "min"));
    });
} };

const Registration voicingOn { "progression", "voicing-options-on", []
{
    return std::make_unique<PanelPicture> ([] (AppState& s)
    {
        s.progression = { chordOf ("D", "min7"), chordOf ("G", "7"), chordOf ("C", "maj7"), chordOf ("C", "maj7") };
        s.progression[3].tied = true;
        s.openVoicingEnabled = true;
        s.voiceLeading = true;
        s.dupBass = true;
        s.playingIndex = 1;
    }, true);
} };

} // namespace
} // namespace sorvane::gallery
