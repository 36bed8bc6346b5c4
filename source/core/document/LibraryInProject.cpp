#include "core/document/LibraryInProject.h"

#include "core/document/SafeValueTreeReader.h"
#include "core/document/StateTree.h"

#include <cstring>
#include <vector>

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

namespace
{
    /** Writes the bytes juce::ValueTree::writeToStream gives for toTree's
        nodes straight from the entries, with no tree in between, and hands
        them to zlib in large pieces: building a node per chord, and feeding
        zlib one small write at a time, were nearly all of the copy's cost.
        Byte for byte the same stream (the tests compare them). */
    class CopyStream
    {
    public:
        explicit CopyStream (juce::OutputStream& sink) : out (sink), pending (kPiece) {}
        ~CopyStream() { flush(); }

        void flush()
        {
            if (used > 0)
                out.write (pending.data(), used);
            used = 0;
        }

        /** A node's type and its number of properties; its properties follow,
            then children (the count first). */
        void node (const juce::Identifier& type, int properties)
        {
            name (type);
            count (properties);
        }

        void count (int n)
        {
            // OutputStream::writeCompressedInt: the byte count, then the bytes, lowest first.
            auto value = (unsigned int) n;
            char bytes[5];
            size_t length = 0;
            while (value > 0)
            {
                bytes[++length] = (char) (value & 0xff);
                value >>= 8;
            }
            bytes[0] = (char) length;
            put (bytes, length + 1);
        }

        void property (const juce::Identifier& id, const juce::String& value)
        {
            const auto* utf8 = value.toRawUTF8();
            const auto bytes = std::strlen (utf8);
            stringHeader (id, bytes);
            put (utf8, bytes + 1);
        }

        /** The texts joined by commas, as StringArray::joinIntoString (",") gives them. */
        void property (const juce::Identifier& id, const juce::StringArray& texts)
        {
            size_t bytes = texts.isEmpty() ? 0 : (size_t) texts.size() - 1;
            for (const auto& t : texts)
                bytes += std::strlen (t.toRawUTF8());

            stringHeader (id, bytes);
            for (int i = 0; i < texts.size(); ++i)
            {
                if (i > 0)
                    put (',');
                const auto* utf8 = texts[i].toRawUTF8();
                put (utf8, std::strlen (utf8));
            }
            put ('\0');
        }

        void property (const juce::Identifier& id, int value)
        {
            name (id);
            count (5);
            put (kIntMarker);
            littleEndian ((juce::uint32) value);
        }

        void property (const juce::Identifier& id, double value)
        {
            name (id);
            count (9);
            put (kDoubleMarker);
            juce::uint64 bits = 0;
            std::memcpy (&bits, &value, sizeof (bits));
            littleEndian (bits);
        }

    private:
        // juce::var's type markers in its binary form.
        static constexpr char kIntMarker = 1, kDoubleMarker = 4, kStringMarker = 5;
        static constexpr size_t kPiece = 256 * 1024;

        // juce::String holds UTF-8, so its raw bytes are what writeString writes.
        void name (const juce::Identifier& id)
        {
            const auto* utf8 = id.getCharPointer().getAddress();
            put (utf8, std::strlen (utf8) + 1);
        }

        /** A text property up to its text: the var's size (the marker, the text
            and its terminating zero) and its marker. */
        void stringHeader (const juce::Identifier& id, size_t bytes)
        {
            name (id);
            count ((int) bytes + 2);
            put (kStringMarker);
        }

        template <typename Word>
        void littleEndian (Word word)
        {
            char bytes[sizeof (Word)];
            for (auto& byte : bytes)
            {
                byte = (char) (word & 0xff);
                word >>= 8;
            }
            put (bytes, sizeof (bytes));
        }

        void put (char byte) { put (&byte, 1); }

        void put (const char* data, size_t size)
        {
            if (used + size > pending.size())
            {
                flush();
                if (size > pending.size())
                    return (void) out.write (data, size);
            }
            std::memcpy (pending.data() + used, data, size);
            used += size;
        }

        juce::OutputStream& out;
        std::vector<char> pending;
        size_t used = 0;
    };

    /** TreeValues::writeChordNode's libraryCopy form. */
    void writeChord (CopyStream& stream, const Chord& chord)
    {
        const bool melodyNote = chord.melodyNote.isNotEmpty();
        stream.node (IDs::ChordNode, 11 + (melodyNote ? 1 : 0));
        stream.property (IDs::Root, chord.root);
        stream.property (IDs::Quality, chord.quality);
        stream.property (IDs::Extensions, chord.extensions);
        stream.property (IDs::Display, chord.display);
        stream.property (IDs::Type, chord.type);
        stream.property (IDs::Numeral, chord.numeral);
        stream.property (IDs::Octave, chord.octave);
        stream.property (IDs::Bass, chord.bass);
        stream.property (IDs::UpperRoot, chord.upperRoot);
        stream.property (IDs::UpperQuality, chord.upperQuality);
        if (melodyNote)
            stream.property (IDs::MelodyNote, chord.melodyNote);
        stream.property (IDs::Duration, (double) chord.duration);
        stream.count (0);
    }

    /** TreeValues::writeMelodyNode. */
    void writeMelody (CopyStream& stream, const std::vector<SavedMelodyEvent>& melody)
    {
        stream.node (IDs::MelodyNode, 0);
        stream.count ((int) melody.size());
        for (const auto& event : melody)
        {
            stream.node (IDs::MelodyEvNode, event.on ? 4 : 3);
            stream.property (IDs::MelodyEvBeat, event.beat);
            stream.property (IDs::MelodyEvOn, event.on ? 1 : 0);
            stream.property (IDs::MelodyEvNote, event.note);
            if (event.on)
                stream.property (IDs::MelodyEvVel, event.velocity);
            stream.count (0);
        }
    }

    /** entryToTree (entry).writeToStream. */
    void writeEntry (CopyStream& stream, const SavedProgression& entry)
    {
        stream.node (IDs::ProgNode, 2);
        stream.property (IDs::Id, entry.id);
        stream.property (IDs::Name, entry.name);
        stream.count ((int) entry.chords.size() + (entry.melody.empty() ? 0 : 1));
        for (const auto& chord : entry.chords)
            writeChord (stream, chord);
        if (! entry.melody.empty())
            writeMelody (stream, entry.melody);
    }
} // namespace

juce::MemoryBlock compress (const std::vector<SavedProgression>& entries)
{
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream sink (bytes, false);
        juce::GZIPCompressorOutputStream zipped (sink, kCompressionLevel);
        {
            CopyStream stream (zipped);
            stream.node (IDs::Saved, 0);
            stream.count ((int) entries.size());
            for (const auto& entry : entries)
                writeEntry (stream, entry);
        }
        zipped.flush();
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
