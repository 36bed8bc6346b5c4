#include "core/document/LibraryInProject.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace sorvane
{
namespace
{

/** The bytes inside a compressed copy, as JUCE's reader gives them; zlib
    itself must find the stream whole too, its checksum included. */
juce::MemoryBlock expanded (const juce::MemoryBlock& compressed)
{
    juce::MemoryInputStream in (compressed, false);
    juce::GZIPDecompressorInputStream unzipped (in);
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream (bytes, false).writeFromInputStream (unzipped, -1);

    juce::HeapBlock<Bytef> checked (bytes.getSize() + 1);
    auto size = (uLongf) bytes.getSize() + 1;
    EXPECT_EQ (uncompress (checked, &size, static_cast<const Bytef*> (compressed.getData()), (uLong) compressed.getSize()), Z_OK);
    EXPECT_EQ (size, (uLongf) bytes.getSize());
    return bytes;
}

juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    tree.writeToStream (out);
    return bytes;
}

SavedProgression entryOf (juce::String name, std::vector<Chord> chords, std::vector<SavedMelodyEvent> melody = {})
{
    SavedProgression entry;
    entry.id = juce::Uuid().toString();
    entry.name = std::move (name);
    entry.chords = std::move (chords);
    entry.melody = std::move (melody);
    return entry;
}

// The compressed copy is written straight from the entries, not through a
// value tree: it must hold exactly the stream the tree would write, or a
// reader of earlier projects' copies no longer reads it.
TEST (LibraryInProject, theCompressedCopyHoldsExactlyTheTreesStream)
{
    Chord full ("Eb", "min7", { "9", "11" }, {});
    full.bass = "Gb";
    full.upperRoot = "A";
    full.upperQuality = "maj";
    full.melodyNote = "F#4";
    full.numeral = "iv7";
    full.type = "borrowed";
    full.octave = -1;
    full.duration = 1.5f;
    full.inversion = 2; // not part of the copy
    full.tied = true;   // nor this
    Chord rest;
    rest.duration = 0.25f;

    // A chord string long enough to span the writer's pieces.
    Chord longDisplay ("C", "maj", {}, juce::String::repeatedString ("Cmaj", 100000));

    struct Case
    {
        const char* label;
        std::vector<LibraryEntry> entries;
    };
    const Case cases[] = {
        { "no entries", {} },
        { "an entry without chords", { entryOf ("Empty", {}) } },
        { "a chord of every field, a rest and one extension",
          { entryOf ("Full", { full, rest, Chord ("G", "7", { "b9" }, {}) }) } },
        { "text beyond ASCII", { entryOf (juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xad\xe2\x99\xaf \xf0\x9f\x8e\xb9"),
                                          { Chord ("Bb", "dim", {}, juce::String::fromUTF8 ("B\xe2\x99\xad\xc2\xb0")) }) } },
        { "a melody of notes on and off",
          { entryOf ("Tune", { Chord ("F", "maj7", {}, {}) },
                     { { 0.0, true, 60, 100 }, { 0.5, false, 60, 0 }, { 1.0e9, true, 127, 1 } }) } },
        { "a text larger than the writer's piece", { entryOf ("Long", { longDisplay, full }) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto copy = expanded (LibraryInProject::compress (c.entries));
        const auto tree = streamOf (LibraryInProject::toTree (c.entries));
        EXPECT_EQ (copy.getSize(), tree.getSize());
        EXPECT_TRUE (copy == tree);
    }

    // Many entries: a stream of many pieces, compressed in parts side by side
    // and joined, for libraries of every size around the parts' bounds.
    std::vector<LibraryEntry> many;
    for (const int count : { 3999, 4000, 6001, 12345 })
    {
        SCOPED_TRACE (count);
        while ((int) many.size() < count)
            many.push_back (entryOf ("Progression " + juce::String (many.size()), { full, Chord ("D", "min7", {}, {}), rest }));
        EXPECT_TRUE (expanded (LibraryInProject::compress (many)) == streamOf (LibraryInProject::toTree (many)));
    }
}

} // namespace
} // namespace sorvane
