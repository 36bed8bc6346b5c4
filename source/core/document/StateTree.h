#pragma once

// The names shared by the document's state tree and the library file, and the
// value readers and writers both use. Reading cleans what could hurt the
// engine (a non-finite number, a chord of no length, a malformed chord id) and
// leaves sane values exactly as they were, so every round trip holds.

#include "core/document/DocumentRecords.h"
#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <string_view>
#include <vector>

namespace sorvane
{

/** Node-type and property names. Several share a text ("duration", "bpm"):
    they name properties of different node types. */
namespace IDs
{
    // Document state
    inline const juce::Identifier State { "SorvaneState" };
    inline const juce::Identifier Progression { "Progression" };
    inline const juce::Identifier Saved { "Saved" };
    inline const juce::Identifier ChordNode { "Chord" };
    inline const juce::Identifier ProgNode { "SavedProgression" };
    inline const juce::Identifier Root { "root" };
    inline const juce::Identifier Quality { "quality" };
    inline const juce::Identifier Extensions { "extensions" };
    inline const juce::Identifier Display { "display" };
    inline const juce::Identifier Type { "type" };
    inline const juce::Identifier Numeral { "numeral" };
    inline const juce::Identifier Inversion { "inversion" };
    inline const juce::Identifier Octave { "octave" };
    inline const juce::Identifier Bass { "bass" };
    inline const juce::Identifier UpperRoot { "upperRoot" };
    inline const juce::Identifier UpperQuality { "upperQuality" };
    inline const juce::Identifier MelodyNote { "melodyNote" };
    inline const juce::Identifier KeyRoot { "keyRoot" };
    inline const juce::Identifier KeyMode { "keyMode" };
    inline const juce::Identifier KeyOverride { "keyOverride" };
    inline const juce::Identifier MeterNum { "meterNum" };
    inline const juce::Identifier MeterDen { "meterDen" };
    inline const juce::Identifier KeyChanges { "KeyChanges" };
    inline const juce::Identifier KeyChangeNode { "KeyChange" };
    inline const juce::Identifier AfterChordId { "afterChordId" };
    inline const juce::Identifier ChordId { "chordId" };
    inline const juce::Identifier Tied { "tied" };

    // Options and library entries
    inline const juce::Identifier OpenVoicing { "openVoicingEnabled" };
    inline const juce::Identifier EqualVoices { "equalVoices" };
    inline const juce::Identifier DupBass { "dupBass" };
    inline const juce::Identifier DupBassOct { "dupBassOct" };
    inline const juce::Identifier VoiceLeading { "voiceLeading" };
    inline const juce::Identifier KbdTrigger { "keyboardTriggerEnabled" };
    inline const juce::Identifier TriggerRoot { "triggerRootNote" };
    inline const juce::Identifier ChordVel { "chordVelocity" };
    inline const juce::Identifier MelodyVel { "melodyVelocity" };
    inline const juce::Identifier Duration { "duration" };
    inline const juce::Identifier Filter { "filter" };
    inline const juce::Identifier ViewMode { "viewMode" };
    inline const juce::Identifier ActiveId { "activeId" };
    inline const juce::Identifier Id { "id" };
    inline const juce::Identifier Name { "name" };
    inline const juce::Identifier Bpm { "bpm" };
    inline const juce::Identifier Folder { "folder" };
    inline const juce::Identifier FoldersNode { "Folders" };
    inline const juce::Identifier FolderNode { "Folder" };
    inline const juce::Identifier FolderColor { "color" };
    inline const juce::Identifier FolderCollapsed { "collapsed" };

    // Patterns
    inline const juce::Identifier PatternNode { "Pattern" };
    inline const juce::Identifier PatternTotalBeats { "totalBeats" };
    inline const juce::Identifier PatternBpm { "bpm" };
    inline const juce::Identifier PatternTsNum { "tsNum" };
    inline const juce::Identifier PatternTsDen { "tsDen" };
    inline const juce::Identifier PatternMetronome { "metronome" };
    inline const juce::Identifier PatternPreCount { "preCount" };
    inline const juce::Identifier PatternRecordFromDaw { "recordFromDaw" };
    inline const juce::Identifier PatternBars { "bars" };
    inline const juce::Identifier PatternGrouping { "grouping" };
    inline const juce::Identifier PatternStrict { "strict" };
    inline const juce::Identifier PatternNotes { "Notes" };
    inline const juce::Identifier PatternNoteNode { "Note" };
    inline const juce::Identifier PatternStart { "start" };
    inline const juce::Identifier PatternDuration { "duration" };
    inline const juce::Identifier PatternMidi { "midi" };
    inline const juce::Identifier PatternVelocity { "velocity" };
    inline const juce::Identifier PatternVoiceIndex { "voiceIndex" };
    inline const juce::Identifier PatternOctaveShift { "octaveShift" };
    inline const juce::Identifier PatternCcs { "CCs" };
    inline const juce::Identifier PatternCcNode { "CC" };
    inline const juce::Identifier PatternCcBeat { "beat" };
    inline const juce::Identifier PatternCcNum { "num" };
    inline const juce::Identifier PatternCcValue { "value" };

    // Melody
    inline const juce::Identifier MelodyNode { "Melody" };
    inline const juce::Identifier MelodyEvNode { "Ev" };
    inline const juce::Identifier MelodyEvBeat { "b" };
    inline const juce::Identifier MelodyEvOn { "on" };
    inline const juce::Identifier MelodyEvNote { "n" };
    inline const juce::Identifier MelodyEvVel { "v" };
} // namespace IDs

/** Readers of one property: an absent property gives the fallback, a present
    one is converted by juce::var's own rules (text to number, non-zero to
    true), except that a non-finite number gives the fallback and a number
    beyond the int range saturates. */
namespace TreeValues
{
    /** The properties of one node as the readers take them: a value tree's,
        or the attributes of an element read straight from library text
        (as a tree made of that element holds them: the first of a name
        counts). Made for one call; holds neither. */
    class Properties
    {
    public:
        struct Named
        {
            // Pointed to, not copied: an identifier's text is shared by every
            // thread, and readers side by side copying it would all count
            // its uses in one place.
            const juce::Identifier* name;
            juce::var value;
        };

        Properties (const juce::ValueTree& tree) noexcept : tree (&tree) {}
        /** `validText`: every text value is known to be valid UTF-8 (read
            from text that was checked or repaired as a whole). */
        Properties (const Named* first, size_t count, bool validText = false) noexcept
            : list (first), size (count), textIsValid (validText) {}

        /** The value of the property of this name, or nullptr. */
        const juce::var* find (const juce::Identifier& name) const noexcept;

        /** Whether text values need no repair. */
        bool textNeedsNoRepair() const noexcept { return textIsValid; }

    private:
        const juce::ValueTree* tree = nullptr;
        const Named* list = nullptr;
        size_t size = 0;
        bool textIsValid = false;
    };

    juce::String readString (const Properties& node, const juce::Identifier& name, const juce::String& fallback);
    int readInt (const Properties& node, const juce::Identifier& name, int fallback);
    double readDouble (const Properties& node, const juce::Identifier& name, double fallback);
    bool readBool (const Properties& node, const juce::Identifier& name, bool fallback);

    /** A chord length in beats: 4 when absent, not finite or not positive;
        at most kMaxChordBeats. */
    float readChordDuration (const Properties& node);
    constexpr double kMaxChordBeats = 1024.0;

    /** The extension list of a "," joined text: pieces holding nothing but
        white space are dropped, the others kept exactly (untrimmed). */
    juce::StringArray splitExtensions (const juce::String& text);

    /** A note name the program writes as a root: a letter A to G and at
        most one ASCII accidental ("F#", "Bb"). */
    bool isKnownRoot (const juce::String& name);

    /** A key the program can show and analyse: a known root, mode "major" or "minor". */
    bool isKnownKey (const KeyInfo& key);

    /** One "Chord" node as a chord. Its stored "chordId" becomes the chord's
        id only when it is 32 hex digits, not all zero, and no chord in
        `earlier` (the chords read before it from the same list) has it;
        otherwise the chord keeps its fresh id. Values the program would never
        write are brought into its ranges: unknown extensions are dropped
        (each piece trimmed, a repeat kept once), the octave is clamped to
        -2..2 and the inversion to the tones that can be inverted. A chord
        whose root or quality the program does not know becomes a rest of
        the same length with the same id, so timing and key changes hold. */
    Chord readChordNode (const Properties& node, const std::vector<Chord>& earlier);

    /** The same, with the node's "chordId" read apart as `storedId` (the
        property itself is not looked at): a library's reader takes it
        straight from its text. */
    Chord readChordNode (const Properties& node, std::optional<juce::Uuid> storedId, const std::vector<Chord>& earlier);

    /** The id stored as this text: exactly the 32 hex digits (either letter
        case) juce::Uuid::toString writes, not all zero; else nothing. */
    std::optional<juce::Uuid> storedChordId (std::string_view text);

    /** Which "Chord" node to write. The state tree's progression keeps an
        empty melody note; the library file leaves it out; the copy of the
        library inside the state tree, which is never read back, also leaves
        out the id, the inversion and the tie. */
    enum class ChordNodeForm { stateTree, libraryFile, libraryCopy };

    /** One chord as a "Chord" node: its id, names, numeral, inversion,
        octave, bass and upper triad, melody note, duration and (only when
        set) the tie, in that order, less what `form` leaves out. Voicing and
        pitch classes are not kept. */
    juce::ValueTree writeChordNode (const Chord& chord, ChordNodeForm form);

    /** A melody as a "Melody" node of "Ev" events: beat, on (1 or 0), note,
        and the velocity of note-ons only. */
    juce::ValueTree writeMelodyNode (const std::vector<SavedMelodyEvent>& melody);

    /** Key changes as a "KeyChanges" node of "KeyChange" nodes: anchor chord
        id, key root and mode. The key's confidence is not kept. */
    juce::ValueTree writeKeyChanges (const std::vector<KeyChange>& changes);

    /** One "KeyChange" node; the key takes `confidence`, which the node does
        not hold. Readers drop a change whose key is not isKnownKey. */
    KeyChange readKeyChangeNode (const juce::ValueTree& node, double confidence);
} // namespace TreeValues

} // namespace sorvane
