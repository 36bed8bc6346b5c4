#include "core/document/LibraryInProject.h"

#include "core/document/SafeValueTreeReader.h"
#include "core/document/StateTree.h"

namespace sorvane::LibraryInProject
{

namespace
{
    juce::ValueTree entryToTree (const SavedProgression& entry)
    {
        juce::ValueTree prog (IDs::ProgNode);
        prog.setProperty (IDs::Id, entry.id, nullptr);
        prog.setProperty (IDs::Name, entry.name, nullptr);

        for (const auto& chord : entry.chords)
            prog.appendChild (TreeValues::writeChordNode (chord, TreeValues::ChordNodeForm::libraryCopy), nullptr);

        if (! entry.melody.empty())
            prog.appendChild (TreeValues::writeMelodyNode (entry.melody), nullptr);

        return prog;
    }

    /** Fast over compact: chord nodes repeat the same few names, so even
        zlib's quickest level takes most of their size away. */
    constexpr int kCompressionLevel = 1;
} // namespace

juce::ValueTree toTree (const std::vector<SavedProgression>& entries)
{
    juce::ValueTree saved (IDs::Saved);
    for (const auto& entry : entries)
        saved.appendChild (entryToTree (entry), nullptr);
    return saved;
}

juce::MemoryBlock compress (const std::vector<SavedProgression>& entries)
{
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream sink (bytes, false);
        juce::GZIPCompressorOutputStream out (sink, kCompressionLevel);

        // The stream toTree (entries).writeToStream would give: the node's
        // type, no properties, the count of children, then each child.
        out.writeString (IDs::Saved.toString());
        out.writeCompressedInt (0);
        out.writeCompressedInt ((int) entries.size());
        for (const auto& entry : entries)
            entryToTree (entry).writeToStream (out);
        out.flush();
    }
    return bytes;
}

juce::ValueTree compressedNode (const juce::MemoryBlock& compressed)
{
    juce::ValueTree saved (IDs::Saved);
    saved.setProperty (kCompressedProperty, juce::var (compressed), nullptr);
    return saved;
}

juce::ValueTree expand (const juce::ValueTree& savedNode)
{
    const auto* compressed = savedNode[kCompressedProperty].getBinaryData();
    if (compressed == nullptr)
        return savedNode;

    juce::MemoryInputStream in (*compressed, false);
    juce::GZIPDecompressorInputStream unzipped (in);
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream (bytes, false).writeFromInputStream (unzipped, (juce::int64) SafeValueTreeReader::defaultMaxBytes + 1);
    return SafeValueTreeReader::read (bytes.getData(), bytes.getSize());
}

} // namespace sorvane::LibraryInProject
