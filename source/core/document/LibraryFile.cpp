// The library file on disk: reading it defensively, writing it so that a
// failure never costs the old file, backups of files that cannot be used, and
// the lock that keeps instances' writes apart.

#include "core/document/LibraryFile.h"

#include "core/document/LibraryMarkup.h"
#include "core/document/StateTree.h"
#include "core/document/TextRepair.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <unordered_set>
#include <vector>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace sorvane
{

namespace LibraryFile
{
    namespace
    {
        /** Where the start tag at `from` ends (one past its '>', outside
            quoted values), or npos when the text ends first. */
        size_t endOfStartTag (std::string_view text, size_t from)
        {
            char quote = 0;
            for (auto i = from + 1; i < text.size(); ++i)
            {
                const char c = text[i];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    return i + 1;
            }
            return std::string_view::npos;
        }

        /** Whether elements nest deeper than any library file does (Saved,
            SavedProgression, Pattern, Notes, Note: five). The XML parser
            recurses once per level, so a hostile file could exhaust the
            stack. Markup characters are ASCII, so the UTF-8 bytes can be
            scanned directly. */
        bool nestsTooDeep (std::string_view text)
        {
            constexpr int kMaxDepth = 32;
            constexpr auto npos = std::string_view::npos;
            int depth = 0;

            auto skipPast = [text] (size_t from, std::string_view end)
            {
                const auto found = text.find (end, from);
                return found != npos ? found + end.size() : npos;
            };
            auto startsWith = [text] (size_t at, std::string_view prefix) { return text.compare (at, prefix.size(), prefix) == 0; };

            for (auto p = text.find ('<'); p != npos; p = text.find ('<', p))
            {
                if (startsWith (p, "<!--"))
                    p = skipPast (p + 4, "-->");
                else if (startsWith (p, "<![CDATA["))
                    p = skipPast (p + 9, "]]>");
                else if (startsWith (p, "<?") || startsWith (p, "<!"))
                    p = skipPast (p + 2, ">");
                else if (startsWith (p, "</"))
                {
                    --depth;
                    p = skipPast (p + 2, ">");
                }
                else
                {
                    const auto end = endOfStartTag (text, p);
                    if (end == npos)
                        return false; // unterminated: the parser refuses it

                    if (text[end - 2] != '/' && ++depth > kMaxDepth)
                        return true;

                    p = end;
                }

                if (p == npos)
                    return false;
            }

            return false;
        }

        /** Whether a processing instruction stands anywhere but as the XML
            declaration at the start, where this program writes its only one.
            JUCE's parser can loop for ever on one inside a damaged element.
            Looks only at those that start in [from, to). */
        bool hasStrayProcessingInstruction (std::string_view text, size_t from = 0, size_t to = std::string_view::npos)
        {
            // "<?" and "<?xml" are ASCII: the UTF-8 bytes are searched directly.
            const auto first = text.find ("<?", from);
            if (first >= to || first == std::string_view::npos)
                return false;
            if (from > 0)
                return true;

            const bool declarationFirst = juce::String::fromUTF8 (text.data(), (int) first).trim().isEmpty()
                                       && text.compare (first, 5, "<?xml") == 0;
            if (! declarationFirst)
                return true;

            return text.find ("<?", first + 2) < to;
        }

        /** Whether the text holds this declaration ("<!DOCTYPE") in any letter
            case, as juce::String::containsIgnoreCase finds it. No other
            character compares equal to '<' or '!' ignoring case, so only the
            places where the bytes "<!" stand are compared: a library file is
            megabytes long, and comparing every character ignoring case was
            most of the cost of reading it. */
        bool containsDeclaration (std::string_view text, const char* declaration, size_t from, size_t to)
        {
            const juce::CharPointer_ASCII wanted (declaration);
            const auto length = (int) wanted.length();
            for (auto at = text.find ("<!", from); at < to && at != std::string_view::npos; at = text.find ("<!", at + 1))
                if (juce::CharPointer_UTF8 (text.data() + at).compareIgnoreCaseUpTo (wanted, length) == 0)
                    return true;
            return false;
        }

        /** The text's UTF-8 bytes, up to its end (counted without walking its characters). */
        std::string_view bytesOf (const juce::String& text)
        {
            return text.toRawUTF8();
        }

        /** Whether an entry names a folder the library's folder list lacks.
            Every folder an entry names is listed when written, so this is a
            folder's or an entry's name damaged: its entries would be shown
            in a new folder, without the colour and fold of their own. A
            library that lists no folder (as old ones did) is not judged. */
        bool refersToUnlistedFolder (const SavedLibrary& library)
        {
            if (library.folders.empty())
                return false;

            // Entries share a few folder names: each is looked up once, and
            // a name read once and shared by many entries is not even trimmed again.
            std::set<juce::String> listed;
            std::array<const char*, 256> namesSeen {}; // by where their text lies
            for (const auto& entry : library.entries)
            {
                const auto* text = entry->folder.getCharPointer().getAddress();
                auto& seen = namesSeen[(reinterpret_cast<std::uintptr_t> (text) >> 4) % namesSeen.size()];
                if (seen == text)
                    continue;
                seen = text;
                const auto name = entry->folder.trim();
                if (name.isEmpty() || listed.count (name) != 0)
                    continue;
                if (findFolder (library.folders, name) == library.folders.end())
                    return true;
                listed.insert (name);
            }
            return false;
        }

        /** Document type or entity declarations (those that start in
            [from, to)): the parser would follow them. */
        bool hasDeclarations (std::string_view text, size_t from = 0, size_t to = std::string_view::npos)
        {
            return containsDeclaration (text, "<!DOCTYPE", from, to) || containsDeclaration (text, "<!ENTITY", from, to);
        }

    } // namespace

    void sideBySide (size_t count, const std::function<void (size_t)>& work)
    {
        std::vector<std::thread> helpers;
        for (size_t i = 1; i < count; ++i)
        {
            try
            {
                helpers.emplace_back (work, i);
            }
            catch (const std::system_error&)
            {
                work (i); // no thread to be had: done here
            }
        }
        if (count > 0)
            work (0);
        for (auto& helper : helpers)
            helper.join();
    }

    bool isSafeToParse (std::string_view bytes)
    {
        return ! hasDeclarations (bytes)
            && ! hasStrayProcessingInstruction (bytes)
            && ! nestsTooDeep (bytes);
    }

    namespace
    {
        /** The tree of one element's XML, or an invalid tree when it is not
            well-formed, not safe to parse, or not of this type. */
        juce::ValueTree parseElement (std::string_view xmlText, const juce::Identifier& type)
        {
            if (const auto shape = LibraryMarkup::check (xmlText); ! shape.wellFormed || shape.rootName != type.toString().toRawUTF8())
                return {};

            if (! isSafeToParse (xmlText))
                return {};

            const auto text = juce::String::fromUTF8 (xmlText.data(), (int) xmlText.size());
            const auto xml = juce::XmlDocument::parse (text);
            if (xml == nullptr || ! xml->hasTagName (type.toString()))
                return {};

            dropTextElements (*xml);
            return juce::ValueTree::fromXml (*xml);
        }

        /** Every start of an element of exactly this name ("<Folder", not "<Folders"). */
        std::vector<size_t> startsOf (std::string_view text, std::string_view name)
        {
            const std::string open = "<" + std::string (name);
            std::vector<size_t> starts;
            for (auto at = text.find (open); at != std::string_view::npos; at = text.find (open, at + 1))
            {
                const auto after = at + open.size();
                if (after < text.size() && std::strchr (" \t\r\n/>", text[after]) != nullptr)
                    starts.push_back (at);
            }
            return starts;
        }

        /** The XML of the element starting at `start`, ending before `limit`:
            up to its end tag, or its start tag when that closes itself; empty
            when it is cut off before either. Library elements never nest in
            one of their own name. */
        std::string_view elementText (std::string_view text, size_t start, size_t limit, std::string_view name)
        {
            const auto area = text.substr (start, limit - start);
            const auto tagEnd = endOfStartTag (area, 0);
            if (tagEnd == std::string_view::npos)
                return {};
            if (area[tagEnd - 2] == '/')
                return area.substr (0, tagEnd);

            const auto close = "</" + std::string (name) + ">";
            const auto closeAt = area.find (close, tagEnd);
            return closeAt == std::string_view::npos ? std::string_view() : area.substr (0, closeAt + close.size());
        }

        /** The text with every self-closing tag that names an attribute twice
            split in two before the repeat, and so on for a third: what the
            loss of the bytes between two elements of one name ("/>", the line
            end and the next's name) leaves is the two elements again. */
        std::string withRunTogetherTagsSplit (std::string_view text)
        {
            constexpr auto npos = std::string_view::npos;
            const auto isNameByte = [] (char c)
            {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                    || c == '_' || c == ':' || c == '-' || c == '.';
            };

            std::string out;
            out.reserve (text.size() + 64);
            size_t copied = 0;
            for (auto at = text.find ('<'); at != npos; at = text.find ('<', at + 1))
            {
                auto p = at + 1;
                while (p < text.size() && isNameByte (text[p]))
                    ++p;
                const auto name = text.substr (at + 1, p - at - 1);
                const auto end = endOfStartTag (text, at);
                if (name.empty() || end == npos || text[end - 2] != '/')
                    continue;

                // Where each attribute starts and what it is called.
                std::vector<std::pair<size_t, std::string_view>> attributes;
                for (;;)
                {
                    while (p < end && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n'))
                        ++p;
                    const auto start = p;
                    while (p < end && isNameByte (text[p]))
                        ++p;
                    if (p == start)
                        break;
                    attributes.emplace_back (start, text.substr (start, p - start));
                    const auto quote = text.find_first_of ("\"'", p);
                    const auto closing = quote < end ? text.find (text[quote], quote + 1) : npos;
                    if (closing == npos || closing >= end)
                        break;
                    p = closing + 1;
                }

                std::vector<size_t> splits;
                for (size_t i = 0, first = 0; i < attributes.size(); ++i)
                    for (size_t j = first; j < i; ++j)
                        if (attributes[j].second == attributes[i].second)
                        {
                            splits.push_back (attributes[i].first);
                            first = i;
                            break;
                        }
                if (splits.empty())
                    continue;

                for (const auto split : splits)
                {
                    out.append (text.substr (copied, split - copied));
                    out.append ("/><").append (name).append (" ");
                    copied = split;
                }
            }
            out.append (text.substr (copied));
            return out;
        }

        /** The library read element by element from a file that does not
            parse as a whole: every entry and folder that is whole and
            well-formed on its own, and the count of entries begun that are
            not. */
        ReadResult salvage (std::string_view text)
        {
            ReadResult result;
            juce::ValueTree saved (IDs::Saved);

            juce::ValueTree folders (IDs::FoldersNode);
            const std::string_view folderName = IDs::FolderNode.toString().toRawUTF8();
            const auto folderStarts = startsOf (text, folderName);
            for (const auto start : folderStarts)
            {
                const auto element = elementText (text, start, text.size(), folderName);
                if (auto folder = parseElement (element, IDs::FolderNode); folder.isValid())
                {
                    folders.appendChild (folder, nullptr);
                    continue;
                }

                // Two folders run together: each is read.
                const auto split = withRunTogetherTagsSplit (element);
                for (const auto at : startsOf (split, folderName))
                    if (auto folder = parseElement (elementText (split, at, split.size(), folderName), IDs::FolderNode); folder.isValid())
                        folders.appendChild (folder, nullptr);
            }
            saved.appendChild (folders, nullptr);

            const std::string_view entryName = IDs::ProgNode.toString().toRawUTF8();
            const auto entryStarts = startsOf (text, entryName);
            for (size_t i = 0; i < entryStarts.size(); ++i)
            {
                const auto limit = i + 1 < entryStarts.size() ? entryStarts[i + 1] : text.size();
                const auto element = elementText (text, entryStarts[i], limit, entryName);
                auto entry = parseElement (element, IDs::ProgNode);

                // Two chords run together: the entry is read with both.
                if (! entry.isValid() && ! element.empty())
                    entry = parseElement (withRunTogetherTagsSplit (element), IDs::ProgNode);

                if (entry.isValid())
                    saved.appendChild (entry, nullptr);
                else
                    ++result.entriesUnreadable;
            }

            result.library.entries = parseSavedTree (saved);
            result.library.folders = readFolders (saved);
            return result;
        }

        /** A file's bytes in memory of their own, whose whole pages can be
            given back to the system while the rest is still read. */
        class FileBytes
        {
        public:
            explicit FileBytes (size_t capacity)
            {
               #if JUCE_LINUX || JUCE_BSD
                // Every page is written at once: taken one fault at a time, a
                // large library's pages took longer than copying its bytes
                // (a fault is dear on a virtual machine).
               #if defined (MADV_HUGEPAGE) && defined (MADV_POPULATE_WRITE)
                // In large pages where the system allows them: a large
                // library's text is then faulted in and walked through in a
                // few hundred pages, not tens of thousands.
                if (void* mapped = ::mmap (nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                    mapped != MAP_FAILED)
                {
                    ::madvise (mapped, capacity, MADV_HUGEPAGE);
                    if (::madvise (mapped, capacity, MADV_POPULATE_WRITE) == 0)
                    {
                        start = static_cast<char*> (mapped);
                        length = capacity;
                        return;
                    }
                    ::munmap (mapped, capacity);
                }
               #endif
               #ifdef MAP_POPULATE
                constexpr int kAtOnce = MAP_POPULATE;
               #else
                constexpr int kAtOnce = 0;
               #endif
                if (void* mapped = ::mmap (nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | kAtOnce, -1, 0);
                    mapped != MAP_FAILED)
                {
                    start = static_cast<char*> (mapped);
                    length = capacity;
                    return;
                }
               #endif
                fallback.setSize (capacity);
                start = static_cast<char*> (fallback.getData());
                length = capacity;
            }

            ~FileBytes() { unmap(); }

            FileBytes (FileBytes&& other) noexcept { *this = std::move (other); }
            FileBytes& operator= (FileBytes&& other) noexcept
            {
                unmap();
                fallback = std::move (other.fallback);
                start = std::exchange (other.start, nullptr);
                length = std::exchange (other.length, 0);
                return *this;
            }

            char* data() const noexcept { return start; }
            size_t size() const noexcept { return length; }

            /** Room for `capacity` bytes, the first `keep` kept. */
            void grow (size_t capacity, size_t keep)
            {
                FileBytes larger (capacity);
                std::memcpy (larger.data(), start, keep);
                *this = std::move (larger);
            }

            /** The whole pages within [from, to) given back: read again, they hold zeros. */
            void giveBack (size_t from, size_t to) const
            {
               #if JUCE_LINUX || JUCE_BSD
                if (fallback.getSize() > 0)
                    return;
                const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
                const auto first = (from + page - 1) / page * page;
                const auto last = std::min (to, length) / page * page;
                if (last > first)
                    ::madvise (start + first, last - first, MADV_DONTNEED);
               #else
                juce::ignoreUnused (from, to);
               #endif
            }

        private:
            void unmap() noexcept
            {
               #if JUCE_LINUX || JUCE_BSD
                if (start != nullptr && fallback.getSize() == 0)
                    ::munmap (start, length);
               #endif
                start = nullptr;
                length = 0;
            }

            juce::MemoryBlock fallback; // where memory cannot be mapped
            char* start = nullptr;
            size_t length = 0;
        };

        /** A file open for reading, read at any place, on POSIX systems by
            several threads at once. */
        class OpenFile
        {
        public:
            explicit OpenFile (const juce::File& file)
            {
               #if JUCE_WINDOWS
                stream = std::make_unique<juce::FileInputStream> (file);
               #else
                descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
               #endif
            }

            ~OpenFile()
            {
               #if ! JUCE_WINDOWS
                if (descriptor >= 0)
                    ::close (descriptor);
               #endif
            }

            bool openedOk() const
            {
               #if JUCE_WINDOWS
                return stream->openedOk();
               #else
                return descriptor >= 0;
               #endif
            }

            /** Reads up to `count` bytes from `at` on: fewer only at the
                file's end, or when reading failed. */
            size_t readAt (char* into, size_t count, size_t at) const
            {
                size_t done = 0;
               #if JUCE_WINDOWS
                if (! stream->setPosition ((juce::int64) at))
                    return 0;
                for (int got = 0; done < count && (got = stream->read (into + done, (int) std::min (count - done, size_t (1) << 30))) > 0;)
                    done += (size_t) got;
               #else
                while (done < count)
                {
                    const auto got = ::pread (descriptor, into + done, count - done, (off_t) (at + done));
                    if (got < 0 && errno == EINTR)
                        continue;
                    if (got <= 0)
                        break;
                    done += (size_t) got;
                }
               #endif
                return done;
            }

            /** Whether several threads may read at once. */
           #if JUCE_WINDOWS
            static constexpr bool readsSideBySide = false;
           #else
            static constexpr bool readsSideBySide = true;
           #endif

        private:
           #if JUCE_WINDOWS
            std::unique_ptr<juce::FileInputStream> stream;
           #else
            int descriptor = -1;
           #endif

            JUCE_DECLARE_NON_COPYABLE (OpenFile)
        };

        /** Reads the file's first `count` bytes into `into`, a large file's
            in parts side by side: copying a large library's bytes, and the
            first touch of the memory they go to, took a third as long as
            reading its entries. Gives how many were read from the start
            on: fewer when the file shrank meanwhile, none when it is small. */
        size_t readInParts (const OpenFile& in, char* into, size_t count)
        {
            constexpr size_t kParts = 4;
            constexpr size_t kBytesWorthParts = 1 << 20;
            if (! OpenFile::readsSideBySide || count < kBytesWorthParts)
                return 0;

            const auto partStart = [count] (size_t i) { return i == kParts ? count : count / kParts * i; };
            std::array<size_t, kParts> got {};
            sideBySide (kParts, [&] (size_t i) { got[i] = in.readAt (into + partStart (i), partStart (i + 1) - partStart (i), partStart (i)); });

            for (size_t i = 0; i < kParts; ++i)
                if (got[i] < partStart (i + 1) - partStart (i))
                    return partStart (i) + got[i];
            return count;
        }
    } // namespace

    ReadResult read (const juce::File& file)
    {
        ReadResult result;

        if (! file.existsAsFile())
            return result;

        result.state = FileState::unusable;

        // Refused before a byte is read: a huge file would cost its size in memory.
        if (file.getSize() > kMaxFileBytes)
            return result;

        const OpenFile in (file);
        if (! in.openedOk())
            return result;

        // Into one block of the file's size: grown a megabyte at a time, a
        // large library was copied over and over. Read up to one byte past the
        // limit, so a file that grew after any size check still counts as too large.
        const auto limit = (size_t) kMaxFileBytes + 1;
        const auto expected = std::min ((size_t) file.getSize(), limit);
        FileBytes bytes (std::min (expected + 1, limit));
        size_t filled = 0;
        const auto readAll = [&]
        {
            filled = readInParts (in, bytes.data(), expected);
            for (;;)
            {
                if (filled == bytes.size())
                {
                    if (filled >= limit)
                        break;
                    bytes.grow (std::min (filled * 2, limit), filled);
                }

                const auto wanted = bytes.size() - filled;
                const auto got = in.readAt (bytes.data() + filled, wanted, filled);
                filled += got;
                if (got < wanted)
                    break;
            }
        };
        readAll();

        // The bytes read past are given back as the entries are made of
        // them: the file's text and its entries are not held whole at once.
        if (auto read = fromBytes (bytes.data(), filled, [&bytes] (size_t from, size_t to) { bytes.giveBack (from, to); }))
            return std::move (*read);

        // Read past, and then not readable whole (rare): read again, from the file.
        bytes = FileBytes (bytes.size());
        readAll();
        return fromBytes (bytes.data(), filled);
    }

    ReadResult fromBytes (const void* data, size_t numBytes)
    {
        auto read = fromBytes (data, numBytes, {});
        return read.has_value() ? std::move (*read) : ReadResult();
    }

    std::optional<ReadResult> fromBytes (const void* data, size_t numBytes, const PassedBytes& passed)
    {
        ReadResult result;
        result.state = FileState::unusable;
        if ((juce::int64) numBytes > kMaxFileBytes || numBytes == 0)
            return result;

        // This program writes UTF-8 text only; bytes that are not (a name an
        // editor saved as Latin-1, a damaged disk) are read as Windows-1252,
        // and a NUL byte as a replacement character. JUCE's XML parser is
        // never given either: it can loop for ever on them.
        // Valid text (nearly always) is read where it lies, without a copy.
        bool repaired = false;
        juce::String repairedText;
        std::string_view text (static_cast<const char*> (data), numBytes);

        // The parser is given the whole text only when it is sure to read all
        // of it: it takes damaged text leniently, and short of what it holds.
        LibraryMarkup::Shape shape;
        bool safe = false;
        const auto lookAtMarkup = [&]
        {
            shape = LibraryMarkup::check (text);
            safe = shape.wellFormed && isSafeToParse (text);
        };

        // A large text is looked at in parts side by side: its bytes, its
        // markup and its declarations. Where the parts start is a guess
        // that the markup's check of each part confirms; when it cannot, or
        // the bytes are repaired, the text is looked at whole.
        constexpr size_t kBytesWorthParts = 1 << 20;
        bool markupSeen = false;
        bool validUtf8 = true;
        if (numBytes >= kBytesWorthParts)
        {
            const auto starts = LibraryMarkup::likelyPartStarts (text);
            std::vector<size_t> bounds { 0 };
            bounds.insert (bounds.end(), starts.begin(), starts.end());
            bounds.push_back (numBytes);

            struct PartLook
            {
                bool validUtf8 = false;
                LibraryMarkup::PartCheck markup;
                bool unsafe = false; // declarations or a stray processing instruction
            };
            std::vector<PartLook> looks (bounds.size() - 1);
            sideBySide (looks.size(), [&] (size_t i)
            {
                // Parts start at a '<', which no character of several bytes holds.
                const auto from = bounds[i], to = bounds[i + 1];
                auto& look = looks[i];
                look.markup = LibraryMarkup::checkPart (text, from, to, &look.validUtf8);
                if (! look.validUtf8)
                    return;
                look.unsafe = hasDeclarations (text, from, to) || hasStrayProcessingInstruction (text, from, to);
            });

            bool unsafe = false;
            std::vector<LibraryMarkup::PartCheck> checks;
            for (const auto& look : looks)
            {
                validUtf8 = validUtf8 && look.validUtf8;
                unsafe = unsafe || look.unsafe;
                checks.push_back (look.markup);
            }
            if (validUtf8)
            {
                if (const auto whole = LibraryMarkup::joined (checks, starts))
                {
                    // Well-formed text nests no deeper than the check allows,
                    // as the parser meets it (it skips the declaration whole).
                    shape = *whole;
                    safe = shape.wellFormed && ! unsafe;
                    markupSeen = true;
                }
            }
        }
        else
        {
            validUtf8 = TextRepair::isValidUtf8 (data, numBytes);
        }

        if (! validUtf8)
        {
            repairedText = TextRepair::decode (data, numBytes, &repaired);
            text = bytesOf (repairedText);
            markupSeen = false;
        }
        if (! markupSeen)
            lookAtMarkup();

        if (safe)
        {
            // Well-formed but not a library: another program's file, not a damaged one.
            if (shape.rootName != IDs::Saved.toString().toRawUTF8())
                return result;

            // A small library is read in one part: threads would cost more than they save.
            const auto parts = text.size() >= kBytesWorthParts ? shape.numPartStarts : 0;
            // Spans read past are told of only when they are the bytes given.
            std::atomic<bool> told { false };
            const auto tellPassed = passed && ! repaired ? PassedBytes ([&] (size_t from, size_t to)
                                                                        {
                                                                            told = true;
                                                                            passed (from, to);
                                                                        })
                                                         : PassedBytes();
            auto library = readWellFormed (text, { shape.partStarts.begin(), shape.partStarts.begin() + (std::ptrdiff_t) parts }, tellPassed);
            if (! library.has_value() && told)
                return std::nullopt;
            if (! library.has_value())
                if (const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (text.data(), (int) text.size())))
                    library = takeSavedXml (*xml);

            if (library.has_value())
            {
                // Text or an element where a library has none is read past, but
                // was most likely part of the library (an entry or a chord whose
                // name was damaged): the file is kept before anything replaces it.
                result.state = FileState::usable;
                result.damaged = repaired || ! shape.onlyLibraryContent || refersToUnlistedFolder (*library);
                result.entriesUnreadable = shape.strayTopElements;
                result.library = std::move (*library);
                result.idsRepaired = giveEntriesUniqueIds (result.library.entries);
                return result;
            }
        }

        // Declarations are no damage this program's files could suffer: such a
        // file comes from elsewhere and is not read at all.
        if (hasDeclarations (text))
            return result;

        // Damaged in some place (cut short, one entry broken): what can be read is kept.
        auto salvaged = salvage (text);
        if (salvaged.library.entries.empty())
            return result;

        salvaged.state = FileState::usable;
        salvaged.damaged = true;
        salvaged.idsRepaired = giveEntriesUniqueIds (salvaged.library.entries);
        return salvaged;
    }

    SavedLibrary completedFrom (SavedLibrary salvaged, const SavedLibrary& known)
    {
        std::set<juce::String> ids;
        for (const auto& entry : salvaged.entries)
            ids.insert (entry->id);

        for (const auto& entry : known.entries)
            if (ids.count (entry->id) == 0)
                salvaged.entries.push_back (entry);

        for (const auto& folder : known.folders)
            if (findFolder (salvaged.folders, folder.name) == salvaged.folders.end())
                salvaged.folders.push_back (folder);

        return salvaged;
    }

    namespace
    {
        /** Whether every entry has an id and no two the same: told from the
            ids' hashes sorted, without a set of every id (which costs a node
            and a hash of each id's characters). False only maybe. */
        bool idsSurelyUnique (const std::vector<LibraryEntry>& entries)
        {
            std::vector<size_t> hashes;
            hashes.reserve (entries.size());
            for (const auto& entry : entries)
            {
                const auto* id = entry->id.toRawUTF8();
                if (*id == 0)
                    return false;
                hashes.push_back (std::hash<std::string_view>() (std::string_view (id, std::strlen (id))));
            }
            std::sort (hashes.begin(), hashes.end());
            return std::adjacent_find (hashes.begin(), hashes.end()) == hashes.end();
        }
    } // namespace

    bool giveEntriesUniqueIds (std::vector<LibraryEntry>& entries)
    {
        if (idsSurelyUnique (entries))
            return false;

        bool changed = false;
        std::unordered_set<juce::String> seen;
        seen.reserve (entries.size());

        // Updates and deletions find entries by id: two entries sharing one would act as one.
        for (auto& entry : entries)
        {
            if (entry->id.isEmpty() || seen.count (entry->id) > 0)
            {
                entry.edit ([] (SavedProgression& e) { e.id = juce::Uuid().toString(); });
                changed = true;
            }

            seen.insert (entry->id);
        }

        return changed;
    }

    juce::File backUp (const juce::File& file)
    {
        constexpr int kMaxBackups = 1000; // far more than anyone keeps; beyond it the file is not replaced

        // copyFileTo would read from a file it could not open.
        if (! juce::FileInputStream (file).openedOk())
            return {};

        for (int n = 1; n <= kMaxBackups; ++n)
        {
            const auto copy = file.getSiblingFile (file.getFileName() + ".bak" + (n > 1 ? juce::String (n) : juce::String()));
            if (copy.exists())
                continue;

            // copyFileTo does not see a short final write; the size on disk does.
            if (file.copyFileTo (copy) && copy.getSize() == file.getSize())
                return copy;

            copy.deleteFile();
            return {};
        }

        return {};
    }

    bool canCreateFileIn (const juce::File& folder)
    {
        // Asked of the file system itself: permission bits say nothing of a
        // read-only mount, and nothing at all to root.
        const juce::TemporaryFile probe (folder.getChildFile ("write-check"), juce::TemporaryFile::useHiddenFile);
        return juce::FileOutputStream (probe.getFile()).openedOk();
    }

    juce::File finalTarget (const juce::File& file)
    {
        // As many links as the system itself follows; a loop of links ends there too.
        constexpr int kMaxLinks = 40;
        auto target = file;
        for (int i = 0; i < kMaxLinks && target.isSymbolicLink(); ++i)
            target = target.getLinkedTarget();
        return target;
    }

    namespace
    {
        int thisProcess()
        {
           #if JUCE_WINDOWS
            return 0;
           #else
            return (int) ::getpid();
           #endif
        }

        /** Whether a temporary file's name says a running process is writing
            it: a library's text is now made outside the lock, so one that is
            still being written is not a leftover. */
        bool writtenByARunningProcess (const juce::File& temp)
        {
           #if JUCE_WINDOWS
            juce::ignoreUnused (temp);
            return false;
           #else
            const auto name = temp.getFileNameWithoutExtension();
            const auto afterTemp = name.fromLastOccurrenceOf ("_temp", false, false);
            if (! afterTemp.startsWithChar ('p'))
                return false; // a name of an older write, made under the lock
            const int process = afterTemp.substring (1).upToFirstOccurrenceOf ("_", false, false).getIntValue();
            return process > 0 && (::kill (process, 0) == 0 || errno == EPERM);
           #endif
        }
    } // namespace

    void removeLeftoverTemporaryFiles (const juce::File& library)
    {
        const auto target = finalTarget (library);

        // A temporary file is named "." + the target's stem + "_temp" + the
        // writing process and a random part (older writes: hex digits) + its extension.
        const auto pattern = "." + target.getFileNameWithoutExtension() + "_temp*" + target.getFileExtension();
        for (const auto& leftover : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
            if (! writtenByARunningProcess (leftover))
                leftover.deleteFile();
    }

    juce::File writeTemporaryFile (const juce::File& file, const SavedLibrary& library)
    {
        // Beside the target so the rename stays on one file system; a file
        // kept through a link (into a synced folder, say) is replaced where it lies.
        const auto target = finalTarget (file);
        const auto temp = target.getSiblingFile ("." + target.getFileNameWithoutExtension() + "_tempp" + juce::String (thisProcess()) + "_"
                                                 + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                 + target.getFileExtension());
        bool ok = false;
        juce::int64 written = 0;
        {
            juce::FileOutputStream out (temp, 0);
            if (out.openedOk() && out.getPosition() == 0)
            {
                ok = writeText (out, library);
                written = out.getPosition();
                out.flush(); // syncs it to disk
                ok = ok && out.getStatus().wasOk();
            }
        }

        // flush() reports no short write (a full disk, a file-size limit); the size on disk does.
        if (! ok || written > kMaxFileBytes || temp.getSize() != written)
        {
            temp.deleteFile();
            return {};
        }
        return temp;
    }

    bool replaceWithTemporaryFile (const juce::File& file, const juce::File& temporary)
    {
        const auto target = finalTarget (file);

        // rename replaces the target in one step; File::moveFileTo would delete it first.
        if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            temporary.deleteFile();
            return false;
        }

       #if ! JUCE_WINDOWS
        // The rename itself reaches the disk with the folder.
        if (const int folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY); folder >= 0)
        {
            ::fsync (folder);
            ::close (folder);
        }
       #endif
        return true;
    }

    bool writeAtomically (const juce::File& file, const SavedLibrary& library)
    {
        const auto temp = writeTemporaryFile (file, library);
        return temp != juce::File() && replaceWithTemporaryFile (file, temp);
    }

    bool writeAtomically (const juce::File& file, const juce::String& text)
    {
        // What no reader here would take back is not written over what one would.
        const auto numBytes = text.getNumBytesAsUTF8();
        if ((juce::int64) numBytes > kMaxFileBytes)
            return false;

        // A file kept through a link (into a synced folder, say) is replaced
        // where it lies, and the link stays to find it. The temporary file lies
        // beside the target so the rename stays on one file system; its
        // destructor removes it unless the rename took it away.
        const auto target = finalTarget (file);
        const juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
        const auto& tempFile = temp.getFile();

        {
            juce::FileOutputStream out (tempFile);
            if (! out.openedOk() || ! out.write (text.toRawUTF8(), numBytes))
                return false;

            out.flush();
            if (out.getStatus().failed())
                return false;
        }

        // flush() reports no short write (a full disk, a file-size limit); the size on disk does.
        if (tempFile.getSize() != (juce::int64) numBytes)
            return false;

        // rename replaces the target in one step; File::moveFileTo would delete it first.
        return std::rename (tempFile.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    }

    //==========================================================================
   #if JUCE_WINDOWS
    struct Lock::Handle
    {
        juce::InterProcessLock lock { "SorvaneLibrary" };
    };

    Lock::Lock (const juce::File&, int timeoutMs)
    {
        auto h = std::make_unique<Handle>();
        if (h->lock.enter (timeoutMs))
            handle = std::move (h);
        else
            busy = true;
    }

    Lock::~Lock()
    {
        if (handle != nullptr)
            handle->lock.exit();
    }
   #else
    // flock belongs to the open file, not the process, so two instances in one
    // process exclude each other as two processes do (fcntl locks, which
    // juce::InterProcessLock uses, would not).
    //
    // Taking the lock goes through a queue lock first and keeps it until the
    // lock itself is held. A holder that lets go and comes straight back
    // waits in the queue behind whoever already waits for the lock, so a
    // busy instance cannot starve another between two polls.
    struct Lock::Handle
    {
        int fd = -1;
    };

    namespace
    {
        constexpr int kRetryMs = 5; // a write holds the lock for a few milliseconds

        /** Opens (creating it) a lock file beside the library; -1 when it cannot be opened. */
        int openLockFile (const juce::File& libraryFile, const char* extension)
        {
            const auto path = libraryFile.getSiblingFile ("." + libraryFile.getFileNameWithoutExtension() + extension);
            return ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        }

        /** Takes the exclusive flock on fd, polling until the deadline. */
        bool lockBefore (int fd, juce::uint32 deadline)
        {
            for (;;)
            {
                if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
                    return true;

                if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() >= deadline)
                    return false;

                juce::Thread::sleep (kRetryMs);
            }
        }
    } // namespace

    Lock::Lock (const juce::File& libraryFile, int timeoutMs)
    {
        const int queue = openLockFile (libraryFile, ".queue");
        if (queue < 0)
            return;

        const int fd = openLockFile (libraryFile, ".lock");
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        if (fd >= 0 && lockBefore (queue, deadline) && lockBefore (fd, deadline))
        {
            handle = std::make_unique<Handle>();
            handle->fd = fd;
        }
        else if (fd >= 0)
        {
            ::close (fd);
            busy = true; // another holds it still
        }

        // The next one in the queue goes next.
        ::flock (queue, LOCK_UN);
        ::close (queue);
    }

    Lock::~Lock()
    {
        if (handle != nullptr)
        {
            ::flock (handle->fd, LOCK_UN);
            ::close (handle->fd);
        }
    }
   #endif

    bool Lock::isHeld() const noexcept { return handle != nullptr; }
    bool Lock::wasBusy() const noexcept { return busy; }

    bool takeLock (std::optional<Lock>& lock, const juce::File& libraryFile, const std::function<bool()>& stopWaiting)
    {
        for (;;)
        {
            lock.emplace (libraryFile);
            if (lock->isHeld())
                return true;
            if (! lock->wasBusy() || (stopWaiting && stopWaiting()))
                return false;
        }
    }
} // namespace LibraryFile

} // namespace sorvane
