// The progression strip in the panel's viewport: cards, connectors, ties,
// key changes, meter brackets, the ghost card; the duration and insert
// pop-ups as their call-out boxes show them at zoom 1.

#include "gallery/Gallery.h"
#include "core/midi/ImportComputations.h"
#include "ui/progression/ProgressionCard.h"
#include "ui/progression/ProgressionComponent.h"
#include "ui/progression/ProgressionConnectors.h"
#include "ui/progression/ProgressionDurations.h"
#include "ui/progression/ProgressionStrip.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/Keys.h"

namespace sorvane::gallery
{
namespace
{

using Strip = ProgressionComponent::Strip;

Chord chordOf (const char* root, const char* quality, float duration = 4.0f)
{
    Chord chord (root, quality, {}, {});
    chord.duration = duration;
    return chord;
}

using test::keyOf;

/** A document and the panel showing it, sized as the editor lays it out. */
class StripPicture : public juce::Component
{
public:
    StripPicture (int width, int height, const std::function<void (AppState&)>& fill)
    {
        state.progression.clear();
        fill (state);
        panel = std::make_unique<ProgressionComponent> (state, nullptr, nullptr);
        addAndMakeVisible (*panel);
        setSize (width, height);
    }

    void resized() override { panel->setBounds (getLocalBounds()); }

    Strip& strip() { return panel->getStrip(); }

    AppState state;
    std::unique_ptr<ProgressionComponent> panel;
};

/** Ties, a key change, a rest, a stacked chord, a polychord, the selected
    and the playing card: what the strip draws in one picture. */
void mixedProgression (AppState& state)
{
    auto cmaj7 = chordOf ("C", "maj7");
    auto tied = cmaj7;
    tied.id = juce::Uuid();
    tied.tied = true;
    auto altered = Chord ("G", "7", { "13", "b9" }, {});
    auto poly = chordOf ("C", "maj");
    poly.upperRoot = "D";
    poly.upperQuality = "maj";
    poly.display = "D | C";
    poly.type = "polychord";
    auto inverted = chordOf ("A", "min7", 2.0f);
    inverted.inversion = 1;
    inverted.octave = -1;
    inverted.melodyNote = "E";

    state.progression = { cmaj7, tied, altered, poly, Chord(), inverted, chordOf ("F", "maj", 2.0f),
                          chordOf ("Bb", "maj") };
    state.progression[4].duration = 2.0f;
    state.keyOverride = keyOf ("C", "major");
    state.keyChanges.push_back ({ state.progression[3].id.toString(), keyOf ("D", "major") });
    state.replaceIndex = 5;
    state.playingIndex = 2;
}

const Registration strip { "progression", "strip", []
{
    return std::make_unique<StripPicture> (1260, 160, mixedProgression);
} };

// 4/4: a bar too long (5 beats), two exact bars (the second across the
// rows) and a last bar two beats short.
const Registration meter { "progression", "meter", []
{
    return std::make_unique<StripPicture> (700, 300, [] (AppState& state)
    {
        state.meterNum = 4;
        state.meterDen = 4;
        state.progression = { chordOf ("C", "maj", 3.0f), chordOf ("A", "min", 2.0f), chordOf ("D", "min7", 2.0f),
                              chordOf ("G", "7", 1.0f), chordOf ("G", "7", 0.5f), chordOf ("C", "maj", 0.5f),
                              chordOf ("F", "maj", 2.0f) };
    });
} };

// Names spelled in the key of their numerals: in Ab major the borrowed
// bVImaj7 is Fbmaj7, and after the change to C major bVI, bVII and #iv°
// are Ab, Bb and F#° (the chords were stored as E, G#, A# and Gb).
const Registration spelled { "progression", "spelled-in-key", []
{
    return std::make_unique<StripPicture> (1260, 160, [] (AppState& state)
    {
        state.progression = { chordOf ("Ab", "maj7"), chordOf ("F", "min7"), chordOf ("E", "maj7"), chordOf ("Eb", "7"),
                              chordOf ("C", "maj"), chordOf ("G#", "maj"), chordOf ("A#", "maj"), chordOf ("Gb", "dim"),
                              chordOf ("E", "7") };
        state.keyOverride = keyOf ("Ab", "major");
        state.keyChanges.push_back ({ state.progression[3].id.toString(), keyOf ("C", "major") });
    });
} };

const Registration empty { "progression", "empty", []
{
    return std::make_unique<StripPicture> (600, 160, [] (AppState&) {});
} };

// What Harmonize Melody leaves: two chords chosen, then placeholders under
// the melody (each with its note), and one rest of the user's own.
const Registration placeholders { "progression", "placeholders", []
{
    return std::make_unique<StripPicture> (900, 160, [] (AppState& state)
    {
        state.progression = { chordOf ("C", "maj"), chordOf ("A", "min") };
        for (const auto* note : { "E", "F", "" })
        {
            Chord placeholder;
            placeholder.type = kPlaceholderType;
            placeholder.melodyNote = note;
            state.progression.push_back (placeholder);
        }
        state.progression.push_back (Chord());
    });
} };

// A melody in D minor over i V7 i: its leading tone is named C#, in the key,
// not with the flats D minor's signature writes.
const Registration melodyInKey { "progression", "melody-in-key", []
{
    return std::make_unique<StripPicture> (600, 160, [] (AppState& state)
    {
        state.keyOverride = keyOf ("D", "minor");
        state.progression = { chordOf ("D", "min"), chordOf ("A", "7"), chordOf ("D", "min") };
        state.getMelodyHook = []
        {
            std::vector<SavedMelodyEvent> events;
            double beat = 0.0;
            for (const int note : { 74, 73, 74 })
            {
                events.push_back ({ beat, true, note, 90 });
                events.push_back ({ beat + 4.0, false, note, 0 });
                beat += 4.0;
            }
            return events;
        };
        state.refreshMelodyAnnotations();
        state.getMelodyHook = nullptr;
    });
} };

// No key set: the key the chords resolve to, B-flat major (ii7 V7 Imaj7 vi7), not C minor.
const Registration autoKeyTwoFiveOne { "progression", "auto-key-ii-V-I", []
{
    return std::make_unique<StripPicture> (760, 160, [] (AppState& state)
    {
        state.keyOverride.reset();
        state.progression = { chordOf ("C", "min7"), chordOf ("F", "7"), chordOf ("Bb", "maj7"), chordOf ("G", "min7") };
    });
} };

// A hovered card with its controls (inversion and octave moved), the
// hovered connector after it offering its "+", and a tie preview.
const Registration hovered { "progression", "hover", []
{
    auto picture = std::make_unique<StripPicture> (660, 160, [] (AppState& state)
    {
        auto chord = chordOf ("E", "min7");
        chord.inversion = 1;
        chord.octave = 1;
        auto same = chord;
        same.id = juce::Uuid();
        state.progression = { chord, chordOf ("A", "7"), same, same };
        state.progression[3].id = juce::Uuid();
    });
    auto& strip = picture->strip();
    auto& card = *strip.getCard (0);
    card.mouseEnter (test::FakeMouse::event (card, { 96.0f, 73.0f }));
    auto& connector = *strip.getConnector (0);
    connector.mouseEnter (test::FakeMouse::event (connector, { 56.0f, 50.0f }));
    auto& tie = *strip.getConnector (2);
    tie.mouseEnter (test::FakeMouse::event (tie, { 56.0f, 8.0f }));
    auto& indicator = *strip.getIndicator (1);
    indicator.mouseEnter (test::FakeMouse::event (indicator, { 56.0f, 10.0f }));
    return picture;
} };

const Registration menu { "progression", "connector-menu", []
{
    auto picture = std::make_unique<StripPicture> (420, 160, [] (AppState& state)
    {
        state.progression = { chordOf ("C", "maj"), chordOf ("F", "maj") };
    });
    auto& connector = *picture->strip().getConnector (0);
    connector.openMenu();
    connector.mouseMove (test::FakeMouse::event (connector, connector.insertChordPill().getCentre().toFloat()));
    return picture;
} };

const Registration durations { "progression", "duration-popup", []
{
    auto popup = std::make_unique<Strip::NoteValuePopup> (2.0f);
    popup->mouseMove (test::FakeMouse::event (*popup, { 60.0f, 6 * 40 + 20 }));
    return popup;
} };

const Registration insert { "progression", "insert-popup", []
{
    auto popup = std::make_unique<Strip::InsertChoicePopup> (Chord ("G", "7", { "b9", "13" }, {}).display, true);
    popup->mouseMove (test::FakeMouse::event (*popup, { 40.0f, 20.0f }));
    return popup;
} };

const Registration insertAfterRest { "progression", "insert-popup-rest", []
{
    auto popup = std::make_unique<Strip::InsertChoicePopup> (juce::String(), false);
    popup->mouseMove (test::FakeMouse::event (*popup, { 40.0f, 60.0f }));
    return popup;
} };

const Registration insertLong { "progression", "insert-popup-long", []
{
    return std::make_unique<Strip::InsertChoicePopup> ("Cmaj7(9, #11, 13) over an extraordinarily long name", true);
} };

} // namespace
} // namespace sorvane::gallery
