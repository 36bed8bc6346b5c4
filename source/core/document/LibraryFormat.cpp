// The library's records as the "Saved" tree of the library file, both ways.
// Attributes are written in a fixed order and optional ones only when they
// hold something, so files stay small and diff cleanly. Reading takes what it
// finds, falls back to the defaults for what is missing, and cleans numbers
// that could hurt playback (non-finite, negative lengths, MIDI values out of
// range) the way the state tree does.

#include "core/document/LibraryFile.h"

#include "core/document/StateTree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sorvane
{

namespace
{
    using namespace TreeValues;

    // MIDI data values run from 0 to 127; the same bound also caps a pattern note's octave shift
    // further down.
    constexpr int kMaxMidiValue = 127;
    // A pattern spans a bar or two; the chord bound keeps a hostile length
    // from stalling playback on one pattern.
    constexpr double kMaxPatternBeats = kMaxChordBeats;
    // A shorter pattern would repeat so often that it is no rhythm: it counts as none.
    constexpr double kShortestPatternBeats = 1.0 / 16.0;
    // Beyond any tempo the program plays; keeps the narrowing to float finite.
    constexpr double kMaxStoredTempo = 1000.0;
    // A bar never holds a beat group longer than this.
    constexpr int kMaxGroupBeats = 64;
    constexpr int kMaxGroups = 4; // TimeSigGrouping holds four group lengths

    // Clamps what readInt gives instead of dropping the value: 200 reads as 127 and -5 as 0. The
    // fallback goes through the clamp too.
    int readMidiValue (const juce::ValueTree& node, const juce::Identifier& name, int fallback)
    {
        return juce::jlimit (0, kMaxMidiValue, readInt (node, name, fallback));
    }

    // Beat positions and lengths are clamped into 0..kMaxPatternBeats, so a negative duration such
    // as -2 reads as 0 and one past the bound reads as the bound.
    double readBeat (const juce::ValueTree& node, const juce::Identifier& name, double fallback)
    {
        return juce::jlimit (0.0, kMaxPatternBeats, readDouble (node, name, fallback));
    }

    /** An event stored at a time that is not a finite number has no place on
        the beat line: it is dropped rather than moved to some default time. */
    bool hasNonFiniteTime (const juce::ValueTree& event, const juce::Identifier& name)
    {
        // A missing property is not counted as non-finite: that event stays and its time falls
        // back to the reader's default, 0.
        return event.hasProperty (name) && ! std::isfinite ((double) event[name]);
    }

    /** Like the C library's atoi (leading blanks, an optional sign, digits up
        to the first other character; none reads as 0), saturating at
        kMaxGroupBeats so no group length overflows a sum. */
    int readGroupLength (const juce::String& piece)
    {
        // The pointer walks the UTF-8 text character by character; leading whitespace is skipped
        // before the sign is looked for.
        auto p = piece.getCharPointer();
        while (p.isWhitespace())
            ++p;

        // The sign is noted before it is skipped. A lone "-" with no digits after it gives 0,
        // because negating 0 changes nothing.
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;

        // Because every step is clamped, value never exceeds 64, so value * 10 + 9 stays far below
        // int overflow. For example, "999" gives 9, then min(99, 64) = 64, then min(649, 64) = 64.
        int value = 0;
        for (; p.isDigit(); ++p)
            value = std::min (value * 10 + (int) (*p - '0'), kMaxGroupBeats);

        // A negative result, for example "-3" giving -3, makes readGrouping reject the whole
        // grouping.
        return negative ? -value : value;
    }

    /** The grouping is all or nothing: a length below 1 or a fifth group
        leaves it unset. */
    TimeSigGrouping readGrouping (const juce::String& text)
    {
        // Starting from unset lets every early return and the normal end share one shape: either a
        // complete grouping or none at all.
        auto grouping = TimeSigGrouping::unset();

        // Pieces are split on commas only, with no quote characters. A blank piece, such as one
        // between two commas or after a trailing comma, is skipped rather than ending the
        // grouping.
        for (const auto& piece : juce::StringArray::fromTokens (text, ",", ""))
        {
            if (piece.trim().isEmpty())
                continue;

            // Examples: "3,3,2" gives three groups 3, 3, 2. "2,0" and "2,x" are unset, because "x"
            // reads as 0. "1,1,1,1,1" is unset, because the fifth piece finds count already at 4.
            const int length = readGroupLength (piece);
            // The count check comes before the write below, so groups[] is never indexed past its
            // four slots.
            if (length <= 0 || grouping.count == kMaxGroups)
                return TimeSigGrouping::unset();

            grouping.groups[grouping.count++] = length;
        }

        return grouping;
    }

    juce::String groupingText (const TimeSigGrouping& grouping)
    {
        juce::StringArray lengths;
        // Taking the smaller of count and kMaxGroups keeps a count above four from reading past
        // the groups array.
        for (int i = 0; i < std::min (grouping.count, kMaxGroups); ++i)
            lengths.add (juce::String (grouping.groups[i]));
        // Lengths are joined with no spaces, so {3,3,2} becomes "3,3,2", which readGrouping reads
        // back to the same groups.
        return lengths.joinIntoString (",");
    }

    //==========================================================================
    CapturedPattern readPattern (const juce::ValueTree& node)
    {
        CapturedPattern pattern;
        // A stored length below 1/16 beat counts as no length at all. For example, 0.05 is stored
        // as 0.0.
        pattern.totalBeats = readBeat (node, IDs::PatternTotalBeats, 0.0);
        if (pattern.totalBeats < kShortestPatternBeats)
            pattern.totalBeats = 0.0;

        auto& settings = pattern.settings;
        // Judged after narrowing: a tiny positive double is 0 as a float.
        const auto bpm = (float) std::min (readDouble (node, IDs::PatternBpm, 120.0), kMaxStoredTempo);
        settings.bpm = bpm > 0.0f ? bpm : 120.0f;
        // A meter part below 1 would divide a bar into nothing.
        settings.tsNum = std::max (1, readInt (node, IDs::PatternTsNum, 4));
        settings.tsDen = std::max (1, readInt (node, IDs::PatternTsDen, 4));
        settings.metronome = readBool (node, IDs::PatternMetronome, true);
        settings.preCount = readBool (node, IDs::PatternPreCount, true);
        settings.recordFromDaw = readBool (node, IDs::PatternRecordFromDaw, false);
        // Bars is either 1 or 2: stored 2 or more reads as 2, and anything else (0, -3, missing)
        // reads as 1.
        settings.bars = readInt (node, IDs::PatternBars, 1) >= 2 ? 2 : 1;
        // A missing grouping attribute reads as empty text, which readGrouping turns into unset.
        settings.grouping = readGrouping (readString (node, IDs::PatternGrouping, {}));
        pattern.strict = readBool (node, IDs::PatternStrict, false);

        // Every child counts, whatever its element name.
        for (const auto& note : node.getChildWithName (IDs::PatternNotes))
        {
            // Only a start time that is stored and not finite drops the note. A non-finite
            // duration is left to readBeat's clamp.
            if (hasNonFiniteTime (note, IDs::PatternStart))
                continue;

            // An octave shift is kept within ±127 semitones, the widest distance between two MIDI
            // notes.
            constexpr int kMaxOctaveShift = kMaxMidiValue; // semitones: no shift moves a note further
            // Field order is start, duration, midi, velocity, voice index, octave shift. The voice
            // index is floored at 0 but has no upper bound here.
            pattern.notes.push_back ({ readBeat (note, IDs::PatternStart, 0.0),
                                       readBeat (note, IDs::PatternDuration, 0.0),
                                       readMidiValue (note, IDs::PatternMidi, 0),
                                       readMidiValue (note, IDs::PatternVelocity, 100),
                                       std::max (0, readInt (note, IDs::PatternVoiceIndex, 0)),
                                       juce::jlimit (-kMaxOctaveShift, kMaxOctaveShift,
                                                     readInt (note, IDs::PatternOctaveShift, 0)) });
        }

        // A CC event with a missing controller number reads as controller 64, and a missing value
        // reads as 0. Events with a non-finite beat are dropped.
        for (const auto& cc : node.getChildWithName (IDs::PatternCcs))
            if (! hasNonFiniteTime (cc, IDs::PatternCcBeat))
                pattern.ccs.push_back ({ readBeat (cc, IDs::PatternCcBeat, 0.0),
                                         readMidiValue (cc, IDs::PatternCcNum, 64),
                                         readMidiValue (cc, IDs::PatternCcValue, 0) });

        return pattern;
    }

    // Every setting is written on every pattern. The grouping and strict flag are written only
    // when they differ from readPattern's defaults (unset and false), so leaving them out reads
    // back the same.
    juce::ValueTree writePattern (const CapturedPattern& pattern)
    {
        const auto& settings = pattern.settings;
        juce::ValueTree node (IDs::PatternNode);
        node.setProperty (IDs::PatternTotalBeats, pattern.totalBeats, nullptr);
        node.setProperty (IDs::PatternBpm, (double) settings.bpm, nullptr);
        node.setProperty (IDs::PatternTsNum, settings.tsNum, nullptr);
        node.setProperty (IDs::PatternTsDen, settings.tsDen, nullptr);
        node.setProperty (IDs::PatternMetronome, settings.metronome, nullptr);
        node.setProperty (IDs::PatternPreCount, settings.preCount, nullptr);
        node.setProperty (IDs::PatternRecordFromDaw, settings.recordFromDaw, nullptr);
        node.setProperty (IDs::PatternBars, settings.bars, nullptr);

        if (settings.grouping.count > 0)
            node.setProperty (IDs::PatternGrouping, groupingText (settings.grouping), nullptr);

        if (pattern.strict)
            node.setProperty (IDs::PatternStrict, true, nullptr);

        // The notes list is appended even when empty, while the CC list further down is appended
        // only when it holds events.
        juce::ValueTree notes (IDs::PatternNotes);
        for (const auto& note : pattern.notes)
        {
            juce::ValueTree n (IDs::PatternNoteNode);
            n.setProperty (IDs::PatternStart, note.start, nullptr);
            n.setProperty (IDs::PatternDuration, note.duration, nullptr);
            n.setProperty (IDs::PatternMidi, note.midi, nullptr);
            n.setProperty (IDs::PatternVelocity, note.velocity, nullptr);
            n.setProperty (IDs::PatternVoiceIndex, note.voiceIndex, nullptr);
            n.setProperty (IDs::PatternOctaveShift, note.octaveShift, nullptr);
            notes.appendChild (n, nullptr);
        }
        node.appendChild (notes, nullptr);

        if (! pattern.ccs.empty())
        {
            juce::ValueTree ccs (IDs::PatternCcs);
            for (const auto& cc : pattern.ccs)
            {
                juce::ValueTree c (IDs::PatternCcNode);
                c.setProperty (IDs::PatternCcBeat, cc.beat, nullptr);
                c.setProperty (IDs::PatternCcNum, cc.num, nullptr);
                c.setProperty (IDs::PatternCcValue, cc.value, nullptr);
                ccs.appendChild (c, nullptr);
            }
            node.appendChild (ccs, nullptr);
        }

        return node;
    }

    //==========================================================================
    std::vector<SavedMelodyEvent> readMelody (const juce::ValueTree& node)
    {
        std::vector<SavedMelodyEvent> melody;

        // Only direct children of the melody's own type are taken. A beat is floored at 0 with no
        // upper bound. "on" is true for any nonzero value and defaults to note-on when missing.
        for (const auto& ev : node)
        {
            if (! ev.hasType (IDs::MelodyEvNode) || hasNonFiniteTime (ev, IDs::MelodyEvBeat))
                continue;

            melody.push_back ({ std::max (0.0, readDouble (ev, IDs::MelodyEvBeat, 0.0)),
                                readInt (ev, IDs::MelodyEvOn, 1) != 0,
                                readMidiValue (ev, IDs::MelodyEvNote, 60),
                                readMidiValue (ev, IDs::MelodyEvVel, 100) });
        }

        return melody;
    }

    std::vector<KeyChange> readKeyChanges (const juce::ValueTree& node)
    {
        std::vector<KeyChange> changes;

        // A change naming no chord is kept: it simply affects nothing. One to
        // a key the program does not know is dropped. A stored key carries
        // no confidence.
        for (const auto& child : node)
            if (child.hasType (IDs::KeyChangeNode))
                if (auto change = readKeyChangeNode (child, 0.0); isKnownKey (change.key))
                    changes.push_back (std::move (change));

        return changes;
    }

    //==========================================================================
    SavedProgression readEntry (const juce::ValueTree& node)
    {
        // Properties come first, then chords in document order. Each chord is read with the chords
        // before it already in the list, then the pattern, melody and key changes.
        auto entry = LibraryFile::readEntryProperties (node);

        for (const auto& child : node)
            if (child.hasType (IDs::ChordNode))
                entry.chords.push_back (readChordNode (child, entry.chords));

        LibraryFile::readEntryParts (entry, node);
        return entry;
    }

    // Only id and name are always written. Each other attribute is written only when it differs
    // from the default readEntryProperties falls back to. For example, bpm 0 is left out and reads
    // back as 0.
    juce::ValueTree writeEntry (const SavedProgression& entry)
    {
        juce::ValueTree node (IDs::ProgNode);
        node.setProperty (IDs::Id, entry.id, nullptr);
        node.setProperty (IDs::Name, entry.name, nullptr);

        if (entry.folder.isNotEmpty())
            node.setProperty (IDs::Folder, entry.folder, nullptr);

        if (entry.bpm > 0.0f)
            node.setProperty (IDs::Bpm, (double) entry.bpm, nullptr);

        // Both meter parts are written, or neither; the reader likewise zeroes both when either is
        // not positive.
        if (entry.meterNum > 0 && entry.meterDen > 0)
        {
            node.setProperty (IDs::MeterNum, entry.meterNum, nullptr);
            node.setProperty (IDs::MeterDen, entry.meterDen, nullptr);
        }

        if (entry.equalVoices)
            node.setProperty (IDs::EqualVoices, true, nullptr);

        // The bass octave is written only alongside the doubled-bass flag. Without the flag the
        // reader gets its default octave of 1.
        if (entry.dupBass)
        {
            node.setProperty (IDs::DupBass, true, nullptr);
            node.setProperty (IDs::DupBassOct, entry.dupBassOct, nullptr);
        }

        if (entry.openVoicingEnabled)
            node.setProperty (IDs::OpenVoicing, true, nullptr);

        if (entry.voiceLeading)
            node.setProperty (IDs::VoiceLeading, true, nullptr);

        if (entry.key.has_value())
        {
            node.setProperty (IDs::KeyRoot, entry.key->root, nullptr);
            node.setProperty (IDs::KeyMode, entry.key->mode, nullptr);
        }

        // Children go in the order chords, pattern, melody, key changes. writeEntryText streams
        // the same order, so the two outputs match.
        for (const auto& chord : entry.chords)
            node.appendChild (writeChordNode (chord, ChordNodeForm::libraryFile), nullptr);

        if (entry.pattern.isPresent())
            node.appendChild (writePattern (entry.pattern), nullptr);

        if (! entry.melody.empty())
            node.appendChild (writeMelodyNode (entry.melody), nullptr);

        if (! entry.keyChanges.empty())
            node.appendChild (writeKeyChanges (entry.keyChanges), nullptr);

        return node;
    }
} // namespace

//==============================================================================
SavedProgression LibraryFile::readEntryProperties (const TreeValues::Properties& node)
{
    SavedProgression entry;
    entry.id = readString (node, IDs::Id, {});
    entry.name = readString (node, IDs::Name, {});
    entry.folder = readString (node, IDs::Folder, {});
    // Tempo is clamped before it is narrowed to float: 2000 reads as 1000, and -5 reads as 0. 0
    // means no tempo, which writeEntry leaves out.
    entry.bpm = (float) juce::jlimit (0.0, kMaxStoredTempo, readDouble (node, IDs::Bpm, 0.0));

    // The meter is all or nothing: a stored 7/0 or a missing numerator leaves both parts at 0.
    entry.meterNum = readInt (node, IDs::MeterNum, 0);
    entry.meterDen = readInt (node, IDs::MeterDen, 0);
    if (entry.meterNum <= 0 || entry.meterDen <= 0)
        entry.meterNum = entry.meterDen = 0;

    entry.equalVoices = readBool (node, IDs::EqualVoices, false);
    entry.dupBass = readBool (node, IDs::DupBass, false);
    // The doubled-bass octave is either 1 or 2: 2 or more gives 2, and anything else, including a
    // missing value, gives 1.
    entry.dupBassOct = readInt (node, IDs::DupBassOct, 1) >= 2 ? 2 : 1;
    entry.openVoicingEnabled = readBool (node, IDs::OpenVoicing, false);
    entry.voiceLeading = readBool (node, IDs::VoiceLeading, false);

    // A key read from the library was stored, not detected: it carries no
    // confidence. One the program does not know reads as no key at all.
    static const juce::String major ("major"); // made once, not for every entry
    // A key is read only when a root is stored. A root with no mode defaults to "major", and a key
    // isKnownKey rejects leaves entry.key empty.
    if (node.find (IDs::KeyRoot) != nullptr)
        if (KeyInfo key { readString (node, IDs::KeyRoot, {}), readString (node, IDs::KeyMode, major), 0.0 }; isKnownKey (key))
            entry.key = key;

    return entry;
}

void LibraryFile::readEntryParts (SavedProgression& entry, const juce::ValueTree& node)
{
    // Only the first child of each name is read; any later duplicates are ignored.
    if (const auto pattern = node.getChildWithName (IDs::PatternNode); pattern.isValid())
        entry.pattern = readPattern (pattern);

    if (const auto melody = node.getChildWithName (IDs::MelodyNode); melody.isValid())
        entry.melody = readMelody (melody);

    if (const auto changes = node.getChildWithName (IDs::KeyChanges); changes.isValid())
        entry.keyChanges = readKeyChanges (changes);
}

//==============================================================================
juce::ValueTree LibraryFile::savedLibraryToTree (const std::vector<LibraryEntry>& entries,
                                                 const std::vector<SavedFolder>& folders)
{
    // The folder list is added only when there is at least one folder. A library without folders
    // is then just the "Saved" element with entry children.
    juce::ValueTree saved (IDs::Saved);

    if (! folders.empty())
    {
        juce::ValueTree list (IDs::FoldersNode);

        for (const auto& folder : folders)
        {
            juce::ValueTree node (IDs::FolderNode);
            node.setProperty (IDs::Name, folder.name, nullptr);
            node.setProperty (IDs::FolderColor, folder.color, nullptr);

            // Collapsed is written only when true, and readFolders defaults it to false, so
            // leaving it out reads back the same.
            if (folder.collapsed)
                node.setProperty (IDs::FolderCollapsed, true, nullptr);

            list.appendChild (node, nullptr);
        }

        saved.appendChild (list, nullptr);
    }

    for (const auto& entry : entries)
        saved.appendChild (writeEntry (entry), nullptr);

    return saved;
}

std::vector<LibraryEntry> LibraryFile::parseSavedTree (const juce::ValueTree& tree)
{
    std::vector<LibraryEntry> entries;

    // An invalid tree, or one whose type is not "Saved", yields an empty list rather than entries
    // from a foreign tree.
    if (! tree.isValid() || ! tree.hasType (IDs::Saved))
        return entries;

    // An entry is large: moving all of them each time the list grows costs more than reading them.
    entries.reserve ((size_t) tree.getNumChildren());
    // Children of other types, such as the folder list, are skipped here; readFolders reads
    // folders separately.
    for (const auto& child : tree)
        if (child.hasType (IDs::ProgNode))
            entries.push_back (readEntry (child));

    return entries;
}

SavedLibrary LibraryFile::takeSavedXml (juce::XmlElement& saved)
{
    SavedLibrary library;
    // Only the first folder list counts, as in readFolders. Later folder lists and elements with
    // other tags are freed unread.
    juce::ValueTree folders; // the first "Folders" child, as readFolders takes it

    const auto entryTag = IDs::ProgNode.toString();
    const auto foldersTag = IDs::FoldersNode.toString();
    library.entries.reserve ((size_t) saved.getNumChildElements());

    // The loop always takes the first child and removes it at the end of each pass. So each
    // element is freed right after it is read, and only one child's tree exists at a time.
    while (auto* child = saved.getFirstChildElement())
    {
        if (! child->isTextElement())
        {
            // A tree's type is its element's tag name, compared exactly.
            const auto& tag = child->getTagName();
            if (tag == entryTag || (tag == foldersTag && ! folders.isValid()))
            {
                // Text has to go before conversion, since a value tree cannot hold text nodes.
                dropTextElements (*child);
                auto tree = juce::ValueTree::fromXml (*child);
                if (tag == entryTag)
                    library.entries.push_back (readEntry (tree));
                else
                    folders = std::move (tree);
            }
        }

        saved.removeChildElement (child, true);
    }

    // Putting the kept folder list back into a bare "Saved" tree lets readFolders apply its usual
    // rules: trimming names and skipping empty ones.
    juce::ValueTree savedTree (IDs::Saved);
    if (folders.isValid())
        savedTree.appendChild (folders, nullptr);
    library.folders = readFolders (savedTree);
    return library;
}

void LibraryFile::dropTextElements (juce::XmlElement& element)
{
    // The next sibling is taken before the current child is removed, because removal with deletion
    // frees the child and its link to the next one.
    for (auto* child = element.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->isTextElement())
            element.removeChildElement (child, true);
        else
            dropTextElements (*child);
        child = next;
    }
}

juce::String LibraryFile::ensureFolderIn (std::vector<SavedFolder>& folders, const juce::String& name)
{
    // Example: with folders {"Jazz"}, " jazz " trims to "jazz" and findFolder matches "Jazz"
    // ignoring case, so "Jazz" is returned. An empty or all-blank name becomes "Default".
    auto wanted = name.trim();
    if (wanted.isEmpty())
        wanted = "Default";

    if (const auto found = findFolder (folders, wanted); found != folders.end())
        return found->name;

    // A new folder's colour index is the folder count before it is added. With two folders, for
    // example, the new one gets colour 2 and starts expanded.
    folders.push_back ({ wanted, (int) folders.size(), false });
    return wanted;
}

//==============================================================================
namespace LibraryFile
{
    std::vector<SavedFolder> readFolders (const juce::ValueTree& savedTree)
    {
        std::vector<SavedFolder> folders;

        // Only children of the first folder list are read. A missing list gives an empty folder
        // vector.
        for (const auto& node : savedTree.getChildWithName (IDs::FoldersNode))
        {
            if (! node.hasType (IDs::FolderNode))
                continue;

            // Names are not de-duplicated: folder lookups take the first match.
            const auto name = readString (node, IDs::Name, {}).trim();
            if (name.isNotEmpty())
                folders.push_back ({ name, readInt (node, IDs::FolderColor, 0), readBool (node, IDs::FolderCollapsed, false) });
        }

        return folders;
    }

    namespace
    {
        bool sameKey (const KeyInfo& a, const KeyInfo& b)
        {
            // Confidence is compared too, so two keys that differ only in confidence are not the
            // same here. Callers then fall back to comparing the written form.
            return a.root == b.root && a.mode == b.mode && a.confidence == b.confidence;
        }

        bool sameChord (const Chord& a, const Chord& b)
        {
            return a.id == b.id && a.root == b.root && a.quality == b.quality && a.extensions == b.extensions
                && a.display == b.display && a.type == b.type && a.numeral == b.numeral
                && a.inversion == b.inversion && a.octave == b.octave && a.bass == b.bass
                && a.upperRoot == b.upperRoot && a.upperQuality == b.upperQuality && a.melodyNote == b.melodyNote
                && a.duration == b.duration && a.tied == b.tied && a.voicing == b.voicing;
        }

        // excludedNoteCount and softQuantize are compared although writePattern writes neither. So
        // false here does not mean two patterns would be written differently.
        bool samePattern (const CapturedPattern& a, const CapturedPattern& b)
        {
            const auto sameNote = [] (const PatternNote& x, const PatternNote& y)
            {
                return x.start == y.start && x.duration == y.duration && x.midi == y.midi && x.velocity == y.velocity
                    && x.voiceIndex == y.voiceIndex && x.octaveShift == y.octaveShift;
            };
            const auto sameCc = [] (const PatternCcEvent& x, const PatternCcEvent& y)
            {
                return x.beat == y.beat && x.num == y.num && x.value == y.value;
            };
            const auto& s = a.settings;
            const auto& t = b.settings;
            return std::equal (a.notes.begin(), a.notes.end(), b.notes.begin(), b.notes.end(), sameNote)
                && std::equal (a.ccs.begin(), a.ccs.end(), b.ccs.begin(), b.ccs.end(), sameCc)
                && a.totalBeats == b.totalBeats && a.strict == b.strict && a.excludedNoteCount == b.excludedNoteCount
                && s.bpm == t.bpm && s.tsNum == t.tsNum && s.tsDen == t.tsDen && s.metronome == t.metronome
                && s.preCount == t.preCount && s.recordFromDaw == t.recordFromDaw && s.bars == t.bars
                && s.softQuantize == t.softQuantize && s.grouping.count == t.grouping.count
                && std::equal (std::begin (s.grouping.groups), std::end (s.grouping.groups), std::begin (t.grouping.groups));
        }

        /** Every field equal: then both are written alike. Fields the file
            does not keep may differ while the written entries do not, so
            false only means "compare what is written". */
        bool sameFields (const SavedProgression& a, const SavedProgression& b)
        {
            // Comparison is field by field and in list order. A reordered chord or melody event
            // makes the entries differ.
            const auto sameEvent = [] (const SavedMelodyEvent& x, const SavedMelodyEvent& y)
            {
                return x.beat == y.beat && x.on == y.on && x.note == y.note && x.velocity == y.velocity;
            };
            const auto sameChange = [] (const KeyChange& x, const KeyChange& y)
            {
                return x.afterChordId == y.afterChordId && sameKey (x.key, y.key);
            };
            return a.id == b.id && a.name == b.name && a.folder == b.folder && a.bpm == b.bpm
                && a.meterNum == b.meterNum && a.meterDen == b.meterDen && a.equalVoices == b.equalVoices
                && a.dupBass == b.dupBass && a.dupBassOct == b.dupBassOct
                && a.openVoicingEnabled == b.openVoicingEnabled && a.voiceLeading == b.voiceLeading
                && a.key.has_value() == b.key.has_value() && (! a.key.has_value() || sameKey (*a.key, *b.key))
                && std::equal (a.chords.begin(), a.chords.end(), b.chords.begin(), b.chords.end(), sameChord)
                && std::equal (a.keyChanges.begin(), a.keyChanges.end(), b.keyChanges.begin(), b.keyChanges.end(), sameChange)
                && std::equal (a.melody.begin(), a.melody.end(), b.melody.begin(), b.melody.end(), sameEvent)
                && samePattern (a.pattern, b.pattern);
        }
    } // namespace

    bool sameWhenWritten (const SavedProgression& a, const SavedProgression& b)
    {
        // A save compares every entry; building both trees is for the few that differ.
        return sameFields (a, b) || writeEntry (a).isEquivalentTo (writeEntry (b));
    }

    juce::String toText (const SavedLibrary& library)
    {
        // The text comes from JUCE's XML writer. When no element can be made, the result is an
        // empty string.
        const auto xml = savedLibraryToTree (library.entries, library.folders).createXml();
        return xml != nullptr ? xml->toString() : juce::String();
    }

} // namespace LibraryFile

} // namespace sorvane

//==============================================================================
// The file text streamed straight from the entries: what toText gives, byte
// for byte, without a tree or a string of the whole library. Each element is
// written as juce::XmlElement::writeElementAsText writes it: attributes
// wrapped once a line's attributes pass 60 bytes, characters outside a small
// legal set escaped (so the text is ASCII), children two spaces in.
namespace sorvane::LibraryFile
{
namespace
{
    // This matches the attribute wrap width of JUCE's XML writer, which writeText copies byte for
    // byte.
    constexpr int kLineWrap = 60;
    constexpr size_t kChunkBytes = size_t (1) << 20; // what goes to the file at a time

    // Collects text in a string and hands it to the stream a chunk at a time. Once a write fails,
    // ok stays false and every later write is skipped.
    class TextSink
    {
    public:
        explicit TextSink (juce::OutputStream& o) : out (o) { buffer.reserve (kChunkBytes + 4096); }

        void put (char c) { buffer.push_back (c); }
        void put (const char* text, size_t n) { buffer.append (text, n); }
        void put (const char* text) { buffer.append (text); }
        void spaces (size_t n) { buffer.append (n, ' '); }
        size_t size() const noexcept { return buffer.size(); }

        // Example: "Am7 & é" appends "Am7 " as one run, then "&amp;", the space, then "&#233;" for
        // U+00E9. A newline becomes "&#10;".
        void putEscaped (const juce::String& text)
        {
            for (auto p = text.getCharPointer();;)
            {
                // Runs of legal characters, most of any text here, go in at once.
                const auto* run = p.getAddress();
                auto* end = run;
                // The table marks only ASCII bytes, and the terminator is not one of them. So the
                // scan stops at the string's end, and a multibyte character always stops it at its
                // lead byte.
                while (legal[(unsigned char) *end])
                    ++end;
                buffer.append (run, (size_t) (end - run));
                p = juce::CharPointer_UTF8 (end);

                // getAndAdvance decodes one whole UTF-8 character, so the escape below carries its
                // code point, not a single byte.
                const auto c = (juce::uint32) p.getAndAdvance();
                if (c == 0)
                    return;
                switch (c)
                {
                    case '&': put ("&amp;"); break;
                    case '"': put ("&quot;"); break;
                    case '>': put ("&gt;"); break;
                    case '<': put ("&lt;"); break;
                    default:
                        put ("&#");
                        put (std::to_string (c).c_str());
                        put (';');
                        break;
                }
            }
        }

        /** Hands a full chunk to the stream; false once a write failed. */
        bool pass()
        {
            // Nothing is written until the buffer reaches a chunk. Below that size only the
            // failure state is reported, so callers can stop at the first failed write.
            if (buffer.size() >= kChunkBytes)
                return drain();
            return ok;
        }

        bool drain()
        {
            // The && skips the stream once a write has failed. The buffer is still cleared, so
            // memory does not grow after a failure.
            ok = ok && out.write (buffer.data(), buffer.size());
            written += (juce::int64) buffer.size();
            buffer.clear();
            return ok;
        }

        juce::int64 written = 0;

        /** A number's digits, as juce::String (int) gives them. */
        void putInt (int value)
        {
            // Sixteen characters hold any int: "-2147483648" is eleven characters plus the
            // terminator.
            char digits[16];
            const auto n = std::snprintf (digits, sizeof (digits), "%d", value);
            buffer.append (digits, (size_t) n);
        }

    private:
        /** The characters juce::XmlElement writes as they are; all ASCII, the terminator not among them. */
        static inline const std::array<bool, 256> legal = []
        {
            // Bytes 128 to 255 stay false, so every non-ASCII character goes through the numeric
            // escape.
            std::array<bool, 256> table {};
            for (int c = 0; c < 128; ++c)
                table[(size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                 || (c != 0 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", c) != nullptr);
            return table;
        }();

        juce::OutputStream& out;
        std::string buffer;
        bool ok = true;
    };

    /** One element's start tag, attribute by attribute. */
    class Element
    {
    public:
        // attIndent lines wrapped attributes up with the first one. For example, indent 2 and the
        // tag "Chord" give 8 spaces, and each attribute then begins with its own leading space.
        Element (TextSink& s, size_t indentation, const juce::Identifier& tag)
            : sink (s), indent (indentation), name (tag.toString()), attIndent (indentation + (size_t) name.length() + 1)
        {
            sink.spaces (indent);
            sink.put ('<');
            sink.put (name.toRawUTF8());
        }

        /** An attribute whose value `writeValue` puts into the sink, escaped. */
        template <typename WriteValue>
        void attributeWith (const juce::Identifier& key, WriteValue&& writeValue)
        {
            // The wrap is decided before an attribute, from what the line holds so far, so the
            // first attribute never wraps. Example: attributes of 30, 25 and 10 bytes bring the
            // line to 65, so a fourth starts a new line.
            if (lineLen > kLineWrap)
            {
                sink.put ("\r\n");
                sink.spaces (attIndent);
                lineLen = 0;
            }
            const auto start = sink.size();
            sink.put (' ');
            sink.put (key.toString().toRawUTF8());
            sink.put ("=\"");
            writeValue();
            sink.put ('"');
            // The line length counts from the attribute's leading space through its closing quote,
            // the same span the wrap test measures.
            lineLen += (int) (sink.size() - start);
        }

        void attribute (const juce::Identifier& key, const juce::String& value) { attributeWith (key, [&] { sink.putEscaped (value); }); }
        void attribute (const juce::Identifier& key, int value) { attributeWith (key, [&] { sink.putInt (value); }); }
        void attribute (const juce::Identifier& key, bool value) { attributeWith (key, [&] { sink.put (value ? '1' : '0'); }); }

        void attribute (const juce::Identifier& key, double value)
        {
            // A whole number of beats or a tempo is written with one decimal,
            // as juce::var writes it; anything else goes through juce::var.
            constexpr double kWholeBelow = 1.0e6, kWholeAbove = 1.0e-5;
            // Whole values strictly between 1e-5 and 1e6 in magnitude are written as digits plus
            // ".0": 120.0 gives "120.0". Zero, fractions such as 0.5 and larger values go through
            // juce::var's text.
            const auto whole = (int) value;
            if ((double) whole == value && std::abs (value) < kWholeBelow && std::abs (value) > kWholeAbove)
                return attributeWith (key, [&] { sink.putInt (whole); sink.put (".0"); });
            attribute (key, juce::var (value).toString());
        }

        /** A chord's id as juce::Uuid::toString writes it: 32 lowercase hex digits. */
        void attribute (const juce::Identifier& key, const juce::Uuid& id)
        {
            // Each of the 16 bytes gives its high nibble, then its low nibble. That makes 32
            // characters with no hyphens, all hex digits, so no escaping is needed.
            attributeWith (key, [&]
            {
                constexpr const char* kHex = "0123456789abcdef";
                const auto* bytes = id.getRawData();
                char text[32];
                for (int i = 0; i < 16; ++i)
                {
                    text[2 * i] = kHex[bytes[i] >> 4];
                    text[2 * i + 1] = kHex[bytes[i] & 15];
                }
                sink.put (text, sizeof (text));
            });
        }

        /** Texts joined by commas, as juce::StringArray::joinIntoString (",") gives them. */
        void attribute (const juce::Identifier& key, const juce::StringArray& parts)
        {
            attributeWith (key, [&]
            {
                // Each part is escaped on its own. A comma inside a part stays a plain comma, as
                // joinIntoString would leave it.
                for (int i = 0; i < parts.size(); ++i)
                {
                    if (i > 0)
                        sink.put (',');
                    sink.putEscaped (parts[i]);
                }
            });
        }

        /** Before the first child. */
        void open()
        {
            sink.put ('>');
            opened = true;
        }

        // An element that never opened closes itself with "/>". Otherwise the closing tag goes on
        // a new line at the element's own indent, after children that each began on their own
        // line.
        void close()
        {
            if (! opened)
                return sink.put ("/>");
            sink.put ("\r\n");
            sink.spaces (indent);
            sink.put ("</");
            sink.put (name.toRawUTF8());
            sink.put ('>');
        }

    private:
        TextSink& sink;
        const size_t indent;
        const juce::String name;
        const size_t attIndent;
        int lineLen = 0;
        bool opened = false;
    };

    /** A tree as its XML: for the few small parts of an entry that are not chords. */
    void writeTree (TextSink& sink, const juce::ValueTree& tree, size_t indent)
    {
        // Every property is written as its var's text, in the tree's property order. Children go
        // two spaces deeper, each on its own line.
        Element element (sink, indent, tree.getType());
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto key = tree.getPropertyName (i);
            // Values go through their text form rather than the double overload, which is how the
            // tree's own XML holds them.
            element.attribute (key, tree[key].toString());
        }
        if (tree.getNumChildren() > 0)
        {
            element.open();
            for (const auto& child : tree)
            {
                sink.put ("\r\n");
                writeTree (sink, child, indent + 2);
            }
        }
        element.close();
    }

    /** writeChordNode (chord, ChordNodeForm::libraryFile), written. */
    void writeChord (TextSink& sink, const Chord& chord, size_t indent)
    {
        // Attribute order here is the order in the text. Any change must stay in step with
        // writeChordNode's library form, or the output stops matching toText byte for byte.
        Element element (sink, indent, IDs::ChordNode);
        element.attribute (IDs::ChordId, chord.id);
        element.attribute (IDs::Root, chord.root);
        element.attribute (IDs::Quality, chord.quality);
        element.attribute (IDs::Extensions, chord.extensions);
        element.attribute (IDs::Display, chord.display);
        element.attribute (IDs::Type, chord.type);
        element.attribute (IDs::Numeral, chord.numeral);
        element.attribute (IDs::Inversion, chord.inversion);
        element.attribute (IDs::Octave, chord.octave);
        element.attribute (IDs::Bass, chord.bass);
        element.attribute (IDs::UpperRoot, chord.upperRoot);
        element.attribute (IDs::UpperQuality, chord.upperQuality);
        // The melody note is written only when non-empty, and tied only when true; the other chord
        // attributes are always written.
        if (chord.melodyNote.isNotEmpty())
            element.attribute (IDs::MelodyNote, chord.melodyNote);
        // Duration is passed as a double, so a whole duration such as 4 is written "4.0".
        element.attribute (IDs::Duration, (double) chord.duration);
        if (chord.tied)
            element.attribute (IDs::Tied, true);
        element.close();
    }

    /** writeEntry (entry), written two spaces in. */
    void writeEntryText (TextSink& sink, const SavedProgression& entry)
    {
        constexpr size_t kIndent = 2;
        Element element (sink, kIndent, IDs::ProgNode);
        // Attributes follow writeEntry's order and the same conditions. Any change has to be made
        // in both places.
        element.attribute (IDs::Id, entry.id);
        element.attribute (IDs::Name, entry.name);
        if (entry.folder.isNotEmpty())
            element.attribute (IDs::Folder, entry.folder);
        if (entry.bpm > 0.0f)
            element.attribute (IDs::Bpm, (double) entry.bpm);
        if (entry.meterNum > 0 && entry.meterDen > 0)
        {
            element.attribute (IDs::MeterNum, entry.meterNum);
            element.attribute (IDs::MeterDen, entry.meterDen);
        }
        if (entry.equalVoices)
            element.attribute (IDs::EqualVoices, true);
        if (entry.dupBass)
        {
            element.attribute (IDs::DupBass, true);
            element.attribute (IDs::DupBassOct, entry.dupBassOct);
        }
        if (entry.openVoicingEnabled)
            element.attribute (IDs::OpenVoicing, true);
        if (entry.voiceLeading)
            element.attribute (IDs::VoiceLeading, true);
        if (entry.key.has_value())
        {
            element.attribute (IDs::KeyRoot, entry.key->root);
            element.attribute (IDs::KeyMode, entry.key->mode);
        }

        // Must list exactly the children writeEntryText writes below. An entry without any is then
        // self-closed, as the XML writer does for a childless element.
        const bool hasChildren = ! entry.chords.empty() || entry.pattern.isPresent() || ! entry.melody.empty() || ! entry.keyChanges.empty();
        if (hasChildren)
            element.open();

        for (const auto& chord : entry.chords)
        {
            sink.put ("\r\n");
            writeChord (sink, chord, kIndent + 2);
        }
        // Each of the small parts is built as a tree with the same functions writeEntry uses, then
        // streamed, so its text matches.
        const auto part = [&] (const juce::ValueTree& tree)
        {
            sink.put ("\r\n");
            writeTree (sink, tree, kIndent + 2);
        };
        if (entry.pattern.isPresent())
            part (writePattern (entry.pattern));
        if (! entry.melody.empty())
            part (writeMelodyNode (entry.melody));
        if (! entry.keyChanges.empty())
            part (writeKeyChanges (entry.keyChanges));

        element.close();
    }
} // namespace

bool writeText (juce::OutputStream& out, const SavedLibrary& library)
{
    // An empty library is one self-closing element, as the parser's writer has it.
    if (library.entries.empty() && library.folders.empty())
    {
        // With no entries and no folders, the text is toText's own, small enough to build whole;
        // this keeps its self-closed root identical.
        const auto text = toText (library);
        return out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    TextSink sink (out);
    // The declaration and the blank line after it come before the root element, as in toText's
    // output.
    sink.put ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Saved>");

    if (! library.folders.empty())
    {
        sink.put ("\r\n");
        // The folder list is built through savedLibraryToTree with no entries, so its attributes
        // are exactly those toText writes.
        writeTree (sink, savedLibraryToTree ({}, library.folders).getChildWithName (IDs::FoldersNode), 2);
    }

    for (const auto& entry : library.entries)
    {
        sink.put ("\r\n");
        writeEntryText (sink, *entry);
        // The buffer is checked after each whole entry. Memory stays near one chunk plus one
        // entry, and the first failed write ends the stream early.
        if (! sink.pass())
            return false;
    }

    // The closing tag and final line end go through the same buffer. The last drain writes what
    // remains and reports any earlier failure.
    sink.put ("\r\n</Saved>\r\n");
    return sink.drain();
}
} // namespace sorvane::LibraryFile
