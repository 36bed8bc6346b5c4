#include "core/document/LibraryInProject.h"

#include "core/document/LibraryFile.h"
#include "core/document/SafeValueTreeReader.h"
#include "core/document/StateTree.h"

#include <zlib.h>

#include <cstring>
#include <memory>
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

    /** zlib's default level: the copy is made in the background once per
        library change, and kept on disk for the next process, while every
        save and restore of every instance in a host carries it (at 10,000
        entries about half the bytes of the quickest level, for 1.7 times
        its time). */
    constexpr int kCompressionLevel = 6;
} // namespace

juce::ValueTree toTree (const std::vector<LibraryEntry>& entries)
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

namespace
{
    /** Raw deflate of one part of the stream, with the Adler-32 sum of what
        it took in: parts compressed apart and joined in order make one zlib
        stream (each but the last ends on a byte with no final block, and no
        match reaches back into another part). */
    class DeflatedPart : public juce::OutputStream
    {
    public:
        explicit DeflatedPart (bool last) : isLast (last)
        {
            valid = deflateInit2 (&zip, kCompressionLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        }

        ~DeflatedPart() override { deflateEnd (&zip); }

        bool write (const void* data, size_t size) override
        {
            if (size == 0)
                return true; // adler32 of no bytes would start the sum again
            taken += size;
            sum = adler32 (sum, static_cast<const Bytef*> (data), (uInt) size);
            return run (data, size, Z_NO_FLUSH);
        }

        /** Ends the part: the final block for the last one, else a sync flush. */
        bool finish() { return run (nullptr, 0, isLast ? Z_FINISH : Z_SYNC_FLUSH); }

        void flush() override {}
        juce::int64 getPosition() override { return (juce::int64) taken; }
        bool setPosition (juce::int64) override { return false; }

        juce::MemoryOutputStream out;
        uLong sum = adler32 (0, nullptr, 0);
        size_t taken = 0;
        bool valid = false;

    private:
        bool run (const void* data, size_t size, int mode)
        {
            if (! valid)
                return false;

            zip.next_in = static_cast<Bytef*> (const_cast<void*> (data));
            zip.avail_in = (uInt) size;
            Bytef buffer[64 * 1024];
            for (;;)
            {
                zip.next_out = buffer;
                zip.avail_out = sizeof (buffer);
                const auto result = deflate (&zip, mode);
                if (result == Z_STREAM_ERROR)
                    return valid = false;
                out.write (buffer, sizeof (buffer) - zip.avail_out);
                if (zip.avail_out != 0 && (mode != Z_FINISH || result == Z_STREAM_END))
                    return true;
            }
        }

        z_stream zip {};
        const bool isLast;
    };

    /** A part's least entries: a smaller library is one part, on the calling thread. */
    constexpr size_t kEntriesPerPart = 2000;
    constexpr size_t kMostParts = 4;
} // namespace

juce::MemoryBlock compress (const std::vector<LibraryEntry>& entries)
{
    // A large library's stream in parts, compressed side by side: zlib is
    // about half of the copy, and a host asks for a new instance's state at
    // once.
    const auto cores = (size_t) juce::jmax (1, juce::SystemStats::getNumCpus());
    const auto partCount = juce::jlimit ((size_t) 1, juce::jmin (kMostParts, cores), entries.size() / kEntriesPerPart);
    std::vector<std::unique_ptr<DeflatedPart>> parts;
    for (size_t i = 0; i < partCount; ++i)
        parts.push_back (std::make_unique<DeflatedPart> (i + 1 == partCount));

    const auto writePart = [&] (size_t i)
    {
        CopyStream stream (*parts[i]);
        if (i == 0)
        {
            stream.node (IDs::Saved, 0);
            stream.count ((int) entries.size());
        }
        const auto begin = entries.size() * i / partCount, end = entries.size() * (i + 1) / partCount;
        for (auto e = begin; e < end; ++e)
            writeEntry (stream, entries[e]);
        stream.flush();
        parts[i]->finish();
    };

    LibraryFile::sideBySide (partCount, writePart);

    // The zlib stream: its header (deflate, 32 kB window, default level), the parts, their sum.
    juce::MemoryOutputStream bytes;
    bytes.writeByte ((char) 0x78);
    bytes.writeByte ((char) 0x9c);
    uLong sum = adler32 (0, nullptr, 0);
    for (const auto& part : parts)
    {
        if (! part->valid)
            return {};
        bytes.write (part->out.getData(), part->out.getDataSize());
        sum = adler32_combine (sum, part->sum, (z_off_t) part->taken);
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.writeByte ((char) ((sum >> shift) & 0xff));
    return bytes.getMemoryBlock();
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
