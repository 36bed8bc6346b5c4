// The embedded factory library, read back exactly as a load reads it.

#include "core/document/LibraryFile.h"
#include "core/document/LibraryTestSupport.h"

namespace sorvane
{
namespace
{
using namespace test;

// Entries must come back in file order with these ids, names, tempos and key roots. The first two
// entries store no bpm attribute (checked in the last test) and read back as 0.
TEST (FactoryProgressions, EntriesHaveTheirIdsNamesKeysAndTempos)
{
    struct Case
    {
        const char* id;
        const char* name;
        float bpm;
        const char* keyRoot;
        size_t chordCount;
    };
    const Case cases[] = {
        { "d399bd593e794405a5ccba8d11782f03", "Jazzy C Maj", 0.0f, "C", 16 },
        { "de85f79161c54def89aaba47de6789e2", "Polychord Fun", 0.0f, "C", 8 },
        { "cf71ae3206d7496b9c6740851300e96b", "Prelude in A", 85.0f, "A", 15 },
    };

    // Parses through parseLibraryText, the same path a load takes, so any default that parser
    // fills in shows up here.
    const auto entries = parseLibraryText (LibraryFile::factoryText()).entries;
    // The index loop below relies on the table and the parsed list lining up one to one.
    ASSERT_EQ (entries.size(), std::size (cases));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& c = cases[i];
        const auto& entry = entries[i];
        SCOPED_TRACE (c.name);
        EXPECT_EQ (entry->id, c.id);
        EXPECT_EQ (entry->name, c.name);
        EXPECT_EQ (entry->bpm, c.bpm);
        ASSERT_TRUE (entry->key.has_value());
        EXPECT_EQ (entry->key->root, c.keyRoot);
        EXPECT_EQ (entry->key->mode, "major");
        EXPECT_EQ (entry->chords.size(), c.chordCount);

        // Nothing else is stored: the defaults of a new entry.
        EXPECT_TRUE (entry->folder.isEmpty());
        EXPECT_EQ (entry->meterNum, 0);
        EXPECT_FALSE (entry->pattern.isPresent());
        EXPECT_TRUE (entry->melody.empty());
        EXPECT_TRUE (entry->keyChanges.empty());
        // Every voicing flag reads false when the file stores none.
        EXPECT_FALSE (entry->equalVoices || entry->dupBass || entry->openVoicingEnabled || entry->voiceLeading);
    }
}

TEST (FactoryProgressions, ChordsReadExactly)
{
    // Text fields are UTF-8: the flat and degree signs arrive as U+266D and U+00B0.
    struct Case
    {
        int entry;
        const char* root;
        const char* quality;
        const char* extensions;
        const char* display;
        const char* type;
        const char* numeral;
        int inversion, octave;
        const char* bass;
        const char* upperRoot;
        const char* upperQuality;
        float duration;
    };
    // Rows are grouped by entry and listed in chord order. The loop counts each row's position
    // within its entry instead of storing it.
    const Case cases[] = {
        { 0, "C", "maj", "", "C", "diatonic", "I", 0, 0, "", "", "", 4 },
        { 0, "Db", "min7", "", "Dbm7", "sub_related_ii7", "ii7", 0, 0, "", "", "", 4 },
        { 0, "Gb", "7", "", "Gb7", "tritone_sub", "SubV7/IV", 2, -1, "", "", "", 4 },
        { 0, "F", "maj", "", "F", "diatonic", "IV", 0, 0, "", "", "", 4 },
        { 0, "G", "7", "", "G7", "diatonic", "V7", 0, 0, "", "", "", 4 },
        { 0, "Db", "7", "", "Db7", "tritone_sub", "SubV7", 0, 0, "", "", "", 4 },
        { 0, "C", "maj", "", "C", "diatonic", "I", 1, 0, "", "", "", 4 },
        { 0, "E", "7", "", "E7", "secondary_dominant", "V7/vi", 0, 0, "", "", "", 4 },
        { 0, "Eb", "maj7", "", "Ebmaj7", "chromatic", "\xe2\x99\xad" "IIImaj7", 0, 0, "", "", "", 4 },
        { 0, "D", "7", "", "D7", "secondary_dominant", "V7/V", 0, 0, "", "", "", 4 },
        { 0, "Db", "maj7", "", "Dbmaj7", "chromatic", "\xe2\x99\xad" "IImaj7", 0, 0, "", "", "", 4 },
        { 0, "C", "7", "", "C7", "modal", "I", 0, 0, "", "", "", 4 },
        { 0, "C", "dim7", "", "C\xc2\xb0" "7", "chromatic", "I\xc2\xb0" "7", 0, 0, "", "", "", 4 },
        { 0, "Bb", "maj7", "", "Bbmaj7", "modal", "\xe2\x99\xad" "VII", 1, -1, "", "", "", 4 },
        { 0, "Ab", "7", "", "Ab7", "secondary_dominant", "V7/N", 1, -1, "", "", "", 4 },
        { 0, "C", "maj", "", "C", "diatonic", "I", 0, 0, "", "", "", 4 },

        { 1, "C", "maj7", "", "G | Cmaj7", "polychord", "V | Imaj7", 0, 0, "", "G", "maj", 4 },
        { 1, "D", "min7", "", "Am | Dm7", "polychord", "v | ii7", 0, 0, "", "A", "min", 4 },
        { 1, "G", "7", "", "E | G7", "polychord", "VI | V7", 0, 0, "", "E", "maj", 4 },
        { 1, "A", "min", "", "Am/G", "chromatic", "Hyb V7", 0, 0, "G", "", "", 4 },
        { 1, "F", "maj7", "", "G | Fmaj7", "polychord", "II | IVmaj7", 0, 0, "", "G", "maj", 4 },
        { 1, "C", "6", "", "G | C6", "polychord", "V | I6", 0, 0, "", "G", "maj", 4 },
        { 1, "E", "7", "", "E7", "secondary_dominant", "V7/vi", 0, 0, "", "", "", 4 },
        { 1, "A", "min", "", "Am", "diatonic", "vi", 0, 0, "", "", "", 4 },

        { 2, "E", "7", "", "E7", "", "", 0, 0, "", "", "", 3 },
        { 2, "E", "7", "", "E7", "", "", 0, 0, "", "", "", 3 },
        { 2, "A", "maj", "", "A", "", "", 0, 0, "", "", "", 3 },
        { 2, "A", "maj", "", "A", "", "", 0, 0, "", "", "", 3 },
        { 2, "E", "7", "9", "E9", "", "", 0, 0, "", "", "", 3 },
        { 2, "A", "maj", "", "A", "", "", 0, 0, "", "", "", 3 },
        { 2, "A", "maj", "", "A", "", "", 0, 0, "", "", "", 3 },
        { 2, "E", "7", "", "E7", "", "", 0, 0, "", "", "", 3 },
        { 2, "E", "7", "", "E7", "", "", 0, 0, "", "", "", 3 },
        { 2, "A", "maj", "", "A", "", "", 0, 0, "", "", "", 3 },
        { 2, "F#", "7", "", "F#7", "secondary_dominant", "V7/ii", 0, 0, "", "", "", 3 },
        { 2, "B", "min", "", "Bm", "", "", 0, 0, "", "", "", 1 },
        { 2, "B", "min7", "", "Bm7", "", "", 0, 0, "", "", "", 2 },
        { 2, "E", "7", "9", "E9", "", "", 0, 0, "", "", "", 3 },
        { 2, "A", "maj", "", "A", "", "", 0, 0, "", "", "", 3 },
    };

    const auto entries = parseLibraryText (LibraryFile::factoryText()).entries;
    ASSERT_EQ (entries.size(), 3u);

    // next[e] is the position of the following chord in entry e and advances with each row, so
    // each entry's rows must appear in chord order.
    size_t next[3] = {};
    for (const auto& c : cases)
    {
        const auto index = next[c.entry]++;
        // The trace reads entry.chord, both counted from one; for example, the F#7 is 3.11.
        SCOPED_TRACE (juce::String (c.entry + 1) + "." + juce::String ((int) index + 1));
        // Stops the case before indexing past the parsed chords if the table lists too many rows
        // for an entry.
        ASSERT_LT (index, entries[(size_t) c.entry]->chords.size());
        const auto& chord = entries[(size_t) c.entry]->chords[index];

        EXPECT_EQ (chord.root, c.root);
        EXPECT_EQ (chord.quality, c.quality);
        // Extensions are compared as one comma-joined string, so an empty list matches "" and the
        // E9 rows' single extension matches "9".
        EXPECT_EQ (chord.extensions.joinIntoString (","), c.extensions);
        // Display and numeral go through fromUTF8, so their multi-byte sequences become single
        // characters before the comparison.
        EXPECT_EQ (chord.display, juce::String::fromUTF8 (c.display));
        EXPECT_EQ (chord.type, c.type);
        EXPECT_EQ (chord.numeral, juce::String::fromUTF8 (c.numeral));
        EXPECT_EQ (chord.inversion, c.inversion);
        EXPECT_EQ (chord.octave, c.octave);
        EXPECT_EQ (chord.bass, c.bass);
        EXPECT_EQ (chord.upperRoot, c.upperRoot);
        EXPECT_EQ (chord.upperQuality, c.upperQuality);
        // The table's durations are whole numbers, so exact float equality holds.
        EXPECT_EQ (chord.duration, c.duration);
        EXPECT_TRUE (chord.melodyNote.isEmpty());
        EXPECT_FALSE (chord.tied);
    }

    // Catches a table that lists too few chords for an entry, which the per-row assert cannot see.
    for (size_t e = 0; e < 3; ++e)
        EXPECT_EQ (next[e], entries[e]->chords.size()) << "every chord of entry " << e + 1 << " is listed";
}

TEST (FactoryProgressions, TextIsAsciiWithTheAttributesInTheirOrder)
{
    // Every character must be below 128, so the flat and degree signs read in the previous test
    // cannot appear in the text as raw characters.
    const auto text = LibraryFile::factoryText();
    for (auto c : text)
        ASSERT_LT ((int) c, 128);

    // As a value tree, the attributes keep their order and their text.
    const auto xml = juce::XmlDocument::parse (text);
    ASSERT_NE (xml, nullptr);
    // Converting to a ValueTree keeps the attribute order, which propertyNames then reports.
    const auto saved = juce::ValueTree::fromXml (*xml);
    EXPECT_EQ (saved.getType().toString(), "Saved");
    EXPECT_EQ (childTypes (saved), juce::StringArray ("SavedProgression", "SavedProgression", "SavedProgression"))
        << "no Folders element";

    const juce::StringArray chordAttributes { "root", "quality", "extensions", "display", "type", "numeral", "inversion",
                                              "octave", "bass", "upperRoot", "upperQuality", "duration" };
    int entryIndex = 0;
    for (const auto& entry : saved)
    {
        ++entryIndex;
        // Only the third entry stores bpm, so for the others index 2, bpm, is removed; this
        // matches their read-back bpm of 0.
        auto expected = juce::StringArray ("id", "name", "bpm", "keyRoot", "keyMode");
        if (entryIndex != 3)
            expected.remove (2);
        EXPECT_EQ (propertyNames (entry), expected) << "entry " << entryIndex;

        for (const auto& chord : entry)
        {
            EXPECT_EQ (chord.getType().toString(), "Chord");
            EXPECT_EQ (propertyNames (chord), chordAttributes);
            // Durations are written with a fractional part even when whole, as in "4.0".
            EXPECT_TRUE (chord["duration"].toString().endsWith (".0"));
        }
    }
    // Confirms that all three SavedProgression children were visited.
    EXPECT_EQ (entryIndex, 3);
}

} // namespace
} // namespace sorvane
