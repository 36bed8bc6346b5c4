#include "core/document/LibraryCopyOnDisk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace sorvane::LibraryCopyOnDisk
{
namespace
{
    constexpr char kMagic[8] = { 'S', 'V', 'N', 'C', 'O', 'P', 'Y', '1' };
    /** A copy far beyond any library's: what is larger is no copy of ours. */
    constexpr juce::int64 kLargestCopy = 512LL * 1024 * 1024;

    juce::uint64 checksumOf (const void* data, size_t size)
    {
        // FNV-1a: enough to tell a copy cut short or changed on disk.
        juce::uint64 hash = 0xcbf29ce484222325ULL;
        for (auto* p = static_cast<const unsigned char*> (data), * end = p + size; p != end; ++p)
            hash = (hash ^ *p) * 0x100000001b3ULL;
        return hash;
    }

    juce::File cacheFolder()
    {
        if (const char* xdg = std::getenv ("XDG_CACHE_HOME"); xdg != nullptr && juce::File::isAbsolutePath (xdg))
            return juce::File (xdg).getChildFile ("Sorvane");
        return juce::File ("~/.cache").getChildFile ("Sorvane");
    }
} // namespace

juce::File fileFor (const juce::File& library)
{
    const auto path = library.getFullPathName();
    return cacheFolder().getChildFile ("library-copy-" + juce::String::toHexString ((juce::int64) path.hashCode64()));
}

void write (const juce::File& library, const FileStamp& of, const juce::MemoryBlock& copy)
{
    const auto target = fileFor (library);
    if (! target.getParentDirectory().createDirectory())
        return;

    juce::MemoryOutputStream header;
    header.write (kMagic, sizeof (kMagic));
    const auto path = library.getFullPathName();
    header.writeInt ((int) path.getNumBytesAsUTF8());
    header.write (path.toRawUTF8(), path.getNumBytesAsUTF8());
    header.writeInt64 (of.size);
    header.writeInt64 (of.modifiedNs);
    header.writeInt64 ((juce::int64) of.identity);
    header.writeInt64 ((juce::int64) checksumOf (copy.getData(), copy.getSize()));
    header.writeInt64 ((juce::int64) copy.getSize());

    // Written beside the target under a name of its own, then renamed over
    // it: two processes keeping a copy at once each leave a whole one. Plain
    // stdio, since JUCE's file stream syncs the file to disk as it closes.
    const juce::TemporaryFile temporary (target);
    auto* out = std::fopen (temporary.getFile().getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr)
        return;
    const bool written = std::fwrite (header.getData(), 1, header.getDataSize(), out) == header.getDataSize()
                         && std::fwrite (copy.getData(), 1, copy.getSize(), out) == copy.getSize();
    if (std::fclose (out) == 0 && written)
        std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8());
}

namespace
{
    struct Header
    {
        juce::uint64 checksum = 0;
        juce::int64 length = 0;
    };

    /** The kept copy's header, read up to the copy's bytes, when it is of
        this library file with this stamp and the rest is as long as it says. */
    std::optional<Header> headerFor (juce::InputStream& in, const juce::File& library, const FileStamp& now)
    {
        if (now.size < 0 || in.getTotalLength() > kLargestCopy)
            return std::nullopt;

        char magic[sizeof (kMagic)] {};
        if (in.read (magic, sizeof (magic)) != (int) sizeof (magic) || std::memcmp (magic, kMagic, sizeof (kMagic)) != 0)
            return std::nullopt;

        const auto path = library.getFullPathName();
        const auto pathBytes = in.readInt();
        if (pathBytes != (int) path.getNumBytesAsUTF8() || in.getNumBytesRemaining() < pathBytes)
            return std::nullopt;
        juce::HeapBlock<char> pathRead ((size_t) pathBytes);
        if (in.read (pathRead, pathBytes) != pathBytes || std::memcmp (pathRead, path.toRawUTF8(), (size_t) pathBytes) != 0)
            return std::nullopt;

        FileStamp of;
        of.size = in.readInt64();
        of.modifiedNs = in.readInt64();
        of.identity = (juce::uint64) in.readInt64();
        Header header;
        header.checksum = (juce::uint64) in.readInt64();
        header.length = in.readInt64();
        if (of != now || header.length < 0 || header.length != in.getNumBytesRemaining())
            return std::nullopt;
        return header;
    }
} // namespace

std::shared_ptr<const juce::MemoryBlock> read (const juce::File& library, const FileStamp& now)
{
    juce::FileInputStream in (fileFor (library));
    if (! in.openedOk())
        return nullptr;
    const auto header = headerFor (in, library, now);
    if (! header.has_value())
        return nullptr;

    // Read straight into the block the copy is kept in: one buffer, not two.
    auto copy = std::make_shared<juce::MemoryBlock> ((size_t) header->length);
    if (in.read (copy->getData(), (int) header->length) != (int) header->length
        || checksumOf (copy->getData(), copy->getSize()) != header->checksum)
        return nullptr;
    return copy;
}

bool isKept (const juce::File& library) { return fileFor (library).existsAsFile(); }

bool isKeptFor (const juce::File& library, const FileStamp& now)
{
    juce::FileInputStream in (fileFor (library));
    return in.openedOk() && headerFor (in, library, now).has_value();
}
} // namespace sorvane::LibraryCopyOnDisk
