#pragma once

// The document of one instance: the progression with its key changes, the
// meter, the suggestion view and filters, playback and input options, undo
// history and the saved-progression library. Message thread only; the audio
// thread never reads it (the processor copies what it needs).

#include "core/document/DocumentRecords.h"
#include "core/document/PatternRecords.h"
#include "core/suggest/MelodyHarmony.h"
#include "core/suggest/Suggestions.h"
#include "core/theory/MusicTheory.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sorvane
{

class LibraryHub;
struct LibraryChange;
struct SaveOutcome;
struct StartUpRead;

/** The melody of saved events (note-ons paired with their note-offs), as
    tones in start order. */
std::vector<MelodyTone> melodyTonesOf (const std::vector<SavedMelodyEvent>& events);

/** Every operation that changes the document ends by posting the change
    message (sendChangeMessage): asynchronous and coalesced, so listeners see
    the final state of a burst of changes. Panels that write members directly
    post it themselves. */
class AppState : public juce::ChangeBroadcaster
{
public:
    /** One undo or redo entry. The key override comes back with the chords
        only from an edit that changed both (a transposition, an import);
        nothing else (meter, options, library) is part of a snapshot. */
    struct ProgressionSnapshot
    {
        std::vector<Chord> progression;
        std::vector<KeyChange> keyChanges;
        std::optional<KeyInfo> keyOverride;
        bool restoresKeyOverride = false;
    };

    /** How the library file is read as the document is made: at once, or in
        the background (the processor's: a window paints before a large
        library is in memory). Until a background read has landed the lists
        are empty but for what is saved meanwhile, and every library action
        is held, then applied in order on the library read. A plug-in
        instance's read (inBackgroundAfterSetUp) is put off for a moment
        when the copy of the library a host's project carries is at hand
        without it (kept by an earlier process): a host sets an instance up
        right after making it, and a read beside that slows every thread of
        the host. It begins at once when anything waits for the library or
        an editor opens (beginLibraryRead). */
    enum class LibraryLoad { now, inBackground, inBackgroundAfterSetUp };

    explicit AppState (LibraryLoad load = LibraryLoad::now);
    ~AppState() override;

    /** Posts the change message and counts a new revision. Hides the
        broadcaster's own, so that every post through the document counts. */
    void sendChangeMessage();

    /** Counts the change messages posted, but for those that change only the
        held notes. Listeners that compare the document with what they show can
        skip the comparison while it stays the revision they last compared at:
        held notes come from a MIDI keyboard several times a second. */
    juce::uint64 getRevision() const noexcept { return revision; }

    //==========================================================================
    // Hooks: the document's only way to reach the editor and the processor.
    // Every caller skips a hook that is empty.
    std::function<float()> getTempoHook;
    std::function<void (float)> setTempoHook;
    std::function<CapturedPattern()> getPatternHook;
    std::function<void (const CapturedPattern&)> setPatternHook;
    std::function<std::vector<SavedMelodyEvent>()> getMelodyHook;
    std::function<void (const std::vector<SavedMelodyEvent>&)> setMelodyHook;
    std::function<void()> onSavedLoaded;
    /** The library read in the background has landed in the lists. */
    std::function<void()> onLibraryLoaded;

    //==========================================================================
    std::vector<Chord> progression;
    std::vector<KeyChange> keyChanges;  // in the order they were added
    std::vector<LibraryEntry> savedProgressions;
    std::vector<SavedFolder> savedFolders;
    juce::String activeId;              // library entry last loaded or saved; empty for none
    std::optional<KeyInfo> keyOverride; // absent: the key is detected from the chords
    int meterNum = 0, meterDen = 0;     // 0/0 = free meter
    juce::String filter { "diatonic" }; // the category or strength bucket shown
    juce::String viewMode { "type" };   // "type" or "strength"
    juce::StringArray chordToneFilter;  // sharp note names every listed suggestion must contain
    std::optional<int> playingIndex;
    std::optional<int> replaceIndex;    // chord the next chosen suggestion replaces
    juce::String pendingToast;          // one-slot mailbox, emptied by the toast overlay
    bool pendingToastIsError = false;   // the notice reports a failure: it stays until clicked
    bool openVoicingEnabled = false;
    bool equalVoices = false;
    bool dupBass = false;
    int dupBassOct = 1;                 // 1 or 2
    bool voiceLeading = false;
    bool includeMelodyOnExport = false;
    bool autoChordToneFilter = true;
    bool autoTrimImportSilence = true;
    bool splitVoiceTracksOnExport = false;
    bool midiListenEnabled = true;
    std::vector<int> heldPitchClasses;
    int heldBassPitchClass = -1;        // -1 when no note is held
    bool keyboardTriggerEnabled = false;
    juce::String triggerRootNote { "C3" };
    int chordVelocity = 100;
    int melodyVelocity = 100;
    std::vector<ProgressionSnapshot> undoStack; // oldest first, at most kMaxUndoSnapshots
    std::vector<ProgressionSnapshot> redoStack; // oldest first

    static constexpr int kMaxUndoSnapshots = 10;

    //==========================================================================
    // Undo history and small settings

    /** Records progression, key changes and key override for undo and
        empties the redo list. Posts nothing. */
    void pushUndoSnapshot();
    /** Moves the current progression and key changes onto the redo list and
        restores the newest undo snapshot (its key override too when its edit
        set one); nothing when there is none. */
    void undo();
    /** The mirror of undo. */
    void redo();

    /** Sets or clears the key override; always posts, even when nothing changed. */
    void setKeyOverride (std::optional<KeyInfo> key);
    /** Sets or clears the key override as part of the edit that took the
        newest undo snapshot, so that undoing the edit brings back the
        override it found and redoing it this one. Call it after the edit's
        snapshot; always posts. */
    void setKeyOverrideWithLastEdit (std::optional<KeyInfo> key);
    /** The key in force after the chord at `index`: the override or the
        detected key, replaced by the key changes anchored on chords 0..index.
        A negative index gives the starting key. */
    KeyInfo effectiveKeyAfterIndex (int index) const;
    /** The key in force at every chord, in one pass: at chord 0 the starting
        key; at chord i the key after chord i - 1 (effectiveKeyAfterIndex (i - 1)). */
    std::vector<KeyInfo> keysInForce() const;
    /** The key detected from the chords, the override aside. Detection reads
        every chord, and several panels ask on every change: the result is
        kept until a root or a quality changes. */
    KeyInfo detectedKey() const;
    void setFilter (const juce::String& newFilter);
    /** A new value also empties the chord-tone filter. */
    void setReplaceIndex (std::optional<int> index);
    void setHeldPitchClasses (const std::vector<int>& pitchClasses);

    /** MIDI note of a name such as "C3" (60), "c#3", "Db3" or "C-2" (0);
        -1 when it does not parse or lies outside 0..127. */
    static int parseNoteToMidi (const juce::String& name);

    //==========================================================================
    // Progression edits: each takes an undo snapshot first and posts last.

    void addChord (const Chord& chord);
    /** A negative index prepends, one past the end appends. */
    void insertChord (int index, const Chord& chord);
    /** Replaces the chord with this id, keeping its id and tie. */
    void updateChord (juce::Uuid id, const Chord& chord);
    /** Replaces the whole progression (a MIDI import's overwrite). */
    void setProgression (std::vector<Chord> chords);
    void appendProgression (std::vector<Chord> chords);
    void setChordInversion (int index, int inversion);
    /** The octave is clamped to -2..2. */
    void setChordOctave (int index, int octave);

    //==========================================================================
    /** Gives every placeholder that has melody the chord that best fits it
        (harmonizePlaceholders, in the starting key and the document's
        meter), as one edit; chords already set stay. Returns how many were
        filled; with none, nothing changes and nothing is posted. */
    int fillPlaceholders();

    /** The melody the melody hook gives, as tones in start order; none
        without a hook. */
    std::vector<MelodyTone> melodyTones() const;

    //==========================================================================
    /** Writes into every chord the name of the earliest melody note sounding
        during it. Without a melody hook nothing changes. Posts nothing. */
    void refreshMelodyAnnotations();

    //==========================================================================
    /** The suggestions the panel lists outside the pivot view: for the
        selected category ("type" view) or for the selected strength bucket
        over all seven categories ("strength" view), narrowed by the
        chord-tone filter. Reads the document only. */
    std::vector<ChordSuggestion> currentSuggestions() const;

    //==========================================================================
    // The document's form inside the plug-in state

    /** The library copy inside the tree is written for a host's project and
        never read back: the program's kept session leaves it empty, and a
        project keeps it compressed (the same tree, zlib-compressed, as the
        "Saved" node's one property; see LibraryInProject). */
    enum class LibraryCopy { included, leftOut, compressed };
    juce::ValueTree toValueTree (LibraryCopy libraryCopy = LibraryCopy::included) const;
    /** Has the compressed copy made in the background now and after every
        change of the library, so that the first toValueTree (compressed)
        finds it ready or under way. */
    void keepLibraryCopyReady();
    /** Where a plug-in process keeps a copy of this library on disk, makes
        it again a moment after this document's library changes, so that a
        host's next instance finds it (LibraryHub::keepKeptCopyFresh). */
    void keepKeptLibraryCopyFresh();
    /** Ignores a tree that is invalid or not a "SorvaneState"; otherwise
        replaces the stored part of the document and posts. */
    void fromValueTree (const juce::ValueTree& tree);

    //==========================================================================
    // The saved-progression library: one file shared by every instance on the
    // machine. A write takes a lock across processes, merges this instance's
    // own additions, changes and deletions into what the file holds by then,
    // and adopts the merged library, so no instance drops another's work.

    /** The folder every instance of the program and the plug-in on the
        machine shares (~/.config/Sorvane on Linux); created when missing. */
    static juce::File sharedFolder();
    /** The library file "saved_progressions.xml" in the shared folder. */
    static juce::File savedProgressionsFile();
    /** Merges the library lists into the file and adopts the merged lists.
        Waits for a lock another writer holds, up to ten waits of a Lock's.
        False when the file could not be written: the old file stays as it
        was, the lists keep the change, and the next write carries it.
        Posts nothing. */
    bool writeSavedToDisk();

    /** Makes the entry with this id the document (no undo snapshot; an
        unknown id does nothing). */
    void loadSaved (const juce::String& id);
    /** Fills an entry from the document, keeping its id and folder. */
    void captureInto (SavedProgression& entry, const juce::String& name) const;
    /** Adds the document to the library as a new, active entry and writes it
        in the background: the toast says "... saved", or "Couldn't save
        library", once the write is done (finishLibraryWork waits for it). */
    void saveCurrentAs (const juce::String& name, const juce::String& folder);
    /** Overwrites the active entry with the document under this name and
        writes it in the background; saves a new entry in "Default" when the
        active entry is gone. */
    void updateSaved (const juce::String& name);
    /** Removes the entry with this id and writes in the background; an
        unknown id does nothing. */
    void deleteSaved (const juce::String& id);
    /** Folds or unfolds the first folder named so ignoring case; when its
        flag changes, the file is written in the background. */
    void setFolderCollapsed (const juce::String& name, bool collapsed);
    /** Folds or unfolds every folder; when any flag changes, the file is
        written once in the background. */
    void setAllFoldersCollapsed (bool collapsed);
    /** Waits until the library writes and reads running in the background
        are done, and adopts what they filed (the start-up read first, with
        the actions held for it). */
    void finishLibraryWork();
    /** Whether finishLibraryWork() would wait for the library's thread:
        writes or the start-up read still under way. Never waits. */
    bool isLibraryWorkRunning() const;

    /** Whether the library is in the lists: read at once, or read in the
        background and landed. */
    bool isLibraryLoaded() const noexcept { return libraryLoaded; }
    /** Waits for the start-up read, if it has not landed, and takes it in
        with the actions held for it (their writes go on in the background). */
    void waitForLibrary();
    /** Begins the start-up read now if it was put off for the host's set-up:
        the library is about to be shown. */
    void beginLibraryRead();
    /** Before the start-up read lands and while no library action waits for
        it: whether a compressed copy of the library as its file holds it now
        is at hand with nothing read (one an earlier process kept). When it
        is, the next toValueTree with a compressed copy carries it. */
    bool takeLibraryCopyAtHand();

    /** Whether the document differs from the library entry it was loaded
        from or last saved as (activeId) in anything an update would save:
        the chords, key, key changes, meter, voicing options, and through the
        hooks tempo, pattern and melody. Labels the program writes itself
        (numerals, names, voice-led voicings) do not count. False without an
        active entry; saving or updating makes it false again. */
    bool isActiveEntryEdited() const;

    /** Whether this entry holds work the library file does not: its save failed. */
    bool isEntryUnsaved (const juce::String& id) const;
    /** Whether any library change (an entry, a deletion, a folder) failed to
        reach the file, or waits for the library's read to land. */
    bool hasUnsavedLibraryChanges() const;

    /** What the start-up load of the library found that the user should hear of. */
    struct LibraryTrouble
    {
        juce::File backup;        // the kept copy of a file that could not be read, or of a damaged one; null when none was made
        bool notWritable = false; // the library folder takes no file, or the library's name is a folder
        bool salvaged = false;    // the file was damaged: the entries below were read from it, the backup holds it whole
        int entriesRecovered = 0, entriesUnreadable = 0;
    };
    LibraryTrouble libraryTroubleAtStartUp;

private:
    void loadLibraryAtStartUp (LibraryLoad load);
    /** Takes in what the start-up read found, then the actions held for it. */
    void takeStartUpRead (StartUpRead& read, bool first);

    /** A library action taken before the start-up read landed. */
    struct HeldLibraryAction
    {
        enum class Kind { saveNew, update, remove, fold, foldAll };
        Kind kind = Kind::saveNew;
        /** saveNew: the new entry; update: what was captured, under the id it updates. */
        SavedProgression entry;
        /** saveNew: the folder asked for; remove: the id; fold: the folder's name. */
        juce::String text;
        bool collapsed = false;
        bool withPattern = false, withMelody = false; // update: what captureInto took
    };
    std::vector<HeldLibraryAction> heldLibraryActions;
    void applyHeldLibraryActions();
    bool libraryLoaded = false;
    bool landingInConstructor = false;

    /** `beforeMerge`, when given, sees what the file holds before this
        instance's lists are merged into it, and may change the lists. */
    using BeforeMerge = std::function<void (const SavedLibrary& onDisk)>;
    bool writeLibraryFile (const BeforeMerge& beforeMerge = {});
    bool writeMergedLibrary (const juce::File& file, SavedLibrary onDisk, const BeforeMerge& beforeMerge = {});
    /** Takes in a library another document of this process filed, or a
        change of the file seen from outside, keeping this one's unsaved work;
        with what became of this document's own changes written into it. */
    void adoptFiledLibrary (std::shared_ptr<const SavedLibrary> library, std::vector<SaveOutcome> outcomes,
                            std::vector<std::shared_ptr<const SavedLibrary>> exactlyFrom);
    /** Sends one action's change to the writer thread; `toast` says it went through. */
    void writeChangeLater (LibraryChange change, juce::String toast);
    void reportBackgroundWriteFailed();
    /** Notes the active entry as this window now knows it: a later update
        over a version saved elsewhere since then keeps both. */
    void noteActiveEntryAsSeen();
    /** Tells the user whether a library write went through. */
    void reportLibraryWrite (bool written, const juce::String& successToast);
    /** Notes which entries differ from the library as last filed. */
    void noteUnsavedEntries();
    /** The library copy for a project, compressed: shared by the process's
        documents and made once per library change while the lists hold no
        unsaved work, else made of the lists now. */
    std::shared_ptr<const juce::MemoryBlock> compressedLibraryCopy() const;
    std::shared_ptr<const juce::MemoryBlock> copyAtHand; // see takeLibraryCopyAtHand
    static bool canCreateFileIn (const juce::File& folder);

    std::unordered_set<juce::String> unsavedEntryIds;
    bool unsavedLibraryChanges = false;

    /** The changes sent to the writer thread and not yet answered. */
    struct PendingSave
    {
        juce::uint64 ticket = 0;
        juce::String toast;
    };
    std::vector<PendingSave> pendingSaves;
    /** The lists hold a change no write in flight carries (one failed): the
        next write sends the whole lists, so that it carries it too. */
    bool libraryDirty = false;

    /** Every document of the process shares one. */
    std::shared_ptr<LibraryHub> libraryHub;

    /** The library as this instance last read, wrote or adopted from the
        file: its own changes are what its lists hold beyond this. */
    std::shared_ptr<const SavedLibrary> libraryAsFiled = std::make_shared<const SavedLibrary>();

    /** The active entry as it was when this window loaded or saved it. */
    std::optional<SavedProgression> activeEntryAsSeen;
    /** The document as the active entry left it: what isActiveEntryEdited
        compares with. Taken after loading (tempo, pattern and melody as the
        hooks then give them back) and on every save. */
    std::optional<SavedProgression> documentAsSaved;

    void restoreSnapshot (std::vector<ProgressionSnapshot>& from, std::vector<ProgressionSnapshot>& to);

    juce::uint64 revision = 0;

    /** The roots and qualities the kept detection read, and its result. */
    mutable std::vector<std::pair<juce::String, juce::String>> detectedFrom;
    mutable std::optional<KeyInfo> detected;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppState)
};

} // namespace sorvane
