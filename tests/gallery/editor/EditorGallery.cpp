// The whole window of both products, at zoom 1.0 and 1.5, with a
// four-chord progression and its suggestions.

#include "gallery/Gallery.h"
#include "gallery/WindowPicture.h"

namespace sorvane::gallery
{
namespace
{

const Registration program { "editor", "program", []
{
    return std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
} };

const Registration programZoomed { "editor", "program-zoom-150", []
{
    return std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.5f);
} };

const Registration plugin { "editor", "plugin", []
{
    return std::make_unique<WindowPicture> (Deliverable::plugin, juce::AudioProcessor::wrapperType_LV2, 1.0f);
} };

const Registration pluginZoomed { "editor", "plugin-zoom-150", []
{
    return std::make_unique<WindowPicture> (Deliverable::plugin, juce::AudioProcessor::wrapperType_LV2, 1.5f);
} };

/** The window made as small as it may be, with a meter set, a longer
    progression and a library that scrolls. */
std::unique_ptr<WindowPicture> smallest (Deliverable deliverable, juce::AudioProcessor::WrapperType wrapper)
{
    auto picture = std::make_unique<WindowPicture> (deliverable, wrapper, 1.0f);
    auto& editor = picture->getEditor();
    auto& state = editor.processorRef.state;
    for (int i = 0; i < 8; ++i)
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = "Sketch " + juce::String (i + 1);
        entry.folder = state.savedFolders.front().name;
        entry.chords = state.progression;
        state.savedProgressions.push_back (entry);
    }
    state.progression.push_back (Chord ("E", qual::min7, {}, {}));
    state.progression.push_back (Chord ("D", qual::min7, {}, {}));
    state.meterNum = 4;
    state.meterDen = 4;
    state.sendChangeMessage();
    state.dispatchPendingMessages();

    const auto* limits = editor.getConstrainer();
    editor.setSize (limits->getMinimumWidth(), limits->getMinimumHeight());
    picture->setSize (editor.getWidth(), editor.getHeight());
    return picture;
}

const Registration programSmallest { "editor", "program-smallest", []
{
    return smallest (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone);
} };

const Registration pluginSmallest { "editor", "plugin-smallest", []
{
    return smallest (Deliverable::plugin, juce::AudioProcessor::wrapperType_LV2);
} };

// 130% chosen on a 1600 x 1000 screen: the window takes the screen, no more.
const Registration programCapped { "editor", "program-zoom-130-on-1600x1000", []
{
    auto picture = std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    auto& editor = picture->getEditor();
    editor.displayArea = [] { return juce::Rectangle<int> (0, 0, 1600, 1000); };
    editor.setZoom (1.3f);
    picture->setSize (editor.getWidth(), editor.getHeight());
    return picture;
} };

// A meter at the usual window size, with more chords than the row holds:
// the strip makes room for its bar ruler above the cards and the scroll bar.
const Registration programMeter { "editor", "program-meter", []
{
    auto picture = std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    auto& state = picture->getEditor().processorRef.state;
    for (const auto* root : { "E", "D", "C", "B", "A", "G", "F", "E" })
        state.progression.push_back (Chord (root, qual::min7, {}, {}));
    state.meterNum = 3;
    state.meterDen = 4;
    state.sendChangeMessage();
    state.dispatchPendingMessages();
    return picture;
} };

// The README's picture: the program's window with a turnaround in C that
// modulates to E flat, its numerals and the suggestions after its last chord.
const Registration readme { "editor", "readme", []
{
    auto picture = std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    auto& state = picture->getEditor().processorRef.state;
    state.progression = { Chord ("C", qual::maj7, {}, {}), Chord ("A", qual::dom7, {}, {}), Chord ("D", qual::min7, {}, {}),
                          Chord ("G", qual::dom7, { "9" }, {}), Chord ("F", qual::min7, {}, {}), Chord ("Bb", qual::dom7, {}, {}),
                          Chord ("Eb", qual::maj7, {}, {}) };
    state.keyOverride = KeyInfo { "C", "major", 1.0 };
    state.keyChanges = { { state.progression[3].id.toString(), KeyInfo { "Eb", "major", 1.0 } } };
    state.sendChangeMessage();
    state.dispatchPendingMessages();
    return picture;
} };

} // namespace
} // namespace sorvane::gallery
