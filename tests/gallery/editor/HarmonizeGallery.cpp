// The program window with an eight-bar tune in E-flat, its melody alone
// imported with the Harmonize Melody dialog's proposals: its placeholders
// with the half cadence's selected (the suggestions that fit its melody
// first, "Fill placeholders" in the header), and after "Fill placeholders"
// (the first phrase ends on the dominant, the tune on the tonic).

#include "gallery/Gallery.h"
#include "gallery/WindowPicture.h"

#include "engine/processor/ImportRuns.h"
#include "ui/import/HarmonizeMelodyContent.h"

namespace sorvane::gallery
{
namespace
{
/** The tune as a melody file in 4/4: G Bb Eb Bb | Ab C Eb C | Bb G Eb G |
    F2 D Bb | C Eb G Eb | Ab Bb C Ab | F Ab D Bb | Eb4. */
juce::File writeEFlatTune()
{
    constexpr int ticks = 480;
    const int notes[] = { 67, 70, 75, 70, 68, 72, 75, 72, 70, 67, 63, 67, 65, -1, 62, 70,
                          72, 75, 79, 75, 68, 70, 72, 68, 65, 68, 62, 70, 63 };
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    int tick = 0;
    for (size_t i = 0; i < std::size (notes); ++i)
    {
        if (notes[i] < 0)
            continue;
        const int length = (i + 1 < std::size (notes) && notes[i + 1] < 0) ? 2 : (i + 1 == std::size (notes) ? 4 : 1);
        track.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) 90), tick);
        track.addEvent (juce::MidiMessage::noteOff (1, notes[i]), tick + length * ticks);
        tick += length * ticks;
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticks);
    midi.addTrack (track);
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sorvane-gallery-e-flat-tune.mid");
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

std::unique_ptr<WindowPicture> harmonizedTune (bool filled)
{
    auto picture = std::make_unique<WindowPicture> (Deliverable::program, juce::AudioProcessor::wrapperType_Standalone, 1.0f);
    auto& editor = picture->getEditor();
    auto& processor = editor.processorRef;
    auto& state = processor.state;

    const auto file = writeEFlatTune();
    const HarmonizeMelodyContent dialog (file, state.effectiveKeyAfterIndex (-1), TimeSignature {});
    runHarmonize (processor, dialog.captureRunSettings(), false);
    if (filled)
        state.fillPlaceholders();
    else
        state.setReplaceIndex (3);
    state.pendingToast = {};
    state.sendChangeMessage();
    state.dispatchPendingMessages();
    return picture;
}

const Registration placeholders { "editor", "harmonize-e-flat-tune-placeholders", [] { return harmonizedTune (false); } };
const Registration filled { "editor", "harmonize-e-flat-tune-filled", [] { return harmonizedTune (true); } };

} // namespace
} // namespace sorvane::gallery
