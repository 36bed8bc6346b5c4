// The plug-in state: parameters, document, melody and interface layout as one
// binary value tree that travels with the host's project.

#include "engine/processor/PluginProcessor.h"

#include "core/document/SafeValueTreeReader.h"
#include "engine/processor/MessageThreadAccess.h"

#include <cmath>

namespace sorvane
{
namespace
{
const juce::Identifier rootType { "SorvaneRoot" };
const juce::Identifier documentType { "SorvaneState" };
const juce::Identifier melodyType { "Melody" };
const juce::Identifier eventType { "Ev" };
const juce::Identifier editorUiType { "EditorUI" };

int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback)
{
    if (! tree.hasProperty (name))
        return fallback;

    // Non-finite or out-of-range numbers from outside take the fallback
    // rather than an undefined conversion.
    const double d = tree[name];
    if (! std::isfinite (d) || d < (double) std::numeric_limits<int>::min() || d > (double) std::numeric_limits<int>::max())
        return fallback;
    return (int) tree[name];
}

double readDouble (const juce::ValueTree& tree, const juce::Identifier& name, double fallback)
{
    if (! tree.hasProperty (name))
        return fallback;
    const double d = tree[name];
    return std::isfinite (d) ? d : fallback;
}
} // namespace

void SorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    MessageThreadAccess messageThread;

    juce::ValueTree root (rootType);

    // copyState flushes every parameter's value into the tree under its lock.
    root.appendChild (parameters.copyState(), nullptr);
    // The program keeps its session in its settings file, rewritten a second
    // after every edit; the library has its own file, so no copy goes there.
    // A host's project keeps its copy compressed: made once per library
    // change, not at every save of every instance. A copy is of the whole
    // library, so one asked for while it is still being read waits for it,
    // unless an earlier process kept a copy of the file as it still is.
    if (isPlugin() && ! state.takeLibraryCopyAtHand())
        state.waitForLibrary();
    root.appendChild (state.toValueTree (isPlugin() ? AppState::LibraryCopy::compressed : AppState::LibraryCopy::leftOut), nullptr);

    juce::ValueTree melodyTree (melodyType);
    for (const auto& e : engine.getMelodyEvents())
    {
        juce::ValueTree ev (eventType);
        const bool on = e.message.isNoteOn(); // a note-on with velocity 0 counts as off
        ev.setProperty ("b", e.time, nullptr);
        ev.setProperty ("on", on ? 1 : 0, nullptr);
        ev.setProperty ("n", (int) e.message.getRawData()[1], nullptr);
        if (on)
            ev.setProperty ("v", (int) e.message.getVelocity(), nullptr);
        melodyTree.appendChild (ev, nullptr);
    }
    root.appendChild (melodyTree, nullptr);

    juce::ValueTree ui (editorUiType);
    ui.setProperty ("scale", (double) editorUi.scale, nullptr);
    ui.setProperty ("progressionHeight", editorUi.progressionHeight, nullptr);
    ui.setProperty ("pickerHeight", editorUi.pickerHeight, nullptr);
    ui.setProperty ("pickerHeightSaved", editorUi.pickerHeightSaved, nullptr);
    ui.setProperty ("suggestionsCollapsed", editorUi.suggestionsCollapsed ? 1 : 0, nullptr);
    ui.setProperty ("pickerCollapsed", editorUi.pickerCollapsed ? 1 : 0, nullptr);
    ui.setProperty ("sidebarCollapsed", editorUi.sidebarCollapsed ? 1 : 0, nullptr);
    ui.setProperty ("sidebarWidth", editorUi.sidebarWidth, nullptr);
    ui.setProperty ("logicalHeight", editorUi.logicalHeight, nullptr);
    ui.setProperty ("logicalWidth", editorUi.logicalWidth, nullptr);
    root.appendChild (ui, nullptr);

    destData.reset();
    juce::MemoryOutputStream out (destData, false);
    root.writeToStream (out);
}

void SorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    MessageThreadAccess messageThread;

    if (data == nullptr || sizeInBytes <= 0)
        return;

    // The bytes come from a host's project: checked before JUCE's reader sees them.
    const auto tree = SafeValueTreeReader::read (data, (size_t) sizeInBytes);
    if (! tree.isValid())
        return;

    hostTempoAdopted = true;
    stateRestored = true;

    if (auto params = tree.getChildWithName (parameters.state.getType()); params.isValid())
    {
        // Non-finite values are dropped: the parameter keeps its current value.
        auto cleaned = params.createCopy();
        for (int i = cleaned.getNumChildren(); --i >= 0;)
        {
            auto child = cleaned.getChild (i);
            if (child.hasProperty ("value") && ! std::isfinite ((double) child["value"]))
                cleaned.removeChild (i, nullptr);
        }
        parameters.replaceState (cleaned);
    }

    if (auto doc = tree.getChildWithName (documentType); doc.isValid())
        state.fromValueTree (doc);

    updateVoicingOptions();

    std::vector<PlaybackEngine::MelodyEvent> melody;
    if (auto melodyTree = tree.getChildWithName (melodyType); melodyTree.isValid())
    {
        for (const auto& ev : melodyTree)
        {
            if (! ev.hasType (eventType))
                continue;

            const double beat = readDouble (ev, "b", 0.0);
            if (ev.hasProperty ("b") && ! std::isfinite ((double) ev["b"]))
                continue; // a time that is not a number has no place in the melody

            const int on = readInt (ev, "on", 1);
            const int note = readInt (ev, "n", 60) & 0x7f;
            const int velocity = readInt (ev, "v", 100);

            const auto message = on != 0 ? juce::MidiMessage::noteOn (2, note, (juce::uint8) clampVelocity (velocity))
                                          : juce::MidiMessage::noteOff (2, note, (juce::uint8) 0);
            melody.push_back ({ beat, message });
        }
    }
    engine.setMelody (std::move (melody));

    if (auto ui = tree.getChildWithName (editorUiType); ui.isValid())
    {
        // Kept as a float: a value beyond its range would turn infinite, so it
        // counts as not a number and keeps the current scale.
        if (const double scale = readDouble (ui, "scale", editorUi.scale);
            std::abs (scale) <= (double) std::numeric_limits<float>::max())
            editorUi.scale = (float) scale;
        editorUi.progressionHeight = readInt (ui, "progressionHeight", 160);
        editorUi.pickerHeight = readInt (ui, "pickerHeight", 266);
        editorUi.pickerHeightSaved = readInt (ui, "pickerHeightSaved", 266);
        editorUi.suggestionsCollapsed = readInt (ui, "suggestionsCollapsed", 0) != 0;
        editorUi.pickerCollapsed = readInt (ui, "pickerCollapsed", 0) != 0;
        editorUi.sidebarCollapsed = readInt (ui, "sidebarCollapsed", 0) != 0;
        editorUi.sidebarWidth = readInt (ui, "sidebarWidth", 208);
        editorUi.logicalHeight = readInt (ui, "logicalHeight", 0);
        editorUi.logicalWidth = readInt (ui, "logicalWidth", 0);
    }

    // Values equal to the ones before the restore raise no change of their
    // own. A VST3 host takes the restored values from the controller, which
    // JUCE's wrapper updates from the processor right after the state.
    if (wrapperType == wrapperType_LV2)
        reportParameterValues();
}

} // namespace sorvane
