/*
 * Turns the document's progression into a MIDI file, plus the messages and the drag that go with
 * it. writeProgressionFile collects the export options from AppState and passes them to
 * MidiExport. writeDragOutFile picks a fresh name in the temporary folder and writes through
 * writeProgressionFile, and startExternalFileDrag then hands the resulting file to a platform
 * drag. exportFailedNotice turns the Failure reported by the write into the text the user sees.
 */
#include "ui/progression/ProgressionDragOut.h"

namespace sorvane
{

namespace
{
constexpr int kDefaultMeter = 4; // a free meter is written as 4/4
const juce::String kExportFailedToast { "Couldn't save MIDI: " };
} // namespace

juce::String exportFailedNotice (const juce::File& file, MidiExport::Failure why)
{
    using Failure = MidiExport::Failure;
    const auto folder = file.getParentDirectory().getFullPathName();
    // Failure::none and writeFailed both fall through to the generic message after the switch.
    // Every message names the file's parent folder.
    switch (why)
    {
        case Failure::nothingToWrite: return kExportFailedToast + "the progression is empty";
        case Failure::tooLong:        return kExportFailedToast + "the progression is too long for a MIDI file";
        case Failure::noFolder:       return kExportFailedToast + "the folder " + folder + " doesn't exist";
        case Failure::targetIsFolder: return kExportFailedToast + file.getFileName() + " in " + folder + " is a folder";
        case Failure::notWritable:    return kExportFailedToast + "no permission to write " + file.getFileName() + " in " + folder;
        case Failure::readOnlyDisk:   return kExportFailedToast + folder + " is on a read-only file system";
        case Failure::none:
        case Failure::writeFailed:    break;
    }
    return kExportFailedToast + "writing in " + folder + " failed (is the disk full?)";
}

bool writeProgressionFile (const AppState& state, const juce::File& file, float tempo, const CapturedPattern* pattern,
                           MidiExport::Failure* whyNot)
{
    // Checked here so that an empty progression reports nothingToWrite without calling MidiExport
    // at all.
    if (state.progression.empty())
    {
        if (whyNot != nullptr)
            *whyNot = MidiExport::Failure::nothingToWrite;
        return false;
    }

    std::vector<SavedMelodyEvent> melody;
    // The melody is collected only when the export option is on and a hook is set. An empty result
    // is passed on as nullptr.
    if (state.includeMelodyOnExport && state.getMelodyHook)
        melody = state.getMelodyHook();

    // Both parts must be at least 1, or the whole meter falls back to 4/4; for example, 3/0 is
    // written as 4/4, not 3/4.
    const bool hasMeter = state.meterNum >= 1 && state.meterDen >= 1;
    // A doubled-bass octave of 0 is passed whenever bass doubling is off.
    return MidiExport::writeProgressionToFile (file, state.progression, tempo, state.openVoicingEnabled,
                                               state.chordVelocity, pattern, melody.empty() ? nullptr : &melody,
                                               hasMeter ? state.meterNum : kDefaultMeter,
                                               hasMeter ? state.meterDen : kDefaultMeter,
                                               state.splitVoiceTracksOnExport, state.equalVoices,
                                               state.dupBass ? state.dupBassOct : 0, state.keysInForce(), whyNot);
}

juce::File writeDragOutFile (const AppState& state, float tempo, const CapturedPattern* pattern)
{
    if (state.progression.empty())
        return {};

    // With false for bracketed numbers this yields Sorvane_drag.mid, then Sorvane_drag2.mid and so
    // on, skipping any name that exists at the time of the call.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("Sorvane_drag", ".mid", false);
    return writeProgressionFile (state, file, tempo, pattern) ? file : juce::File();
}

void startExternalFileDrag (const juce::File& file, juce::Component& source)
{
    // The true argument lets the receiver move the file. Without a drag container the call does
    // nothing.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&source))
        container->performExternalDragDropOfFiles ({ file.getFullPathName() }, true, &source, nullptr);
}

} // namespace sorvane
