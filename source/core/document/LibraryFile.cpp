// The library file on disk: reading it defensively, writing it so that a
// failure never costs the old file, backups of files that cannot be used, and
// the lock that keeps instances' writes apart.

#include "core/document/LibraryFile.h"

#include "core/document/StateTree.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

namespace sorvane
{

namespace LibraryFile
{
    namespace
    {
        /** A library holds no text between its elements; a file edited by
            hand may. Value trees have no place for it (JUCE asserts on it),
            so it is left out before the conversion. */
        void dropTextElements (juce::XmlElement& element)
        {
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

        /** Whether elements nest deeper than any library file does (Saved,
            SavedProgression, Pattern, Notes, Note: five). The XML parser
            recurses once per level, so a hostile file could exhaust the
            stack. Markup characters are ASCII, so the UTF-8 bytes can be
            scanned directly. */
        bool nestsTooDeep (const char* text)
        {
            constexpr int kMaxDepth = 32;
            int depth = 0;

            auto skipPast = [] (const char* from, const char* end) -> const char*
            {
                const auto* found = std::strstr (from, end);
                return found != nullptr ? found + std::strlen (end) : nullptr;
            };

            for (auto* p = std::strchr (text, '<'); p != nullptr; p = std::strchr (p, '<'))
            {
                if (std::strncmp (p, "<!--", 4) == 0)
                    p = skipPast (p + 4, "-->");
                else if (std::strncmp (p, "<![CDATA[", 9) == 0)
                    p = skipPast (p + 9, "]]>");
                else if (p[1] == '?' || p[1] == '!')
                    p = skipPast (p + 2, ">");
                else if (p[1] == '/')
                {
                    --depth;
                    p = skipPast (p + 2, ">");
                }
                else
                {
                    // A start tag ends at the first '>' outside quoted attribute values.
                    char quote = 0;
                    auto* q = p + 1;
                    for (; *q != 0 && (quote != 0 || *q != '>'); ++q)
                    {
                        if (quote != 0 && *q == quote)
                            quote = 0;
                        else if (quote == 0 && (*q == '"' || *q == '\''))
                            quote = *q;
                    }

                    if (*q == 0)
                        return false; // unterminated: the parser refuses it

                    if (q[-1] != '/' && ++depth > kMaxDepth)
                        return true;

                    p = q + 1;
                }

                if (p == nullptr)
                    return false;
            }

            return false;
        }

        /** Whether a processing instruction stands anywhere but as the XML
            declaration at the start, where this program writes its only one.
            JUCE's parser can loop for ever on one inside a damaged element. */
        bool hasStrayProcessingInstruction (const juce::String& text)
        {
            const int first = text.indexOf ("<?");
            if (first < 0)
                return false;

            const bool declarationFirst = text.substring (0, first).trim().isEmpty()
                                       && text.substring (first, first + 5) == "<?xml";
            if (! declarationFirst)
                return true;

            return text.indexOf (first + 2, "<?") >= 0;
        }

        /** Text the XML parser may be given: no document type or entity
            declarations (the parser would follow them), no processing
            instruction but the leading declaration, and no deep nesting. */
        bool isSafeToParse (const juce::String& text)
        {
            return ! text.containsIgnoreCase ("<!DOCTYPE")
                && ! text.containsIgnoreCase ("<!ENTITY")
                && ! hasStrayProcessingInstruction (text)
                && ! nestsTooDeep (text.toRawUTF8());
        }
    } // namespace

    ReadResult read (const juce::File& file)
    {
        ReadResult result;

        if (! file.existsAsFile())
            return result;

        result.state = FileState::unusable;

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return result;

        // Read one byte past the limit, so a file that grew after any size check still counts as too large.
        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, (ssize_t) kMaxFileBytes + 1);
        if ((juce::int64) bytes.getSize() > kMaxFileBytes)
            return result;

        // This program writes UTF-8 text only; JUCE's XML parser can loop for
        // ever on bytes that are not, and on a NUL byte inside the text.
        const auto* data = static_cast<const char*> (bytes.getData());
        if (bytes.isEmpty()
            || std::memchr (data, 0, bytes.getSize()) != nullptr
            || ! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
            return result;

        const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
        if (! isSafeToParse (text))
            return result;

        const auto xml = juce::XmlDocument::parse (text);
        if (xml == nullptr)
            return result;

        dropTextElements (*xml);
        const auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.hasType (IDs::Saved))
            return result;

        result.state = FileState::usable;
        result.library.entries = parseSavedTree (tree);
        result.library.folders = readFolders (tree);
        result.idsRepaired = giveEntriesUniqueIds (result.library.entries);
        return result;
    }

    bool giveEntriesUniqueIds (std::vector<SavedProgression>& entries)
    {
        bool changed = false;
        std::unordered_set<juce::String> seen;
        seen.reserve (entries.size());

        // Updates and deletions find entries by id: two entries sharing one would act as one.
        for (auto& entry : entries)
        {
            if (entry.id.isEmpty() || seen.count (entry.id) > 0)
            {
                entry.id = juce::Uuid().toString();
                changed = true;
            }

            seen.insert (entry.id);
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

    void removeLeftoverTemporaryFiles (const juce::File& target)
    {
        // juce::TemporaryFile names a hidden file for a target "." + its stem
        // + "_temp" + hex digits (and a number when that name is taken) + its extension.
        const auto pattern = "." + target.getFileNameWithoutExtension() + "_temp*" + target.getFileExtension();
        for (const auto& leftover : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
            leftover.deleteFile();
    }

    bool writeAtomically (const juce::File& target, const juce::String& text)
    {
        // The temporary file lies beside the target so the rename stays on one file
        // system; its destructor removes it unless the rename took it away.
        const juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
        const auto& tempFile = temp.getFile();
        const auto numBytes = text.getNumBytesAsUTF8();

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
} // namespace LibraryFile

} // namespace sorvane
