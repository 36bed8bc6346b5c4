#pragma once

// The import road of the editor: every MIDI file that comes in (dropped,
// chosen, or captured from the host) is offered as a melody to harmonize or
// as chords to detect, then opens that workflow's dialog; the last Detect
// Chords import can be analysed again. Message thread only.

#include "engine/processor/PluginProcessor.h"
#include "ui/controls/SorvaneDialogOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane
{

struct OwnedFile;
class DetectChordsContent;
struct MidiImportReading;

class ImportWorkflow
{
public:
    /** `editor` is what the dialogs are shown over: the plug-in editor. */
    ImportWorkflow (SorvaneAudioProcessor& processor, juce::Component& editor);
    /** Deletes the captured files still on disk. */
    ~ImportWorkflow();

    /** The import choice ("Import MIDI"): Harmonize Melody, Detect Chords or
        Cancel. A file that cannot be read as a MIDI file, or that holds no
        notes, opens nothing: a toast names it and says why. */
    void importMidiFile (const juce::File& file);

    /** The endings of those toasts, after the file's name. */
    static constexpr const char* kNotAMidiFileToast = " could not be read as a MIDI file";
    static constexpr const char* kHoldsNoNotesToast = " holds no notes";

    /** The same for a file a host capture wrote: it is deleted when its road
        ends (file refused, choice dismissed, dialog cancelled, run
        finished), or with this object. */
    void importCapturedFile (const juce::File& file);

    /** Whether a drop holds a file to import, and the first one of it in
        drop order: an absolute path ending in .mid or .midi. */
    static bool isInterestedInFileDrag (const juce::StringArray& paths);
    static std::optional<juce::File> firstMidiFileOf (const juce::StringArray& paths);

    /** The strip's re-analyze icon: whether the retained import can be
        analysed again, and the "Re-analyze MIDI" dialog (nothing when it
        cannot). */
    bool canReanalyze() const;
    void reanalyzeLastImport();

    /** The open Detect Chords, Harmonize Melody or Re-analyze MIDI dialog,
        or null. */
    SorvaneDialogOverlay* importDialog() const { return openDialog.getComponent(); }

    /** The editor closing: deletes the import dialog if it is still open. */
    void closeImportDialog();

    /** One road of a file: the file, and for a captured file the owner that
        deletes it when the last step of the road lets go. */
    struct Road
    {
        juce::File file;
        std::shared_ptr<const OwnedFile> owner;
    };

    /** The two workflow dialogs, as the import choice opens them. */
    void openDetectChords (const Road& road);
    /** The Detect Chords dialog's content as it opens on `reading` over the
        document `state`, before it is shown: its proposals are what a run
        with the dialog's defaults takes. */
    static std::unique_ptr<DetectChordsContent> makeDetectChordsContent (const AppState& state,
                                                                         const MidiImportReading& reading);
    void openHarmonizeMelody (const Road& road);

private:
    void showChoice (const Road& road);
    /** Shows `content` in an import dialog with Cancel and `action`, which
        follows the chord count the content reports (and `materialFits` of
        the content as it stands: the drums toggle changes what it holds);
        `onAction (workflow, content)` runs when it is pressed, while this
        workflow exists. The dialog becomes importDialog(). */
    template <typename Content, typename Action>
    void showImportDialog (const juce::String& title, std::unique_ptr<Content> content, SorvaneDialogOverlay::ButtonDef action,
                           std::function<bool (const Content&)> materialFits, bool automaticAllowed, Action onAction);
    /** Runs `run (append)` at once on an empty progression; otherwise asks
        first whether to add to it or overwrite it, and runs on the answer
        while this workflow exists. */
    void confirmReplacing (const juce::String& question, const Road& road, std::function<void (bool append)> run);

    SorvaneAudioProcessor& processor;
    juce::Component& editor;
    juce::Component::SafePointer<SorvaneDialogOverlay> openDialog;
    std::vector<juce::File> capturedFiles;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ImportWorkflow)
    JUCE_DECLARE_NON_COPYABLE (ImportWorkflow)
};

/** Deletes its file when destroyed. */
struct OwnedFile
{
    explicit OwnedFile (juce::File f) : file (std::move (f)) {}
    ~OwnedFile() { file.deleteFile(); }

    const juce::File file;
    JUCE_DECLARE_NON_COPYABLE (OwnedFile)
};

} // namespace sorvane
