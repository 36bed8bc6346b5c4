// The library's "Saved" tree: what is written and in which order, what reading
// makes of missing or odd values, and the folder rule.

#include "core/document/LibraryFile.h"
#include "core/document/LibraryMarkup.h"
#include "core/document/LibraryTestSupport.h"
#include "core/document/StateTree.h"

#include <cmath>
#include <functional>

namespace sorvane
{
namespace
{
using namespace test;

/** An entry with every field away from its default. */
SavedProgression fullEntry()
{
    // Every field set below differs from what a default entry holds, so a writer that leaves out
    // unset values must still write each of them, and the attribute lists checked in the first
    // test are the complete ones.
    SavedProgression entry;
    entry.id = "e1";
    entry.name = "Blues";
    entry.folder = "Jazz";
    entry.bpm = 85.0f;

    Chord first ("Eb", "7", { "b9", "#11" }, {});
    first.type = "secondary_dominant";
    first.numeral = juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xad" "VII7"));
    first.inversion = 2;
    first.octave = -1;
    first.bass = "G";
    first.upperRoot = "D";
    first.upperQuality = "min";
    first.melodyNote = "F";
    // A fractional duration, expected in the text as "2.5".
    first.duration = 2.5f;
    first.tied = true;
    Chord second ("A", "min", {}, {});
    entry.chords = { first, second };

    // Notes and a controller event together make the Pattern write both its Notes and CCs
    // children, in that order.
    entry.pattern.notes = { { 0.0, 0.5, 60, 90, 1, 12 }, { 0.5, 0.25, 64, 80, 0, -12 } };
    entry.pattern.ccs = { { 1.0, 64, 127 } };
    // Without a non-zero length the pattern is not written at all (see "a pattern of no length"
    // below), so the length is set alongside the notes.
    entry.pattern.totalBeats = 4.0;
    entry.pattern.settings.bpm = 100.0f;
    entry.pattern.settings.tsNum = 7;
    entry.pattern.settings.tsDen = 8;
    // Switched off so the text shows metronome="0"; preCount is left as it is and still appears as
    // preCount="1".
    entry.pattern.settings.metronome = false;
    entry.pattern.settings.recordFromDaw = true;
    entry.pattern.settings.bars = 2;
    // Four group slots with a count of 3: only the counted groups are written, giving
    // grouping="2,2,3".
    entry.pattern.settings.grouping = { { 2, 2, 3, 0 }, 3 };
    entry.pattern.strict = true;

    entry.melody = { { 0.5, true, 72, 90 }, { 1.5, false, 72, 0 } };
    entry.key = KeyInfo { "Bb", "minor", 0.7 };
    entry.keyChanges = { { first.id.toString(), KeyInfo { "F", "major", 0.5 } } };
    entry.meterNum = 7;
    entry.meterDen = 8;
    entry.equalVoices = true;
    entry.dupBass = true;
    // Written only because dupBass is true; with doubling off the octave count is left out and
    // reads back as 1.
    entry.dupBassOct = 2;
    entry.openVoicingEnabled = true;
    entry.voiceLeading = true;
    return entry;
}

// Writes a library of just this entry to text and parses it back, returning the first entry read.
SavedProgression readBack (const SavedProgression& entry)
{
    const auto entries = parseLibraryText (LibraryFile::toText ({ { entry }, {} })).entries;
    // An empty result gives a default entry, so a failed read shows up as failed comparisons
    // rather than a bad dereference.
    return entries.empty() ? SavedProgression() : *entries[0];
}

/** A "SavedProgression" element and what reading it must give. */
struct EntryCase
{
    // Shown by SCOPED_TRACE when a check fails.
    const char* label;
    // A single SavedProgression element without the Saved root; checkEntries wraps it.
    const char* xml;
    // Holds the assertions on the entry read from the element.
    std::function<void (const SavedProgression&)> check;
};

/** The library the file reader takes straight from well-formed text. */
SavedLibrary readStraight (const juce::String& text)
{
    // The view points into the caller's string, which outlives this function because it is passed
    // by reference.
    const std::string_view bytes = text.toRawUTF8();
    // readWellFormed is meant for text the markup check has accepted, so the check runs first and
    // must pass.
    EXPECT_TRUE (LibraryMarkup::check (bytes).wellFormed);
    const auto library = LibraryFile::readWellFormed (bytes);
    EXPECT_TRUE (library.has_value());
    // On failure an empty library is returned, so the caller sees zero entries and its size check
    // fails.
    return library.value_or (SavedLibrary());
}

/** Reads each case's element as the one entry of a "Saved" document, from
    the tree made of it and straight from the text, and checks it. */
template <size_t N>
void checkEntries (const EntryCase (&cases)[N])
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each element becomes the only entry of a "Saved" document.
        const auto text = juce::String ("<Saved>") + c.xml + "</Saved>";
        // The same text goes through two readers: the tree-based parse from the test support and
        // the direct read of well-formed text. Both must give the same single entry for the case's
        // checks to pass.
        for (const auto& entries : { parseLibraryText (text).entries, readStraight (text).entries })
        {
            EXPECT_EQ (entries.size(), 1u);
            // Guards against an empty result so the check still runs, on a default entry.
            c.check (entries.empty() ? SavedProgression() : *entries[0]);
        }
    }
}

//==============================================================================
TEST (LibraryFormat, WritesElementsAndAttributesInTheirOrder)
{
    // The second folder is collapsed and the first is not, to show that "collapsed" is written
    // only when true while "color" is written even when it is 0.
    const auto tree = LibraryFile::savedLibraryToTree ({ fullEntry() }, { { "Jazz", 0, false }, { "Rock", 1, true } });

    EXPECT_EQ (tree.getType().toString(), "Saved");
    // The folder list comes before the entries.
    EXPECT_EQ (childTypes (tree), juce::StringArray ("Folders", "SavedProgression"));
    const auto folders = tree.getChild (0);
    EXPECT_EQ (propertyNames (folders.getChild (0)), juce::StringArray ("name", "color"));
    EXPECT_EQ (propertyNames (folders.getChild (1)), juce::StringArray ("name", "color", "collapsed"));

    const auto entry = tree.getChild (1);
    // Attribute order for a fully set entry; the key's root and mode come last, after the voicing
    // flags.
    EXPECT_EQ (propertyNames (entry),
               juce::StringArray ({ "id", "name", "folder", "bpm", "meterNum", "meterDen", "equalVoices", "dupBass",
                                    "dupBassOct", "openVoicingEnabled", "voiceLeading", "keyRoot", "keyMode" }));
    // Chords first, each as its own child, then Pattern, Melody and KeyChanges.
    EXPECT_EQ (childTypes (entry), juce::StringArray ({ "Chord", "Chord", "Pattern", "Melody", "KeyChanges" }));

    juce::StringArray chordAttributes { "chordId", "root", "quality", "extensions", "display", "type", "numeral",
                                        "inversion", "octave", "bass", "upperRoot", "upperQuality" };
    // The fully set chord adds melodyNote, duration and tied; the plain chord adds only duration,
    // so duration is written every time while melodyNote is written only when set and tied only
    // when true.
    auto fullChordAttributes = chordAttributes;
    fullChordAttributes.addArray ({ "melodyNote", "duration", "tied" });
    chordAttributes.add ("duration");
    EXPECT_EQ (propertyNames (entry.getChild (0)), fullChordAttributes);
    EXPECT_EQ (propertyNames (entry.getChild (1)), chordAttributes) << "no empty melody note, no tie";

    const auto pattern = entry.getChild (2);
    // preCount appears although fullEntry never sets it.
    EXPECT_EQ (propertyNames (pattern),
               juce::StringArray ({ "totalBeats", "bpm", "tsNum", "tsDen", "metronome", "preCount", "recordFromDaw",
                                    "bars", "grouping", "strict" }));
    EXPECT_EQ (childTypes (pattern), juce::StringArray ("Notes", "CCs"));
    // Attribute order of a note inside the Notes child.
    EXPECT_EQ (propertyNames (pattern.getChild (0).getChild (0)),
               juce::StringArray ({ "start", "duration", "midi", "velocity", "voiceIndex", "octaveShift" }));
    EXPECT_EQ (propertyNames (pattern.getChild (1).getChild (0)), juce::StringArray ("beat", "num", "value"));
    EXPECT_EQ (propertyNames (entry.getChild (3).getChild (0)), juce::StringArray ("b", "on", "n", "v"));
    // The second melody event is off and is written without its velocity.
    EXPECT_EQ (propertyNames (entry.getChild (3).getChild (1)), juce::StringArray ("b", "on", "n"));
    EXPECT_EQ (propertyNames (entry.getChild (4).getChild (0)), juce::StringArray ("afterChordId", "keyRoot", "keyMode"));

    // As text: numbers with one decimal at least, flags as 1 and 0.
    const auto text = LibraryFile::toText ({ { fullEntry() }, {} });
    // Each snippet must appear in the written text: numbers written with at least one decimal
    // ("85.0", "4.0"), flags as 1 or 0, lists joined by commas, and the non-ASCII numeral as a
    // character reference.
    for (const auto* snippet : { "bpm=\"85.0\"", "duration=\"2.5\"", "duration=\"4.0\"", "tied=\"1\"", "extensions=\"b9,#11\"",
                                 "metronome=\"0\"", "preCount=\"1\"", "grouping=\"2,2,3\"", "totalBeats=\"4.0\"",
                                 "equalVoices=\"1\"", "dupBassOct=\"2\"", "numeral=\"&#9837;VII7\"" })
        EXPECT_TRUE (text.contains (snippet)) << snippet;
}

TEST (LibraryFormat, TheStreamedTextIsTheTextOfTheWholeLibrary)
{
    auto second = fullEntry();
    second.id = "second";
    // A name that needs escaping in an attribute: quotes, an ampersand, a line break, angle
    // brackets and non-ASCII characters.
    second.name = juce::String::fromUTF8 ("A name with \"quotes\" & a line\nbreak, <tags>, caf\xc3\xa9 and \xf0\x9d\x84\x9e");
    auto wrapped = fullEntry();
    wrapped.id = "wrapped";
    // Twenty repeats give a 200-character name, long enough by itself to pass the writer's line
    // wrap.
    wrapped.name = juce::String::repeatedString ("long name ", 20); // past the line's wrap on its own
    wrapped.chords[0].extensions = { "b9", "#11", "13" };
    wrapped.chords[0].melodyNote = "E5";
    // A third of a beat has no short decimal form, so the streamed and in-memory writers must turn
    // it into the same digits.
    wrapped.chords[0].duration = 1.0f / 3.0f;
    // Four entries, the last a default one, plus two folders with one collapsed.
    SavedLibrary library { { fullEntry(), second, wrapped, SavedProgression() }, { { "Jazz", 0, false }, { "Rock", 1, true } } };

    struct Case
    {
        const char* label;
        std::function<void (SavedLibrary&)> change;
    };
    // The changes are applied one after another to the same library, so each case writes what all
    // earlier cases left. "first write" and "nothing changed" both leave it as it is, so the
    // unchanged library is written twice.
    const Case cases[] = {
        { "first write", [] (SavedLibrary&) {} },
        { "nothing changed", [] (SavedLibrary&) {} },
        { "one entry changed", [] (SavedLibrary& l) { editable (l.entries[1]).chords.pop_back(); } },
        { "a folder folded", [] (SavedLibrary& l) { l.folders[0].collapsed = true; } },
        { "an entry deleted", [] (SavedLibrary& l) { l.entries.erase (l.entries.begin()); } },
        { "no folders", [] (SavedLibrary& l) { l.folders.clear(); } },
        { "nothing at all", [] (SavedLibrary& l) { l.entries.clear(); } },
    };

    // The examples an empty library is seeded with, as written today.
    {
        // The seed examples come from factoryText as XML, are parsed into entries and given a
        // single "Default" folder before being written both ways.
        const auto factory = juce::XmlDocument::parse (LibraryFile::factoryText());
        ASSERT_NE (factory, nullptr);
        const SavedLibrary examples { LibraryFile::parseSavedTree (juce::ValueTree::fromXml (*factory)), { { "Default", 0, false } } };
        juce::MemoryOutputStream streamed;
        ASSERT_TRUE (LibraryFile::writeText (streamed, examples));
        // The text written to a stream must be exactly the text toText builds.
        EXPECT_EQ (streamed.toString(), LibraryFile::toText (examples));
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The change happens before writing, so each comparison covers the library after all
        // changes so far.
        c.change (library);
        juce::MemoryOutputStream streamed;
        // A failed stream write stops the test, since comparing its partial output would say
        // nothing.
        ASSERT_TRUE (LibraryFile::writeText (streamed, library));
        EXPECT_EQ (streamed.toString(), LibraryFile::toText (library));
    }
}

TEST (LibraryFormat, LeavesOutWhatIsUnset)
{
    struct Case
    {
        const char* label;
        std::function<void (SavedProgression&)> change;
        juce::StringArray attributes;
        juce::StringArray children;
    };
    // A default entry writes only id and name. A meter is written only when both parts are
    // non-zero; with numerator 3 and denominator 0 it is left out. The bass-doubling octave count
    // is written only with doubling on, and a pattern only when it has notes and a non-zero
    // length.
    const Case cases[] = {
        { "a new entry", [] (SavedProgression&) {}, { "id", "name" }, {} },
        { "a meter with a zero part", [] (SavedProgression& e) { e.meterNum = 3; }, { "id", "name" }, {} },
        { "bass-doubling octaves without doubling", [] (SavedProgression& e) { e.dupBassOct = 2; }, { "id", "name" }, {} },
        { "a key", [] (SavedProgression& e) { e.key = KeyInfo { "D", "minor", 0.9 }; }, { "id", "name", "keyRoot", "keyMode" }, {} },
        { "a pattern without notes", [] (SavedProgression& e) { e.pattern.totalBeats = 4.0; }, { "id", "name" }, {} },
        { "a pattern of no length", [] (SavedProgression& e) { e.pattern.notes = { { 0.0, 1.0, 60, 100, 0, 0 } }; },
          { "id", "name" }, {} },
        { "a pattern without controllers or grouping",
          [] (SavedProgression& e) { e.pattern.notes = { { 0.0, 1.0, 60, 100, 0, 0 } }; e.pattern.totalBeats = 4.0; },
          { "id", "name" }, { "Pattern" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SavedProgression entry;
        // Set so that every expected attribute list starts with id and name.
        entry.id = "x";
        entry.name = "X";
        c.change (entry);

        // With an empty folder list the tree has no Folders child at all.
        const auto tree = LibraryFile::savedLibraryToTree ({ entry }, {});
        EXPECT_EQ (childTypes (tree), juce::StringArray ("SavedProgression")) << "no folders, no Folders element";
        EXPECT_EQ (propertyNames (tree.getChild (0)), c.attributes);
        EXPECT_EQ (childTypes (tree.getChild (0)), c.children);
    }

    // A pattern with notes and a length but default settings: it is written, but without grouping
    // or strict, and without a CCs child because it has no controller events.
    SavedProgression withPattern;
    withPattern.pattern.notes = { { 0.0, 1.0, 60, 100, 0, 0 } };
    withPattern.pattern.totalBeats = 4.0;
    const auto pattern = LibraryFile::savedLibraryToTree ({ withPattern }, {}).getChild (0).getChild (0);
    EXPECT_FALSE (pattern.hasProperty (IDs::PatternGrouping) || pattern.hasProperty (IDs::PatternStrict));
    EXPECT_EQ (childTypes (pattern), juce::StringArray ("Notes"));
}

TEST (LibraryFormat, AnEntryReadsBackAsWrittenExceptWhatIsNotStored)
{
    const auto written = fullEntry();
    // Voicing, soft quantize and the excluded note count are not stored, so the copy that has them
    // must read back like the entry that lacks them.
    auto withExtras = written;
    withExtras.chords[0].voicing = { 51, 55, 58 };
    withExtras.pattern.settings.softQuantize = true;
    withExtras.pattern.excludedNoteCount = 3;

    const auto read = readBack (withExtras);
    // sameWhenWritten compares the read entry with the entry as written, without the extras; it
    // holds only if the extras were dropped.
    EXPECT_TRUE (LibraryFile::sameWhenWritten (read, written));

    // Every attribute written is one the strict check knows, of its kind.
    const auto text = LibraryFile::toText ({ { withExtras }, { { "Jazz", 2, true } } });
    const auto file = LibraryFile::fromBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    EXPECT_EQ (file.state, LibraryFile::FileState::usable);
    EXPECT_FALSE (file.damaged);

    // Chord ids are stored, so the read chord keeps the written chord's id.
    EXPECT_EQ (read.chords[0].id, written.chords[0].id);
    EXPECT_TRUE (read.chords[0].voicing.empty());
    EXPECT_FALSE (read.pattern.settings.softQuantize);
    EXPECT_EQ (read.pattern.excludedNoteCount, 0);
    ASSERT_TRUE (read.key.has_value());
    EXPECT_EQ (read.key->displayName(), "Bb minor");
    // Both the entry key and the key change read back with confidence 0, whatever was saved.
    EXPECT_EQ (read.key->confidence, 0.0) << "a stored key carries no confidence";
    EXPECT_EQ (read.keyChanges[0].key.confidence, 0.0);
    EXPECT_EQ (read.pattern.settings.grouping.count, 3);
    // The three counted groups come back, 2, 2, 3, with the last one 3.
    EXPECT_EQ (read.pattern.settings.grouping.groups[2], 3);
    EXPECT_EQ (read.melody[0].velocity, 90);
    EXPECT_EQ (read.chords[0].numeral, written.chords[0].numeral);

    // dupBassOct travels only with bass doubling on.
    auto undoubled = written;
    undoubled.dupBass = false;
    EXPECT_EQ (readBack (undoubled).dupBassOct, 1);
}

//==============================================================================
TEST (LibraryFormat, ReadsMissingAndOddValuesAsTheFormatSays)
{
    // The expected values for missing or odd input read by both readers.
    const EntryCase cases[] = {
        { "nothing but the element", "<SavedProgression/>",
          [] (const SavedProgression& e) {
              // An element with no attributes or children reads as an entry with empty id and
              // name, no chords, no key, tempo 0 and a bass-doubling octave count of 1.
              EXPECT_TRUE (e.id.isEmpty() && e.name.isEmpty() && e.chords.empty());
              EXPECT_FALSE (e.key.has_value());
              EXPECT_EQ (e.bpm, 0.0f);
              EXPECT_EQ (e.dupBassOct, 1);
          } },
        { "meter without denominator", R"(<SavedProgression meterNum="3"/>)",
          [] (const SavedProgression& e) { EXPECT_EQ (e.meterNum, 0); EXPECT_EQ (e.meterDen, 0); } },
        { "dupBassOct 7", R"(<SavedProgression dupBassOct="7"/>)", [] (const SavedProgression& e) { EXPECT_EQ (e.dupBassOct, 2); } },
        { "dupBassOct -3", R"(<SavedProgression dupBassOct="-3"/>)", [] (const SavedProgression& e) { EXPECT_EQ (e.dupBassOct, 1); } },
        { "an empty keyRoot is no key", R"(<SavedProgression keyRoot=""/>)",
          [] (const SavedProgression& e) { EXPECT_FALSE (e.key.has_value()); } },
        { "a keyRoot without a mode is a major key", R"(<SavedProgression keyRoot="Eb"/>)",
          [] (const SavedProgression& e) {
              ASSERT_TRUE (e.key.has_value());
              EXPECT_EQ (e.key->displayName(), "Eb major");
          } },
        { "flags that are not numbers", R"(<SavedProgression equalVoices="maybe" voiceLeading="1"/>)",
          [] (const SavedProgression& e) { EXPECT_FALSE (e.equalVoices); EXPECT_TRUE (e.voiceLeading); } },
        { "a chord with nothing", "<SavedProgression><Chord/></SavedProgression>",
          [] (const SavedProgression& e) {
              ASSERT_EQ (e.chords.size(), 1u);
              EXPECT_EQ (e.chords[0].root, "C");
              EXPECT_EQ (e.chords[0].quality, "maj");
              EXPECT_EQ (e.chords[0].display, "C");
              EXPECT_EQ (e.chords[0].duration, 4.0f);
          } },
        { "extensions with a blank piece", R"(<SavedProgression><Chord extensions="9, ,#11"/><Chord extensions=""/></SavedProgression>)",
          [] (const SavedProgression& e) {
              EXPECT_EQ (e.chords[0].extensions, juce::StringArray ("9", "#11"));
              EXPECT_TRUE (e.chords[1].extensions.isEmpty());
          } },
        { "a repeated chord id", R"(<SavedProgression><Chord chordId="0123456789abcdef0123456789abcdef"/><Chord chordId="0123456789abcdef0123456789abcdef"/></SavedProgression>)",
          [] (const SavedProgression& e) {
              EXPECT_EQ (e.chords[0].id.toString(), "0123456789abcdef0123456789abcdef");
              EXPECT_NE (e.chords[1].id, e.chords[0].id);
          } },
        { "chord ids as stored",
          R"(<SavedProgression><Chord chordId="&#x30;123456789abcdef0123456789abcdef"/><Chord chordId="ABCDEF0123456789ABCDEF0123456789"/>)"
          R"(<Chord chordId="0123456789abcdef0123456789abcde"/><Chord chordId="0123456789abcdef0123456789abcdef0"/>)"
          R"(<Chord chordId="00000000000000000000000000000000"/><Chord chordId="0123456789abcdef0123456789abcdeg"/><Chord chordId=""/></SavedProgression>)",
          [] (const SavedProgression& e) {
              ASSERT_EQ (e.chords.size(), 7u);
              EXPECT_EQ (e.chords[0].id.toString(), "0123456789abcdef0123456789abcdef") << "a reference in it";
              EXPECT_EQ (e.chords[1].id.toString(), "abcdef0123456789abcdef0123456789") << "capitals";
              // Too short, too long, null, not hex, empty: each a fresh id of its own.
              for (size_t i = 2; i < e.chords.size(); ++i)
              {
                  EXPECT_FALSE (e.chords[i].id.isNull());
                  EXPECT_NE (e.chords[i].id.toString(), "0123456789abcdef0123456789abcdef");
                  // Every replaced id differs from each id read before it in the entry.
                  for (size_t j = 0; j < i; ++j)
                      EXPECT_NE (e.chords[i].id, e.chords[j].id);
              }
          } },
        { "grouping 3,3,2", R"(<SavedProgression><Pattern grouping="3,3,2"/></SavedProgression>)",
          [] (const SavedProgression& e) {
              const auto& g = e.pattern.settings.grouping;
              EXPECT_EQ (g.count, 3);
              // Folding the three groups into one number checks order and values at once: 3, 3, 2
              // gives 332.
              EXPECT_EQ (g.groups[0] * 100 + g.groups[1] * 10 + g.groups[2], 332);
          } },
        { "grouping with an empty piece", R"(<SavedProgression><Pattern grouping="3,,2"/></SavedProgression>)",
          [] (const SavedProgression& e) {
              const auto& g = e.pattern.settings.grouping;
              EXPECT_EQ (g.count, 2);
              EXPECT_EQ (g.groups[0] * 10 + g.groups[1], 32);
          } },
        { "grouping with a 0", R"(<SavedProgression><Pattern grouping="3,0,2"/></SavedProgression>)",
          [] (const SavedProgression& e) { EXPECT_EQ (e.pattern.settings.grouping.count, 0); } },
        { "grouping of five", R"(<SavedProgression><Pattern grouping="1,1,1,1,1"/></SavedProgression>)",
          [] (const SavedProgression& e) { EXPECT_EQ (e.pattern.settings.grouping.count, 0); } },
        { "pattern defaults", R"(<SavedProgression><Pattern bars="7"/></SavedProgression>)",
          [] (const SavedProgression& e) {
              const auto& s = e.pattern.settings;
              EXPECT_EQ (s.bpm, 120.0f);
              EXPECT_EQ (s.tsNum * 10 + s.tsDen, 44);
              EXPECT_TRUE (s.metronome && s.preCount);
              EXPECT_FALSE (s.recordFromDaw || e.pattern.strict);
              EXPECT_EQ (s.bars, 2);
          } },
        { "notes of any element name", R"(<SavedProgression><Pattern totalBeats="4"><Notes><Note/><X midi="64"/></Notes><CCs><Y/></CCs></Pattern></SavedProgression>)",
          [] (const SavedProgression& e) {
              ASSERT_EQ (e.pattern.notes.size(), 2u);
              EXPECT_EQ (e.pattern.notes[0].velocity, 100);
              EXPECT_EQ (e.pattern.notes[1].midi, 64);
              ASSERT_EQ (e.pattern.ccs.size(), 1u);
              EXPECT_EQ (e.pattern.ccs[0].num, 64);
          } },
        { "an Ev without on, and a foreign child", R"(<SavedProgression><Melody><Ev b="1.5"/><Other/><Ev on="0" n="62"/></Melody></SavedProgression>)",
          [] (const SavedProgression& e) {
              ASSERT_EQ (e.melody.size(), 2u);
              EXPECT_TRUE (e.melody[0].on);
              EXPECT_EQ (e.melody[0].note, 60);
              EXPECT_EQ (e.melody[0].velocity, 100);
              EXPECT_FALSE (e.melody[1].on);
          } },
        { "a key change without a chord", R"(<SavedProgression><KeyChanges><KeyChange/></KeyChanges></SavedProgression>)",
          [] (const SavedProgression& e) {
              ASSERT_EQ (e.keyChanges.size(), 1u);
              EXPECT_TRUE (e.keyChanges[0].afterChordId.isEmpty());
              EXPECT_EQ (e.keyChanges[0].key.displayName(), "C major");
          } },
    };

    checkEntries (cases);
}

TEST (LibraryFormat, CleansNumbersThatCouldHurtPlayback)
{
    // The entry tempo falls back to 0 when it is infinite or negative. Text beyond float range
    // must not come back infinite.
    const EntryCase cases[] = {
        { "tempo not finite", R"(<SavedProgression bpm="inf"/>)", [] (const SavedProgression& e) { EXPECT_EQ (e.bpm, 0.0f); } },
        { "tempo negative", R"(<SavedProgression bpm="-90"/>)", [] (const SavedProgression& e) { EXPECT_EQ (e.bpm, 0.0f); } },
        { "tempo beyond a float", R"(<SavedProgression bpm="1e300"/>)",
          [] (const SavedProgression& e) { EXPECT_TRUE (std::isfinite (e.bpm)); } },
        { "chords of no, negative or endless length",
          R"(<SavedProgression><Chord duration="0"/><Chord duration="-2"/><Chord duration="nan"/><Chord duration="1e9"/></SavedProgression>)",
          [] (const SavedProgression& e) {
              EXPECT_EQ (e.chords[0].duration, 4.0f);
              EXPECT_EQ (e.chords[1].duration, 4.0f);
              EXPECT_EQ (e.chords[2].duration, 4.0f);
              EXPECT_EQ (e.chords[3].duration, (float) TreeValues::kMaxChordBeats);
          } },
        { "pattern values out of range",
          R"(<SavedProgression><Pattern totalBeats="1e12" bpm="-1"><Notes><Note start="-1" duration="inf" midi="300" velocity="-5" voiceIndex="-2" octaveShift="9999"/></Notes><CCs><CC beat="-1" num="999" value="-1"/></CCs></Pattern></SavedProgression>)",
          [] (const SavedProgression& e) {
              EXPECT_EQ (e.pattern.totalBeats, TreeValues::kMaxChordBeats);
              EXPECT_EQ (e.pattern.settings.bpm, 120.0f);
              const auto& n = e.pattern.notes.at (0);
              EXPECT_EQ (n.start, 0.0);
              EXPECT_EQ (n.duration, 0.0);
              EXPECT_EQ (n.midi, 127);
              EXPECT_EQ (n.velocity, 0);
              EXPECT_EQ (n.voiceIndex, 0);
              EXPECT_EQ (n.octaveShift, 127);
              const auto& cc = e.pattern.ccs.at (0);
              EXPECT_EQ (cc.beat, 0.0);
              EXPECT_EQ (cc.num, 127);
              EXPECT_EQ (cc.value, 0);
          } },
        { "a pattern shorter than a sixteenth counts as none",
          R"(<SavedProgression><Pattern totalBeats="0.06"><Notes><Note/></Notes></Pattern></SavedProgression>)",
          [] (const SavedProgression& e) {
              EXPECT_FALSE (e.pattern.isPresent());
              EXPECT_EQ (e.pattern.totalBeats, 0.0);
          } },
        { "a pattern of no finite length counts as none",
          R"(<SavedProgression><Pattern totalBeats="nan"><Notes><Note/></Notes></Pattern></SavedProgression>)",
          [] (const SavedProgression& e) { EXPECT_FALSE (e.pattern.isPresent()); } },
        { "a pattern of a sixteenth is one",
          R"(<SavedProgression><Pattern totalBeats="0.0625"><Notes><Note/></Notes></Pattern></SavedProgression>)",
          [] (const SavedProgression& e) { EXPECT_EQ (e.pattern.totalBeats, 0.0625); } },
        { "a pattern tempo that is 0 as a float", R"(<SavedProgression><Pattern bpm="1e-50"/></SavedProgression>)",
          [] (const SavedProgression& e) { EXPECT_EQ (e.pattern.settings.bpm, 120.0f); } },
        { "pattern meter parts below 1", R"(<SavedProgression><Pattern tsNum="0" tsDen="-8"/></SavedProgression>)",
          [] (const SavedProgression& e) {
              EXPECT_EQ (e.pattern.settings.tsNum, 1);
              EXPECT_EQ (e.pattern.settings.tsDen, 1);
          } },
        { "a grouping length beyond any bar", R"(<SavedProgression><Pattern grouping="99999999999999,2"/></SavedProgression>)",
          [] (const SavedProgression& e) {
              EXPECT_EQ (e.pattern.settings.grouping.count, 2);
              EXPECT_LE (e.pattern.settings.grouping.groups[0], 64);
          } },
        { "melody values out of range", R"(<SavedProgression><Melody><Ev b="-3" n="200" v="1000"/></Melody></SavedProgression>)",
          [] (const SavedProgression& e) {
              EXPECT_EQ (e.melody.at (0).beat, 0.0);
              EXPECT_EQ (e.melody[0].note, 127);
              EXPECT_EQ (e.melody[0].velocity, 127);
          } },
        { "events at non-finite times are dropped",
          R"(<SavedProgression><Pattern totalBeats="4"><Notes><Note start="nan"/><Note start="1" midi="62"/><Note start="-inf"/></Notes>)"
          R"(<CCs><CC beat="inf"/><CC beat="2" value="127"/></CCs></Pattern>)"
          R"(<Melody><Ev b="nan"/><Ev b="0.5" n="64"/><Ev b="1e400"/></Melody></SavedProgression>)",
          [] (const SavedProgression& e) {
              ASSERT_EQ (e.pattern.notes.size(), 1u);
              EXPECT_EQ (e.pattern.notes[0].midi, 62);
              ASSERT_EQ (e.pattern.ccs.size(), 1u);
              EXPECT_EQ (e.pattern.ccs[0].value, 127);
              ASSERT_EQ (e.melody.size(), 1u);
              EXPECT_EQ (e.melody[0].note, 64);
          } },
    };

    checkEntries (cases);
}

TEST (LibraryFormat, OnlyASavedTreeHasEntriesAndEveryEntryIsKept)
{
    // A tree that is not valid gives no entries.
    EXPECT_TRUE (LibraryFile::parseSavedTree ({}).empty());
    juce::ValueTree foreign ("Presets");
    // A root of another type gives no entries even with a ProgNode child: only children of a Saved
    // root are read.
    foreign.appendChild (juce::ValueTree (IDs::ProgNode), nullptr);
    EXPECT_TRUE (LibraryFile::parseSavedTree (foreign).empty());

    // The unknown Other element is skipped, while both SavedProgression elements are kept, the one
    // with no attributes included.
    const auto library = parseLibraryText (R"(<Saved>
        <Folders><Folder name="A"/><Folder name="A" color="3"/></Folders>
        <SavedProgression/><Other/><SavedProgression id="x"/>
      </Saved>)");
    EXPECT_EQ (library.entries.size(), 2u);
    ASSERT_EQ (library.folders.size(), 2u) << "folder names are not de-duplicated";
    // Two folders with the same name are both kept. A folder without a colour reads as colour 0.
    EXPECT_EQ (library.folders[0].color, 0);
    EXPECT_EQ (library.folders[1].color, 3);
}

TEST (LibraryFormat, TheFileIsReadAsTheTreeMadeOfItWouldBe)
{
    // The file reader takes entries from the parsed XML one by one instead of
    // building the whole tree first: what it reads must be the same.
    const auto full = LibraryFile::toText ({ { fullEntry(), fullEntry() }, { { "Jazz", 2, true }, { "Rock", 5, false } } });
    // Cases that the two readers have to agree on. They cover text between elements, a folder list
    // after the entries and a second folder list, prefixed and lower-case element names, an empty
    // library, a prolog with comments and CDATA, single quotes, character and entity references,
    // nested children, repeated children with odd values, and an attribute in base64 form.
    const char* const texts[] = {
        R"(<Saved><Folders><Folder name="A"/><Folder name="A" color="3"/></Folders><SavedProgression/><Other/><SavedProgression id="x"/></Saved>)",
        R"(<Saved>a<SavedProgression id="t" name="Text">b<Chord root="C" quality="maj"/>c<Pattern>d<Notes>e<Note start="1"/></Notes></Pattern></SavedProgression>f</Saved>)",
        R"(<Saved><SavedProgression id="a"/><Folders><Folder name="Late"/></Folders><Folders><Folder name="Second list"/></Folders></Saved>)",
        R"(<Saved><x:SavedProgression id="prefixed"/><Folders/><savedprogression id="lower"/><SavedProgression id="b" name="B" folder="F"><x:Chord root="D" quality="min"/></SavedProgression></Saved>)",
        R"(<Saved/>)",
        R"(<?xml version="1.0"?><!-- before --><Saved a="1"><!-- c --><![CDATA[<SavedProgression id="not one"/>]]>)"
        R"(<SavedProgression id='single' name = "R&amp;B &AMP; &lt;&GT;&quot;&apos;" folder="caf&#233; &#x1F3B9;&#X41;"><!-- d -->)"
        R"(<Chord root="F" quality="min7" display="Fm7" chordId="0123456789ABCDEF0123456789abcdef" duration="2.5"><Inner x="1"><Deeper/></Inner></Chord>)"
        R"(<KeyChanges><KeyChange afterChordId="a" keyRoot="D" keyMode="minor"/></KeyChanges><Chord root="X" quality="maj"/>)"
        R"(<Melody><Ev b="1" n="64"/></Melody><KeyChanges><KeyChange keyRoot="E"/></KeyChanges><Melody/>)"
        R"(<Pattern totalBeats="4"><Notes><Note midi="61"/></Notes></Pattern><Pattern totalBeats="8"/><Chord root="G" quality="7" inversion="9" octave="-7" tied="yes"/>)"
        R"(</SavedProgression><Folders><Folder name=" Spaced " color="x" collapsed="true"/></Folders><SavedProgression/></Saved><!-- after -->)",
        R"(<Saved><SavedProgression id="b64" base64:name="QUJD"/></Saved>)",
    };

    // Chords stored without a usable id get a fresh one each time they are read.
    juce::String text;
    // Chords whose id text does not appear in the source, compared without regard to case, are
    // given a fresh id on each read, so two reads differ there. Those ids are set to null before
    // the libraries are written and compared as text.
    const auto withoutChordIds = [&text] (SavedLibrary library)
    {
        for (auto& entry : library.entries)
            for (auto& chord : editable (entry).chords)
                if (! text.containsIgnoreCase (chord.id.toString()))
                    chord.id = juce::Uuid::null();
        return LibraryFile::toText (library);
    };

    std::vector<juce::String> cases (std::begin (texts), std::end (texts));
    // The written form of a full library, with two folders, is also read both ways.
    cases.push_back (full);

    // Long enough to be read in parts, its folder list in one of the later ones.
    juce::String many ("<Saved>");
    for (int i = 0; i < 40; ++i)
    {
        // Forty small entries, each followed by a comment, make the text long enough for the
        // markup check to split it.
        many << "<SavedProgression id=\"e" << i << "\" name=\"N" << i << "\" folder=\"Mid\"><Chord root=\"C\" quality=\"maj\"/>"
             << "</SavedProgression><!-- c -->";
        // After the 28th entry come the folder list and a second one, so the folders sit in one of
        // the later parts.
        if (i == 27)
            many << "<Folders><Folder name=\"Mid\"/></Folders><Folders><Folder name=\"Second list\"/></Folders>";
    }
    cases.push_back (many + "</Saved>");
    // The check reports kMaxParts - 1 part starts for this text, so the read in parts below really
    // is split, with the folder list past the first part.
    EXPECT_EQ (LibraryMarkup::check (cases.back().toRawUTF8()).numPartStarts, LibraryMarkup::Shape::kMaxParts - 1);
    for (const auto& each : cases)
    {
        // The lambda compares ids against this text, so it is set before anything is read.
        text = each;
        SCOPED_TRACE (text);
        const auto xml = juce::XmlDocument::parse (text);
        if (xml == nullptr)
        {
            // The case is recorded as failed and skipped, since every later step needs the parsed
            // XML.
            ADD_FAILURE() << "not XML";
            continue;
        }

        // The tree is built from a copy with its text elements dropped, because takeSavedXml below
        // empties xml itself.
        auto forTree = std::make_unique<juce::XmlElement> (*xml);
        LibraryFile::dropTextElements (*forTree);
        const auto tree = juce::ValueTree::fromXml (*forTree);
        const SavedLibrary fromTree { LibraryFile::parseSavedTree (tree), LibraryFile::readFolders (tree) };

        // Straight from the text, or (attributes in base64 form) left to the parser.
        const std::string_view bytes = text.toRawUTF8();
        const auto shape = LibraryMarkup::check (bytes);
        ASSERT_TRUE (shape.wellFormed);
        // The direct read gives no library for the base64 case, which is then read only by the
        // tree and element paths.
        if (const auto straight = LibraryFile::readWellFormed (bytes))
        {
            EXPECT_EQ (withoutChordIds (*straight), withoutChordIds (fromTree));

            // Read in parts side by side, as a large file is: the same library.
            const std::vector<size_t> starts (shape.partStarts.begin(), shape.partStarts.begin() + (std::ptrdiff_t) shape.numPartStarts);
            const auto inParts = LibraryFile::readWellFormed (bytes, starts);
            ASSERT_TRUE (inParts.has_value());
            EXPECT_EQ (withoutChordIds (*inParts), withoutChordIds (fromTree));
        }
        // The direct read succeeds exactly when the text has no base64 attribute.
        EXPECT_EQ (LibraryFile::readWellFormed (bytes).has_value(), ! text.contains ("base64:"));

        // Reading the parsed XML element by element must give the same library and leave the
        // document with no child elements.
        const auto taken = LibraryFile::takeSavedXml (*xml);
        EXPECT_EQ (withoutChordIds (taken), withoutChordIds (fromTree));
        EXPECT_EQ (xml->getNumChildElements(), 0) << "every element is freed once read";
    }
}

//==============================================================================
TEST (LibraryFormat, EnsureFolderInFindsOrAddsAFolder)
{
    struct Case
    {
        const char* label;
        const char* name;
        const char* expected;
        juce::StringArray folders; // after the call
    };
    // A blank name gives "Default", added at the end. A name matching an existing folder apart
    // from case and surrounding blanks returns the stored name and adds nothing. A new name is
    // trimmed before being added.
    const Case cases[] = {
        { "empty name", "  ", "Default", { "Jazz", "rock", "Default" } },
        { "existing name in another case, with blanks", " JAZZ ", "Jazz", { "Jazz", "rock" } },
        { "exact name", "rock", "rock", { "Jazz", "rock" } },
        { "new name, trimmed", " Blues ", "Blues", { "Jazz", "rock", "Blues" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from the same two folders, so cases do not affect one another.
        std::vector<SavedFolder> folders { { "Jazz", 0, false }, { "rock", 5, true } };
        EXPECT_EQ (LibraryFile::ensureFolderIn (folders, c.name), c.expected);
        EXPECT_EQ (folderNames (folders), c.folders);

        // A new folder takes the number of folders before it as its colour and starts open.
        if (folders.size() == 3)
        {
            EXPECT_EQ (folders[2].color, 2);
            EXPECT_FALSE (folders[2].collapsed);
        }
    }
}

} // namespace
} // namespace sorvane
