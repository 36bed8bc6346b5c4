// The document as a "SorvaneState" value tree inside the plug-in state.

#include "core/document/AppState.h"

#include "core/document/LibraryHub.h"
#include "core/document/LibraryInProject.h"
#include "core/document/StateTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane
{


//==============================================================================
juce::ValueTree AppState::toValueTree (LibraryCopy libraryCopy) const
{
    juce::ValueTree state (IDs::State);
    state.setProperty (IDs::Filter, filter, nullptr);
    state.setProperty (IDs::ViewMode, viewMode, nullptr);
    state.setProperty (IDs::ActiveId, activeId, nullptr);
    state.setProperty (IDs::OpenVoicing, openVoicingEnabled, nullptr);
    state.setProperty (IDs::EqualVoices, equalVoices, nullptr);
    state.setProperty (IDs::DupBass, dupBass, nullptr);
    state.setProperty (IDs::DupBassOct, dupBassOct, nullptr);
    state.setProperty (IDs::KbdTrigger, keyboardTriggerEnabled, nullptr);
    state.setProperty (IDs::TriggerRoot, triggerRootNote, nullptr);
    state.setProperty (IDs::ChordVel, chordVelocity, nullptr);
    state.setProperty (IDs::MelodyVel, melodyVelocity, nullptr);

    if (keyOverride.has_value())
    {
        state.setProperty (IDs::KeyOverride, true, nullptr);
        state.setProperty (IDs::KeyRoot, keyOverride->root, nullptr);
        state.setProperty (IDs::KeyMode, keyOverride->mode, nullptr);
    }

    if (meterNum > 0 && meterDen > 0)
    {
        state.setProperty (IDs::MeterNum, meterNum, nullptr);
        state.setProperty (IDs::MeterDen, meterDen, nullptr);
    }

    juce::ValueTree chords (IDs::Progression);
    for (const auto& chord : progression)
        chords.appendChild (TreeValues::writeChordNode (chord, TreeValues::ChordNodeForm::stateTree), nullptr);

    state.appendChild (chords, nullptr);
    // The child stays, empty, so every reader finds the children it expects.
    switch (libraryCopy)
    {
        case LibraryCopy::included: state.appendChild (LibraryInProject::toTree (savedProgressions), nullptr); break;
        case LibraryCopy::compressed: state.appendChild (LibraryInProject::compressedNode (*compressedLibraryCopy()), nullptr); break;
        case LibraryCopy::leftOut: state.appendChild (juce::ValueTree (IDs::Saved), nullptr); break;
    }
    state.appendChild (TreeValues::writeKeyChanges (keyChanges), nullptr);
    return state;
}

void AppState::keepLibraryCopyReady()
{
    if (libraryHub != nullptr)
        libraryHub->keepCopyReady();
}

void AppState::keepKeptLibraryCopyFresh()
{
    if (libraryHub != nullptr)
        libraryHub->keepKeptCopyFresh();
}

bool AppState::takeLibraryCopyAtHand()
{
    copyAtHand.reset();
    if (! libraryLoaded && libraryHub != nullptr && heldLibraryActions.empty())
        copyAtHand = libraryHub->copyOfFileAsItIs();
    return copyAtHand != nullptr;
}

std::shared_ptr<const juce::MemoryBlock> AppState::compressedLibraryCopy() const
{
    if (! libraryLoaded && copyAtHand != nullptr && heldLibraryActions.empty())
        return copyAtHand; // the file as it is, and the document has no change of its own yet

    jassert (libraryLoaded); // the caller waits for the library: a copy of part of it would stand for all of it

    // While the lists are the library as filed, every document of the process
    // shares one copy of it, made once per change of the library.
    if (libraryHub != nullptr && pendingSaves.empty() && ! hasUnsavedLibraryChanges()
        && savedProgressions.size() == libraryAsFiled->entries.size())
        return libraryHub->compressedCopyOf (libraryAsFiled);

    return std::make_shared<const juce::MemoryBlock> (LibraryInProject::compress (savedProgressions));
}

void AppState::fromValueTree (const juce::ValueTree& tree)
{
    using namespace TreeValues;

    if (! tree.isValid() || ! tree.hasType (IDs::State))
        return;

    filter = readString (tree, IDs::Filter, "diatonic");
    viewMode = readString (tree, IDs::ViewMode, "type");
    activeId = readString (tree, IDs::ActiveId, {});
    noteActiveEntryAsSeen();
    openVoicingEnabled = readBool (tree, IDs::OpenVoicing, false);
    equalVoices = readBool (tree, IDs::EqualVoices, false);
    dupBass = readBool (tree, IDs::DupBass, false);
    dupBassOct = readInt (tree, IDs::DupBassOct, 1) >= 2 ? 2 : 1;
    keyboardTriggerEnabled = readBool (tree, IDs::KbdTrigger, false);
    triggerRootNote = readString (tree, IDs::TriggerRoot, "C3");

    constexpr int kMaxVelocity = 127;
    chordVelocity = juce::jlimit (0, kMaxVelocity, readInt (tree, IDs::ChordVel, chordVelocity));
    melodyVelocity = juce::jlimit (0, kMaxVelocity, readInt (tree, IDs::MelodyVel, melodyVelocity));

    // A key restored from the state is the user's choice, so it is held with
    // full confidence; one the program does not know leaves detection in force.
    keyOverride.reset();
    if (readBool (tree, IDs::KeyOverride, false))
        if (KeyInfo key { readString (tree, IDs::KeyRoot, "C"), readString (tree, IDs::KeyMode, "major"), 1.0 }; isKnownKey (key))
            keyOverride = key;

    meterNum = readInt (tree, IDs::MeterNum, 0);
    meterDen = readInt (tree, IDs::MeterDen, 0);
    if (meterNum <= 0 || meterDen <= 0)
        meterNum = meterDen = 0;

    progression.clear();
    const auto chords = tree.getChildWithName (IDs::Progression);
    for (const auto& node : chords)
        progression.push_back (readChordNode (node, progression));

    // Key changes are held with full confidence too; one anchored on no chord,
    // or to a key the program does not know, is dropped.
    keyChanges.clear();
    const auto changes = tree.getChildWithName (IDs::KeyChanges);
    for (const auto& node : changes)
        if (auto change = readKeyChangeNode (node, 1.0); change.afterChordId.isNotEmpty() && isKnownKey (change.key))
            keyChanges.push_back (std::move (change));

    // As with loading a saved progression: a selection or filter made for the
    // old chords means nothing for the restored ones.
    replaceIndex.reset();
    chordToneFilter.clear();

    sendChangeMessage();
}

} // namespace sorvane
