/*
 * Takes a dropped or captured MIDI file to an import run. showChoice reads the file and rejects an
 * unparsable or empty one with an error toast; otherwise it asks for Harmonize Melody or Detect
 * Chords and opens the chosen dialog on a later message-loop turn. showImportDialog places a
 * content component in an overlay and ties the action button to the count the content reports and
 * a check on its notes. On the action, it hands a copy of the content's settings to a run, through
 * confirmReplacing when a progression already exists. reanalyzeLastImport rebuilds a Detect Chords
 * content from the processor's retained import. Captured files are recorded and deleted when the
 * workflow is destroyed.
 */
#include "ui/import/ImportWorkflow.h"

#include "ui/import/DetectChordsContent.h"
#include "ui/import/HarmonizeMelodyContent.h"
#include "ui/controls/ImportDialogControls.h"
#include "engine/processor/ImportRuns.h"
#include "core/midi/BarPhase.h"
#include "core/midi/MidiImportReading.h"

#include <algorithm>

namespace sorvane
{

namespace
{
// The tempo shown when the tempo parameter cannot be found.
constexpr float kMissingTempo = 120.0f;
// The dialogs list their buttons as { Cancel, action }, so the action has index 1.
constexpr int kActionButton = 1;

using Buttons = std::vector<SorvaneDialogOverlay::ButtonDef>;

/** The action button of an import dialog follows the count it reports. */
std::function<void (int)> enableActionFor (SorvaneDialogOverlay* overlay, std::function<bool()> materialFits,
                                           bool automaticAllowed)
{
    // The SafePointer makes a report that arrives after the overlay has gone, or before it has the
    // button, do nothing.
    return [dialog = juce::Component::SafePointer<SorvaneDialogOverlay> (overlay), materialFits, automaticAllowed] (int count)
    {
        if (dialog == nullptr || dialog->getButton (kActionButton) == nullptr)
            return;
        // A count fits when it is between 1 and kMaxImportChords, or is the automatic marker where
        // the dialog allows it (only Detect Chords passes true).
        const bool countFits = (count >= 1 && count <= kMaxImportChords)
                               || (automaticAllowed && count == importDialog::kAutomaticCount);
        // Both must hold: Detect Chords refuses monophonic notes and Harmonize Melody refuses
        // polyphonic ones.
        dialog->setButtonEnabled (kActionButton, countFits && materialFits());
    };
}

bool isMidiPath (const juce::String& path)
{
    // Relative paths are refused; the extension may be either .mid or .midi.
    return juce::File::isAbsolutePath (path) && juce::File (path).hasFileExtension ("mid;midi");
}
} // namespace

ImportWorkflow::ImportWorkflow (SorvaneAudioProcessor& p, juce::Component& editorComponent)
    : processor (p), editor (editorComponent)
{
}

ImportWorkflow::~ImportWorkflow()
{
    // Each captured file recorded by importCapturedFile is deleted here.
    for (const auto& file : capturedFiles)
        file.deleteFile();
}

//== The import choice ==========================================================

void ImportWorkflow::importMidiFile (const juce::File& file)
{
    showChoice ({ file, nullptr });
}

void ImportWorkflow::importCapturedFile (const juce::File& file)
{
    // Recorded for deletion at destruction. Plain imports carry a null owner in their road;
    // captured ones carry a shared OwnedFile.
    capturedFiles.push_back (file);
    showChoice ({ file, std::make_shared<const OwnedFile> (file) });
}

void ImportWorkflow::showChoice (const Road& road)
{
    // Said before anything opens: once chosen, a dialog could only disable its action.
    const auto reading = readMidiForImport (road.file, OpenNotesEnd::tracksReadSoFar);
    // An unparsable file gets the not-a-MIDI toast, and a parsed file with no notes gets the
    // holds-no-notes toast. Either way no dialog opens.
    if (! reading.parsed || reading.notes.empty())
    {
        auto& state = processor.state;
        state.pendingToast = road.file.getFileName() + (reading.parsed ? kHoldsNoNotesToast : kNotAMidiFileToast);
        state.pendingToastIsError = true;
        state.sendChangeMessage();
        return;
    }

    // The results are 0 for Harmonize Melody and 1 for Detect Chords; Cancel and any other result
    // return early.
    const Buttons buttons { { "Harmonize Melody", false, true }, { "Detect Chords", true, false }, { "Cancel", false, false } };
    SorvaneDialogOverlay::show (&editor, "Import MIDI", "How would you like to process the imported MIDI?", buttons,
                                [self = juce::WeakReference<ImportWorkflow> (this), road] (int result)
                                {
                                    if (result != 0 && result != 1)
                                        return;
                                    // A dialog opens on a later turn, after this one has gone.
                                    juce::MessageManager::callAsync ([self, road, result]
                                    {
                                        // The workflow may be gone by the later turn; the
                                        // WeakReference then reads null.
                                        if (self == nullptr)
                                            return;
                                        if (result == 0)
                                            self->openHarmonizeMelody (road);
                                        else
                                            self->openDetectChords (road);
                                    });
                                });
}

void ImportWorkflow::confirmReplacing (const juce::String& question, const Road& road, std::function<void (bool)> run)
{
    // With nothing to replace there is no question, and the run starts at once as an overwrite
    // (append false).
    if (processor.state.progression.empty())
    {
        run (false);
        return;
    }

    // The road (and a captured file with it) lasts until the question is answered.
    juce::MessageManager::callAsync ([self = juce::WeakReference<ImportWorkflow> (this), question, road, run = std::move (run)]
    {
        if (self == nullptr)
            return;
        SorvaneDialogOverlay::show (&self->editor, "Replace Progression", question,
                                    Buttons { { "Cancel", false, false }, { "Add", false, false }, { "Overwrite", true, false } },
                                    [self, road, run] (int result)
                                    {
                                        // Results are 0 Cancel, 1 Add, 2 Overwrite. Add runs with
                                        // append true, Overwrite with false, and Cancel or any
                                        // other result runs nothing.
                                        if (self != nullptr && (result == 1 || result == 2))
                                            run (result == 1);
                                    });
    });
}

bool ImportWorkflow::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return std::any_of (paths.begin(), paths.end(), isMidiPath);
}

// Only the first usable path is taken; the rest of a multi-file drag is ignored.
std::optional<juce::File> ImportWorkflow::firstMidiFileOf (const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (isMidiPath (path))
            return juce::File (path);
    return std::nullopt;
}

void ImportWorkflow::closeImportDialog()
{
    // Removes the overlay last stored by showImportDialog, the only place openDialog is set.
    delete openDialog.getComponent();
}

template <typename Content, typename Action>
void ImportWorkflow::showImportDialog (const juce::String& title, std::unique_ptr<Content> content,
                                       SorvaneDialogOverlay::ButtonDef action,
                                       std::function<bool (const Content&)> materialFits, bool automaticAllowed,
                                       Action onAction)
{
    // Kept before ownership moves into the overlay, so the callbacks can reach the content.
    auto* shown = content.get();
    auto* overlay = SorvaneDialogOverlay::showWithContent (
        &editor, title, std::move (content), Buttons { { "Cancel", false, false }, std::move (action) },
        [self = juce::WeakReference<ImportWorkflow> (this), shown, onAction = std::move (onAction)] (int result)
        {
            // The content lives until this callback returns; a run works on a copy of its settings.
            if (result == kActionButton && self != nullptr)
                onAction (*self, *shown);
        });
    if (overlay == nullptr)
        return;

    // The content reports from its own callback, so it is alive whenever this is asked.
    shown->onChordCountChanged = enableActionFor (overlay, [shown, materialFits] { return materialFits (*shown); },
                                                  automaticAllowed);
    // The first report, now that the callback is wired, sets the button's initial state.
    shown->updateChordCount();
    openDialog = overlay;
}

//== Detect Chords ==============================================================

std::unique_ptr<DetectChordsContent> ImportWorkflow::makeDetectChordsContent (const AppState& state,
                                                                               const MidiImportReading& reading)
{
    auto content = std::make_unique<DetectChordsContent>();
    // The key comes from startingDetectKey. The document meter is taken first and replaced by the
    // file's meter when the file states one.
    content->key = content->initialKey = startingDetectKey (state, reading);
    const auto meter = startingImportMeter (state);
    content->tsNum = meter.numerator;
    content->tsDen = meter.denominator;

    content->ticksPerQuarter = reading.ticksPerQuarter;
    content->endTick = reading.endTick;
    if (reading.meter.has_value())
    {
        content->tsNum = reading.meter->numerator;
        content->tsDen = reading.meter->denominator;
    }
    content->barOriginTick = reading.barOriginTick;
    content->meterChanges = reading.meterChanges;
    // setNotes runs before initSharedControls, which sizes the content, so the drum count it
    // derives can add the drums row.
    content->setNotes (reading.notes);
    content->initSharedControls (reading.tempo, 0.0f);
    content->autoTrim = state.autoTrimImportSilence;
    // A file that writes its upbeat as a whole first bar: the music's bars start later.
    content->proposeOffset ((float) musicBarOffsetQuarters (reading.notes, reading.ticksPerQuarter,
                                                            { content->tsNum, content->tsDen }, reading.barOriginTick));
    return content;
}

void ImportWorkflow::openDetectChords (const Road& road)
{
    // The file is read again here; the reading made in showChoice served only to refuse empty or
    // unparsable files.
    auto content = makeDetectChordsContent (processor.state, readMidiForImport (road.file, OpenNotesEnd::tracksReadSoFar));
    showImportDialog<DetectChordsContent> ("Detect Chords", std::move (content), { "Detect", true, false },
                                           [] (const DetectChordsContent& shown) { return ! shown.monophonic; }, true,
                      [road] (ImportWorkflow& self, DetectChordsContent& shown)
                      {
                          self.confirmReplacing ("Add these chords to your progression, or overwrite it?", road,
                                                 [&processor = self.processor, settings = shown.captureRunSettings (road.file)] (bool append)
                                                 { runDetection (processor, settings, append); });
                      });
}

//== Re-analysis ================================================================

bool ImportWorkflow::canReanalyze() const
{
    return sorvane::canReanalyze (processor);
}

void ImportWorkflow::reanalyzeLastImport()
{
    if (! canReanalyze())
        return;

    const auto& import = processor.retainedImport;
    const auto& params = import.params;
    const auto* tempo = processor.parameters.getRawParameterValue (ParamIDs::tempo);
    const float bpm = tempo != nullptr ? tempo->load() : kMissingTempo;

    auto content = std::make_unique<DetectChordsContent>();
    content->key = content->initialKey = params.key;
    content->ticksPerQuarter = params.ticksPerQuarter;
    content->endTick = params.endTick;
    content->tsNum = params.tsNum;
    content->tsDen = params.tsDen;
    content->grouping = params.grouping;
    content->ignoreExtensions = params.ignoreExtensions;
    // A stored chordBeats of 0 means Auto mode. Its minimum converts eighths to beats with a floor
    // of half a beat: 3 eighths give 1.5, and 0 gives 0.5.
    content->autoMode = approximatelyEqualFloat (params.chordBeats, 0.0f);
    if (content->autoMode)
        content->minNoteBeats = std::max (0.5f, (float) params.minNoteEighths * 0.5f);
    else
        content->harmonicRhythmBeats = params.chordBeats;
    // A precision of 0 or 2 is kept as it is; any other value becomes 1, Balanced.
    content->precision = params.precision == 0 || params.precision == 2 ? params.precision : 1;

    content->barOriginTick = params.barOriginTick;
    content->meterChanges = import.meterChanges;
    // The harmony's notes as one part, and the file's drums on their own
    // channel: the dialog offers them again as the import dialog did.
    std::vector<ImportedNote> notes;
    // The retained harmony notes go on channel 0 and the drums on kDrumChannel, so setNotes can
    // separate them again and restore the drums row.
    notes.reserve (import.notes.size() + import.drumNotes.size());
    for (const auto& note : import.notes)
        notes.push_back ({ note.note, note.startTick, note.endTick, 1, 0 });
    for (const auto& note : import.drumNotes)
        notes.push_back ({ note.note, note.startTick, note.endTick, 1, kDrumChannel });
    // Set before setNotes, so the notes in use follow the earlier import's choice.
    content->includeDrums = import.drumsIncluded;
    content->setNotes (std::move (notes));
    content->initSharedControls (bpm, params.offsetBeats);
    content->autoTrim = processor.state.autoTrimImportSilence;

    // Unlike Detect Chords, re-analysis runs without the add-or-overwrite question, and its
    // settings carry an empty File.
    showImportDialog<DetectChordsContent> ("Re-analyze MIDI", std::move (content), { "Re-analyze", true, false },
                                           [] (const DetectChordsContent& shown) { return ! shown.monophonic; }, true,
                      [] (ImportWorkflow& self, DetectChordsContent& shown)
                      { runReanalysis (self.processor, shown.captureRunSettings ({})); });
}

//== Harmonize Melody ===========================================================

void ImportWorkflow::openHarmonizeMelody (const Road& road)
{
    // This content reads the file itself, in its constructor. Automatic counts are not allowed
    // here, and polyphonic material keeps the button off.
    auto content = std::make_unique<HarmonizeMelodyContent> (road.file, startingImportKey (processor.state),
                                                             startingImportMeter (processor.state));
    showImportDialog<HarmonizeMelodyContent> ("Harmonize Melody", std::move (content), { "Harmonize", false, true },
                                              [] (const HarmonizeMelodyContent& shown) { return ! shown.polyphonic; }, false,
                      [road] (ImportWorkflow& self, HarmonizeMelodyContent& shown)
                      {
                          self.confirmReplacing ("Add these melody placeholders to your progression, or overwrite it?", road,
                                                 [&processor = self.processor, settings = shown.captureRunSettings()] (bool append)
                                                 { runHarmonize (processor, settings, append); });
                      });
}

} // namespace sorvane
